// The stages of the car's chassis step beside the tyre forces: the wheel
// and body shake before them; after them the wheel outputs (skid, load
// factor, particle rates, force-feedback sums), the stabilizer with its
// scale walk, the touch-down times, the air and ground rotations and the
// force-feedback output.

#include "vehicles/YCar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/YMath.h"
#include "fx/YGameParams.h"
#include "fx/YParticleSystem.h"
#include "fx/YTerrainMaterials.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCarHost.h"
#include "vehicles/YCarParamIds.h"
#include "vehicles/YChassis.h"
#include "vehicles/YPhysicsConstants.h"
#include "vehicles/YPhysicsHost.h"
#include "vehicles/YPhysicsMath.h"

namespace {

constexpr float kPi = 3.14159265358979f;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

YParticleSystem* AsSystem(YEffect* e)
{
    return e && e->IsA(kClassParticleSystem) ? static_cast<YParticleSystem*>(e) : nullptr;
}

void CopyContact(const YWheelContact& c, YWheelContactCopy& out)
{
    std::memcpy(out.normal, c.normal, sizeof out.normal);
    out.value = c.value;
    out.onGround = c.contact;
    out.material = c.material;
}

}  // namespace

void YCar::SimulateChassis(int32_t)
{
    if (!carHost)
        return;
    YChassisContext c;
    c.gravity = app ? app->Physics().gravity : -9.81f;
    c.dt = app ? app->Physics().stepLength : 1.0f / 150;
    c.gameTime = app ? app->GameTime() : 0.0f;
    c.secondSmoothedSpeed = gauges.speed2;
    c.turbo = race.turbo != 0;
    ShakeWheels();
    ShakeBody();
    ::SimulateChassis(*this, mounts, wheels, drive, carParams.data(), carHost->TerrainMaterials(), c, &chassis);
    WheelOutputs();
    Stabilize();
}

void YCar::ShakeWheels()
{
    const float* p = carParams.data();
    const YTerrainMaterials& materials = carHost->TerrainMaterials();
    const float speed = gauges.speed;
    auto share = [speed](float ss) { return ss == 0.0f ? 1.0f : std::min(speed / ss, 1.0f); };
    for (YWheelState& w : wheels) {
        w.horizontalShake *= p[carp::kWheelShakeHDumping];
        w.verticalShake *= p[carp::kWheelShakeVDumping];
        if (w.contact.contact) {
            const float* mv = materials.Material(w.contact.Material()).values;
            const uint32_t r1 = (NextSeed() >> 16) & 0xFF;
            const float t = share(mv[kTerrWheelShake2HASS]);
            if (r1 <= static_cast<uint32_t>(static_cast<int32_t>(t * mv[kTerrWheelShake2HF] * 255.0f))) {
                const int32_t r2 = static_cast<int32_t>((NextSeed() >> 16) & 0x1FE) - 255;
                const float hmax = p[carp::kWheelShakeHMax];
                w.horizontalShake = Clamp(w.horizontalShake + r2 * mv[kTerrWheelShake2HA] * t / 255.0f, -hmax, hmax);
            }
            const uint32_t r3 = (NextSeed() >> 16) & 0xFF;
            const float t2 = share(mv[kTerrWheelShake2VASS]);
            if (r3 <= static_cast<uint32_t>(static_cast<int32_t>(t2 * mv[kTerrWheelShake2VF] * 255.0f))) {
                const uint32_t r4 = (NextSeed() >> 16) & 0xFF;
                w.verticalShake =
                    std::min(w.verticalShake + r4 * mv[kTerrWheelShake2VA] * t2 / 255.0f, p[carp::kWheelShakeVMax]);
            }
        }
        w.travel += p[carp::kWheelShakeVReal] * w.verticalShake;
    }
}

void YCar::ShakeBody()
{
    const float* p = carParams.data();
    float a[kWheels];
    for (int k = 0; k < kWheels; ++k)
        a[k] = std::max(wheels[k].verticalShake - p[carp::kWheelShakeBodyOff], 0.0f);
    float& b = bodyShake[0];
    b *= p[carp::kWheelShakeBodyDamp];
    const float tv = (a[0] + a[1] + a[2] + a[3]) * p[carp::kWheelShakeBodyScale];
    b = std::min(b + (tv - b) * p[carp::kWheelShakeBodyLerp], p[carp::kWheelShakeBodyMax]);
    const uint32_t j = (NextSeed() >> 18) & 0x3FF;
    b += (j * 0.001f / 1023.0f - 0.0005f) * std::min(2.0f * gauges.speed, 1.0f);
    float& x = bodyShake[1];
    x *= p[carp::kWheelShakeBodyXDamp];
    const float tx = (2.0f / 3.0f) * ((a[1] - a[0]) + (a[3] - a[2])) * p[carp::kWheelShakeBodyXScale];
    x = std::min(x + (tx - x) * p[carp::kWheelShakeBodyXLerp], p[carp::kWheelShakeBodyXMax]);
    float& y = bodyShake[2];
    y *= p[carp::kWheelShakeBodyYDamp];
    const float ty = 0.4f * ((a[0] - a[2]) + (a[1] - a[3])) * p[carp::kWheelShakeBodyYScale];
    y = std::min(y + (ty - y) * p[carp::kWheelShakeBodyYLerp], p[carp::kWheelShakeBodyYMax]);
}

