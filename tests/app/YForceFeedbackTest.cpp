/*
 * Checks how vibration and spring forces are smoothed, throttled, scaled and sent to a
 * force-feedback wheel. The first tests call StepVibration and StepSpring directly with a clock
 * value, so the smoothed state, the last sent state and the effect descriptions can be compared
 * with hand-worked numbers. The later ones go through the input manager, a car's impact and the
 * race to a virtual wheel, and read back the effects it received. Both kinds rely on the same
 * order: a reset or an opened device sets the starting time, and the clock must then move on
 * before an update gets through.
 */
#include "input/YForceFeedback.h"

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "core/YClass.h"
#include "core/YConfig.h"
#include "input/YInput.h"
#include "input/YInputKeys.h"
#include "platform/PlatInputJoystick.h"
#include "race/YControlGlue.h"
#include "race/YPlayerProfile.h"
#include "race/YRaceWorld.h"
#include "tests/app/InputTestApp.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarParamIds.h"
#include "vehicles/YHumanController.h"

namespace {

const YForceParams kDefaults;

/// The input manager started with one virtual force-feedback wheel, "Force
/// Wheel", attached and listed; null when either fails.
std::unique_ptr<plat::VirtualJoystick> StartWithForceWheel(YInput& in)
{
    // The manager is started before the wheel is attached, and listing comes last so that the
    // wheel is found. The caller has to keep the returned pointer for as long as it uses the
    // device.
    plat::VirtualJoystick::Desc d;
    d.kind = plat::kDevType8Driving;
    d.name = "Force Wheel";
    d.forceFeedback = true;
    if (in.Start(YInput::kBackendModern) != 1)
        return nullptr;
    auto w = plat::VirtualJoystick::Attach(d);
    if (!w || in.EnumerateControllers() != 1)
        return nullptr;
    return w;
}

}  // namespace

// The phase is the unfinished part of the current cycle, with 36000 units to a cycle, so that a
// restarted sine goes on where the old one was. 0.375 / 0.25 = 1.5 cycles leaves one half, 18000;
// 1.0 / 0.25 = 4 leaves nothing.
TEST(YForceFeedback, PhaseContinues)
{
    struct Case {
        float elapsed, period;
        int32_t phase;
    } cases[] = {
        {0.375f, 0.25f, 18000}, {0.125f, 0.5f, 9000}, {0.375f, 0.5f, 27000},
        {1.0f, 0.25f, 0},       {-0.125f, 0.5f, 0},  // a clock that went back
    };
    for (const Case& c : cases)
        EXPECT_EQ(YForceFeedback::ContinuePhase(c.elapsed, c.period), c.phase) << c.elapsed << " / " << c.period;

    YForceFeedback f;
    f.ResetState(0.0f);
    // Both periods are set to the requested one, so smoothing leaves it at 0.25 s and the phase
    // can be worked out exactly. The description holds the period in microseconds.
    f.sentPeriod = f.smoothPeriod = 0.25f;
    ASSERT_TRUE(f.StepVibration(1.0f, 1.0f, 0.25f, 0.375f, kDefaults));
    EXPECT_EQ(f.sineDesc.periodic.phase, 18000u);
    EXPECT_EQ(f.sineDesc.periodic.period, 250000u);
}

// Smoothing keeps nine tenths of the old value and adds a tenth of the new one: 0 becomes 0.1,
// then 0.19. It runs on withheld calls too, while the sent values and lastSineTime move only with
// a send.
TEST(YForceFeedback, VibrationThrottledButSmoothedEveryCall)
{
    YForceFeedback f;
    f.ResetState(0.0f);
    ASSERT_TRUE(f.StepVibration(1.0f, 1.0f, 0.1f, 0.12f, kDefaults));
    EXPECT_FLOAT_EQ(f.smoothMagnitude, 0.1f);
    EXPECT_FLOAT_EQ(f.sentMagnitude, 0.1f);
    EXPECT_EQ(f.sineDesc.periodic.magnitude, 1000u);
    EXPECT_FALSE(f.StepVibration(1.0f, 1.0f, 0.1f, 0.17f, kDefaults));  // 0.05 s later
    EXPECT_FLOAT_EQ(f.smoothMagnitude, 0.19f);
    EXPECT_FLOAT_EQ(f.sentMagnitude, 0.1f);
    EXPECT_FLOAT_EQ(f.lastSineTime, 0.12f);
    // 0.13 s after the last send the delay has passed, and the magnitude is now 0.271 against the
    // 0.1 last sent.
    EXPECT_TRUE(f.StepVibration(1.0f, 1.0f, 0.1f, 0.25f, kDefaults));
}

