// Computer driver planning on a chain of segments, with a plain race host:
// the target factor of a lone racer, the lap race's goals, a passed entry
// dropped with the place indices following, a car far off its path
// replanning fully, a held car without goals released.
#include "ai/YAiDriver.h"

#include <gtest/gtest.h>

#include "ai/YAiRaceHost.h"
#include "tests/ai/AiRouteKit.h"

namespace {

using airoute::Chain;
using airoute::Fixture;

class PlainRace : public YAiRaceHost {
public:
    int32_t GameMode() override { return 1; }
    int32_t LapMode() override { return 0; }
    int32_t StepCounter() override { return step; }
    uint32_t& RandomSeed() override { return seed; }
    float SimDriving() override { return 5.0f; }
    float RaceTime() override { return step / 200.0f; }
    YAiCarStanding Standing(const YCar&) override { return standing; }
    int32_t CheckpointCount() override { return 3; }
    bool Checkpoint(int32_t i, YAiGoalObject& out) override
    {
        out.pos[0] = firstCheckpointAt + 100.0f * i;
        out.pos[1] = out.pos[2] = 0.0f;
        out.routeLink = linkHints ? i + 1 : -1;
        return true;
    }
    bool CheckpointTaken(const YCar&, int32_t) override { return false; }
    int32_t ItemCount() override { return 0; }
    bool Item(int32_t, YAiGoalObject&) override { return false; }
    bool ItemTaken(int32_t) override { return false; }

    int32_t step = 1;
    uint32_t seed = 3;
    float firstCheckpointAt = 100.0f;  ///< the others 100 further each
    bool linkHints = true;
    YAiCarStanding standing;
};

class AiDriver : public ::testing::Test {
protected:
    AiDriver() : f(Chain(4))
    {
        f.m.BeginLevel(&race);
        f.m.LoadRoute(0, 0, false);
        f.car.SetController(YCar::kComputerDriver, 0, -1);
        f.car.weight = 1.0f;
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i) {
            f.m.Update();
            ++race.step;
        }
    }
    PlainRace race;
    Fixture f;
};

TEST_F(AiDriver, ALoneRacerTendsToFullSpeedAndAimsAtTheNextCheckpoints)
{
    f.CarAt(30, 0);
    Steps(200);
    YAiDriver& d = f.D();
    EXPECT_NEAR(d.speedFactor, 1.0f, 0.01f);
    ASSERT_EQ(d.goalCount, 3);
    EXPECT_EQ(d.goals[1].linkHint, 1);
    EXPECT_EQ(d.goals[2].linkHint, 2);
    ASSERT_GT(d.pathCount, 0);
    EXPECT_EQ(d.path[0].kind, 0);
    EXPECT_EQ(d.replanMode, 0);
    float pts[2][3], vel[3];
    EXPECT_TRUE(f.m.GetRouteTargets(f.car, pts, vel));
    EXPECT_GT(pts[0][0], 30.0f);
}

TEST_F(AiDriver, APassedEntryIsDroppedAndThePlaceIndicesFollow)
{
    f.CarAt(30, 0);
    Steps(4);
    YAiDriver& d = f.D();
    ASSERT_GE(d.pathCount, 1);
    // The car now stands beyond the end of segment 0, goals further on.
    race.standing.nextCheckpoint = 1;
    f.CarAt(104, 0);
    d.places[0].x = 104;
    d.places[0].y = 0;
    d.places[0].z = 0;
    // A planned second leg: [seg 0][seg 1] then [seg 2].
    d.pathCount = 0;
    f.m.LocateOnRoute(d.places[0]);
    d.places[0].located = ~0;
    d.places[0].t = 0.5f;
    YPathEntry a, b, c;
    a.kind = 0, a.tFrom = 0.5f, a.tTo = 1.0f;
    b.kind = 1, b.tFrom = 0.0f, b.tTo = 1.0f;
    c.kind = 2, c.tFrom = 0.0f, c.tTo = 1.0f;
    d.path[0] = a, d.path[1] = b, d.path[2] = c;
    d.pathCount = 3;
    d.places[0].pathIndex = 2;
    d.places[1].pathIndex = 3;
    d.replanMode = 0;
    d.routeDistance = 5.0f;
    race.step = 5;  // no fresh plan this step
    f.m.UpdatePlan(d, 0);
    ASSERT_EQ(d.pathCount, 2);
    EXPECT_EQ(d.path[0].kind, 1);
    EXPECT_EQ(d.places[0].pathIndex, 1);
    EXPECT_EQ(d.places[1].pathIndex, 2);
    EXPECT_EQ(d.replanMode, 0);
}

