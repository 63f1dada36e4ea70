#include "vehicles/YStaticDefence.h"

#include "audio/YSound.h"
#include "core/YMatrix34.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCar.h"
#include "vehicles/YPhysicsHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kTwoPi = 2.0f * kWeaponPi;

}  // namespace

bool YTurretAim::Slew(float S, float H, float V, float angle, float tolerance, bool found)
{
    const float m = S * H * kWeaponPi / 36000.0f;
    float d = targetYaw - yaw;
    if (angle == 180.0f) {
        if (d > kWeaponPi)
            d -= kTwoPi;
        if (d < -kWeaponPi)
            d += kTwoPi;
        yaw += std::clamp(d, -m, m);
        for (int i = 0; i < 8 && yaw > kWeaponPi; ++i)
            yaw -= kTwoPi;
        for (int i = 0; i < 8 && yaw < -kWeaponPi; ++i)
            yaw += kTwoPi;
    } else {
        const float A = angle * kWeaponPi / 180.0f;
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
    targetYaw = std::atan2(a, b);
    targetPitch = std::atan2(c, std::sqrt(a * a + b * b));
}

YStaticDefence::YStaticDefence(YPhysicsHost* app, YWeaponHost* weapons_, int32_t phase)
    : YGameEntity(app), weapons(weapons_), thinkPhase(((phase % 200) + 200) % 200)
{
}

bool YStaticDefence::ThinkDue(int32_t step)
{
    if (active && step - lastActiveStep > kActiveSteps)
        active = 0;
    const uint32_t s = static_cast<uint32_t>(thinkPhase) + static_cast<uint32_t>(step);
    return active ? (s % 4) == 0 : (s % 16) == 0;
}

YCar* YStaticDefence::ChooseTarget(const float p[3], float reach, const float* maxAbove) const
{
    YCar* best = nullptr;
    float bestD = reach * reach;
    for (int32_t i = 0, n = weapons->CarCount(); i < n; ++i) {
        YCar* c = weapons->CarAt(i);
        if (!c || c->damage.damage == 1.0f || c->invincible || (c->flags & YEntity::kDeparted) ||
            c->rescue.outOfPlay || c->race.state != 2)
            continue;
        const float* q = c->state.pos;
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
    soundPending = 0;
}

void YStaticDefence::RegisterFireSound(float type, float volume)
{
    const int32_t id = LauncherSoundId(static_cast<int32_t>(type));
    if (id != 0 && volume > 0.0f && app && app->Sound())
        app->Sound()->RegisterSoundId(id);
}
