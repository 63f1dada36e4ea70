#include "race/YLevelEnv.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/YApp.h"
#include "core/YConfig.h"
#include "core/YStr.h"
#include "fx/YMarkerObjects.h"
#include "render/YRendEnvironment.h"
#include "render/YTextureManager.h"
#include "scene/YLevel.h"
#include "scene/YSceneNode.h"

namespace {

const char* const kTextSizes[] = {"1", "2", "4", "8", "16", "32", "64", "128", "256", "512", "1024", nullptr};
const char* const kFogModes[] = {"linear", "exp", "exp2", nullptr};
const char* const kAmbientSounds[] = {
    "NONE", "CRICKET1", "CRICKET2", "CRICKET3", "CRICKET4", "CRICKET5", "CRICKET_WITH_FROGS", "RAIN1",
    "RAIN2", "RAIN3", "SEA", "WATER1", "WATER2", "WIND", "WIND_GENTLE1", "WIND_GENTLE2", "WIND_HOWL1",
    "WIND_HOWL2", "WIND_HOWL3", "WIND_HOWL4", "WIND_MEDIUM1", "WIND_MEDIUM2", nullptr};

const char* const kDetailNames[3] = {"low", "normal", "high"};

constexpr float kDegToRad = 3.1415927f * 0.0055555557f;

void Normalize(float v[3])
{
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0.0f) {
        v[0] /= l;
        v[1] /= l;
        v[2] /= l;
    }
}

void Cross(const float a[3], const float b[3], float out[3])
{
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// out = a * b for 3x3 row arrays.
void Mul3(const float a[3][3], const float b[3][3], float out[3][3])
{
    float r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    std::memcpy(out, r, sizeof r);
}

// Rx(ang) * frame * Rz(lng), angles in degrees.
void SunMatrix(const float frame[3][3], float angDeg, float lngDeg, float out[3][3])
{
    const float a = angDeg * kDegToRad, l = lngDeg * kDegToRad;
    const float ca = std::cos(a), sa = std::sin(a), cl = std::cos(l), sl = std::sin(l);
    const float rx[3][3] = {{1, 0, 0}, {0, ca, sa}, {0, -sa, ca}};
    const float rz[3][3] = {{cl, sl, 0}, {-sl, cl, 0}, {0, 0, 1}};
    float t[3][3];
    Mul3(rx, frame, t);
    Mul3(t, rz, out);
}

float AtLeast0(float v) { return v < 0.0f ? 0.0f : v; }

void ReplaceString(char** field, const char* value)
{
    FreeOwnedString(field);
    *field = value ? StrDup(value) : nullptr;
}

}  // namespace

