#pragma once
// The application as the OpenGL back end's tests stand in for it: a real
// configuration store and event queue, texture requests mapped to renderer
// handles by the test, a level environment, shadows and widget items it can
// set, and counters of the calls the renderer makes.

#include <map>
#include <vector>

#include "core/YConfig.h"
#include "core/YEventQueue.h"
#include "render/YRendEnvironment.h"
#include "render/YRendHost.h"

class GLRendHost : public YRendHost {
public:
    YConfig config;
    YEventQueue events{[] { return 0u; }};
    uint32_t seed = 1;
    float clock = 0.0f;
    float viewDistance = 900.0f;
    bool hasEnvironment = true;
    YRendEnvironment env;
    bool texturesActive = true;
    bool hasRequests = true;
    /// Frames of each texture request: renderer handles.
    std::map<int, std::vector<int>> frames;
    float blendFraction = 0.0f;
    int tyreTexture = 0;
    const YRendShadows* shadows = nullptr;
    int pumpNetworkCalls = 0;
    plat::WindowHandle mainWindow = nullptr;
    struct WidgetCall {
        const void* widget;
        float dx, dy, sx, sy, alpha;
    };
    std::vector<WidgetCall> widgetCalls;

    YConfig* Config() override { return &config; }
    YEventQueue* Events() override { return &events; }
    uint32_t& RandomSeed() override { return seed; }
    float AppClock() override { return clock; }
    float ViewDistance() override { return viewDistance; }
    bool IsRaceRunning() override { return false; }
    bool IsTwoMonitorSplit() override { return false; }
    bool IsDirect3DRenderer(const YRend*) override { return false; }
    void PumpNetwork() override { ++pumpNetworkCalls; }
    void* WindowCreateParam() override { return this; }
    void SetMainWindow(plat::WindowHandle w) override { mainWindow = w; }
    void SetTopmostWindow(int) override {}
    void PumpMessagesOnce() override {}
    int GetFrameHandle(int request, float, float) override { return GetFrameHandleAt(request, 0); }
    int GetFrameHandleAt(int request, int n) override
    {
        auto it = frames.find(request);
        if (it == frames.end() || it->second.empty())
            return -1;
        const int last = static_cast<int>(it->second.size()) - 1;
        return it->second[static_cast<size_t>(n < 0 ? 0 : (n > last ? last : n))];
    }
    int GetFrameAt(int request, float, int* h0, int* h1, float* fraction) override
    {
        *h0 = GetFrameHandleAt(request, 0);
        *h1 = GetFrameHandleAt(request, 1);
        *fraction = blendFraction;
        return *h0;
    }
    int GetFrameBlend(int request, int* h0, int* h1, float* fraction) override
    {
        return GetFrameAt(request, 0.0f, h0, h1, fraction);
    }
    bool TexturesActive() override { return texturesActive; }
    bool HasTextureRequests() override { return hasRequests; }
    int TyreTrackTexture() override { return tyreTexture; }
    const YRendShadows* Shadows() override { return shadows; }
    void DrawWidgetItem(const void* widget, float dx, float dy, float sx, float sy, float alpha) override
    {
        widgetCalls.push_back({widget, dx, dy, sx, sy, alpha});
    }
    const YRendEnvironment* Environment() override { return hasEnvironment ? &env : nullptr; }
};
