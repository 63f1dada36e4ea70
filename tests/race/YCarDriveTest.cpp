// The demo car driving on a 200 x 200 m plane of material 6 (and a 10 degree
// incline): at rest, dropped, accelerating, braking, turning, rolling,
// deterministic, held and remote. The car's physics parts at work together:
// wheel probe, suspension, tyre forces, drive train, body integration.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/YConfig.h"
#include "fx/YGameParams.h"
#include "race/YRaceWorld.h"
#include "scene/YObject.h"
#include "scene/YSceneNode.h"
#include "tests/race/CarDriveFixture.h"
#include "tools/harness/YPhysicsSandbox.h"
#include "tools/mkdata/objects/DemoCars.h"
#include "tools/mkdata/objects/DemoEffects.h"
#include "vehicles/YCarDesc.h"
#include "vehicles/YCarParamIds.h"
#include "vehicles/YCarParams.h"
#include "vehicles/YRigidBody.h"

namespace {

using namespace cardrive;

constexpr float kTwoPi = 6.28318530718f;

class CarDriveTest : public ::testing::Test {
protected:
    /// A demo car's block as the catalogue gives it.
    static YCarParams DemoBlock(const char* car)
    {
        YConfig cfg;
        cfg.SetStorageMode(kConfigStoreNothing);
        FillDemoCars(cfg);
        YCarDesc desc(nullptr, car);
        desc.ReadFrom(cfg, cfg.OpenSection2("car", car, 0));
        return desc.params;
    }
    /// The demo car "volt" without the wheel shake and the ground rotation.
    static YCarParams Block()
    {
        YCarParams p = DemoBlock("volt");
        p[carp::kWheelShakeVReal] = 0.0f;
        p[carp::kMagicGroundRotation] = 0.0f;
        return p;
    }
    DriveData data;
};

bool Finite(const YCar& c)
{
    for (float f : c.state.pos)
        if (!std::isfinite(f))
            return false;
    for (float f : c.state.vel)
        if (!std::isfinite(f))
            return false;
    for (float f : c.state.rot)
        if (!std::isfinite(f))
            return false;
    return std::isfinite(c.drive.rpm);
}

TEST_F(CarDriveTest, StandsStillOnItsWheels)
{
    const YCarParams block = Block();
    Drive d(data, "flat", 0.5f, &block);
    ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
    d.Run(3.0f);
    const float x0 = d.car->state.pos[0], y0 = d.car->state.pos[1];
    d.Run(2.0f);
    YCar& c = *d.car;
    EXPECT_LT(d.Speed(), 0.01f);
    EXPECT_GT(c.state.rot[8], 0.999f);
    float load = 0.0f;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(c.wheels[k].contact.contact, 1) << k;
        EXPECT_EQ(c.wheels[k].contact.Material(), 6) << k;
        load += c.chassis.load[k];
    }
    const float W = c.massProps.mass * 9.81f;
    EXPECT_NEAR(load, W, 0.05f * W);
    EXPECT_LT(std::hypot(c.state.pos[0] - x0, c.state.pos[1] - y0), 0.01f);
    EXPECT_EQ(c.drive.gear, 0);
}

// The world's step refreshes the wheels' terrain materials, with no frame
// drawn: the plane's material under every wheel, none in the air.
TEST_F(CarDriveTest, EachStepRefreshesTheWheelsTerrainMaterials)
{
    const YCarParams block = Block();
    Drive d(data, "flat", 0.5f, &block);
    ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
    d.Run(1.0f);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(d.car->wheelMaterials[k], 6) << k;
    d.car->state.pos[2] += 3.0f;
    d.sandbox.Step();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(d.car->wheelMaterials[k], -1) << k;
}

