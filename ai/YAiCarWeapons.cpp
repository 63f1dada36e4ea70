/*
 * Answers the weapon logic's questions about one car and tests whether a shot at its first target
 * can get there. Most of YAiCarWeapons forwards to the car's weapon record, while BombCanReach and
 * HasClearShot hand over to the two free functions at the end. Those read the target through
 * FirstTarget, place the launch point with Mount and trace straight segments through the level
 * with SegmentHits. Both give up early without a weapon host or a target, and the helpers below
 * rely on that check having been made.
 */
#include "ai/YAiCarWeapons.h"

#include <cmath>

#include "core/YVec3.h"
#include "fx/YGameParams.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "vehicles/YCar.h"
#include "vehicles/YStaticDefence.h"
#include "vehicles/YWeaponHost.h"

namespace {

// The first target's node position, its velocity when it is a car and
// whether it is a static defence; false without one.
struct AimedTarget {
    float pos[3] = {};
    float vel[3] = {};
    bool defence = false;
};

// The velocity stays zero for anything but a car, so other targets are aimed at as if they stood
// still. A target without a node has no position and counts as none.
bool FirstTarget(const YCar& car, AimedTarget& t)
{
    YEntity* e = car.Target();
    if (!e || !e->node)
        return false;
    const float* p = e->node->WorldPosition();
    for (int k = 0; k < 3; ++k)
        t.pos[k] = p[k];
    if (e->IsKindOf(YCar::kTypeId)) {
        const YCar* c = static_cast<const YCar*>(e);
        for (int k = 0; k < 3; ++k)
            t.vel[k] = c->state.vel[k];
    }
    t.defence = e->IsKindOf(YStaticDefence::kTypeId);
    return true;
}

// A launch point of the car in world space.
void Mount(const YCar& car, int32_t point, float out[3])
{
    // rot is stored by rows, so each world coordinate is the car's position plus one row times the
    // mount's offset in the body frame.
    const float* R = car.state.rot;
    const float* m = car.launchPoints[point];
    for (int r = 0; r < 3; ++r)
        out[r] = car.state.pos[r] + R[3 * r] * m[0] + R[3 * r + 1] * m[1] + R[3 * r + 2] * m[2];
}

// Needs a weapon host, which is dereferenced unchecked. The car's own node is skipped because the
// segments start at or inside the car.
bool SegmentHits(YCar& car, const float a[3], const float b[3])
{
    YMoverQuery q;
    q.Start(a, b);
    q.skip = car.node;
    car.weaponHost->CollideWithGridNodes(q);
    return q.hit != 0;
}

// The bomb's lead from `from`: four rounds of P = T + V t 1.33; answers
// the last P - from in e and the flight time.
float BombLead(const float* g, const YCar& car, const AimedTarget& t, const float from[3], float e[3])
{
    // A bomb speed of zero gives a time of zero, and so the target's present place, instead of a
    // division by zero.
    const float inverse = g[kGpBombSpeed] != 0.0f ? 1.0f / g[kGpBombSpeed] : 0.0f;
    float V[3];
    // The car's own motion is taken off the target's by the share that the bomb inherits.
    for (int k = 0; k < 3; ++k)
        V[k] = -g[kGpBombSpeedFromCar] * car.state.vel[k] + t.vel[k];
    const float d0[3] = {t.pos[0] - from[0], t.pos[1] - from[1], t.pos[2] - from[2]};
    float time = yvec3::Length(d0) * inverse;
    for (int round = 0; round < 4; ++round) {
        for (int k = 0; k < 3; ++k)
            e[k] = t.pos[k] + V[k] * time * 1.33f - from[k];
        time = yvec3::Length(e) * inverse;
    }
    return time;
}

}  // namespace

int32_t YAiCarWeapons::CurrentWeapon() { return car.currentWeapon; }
void YAiCarWeapons::SetCurrentWeapon(int32_t w) { car.currentWeapon = w; }
// A kind outside the ammo table answers zero here and in AmmoMax, so callers may ask without
// checking the range.
int32_t YAiCarWeapons::Ammo(int32_t kind) { return kind >= 0 && kind < kAmmoKinds ? car.ammo[kind].count : 0; }
float YAiCarWeapons::AmmoMax(int32_t kind) { return kind >= 0 && kind < kAmmoKinds ? car.AmmoLimit(kind) : 0.0f; }
bool YAiCarWeapons::Invincible() { return car.invincible != 0; }
bool YAiCarWeapons::Airborne() { return car.drive.airborne != 0; }
int32_t YAiCarWeapons::TargetCount() { return car.targetCount; }
float YAiCarWeapons::FirstTargetSeen() { return car.targets[0].firstSeen; }
float YAiCarWeapons::RateFirstTarget()
{
    YEntity* e = car.targets[0].entity;
    // The type test has to come before the cast, and an empty slot or another kind of entity rates
    // zero.
    return e && e->IsKindOf(YGameEntity::kTypeId) ? car.RateTarget(static_cast<YGameEntity*>(e)) : 0.0f;
}
bool YAiCarWeapons::CanFire(int32_t weapon) { return car.CanFire(weapon) != 0; }
bool YAiCarWeapons::BombCanReach() { return AiCarBombCanReach(car); }
bool YAiCarWeapons::HasClearShot() { return AiHasClearShot(car); }
void YAiCarWeapons::Fire()
{
    const uint8_t fire = 1;
    car.FireCurrentWeapon(&fire);
}

