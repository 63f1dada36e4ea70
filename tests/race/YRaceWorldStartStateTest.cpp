// The race world's start state: a restart returns every object to the
// state it had when the start state was written.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "race/YItemLists.h"
#include "race/YRaceWorld.h"
#include "scene/YNodePool.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "tests/race/CarDriveFixture.h"
#include "tools/mkdata/race/DemoTriggers.h"
#include "vehicles/YRigidBody.h"

namespace {

using namespace cardrive;

// Each test brings a race world to a known point, saves its start state, changes the world and
// then asks ResetObjects to undo the change. The first does this with a driven car and a crate and
// compares the saved bytes before and after. The second shows the two cases where the reset must
// return false, and the third covers item lists and trigger records, which the world reaches
// through pointers the test sets up. In all three the save has to come before a reset can succeed,
// and the set of objects must stay the same in between.
TEST(RaceWorldStartState, ARestartReturnsCarsAndBodiesToTheirStart)
{
    DriveData data;
    Drive d(data, "crate", YCarSandbox::kDropHeight, nullptr, -74.0f);
    ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
    YRaceWorld& world = d.sandbox.sandbox.physics.world;
    d.Run(1.0f);  // settled on its wheels
    world.SaveStartState();
    // A copy, not a reference: SaveStartState is called again after the restart, and the
    // comparison needs the bytes of the first save.
    const std::vector<uint8_t> start = world.StartState();
    ASSERT_FALSE(start.empty());
    float pos[3];
    std::memcpy(pos, d.car->state.pos, sizeof pos);

    // Full throttle into the crate 3.8 m ahead: the crate wakes and moves.
    d.control.fixed.accelerate = 1;
    d.Run(2.0f);
    // Without this distance check the test could pass on a car that never moved, since a reset
    // that did nothing would leave everything in place too.
    ASSERT_GT(std::hypot(d.car->state.pos[0] - pos[0], d.car->state.pos[1] - pos[1]), 3.0f);

    ASSERT_TRUE(world.ResetObjects());
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(d.car->state.pos[k], pos[k]) << k;
    // Every object's state, byte for byte, and the lists as they were.
    world.SaveStartState();
    EXPECT_EQ(world.StartState(), start);
    ASSERT_EQ(world.cars.size(), 1u);
    EXPECT_EQ(world.cars[0], d.car);
    EXPECT_NE(std::find(world.awakeBodies.begin(), world.awakeBodies.end(), d.car), world.awakeBodies.end());
    for (YEntity* e : world.objects)
        if (e != d.car && e->IsKindOf(YRigidBody::kTypeId)) {
            EXPECT_TRUE(e->flags & YEntity::kDormant) << "a loose body sleeps again";
            EXPECT_EQ(std::find(world.awakeBodies.begin(), world.awakeBodies.end(), e), world.awakeBodies.end());
        }

    // The race goes on from there as it went the first time.
    d.control.fixed.accelerate = 0;
    d.Run(0.5f);
    for (float f : d.car->state.pos)
        EXPECT_TRUE(std::isfinite(f));
}

// ResetObjects has to return false twice here: first because nothing was saved, then because a car
// joined after the save, so the saved bytes describe one object fewer than the world holds.
TEST(RaceWorldStartState, WithoutAStartStateOrWithOtherObjectsNothingIsRead)
{
    DriveData data;
    Drive d(data, "flat");
    ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
    YRaceWorld& world = d.sandbox.sandbox.physics.world;
    EXPECT_FALSE(world.ResetObjects());
    world.SaveStartState();
    d.sandbox.AddCar("democar", 5.0f, -90.0f, 0.0f, 0.0f, nullptr, nullptr);
    EXPECT_FALSE(world.ResetObjects()) << "a start state of other objects";
}

TEST(RaceWorldStartState, ARestartReturnsTheItemsAndTriggersToTheirStart)
{
    DriveData data;
    Drive d(data, "flat");
    ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
    YRaceWorld& world = d.sandbox.sandbox.physics.world;
    YPlainSceneHost host;
    YNodePool pool(&host, nullptr);
    float raceTime = 0.0f;
    uint32_t seed = 5;
    YItemLists items(nullptr, &raceTime, &raceTime);
    world.items = &items;
    world.triggers.SetSources(&seed, &items, &raceTime);
    // Two turbo pick-ups in play, shown.
    YItemNode a(nullptr, &items), b(nullptr, &items);
    YSceneNode* na = pool.Alloc(false);
    YSceneNode* nb = pool.Alloc(false);
    for (auto [it, n] : {std::pair{&a, na}, std::pair{&b, nb}}) {
        it->rec.kind = kItemTurbo;
        YMatrix34 m;
        m.SetIdentity();
        it->RegisterNodeByKind(m);
        it->Init(n);
        it->SetState(1);
        it->SetActive(1);
    }
    // Counts and both lists are filled by hand and must agree: two turbo items exist and two are
    // selected. The order {&b, &a} puts a at index 1, which is the index TakeItem gets below, so a
    // is the item whose fade and state are checked after the restart.
    items.counts[kItemTurbo] = {2, 2};
    items.allItems[kItemTurbo] = {&b, &a};
    items.selectedItems[kItemTurbo] = {&b, &a};
    // A looping trigger record on a node of its own.
    TriggerVariantSource loop;
    loop.duration[0] = loop.duration[1] = 2.0f;
    loop.keys[2] = {{0, 0}, {65535, 100}};
    YSceneNode* mover = pool.Alloc(false);
    const std::vector<uint8_t> chunk = TriggerChunk(1, BuildTriggerBlock({loop}));
    ASSERT_GT(world.triggers.AddDefinitionsA(mover, chunk.data(), chunk.size()), 0u);
    YTriggerAttachment* r = world.triggers.Slot(0);
    world.SaveStartState();

    items.TakeItem(kItemTurbo, 1);
    items.counts[kItemTurbo].selected = 1;
    world.triggers.UpdateRecord(*r, 1.0f);
    // The two clock values lie 1.5 apart, short of the duration of 2 set above. The assert that
    // follows makes sure cycleTime has left 0, or the check for 0 after the restart would prove
    // nothing.
    world.triggers.UpdateRecord(*r, 2.5f);
    ASSERT_NE(r->cycleTime, 0.0f);

    ASSERT_TRUE(world.ResetObjects());
    EXPECT_EQ(a.GetState(), 1);
    EXPECT_EQ(a.fadingOut, 0) << "the fade ends";
    EXPECT_EQ(na->flags & YSceneNode::kHidden, 0u);
    EXPECT_EQ(items.counts[kItemTurbo].selected, 2);
    EXPECT_EQ(items.SelectedAt(kItemTurbo, 1), &a);
    EXPECT_EQ(r->cycleTime, 0.0f);
    EXPECT_EQ(r->lastUpdateClock, 0.0f) << "the first update after the restart passes no time";
    EXPECT_EQ(world.lastStep, -1);
    pool.Free(mover);
    pool.Free(na);
    pool.Free(nb);
    // items is declared after d and so is destroyed first; the pointer is cleared to keep the
    // world from holding a dead list while it is torn down.
    world.items = nullptr;
}

}  // namespace
