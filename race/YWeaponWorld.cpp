/*
 * Answers what the weapon code asks of a race by passing each request to the race world, the
 * physics host, the level or the player views. CreatePools hooks the projectile pools into the
 * race world, and the destructor takes them out again. ReadMission resolves the mission's settings
 * into the mission member, which DamageObject reads later to decide whether a hit is timed. The
 * level, the session, the tutor record and yc may each be null, and the methods that use them then
 * fall back or do nothing. Hints, info lines and weapon names are also appended to shown.
 */
#include "race/YWeaponWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/YClass.h"
#include "core/YConfig.h"
#include "core/YLog.h"
#include "fx/YGameParams.h"
#include "net/YNetSessionIf.h"
#include "platform/PlatRand.h"
#include "race/YMissionDesc.h"
#include "race/YMissionParams.h"
#include "race/YPlayerProfile.h"
#include "race/YPlayerView.h"
#include "race/YRaceWorld.h"
#include "scene/YLevel.h"
#include "scene/YSceneQueries.h"
#include "vehicles/YCar.h"
#include "vehicles/YPhysicsHost.h"
#include "vehicles/YProjectile.h"
#include "vehicles/YStaticDefence.h"

YWeaponWorld::YWeaponWorld(YRaceWorld& world_, YPhysicsHost& app_, const YGameParams& params_, YLevel* level_,
                           YEffectsManager* effects_)
    : world(world_), app(app_), params(params_), level(level_), effects(effects_)
{
    SetSceneFromEffects();
}

YWeaponWorld::~YWeaponWorld()
{
    pools.Clear();
    // Another weapon world may have hooked its own pools since, so only a pointer to this object's
    // member is reset. Left in place, that pointer would dangle once the member is destroyed.
    if (world.pools == &pools)
        world.pools = nullptr;
}

void YWeaponWorld::CreatePools(int32_t perKind)
{
    world.pools = &pools;
    pools.Create(world, &app, this, perKind);
}

float YWeaponWorld::MissionValue(const YMissionDesc& desc, const char* key, float fallback)
{
    // Walks the parameter table for an exact key match. Header rows are ruled out before strcmp
    // reads their key, and a matching row with a negative id is passed over because the id is what
    // selects the value in desc.
    for (const YParamDesc& d : kMissionParams)
        if (d.kind != kParamHeader && std::strcmp(d.key, key) == 0 && d.id >= 0)
            return desc.Value(d.id);
    return fallback;
}