TEST(YForceFeedback, SmallChangesNeverSent)
{
    YForceFeedback f;
    f.ResetState(0.0f);
    float clock = 0.0f;
    for (int i = 0; i < 500; ++i) {
        // Each step is longer than the delay, so the size of the change is what holds the update
        // back. The smoothed magnitude approaches 0.04 from below and stays too close to the 0
        // last sent.
        clock += 0.2f;
        EXPECT_FALSE(f.StepVibration(1.0f, 0.04f, 0.1f, clock, kDefaults)) << i;
    }
    EXPECT_NEAR(f.smoothMagnitude, 0.04f, 1e-5f);
}

TEST(YForceFeedback, PeriodRatioAndFloor)
{
    YForceFeedback f;
    f.ResetState(0.0f);
    EXPECT_FALSE(f.StepVibration(1.0f, 0.0f, 0.0f, 0.05f, kDefaults));  // too early
    EXPECT_FLOAT_EQ(f.smoothPeriod, 0.091f);                            // 0 counts as 0.01 s
    EXPECT_TRUE(f.StepVibration(1.0f, 0.0f, 0.0f, 0.2f, kDefaults));    // 0.1 > 0.0829 * 1.1
    EXPECT_EQ(f.sineDesc.periodic.period, static_cast<uint32_t>(f.smoothPeriod * 1000000.0f));
}

TEST(YForceFeedback, MagnitudeClamped)
{
    YForceFeedback f;
    f.ResetState(0.0f);
    // Starting at the requested magnitude keeps smoothing out of the result. Strength 2 makes 1.6
    // of 0.8, which is cut to the full scale of 10000.
    f.smoothMagnitude = 0.8f;
    ASSERT_TRUE(f.StepVibration(2.0f, 0.8f, 0.1f, 1.0f, kDefaults));
    EXPECT_EQ(f.sineDesc.periodic.magnitude, 10000u);
}

// The spring averages the old and new values equally: coefficient 1 becomes 0.5 and offset -2
// becomes -1. Strength then scales the coefficient but not the offset, so both land exactly on
// full scale in the first call.
TEST(YForceFeedback, SpringSendsArgumentsAsSent)
{
    YForceFeedback f;
    f.ResetState(0.0f);
    ASSERT_TRUE(f.StepSpring(2.0f, 1.0f, -2.0f, 1.0f, kDefaults));
    EXPECT_EQ(f.springDesc.condition.offset, -10000);
    EXPECT_EQ(f.springDesc.condition.positiveCoefficient, 10000);
    EXPECT_EQ(f.springDesc.condition.negativeCoefficient, 10000);
    EXPECT_FLOAT_EQ(f.sentCoefficient, 1.0f);  // the call's values, not the smoothed ones
    EXPECT_FLOAT_EQ(f.sentOffset, -2.0f);
    EXPECT_FLOAT_EQ(f.smoothOffset, -1.0f);
    ASSERT_TRUE(f.StepSpring(2.0f, 1.0f, -2.0f, 1.2f, kDefaults));
    EXPECT_EQ(f.springDesc.condition.offset, -10000);              // -1.5 clamped
    EXPECT_EQ(f.springDesc.condition.positiveCoefficient, 10000);  // 1.5 limited

    YForceParams slow;
    // The last send was at 1.2, so the call at 1.5 comes 0.3 s later and is held back by the
    // longer delay.
    slow.delaySpring = 0.5f;
    EXPECT_FALSE(f.StepSpring(1.0f, 0.0f, 1.0f, 1.5f, slow));
    // A NaN that entered the running average would stay in it for good, so the call must leave the
    // state untouched.
    EXPECT_FALSE(f.StepVibration(1.0f, NAN, 0.1f, 9.0f, kDefaults));  // ignored
    EXPECT_FALSE(std::isnan(f.smoothMagnitude));
}

// Delays and amplitude differences have limits at both ends, tried here on one field each. The
// frequency difference is a ratio, so its lower limit is 1, meaning no change.
TEST(YForceFeedback, ParamsClamped)
{
    YForceParams p;
    p.delayPeriodic = 0.0f;
    p.delaySpring = 3.0f;
    p.ampDiffPeriodic = -1.0f;
    p.ampDiffSpring = 0.7f;
    p.freqDiffPeriodic = 0.5f;
    p.freqDiffSpring = 20.0f;
    p.Clamp();
    EXPECT_FLOAT_EQ(p.delayPeriodic, 0.05f);
    EXPECT_FLOAT_EQ(p.delaySpring, 1.0f);
    EXPECT_FLOAT_EQ(p.ampDiffPeriodic, 0.0f);
    EXPECT_FLOAT_EQ(p.ampDiffSpring, 0.5f);
    EXPECT_FLOAT_EQ(p.freqDiffPeriodic, 1.0f);
    EXPECT_FLOAT_EQ(p.freqDiffSpring, 10.0f);
}

