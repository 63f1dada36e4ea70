#pragma once
// YWeaponWorld: the race's weapon services (YWeaponHost) over its race
// world: the projectile pools, the level's segment test and object
// instances, the effects manager's explosions, the game parameters, the
// resolved mission values, the play state and the random generators.
// The race owns one per race world; the viewer and the tests make their
// own over a sandbox. Hints and weapon names go to the car's player view
// (hints only while the race has a tutor record). Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "race/YProjectilePools.h"
#include "vehicles/YWeaponHost.h"

class YEffectsManager;
class YGameParams;
class YLevel;
class YMissionDesc;
class YNetSessionIf;
class YPhysicsHost;
class YRaceWorld;
class YSceneHost;
struct YTutorRecord;

class YWeaponWorld : public YWeaponHost {
public:
    /// level and effects may be null (no segment hits, no explosions).
    YWeaponWorld(YRaceWorld& world, YPhysicsHost& app, const YGameParams& params, YLevel* level,
                 YEffectsManager* effects);
    /// Unhooks the pools from the world.
    ~YWeaponWorld();
    YWeaponWorld(const YWeaponWorld&) = delete;
    YWeaponWorld& operator=(const YWeaponWorld&) = delete;

    /// The pools made (perKind < 0: 200 of each kind) and hooked to the
    /// world's retire pass.
    void CreatePools(int32_t perKind = -1);
    /// The mission's weapon values (start counts and limits, CAR_WITH_GUNS,
    /// GAME_MODE, LAUNCHERS_RESPAWN_TIME, the weapons' time, force, damage
    /// and spread scales) and the scales of its turret and station types
    /// (rows of the game parameters) into mission.
    void ReadMission(const YMissionDesc& desc);
    /// A mission value by its key; fallback when the table has no such row.
    static float MissionValue(const YMissionDesc& desc, const char* key, float fallback);

    float GameTime() override;
    uint32_t& WeaponSeed() override { return appSeed ? *appSeed : seed; }
    int32_t RuntimeRand() override;
    const float* GameValues() override;
    const YWeaponMission& Mission() override { return mission; }
    float Gravity() override;
    int32_t PlayState() override;
    YProjectile* AcquirePooledObject(int32_t kind) override;
    void ActivateEntity(YEntity& entity) override;
    void CollideWithGridNodes(YMoverQuery& query) override;
    void SpawnExplosion(int32_t kind, const float velocity[3], const float normal[3], const float position[3],
                        int32_t material, float scale) override;
    void DamageObject(int32_t attacker, YGameEntity& entity, float amount) override;
    int32_t CarCount() override;
    YCar* CarAt(int32_t index) override;
    YObjectGrid* BodyGrid() override;
    YObjectGrid* DefenceGrid() override;
    YSceneNode* LoadObjectInstance(const char* name) override;
    void SetSceneFromEffects();
    YEffect* NewEffect(int32_t classId) override;
    YSceneNode* NewEffectNode(YEffect* effect, float radius, const YMatrix34& local, YSceneNode* parent) override;
    void ShowInfo(const char* text) override;
    bool TutorHintDue(const YCar& car, int32_t index) override;
    void ShowTutorHint(const YCar& car, int32_t index, const char* text) override;
    void ShowWeaponName(const YCar& car, const char* text) override;

    YRaceWorld& world;
    YPhysicsHost& app;
    const YGameParams& params;
    YLevel* level;
    YEffectsManager* effects;
    /// The scene the weapons' visuals are made in (the effects manager's);
    /// null: no visuals. Set before the pools and defences are made.
    YSceneHost* scene = nullptr;
    YProjectilePools pools;
    YWeaponMission mission;
    uint32_t seed = 1;
    uint32_t runtimeSeed = 1;
    /// In a race: the application's random seed (null: seed) and the
    /// runtime library's generator (false: runtimeSeed's).
    uint32_t* appSeed = nullptr;
    bool platformRand = false;
    int32_t playState = 4;
    /// The race's session: its play state is the weapons' (null: playState).
    const YNetSessionIf* session = nullptr;
    /// The race's tutor record: hint i's last-shown time and shortest
    /// interval are entry i's usageTime and repeat (null: no hints).
    YTutorRecord* tutor = nullptr;
    /// Texts shown, newest last (the viewer prints the weapon name).
    std::vector<std::string> shown;
};
