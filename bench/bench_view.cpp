// Player view figures: one view's camera motion of a step (goal at most
// 2 us) and one refresh and draw of its head-up display on the recording
// renderer (goal at most 0.2 ms; no bank is open, so the pictures are
// skipped and the widget walk, the texts and the canvas calls are what is
// measured).
#include <benchmark/benchmark.h>

#include "app/YApp.h"
#include "core/YClass.h"
#include "race/YCameraParamSet.h"
#include "race/YPlayerView.h"
#include "scene/YView.h"
#include "tests/support/RecordingCanvasRend.h"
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
        view = new YPlayerView(app, 0);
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

}  // namespace
