// The car's armament and launch on the flat test arena.

#include <cmath>

#include <gtest/gtest.h>

#include "fx/YGameParams.h"
#include "fx/YParticleEmitter.h"
#include "race/YMissionDesc.h"
#include "race/YMissionParams.h"
#include "tests/race/WeaponKit.h"
#include "vehicles/YCarParamIds.h"
#include "vehicles/YProjectileKinds.h"

namespace {

using namespace weaponkit;

// The data is built on the first call and then shared by every arena in this test program, so
// tests must not rely on changing it.
const WeaponData& Data()
{
    static const WeaponData data;
    return data;
}

/// Weapon services whose hint gate is always open and that keep the hints.
class Hints : public YWeaponWorld {
public:
    using YWeaponWorld::YWeaponWorld;
    bool TutorHintDue(const YCar&, int32_t) override { return true; }
    // The text is copied into a string, so the test can compare it after the call without
    // depending on the caller's buffer.
    void ShowTutorHint(const YCar&, int32_t, const char* text) override { hints.emplace_back(text); }
    std::vector<std::string> hints;
};

// Gives each test a fresh arena with one car. The tests set parameters, mission limits, game time
// or targets directly, then call the car's weapon methods and look at the ammunition, forces or
// projectiles that result.
struct CarArena : ::testing::Test {
    Arena arena{Data()};
    YCar* car = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(arena.loaded);
        car = arena.AddCar(0.0f, -50.0f);
        ASSERT_NE(car, nullptr);
        // With zero offsets every mount lies at the car's own position, so tests that care about a
        // mount set its offset themselves.
        for (auto& p : car->launchPoints)
            p[0] = p[1] = p[2] = 0.0f;
    }
    void NoSpread()
    {
        using namespace carp;
        // Both ends of each spread range go to 0: the plain value applies straight ahead and the
        // Max value towards the side, as the spread test below shows. Clearing only one would
        // leave some randomness in the aim.
        for (int32_t id :
             {kGunVar, kRocketVar, kAutoRocketVar, kBombVar, kGunVarMax, kRocketVarMax, kAutoRocketVarMax, kBombVarMax})
            car->carParams[id] = 0.0f;
    }
    void Target(YEntity* e)
    {
        car->targets[0].entity = e;
        // A null entity also sets the count to 0, so the car then has no target at all.
        car->targetCount = e ? 1 : 0;
    }
};

TEST_F(CarArena, StartCountsFollowMissionLevelAndCarLimits)
{
    // A mission value of -1 means not set, while 0 is a real value. Level 150 is cut to the car's
    // limit of 100; start 50 is cut to the mission's maximum of 20; start 0 wins over level 100;
    // 2.9 is truncated to 2; a maximum of 0 leaves nothing.
    struct Case {
        float missionStart, missionMax, levelStart;
        int32_t count;
    } cases[] = {{-1, -1, 150, 100}, {50, 20, 100, 20}, {0, -1, 100, 0}, {-1, -1, 2.9f, 2}, {-1, 0, 50, 0}};
    for (const Case& c : cases) {
        arena.weapons.mission.carStart[0] = c.missionStart;
        arena.weapons.mission.carMax[0] = c.missionMax;
        arena.weapons.mission.levelStart[0] = c.levelStart;
        // The counts are worked out in SetupWeapons, so it has to run again after each change to
        // the mission.
        car->SetupWeapons();
        EXPECT_EQ(car->ammo[0].count, c.count) << c.missionStart << " " << c.missionMax << " " << c.levelStart;
    }
}

TEST_F(CarArena, FirstWeaponPrefersRocketsAndFallsBackToTheGun)
{
    car->SetupWeapons();
    EXPECT_EQ(car->currentWeapon, kWeaponRocket);
    // Index 0 is the gun's ammunition and stays as it was. With the other four kinds at a maximum
    // of 0, the gun is the only choice left.
    for (int k : {1, 2, 3, 4})
        arena.weapons.mission.carMax[k] = 0.0f;
    car->SetupWeapons();
    EXPECT_EQ(car->currentWeapon, kWeaponGun);
}

