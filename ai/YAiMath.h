#pragma once
// The one square root of the computer drivers: every length they compare
// with a threshold is computed this way, so the thresholds mean the same.

#include <cstdint>
#include <cstring>

/// Approximate square root of a non-negative x (at most 0.61% off): a
/// bit-pattern estimate y of 1 / sqrt(x), one refinement, times x.
inline float AiSqrt(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, 4);
    uint32_t yb = (0xBE800000u - b) >> 1;
    float y;
    std::memcpy(&y, &yb, 4);
    return (1.47f - 0.47f * y * y * x) * y * x;
}