TEST_F(AiDriver, ACarFarFromItsPathPlansAgainFully)
{
    f.CarAt(30, 0);
    Steps(8);
    YAiDriver& d = f.D();
    ASSERT_GT(d.pathCount, 0);
    ASSERT_EQ(d.replanMode, 0);
    const float r = d.routeDistance;
    race.step = 5;
    // goal 0 is the car: place 0 follows it in UpdatePlan's last step, so
    // the next call measures from the new place.
    d.places[0].y = r + 21.0f;
    f.m.UpdatePlan(d, 0);
    EXPECT_EQ(d.replanMode, 2);
}

// Checkpoints in the middle of segments, with no link to plan to: the path
// to the first ends halfway along segment 0. Once the car has taken it
// (driven a little past it), the rest of that path leads back to it; the
// driver plans afresh toward the next checkpoint at once instead of
// steering back until its next periodic try.
TEST_F(AiDriver, ATakenCheckpointIsLeftBehindForTheNext)
{
    race.firstCheckpointAt = 50.0f;
    race.linkHints = false;
    f.CarAt(20, 0);
    Steps(8);
    YAiDriver& d = f.D();
    ASSERT_GT(d.pathCount, 0);
    ASSERT_EQ(d.path[0].kind, 0);
    EXPECT_NEAR(d.path[0].tTo, 0.5f, 0.01f) << "the leg ends at the checkpoint";
    // Past the checkpoint: the rules move the car's next checkpoint on. A
    // planning step (a multiple of 4), the periodic try 4 steps later.
    f.CarAt(62, 0);
    race.standing.nextCheckpoint = 1;
    race.step = 60;
    for (int i = 0; i < 8; ++i) {
        Steps(1);
        EXPECT_NEAR(d.goals[1].x, 150.0f, 0.01f);
        ASSERT_GT(d.pathCount, 0);
        const YPathEntry& e = d.path[0];
        EXPECT_TRUE(e.kind == 1 || (e.kind == 0 && e.tTo > e.tFrom))
            << "step " << race.step - 1 << ": first entry on segment " << e.kind << " from " << e.tFrom << " to "
            << e.tTo;
        float pts[2][3], vel[3];
        ASSERT_TRUE(f.m.GetRouteTargets(f.car, pts, vel));
        EXPECT_GT(pts[0][0], 62.0f) << "step " << race.step - 1 << ": the look-ahead point is behind the car";
    }
}

TEST_F(AiDriver, AHeldCarWithoutGoalsIsReleased)
{
    f.CarAt(30, 0);
    race.standing.viewedCarDist2 = 1e6f;
    race.standing.sinceVisible = 100.0f;
    race.standing.finished = 1;  // no goals
    f.car.weight = 0.0f;
    Steps(1);
    EXPECT_EQ(f.car.hold, 0);
    race.standing.finished = 0;
    Steps(1);
    EXPECT_EQ(f.car.hold, 1);
    EXPECT_EQ(f.D().planned, 1);
    float pos[3], rot[9];
    ASSERT_TRUE(f.m.StepHeldCar(f.car, pos, rot));
    EXPECT_GT(pos[0], 30.0f);
    EXPECT_NEAR(rot[1], 1.0f, 1e-4f);  // forward along +x
}

TEST_F(AiDriver, OnlyACarInTheRaceIsHeld)
{
    // Far from every viewed car and long unseen: held while racing or
    // waiting to respawn; finished or wrecked it stays simulated, so that
    // it comes to rest instead of keeping its last motion without forces.
    f.CarAt(30, 0);
    race.standing.viewedCarDist2 = 1e6f;
    race.standing.sinceVisible = 100.0f;
    const struct {
        int32_t state;
        int32_t held;
    } cases[] = {{2, 1}, {3, 0}, {4, 0}, {5, 1}};
    for (const auto& c : cases) {
        race.standing.raceState = c.state;
        Steps(1);
        EXPECT_EQ(f.car.hold, c.held) << "race state " << c.state;
    }
}

TEST_F(AiDriver, HumanCarsArePlannedOnlyWhenEveryCarIsComputerDriven)
{
    f.car.SetController(1, 0, -1);
    f.CarAt(30, 0);
    Steps(8);
    EXPECT_EQ(f.D().pathCount, 0);
    f.m.allComputer = true;
    Steps(8);
    EXPECT_GT(f.D().pathCount, 0);
    EXPECT_EQ(f.car.GetControlMode(), 1);
}

}  // namespace
