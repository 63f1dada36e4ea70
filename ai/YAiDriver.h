#pragma once
// YAiDriver: the computer driver record of one car of the race, kept by the
// AI manager in the race world's car order: goals, the planned path and its
// two look-ahead points, the hold state and the speed factor. Main thread.

#include <cstdint>

#include "ai/YPathHeap.h"
#include "ai/YRoutePlace.h"

class YCar;

struct YAiLookAhead {
    int32_t index = 0;
    float t = 0.0f;  ///< negative: in the gap before entry index, at that fraction
};

struct YAiDriver {
    static constexpr int32_t kMaxPath = 100;

    /// speedFactor from one random byte r: 0.7 + r * 0.3 / 255.
    YAiDriver(YCar* car, uint32_t randomByte) : car(car), speedFactor(0.7f + randomByte * 0.3f / 255.0f) {}

    YCar* car;
    YPathEntry path[kMaxPath];
    int32_t pathCount = 0;
    YRoutePlace goals[3];  ///< 0 the car, 1 and 2 its targets
    int32_t goalCount = 0;
    YRoutePlace places[3];  ///< the plan's start and targets; pathIndex = count at each leg's end
    int32_t planGoalCount = 0;
    int32_t legsPlanned = 0;
    int32_t replanMode = 0;  ///< 0 keep, 1 plan and keep the cheaper, 2 plan
    YAiLookAhead lookAhead[2];
    float routeDistance = 1e11f;
    int32_t planned = 0;  ///< the held branch planned the path
    int32_t heldIndex = 0;
    float heldT = 0.0f;
    float speedFactor;
    float lookDistance = 0.0f;
};
