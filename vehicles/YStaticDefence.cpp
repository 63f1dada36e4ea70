/*
 * Decides when a fixed emplacement may look for a car, which car it gets, how its head turns
 * there, and what a shot or damage looks and sounds like. SetTarget turns an aim vector into two
 * target angles, and Slew moves the head towards whatever angles were stored last, so the target
 * must be set first. Flames and smoke are emitters created once and then driven through their
 * rate: CreateFlame leaves it at zero, FlashFlame raises it and DecayFlame lets it fall. Cars,
 * game values, clock and effects come from the weapon host, sound from the physics host.
 */
#include "vehicles/YStaticDefence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/YSound.h"
#include "core/YMatrix34.h"
#include "fx/YGameParams.h"
#include "fx/YParticleEmitter.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCar.h"
#include "vehicles/YPhysicsHost.h"

namespace {

constexpr float kTwoPi = 2.0f * kWeaponPi;

}  // namespace

bool YTurretAim::Slew(float S, float H, float V, float angle, float tolerance, bool found)
{
    // The largest turn this step, equal to S * H / 200 degrees: S = 100 and H = 2 give 1 degree.
    const float m = S * H * kWeaponPi / 36000.0f;
    float d = targetYaw - yaw;
    if (angle == 180.0f) {
        // From yaw 170 to target -170 degrees d is -340, which becomes +20, so the head crosses
        // the rear instead of turning back through the front.
        if (d > kWeaponPi)
            d -= kTwoPi;
        if (d < -kWeaponPi)
            d += kTwoPi;
        yaw += std::clamp(d, -m, m);
        // The bound ends the loop even for an infinite yaw, which subtracting a turn would never
        // bring down.
        for (int i = 0; i < 8 && yaw > kWeaponPi; ++i)
            yaw -= kTwoPi;
        for (int i = 0; i < 8 && yaw < -kWeaponPi; ++i)
            yaw += kTwoPi;
    } else {
        const float A = angle * kWeaponPi / 180.0f;
        // No wrap here: a limited head must go back through the front, as the rear is out of its
        // range. A target beyond A leaves it resting at the limit.
        yaw = std::clamp(yaw + std::clamp(d, -m, m), -A, A);
    }
    const float mp = S * V * kWeaponPi / 36000.0f;
    pitch = std::clamp(pitch + std::clamp(targetPitch - pitch, -mp, mp), -kWeaponPi / 6.0f, kWeaponPi / 6.0f);
    const float tol = tolerance * kWeaponPi / 180.0f;
    return found && std::fabs(yaw - targetYaw) < tol && std::fabs(pitch - targetPitch) < tol;
}

void YTurretAim::SetTarget(const float D[3], const float R[9])
{
    const float a = R[0] * D[0] + R[1] * D[1] + R[2] * D[2];
    const float b = R[3] * D[0] + R[4] * D[1] + R[5] * D[2];
    const float c = R[6] * D[0] + R[7] * D[1] + R[8] * D[2];
    // Yaw is 0 along the frame's second axis and grows towards the first: a = 1, b = 0 gives 90
    // degrees. Only ratios count, so D needs no unit length.
    targetYaw = std::atan2(a, b);
    targetPitch = std::atan2(c, std::sqrt(a * a + b * b));
}

// The second modulo step keeps a negative phase in range: -5 becomes 195.
YStaticDefence::YStaticDefence(YPhysicsHost* app, YWeaponHost* weapons_, int32_t phase)
    : YGameEntity(app), weapons(weapons_), thinkPhase(((phase % 200) + 200) % 200)
{}

bool YStaticDefence::ThinkDue(int32_t step)
{
    if (active && step - lastActiveStep > kActiveSteps)
        active = 0;
    // Unsigned, so a large sum wraps without undefined behaviour; 4 and 16 divide 2^32, so the
    // rhythm survives the wrap. Phase 3 thinks at steps 1, 5, 9 while active, and at 13, 29
    // otherwise.
    const uint32_t s = static_cast<uint32_t>(thinkPhase) + static_cast<uint32_t>(step);
    return active ? (s % 4) == 0 : (s % 16) == 0;
}

