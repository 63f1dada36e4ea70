#pragma once
// YViewerDrive: the level viewer's -drive mode: one car of the car
// catalogue (or an object of that name) racing at the level's first start
// place in the application's race world, driven by the keyboard through
// control set 0 or by a script on the fake clock, at 200 steps per second,
// with a plain follow camera, its sounds and a pose log. It is the car
// host of that car. Main thread only.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/YMatrix34.h"
#include "race/YRescuePointList.h"
#include "vehicles/YCarControls.h"
#include "vehicles/YCarHost.h"

class YBindings;
class YCar;
class YEffectsManager;
class YGameParams;
class YInput;
class YItemLists;
class YLevel;
class YMissionDesc;
class YPhysicsHost;
class YRaceWorld;
class YSceneHost;
class YTerrainMaterials;
class YTyreTracks;
class YView;
class YDefencePlaces;
class YWeaponWorld;

/// The camera matrix of a pose: rows right, up, backward; yaw from +x
/// toward +y and pitch up, in degrees; translation p. The level viewer's
/// camera and the drive's fixed camera.
YMatrix34 LevelViewPose(const float p[3], float yawDegrees, float pitchDegrees);

/// What the drive mode takes from the application (not owned).
struct YDriveServices {
    YLevel* level = nullptr;
    YRaceWorld* world = nullptr;
    YPhysicsHost* physics = nullptr;  ///< the cars' body host
    YSceneHost* scene = nullptr;
    YEffectsManager* effects = nullptr;
    YTerrainMaterials* materials = nullptr;
    const YGameParams* game = nullptr;
    YItemLists* items = nullptr;
    uint32_t* seed = nullptr;               ///< the application's random seed
    float* gameTime = nullptr;              ///< the application's game time, set per step
    YBindings* bindings = nullptr;          ///< loaded from the configuration for the keyboard
    const YMissionDesc* mission = nullptr;  ///< the mission read; null: every weapon on
    YTyreTracks* tracks = nullptr;          ///< the level's tyre tracks; null: no marks
    YInput* input = nullptr;                ///< force feedback to its first usable device; null: none
};

/// A timed list of commands "accel 3; left 1; rescue; ...": each holds for
/// its seconds of game time, one after the other. accel: throttle; brake;
/// left, right: steer with the throttle held; coast: nothing; fire, turbo:
/// the action held; rescue, next, prev: Rescue A, Weapon Next or Weapon
/// Prev for one step.
class YDriveScript : public YCarController {
public:
    struct Command {
        enum Kind { kAccel, kBrake, kLeft, kRight, kCoast, kRescue, kFire, kTurbo, kNext, kPrev } kind = kCoast;
        float start = 0.0f;
        float length = 0.0f;
    };
    explicit YDriveScript(const float* clock) : m_clock(clock) {}
    /// False (nothing kept) when the text is malformed.
    bool Parse(const char* text);
    void Fill(YCarControls& out) override;
    /// The game time after the last command.
    float Length() const { return m_commands.empty() ? 0.0f : m_commands.back().start + m_commands.back().length; }

private:
    const float* m_clock;
    std::vector<Command> m_commands;
    int m_lastRescue = -1;
};

class YViewerDrive : public YCarHost {
public:
    /// cars: how many cars race (the first is the driven, logged and heard one).
    YViewerDrive(const YDriveServices& services, const std::string& car, const std::string& script,
                 const std::string& poseLog, int cars = 1);
    ~YViewerDrive();

    /// The cars at the start places; false with a message.
    bool Start();
    /// Steps the world up to the frame's game time; writes the pose log.
    void Advance(float untilGameTime);
    /// The follow camera and the car's sounds.
    void PlaceCamera(YView& view);
    YCar* Car() const { return m_cars.empty() ? nullptr : m_cars.front(); }
    /// The weapons of the drive (the car's, the level's defences); null
    /// before Start.
    YWeaponWorld* Weapons() const { return m_weapons.get(); }
    /// "ROCKETS 20": the current weapon's ammunition and count.
    std::string WeaponLine() const;
    /// The driven car starts at (x, y) on the ground, heading yaw degrees
    /// from +x, instead of the first start place; before Start.
    void SetStart(const float xyYaw[3]);
    /// The view's camera stays where it is (the listener still follows it).
    bool fixedCamera = false;

    // YCarHost.
    void HitTestGridNodes(YRayBundleQuery& query) override;
    const YCarRules& CarRules() override { return m_rules; }
    const YTerrainMaterials& TerrainMaterials() override;
    YCarEvents* CarEvents() override;
    void DamageObject(int32_t attacker, YGameEntity& entity, float amount) override;
    void TakeIntoLevel(YSceneNode& node, bool hide) override;
    void RemoveFromLevel(YSceneNode& node) override;
    YEffect* NewEffect(int32_t classId) override;
    YTyreTracks* TyreTracks() override { return m_app.tracks; }
    const YGameParams* GameParams() override;
    uint32_t* RandomSeed() override;
    YRescuePoint* RescuePoints(int32_t& count) override;
    int32_t CarCount() override { return static_cast<int32_t>(m_cars.size()); }
    YCar* CarAt(int32_t i) override { return i >= 0 && i < CarCount() ? m_cars[static_cast<size_t>(i)] : nullptr; }
    int32_t DefenceCount() override;
    YGameEntity* DefenceAt(int32_t i) override;
    bool IsEnergyStation(const YGameEntity& e) override;
    /// The vibration and the spring of the driven car's device.
    void UpdateForces(YCar& car, float amplitude, float frequency, float coefficient, float offset) override;
    void StopForces(YCar& car) override;
    /// The first usable force-feedback device of the input, opened, becomes
    /// the car's (Start does this for the driven car); none: the car sends
    /// no forces.
    void PickForceDevice(YCar& car);
    /// The device force feedback goes to, -1 none.
    int ForceDevice() const { return m_forceDevice; }

private:
    bool GroundBelow(float x, float y, float& z);
    void StartWeapons();
    void LogPose();

    YDriveServices m_app;
    std::string m_carName, m_scriptText, m_poseLogPath;
    YCarRules m_rules;
    YRescuePointList m_points;
    int m_carCount = 1;
    bool m_haveStart = false;
    float m_start[3] = {};
    std::vector<YCar*> m_cars;  ///< owned by the race world
    YCar* m_car = nullptr;      ///< the driven one, armed
    std::vector<std::unique_ptr<YCarController>> m_controllers;
    std::FILE* m_poseLog = nullptr;
    int64_t m_steps = 0;
    int32_t m_stepCounter = 0;
    int m_forceDevice = -1;  ///< the defences' visual step counter
    std::unique_ptr<YWeaponWorld> m_weapons;
    std::unique_ptr<YDefencePlaces> m_places;
};
