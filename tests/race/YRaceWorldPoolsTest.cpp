// The race world's pooled projectiles, defences and rescue points across a
// restart: every projectile goes back to its pool, the defences to their
// list and the second grid, the rescue points are unused again.

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "race/YDefencePlaces.h"
#include "scene/YSceneNode.h"
#include "tests/race/WeaponKit.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/TempDir.h"
#include "vehicles/YDefenceKinds.h"

namespace {

using namespace weaponkit;

const WeaponData& Data()
{
    static const WeaponData data;
    return data;
}

const float kWhite[4] = {1, 1, 1, 1};
// Straight up from high above the plane: nothing to hit for a while.
const float kUp[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
const float kHigh[3] = {0.0f, -80.0f, 50.0f};

std::vector<YEntity*> Query(YObjectGrid& grid, float x, float y, float r)
{
    std::vector<YEntity*> out;
    const float p[3] = {x, y, 0.0f};
    grid.BeginQuery(p, r);
    while (YEntity* e = grid.NextObject())
        out.push_back(e);
    grid.EndQuery();
    return out;
}

TEST(RaceWorldPools, ARestartPutsEveryProjectileBackInItsPoolAndFreesTheRescuePoints)
{
    Arena arena(Data(), "flat", 2);
    ASSERT_TRUE(arena.loaded);
    YRaceWorld& world = arena.sandbox.sandbox.physics.world;
    world.SaveStartState();
    world.rescuePoints.points.resize(2);
    world.rescuePoints.points[1].lastUse = 3.0f;  // stamped in the run
    // Both rockets and a homing rocket in flight, one rocket taken over.
    std::vector<YProjectile*> fired;
    for (int32_t weapon : {kWeaponRocket, kWeaponRocket, kWeaponRocket, kWeaponAutoRocket}) {
        YProjectile* p = YProjectile::Launch(arena.weapons, weapon, kUp, kHigh, nullptr, 0.0f, kWhite, kWhite);
        ASSERT_NE(p, nullptr);
        fired.push_back(p);
        arena.Step();
    }
    ASSERT_EQ(arena.weapons.pools.FreeCount(1), 0);
    ASSERT_EQ(arena.weapons.pools.FreeCount(2), 1);

    ASSERT_TRUE(world.ResetObjects());
    int32_t points = 0;
    const YRescuePoint* point = world.RescuePoints(points);
    ASSERT_EQ(points, 2);
    EXPECT_EQ(point[1].lastUse, YRescuePoint{}.lastUse) << "game time starts over: the point is free again";
    for (int32_t kind = 0; kind < YProjectilePools::kKinds; ++kind)
        EXPECT_EQ(arena.weapons.pools.FreeCount(kind), 2) << kind;
    for (YProjectile* p : fired) {
        EXPECT_EQ(p->flightState, YProjectile::kIdle);
        EXPECT_TRUE(p->flags & YEntity::kDormant);
        EXPECT_EQ(std::count(world.activeEntities.begin(), world.activeEntities.end(), p), 0);
    }
    // The next shot comes off the free list again, and a further restart
    // finds nothing to return twice.
    YProjectile* again = YProjectile::Launch(arena.weapons, kWeaponRocket, kUp, kHigh, nullptr, 0.0f, kWhite, kWhite);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(arena.weapons.pools.FreeCount(1), 1);
    arena.Step();
    ASSERT_TRUE(world.ResetObjects());
    EXPECT_EQ(arena.weapons.pools.FreeCount(1), 2);
    // An unknown ammunition kind never takes a pooled object.
    EXPECT_EQ(world.AcquirePooledObject(4), nullptr);
    EXPECT_NE(world.AcquirePooledObject(3), nullptr);
}

struct DemoData {
    TempDir dir;
    DemoData() { CopyDemoData(dir.Path()); }
};

TEST(RaceWorldPools, DefencesStayInTheirListAndTheSecondGridAcrossARestart)
{
    static const DemoData demo;
    YCarSandbox sandbox;
    ASSERT_TRUE(sandbox.Load(demo.dir.Path(), "arena"));
    auto& p = sandbox.sandbox.physics;
    YRaceWorld& world = p.world;
    YWeaponWorld weapons(world, p, p.gameParams, &sandbox.sandbox.level, nullptr);
    YDefencePlaces places(sandbox.sandbox.level, world, p, weapons);
    places.mission.launchersMode = 1;
    YSceneNode* at = sandbox.sandbox.pool.Alloc(false);
    at->local.SetIdentity();
    at->local.m[9] = 30.0f;
    at->local.m[10] = 20.0f;
    at->UpdateWorldMatrix(nullptr);
    const size_t before = world.defences.size();
    ASSERT_TRUE(places.Place(16, *at));
    ASSERT_EQ(world.defences.size(), before + 1);
    YEntity* gun = world.defences.back();

    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(std::count(world.defences.begin(), world.defences.end(), gun), 1);
        EXPECT_EQ(world.DefenceAt(static_cast<int32_t>(before)), gun);
        EXPECT_TRUE(world.IsEnergyStation(*world.DefenceAt(static_cast<int32_t>(before))) == false);
        EXPECT_TRUE(world.defenceGrid.IsFiled(gun));
        EXPECT_FALSE(world.bodyGrid.IsFiled(gun)) << "defences are not bodies";
        const std::vector<YEntity*> near = Query(world.defenceGrid, 30.0f, 20.0f, 1.0f);
        EXPECT_EQ(std::count(near.begin(), near.end(), gun), 1);
    };
    check("placed");
    world.SaveStartState();
    ASSERT_TRUE(world.ResetObjects());
    check("after a restart");
}

}  // namespace
