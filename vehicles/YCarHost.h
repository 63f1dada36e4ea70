#pragma once
// YCarHost: what a car's step asks of the race above it besides the body
// services of YPhysicsHost: the level's wheel-ray test, the terrain
// materials, the mission and game values the car formulas read, the race
// phase, the damage service for objects a car hits, the race-end check and
// the car-event listener. The race world implements it for a race; tools
// and tests implement it with plain values. Main thread only.

#include <cstdint>

#include "vehicles/YWheelProbe.h"

class YCar;
class YCarEvents;
class YEffect;
class YGameEntity;
class YGameParams;
class YSceneNode;
class YTerrainMaterials;
class YTyreTracks;
struct YRescuePoint;

/// The mission and game values the car's step, update and contacts read,
/// with the values a race without a mission or game table uses.
struct YCarRules {
    // Mission values.
    float lapTime = 0.0f;                    ///< LAP_TIME, 0: no time limit
    float carDamageInfluenceTorque = -1.0f;  ///< CAR_DAMAGE_INFLUENCE_TORQUE, < 0: the car's own
    float torqueScaleHitByCar = 1.0f;        ///< SCALE_CAR_TORQUE_WHEN_HIT_BY_CAR
    float torqueScaleHitByCarDelay = 0.0f;
    float torqueScaleHitByStation = 1.0f;  ///< SCALE_CAR_TORQUE_WHEN_HIT_BY_STATION
    float torqueScaleHitByStationDelay = 0.0f;
    float turboTorqueMul = 1.0f;       ///< SCALE_CAR_TURBO_TORQUE_MUL
    float carCollide = 1.0f;           ///< CAR_COLLIDE, 0: cars pass through cars
    float carDemolitionAmount = 0.0f;  ///< CAR_DEMOLITION_AMOUNT
    float carWithGuns = 0.0f;          ///< CAR_WITH_GUNS
    // Game values.
    float terrainCollideScale = 1.0f;     ///< TERRAIN_COLLIDE_SCALE
    float terrainCollideScaleAI = 1.0f;   ///< TERRAIN_COLLIDE_SCALE_AI
    float gaugeSpeed = 0.1f;              ///< GAUGE_SPEED
    float gaugeOtherSpeed = 0.1f;         ///< OTHER_SPEED
    float gaugeRpm = 0.5f;                ///< GAUGE_RPM
    float gaugeRpmChange = 100.0f;        ///< GAUGE_RPM_CHANGE
    float gaugeRpmI = 0.5f;               ///< GAUGE_RPM_I
    float damageCarObjectMin = 0.0f;      ///< DAMAGE_CAR_OBJECT_MIN
    float damageCarObjectAmount = 1.0f;   ///< DAMAGE_CAR_OBJECT_AMOUNT
    float damageCarTerrainMin = 0.0f;     ///< DAMAGE_CAR_TERRAIN_MIN
    float damageCarTerrainAmount = 1.0f;  ///< DAMAGE_CAR_TERRAIN_AMOUNT
    // The race.
    int32_t racePhase = 0;          ///< 3 brakes every car, 5 also selects neutral
    bool everyCarComputer = false;  ///< with a non-zero AI STABILIZE
    float aiStabilize = 0.0f;
    bool noAI = false;  ///< "misc"/"noAI"
    // Mission values of the rescue, the targets and the effects (< 0 or
    // exactly -1: the game's or the car's own, as each reader says).
    float rescueA = -1.0f;                                     ///< RESCUE_A, -1: the game's
    float rescueB = -1.0f;                                     ///< RESCUE_B, -1: the game's
    float respawnTime = 2.0f;                                  ///< CAR_RESPAWN_TIME, seconds
    float respawnScatter = 0.0f;                               ///< CAR_RESPAWN_SCATTER
    float respawnNoKesh = 0.0f;                                ///< CAR_RESPAWN_NO_KESH
    float rescueOutsideDamage = 0.0f;                          ///< RESCUE_OUTSIDE_DAMAGE
    float launchersMode = 0.0f;                                ///< LAUNCHERS_MODE
    float ammoStart[5] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};  ///< CAR_x_START, < 0: the level's
    float levelWeapon[5] = {};                                 ///< the level's WEAPON_x
    float turboStart = -1.0f;                                  ///< CAR_TURBO_START, < 0: the level's TURBO
    float turboMax = -1.0f;                                    ///< CAR_TURBO_MAX, < 0: TURBO_AMOUNT
    float levelTurbo = 0.0f;                                   ///< the level's TURBO
    float scaleDist[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};       ///< SCALE_x_DIST
    float scaleElectricDist = 1.0f;                            ///< SCALE_ELECTRIC_DIST (the beam's end)
    float scaleElectricForce = 1.0f;                           ///< SCALE_ELECTRIC_FORCE_AMOUNT
    float scaleElectricDamage = 1.0f;                          ///< SCALE_ELECTRIC_DAMAGE_AMOUNT
    float scaleTurboTime = 1.0f;                               ///< SCALE_CAR_TURBO_TIME
    // Level values.
    float alphaDistance = 400.0f;  ///< ALPHA_DISTANCE
    float fog = 0.0f;              ///< FOG
    float fogRange0 = 0.0f;        ///< FOG_RANGE_0
    float viewDist = 1.0f;         ///< VIEW_DIST
    bool inRace = false;           ///< the application holds a race state
    int32_t gameMode = 0;          ///< GAME_MODE, 5 the arena
    float arenaDamage = 0.0f;      ///< ARENA_DAMAGE
    int32_t carCount = 1;          ///< cars of the race
};