YCar* YStaticDefence::ChooseTarget(const float p[3], float reach, const float* maxAbove) const
{
    YCar* best = nullptr;
    // Starts as the range limit and then holds the best distance so far, so one comparison serves
    // both tests.
    float bestD = reach * reach;
    for (int32_t i = 0, n = weapons->CarCount(); i < n; ++i) {
        YCar* c = weapons->CarAt(i);
        if (!c || c->damage.damage == 1.0f || c->invincible || (c->flags & YEntity::kDeparted) || c->rescue.outOfPlay ||
            c->race.state != 2)
            continue;
        const float* q = c->state.pos;
        // Written as a negation so that a NaN height also rejects the car.
        if (maxAbove && !(q[2] - p[2] < *maxAbove))
            continue;
        const float d = (q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) + (q[2] - p[2]) * (q[2] - p[2]);
        if (d < bestD) {
            bestD = d;
            best = c;
        }
    }
    return best;
}

const char* YStaticDefence::DisplayName() const
{
    const int32_t t = TypeId();
    return t == 14 ? "Energy Station" : t == 12 ? "Gun Turret" : "Rocket Turret";
}

void YStaticDefence::CheckRestore()
{
    // A respawn time of 0 turns restoration off. With 30, a defence last hit at time 100 comes
    // back at the first check from 130 on.
    const float respawn = weapons->Mission().launchersRespawnTime;
    if (damage.damage < 1.0f || respawn == 0.0f)
        return;
    if (weapons->GameTime() - lastHitTime < respawn)
        return;
    damage.damage = 0.0f;
    char text[64];
    std::snprintf(text, sizeof text, "%s has been restored", DisplayName());
    weapons->ShowInfo(text);
}

int32_t YStaticDefence::LauncherSoundId(int32_t type)
{
    if (type >= 1 && type <= 5)
        return 287 + type;  // explosions 288..292
    if (type >= 6 && type <= 8)
        return 287 + type;  // machine guns 293..295
    if (type >= 9 && type <= 12)
        return 299 + type;  // mine sounds 308..311
    if (type >= 13 && type <= 15)
        return 299 + type;  // rockets 312..314
    return 0;
}

void YStaticDefence::PlayFireSound(const YMatrix34& listener, float type, float volume)
{
    const int32_t t = static_cast<int32_t>(type);
    const int32_t id = LauncherSoundId(t);
    if (soundPending && id != 0 && volume > 0.0f && app && app->Sound() && node) {
        float P[3];
        listener.TransformPoint(&node->world.m[9], P);
        app->Sound()->Play3DSound(&fireSound, id, P[0], P[1], P[2], volume * app->SoundFade(), 0, 1, 0, 0);
    }
    // Cleared even when nothing could be played, so a silent shot is not heard late.
    soundPending = 0;
}

void YStaticDefence::RegisterFireSound(float type, float volume)
{
    const int32_t id = LauncherSoundId(static_cast<int32_t>(type));
    if (id != 0 && volume > 0.0f && app && app->Sound())
        app->Sound()->RegisterSoundId(id);
}

// ---------------------------------------------------------------------------
// Flames and damage smoke

namespace {

// Reads ten consecutive game values from k on; mass comes before inertia. Colours and rate are
// left alone.
void FlameKeys(YParticleEmitter& e, const float* g, int32_t k)
{
    e.shape.spreadX = e.shape.spreadY = g[k + 0];
    e.shape.baseVel[0] = e.shape.baseVel[1] = 0.0f;
    e.shape.baseVel[2] = g[k + 1];
    e.shape.speed = g[k + 2];
    YParticleParams& q = e.ownSet.params;
    q[kPartIntensity] = g[k + 3];
    q[kPartOpac] = g[k + 4];
    q[kPartOpacChange] = g[k + 5];
    q[kPartSize] = g[k + 6];
    q[kPartSizeChange] = g[k + 7];
    q[kPartMass] = g[k + 8];
    q[kPartInertia] = g[k + 9];
}

}  // namespace

