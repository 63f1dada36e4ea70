/*
 * Turns pedals and steering buttons into wheel angles, brake amounts and wheel torque, reading a
 * flat parameter array indexed by the carp ids. The steering functions are static and work on
 * values the caller keeps. UpdateDriveTrain steps the handbrake ramp itself, and for digital input
 * the brake and throttle ramps too, so calling those again in the same step would ramp twice. Its
 * order matters: the wished gear comes from the raw pedals and the last rpm, then the pedals swap
 * for reverse, then clutch, gear and torque follow.
 */
#include "vehicles/YDriveTrain.h"

#include <algorithm>
#include <cmath>

#include "vehicles/YCarParamIds.h"

namespace {

constexpr float kPi = 3.14159265358979f;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

/// ((ssm - 1) * min(v / ss, 1) + 1): the speed-dependent factor of the
/// steering rows; a divisor of 0 counts as reached at once.
float SpeedFactor(float ssm, float v, float ss)
{
    // With ssm 0.5 and ss 100, speed 50 gives s = 0.5 and a factor of 0.75; from 100 on it stays
    // at 0.5.
    const float s = ss > 0.0f ? std::min(v / ss, 1.0f) : 1.0f;
    return (ssm - 1.0f) * s + 1.0f;
}

/// The axle's largest wheel angle at speed v, degrees.
float MaxSteerAngle(const float* p, int axle, float v)
{
    const float scale = p[carp::Axle(carp::kSteerSpeedScaleFront, axle)];
    const float s = scale > 0.0f ? std::min(v / scale, 1.0f) : 1.0f;
    return ((p[carp::Axle(carp::kSteerSpeedScaleMaxFront, axle)] - 1.0f) * s + 1.0f) *
           p[carp::Axle(carp::kSteerMaxFront, axle)];
}

float DegreesToWheel(float degrees) { return Clamp(degrees * kPi / 180.0f, -kPi / 2, kPi / 2); }

/// The hit slow-down factor of one kind of hit.
float HitFactor(float scale, float delay, float elapsed)
{
    if (scale == 1.0f || !(elapsed < delay) || delay <= 0.0f)
        return 1.0f;
    // The factor climbs linearly from scale back to 1: scale 0.5 and delay 2 give 0.75 one second
    // after the hit.
    const float t = elapsed / delay;
    return (1.0f - t) * scale + t;
}

}  // namespace

void YDriveTrain::Reset()
{
    // The hit times survive, so a slow-down still running goes on after the reset.
    const float keepHitCar = hitByCarTime, keepHitStation = hitByStationTime;
    *this = YDriveTrain{};
    hitByCarTime = keepHitCar;
    hitByStationTime = keepHitStation;
}

float YDriveTrain::GearRatio(const float* p, int32_t gear)
{
    if (gear > 0 && gear <= 7)
        return p[carp::kGearFront1Ratio + gear - 1];
    if (gear < 0 && gear >= -3)
        return p[carp::kGearBack1Ratio - gear - 1];
    return 0.0f;
}

float YDriveTrain::TorqueCurve(const float* p, float rpm)
{
    const float minRph = p[carp::kEngineMinRph], maxRph = p[carp::kEngineMaxRph];
    const float startRph = p[carp::kEngineTorqueStartRph], endRph = p[carp::kEngineTorqueEndRph];
    const float tMax = p[carp::kEngineTorqueMax];
    if (rpm < startRph) {
        const float span = startRph - minRph;
        const float x = span > 0.0f ? std::max((rpm - minRph) / span, 0.0f) : 1.0f;
        // A quarter cosine joins the two torques: halfway c is 0.707, so a start torque of 60 and
        // a maximum of 100 give about 88.
        const float c = std::cos((1.0f - x) * kPi / 2);
        return c * tMax + (1.0f - c) * p[carp::kEngineTorqueStart];
    }
    if (rpm <= endRph)
        return tMax;
    const float span = maxRph - endRph;
    // x is not clamped here; UpdateDriveTrain limits rpm to kEngineMaxRph before it calls, which
    // keeps x from going negative.
    const float x = span > 0.0f ? (maxRph - rpm) / span : 1.0f;
    const float c = std::cos((1.0f - x) * kPi / 2);
    return c * tMax + (1.0f - c) * p[carp::kEngineTorqueEnd];
}

