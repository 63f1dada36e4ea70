#pragma once
// The configuration keys the input manager reads and writes.

#include "core/YConfigKey.h"

namespace inputkeys {

constexpr YIntKey kDeadZone{"joy", "deadZone", 100, 0, 10000, "controller dead zone, of the axis range 1000"};
constexpr YFloatKey kMouseSpeed{"mouse", "speed", 1.0f, 0.0f, 10.0f, "pointer speed of the buffered mouse"};

}  // namespace inputkeys
