#pragma once
// Small numeric helpers of the physics: the approximate reciprocal square
// root shared by the physics, weapons and defences, and the column
// orthonormalisation of a body's rotation. A 3x3 matrix is nine floats row
// by row. No state.

#include <cstdint>

/// Approximate 1/sqrt(x): a bit-pattern first guess refined once with the
/// factors 1.47 and 0.47. Exact when x is a power of 4; a huge finite value
/// for x = 0.
float FastInverseSqrt(float x);

/// The length of a vector whose squared length is s: s * FastInverseSqrt(s)
/// (0 for s = 0).
inline float FastVectorLength(float s) { return s * FastInverseSqrt(s); }
inline float FastVectorLength(const float v[3]) { return FastVectorLength(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

/// Orthonormalises a rotation by its columns: the first column is
/// normalised, the third becomes normalise(first x second) and the second
/// normalise(third x first). A vector of length exactly 0 is left as it is.
void OrthonormalizeRotation(float r[9]);

/// out = a * b for row-major 3x3 matrices (out may alias neither).
void Mul3x3(const float a[9], const float b[9], float out[9]);
/// out = transpose of a (out may not alias a).
void Transpose3x3(const float a[9], float out[9]);
/// out = m * v (out may not alias v).
void Mul3x3Vec(const float m[9], const float v[3], float out[3]);