// Rows whose range and default the level description leaves open take
// these: colour changes -1..1 around 0, sun angles 45 degrees above the
// horizon, shadow direction and weight 0.5, ambient sounds at full and half
// volume every 5 to 20 seconds, wind components within +-100. The sky and
// cloud rows repeat render/YRendEnvironment.h's defaults.
const YParamDesc kLevelEnvParams[] = {
    {kParamHeader, -1, "Environment", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamFloat, 0, "ALPHA_DISTANCE", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 1, "AMBIENT_CHANGE_R", "", -1.0f, 1.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 2, "AMBIENT_CHANGE_G", "", -1.0f, 1.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 3, "AMBIENT_CHANGE_B", "", -1.0f, 1.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFlag, 4, "LIGHT_BEAMS", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamChoice, 5, "MAX_TEXT_SIZE", "", 0.0f, 10.0f, 10.0f, -1, -1, kTextSizes, kEnvDetail},
    {kParamFloat, 28, "OBJECT_AMBIENT_CHANGE_R", "", -1.0f, 1.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 29, "OBJECT_AMBIENT_CHANGE_G", "", -1.0f, 1.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 30, "OBJECT_AMBIENT_CHANGE_B", "", -1.0f, 1.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 31, "OBJECT_LIGHT_CHANGE_R", "", -1.0f, 1.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 32, "OBJECT_LIGHT_CHANGE_G", "", -1.0f, 1.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 33, "OBJECT_LIGHT_CHANGE_B", "", -1.0f, 1.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 6, "SHADOW_DIR", "", 0.0f, 1.0f, 0.5f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 7, "SHADOW_VAL", "", 0.0f, 1.0f, 0.5f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 34, "SMOKE_AMBIENT_CHANGE", "", -1.0f, 1.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 35, "SMOKE_LIGHT_CHANGE", "", -1.0f, 1.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 114, "VIEW_DIST", "", 10.0f, 10000.0f, 900.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 115, "VIEW_DIST_REAR", "", 10.0f, 10000.0f, 900.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 36, "LIGHT_DIST_START", "", 0.0f, 1.0f, 0.1f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 37, "LIGHT_DIST_END", "", 0.0f, 1.0f, 0.5f, -1, -1, nullptr, kEnvDetail},
    {kParamHeader, -1, "Sun", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamFlag, 39, "SUN", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 40, "SUN_POS_LONG", "", -360.0f, 360.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 41, "SUN_POS_ANG", "", -90.0f, 90.0f, 45.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 42, "SUN_LIGHT_LONG", "", -360.0f, 360.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 43, "SUN_LIGHT_ANG", "", -90.0f, 90.0f, 45.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 44, "SUN_AMOUNT", "", -1.0f, 1.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 45, "SUN_COLOR_CHANGE_R", "", -1.0f, 1.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 46, "SUN_COLOR_CHANGE_G", "", -1.0f, 1.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 47, "SUN_COLOR_CHANGE_B", "", -1.0f, 1.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamHeader, -1, "Sky & clouds", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamFloat, 48, "BACK_COLOR_R", "", 0.0f, 1.0f, 0.1f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 49, "BACK_COLOR_G", "", 0.0f, 1.0f, 0.1f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 50, "BACK_COLOR_B", "", 0.0f, 1.0f, 0.2f, -1, -1, nullptr, kEnvDetail},
    {kParamFlag, 51, "SKY", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 38, "SKY_POS", "", 0.0f, 1.0f, 0.5f, -1, -1, nullptr, kEnvDetail},
    {kParamInt, 62, "CLOUD_COUNT", "", 0.0f, 100.0f, 10.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 52, "CLOUD_HEIGHT0", "", 0.0f, 1.0f, 0.2f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 53, "CLOUD_HEIGHT1", "", 0.0f, 1.0f, 0.5f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 54, "CLOUD_SIZE", "", 0.0f, 10.0f, 0.5f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 55, "CLOUD_SPEED", "", -10.0f, 10.0f, 0.5f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 56, "CLOUD_COLOR_R", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 57, "CLOUD_COLOR_G", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 58, "CLOUD_COLOR_B", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 59, "CLOUD_COLOR_A", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamInt, 71, "CLOUD_LAYER_COUNT", "", 0.0f, 3.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 72, "CLOUD_LAYER_A_DIST0", "", 0.0f, 1.0f, 0.2f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 73, "CLOUD_LAYER_A_DIST1", "", 0.0f, 1.0f, 0.8f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 74, "CLOUD_LAYER_A_HEIGHT", "", 0.0f, 1.0f, 0.275f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 75, "CLOUD_LAYER_A_SCALE", "", 0.0f, 100.0f, 3.5f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 76, "CLOUD_LAYER_A_SPEED_X", "", -10.0f, 10.0f, 0.25f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 77, "CLOUD_LAYER_A_SPEED_Y", "", -10.0f, 10.0f, 0.25f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 78, "CLOUD_LAYER_A_COLOR_R", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 79, "CLOUD_LAYER_A_COLOR_G", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 80, "CLOUD_LAYER_A_COLOR_B", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 81, "CLOUD_LAYER_A_COLOR_A", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 82, "CLOUD_LAYER_B_DIST0", "", 0.0f, 1.0f, 0.2f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 83, "CLOUD_LAYER_B_DIST1", "", 0.0f, 1.0f, 0.8f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 84, "CLOUD_LAYER_B_HEIGHT", "", 0.0f, 1.0f, 0.15f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 85, "CLOUD_LAYER_B_SCALE", "", 0.0f, 100.0f, 10.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 86, "CLOUD_LAYER_B_SPEED_X", "", -10.0f, 10.0f, 0.7f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 87, "CLOUD_LAYER_B_SPEED_Y", "", -10.0f, 10.0f, 0.4f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 88, "CLOUD_LAYER_B_COLOR_R", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 89, "CLOUD_LAYER_B_COLOR_G", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 90, "CLOUD_LAYER_B_COLOR_B", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 91, "CLOUD_LAYER_B_COLOR_A", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 92, "CLOUD_LAYER_C_DIST0", "", 0.0f, 1.0f, 0.2f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 93, "CLOUD_LAYER_C_DIST1", "", 0.0f, 1.0f, 0.8f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 94, "CLOUD_LAYER_C_HEIGHT", "", 0.0f, 1.0f, 0.6f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 95, "CLOUD_LAYER_C_SCALE", "", 0.0f, 100.0f, 10.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 96, "CLOUD_LAYER_C_SPEED_X", "", -10.0f, 10.0f, 0.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 97, "CLOUD_LAYER_C_SPEED_Y", "", -10.0f, 10.0f, 0.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 98, "CLOUD_LAYER_C_COLOR_R", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 99, "CLOUD_LAYER_C_COLOR_G", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 100, "CLOUD_LAYER_C_COLOR_B", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 101, "CLOUD_LAYER_C_COLOR_A", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 102, "CLOUD_LAYER_D_DIST0", "", 0.0f, 1.0f, 0.2f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 103, "CLOUD_LAYER_D_DIST1", "", 0.0f, 1.0f, 0.8f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 104, "CLOUD_LAYER_D_HEIGHT", "", 0.0f, 1.0f, 0.4f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 105, "CLOUD_LAYER_D_SCALE", "", 0.0f, 100.0f, 10.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 106, "CLOUD_LAYER_D_SPEED_X", "", -10.0f, 10.0f, 0.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 107, "CLOUD_LAYER_D_SPEED_Y", "", -10.0f, 10.0f, 0.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 108, "CLOUD_LAYER_D_COLOR_R", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 109, "CLOUD_LAYER_D_COLOR_G", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 110, "CLOUD_LAYER_D_COLOR_B", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 111, "CLOUD_LAYER_D_COLOR_A", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamHeader, -1, "FOG", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamFlag, 8, "FOG", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 9, "FOG_COLOR_R", "", 0.0f, 1.0f, 0.5f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 10, "FOG_COLOR_G", "", 0.0f, 1.0f, 0.5f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 11, "FOG_COLOR_B", "", 0.0f, 1.0f, 0.5f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 12, "FOG_DENSITY", "", 0.0f, 1.0f, 0.001f, -1, -1, nullptr, kEnvDetail},
    {kParamChoice, 13, "FOG_MODE", "", 0.0f, 2.0f, 0.0f, -1, -1, kFogModes, kEnvDetail},
    {kParamFloat, 14, "FOG_RANGE_0", "", 0.0f, 1.0f, 0.3f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 15, "FOG_RANGE_1", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFlag, 16, "FOG_USE_RANGE", "", 0.0f, 1.0f, 0.0f, -1, -1, nullptr, kEnvDetail},
    {kParamHeader, -1, "METEO", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamFloat, 20, "METEO_DRIVE_SPEED", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 21, "METEO_DRIVE_SPEED_LIMIT", "", 0.0f, 1000.0f, 10.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 26, "METEO_RAIN", "", 0.0f, 5.0f, 0.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 25, "METEO_SNOW", "", 0.0f, 5.0f, 0.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 27, "METEO_SIZE", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 22, "METEO_COLOR_R", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 23, "METEO_COLOR_G", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvDetail},
    {kParamFloat, 24, "METEO_COLOR_B", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvDetail},
    {kParamHeader, -1, "Wind", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamFloat, 116, "WIND_0_X", "", -100.0f, 100.0f, 5.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 117, "WIND_0_Y", "", -100.0f, 100.0f, 2.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 118, "WIND_0_Z", "", -100.0f, 100.0f, 0.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 119, "WIND_1_X", "", -100.0f, 100.0f, -1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 120, "WIND_1_Y", "", -100.0f, 100.0f, 0.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 121, "WIND_1_Z", "", -100.0f, 100.0f, 0.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 122, "WIND_TIME_0", "", 0.1f, 1000.0f, 10.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 123, "WIND_TIME_1", "", 0.1f, 1000.0f, 60.0f, -1, -1, nullptr, kEnvVariant},
    {kParamHeader, -1, "MISC", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamFloat, 18, "COMPASS_MAX_DIST", "", 0.1f, 10.0f, 2.5f, -1, -1, nullptr, kEnvLevel},
    {kParamFloat, 17, "GRAVITY", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, kEnvLevel},
    {kParamFloat, 112, "TIME", "", 10.0f, 1000.0f, 50.0f, -1, -1, nullptr, kEnvLevel},
    {kParamFloat, 113, "TURBO", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, kEnvLevel},
    {kParamHeader, -1, "SOUND", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamChoice, 60, "SOUND_AMBIENT_A_TYPE", "", 0.0f, 21.0f, 0.0f, -1, -1, kAmbientSounds, kEnvVariant},
    {kParamFloat, 61, "SOUND_AMBIENT_A_VOLUME_MAX", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 63, "SOUND_AMBIENT_A_VOLUME_MIN", "", 0.0f, 1.0f, 0.5f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 64, "SOUND_AMBIENT_A_TIME_0", "", 0.0f, 1000.0f, 5.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 65, "SOUND_AMBIENT_A_TIME_1", "", 0.0f, 1000.0f, 20.0f, -1, -1, nullptr, kEnvVariant},
    {kParamChoice, 66, "SOUND_AMBIENT_B_TYPE", "", 0.0f, 21.0f, 0.0f, -1, -1, kAmbientSounds, kEnvVariant},
    {kParamFloat, 67, "SOUND_AMBIENT_B_VOLUME_MAX", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 68, "SOUND_AMBIENT_B_VOLUME_MIN", "", 0.0f, 1.0f, 0.5f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 69, "SOUND_AMBIENT_B_TIME_0", "", 0.0f, 1000.0f, 5.0f, -1, -1, nullptr, kEnvVariant},
    {kParamFloat, 70, "SOUND_AMBIENT_B_TIME_1", "", 0.0f, 1000.0f, 20.0f, -1, -1, nullptr, kEnvVariant},
    {kParamHeader, -1, "Weapons", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamInt, 124, "WEAPON_GUN", "", 0.0f, 1000.0f, 100.0f, -1, -1, nullptr, kEnvLevel},
    {kParamInt, 125, "WEAPON_ROCKET", "", 0.0f, 100.0f, 100.0f, -1, -1, nullptr, kEnvLevel},
    {kParamInt, 126, "WEAPON_AUTO_ROCKET", "", 0.0f, 100.0f, 100.0f, -1, -1, nullptr, kEnvLevel},
    {kParamInt, 127, "WEAPON_BOMB", "", 0.0f, 100.0f, 100.0f, -1, -1, nullptr, kEnvLevel},
    {kParamInt, 128, "WEAPON_ELECTRIC", "", 0.0f, 100.0f, 100.0f, -1, -1, nullptr, kEnvLevel},
    {kParamHeader, -1, "Items", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamInt, 129, "ITEM", "", 0.0f, 1000.0f, 100.0f, -1, -1, nullptr, kEnvLevel},
    {kParamInt, 130, "ITEM_INV", "", 0.0f, 100.0f, 10.0f, -1, -1, nullptr, kEnvLevel},
    {kParamInt, 131, "ITEM_TURBO", "", 0.0f, 100.0f, 10.0f, -1, -1, nullptr, kEnvLevel},
    {kParamInt, 132, "ITEM_HEALTH", "", 0.0f, 100.0f, 10.0f, -1, -1, nullptr, kEnvLevel},
    {kParamInt, 133, "ITEM_WEAPON_GUN", "", 0.0f, 100.0f, 10.0f, -1, -1, nullptr, kEnvLevel},
    {kParamInt, 134, "ITEM_WEAPON_ROCKET", "", 0.0f, 100.0f, 10.0f, -1, -1, nullptr, kEnvLevel},
    {kParamInt, 135, "ITEM_WEAPON_AUTO_ROCKET", "", 0.0f, 100.0f, 10.0f, -1, -1, nullptr, kEnvLevel},
    {kParamInt, 136, "ITEM_WEAPON_BOMB", "", 0.0f, 100.0f, 10.0f, -1, -1, nullptr, kEnvLevel},
    {kParamInt, 137, "ITEM_WEAPON_ELECTRIC", "", 0.0f, 100.0f, 10.0f, -1, -1, nullptr, kEnvLevel},
};
const int kLevelEnvParamRows = static_cast<int>(sizeof kLevelEnvParams / sizeof kLevelEnvParams[0]);

