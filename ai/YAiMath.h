#pragma once
// The one square root of the computer drivers: every length they compare
// with a threshold is computed this way, so the thresholds mean the same.

#include "core/YMath.h"

/// Approximate square root of a non-negative x (at most 0.61% off): the
/// engine's FastSqrt.
inline float AiSqrt(float x) { return FastSqrt(x); }
