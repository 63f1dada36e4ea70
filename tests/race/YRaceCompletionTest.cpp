// The completion of a race for the cars still racing, per game mode, on
// fixed seeds: every car ends with a standing, projections stay within
// the race, and the cases without a meaningful projection keep what the
// cars had (no time, no checkpoints, 0/0, no destruction rate).
#include <cmath>

#include "platform/PlatRand.h"
#include "race/YPlayerRoster.h"
#include "race/YResultValues.h"
#include "tests/race/RulesKit.h"
#include "tests/support/PlainRaceHost.h"

namespace {

// Completes races from hand-made standings and checks limits more than exact results, since the
// outcome depends on random draws. A test sets the mission's values, adds items and cars, calls
// Start, writes the records, seeds the generator and only then calls Complete, which runs the
// roster's CompleteRace on the same rules, items and world. The records must be written after
// Start and the seed set before Complete, or the case would not be the one described.
class Completion : public RulesKit {
protected:
    void Complete(int32_t laps = 2)
    {
        // Each call uses a new roster, so nothing carries over between completions except the
        // rules, the items, the world and the random state. With four checkpoints, the default two
        // laps make a race of 8.
        YPlayerRoster roster;
        roster.host = &app;
        roster.currentMission = &mission;
        roster.CompleteRace(rules, items, world, laps);
    }
    PlainRaceHost app;  // the application clock of the completion
    // This returns the rules' own record, so writing through it sets the standing that the
    // completion starts from. Record i belongs to cars[i].
    YRaceRecord& Rec(int i) { return rules.MutableRecords()[static_cast<size_t>(i)]; }
    void Checkpoints(int n)
    {
        for (int i = 0; i < n; ++i)
            AddItem(kItemCheckpoint, 100.0f * static_cast<float>(i), 0, 0);
    }
};

TEST_F(Completion, ALapRaceWithoutAFinisherProjectsEveryCarWithinTheRace)
{
    Set(rulesmis::kGameMode, 1);
    Checkpoints(4);
    for (uint32_t seed : {1u, 7u, 99u, 12345u}) {
        // Both lists are emptied together, so that each seed starts with four new cars instead of
        // adding to those of the seed before.
        cars.clear();
        world.cars.clear();
        for (int i = 0; i < 4; ++i)
            AddCar(i == 0 ? 1 : 2);
        Start();
        for (int i = 0; i < 4; ++i) {
            // The cars start at 0, 1, 6 and 7 of 8 checkpoints; car 3, for instance, has 1 lap and
            // 3 checkpoints, 1 * 4 + 3 = 7. It has no race time, so there is no pace to project
            // from.
            Rec(i).lapsDone = i / 2;
            Rec(i).checkInLap = i;
            Rec(i).raceTime = i == 3 ? 0.0f : 20.0f + 5.0f * static_cast<float>(i);
        }
        plat::SRand(seed);
        Complete();
        for (int i = 0; i < 4; ++i) {
            const YRaceRecord& r = Rec(i);
            const int32_t progress = r.lapsDone * 4 + r.checkInLap;
            EXPECT_LE(progress, 8) << "seed " << seed << " car " << i;
            // The right side is the car's progress before the completion, so standing still is
            // allowed and losing ground is not.
            EXPECT_GE(progress, (i / 2) * 4 + i) << "never backwards";
            EXPECT_TRUE(std::isfinite(r.raceTime)) << seed;
            // State 3 is a finished car and 4 a wrecked one; no car may be left racing.
            EXPECT_TRUE(r.car->race.state == 3 || r.car->race.state == 4) << seed;
        }
        EXPECT_EQ(Rec(3).raceTime, 0.0f) << "a car without time keeps it";
    }
}

TEST_F(Completion, ALapRaceWithAFinisherBringsTheOthersHomeOrWrecksThem)
{
    Set(rulesmis::kGameMode, 1);
    Checkpoints(4);
    for (int i = 0; i < 3; ++i)
        AddCar(2);
    Start();
    cars[0]->race.state = 3;
    Rec(0).raceTime = 60.0f;
    Rec(0).finishTime = 100.0f;
    Rec(0).lapsDone = 2;
    Rec(1).lapsDone = 1;
    Rec(1).raceTime = 40.0f;
    Rec(2).raceTime = 5.0f;  // no progress: counted as one checkpoint
    // The clock is past the finisher's 100, so a car brought home now gets 130 and sorts behind
    // it.
    app.clock = 130.0f;
    plat::SRand(3);
    Complete();
    int home = 0;
    for (int i = 1; i < 3; ++i) {
        const YRaceRecord& r = Rec(i);
        // Nobody may end with a better time than the real finisher's 60.
        EXPECT_GE(r.raceTime, 60.0f) << i;
        EXPECT_LE(r.lapsDone * 4 + r.checkInLap, 8) << i;
        if (r.car->race.state == 3) {
            // Home now, behind the car that really finished (a time of 0
            // put it first).
            ++home;
            EXPECT_EQ(r.lapsDone, 2) << i;
            EXPECT_FLOAT_EQ(r.finishTime, 130.0f) << i;
            EXPECT_GE(rules.UpdateRacePlace(*r.car), 1) << i;
        }
    }
    // Without this the checks for finished cars could be skipped for both and the test would pass
    // empty.
    EXPECT_GT(home, 0) << "seed 3 brings a car home";
    EXPECT_EQ(rules.UpdateRacePlace(*cars[0]), 0);
}

TEST_F(Completion, WithoutCheckpointsALapCountsOneAndTheRequirementCaseKeepsAZeroTime)
{
    Set(rulesmis::kGameMode, 1);
    // No checkpoint items are added, so the lap itself must count as one, and checkInLap has no
    // value to take but 0.
    Set(rulesmis::kReqLapCheck, 2);
    Set(rulesmis::kLapTime, 60);
    AddCar(2);
    AddCar(2);
    Start();
    Rec(0).lapsDone = 1;
    Rec(0).raceTime = 30.0f;
    Rec(1).lapsDone = 1;
    // A pace worked out from this time would divide by zero; the car must keep its lap and its 0
    // instead.
    Rec(1).raceTime = 0.0f;
    plat::SRand(5);
    Complete();
    EXPECT_LE(Rec(0).lapsDone, 2);
    EXPECT_EQ(Rec(0).checkInLap, 0) << "one checkpoint per lap";
    EXPECT_EQ(Rec(1).lapsDone, 1) << "no division by a zero time";
    EXPECT_EQ(Rec(1).raceTime, 0.0f);
}

TEST_F(Completion, DestroyCarsWithoutDestructionsProjectsNothing)
{
    Set(rulesmis::kGameMode, 3);
    Set(rulesmis::kReqTime, 100);
    Set(rulesmis::kReqDestCars, 3);
    for (int i = 0; i < 3; ++i)
        AddCar(2);
    Start();
    // All three cars have driven but destroyed nothing, so there is no rate to project: the time
    // stays at 30, yet the cars still end in state 3.
    for (int i = 0; i < 3; ++i)
        Rec(i).raceTime = 30.0f;
    plat::SRand(1);
    Complete();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Rec(i).raceTime, 30.0f);
        EXPECT_EQ(cars[static_cast<size_t>(i)]->carsDestroyed, 0);
        EXPECT_EQ(cars[static_cast<size_t>(i)]->race.state, 3);
    }
    // With destructions the time moves on and wrecks stay within the race.
    cars[0]->carsDestroyed = 1;
    // The first completion left the cars finished. They go back to racing, or the second would
    // have nothing to complete.
    for (int i = 0; i < 3; ++i)
        cars[static_cast<size_t>(i)]->race.state = 2;
    Complete();
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(Rec(i).raceTime, 30.0f);
        EXPECT_LE(cars[static_cast<size_t>(i)]->carsDestroyed, 3);
    }
}

