// The drive mode's script: its commands on the fake clock and the texts it
// refuses; force feedback from the car to a wheel, and none without one.
#include "tools/harness/YViewerDrive.h"

#include <gtest/gtest.h>

#include "input/YInput.h"
#include "platform/PlatInputJoystick.h"
#include "tests/app/InputTestApp.h"
#include "tests/vehicles/PhysicsTestHost.h"
#include "vehicles/YCar.h"

namespace {

TEST(YViewerDriveTest, ScriptCommandsFollowEachOtherOnTheClock)
{
    float t = 0.0f;
    YDriveScript s(&t);
    ASSERT_TRUE(s.Parse("accel 3; left 1; rescue; coast 0.5"));
    EXPECT_FLOAT_EQ(s.Length(), 4.5f);
    using A = YCarControls;
    YCarControls c;
    t = 0.5f;
    s.Fill(c);
    EXPECT_EQ(c.actions[A::kAccelerate], 1);
    EXPECT_EQ(c.actions[A::kLeft], 0);
    t = 3.2f;
    s.Fill(c);
    EXPECT_EQ(c.actions[A::kAccelerate], 1);
    EXPECT_EQ(c.actions[A::kLeft], 1);
    EXPECT_FLOAT_EQ(c.axes[A::kLeft], 1.0f);
    // Rescue is pressed once, on the first step at its time.
    t = 4.0f;
    s.Fill(c);
    EXPECT_EQ(c.actions[A::kRescueA], 1);
    s.Fill(c);
    EXPECT_EQ(c.actions[A::kRescueA], 0);
    EXPECT_EQ(c.actions[A::kAccelerate], 0);
}

TEST(YViewerDriveTest, MalformedScriptsAreRefused)
{
    float t = 0.0f;
    YDriveScript s(&t);
    for (const char* bad : {"jump 2", "accel", "accel -1", "accel 3 left 1", "left x", "accel 1e9"})
        EXPECT_FALSE(s.Parse(bad)) << bad;
    EXPECT_TRUE(s.Parse(""));
    EXPECT_TRUE(s.Parse(" accel 1 ;; brake 2 "));
    EXPECT_FLOAT_EQ(s.Length(), 3.0f);
}

TEST_F(InputAppTest, DriveForcesReachAWheelAndNothingBreaksWithoutOne)
{
    PhysicsTestHost physics;
    YCar car(&physics);
    // No input, then an input without a force-feedback device: no device,
    // and the car's force calls do nothing.
    for (bool withInput : {false, true}) {
        YDriveServices s;
        if (withInput) {
            ASSERT_EQ(app->input.Start(YInput::kBackendModern), 1);
            s.input = &app->input;
        }
        YViewerDrive drive(s, "volt", "", "");
        drive.PickForceDevice(car);
        EXPECT_EQ(drive.ForceDevice(), -1);
        EXPECT_FALSE(car.forceFeedbackOn);
        drive.UpdateForces(car, 1.0f, 0.25f, 0.5f, 0.5f);
        drive.StopForces(car);
    }
    plat::VirtualJoystick::Desc d;
    d.kind = plat::kDevType8Driving;
    d.name = "Force Wheel";
    d.forceFeedback = true;
    auto wheel = plat::VirtualJoystick::Attach(d);
    ASSERT_NE(wheel, nullptr);
    ASSERT_EQ(app->input.EnumerateControllers(), 1);
    YDriveServices s;
    s.input = &app->input;
    YViewerDrive drive(s, "volt", "", "");
    app->clock = 10.0f;
    drive.PickForceDevice(car);
    ASSERT_GE(drive.ForceDevice(), 0);
    EXPECT_TRUE(car.forceFeedbackOn);
    EXPECT_EQ(car.driver.inputDevice, drive.ForceDevice());
    app->clock = 10.5f;
    drive.UpdateForces(car, 1.0f, 0.25f, 0.5f, 0.5f);
    plat::HapticEffect sine, spring;
    bool running = false;
    ASSERT_TRUE(wheel->ReadEffect(plat::EffectKind::Sine, &sine, &running, nullptr));
    EXPECT_TRUE(running);
    EXPECT_GT(sine.magnitude, 0);
    ASSERT_TRUE(wheel->ReadEffect(plat::EffectKind::Spring, &spring, nullptr, nullptr));
    EXPECT_GT(spring.rightCoefficient, 0);
    drive.StopForces(car);
    wheel->ReadEffect(plat::EffectKind::Sine, nullptr, &running, nullptr);
    EXPECT_FALSE(running);
}

}  // namespace
