// The drive mode's script: its commands on the fake clock and the texts it
// refuses; force feedback from the car to a wheel, and none without one.
#include "tools/harness/YViewerDrive.h"

#include <memory>

#include <gtest/gtest.h>

#include "core/YClass.h"
#include "core/YEventQueue.h"
#include "input/YInput.h"
#include "input/YInputHost.h"
#include "platform/PlatInputJoystick.h"
#include "platform/PlatWindow.h"
#include "tests/vehicles/PhysicsTestHost.h"
#include "vehicles/YCar.h"

namespace {

// An input manager on a plain window of its own (headless, active), the
// configuration store empty: the input host of the drive's force tests.
class InputAppTest : public ::testing::Test, public YInputHost {
protected:
    static constexpr const char* kClass = "SvDriveInput";
    void SetUp() override
    {
        // yc is shared beyond the fixture, so SetUp creates it before the window and the input
        // manager. TearDown deletes it and sets it back to null, which leaves no dangling pointer
        // for the next test.
        yc = new YClass;
        ASSERT_TRUE(plat::InitWindowSystem());
        // A class of this name left behind by an earlier test would make the asserted registration
        // fail, so it is removed first.
        plat::UnregisterWindowClass(kClass);
        ASSERT_TRUE(plat::RegisterWindowClass({kClass, 0, plat::DefWindowProc}));
        window =
            plat::CreateWindow(0, kClass, "drive", plat::kWsPopup | plat::kWsVisible, 0, 0, 64, 48, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(plat::GetActiveWindow(), window);
        input = std::make_unique<YInput>(this);
    }
    void TearDown() override
    {
        // The input manager was built on this host, which hands out the window handle, so it goes
        // before the window. The window in turn goes before its class.
        input.reset();
        if (window)
            plat::DestroyWindow(window);
        plat::UnregisterWindowClass(kClass);
        delete yc;
        yc = nullptr;
        plat::ShutdownWindowSystem();
    }

    plat::WindowHandle InputWindow() override { return window; }
    bool IsNT() override { return true; }
    float AppClock() override { return clock; }
    YEventQueue* Events() override { return &events; }
    void OnPointerActivity() override {}
    void OnUserInput() override {}

    plat::WindowHandle window = nullptr;
    YEventQueue events;
    float clock = 0.0f;
    std::unique_ptr<YInput> input;
};

TEST(YViewerDriveTest, ScriptCommandsFollowEachOtherOnTheClock)
{
    float t = 0.0f;
    // The script keeps the address of t, so the test moves time just by assigning to it.
    YDriveScript s(&t);
    // The durations add up: accel covers 0 to 3, left 3 to 4, rescue takes no time at 4, and coast
    // runs to 4.5.
    ASSERT_TRUE(s.Parse("accel 3; left 1; rescue; coast 0.5"));
    EXPECT_FLOAT_EQ(s.Length(), 4.5f);
    using A = YCarControls;
    YCarControls c;
    t = 0.5f;
    s.Fill(c);
    EXPECT_EQ(c.actions[A::kAccelerate], 1);
    EXPECT_EQ(c.actions[A::kLeft], 0);
    // 3.2 lies inside the left command. The throttle stays down there, because a steering command
    // adds to the accel before it instead of replacing it.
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
    // In order: an unknown word, a missing duration, a negative one, a missing semicolon, a
    // duration that is no number, and one that is too long.
    for (const char* bad : {"jump 2", "accel", "accel -1", "accel 3 left 1", "left x", "accel 1e9"})
        EXPECT_FALSE(s.Parse(bad)) << bad;
    EXPECT_TRUE(s.Parse(""));
    // Empty commands between semicolons and outer blanks are skipped, so the length is 1 + 2 = 3,
    // with nothing carried over from the refused texts.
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
            // The input started in the second pass stays running for the wheel part below.
            ASSERT_EQ(input->Start(YInput::kBackendModern), 1);
            s.input = input.get();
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
    // The wheel was attached after the input started, so the controllers are enumerated again
    // before a drive can pick it.
    ASSERT_EQ(input->EnumerateControllers(), 1);
    YDriveServices s;
    s.input = input.get();
    YViewerDrive drive(s, "volt", "", "");
    clock = 10.0f;
    drive.PickForceDevice(car);
    ASSERT_GE(drive.ForceDevice(), 0);
    EXPECT_TRUE(car.forceFeedbackOn);
    EXPECT_EQ(car.driver.inputDevice, drive.ForceDevice());
    clock = 10.5f;
    drive.UpdateForces(car, 1.0f, 0.25f, 0.5f, 0.5f);
    plat::HapticEffect sine, spring;
    bool running = false;
    // The effects are read back from the virtual wheel itself, so these checks cover what arrived
    // at the device and not just what the drive meant to send.
    ASSERT_TRUE(wheel->ReadEffect(plat::EffectKind::Sine, &sine, &running, nullptr));
    EXPECT_TRUE(running);
    EXPECT_GT(sine.magnitude, 0);
    ASSERT_TRUE(wheel->ReadEffect(plat::EffectKind::Spring, &spring, nullptr, nullptr));
    EXPECT_GT(spring.rightCoefficient, 0);
    drive.StopForces(car);
    // running is still true from the earlier read, so the false expected next has to come from
    // this one.
    wheel->ReadEffect(plat::EffectKind::Sine, nullptr, &running, nullptr);
    EXPECT_FALSE(running);
}

}  // namespace
