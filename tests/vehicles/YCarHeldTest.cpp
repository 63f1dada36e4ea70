// A held racing car carried by its driver's placement: the position at
// once, the orientation a hundredth of the way, the velocity from the move
// (at most 20), no spin; a car that is not racing, or a route with no
// placement, is left alone.
#include <cmath>

#include <gtest/gtest.h>

#include "fx/YTerrainMaterials.h"
#include "tests/vehicles/PhysicsTestHost.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarHost.h"

namespace {

struct PlacingHost : YCarHost {
    void HitTestGridNodes(YRayBundleQuery&) override {}
    const YCarRules& CarRules() override { return rules; }
    const YTerrainMaterials& TerrainMaterials() override { return materials; }
    YCarEvents* CarEvents() override { return nullptr; }
    void DamageObject(int32_t, YGameEntity&, float) override {}
    void TakeIntoLevel(YSceneNode&, bool) override {}
    bool HeldCarPlacement(const YCar&, float p[3], float r[9]) override
    {
        ++asked;
        if (!place)
            return false;
        for (int i = 0; i < 3; ++i)
            p[i] = pos[i];
        for (int i = 0; i < 9; ++i)
            r[i] = rot[i];
        return true;
    }
    YCarRules rules;
    YTerrainMaterials materials;
    bool place = true;
    int asked = 0;
    float pos[3] = {0, 0, 0};
    // A quarter turn about z.
    float rot[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
};

TEST(YCarHeld, AHeldCarFollowsItsPlacement)
{
    PhysicsTestHost physics;
    PlacingHost host;
    YCar car(&physics);
    car.carHost = &host;
    car.state.Reset();
    car.state.angMom[2] = 3.0f;
    car.race.state = 2;
    const float before[3] = {0, 0, 0};
    host.pos[1] = 0.05f;  // 6 a second at 120 steps
    car.FollowHeldPlacement(before);
    EXPECT_FLOAT_EQ(car.state.pos[1], 0.05f);
    EXPECT_NEAR(car.state.vel[1], 6.0f, 1e-4f);
    EXPECT_EQ(car.state.angMom[2], 0.0f);
    // One hundredth of a quarter turn, still a rotation.
    const float a = std::atan2(car.state.rot[3], car.state.rot[0]);
    EXPECT_NEAR(a, 0.01f * 1.5707963f, 1e-4f);
    EXPECT_NEAR(car.state.rot[0] * car.state.rot[0] + car.state.rot[3] * car.state.rot[3], 1.0f, 1e-5f);
    // A long jump: the velocity is limited to 20.
    host.pos[1] = 5.0f;
    car.FollowHeldPlacement(car.state.pos);
    const float* v = car.state.vel;
    EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 20.0f, 0.1f);
    // No placement: nothing moves.
    host.place = false;
    host.pos[1] = 50.0f;
    car.FollowHeldPlacement(car.state.pos);
    EXPECT_FLOAT_EQ(car.state.pos[1], 5.0f);
    // The opposite quaternion sign takes the nearer way.
    host.place = true;
    car.state.Reset();
    const float flipped[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        host.rot[i] = flipped[i];
    car.FollowHeldPlacement(car.state.pos);
    EXPECT_NEAR(car.state.rot[0], 1.0f, 1e-5f);
}

TEST(YCarHeld, OnlyAHeldRacingCarAsksForAPlacement)
{
    PhysicsTestHost physics;
    PlacingHost host;
    YCar car(&physics);
    car.carHost = &host;
    car.state.Reset();
    car.race.state = 3;  // finished
    car.SetPhysicsHold(1);
    car.Step(0, 0, 1, 0);
    car.Update(0, 0, 1, 0);
    EXPECT_EQ(host.asked, 0);
    car.race.state = 2;
    car.Update(0, 0, 1, 0);
    EXPECT_EQ(host.asked, 0);  // no node: nothing updates
}

}  // namespace
