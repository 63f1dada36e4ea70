#pragma once
// YPlainSceneHost: a scene host without an application: fixed settings, no
// textures, no renderer unless a test sets one, no level, no race. The
// inspection tools, the fuzz target, the benchmarks and the tests read
// object files through it. It carries a class registry and a face list of
// its own and the links record a test hands its node pool (Attach), with
// the classes and the face list filled in.

#include <functional>
#include <memory>
#include <string>

#include "core/YDirScanner.h"
#include "render/YRendTypes.h"
#include "scene/YFaceList.h"
#include "scene/YNodePool.h"
#include "scene/YObjectClassRegistry.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneLinks.h"

class YPlainSceneHost : public YSceneHost {
public:
    YPlainSceneHost()
    {
        settings.textureUnits = 2;
        settings.autoMicroScale = 0.5f;
        links.classes = &classes;
        links.faceList = faceList.get();
    }
    YPlainSceneHost(const YPlainSceneHost&) = delete;
    YPlainSceneHost& operator=(const YPlainSceneHost&) = delete;

    /// Hands the pool this host and its links.
    void Attach(YNodePool& pool)
    {
        pool.SetHost(this);
        pool.SetLinks(&links);
    }
    virtual ~YPlainSceneHost() = default;

    float AppClock() override { return clock; }
    const YRendSettings& RendSettings() override { return settings; }
    YTextureManager* Textures() override { return nullptr; }
    YRend* Renderer() override { return renderer; }
    bool LightBeamsEnabled() override { return lightBeams; }
    void LightDirection(float out[3]) override
    {
        out[0] = lightDir[0];
        out[1] = lightDir[1];
        out[2] = lightDir[2];
    }
    bool IsRaceRunning() override { return raceRunning; }
    void ReserveVertexScratch(uint32_t n) override { scratchVertices = n > scratchVertices ? n : scratchVertices; }
    void ShowMessage(const char*, const char*) override { ++messages; }
    void RemoveFromRaceWorld(YNodeOwner* owner) override
    {
        if (removeBody)
            removeBody(owner);
    }
    bool CreateBody(YSceneNode& node, const YBodyParams& params) override
    {
        return createBody ? createBody(node, params) : false;
    }
    int PlayerCarOrigins(float (*out)[3], int max) override
    {
        int n = 0;
        for (; n < carCount && n < max && n < 8; ++n)
            for (int k = 0; k < 3; ++k)
                out[n][k] = cars[n][k];
        return n;
    }
    int SplitScreenLayout() override { return splitLayout; }
    float ArrowAngle() override { return arrowAngle; }
    YDirScanner* DirScanner() override { return &scanner; }
    std::string ObjectDirectory() override { return objectDirectory; }
    float NodeCellSize() override { return nodeSize; }
    void SetLevelLight(const float a[3], const float d[3], float amount) override
    {
        for (int k = 0; k < 3; ++k) {
            ambient[k] = a[k];
            lightDir[k] = d[k];
        }
        lightAmount = amount;
    }
    YObject* MakePlaceholderBox(const char*, const YMatrix34&) override
    {
        ++placeholders;
        return nullptr;
    }
    YObject* MakeGlobalLight(float direction[3]) override
    {
        for (int k = 0; k < 3; ++k)
            direction[k] = sunDir[k];
        return classes.Create(10, this);  // the global light, when registered
    }

    void SetSunLight(const float colour[3], float intensity) override
    {
        for (int k = 0; k < 3; ++k)
            sunColor[k] = colour[k];
        sunIntensity = intensity;
        ++sunUpdates;
    }
    float* AmbientColorRef() override { return ambient; }
    float GameTime() override { return gameTime; }
    uint32_t NextUniqueId() override { return ++uniqueId; }
    float LightDistStartParam() override { return lightDistStart; }
    float LightDistEndParam() override { return lightDistEnd; }
    float AlphaDistanceParam() override { return alphaDistance; }
    float DrawDistance() override { return drawDistance; }
    void WindDrift(float out[3]) override
    {
        for (int a = 0; a < 3; ++a)
            out[a] = wind[a];
    }
    int64_t CalendarSeconds() override { return calendar; }

    YRendSettings settings{};
    float sunColor[3] = {};
    float sunIntensity = 0.0f;
    int sunUpdates = 0;
    YObjectClassRegistry classes;
    YRend* renderer = nullptr;
    float clock = 0.0f;
    float gameTime = 0.0f;
    uint32_t uniqueId = 0;
    float lightDistStart = 0.1f;
    float lightDistEnd = 0.5f;
    float alphaDistance = 1.0f;
    float drawDistance = 900.0f;
    float wind[3] = {};
    int64_t calendar = 1700000000;
    bool lightBeams = true;
    bool raceRunning = false;
    float lightDir[3] = {0.0f, 0.0f, 1.0f};
    uint32_t scratchVertices = 0;
    int messages = 0;
    float cars[8][3] = {};
    int carCount = 0;
    int splitLayout = -1;
    float arrowAngle = 0.0f;
    YDirScanner scanner{nullptr};
    std::string objectDirectory;
    float nodeSize = 15.0f;
    float ambient[3] = {};
    float lightAmount = 0.0f;
    int placeholders = 0;
    float sunDir[3] = {0.0f, 0.0f, 1.0f};
    /// Where bodies are made and taken out (a race world), or empty.
    std::function<bool(YSceneNode&, const YBodyParams&)> createBody;
    std::function<void(YNodeOwner*)> removeBody;
    std::unique_ptr<YFaceList> faceList = std::make_unique<YFaceList>();
    /// The scene parts a test builds: grid, lists, lights, shadows, portals.
    YSceneLinks links;
};
