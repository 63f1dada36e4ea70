#pragma once
// YDriveTrain: the car record's drive-train group: steering targets, the
// gearbox, the engine, clutch, throttle and brakes, and the car's timing
// words that travel with them. The first 34 fields (136 bytes) are part of
// the car's net state, in this order; the fields after them stay local.
// Main thread only.

#include <cstdint>

struct YDriveTrain {
    float frontWheelAngle = 0.0f;  ///< radians
    float backWheelAngle = 0.0f;
    int32_t lastGear = 0;          ///< last engaged gear
    int32_t gear = 0;              ///< selected gear: 0 neutral, 1.. up the forward or reverse gears
    int32_t targetGear = 0;
    int32_t direction = 1;         ///< 1 forward, 0 reverse
    int32_t gearSoundRequest = 0;
    float rpm = 0.0f;
    float engineLoad = 0.0f;
    float engineTorque = 0.0f;
    float clutch = 0.0f;           ///< 0 engaged .. 1 released
    float changeStart = 0.0f;      ///< game time the gear change began
    float wheelTorque = 0.0f;
    float wheelSpeed = 0.0f;       ///< turns per second of the driven wheels
    float throttle = 0.0f;
    float frontBrake = 0.0f;
    float backBrake = 0.0f;
    float handbrake = 0.0f;
    float handbrakeFriction = 0.0f;
    int32_t driftMarker = 0;
    float driftTime = 0.0f;
    int32_t airborne = 0;
    float airborneSince = 0.0f;
    uint32_t word0 = 0;
    int32_t electricFiring = 0;
    int32_t stationShock = 0;
    float hitByCarTime = -1000.0f;
    float hitByStationTime = -1000.0f;
    float pendingDemolition = 0.0f;
    float pendingDemolitionTime = 0.0f;
    float lastGearSoundTime = 0.0f;
    uint32_t word1 = 0;
    int32_t handbrakePressed = 0;
    float offThrottle = 0.0f;
    // Not in the net state: the digital steering's angle (degrees) and rate per axle.
    float steerAngle[2] = {};
    float steerRate[2] = {};
    int32_t braking = 0;  ///< braking flag of the last drive-train step
};
