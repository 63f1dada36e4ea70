#pragma once
// YLevelEnv: the loaded level's surroundings: 138 values (view distances,
// ambient and sun light, sky, clouds, fog, rain and snow, wind, ambient
// sounds, start ammunition and pick-up counts) and the names of the sky,
// the environment maps and the cloud textures. Read from the level's
// configuration sections (kLevelEnvParams: each row from the level's
// section, its variant's or the variant's detail subsection "low",
// "normal" or "high"); Create requests the textures and places the sky,
// Update derives the lighting values the scene and the renderer read.
// Owned by the race session. Main thread only.

#include <cstdint>

#include "race/YLevelEnvParams.h"

struct YRendEnvironment;
class YRaceHost;
class YConfig;
class YLevel;
class YSceneNode;
class YTextureManager;

/// Level parameter ids (the table's rows; id 19 has none).
enum YLevelEnvParam : int32_t {
    kEnvAlphaDistance = 0,
    kEnvAmbientChangeR = 1,
    kEnvAmbientChangeG = 2,
    kEnvAmbientChangeB = 3,
    kEnvLightBeams = 4,
    kEnvMaxTextSize = 5,
    kEnvShadowDir = 6,
    kEnvShadowVal = 7,
    kEnvFog = 8,
    kEnvFogColorR = 9,
    kEnvFogColorG = 10,
    kEnvFogColorB = 11,
    kEnvFogDensity = 12,
    kEnvFogMode = 13,
    kEnvFogRange0 = 14,
    kEnvFogRange1 = 15,
    kEnvFogUseRange = 16,
    kEnvGravity = 17,
    kEnvCompassMaxDist = 18,
    kEnvMeteoDriveSpeed = 20,
    kEnvMeteoDriveSpeedLimit = 21,
    kEnvMeteoColorR = 22,
    kEnvMeteoColorG = 23,
    kEnvMeteoColorB = 24,
    kEnvMeteoSnow = 25,
    kEnvMeteoRain = 26,
    kEnvMeteoSize = 27,
    kEnvObjectAmbientChangeR = 28,
    kEnvObjectAmbientChangeG = 29,
    kEnvObjectAmbientChangeB = 30,
    kEnvObjectLightChangeR = 31,
    kEnvObjectLightChangeG = 32,
    kEnvObjectLightChangeB = 33,
    kEnvSmokeAmbientChange = 34,
    kEnvSmokeLightChange = 35,
    kEnvLightDistStart = 36,
    kEnvLightDistEnd = 37,
    kEnvSkyPos = 38,
    kEnvSun = 39,
    kEnvSunPosLong = 40,
    kEnvSunPosAng = 41,
    kEnvSunLightLong = 42,
    kEnvSunLightAng = 43,
    kEnvSunAmount = 44,
    kEnvSunColorChangeR = 45,
    kEnvSunColorChangeG = 46,
    kEnvSunColorChangeB = 47,
    kEnvBackColorR = 48,
    kEnvBackColorG = 49,
    kEnvBackColorB = 50,
    kEnvSky = 51,
    kEnvCloudHeight0 = 52,
    kEnvCloudHeight1 = 53,
    kEnvCloudSize = 54,
    kEnvCloudSpeed = 55,
    kEnvCloudColorR = 56,
    kEnvCloudColorG = 57,
    kEnvCloudColorB = 58,
    kEnvCloudColorA = 59,
    kEnvSoundAmbientAType = 60,
    kEnvSoundAmbientAVolumeMax = 61,
    kEnvCloudCount = 62,
    kEnvSoundAmbientAVolumeMin = 63,
    kEnvSoundAmbientATime0 = 64,
    kEnvSoundAmbientATime1 = 65,
    kEnvSoundAmbientBType = 66,
    kEnvSoundAmbientBVolumeMax = 67,
    kEnvSoundAmbientBVolumeMin = 68,
    kEnvSoundAmbientBTime0 = 69,
    kEnvSoundAmbientBTime1 = 70,
    kEnvCloudLayerCount = 71,
    kEnvCloudLayerADist0 = 72,
    kEnvCloudLayerADist1 = 73,
    kEnvCloudLayerAHeight = 74,
    kEnvCloudLayerAScale = 75,
    kEnvCloudLayerASpeedX = 76,
    kEnvCloudLayerASpeedY = 77,
    kEnvCloudLayerAColorR = 78,
    kEnvCloudLayerAColorG = 79,
    kEnvCloudLayerAColorB = 80,
    kEnvCloudLayerAColorA = 81,
    kEnvCloudLayerBDist0 = 82,
    kEnvCloudLayerBDist1 = 83,
    kEnvCloudLayerBHeight = 84,
    kEnvCloudLayerBScale = 85,
    kEnvCloudLayerBSpeedX = 86,
    kEnvCloudLayerBSpeedY = 87,
    kEnvCloudLayerBColorR = 88,
    kEnvCloudLayerBColorG = 89,
    kEnvCloudLayerBColorB = 90,
    kEnvCloudLayerBColorA = 91,
    kEnvCloudLayerCDist0 = 92,
    kEnvCloudLayerCDist1 = 93,
    kEnvCloudLayerCHeight = 94,
    kEnvCloudLayerCScale = 95,
    kEnvCloudLayerCSpeedX = 96,
    kEnvCloudLayerCSpeedY = 97,
    kEnvCloudLayerCColorR = 98,
    kEnvCloudLayerCColorG = 99,
    kEnvCloudLayerCColorB = 100,
    kEnvCloudLayerCColorA = 101,
    kEnvCloudLayerDDist0 = 102,
    kEnvCloudLayerDDist1 = 103,
    kEnvCloudLayerDHeight = 104,
    kEnvCloudLayerDScale = 105,
    kEnvCloudLayerDSpeedX = 106,
    kEnvCloudLayerDSpeedY = 107,
    kEnvCloudLayerDColorR = 108,
    kEnvCloudLayerDColorG = 109,
    kEnvCloudLayerDColorB = 110,
    kEnvCloudLayerDColorA = 111,
    kEnvTime = 112,
    kEnvTurbo = 113,
    kEnvViewDist = 114,
    kEnvViewDistRear = 115,
    kEnvWind0X = 116,
    kEnvWind0Y = 117,
    kEnvWind0Z = 118,
    kEnvWind1X = 119,
    kEnvWind1Y = 120,
    kEnvWind1Z = 121,
    kEnvWindTime0 = 122,
    kEnvWindTime1 = 123,
    kEnvWeaponGun = 124,
    kEnvWeaponRocket = 125,
    kEnvWeaponAutoRocket = 126,
    kEnvWeaponBomb = 127,
    kEnvWeaponElectric = 128,
    kEnvItem = 129,
    kEnvItemInv = 130,
    kEnvItemTurbo = 131,
    kEnvItemHealth = 132,
    kEnvItemWeaponGun = 133,
    kEnvItemWeaponRocket = 134,
    kEnvItemWeaponAutoRocket = 135,
    kEnvItemWeaponBomb = 136,
    kEnvItemWeaponElectric = 137,
};


