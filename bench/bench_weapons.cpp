// Weapons figures on the demo arena: 200 projectiles in flight (gun shots,
// rockets, homing rockets and bombs, relaunched as they end), goal at most
// 3 us per projectile-step on one core; and the arena's three defences
// with 8 cars racing in front of them, goal at most 20 us per world step
// for the defences (the run with argument 1 less the cars alone, argument 0).
#include <cmath>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "race/YDefencePlaces.h"
#include "race/YWeaponWorld.h"
#include "scene/YSceneNode.h"
#include "tests/support/TempDir.h"
#include "tools/harness/YCarSandbox.h"
#include "tools/mkdata/DemoData.h"
#include "vehicles/YCar.h"
#include "vehicles/YProjectile.h"

namespace {

struct Arena {
    TempDir dir;
    YCarSandbox sandbox;
    std::unique_ptr<YWeaponWorld> weapons;
    bool ok = false;

    Arena()
    {
        WriteDemoData(dir.Path());
        ok = sandbox.Load(dir.Path(), "arena");
        auto& p = sandbox.sandbox.physics;
        weapons = std::make_unique<YWeaponWorld>(p.world, p, p.gameParams, &sandbox.sandbox.level, nullptr);
        weapons->CreatePools(60);
    }
    ~Arena() { sandbox.sandbox.physics.world.Clear(); }
};

void Launch(Arena& a, int i)
{
    static const int32_t kWeapons[4] = {0, 2, 3, 5};
    const float angle = static_cast<float>(i) * 0.618f * 6.2831853f;
    const float pitch = 0.2f + 0.1f * static_cast<float>(i % 5);
    const float c = std::cos(angle), s = std::sin(angle), cp = std::cos(pitch), sp = std::sin(pitch);
    // Columns: side, aim (second), up.
    const float R[9] = {c, -s * cp, s * sp, s, c * cp, -c * sp, 0, sp, cp};
    const float P[3] = {0.0f, 0.0f, 2.0f};
    const float white[4] = {1, 1, 1, 1};
    YProjectile::Launch(*a.weapons, kWeapons[i % 4], R, P, nullptr, 2.0f, white, white);
}

void BM_ProjectilesInFlight(benchmark::State& state)
{
    Arena a;
    if (!a.ok) {
        state.SkipWithError("no arena");
        return;
    }
    for (int i = 0; i < 200; ++i)
        Launch(a, i);
    int64_t steps = 0;
    int next = 200;
    for (auto _ : state) {
        a.sandbox.Step();
        ++steps;
        for (int k = 0; k < 4; ++k)
            if (a.weapons->pools.freeLists[k])
                Launch(a, next++);
    }
    state.SetItemsProcessed(steps * 200);
    state.counters["us_per_projectile_step"] =
        benchmark::Counter(static_cast<double>(steps * 200), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProjectilesInFlight)->Unit(benchmark::kMicrosecond);

void BM_DefencesAndEightCars(benchmark::State& state)
{
    Arena a;
    if (!a.ok) {
        state.SkipWithError("no arena");
        return;
    }
    auto& p = a.sandbox.sandbox.physics;
    YDefencePlaces places(a.sandbox.sandbox.level, p.world, p, *a.weapons);
    // Argument 0: the cars alone, the reference for the defences' share.
    places.mission.launchersMode = static_cast<float>(state.range(0));
    places.mission.energyStation = static_cast<float>(state.range(0));
    for (int k = 0; k < 3; ++k) {
        YSceneNode* n = a.sandbox.sandbox.pool.Alloc(false);
        n->local.SetIdentity();
        const float angle = 2.0944f * static_cast<float>(k);
        n->local.m[9] = 30.0f * std::cos(angle);
        n->local.m[10] = 30.0f * std::sin(angle);
        n->UpdateWorldMatrix(nullptr);
        places.Place(16 + k, *n);
    }
    for (int i = 0; i < 8; ++i) {
        const float angle = 0.785f * static_cast<float>(i);
        YCar* car = a.sandbox.AddCar("democar", 15.0f * std::cos(angle), 15.0f * std::sin(angle), 0.0f, angle, nullptr,
                                     nullptr);
        if (car) {
            car->weaponHost = a.weapons.get();
            car->race.state = 2;
        }
    }
    for (auto _ : state)
        a.sandbox.Step();
    state.counters["defences"] = static_cast<double>(p.world.defences.size());
}
BENCHMARK(BM_DefencesAndEightCars)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