void YCar::WheelOutputs()
{
    const float* p = carParams.data();
    const YTerrainMaterials& materials = carHost->TerrainMaterials();
    const float influence = Game()[kGpSoundForceInfluence];
    const bool ff = forceFeedbackOn && driver.controlMode != kComputerDriver;
    const float L = chassis.totalLoad;
    for (float& f : forceFeedback)
        f = 0.0f;
    forceFeedbackWheels = 0;
    for (int k = 0; k < kWheels; ++k) {
        YWheelState& w = wheels[k];
        YParticleSystem* sys[3] = {AsSystem(model.wheelParticles[3 * k]), AsSystem(model.wheelParticles[3 * k + 1]),
                                   AsSystem(model.wheelParticles[3 * k + 2])};
        if (!w.contact.contact) {
            if (rescue.modelVisible) {
                for (int j = 0; j < 2; ++j)
                    if (sys[j])
                        sys[j]->shape.rate *= 0.25f;
                for (YParticleSystem* s : sys)
                    if (s)
                        CopyContact(w.contact, s->wheelContact);
            }
            continue;
        }
        const float* mv = materials.Material(w.contact.Material()).values;
        if (k < 2 && ff) {
            ++forceFeedbackWheels;
            const float a = std::fabs(w.longSlip);
            const float ampSS = mv[kTerrFFPeriodicAmpSS];
            forceFeedback[0] += mv[kTerrFFPeriodicAmpMin] + (mv[kTerrFFPeriodicAmpMax] - mv[kTerrFFPeriodicAmpMin]) *
                                                                std::min(ampSS != 0.0f ? a / ampSS : 1.0f, 1.0f);
            forceFeedback[1] += mv[kTerrFFPeriodicFreqMin] +
                                (mv[kTerrFFPeriodicFreqMax] - mv[kTerrFFPeriodicFreqMin]) * std::min(0.1f * a, 1.0f);
            const float ffSS = p[carp::kFFForceSS];
            forceFeedback[2] += p[carp::kFFForce] * std::min(ffSS != 0.0f ? a / ffSS : 1.0f, 1.0f);
            forceFeedback[3] += Clamp(std::atan2(w.latSlip, a) * p[carp::kFFForceAngleScale], -1.0f, 1.0f);
        }
        const float share = L != 0.0f ? chassis.load[k] / L : 0.0f;
        w.loadFactor = 0.25f + (share - 0.25f) * influence;
        const float vs = std::sqrt(yvec3::Dot(chassis.vs[k], chassis.vs[k]));
        w.skid = Clamp((0.1f * vs - 0.5f) * share * 4.0f, 0.0f, 1.0f);
        if (!rescue.modelVisible)
            continue;
        const float wt = std::sqrt(yvec3::Dot(chassis.vt[k], chassis.vt[k]));
        auto lerp = [](float a, float b, float s) { return a + (b - a) * s; };
        if (sys[0]) {
            const float def = mv[kTerrSmokeDef], sc = mv[kTerrSmokeSpeedScale];
            const float smoke = Clamp(sc != 0.0f ? def * wt / sc : def, 0.0f, def);
            sys[0]->shape.rate =
                100.0f * (smoke + (1.0f - smoke) * lerp(0.01f * sys[0]->shape.rate - smoke, w.skid, 0.75f));
        }
        if (sys[1]) {
            const float def = mv[kTerrStoneDef], sc = mv[kTerrStoneSpeedScale];
            const float stone = Clamp(sc != 0.0f ? def * wt / sc : def, 0.0f, def);
            sys[1]->shape.rate =
                20.0f * (stone + (1.0f - stone) * lerp(0.05f * sys[1]->shape.rate - stone, w.skid, 0.75f));
        }
        const float* n = w.contact.normal;
        const float* Vs = chassis.vs[k];
        for (int j = 0; j < 2; ++j) {
            if (!sys[j])
                continue;
            const float kn = j == 0 ? 1.0f : 0.25f, kv = j == 0 ? 0.25f : 0.1f;
            float world[3];
            for (int i = 0; i < 3; ++i)
                world[i] = kn * n[i] + kv * Vs[i];
            Mul3x3Vec(derived.rotT, world, sys[j]->shape.baseVel);
        }
        for (YParticleSystem* s : sys)
            if (s)
                CopyContact(w.contact, s->wheelContact);
    }
}

