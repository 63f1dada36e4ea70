#pragma once
// YRendEnvironment: what the renderer reads of the current level's
// environment: sky, clouds and cloud layers, and the light of lit sprites.
//
// The level fills it when a level loads (its parameters are clamped to their
// ranges by the level's parameter table); the defaults below are that
// table's defaults. The renderer reads it per view through its host and
// never writes it.

#include <cstdint>

/// One horizontal cloud layer (A to D).
struct YCloudLayerParams {
    float dist0 = 0.2f;   ///< radius of the opaque centre, fraction of the box half size
    float dist1 = 0.8f;   ///< outer radius where the layer has faded; below 0.01 not drawn
    float height = 0.4f;  ///< fraction of the box half size less 50
    float scale = 10.0f;  ///< texture repeats per unit of radius fraction
    float speedX = 0.0f;  ///< texture scroll speed
    float speedY = 0.0f;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};  ///< centre colour; the rim has alpha 0
    int32_t texture = 0;                        ///< texture request ("CLOUD_LAYER_%c_TEXTURE")
};

/// One kind of cloud billboard.
struct YCloudKind {
    int32_t texture = 0;       ///< texture request ("CLOUD_%c_TEXTURE")
    float widthFactor = 1.0f;  ///< "CLOUD_%c_SCALE"
    float heightFactor = 1.0f;
};

struct YRendEnvironment {
    static constexpr int kLayerCount = 4;
    static constexpr int kMaxCloudKinds = 4;

    YRendEnvironment()
    {
        layers[0].height = 0.275f;
        layers[0].scale = 3.5f;
        layers[0].speedX = 0.25f;
        layers[0].speedY = 0.25f;
        layers[1].height = 0.15f;
        layers[1].speedX = 0.7f;
        layers[1].speedY = 0.4f;
        layers[2].height = 0.6f;
    }

    float sky = 1.0f;                                ///< "SKY": the sky box is drawn when not 0
    float skyPos = 0.5f;                             ///< "SKY_POS": 0 full cube, 0.5 half cube, 1 flat square
    float cloudCount = 10.0f;                        ///< "CLOUD_COUNT", 0..100
    float cloudHeight0 = 0.2f;                       ///< "CLOUD_HEIGHT0": lowest cloud top, fraction of the half size
    float cloudHeight1 = 0.5f;                       ///< "CLOUD_HEIGHT1": highest cloud top
    float cloudSize = 0.5f;                          ///< "CLOUD_SIZE"
    float cloudSpeed = 0.5f;                         ///< "CLOUD_SPEED": mean angular speed of the ring
    float cloudColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};  ///< "CLOUD_COLOR_R" .. "_A"
    float cloudLayerCount = 1.0f;                    ///< "CLOUD_LAYER_COUNT", 0..3
    YCloudLayerParams layers[kLayerCount];

    bool hasSkyNode = false;  ///< the level has a sky object ("skyObj"); no sky box then
    int32_t skyTexture = 0;   ///< request "%s_#10" of "skyName"; frames 0-4 are the faces
    YCloudKind cloudKinds[kMaxCloudKinds];
    int32_t cloudKindCount = 0;  ///< kinds whose texture request was found

    // Fog and the clear colour.
    float fog = 1.0f;                         ///< "FOG": not 0 = fog in the level
    float fogColor[3] = {0.5f, 0.5f, 0.5f};   ///< "FOG_COLOR_R" .. "_B"
    float fogDensity = 0.001f;                ///< "FOG_DENSITY"
    float fogMode = 0.0f;                     ///< "FOG_MODE": 0 linear, 1 exponential, 2 squared
    float fogRange[2] = {0.3f, 1.0f};         ///< "FOG_RANGE_0", "_1": fractions of the view distance
    float backColor[3] = {0.1f, 0.1f, 0.2f};  ///< "BACK_COLOR_R" .. "_B"
    /// The environment-map texture requests E0, E1, E2 of the reflecting
    /// material kinds.
    int32_t envMaps[3] = {0, 0, 0};

    // Light of camera-facing sprites.
    float lightDir[3] = {0.0f, 0.0f, 1.0f};
    float ambient[3] = {};
    float lightColor[3] = {};
    float smokeAmbientChange = 0.0f;  ///< "SMOKE_AMBIENT_CHANGE"
    float smokeLightChange = 0.0f;    ///< "SMOKE_LIGHT_CHANGE"
};