TEST_F(CarArena, NextAndPrevInOneTickClearBothAndKeepTheWeapon)
{
    car->SetupWeapons();
    // The request bytes are cleared by ChangeWeapon, so each press needs the byte set again. Two
    // requests in one call cancel out and leave the rocket selected.
    uint8_t prev = 1, next = 1;
    car->ChangeWeapon(&prev, &next);
    EXPECT_EQ(car->currentWeapon, kWeaponRocket);
    EXPECT_EQ(prev | next, 0);
    next = 1;
    car->ChangeWeapon(&prev, &next);
    EXPECT_EQ(car->currentWeapon, kWeaponAutoRocket);
    EXPECT_EQ(next, 0);
    prev = 1;
    car->ChangeWeapon(&prev, &next);
    // The assignment yields prev itself, so its address can be passed on. The two steps go from
    // auto-rocket to rocket and then to gun.
    car->ChangeWeapon(&(prev = 1), &next);
    EXPECT_EQ(car->currentWeapon, kWeaponGun);
}

TEST_F(CarArena, EveryShotRestartsEveryReload)
{
    car->SetupWeapons();
    car->carParams[carp::kRocketCps] = 3.0f;
    car->FireWeapon(kWeaponElectric);  // any weapon stamps all five kinds
    // Slot 1 is read although the electric weapon was fired, because a shot stamps the time of all
    // kinds.
    const float shot = car->ammo[1].lastShot;
    // At 3 shots per second the reload takes 1/3 s, so 0.3 s is too early and 0.34 s is enough.
    arena.sandbox.sandbox.physics.gameTime = shot + 0.3f;
    EXPECT_EQ(car->CanFire(kWeaponRocket), 0);
    arena.sandbox.sandbox.physics.gameTime = shot + 0.34f;
    EXPECT_EQ(car->CanFire(kWeaponRocket), 1);
}

TEST_F(CarArena, OddAmmunitionFiresWhatIsLeftAndNeverGoesBelowZero)
{
    // Guns and rockets fire from two mounts, one unit each: 3 units are
    // one full shot, then one mount, then nothing.
    for (int32_t weapon : {kWeaponGun, kWeaponRocket}) {
        car->SetupWeapons();
        // Emptying all kinds first makes sure that only the kind under test can supply a shot.
        for (YCarAmmo& a : car->ammo)
            a.count = 0;
        // Weapon numbers and ammunition slots are separate numberings, and this table maps one to
        // the other.
        const int32_t k = kWeaponAmmo[weapon];
        car->ammo[k].count = 3;
        car->currentWeapon = weapon;
        const struct {
            bool first, second;
            int32_t left;
        } rows[] = {{true, true, 1}, {true, false, 0}, {false, false, 0}};
        // LaunchWeapon is called directly here, with no time passing between the rows, so only the
        // ammunition decides which of the two results is null.
        for (const auto& r : rows) {
            YProjectile* out[2];
            car->LaunchWeapon(weapon, out);
            EXPECT_EQ(out[0] != nullptr, r.first) << weapon;
            EXPECT_EQ(out[1] != nullptr, r.second) << weapon;
            EXPECT_EQ(car->ammo[k].count, r.left) << weapon;
        }
        // Held fire stops at 0 and is refused from there on.
        car->ammo[k].count = 3;
        car->currentWeapon = weapon;
        const uint8_t fire = 1;
        // Two pulls use up the 3 units, and the other four try to fire with nothing left.
        for (int i = 0; i < 6; ++i) {
            // Ten seconds pass before each pull, so a refusal comes from the empty count and not
            // from the reload.
            arena.sandbox.sandbox.physics.gameTime += 10.0f;
            car->FireCurrentWeapon(&fire);
            EXPECT_GE(car->ammo[k].count, 0) << weapon;
        }
        EXPECT_EQ(car->ammo[k].count, 0) << weapon;
        EXPECT_EQ(car->CanFire(weapon), 0) << weapon;
    }
}

