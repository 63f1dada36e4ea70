// Race figures: the start state of eight demo cars and the race's projectile
// pools (200 of each kind) on the demo loop written and read back (a
// restart; goal at most 1 ms), and the demo loop's level
// with its first car loaded as the race loads them, without a display
// (goal at most 1 s).
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "race/YRaceWorld.h"
#include "race/YWeaponWorld.h"
#include "tests/support/TempDir.h"
#include "tools/harness/YCarSandbox.h"
#include "tools/mkdata/objects/LevelWriter.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/race/DemoItems.h"
#include "tools/mkdata/race/DemoLevels.h"
#include "vehicles/YCar.h"

namespace {

void WriteDemoLoop(const std::string& dir)
{
    WriteDemoObjects(dir);
    WriteDemoItemObjects(dir);
    WriteDemoLevels(dir);
}

void BM_SaveStartStateAndResetObjects(benchmark::State& state)
{
    TempDir dir;
    WriteDemoLoop(dir.Path());
    YCarSandbox sandbox;
    if (!sandbox.Load(dir.Path(), "loop")) {
        state.SkipWithError(sandbox.Error().c_str());
        return;
    }
    for (int i = 0; i < 8; ++i) {
        float x, y, yaw;
        sandbox.SlotPlace(i, x, y, yaw);
        if (!sandbox.AddCar("democar", x, y, 0.0f, yaw, nullptr, nullptr)) {
            state.SkipWithError(sandbox.Error().c_str());
            return;
        }
    }
    YRaceWorld& world = sandbox.sandbox.physics.world;
    auto& physics = sandbox.sandbox.physics;
    YWeaponWorld weapons(world, physics, physics.gameParams, &sandbox.sandbox.level, nullptr);
    weapons.CreatePools();
    for (int i = 0; i < 100; ++i)
        sandbox.Step();
    for (auto _ : state) {
        world.SaveStartState();
        benchmark::DoNotOptimize(world.ResetObjects());
    }
    state.counters["objects"] = static_cast<double>(world.objects.size());
    state.counters["bytes"] = static_cast<double>(world.StartState().size());
    state.counters["goal_us"] = 1000;
}
BENCHMARK(BM_SaveStartStateAndResetObjects)->Unit(benchmark::kMicrosecond);

void BM_DemoLoopLoad(benchmark::State& state)
{
    TempDir dir;
    WriteDemoLoop(dir.Path());
    for (auto _ : state) {
        YCarSandbox sandbox;
        if (!sandbox.Load(dir.Path(), "loop")) {
            state.SkipWithError(sandbox.Error().c_str());
            return;
        }
        float x, y, yaw;
        sandbox.SlotPlace(0, x, y, yaw);
        benchmark::DoNotOptimize(sandbox.AddCar("democar", x, y, 0.0f, yaw, nullptr, nullptr));
        sandbox.sandbox.physics.world.SaveStartState();
    }
    state.counters["goal_ms"] = 1000;
}
BENCHMARK(BM_DemoLoopLoad)->Unit(benchmark::kMillisecond);

}  // namespace
