// The car's effects update (slot 32), once per car update after the body's
// node is synchronised: wheel spin, the electric beam with its force and
// damage, turbo time and exhaust fire, the invisibility fade, the end of
// protection and the decay of the fire emitters.

#include "vehicles/YCar.h"

#include <algorithm>
#include <cmath>

#include "core/YMath.h"
#include "core/YVec3.h"
#include "fx/YElectricBeam.h"
#include "fx/YGameParams.h"
#include "fx/YParticleSystem.h"
#include "scene/YNodePool.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCarEvents.h"
#include "vehicles/YCarHost.h"
#include "vehicles/YCarParamIds.h"
#include "vehicles/YPhysicsConstants.h"
#include "vehicles/YPhysicsHost.h"
#include "vehicles/YPhysicsMath.h"

namespace {

constexpr float kTwoPi = 6.28318530717959f;
// Taken off beamTimeLeft on each update in place of dt, so a beam given a time of 1 runs for about
// 200 updates whatever the step length.
constexpr float kBeamRampStep = 0.005f;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

YParticleSystem* AsSystem(YEffect* e)
{
    return e && e->IsA(kClassParticleSystem) ? static_cast<YParticleSystem*>(e) : nullptr;
}

}  // namespace

// The order of the sections matters: section 3 sets the exhaust rates and section 6 takes a tenth
// off them in the same call, so a full needle gives 10 and leaves 9. The rates left in gun fire
// and bullets are read by UpdateNodeTransform, which clears them once they are down to 0.003.
void YCar::UpdateEffects()
{
    const float* p = carParams.data();
    const YGameParams& game = Game();
    const YCarRules rules = carHost ? carHost->CarRules() : YCarRules{};
    const float now = app ? app->GameTime() : 0.0f;
    const float dt = app ? app->Physics().stepLength : 1.0f / 200;

    // 1. Wheel spin, at most WHEEL_ROTATION_MAX turns per second.
    const float W = game[kGpWheelRotationMax];
    // The clamp limits the drawn angle; spinRate itself is left alone. With W at 5, a rate of 8
    // and a step of 0.005, spinAngle drops by about 0.157 radians.
    for (YWheelState& w : wheels)
        w.spinAngle -= kTwoPi * Clamp(w.spinRate, -W, W) * dt;

    // 2. The electric beam.
    YCarStabilizer& st = stabilizer;
    if (st.beamTimeLeft > 0.0f && st.beamTarget) {
        YEntity* target = st.beamTarget;
        // Lowered before the tests below, so the update that takes the time under zero already
        // ends the beam and applies no force or damage.
        st.beamTimeLeft -= kBeamRampStep;
        // The target's node, else its body; a target with neither is at
        // distance 0, which ends the beam.
        const float* tp = target->node          ? &target->node->world.m[9]
                          : target->IsKindOf(2) ? static_cast<YRigidBody*>(target)->state.pos
                                                : state.pos;
        float d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = tp[i] - state.pos[i];
        const float dist = FastVectorLength(d);
        // The zero distance test also protects the division by dist further down. The rules' scale
        // changes the reach: a scale of 2 with a limit of 30 allows a beam of 60.
        bool end = st.beamTimeLeft < 0.0f || dist == 0.0f || dist > rules.scaleElectricDist * game[kGpElectricDistMax];
        auto* ge = target->IsKindOf(1) ? static_cast<YGameEntity*>(target) : nullptr;
        if (ge && ge->damage.damage == 1.0f)
            end = true;
        // A car can be held by the beam only in race state 2 or 5 and while it is not invisible.
        if (target->IsKindOf(kTypeId)) {
            const YCar* c = static_cast<const YCar*>(target);
            if ((c->race.state != 2 && c->race.state != 5) || c->race.invisible)
                end = true;
        }
        if (end) {
            st.beamTimeLeft = 0.0f;
            if (st.beamNode)
                st.beamNode->ShowSubtree(false);
            st.beamTarget = nullptr;
        } else {
            float u[3];
            for (int i = 0; i < 3; ++i)
                u[i] = d[i] / dist;
            if (st.beam && st.beam->IsA(kClassElectricBeam)) {
                auto* beam = static_cast<YElectricBeam*>(st.beam);
                beam->a.length = dist;
                beam->a.width = std::min(dist * 0.1f, 3.0f);
                beam->box.max[2] = dist;
            }
            if (st.beamNode) {
                st.beamNode->radius = dist + 2.0f;
                YMatrix34 m;
                // x is level and at right angles to u, since u[1] * u[0] - u[0] * u[1] is 0, and y
                // completes the frame. u becomes the third row, so the beam runs along its local
                // z, which is why box.max[2] is set to dist.
                float x[3] = {u[1], -u[0], 0.0f};
                NormalizeVector(x);
                float y[3];
                yvec3::Cross(x, u, y);
                NormalizeVector(y);
                const float rows[12] = {x[0], x[1], x[2], y[0],         y[1],         y[2],
                                        u[0], u[1], u[2], state.pos[0], state.pos[1], state.pos[2]};
                std::copy(rows, rows + 12, m.m);
                st.beamNode->SetTransform(m);
                // The inner control points, an eighth in from each end and
                // raised by a tenth of the length, in the beam's frame.
                if (st.beam && st.beam->IsA(kClassElectricBeam)) {
                    auto* beam = static_cast<YElectricBeam*>(st.beam);
                    YMatrix34 inv;
                    YMatrix34::Inverse(inv, m);
                    for (int c = 1; c <= 2; ++c) {
                        // Weights 7 and 1 put point 1 near the car, 1 and 7 put point 2 near the
                        // target. On a level beam of length 16 they lie 2 and 14 along it, each
                        // raised by 1.6 in world z before the change of frame.
                        const float wa = c == 1 ? 7.0f : 1.0f, wb = 8.0f - wa;
                        float w[3];
                        for (int i = 0; i < 3; ++i)
                            w[i] = (wa * state.pos[i] + wb * tp[i]) / 8.0f;
                        w[2] += dist * 0.1f;
                        inv.TransformPoint(w, beam->control[c]);
                    }
                }
            }
            if (target->IsKindOf(2)) {
                auto* body = static_cast<YRigidBody*>(target);
                float r[6];
                for (float& v : r) {
                    const uint32_t s = NextSeed();
                    // The mask keeps even values from 0 to 510, so 0 gives -1 and 510 gives 1.
                    // Each component costs one draw, so adding or dropping one changes what later
                    // users of the seed get.
                    v = (static_cast<float>((s >> 20) & 0x1FE) - 255.0f) / 255.0f;
                }
                const float F = rules.scaleElectricForce * game[kGpElectricForceAmount] * 20000.0f;
                const float f[3] = {r[2] * F, r[1] * F, r[0] * F};
                const float t[3] = {r[5] * F, r[4] * F, r[3] * F};
                for (int i = 0; i < 3; ++i) {
                    body->force[i] += f[i];
                    body->torque[i] += t[i];
                }
                body->Wake(1);
            }
            if (ge) {
                const float before = ge->damage.damage;
                const bool destroyed =
                    ge->AddDamage(game[kGpElectricDamageAmount] * rules.scaleElectricDamage * 0.003f);
                // Measured from the damage before and after, not from the amount asked for, so the
                // totals count what the target recorded.
                const float dealt = ge->damage.damage - before;
                damageDealt += dealt;
                lastDamageDealtTime = now;
                // RewardHit runs whenever there is a host, even for a hit that destroys nothing.
                // When it returns true the kill is not counted here; otherwise carsDestroyed grows
                // if the destroyed target is a car.
                if (!(carHost && carHost->RewardHit(*this, *ge, dealt, destroyed)) && destroyed &&
                    ge->IsKindOf(kTypeId))
                    ++carsDestroyed;
                if (ge->IsKindOf(kTypeId))
                    if (YCarEvents* e = carHost ? carHost->CarEvents() : nullptr)
                        e->OnCarDamaged(static_cast<YCar*>(ge)->raceIndex, raceIndex, ge->damage.damage - before);
                if (ge->node)
                    ge->node->SetSwitchValue(ge->damage.damage * 100.0f);
            }
            drive.electricFiring = 1;
        }
    }

    // 3. Turbo time and exhaust fire.
    if (race.turbo && rescue.modelVisible) {
        const float steps = app && app->Physics().stepsPerSecond ? app->Physics().stepsPerSecond : 200.0f;
        // turboTimeLeft is a share that loses 1 / span per update. With a scale of 1, 200 steps
        // per second and a turbo time of 5, span is 1000, so a full 1 lasts 1000 updates. A span
        // of zero or less leaves it unchanged.
        const float span = rules.scaleTurboTime * steps * p[carp::kTurboTime];
        if (span > 0.0f)
            race.turboTimeLeft = std::max(0.0f, race.turboTimeLeft - 1.0f / span);
        const float minR = p[carp::kEngineMinRph], maxR = p[carp::kEngineMaxRph];
        float a = (gauges.smoothedNeedle - minR) / (maxR - minR);
        // Equal engine limits divide by zero; the finite test turns that into 0 before it can
        // reach the emitters.
        a = std::isfinite(a) ? Clamp(a, 0.0f, 1.0f) : 0.0f;
        // In the air the fire holds for 0.05 s and is gone by 0.55 s; at 0.3 s the clamp gives 0.5
        // and a is halved.
        if (drive.airborne)
            a *= 1.0f - Clamp(2.0f * (now - drive.airborneSince) - 0.1f, 0.0f, 1.0f);
        for (int i = 0; i < 4; ++i) {
            YParticleSystem* e = AsSystem(model.exhausts[i]);
            if (!e)
                continue;
            e->shape.rate = 10.0f * a;
            e->shape.spreadX = e->shape.spreadY = game[kGpPipeFireEmitSize];
            e->shape.speed = game[kGpPipeFireVar];
            float v[3] = {state.vel[0], state.vel[1], state.vel[2]};
            // baseVel is in the pipe's frame, so the world velocity is rotated through the inverse
            // of the pipe's node. Without a node the world values are used as they are.
            if (model.exhaustNodes[i]) {
                YMatrix34 inv;
                YMatrix34::Inverse3x3(inv, model.exhaustNodes[i]->world);
                float local[3];
                for (int k = 0; k < 3; ++k)
                    local[k] = v[0] * inv.m[k] + v[1] * inv.m[3 + k] + v[2] * inv.m[6 + k];
                std::copy(local, local + 3, v);
            }
            e->shape.baseVel[0] = v[0];
            e->shape.baseVel[1] = v[1];
            e->shape.baseVel[2] = game[kGpPipeFireEmitSpeed] + v[2];
        }
    }

    // 4. Invisibility: fade out, hold, fade back.
    if (race.invisible && node) {
        const float t = now - race.invisibilityStart;
        const float T = p[carp::kInvTime];
        if (t < T) {
            // The ramps meet the hold level: 1 - 1.7 * 0.5 is 0.15, and on the way back 0.15 +
            // 0.85 is 1.
            node->SetOpacity(t < 0.5f ? 1.0f - 1.7f * t : 0.15f);
        } else if (t - T < 0.5f) {
            node->SetOpacity(0.15f + 1.7f * (t - T));
        } else {
            race.invisible = 0;
            race.invisibilityStart = 0.0f;
            // The beams, glows and trails come back only if the car's own node is not hidden.
            const bool shown = (node->flags & YSceneNode::kHidden) == 0;
            for (int s = 0; s < 2; ++s)
                for (YSceneNode* n : {model.lightBeamNodes[s], model.glowNodes[s], model.trailNodes[s]})
                    if (n)
                        n->ShowSubtree(shown);
            node->SetOpacity(1.0f);
        }
    }

    // 5. Protection ends.
    if (race.protection && race.protectionEnd < now)
        race.protection = 0;

    // 6. Decay of the fire emitters (the weapons set them on each shot).
    for (YEffect* e : model.exhausts)
        if (YParticleSystem* s = AsSystem(e))
            s->shape.rate *= 0.9f;
    // Bullets die away faster than gun fire: after ten updates about 0.11 of their rate is left,
    // against 0.35.
    for (int side = 0; side < 2; ++side) {
        if (YParticleSystem* s = AsSystem(model.gunFire[side]))
            s->shape.rate *= 0.9f;
        if (YParticleSystem* s = AsSystem(model.bullets[side]))
            s->shape.rate *= 0.8f;
    }
}

