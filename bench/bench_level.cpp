// The demo loop: how long it takes to load (the race start's calls; target
// at most 1 s) and how fast its frame renders at 800 x 600 on the system's
// driver (Mesa's llvmpipe under Xvfb: run as
// xvfb-run -a -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 bench_level).
//
// The application starts on a fresh demo data set as the game does and the
// benchmarks run in place of its top loop. The frame benchmark also times
// empty frames (clear and present only) and reports frames per second of
// both and their ratio (fps, empty_fps, ratio_to_empty); the frame with 8
// scripted cars on the loop reports the same (target at least 60 fps); the
// frame with 5,000 smoke particles on screen reports its rate and its ratio
// to the same frame without them.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/YApp.h"
#include "app/YEntry.h"
#include "bench/BenchFrames.h"
#include "fx/YParticle.h"
#include "render/YRend.h"
#include "scene/YLevel.h"
#include "scene/YView.h"
#include "tools/harness/YLevelViewer.h"
#include "tools/mkdata/DemoData.h"

namespace {

YApp* g_app = nullptr;
YLevelViewOptions g_options;

using benchframes::Seconds;

void BM_LoadLoop(benchmark::State& state)
{
    YApp& app = *g_app;
    double worst = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        YLevelViewer viewer(app, g_options);
        const bool loaded = viewer.Load();
        const auto t1 = std::chrono::steady_clock::now();
        if (!loaded) {
            state.SkipWithError("the demo loop does not load");
            break;
        }
        worst = std::max(worst, Seconds(t0, t1));
        state.PauseTiming();
        app.ClearLevel();
        state.ResumeTiming();
    }
    state.counters["worst_s"] = worst;
    state.counters["target_s"] = 1.0;
}
BENCHMARK(BM_LoadLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

using benchframes::EmptyFramesPerSecond;

void BM_LoopFrame(benchmark::State& state)
{
    YApp& app = *g_app;
    YRend* rend = app.currentRenderer;
    YLevelViewer viewer(app, g_options);
    if (!viewer.Load()) {
        state.SkipWithError("the demo loop does not load");
        return;
    }
    // Empty frames first: the clear and the present alone.
    const double emptyFps = EmptyFramesPerSecond(rend);

    int64_t frames = 0;
    const auto f0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (rend->BeginFrame()) {
            app.scene.level.Render();
            rend->Begin2D(0);
            rend->Finish(0);
            rend->EndFrame();
        }
        ++frames;
    }
    const double fps = static_cast<double>(frames) / Seconds(f0, std::chrono::steady_clock::now());
    state.counters["fps"] = fps;
    state.counters["empty_fps"] = emptyFps;
    state.counters["ratio_to_empty"] = emptyFps / fps;  // a loop frame costs this many empty ones
    app.ClearLevel();
}
BENCHMARK(BM_LoopFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same frame with 8 scripted cars racing on the loop (the level
// viewer's -drive): each frame steps the world on the fake clock and draws.
void BM_LoopFrameWithCars(benchmark::State& state)
{
    YApp& app = *g_app;
    YRend* rend = app.currentRenderer;
    YLevelViewOptions options = g_options;
    options.drive = true;
    options.cars = 8;
    options.script = "accel 600";
    YLevelViewer viewer(app, options);
    if (!viewer.Load()) {
        state.SkipWithError("the demo loop does not load with its cars");
        return;
    }
    const double emptyFps = EmptyFramesPerSecond(rend);
    long index = 0;
    const auto f0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        viewer.Frame(index++);
    const double fps = static_cast<double>(index) / Seconds(f0, std::chrono::steady_clock::now());
    state.counters["fps"] = fps;
    state.counters["target_fps"] = 60.0;
    state.counters["empty_fps"] = emptyFps;
    state.counters["ratio_to_empty"] = emptyFps / fps;
    viewer.ReleaseLevel();
}
BENCHMARK(BM_LoopFrameWithCars)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/// One frame of the level through the current renderer.
void DrawLevelFrame(YApp& app, YRend* rend)
{
    if (rend->BeginFrame()) {
        app.scene.level.Render();
        rend->Begin2D(0);
        rend->Finish(0);
        rend->EndFrame();
    }
}

// The loop's frame with a blast's 5,000 smoke particles 12 m before the
// camera (the clock stands, so they neither move nor fade), against the
// same frame without them.
void BM_LoopFrameWith5000Smoke(benchmark::State& state)
{
    constexpr int kSmoke = 5000;
    YApp& app = *g_app;
    YRend* rend = app.currentRenderer;
    YLevelViewer viewer(app, g_options);
    if (!viewer.Load()) {
        state.SkipWithError("the demo loop does not load");
        return;
    }
    constexpr int kPlain = 60;
    const auto p0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kPlain; ++i)
        DrawLevelFrame(app, rend);
    const double plainFps = kPlain / Seconds(p0, std::chrono::steady_clock::now());

    const YMatrix34& cam = app.scene.level.View(0)->camera;
    const float at[3] = {cam.m[9] - 12.0f * cam.m[6], cam.m[10] - 12.0f * cam.m[7], cam.m[11] - 12.0f * cam.m[8]};
    const float up[3] = {0.0f, 0.0f, 1.0f};
    YBlastSlot* slot = app.fx.effects.TakeSlot();
    int particles = 0;
    if (slot) {
        app.fx.effects.SetBlastFrame(up, at);
        for (int guard = 0; particles < kSmoke && guard < 4 * kSmoke; ++guard) {
            app.fx.effects.EmitSmoke(0, slot, 0, 100.0f, 1.0f);
            particles = 0;
            for (YParticle* p = slot->first; p; p = p->next)
                ++particles;
        }
    }
    if (particles < kSmoke) {
        state.SkipWithError("the blast slot does not take 5,000 smoke particles");
        viewer.ReleaseLevel();
        return;
    }
    int64_t frames = 0;
    const auto f0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        DrawLevelFrame(app, rend);
        ++frames;
    }
    const double fps = static_cast<double>(frames) / Seconds(f0, std::chrono::steady_clock::now());
    state.counters["particles"] = particles;
    state.counters["visible"] = app.fx.effects.visibleCount;
    state.counters["fps"] = fps;
    state.counters["fps_without"] = plainFps;
    state.counters["ratio_to_without"] = plainFps / fps;  // the smoke frame costs this many plain ones
    viewer.ReleaseLevel();
}
BENCHMARK(BM_LoopFrameWith5000Smoke)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/scrapvolt-bench-level";
    if (!WriteDemoData(dir)) {
        std::fprintf(stderr, "bench_level: cannot write the demo data into %s\n", dir.c_str());
        return 1;
    }
    g_options.data = dir;
    g_options.level = "loop";
    std::string dirDef = "dir=" + dir;
    char program[] = "bench_level";
    char def[] = "-def";
    std::vector<char*> args = {program, def, dirDef.data(), nullptr};
    const int result = AppMain(3, args.data(), [](YApp& app) {
        YLevelViewer display(app, g_options);
        if (!display.StartDisplay())
            return 0;
        g_app = &app;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_app = nullptr;
        app.StopDisplay();
        return 1;
    });
    return result == kAppRunEnded ? 0 : 1;
}
