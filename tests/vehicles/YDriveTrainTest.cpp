/*
 * Checks the drive train's gear choice, torque curve, pedal ramps and steering, partly through
 * static functions and partly by stepping a whole YDriveTrain in 5 ms steps. Driver holds the
 * parameters, the drive train and its context; Step advances both clocks after the update, so an
 * update sees the time before its own step. A gear change takes several steps: targetGear moves
 * first and gear follows, which is why tests loop with a step limit. Many of these loops rewrite
 * rpm before each step to hold the shift conditions steady.
 */
#include "vehicles/YDriveTrain.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/vehicles/CarBlockFixture.h"

namespace {

using namespace carp;

struct Driver {
    std::array<float, kBlockSize> p = TestCarBlock();
    YDriveTrain d;
    YDriveContext ctx;
    uint8_t up = 0, down = 0;

    /// One digital step; game time advances by one step (5 ms).
    void Step(bool accelerate, bool brake, bool handbrake = false)
    {
        d.UpdateDriveTrain(p.data(), ctx, false, accelerate, brake, handbrake, up, down, 0.0f, 0.0f);
        ctx.gameTime += 0.005f;
        ctx.appClock += 0.005f;
    }
};

TEST(YDriveTrainTest, GearRatios)
{
    const auto p = TestCarBlock();
    const struct {
        int gear;
        float ratio;
    } cases[] = {{1, 4.4f}, {5, 1.25f}, {7, 0.9f}, {-1, 4.0f}, {-3, 2.0f}, {0, 0.0f}, {8, 0.0f}, {-4, 0.0f}};
    // The cases reach 7 forward and -3 in reverse; neutral and the numbers just past those ends, 8
    // and -4, must give 0.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(YDriveTrain::GearRatio(p.data(), c.gear), c.ratio) << c.gear;
}

TEST(YDriveTrainTest, TorqueCurveMeetsItsCorners)
{
    auto p = TestCarBlock();
    const struct {
        float rpm;
        float torque;
    } cases[] = {{2500, 2500}, {4000, 2500}, {5500, 2500}, {900, 1000}, {1000, 1000}, {7000, 1800}};
    // The corners describe 1000 at and below 1000 rpm, a plateau of 2500 from 2500 to 5500 rpm,
    // and 1800 at 7000 rpm.
    for (const auto& c : cases)
        EXPECT_NEAR(YDriveTrain::TorqueCurve(p.data(), c.rpm), c.torque, 0.5f) << c.rpm;
    // Rising between the start corner and the plateau, falling after it.
    EXPECT_GT(YDriveTrain::TorqueCurve(p.data(), 2000), YDriveTrain::TorqueCurve(p.data(), 1500));
    EXPECT_GT(YDriveTrain::TorqueCurve(p.data(), 6000), YDriveTrain::TorqueCurve(p.data(), 6500));
    // Empty segments take their end value, never NaN.
    p[kEngineTorqueStartRph] = p[kEngineMinRph];
    p[kEngineTorqueEndRph] = p[kEngineMaxRph];
    for (float rpm : {500.0f, 1000.0f, 7000.0f, 8000.0f})
        EXPECT_FLOAT_EQ(YDriveTrain::TorqueCurve(p.data(), rpm), 2500.0f) << rpm;
}

TEST(YDriveTrainTest, LowEngineSpeedShiftsDown)
{
    Driver t;
    t.ctx.gameTime = 1.0f;
    // All three gear fields are set together so that no change is pending when the test begins.
    t.d.gear = t.d.lastGear = t.d.targetGear = 2;
    t.d.rpm = 800.0f;
    t.ctx.forwardSpeed = 5.0f;
    t.Step(true, false);
    EXPECT_EQ(t.d.targetGear, 1);
    EXPECT_EQ(t.d.gear, 2);
    EXPECT_FLOAT_EQ(t.d.rpm, 900.0f);  // held at 0.9 x ENGINE_MIN_RPH
    // Allows 40 steps, 0.2 s, for the change. Holding rpm at 3000 shows that a downshift already
    // under way completes even though the low engine speed that asked for it is gone.
    for (int i = 0; i < 40 && t.d.gear == 2; ++i) {
        t.d.rpm = 3000.0f;
        t.Step(true, false);
    }
    EXPECT_EQ(t.d.gear, 1);
    EXPECT_EQ(t.d.gearSoundRequest, 1);
}

TEST(YDriveTrainTest, BrakeInFirstSelectsNeutralThenReverse)
{
    Driver t;
    t.d.gear = t.d.lastGear = t.d.targetGear = 1;
    t.d.rpm = 3000.0f;
    t.ctx.forwardSpeed = 0.5f;
    t.Step(false, true);
    EXPECT_EQ(t.d.targetGear, 0);
    for (int i = 0; i < 10 && t.d.gear != 0; ++i)
        t.Step(false, true);
    ASSERT_EQ(t.d.gear, 0);
    // Neutral with the brake held: reverse once the engine reaches GEAR_AUTO_FIRST_UP.
    for (int i = 0; i < 100; ++i) {
        // Half a second at 1500 rpm shows that waiting alone doesn't select reverse; a single step
        // at 2000 rpm then does.
        t.d.rpm = 1500.0f;
        t.Step(false, true);
    }
    EXPECT_EQ(t.d.direction, 0);
    EXPECT_EQ(t.d.targetGear, 0);
    t.d.rpm = 2000.0f;
    t.Step(false, true);
    // Reverse also uses the positive gear number 1; its sign shows in the wheel torque and wheel
    // speed checked below.
    EXPECT_EQ(t.d.targetGear, 1);
    // In reverse the brake pedal drives: throttle 1, wheel torque negative once engaged.
    for (int i = 0; i < 100 && t.d.gear != 1; ++i) {
        t.d.rpm = 2500.0f;
        t.Step(false, true);
    }
    EXPECT_EQ(t.d.gear, 1);
    EXPECT_FLOAT_EQ(t.d.throttle, 1.0f);
    EXPECT_LT(t.d.wheelTorque, 0.0f);
    EXPECT_LT(t.d.wheelSpeed, 0.0f);
}

TEST(YDriveTrainTest, NoUpshiftWhileBrakingAndSlowDownshiftEndsInNeutral)
{
    Driver t;
    t.d.gear = t.d.lastGear = t.d.targetGear = 2;
    t.d.rpm = 6500.0f;
    t.ctx.forwardSpeed = 20.0f;
    t.Step(false, false, true);  // handbrake held: the candidate is 3
    EXPECT_EQ(t.d.targetGear, 3);
    // The upshift is chosen but doesn't complete while the handbrake is held: after another half
    // second the gear is still 2 and the clutch stands at 1, the opposite end from the engaged
    // value 0.
    for (int i = 0; i < 100; ++i) {
        t.d.rpm = 6500.0f;
        t.Step(false, false, true);
    }
    EXPECT_EQ(t.d.gear, 2);
    EXPECT_FLOAT_EQ(t.d.clutch, 1.0f);

    Driver s;
    s.d.gear = s.d.lastGear = s.d.targetGear = 3;
    s.d.rpm = 2000.0f;  // below GEAR_AUTO_DOWN
    s.ctx.forwardSpeed = 0.5f;
    // Stops at the first gear other than 3, so the check below also proves that gear 2 is skipped
    // at this low road speed.
    for (int i = 0; i < 100 && s.d.gear == 3; ++i) {
        s.d.rpm = 2000.0f;
        s.Step(true, false);
    }
    EXPECT_EQ(s.d.gear, 0);
}

TEST(YDriveTrainTest, GearChangeScalesEngineSpeedByTheRatios)
{
    Driver t;
    t.d.gear = t.d.lastGear = t.d.targetGear = 1;
    t.ctx.forwardSpeed = 10.0f;
    t.d.rpm = 6500.0f;
    t.Step(true, false);
    ASSERT_EQ(t.d.targetGear, 2);
    float before = 0.0f;
    for (int i = 0; i < 100 && t.d.gear == 1; ++i) {
        // Keeps the engine speed that goes into the step that changes gear. From 6500 rpm, the
        // ratios 4.4 and 2.9 should leave about 4284 rpm.
        t.d.rpm = before = 6500.0f;
        t.Step(true, false);
    }
    ASSERT_EQ(t.d.gear, 2);
    EXPECT_NEAR(t.d.rpm, before * 2.9f / 4.4f, 1.0f);
}

TEST(YDriveTrainTest, FinishedCarBrakesFullyAfterTwoSeconds)
{
    Driver t;
    t.ctx.raceState = 3;
    t.ctx.stateChangeTime = t.ctx.appClock;
    t.Step(true, false);
    EXPECT_LT(t.d.frontBrake, 1.0f);
    // Only appClock jumps, while gameTime has moved by just 0.005, so the delay has to be measured
    // on appClock. Together with the first step, 2.015 s have passed since the state change. The
    // accelerator is still pressed, so the full braking overrides the driver.
    t.ctx.appClock += 2.01f;
    t.Step(true, false);
    EXPECT_FLOAT_EQ(t.d.frontBrake, 1.0f);
    EXPECT_FLOAT_EQ(t.d.backBrake, 1.0f);
    EXPECT_FLOAT_EQ(t.d.handbrake, 1.0f);
    EXPECT_FLOAT_EQ(t.d.offThrottle, 1.0f);
}

TEST(YDriveTrainTest, WheelTorqueAndSpeedFromTheSelectedGear)
{
    Driver t;
    t.d.gear = t.d.lastGear = t.d.targetGear = 1;
    t.d.rpm = 4000.0f;
    t.ctx.forwardSpeed = 5.0f;
    t.Step(true, false);
    // R is 33 in first gear: the plateau torque of 2500 becomes 82500 at the wheels, and 4000 rpm
    // becomes 4000 / (33 x 60), about 2.02 turns per second.
    const float R = 4.4f * 3.75f * 2.0f;
    EXPECT_NEAR(t.d.wheelTorque, R * 2500.0f, 1.0f);
    EXPECT_NEAR(t.d.wheelSpeed, 4000.0f / (R * 60.0f), 1e-4f);
    // Before the start nothing reaches the wheels.
    t.ctx.raceState = 1;
    t.Step(true, false);
    EXPECT_EQ(t.d.wheelTorque, 0.0f);
    EXPECT_EQ(t.d.engineTorque, 0.0f);
    // A destroyed car's clutch is engaged; damage scales the torque.
    t.ctx.raceState = 2;
    // Full damage with an influence of 0.5 halves the plateau torque, from 2500 to 1250.
    t.p[kDamageInfluenceTorque] = 0.5f;
    t.ctx.damage = 1.0f;
    // Starts between the two ends so that the forced engagement to 0 is visible.
    t.d.clutch = 0.7f;
    t.d.rpm = 4000.0f;
    t.Step(true, false);
    EXPECT_EQ(t.d.clutch, 0.0f);
    EXPECT_NEAR(t.d.engineTorque, 1250.0f, 0.5f);
}

TEST(YDriveTrainTest, RampsRiseAndFallAtTheirRates)
{
    // Forward in third gear: the brake pedal brakes.
    Driver t;
    t.d.gear = t.d.lastGear = t.d.targetGear = 3;
    t.ctx.forwardSpeed = 15.0f;
    for (int i = 0; i < 10; ++i) {
        t.d.rpm = 4000.0f;
        t.Step(false, true);
    }
    EXPECT_NEAR(t.d.frontBrake, 10 * 0.005f, 1e-6f);
    EXPECT_NEAR(t.d.offThrottle, 10 * 0.005f, 1e-6f);
    // At the rate of 1 per second seen above, 300 steps of 5 ms would carry the brake and the
    // throttle release past 1, so the checks below also prove that they stop there.
    for (int i = 0; i < 300; ++i)
        t.d.UpdateBrakeRamp(t.p.data(), true, 0.005f);
    for (int i = 0; i < 300; ++i)
        t.d.UpdateThrottleRelease(true, 0.005f);
    for (int i = 0; i < 300; ++i)
        t.d.UpdateHandbrake(t.p.data(), true, t.ctx);
    EXPECT_FLOAT_EQ(t.d.frontBrake, 1.0f);
    EXPECT_FLOAT_EQ(t.d.handbrake, 1.0f);
    EXPECT_EQ(t.d.driftMarker, 1);  // no wheel on the ground
    t.ctx.wheelsInContact = 4;
    t.d.UpdateHandbrake(t.p.data(), true, t.ctx);
    EXPECT_EQ(t.d.driftMarker, 0);
    // One released step shows the different fall rates: the brake loses 0.005, as much as it gains
    // per step, while offThrottle loses 0.025, five times its gain.
    t.d.UpdateBrakeRamp(t.p.data(), false, 0.005f);
    t.d.UpdateThrottleRelease(false, 0.005f);
    EXPECT_NEAR(t.d.frontBrake, 1.0f - 0.005f, 1e-6f);
    EXPECT_NEAR(t.d.offThrottle, 1.0f - 0.025f, 1e-6f);
}

TEST(YDriveTrainTest, AnalogueSteeringIsLimitedBySpeed)
{
    auto p = TestCarBlock();
    const float pi = 3.14159265f;
    EXPECT_NEAR(YDriveTrain::SteerAngleForInput(p.data(), 0, 1.0f, 0.0f), 45.0f * pi / 180, 1e-5f);
    // Input beyond -1 is clamped, so -2 gives plain full lock of 45 degrees rather than 90.
    EXPECT_NEAR(YDriveTrain::SteerAngleForInput(p.data(), 0, -2.0f, 0.0f), -45.0f * pi / 180, 1e-5f);
    // SPEED_SCALE_MAX 0.5: half the angle from SPEED_SCALE on.
    EXPECT_NEAR(YDriveTrain::SteerAngleForInput(p.data(), 0, 1.0f, 90.0f), 22.5f * pi / 180, 1e-5f);
    // At 30 the speed factor is 0.75, midway between 1 at standstill and the floor of 0.5, hence
    // 45 x 0.75 = 33.75 degrees.
    EXPECT_NEAR(YDriveTrain::SteerAngleForInput(p.data(), 0, 1.0f, 30.0f), 33.75f * pi / 180, 1e-5f);
    // A divisor of 0 reads as full speed, not NaN.
    p[kSteerSpeedScaleFront] = 0.0f;
    EXPECT_NEAR(YDriveTrain::SteerAngleForInput(p.data(), 0, 1.0f, 0.0f), 22.5f * pi / 180, 1e-5f);
}

TEST(YDriveTrainTest, DigitalSteeringRampsAndCentres)
{
    auto p = TestCarBlock();
    const float T = 45.0f * 0.005f;  // degrees per step at standstill
    float angle = 0.0f, rate = 0.0f;
    YDriveTrain::UpdateSteering(p.data(), 0, angle, rate, true, false, 0.0f, 0.005f);
    // The divisor is 100, so the first step builds only a hundredth of the full rate: 0.00225
    // against T = 0.225 degrees per step.
    EXPECT_NEAR(rate, T / (200.0f * 0.5f), 1e-7f);  // the delay builds the rate up
    EXPECT_LT(angle, 0.0f);
    p[kSteerDelayFront] = 0.0f;
    // Angle and rate are carried by reference from call to call, so both are cleared before the
    // case without delay.
    angle = rate = 0.0f;
    YDriveTrain::UpdateSteering(p.data(), 0, angle, rate, true, false, 0.0f, 0.005f);
    EXPECT_FLOAT_EQ(rate, T);
    EXPECT_FLOAT_EQ(angle, -T);
    // At 0.225 degrees a step, 1000 steps would turn 225 degrees, so the angle has to be held at
    // the 45-degree lock.
    for (int i = 0; i < 1000; ++i)
        YDriveTrain::UpdateSteering(p.data(), 0, angle, rate, true, false, 0.0f, 0.005f);
    EXPECT_GE(angle, -45.0f - 1e-3f);
    EXPECT_LE(angle, -44.0f);
    const float held = angle;
    // The return value is the new angle in radians, while angle itself stays in degrees.
    const float wheel = YDriveTrain::UpdateSteering(p.data(), 0, angle, rate, false, false, 0.0f, 0.005f);
    EXPECT_NEAR(angle, held * 0.95f, 1e-4f);  // ZERO_POS_SPEED 1: 5 % back per step
    EXPECT_NEAR(wheel, angle * 3.14159265f / 180, 1e-6f);
    // Right from a left angle first takes it back toward 0.
    YDriveTrain::UpdateSteering(p.data(), 0, angle, rate, false, true, 0.0f, 0.005f);
    EXPECT_GT(angle, held * 0.95f);
}

}  // namespace