void YWeaponWorld::ReadMission(const YMissionDesc& desc)
{
    // Both tables share the index k with carStart and carMax, so their order must stay the same. A
    // key absent from the parameter table gives -1, which differs from a stated 0.
    static const char* const kStart[5] = {"CAR_GUN_START", "CAR_ROCKET_START", "CAR_AUTO_ROCKET_START",
                                          "CAR_BOMB_START", "CAR_ELECTRIC_START"};
    static const char* const kMax[5] = {"CAR_GUN_MAX", "CAR_ROCKET_MAX", "CAR_AUTO_ROCKET_MAX", "CAR_BOMB_MAX",
                                        "CAR_ELECTRIC_MAX"};
    for (int k = 0; k < 5; ++k) {
        mission.carStart[k] = MissionValue(desc, kStart[k], -1.0f);
        mission.carMax[k] = MissionValue(desc, kMax[k], -1.0f);
    }
    mission.carTurboStart = MissionValue(desc, "CAR_TURBO_START", 1.0f);
    mission.carTurboMax = MissionValue(desc, "CAR_TURBO_MAX", 1.0f);
    mission.carWithGuns = MissionValue(desc, "CAR_WITH_GUNS", 1.0f);
    // The conversion drops any fraction: 2.9 becomes mode 2.
    mission.gameMode = static_cast<int32_t>(MissionValue(desc, "GAME_MODE", 1.0f));
    mission.launchersRespawnTime = MissionValue(desc, "LAUNCHERS_RESPAWN_TIME", 0.0f);

    // The cars' weapons by weapon id; the turret slots 1 and 4 follow.
    static const char* const kWeaponKey[6] = {"GUN", nullptr, "ROCKET", "AUTO_ROCKET", nullptr, "BOMB"};
    // For w = 3 the keys are SCALE_AUTO_ROCKET_TIME, SCALE_AUTO_ROCKET_FORCE_AMOUNT and
    // SCALE_AUTO_ROCKET_DAMAGE_AMOUNT. Null entries must be skipped, as a std::string cannot be
    // built from a null pointer. The joined temporary lives until its whole statement ends, so the
    // c_str pointer stays valid during the call.
    for (int w = 0; w < 6; ++w) {
        if (!kWeaponKey[w])
            continue;
        const std::string prefix = std::string("SCALE_") + kWeaponKey[w];
        mission.scaleTime[w] = MissionValue(desc, (prefix + "_TIME").c_str(), 1.0f);
        mission.scaleForce[w] = MissionValue(desc, (prefix + "_FORCE_AMOUNT").c_str(), 1.0f);
        mission.scaleDamage[w] = MissionValue(desc, (prefix + "_DAMAGE_AMOUNT").c_str(), 1.0f);
    }
    // The index here is not the weapon id: the bomb is entry 3 in this table but entry 5 in
    // kWeaponKey.
    static const char* const kVarKey[4] = {"SCALE_GUN_VAR", "SCALE_ROCKET_VAR", "SCALE_AUTO_ROCKET_VAR",
                                           "SCALE_BOMB_VAR"};
    for (int k = 0; k < 4; ++k)
        mission.scaleVar[k] = MissionValue(desc, kVarKey[k], 1.0f);

    // The defences' type scales: one row of the game's A..E (A..C) tables,
    // chosen by the mission's turret and station types.
    auto row = [&](const char* key, int32_t rows) {
        // Turns a mission value into a row number from 0 to rows - 1. With 5 rows, 2.9 gives row
        // 2, 7 gives row 4 and -2 gives row 0. NaN and infinity are caught first, since converting
        // them to an integer is undefined.
        const float t = MissionValue(desc, key, 0.0f);
        return std::isfinite(t) ? std::clamp(static_cast<int32_t>(t), 0, rows - 1) : 0;
    };
    const float* g = params.value;
    const int32_t gun = row("LAUNCH_GUN_TYPE", 5);
    // The row is added to the parameter's index, so the entries of one table must lie next to each
    // other in the game parameters: row 2 reads the third value from kGpAScaleLaunchGunTime on.
    // The row limits passed above keep the offset at 4 or less here, and at 2 or less for rockets
    // and stations.
    mission.scaleTime[kWeaponLaunchGun] = g[kGpAScaleLaunchGunTime + gun];
    mission.scaleForce[kWeaponLaunchGun] = g[kGpAScaleLaunchGunForceAmount + gun];
    mission.scaleDamage[kWeaponLaunchGun] = g[kGpAScaleLaunchGunDamageAmount + gun];
    mission.gunDist = g[kGpAScaleLaunchGunDist + gun];
    mission.gunVar = g[kGpAScaleLaunchGunVar + gun];
    mission.gunSpeed = g[kGpAScaleLauncherGunSpeed + gun];
    const int32_t rocket = row("LAUNCH_ROCKET_TYPE", 3);
    mission.scaleTime[kWeaponLaunchRocket] = g[kGpAScaleLaunchRocketTime + rocket];
    mission.scaleForce[kWeaponLaunchRocket] = g[kGpAScaleLaunchRocketForceAmount + rocket];
    mission.scaleDamage[kWeaponLaunchRocket] = g[kGpAScaleLaunchRocketDamageAmount + rocket];
    mission.rocketDist = g[kGpAScaleLaunchRocketDist + rocket];
    mission.rocketVar = g[kGpAScaleLaunchRocketVar + rocket];
    mission.rocketSpeed = g[kGpAScaleLauncherRocketSpeed + rocket];
    const int32_t station = row("ENERGY_STATION_TYPE", 3);
    mission.stationDist = g[kGpAScaleEnergyStationDist + station];
    mission.stationForce = g[kGpAScaleEnergyStationForceAmount + station];
    mission.stationDamage = g[kGpAScaleEnergyStationDamageAmount + station];
}

float YWeaponWorld::GameTime() { return app.GameTime(); }

int32_t YWeaponWorld::PlayState() { return session ? session->PlayState() : playState; }

int32_t YWeaponWorld::RuntimeRand()
{
    if (platformRand)
        return static_cast<int32_t>(plat::Rand());
    // A linear congruential step; the seed is unsigned, so its overflow wraps by definition. The
    // answer is bits 16 to 30, from 0 to 32767. Seed 1 becomes 2745024 and answers 41, and the
    // next call answers 18467. The constants and the shift decide the whole sequence.
    runtimeSeed = runtimeSeed * 214013u + 2531011u;
    return static_cast<int32_t>((runtimeSeed >> 16) & 0x7FFF);
}