YLevelEnv::YLevelEnv(const YLevelEnvLinks& links) : m_links(links)
{
    Reset();
}

YLevelEnv::YLevelEnv(YApp* app) : m_app(app)
{
    Reset();
}

YLevelEnv::~YLevelEnv()
{
    FreeNames();
}

YLevelEnvLinks YLevelEnv::Links() const
{
    if (!m_app)
        return m_links;
    YLevelEnvLinks l;
    l.config = m_app->Config();
    l.textures = &m_app->textures;
    l.level = &m_app->level;
    l.appClock = &m_app->clock;
    return l;
}

void YLevelEnv::FreeNames()
{
    for (char** s : {&levelName, &variantName, &skyName, &skyObj, &rainTexture, &snowTexture, &checkDesc, &envName})
        FreeOwnedString(s);
}

void YLevelEnv::Reset()
{
    FreeOwnedString(&levelName);
    FreeOwnedString(&rainTexture);
    FreeOwnedString(&snowTexture);
    ReplaceString(&checkDesc, "");
    for (int32_t& t : envTextures)
        t = -1;
    skyTexture = 0;
    for (int i = 0; i < 3; ++i) {
        ambient[i] = 0.1f;
        baseAmbient[i] = ambient[i];
        sunDir[i] = upDir[i] = i == 2 ? 1.0f : 0.0f;
    }
    ReplaceString(&skyName, "sky_01");
    ReplaceString(&envName, skyName);
    sunAmount = 1.0f;
    ReplaceString(&skyObj, "");
    skyNode = nullptr;
    std::memset(cloudLayerTextures, 0, sizeof cloudLayerTextures);
    std::memset(cloudTextures, 0, sizeof cloudTextures);
    cloudCount = 0;
    YParamDesc::SetDefaults(values, kValueCount, kLevelEnvParams, kLevelEnvParamRows);
}

