// The computer driver's line of fire on the flat test arena with its wall
// across +y at y = 10: per weapon, a target behind the wall is not a clear
// shot, one in the open is, and the test never meets the shooter's own car.

#include "ai/YAiCarWeapons.h"

#include <gtest/gtest.h>

#include "fx/YGameParams.h"
#include "tests/race/WeaponKit.h"
#include "vehicles/YCar.h"

namespace {

using namespace weaponkit;

const WeaponData& Data()
{
    static const WeaponData data;
    return data;
}

void Aim(YCar& car, YCar* target)
{
    car.targetCount = target ? 1 : 0;
    car.targets[0] = YCarTarget{};
    car.targets[0].entity = target;
}

TEST(AiCarWeapons, TheLineOfFireIsBlockedByTheWallAndFreeInTheOpen)
{
    Arena arena(Data());
    ASSERT_TRUE(arena.loaded);
    arena.Game()[kGpBombSpeed] = 30.0f;
    YCar* me = arena.AddCar(0.0f, 0.0f);
    YCar* behindWall = arena.AddCar(0.0f, 40.0f);
    YCar* inTheOpen = arena.AddCar(-40.0f, -5.0f);
    ASSERT_TRUE(me && behindWall && inTheOpen);
    for (int i = 0; i < 20; ++i)
        arena.Step();
    struct Case {
        int32_t weapon;
        bool blockedByWall;
    };
    // Gun, rocket, homing rocket and bomb test their paths; the electric
    // weapon (6) fires without a test.
    const Case cases[] = {{0, true}, {2, true}, {3, true}, {5, true}, {6, false}};
    for (const Case& k : cases) {
        me->currentWeapon = k.weapon;
        Aim(*me, behindWall);
        EXPECT_EQ(AiHasClearShot(*me), !k.blockedByWall) << "weapon " << k.weapon;
        Aim(*me, inTheOpen);
        EXPECT_TRUE(AiHasClearShot(*me)) << "weapon " << k.weapon;
    }
    Aim(*me, nullptr);
    EXPECT_FALSE(AiHasClearShot(*me));
    YAiCarWeapons side(*me);
    EXPECT_EQ(side.TargetCount(), 0);
    me->weaponHost = nullptr;
    Aim(*me, inTheOpen);
    EXPECT_FALSE(AiHasClearShot(*me));
}

}  // namespace
