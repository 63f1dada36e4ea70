#pragma once
// YWeaponHost: what the weapons of the vehicles layer (the cars' fire
// operations, the projectiles, the static defences) ask of the race above
// them: the clocks and random generators, the game and mission values,
// the projectile pools, the active list, the level's segment test, the
// explosions, the damage service, the race world's cars and its two object
// grids, the network play state. The race implements it over its race
// world; tests implement it over a sandbox. Main thread only.

#include <cstdint>

class YCar;
class YEffect;
class YEntity;
class YGameEntity;
class YObjectGrid;
class YProjectile;
struct YMatrix34;
class YSceneNode;
struct YMoverQuery;

/// Weapon ids; each names its ammunition kind through kWeaponAmmo.
enum YWeaponId : int32_t {
    kWeaponGun = 0,
    kWeaponLaunchGun = 1,
    kWeaponRocket = 2,
    kWeaponAutoRocket = 3,
    kWeaponLaunchRocket = 4,
    kWeaponBomb = 5,
    kWeaponElectric = 6,
    kWeaponCount = 7
};
inline constexpr float kWeaponPi = 3.14159265358979f;

/// Ammunition kind of each weapon id.
inline constexpr int32_t kWeaponAmmo[kWeaponCount] = {0, 0, 1, 2, 2, 3, 4};

/// The mission and level values the weapons read, already resolved for the
/// mission (the turret slots 1 and 4 hold the turret variant's scales).
struct YWeaponMission {
    float carStart[5] = {-1, -1, -1, -1, -1};         ///< CAR_x_START, < 0: the level's
    float carMax[5] = {-1, -1, -1, -1, -1};           ///< CAR_x_MAX, < 0: the car's own
    float carTurboStart = 1.0f;                       ///< CAR_TURBO_START, < 0: the level's TURBO
    float carTurboMax = 1.0f;                         ///< CAR_TURBO_MAX, < 0: the car's TURBO_AMOUNT
    float levelStart[5] = {100, 100, 100, 100, 100};  ///< WEAPON_GUN ...
    float levelTurbo = 1.0f;                          ///< TURBO
    int32_t levelTurboItems = 0;                      ///< turbo pick-ups of the level
    float scaleTime[6] = {1, 1, 1, 1, 1, 1};          ///< by weapon
    float scaleForce[6] = {1, 1, 1, 1, 1, 1};
    float scaleDamage[6] = {1, 1, 1, 1, 1, 1};
    float scaleVar[4] = {1, 1, 1, 1};  ///< by ammunition kind
    float carWithGuns = 1.0f;          ///< CAR_WITH_GUNS
    int32_t gameMode = 1;              ///< GAME_MODE, 5 arena
    float arenaCentre[3] = {};
    float arenaRadius = 1e6f;
    float launchersRespawnTime = 0.0f;  ///< LAUNCHERS_RESPAWN_TIME, 0: never
    // The defence variants' scales.
    float gunDist = 1, gunVar = 1, gunSpeed = 1;
    float rocketDist = 1, rocketVar = 1, rocketSpeed = 1;
    float stationDist = 1, stationForce = 1, stationDamage = 1;
};

class YWeaponHost {
public:
    /// Game time, seconds.
    virtual float GameTime() = 0;
    /// The application's random seed (seed = seed * 214013 + 2531011).
    virtual uint32_t& WeaponSeed() = 0;
    /// The runtime library's random number, 0..0x7FFF.
    virtual int32_t RuntimeRand() = 0;
    /// The game parameters (YGameParams::value).
    virtual const float* GameValues() = 0;
    virtual const YWeaponMission& Mission() = 0;
    /// The race world's gravity (negative, along z).
    virtual float Gravity() = 0;
    /// The network play state; 4 while the race is in play.
    virtual int32_t PlayState() = 0;

    /// A projectile of ammunition kind 0..3 from its pool (the oldest in
    /// flight when the pool is empty), or null.
    virtual YProjectile* AcquirePooledObject(int32_t kind) = 0;
    /// The entity joins the active list (once) and stays there until it
    /// requests rest.
    virtual void ActivateEntity(YEntity& entity) = 0;

    /// The segment of the query against the level's grid nodes.
    virtual void CollideWithGridNodes(YMoverQuery& query) = 0;
    virtual void SpawnExplosion(int32_t kind, const float velocity[3], const float normal[3], const float position[3],
                                int32_t material, float scale) = 0;
    /// Damages the entity on behalf of the entity id attacker (0: none) and
    /// stamps a defence's last hit.
    virtual void DamageObject(int32_t attacker, YGameEntity& entity, float amount) = 0;

    virtual int32_t CarCount() = 0;
    virtual YCar* CarAt(int32_t index) = 0;
    /// The grid of the loose bodies and cars, and the grid of the defences.
    virtual YObjectGrid* BodyGrid() = 0;
    virtual YObjectGrid* DefenceGrid() = 0;

    /// A new instance of a level object ("sv_rocket"), or null.
    virtual YSceneNode* LoadObjectInstance(const char* name) = 0;
    /// A new effect of a class the weapons build in code (electric beam
    /// 38, ribbon 43, particle emitter 48, glow 50, streak 51), owned by
    /// the caller; null when the host draws nothing (the weapon then goes
    /// without that visual).
    virtual YEffect* NewEffect(int32_t) { return nullptr; }
    /// A node from the application's node pool carrying effect (the node
    /// owns it from here), with the radius and the local transform: a child
    /// of parent (not keeping a world transform) or, without one, a top
    /// node of the level; registered with the level and its world
    /// structures, its visuals initialised. Null without a pool (the
    /// effect is then deleted).
    virtual YSceneNode* NewEffectNode(YEffect* effect, float radius, const YMatrix34& local, YSceneNode* parent) = 0;
    /// The text on every player view's info line.
    virtual void ShowInfo(const char* text) = 0;
    /// The tutor-hint gate of the car's player view (false without a view
    /// or hint table), the hint shown for 4 s, and a centred head-up
    /// message (the weapon's name) on the car's view.
    virtual bool TutorHintDue(const YCar& car, int32_t index) = 0;
    virtual void ShowTutorHint(const YCar& car, int32_t index, const char* text) = 0;
    virtual void ShowWeaponName(const YCar& car, const char* text) = 0;

protected:
    ~YWeaponHost() = default;
};