// The centre of mass, the body's position, lies inside the body's box once
// the car's parameters are applied (the model's origin is on the floor).
TEST_F(CarDriveTest, TheDemoCarsCentreOfMassLiesInsideItsBody)
{
    for (const char* name : {"volt", "brick"}) {
        const YCarParams block = DemoBlock(name);
        Drive d(data, "flat", 0.5f, &block);
        ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
        d.Run(1.0f);
        YSceneNode* body = d.car->node->FindByName("body");
        ASSERT_TRUE(body && body->visual && !body->visual->BoxEmpty()) << name;
        // The body node is not turned: the car node's origin sits at -t in it.
        const float* m = body->local.m;
        EXPECT_TRUE(m[0] == 1.0f && m[4] == 1.0f && m[8] == 1.0f) << name;
        const YBox& box = body->visual->box;
        for (int k = 0; k < 3; ++k) {
            EXPECT_GT(-m[9 + k], box.min[k] + 0.05f) << name << " axis " << k;
            EXPECT_LT(-m[9 + k], box.max[k] - 0.05f) << name << " axis " << k;
        }
    }
}

// A car pushed into the ground with its wheels at their stops: the probe
// lifts it back and takes the velocity into the ground with it, so the car
// does not go on sinking into the face under it; its speed along the
// ground stays.
TEST_F(CarDriveTest, TheProbesLiftRemovesTheVelocityIntoTheGround)
{
    const YCarParams block = Block();
    Drive d(data, "flat", 0.5f, &block);
    ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
    d.Run(1.0f);
    YCar& c = *d.car;
    const float z = c.state.pos[2];
    c.state.pos[2] = z - 0.2f;
    c.state.vel[1] = 3.0f;
    c.state.vel[2] = -8.0f;
    d.sandbox.Step();
    int stopped = 0;
    for (const YWheelState& w : c.wheels)
        stopped += w.contactState == YWheelState::kPushedToStop ? 1 : 0;
    EXPECT_EQ(stopped, 4);
    EXPECT_GT(c.state.pos[2], z - 0.2f);
    EXPECT_GT(c.state.vel[2], -0.2f);
    EXPECT_NEAR(c.state.vel[1], 3.0f, 0.3f);
}

TEST_F(CarDriveTest, DropFromOneAndAHalfMetresSettles)
{
    const YCarParams block = Block();
    Drive d(data, "flat", 1.5f, &block);
    ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
    int bounces = 0;
    float lastVz = 0.0f;
    for (int i = 0; i < 600; ++i) {
        d.sandbox.Step();
        ASSERT_TRUE(Finite(*d.car)) << i;
        const float vz = d.car->state.vel[2];
        if (lastVz < -0.2f && vz > 0.2f)
            ++bounces;
        lastVz = vz;
    }
    EXPECT_LE(bounces, 1);
    EXPECT_LT(d.Speed(), 0.05f);
    EXPECT_GT(d.car->state.rot[8], 0.999f);
}

