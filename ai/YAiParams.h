#pragma once
// The computer drivers' tuning values: configuration section "ai", one row
// per value in kAiParamTable (8 group headers and 53 values, ids 0..53, no
// id 6). Switches are stored as 0.0 or 1.0. Angles in degrees, distances in
// level units, times in seconds.

#include <cstdint>

#include "core/YParamDesc.h"

namespace aip {

constexpr int32_t kCount = 54;
constexpr int32_t kRows = 61;

enum Id : int32_t {
    kTrace = 0,
    kStabilize = 1,
    kWeapons = 2,
    kRescue = 3,
    kDriving = 4,
    kPath = 5,
    kRescueMinSpeed = 7,
    kRescueMaxSpeed = 8,
    kRescueZAngle = 9,
    kRescueTimeUpsideDown = 10,
    kRescueTimeTwoWheels = 11,
    kRescueTimeNoMove = 12,
    kRescueTimeLastRescue = 13,
    kWeaponDamage = 14,
    kWeaponBlockTime = 15,
    kWeaponSwitchTimeFired = 16,
    kWeaponSwitchTime = 17,
    kDriveTurboAngle = 18,
    kDriveMinDist = 19,
    kDriveMaxDist = 20,
    kDriveAngle = 21,
    kDriveArenaScale = 22,
    kRouteCount1Dist = 23,
    kRouteCount5Dist = 24,
    kRouteDist = 25,
    kRouteDistDist0 = 26,
    kRouteDistDist1 = 27,
    kRouteDistInertia = 28,
    kRouteDist0 = 29,
    kRouteDist0At30 = 30,
    kRouteDist1 = 31,
    kRouteDist1At30 = 32,
    kRsMinSpeed = 33,
    kRsForwardAngle = 34,
    kRsForwardSpeedA = 35,
    kRsForwardSpeedB = 36,
    kRsTurboAngle = 37,
    kRsTurboSpeedA = 38,
    kRsTurboSpeedB = 39,
    kRsBrakeSpeedA = 40,
    kRsBrakeSpeedB = 41,
    kRsHandbrakeAngle = 42,
    kRsHandbrakeSpeedA = 43,
    kRsHandbrakeSpeedB = 44,
    kRsPowerslideSpeed = 45,
    kRsPowerslideAngle = 46,
    kRnsTurboColinear = 47,
    kRnsTurboDist = 48,
    kRnsTurboAngle = 49,
    kRnsTurboWheelAngle = 50,
    kPfDecSpeedTime = 51,
    kPfIncSpeedTime = 52,
    kPfChangeDir = 53,
};

}  // namespace aip

/// The 61 rows, in the table's order.
extern const YParamDesc kAiParamTable[aip::kRows];
