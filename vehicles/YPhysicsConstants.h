#pragma once
// YPhysicsConstants: the race world's physics constants, read by the bodies
// at every use. The simulation runs 200 steps per wall-clock second and
// each step integrates 1/150 s of simulated time; nothing corrects the
// ratio. z is up.

#include <cstdint>

struct YPhysicsConstants {
    float gravity = 0.0f;           ///< level scale * -9.81, units / s^2 along z
    float stepLength = 1.0f / 150;  ///< simulated seconds per step
    int32_t stepsPerSecond = 0;     ///< steps per wall-clock second
    float rampStep = 0.0f;          ///< 0.005
    int32_t cameraSteps = 0;        ///< 5

    /// Level load: gravity from the level's scale and the fixed rates.
    void Set(float scale)
    {
        gravity = scale * -9.81f;
        stepsPerSecond = 200;
        rampStep = 0.005f;
        cameraSteps = 5;
    }
};