YParticleEmitter* YStaticDefence::CreateFlame(int32_t firstKey, YSceneNode& parent, const YMatrix34& local)
{
    YEffect* e = weapons->NewEffect(kClassParticleEmitter);
    if (!e)
        return nullptr;
    auto* f = static_cast<YParticleEmitter*>(e);
    f->shape.kind = kPartFire;
    f->keepAlive = 1;
    f->shape.size = 0.1f;
    FlameKeys(*f, weapons->GameValues(), firstKey);
    // The emitter exists but stays idle until FlashFlame raises the rate.
    f->shape.rate = 0.0f;
    return weapons->NewEffectNode(f, 0.0f, local, &parent) ? f : nullptr;
}

void YStaticDefence::FlashFlame(YParticleEmitter* flame, int32_t firstKey)
{
    if (!flame)
        return;
    // Read again for each shot, so changed game values show at the next flash.
    FlameKeys(*flame, weapons->GameValues(), firstKey);
    // Set, not added: rapid shots restart the flash and do not build it up.
    flame->shape.rate = 10.0f;
    flame->MoveToUpdateList();
}

void YStaticDefence::DecayFlame(YParticleEmitter* flame)
{
    if (!flame)
        return;
    flame->shape.rate *= 0.9f;
    // The product alone would only creep towards 0. From 10, the cut comes at the 59th call.
    if (flame->shape.rate < 0.02f)
        flame->shape.rate = 0.0f;
}

void YStaticDefence::CreateDamageSmoke(const float point[3])
{
    if (!node)
        return;
    YEffect* e = weapons->NewEffect(kClassParticleEmitter);
    if (!e)
        return;
    const float* g = weapons->GameValues();
    auto* m = static_cast<YParticleEmitter*>(e);
    m->shape.kind = kPartSmoke;
    m->keepAlive = 1;
    m->shape.size = 0.14f;
    m->shape.spreadX = m->shape.spreadY = 0.5f;
    m->shape.speed = g[kGpCarEngineSpeedVar];
    m->shape.baseVel[0] = m->shape.baseVel[1] = 0.0f;
    m->shape.baseVel[2] = 5.0f;
    YParticleParams& q = m->ownSet.params;
    q[kPartIntensity] = 4.0f;
    q[kPartOpac] = 0.8f;
    q[kPartOpacChange] = 0.5f;
    q[kPartSize] = 2.0f;
    q[kPartSizeChange] = 2.0f;
    q[kPartInertia] = 0.0f;
    q[kPartMass] = -0.2f;
    for (int i = 0; i < 3; ++i) {
        q[kPartColorAR + i] = g[kGpCarEngineColorAR + i];
        q[kPartColorBR + i] = g[kGpCarEngineColorBR + i];
    }
    q[kPartColorAA] = q[kPartColorBA] = 1.0f;
    YMatrix34 local;
    local.SetIdentity();
    local.m[9] = point[0], local.m[10] = point[1], local.m[11] = point[2];
    // smoke is set only once its node exists, so UpdateDamageSmoke does nothing after a failed
    // creation.
    if ((smokeNode = weapons->NewEffectNode(m, 0.0f, local, node)))
        smoke = m;
}

void YStaticDefence::UpdateDamageSmoke(float d)
{
    if (!smoke)
        return;
    const float old = smoke->shape.rate;
    // At d = 1 a rate of 0 goes to 0.2, 0.38, 0.542 and on towards 2; after a repair it fades by a
    // tenth per call.
    smoke->shape.rate = d * d * 0.2f + old * 0.9f;
    if (smoke->shape.rate > old)
        smoke->MoveToUpdateList();
    YParticleParams& q = smoke->ownSet.params;
    q[kPartOpac] = d * 0.45f + 0.5f;
    q[kPartOpacChange] = (d + 1.0f) * 0.5f * 1.5f;
}