float YDriveTrain::SteerAngleForInput(const float* p, int axle, float input, float speed)
{
    const float M = MaxSteerAngle(p, axle, speed);
    return DegreesToWheel(Clamp(M * input, -M, M));
}

float YDriveTrain::UpdateSteering(const float* p, int axle, float& angle, float& rate, bool left, bool right, float v,
                                  float rampStep)
{
    const float M = MaxSteerAngle(p, axle, v);
    const float T =
        SpeedFactor(p[carp::Axle(carp::kSteerSpeedSSMFront, axle)], v, p[carp::Axle(carp::kSteerSpeedSSFront, axle)]) *
        p[carp::Axle(carp::kSteerSpeedFront, axle)] * rampStep;
    const float r = SpeedFactor(p[carp::kSteerZeroPosSpeedSSM], v, p[carp::kSteerZeroPosSpeedSS]) *
                    p[carp::kSteerZeroPosSpeed] * 0.05f;
    if (!left && !right) {
        angle *= 1.0f - r;
        rate *= 1.0f - r;
    } else {
        const float delay = p[carp::Axle(carp::kSteerDelayFront, axle)];
        if (delay >= 0.001f) {
            // With a delay of 0.5 and a speed factor of 1 the rate gains T / 100 per call, so it
            // reaches T after 100 calls.
            rate += SpeedFactor(p[carp::Axle(carp::kSteerDelaySSMFront, axle)], v,
                                p[carp::Axle(carp::kSteerDelaySSFront, axle)]) *
                    T / (200.0f * delay);
            if (rate > T)
                rate = (rate - T) * r + T;
        } else {
            rate = T;
        }
        if (left) {
            // Steering back towards the centre takes the larger of the rate and the return step:
            // angle 10, rate 0.5 and r 0.1 give 9, not 9.5.
            if (angle > 0.0f)
                angle = std::min(angle - rate, (1.0f - r) * angle);
            else if (angle > -M)
                angle -= rate;
            // M depends on the speed, so the kept angle can end up past it. It is drawn in
            // gradually, -31 becoming -30.1 for M 30 and r 0.1, while the returned angle is
            // clamped at once.
            if (angle < -M)
                angle = (angle + M) * r - M;
        }
        if (right) {
            if (angle < 0.0f)
                angle = std::max(angle + rate, (1.0f - r) * angle);
            else if (angle < M)
                angle += rate;
            if (angle > M)
                angle = (angle - M) * r + M;
        }
    }
    return DegreesToWheel(Clamp(angle, -M, M));
}

void YDriveTrain::UpdateBrakeRamp(const float* p, bool pressed, float rampStep)
{
    const float d = p[carp::kBrakeSpeed] * rampStep * (pressed ? 1.0f : -1.0f);
    frontBrake = Clamp01(frontBrake + d);
    backBrake = Clamp01(backBrake + d);
}

void YDriveTrain::UpdateThrottleRelease(bool released, float rampStep)
{
    // At a ramp step of 0.005, releasing takes 200 calls to reach 1 and pressing again 40 to get
    // back to 0.
    offThrottle = Clamp01(offThrottle + (released ? rampStep : -5.0f * rampStep));
}

void YDriveTrain::UpdateHandbrake(const float* p, bool pressed, const YDriveContext& ctx)
{
    handbrakePressed = pressed ? 1 : 0;
    const float sign = pressed ? 1.0f : -1.0f;
    handbrake = Clamp01(handbrake + sign * p[carp::kBrakeHandSpeed] * ctx.rampStep);
    handbrakeFriction = Clamp01(handbrakeFriction + sign * p[carp::kFricScaleWhenHandbrakeSpeed] * ctx.rampStep);
    if (ctx.allComputerStabilize)
        return;
    // The marker is 1 while the handbrake is held with fewer than three wheels in contact;
    // driftTime is written only when it flips.
    if (pressed) {
        if (ctx.wheelsInContact < 3) {
            if (!driftMarker) {
                driftMarker = 1;
                driftTime = ctx.gameTime;
            }
        } else if (driftMarker) {
            driftMarker = 0;
            driftTime = ctx.gameTime;
        }
    } else if (driftMarker) {
        driftMarker = 0;
        driftTime = ctx.gameTime;
    }
}

