// Shared set-up of the race rules' tests: a race world with plain cars, the
// race's item lists with hand-placed items, a mission and the game
// defaults, a host that records the events it is asked to post, and the
// logging display.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fx/YGameParams.h"
#include "race/YItemLists.h"
#include "race/YItemNode.h"
#include "race/YMissionDesc.h"
#include "race/YRaceRules.h"
#include "race/YRaceWorld.h"
#include "race/YRulesLog.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCar.h"

// Runs the race rules without a level or an event queue: the fixture owns the cars, items and
// mission, and the rules reach them through the race world and the item lists. A test sets mission
// values, adds cars and items and calls Start, then moves cars with Step or Visit, which advance
// the host's race clock and run the rules. The outcome is read back from the host's recorded
// events and counters and from the log's lines.
struct RulesEvent {
    uint32_t id;
    int32_t delayMs;
    uint32_t wParam, lParam;
};

class RulesTestHost : public YRulesHost {
public:
    float RaceClock() override { return raceClock; }
    float WallClock() override { return wallClock; }
    void PostEvent(uint32_t id, int32_t delayMs, uint32_t wParam, uint32_t lParam) override
    {
        // The delay is recorded, not waited for, and nothing is dispatched: a test that needs an
        // event's effect has to cause it itself.
        events.push_back({id, delayMs, wParam, lParam});
    }
    int32_t LapCount() override { return laps; }
    uint32_t& Seed() override { return seed; }
    void FinishGame() override { ++finishGames; }
    bool IsNetClient() override { return netClient; }

    int Count(uint32_t id) const
    {
        return static_cast<int>(
            std::count_if(events.begin(), events.end(), [id](const RulesEvent& e) { return e.id == id; }));
    }
    // The result points into events, so a later PostEvent can leave it dangling when the vector
    // grows; it is null if no such event was posted.
    const RulesEvent* Last(uint32_t id) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->id == id)
                return &*it;
        return nullptr;
    }

    float raceClock = 0.0f;
    // Step moves only raceClock; this clock stands still unless a test sets it.
    float wallClock = 100.0f;
    int32_t laps = 2;
    uint32_t seed = 1;
    int finishGames = 0;
    bool netClient = false;
    std::vector<RulesEvent> events;
};

class RulesKit : public ::testing::Test {
protected:
    RulesKit()
    {
        // Every mission value 0 unless a test sets it.
        std::fill(std::begin(mission.values), std::end(mission.values), 0.0f);
        log.echo = false;
        // Relies on the five ids from kCarGunMax on being consecutive.
        for (int k = 0; k < 5; ++k)
            Set(rulesmis::kCarGunMax + k, 50.0f);
        Set(rulesmis::kCarTurboMax, 3.0f);
        Set(rulesmis::kCarRespawnTime, 0.0f);
        Set(rulesmis::kLapTime, 0.0f);
    }

    void Set(int32_t id, float v) { mission.values[id] = v; }

    // The car is held by pointer, so the returned reference stays good when more cars are added.
    // Ids count from 1 and race indices from 0: the first car has id 1, index 0 and stands at x =
    // 1100, the second has id 2, index 1 and x = 1200.
    YCar& AddCar(int32_t controlMode = 1, bool view = true)
    {
        cars.emplace_back(new YCar(nullptr));
        YCar& c = *cars.back();
        c.id = static_cast<uint32_t>(cars.size());
        c.raceIndex = static_cast<int32_t>(cars.size() - 1);
        c.driver.controlMode = controlMode;
        c.state.rot[0] = c.state.rot[4] = c.state.rot[8] = 1.0f;
        c.state.pos[0] = 1000.0f + 100.0f * static_cast<float>(cars.size());
        world.cars.push_back(&c);
        rules.SetView(c, view);
        return c;
    }

    /// A sphere item of the kind at (x, y, z), selected and in play.
    YItemNode& AddItem(int32_t kind, float x, float y, float z, float radius = 3.0f)
    {
        items_.emplace_back(new YItemNode(nullptr, &items));
        YItemNode& it = *items_.back();
        nodes.emplace_back(new YSceneNode);
        it.node = nodes.back().get();
        it.rec.kind = kind;
        it.rec.shape = 0;
        it.rec.radius = radius;
        it.world.SetIdentity();
        it.world.m[9] = x;
        it.world.m[10] = y;
        it.world.m[11] = z;
        // Must follow the translation above, or the inverse would belong to an item at the origin.
        YMatrix34::Inverse(it.invWorld, it.world);
        it.SetState(1);
        auto& sel = items.selectedItems[kind];
        sel.push_back(&it);
        // The counts are stored apart from the lists, so both are brought up to date with each
        // item added.
        items.counts[kind].selected = static_cast<int32_t>(sel.size());
        items.allItems[kind].push_back(&it);
        items.counts[kind].total = static_cast<int32_t>(items.allItems[kind].size());
        return it;
    }

    void Start()
    {
        rules.ResetRaceCounters();
        rules.OnGo();
    }

    static void MoveTo(YCar& c, float x, float y, float z)
    {
        c.state.pos[0] = x;
        c.state.pos[1] = y;
        c.state.pos[2] = z;
    }

    /// One step of dt seconds: the clock, then every car's rules in play.
    void Step(float dt = 0.005f)
    {
        // Advanced once, before the loop, so that all cars are judged at the same new time.
        host.raceClock += dt;
        for (auto& c : cars) {
            rules.ApplyTimeLimit(*c);
            rules.UpdateCar(*c, true);
        }
    }

    /// The car drives into the item and out again.
    void Visit(YCar& c, const YItemNode& it, float dt = 0.5f)
    {
        MoveTo(c, it.world.m[9], it.world.m[10], it.world.m[11]);
        Step(dt);
        // Far outside a default 3 m sphere near the origin. The car stays here afterwards, and a
        // visit takes two steps, so 1 s of race time by default.
        MoveTo(c, 5000.0f, 5000.0f, 0.0f);
        Step(dt);
    }

    /// Lines of the log that contain the text.
    int Logged(const std::string& text) const
    {
        return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(),
                                              [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    std::string LastLine() const { return log.lines.empty() ? std::string() : log.lines.back(); }

    YRaceWorld world{nullptr};
    // The item lists' own clocks; Step does not advance them.
    float raceTime = 0.0f, appClock = 0.0f;
    YItemLists items{nullptr, &raceTime, &appClock};
    YMissionDesc mission{nullptr, "test"};
    YGameParams game;
    RulesTestHost host;
    YRulesLog log;
    // Declared after the objects it is built from, since members are initialised in declaration
    // order.
    YRaceRules rules{world, items, mission, game, host, log};
    std::vector<std::unique_ptr<YCar>> cars;
    std::vector<std::unique_ptr<YSceneNode>> nodes;
    std::vector<std::unique_ptr<YItemNode>> items_;

    ~RulesKit() override
    {
        // The world lists the cars by raw pointer and outlives the vector that owns them, so the
        // list is emptied first.
        world.cars.clear();
        items_.clear();
    }
};