bool AiCarBombCanReach(YCar& car)
{
    AimedTarget t;
    if (!car.weaponHost || !FirstTarget(car, t))
        return false;
    const float* g = car.weaponHost->GameValues();
    YAiBombShot s;
    // The alternate flag picks the side, so the reach is worked out from the same rocket mount
    // that AiHasClearShot uses for weapon 2.
    Mount(car, car.alternate ? kLaunchRightRocket : kLaunchLeftRocket, s.mount);
    for (int k = 0; k < 3; ++k) {
        s.target[k] = t.pos[k];
        s.carVel[k] = car.state.vel[k];
        s.targetVel[k] = t.vel[k];
    }
    s.targetIsDefence = t.defence;
    s.bombSpeed = g[kGpBombSpeed];
    s.bombSpeedFromCar = g[kGpBombSpeedFromCar];
    s.gravity = car.weaponHost->Gravity();
    s.angle = g[kGpBombAngle];
    s.angle2 = g[kGpBombAngle2];
    return AiCanBombReach(s);
}

bool AiHasClearShot(YCar& car)
{
    AimedTarget t;
    if (!car.weaponHost || !FirstTarget(car, t))
        return false;
    const float* X = car.state.pos;
    const float D[3] = {t.pos[0] - X[0], t.pos[1] - X[1], t.pos[2] - X[2]};
    // The added 0.01 keeps the division below from zero when the car and the target share a
    // position.
    const float d = yvec3::Length(D) + 0.01f;
    // The target's node is not skipped by the query, so the segment ends 12 units before it. At a
    // distance of 60 the factor is 48 / 60 = 0.8.
    const float shortBy = (d - 12.0f) / d;
    const float ahead[3] = {X[0] + D[0] * shortBy, X[1] + D[1] * shortBy, X[2] + D[2] * shortBy};
    const int32_t weapon = car.currentWeapon;
    if (weapon == 0 || weapon == 2) {
        float muzzle[3];
        const int32_t side = car.alternate ? 1 : 0;
        // Adding the side relies on each right mount's index directly following the left one's.
        Mount(car, (weapon == 0 ? kLaunchLeftGun : kLaunchLeftRocket) + side, muzzle);
        return !SegmentHits(car, muzzle, ahead);
    }
    const float* g = car.weaponHost->GameValues();
    if (weapon == 3) {
        const float hd = std::sqrt(D[0] * D[0] + D[1] * D[1]);
        // The climb grows with horizontal distance beyond a threshold. With an up factor of 0.5
        // and a threshold of 20, a target 60 away gives 0.8 * 0.5 * 40 = 16, and the segment, cut
        // at 70 percent of the way, ends 11.2 above a level line.
        const float rise = 0.8f * g[kGpAutoRocketUp] * std::fmax(hd - g[kGpAutoRocketUpDist], 0.0f);
        const float end[3] = {X[0] + 0.7f * D[0], X[1] + 0.7f * D[1], X[2] + 0.7f * (D[2] + rise)};
        return !SegmentHits(car, X, end);
    }
    if (weapon == 5) {
        float E[3];
        const float time = BombLead(g, car, t, X, E);
        // A downward gravity is negative, which makes h positive: -10 over a flight of 2 s gives
        // 20, so the apex lies 10 above the middle of the lead. A static defence takes 3 off h and
        // thus 1.5 off the apex.
        float h = -0.5f * car.weaponHost->Gravity() * time * time;
        if (t.defence)
            h -= 3.0f;
        const float apex[3] = {X[0] + E[0] * 0.5f, X[1] + E[1] * 0.5f, X[2] + E[2] * 0.5f + h * 0.5f};
        if (SegmentHits(car, X, apex))
            return false;
        const float fall[3] = {apex[0] + D[0] * shortBy, apex[1] + D[1] * shortBy, apex[2] + D[2] * shortBy};
        return !SegmentHits(car, apex, fall);
    }
    return true;
}
