// The car's visual pose (slot 27): the car node, the body with its tilt
// and shake, the wheels with travel, camber, steering, spin, shake and
// damage, the suspension parts, light beams and glows, the dominant
// material and the body dust, and the emitters and effect nodes that hang
// on the car. It changes no physical state.

#include "vehicles/YCar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YMath.h"
#include "core/YVec3.h"
#include "fx/YGameParams.h"
#include "fx/YParticleSystem.h"
#include "fx/YTerrainMaterials.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCarHost.h"
#include "vehicles/YCarParamIds.h"
#include "vehicles/YChassis.h"
#include "vehicles/YPhysicsHost.h"
#include "vehicles/YPhysicsMath.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

YMatrix34 Euler(float a, float b, float c)
{
    YMatrix34 m;
    m.FromEuler(a, b, c);
    return m;
}

// Optional parts may be null and are skipped. local is in the car's frame and the node gets its
// product with the car's matrix, so M has to be built before the first call.
void Place(YSceneNode* n, const YMatrix34& car, const YMatrix34& local)
{
    if (!n)
        return;
    YMatrix34 w;
    YMatrix34::Multiply(w, car, local);
    n->SetTransform(w);
}

YParticleSystem* AsSystem(YEffect* e)
{
    return e && e->IsA(kClassParticleSystem) ? static_cast<YParticleSystem*>(e) : nullptr;
}

/// Unit quaternion blend halfway (q1 sign-aligned to q0).
void HalfwayRotation(const float a[9], const float b[9], float out[9])
{
    float q0[4], q1[4];
    MatrixToQuaternion(a, q0);
    MatrixToQuaternion(b, q1);
    float dot = q0[0] * q1[0] + q0[1] * q1[1] + q0[2] * q1[2] + q0[3] * q1[3];
    // Both signs of a quaternion mean the same rotation. Flipping q1 picks the shorter way and
    // keeps dot at zero or above, so th never passes 90 degrees.
    if (dot < 0.0f) {
        for (float& c : q1)
            c = -c;
        dot = -dot;
    }
    float q[4];
    if (1.0f - dot < 0.01f) {
        for (int i = 0; i < 4; ++i)
            q[i] = 0.5f * q0[i] + 0.5f * q1[i];
    } else {
        const float th = std::acos(std::min(dot, 1.0f));
        // Halfway, both weights are equal. At th = 60 degrees k is 0.5 / 0.866 = 0.577, and the
        // sum's length of 1.732 comes back to 1. The branch above avoids dividing by a sine close
        // to zero.
        const float k = std::sin(0.5f * th) / std::sin(th);
        for (int i = 0; i < 4; ++i)
            q[i] = k * (q0[i] + q1[i]);
    }
    const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (float& c : q)
        c /= n;
    QuaternionToRotation(q, out);
}

}  // namespace

const YGameParams& YCar::Game() const
{
    static const YGameParams kDefaults;
    const YGameParams* g = carHost ? carHost->GameParams() : nullptr;
    return g ? *g : kDefaults;
}

uint32_t YCar::NextSeed()
{
    uint32_t* seed = carHost ? carHost->RandomSeed() : nullptr;
    uint32_t& s = seed ? *seed : ownSeed;
    // A linear congruential step that wraps at 32 bits. Its low bits repeat with short periods, so
    // callers shift down to higher ones.
    s = s * 214013u + 2531011u;
    return s;
}

void YCar::UpdateWheelSurfaces()
{
    // -1 stands for a wheel without contact; otherwise the low five bits are kept, so a byte of 37
    // gives material 5.
    for (int k = 0; k < kWheels; ++k)
        wheelMaterials[k] = wheels[k].contact.contact ? wheels[k].contact.material & 0x1F : -1;
}

