#pragma once
// YDriveTrain: a car's control state turned into wheel torque: the
// steering of both axles, the brake, throttle-release and handbrake ramps,
// and the drive train with its automatic gearbox, clutch timing and engine
// torque curve. The fields are the car record's drive-train group (136
// bytes in the car's net state, in this order); the chassis simulation
// reads them and moves the engine speed and load.
//
// Every rate is per simulation step; the ramp step is the race world's
// 0.005. The parameters are read from the car's 494-value block by the ids
// of vehicles/YCarParamIds.h; "rpm" is the engine speed in the parameters'
// revolutions per hour. No allocation, no state outside the struct.
// Main thread only.

#include <cstdint>

/// What the drive train reads of the car, the race and the mission in one
/// step besides its own fields and the parameter block.
struct YDriveContext {
    float speed = 0.0f;            ///< |linear velocity|
    float forwardSpeed = 0.0f;     ///< linear velocity . forward axis
    float upZ = 1.0f;              ///< z of the car's up axis
    float gameTime = 0.0f;         ///< seconds of race time
    float appClock = 0.0f;         ///< application clock, seconds
    float damage = 0.0f;           ///< 0..1
    int32_t raceState = 2;         ///< 1 before the start, 2 racing, 3..5 end and wait states
    float stateChangeTime = 0.0f;  ///< application clock of the last race-state change
    int32_t racePhase = 0;         ///< the race's phase; 3 brakes every car, 5 also selects neutral
    bool turbo = false;
    int32_t wheelsInContact = 0;        ///< wheels whose contact byte is set
    bool allComputerStabilize = false;  ///< every car computer-driven with a non-zero AI STABILIZE
    // Mission values; a negative damage influence means the car's own applies.
    float missionDamageInfluenceTorque = -1.0f;
    float torqueScaleHitByCar = 1.0f;
    float torqueScaleHitByCarDelay = 0.0f;
    float torqueScaleHitByStation = 1.0f;
    float torqueScaleHitByStationDelay = 0.0f;
    float turboTorqueMul = 1.0f;
    float rampStep = 0.005f;
};

struct YDriveTrain {
    float frontWheelAngle = 0.0f;  ///< radians
    float backWheelAngle = 0.0f;
    int32_t lastGear = 0;  ///< last engaged gear
    int32_t gear = 0;      ///< selected gear: 0 neutral, 1.. up the forward or reverse gears
    int32_t targetGear = 0;
    int32_t direction = 1;  ///< 1 forward, 0 reverse
    int32_t gearSoundRequest = 0;
    float rpm = 0.0f;
    float engineLoad = 0.0f;  ///< the engine speed's change per wheel step
    float engineTorque = 0.0f;
    float clutch = 0.0f;       ///< 0 engaged .. 1 released
    float changeStart = 0.0f;  ///< game time the gear change began
    float wheelTorque = 0.0f;
    float wheelSpeed = 0.0f;  ///< turns per second of the driven wheels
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

    /// Neutral, forward, no change in progress, every ramp released.
    void Reset();

    /// The ratio of gear n: GEAR_FRONT_n_RATIO for n > 0, GEAR_BACK_(-n)_RATIO
    /// for n < 0, 0 for 0 and beyond the table.
    static float GearRatio(const float* p, int32_t gear);
    /// Engine torque at rpm before damage, hit and turbo factors; an empty
    /// curve segment counts as its end (x = 1).
    static float TorqueCurve(const float* p, float rpm);
    /// Wheel angle (radians) of an analogue input -1..1 on axle 0 (front) or 1.
    static float SteerAngleForInput(const float* p, int axle, float input, float speed);
    /// Digital steering of one axle: moves the kept angle and rate; answers
    /// the wheel angle in radians.
    static float UpdateSteering(const float* p, int axle, float& angle, float& rate, bool left, bool right, float speed,
                                float rampStep);

    void UpdateBrakeRamp(const float* p, bool pressed, float rampStep);
    void UpdateThrottleRelease(bool released, float rampStep);
    void UpdateHandbrake(const float* p, bool pressed, const YDriveContext& ctx);
    /// One step of the drive train with the car's own control fields; clears
    /// both gear latches.
    void UpdateDriveTrain(const float* p, const YDriveContext& ctx, bool analogue, bool accelerate, bool brake,
                          bool handbrakeByte, uint8_t& gearUp, uint8_t& gearDown, float accelerateAmount,
                          float brakeAmount);
};