// Through the input manager onto a force-feedback wheel.
TEST_F(InputAppTest, ForcesReachTheWheel)
{
    YInput& in = app->input;
    const auto w = StartWithForceWheel(in);
    ASSERT_NE(w, nullptr);
    const int i = in.DeviceCount() - 1;
    EXPECT_EQ(in.IsDeviceUsable(i), 1);
    EXPECT_EQ(in.IsDeviceUsable(-1), 0);
    // Opening the device starts the throttle at this time, which the update times below are
    // measured from.
    app->clock = 10.0f;
    ASSERT_EQ(in.OpenDevice(i), 1);
    EXPECT_FLOAT_EQ(in.forceStrength, 2.0f);  // "ffType" 4 by default

    plat::HapticEffect sine, spring;
    bool running = false;
    int updates = 0;
    ASSERT_TRUE(w->ReadEffect(plat::EffectKind::Sine, &sine, &running, &updates));
    // Opening already starts both effects, but with no force: the sine has its initial period of
    // 100 ms and magnitude 0, and the spring coefficient 0.
    EXPECT_TRUE(running);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(sine.period, 100);
    EXPECT_EQ(sine.magnitude, 0);
    ASSERT_TRUE(w->ReadEffect(plat::EffectKind::Spring, &spring, &running, nullptr));
    EXPECT_TRUE(running);
    EXPECT_EQ(spring.rightSaturation, 65535);
    EXPECT_EQ(spring.rightCoefficient, 0);

    app->clock = 10.05f;
    // 0.05 s after opening is too soon, so the wheel sees no update, though the value is already
    // smoothed.
    in.UpdateVibration(i, 1.0f, 0.25f);
    w->ReadEffect(plat::EffectKind::Sine, nullptr, nullptr, &updates);
    EXPECT_EQ(updates, 1);
    app->clock = 10.25f;
    in.UpdateVibration(i, 1.0f, 0.25f);
    w->ReadEffect(plat::EffectKind::Sine, &sine, nullptr, &updates);
    EXPECT_EQ(updates, 2);
    const YForceFeedback& f = in.Device(i)->force;
    // The description counts to 10000 and the wheel's effect to 32767, hence the factor. Periods
    // go from microseconds to milliseconds.
    EXPECT_EQ(sine.magnitude, static_cast<int16_t>(f.sineDesc.periodic.magnitude * 32767 / 10000));
    EXPECT_GT(sine.magnitude, 0);
    EXPECT_EQ(sine.period, f.sineDesc.periodic.period / 1000);

    // The average with 0 halves both values to 0.25. Strength 2 brings the coefficient back to
    // 0.5, or 5000, while the offset stays at 2500.
    in.UpdateSpring(i, 0.5f, 0.5f);
    w->ReadEffect(plat::EffectKind::Spring, &spring, nullptr, nullptr);
    EXPECT_EQ(spring.center, static_cast<int16_t>(2500 * 32767 / 10000));
    EXPECT_EQ(spring.rightCoefficient, static_cast<int16_t>(5000 * 32767 / 10000));

    in.StopForces(i);
    w->ReadEffect(plat::EffectKind::Sine, nullptr, &running, nullptr);
    EXPECT_FALSE(running);
    EXPECT_FLOAT_EQ(f.smoothMagnitude, 0.0f);
    EXPECT_FLOAT_EQ(f.sentCoefficient, 0.0f);
    EXPECT_FLOAT_EQ(f.smoothOffset, 0.25f);  // offsets keep their values

    // Strength 0 makes every update a no-op.
    in.forceStrength = 0.0f;
    // The clock is far past the delay, so the strength is the one thing that can hold this update
    // back.
    app->clock = 20.0f;
    in.UpdateVibration(i, 1.0f, 0.25f);
    w->ReadEffect(plat::EffectKind::Sine, nullptr, nullptr, &updates);
    EXPECT_EQ(updates, 2);

    // Releasing the controller leaves the device without force.
    in.forceStrength = 2.0f;
    // Gives the wheel a force again, so that forgetting the devices has something to take away.
    in.UpdateVibration(i, 1.0f, 0.25f);
    in.ForgetDevices();
    ASSERT_TRUE(w->ReadEffect(plat::EffectKind::Sine, &sine, &running, nullptr));
    EXPECT_EQ(sine.magnitude, 0);
    EXPECT_FALSE(running);
    ASSERT_TRUE(w->ReadEffect(plat::EffectKind::Spring, &spring, &running, nullptr));
    EXPECT_EQ(spring.rightCoefficient, 0);
}

