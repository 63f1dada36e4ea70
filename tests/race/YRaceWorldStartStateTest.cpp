// The race world's start state: a restart returns every object to the
// state it had when the start state was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "race/YRaceWorld.h"
#include "tests/race/CarDriveFixture.h"
#include "vehicles/YRigidBody.h"

namespace {

using namespace cardrive;

TEST(RaceWorldStartState, ARestartReturnsCarsAndBodiesToTheirStart)
{
    DriveData data;
    Drive d(data, "crate", YCarSandbox::kDropHeight, nullptr, -74.0f);
    ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
    YRaceWorld& world = d.sandbox.sandbox.physics.world;
    d.Run(1.0f);  // settled on its wheels
    world.SaveStartState();
    const std::vector<uint8_t> start = world.StartState();
    ASSERT_FALSE(start.empty());
    float pos[3];
    std::memcpy(pos, d.car->state.pos, sizeof pos);

    // Full throttle into the crate 3.8 m ahead: the crate wakes and moves.
    d.control.fixed.accelerate = 1;
    d.Run(2.0f);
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

}  // namespace