/// What the environment uses of the application: the store, the textures,
/// the level (sky object, global light) and the clock. Any may be null.
struct YLevelEnvLinks {
    YConfig* config = nullptr;
    YTextureManager* textures = nullptr;
    YLevel* level = nullptr;
    const float* appClock = nullptr;
    const float* gameTime = nullptr;  ///< race time: the wind stops with a paused race
};

class YLevelEnv {
public:
    static constexpr int kValueCount = 138;
    static constexpr int kNameBytes = 32;
    static constexpr int kClouds = 4;

    explicit YLevelEnv(const YLevelEnvLinks& links);
    /// Takes the store, the textures and the level from the race's host
    /// whenever it needs them; the clocks outlive the environment.
    YLevelEnv(YRaceHost* host, const float* appClock, const float* gameTime);
    ~YLevelEnv();
    YLevelEnv(const YLevelEnv&) = delete;
    YLevelEnv& operator=(const YLevelEnv&) = delete;

    /// Names back to their defaults, handles none, every value its default.
    void Reset();
    /// Reads the level description from the level's sections; answers 1.
    int Read();
    /// With a level name: takes the names and the detail and reads; then
    /// requests the environment maps, the sky and the cloud textures in one
    /// batch.
    void Create(const char* levelName, const char* variantName, int32_t detail);
    /// Derives ambient, object light and the sun and light directions; with
    /// the level's global light, orients and colours it.
    void Update();
    /// The current wind, from the game time.
    float* GetWind(float out[3]) const;
    /// Takes the sky node out of the level.
    void DropEnvironmentNode();
    /// The renderer's view of the environment.
    void FillRendEnvironment(YRendEnvironment& out) const;

    float Value(int32_t id) const { return values[id]; }
    void SetLinks(const YLevelEnvLinks& links) { m_links = links; }

    char* levelName = nullptr;
    char* variantName = nullptr;
    int32_t detail = 1;  ///< 0 "low", 1 "normal", 2 "high"
    float values[kValueCount] = {};
    char* skyName = nullptr;
    char* skyObj = nullptr;
    char* rainTexture = nullptr;
    char* snowTexture = nullptr;
    char* checkDesc = nullptr;
    YSceneNode* skyNode = nullptr;
    int32_t skyTexture = 0;
    int32_t envTextures[4] = {-1, -1, -1, -1};
    char* envName = nullptr;
    float baseAmbient[3] = {0.1f, 0.1f, 0.1f};
    float upDir[3] = {0.0f, 0.0f, 1.0f};
    float lightDir[3] = {0.0f, 0.0f, 1.0f};
    float objectAmbient[3] = {};
    float objectLight[3] = {1.0f, 1.0f, 1.0f};
    float sunAmount = 1.0f;
    float sunColor[3] = {1.0f, 1.0f, 1.0f};
    float ambient[3] = {0.1f, 0.1f, 0.1f};
    float sunDir[3] = {0.0f, 0.0f, 1.0f};
    char cloudLayerTextures[kClouds][kNameBytes] = {};
    int32_t cloudLayerHandles[kClouds] = {};
    char cloudTextures[kClouds][kNameBytes] = {};
    float cloudScales[kClouds][2] = {};
    int32_t cloudHandles[kClouds] = {};
    int32_t cloudCount = 0;

private:
    void FreeNames();
    YLevelEnvLinks Links() const;

    YLevelEnvLinks m_links;
    YRaceHost* m_host = nullptr;
    const float* m_appClock = nullptr;
    const float* m_gameTime = nullptr;
};