// A car's impact kicks the steering spring of its driver's wheel while a
// front wheel touches the ground; in the air nothing is sent.
TEST_F(InputAppTest, AnImpactKicksTheSteeringSpringOfTheDriversWheel)
{
    YInput& in = app->input;
    const auto w = StartWithForceWheel(in);
    ASSERT_NE(w, nullptr);
    const int i = in.DeviceCount() - 1;
    app->clock = 10.0f;
    ASSERT_EQ(in.OpenDevice(i), 1);

    YRaceWorld& world = app->session.raceWorld;
    world.input = &in;
    YCar car(nullptr);
    car.carHost = &world;
    // The kick goes to the device named here, and it gets there through the world's input pointer
    // set above.
    car.driver.inputDevice = i;
    car.carParams.values[carp::kFFForceCollisionScale] = 2.0f;
    plat::HapticEffect spring;
    int before = 0, after = 0;
    ASSERT_TRUE(w->ReadEffect(plat::EffectKind::Spring, &spring, nullptr, &before));

    app->clock = 11.0f;
    car.ImpactResponse(0.0f, 10.0f);  // airborne: no kick
    w->ReadEffect(plat::EffectKind::Spring, &spring, nullptr, &after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(spring.rightCoefficient, 0);

    // One front wheel on the ground is enough for the kick.
    car.wheels[1].contact.contact = 1;
    app->clock = 12.0f;
    car.ImpactResponse(2.5f, 10.0f);  // (2.5 + 10) * 2 * 0.02 = 0.5
    w->ReadEffect(plat::EffectKind::Spring, &spring, nullptr, &after);
    EXPECT_EQ(after, before + 1);
    // The airborne call left the smoothed coefficient at 0, so 0.5 averages to 0.25 and strength 2
    // makes it 5000 of 10000.
    EXPECT_EQ(spring.rightCoefficient, static_cast<int16_t>(5000 * 32767 / 10000));
    EXPECT_LE(std::abs(int(spring.center)), 2500 * 32767 / 10000) << "offset within half the range";
    world.input = nullptr;
}

// A race car driven from a force-feedback wheel: its control set-up turns
// the chassis step's forces on, and the race sends them (vibration and
// spring) to that wheel; a keyboard car gets none.
TEST_F(InputAppTest, ARaceCarOnAForceWheelSendsTheChassisForcesToIt)
{
    YInput& in = app->input;
    const auto w = StartWithForceWheel(in);
    ASSERT_NE(w, nullptr);
    // The wheel is bound by its device name, which lets the control set-up find it among the
    // listed devices.
    yc->config.SetString2("joy", "wheel", inputkeys::kDeviceNameKey, "Force Wheel");
    YPlayerRoster& roster = app->session.roster;
    auto p = std::make_unique<YPlayerProfile>(&roster);
    p->id = 78;
    // Moving the unique_ptr into the roster does not move the profile itself, so this pointer
    // stays valid until the profiles are cleared.
    YPlayerProfile* profile = p.get();
    roster.profiles.push_back(std::move(p));
    roster.slotProfileIds[0] = 78;
    roster.EnsureLocalPlayers(1);

    YRaceWorld& world = app->session.raceWorld;
    world.input = &in;
    YCar car(nullptr);
    car.carHost = &world;
    car.driver.playerIndex = 0;
    // Value 0 selects the keyboard and 3 the wheel. The same car is set up twice, so the force
    // flag must follow the latest choice.
    profile->startControls = 0;
    auto keyboard = SetupControlDevice(app->session, car);
    EXPECT_FALSE(car.forceFeedbackOn) << "the keyboard";
    profile->startControls = 3;
    auto wheel = SetupControlDevice(app->session, car);
    ASSERT_GE(car.driver.inputDevice, 0);
    EXPECT_TRUE(car.forceFeedbackOn);

    app->clock = 10.0f;
    plat::HapticEffect sine, spring;
    int sinesBefore = 0, springsBefore = 0, sines = 0, springs = 0;
    w->ReadEffect(plat::EffectKind::Sine, &sine, nullptr, &sinesBefore);
    w->ReadEffect(plat::EffectKind::Spring, &spring, nullptr, &springsBefore);
    // Twenty steps of 0.1 s give smoothing and throttling time to let updates through. How many
    // get through is not fixed here, so the checks ask for growth in the counts.
    for (int k = 1; k <= 20; ++k) {
        app->clock = 10.0f + 0.1f * static_cast<float>(k);
        world.UpdateForces(car, 0.8f, 10.0f, 0.6f, 0.2f);
    }
    w->ReadEffect(plat::EffectKind::Sine, &sine, nullptr, &sines);
    w->ReadEffect(plat::EffectKind::Spring, &spring, nullptr, &springs);
    EXPECT_GT(sines, sinesBefore);
    EXPECT_GT(springs, springsBefore);
    EXPECT_GT(sine.magnitude, 0);
    EXPECT_GT(spring.rightCoefficient, 0);
    world.input = nullptr;
    roster.profiles.clear();
}
