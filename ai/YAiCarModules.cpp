/*
 * Fills a computer-driven car's control record from the state of the race. YAiController::Fill
 * gathers a context and runs AiTick, which stops or idles the car outside the running race and
 * otherwise goes through weapons, stabiliser and driving in that order, each switched by its own
 * parameter. AiDrive turns a target point into a signed angle in the car's frame, and
 * AiSpeedControl or AiRam turns that angle into pedals and turbo by way of AiSteer and Set. The
 * record has to carry last step's steering amounts, because AiSteer moves on from them, and
 * YAiCarState holds what must outlast a step.
 */
#include "ai/YAiCarModules.h"

#include <cmath>

#include "ai/YAiManager.h"
#include "ai/YAiMath.h"
#include "ai/YAiRaceHost.h"
#include "ai/YAiWeapons.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarParamIds.h"

namespace {

using A = YCarControls;

float Clamp(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }

// Leaves turbo and the steering axes as they stand, so a driving branch that calls this must
// settle turbo itself. The handbrake gets an action here but no axis.
void Set(YCarControls& c, int accelerate, int brake, int handbrake)
{
    c.actions[A::kAccelerate] = static_cast<uint8_t>(accelerate);
    c.axes[A::kAccelerate] = static_cast<float>(accelerate);
    c.actions[A::kBrake] = static_cast<uint8_t>(brake);
    c.axes[A::kBrake] = static_cast<float>(brake);
    c.actions[A::kHandBrake] = static_cast<uint8_t>(handbrake);
}

float Speed(const YCar& car)
{
    const float* v = car.state.vel;
    return AiSqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

}  // namespace

// aiSkill and catchUpBase are left alone, so they carry over from one race to the next.
void YAiCarState::ResetRace()
{
    unstableSince = 0.0f;
    stabilizerChangeTime = 0.0f;
    lastWeaponSwitch = 0.0f;
    for (float& w : weaponBlockedUntil)
        w = 0.0f;
    weaponFired = 0;
    // With the flag down, the next AiDrive under demolition copies its target outright instead of
    // easing over from the last race's point.
    smoothedTargetSet = 0;
    catchUpFactor = 1.0f;
}

void YAiCarModules::AiTick(const YAiTickContext& ctx, YCarControls& c)
{
    if (!car.node)
        return;
    // A finished state of 4 or full damage holds the car on both brakes, while state 3 below
    // releases the pedals. Both return before the weapons and the stabiliser can run.
    if (ctx.raceState == 4 || ctx.damage >= 1.0f) {
        Set(c, 0, 1, 1);
        return;
    }
    if (ctx.raceState == 3) {
        Set(c, 0, 0, 0);
        return;
    }
    // Any remaining state but 2 leaves the record as it came in, last step's amounts included.
    if (ctx.raceState != 2)
        return;
    // The start slot spreads this work over the steps: slot 3 refreshes its factor at steps 13, 29
    // and 45, slot 4 one step earlier each time.
    if ((ctx.stepCounter + ctx.startSlot) % 16 == 0)
        st.catchUpFactor = AiCatchUpFactor(car.GetControlMode() == YCar::kComputerDriver, ctx.gameMode, ctx.pointsRace,
                                           ctx.ownScore, ctx.bestHumanScore, st.aiSkill, st.catchUpBase);
    // Both pointers stay null unless Fill found guns and a weapon host, so they are tested before
    // being dereferenced.
    if (ai.Param(aip::kWeapons) != 0.0f && ctx.weapons && ctx.seed) {
        YAiWeaponParams wp;
        wp.damage = ai.Param(aip::kWeaponDamage);
        wp.blockTime = ai.Param(aip::kWeaponBlockTime);
        wp.switchTimeFired = ai.Param(aip::kWeaponSwitchTimeFired);
        wp.switchTime = ai.Param(aip::kWeaponSwitchTime);
        AiUseWeapons(*ctx.weapons, st, wp, ctx.raceTime, *ctx.seed);
    }
    if (ai.Param(aip::kStabilize) != 0.0f)
        AiStabilize(ctx.raceTime);
    if (ai.Param(aip::kDriving) != 0.0f)
        AiDrive(ctx, c);
}

// Moves the steering toward the wanted angle by at most one step's rate. The signed amount is
// right minus left, and one of the two axes is zero afterwards.
void YAiCarModules::AiSteer(float angle, float rampStep, YCarControls& c)
{
    const float* p = car.carParams.data();
    const float v = Speed(car);
    // Blends from 1 at standstill to p[maxId] at speed s and beyond. With p[maxId] 0.4 and s 30, a
    // speed of 15 gives (0.4 - 1) * 0.5 + 1 = 0.7. A scale of zero or less counts as full speed,
    // which also avoids the division.
    auto ramp = [&](int32_t scaleId, int32_t maxId) {
        const float s = p[scaleId];
        const float f = s > 0.0f ? std::fmin(v / s, 1.0f) : 1.0f;
        return (p[maxId] - 1.0f) * f + 1.0f;
    };
    const float maxAngle = p[carp::kSteerMaxFront] * ramp(carp::kSteerSpeedScaleFront, carp::kSteerSpeedScaleMaxFront);
    const float rate = p[carp::kSteerSpeedFront] * ramp(carp::kSteerSpeedSSFront, carp::kSteerSpeedSSMFront) * rampStep;
    // An angle beyond the wheels' range becomes full lock, which is what lets AiDrive pass 100000
    // to mean hard over.
    const float input = maxAngle != 0.0f ? Clamp(angle / maxAngle, -1.0f, 1.0f) : 0.0f;
    const float current = c.axes[A::kRight] - c.axes[A::kLeft];
    const float next = current + Clamp(input - current, -rate, rate);
    if (next >= 0.0f) {
        c.axes[A::kLeft] = 0.0f;
        c.axes[A::kRight] = next;
    } else {
        c.axes[A::kRight] = 0.0f;
        c.axes[A::kLeft] = -next;
    }
}

// Switches the stabiliser on once the car has been unstable for more than 0.05 s, and off as soon
// as it is steady again. The change time is written only at a switch, not while the state lasts.
void YAiCarModules::AiStabilize(float raceTime)
{
    int32_t w = 0;
    for (const auto& wh : car.wheels)
        w += wh.contact.contact ? 1 : 0;
    const float up = car.state.rot[8];
    const float* om = car.derived.omega;
    const float spin = om[0] * om[0] + om[1] * om[1];
    const float vz = car.state.vel[2];
    // rot[8] is the upward part of the body's z axis, so below zero the car is overturned,
    // whatever its wheels touch. With at most one wheel down, it must also have stopped rising and
    // be either turning or tilted past 0.7.
    const bool bad = up < 0.0f || (w <= 1 && vz < 0.1f && (spin > 0.0001f || up < 0.7f));
    int32_t& on = car.stabilizer.on;
    if (w <= 1 && spin > 5.0f) {
        // A fast tumble backdates the timer by 10 s, so the 0.05 s wait below is already over and
        // the stabiliser comes on in this same step. This holds even while the car is still
        // rising.
        st.unstableSince = raceTime - 10.0f;
    } else if (!bad) {
        if (on) {
            on = 0;
            st.unstableSince = 0.0f;
            st.stabilizerChangeTime = raceTime;
        }
        return;
    }
    if (on)
        return;
    // Zero means that no timer is running, so a start time already noted is kept and the wait adds
    // up over the steps.
    if (st.unstableSince == 0.0f)
        st.unstableSince = raceTime;
    if (raceTime - st.unstableSince > 0.05f) {
        on = 1;
        st.stabilizerChangeTime = raceTime;
    }
}

void YAiCarModules::AiDrive(const YAiTickContext& ctx, YCarControls& c)
{
    float points[2][3] = {}, velocity[3] = {0, 0, 0};
    const bool hasSpeed = ai.GetRouteTargets(car, points, velocity);
    if (!hasSpeed) {
        // No planned path (a mode without route planning, an empty route):
        // the race's own target, both points on it (no turbo from them).
        if (!ctx.host || !ctx.host->TrackProgress(car, points[0]))
            return;
        for (int i = 0; i < 3; ++i)
            points[1][i] = points[0][i];
    }
    const float* T = points[0];
    float P[3] = {T[0], T[1], T[2]};
    if (ctx.demolition != 0.0f) {
        if (!st.smoothedTargetSet) {
            for (int i = 0; i < 3; ++i)
                st.smoothedTarget[i] = T[i];
            st.smoothedTargetSet = 1;
        } else {
            // Each call closes a tenth of the gap times the catch-up factor: at factor 1 a target
            // 20 units off moves the aim point by 2, at factor 0.5 by 1.
            for (int i = 0; i < 3; ++i)
                st.smoothedTarget[i] += (T[i] - st.smoothedTarget[i]) * st.catchUpFactor * 0.1f;
        }
        for (int i = 0; i < 3; ++i)
            P[i] = st.smoothedTarget[i];
    }
    // The aim point in the car's frame: R's columns are the body axes.
    const float* R = car.state.rot;
    const float d[3] = {P[0] - car.state.pos[0], P[1] - car.state.pos[1], P[2] - car.state.pos[2]};
    const float x = R[0] * d[0] + R[3] * d[1] + R[6] * d[2];
    const float y = R[1] * d[0] + R[4] * d[1] + R[7] * d[2];
    // Body y points forward and body x to the right, so 0 is dead ahead, positive is right, and a
    // target straight to the left gives -90.
    const float angle = std::atan2(x, y) * 180.0f / 3.14159265f;
    const float absAngle = std::fabs(angle);
    // In the air the pedals keep last step's values, and within 15 degrees the steering does too.
    if (car.drive.airborne) {
        if (absAngle > 15.0f)
            AiSteer(angle > 0.0f ? 100000.0f : -100000.0f, ctx.rampStep, c);
        return;
    }
    if (ctx.gameMode == 0 || ctx.gameMode == 1) {
        AiSpeedControl(angle, absAngle, points, velocity, hasSpeed, ctx.rampStep, c);
        return;
    }
    // An arena with demolition is driven straight at the smoothed point. AiRam instead gets the
    // raw target T for its distances, though its angle may come from the smoothed one.
    if (ctx.gameMode == 5 && ctx.demolition != 0.0f) {
        AiSteer(angle, ctx.rampStep, c);
        Set(c, 1, 0, 0);
        c.actions[A::kTurbo] = absAngle < ai.Param(aip::kDriveTurboAngle);
        return;
    }
    if (ctx.gameMode == 3 || ctx.gameMode == 5)
        AiRam(ctx, angle, absAngle, T, c);
}

// Ramming: at the target from afar; close to it the car backs off to turn
// (brakes into reverse) unless the target is behind it.
void YAiCarModules::AiRam(const YAiTickContext& ctx, float angle, float absAngle, const float T[3], YCarControls& c)
{
    float r = ai.Param(aip::kDriveMinDist);
    if (ctx.gameMode == 5) {
        const float scale = ai.Param(aip::kDriveArenaScale);
        // A small arena shrinks the close range, never widening it: with a scale of 50, a radius
        // of 25 halves r and a radius of 80 leaves it whole.
        r *= scale > 0.0f ? std::fmin(ctx.arenaRadius / scale, 1.0f) : 1.0f;
    }
    const float d[3] = {T[0] - car.state.pos[0], T[1] - car.state.pos[1], T[2] - car.state.pos[2]};
    const float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2], r2 = r * r;
    const float turboAngle = ai.Param(aip::kDriveTurboAngle), driveAngle = ai.Param(aip::kDriveAngle);
    if (d2 > r2) {
        AiSteer(angle, ctx.rampStep, c);
        Set(c, 1, 0, 0);
        c.actions[A::kTurbo] = absAngle < turboAngle;
    }
    if (d2 < r2) {
        if (absAngle > 90.0f) {
            Set(c, 1, 0, 0);
        } else if (absAngle > driveAngle) {
            // In reverse the nose swings against the steering, so the mirrored angle turns the car
            // toward the target.
            AiSteer(-angle, ctx.rampStep, c);
            Set(c, 0, 1, 0);
        } else {
            // Nearly lined up, the car keeps last step's accelerator and brake, so a charge begun
            // from afar carries through.
            c.actions[A::kHandBrake] = 0;
        }
        c.actions[A::kTurbo] = 0;
        return;
    }
    if (absAngle > driveAngle) {
        AiSteer(-angle, ctx.rampStep, c);
        Set(c, 1, 0, 0);
        c.actions[A::kTurbo] = 0;
    }
}

