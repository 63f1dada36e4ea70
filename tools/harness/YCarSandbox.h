#pragma once
// YCarSandbox: cars driving in a level without an application, for the
// headless drive tool, the car tests and the benchmark: the physics
// sandbox (level, race world, fake clock) plus the car services of the
// race (the level's wheel rays, the terrain materials at their built-in
// values, the mission and game values with their defaults, damage and car
// events through the race world). Cars are placed from their object
// file, dropped onto the ground below their place and step with the world.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fx/YTerrainMaterials.h"
#include "race/YItemLists.h"
#include "race/YRescuePointList.h"
#include "tools/harness/YPhysicsSandbox.h"
#include "vehicles/YCarControls.h"
#include "vehicles/YCarHost.h"
#include "vehicles/YCarParams.h"

class YCar;

class YCarSandbox : public YCarHost {
public:
    /// Height above the ground a placed car starts from.
    static constexpr float kDropHeight = 0.5f;

    /// The level's item nodes go to the item lists (start points).
    YCarSandbox();
    YCarSandbox(const YCarSandbox&) = delete;
    YCarSandbox& operator=(const YCarSandbox&) = delete;

    /// The level of a data directory (see YPhysicsSandbox::Load).
    bool Load(const std::string& dataDir, const std::string& levelName);

    /// A car of the object at (x, y) heading yaw radians from +y toward -x
    /// (0: forward along +y), kDropHeight above the ground below it (or z
    /// when nothing is below), with the parameter block given (null: the
    /// table's defaults) and a controller (not owned; null: none). Null
    /// when the object is unknown or lacks a wheel; Error() tells.
    YCar* AddCar(const std::string& object, float x, float y, float z, float yaw, const YCarParams* params,
                 YCarController* controller);
    /// Start point i (0 first, in the order of the items' names "start 1",
    /// "start 2", ...) of the level's start items, or of plain helper nodes
    /// of those names: position and heading (the yaw of its forward axis
    /// from +y toward -x); false when the level has no such start point.
    bool StartPoint(int i, float& x, float& y, float& yaw);
    /// The place of race slot i: the level's start point i when there is
    /// one, otherwise the n-th car beyond them takes the n-th spot with
    /// ground of a grid within the level, (10, 10), (10, 20) and on, columns
    /// 6 m and rows 10 m apart; no rotation.
    void SlotPlace(int i, float& x, float& y, float& yaw);
    /// The highest ground under (x, y) +- 0.25 between z = 100 and -100, or false.
    bool GroundBelow(float x, float y, float& z);

    void Step() { sandbox.Step(); }
    float GameTime() const { return sandbox.GameTime(); }
    const std::string& Error() const { return m_error.empty() ? sandbox.Error() : m_error; }

    // YCarHost.
    void HitTestGridNodes(YRayBundleQuery& query) override;
    const YCarRules& CarRules() override { return rules; }
    const YTerrainMaterials& TerrainMaterials() override { return materials; }
    YCarEvents* CarEvents() override { return &sandbox.physics.world; }
    void DamageObject(int32_t attacker, YGameEntity& entity, float amount) override;
    void TakeIntoLevel(YSceneNode& node, bool hide) override;
    void RemoveFromLevel(YSceneNode& node) override { sandbox.level.RemoveNode(&node); }
    /// Wheel particles and particle emitters (no effects manager).
    YEffect* NewEffect(int32_t classId) override;
    uint32_t* RandomSeed() override { return &seed; }
    YRescuePoint* RescuePoints(int32_t& count) override;
    int32_t CarCount() override { return static_cast<int32_t>(cars.size()); }
    YCar* CarAt(int32_t i) override;

    YPhysicsSandbox sandbox;
    YItemLists items{&sandbox.level, &sandbox.physics.gameTime, &sandbox.physics.appClock};
    YCarRules rules;
    YTerrainMaterials materials;
    std::vector<YCar*> cars;        ///< owned by the race world
    YRescuePointList rescuePoints;  ///< rebuilt from the items on Load
    uint32_t seed = 1;              ///< the application's random sequence

private:
    std::string m_error;
};

/// The controls of a fixed input: throttle and brake as action bytes, an
/// analogue steering amount (-1 left .. 1 right) as a wheel would give it,
/// and a script of timed changes "T:A,B,S;..." (from game time T on:
/// accelerate A, brake B, steer S).
class YScriptedController : public YCarController {
public:
    struct Entry {
        float time = 0.0f;
        uint8_t accelerate = 0, brake = 0;
        float steer = 0.0f;
    };
    /// clock: the game time the script reads; not owned.
    explicit YScriptedController(const float* clock) : m_clock(clock) {}
    /// False (nothing kept) when the script is malformed.
    bool SetScript(const char* text);
    void Fill(YCarControls& out) override;

    Entry fixed;
    bool handbrake = false;

private:
    const float* m_clock;
    std::vector<Entry> m_script;
};
