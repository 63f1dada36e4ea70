/*
 * Decides step by step whether a computer driver shoots or changes weapon, and computes a bomb's
 * reach and the catch-up factor. A shot with the current weapon is tried first; a switch through
 * AiNextWeapon is considered only when none was fired. What must last between steps sits in the
 * car state and the random seed, both updated in place.
 */
#include "ai/YAiWeapons.h"

#include <cmath>

#include "ai/YAiCarModules.h"
#include "ai/YAiMath.h"

using namespace aiweapon;

int32_t AiNextWeapon(YAiWeaponCar& car, int32_t current)
{
    if (current < 0 || current >= kWeapons)
        return -1;
    // The guard is needed because weapons 1 and 4 lead into the cycle but are not on it: starting
    // from 1, the walk would circle 2, 3, 0, 5, 6 without meeting 1 again.
    for (int32_t w = kNext[current], guard = 0; w != current && guard < kWeapons; w = kNext[w], ++guard) {
        const int32_t kind = kKindOf[w];
        if (car.Ammo(kind) > 0 && car.AmmoMax(kind) > 0.0f)
            return w;
    }
    return -1;
}

void AiUseWeapons(YAiWeaponCar& car, YAiCarState& st, const YAiWeaponParams& p, float raceTime, uint32_t& seed)
{
    if (car.Invincible() || raceTime - car.FirstTargetSeen() < 0.2f)
        return;
    const int32_t current = car.CurrentWeapon();
    if (current < 0 || current >= kWeapons)
        return;
    // A draw succeeds when the masked bits are all 0: four bits give 1 in 16 for the bomb, six
    // give 1 in 64 for the electric weapon. Each draw advances the shared seed.
    auto draw = [&seed](uint32_t mask) {
        seed = seed * 214013u + 2531011u;
        return (seed & mask) == 0;
    };
    if (car.TargetCount() > 0 && !car.Airborne() && raceTime > st.weaponBlockedUntil[current]) {
        bool chance = true;
        if (current == kBomb)
            chance = car.BombCanReach() || draw(0xF0000u);
        else if (current == kElectric)
            chance = draw(0x3F0000u);
        if (chance && car.RateFirstTarget() <= p.damage + 1.0f && car.CanFire(current)) {
            if (car.HasClearShot()) {
                car.Fire();
                st.weaponFired = 1;
                st.lastWeaponSwitch = raceTime;
                return;
            }
            // Only the weapon without a clear shot is blocked, and control goes on to the switch
            // below.
            st.weaponBlockedUntil[current] = raceTime + p.blockTime;
        }
    }
    const int32_t kind = kKindOf[current];
    const float T = st.weaponFired == 1 && car.Ammo(kind) > 0 ? p.switchTimeFired : p.switchTime;
    const float wt = kSwitchWeight[kind];
    if (st.lastWeaponSwitch > raceTime)
        st.lastWeaponSwitch = 0.0f;
    // A lower catch-up factor shortens the wait: with weight 0.25 and T 0.5, factor 1 waits 0.5 s
    // and factor 0 waits 0.125 s.
    if (((1.0f - wt) * st.catchUpFactor + wt) * T < raceTime - st.lastWeaponSwitch) {
        const int32_t next = AiNextWeapon(car, current);
        if (next >= 0) {
            car.SetCurrentWeapon(next);
            st.lastWeaponSwitch = raceTime;
            st.weaponFired = 0;
        }
    }
}

bool AiCanBombReach(const YAiBombShot& s)
{
    if (!(s.bombSpeed > 0.0f))
        return false;
    const float inverse = 1.0f / s.bombSpeed;
    float V[3], D[3];
    for (int i = 0; i < 3; ++i) {
        V[i] = -s.bombSpeedFromCar * s.carVel[i] + s.targetVel[i];
        D[i] = s.target[i] - s.mount[i];
    }
    auto len = [](const float v[3]) { return AiSqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
    float t = len(D) * inverse, dist = len(D);
    // Flight time and lead depend on each other, so each round recomputes the distance from the
    // previous time.
    for (int k = 0; k < 4; ++k) {
        float P[3];
        for (int i = 0; i < 3; ++i)
            P[i] = s.target[i] + V[i] * t * 1.33f - s.mount[i];
        dist = len(P);
        t = dist * inverse;
    }
    float h = -0.5f * s.gravity * t * t;
    if (s.targetIsDefence)
        h -= 3.0f;
    const float deg = 3.14159265f / 180.0f;
    return std::tan((s.angle - s.angle2 - 5.0f) * deg) * dist <= h &&
           h <= std::tan((s.angle + s.angle2 + 5.0f) * deg) * dist;
}

float AiCatchUpFactor(bool computer, int32_t gameMode, bool pointsRace, int32_t own, int32_t best, float skill,
                      float base)
{
    if (!computer || (gameMode != 3 && gameMode != 5))
        return 1.0f;
    auto clamp01 = [](float x) { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x; };
    if (pointsRace) {
        if (own == 0)
            return 1.0f;
        return clamp01(float(best - own) * 0.00005f + skill);
    }
    if (own == 0)
        return 1.0f;
    if ((best == 0) || skill < 0.01f)
        return base;
    if (best < 1 || own <= best)
        return 1.0f;
    // With best 3, own 4, skill 0.5 and base 0.2, f is 0.5 and the result 0.6. Skill 1 would
    // divide by zero, so it takes f = 0.
    const float f = skill < 1.0f ? clamp01((float(best) / float(own) - skill) / (1.0f - skill)) : 0.0f;
    return base + (1.0f - base) * f;
}