// A full-throttle run as a driver feels it, on a 3 km straight: after the
// first half second the engine speed stays within the engine's range, the
// box shifts up one gear at a time and never back, 100 km/h comes after
// 2.5 to 6 s (first gear's ratio and the engine's torque give about 3 s),
// the car never loses speed, also in top gear, and runs between 180 and
// 260 km/h after 30 s. Lifting the throttle then slows it every half second
// after the first (the engine's speed, which the car follows, turns down
// within it) without a change up.
TEST_F(CarDriveTest, AcceleratesUpTheGearsStraightAhead)
{
    const YCarParams block = Block();
    Drive d(data, "strip", 0.5f, &block, 20.0f - kStripHalfLength);
    ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
    d.Run(1.0f);
    const float x0 = d.car->state.pos[0];
    d.control.fixed.accelerate = 1;
    const int top = static_cast<int>(block[carp::kGearFront] + 0.1f);
    const float R = block[carp::kGearFront1Ratio + top - 1] * block[carp::kDiffRatio] * 2.0f;
    const float vmax = kTwoPi * block[carp::kEngineMaxRph] / (60.0f * R);
    const float lowest = 0.85f * block[carp::kEngineMinRph], redLine = block[carp::kEngineMaxRph];
    std::vector<int> gears;
    float last = d.Speed(), fastest = last, minRpm = 1e9f, maxRpm = -1e9f, to100 = -1.0f, at30 = 0.0f, at27 = 0.0f;
    for (int i = 1; i <= 200 * 32; ++i) {
        d.sandbox.Step();
        const float t = i / 200.0f;
        const int gear = d.car->drive.gear;
        if (gear != 0 && (gears.empty() || gears.back() != gear))
            gears.push_back(gear);
        if (t > 0.5f) {
            minRpm = std::min(minRpm, d.car->drive.rpm);
            maxRpm = std::max(maxRpm, d.car->drive.rpm);
        }
        if (to100 < 0.0f && d.Speed() * 3.6f >= 100.0f)
            to100 = t;
        if (i == 200 * 30)
            at30 = d.Speed() * 3.6f;
        ASSERT_LE(d.Speed(), vmax * 1.001f);
        if (i % 200 == 0) {
            if (t <= 8.0f) {
                EXPECT_GT(d.Speed(), last) << "second " << t;
                EXPECT_LT(std::fabs(d.car->state.pos[0] - x0), 0.05f) << "second " << t;
            } else {
                // Past the last shift the car settles at its top speed in top
                // gear, below the rev limit and a little under the shift
                // speed: top gear pulls less than the one before it, and the
                // drive force reverses for a step whenever the car catches up
                // with its wheels. A metre per second leaves room for that
                // and no more; over the last five seconds it has settled.
                EXPECT_GE(d.Speed(), fastest - 1.0f) << "second " << t;
                if (t == 27.0f)
                    at27 = d.Speed();
            }
            fastest = std::max(fastest, d.Speed());
            ASSERT_EQ(d.WheelsDown(), 4) << "second " << t;
            last = d.Speed();
        }
    }
    EXPECT_LT(std::fabs(d.Speed() - at27), 0.2f) << "still " << at27 << " m/s 5 s before the end";
    const float lifted = d.Speed();
    const int gearLifted = d.car->drive.gear;
    d.control.fixed.accelerate = 0;
    for (int half = 1; half <= 8; ++half) {
        d.Run(0.5f);
        if (half > 1) {
            EXPECT_LT(d.Speed(), last) << "half second " << half << " off the throttle";
        }
        EXPECT_LE(d.car->drive.gear, gearLifted);
        EXPECT_GE(d.car->drive.rpm, lowest);
        last = d.Speed();
    }
    EXPECT_LT(d.Speed() * 3.6f, lifted * 3.6f - 5.0f) << "4 s off the throttle";
    std::vector<int> upInOrder;
    for (int g = 1; g <= top; ++g)
        upInOrder.push_back(g);
    EXPECT_EQ(gears, upInOrder) << "one change per gear, upwards";
    EXPECT_GE(minRpm, lowest);
    EXPECT_LE(maxRpm, redLine);
    EXPECT_GE(to100, 2.5f);
    EXPECT_LE(to100, 6.0f);
    EXPECT_GE(at30, 180.0f);
    EXPECT_LE(at30, 260.0f);
    std::printf("full throttle: rpm %.0f..%.0f, 0-100 km/h %.2f s, %.1f km/h after 30 s, gears", minRpm, maxRpm, to100,
                at30);
    for (int g : gears)
        std::printf(" %d", g);
    std::printf("; 4 s off the throttle from %.1f to %.1f km/h\n", lifted * 3.6f, d.Speed() * 3.6f);
}

