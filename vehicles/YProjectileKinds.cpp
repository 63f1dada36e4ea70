/*
 * Moves the gun shot, the rocket, the homing rocket and the bomb through one fixed step and poses
 * their nodes. Each Update begins with StartFlightStep, which runs the shared projectile update
 * and saves the pose; the kind then changes body.vel, advances body.pos and tests the segment from
 * previous.pos to body.pos, so this order has to stay. Three kinds leave the hit to
 * CollideSegment, while the bomb runs its own grid query because it may bounce instead of
 * exploding. UpdateVisual reads the state the steps left and, for the kinds that point along their
 * velocity, writes body.rot back.
 */
#include "vehicles/YProjectileKinds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/YMath.h"
#include "core/YMatrix34.h"
#include "core/YVec3.h"
#include "fx/YGameParams.h"
#include "fx/YGlowEffects.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "vehicles/YCar.h"

namespace {

constexpr float kStepTime = 0.005f;           ///< seconds of race clock per step
// Used for the bomb's gravity only; positions move by kStepTime. With a gravity of -15 the bomb's
// speed changes by -0.1 a step, which over 200 steps makes -20 in a second.
constexpr float kStepLength = 1.0f / 150.0f;  ///< seconds a step integrates

float Length2(const float v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

void Advance(YBodyState& b)
{
    for (int i = 0; i < 3; ++i)
        b.pos[i] += b.vel[i] * kStepTime;
}

/// The kinds' start of a step: the projectile's own update, then, while it
/// still flies, the pose it leaves kept as the previous one. False when it
/// no longer flies.
bool StartFlightStep(YProjectile& p, int32_t step, int32_t first, int32_t last, int32_t mode)
{
    // The qualified call runs the base version. A plain p.Update would dispatch to the kind's
    // override, which calls this function again without end.
    p.YProjectile::Update(step, first, last, mode);
    if (p.flightState != YProjectile::kFlying)
        return false;
    for (int i = 0; i < 9; ++i)
        p.previous.rot[i] = p.body.rot[i];
    // Has to be taken before Advance: it is the start of the segment the kinds test for hits.
    for (int i = 0; i < 3; ++i)
        p.previous.pos[i] = p.body.pos[i];
    return true;
}

/// rot = rot x Rz(angle), Rz with rows (c, -s, 0), (s, c, 0), (0, 0, 1).
void Roll(float rot[9], float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    for (int r = 0; r < 3; ++r) {
        // Both entries are read before either is written, since each new column mixes the two old
        // ones. At 90 degrees (c = 0, s = 1) the first column becomes the old second and the
        // second the negated old first; the third, the flight direction, is untouched.
        const float a = rot[3 * r], b = rot[3 * r + 1];
        rot[3 * r] = a * c + b * s;
        rot[3 * r + 1] = -a * s + b * c;
    }
}

bool IsRacing(const YEntity& e)
{
    // An entity that isn't a car counts as racing; a car does so only in race states 2 and 5. The
    // bomb bounces off a car in another state, unless it is slow enough to explode anyway.
    return !e.IsKindOf(YCar::kTypeId) || static_cast<const YCar&>(e).race.state == 2 ||
           static_cast<const YCar&>(e).race.state == 5;
}

/// The rocket's visual: rotation from the velocity times the roll.
void RocketVisual(YProjectile& p)
{
    if (!p.modelNode)
        return;
    if (p.flightState == YProjectile::kFlying) {
        float rot[9];
        // The rotation is built anew from the velocity, so the absolute rollAngle doesn't pile up
        // from frame to frame. When RotationFromVelocity refuses, the last body.rot stays, its
        // roll included.
        if (YProjectile::RotationFromVelocity(p.body.vel, rot)) {
            Roll(rot, p.rollAngle);
            for (int i = 0; i < 9; ++i)
                p.body.rot[i] = rot[i];
        }
        p.PlaceModel(p.body.rot);
    }
}

}  // namespace

// ---------------------------------------------------------------------------

YMissile::YMissile(YPhysicsHost* app, YWeaponHost* weapons) : YProjectile(app, weapons)
{
    // The shot's model is its spark streak.
    if (YEffect* e = weapons ? weapons->NewEffect(kClassStreakEffect) : nullptr) {
        auto* s = static_cast<YStreakEffect*>(e);
        s->material.Init();
        std::snprintf(s->material.textureName, sizeof s->material.textureName, "%s", "spark");
        YMatrix34 m;
        m.SetIdentity();
        // spark is set only together with a model node, so code that finds spark non-null can
        // count on the node having been made.
        if ((modelNode = weapons->NewEffectNode(s, 1.0f, m, nullptr))) {
            spark = s;
            SetStreak(s->length, s->width);
        }
    }
    if (modelNode)
        CreateVisuals(true, false, false);
}

void YMissile::SetStreak(float length, float width)
{
    if (!spark)
        return;
    spark->length = length;
    spark->width = width;
    // The box is centred on the node with the length along z, the axis that follows the velocity.
    // Length 4 and width 0.2 give (-0.1, -0.1, -2) to (0.1, 0.1, 2).
    spark->box.min[0] = spark->box.min[1] = -width * 0.5f;
    spark->box.max[0] = spark->box.max[1] = width * 0.5f;
    spark->box.min[2] = -length * 0.5f;
    spark->box.max[2] = length * 0.5f;
}

void YMissile::Update(int32_t step, int32_t first, int32_t last, int32_t mode)
{
    if (!StartFlightStep(*this, step, first, last, mode))
        return;
    body.vel[2] -= 0.04f;  // 8 units per second squared at 200 steps per second
    Advance(body);
    CollideSegment(previous.pos, body.pos);
}

void YMissile::UpdateVisual()
{
    if (flightState == kFlying) {
        // A requested length of 0 or less keeps the streak's present size; the comparison skips
        // the box update while nothing has changed.
        if (spark && (spark->length != streak[0] || spark->width != streak[1]) && streak[0] > 0.0f)
            SetStreak(streak[0], streak[1]);
        float rot[9];
        if (RotationFromVelocity(body.vel, rot))
            for (int i = 0; i < 9; ++i)
                body.rot[i] = rot[i];
        PlaceModel(body.rot);
    }
    UpdateRibbon();
}

// ---------------------------------------------------------------------------

YRocket::YRocket(YPhysicsHost* app, YWeaponHost* weapons) : YProjectile(app, weapons)
{
    LoadModel("sv_rocket", true, true, false);
}

void YRocket::Update(int32_t step, int32_t first, int32_t last, int32_t mode)
{
    if (!StartFlightStep(*this, step, first, last, mode))
        return;
    const float* g = weapons->GameValues();
    const float s = yvec3::FastLength(body.vel);
    // Scaling by 1 + a x dt / s adds a x dt to the speed and keeps the direction: at speed 50 with
    // acceleration 100, k is 0.01 and the speed becomes 50.5. The lower bound keeps the division
    // away from 0. The limit is tested before the gain, so the last gain may end slightly above
    // it.
    if (s > 1e-3f && s < g[kGpRocketMaxSpeed]) {
        const float k = g[kGpRocketAcceleration] / s * kStepTime;
        for (float& v : body.vel)
            v += v * k;
    }
    // 0.01 a step is 2 units per second squared, a quarter of the gun shot's drop.
    body.vel[2] -= 0.01f;
    Advance(body);
    CollideSegment(previous.pos, body.pos);
    rollAngle += rollRate * kStepTime;
}

void YRocket::UpdateVisual()
{
    if (!modelNode)
        return;
    RocketVisual(*this);
    UpdateRibbon();
}

// ---------------------------------------------------------------------------

YAutoRocket::YAutoRocket(YPhysicsHost* app, YWeaponHost* weapons) : YProjectile(app, weapons)
{
    LoadModel("sv_rocket", true, true, true);
}

void YAutoRocket::TargetPoint(const YEntity& t, float out[3])
{
    // A car is aimed at the middle of its body part's box: its centre of
    // mass may lie at its floor or below it.
    if (t.IsKindOf(YCar::kTypeId)) {
        // The box centre goes through the body node's local matrix into the car's space, then
        // through the car's rotation and position into the world. With both rotations identity and
        // no offset, a box from z 0 to 1.2 on a car at z 10 gives z 10.6. Without a visual, local
        // stays zero and the car's position is the target.
        const YCar& car = static_cast<const YCar&>(t);
        const YSceneNode* body = car.model.bodyNode;
        float local[3] = {0.0f, 0.0f, 0.0f};
        if (body && body->visual) {
            const YBox& b = body->visual->box;
            const float centre[3] = {(b.min[0] + b.max[0]) * 0.5f, (b.min[1] + b.max[1]) * 0.5f,
                                     (b.min[2] + b.max[2]) * 0.5f};
            body->local.TransformPoint(centre, local);
        }
        const float* R = car.state.rot;
        for (int r = 0; r < 3; ++r)
            out[r] = car.state.pos[r] + R[3 * r] * local[0] + R[3 * r + 1] * local[1] + R[3 * r + 2] * local[2];
        return;
    }
    if (t.IsKindOf(YRigidBody::kTypeId) && !t.node) {
        const float* p = static_cast<const YRigidBody&>(t).state.pos;
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
    } else if (t.node) {
        out[0] = t.node->world.m[9], out[1] = t.node->world.m[10], out[2] = t.node->world.m[11];
    } else {
        out[0] = out[1] = out[2] = 0.0f;
    }
}

void YAutoRocket::Update(int32_t step, int32_t first, int32_t last, int32_t mode)
{
    if (!StartFlightStep(*this, step, first, last, mode))
        return;
    const float* g = weapons->GameValues();
    const float s = yvec3::FastLength(body.vel);
    const float maxSpeed = g[kGpAutoRocketMaxSpeed];
    // The speed after this step, used by both branches below: it grows below the limit and is kept
    // at or above it.
    const float s2 = s < maxSpeed ? s + g[kGpAutoRocketAcceleration] * kStepTime : s;
    // The target is dropped for good, not just for this step; the rocket then flies on along its
    // velocity.
    if (target && target->IsKindOf(YCar::kTypeId) && static_cast<YCar*>(target)->rescue.outOfPlay)
        target = nullptr;
    if (target && s > 1e-3f) {
        float T[3];
        TargetPoint(*target, T);
        // The aim point trails the real one, closing a share of aim x 0.1 of the gap each step.
        // With aim 1, a gap of 10 shrinks to 9, then 8.1.
        for (int i = 0; i < 3; ++i)
            tracked[i] += (T[i] - tracked[i]) * aim * 0.1f;
        float D[3] = {tracked[0] - body.pos[0], tracked[1] - body.pos[1], tracked[2] - body.pos[2]};
        const float h2 = D[0] * D[0] + D[1] * D[1];
        const float h = h2 > 0.0f ? FastVectorLength(h2) : 0.0f;
        // Far targets are approached from above: beyond the up distance the aim point rises with
        // the horizontal distance. With a factor of 0.5 and an up distance of 20, a target 60 away
        // is aimed at 20 higher; within 20 nothing is added.
        D[2] += g[kGpAutoRocketUp] * std::max(h - g[kGpAutoRocketUpDist], 0.0f);
        const float L = yvec3::FastLength(D);
        const float u[3] = {L > 0 ? D[0] / L : 0, L > 0 ? D[1] / L : 0, L > 0 ? D[2] / L : 0};
        const float vh[3] = {body.vel[0] / s, body.vel[1] / s, body.vel[2] / s};
        // The weight grows step by step up to its cap, then is scaled by how far the speed lies
        // between base and maximum. The scaled value is stored, so it carries into the next step;
        // at or below base speed it becomes 0 and the rocket flies straight.
        turnWeight = std::min(turnWeight + g[kGpAutoRocketInertiaInc] * 0.1f, g[kGpAutoRocketInertia]);
        const float base = g[kGpAutoRocketSpeed];
        if (maxSpeed > base)
            turnWeight *= std::clamp((s2 - base) / (maxSpeed - base), 0.0f, 1.0f);
        // Blends the unit flight direction towards the unit aim direction. The blend is shorter
        // than 1 whenever the two differ, hence the division by its length before the speed s2 is
        // applied.
        float n[3] = {vh[0] + (u[0] - vh[0]) * turnWeight, vh[1] + (u[1] - vh[1]) * turnWeight,
                      vh[2] + (u[2] - vh[2]) * turnWeight};
        const float nl = yvec3::FastLength(n);
        if (nl > 0.0f)
            for (int i = 0; i < 3; ++i)
                body.vel[i] = n[i] / nl * s2;
    } else if (s > 1e-3f) {
        for (float& v : body.vel)
            v *= s2 / s;
    }
    body.vel[2] -= 0.01f;
    Advance(body);
    CollideSegment(previous.pos, body.pos);
    // CollideSegment may already have exploded the rocket, so the state is tested again. The fuse
    // fires on the first step that ends within about 3.87 units (root of 15) but farther from the
    // target than it began, that is, just past the closest approach.
    if (flightState == kFlying && target) {
        float T[3];
        TargetPoint(*target, T);
        const float a[3] = {body.pos[0] - T[0], body.pos[1] - T[1], body.pos[2] - T[2]};
        const float b[3] = {previous.pos[0] - T[0], previous.pos[1] - T[1], previous.pos[2] - T[2]};
        if (Length2(a) < kFuseDistance2 && Length2(a) > Length2(b)) {
            weapons->SpawnExplosion(WeaponKind(), body.vel, body.vel, body.pos, 0, 1.0f);
            YGameEntity* e = target->IsKindOf(YGameEntity::kTypeId) ? static_cast<YGameEntity*>(target) : nullptr;
            Explode(body.pos, e);
        }
    }
    rollAngle += rollRate * kStepTime;
}

void YAutoRocket::UpdateVisual()
{
    if (!modelNode)
        return;
    RocketVisual(*this);
    if (ribbonNode && !(ribbonNode->flags & YSceneNode::kHidden))
        UpdateRibbon();
}

// ---------------------------------------------------------------------------

YBomb::YBomb(YPhysicsHost* app, YWeaponHost* weapons) : YProjectile(app, weapons)
{
    LoadModel("sv_bomb", true, false, false);
}

void YBomb::Update(int32_t step, int32_t first, int32_t last, int32_t mode)
{
    if (!StartFlightStep(*this, step, first, last, mode))
        return;
    const float* g = weapons->GameValues();
    body.vel[2] += weapons->Gravity() * kStepLength;
    Advance(body);

    YMoverQuery q;
    q.Start(previous.pos, body.pos);
    // The best fraction starts far past the segment's end at 1, so a hit within the step is
    // nearer.
    q.bestNum = 1e11f;
    q.bestDen = 1.0f;
    weapons->CollideWithGridNodes(q);
    if (q.hit) {
        const float f = q.Fraction();
        const float I[3] = {previous.pos[0] + f * (body.pos[0] - previous.pos[0]),
                            previous.pos[1] + f * (body.pos[1] - previous.pos[1]),
                            previous.pos[2] + f * (body.pos[2] - previous.pos[2])};
        YGameEntity* O = FindOwnerGameEntity(q.hitNode);
        // Slow enough to go off where it lies: horizontal speed below about 5.8 (0.3 x 33.3 = 10)
        // and not rising at 3 or more.
        const bool resting =
            0.3f * (body.vel[0] * body.vel[0] + body.vel[1] * body.vel[1]) < 10.0f && body.vel[2] < 3.0f;
        // An owner with the bomb's own nonzero id doesn't set it off; id 0 excludes nobody.
        const bool onEntity = O && IsRacing(*O) && !(id != 0 && O->id == id);
        if (resting || onEntity) {
            weapons->SpawnExplosion(kWeaponBomb, body.vel, q.normal, I, q.material & 0x1F, 1.0f);
            Explode(I, O);
        } else {
            const float v = yvec3::FastLength(body.vel);
            float uh[3] = {};
            if (v > 0.0f)
                for (int i = 0; i < 3; ++i)
                    uh[i] = -body.vel[i] / v;
            float n[3] = {q.normal[0], q.normal[1], q.normal[2]};
            const float nl = yvec3::FastLength(n);
            if (nl > 0.0f)
                for (float& c : n)
                    c /= nl;
            const float un = uh[0] * n[0] + uh[1] * n[1] + uh[2] * n[2];
            // Mirrors the flight direction at the surface. For velocity (3, 0, -4) on a floor with
            // normal (0, 0, 1), uh is (-0.6, 0, 0.8), un is 0.8 and r is (0.6, 0, 0.8). With a
            // zero normal r is just the old direction.
            const float r[3] = {2 * un * n[0] - uh[0], 2 * un * n[1] - uh[1], 2 * un * n[2] - uh[2]};
            const float plane = nl > 0.0f ? q.planeDistance / nl : 0.0f;
            const float np = n[0] * body.pos[0] + n[1] * body.pos[1] + n[2] * body.pos[2];
            const float keep = 1.0f - g[kGpBombFriction];
            for (int i = 0; i < 3; ++i) {
                // The bomb restarts from the hit point and moves along r by the amount the step's
                // end fell short of the plane, measured along the normal. Friction takes its share
                // of the whole speed, not only of the part along the surface.
                body.pos[i] = I[i] + r[i] * (plane - np);
                body.vel[i] = r[i] * v * keep;
            }
        }
    }
    const YWeaponMission& m = weapons->Mission();
    if (m.gameMode == 5) {
        float n[3] = {m.arenaCentre[0] - body.pos[0], m.arenaCentre[1] - body.pos[1], m.arenaCentre[2] - body.pos[2]};
        const float d2 = Length2(n);
        // Compared squared, so the root is needed only outside the sphere. There d2 exceeds a
        // square, so d is above 0 and the division holds.
        if (d2 > m.arenaRadius * m.arenaRadius) {
            const float d = FastVectorLength(d2);
            for (float& c : n)
                c /= d;
            const float nv = n[0] * body.vel[0] + n[1] * body.vel[1] + n[2] * body.vel[2];
            for (int i = 0; i < 3; ++i)
                body.vel[i] -= 2.0f * nv * n[i];
        }
    }
}

void YBomb::UpdateVisual()
{
    if (!modelNode)
        return;
    if (flightState == kFlying)
        PlaceModel(body.rot, false);  // the bomb's ribbon sits at its centre
    if (ribbonNode && !(ribbonNode->flags & YSceneNode::kHidden))
        UpdateRibbon();
}
