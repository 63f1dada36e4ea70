#pragma once
// YRescuePoint: a place a rescued or respawned car can be put: a level
// item's world placement (translation = position) and the game time it was
// last used. The race world keeps the list (checkpoints, start places and
// random start places) and rebuilds it at each level start; the car's
// route rescue reads and stamps it.

#include "core/YMatrix34.h"

struct YRescuePoint {
    YMatrix34 matrix{};
    float lastUse = -1000.0f;  ///< game time; far in the past = never used

    const float* Position() const { return &matrix.m[9]; }
};