TEST_F(CarDriveTest, LeftTurnsCounterClockwiseAndCentresOnRelease)
{
    const YCarParams block = Block();
    Drive d(data, "flat", 0.5f, &block);
    ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
    d.control.fixed.accelerate = 1;
    while (d.Speed() < 10.0f && d.sandbox.GameTime() < 10.0f)
        d.sandbox.Step();
    ASSERT_GE(d.Speed(), 10.0f);
    d.control.fixed.accelerate = 0;
    const float h0 = d.Heading();
    d.control.fixed.steer = -1.0f;
    d.Run(1.0f);
    const float turned = d.Heading() - h0;
    EXPECT_GT(turned, 0.2f);
    d.control.fixed.steer = 0.0f;
    d.Run(1.5f);
    const float h1 = d.Heading();
    d.Run(0.5f);
    EXPECT_LT(std::fabs(d.Heading() - h1), 0.05f);
}

TEST_F(CarDriveTest, FirstGearOnlyTendsToItsTopSpeed)
{
    YCarParams block = Block();
    block[carp::kGearFront] = 1.0f;
    Drive d(data, "flat", 0.5f, &block);
    ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
    d.Run(1.0f);
    d.control.fixed.accelerate = 1;
    d.Run(5.0f);
    ASSERT_EQ(d.WheelsDown(), 4);
    const float R = block[carp::kGearFront1Ratio] * block[carp::kDiffRatio] * 2.0f;
    const float vmax = kTwoPi * block[carp::kEngineMaxRph] / (60.0f * R);
    EXPECT_EQ(d.car->drive.gear, 1);
    EXPECT_NEAR(d.Speed(), vmax, 0.1f * vmax);
}

TEST_F(CarDriveTest, BrakesFromTwentyMetresPerSecondThenReverses)
{
    const YCarParams block = Block();
    Drive d(data, "flat", 0.5f, &block);
    ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
    d.control.fixed.accelerate = 1;
    while (d.Speed() < 20.0f && d.sandbox.GameTime() < 20.0f)
        d.sandbox.Step();
    ASSERT_GE(d.Speed(), 20.0f);
    d.control.fixed.accelerate = 0;
    d.control.fixed.brake = 1;
    const float y0 = d.car->state.pos[1];
    const float t0 = d.sandbox.GameTime();
    while (d.ForwardSpeed() > 0.1f && d.sandbox.GameTime() < t0 + 15.0f)
        d.sandbox.Step();
    EXPECT_LT(d.sandbox.GameTime() - t0, 8.0f);
    EXPECT_LT(d.car->state.pos[1] - y0, 120.0f);
    // Held on, the brake pedal drives the car backwards.
    d.Run(4.0f);
    EXPECT_EQ(d.car->drive.direction, 0);
    EXPECT_LT(d.ForwardSpeed(), -1.0f);
}

TEST_F(CarDriveTest, RollsDownTheSlopeInNeutral)
{
    const YCarParams block = Block();
    Drive d(data, "slope", 0.5f, &block, 60.0f);
    ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
    d.Run(1.0f);
    const float v0 = d.ForwardSpeed();
    d.Run(1.0f);
    ASSERT_EQ(d.WheelsDown(), 4);
    ASSERT_EQ(d.car->drive.gear, 0);
    // Per second of simulated time: 200 steps of 1/150 s.
    const float a = (d.ForwardSpeed() - v0) / (200.0f / 150.0f);
    const float expect = -9.81f * std::sin(kSlopeDegrees * 3.14159265f / 180.0f);
    EXPECT_NEAR(a, expect, 0.15f * std::fabs(expect));
}

TEST_F(CarDriveTest, RunsAreBitIdentical)
{
    const YCarParams block = Block();
    std::vector<uint8_t> states[2];
    for (auto& bytes : states) {
        Drive d(data, "flat", 0.5f, &block);
        ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
        d.control.SetScript("0:1,0,0;1:1,0,-0.5;2.5:0,1,0.3");
        d.Run(5.0f);
        bytes.resize(d.car->NetStateSize());
        uint8_t* w = bytes.data();
        d.car->WriteNetState(w);
        ASSERT_EQ(static_cast<size_t>(w - bytes.data()), YCar::kNetStateBytes);
    }
    EXPECT_EQ(states[0], states[1]);
}

