/*
 * Runs single force steps of the chassis on a fixed four-wheel car and checks the forces, slips,
 * wheel rates and engine speed that come out. The fixture builds a body with wheel contacts set by
 * hand; a test then adjusts parameters, velocity or contacts, and Run calls SimulateChassis.
 * Results come back in the body, the wheel states, the drive train and the result struct. Apart
 * from force and torque, that state carries over to the next Run of the same fixture.
 */
#include "vehicles/YChassis.h"

#include <cmath>

#include <gtest/gtest.h>

#include "fx/YTerrainMaterials.h"
#include "tests/vehicles/CarBlockFixture.h"
#include "vehicles/YDriveTrain.h"
#include "vehicles/YRigidBody.h"
#include "vehicles/YWheel.h"

namespace {

using namespace carp;

/// A 1200 kg body with the demo car's wheels at rest travel on flat ground.
struct Chassis {
    std::array<float, kBlockSize> p = TestCarBlock();
    YRigidBody body{nullptr};
    YWheelMount mounts[4];
    YWheelState wheels[4];
    YDriveTrain drive;
    YTerrainMaterials materials;
    YChassisContext ctx;
    YChassisResult result;

    // Wheels 0 and 1 form the axle at y = 1.3, wheels 2 and 3 the one at y = -1.3, each mirrored
    // in x; the symmetry checks rely on this. Travel and previous travel start equal, so the first
    // step sees no suspension movement.
    Chassis()
    {
        YRigidBody::Params bp;
        bp.mass = 1200.0f;
        bp.inertia[0] = 1.2f;
        bp.inertia[1] = 0.6f;
        bp.inertia[2] = 1.6f;
        body.LoadParams(&bp);
        const float xy[4][2] = {{-0.85f, 1.3f}, {0.85f, 1.3f}, {-0.85f, -1.3f}, {0.85f, -1.3f}};
        for (int k = 0; k < 4; ++k) {
            YWheelMount& m = mounts[k];
            m.restMatrix[0] = m.restMatrix[4] = m.restMatrix[8] = 1.0f;
            m.restPoint[0] = m.restMatrix[9] = xy[k][0];
            m.restPoint[1] = m.restMatrix[10] = xy[k][1];
            m.radius = 0.35f;
            SetContact(k, true);
            wheels[k].travel = wheels[k].previousTravel = -0.19f;
        }
    }
    void SetContact(int k, bool on)
    {
        wheels[k].contact.contact = on ? 1 : 0;
        wheels[k].contact.normal[2] = on ? 1.0f : 0.0f;
        wheels[k].contact.material = 6;
        wheels[k].contactState = on ? YWheelState::kTouching : 0;
    }
    // Force and torque are zeroed first so that each reading belongs to one step alone; the drag
    // test runs the same body twice and compares the two.
    void Run()
    {
        for (float& f : body.force)
            f = 0.0f;
        for (float& t : body.torque)
            t = 0.0f;
        SimulateChassis(body, mounts, wheels, drive, p.data(), materials, ctx, &result);
    }
};

TEST(YChassisTest, AirborneWithoutDragOnlyGravityActs)
{
    Chassis c;
    c.p[kCDrag] = 0.0f;
    c.p[kMagicVertForce] = 2.0f;  // ignored without ground contact
    for (int k = 0; k < 4; ++k)
        c.SetContact(k, false);
    c.body.state.vel[1] = 30.0f;
    c.Run();
    EXPECT_FLOAT_EQ(c.body.force[0], 0.0f);
    EXPECT_FLOAT_EQ(c.body.force[1], 0.0f);
    EXPECT_FLOAT_EQ(c.body.force[2], 1200.0f * -9.81f);
    EXPECT_EQ(c.drive.airborne, 1);
    // Drag grows with the square of the speed and opposes it.
    Chassis d;
    for (int k = 0; k < 4; ++k)
        d.SetContact(k, false);
    d.body.state.vel[1] = 30.0f;
    d.Run();
    // Copied out because the second Run overwrites the force. Speeds of 30 and 15 should then give
    // a ratio of (30 / 15)^2 = 4.
    const float drag30 = d.body.force[1];
    d.body.state.vel[1] = 15.0f;
    d.Run();
    EXPECT_LT(drag30, 0.0f);
    EXPECT_NEAR(drag30 / d.body.force[1], 4.0f, 0.05f);
}

TEST(YChassisTest, FourWheelsCarryTheWeightSymmetrically)
{
    Chassis c;
    c.p[kMagicVertForce] = 0.0f;
    c.Run();
    for (int k = 1; k < 4; ++k)
        EXPECT_NEAR(c.result.load[k], c.result.load[0], 1e-3f);
    // Every share of a symmetric car is a quarter.
    for (float s : c.result.share)
        EXPECT_NEAR(s, 0.25f, 1e-6f);
    EXPECT_NEAR(c.body.torque[0], 0.0f, 1e-2f);
    EXPECT_NEAR(c.body.torque[1], 0.0f, 1e-2f);
}

TEST(YChassisTest, FreeRollingWheelTransmitsNoLongitudinalForceButGrips)
{
    Chassis c;
    // With drag and rolling resistance off, force[1] shows only what the tyres pass on along the
    // car. The slide goes toward +x, so grip has to appear as a negative force[0].
    c.p[kCDrag] = 0.0f;
    c.p[kCRolling] = 0.0f;
    c.p[kMagicVertForce] = 0.0f;
    c.body.state.vel[0] = 1.0f;  // sliding sideways
    c.body.state.vel[1] = 10.0f;
    c.Run();
    for (const YWheelState& w : c.wheels) {
        EXPECT_NEAR(w.longSlip, 10.0f, 1e-4f);
        EXPECT_NEAR(w.latSlip, 1.0f, 1e-4f);
    }
    EXPECT_NEAR(c.body.force[1], 0.0f, 1.0f);  // no gear, no brake: rolls freely
    EXPECT_LT(c.body.force[0], -1000.0f);      // the tyres hold against the slide
}

TEST(YChassisTest, EngineSpeedMovesOncePerWheelOnTheGround)
{
    for (int down : {4, 0}) {
        Chassis c;
        for (int k = down; k < 4; ++k)
            c.SetContact(k, false);
        c.drive.engineTorque = 2000.0f;
        c.drive.throttle = 1.0f;
        c.drive.rpm = 3000.0f;
        c.Run();
        // With x = 1000 / Ie, the load after each of four wheels is 0.02x, 0.0396x, 0.0588x and
        // 0.0776x, and rpm gains their sum, about 0.196x. With no wheel down, rpm takes the whole
        // x once and the load stays 0.
        const float Ie = c.p[kEngineTorqueInertia];
        // Neutral, full throttle: the engine's torque is 0.5 T, its load moves 2 % toward it per wheel.
        float load = 0.0f, rpm = 3000.0f;
        if (down == 0) {
            rpm += 0.5f * 2000.0f / Ie;
        } else {
            for (int k = 0; k < down; ++k) {
                load += 0.02f * (0.5f * 2000.0f / Ie - load);
                rpm += load;
            }
        }
        EXPECT_NEAR(c.drive.rpm, rpm, 1e-3f) << down;
        EXPECT_NEAR(c.drive.engineLoad, load, 1e-6f) << down;
    }
}

TEST(YChassisTest, AirborneAxleSpinsTogetherAndDecaysInNeutral)
{
    Chassis c;
    for (int k = 0; k < 4; ++k)
        c.SetContact(k, false);
    // The airborne axle shares the mean rate less 0.1 %: (4 + 2) x 0.4995 = 2.997 for both wheels.
    c.wheels[0].spinRate = 4.0f;
    c.wheels[1].spinRate = 2.0f;
    c.Run();
    EXPECT_FLOAT_EQ(c.wheels[0].spinRate, 6.0f * 0.4995f);
    EXPECT_FLOAT_EQ(c.wheels[1].spinRate, 6.0f * 0.4995f);
    // One wheel of an axle down: the other takes its rate.
    Chassis d;
    d.SetContact(3, false);
    // A forward speed of 2 pi makes the expected rate of grounded wheel 2 equal to 1.0, which
    // wheel 3, in the air, has to match.
    d.body.state.vel[1] = 6.2831853f;
    d.Run();
    EXPECT_NEAR(d.wheels[3].spinRate, d.wheels[2].spinRate, 1e-6f);
    EXPECT_NEAR(d.wheels[2].spinRate, 1.0f, 1e-3f);
}

}  // namespace