TEST_F(CarArena, TheMissionsWeaponScalesAndItsDefenceTypesRowsAreRead)
{
    YMissionDesc desc(nullptr, "scales");
    // Defaults fill every value first, so keys that are not set below keep a known scale, such as
    // the gun damage of 1.0 checked later.
    YParamDesc::SetDefaults(desc.values, YMissionDesc::kValueCount, kMissionParams, kMissionParamRows);
    auto set = [&](const char* key, float v) {
        for (const YParamDesc& d : kMissionParams)
            if (d.id >= 0 && std::string(d.key) == key)
                desc.values[d.id] = v;
    };
    set("SCALE_ROCKET_DAMAGE_AMOUNT", 2.0f);
    set("SCALE_BOMB_TIME", 3.0f);
    set("SCALE_GUN_FORCE_AMOUNT", 0.5f);
    set("SCALE_AUTO_ROCKET_VAR", 4.0f);
    set("LAUNCH_GUN_TYPE", 2.0f);
    set("LAUNCH_ROCKET_TYPE", 9.0f);  // beyond the rows: the last
    set("ENERGY_STATION_TYPE", 1.0f);
    float* g = arena.Game();
    // Type 2 reads the C parameters, type 9 is cut back to the same last row, and type 1 reads the
    // B parameters. Each gets a different number, so a value read from the wrong parameter would
    // show.
    g[kGpCScaleLaunchGunDist] = 5.0f;
    g[kGpCScaleLaunchGunDamageAmount] = 6.0f;
    g[kGpCScaleLaunchRocketVar] = 7.0f;
    g[kGpBScaleEnergyStationForceAmount] = 8.0f;
    arena.weapons.ReadMission(desc);
    const YWeaponMission& m = arena.weapons.mission;
    EXPECT_EQ(m.scaleDamage[kWeaponRocket], 2.0f);
    EXPECT_EQ(m.scaleTime[kWeaponBomb], 3.0f);
    EXPECT_EQ(m.scaleForce[kWeaponGun], 0.5f);
    // scaleVar is indexed by ammunition kind, unlike the damage, time and force scales, which are
    // indexed by weapon.
    EXPECT_EQ(m.scaleVar[kAmmoAutoRocket], 4.0f);
    // The mission set no gun damage, so the default remains. The launch gun has an entry of its
    // own, which takes the 6.
    EXPECT_EQ(m.scaleDamage[kWeaponGun], 1.0f);
    EXPECT_EQ(m.gunDist, 5.0f);
    EXPECT_EQ(m.scaleDamage[kWeaponLaunchGun], 6.0f);
    EXPECT_EQ(m.rocketVar, 7.0f);
    EXPECT_EQ(m.stationForce, 8.0f);
}

TEST(CarWeaponHints, UpsideDownComesFirstAndTargetsAreNeeded)
{
    Arena arena(Data());
    ASSERT_TRUE(arena.loaded);
    Hints hints(arena.sandbox.sandbox.physics.world, arena.sandbox.sandbox.physics,
                arena.sandbox.sandbox.physics.gameParams, nullptr, nullptr);
    YCar* car = arena.AddCar(0.0f, -50.0f);
    YCar* other = arena.AddCar(20.0f, -50.0f);
    ASSERT_TRUE(car && other);
    // Both cars get the recording services in place of the arena's, so the hints can be read back
    // in order from one list.
    car->weaponHost = &hints;
    other->weaponHost = &hints;
    car->SetupWeapons();
    arena.sandbox.sandbox.physics.gameTime = 100.0f;

    // rot[8] is the upward part of the car's up axis, so -1 turns it over. The car is out of play
    // at the same time, and the upside-down hint must still be the one shown.
    car->state.rot[8] = -1.0f;
    car->rescue.outOfPlay = 1;
    EXPECT_EQ(car->CanFire(kWeaponGun), 0);
    // Calling back() on an empty vector is undefined, so the test stops here if no hint came.
    ASSERT_FALSE(hints.hints.empty());
    EXPECT_EQ(hints.hints.back(), "You cannot fire when you are upside down");
    car->state.rot[8] = 1.0f;
    car->rescue.outOfPlay = 0;

    // The car has no target yet, and that alone refuses the auto-rocket: the same call succeeds
    // once a target is set.
    EXPECT_EQ(car->CanFire(kWeaponAutoRocket), 0);
    EXPECT_EQ(hints.hints.back(), "Auto-rockets can only be launched when the target can be reached");
    car->targets[0].entity = other;
    car->targetCount = 1;
    EXPECT_EQ(car->CanFire(kWeaponAutoRocket), 1);

    // The car's own running beam blocks the electric weapon until its time is used up.
    car->stabilizer.beamTimeLeft = 1.0f;
    EXPECT_EQ(car->CanFire(kWeaponElectric), 0);
    EXPECT_EQ(hints.hints.back(), "Electro weapons have to be recharched");
    car->stabilizer.beamTimeLeft = 0.0f;
    other->stabilizer.beamTimeLeft = 0.5f;
    // An opponent's beam blocks this car only while it is aimed at it. Clearing the target below
    // lifts the block, although that beam still has 0.5 left.
    other->stabilizer.beamTarget = car;
    EXPECT_EQ(car->CanFire(kWeaponElectric), 0);
    EXPECT_EQ(hints.hints.back(), "Your electro weapons is blocked by electric shock made by your opponent");
    other->stabilizer.beamTarget = nullptr;
    EXPECT_EQ(car->CanFire(kWeaponElectric), 1);
}

