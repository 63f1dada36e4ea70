/*
 * Finds the ground under a car's four wheels and updates their travel and contact from it.
 * SetOffsets prepares the lateral ray offsets once the mounts and wheel boxes are known;
 * ProbeWheels then builds eight world-space rays, hands them to the level as one batch, and
 * resolves each wheel from its pair. Rays 2k and 2k + 1 belong to wheel k in both passes, so the
 * two loops must keep the same indexing.
 */
#include "vehicles/YWheelProbe.h"

#include <algorithm>

#include "scene/YSceneQueries.h"
#include "vehicles/YCarParamIds.h"
#include "vehicles/YPhysicsMath.h"
#include "vehicles/YWheel.h"

namespace {

/// A fresh probe: car frame points into world space, best distance 1e11
/// over a denominator of 1, no hit.
void StartRay(YWheelRay& ray, const float R[9], const float pos[3], const float a[3], const float b[3],
              YSceneNode* carNode)
{
    float wa[3], wb[3];
    Mul3x3Vec(R, a, wa);
    Mul3x3Vec(R, b, wb);
    for (int i = 0; i < 3; ++i) {
        wa[i] += pos[i];
        wb[i] += pos[i];
    }
    ray.Start(wa, wb);
    ray.skip = carNode;
    ray.bestNum = 1e11f;
    ray.bestDen = 1.0f;
    ray.carNode = carNode;
}

}  // namespace

// Only the boxes' x extents are used. Until this has run the offsets are zero and both rays of a
// wheel coincide.
void YWheelProbe::SetOffsets(const YWheelMount mounts[4], const float boxes[4][6])
{
    for (int k = 0; k < wheel::kWheels; ++k) {
        const float* u = mounts[k].Lateral();
        for (int i = 0; i < 3; ++i) {
            offsets[k][0][i] = u[i] * boxes[k][0];
            offsets[k][1][i] = u[i] * boxes[k][3];
        }
    }
}

// The answer counts as ground contact only when target is a ground hit; for a wheel dropping
// toward down, ProbeWheels ignores it.
bool YWheelProbe::ExtendSuspension(YWheelState& w, int axle, float target, const float* p, float dt)
{
    return wheel::ExtendSuspension(w.travel, target, static_cast<int32_t>(p[carp::kSuspReactType]),
                                   p[carp::kSuspReactTypeSpeed], dt, p[carp::Axle(carp::kDispWheelDownFront, axle)],
                                   p[carp::Axle(carp::kDispWheelUpFront, axle)]);
}

