// The application as the effects' host: a blast pushes the race world's
// cars in its reach.
#include <gtest/gtest.h>

#include "app/YApp.h"
#include "tests/support/AppFixture.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarParams.h"

namespace {

using AppEffects = AppFixture;

TEST_F(AppEffects, ABombBlastChangesTheVelocityOfANearCarOnly)
{
    YRaceWorld& world = app->session.raceWorld;
    YCar near(app->PhysicsHost()), far(app->PhysicsHost());
    YCarParams block;
    // Both cars get the same parameters, so only their distance from the blast, 3 against 500, can
    // make them behave differently.
    carp::SetDefaults(block.data());
    near.ApplyParamBlock(&block);
    far.ApplyParamBlock(&block);
    near.state.pos[0] = 3.0f;
    far.state.pos[0] = 500.0f;
    world.cars = {&near, &far};
    ASSERT_EQ(app->CarCount(), 2);
    float p[3];
    app->CarPosition(0, p);
    EXPECT_EQ(p[0], 3.0f);

    const float at[3] = {0.0f, 0.0f, 0.0f}, up[3] = {0.0f, 0.0f, 1.0f};
    float dir[3] = {0.0f, 1.0f, 0.0f};
    const int32_t bomb = 5;
    app->fx.effects.SpawnExplosion(bomb, dir, up, at, 0, 1.0f);
    // The velocities are read after the explosion but before the step, so the push has to show up
    // in what Integrate does.
    const float vNear = near.state.vel[0], vFar = far.state.vel[0];
    near.Integrate(0.005f);
    far.Integrate(0.005f);
    EXPECT_GT(near.state.vel[0], vNear) << "pushed away from the blast";
    EXPECT_EQ(far.state.vel[0], vFar);
    // The world holds pointers to cars on this test's stack, so the list is emptied before they go
    // out of scope.
    world.cars.clear();
}

}  // namespace