TEST_F(CarArena, GunShotsRightThenLeftWithTwoRecoils)
{
    car->SetupWeapons();
    car->launchPoints[kLaunchRightGun][0] = 1.0f;
    car->launchPoints[kLaunchLeftGun][0] = -1.0f;
    // The force is taken before the shot, so the check measures only the change the recoil makes.
    const float fy = car->force[1];
    YProjectile* out[2];
    car->LaunchWeapon(kWeaponGun, out);
    ASSERT_TRUE(out[0] && out[1]);
    const float* R = car->state.rot;
    // Projects the position on the car's right axis, so the comparison holds whichever way the car
    // faces. The first projectile comes from the right mount.
    const float right = out[0]->body.pos[0] * R[0] + out[0]->body.pos[1] * R[3];
    const float left = out[1]->body.pos[0] * R[0] + out[1]->body.pos[1] * R[3];
    EXPECT_GT(right, left);
    // Each of the two shots pushes back with 1000 times the fire force along the forward axis,
    // whose y part is R[4].
    EXPECT_NEAR(car->force[1] - fy, -2000.0f * arena.Game()[kGpFireForce] * R[4], 1e-2f);
    // Two projectiles leave, but only one request is raised in this slot.
    EXPECT_EQ(car->oneShotRequests[11], 1);
}

TEST_F(CarArena, AimIsRaisedForTheDrop)
{
    NoSpread();
    car->SetupWeapons();
    YCar* target = arena.AddCar(car->state.pos[0], car->state.pos[1], 0.0f);
    ASSERT_NE(target, nullptr);
    for (int i = 0; i < 3; ++i) {
        target->state.pos[i] = car->state.pos[i];
        // With both cars at rest there is no target motion to lead and no car speed to add to the
        // shot.
        car->state.vel[i] = target->state.vel[i] = 0.0f;
    }
    const float* R = car->state.rot;
    for (int i = 0; i < 3; ++i)
        target->state.pos[i] += 100.0f * R[3 * i + 1];
    Target(target);
    struct Case {
        int32_t weapon;
        // q is the downward acceleration that the aim makes up for. For the gun t = 100 / 178 =
        // 0.562 s and the rise is 0.5 * 8 * t * t = 1.26; for the rocket t = 1 s and the rise is
        // 1.
        float speed, q;
    } cases[] = {{kWeaponGun, 178.0f, 8.0f}, {kWeaponRocket, 100.0f, 2.0f}};
    arena.Game()[kGpGunSpeed] = 178.0f;
    arena.Game()[kGpRocketSpeed] = 100.0f;
    // The aim point is the middle of the target's body, above the mount.
    float T[3], P[3];
    YAutoRocket::TargetPoint(*target, T);
    const float* m = car->launchPoints[0];
    // Turns the mount's offset from the car's axes into a world position, the point the shot
    // starts from.
    for (int i = 0; i < 3; ++i)
        P[i] = car->state.pos[i] + R[3 * i] * m[0] + R[3 * i + 1] * m[1] + R[3 * i + 2] * m[2];
    const float across = std::hypot(T[0] - P[0], T[1] - P[1]);
    for (const Case& c : cases) {
        YProjectile* p = car->LaunchFromPoint(c.weapon, car->launchPoints[0]);
        ASSERT_NE(p, nullptr);
        const float* v = p->body.vel;
        const float t = 100.0f / c.speed;
        const float rise = 0.5f * c.q * t * t;
        const float h = std::sqrt(v[0] * v[0] + v[1] * v[1]);
        // The slope of the launch velocity must equal the height to the aim point plus the rise,
        // over the level distance.
        EXPECT_NEAR(v[2] / h, (T[2] - P[2] + rise) / across, 2e-3f) << c.weapon;
    }
}