void YAiCarModules::AiSpeedControl(float angle, float absAngle, const float points[2][3], const float velocity[3],
                                   bool hasSpeed, float rampStep, YCarControls& c)
{
    auto P = [&](int32_t id) { return ai.Param(id); };
    AiSteer(angle, rampStep, c);
    if (!hasSpeed) {
        Set(c, 1, 0, 0);
        float S[3], Av[3];
        for (int i = 0; i < 3; ++i) {
            S[i] = points[1][i] - points[0][i];
            Av[i] = points[0][i] - car.state.pos[i];
        }
        const float s2 = S[0] * S[0] + S[1] * S[1] + S[2] * S[2];
        const float a2 = Av[0] * Av[0] + Av[1] * Av[1] + Av[2] * Av[2];
        const float as = Av[0] * S[0] + Av[1] * S[1] + Av[2] * S[2];
        const float col = P(aip::kRnsTurboColinear), dist = P(aip::kRnsTurboDist);
        // as * as / (a2 * s2) is the squared cosine between the way to the first point and the
        // line through both. The two 0.01 tests come first because they keep the division from
        // zero, and they refuse turbo when both points are the same.
        const bool turbo = s2 > 0.01f && a2 > 0.01f && as * as / (a2 * s2) > col * col && s2 > dist * dist &&
                           absAngle < P(aip::kRnsTurboAngle) &&
                           std::fabs(car.drive.steerAngle[0]) < P(aip::kRnsTurboWheelAngle);
        c.actions[A::kTurbo] = turbo ? 1 : 0;
        return;
    }
    const float* v = car.state.vel;
    float v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const float* R = car.state.rot;
    // Speeds are compared squared, so the sign is put back by hand: rolling backwards at 10 gives
    // -100, which reads as far too slow and not as too fast.
    if (R[1] * v[0] + R[4] * v[1] + R[7] * v[2] < 0.0f)
        v2 = -v2;
    float want2 = velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2];
    // The minimum is in squared units like want2. Writing the test negated makes a NaN fall back
    // to the minimum as well.
    if (!(want2 > P(aip::kRsMinSpeed)))
        want2 = P(aip::kRsMinSpeed);
    // Pointing too far off the path, the car ignores the wanted speed. It slides round on the
    // handbrake if both fast and wide enough, else it accelerates through the turn.
    if (absAngle >= P(aip::kRsForwardAngle)) {
        if (v2 > P(aip::kRsPowerslideSpeed) && absAngle > P(aip::kRsPowerslideAngle))
            Set(c, 0, 0, 1);
        else
            Set(c, 1, 0, 0);
        c.actions[A::kTurbo] = 0;
        return;
    }
    // With a factor of 1 and an offset of 50, a wanted speed of 20 (400 squared) accelerates while
    // v2 is below 350. Turbo needs its own, separate margin as well as a small angle.
    if (P(aip::kRsForwardSpeedA) * v2 + P(aip::kRsForwardSpeedB) < want2) {
        Set(c, 1, 0, 0);
        c.actions[A::kTurbo] =
            (absAngle < P(aip::kRsTurboAngle) && P(aip::kRsTurboSpeedA) * v2 + P(aip::kRsTurboSpeedB) < want2) ? 1 : 0;
        return;
    }
    c.actions[A::kTurbo] = 0;
    // Between the accelerating and the braking limits the car coasts, which keeps it from flicking
    // between the pedals around the wanted speed.
    if (v2 <= P(aip::kRsBrakeSpeedA) * want2 + P(aip::kRsBrakeSpeedB)) {
        Set(c, 0, 0, 0);
        return;
    }
    // The handbrake joins in only when the car points nearly along the path, where locking up is
    // less likely to turn it.
    const bool hb =
        absAngle < P(aip::kRsHandbrakeAngle) && v2 > P(aip::kRsHandbrakeSpeedA) * want2 + P(aip::kRsHandbrakeSpeedB);
    Set(c, 0, 1, hb ? 1 : 0);
}

void YAiController::Fill(YCarControls& out)
{
    const YAiCarStanding s = host.Standing(car);
    // rampStep is not set here, so the steering rate uses the context's default of 0.005.
    YAiTickContext ctx;
    ctx.raceState = s.raceState;
    ctx.damage = car.damage.damage;
    ctx.stepCounter = host.StepCounter();
    ctx.startSlot = startSlot;
    ctx.raceTime = host.RaceTime();
    ctx.gameMode = host.GameMode();
    ctx.demolition = host.DemolitionAmount();
    ctx.arenaRadius = host.ArenaRadius();
    ctx.pointsRace = s.pointsRace;
    ctx.ownScore = s.ownScore;
    ctx.bestHumanScore = s.bestHumanScore;
    ctx.host = &host;
    if (host.CarWithGuns() && car.weaponHost) {
        ctx.weapons = &weapons;
        // The generator is passed by address, so draws made for the weapons advance the race's own
        // sequence.
        ctx.seed = &host.RandomSeed();
    }
    // The modules object lives for this one call, and whatever must last is reached through the
    // reference to state.
    YAiCarModules(ai, car, state).AiTick(ctx, out);
}
