#pragma once
// The computer driver's weapons and catch-up rules, apart from the car's
// weapon code: AiUseWeapons decides shots and switches through a small
// interface the car side implements; the bomb's reach and the catch-up
// factor are plain formulas. Weapon indices: 0 GUN, 1 LAUNCH_GUN, 2 ROCKET,
// 3 AUTO_ROCKET, 4 LAUNCH_ROCKET, 5 BOMB, 6 ELECTRIC. Main thread.

#include <cstdint>

struct YAiCarState;

namespace aiweapon {

constexpr int32_t kWeapons = 7;
constexpr int32_t kBomb = 5, kElectric = 6;
/// Ammunition kind of each weapon.
constexpr int32_t kKindOf[kWeapons] = {0, 0, 1, 2, 2, 3, 4};
/// The switching cycle: GUN, BOMB, ELECTRIC, ROCKET, AUTO_ROCKET, GUN.
constexpr int32_t kNext[kWeapons] = {5, 2, 3, 0, 2, 6, 2};
/// Switch-time weight by ammunition kind.
constexpr float kSwitchWeight[5] = {0.125f, 0.125f, 0.25f, 0.25f, 0.25f};

}  // namespace aiweapon

/// What the weapons module reads and does on the car.
class YAiWeaponCar {
public:
    virtual int32_t CurrentWeapon() = 0;
    virtual void SetCurrentWeapon(int32_t w) = 0;
    virtual int32_t Ammo(int32_t kind) = 0;
    /// The mission's maximum for the kind when 0 or more, else the car's own.
    virtual float AmmoMax(int32_t kind) = 0;
    virtual bool Invincible() = 0;
    virtual bool Airborne() = 0;
    virtual int32_t TargetCount() = 0;
    virtual float FirstTargetSeen() = 0;  ///< firstSeen of targets[0]
    virtual float RateFirstTarget() = 0;  ///< its damage once the shots in flight hit
    virtual bool CanFire(int32_t weapon) = 0;
    virtual bool BombCanReach() = 0;
    virtual bool HasClearShot() = 0;
    virtual void Fire() = 0;

protected:
    ~YAiWeaponCar() = default;
};

struct YAiWeaponParams {
    float damage = 0.0f;           ///< WEAPON_DAMAGE
    float blockTime = 0.5f;        ///< WEAPON_BLOCK_TIME
    float switchTimeFired = 0.5f;  ///< WEAPON_SWITCH_TIME_FIRED
    float switchTime = 0.2f;       ///< WEAPON_SWITCH_TIME
};

/// One step of the weapons module at raceTime; seed is the application's
/// generator (the bomb's and electric's chance draws).
void AiUseWeapons(YAiWeaponCar& car, YAiCarState& st, const YAiWeaponParams& p, float raceTime, uint32_t& seed);

/// The weapon the cycle reaches from current's successor that has
/// ammunition and a maximum above 0; -1 when it comes back to current.
int32_t AiNextWeapon(YAiWeaponCar& car, int32_t current);

struct YAiBombShot {
    float mount[3];  ///< launch point, world
    float target[3];
    float carVel[3];
    float targetVel[3];    ///< the target's velocity when it is a car, else 0
    bool targetIsDefence;  ///< a static defence: 3 units lower
    float bombSpeed;       ///< BOMB_SPEED
    float bombSpeedFromCar;
    float gravity;        ///< vertical acceleration, negative
    float angle, angle2;  ///< BOMB_ANGLE, BOMB_ANGLE2 (degrees)
};
/// Whether a bomb from the mount falls on the target (the lead found in
/// four rounds, the drop within the launch angles widened by 5 degrees).
bool AiCanBombReach(const YAiBombShot& s);

/// The catch-up factor in combat modes: points race (REQ_POINTS) or kill
/// race; best is the best of the other human cars (-1 when there is none).
float AiCatchUpFactor(bool computer, int32_t gameMode, bool pointsRace, int32_t own, int32_t best, float skill,
                      float base);
