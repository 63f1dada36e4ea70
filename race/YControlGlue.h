#pragma once
// The device side of a human car's controls: the binding set from the
// player's profile, the wheel or pad it names ("joy"/"wheel", "gamepad1",
// "gamepad2") opened with its scales, and the controller that fills the
// car's control block from the bindings each step. Main thread only.

#include <cstdint>
#include <memory>

class YRaceSession;
class YCar;
class YCarController;

/// The car's control set from its slot's profile (start controls with one
/// local player, else the split-screen controls of the slot), its device
/// looked up and opened; set -1 when the set's device is absent. Answers the
/// controller to install (null for a set of -1).
std::unique_ptr<YCarController> SetupControlDevice(YRaceSession& session, YCar& car);

/// "scaleX"/"scaleY" as applied: 0..4.
int32_t ClampDeviceScale(int32_t v);
