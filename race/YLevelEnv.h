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
    static constexpr int kValueCount = kLevelEnvValueCount;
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