TEST_F(CarArena, SpreadNarrowAheadWideAtTheTargetAngle)
{
    car->SetupWeapons();
    car->carParams[carp::kGunVar] = 1.0f;
    car->carParams[carp::kGunVarMax] = 40.0f;
    YCar* target = arena.AddCar(0.0f, 0.0f);
    ASSERT_NE(target, nullptr);
    Target(target);
    const float* R = car->state.rot;
    // Straight ahead: the narrow cone; 90 degrees off: the wide one.
    auto spreadAt = [&](float angle) {
        for (int i = 0; i < 3; ++i)
            target->state.pos[i] =
                car->state.pos[i] + 50.0f * (std::cos(angle) * R[3 * i + 1] + std::sin(angle) * R[3 * i]);
        float worst = 0.0f;
        for (int n = 0; n < 40; ++n) {
            const float before = static_cast<float>(car->ammo[0].count);
            YProjectile* p = car->LaunchFromPoint(kWeaponGun, car->launchPoints[0]);
            // The count is put back after each launch, so 40 shots cannot run the gun empty.
            car->ammo[0].count = static_cast<int32_t>(before);
            // Seen from above: the aim rises to the middle of the target's
            // body, which is no part of the spread.
            float D[3];
            for (int i = 0; i < 3; ++i)
                D[i] = target->state.pos[i] - car->state.pos[i];
            const float* v = p->body.vel;
            const float c =
                (v[0] * D[0] + v[1] * D[1]) / std::sqrt((v[0] * v[0] + v[1] * v[1]) * (D[0] * D[0] + D[1] * D[1]));
            // Rounding can push the cosine just above 1, where acos gives NaN, hence the cap.
            worst = std::max(worst, std::acos(std::min(c, 1.0f)) * 180.0f / 3.14159265f);
        }
        return worst;
    };
    EXPECT_LT(spreadAt(0.0f), 1.5f);
    EXPECT_GT(spreadAt(1.5707963f), 10.0f);
}

TEST_F(CarArena, BombWithoutTargetIsLobbedEighteenDegrees)
{
    NoSpread();
    car->SetupWeapons();
    YProjectile* p = car->LaunchFromPoint(kWeaponBomb, car->launchPoints[0]);
    ASSERT_NE(p, nullptr);
    const float* R = car->state.rot;
    const float* v = p->body.vel;
    // Forward and up are measured along the car's own axes, so the angle does not depend on how
    // the car stands on the ground.
    const float fwd = v[0] * R[1] + v[1] * R[4] + v[2] * R[7];
    const float up = v[0] * R[2] + v[1] * R[5] + v[2] * R[8];
    EXPECT_NEAR(std::atan2(up, fwd) * 180.0f / 3.14159265f, 18.0f, 0.05f);
}

