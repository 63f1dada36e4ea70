/*
 * Suspension arithmetic for single wheels and axles: it reads an axle's parameters, lowers a
 * wheel's travel, places the suspension force point, and computes spring force, normal load and
 * torque shares. The functions work on their arguments alone and keep no state. SpringDamper needs
 * the travel from before and after the step's change, and its force is what NormalLoad takes as
 * Fs.
 */
#include "vehicles/YWheel.h"

#include <algorithm>
#include <cmath>

#include "vehicles/YCarParamIds.h"

YAxleSuspension YAxleSuspension::FromBlock(const float* p, int axle)
{
    YAxleSuspension s;
    s.down = p[carp::Axle(carp::kDispWheelDownFront, axle)];
    s.up = p[carp::Axle(carp::kDispWheelUpFront, axle)];
    s.upMove = p[carp::Axle(carp::kDispWheelUpMoveFront, axle)];
    s.soft = p[carp::Axle(carp::kWheelSoftFront, axle)];
    s.forcePos = p[carp::Axle(carp::kSuspForcePosFront, axle)];
    s.forcePosC = p[carp::Axle(carp::kSuspForcePosCFront, axle)];
    s.stiff = p[carp::Axle(carp::kSuspStiffFront, axle)];
    s.col = p[carp::Axle(carp::kSuspColFront, axle)];
    s.resDown = p[carp::Axle(carp::kSuspResDownFront, axle)];
    s.resUp = p[carp::Axle(carp::kSuspResUpFront, axle)];
    return s;
}

namespace wheel {

bool ExtendSuspension(float& travel, float target, int32_t reactType, float speed, float dt, float down, float up)
{
    switch (reactType) {
    case kInstant:
        travel = target;
        return false;
    case kLinear:
        travel -= speed * dt;
        break;
    // The 0.05 keeps the speed above zero at down, so the travel arrives instead of creeping: with
    // down -0.4 and up 0.1 the factor falls from 1 at up to 0.05 / 0.55 = 0.09 at down.
    case kAdaptively: {
        const float span = up - down + 0.05f;
        travel -= (span > 0.0f ? (travel - down + 0.05f) / span : 1.0f) * speed * dt;
        break;
    }
    default:
        return false;
    }
    if (travel <= target) {
        travel = target;
        return true;
    }
    return false;
}

void SuspensionPoint(const YWheelMount& mount, const YAxleSuspension& s, float travel, bool left, float out[3])
{
    const float d = travel - mount.radius + s.soft + s.forcePos;
    const float* a = mount.Axis();
    const float* u = mount.Lateral();
    const float c = left ? -s.forcePosC : s.forcePosC;
    for (int i = 0; i < 3; ++i)
        out[i] = mount.restPoint[i] + a[i] * d + u[i] * c;
}

float SpringDamper(const YAxleSuspension& s, float travel, float previousTravel, float W, float speedUp, float dt)
{
    const float span = s.up - s.down;
    // An empty range would divide by zero, so it acts as a switch: full spring from up onward,
    // none below.
    float t = span > 0.0f ? (travel - s.down) / span : (travel >= s.up ? 1.0f : 0.0f);
    t = std::min(std::max(t, 0.0f), 1.0f);
    float F = t * s.stiff * W;
    const float dx = travel - previousTravel;
    const float limit = speedUp * dt;
    if (dx > 0.0f)
        F += std::min(dx, limit) * s.resDown * W * 100.0f;
    else
        F -= std::min(-dx, limit) * s.resUp * W * 100.0f;
    return F;
}

float NormalLoad(float Fs, float lambda, float c, int32_t contactState, float vn)
{
    c = std::min(std::max(c, -1.0f), 1.0f);
    // With Fs = 2, lambda = 5 and c = 0.6, a closing wheel at its stop gets Fs = 3 and N = sqrt(9
    // + 16) = 5.
    if (contactState == YWheelState::kPushedToStop && vn < 0.0f)
        Fs = std::max(Fs, lambda * c);
    return std::sqrt(std::max(Fs * Fs + (1.0f - c * c) * lambda * lambda, 0.0f));
}

void TorqueSplit(float torDist, float torDist2, float torDist3, const bool contact[4], float share[4])
{
    share[0] = share[1] = (1.0f - torDist) * 0.5f;
    share[2] = share[3] = torDist * 0.5f;
    float c = 0.0f;
    for (int k = 0; k < kWheels; ++k)
        if (contact[k])
            c += share[k];
    // With no wheel grounded the plain split stands, since c is the divisor below.
    if (c == 0.0f)
        return;
    // For torDist 0.6 and only the left front wheel airborne, c = 0.8; torDist2 = 1 scales by
    // 1.25, giving 0.25 per front and 0.375 per back wheel.
    const float scale = torDist2 / c + (1.0f - torDist2);
    for (int k = 0; k < kWheels; ++k)
        share[k] *= scale;
    for (int axle = 0; axle < 2; ++axle) {
        const int l = 2 * axle, r = l + 1;
        if (contact[l] != contact[r]) {
            const int on = contact[l] ? l : r, off = contact[l] ? r : l;
            share[on] += share[off] * torDist3;
            share[off] = 0.0f;
        }
    }
}

}  // namespace wheel
