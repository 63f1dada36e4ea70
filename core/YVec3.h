#pragma once
// Dot and cross products, lengths and normalisation of the engine's
// vectors, plain arrays of three floats. Each function keeps one order of
// operations (x, then y, then z), so every caller gets the same bits for
// the same input. The fast forms use FastInverseSqrt (core/YMath.h); the
// exact forms use std::sqrt. No state.

#include <cmath>

#include "core/YMath.h"

namespace yvec3 {

/// a · b, summed x + y + z.
inline float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/// out = a × b; out may be a or b.
inline void Cross(const float a[3], const float b[3], float out[3])
{
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

/// |a - b|², the differences squared and summed x + y + z.
inline float DistanceSquared(const float a[3], const float b[3])
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return Dot(d, d);
}

/// The exact length, sqrt(v · v).
inline float Length(const float v[3]) { return std::sqrt(Dot(v, v)); }

/// Divides v by its exact length; a vector of length 0 (or NaN) stays as
/// it is.
inline void Normalize(float v[3])
{
    const float len = Length(v);
    if (len > 0.0f)
        for (int k = 0; k < 3; ++k)
            v[k] /= len;
}

/// The fast length of v (FastVectorLength of v · v); 0 when v · v is not
/// positive.
inline float FastLength(const float v[3])
{
    const float s = Dot(v, v);
    return s > 0.0f ? FastVectorLength(s) : 0.0f;
}

/// v times FastInverseSqrt(v · v); a vector whose v · v is not positive
/// stays as it is.
inline void FastNormalize(float v[3])
{
    const float s = Dot(v, v);
    if (!(s > 0.0f))
        return;
    const float k = FastInverseSqrt(s);
    for (int i = 0; i < 3; ++i)
        v[i] *= k;
}

/// v times FastInverseSqrt(v · v) with no test: a zero vector stays zero,
/// but a tiny one whose squares round to 0 is scaled by the huge
/// FastInverseSqrt(0) instead of being left alone.
inline void FastNormalizeUnchecked(float v[3])
{
    const float k = FastInverseSqrt(Dot(v, v));
    for (int i = 0; i < 3; ++i)
        v[i] *= k;
}

/// v times 1 / |v|: one division for the three components, so the last
/// bits differ from Normalize's; a zero vector stays as it is.
inline void NormalizeByReciprocal(float v[3])
{
    const float l2 = Dot(v, v);
    if (l2 > 0.0f) {
        const float s = 1.0f / std::sqrt(l2);
        v[0] *= s;
        v[1] *= s;
        v[2] *= s;
    }
}

}  // namespace yvec3

/// v divided by its exact length; only a length of exactly 0 leaves it
/// unchanged (a NaN length still divides).
inline void NormalizeVector(float v[3])
{
    const float len = yvec3::Length(v);
    if (len == 0.0f)
        return;
    for (int i = 0; i < 3; ++i)
        v[i] /= len;
}
