#pragma once
// YProjectilePools: the race's pooled projectiles, 200 of each kind
// (missiles, rockets, homing rockets, bombs), made once per race and
// reused. A kind's free list holds the idle projectiles; when it is empty
// the one launched or exploded longest ago is taken over in flight. The
// race world's retire pass gives an idle projectile back (Release); a
// projectile is on its free list at most once. Main thread only.

#include <cstdint>
#include <vector>

class YEntity;
class YPhysicsHost;
class YProjectile;
class YRaceWorld;
class YWeaponHost;

class YProjectilePools {
public:
    static constexpr int32_t kPerKind = 200;
    static constexpr int32_t kKinds = 4;

    /// kPerKind projectiles of every kind added to the world, each on its
    /// free list and marked to leave the active lists; perKind < 0 takes
    /// kPerKind.
    void Create(YRaceWorld& world, YPhysicsHost* app, YWeaponHost* weapons, int32_t perKind = -1);
    /// The free list's head, else the projectile of the kind (type kind +
    /// 7) among objects with the earliest state time not later than now
    /// (the later of equal ones), else null.
    YProjectile* Acquire(int32_t kind, const std::vector<YEntity*>& objects, float now);
    /// Back on the free list of its kind (once).
    void Release(YProjectile* p);
    /// Every free list emptied (the projectiles stay the world's).
    void Clear();
    int32_t FreeCount(int32_t kind) const;

    YProjectile* freeLists[kKinds] = {};
};