class YCarHost : public YWheelRayTester {
public:
    virtual const YCarRules& CarRules() = 0;
    virtual const YTerrainMaterials& TerrainMaterials() = 0;
    /// The race's listener of car events, or null.
    virtual YCarEvents* CarEvents() = 0;
    /// Damages the entity on behalf of the car with entity id attacker (0:
    /// none): the entity's AddDamage, then the race rewards the attacker.
    virtual void DamageObject(int32_t attacker, YGameEntity& entity, float amount) = 0;
    /// Evaluates the finish conditions of the race.
    virtual void CheckRaceEnd() {}
    /// The race's reward for damage the car dealt on its own (the electric
    /// beam): points, the kill counted by the target's kind, ammunition
    /// and the race's end. False when no race took it: the car then counts
    /// a wrecked car itself.
    virtual bool RewardHit(YCar&, YGameEntity&, float, bool) { return false; }
    /// The wreck's ammunition to the car that rammed it (without a race:
    /// nothing).
    virtual void TakeWreckAmmo(YCar&, const YCar&) {}
    /// The race rules' time limit, from the car's Step.
    virtual void ApplyTimeLimit(YCar&) {}
    /// The race rules of one step, from the car's Update: the contact rules
    /// and the damage state in play, only the damage state while a rescue
    /// moves the car.
    virtual void UpdateRaceRules(YCar&, bool) {}
    /// Takes a node the car detached from its model into the level: it is
    /// registered with the level, its visuals initialised, its bounds
    /// computed and it enters the level's world structures; hidden when
    /// asked. Without a level the node is left detached.
    virtual void TakeIntoLevel(YSceneNode& node, bool hide) = 0;

    /// Takes a node the car put into the level out of it again and frees
    /// it with its visual.
    virtual void RemoveFromLevel(YSceneNode&) {}

    // Services of the car model (rescue, targets, effects). Each has a
    // plain answer for a host without a race around it.

    /// A new effect object of a class the car model builds in code (wheel
    /// particles 40, particle emitters 48, ribbon trails 43, electric
    /// beams 38 and flashes 29), owned by the caller, or null when the
    /// host does not make that class (the car then leaves that effect out).
    virtual YEffect* NewEffect(int32_t) { return nullptr; }
    /// The level's tyre tracks, or null (the wheels then leave no marks).
    virtual YTyreTracks* TyreTracks() { return nullptr; }
    /// The game parameter table, or null (the cars then read its defaults).
    virtual const YGameParams* GameParams() { return nullptr; }
    /// The application's random seed (seed * 214013 + 2531011), or null:
    /// the car then steps a seed of its own.
    virtual uint32_t* RandomSeed() { return nullptr; }
    /// The race world's rescue points and their number (null, 0: none).
    virtual YRescuePoint* RescuePoints(int32_t& count)
    {
        count = 0;
        return nullptr;
    }
    /// The cars of the race world, in world order.
    virtual int32_t CarCount() { return 0; }
    virtual YCar* CarAt(int32_t) { return nullptr; }
    /// The static defences of the race world (turrets, energy stations).
    virtual int32_t DefenceCount() { return 0; }
    virtual YGameEntity* DefenceAt(int32_t) { return nullptr; }
    /// True when the defence is an energy station.
    virtual bool IsEnergyStation(const YGameEntity&) { return false; }
    /// Posts event 3286 (respawn this car) after delayMs milliseconds.
    virtual void PostRespawn(YCar&, int32_t) {}
    /// A penalty text for the car's view: the title and a second line with
    /// the seconds (empty: none).
    virtual void ShowPenalty(YCar&, const char*, int32_t) {}
    /// The OUTSIDE value of the camera the car's player view uses (1 for a
    /// car without one): body shake shows only to outside cameras.
    virtual float OutsideCamera(const YCar&) { return 1.0f; }
    /// Force feedback to the car's input device: a vibration and a spring.
    /// (amplitude, frequency, spring coefficient, spring offset)
    virtual void UpdateForces(YCar&, float, float, float, float) {}
    /// Stops the force-feedback effects of the car's input device.
    virtual void StopForces(YCar&) {}
    /// Whether the car's input device can take force feedback, and the
    /// spring set on it (coefficient, offset): an impact's kick.
    virtual bool ForceDeviceUsable(const YCar&) { return false; }
    virtual void UpdateSpring(YCar&, float, float) {}
    /// Where the computer driver carries a held car this step (world
    /// position and row-major rotation); false when its route gives none.
    virtual bool HeldCarPlacement(const YCar&, float[3], float[9]) { return false; }

protected:
    ~YCarHost() = default;
};
