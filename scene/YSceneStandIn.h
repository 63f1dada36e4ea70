#pragma once
// Stand-ins for the scene graph's classes that the application shell holds
// and calls, to be replaced by the scene subsystem; not to be grown here.

#include <cstdint>
#include <cstdlib>

class YApp;

/// A pool node: the pool uses `freeLink` for its free list and frees
/// `ownedBuffer` when it is destroyed.
class YSceneNode {
public:
    void Init(YApp* app, int switchFlag)
    {
        owner = app;
        registryIndex = -1;
        opacity = 1.0f;
        hasSwitch = switchFlag;
    }
    void Release() { owner = nullptr; }

    YApp* owner = nullptr;
    int32_t registryIndex = -1;
    float opacity = 1.0f;
    int32_t hasSwitch = 0;
    uint32_t poolWords[2] = {0, 0};  ///< cleared by the pool on release
    void* ownedBuffer = nullptr;
    YSceneNode* freeLink = nullptr;
};

class YWeather {
public:
    explicit YWeather(YApp*) {}
    void ReadSettings() {}
};

class YNodeRegistry {};

class YShadowManager {
public:
    explicit YShadowManager(YApp*) {}
    void BuildSphereTables() {}
    void ReadSettings() {}
    void Reset() {}
    void LoadTextures() {}
    void ClearCasters() {}
    void FreeBuffers() {}
};

class YTyreTracks {
public:
    explicit YTyreTracks(YApp*) {}
    void ReadSettings() {}
};

class YLevel {
public:
    explicit YLevel(YApp*) {}
    void Init() {}
    void ResetGrids() {}
    void LoadLensFlares() {}
    void ResetRegisteredObjects() {}
    void Clear() {}
    void Close() {}
};

class YLightManager {
public:
    explicit YLightManager(YApp*) {}
};