TEST_F(CarDriveTest, HeldCarHasNoWeightAndRemoteCarStays)
{
    const YCarParams block = Block();
    Drive d(data, "flat", 0.5f, &block);
    ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
    d.control.fixed.accelerate = 1;
    d.Run(2.0f);
    d.car->SetPhysicsHold(1);
    d.sandbox.Step();
    EXPECT_EQ(d.car->weight, 0.0f);
    for (float f : d.car->force)
        EXPECT_EQ(f, 0.0f);
    const float rpm = d.car->drive.rpm;
    d.Run(0.5f);
    EXPECT_EQ(d.car->weight, 0.0f);
    EXPECT_NE(d.car->drive.rpm, 0.0f);
    (void)rpm;
    d.car->SetPhysicsHold(0);
    d.sandbox.Step();
    EXPECT_EQ(d.car->weight, 1.0f);

    d.car->netRole = YCar::kRemote;
    const YBodyState before = d.car->state;
    d.Run(1.0f);
    EXPECT_EQ(std::memcmp(&before, &d.car->state, sizeof before), 0);
}

TEST_F(CarDriveTest, NoDivisorOfZeroMakesNaN)
{
    for (int32_t i = 0; i < carp::kDivisorCount; ++i) {
        YCarParams block = Block();
        block[carp::kDivisorIds[i]] = 0.0f;
        Drive d(data, "flat", 1.0f, &block);
        ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
        d.control.SetScript("0:1,0,-1;1:0,1,1");
        for (int s = 0; s < 400; ++s) {
            d.sandbox.Step();
            ASSERT_TRUE(Finite(*d.car)) << "divisor id " << carp::kDivisorIds[i] << " step " << s;
        }
    }
}