void YCar::UpdateNodeTransform()
{
    // The steps build on each other: 4 fills wheelDisplacement for 6, and 7 fills wheelMaterials
    // and dominantMaterial for 8. Without a node none of this is updated, the wheel matrices and
    // the contact time included.
    if (!node)
        return;
    const float* p = carParams.data();
    const YGameParams& game = Game();
    const float now = app ? app->GameTime() : 0.0f;

    // 1. The car node.
    YMatrix34 M;
    M.SetTransposed(state.rot, state.pos);
    node->SetTransform(M);

    // 2. Body tilt and shake.
    if (model.bodyNode) {
        const float* A = follower.acceleration;
        const float tLR = Clamp(yvec3::Dot(&M.m[0], A) * p[carp::kTilt], -p[carp::kTiltMax] * kDegToRad,
                                p[carp::kTiltMax] * kDegToRad);
        const float tFB = Clamp(yvec3::Dot(&M.m[3], A) * p[carp::kTiltFb], -p[carp::kTiltFbMax] * kDegToRad,
                                p[carp::kTiltFbMax] * kDegToRad);
        // Each call closes a share of the gap, so the tilt depends on the number of calls. With a
        // share of 0.1 and a target of 0.2 it goes 0, 0.02, 0.038.
        tiltAngles[0] += (tLR - tiltAngles[0]) * p[carp::kTiltI];
        tiltAngles[1] += (tFB - tiltAngles[1]) * p[carp::kTiltFbI];
        YMatrix34 T = Euler(tiltAngles[1], -tiltAngles[0], 0.0f);
        // Copied before the rows change, since the third row is rebuilt below and the lift at the
        // end still needs the direction without shake.
        const float d[3] = {T.m[6], T.m[7], T.m[8]};
        const float f = carHost ? carHost->OutsideCamera(*this) : 1.0f;
        for (int i = 0; i < 3; ++i) {
            T.m[i] += d[i] * f * bodyShake[1];
            T.m[3 + i] += d[i] * f * bodyShake[2];
        }
        yvec3::FastNormalize(&T.m[0]);
        yvec3::FastNormalize(&T.m[3]);
        yvec3::Cross(&T.m[0], &T.m[3], &T.m[6]);
        YMatrix34 body;
        YMatrix34::Multiply(body, T, model.bodyMatrix);
        for (int i = 0; i < 3; ++i)
            body.m[9 + i] += d[i] * f * bodyShake[0] + massCentreOffset[i];
        // This matrix leaves out M: the body, wheels and suspension are set in the car's frame,
        // while the parts that go through Place get world matrices.
        model.bodyNode->SetTransform(body);
    }

    // 3. Steering frames: the chassis's own, so the wheels point where the
    // tyre forces act.
    YMatrix34 steer[2];
    SteeringFrame(drive.frontWheelAngle, steer[0]);
    SteeringFrame(drive.backWheelAngle, steer[1]);

    // 4. Wheels.
    static constexpr float kPhase[kWheels] = {1.05f, 0.95f, 0.97f, 1.0f};
    const float clock = app ? app->AppClock() : 0.0f;
    const YTerrainMaterials* materials = carHost ? &carHost->TerrainMaterials() : nullptr;
    for (int k = 0; k < kWheels; ++k) {
        const int axle = k / 2;
        YWheelState& w = wheels[k];
        YMatrix34 m;
        std::memcpy(m.m, mounts[k].restMatrix, sizeof m.m);
        // Only the drawn travel is capped; w.travel keeps its value. Adding axle picks the front
        // or back parameter, so the two ids of a pair have to be adjacent, front first.
        const float xv = std::min(w.travel, p[carp::kDispWheelUpMoveVisFront + axle]);
        const float ref = p[carp::kWheelRotRefFront + axle];
        const float down = p[carp::kDispWheelDownFront + axle];
        if (xv < ref && ref != down) {
            // The camber grows with the droop below ref: ref 0, down -0.1 and xv -0.05 give half
            // of kWheelRot. Even wheels get the opposite sign, so the two sides mirror each other.
            // The test on ref != down keeps the division defined.
            float angle = (ref - xv) / (ref - down) * p[carp::kWheelRot] * kDegToRad;
            if ((k & 1) == 0)
                angle = -angle;
            YMatrix34::Multiply(m, m, Euler(0.0f, angle, 0.0f));
        }
        YMatrix34::Multiply(m, m, steer[axle]);
        // Spin is multiplied in last, so the wheel turns about an axle that is already cambered
        // and steered.
        YMatrix34::Multiply(m, m, Euler(w.spinAngle, 0.0f, 0.0f));
        float shake = 0.0f;
        if (w.contact.contact && game[kGpWheelShakeAmp] != 0.0f && materials) {
            const float dmg = damage.damage;
            const float ss = game[kGpWheelShakeSs];
            // Damage blends between two levels: 0.2 and 1 at a damage of 0.5 give 0.6. Material
            // and speed scale this further; speed counts in full once speed2 reaches ss, or at
            // once if ss is not positive.
            shake = (game[kGpWheelShakeDamage0] + (game[kGpWheelShakeDamage1] - game[kGpWheelShakeDamage0]) * dmg) *
                    materials->Material(w.contact.Material()).values[kTerrWheelShake] *
                    std::min(ss > 0.0f ? gauges.speed2 / ss : 1.0f, 1.0f) *
                    std::cos(game[kGpWheelShakeFreq] * kPhase[k] * clock) * game[kGpWheelShakeAmp];
        }
        m.m[10] += w.horizontalShake;
        m.m[11] += shake + w.verticalShake + xv;
        // Kept before the damage matrix D goes in, so wheels[k].matrix is free of it, while the
        // node and wheelDisplacement include it.
        std::memcpy(w.matrix, m.m, sizeof w.matrix);
        YMatrix34 D = Euler(0.0f, 0.0f, damage.damage * p[carp::kWheelDamageAngleFront + axle] * kPi / 4.0f);
        D.m[11] = damage.damage * p[carp::kWheelDamageOffFront + axle];
        YMatrix34 final;
        YMatrix34::Multiply(final, m, D);
        wheelDisplacement[k] = final.m[11] - mounts[k].restMatrix[11];
        if (wheelNodes[k])
            wheelNodes[k]->SetTransform(final);
    }

    // 5. Light beams and glows.
    for (int s = 0; s < 2; ++s) {
        Place(model.lightBeamNodes[s], M, model.lightBeamMatrices[s]);
        Place(model.glowNodes[s], M, model.glowMatrices[s]);
    }

    // 6. Suspension parts.
    for (int k = 0; k < kWheels; ++k) {
        YSceneNode* part = model.suspensionNodes[k];
        if (!part)
            continue;
        const float t = wheelDisplacement[k];
        const float s = t * model.suspensionFactors[2 * k];
        const float h = model.referenceHeights[k / 2];
        const float f2 = model.suspensionFactors[2 * k + 1];
        // t is the wheel's vertical displacement, shake and damage included, and its sign flips
        // between the sides. With t = 0.1, a first factor of 0.5, h = 1 and f2 = 1, even k gives
        // -0.05 and odd k gives 0.15.
        const float shear = (k & 1) == 0 ? (s * h - t) * f2 : (s * h + t) * f2;
        YMatrix34 L;
        const float rows[12] = {1,
                                0,
                                shear,
                                0,
                                1,
                                0,
                                0,
                                0,
                                1 - s,
                                model.suspensionRest[k][0],
                                model.suspensionRest[k][1],
                                model.suspensionRest[k][2] + t};
        std::memcpy(L.m, rows, sizeof rows);
        part->SetTransform(L);
    }

    // 7. Dominant material and the wheels' contact materials.
    int count[YTerrainMaterials::kCount] = {};
    int best = -1;
    UpdateWheelSurfaces();
    for (const int mat : wheelMaterials)
        if (mat >= 0 && mat < YTerrainMaterials::kCount)
            ++count[mat];
    for (int k = 0; k < kWheels; ++k) {
        const int mat = wheelMaterials[k];
        // The strict comparison keeps the earlier wheel's material on a tie: 5, 3, 3, 5 gives 5.
        if (mat >= 0 && mat < YTerrainMaterials::kCount && (best < 0 || count[mat] > count[best]))
            best = mat;
    }
    // With no wheel in contact both values stay as they were, which lets the dust below run on for
    // 0.1 s.
    if (best >= 0) {
        lastGroundContactTime = now;
        dominantMaterial = best;
        for (YEffect* e : model.dust)
            if (YParticleSystem* d = AsSystem(e)) {
                d->wheelContact.onGround = 0;
                d->wheelContact.material = static_cast<uint8_t>(best);
            }
    }

    // 8. Body dust.
    const float since = now - lastGroundContactTime;
    if (since < 0.1f && materials) {
        const float* mv = materials->Material(dominantMaterial).values;
        const float ss = mv[kTerrDustAmountSS];
        const float amount =
            100.0f * std::min(ss > 0.0f ? gauges.speed / ss : 1.0f, 1.0f) * mv[kTerrDustAmount] * (1.0f - since);
        const float* v = state.vel;
        const float speed = std::sqrt(yvec3::Dot(v, v));
        float vd[3] = {};
        if (speed > 0.0f) {
            // The dust takes the car's direction at a limited speed: at 30, with a factor of 0.5
            // and a limit of 10, s is a third.
            const float s = std::min(speed * mv[kTerrDustSpeedFromCar], mv[kTerrDustSpeedFromCarMax]) / speed;
            for (int i = 0; i < 3; ++i)
                vd[i] = v[i] * s;
        }
        static constexpr int kChoice[5][2] = {{0, 2}, {1, 3}, {0, 1}, {2, 3}, {2, 3}};
        const float def = mv[kTerrDustSpeedDef];
        for (int e = 0; e < 5; ++e) {
            YParticleSystem* d = AsSystem(model.dust[e]);
            // Drawn before the null test, so this loop uses five values whichever emitters exist
            // and the seed's sequence stays the same.
            const uint32_t seed = NextSeed();
            if (!d)
                continue;
            int mat = wheelMaterials[(seed >> 20) & 1 ? kChoice[e][0] : kChoice[e][1]];
            if (mat < 0)
                mat = dominantMaterial;
            d->wheelContact.material = static_cast<uint8_t>(mat);
            d->shape.baseVel[0] = d->shape.baseVel[1] = 0.0f;
            d->shape.baseVel[2] = def;
            if ((e == 0 || e == 1 || e == 3) && model.dustNodes[e]) {
                YMatrix34 inv;
                YMatrix34::Inverse3x3(inv, model.dustNodes[e]->world);
                float local[3];
                for (int i = 0; i < 3; ++i)
                    local[i] = vd[0] * inv.m[i] + vd[1] * inv.m[3 + i] + vd[2] * inv.m[6 + i];
                for (int i = 0; i < 3; ++i)
                    d->shape.baseVel[i] += local[i];
            }
        }
        float carV[3];
        for (int i = 0; i < 3; ++i)
            carV[i] = state.rot[i] * v[0] + state.rot[3 + i] * v[1] + state.rot[6 + i] * v[2];
        // a and b are the car's sideways and forward speeds, reversed. Driving straight ahead at
        // 10 with def at 2, sum is 14: emitters 0 and 1 get 2/14 each, emitter 3 gets 12/14 and
        // emitter 2 is off. W and amount then scale these shares.
        const float a = -carV[0], b = -carV[1];
        const float sum = 2.0f * def + std::fabs(a) + std::fabs(b);
        const float kk = sum != 0.0f ? 1.0f / sum : 0.0f;
        auto W = [&](int i, int j) {
            return (wheels[i].contact.contact ? 0.5f : 0.0f) + (wheels[j].contact.contact ? 0.5f : 0.0f);
        };
        bool on[5] = {a - def<0.0f, a + def> 0.0f, b + def > 0.0f, b - def < 0.0f, b - def < 0.0f};
        float target[5] = {W(0, 2) * (def - a) * kk * amount, W(1, 3) * (a + def) * kk * amount,
                           W(0, 1) * (b + def) * kk * amount, W(2, 3) * (def - b) * kk * amount, 0.0f};
        target[4] = target[3] * mv[kTerrDustBackAmount];
        // An active rate moves a fifth of the way to its target on each call: from 0 toward 50 it
        // goes 10, 18.
        for (int e = 0; e < 5; ++e)
            if (YParticleSystem* d = AsSystem(model.dust[e]))
                d->shape.rate = on[e] ? (d->shape.rate - target[e]) * 0.8f + target[e] : d->shape.rate * 0.8f;
    } else {
        for (YEffect* e : model.dust)
            if (YParticleSystem* d = AsSystem(e))
                d->shape.rate *= 0.8f;
    }
    for (int e = 0; e < 5; ++e) {
        YParticleSystem* d = AsSystem(model.dust[e]);
        if (!d || !model.dustNodes[e])
            continue;
        // The cut at 0.3 ends the slow decay. From rest the first step is a fifth of the target,
        // so a target of 1 gives 0.2 and is cleared again.
        if (d->shape.rate > 0.3f) {
            Place(model.dustNodes[e], M, model.dustRest[e]);
            d->SetTransform(model.dustNodes[e]->world);
        } else {
            d->shape.rate = 0.0f;
        }
    }

    // 9. Engine smoke.
    if (YParticleSystem* e = AsSystem(model.engine)) {
        if (e->shape.rate > 0.003f && model.engineNode) {
            Place(model.engineNode, M, model.engineMatrix);
            e->SetTransform(model.engineNode->world);
        } else {
            e->shape.rate = 0.0f;
        }
    }

    // 10. The stabilizer: halfway between the car's and an upright frame.
    if (YSceneNode* s = stabilizer.node) {
        if (stabilizer.strength > 0.003f && !race.invisible) {
            s->ShowSubtree(true);
            float f[3] = {state.rot[1], state.rot[4], 0.0f};
            // A car pointing straight up or down has no level heading to normalise, so world y
            // serves instead.
            if (f[0] * f[0] + f[1] * f[1] < 1e-6f) {
                f[0] = 0.0f;
                f[1] = 1.0f;
            }
            NormalizeVector(f);
            // Columns: right, forward, up.
            const float upright[9] = {f[1], f[0], 0.0f, -f[0], f[1], 0.0f, 0.0f, 0.0f, 1.0f};
            float half[9];
            HalfwayRotation(state.rot, upright, half);
            YMatrix34 m;
            m.SetTransposed(half, state.pos);
            m.Scale3x3(stabilizerScale);
            s->SetTransform(m);
        } else {
            s->ShowSubtree(false);
        }
    }

    // 11. Gun fire and bullets.
    for (int side = 0; side < 2; ++side) {
        YSceneNode* nodes[2] = {model.gunFireNodes[side], model.bulletNodes[side]};
        YEffect* effects[2] = {model.gunFire[side], model.bullets[side]};
        for (int j = 0; j < 2; ++j) {
            YParticleSystem* e = AsSystem(effects[j]);
            if (!nodes[j] || !e)
                continue;
            // UpdateEffects lowers these rates on each update. The emitter follows the gun until
            // its rate is down to 0.003 and is then set to zero; the node is not hidden here.
            if (e->shape.rate > 0.003f) {
                Place(nodes[j], M, model.gunMatrices[side]);
                nodes[j]->ShowSubtree(true);
            } else {
                e->shape.rate = 0.0f;
            }
        }
    }

    // 12. Ribbon trails: their nodes follow the car while airborne.
    const float ribbon = drive.airborne ? std::min((now - drive.airborneSince) * 0.2f, 0.4f) : 0.0f;
    for (int side = 0; side < 2; ++side) {
        YSceneNode* n = model.trailNodes[side];
        if (!n)
            continue;
        if (ribbon > 0.003f) {
            Place(n, M, model.trailMatrices[side]);
            n->ShowSubtree(true);
        } else {
            n->ShowSubtree(false);
        }
    }

    // 13. Exhaust pipes and the wheel particle nodes.
    for (int i = 0; i < 4; ++i)
        Place(model.exhaustNodes[i], M, model.exhaustMatrices[i]);
    // Wheel k has nodes 3k to 3k + 2, which share one matrix: wheel 2 has 6, 7 and 8.
    // ReleaseEffects counts on the same total of 12.
    for (int k = 0; k < kWheels; ++k)
        for (int j = 0; j < 3; ++j)
            Place(model.wheelParticleNodes[3 * k + j], M, model.wheelVisuals[k]);
}
