// The computer driver's car modules on a bare car: the steering's rate
// limit and sign change, the route speed control's table with its strict
// and inclusive comparisons, the wrecked and finished cars, the stabiliser,
// the race's own target when the car has no path.
#include "ai/YAiCarModules.h"

#include <cmath>

#include <gtest/gtest.h>

#include "ai/YAiManager.h"
#include "ai/YAiRaceHost.h"
#include "core/YConfig.h"
#include "scene/YSceneNode.h"
#include "tests/ai/AiQuietRace.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarParamIds.h"

namespace {

using A = YCarControls;

class AiModules : public ::testing::Test {
protected:
    AiModules() : car(nullptr), mods(ai, car, st)
    {
        ai.LoadParams(cfg);
        float* p = car.carParams.data();
        p[carp::kSteerMaxFront] = 30.0f;
        p[carp::kSteerSpeedScaleFront] = 10.0f;
        p[carp::kSteerSpeedScaleMaxFront] = 1.0f;
        p[carp::kSteerSpeedFront] = 40.0f;
        p[carp::kSteerSpeedSSFront] = 10.0f;
        p[carp::kSteerSpeedSSMFront] = 1.0f;
    }
    /// The car moving along +y (its forward axis) at speed v.
    void Moving(float v)
    {
        car.state.Reset();
        car.state.vel[1] = v;
    }
    YConfig cfg;
    YAiManager ai;
    YCar car;
    YAiCarState st;
    YAiCarModules mods;
    YCarControls c;
};

TEST_F(AiModules, SteeringMovesAtMostTheRateAndNeverHoldsBothSides)
{
    const float rate = 40.0f * 0.005f;  // 0.2 a step
    c.axes[A::kLeft] = 0.3f;
    float last = -0.3f;
    for (int i = 0; i < 7; ++i) {
        mods.AiSteer(30.0f, 0.005f, c);  // full right
        const float now = c.axes[A::kRight] - c.axes[A::kLeft];
        EXPECT_LE(now - last, rate + 1e-6f) << i;
        EXPECT_TRUE(c.axes[A::kLeft] == 0.0f || c.axes[A::kRight] == 0.0f) << i;
        last = now;
    }
    EXPECT_FLOAT_EQ(last, 1.0f);
    // No steering range: back toward 0 at the rate.
    car.carParams.data()[carp::kSteerMaxFront] = 0.0f;
    mods.AiSteer(30.0f, 0.005f, c);
    EXPECT_FLOAT_EQ(c.axes[A::kRight], 0.8f);
}

TEST_F(AiModules, RouteSpeedControlByTheTable)
{
    struct Case {
        const char* what;
        float v;      // car speed along its nose (negative: reversing)
        float want;   // route speed
        float angle;  // off the nose
        int accelerate, brake, handbrake, turbo;
    };
    // want^2 below RS_MIN_SPEED (5) is raised to it; brake above 1.25 want^2.
    const float w = 10.0f, w2 = w * w;
    const Case cases[] = {
        {"too slow, straight on", 2.0f, w, 0.0f, 1, 0, 0, 1},
        {"too slow, turning", 2.0f, w, 15.0f, 1, 0, 0, 0},
        {"at the braking speed: coast", std::sqrt(1.25f * w2), w, 0.0f, 0, 0, 0, 0},
        {"above it: brake", std::sqrt(1.25f * w2) + 0.1f, w, 30.0f, 0, 1, 0, 0},
        {"well above, straight: handbrake too", 15.0f, w, 5.0f, 0, 1, 1, 0},
        {"target behind, slow", 2.0f, w, 120.0f, 1, 0, 0, 0},
        {"target behind, fast, far round: powerslide", 6.0f, w, 120.0f, 0, 0, 1, 0},
        {"target at the forward angle exactly counts as behind", 6.0f, w, 80.0f, 1, 0, 0, 0},
        {"no route speed: the minimum", 2.3f, 0.0f, 0.0f, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        Moving(k.v);
        const float pts[2][3] = {{0, 10, 0}, {0, 20, 0}};
        const float vel[3] = {0, k.want, 0};
        YCarControls out;
        mods.AiSpeedControl(k.angle, std::fabs(k.angle), pts, vel, true, 0.005f, out);
        EXPECT_EQ(out.actions[A::kAccelerate], k.accelerate) << k.what;
        EXPECT_EQ(out.actions[A::kBrake], k.brake) << k.what;
        EXPECT_EQ(out.actions[A::kHandBrake], k.handbrake) << k.what;
        EXPECT_EQ(out.actions[A::kTurbo], k.turbo) << k.what;
    }
}

TEST_F(AiModules, WithoutRouteSpeedTurboNeedsLongCollinearSegments)
{
    Moving(5.0f);
    const float vel[3] = {0, 0, 0};
    const float along[2][3] = {{0, 10, 0}, {0, 40, 0}};
    YCarControls out;
    mods.AiSpeedControl(0.0f, 0.0f, along, vel, false, 0.005f, out);
    EXPECT_EQ(out.actions[A::kAccelerate], 1);
    EXPECT_EQ(out.actions[A::kTurbo], 1);
    const float shortOne[2][3] = {{0, 10, 0}, {0, 25, 0}};  // 15 < RNS_TURBO_DIST
    mods.AiSpeedControl(0.0f, 0.0f, shortOne, vel, false, 0.005f, out);
    EXPECT_EQ(out.actions[A::kTurbo], 0);
    const float across[2][3] = {{0, 10, 0}, {30, 10, 0}};
    mods.AiSpeedControl(0.0f, 0.0f, across, vel, false, 0.005f, out);
    EXPECT_EQ(out.actions[A::kTurbo], 0);
}

TEST_F(AiModules, WreckedCarsBrakeAndFinishedCarsLetGo)
{
    YSceneNode node;
    car.node = &node;
    YAiTickContext ctx;
    ctx.raceState = 4;
    mods.AiTick(ctx, c);
    EXPECT_EQ(c.axes[A::kBrake], 1.0f);
    EXPECT_EQ(c.actions[A::kHandBrake], 1);
    EXPECT_EQ(c.axes[A::kAccelerate], 0.0f);
    ctx.raceState = 3;
    mods.AiTick(ctx, c);
    EXPECT_EQ(c.axes[A::kBrake], 0.0f);
    EXPECT_EQ(c.actions[A::kHandBrake], 0);
    ctx.raceState = 2;
    ctx.damage = 1.0f;
    mods.AiTick(ctx, c);
    EXPECT_EQ(c.axes[A::kBrake], 1.0f);
    car.node = nullptr;
}

TEST_F(AiModules, TheStabiliserEngagesAfterABadAttitudeLastsAndLetsGo)
{
    car.state.Reset();
    // Upside down, no wheel on the ground.
    car.state.rot[4] = -1.0f;
    car.state.rot[8] = -1.0f;
    mods.AiStabilize(10.0f);
    EXPECT_EQ(car.stabilizer.on, 0);
    EXPECT_EQ(st.unstableSince, 10.0f);
    mods.AiStabilize(10.04f);
    EXPECT_EQ(car.stabilizer.on, 0);  // more than 0.05 s
    mods.AiStabilize(10.06f);
    EXPECT_EQ(car.stabilizer.on, 1);
    car.state.Reset();
    for (auto& w : car.wheels)
        w.contact.contact = 1;
    mods.AiStabilize(11.0f);
    EXPECT_EQ(car.stabilizer.on, 0);
    EXPECT_EQ(st.unstableSince, 0.0f);
    EXPECT_EQ(st.stabilizerChangeTime, 11.0f);
}

}  // namespace

TEST_F(AiModules, RammingChargesFromAfarAndBacksOffCloseUnlessTheTargetIsBehind)
{
    // DRIVE_MIN_DIST 10, DRIVE_ANGLE 20, DRIVE_TURBO_ANGLE 20, DRIVE_ARENA_SCALE 100.
    struct Case {
        const char* what;
        int32_t mode;
        float arenaRadius;
        float distance;  // to the target
        float angle;     // off the nose
        int accelerate, brake, turbo;
        float steerSign;  // sign of Right - Left after the call (0: unchanged)
    };
    const Case cases[] = {
        {"far, straight on: charge with turbo", 3, 0.0f, 30.0f, 5.0f, 1, 0, 1, 1.0f},
        {"far, turned away: the two steers cancel from rest", 3, 0.0f, 30.0f, 40.0f, 1, 0, 0, 0.0f},
        {"close, ahead off the nose: reverse", 3, 0.0f, 5.0f, 40.0f, 0, 1, 0, -1.0f},
        {"close, behind: drive on", 3, 0.0f, 5.0f, 120.0f, 1, 0, 0, 0.0f},
        {"at exactly r: the far branch without the charge", 3, 0.0f, 10.0f, 40.0f, 1, 0, 0, -1.0f},
        {"arena of radius 50: r is 5, so 8 is far", 5, 50.0f, 8.0f, 5.0f, 1, 0, 1, 1.0f},
        {"arena of radius 300: r stays 10", 5, 300.0f, 8.0f, 40.0f, 0, 1, 0, -1.0f},
    };
    for (const Case& k : cases) {
        Moving(0.0f);
        YAiTickContext ctx;
        ctx.gameMode = k.mode;
        ctx.arenaRadius = k.arenaRadius;
        const float T[3] = {0.0f, k.distance, 0.0f};
        YCarControls out;
        mods.AiRam(ctx, k.angle, std::fabs(k.angle), T, out);
        EXPECT_EQ(out.actions[A::kAccelerate], k.accelerate) << k.what;
        EXPECT_EQ(out.actions[A::kBrake], k.brake) << k.what;
        EXPECT_EQ(out.actions[A::kHandBrake], 0) << k.what;
        EXPECT_EQ(out.actions[A::kTurbo], k.turbo) << k.what;
        const float steer = out.axes[A::kRight] - out.axes[A::kLeft];
        if (k.steerSign == 0.0f)
            EXPECT_EQ(steer, 0.0f) << k.what;
        else
            EXPECT_GT(steer * k.steerSign, 0.0f) << k.what;
    }
}

namespace {

// A race that answers only the car's own target.
struct TargetOnlyRace : AiQuietRace {
    TargetOnlyRace() { gameMode = 3; }
    bool TrackProgress(const YCar&, float point[3]) override
    {
        if (!has)
            return false;
        for (int i = 0; i < 3; ++i)
            point[i] = target[i];
        return true;
    }
    bool has = true;
    float target[3] = {0, 0, 0};
};

}  // namespace

// Without a planned path (no driver here) the car drives at the race's own
// target for it: in a kill race, the nearest car 30 ahead and a little to
// the right is charged with turbo; with no target nothing is written.
TEST_F(AiModules, WithoutAPathTheRacesOwnTargetIsDrivenAt)
{
    TargetOnlyRace race;
    race.target[0] = 2.0f;
    race.target[1] = 30.0f;
    YAiTickContext ctx;
    ctx.gameMode = 3;
    ctx.host = &race;
    Moving(0.0f);
    YCarControls out;
    mods.AiDrive(ctx, out);
    EXPECT_EQ(out.actions[A::kAccelerate], 1);
    EXPECT_EQ(out.actions[A::kBrake], 0);
    EXPECT_EQ(out.actions[A::kTurbo], 1);
    EXPECT_GT(out.axes[A::kRight], 0.0f) << "toward the target on the right";
    // A lap race on the same point: the route speed control without speed,
    // both points on the target, so no turbo.
    ctx.gameMode = 1;
    YCarControls lap;
    mods.AiDrive(ctx, lap);
    EXPECT_EQ(lap.actions[A::kAccelerate], 1);
    EXPECT_EQ(lap.actions[A::kTurbo], 0);
    race.has = false;
    YCarControls none;
    none.axes[A::kLeft] = 0.5f;
    mods.AiDrive(ctx, none);
    EXPECT_EQ(none.actions[A::kAccelerate], 0);
    EXPECT_FLOAT_EQ(none.axes[A::kLeft], 0.5f) << "untouched";
}