TEST_F(CarDriveTest, HostileParameterBlocksStayOnTheSurface)
{
    // Blocks handed in by code get the ranges a car.yi gets: every value at
    // 1e30, at -1e30, at its row's minimum or maximum, no suspension and no
    // collision force; dropped from 300 m, the car ends on the plane.
    struct Row {
        const char* name;
        int mode;  // 0 all 1e30, 1 all -1e30, 2 minima, 3 maxima, 4 no springs
        float height;
    };
    const Row rows[] = {{"all 1e30", 0, 5.0f},
                        {"all -1e30", 1, 5.0f},
                        {"all at their minimum", 2, 300.0f},
                        {"all at their maximum", 3, 300.0f},
                        {"no suspension stiffness", 4, 300.0f},
                        {"defaults from 1,000 m", 5, 1000.0f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        YCarParams block = Block();
        for (const YParamDesc& row : carp::kTable) {
            if (row.kind == kParamHeader)
                continue;
            float& v = block[row.id];
            v = r.mode == 0 ? 1e30f : r.mode == 1 ? -1e30f : r.mode == 2 ? row.min : r.mode == 3 ? row.max : v;
        }
        if (r.mode == 4) {
            block[carp::kSuspStiffFront] = block[carp::kSuspStiffBack] = 0.0f;
            block[carp::kMagicColForceScale] = 0.0f;
        }
        Drive d(data, "flat", r.height, &block);
        ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
        // Never through the plane: the centre of mass (up to 2 m off the
        // model's origin) stays above 2.5 m below it; over the last 5 s it
        // lies on it, but for a body whose restitution is 1 (the maxima),
        // which bounces on for ever.
        for (int s = 0; s < 200 * 25; ++s) {
            d.sandbox.Step();
            ASSERT_TRUE(Finite(*d.car)) << "step " << s;
            ASSERT_GT(d.car->state.pos[2], -2.5f) << "step " << s;
            if (s >= 200 * 20 && r.mode != 0 && r.mode != 3) {
                ASSERT_LT(d.car->state.pos[2], 3.5f) << "step " << s;
            }
        }
    }
}

TEST_F(CarDriveTest, ACrateDroppedFromAHundredMetresLandsThenSleeps)
{
    YPhysicsSandbox s;
    ASSERT_TRUE(s.Load(data.Path(), "flat")) << s.Error();
    YPhysicsSandbox::Drop drop;
    drop.object = "crate";
    drop.position[0] = 10.0f;
    drop.position[2] = 100.0f;
    YRigidBody* crate = s.DropObject(drop);
    ASSERT_NE(crate, nullptr) << s.Error();
    bool slept = false;
    for (int i = 0; i < 200 * 20 && !slept; ++i) {
        s.Step();
        slept = (crate->flags & YEntity::kDormant) != 0;
        if (slept) {
            // Asleep only on the ground and at rest.
            EXPECT_LT(crate->state.pos[2], 1.5f) << "step " << i;
            EXPECT_LT(std::fabs(crate->state.vel[2]), 0.5f) << "step " << i;
        }
    }
    EXPECT_TRUE(slept);
    EXPECT_GT(crate->state.pos[2], 0.0f);
}

TEST_F(CarDriveTest, TwoCarsPushedTogetherKeepTheirMomentum)
{
    const YCarParams block = Block();
    YCarSandbox s;
    ASSERT_TRUE(s.Load(data.Path(), "flat")) << s.Error();
    YCar* a = s.AddCar("democar", 0.3f, -60.2f, 0.0f, 0.0f, &block, nullptr);
    YCar* b = s.AddCar("democar", 0.3f, -50.2f, 0.0f, 0.0f, &block, nullptr);
    ASSERT_NE(a, nullptr) << s.Error();
    ASSERT_NE(b, nullptr) << s.Error();
    for (int i = 0; i < 200; ++i)
        s.Step();
    a->state.vel[1] = 6.0f;  // rolling freely in neutral toward b
    const float before = a->massProps.mass * a->state.vel[1] + b->massProps.mass * b->state.vel[1];
    float gap = 1e9f;
    for (int i = 0; i < 400; ++i) {
        s.Step();
        gap = std::min(gap, b->state.pos[1] - a->state.pos[1]);
    }
    const float after = a->massProps.mass * a->state.vel[1] + b->massProps.mass * b->state.vel[1];
    EXPECT_GT(b->state.vel[1], 1.0f);  // b was shoved
    EXPECT_LT(a->state.vel[1], 5.0f);  // a gave up speed
    EXPECT_GT(gap, 3.0f);              // the bodies did not pass through each other
    EXPECT_NEAR(after, before, 0.1f * before);
}

TEST_F(CarDriveTest, RammingDamagesTheCarThatWasRammed)
{
    const YCarParams block = Block();
    const struct {
        float victimScale;
        bool damaged;
    } cases[] = {{1.0f, true}, {0.0f, false}};  // a damage scale of 0 deals nothing
    for (const auto& c : cases) {
        YCarSandbox s;
        ASSERT_TRUE(s.Load(data.Path(), "flat")) << s.Error();
        s.rules.carDemolitionAmount = 1.0f;
        YCar* a = s.AddCar("democar", 0.3f, -60.2f, 0.0f, 0.0f, &block, nullptr);
        YCar* b = s.AddCar("democar", 0.3f, -50.2f, 0.0f, 0.0f, &block, nullptr);
        ASSERT_NE(b, nullptr) << s.Error();
        for (int i = 0; i < 200; ++i)
            s.Step();
        b->damage.scale = c.victimScale;
        a->state.vel[1] = 15.0f;
        for (int i = 0; i < 300; ++i)
            s.Step();
        EXPECT_GT(b->state.vel[1], 1.0f) << c.victimScale;
        EXPECT_EQ(b->damage.damage > 0.0f, c.damaged) << c.victimScale;
        // The rammer is rewarded with the ramming damage; both took the
        // impact's own damage, the rammed car more.
        EXPECT_EQ(a->damageDealt > 0.0f, c.damaged) << c.victimScale;
        if (c.damaged) {
            EXPECT_GT(b->damage.damage, a->damage.damage);
        }
    }
}

TEST_F(CarDriveTest, RammingAWreckHandsItsAmmunitionToTheRammer)
{
    // The race's rules take the ammunition over; the sandbox records who.
    struct Wrecks : YCarSandbox {
        void TakeWreckAmmo(YCar& car, const YCar& wreck) override
        {
            rammer = &car;
            taken = &wreck;
            ++calls;
        }
        const YCar* rammer = nullptr;
        const YCar* taken = nullptr;
        int calls = 0;
    } s;
    const YCarParams block = Block();
    ASSERT_TRUE(s.Load(data.Path(), "flat")) << s.Error();
    s.rules.carDemolitionAmount = 1.0f;
    YCar* a = s.AddCar("democar", 0.3f, -60.2f, 0.0f, 0.0f, &block, nullptr);
    YCar* b = s.AddCar("democar", 0.3f, -50.2f, 0.0f, 0.0f, &block, nullptr);
    ASSERT_NE(b, nullptr) << s.Error();
    for (int i = 0; i < 200; ++i)
        s.Step();
    b->damage.damage = 0.9999f;
    a->state.vel[1] = 15.0f;
    for (int i = 0; i < 300 && s.calls == 0; ++i)
        s.Step();
    EXPECT_EQ(b->damage.damage, 1.0f);
    EXPECT_EQ(a->carsDestroyed, 1);
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(s.rammer, a);
    EXPECT_EQ(s.taken, b);
}

TEST_F(CarDriveTest, MovesACrateAfterSevenSecondsOfRacing)
{
    const YCarParams block = Block();
    Drive d(data, "crate", 0.5f, &block);
    ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
    YRigidBody* crate = nullptr;
    for (YRigidBody* b : d.sandbox.sandbox.Bodies())
        if (b != d.car)
            crate = b;
    ASSERT_NE(crate, nullptr);
    const float start[3] = {crate->state.pos[0], crate->state.pos[1], crate->state.pos[2]};
    d.Run(7.5f);
    EXPECT_TRUE(crate->flags & YEntity::kDormant);
    d.control.fixed.accelerate = 1;
    d.Run(3.0f);
    d.control.fixed.accelerate = 0;
    d.Run(2.0f);
    EXPECT_GT(crate->state.pos[1] - start[1], 2.0f);
}

TEST_F(CarDriveTest, CarsStartAtTheStartPointsThenOnTheGridBeyond)
{
    YCarSandbox s;
    ASSERT_TRUE(s.Load(data.Path(), "starts")) << s.Error();
    float x, y, yaw;
    s.SlotPlace(0, x, y, yaw);
    EXPECT_NEAR(x, 5.0f, 1e-4f);
    EXPECT_NEAR(y, -80.0f, 1e-4f);
    YCar* car = s.AddCar("democar", x, y, 0.0f, yaw, nullptr, nullptr);
    ASSERT_NE(car, nullptr) << s.Error();
    // The car faces the way the start point does.
    float hx, hy, hyaw;
    ASSERT_TRUE(s.StartPoint(0, hx, hy, hyaw));
    EXPECT_NEAR(car->state.rot[1], -std::sin(hyaw), 1e-5f);
    EXPECT_NEAR(car->state.rot[4], std::cos(hyaw), 1e-5f);
    s.SlotPlace(1, x, y, yaw);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 10.0f);
    EXPECT_EQ(yaw, 0.0f);
    s.SlotPlace(2, x, y, yaw);
    EXPECT_EQ(y, 20.0f);
    // Forty cars all find ground on the 200 m plane, each its own spot.
    std::vector<std::pair<float, float>> spots;
    for (int i = 0; i < 40; ++i) {
        s.SlotPlace(i, x, y, yaw);
        float z;
        EXPECT_TRUE(s.GroundBelow(x, y, z)) << "slot " << i << " at " << x << ", " << y;
        for (const auto& o : spots)
            EXPECT_GT(std::hypot(o.first - x, o.second - y), 5.0f) << "slot " << i;
        spots.emplace_back(x, y);
    }
}

}  // namespace

