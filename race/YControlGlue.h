#pragma once
// The device side of a human car's controls: the binding set from the
// player's profile, the wheel or pad it names ("joy"/"wheel", "gamepad1",
// "gamepad2", the name and which of the controllers of that name) opened
// with its scales, and the controller that fills the
// car's control block from the bindings each step. Main thread only.

#include <cstdint>
#include <memory>

class YRaceSession;
class YCar;
class YHumanController;

/// The car's control set from its slot's profile (start controls with one
/// local player, else the split-screen controls of the slot), its device
/// looked up and opened; set -1 when the set's device is absent. Answers the
/// controller to install (null for a set of -1).
std::unique_ptr<YHumanController> SetupControlDevice(YRaceSession& session, YCar& car);

/// After the controls changed during a race: every player view's car gets
/// its control set and device again from its profile and the stored device
/// choice, and its controller the new set and device (the bindings are
/// read by the caller).
void RefreshControlDevices(YRaceSession& session);

/// "scaleX"/"scaleY" as applied: 0..4.
int32_t ClampDeviceScale(int32_t v);
