#pragma once
// The level environment's derived light (ambient, object light, sun and
// light directions, the global light's matrix, intensity and colour) from
// its values and the level file's light, as free functions: the
// environment's Update and the demo-data builder's light-cache baking work
// from the same numbers.

#include <cmath>
#include <cstring>

#include "core/YConfig.h"
#include "core/YParamDesc.h"
#include "core/YVec3.h"
#include "race/YLevelEnvParams.h"

/// The detail subsections of a level variant, low to high.
inline const char* const kLevelEnvDetailNames[3] = {"low", "normal", "high"};

/// What the level environment derives from its values.
struct YLevelEnvLight {
    float ambient[3] = {};
    float objectAmbient[3] = {};
    float objectLight[3] = {1.0f, 1.0f, 1.0f};
    float sunDir[3] = {0.0f, 0.0f, 1.0f};
    float lightDir[3] = {0.0f, 0.0f, 1.0f};  ///< toward the light
    float lightMatrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float lightIntensity = 0.0f;
    float lightColour[3] = {};
};

namespace levelenvlight {

inline float AtLeast0(float v) { return v < 0.0f ? 0.0f : v; }

// out = a * b for 3x3 row arrays.
inline void Mul3(const float a[3][3], const float b[3][3], float out[3][3])
{
    float r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    std::memcpy(out, r, sizeof r);
}

// Rx(ang) * frame * Rz(lng), angles in degrees.
inline void SunMatrix(const float frame[3][3], float angDeg, float lngDeg, float out[3][3])
{
    const float k = 3.1415927f * 0.0055555557f;
    const float a = angDeg * k, l = lngDeg * k;
    const float ca = std::cos(a), sa = std::sin(a), cl = std::cos(l), sl = std::sin(l);
    const float rx[3][3] = {{1, 0, 0}, {0, ca, sa}, {0, -sa, ca}};
    const float rz[3][3] = {{cl, sl, 0}, {-sl, cl, 0}, {0, 0, 1}};
    float t[3][3];
    Mul3(rx, frame, t);
    Mul3(t, rz, out);
}

}  // namespace levelenvlight

/// The light from the environment's values (kLevelEnvValueCount of them), the base
/// ambient colour, the sun angles' reference direction and base amount from
/// the level file, and the sun colour. Without a global light node the
/// directions stay straight up and the light's matrix is not made.
inline void DeriveLevelEnvLight(const float* values, const float baseAmbient[3], const float upDir[3], float sunAmount,
                                const float sunColor[3], bool globalLight, YLevelEnvLight& out)
{
    using namespace levelenvlight;
    out = YLevelEnvLight();
    for (int i = 0; i < 3; ++i) {
        out.ambient[i] = AtLeast0(baseAmbient[i] + values[kEnvAmbientChangeR + i]);
        out.objectAmbient[i] =
            AtLeast0(baseAmbient[i] + values[kEnvAmbientChangeR + i] + values[kEnvObjectAmbientChangeR + i]);
    }
    const float amount = AtLeast0(sunAmount + values[kEnvSunAmount]);
    if (globalLight) {
        float frame[3][3];
        if (upDir[2] == 1.0f) {
            const float f[3][3] = {{1, 0, 0}, {0, 1, 0}, {upDir[0], upDir[1], upDir[2]}};
            std::memcpy(frame, f, sizeof f);
        } else {
            const float z[3] = {0.0f, 0.0f, 1.0f};
            yvec3::Cross(upDir, z, frame[0]);
            yvec3::Normalize(frame[0]);
            yvec3::Cross(frame[0], upDir, frame[1]);
            yvec3::Normalize(frame[1]);
            for (int i = 0; i < 3; ++i)
                frame[2][i] = upDir[i];
        }
        float sun[3][3];
        SunMatrix(frame, values[kEnvSunPosAng], values[kEnvSunPosLong], sun);
        SunMatrix(frame, values[kEnvSunLightAng], values[kEnvSunLightLong], out.lightMatrix);
        for (int i = 0; i < 3; ++i) {
            out.sunDir[i] = sun[2][i];
            out.lightDir[i] = out.lightMatrix[2][i];
        }
        out.lightIntensity = amount;
        for (int i = 0; i < 3; ++i)
            out.lightColour[i] = AtLeast0(sunColor[i] + values[kEnvSunColorChangeR + i]);
    }
    for (int i = 0; i < 3; ++i)
        out.objectLight[i] =
            AtLeast0((sunColor[i] + values[kEnvSunColorChangeR + i] + values[kEnvObjectLightChangeR + i]) * amount);
}

/// The environment's values of a level's variant at detail 0..2 from the
/// configuration (the table's defaults where a row is missing).
inline void LoadLevelEnvValues(YConfig& cfg, const char* level, const char* variant, int detail,
                               float values[kLevelEnvValueCount])
{
    YParamDesc::SetDefaults(values, kLevelEnvValueCount, kLevelEnvParams, kLevelEnvParamRows);
    YConfigHandle l = cfg.OpenSection2("level", level, 1);
    YConfigHandle v = cfg.OpenChild(l, variant ? variant : "", 1);
    const int d = detail < 0 ? 0 : (detail > 2 ? 2 : detail);
    YConfigHandle det = cfg.OpenChild(v, kLevelEnvDetailNames[d], 1);
    YConfigSection* const handles[3] = {l, v, det};
    YParamDesc::LoadSelected(cfg, handles, values, kLevelEnvValueCount, kLevelEnvParams, kLevelEnvParamRows);
}

/// The sun colour the application's global light takes from the
/// configuration.
inline void ReadSunColour(YConfig& cfg, float out[3])
{
    cfg.GetVec3("menu", "carView", "sunColor", 1.0f, 1.0f, 1.0f, out);
}
