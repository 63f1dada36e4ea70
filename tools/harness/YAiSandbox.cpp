/*
 * Runs computer-driven cars round a route without the game, acting as the race host that the AI
 * manager is given. Load prepares the level, configuration and manager, AddCars places the cars
 * and then loads the route, and Step advances the race, so they must be called in that order.
 * Progress is one counter per car, from which laps and the next checkpoint are derived.
 */
#include "tools/harness/YAiSandbox.h"

#include <cmath>

#include "vehicles/YCar.h"

bool YAiSandbox::Load(const std::string& dataDir, const std::string& level)
{
    if (!sandbox.Load(dataDir, level))
        return false;
    const bool loaded = config.LoadTextDir((dataDir + "/").c_str(), 0) != 0;
    config.SetStorageMode(kConfigStoreNothing);  // never written back
    (void)loaded;
    ai.LoadParams(config);
    ai.SetDirectories(dataDir + "/ai/", dataDir + "/sc/");
    ai.BeginLevel(this);
    return true;
}

bool YAiSandbox::AddCars(int count, const std::string& object)
{
    for (int i = 0; i < count; ++i) {
        float x, y, yaw;
        sandbox.SlotPlace(i, x, y, yaw);
        YCar* car = sandbox.AddCar(object, x, y, 0.0f, yaw, nullptr, nullptr);
        if (!car)
            return false;
        car->SetController(YCar::kComputerDriver, i, -1);
        Entry e;
        e.car = car;
        e.control = std::make_unique<YAiController>(ai, *this, *car);
        e.control->startSlot = i;
        // The entry owns the controller; moving the entry or growing the vector leaves the
        // controller at the same address, so this pointer stays valid.
        car->controller = e.control.get();
        cars.push_back(std::move(e));
    }
    std::vector<YCar*> list;
    for (auto& e : cars)
        list.push_back(e.car);
    ai.CreateDrivers(list.data(), static_cast<int32_t>(list.size()));
    if (!ai.LoadRoute(1, 0, true)) {
        m_error = "no route " + YRoute::FileName(ai.AiDir(), 1, 0, true);
        return false;
    }
    for (auto& e : cars)
        e.first = FirstLinkAhead(*e.car);
    return true;
}

int32_t YAiSandbox::FirstLinkAhead(const YCar& car)
{
    // The start may lie past a link (the finish behind the grid): the lap
    // begins at the nearest link in front of the car.
    const float* p = car.state.pos;
    const float* R = car.state.rot;
    int32_t best = 0;
    float bestD2 = 1e30f;
    for (int32_t i = 0; i < ai.Route().LinkCount(); ++i) {
        const YRoutePoint& q = ai.Route().Link(i).point;
        const float dx = q.x - p[0], dy = q.y - p[1];
        const float d2 = dx * dx + dy * dy;
        // A positive dot product with the car's forward axis means in front: for R[1] = 0, R[4] =
        // 1 an offset of (3, -4) gives -4 and is skipped. With nothing in front, link 0 is
        // returned.
        if (dx * R[1] + dy * R[4] > 0.0f && d2 < bestD2) {
            bestD2 = d2;
            best = i;
        }
    }
    return best;
}

void YAiSandbox::Step()
{
    // Counted before the drivers plan, so that they see the new standing. Height is ignored, and a
    // car takes at most one checkpoint per step.
    for (auto& e : cars) {
        YAiGoalObject o;
        if (Checkpoint((e.first + e.taken) % CheckpointCount(), o)) {
            const float* p = e.car->state.pos;
            if (std::hypot(p[0] - o.pos[0], p[1] - o.pos[1]) < 10.0f)
                ++e.taken;
        }
    }
    ai.Update();
    sandbox.Step();
}

void YAiSandbox::Run(float seconds)
{
    const int64_t rate = sandbox.sandbox.physics.world.stepsPerSecond;
    // Rounded, since 0.29f seconds at 100 steps per second is just under 29 and would truncate to
    // 28.
    const int64_t end = sandbox.sandbox.Steps() + static_cast<int64_t>(std::lround(double(seconds) * double(rate)));
    while (sandbox.sandbox.Steps() < end)
        Step();
}

YAiCarStanding YAiSandbox::Standing(const YCar& car)
{
    YAiCarStanding s;
    for (const auto& e : cars)
        if (e.car == &car) {
            // Laps count from the car's own first link: with 10 links, first 5 and taken 12 give 1
            // lap and next checkpoint 7.
            s.lapsDone = e.taken / CheckpointCount();
            s.nextCheckpoint = (e.first + e.taken) % CheckpointCount();
        }
    return s;
}

// At least 1 because callers divide by it; on an empty route Checkpoint still refuses index 0.
int32_t YAiSandbox::CheckpointCount() { return ai.Route().LinkCount() > 0 ? ai.Route().LinkCount() : 1; }

bool YAiSandbox::Checkpoint(int32_t i, YAiGoalObject& out)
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
