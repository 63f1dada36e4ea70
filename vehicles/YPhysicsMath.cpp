/*
 * Keeps a body's rotation orthonormal by rebuilding its columns from cross products, and supplies
 * the matrix product, transpose and quaternion conversion around it. The matrix functions write
 * each output element while later ones still need the inputs, so callers pass distinct arrays.
 */
#include "vehicles/YPhysicsMath.h"

#include <cmath>
#include <cstring>

namespace {

void NormalizeColumn(float r[9], int c)
{
    const float len = std::sqrt(r[c] * r[c] + r[3 + c] * r[3 + c] + r[6 + c] * r[6 + c]);
    // Only an exact zero is skipped, to avoid dividing by it.
    if (len == 0.0f)
        return;
    const float inv = 1.0f / len;
    r[c] *= inv;
    r[3 + c] *= inv;
    r[6 + c] *= inv;
}

/// Column c of r = column a x column b.
void CrossColumns(float r[9], int a, int b, int c)
{
    // Both inputs are copied before anything is written, so column c may also be a or b.
    const float ax = r[a], ay = r[3 + a], az = r[6 + a];
    const float bx = r[b], by = r[3 + b], bz = r[6 + b];
    r[c] = ay * bz - az * by;
    r[3 + c] = az * bx - ax * bz;
    r[6 + c] = ax * by - ay * bx;
}

}  // namespace

// The first column keeps its direction and the others bend to it. Columns (1,0,0) and (0.1,1,0)
// give a third of (0,0,1) and a second of (0,1,0).
void OrthonormalizeRotation(float r[9])
{
    NormalizeColumn(r, 0);
    CrossColumns(r, 0, 1, 2);
    NormalizeColumn(r, 2);
    CrossColumns(r, 2, 0, 1);
    NormalizeColumn(r, 1);
}

void Mul3x3(const float a[9], const float b[9], float out[9])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
}

void Transpose3x3(const float a[9], float out[9])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[3 * j + i] = a[3 * i + j];
}

void Mul3x3Vec(const float m[9], const float v[3], float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
}

// The quaternion is not normalised here. With z = w = 0.7071, r[0] is 0 and r[3] is 1, a quarter
// turn taking x to y.
void QuaternionToRotation(const float q[4], float r[9])
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    r[0] = 1 - 2 * (y * y + z * z);
    r[1] = 2 * (x * y - z * w);
    r[2] = 2 * (x * z + y * w);
    r[3] = 2 * (x * y + z * w);
    r[4] = 1 - 2 * (x * x + z * z);
    r[5] = 2 * (y * z - x * w);
    r[6] = 2 * (x * z - y * w);
    r[7] = 2 * (y * z + x * w);
    r[8] = 1 - 2 * (x * x + y * y);
}
