// A whole lap race under the rules on the demo loop: the level and its
// selected items as the race loads them, the application's event queue on
// a clock of 5 ms per step, the race's end sequence (3518, 3284, 3285) as
// the race state runs it. The car is set on a gun pick-up and then on each
// selected checkpoint in turn, two laps, to "FINISH!" and the final dump.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YEventQueue.h"
#include "fx/YGameParams.h"
#include "race/YRaceRules.h"
#include "race/YRaceWorld.h"
#include "race/YRulesLog.h"
#include "tests/race/RaceLevelKit.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarParamIds.h"

namespace {

class WholeRace : public RaceLevelTest, public YRulesHost {
protected:
    ~WholeRace() override { world.cars.clear(); }

    float RaceClock() override { return static_cast<float>(steps) * 0.005f; }
    float WallClock() override { return static_cast<float>(steps) * 0.005f + 50.0f; }
    void PostEvent(uint32_t id, int32_t delayMs, uint32_t wParam, uint32_t lParam) override
    {
        queue.PostDelayed(id, delayMs, wParam, lParam);
    }
    int32_t LapCount() override { return mission->IntValue(kMisLapCount); }
    uint32_t& Seed() override { return randomSeed; }
    void FinishGame() override
    {
        if (playState == 5)
            return;
        playState = 5;
        queue.Post(3518);
    }

    // One step: the rules of the car, then every due event, handled as the
    // race state does.
    void Step()
    {
        ++steps;
        rules->ApplyTimeLimit(car);
        rules->UpdateCar(car, true);
        YEvent e;
        while (queue.Get(e)) {
            seen.push_back({e.id, steps});
            if (e.id == 3518)
                rules->FinishAllCars();
            else if (e.id == 3284)
                queue.PostDelayed(3285, 1500);
            else if (e.id == 3285)
                dump = ResultsToJson(rules->Results());
        }
    }
    void StandAt(const YItemNode& it, int n)
    {
        for (int k = 0; k < 3; ++k)
            car.state.pos[k] = it.world.m[9 + k];
        for (int i = 0; i < n; ++i)
            Step();
    }
    void Away(int n)
    {
        car.state.pos[0] = car.state.pos[1] = 5000.0f;
        for (int i = 0; i < n; ++i)
            Step();
    }
    int StepOf(uint32_t id) const
    {
        for (const auto& s : seen)
            if (s.first == id)
                return s.second;
        return -1;
    }
    int Logged(const std::string& t) const
    {
        int n = 0;
        for (const std::string& l : log.lines)
            n += l.find(t) != std::string::npos;
        return n;
    }

    int64_t steps = 0;
    int32_t playState = 4;
    YEventQueue queue{[this] { return static_cast<uint32_t>(steps * 5); }};
    YRaceWorld world{nullptr};
    YGameParams game;
    YRulesLog log;
    std::unique_ptr<YRaceRules> rules;  // made once the mission is read
    YCar car{nullptr};
    std::vector<std::pair<uint32_t, int64_t>> seen;
    std::string dump;
};

TEST_F(WholeRace, TwoLapsOnTheDemoLoopFromGunPickUpToTheDump)
{
    ASSERT_EQ(LoadDemo("race1", "loop"), 1) << level.LastError();
    rules = std::make_unique<YRaceRules>(world, items, *mission, game, *this, log);
    log.echo = false;
    car.id = 1;
    car.driver.controlMode = 1;
    car.state.rot[0] = car.state.rot[4] = car.state.rot[8] = 1.0f;
    car.carParams[carp::kGunMax] = 100.0f;
    world.cars.push_back(&car);
    rules->SetView(car, true);
    rules->ResetRaceCounters();
    rules->OnGo();

    const int32_t K = items.counts[kItemCheckpoint].selected;
    ASSERT_EQ(K, 8);
    ASSERT_GT(items.counts[kItemGun].selected, 0);
    const int32_t L = mission->IntValue(kMisLapCount);
    ASSERT_EQ(L, 2);

    const int32_t before = car.ammo[kAmmoGun].count;
    StandAt(*items.Selected(kItemGun)[0], 1);
    const int32_t gain = car.ammo[kAmmoGun].count - before;
    EXPECT_EQ(gain, static_cast<int32_t>(std::min(game[kGpGunInc], 100.0f - static_cast<float>(before))));
    EXPECT_GT(gain, 0);
    EXPECT_EQ(Logged("info: YOU HAVE GOT | " + std::to_string(gain) + " MISSILE"), 1);
    Away(10);

    for (int lap = 0; lap < L; ++lap)
        for (int32_t i = 0; i < K; ++i) {
            StandAt(*items.Selected(kItemCheckpoint)[static_cast<size_t>(i)], 1);
            Away(200);
        }
    Away(1400);  // 7 s: the finish place, the race over, the results

    EXPECT_EQ(car.race.state, 3);
    EXPECT_EQ(Logged("WRONG CHECKPOINT!"), 0);
    EXPECT_EQ(Logged("message 1: CHECKPOINT!"), 2 * K - 1);
    EXPECT_EQ(Logged("message 1: FINISH!"), 1);
    // Laps left after the first lap, 1.5 s after its last checkpoint; the
    // finish place 1 s after the finish; then the race end sequence.
    const int lapEnd = StepOf(3287);
    ASSERT_GT(lapEnd, 0);
    const int finished = StepOf(3288);
    ASSERT_GT(finished, lapEnd);
    const int over = StepOf(3518);
    ASSERT_GT(over, 0);
    EXPECT_LT(over, finished);
    EXPECT_EQ(StepOf(3284) - over, 600);
    EXPECT_EQ(StepOf(3285) - StepOf(3284), 300);
    EXPECT_EQ(finished - over, 200);

    ASSERT_FALSE(dump.empty());
    EXPECT_NE(dump.find("\"status\": 3"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"laps\": 2"), std::string::npos) << dump;
    const YRaceRecord& r = *rules->Record(car);
    ASSERT_EQ(r.checkTimeCount, 2 * K);
    for (int i = 1; i < r.checkTimeCount; ++i)
        EXPECT_GT(r.checkTimes[i], r.checkTimes[i - 1]);
}

}  // namespace
