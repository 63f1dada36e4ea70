// The race's frame on the demo loop at 800 x 600 with 8 cars and the
// display, through the OpenGL back end and then, in the same run with the
// same settings, through the Direct3D back end on its device layer over
// OpenGL (Mesa's llvmpipe under Xvfb: run as
// xvfb-run -a -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 bench_dx8).
// Each frame steps the race on a fake clock of 16 ms a frame (the cars on
// autopilot); timing starts after the countdown. Reports both frame rates
// and the ratio of the Direct3D one to the OpenGL one (goal at least 0.85).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/YApp.h"
#include "app/YEntry.h"
#include "bench/BenchRace.h"
#include "core/YClass.h"
#include "core/YConfig.h"
#include "platform/PlatTime.h"
#include "race/YQuickRace.h"
#include "race/YRaceState.h"
#include "render/YRend.h"
#include "tools/mkdata/DemoData.h"

namespace {

YApp* g_app = nullptr;
double g_fps[2] = {0.0, 0.0};

using benchframes::Seconds;

/// Frames per second of the quick race with one player and seven computer
/// drivers on the current renderer.
double RaceFrames(benchmark::State& state)
{
    return benchframes::TimeQuickRace(
        *g_app, state, false, [] {}, [](YRaceState&, double) {});
}

void BM_OpenGLRaceFrame(benchmark::State& state) { g_fps[0] = RaceFrames(state); }

void BM_Direct3DRaceFrame(benchmark::State& state)
{
    g_fps[1] = RaceFrames(state);
    if (g_fps[0] > 0.0 && g_fps[1] > 0.0) {
        state.counters["ratio_to_opengl"] = g_fps[1] / g_fps[0];
        state.counters["goal_ratio"] = 0.85;
    }
}

/// Restarts the display on the renderer of type (0 OpenGL, 1 Direct3D).
bool SwitchRenderer(YApp& app, int type)
{
    app.StopDisplay();
    yc->config.SetInt("display", "type", type);
    return app.StartDisplay(0) && app.control.LoadGraphicsBanks() && app.rendererType == type;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    return benchframes::RunOnDemoApp("bench_dx8", [](YApp& app) {
        g_app = &app;
        benchmark::ConsoleReporter reporter;
        if (SwitchRenderer(app, 0)) {
            benchmark::RegisterBenchmark("BM_OpenGLRaceFrame", BM_OpenGLRaceFrame)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::ClearRegisteredBenchmarks();
        } else {
            std::fprintf(stderr, "bench_dx8: the OpenGL back end does not start\n");
        }
        if (SwitchRenderer(app, 1)) {
            benchmark::RegisterBenchmark("BM_Direct3DRaceFrame", BM_Direct3DRaceFrame)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
            benchmark::RunSpecifiedBenchmarks(&reporter);
        } else {
            std::fprintf(stderr, "bench_dx8: the Direct3D back end does not start\n");
        }
        if (g_fps[0] > 0.0 && g_fps[1] > 0.0)
            std::printf("Direct3D / OpenGL frame rate: %.3f (goal at least 0.85)\n", g_fps[1] / g_fps[0]);
        g_app = nullptr;
    });
}
