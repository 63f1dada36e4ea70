#pragma once
// YChassis: the vehicle dynamics of one simulation step of a car: drag and
// weight, the magic vertical force, the suspension loads, the torque split,
// the tyre forces of every wheel in contact with their engine coupling,
// the magic braking force, the airborne bookkeeping and the spin of wheels
// without contact. It adds one force and one torque to the body's
// accumulators (the integrator applies them) and moves the drive train's
// engine speed and load and the wheels' spin and slip values.
//
// It works on the parts of the car it is given (the body, the wheel
// records, the drive train and the parameter block), so the car's own
// SimulateChassis is a call of it, between the car's wheel and body shake
// and its wheel outputs, stabilizer, air and ground rotations and force
// feedback, which read this pass's result. Single precision, no allocation. Main thread only.

#include <cstdint>

class YRigidBody;
class YTerrainMaterials;
struct YMatrix34;
struct YDriveTrain;
struct YWheelMount;
struct YWheelState;

/// What one chassis step reads besides the car's parts.
struct YChassisContext {
    float gravity = -9.81f;  ///< the race world's gravity, negative
    float dt = 1.0f / 150;   ///< simulated seconds per step
    float gameTime = 0.0f;
    float secondSmoothedSpeed = 0.0f;  ///< the gauges' second smoothed speed
    bool turbo = false;
};

/// Working values of the last chassis step, kept for the tests and the
/// effects: suspension offsets, loads and tangential contact velocities.
struct YChassisResult {
    float r[4][3] = {};
    float load[4] = {};
    float vt[4][3] = {};
    float vs[4][3] = {};  ///< sliding velocity of each wheel in contact
    float slip[4] = {};   ///< its longitudinal slip speed
    float totalLoad = 0.0f;
    float share[4] = {};
    int32_t contacts = 0;
};

/// The steering frame of an axle for its wheel angle (radians, negative
/// for Left): a rotation about the car's up axis whose first row is the
/// wheel's axle direction in the car frame. A negative angle turns the
/// wheels' rolling direction toward -x, the car's left (the left wheels
/// sit at -x), so Left turns the car counter-clockwise seen from above.
/// The visual pose turns the wheel models with the same frame.
void SteeringFrame(float angle, YMatrix34& out);

/// One step of the chassis. p is the car's 494-value parameter block.
void SimulateChassis(YRigidBody& body, const YWheelMount mounts[4], YWheelState wheels[4], YDriveTrain& drive,
                     const float* p, const YTerrainMaterials& materials, const YChassisContext& ctx,
                     YChassisResult* result = nullptr);