int YLevelEnv::Read()
{
    YConfig* cfg = Links().config;
    if (!cfg || !levelName)
        return 1;
    YConfigHandle level = cfg->OpenSection2("level", levelName, 1);
    YConfigHandle variant = cfg->OpenChild(level, variantName ? variantName : "", 1);
    const int32_t d = detail < 0 ? 0 : (detail > 2 ? 2 : detail);
    for (const char* name : kDetailNames)
        cfg->ReadFloatAt(cfg->OpenChild(variant, name, 1), kLevelEnvParams[0].key, 0.0f);
    YConfigHandle det = cfg->OpenChild(variant, kDetailNames[d], 1);

    ReplaceString(&checkDesc, cfg->ReadValueRot(level, "checkDesc", ""));
    ReplaceString(&skyName, cfg->ReadValueRot(det, "skyName", "sky_01"));
    ReplaceString(&envName, cfg->ReadValueRot(det, "envName", "sky_01"));
    ReplaceString(&skyObj, cfg->ReadValueRot(det, "skyObj", ""));
    ReplaceString(&rainTexture, cfg->ReadValueRot(variant, "RAIN texture", "rain"));
    ReplaceString(&snowTexture, cfg->ReadValueRot(variant, "SNOW texture", "snow"));

    YConfigSection* const handles[3] = {level, variant, det};
    YParamDesc::LoadSelected(*cfg, handles, values, kValueCount, kLevelEnvParams, kLevelEnvParamRows);

    for (int i = 0; i < kClouds; ++i) {
        const char letter = static_cast<char>('A' + i);
        char key[40], def[kNameBytes];
        std::snprintf(key, sizeof key, "CLOUD_LAYER_%c_TEXTURE", letter);
        cfg->ReadValue(variant, key, cloudLayerTextures[i], kNameBytes, "cloud_cirrus");
        std::snprintf(key, sizeof key, "CLOUD_%c_TEXTURE", letter);
        std::snprintf(def, sizeof def, "cloud_%c", static_cast<char>('a' + i));
        cfg->ReadValue(variant, key, cloudTextures[i], kNameBytes, def);
        std::snprintf(key, sizeof key, "CLOUD_%c_SCALE", letter);
        cfg->GetVec2(variant, key, 1.0f, 1.0f, cloudScales[i]);
    }
    return 1;
}