void YCar::ReleaseEffects()
{
    // With a host the node goes through the host, else back to its pool. The effect pointer is
    // only cleared, never freed here. Both end up null, so a second release does nothing.
    auto release = [this](YSceneNode*& n, YEffect** effect) {
        if (n) {
            if (carHost) {
                carHost->RemoveFromLevel(*n);
            } else if (YNodePool* pool = n->Pool()) {
                pool->Free(n);  // the node releases its visual
            }
        }
        n = nullptr;
        if (effect)
            *effect = nullptr;
    };
    for (int i = 0; i < 4; ++i)
        release(model.exhaustNodes[i], &model.exhausts[i]);
    for (int s = 0; s < 2; ++s) {
        release(model.gunFireNodes[s], &model.gunFire[s]);
        release(model.bulletNodes[s], &model.bullets[s]);
        release(model.trailNodes[s], &model.trails[s]);
    }
    release(stabilizer.beamNode, &stabilizer.beam);
    release(model.flashNode, &model.flash);
    release(stabilizer.node, nullptr);
    for (YEffect*& b : stabilizer.beams)
        b = nullptr;
    release(model.engineNode, &model.engine);
    for (int i = 0; i < 5; ++i)
        release(model.dustNodes[i], &model.dust[i]);
    for (int i = 0; i < 12; ++i)
        release(model.wheelParticleNodes[i], &model.wheelParticles[i]);
}
