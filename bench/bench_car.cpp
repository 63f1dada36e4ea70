// Car figures: 8 demo cars driving on the demo loop, stepped by the race
// world (controls, every body's Step and Update with the wheel probe, the
// chassis and the level collision, the rattle pass). Goal: one world step
// of the 8 cars in at most 0.5 ms on one core.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/PlatFile.h"
#include "tests/support/TempDir.h"
#include "tools/harness/YCarSandbox.h"
#include "tools/mkdata/objects/LevelWriter.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/race/DemoItems.h"
#include "tools/mkdata/race/DemoLevels.h"
#include "vehicles/YCar.h"

namespace {

void BM_EightCarsWorldStep(benchmark::State& state)
{
    TempDir dir;
    WriteDemoObjects(dir.Path());
    WriteDemoItemObjects(dir.Path());
    WriteDemoLevels(dir.Path());
    YCarSandbox sandbox;
    if (!sandbox.Load(dir.Path(), "loop")) {
        state.SkipWithError(sandbox.Error().c_str());
        return;
    }
    std::vector<std::unique_ptr<YScriptedController>> controls;
    for (int i = 0; i < 8; ++i) {
        auto c = std::make_unique<YScriptedController>(&sandbox.sandbox.physics.gameTime);
        c->fixed.accelerate = 1;
        c->fixed.steer = i % 2 ? 0.4f : -0.4f;  // circles on the ground, left and right
        float x, y, yaw;
        sandbox.SlotPlace(i, x, y, yaw);  // the start points, then the grid beyond them
        YCar* car = sandbox.AddCar("democar", x, y, 0.0f, yaw, nullptr, c.get());
        if (!car) {
            state.SkipWithError(sandbox.Error().c_str());
            return;
        }
        car->SetController(0, i, YCar::kWheelControlSet);
        controls.push_back(std::move(c));
    }
    for (int i = 0; i < 200; ++i)  // settled and under way
        sandbox.Step();
    for (auto _ : state)
        sandbox.Step();
    int32_t down = 0;
    for (const YCar* car : sandbox.cars)
        for (const YWheelState& w : car->wheels)
            down += w.contact.contact ? 1 : 0;
    state.counters["wheels_down"] = down;  // of 32: the cars stayed on the ground
    state.counters["goal_us"] = 500;
}
BENCHMARK(BM_EightCarsWorldStep)->Unit(benchmark::kMicrosecond);

}  // namespace
