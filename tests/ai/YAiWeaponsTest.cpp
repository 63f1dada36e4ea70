// The computer driver's weapons: the 0.2 s wait on a new target, a failed
// line of fire blocking the weapon, the switching cycle; the bomb's reach;
// the catch-up factor's table.
#include "ai/YAiWeapons.h"

#include <gtest/gtest.h>

#include "ai/YAiCarModules.h"

namespace {

class FakeCar : public YAiWeaponCar {
public:
    int32_t CurrentWeapon() override { return weapon; }
    void SetCurrentWeapon(int32_t w) override { weapon = w; }
    int32_t Ammo(int32_t kind) override { return ammo[kind]; }
    float AmmoMax(int32_t kind) override { return max[kind]; }
    bool Invincible() override { return invincible; }
    bool Airborne() override { return false; }
    int32_t TargetCount() override { return targets; }
    float FirstTargetSeen() override { return seen; }
    float RateFirstTarget() override { return 0.0f; }
    bool CanFire(int32_t) override { return true; }
    bool BombCanReach() override { return true; }
    bool HasClearShot() override { return clear; }
    void Fire() override { ++shots; }

    int32_t weapon = 0;
    int32_t ammo[5] = {10, 0, 0, 0, 0};
    float max[5] = {10, 10, 10, 10, 10};
    bool invincible = false, clear = true;
    int32_t targets = 1;
    float seen = 0.0f;
    int shots = 0;
};

TEST(YAiWeapons, ANewTargetWaitsAFifthOfASecond)
{
    FakeCar car;
    YAiCarState st;
    uint32_t seed = 1;
    car.seen = 10.0f;
    // The target was first seen at 10.0, so this call comes 0.19 s later and holds fire, while the
    // next comes 0.21 s later and shoots. Both share one state and one seed, as successive steps
    // of a race would.
    AiUseWeapons(car, st, {}, 10.19f, seed);
    EXPECT_EQ(car.shots, 0);
    AiUseWeapons(car, st, {}, 10.21f, seed);
    EXPECT_EQ(car.shots, 1);
    EXPECT_EQ(st.weaponFired, 1);
    EXPECT_EQ(st.lastWeaponSwitch, 10.21f);
}

TEST(YAiWeapons, NoLineOfFireBlocksTheWeapon)
{
    FakeCar car;
    YAiCarState st;
    uint32_t seed = 1;
    car.clear = false;
    YAiWeaponParams p;
    p.blockTime = 0.5f;
    st.lastWeaponSwitch = 5.0f;
    AiUseWeapons(car, st, p, 5.1f, seed);
    EXPECT_EQ(car.shots, 0);
    // The block runs from the failed attempt: 5.1 + 0.5 = 5.6. So a clear shot at 5.5 is still
    // refused and the one at 5.7 goes off.
    EXPECT_FLOAT_EQ(st.weaponBlockedUntil[0], 5.6f);
    car.clear = true;
    AiUseWeapons(car, st, p, 5.5f, seed);
    EXPECT_EQ(car.shots, 0);  // still blocked
    AiUseWeapons(car, st, p, 5.7f, seed);
    EXPECT_EQ(car.shots, 1);
}

TEST(YAiWeapons, TheSwitchCycleSkipsWeaponsWithoutAmmunition)
{
    FakeCar car;
    // GUN -> BOMB -> ELECTRIC -> ROCKET -> AUTO_ROCKET -> GUN
    car.ammo[4] = 2;  // electric
    car.ammo[2] = 1;  // auto rocket
    // Weapon numbers are not ammunition kinds: the electric is weapon 6 but counts ammo[4], the
    // auto rocket is weapon 3 but counts ammo[2]. From 0 the empty bomb is passed over, from 6 the
    // empty rocket.
    EXPECT_EQ(AiNextWeapon(car, 0), 6);
    EXPECT_EQ(AiNextWeapon(car, 6), 3);
    EXPECT_EQ(AiNextWeapon(car, 3), 0);
    car.max[4] = 0.0f;  // the mission allows no electric
    EXPECT_EQ(AiNextWeapon(car, 0), 3);
    FakeCar bare;
    bare.ammo[0] = 0;
    EXPECT_EQ(AiNextWeapon(bare, 0), -1);
    // With no targets the module still switches once its time is up.
    YAiCarState st;
    uint32_t seed = 1;
    car.targets = 0;
    AiUseWeapons(car, st, {}, 1.0f, seed);
    EXPECT_EQ(car.weapon, 3);
    EXPECT_EQ(st.lastWeaponSwitch, 1.0f);
}

TEST(YAiWeapons, BombReachesATargetInsideItsDropAngles)
{
    YAiBombShot s{};
    s.mount[2] = 1.0f;
    s.target[1] = 20.0f;
    s.bombSpeed = 20.0f;
    s.bombSpeedFromCar = 0.0f;
    s.gravity = -9.81f;
    s.angle = 10.0f;
    s.angle2 = 10.0f;
    // t = 1 s: the drop h is 4.9, tan(-5) * 20 <= 4.9 <= tan(25) * 20 = 9.3.
    EXPECT_TRUE(AiCanBombReach(s));
    // At bomb speed 20 the flight takes 200 / 20 = 10 s, and tan(25) * 200 is about 93, so the
    // drop of 490 falls outside the angles.
    s.target[1] = 200.0f;  // t = 10 s: h = 490, far above tan(25) * 200
    EXPECT_FALSE(AiCanBombReach(s));
    // Without speed there is no flight time to compute, and the answer must be a plain no.
    s.bombSpeed = 0.0f;
    EXPECT_FALSE(AiCanBombReach(s));
}

TEST(YAiWeapons, CatchUpFactorByTheTable)
{
    struct Case {
        const char* what;
        int32_t mode;
        bool points;
        int32_t own, best;
        float skill, want;
    };
    const float base = 0.1f;
    // For a car that is ahead, the factor climbs from base at best / own = skill towards 1 at a
    // ratio of 1: 0.75 lies halfway between 0.5 and 1, giving 0.1 + 0.9 * 0.5 = 0.55. In a points
    // race the difference best - own counts instead, -1 - 1000 = -1001.
    const Case cases[] = {
        {"lap race", 1, false, 3, 1, 0.5f, 1.0f},
        {"kill race, no kills of its own", 3, false, 0, 2, 0.5f, 1.0f},
        {"humans without a kill", 3, false, 2, 0, 0.5f, base},
        {"skill below 0.01", 3, false, 2, 1, 0.005f, base},
        {"behind a human", 3, false, 1, 2, 0.5f, 1.0f},
        {"ahead, best / own = skill", 5, false, 4, 2, 0.5f, base},
        {"ahead, best / own = 0.75", 5, false, 4, 3, 0.5f, base + 0.9f * 0.5f},
        {"points race, none yet", 3, true, 0, 100, 0.5f, 1.0f},
        {"points race, no human", 3, true, 1000, -1, 0.5f, 0.5f + (-1001) * 0.00005f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AiCatchUpFactor(true, c.mode, c.points, c.own, c.best, c.skill, base), c.want, 1e-5f) << c.what;
    // With the first argument false the factor is 1, though these counts and this skill give base
    // in the table above.
    EXPECT_EQ(AiCatchUpFactor(false, 3, false, 4, 2, 0.5f, base), 1.0f);
}

}  // namespace
