// Computer drivers on the demo loop, headless on the car sandbox: they
// leave the start, follow the route's checkpoints round the loop, and do
// the same every time.
#include "tools/harness/YAiSandbox.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/race/AiDriveKit.h"
#include "vehicles/YCar.h"

namespace {

using Race = YAiSandbox;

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
        EXPECT_GT(std::hypot(v[0], v[1]), 2.0f) << "a car has not left the start";
    }
    race.Run(90.0f);
    for (size_t i = 0; i < race.cars.size(); ++i)
        EXPECT_GE(race.cars[i].taken, laps + 1) << "car " << i << " took " << race.cars[i].taken << " checkpoints";
}

TEST(YAiSandbox, TheSameRaceEveryTime)
{
    float end[2][3];
    for (int run = 0; run < 2; ++run) {
        Race race;
        ASSERT_TRUE(race.Load(aidrive::DemoDir()));
        ASSERT_TRUE(race.AddCars(1));
        race.Run(10.0f);
        for (int k = 0; k < 3; ++k)
            end[run][k] = race.cars[0].car->state.pos[k];
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(end[0][k], end[1][k]);
}

}  // namespace