void YLevelEnv::Create(const char* level, const char* variant, int32_t det)
{
    const YLevelEnvLinks links = Links();
    if (level) {
        ReplaceString(&levelName, level);
        ReplaceString(&variantName, variant ? variant : "");
    }
    detail = det < 0 ? 0 : (det > 2 ? 2 : det);
    if (levelName)
        Read();
    YTextureManager* tm = links.textures;
    if (tm)
        tm->BeginBatch();
    char name[300];
    if (envName && *envName) {
        static const char* const kMaps[3] = {"%s_env_w", "%s_env_m", "%s_env_s"};
        envTextures[0] = 0;
        for (int i = 0; i < 3; ++i) {
            std::snprintf(name, sizeof name, kMaps[i], envName);
            envTextures[i + 1] = tm ? tm->Request(name, 3, 0x8e) : 0;
        }
    }
    if (values[kEnvSky] != 0.0f) {
        if (skyObj && *skyObj && links.level) {
            skyNode = links.level->LoadObjectInstance(skyObj, 0, false);
            if (skyNode)
                skyNode->flags |= YSceneNode::kNoDistanceFade | YSceneNode::kBackground;
        }
        if (!skyNode && skyName && *skyName && tm) {
            std::snprintf(name, sizeof name, "%s_#10", skyName);
            skyTexture = tm->Request(name, 3, 0x200d);
        }
    }
    cloudCount = 0;
    for (int i = 0; i < kClouds; ++i) {
        cloudLayerHandles[i] = (cloudLayerTextures[i][0] && tm) ? tm->Request(cloudLayerTextures[i], 3, 0x8e) : 0;
        if (cloudTextures[i][0] && tm) {
            const int h = tm->Request(cloudTextures[i], 3, 0x8e);
            if (h > 0)
                cloudHandles[cloudCount++] = h;
        }
    }
    if (tm)
        tm->EndBatch(1);
}

