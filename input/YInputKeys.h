#pragma once
// The configuration keys the input manager reads and writes.

#include "core/YConfigKey.h"

namespace inputkeys {

constexpr YIntKey kDeadZone{"joy", "deadZone", 100, 0, 10000, "controller dead zone, of the axis range 1000"};
constexpr YIntKey2 kWheelForceType{"joy", "wheel", "ffType", 4, 0, 4, "force-feedback strength step, 0 off"};
constexpr YIntKey2 kWheelSensitivity{"joy", "wheel", "sens", 0, 0, 20, "steering sensitivity, 0 linear to 20"};
constexpr YFloatKey kMouseSpeed{"mouse", "speed", 1.0f, 0.0f, 10.0f, "pointer speed of the buffered mouse"};

}  // namespace inputkeys
