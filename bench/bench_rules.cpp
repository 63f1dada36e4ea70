// The race rules of one car for one step on the demo loop (goal at most
// 3 us): the level and its selected items as the race loads them for the
// lap mission "race1", one car on the road between two checkpoints.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "core/YConfig.h"
#include "fx/YFxClasses.h"
#include "fx/YGameParams.h"
#include "race/YItemLists.h"
#include "race/YLevelEnv.h"
#include "race/YMissionDesc.h"
#include "race/YRaceClasses.h"
#include "race/YRaceRules.h"
#include "race/YRaceWorld.h"
#include "race/YRulesLog.h"
#include "race/YTriggerList.h"
#include "scene/YLevel.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YPlainSceneHost.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/DemoData.h"
#include "vehicles/YCar.h"

namespace {

// The application's side of a level load: the race's item set-up.
class LoopHost : public YPlainSceneHost {
public:
    // The overrides follow their pointers without a null test, so all five must be filled in
    // before the level load can call back.
    void ClearLevelLists() override { items->ClearHeads(); }
    void SetupMissionItems() override { items->SetupMissionItems(*mission, *env, 0, grids, nullptr); }
    void LinkTriggers() override { triggers->LinkToObjects(); }
    void ShowMessage(const char*, const char*) override {}

    // Not owned: these point at locals of the benchmark, which outlive the load.
    YItemLists* items = nullptr;
    YTriggerList* triggers = nullptr;
    YMissionDesc* mission = nullptr;
    YLevelEnv* env = nullptr;
    YLevelGrids* grids = nullptr;
};

// Keeps the rules running without an application: events and the end of the game are dropped, and
// time moves only when the benchmark changes clock.
class RulesHost : public YRulesHost {
public:
    // Race time and wall time are the same value here, so the two can't drift apart.
    float RaceClock() override { return clock; }
    float WallClock() override { return clock; }
    void PostEvent(uint32_t, int32_t, uint32_t, uint32_t) override {}
    int32_t LapCount() override { return 2; }
    // Handed out by reference, so that the random state the rules advance is kept from one call to
    // the next.
    uint32_t& Seed() override { return seed; }
    void FinishGame() override {}

    float clock = 0.0f;
    uint32_t seed = 1;
};

void BM_RulesOneCarStep(benchmark::State& state)
{
    TempDir dir;
    WriteDemoData(dir.Path());
    YConfig config;
    config.LoadTextDir((dir.Path() + "/").c_str(), 0);
    config.SetStorageMode(kConfigStoreNothing);
    LoopHost host;
    YNodeRegistry registry;
    YNodePool pool(&host, &registry);
    YLevel level(&host);
    // Passed on by address to the items, triggers and environment, so they are declared ahead of
    // them. The rules take their time from rulesHost.clock instead.
    float raceTime = 0.0f, clock = 0.0f;
    uint32_t seed = 1;
    YItemLists items(&level, &raceTime, &clock);
    YTriggerList triggers(&seed, &items);
    YMissionDesc mission(nullptr, "race1");
    YLevelEnv env(YLevelEnvLinks{&config, nullptr, &level, &clock});
    // Both sets of classes have to be registered before LoadLevel, since the level's objects are
    // made from them. The race classes also get the item and trigger lists.
    RegisterFxClasses(host.classes, nullptr);
    RegisterRaceClasses(host.classes, &items, &triggers);
    host.Attach(pool);
    level.SetPool(&pool);
    // The host's links point into the level's own lists and grid, so they can only be set once the
    // level exists, and must be set before nodes are loaded.
    host.links.visible = &level.VisibleList();
    host.links.hidden = &level.HiddenList();
    host.links.nodeGrid = &level.Grids().NodeGrid();
    host.items = &items;
    host.triggers = &triggers;
    host.mission = &mission;
    host.env = &env;
    host.grids = &level.Grids();
    host.objectDirectory = dir.File("obj");
    level.Init();
    level.ResetGrids();
    // Mission first, then environment, then level: the load calls SetupMissionItems, which reads
    // both of them to select the items.
    mission.ReadFrom(config, config.OpenSection2("mission", "race1", 0));
    env.Create("loop", "loop", 1);
    // Two selected checkpoints are the least that will do, because entries 0 and 1 are read below
    // without a further test.
    if (level.LoadLevel("loop") != 1 || items.counts[kItemCheckpoint].selected < 2) {
        state.SkipWithError("the demo loop did not load");
        return;
    }

    YRaceWorld world(nullptr);
    YGameParams game;
    RulesHost rulesHost;
    YRulesLog log;
    log.echo = false;
    YRaceRules rules(world, items, mission, game, rulesHost, log);
    YCar car(nullptr);
    car.id = 1;
    car.driver.controlMode = 1;
    // Sets the diagonal of the 3 x 3 rotation, which makes it the identity: the car is built by
    // hand and has no loaded pose.
    car.state.rot[0] = car.state.rot[4] = car.state.rot[8] = 1.0f;
    // The world gets a plain pointer to a local car, which is why the list is emptied again at the
    // end.
    world.cars.push_back(&car);
    // The car must be in world.cars by now. The counters are reset before OnGo starts the race, so
    // the start is made from a clean count.
    rules.SetView(car, true);
    rules.ResetRaceCounters();
    rules.OnGo();
    // Half way between the first two checkpoints.
    const float* a = &items.Selected(kItemCheckpoint)[0]->world.m[9];
    // Elements 9 to 11 of a node's matrix are its position. The car goes to the mean of the two:
    // checkpoints at x = 0 and x = 40 would put it at 20.
    const float* b = &items.Selected(kItemCheckpoint)[1]->world.m[9];
    for (int k = 0; k < 3; ++k)
        car.state.pos[k] = 0.5f * (a[k] + b[k]);

    for (auto _ : state) {
        // Steps of 5 ms, or 200 to a second of race time. The loop doesn't move the car, so what
        // is timed is the usual step between checkpoints and not a passage through one.
        rulesHost.clock += 0.005f;
        rules.ApplyTimeLimit(car);
        rules.UpdateCar(car, true);
        benchmark::DoNotOptimize(car.race.state);
    }
    state.counters["checkpoints"] = items.counts[kItemCheckpoint].selected;
    state.counters["goal_us"] = 3;
    // The car is declared after the world and so is destroyed first; without this the world would
    // be left holding a pointer to a dead car.
    world.cars.clear();
    level.Close();
}
BENCHMARK(BM_RulesOneCarStep)->Unit(benchmark::kMicrosecond);

}  // namespace
