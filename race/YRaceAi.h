#pragma once
// YRaceAi: the computer drivers in a race. It answers the AI manager for the
// race (the mission's values, the step counter and generator, checkpoints
// and pick items as goals, each car's standing), begins the level for the
// manager once the race world holds its cars, and gives every computer-
// driven car its controller. With autopilot every car is driven by the
// computer from a set time after the start; the human cars keep their
// control mode. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/YAiCarModules.h"
#include "ai/YAiManager.h"
#include "ai/YAiRaceHost.h"

class YAiManager;
class YRaceHost;
class YRaceSession;
class YCar;
class YCarController;
struct YRaceRecord;

/// Every car takes the drivers' automatic rescue switch (RESCUE) and its
/// seven values (RESCUE_MIN_SPEED .. RESCUE_TIME_LAST_RESCUE).
void LoadCarRescueParams(const YAiManager& ai, const std::vector<YCar*>& cars);

/// The autopilot's controls of a human car: the computer driver drives;
/// the player's camera and display actions (next and previous camera, look
/// back, display version) still come from the player's own controller.
class YAutopilotController : public YCarController {
public:
    /// driver: the car's computer driver; player: the car's own controller
    /// (null: none). Neither is owned.
    YAutopilotController(YCarController& driver, YCarController* player) : m_driver(driver), m_player(player) {}
    void Fill(YCarControls& out) override;

private:
    YCarController& m_driver;
    YCarController* m_player;
    YCarControls m_playerRecord;
};

class YRaceAi : public YAiRaceHost {
public:
    explicit YRaceAi(YRaceSession& session);
    ~YRaceAi();

    /// Level load, after the cars: the manager's BeginLevel, CreateDrivers
    /// over the race world's cars and LoadRoute of the level and variant
    /// (0-based catalogue indices); a controller for each computer car.
    void BeginLevel(int32_t level, int32_t variant);
    /// autopilotAfter >= 0: every car is driven from that many seconds of
    /// race time on (the human cars' own controllers are kept for the end).
    void SetAutopilot(float autopilotAfter) { m_autopilotAfter = autopilotAfter; }
    /// Once a step, before the cars' controls: hands the human cars to
    /// their computer drivers when the autopilot's time has come.
    void Update();
    /// Drops the controllers (the cars get theirs back), the drivers and
    /// the ghosts: the level ends.
    void Clear();
    /// Race start: the ghosts shown when the mission asks for them, the
    /// reference run (the track map) and the ghosts' recordings loaded.
    void BeginRace();
    /// Once a step, before the world's: at step 0 of each (re)start a
    /// recording begins for every local human car; every tenth step each
    /// takes the car's position.
    void Capture();
    /// At the results of a race: the local human cars' runs saved (free
    /// play: the track record when better; a mission: into the profile's
    /// folder when its booked record became the kept one).
    void SaveRuns(const std::vector<int32_t>& keptProfiles);
    /// The runs of the race: the reference runs, the local drivers' and
    /// the others' of the race's result set.
    YAiRecordingRace RecordingRace();
    /// A profile's run of a mission ("%s\ssc_%d.sc").
    static std::string ProfileRunPath(const char* profileDir, int32_t mission);
    static constexpr uint32_t kCaptureInterval = 10;
    /// A restart: every driver's race state back to its start.
    void ResetRace();

    // YAiRaceHost.
    int32_t GameMode() override;
    int32_t LapMode() override;
    int32_t StepCounter() override;
    uint32_t& RandomSeed() override;
    float SimDriving() override;
    float RaceTime() override;
    YAiCarStanding Standing(const YCar& car) override;
    int32_t CheckpointCount() override;
    bool Checkpoint(int32_t i, YAiGoalObject& out) override;
    bool CheckpointTaken(const YCar& car, int32_t i) override;
    int32_t ItemCount() override;
    bool Item(int32_t i, YAiGoalObject& out) override;
    bool ItemTaken(int32_t i) override;
    float DemolitionAmount() override;
    bool CarWithGuns() override;
    float ArenaRadius() override;
    int32_t StripMaterial() override;
    bool TrackProgress(const YCar& car, float point[3]) override;

private:
    /// The rules' record of the car (null before the rules are set).
    const YRaceRecord* RecordOf(const YCar& car) const;

    struct Driven {
        YCar* car = nullptr;
        std::unique_ptr<YAiController> controller;
        YCarController* own = nullptr;                    ///< the car's controller before
        std::unique_ptr<YAutopilotController> autopilot;  ///< a human car's, while the autopilot drives
    };
    YRaceHost& m_host;
    YRaceSession& m_session;
    std::vector<Driven> m_driven;
    float m_autopilotAfter = -1.0f;
    bool m_autopilotOn = false;
    bool m_noAI = false;  ///< "misc"/"noAI" at the level's start
    YAiRecordingRace m_race;
};