void YLevelEnv::Update()
{
    for (int i = 0; i < 3; ++i) {
        ambient[i] = AtLeast0(baseAmbient[i] + values[kEnvAmbientChangeR + i]);
        objectAmbient[i] = AtLeast0(baseAmbient[i] + values[kEnvAmbientChangeR + i] +
                                    values[kEnvObjectAmbientChangeR + i]);
        objectLight[i] = 1.0f;
        lightDir[i] = sunDir[i] = i == 2 ? 1.0f : 0.0f;
    }
    const float amount = AtLeast0(sunAmount + values[kEnvSunAmount]);
    YLevel* level = Links().level;
    YSceneNode* light = level ? level->LightNode() : nullptr;
    if (light) {
        float frame[3][3];
        if (upDir[2] == 1.0f) {
            const float f[3][3] = {{1, 0, 0}, {0, 1, 0}, {upDir[0], upDir[1], upDir[2]}};
            std::memcpy(frame, f, sizeof f);
        } else {
            const float z[3] = {0.0f, 0.0f, 1.0f};
            Cross(upDir, z, frame[0]);
            Normalize(frame[0]);
            Cross(frame[0], upDir, frame[1]);
            Normalize(frame[1]);
            for (int i = 0; i < 3; ++i)
                frame[2][i] = upDir[i];
        }
        float sun[3][3], lit[3][3];
        SunMatrix(frame, values[kEnvSunPosAng], values[kEnvSunPosLong], sun);
        SunMatrix(frame, values[kEnvSunLightAng], values[kEnvSunLightLong], lit);
        YMatrix34 m;
        for (int i = 0; i < 3; ++i) {
            sunDir[i] = sun[2][i];
            lightDir[i] = lit[2][i];
            for (int j = 0; j < 3; ++j)
                m.m[i * 3 + j] = lit[i][j];
            m.m[9 + i] = 0.0f;
        }
        light->SetTransform(m);
        if (light->visual && light->visual->IsA(kClassGlobalLight)) {
            auto* g = static_cast<YGlobalLight*>(light->visual);
            g->intensity = amount;
            for (int i = 0; i < 3; ++i)
                g->colorB[i] = AtLeast0(sunColor[i] + values[kEnvSunColorChangeR + i]);
        }
    }
    for (int i = 0; i < 3; ++i)
        objectLight[i] = (sunColor[i] + values[kEnvSunColorChangeR + i] + values[kEnvObjectLightChangeR + i]) * amount;
    for (float& c : objectLight)
        c = AtLeast0(c);
}

