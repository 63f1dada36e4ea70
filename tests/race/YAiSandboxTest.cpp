// Computer drivers on the demo loop, headless on the car sandbox: they
// leave the start, follow the route's checkpoints round the loop on its
// road, and do the same every time.
#include "tools/harness/YAiSandbox.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tests/race/AiDriveKit.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "vehicles/YCar.h"

namespace {

using Race = YAiSandbox;

/// Distance from the demo loop's centre line, seen from above.
float OffCentre(const float* pos)
{
    // Built on the first call and shared by later ones, because the distance is taken many times
    // in a race.
    static const std::vector<std::array<float, 2>> line = [] {
        std::vector<std::array<float, 2>> l;
        for (float s = 0.0f; s < DemoLoopLength(); s += 0.5f) {
            float p[2], t[2];
            DemoLoopAt(s, p, t);
            l.push_back({p[0], p[1]});
        }
        return l;
    }();
    // Squared distances are compared and one root taken at the end. The distance is to the nearest
    // sample, not to the line between samples: on a straight, a car 7 m off is at most 0.25 m
    // along from a sample, which reads as about 7.004 m.
    float best = 1e30f;
    for (const auto& q : line)
        best = std::min(best, (pos[0] - q[0]) * (pos[0] - q[0]) + (pos[1] - q[1]) * (pos[1] - q[1]));
    return std::sqrt(best);
}

TEST(YAiSandbox, TheFirstCheckpointIsTheLinkAheadOfTheStart)
{
    Race race;
    ASSERT_TRUE(race.Load(aidrive::DemoDir())) << race.Error();
    ASSERT_TRUE(race.AddCars(2)) << race.Error();
    for (auto& e : race.cars) {
        YAiGoalObject o;
        ASSERT_TRUE(race.Checkpoint(race.Standing(*e.car).nextCheckpoint, o));
        const float* p = e.car->state.pos;
        const float* R = e.car->state.rot;
        // R[1] and R[4] are the ground components of the car's forward axis, so a positive dot
        // product puts the checkpoint in the half-plane ahead of the car.
        EXPECT_GT((o.pos[0] - p[0]) * R[1] + (o.pos[1] - p[1]) * R[4], 0.0f);
    }
}

TEST(YAiSandbox, TwoComputerCarsDriveALapOfTheLoop)
{
    Race race;
    ASSERT_TRUE(race.Load(aidrive::DemoDir())) << race.Error();
    ASSERT_TRUE(race.AddCars(2)) << race.Error();
    ASSERT_GT(race.ai.Route().SegmentCount(), 0);
    const int laps = race.CheckpointCount();
    race.Run(3.0f);
    for (auto& r : race.cars) {
        const float* v = r.car->state.vel;
        // Only the horizontal speed counts, so a car bouncing on the spot does not pass.
        EXPECT_GT(std::hypot(v[0], v[1]), 2.0f) << "a car has not left the start";
    }
    // Off the road: beyond the loop's half-width of 7 m, sampled every 0.1 s.
    const int64_t every = race.sandbox.sandbox.physics.world.stepsPerSecond / 10;
    // At 200 steps a second, every is 20 and the loop runs 18,000 steps, or 90 s. Two cars then
    // give 1,800 samples, of which the limit below lets 36 be off the road.
    int samples = 0, off = 0;
    for (int64_t i = 1; i <= 900 * every; ++i) {
        race.Step();
        if (i % every != 0)
            continue;
        for (auto& r : race.cars) {
            off += OffCentre(r.car->state.pos) > 7.0f ? 1 : 0;
            ++samples;
        }
    }
    EXPECT_LE(off, samples / 50) << off << " of " << samples << " samples off the road";
    // Here laps holds the number of checkpoints, not of laps; one more than that means the car has
    // gone on past a full round.
    for (size_t i = 0; i < race.cars.size(); ++i)
        EXPECT_GE(race.cars[i].taken, laps + 1) << "car " << i << " took " << race.cars[i].taken << " checkpoints";
}

TEST(YAiSandbox, TheSameRaceEveryTime)
{
    float end[2][3];
    for (int run = 0; run < 2; ++run) {
        // A new sandbox for each run, so no state of the first race carries over into the second.
        Race race;
        ASSERT_TRUE(race.Load(aidrive::DemoDir()));
        ASSERT_TRUE(race.AddCars(1));
        race.Run(10.0f);
        for (int k = 0; k < 3; ++k)
            end[run][k] = race.cars[0].car->state.pos[k];
    }
    // Exact equality on purpose: a tolerance would hide a small divergence that grows in a longer
    // race.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(end[0][k], end[1][k]);
}

}  // namespace
