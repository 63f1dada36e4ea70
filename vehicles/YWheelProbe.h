#pragma once
// The wheel ground probe of a car's simulation step: for each wheel two
// parallel segments down the suspension axis, through the lateral edges of
// the wheel box, from DISP_WHEEL_UP above the (sideways shifted) mount
// point to DISP_WHEEL_DOWN + WHEEL_SOFT - radius below it, all eight in one
// batch against the level's grid nodes. From the usable hit each wheel's
// travel, contact state and ground contact (normal, plane, material) are
// set; a wheel without ground extends toward DISP_WHEEL_DOWN at the rate of
// SUSP_REACT_TYPE. The largest over-travel of the step is kept as the bump
// vector, which the car's step adds to the body position.
//
// Probe 1 decides contact: a wheel whose probe 1 misses is in the air even
// when probe 2 hits. Of two hits the nearer wins (probe 2 on a tie) unless
// its normal's z is below 0.3 (a steep face), then the other.
// Main thread only; no allocation.

#include <cstdint>

class YSceneNode;
struct YRayBundleQuery;
struct YWheelMount;
struct YWheelState;

/// The level's ray test of one batch of wheel rays.
class YWheelRayTester {
public:
    /// Fills each ray with its nearest crossing of the level's grid nodes,
    /// the rays' car node excluded.
    virtual void HitTestGridNodes(YRayBundleQuery& query) = 0;

protected:
    ~YWheelRayTester() = default;
};

struct YWheelProbe {
    /// The two probe offsets of every wheel, car frame: the lateral axis
    /// times the wheel box's minimum and maximum x.
    float offsets[4][2][3] = {};

    /// Offsets from the wheel boxes (minimum x, y, z, maximum x, y, z) and
    /// the mounts' lateral axes.
    void SetOffsets(const YWheelMount mounts[4], const float boxes[4][6]);

    /// One probe of all four wheels. R (row-major, columns the car's axes)
    /// and pos are the body's pose; p the car's parameter block; dt the
    /// step length. bump is updated, not reset. groundRates, when given,
    /// holds per wheel the emission rate of its ground emitter (null: none,
    /// or the model hidden): a hard landing sets it to 10, and every probe
    /// then takes it to min(rate * 0.7, 10).
    void ProbeWheels(const float R[9], const float pos[3], YSceneNode* carNode, const YWheelMount mounts[4],
                     YWheelState wheels[4], const float* p, float dt, float bump[3], YWheelRayTester& level,
                     float* const groundRates[4] = nullptr) const;

    /// The travel an extending wheel moves to: the car's SUSP_REACT_TYPE
    /// rule on the axle's values; true once the target is reached.
    static bool ExtendSuspension(YWheelState& wheel, int axle, float target, const float* p, float dt);
};
