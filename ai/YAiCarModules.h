#pragma once
// The computer driver's car side: once per simulation step of a computer-
// driven car, the modules turn the manager's target points into the car's
// control record as a player's input would: the steering amounts, the
// accelerate, brake, handbrake and turbo actions, and the stabiliser.
// YAiController is the car's controller that runs them. Angles in degrees,
// distances in level units, times in seconds of race time. Main thread.

#include <cstdint>

#include "ai/YAiCarWeapons.h"
#include "vehicles/YCarControls.h"

class YAiManager;
class YAiWeaponCar;
class YAiRaceHost;
class YCar;

/// The driver's state kept with the car.
struct YAiCarState {
    float unstableSince = 0.0f;
    float stabilizerChangeTime = 0.0f;
    float lastWeaponSwitch = 0.0f;
    float weaponBlockedUntil[7] = {};
    int32_t weaponFired = 0;
    float catchUpFactor = 1.0f;
    float catchUpBase = 0.1f;
    float aiSkill = 0.5f;
    float smoothedTarget[3] = {};
    int32_t smoothedTargetSet = 0;

    /// The race reset: timers, switches and the smoothed target cleared, factor 1.
    void ResetRace();
};

/// What one tick reads besides the car and the parameters.
struct YAiTickContext {
    int32_t raceState = 2;
    float damage = 0.0f;
    int32_t stepCounter = 0;
    int32_t startSlot = 0;
    float raceTime = 0.0f;
    int32_t gameMode = 1;
    float demolition = 0.0f;   ///< CAR_DEMOLITION_AMOUNT
    float arenaRadius = 0.0f;  ///< trigger radius of the level's first arena object
    float rampStep = 0.005f;
    // The catch-up rule's standing: points (REQ_POINTS set) or kills of
    // this car and the best of the other human cars (-1 none).
    bool pointsRace = false;
    int32_t ownScore = 0;
    int32_t bestHumanScore = -1;
    // Weapons (CAR_WITH_GUNS set): the car's weapon side, null without guns.
    YAiWeaponCar* weapons = nullptr;
    uint32_t* seed = nullptr;  ///< the application's generator
    /// The race, for the car's own target when it has no planned path.
    YAiRaceHost* host = nullptr;
};

class YAiCarModules {
public:
    YAiCarModules(YAiManager& ai, YCar& car, YAiCarState& st) : ai(ai), car(car), st(st) {}

    void AiTick(const YAiTickContext& ctx, YCarControls& c);
    void AiSteer(float angle, float rampStep, YCarControls& c);
    void AiStabilize(float raceTime);
    void AiDrive(const YAiTickContext& ctx, YCarControls& c);
    void AiSpeedControl(float angle, float absAngle, const float points[2][3], const float velocity[3], bool hasSpeed,
                        float rampStep, YCarControls& c);
    /// Kill races and arenas without demolition: ramming the target T.
    void AiRam(const YAiTickContext& ctx, float angle, float absAngle, const float T[3], YCarControls& c);

private:
    YAiManager& ai;
    YCar& car;
    YAiCarState& st;
};

/// The controller of a computer-driven car: the record it is given keeps
/// last step's amounts, which the steering's rate limit starts from.
class YAiController : public YCarController {
public:
    YAiController(YAiManager& ai, YAiRaceHost& host, YCar& car) : ai(ai), host(host), car(car), weapons(car) {}
    void Fill(YCarControls& out) override;

    YAiCarState state;
    int32_t startSlot = 0;

private:
    YAiManager& ai;
    YAiRaceHost& host;
    YCar& car;
    YAiCarWeapons weapons;
};
