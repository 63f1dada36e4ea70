#pragma once
// The configuration keys the input manager reads and writes.

#include <cstring>
#include <initializer_list>

#include "core/YConfigKey.h"

namespace inputkeys {

constexpr YIntKey kDeadZone{"joy", "deadZone", 100, 0, 10000, "controller dead zone, of the axis range 1000"};
constexpr YIntKey2 kWheelForceType{"joy", "wheel", "ffType", 4, 0, 4, "force-feedback strength step, 0 off"};
constexpr YIntKey2 kWheelSensitivity{"joy", "wheel", "sens", 0, 0, 20, "steering sensitivity, 0 linear to 20"};
// The controller each device set names: its name ("joy"/sub/"name", empty
// for the first of its kind) and, beside it, which of the controllers of
// that name it is (0 the first), so identical pads are told apart.
constexpr const char* kDeviceNameKey = "name";
constexpr YIntKey2 kWheelOccurrence{"joy", "wheel", "nameIndex", 0, 0, 63, "which wheel of that name, 0 the first"};
constexpr YIntKey2 kGamepad1Occurrence{"joy", "gamepad1", "nameIndex", 0, 0, 63, "which pad of that name, 0 the first"};
constexpr YIntKey2 kGamepad2Occurrence{"joy", "gamepad2", "nameIndex", 0, 0, 63, "which pad of that name, 0 the first"};
/// The occurrence key of the device set's subsection ("wheel", "gamepad1",
/// "gamepad2"); null for another.
inline const YIntKey2* DeviceOccurrenceKey(const char* subsection)
{
    for (const YIntKey2* k : {&kWheelOccurrence, &kGamepad1Occurrence, &kGamepad2Occurrence})
        if (subsection && std::strcmp(k->subsection, subsection) == 0)
            return k;
    return nullptr;
}

constexpr YFloatKey kMouseSpeed{"mouse", "speed", 1.0f, 0.0f, 10.0f, "pointer speed of the buffered mouse"};

}  // namespace inputkeys
