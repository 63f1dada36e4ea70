#pragma once
// YAiSandbox: computer drivers on the car sandbox, for the drive tool, the
// tests and the benchmark: a data directory's loop level, the AI manager
// with the route of level 1, variant 0 (the loop), and a plain race whose
// checkpoints are the route's links in order (a car takes the next one
// within 10 m, starting at the nearest link ahead of it). Cars start at the level's start points, all driven by the
// computer; the race is a lap race that never ends. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/YAiCarModules.h"
#include "ai/YAiManager.h"
#include "ai/YAiRaceHost.h"
#include "core/YConfig.h"
#include "tools/harness/YCarSandbox.h"

class YAiSandbox : public YAiRaceHost {
public:
    struct Entry {
        YCar* car = nullptr;
        std::unique_ptr<YAiController> control;
        int32_t taken = 0;  ///< checkpoints taken over all laps
        int32_t first = 0;  ///< the first checkpoint: the nearest link ahead of the start
    };

    /// Reads the level "level" of dataDir, the "ai" values of its
    /// configuration (defaults without one) and its route; false with
    /// Error() telling why.
    bool Load(const std::string& dataDir, const std::string& level = "loop");
    /// count computer cars of the object on the start points.
    bool AddCars(int count, const std::string& object = "democar");
    /// One simulation step: checkpoints, the drivers' plans, the world.
    void Step();
    void Run(float seconds);
    const std::string& Error() const { return m_error.empty() ? sandbox.Error() : m_error; }

    // YAiRaceHost.
    int32_t GameMode() override { return 1; }
    int32_t LapMode() override { return 0; }
    int32_t StepCounter() override { return static_cast<int32_t>(sandbox.sandbox.Steps()); }
    uint32_t& RandomSeed() override { return seed; }
    float SimDriving() override { return 5.0f; }
    float RaceTime() override { return sandbox.GameTime(); }
    YAiCarStanding Standing(const YCar& car) override;
    int32_t CheckpointCount() override;
    bool Checkpoint(int32_t i, YAiGoalObject& out) override;
    bool CheckpointTaken(const YCar&, int32_t) override { return false; }
    int32_t ItemCount() override { return 0; }
    bool Item(int32_t, YAiGoalObject&) override { return false; }
    bool ItemTaken(int32_t) override { return false; }

    YConfig config;
    YCarSandbox sandbox;
    YAiManager ai;
    std::vector<Entry> cars;
    uint32_t seed = 7;

private:
    int32_t FirstLinkAhead(const YCar& car);

    std::string m_error;
};