const float* YWeaponWorld::GameValues() { return params.value; }

float YWeaponWorld::Gravity() { return world.gravity; }

YProjectile* YWeaponWorld::AcquirePooledObject(int32_t kind) { return pools.Acquire(kind, world.objects, GameTime()); }

void YWeaponWorld::ActivateEntity(YEntity& entity) { world.Activate(&entity); }

void YWeaponWorld::CollideWithGridNodes(YMoverQuery& query)
{
    if (level)
        level->Grids().CollideWithGridNodes(query);
}

void YWeaponWorld::DamageObject(int32_t attacker, YGameEntity& entity, float amount)
{
    // The entity must still exist after this call, because its type is read next. That type test
    // is what makes the cast to YStaticDefence valid, and a respawn time of exactly 0 leaves
    // lastHitTime untouched.
    world.DamageObject(attacker, entity, amount);
    // A defence remembers its last hit while restoration is on.
    if (mission.launchersRespawnTime != 0.0f && entity.IsKindOf(YStaticDefence::kTypeId))
        static_cast<YStaticDefence&>(entity).lastHitTime = GameTime();
}

int32_t YWeaponWorld::CarCount() { return static_cast<int32_t>(world.cars.size()); }

YCar* YWeaponWorld::CarAt(int32_t index)
{
    // An index outside the list answers null. The cast is unchecked, so world.cars must hold
    // nothing but YCar objects.
    return index >= 0 && index < CarCount() ? static_cast<YCar*>(world.cars[index]) : nullptr;
}

YObjectGrid* YWeaponWorld::BodyGrid() { return &world.bodyGrid; }
YObjectGrid* YWeaponWorld::DefenceGrid() { return &world.defenceGrid; }

YSceneNode* YWeaponWorld::LoadObjectInstance(const char* name)
{
    return level ? level->LoadObjectInstance(name, 0, false) : nullptr;
}

// The text must not be null, since a string is built from it. It is logged through "%s" so that a
// percent sign in it is printed and not taken as a format. Views are matched by their exact type
// id, so other entities in the list are passed over.
void YWeaponWorld::ShowInfo(const char* text)
{
    shown.emplace_back(text);
    YLog("race", "%s", text);
    for (YEntity* e : world.views)
        if (e->TypeId() == YPlayerView::kTypeId)
            static_cast<YPlayerView*>(e)->ShowInfo(text, nullptr);
}

namespace {

// The tutor entry of hint index, or null without a record or past its end.
YTutorEntry* HintEntry(YTutorRecord* tutor, int32_t index)
{
    return tutor && index >= 0 && index < YTutorRecord::kEvents ? &tutor->events[index] : nullptr;
}

}  // namespace

bool YWeaponWorld::TutorHintDue(const YCar& car, int32_t index)
{
    const YTutorEntry* e = HintEntry(tutor, index);
    // The comparison is strict: with usageTime 10 and repeat 30 the hint is not due at 40, only
    // after it. This test changes nothing; ShowTutorHint restarts the interval.
    return car.viewLink && e && app.AppClock() - e->usageTime > e->repeat;
}

void YWeaponWorld::ShowTutorHint(const YCar& car, int32_t index, const char* text)
{
    // Stamped with the same clock that TutorHintDue reads, and even when the car has no view. An
    // index without an entry skips only the stamp: the text is still recorded and shown.
    if (YTutorEntry* e = HintEntry(tutor, index))
        e->usageTime = app.AppClock();
    const std::string local = yc ? std::string(yc->config.GetString2("menu", "tutor", text, text)) : std::string(text);
    shown.push_back(local);
    // A car's view link is always the race's player view.
    if (car.viewLink)
        static_cast<YPlayerView*>(car.viewLink)->ShowTutor(local.c_str(), 4.0f);
}

void YWeaponWorld::ShowWeaponName(const YCar& car, const char* text)
{
    // Computer drivers are kept out of the recorded texts only. The message below depends on the
    // view link alone, so a computer-driven car with a view still shows its weapon name there.
    if (car.GetControlMode() != YCar::kComputerDriver)
        shown.emplace_back(text);
    if (!car.viewLink)
        return;
    const char* local = yc ? yc->config.GetString2("menu", "hud", text, text) : text;
    static_cast<YPlayerView*>(car.viewLink)->ShowMessage(2, 0, local, nullptr, 1.0f);
}
