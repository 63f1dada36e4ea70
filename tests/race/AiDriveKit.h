// Computer drivers on the car sandbox: the demo data in a temporary
// directory, the loop level, the AI manager with its route, and a plain
// race host whose checkpoints are the route's links in order (a car takes
// the next one within 10 m of it). Cars start at the level's start points.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ai/YAiCarModules.h"
#include "ai/YAiManager.h"
#include "ai/YAiRaceHost.h"
#include "core/YConfig.h"
#include "race/YCarSandbox.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/DemoData.h"
#include "vehicles/YCar.h"

namespace aidrive {

class Race : public YAiRaceHost {
public:
    struct CarRecord {
        YCar* car = nullptr;
        std::unique_ptr<YAiController> control;
        int32_t next = 0;  ///< checkpoints taken, all laps
    };

    explicit Race(const std::string& dataDir) : dir(dataDir) {}

    /// Loads the loop and its route; false when either is missing.
    bool Load()
    {
        if (!sandbox.Load(dir, "loop"))
            return false;
        ai.LoadParams(config);
        ai.BeginLevel(this);
        ai.SetDirectories(dir + "/ai/", dir + "/sc/");
        return true;
    }

    /// count computer cars on the start points, then the route.
    bool AddCars(int count)
    {
        for (int i = 0; i < count; ++i) {
            float x, y, yaw;
            sandbox.SlotPlace(i, x, y, yaw);
            YCar* car = sandbox.AddCar("democar", x, y, 0.0f, yaw, nullptr, nullptr);
            if (!car)
                return false;
            car->SetController(YCar::kComputerDriver, i, -1);
            CarRecord r;
            r.car = car;
            r.control = std::make_unique<YAiController>(ai, *this, *car);
            r.control->startSlot = i;
            car->controller = r.control.get();
            cars.push_back(std::move(r));
        }
        std::vector<YCar*> list;
        for (auto& r : cars)
            list.push_back(r.car);
        ai.CreateDrivers(list.data(), static_cast<int32_t>(list.size()));
        return ai.LoadRoute(1, 0, true);
    }

    void Step()
    {
        for (auto& r : cars) {
            YAiGoalObject o;
            if (Checkpoint(r.next % CheckpointCount(), o)) {
                const float* p = r.car->state.pos;
                if (std::hypot(p[0] - o.pos[0], p[1] - o.pos[1]) < 10.0f)
                    ++r.next;
            }
        }
        ai.Update();
        sandbox.Step();
    }

    void Run(float seconds)
    {
        const int64_t rate = sandbox.sandbox.physics.world.stepsPerSecond;
        const int64_t end = sandbox.sandbox.Steps() + static_cast<int64_t>(std::lround(double(seconds) * rate));
        while (sandbox.sandbox.Steps() < end)
            Step();
    }

    // YAiRaceHost.
    int32_t GameMode() override { return 1; }
    int32_t LapMode() override { return 0; }
    int32_t StepCounter() override { return static_cast<int32_t>(sandbox.sandbox.Steps()); }
    uint32_t& RandomSeed() override { return seed; }
    float SimDriving() override { return 5.0f; }
    float RaceTime() override { return sandbox.GameTime(); }
    YAiCarStanding Standing(const YCar& car) override
    {
        YAiCarStanding s;
        for (auto& r : cars)
            if (r.car == &car) {
                s.lapsDone = r.next / CheckpointCount();
                s.nextCheckpoint = r.next % CheckpointCount();
            }
        return s;
    }
    int32_t CheckpointCount() override { return ai.Route().LinkCount() > 0 ? ai.Route().LinkCount() : 1; }
    bool Checkpoint(int32_t i, YAiGoalObject& out) override
    {
        if (i < 0 || i >= ai.Route().LinkCount())
            return false;
        const YRoutePoint& p = ai.Route().Link(i).point;
        out.pos[0] = p.x;
        out.pos[1] = p.y;
        out.pos[2] = p.z * 0.2f;
        out.routeLink = i;
        return true;
    }
    bool CheckpointTaken(const YCar&, int32_t) override { return false; }
    int32_t ItemCount() override { return 0; }
    bool Item(int32_t, YAiGoalObject&) override { return false; }
    bool ItemTaken(int32_t) override { return false; }

    std::string dir;
    YConfig config;
    YCarSandbox sandbox;
    YAiManager ai;
    std::vector<CarRecord> cars;
    uint32_t seed = 7;
};

/// The demo data, written once per test program.
inline const std::string& DemoDir()
{
    static TempDir dir;
    static bool written = WriteDemoData(dir.Path());
    (void)written;
    return dir.Path();
}

}  // namespace aidrive
