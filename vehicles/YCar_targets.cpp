// Weapon target selection: the ranked list of cars and defences the car
// could shoot at, rebuilt each control step; a lower score is better.

#include "vehicles/YCar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YMath.h"
#include "fx/YGameParams.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCarHost.h"
#include "vehicles/YPhysicsHost.h"
#include "vehicles/YPhysicsMath.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// SelectTargets caps its search range at this, however far the view or fog settings would reach.
constexpr float kMaxTargetDistance = 400.0f;

/// Reach and aiming cone of each ammunition kind.
constexpr int32_t kDistIds[5] = {kGpGunDist, kGpRocketDist, kGpAutoRocketDist, kGpBombDist, kGpElectricDist};
// The -1 marks a kind with no cone, so it has to be tested before it is used as an index into the
// game values.
constexpr int32_t kAngleIds[5] = {kGpGunTargetAngle, kGpRocketTargetAngle, kGpAutoRocketTargetAngle, kGpBombTargetAngle,
                                  -1};

}  // namespace

// Weapons 0 and 1 share kind 0, and 3 and 4 share kind 2. An id outside 0 to 6 falls back to kind
// 0, so the result can index the five-entry tables above without a further check.
int32_t YCar::AmmoKindOf(int32_t weapon)
{
    static constexpr int32_t kKinds[7] = {0, 0, 1, 2, 2, 3, 4};
    return weapon >= 0 && weapon < 7 ? kKinds[weapon] : 0;
}

// Returns -1 for a point out of reach or outside the cone, otherwise distance times (1 - cosine),
// which favours alignment over nearness. A point 100 away and 10 degrees off scores about 1.5,
// while one 20 away and 60 degrees off scores 10 if the cone admits it.
float YCar::TargetScore(const float p[3], float maxDist) const
{
    const int32_t k = AmmoKindOf(currentWeapon);
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = p[i] - state.pos[i];
    const float dist = FastVectorLength(d);
    const YCarRules rules = carHost ? carHost->CarRules() : YCarRules{};
    const YGameParams& game = Game();
    const float reach = std::min(maxDist, rules.scaleDist[k] * game[kDistIds[k]]);
    if (dist > reach)
        return -1.0f;
    // The electric weapon needs no aiming, so the nearest target wins.
    if (currentWeapon == kWeaponElectric)
        return dist;
    // A point at the car itself has no direction.
    if (dist == 0.0f)
        return 0.0f;
    const float forward[3] = {state.rot[1], state.rot[4], state.rot[7]};
    // The fast length is a little short or long; a cosine above 1 would
    // make a target near the axis score below 0 and drop out.
    const float c = std::min(yvec3::Dot(d, forward) / dist, 1.0f);
    const float angle = kAngleIds[k] >= 0 ? game[kAngleIds[k]] : 180.0f;
    // The cosine falls as the angle grows, so a value at or above the limit's lies inside the
    // cone.
    if (c >= std::cos(angle * kPi / 180.0f))
        return dist * (1.0f - c);
    return -1.0f;
}

void YCar::SelectTargets()
{
    struct Kept {
        YEntity* entity;
        float firstSeen;
    };
    // The old times are copied out first because the rebuild below overwrites the same array.
    Kept kept[kTargets];
    const int32_t keptCount = targetCount;
    for (int32_t i = 0; i < keptCount; ++i)
        kept[i] = {targets[i].entity, targets[i].firstSeen};
    // Emptied before the host check, so that a car without a host keeps no old entity pointers.
    targetCount = 0;
    if (!carHost)
        return;
    const YCarRules rules = carHost->CarRules();
    const float now = app ? app->GameTime() : 0.0f;

    float m = rules.fog != 0.0f ? (rules.fogRange0 + 2.0f) * 0.333f : rules.alphaDistance;
    m = std::min(m * rules.viewDist, kMaxTargetDistance);

    // An entity that stays listed keeps its first time; one that was missing from the previous
    // list starts again at now.
    auto firstSeen = [&](YEntity* e) {
        for (int32_t i = 0; i < keptCount; ++i)
            if (kept[i].entity == e)
                return kept[i].firstSeen;
        return now;
    };
    // Inserted before the first larger score; the last entry drops off a full list.
    auto insert = [&](YEntity* e, float score) {
        // Equal scores are stepped over, so the entry inserted earlier stays ahead.
        int32_t at = 0;
        while (at < targetCount && !(targets[at].score > score))
            ++at;
        if (at >= kTargets)
            return;
        const int32_t last = std::min(targetCount, kTargets - 1);
        for (int32_t i = last; i > at; --i)
            targets[i] = targets[i - 1];
        targets[at] = YCarTarget{score, 0, e, firstSeen(e)};
        targetCount = std::min(targetCount + 1, kTargets);
    };

    const int32_t cars = carHost->CarCount();
    // Without guns there is no range or cone test and no defences: cars in state 2 or 5 are taken
    // in host order with fixed scores.
    if (rules.carWithGuns == 0.0f) {
        for (int32_t i = 0; i < cars && targetCount < kTargets; ++i) {
            YCar* c = carHost->CarAt(i);
            if (!c || c == this || (c->race.state != 2 && c->race.state != 5) || !(c->damage.damage < 1.0f) ||
                c->race.invisible || c->rescue.outOfPlay)
                continue;
            targets[targetCount++] =
                YCarTarget{c->driver.controlMode == kComputerDriver ? 0.5f : 1.0f, 0, c, firstSeen(c)};
        }
        return;
    }
    for (int32_t i = 0; i < cars && targetCount < kTargets; ++i) {
        YCar* c = carHost->CarAt(i);
        if (!c || c == this || !(c->damage.damage < 1.0f) || c->race.invisible || c->rescue.outOfPlay)
            continue;
        float s = TargetScore(c->state.pos, m);
        // Halving ranks computer drivers ahead of others at a like score. A refusal of -1 becomes
        // -0.5 and is still rejected below.
        if (c->driver.controlMode == kComputerDriver)
            s *= 0.5f;
        if (s >= 0.0f)
            insert(c, s);
    }
    const int32_t defences = carHost->DefenceCount();
    // Energy stations go in on the first pass and the other defences on the second, so a station
    // wins a tie.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < defences; ++i) {
            YGameEntity* d = carHost->DefenceAt(i);
            if (!d || carHost->IsEnergyStation(*d) != (pass == 0) || !(d->damage.damage < 1.0f) || !d->node)
                continue;
            const float s = TargetScore(&d->node->world.m[9], m);
            if (s >= 0.0f)
                insert(d, s);
        }
}