void YDriveTrain::UpdateDriveTrain(const float* p, const YDriveContext& ctx, bool analogue, bool accelerate, bool brake,
                                   bool handbrakeByte, uint8_t& gearUp, uint8_t& gearDown, float accelerateAmount,
                                   float brakeAmount)
{
    // 1-2. Forward speed, gear counts, pedals.
    const float f = ctx.forwardSpeed;
    // The counts are stored as floats; adding 0.1 before truncation keeps 4.95 from becoming 4.
    const int32_t nF = static_cast<int32_t>(p[carp::kGearFront] + 0.1f);
    const int32_t nB = static_cast<int32_t>(p[carp::kGearBack] + 0.1f);
    if (analogue) {
        accelerate = accelerateAmount > 0.0f;
        brake = brakeAmount > 0.0f;
    }
    const float minRph = p[carp::kEngineMinRph];

    // 3. Automatic gear choice on the previous step's engine speed.
    int32_t k = gear;
    if (rpm < 0.9f * minRph && k > 0) {
        --k;
    } else if (k == 0) {
        // The direction changes only here, in neutral, and accelerate wins when both pedals are
        // down.
        if (accelerate)
            direction = 1;
        else if (brake)
            direction = 0;
        if (rpm >= p[carp::kGearAutoFirstUp])
            k = 1;
    } else if (rpm >= p[carp::kGearAutoUp]) {
        if (direction) {
            // Index k is the entry of the next gear, so gear 2 checks the minimum speed of gear 3.
            if (k < nF && k < 7 && f >= p[carp::kGearAutoFront1Min + k])
                ++k;
        } else if (k < nB && k < 3 && -f >= p[carp::kGearAutoBack1Min + k]) {
            ++k;
        }
    } else if (k > 1 && rpm < p[carp::kGearAutoDown]) {
        --k;
    } else if (k == 1) {
        // The opposing pedal, or a low rpm without the driving pedal, leads to neutral, where the
        // direction can then turn over.
        if (direction ? brake : accelerate)
            k = 0;
        else if (rpm < p[carp::kGearAutoFirstDown] && !(direction ? accelerate : brake))
            k = 0;
    }

    // 4-5. In reverse the pedals swap roles.
    if (!direction) {
        // From here accelerate means driving on in the current direction. The swap must follow the
        // gear choice, which reads the raw pedals.
        std::swap(accelerate, brake);
        std::swap(accelerateAmount, brakeAmount);
    }
    throttle = analogue ? accelerateAmount : (accelerate ? 1.0f : 0.0f);

    // 6. Braking.
    const bool ended = ctx.raceState >= 3 && ctx.raceState <= 5 && ctx.appClock - ctx.stateChangeTime > 2.0f;
    if (ended || ctx.racePhase == 3) {
        frontBrake = backBrake = handbrake = handbrakeFriction = offThrottle = 1.0f;
        braking = 1;
        if (ctx.racePhase == 5)
            k = 0;
    } else {
        braking = (brake || handbrakeByte) ? 1 : 0;
        if (analogue) {
            frontBrake = backBrake = std::min(brakeAmount, 1.0f);
            offThrottle = std::min(1.0f - accelerateAmount, 1.0f);
            UpdateHandbrake(p, handbrakeByte, ctx);
        } else {
            UpdateBrakeRamp(p, brake, ctx.rampStep);
            UpdateThrottleRelease(!accelerate, ctx.rampStep);
            UpdateHandbrake(p, handbrakeByte, ctx);
        }
    }

    // 7. Gear change with clutch timing.
    const float time = ctx.gameTime;
    if (targetGear != gear) {
        // Changes into or out of neutral use their own clutch time; a time of 0 releases the
        // clutch at once.
        const float ramp = (targetGear != 0 && gear != 0) ? p[carp::kClutchOn] : p[carp::kClutchNeutralOn];
        clutch = ramp > 0.0f ? std::min((time - changeStart) / ramp, 1.0f) : 1.0f;
        // A change under way can be redirected, but a wish for the current gear does not cancel
        // it.
        if (k != targetGear && k != gear)
            targetGear = k;
        // The swap waits for a fully released clutch, and an upward change also waits until
        // braking ends.
        if (clutch == 1.0f && !(targetGear >= gear && braking)) {
            int32_t next = targetGear;
            // Below a speed of 1 in the driving direction a downward change goes straight to
            // neutral.
            if (next < gear && (direction ? f < 1.0f : f > -1.0f))
                next = 0;
            if (next != 0 && gear != 0) {
                // Scaling by the ratios keeps the wheel speed: 6000 at ratio 3 becomes 4000 at
                // ratio 2.
                const float old = GearRatio(p, gear);
                if (old != 0.0f)
                    rpm *= GearRatio(p, next) / old;
            }
            gear = lastGear = targetGear = next;
            const float since = time - lastGearSoundTime;
            if (since < 0.0f || since > p[carp::kSoundGearChangeDelay]) {
                gearSoundRequest = 1;
                lastGearSoundTime = time;
            }
        }
    } else {
        const float ramp = (lastGear != 0 && gear != 0) ? p[carp::kClutchOff] : p[carp::kClutchNeutralOff];
        if (clutch != 0.0f) {
            // Time still counts from changeStart, which the swap does not move: with an off time
            // of 0.5, a swap after 0.2 lets the clutch continue from about 0.6.
            clutch = ramp > 0.0f ? std::max(1.0f - (time - changeStart) / ramp, 0.0f) : 0.0f;
        } else if (k != gear) {
            changeStart = time;
            targetGear = k;
        }
    }

    // 8. Engine speed limits.
    rpm = std::min(std::max(rpm, 0.9f * minRph), p[carp::kEngineMaxRph]);

    // 9-13. Torque with damage, hit slow-down and turbo.
    float T = TorqueCurve(p, rpm);
    const float D =
        ctx.missionDamageInfluenceTorque >= 0.0f ? ctx.missionDamageInfluenceTorque : p[carp::kDamageInfluenceTorque];
    T *= (D - 1.0f) * ctx.damage + 1.0f;
    const float h1 = HitFactor(ctx.torqueScaleHitByCar, ctx.torqueScaleHitByCarDelay, ctx.gameTime - hitByCarTime);
    const float h2 =
        HitFactor(ctx.torqueScaleHitByStation, ctx.torqueScaleHitByStationDelay, ctx.gameTime - hitByStationTime);
    // Only the stronger slow-down counts; the two do not multiply.
    T *= std::min(h1, h2);
    if (ctx.turbo) {
        // The turbo gain fades as the car tips over and is gone once its up axis is horizontal or
        // points down.
        const float u = std::max(ctx.upZ, 0.0f);
        const float m = (p[carp::kTurboMul] - 1.0f) * ctx.turboTorqueMul + 1.0f;
        T *= ((m - 1.0f) * u + 1.0f) * ((p[carp::kDamageInfluenceTurboTorque] - 1.0f) * ctx.damage + 1.0f);
    }
    if (ctx.damage >= 1.0f)
        clutch = 0.0f;
    engineTorque = T;

    // 14. Torque and speed at the wheels (reverse runs on the forward ratios).
    const float R = GearRatio(p, gear) * p[carp::kDiffRatio] * 2.0f;
    // Neutral gives R = 0, which cannot be divided by below; wheelSpeed then keeps its last value.
    if (R == 0.0f) {
        wheelTorque = 0.0f;
    } else if (ctx.raceState == 1) {
        engineTorque = wheelTorque = wheelSpeed = 0.0f;
    } else {
        wheelTorque = R * T;
        // rpm may be as low as 0.9 * minRph, but the wheel speed is worked out for at least
        // minRph. R 24 and rpm 7200 give 5 turns per second.
        wheelSpeed = std::max(rpm, minRph) / (R * 60.0f);
        if (!direction) {
            wheelTorque = -wheelTorque;
            wheelSpeed = -wheelSpeed;
        }
    }

    // 15.
    gearUp = 0;
    gearDown = 0;
}
