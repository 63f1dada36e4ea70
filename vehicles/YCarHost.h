#pragma once
// YCarHost: what a car's step asks of the race above it besides the body
// services of YPhysicsHost: the level's wheel-ray test, the terrain
// materials, the mission and game values the car formulas read, the race
// phase, the damage service for objects a car hits, the race-end check and
// the car-event listener. The race world implements it for a race; tools
// and tests implement it with plain values. Main thread only.

#include <cstdint>

#include "vehicles/YWheelProbe.h"

class YCarEvents;
class YGameEntity;
class YSceneNode;
class YTerrainMaterials;

/// The mission and game values the car's step, update and contacts read,
/// with the values a race without a mission or game table uses.
struct YCarRules {
    // Mission values.
    float lapTime = 0.0f;                       ///< LAP_TIME, 0: no time limit
    float carDamageInfluenceTorque = -1.0f;     ///< CAR_DAMAGE_INFLUENCE_TORQUE, < 0: the car's own
    float torqueScaleHitByCar = 1.0f;           ///< SCALE_CAR_TORQUE_WHEN_HIT_BY_CAR
    float torqueScaleHitByCarDelay = 0.0f;
    float torqueScaleHitByStation = 1.0f;       ///< SCALE_CAR_TORQUE_WHEN_HIT_BY_STATION
    float torqueScaleHitByStationDelay = 0.0f;
    float turboTorqueMul = 1.0f;                ///< SCALE_CAR_TURBO_TORQUE_MUL
    float carCollide = 1.0f;                    ///< CAR_COLLIDE, 0: cars pass through cars
    float carDemolitionAmount = 0.0f;           ///< CAR_DEMOLITION_AMOUNT
    float carWithGuns = 0.0f;                   ///< CAR_WITH_GUNS
    // Game values.
    float terrainCollideScale = 1.0f;           ///< TERRAIN_COLLIDE_SCALE
    float terrainCollideScaleAI = 1.0f;         ///< TERRAIN_COLLIDE_SCALE_AI
    float gaugeSpeed = 0.1f;                    ///< GAUGE_SPEED
    float gaugeOtherSpeed = 0.1f;               ///< OTHER_SPEED
    float gaugeRpm = 0.5f;                      ///< GAUGE_RPM
    float gaugeRpmChange = 100.0f;              ///< GAUGE_RPM_CHANGE
    float gaugeRpmI = 0.5f;                     ///< GAUGE_RPM_I
    float damageCarObjectMin = 0.0f;            ///< DAMAGE_CAR_OBJECT_MIN
    float damageCarObjectAmount = 1.0f;         ///< DAMAGE_CAR_OBJECT_AMOUNT
    float damageCarTerrainMin = 0.0f;           ///< DAMAGE_CAR_TERRAIN_MIN
    float damageCarTerrainAmount = 1.0f;        ///< DAMAGE_CAR_TERRAIN_AMOUNT
    // The race.
    int32_t racePhase = 0;                      ///< 3 brakes every car, 5 also selects neutral
    bool everyCarComputer = false;              ///< with a non-zero AI STABILIZE
    float aiStabilize = 0.0f;
    bool noAI = false;                          ///< "misc"/"noAI"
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
    /// Takes a node the car detached from its model into the level: it is
    /// registered with the level, its visuals initialised, its bounds
    /// computed and it enters the level's world structures; hidden when
    /// asked. Without a level the node is left detached.
    virtual void TakeIntoLevel(YSceneNode& node, bool hide) = 0;

protected:
    ~YCarHost() = default;
};
