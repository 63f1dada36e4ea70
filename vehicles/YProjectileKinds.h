#pragma once
// The four projectile kinds: the gun shot YMissile (weapons 0 and 1), the
// rocket YRocket (2), the homing rocket YAutoRocket (3 and 4) and the bomb
// YBomb (5). Each adds its model, its motion per step (velocity x 0.005 per
// step) and its visual; the rest is YProjectile's. A kind whose model
// cannot be loaded flies, collides and explodes without visuals.
// Main thread only.

#include "vehicles/YProjectile.h"

class YMissile : public YProjectile {
public:
    static constexpr int32_t kTypeId = 7;
    YMissile(YPhysicsHost* app, YWeaponHost* weapons);
    bool IsKindOf(int32_t type) const override { return type == kTypeId || YProjectile::IsKindOf(type); }
    int32_t TypeId() const override { return kTypeId; }
    int32_t WeaponKind() const override { return turret ? kWeaponLaunchGun : kWeaponGun; }
    void Update(int32_t step, int32_t first, int32_t last, int32_t mode) override;
    void UpdateVisual() override;
    size_t SizeOf() const override { return sizeof(YMissile); }
    /// The streak's length and width (its box follows).
    void SetStreak(float length, float width);

    int32_t turret = 0;
    YStreakEffect* spark = nullptr;  ///< the visual of the model node
};

class YRocket : public YProjectile {
public:
    static constexpr int32_t kTypeId = 8;
    YRocket(YPhysicsHost* app, YWeaponHost* weapons);
    bool IsKindOf(int32_t type) const override { return type == kTypeId || YProjectile::IsKindOf(type); }
    int32_t TypeId() const override { return kTypeId; }
    int32_t WeaponKind() const override { return kWeaponRocket; }
    void Update(int32_t step, int32_t first, int32_t last, int32_t mode) override;
    void UpdateVisual() override;
    size_t SizeOf() const override { return sizeof(YRocket); }
};

class YAutoRocket : public YProjectile {
public:
    static constexpr int32_t kTypeId = 9;
    /// Squared distance of the proximity fuse.
    static constexpr float kFuseDistance2 = 15.0f;
    YAutoRocket(YPhysicsHost* app, YWeaponHost* weapons);
    bool IsKindOf(int32_t type) const override { return type == kTypeId || YProjectile::IsKindOf(type); }
    int32_t TypeId() const override { return kTypeId; }
    int32_t WeaponKind() const override { return turret ? kWeaponLaunchRocket : kWeaponAutoRocket; }
    void Update(int32_t step, int32_t first, int32_t last, int32_t mode) override;
    void UpdateVisual() override;
    size_t SizeOf() const override { return sizeof(YAutoRocket); }

    /// The point aimed shots and the rocket go for: the middle of a car's
    /// body part, a loose body's position, else the target's node position.
    static void TargetPoint(const YEntity& target, float out[3]);

    YEntity* target = nullptr;
    float tracked[3] = {};
    float turnWeight = 0.0f;
    int32_t turret = 0;
    float aim = 0.0f;
};

class YBomb : public YProjectile {
public:
    static constexpr int32_t kTypeId = 10;
    YBomb(YPhysicsHost* app, YWeaponHost* weapons);
    bool IsKindOf(int32_t type) const override { return type == kTypeId || YProjectile::IsKindOf(type); }
    int32_t TypeId() const override { return kTypeId; }
    int32_t WeaponKind() const override { return kWeaponBomb; }
    void Update(int32_t step, int32_t first, int32_t last, int32_t mode) override;
    void UpdateVisual() override;
    size_t SizeOf() const override { return sizeof(YBomb); }
};
