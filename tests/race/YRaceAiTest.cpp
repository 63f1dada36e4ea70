// The race's side of the computer drivers: every car takes the drivers'
// automatic rescue switch and values at level load.
#include "race/YRaceAi.h"

#include <vector>

#include <gtest/gtest.h>

#include "ai/YAiManager.h"
#include "core/YConfig.h"
#include "vehicles/YCar.h"

TEST(YRaceAiTest, EveryCarTakesTheAutomaticRescueValues)
{
    YConfig cfg;
    cfg.SetFloat("ai", "RESCUE_MIN_SPEED", 0.25f);
    cfg.SetFloat("ai", "RESCUE_TIME_NO_MOVE", 4.0f);
    cfg.SetFloat("ai", "RESCUE_TIME_LAST_RESCUE", 6.0f);
    YAiManager ai;
    ai.LoadParams(cfg);
    YCar a(nullptr), b(nullptr);
    LoadCarRescueParams(ai, {&a, &b});
    // RESCUE_MIN_SPEED, RESCUE_MAX_SPEED, RESCUE_ZANGLE, RESCUE_TIME_UPSIDE_DOWN,
    // RESCUE_TIME_TWO_WHEELS, RESCUE_TIME_NO_MOVE, RESCUE_TIME_LAST_RESCUE.
    const float expected[YCarRescue::kAutoValues] = {0.25f, 1.0f, -0.1f, 0.75f, 1.2f, 4.0f, 6.0f};
    for (const YCar* car : {&a, &b}) {
        EXPECT_EQ(car->rescue.autoRescue, 1);
        for (int i = 0; i < YCarRescue::kAutoValues; ++i)
            EXPECT_FLOAT_EQ(car->rescue.autoRescueValues[i], expected[i]) << i;
    }
    // RESCUE off: the switch follows, the values are still copied.
    cfg.SetFloat("ai", "RESCUE", 0.0f);
    ai.LoadParams(cfg);
    LoadCarRescueParams(ai, {&a});
    EXPECT_EQ(a.rescue.autoRescue, 0);
    EXPECT_FLOAT_EQ(a.rescue.autoRescueValues[5], 4.0f);
}