void YWheelProbe::ProbeWheels(const float R[9], const float pos[3], YSceneNode* carNode, const YWheelMount mounts[4],
                              YWheelState wheels[4], const float* p, float dt, float bump[3], YWheelRayTester& level,
                              float* const groundRates[4]) const
{
    YWheelRay rays[8];
    float span[4];
    for (int k = 0; k < wheel::kWheels; ++k) {
        const int axle = wheel::AxleOf(k);
        YWheelState& w = wheels[k];
        // Saved before anything moves the travel, because SpringDamper derives its damping from
        // the difference; a second probe in the same step would lose the true starting value.
        w.previousTravel = w.travel;
        w.contactState = YWheelState::kNoContact;
        const float up = p[carp::Axle(carp::kDispWheelUpFront, axle)];
        // The ray ends where the tyre's underside sits at full extension, less the soft depth:
        // down -0.4, soft 0.02 and radius 0.35 give low = -0.73.
        const float low = p[carp::Axle(carp::kWheelSoftFront, axle)] - mounts[k].radius +
                          p[carp::Axle(carp::kDispWheelDownFront, axle)];
        // The same sideways shift as in SuspensionPoint, so the rays straddle the line on which
        // the suspension force acts.
        float c = p[carp::Axle(carp::kSuspForcePosCFront, axle)];
        if (wheel::IsLeft(k))
            c = -c;
        const float* u = mounts[k].Lateral();
        const float* a = mounts[k].Axis();
        float top[3], bottom[3];
        for (int i = 0; i < 3; ++i) {
            const float P = mounts[k].restPoint[i] + u[i] * c;
            top[i] = P + a[i] * up;
            bottom[i] = P + a[i] * low;
        }
        span[k] = low - up;
        for (int j = 0; j < 2; ++j) {
            float s[3], e[3];
            for (int i = 0; i < 3; ++i) {
                s[i] = top[i] + offsets[k][j][i];
                e[i] = bottom[i] + offsets[k][j][i];
            }
            StartRay(rays[2 * k + j], R, pos, s, e, carNode);
        }
    }

    YRayBundleQuery query;
    query.carNode = carNode;
    query.rayCount = 8;
    query.rays = rays;
    level.HitTestGridNodes(query);

    for (int k = 0; k < wheel::kWheels; ++k) {
        const int axle = wheel::AxleOf(k);
        YWheelState& w = wheels[k];
        YWheelContact& contact = w.contact;
        const YWheelRay& r1 = rays[2 * k];
        const YWheelRay& r2 = rays[2 * k + 1];
        const float up = p[carp::Axle(carp::kDispWheelUpFront, axle)];
        const float down = p[carp::Axle(carp::kDispWheelDownFront, axle)];
        const float upMove = p[carp::Axle(carp::kDispWheelUpMoveFront, axle)];
        const float soft = p[carp::Axle(carp::kWheelSoftFront, axle)];
        float* rate = groundRates ? groundRates[k] : nullptr;

        bool inContact = false;
        const YWheelRay* chosen = nullptr;
        if (!r1.hit) {
            ExtendSuspension(w, axle, down, p, dt);
        } else {
            chosen = &r1;
            if (r2.hit) {
                const YWheelRay* nearer = r2.Fraction() <= r1.Fraction() ? &r2 : &r1;
                const YWheelRay* other = nearer == &r1 ? &r2 : &r1;
                // The other hit is taken without testing its own slope, so two steep faces still
                // give a contact.
                chosen = nearer->normal[2] < 0.3f ? other : nearer;
            }
            // Turns the hit back into travel by undoing the radius and soft terms of low. With up
            // 0.1 and the values above, span is -0.83: fraction 1 gives -0.4, exactly down, and
            // fraction 0.5 gives 0.015.
            const float target = chosen->Fraction() * span[k] + mounts[k].radius - soft + up;
            // The ground is at or below the wheel, which drops at its limited rate and has contact
            // only once it arrives. Linear, from 0.05 toward 0.015 at 0.02 per step, it is
            // airborne at 0.03 and touches in the next step.
            if (w.travel >= target) {
                inContact = ExtendSuspension(w, axle, target, p, dt);
            } else {
                // Rising ground moves the wheel at once, with no speed limit.
                w.travel = target;
                const float excess = target - upMove;
                if (excess >= 0.0f) {
                    w.contactState = YWheelState::kPushedToStop;
                    // Squared lengths are compared, so a smaller over-travel does not replace a
                    // larger one already in bump.
                    if (excess * excess > yvec3::Dot(bump, bump))
                        for (int i = 0; i < 3; ++i)
                            bump[i] = excess * contact.normal[i];
                    w.travel = upMove;
                    if (rate)
                        *rate = std::min(*rate * 0.8f + 100.0f, 10.0f);
                }
                inContact = true;
            }
        }
        if (inContact) {
            // Keeps kPushedToStop, which NormalLoad tests for.
            if (w.contactState == YWheelState::kNoContact)
                w.contactState = YWheelState::kTouching;
            contact.contact = (r1.hit & 0x2) ? 3 : 1;
            contact.material = chosen->material;
            for (int i = 0; i < 3; ++i)
                contact.normal[i] = chosen->normal[i];
            contact.value = chosen->planeDistance;
        } else {
            // The normal and plane value stay as the last contact left them; contact 0 marks the
            // wheel as airborne.
            contact.contact = 0;
            contact.material = 0;
        }
        // The low five bits are tested but the whole byte is cleared: 0x3B holds 27 and becomes 0.
        if ((contact.material & 0x1F) >= 26)
            contact.material = 0;
        // Runs after the landing boost, so a rate of 2 leaves a hard landing as 7, then fades to
        // 4.9 and 3.43 on the following probes.
        if (rate)
            *rate = std::min(*rate * 0.7f, 10.0f);
    }
}