/// The demo data's game values (section "game").
YGameParams DemoGame()
{
    YConfig config;
    FillGameSection(config);
    YGameParams game;
    game.Load(config);
    return game;
}

// The two smoothed speeds at the game's rates, through the first gears: the
// demo's trail the car's speed, the table's default of 50 (held at 10)
// follows it step for step; neither swings below 0 or far beyond the
// fastest speed yet (the step's contacts change the velocity after the
// gauges read it, so a little beyond).
TEST_F(CarDriveTest, SmoothedSpeedsFollowTheGamesRatesAndNeverGrowBeyondTheSpeed)
{
    const YCarParams block = Block();
    const YGameParams tableDefaults;
    const YGameParams demo = DemoGame();
    for (const YGameParams* game : {&demo, &tableDefaults}) {
        Drive d(data, "flat", 0.5f, &block);
        ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
        ReadGameCarRules(*game, d.sandbox.rules);
        d.control.fixed.accelerate = 1;
        float fastest = 0.0f;
        for (int i = 0; i < 600; ++i) {
            d.sandbox.Step();
            fastest = std::max(fastest, d.Speed());
            for (float s : {d.car->gauges.speed, d.car->gauges.speed2})
                ASSERT_TRUE(s >= 0.0f && s <= fastest * 1.2f + 1.0f) << s << " at step " << i;
        }
        if (game == &demo) {
            EXPECT_LT(d.car->gauges.speed2, d.Speed() - 0.5f);
        } else {
            EXPECT_NEAR(d.car->gauges.speed, d.Speed(), 0.3f);
            EXPECT_NEAR(d.car->gauges.speed2, d.Speed(), 0.3f);
        }
    }
}