float* YLevelEnv::GetWind(float out[3]) const
{
    const YLevelEnvLinks links = Links();
    const float t = links.appClock ? *links.appClock : 0.0f;
    const float w = ((std::sin(t / values[kEnvWindTime1]) + 1.0f) + (std::sin(t / values[kEnvWindTime0]) + 1.0f)) * 0.5f;
    for (int i = 0; i < 3; ++i)
        out[i] = values[kEnvWind0X + i] * w + values[kEnvWind1X + i] * (1.0f - w);
    return out;
}

void YLevelEnv::DropEnvironmentNode()
{
    YLevel* level = Links().level;
    if (skyNode && level)
        level->RemoveNode(skyNode);
    skyNode = nullptr;
}

void YLevelEnv::FillRendEnvironment(YRendEnvironment& e) const
{
    e.sky = values[kEnvSky];
    e.skyPos = values[kEnvSkyPos];
    e.cloudCount = values[kEnvCloudCount];
    e.cloudHeight0 = values[kEnvCloudHeight0];
    e.cloudHeight1 = values[kEnvCloudHeight1];
    e.cloudSize = values[kEnvCloudSize];
    e.cloudSpeed = values[kEnvCloudSpeed];
    for (int i = 0; i < 4; ++i)
        e.cloudColor[i] = values[kEnvCloudColorR + i];
    e.cloudLayerCount = values[kEnvCloudLayerCount];
    for (int l = 0; l < YRendEnvironment::kLayerCount; ++l) {
        const int b = kEnvCloudLayerADist0 + l * (kEnvCloudLayerBDist0 - kEnvCloudLayerADist0);
        YCloudLayerParams& p = e.layers[l];
        p.dist0 = values[b + 0];
        p.dist1 = values[b + 1];
        p.height = values[b + 2];
        p.scale = values[b + 3];
        p.speedX = values[b + 4];
        p.speedY = values[b + 5];
        for (int i = 0; i < 4; ++i)
            p.color[i] = values[b + 6 + i];
        p.texture = cloudLayerHandles[l];
    }
    e.hasSkyNode = skyNode != nullptr;
    e.skyTexture = skyTexture;
    e.cloudKindCount = 0;
    for (int i = 0; i < cloudCount && i < YRendEnvironment::kMaxCloudKinds; ++i) {
        e.cloudKinds[i].texture = cloudHandles[i];
        e.cloudKinds[i].widthFactor = cloudScales[i][0];
        e.cloudKinds[i].heightFactor = cloudScales[i][1];
        e.cloudKindCount = i + 1;
    }
    e.fog = values[kEnvFog];
    for (int i = 0; i < 3; ++i) {
        e.fogColor[i] = values[kEnvFogColorR + i];
        e.backColor[i] = values[kEnvBackColorR + i];
        e.envMaps[i] = envTextures[i + 1] > 0 ? envTextures[i + 1] : 0;
        e.lightDir[i] = lightDir[i];
        e.ambient[i] = ambient[i];
        e.lightColor[i] = objectLight[i];
    }
    e.fogDensity = values[kEnvFogDensity];
    e.fogMode = values[kEnvFogMode];
    e.fogRange[0] = values[kEnvFogRange0];
    e.fogRange[1] = values[kEnvFogRange1];
    e.smokeAmbientChange = values[kEnvSmokeAmbientChange];
    e.smokeLightChange = values[kEnvSmokeLightChange];
}
