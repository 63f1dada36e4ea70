#pragma once
// The car side of the computer driver's weapons: YAiWeaponCar over a car's
// weapon record and its race's weapon services, and the line-of-fire and
// bomb-reach tests toward the car's first target. Main thread.

#include "ai/YAiWeapons.h"

class YCar;

class YAiCarWeapons : public YAiWeaponCar {
public:
    explicit YAiCarWeapons(YCar& car) : car(car) {}

    int32_t CurrentWeapon() override;
    void SetCurrentWeapon(int32_t w) override;
    int32_t Ammo(int32_t kind) override;
    float AmmoMax(int32_t kind) override;
    bool Invincible() override;
    bool Airborne() override;
    int32_t TargetCount() override;
    float FirstTargetSeen() override;
    float RateFirstTarget() override;
    bool CanFire(int32_t weapon) override;
    bool BombCanReach() override;
    bool HasClearShot() override;
    void Fire() override;

private:
    YCar& car;
};

/// Whether the line of fire of the current weapon to the first target is
/// free of level geometry (the car's own node skipped): the gun and the
/// rocket from their muzzle to 12 units short of the target, the homing
/// rocket along its rising path, the bomb over its arc; other weapons pass.
/// False without a target or weapon services.
bool AiHasClearShot(YCar& car);
/// AiCanBombReach toward the first target from the current side's rocket mount.
bool AiCarBombCanReach(YCar& car);
