#pragma once
// Small numeric helpers of the physics: directions through a rotation, 3x3
// products, quaternions and the column orthonormalisation of a body's
// rotation. The vector arithmetic and the fast square roots they use are
// core's (core/YVec3.h, core/YMath.h), included here for the physics files.
// A 3x3 matrix is nine floats row by row. No state.

#include <cstdint>

#include "core/YMath.h"
#include "core/YMatrix34.h"
#include "core/YVec3.h"

/// Orthonormalises a rotation by its columns: the first column is
/// normalised, the third becomes normalise(first x second) and the second
/// normalise(third x first). A vector of length exactly 0 is left as it is.
void OrthonormalizeRotation(float r[9]);

/// A direction through a matrix's rotation (rows are the axes).
inline void RotateDirection(const YMatrix34& m, const float v[3], float out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = v[0] * m.m[k] + v[1] * m.m[3 + k] + v[2] * m.m[6 + k];
}

/// out = a * b for row-major 3x3 matrices (out may alias neither).
void Mul3x3(const float a[9], const float b[9], float out[9]);
/// out = transpose of a (out may not alias a).
void Transpose3x3(const float a[9], float out[9]);
/// out = m * v (out may not alias v).
void Mul3x3Vec(const float m[9], const float v[3], float out[3]);
/// Row-major rotation of a unit quaternion (x, y, z, w): r[7] - r[5] = 4wx.
void QuaternionToRotation(const float q[4], float r[9]);
