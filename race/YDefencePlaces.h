#pragma once
// YDefencePlaces: the turrets and energy stations of a level's place items
// (kinds 16 gun-turret place, 17 rocket-turret place, 18 energy-station
// place). The item lists call Place when the level build gives a place its
// look; under the mission's LAUNCHERS_MODE and ENERGY_STATION it loads the
// model chosen by LAUNCH_GUN_TYPE, LAUNCH_ROCKET_TYPE or
// ENERGY_STATION_TYPE at the place (shifted where the mode swaps the
// kind), makes the defence and adds it to the race world. A model the
// defence refuses is left in the level without an entity.
// Main thread only.

#include <cstdint>
#include <vector>

class YLevel;
class YPhysicsHost;
class YRaceWorld;
class YSceneNode;
class YWeaponHost;
struct YMatrix34;

/// The mission values that choose the defences (types truncated and
/// clamped to their name lists).
struct YDefenceMission {
    float launchersMode = 0.0f;  ///< LAUNCHERS_MODE: 0 none, 2 only guns, 3 only rockets
    float energyStation = 0.0f;  ///< ENERGY_STATION
    float gunType = 0.0f;        ///< LAUNCH_GUN_TYPE, 0..4
    float rocketType = 0.0f;     ///< LAUNCH_ROCKET_TYPE, 0..2
    float stationType = 0.0f;    ///< ENERGY_STATION_TYPE, 0..2
};

class YDefencePlaces {
public:
    YDefencePlaces(YLevel& level, YRaceWorld& world, YPhysicsHost& app, YWeaponHost& weapons)
        : m_level(level), m_world(world), m_app(app), m_weapons(weapons)
    {}

    /// The defence of a place item of kind 16..18 at the world matrix of
    /// its node, once per node; false when nothing was built.
    bool Place(int32_t kind, const YSceneNode& itemNode);
    /// Forgets the places (a new level).
    void Clear() { m_placed.clear(); }
    /// The model name for the kind under the mission, or null.
    const char* ModelName(int32_t kind) const;

    YDefenceMission mission;
    /// Think phases come from this runtime random state.
    uint32_t phaseSeed = 1;

private:
    YLevel& m_level;
    YRaceWorld& m_world;
    YPhysicsHost& m_app;
    YWeaponHost& m_weapons;
    std::vector<const YSceneNode*> m_placed;
};