TEST_F(CarArena, LaunchInheritsOnlyForwardAndAlwaysDrawsTwice)
{
    // With the identity matrix forward is +y, so the speed along the launch shows directly in
    // vel[1].
    const float R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float P[3] = {0, -50, 5};
    const float white[4] = {1, 1, 1, 1};
    const float share = arena.Game()[kGpAutoRocketSpeedFromCar];
    const float speed = arena.Game()[kGpAutoRocketSpeed];
    struct Case {
        float vy, expected;
    } cases[] = {{10.0f, speed + share * 10.0f}, {-10.0f, speed}};
    // Driving forward at 10 adds share * 10 to the shot, while driving backward at 10 takes
    // nothing off.
    for (const Case& c : cases) {
        const float V[3] = {0, c.vy, 0};
        uint32_t seed = arena.weapons.seed;
        YProjectile* p = YProjectile::Launch(arena.weapons, kWeaponAutoRocket, R, P, V, 0.0f, white, white);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->body.vel[1], c.expected, 1e-3f);
        EXPECT_NEAR(p->body.vel[0], 0.0f, 1e-5f);
        // Repeats two steps of the weapons' random generator, wrapping at 32 bits. The seed must
        // match even though the shot flies straight ahead, so later draws stay in the same
        // sequence.
        seed = seed * 214013u + 2531011u;
        seed = seed * 214013u + 2531011u;
        EXPECT_EQ(arena.weapons.seed, seed);
    }
}

TEST_F(CarArena, RateTargetAddsShotsInFlight)
{
    YCar* target = arena.AddCar(0.0f, 0.0f);
    ASSERT_NE(target, nullptr);
    target->damage.damage = 0.5f;
    target->damage.scale = 1.0f;
    arena.sandbox.sandbox.physics.gameTime = 1.0f;
    car->AddPendingShot(kWeaponRocket, nullptr, target);
    arena.sandbox.sandbox.physics.gameTime = 2.0f;
    car->AddPendingShot(kWeaponRocket, nullptr, target);
    // The two rockets on their way count as 0.1 each on top of the damage already taken: 0.5 + 2 *
    // 0.1 = 0.7.
    arena.Game()[kGpRocketDamageAmount] = 0.1f;
    EXPECT_NEAR(car->RateTarget(target), 0.7f, 1e-5f);
}

}  // namespace

TEST(CarMuzzle, AGunShotFlashesBothMuzzlesWithTheFlameKeysUnlessTheModelIsHidden)
{
    Arena arena(Data());
    ASSERT_TRUE(arena.loaded);
    arena.sandbox.rules.carWithGuns = 1.0f;  // the gun pod with its emitters
    YCar* car = arena.AddCar(0.0f, -50.0f);
    ASSERT_NE(car, nullptr);
    car->SetupWeapons();
    arena.Game()[kGpFireIntens] = 50.0f;
    arena.Game()[kGpBulletIntens] = 3.0f;
    // Gives null for a missing effect and for one that is not a particle emitter, so the cast is
    // made only when the class fits.
    auto system = [](YEffect* e) {
        return e && e->IsA(kClassParticleEmitter) ? static_cast<YParticleEmitter*>(e) : nullptr;
    };
    for (int side = 0; side < 2; ++side) {
        ASSERT_NE(system(car->model.gunFire[side]), nullptr) << side;
        ASSERT_NE(system(car->model.bullets[side]), nullptr) << side;
        // Rates start at 0, so a rate of 10 later on can only come from FireGun.
        system(car->model.gunFire[side])->shape.rate = 0.0f;
        system(car->model.bullets[side])->shape.rate = 0.0f;
    }
    // A hidden model must leave the rates at 0. The same call with the model visible follows,
    // which shows that visibility alone made the difference.
    car->rescue.modelVisible = 0;
    car->FireGun();
    for (int side = 0; side < 2; ++side)
        EXPECT_EQ(system(car->model.gunFire[side])->shape.rate, 0.0f) << "hidden car, side " << side;
    car->rescue.modelVisible = 1;
    car->FireGun();
    for (int side = 0; side < 2; ++side) {
        const YParticleEmitter* fire = system(car->model.gunFire[side]);
        const YParticleEmitter* shells = system(car->model.bullets[side]);
        EXPECT_EQ(fire->shape.rate, 10.0f) << side;
        EXPECT_EQ(shells->shape.rate, 10.0f) << side;
        // The flame and the shells take their intensity from two different parameters, and 50
        // against 3 tells them apart.
        EXPECT_EQ(fire->ownSet.params[kPartIntensity], 50.0f) << side;
        EXPECT_EQ(shells->ownSet.params[kPartIntensity], 3.0f) << side;
    }
}
