/*
 * Stands in for the application towards a renderer under test. A test sets the public fields, the
 * renderer reads them through the YRendHost overrides, and what it passes back (window, topmost
 * flag, pump counts, the last time asked for) lands in fields the test can check. The
 * configuration, event queue and random seed are handed out by pointer or reference, so both sides
 * work on the same objects, and the host must outlive the renderer.
 */
#pragma once
// The application as the renderer tests stand in for it: it answers from
// plain fields the test sets and counts its calls.

#include <cstdint>

#include "core/YConfig.h"
#include "core/YEventQueue.h"
#include "render/YRendEnvironment.h"
#include "render/YRendHost.h"

class TestHost : public YRendHost {
public:
    YConfig config;
    YEventQueue events{[] { return 0u; }};
    uint32_t seed = 1;
    float clock = 0.0f;
    float viewDistance = 900.0f;
    bool raceRunning = false;
    bool twoMonitors = false;
    bool direct3D = false;
    bool hasEnvironment = true;
    YRendEnvironment env;
    int pumpNetworkCalls = 0;
    int pumpMessageCalls = 0;
    int topmost = 0;
    plat::WindowHandle mainWindow = nullptr;
    // GetFrameAt answers these.
    int frameAt0 = 71, frameAt1 = 72;
    float frameAtFraction = 0.0f;
    float lastFrameAtT = -1.0f;

    YConfig* Config() override { return &config; }
    YEventQueue* Events() override { return &events; }
    // Returned by reference: a renderer that steps the generator changes seed itself, and a test
    // can compare it afterwards.
    uint32_t& RandomSeed() override { return seed; }
    float AppClock() override { return clock; }
    float ViewDistance() override { return viewDistance; }
    bool IsRaceRunning() override { return raceRunning; }
    bool IsTwoMonitorSplit() override { return twoMonitors; }
    bool IsDirect3DRenderer(const YRend*) override { return direct3D; }
    void PumpNetwork() override { ++pumpNetworkCalls; }
    void* WindowCreateParam() override { return this; }
    void SetMainWindow(plat::WindowHandle w) override { mainWindow = w; }
    void SetTopmostWindow(int t) override { topmost = t; }
    void PumpMessagesOnce() override { ++pumpMessageCalls; }
    /// Handles are the request times 100 plus the frame.
    int GetFrameHandle(int request, float, float) override { return request * 100; }
    // Request 3, frame 2 gives 302. Handles of different requests stay distinct as long as n is
    // below 100.
    int GetFrameHandleAt(int request, int n) override { return request * 100 + n; }
    int GetFrameAt(int, float t, int* h0, int* h1, float* f) override
    {
        lastFrameAtT = t;
        *h0 = frameAt0;
        *h1 = frameAt1;
        *f = frameAtFraction;
        return frameAt0;
    }
    const YRendEnvironment* Environment() override { return hasEnvironment ? &env : nullptr; }
};