// The demo's computer drivers' rescue values: below 0.5 m/s for more than
// 3 s rescues, a second rescue within 20 s takes the route. A computer car
// pinned against a wall at full throttle, its wheels spinning, is rescued
// 3 s after its second smoothed speed (at the demo's rate) falls below
// 0.5 m/s; one coasting slowly but freely (6 to 3 m/s) is not.
TEST_F(CarDriveTest, AComputerCarPinnedToAWallIsRescuedOneCoastingSlowlyIsNot)
{
    const YCarParams block = Block();
    const float rescueValues[7] = {0.5f, 1.0f, -0.1f, 0.75f, 1.2f, 3.0f, 20.0f};
    for (const bool pinned : {true, false}) {
        SCOPED_TRACE(pinned ? "pinned" : "coasting");
        Drive d(data, pinned ? "wall" : "flat", 0.5f, &block);
        ASSERT_NE(d.car, nullptr) << d.sandbox.Error();
        YCar& c = *d.car;
        ReadGameCarRules(DemoGame(), d.sandbox.rules);
        c.driver.controlMode = YCar::kComputerDriver;
        c.LoadAutoRescueParams(1, rescueValues);
        if (pinned)
            d.control.fixed.accelerate = 1;
        else
            ASSERT_TRUE(d.control.SetScript("0:1,0,0;0.7:0,0,0"));
        float lastFast = 0.0f, y = 0.0f;
        for (int i = 0; i < 200 * 12 && c.rescue.lastRescueTime == 0.0f; ++i) {
            y = c.state.pos[1];
            d.sandbox.Step();
            if (!(c.gauges.speed2 < 0.5f))
                lastFast = d.sandbox.GameTime();
        }
        if (pinned) {
            // At the wall (its nose 2 m ahead of the centre) since it hit it.
            EXPECT_NEAR(y, kWallY - 2.0f, 0.5f);
            EXPECT_GT(c.rescue.lastRescueTime - lastFast, 3.0f);
            EXPECT_LT(c.rescue.lastRescueTime - lastFast, 3.02f);
        } else {
            EXPECT_EQ(c.rescue.lastRescueTime, 0.0f);
            EXPECT_GT(d.Speed(), 2.5f);
        }
    }
}
