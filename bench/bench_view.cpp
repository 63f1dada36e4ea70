// Player view figures: one view's camera motion of a step (goal at most
// 2 us) and one refresh and draw of its head-up display on the recording
// renderer (goal at most 0.2 ms; no bank is open, so the pictures are
// skipped and the widget walk, the texts and the canvas calls are what is
// measured).
//
// Then the race's frame on the demo loop at 800 x 600 with 8 cars and the
// display, on the system's driver (Mesa's llvmpipe under Xvfb: run as
// xvfb-run -a -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 bench_view):
// each frame steps the race on a fake clock of 16 ms a frame (the cars on
// autopilot) and draws the level and every view's display. It reports
// frames per second (target at least 60), the ratio to an empty frame
// (clear and present only), and for two players in split screen the same
// with the ratio of its frame to the single view's.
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
#include "race/YCameraParamSet.h"
#include "race/YPlayerView.h"
#include "race/YQuickRace.h"
#include "race/YRaceState.h"
#include "render/YRend.h"
#include "scene/YView.h"
#include "tests/support/RecordingCanvasRend.h"
#include "tools/mkdata/DemoData.h"
#include "vehicles/YCar.h"

namespace {

struct ViewRig {
    ViewRig()
    {
        yc = new YClass;
        app = new YApp;
        camView = new YView(app);
        car = new YCar(app);
        car->SetController(1, 0, 0);
        car->state.vel[1] = 20.0f;
        car->derived.omega[2] = 0.3f;
        view = new YPlayerView(app->session, 0);
        view->cameras = &sets;
        view->SetView(camView);
        YMatrix34 m;
        m.FromEuler(-1.4f, 0.0f, 0.0f);
        m.m[10] = -25.0f;
        m.m[11] = 8.0f;
        view->SetPoseMatrix(m);
        view->SetTargetCar(car);
    }
    ~ViewRig()
    {
        delete view;
        delete car;
        delete camView;
        delete app;
        delete yc;
        yc = nullptr;
    }
    YCameraParamSets sets;
    YApp* app = nullptr;
    YView* camView = nullptr;
    YCar* car = nullptr;
    YPlayerView* view = nullptr;
};

void BM_CameraUpdate(benchmark::State& state)
{
    ViewRig rig;
    for (auto _ : state) {
        rig.view->Update(0, 0, 0, 0);
        for (int k = 0; k < 3; ++k)
            rig.car->state.pos[k] += rig.car->state.vel[k] * 0.005f;
        benchmark::DoNotOptimize(rig.view->cameraMatrix.m[9]);
    }
    state.counters["goal_us"] = 2;
}
BENCHMARK(BM_CameraUpdate)->Unit(benchmark::kMicrosecond);

void BM_DisplayRefreshAndDraw(benchmark::State& state)
{
    ViewRig rig;
    RecordingCanvasRend rend;
    rig.app->canvas.SetRenderer(&rend);
    rig.app->canvas.SetMode(YCanvas::kModeRenderer);
    rig.view->ShowMessage(0, 0, "CHECKPOINT!", nullptr, 1.0f);
    for (auto _ : state) {
        rig.car->gauges.speed += 0.01f;
        rig.view->UpdateHud(0.016f);
        float origin[2];
        rig.view->DrawHud(origin);
        benchmark::DoNotOptimize(origin[0]);
    }
    rig.app->canvas.SetRenderer(nullptr);
    state.counters["goal_ms"] = 0.2;
}
BENCHMARK(BM_DisplayRefreshAndDraw)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The race's frame with 8 cars and the display

YApp* g_app = nullptr;
double g_singleFps = 0.0;

using benchframes::Seconds;

using benchframes::EmptyFramesPerSecond;

/// The quick race on the demo loop with 8 cars: one player and seven
/// computer drivers, or two players in split layout 0 and six.
double RaceFrames(benchmark::State& state, bool split)
{
    YApp& app = *g_app;
    double emptyFps = 0.0;
    return benchframes::TimeQuickRace(
        app, state, split, [&] { emptyFps = EmptyFramesPerSecond(app.currentRenderer); },
        [&](YRaceState&, double fps) {
            state.counters["target_fps"] = 60.0;
            state.counters["empty_fps"] = emptyFps;
            state.counters["ratio_to_empty"] = emptyFps / fps;  // a race frame costs this many empty ones
            state.counters["cars"] = static_cast<double>(app.session.raceWorld.cars.size());
        });
}

void BM_RaceFrameWith8CarsAndTheDisplay(benchmark::State& state) { g_singleFps = RaceFrames(state, false); }

void BM_SplitRaceFrameWith8Cars(benchmark::State& state)
{
    const double fps = RaceFrames(state, true);
    if (fps > 0.0 && g_singleFps > 0.0)
        state.counters["ratio_to_single"] = g_singleFps / fps;  // a split frame costs this many single ones
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The view's own figures, on a root and application of their own.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::ClearRegisteredBenchmarks();

    return benchframes::RunOnDemoApp("bench_view", [](YApp& app) {
        g_app = &app;
        benchmark::RegisterBenchmark("BM_RaceFrameWith8CarsAndTheDisplay", BM_RaceFrameWith8CarsAndTheDisplay)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
        benchmark::RegisterBenchmark("BM_SplitRaceFrameWith8Cars", BM_SplitRaceFrameWith8Cars)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
        benchmark::ConsoleReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        g_app = nullptr;
    });
}