TEST_F(Completion, PickUpHandsOutTheRemainingItemsOnly)
{
    Set(rulesmis::kGameMode, 0);
    Set(rulesmis::kReqItems, 3);
    // There are four items though three are required, so the limit checked below is what exists,
    // not what is needed.
    for (int i = 0; i < 4; ++i)
        AddItem(kItemPick, 50.0f * static_cast<float>(i), 0, 0);
    AddCar(2);
    AddCar(2);
    Start();
    // The counter must agree with the records from the start, 1 = 1 + 0, or the sum at the end
    // could not match.
    rules.picksTaken = 1;
    Rec(0).itemCount = 1;
    Rec(0).raceTime = Rec(1).raceTime = 20.0f;
    plat::SRand(11);
    Complete();
    EXPECT_LE(Rec(0).itemCount + Rec(1).itemCount, 4);
    EXPECT_LE(rules.picksTaken, 4);
    EXPECT_EQ(rules.picksTaken, Rec(0).itemCount + Rec(1).itemCount);
}

TEST_F(Completion, JumpPointsOfComputerCarsAreRoundedUpTo500)
{
    Set(rulesmis::kGameMode, 2);
    Set(rulesmis::kLapTime, 60);
    AddCar(1);
    AddCar(2);
    Start();
    Rec(0).points = Rec(1).points = 730;
    Rec(0).raceTime = Rec(1).raceTime = 30.0f;
    plat::SRand(2);
    Complete();
    EXPECT_EQ(Rec(0).points, 730) << "a human's points stay";
    // 730 lies between 500 and 1000, so rounding up gives at least 1000 even if the projection
    // adds nothing.
    EXPECT_EQ(Rec(1).points % 500, 0);
    EXPECT_GE(Rec(1).points, 1000);
}

}  // namespace