void YCar::Stabilize()
{
    const float* p = carParams.data();
    const float now = app ? app->GameTime() : 0.0f;
    const float ramp = app ? app->Physics().rampStep : 0.005f;
    const float ramp2 = ramp != 0.0f ? ramp : 0.005f;
    float* R = state.rot;

    // Scale walk, on the standard library's generator.
    stabilizerDrift = stabilizerDrift - stabilizerDrift / 16 + ((std::rand() & 0xFE) - 127);
    stabilizerScale = Clamp(stabilizerScale + stabilizerDrift * 0.00001f, 0.9f, 1.2f);

    int down = 0;
    for (int k = 0; k < kWheels; ++k) {
        if (!wheels[k].contact.contact)
            continue;
        ++down;
        if (touchDownTimes[k] == 0.0f)
            touchDownTimes[k] = now;
    }
    if (down == kWheels)
        allDownTime = now;

    if (down <= 2 && drive.driftMarker) {
        const float U[3] = {R[2], R[5], R[8]};
        const float q = U[0] * U[0] + U[1] * U[1];
        float h[3] = {0.0f, 0.0f, 0.0f};
        if (q > 0.0f) {
            const float y = FastInverseSqrt(q);
            h[0] = U[0] * y;
            h[1] = U[1] * y;
        }
        const float* w = derived.omega;
        const float k = w[1] * h[0] - w[0] * h[1] + U[2] * p[carp::kMagicStabilize];
        if (stabilizer.node && !stabilizer.on) {
            stabilizer.on = 1;
            stabilizer.node->ShowSubtree(true);
        }
        stabilizer.strength = std::min(stabilizer.strength + 2.0f * ramp2, 1.0f);
        stabilizerHintTime = now;
        stabilizerUsed = 1;
        const float W = -massProps.mass * (app ? app->Physics().gravity : -9.81f);
        const float H[3] = {U[0], U[1], 0.0f};
        float axis[3];
        yvec3::Cross(U, H, axis);
        for (int i = 0; i < 3; ++i)
            torque[i] -= k * W * axis[i];
    } else if (stabilizer.node) {
        if (stabilizer.strength > 0.0f)
            stabilizer.strength -= 4.0f * ramp2;
        if (stabilizer.strength <= 0.0f && stabilizer.on) {
            stabilizer.strength = 0.0f;
            stabilizer.on = 0;
            stabilizer.node->ShowSubtree(false);
        }
    }

    const float maxSteer = p[carp::kSteerMaxFront];
    const float s = maxSteer != 0.0f ? drive.frontWheelAngle * 180.0f / (kPi * maxSteer) : 0.0f;
    bool rotated = false;
    auto yaw = [&](float angle) {
        YMatrix34 E;
        E.FromEuler(0.0f, 0.0f, angle);
        float out[9];
        Mul3x3(E.m, R, out);
        std::memcpy(R, out, sizeof out);
        rotated = true;
    };
    if (drive.airborne && drive.driftMarker) {
        const float a = s * p[carp::kMagicStabilizeRotation] * 0.3f;
        const float t = Clamp(now - drive.airborneSince - 0.1f, 0.0f, 1.0f);
        yaw(-t * a);
        rotateHintTime = now;
    }
    float avg[3] = {};
    int front = 0;
    for (int k = 0; k < 2; ++k)
        if (wheels[k].contact.contact) {
            ++front;
            for (int i = 0; i < 3; ++i)
                avg[i] += chassis.vt[k][i];
        }
    if (front > 0) {
        for (float& c : avg)
            c /= static_cast<float>(front);
        steeringFlag = std::fabs(s) > 0.25f ? 1 : 0;
        const float k = s * p[carp::kMagicGroundRotation] * 0.3f;
        const float len = FastVectorLength(avg);
        const float gs = p[carp::kMagicGroundRotationSpeed];
        const float r = std::min(gs != 0.0f ? len / gs : 1.0f, 1.0f);
        yaw(-k * r);
    }
    if (rotated) {
        // The pose changed: W follows R, L stays the state and omega follows.
        OrthonormalizeRotation(R);
        Transpose3x3(R, derived.rotT);
        float t[9];
        Mul3x3(R, massProps.invInertia, t);
        Mul3x3(t, derived.rotT, derived.worldInvInertia);
        Mul3x3Vec(derived.worldInvInertia, state.angMom, derived.omega);
    }

    // Force feedback: two front wheels give their mean.
    if (forceFeedbackWheels == 2)
        for (float& f : forceFeedback)
            f *= 0.5f;
    if (forceFeedbackOn && driver.controlMode != kComputerDriver && carHost)
        carHost->UpdateForces(*this, forceFeedback[0], forceFeedback[1], forceFeedback[2], forceFeedback[3]);
}
