/*
 * Row-major 4 x 4 matrix helpers and a colour packer. MakeTransformMatrix builds on the rotation
 * and row scaling helpers, while the product and the inverse work on local copies, so their output
 * may be one of their inputs.
 */
#include "ui2d/YMatrix4x4.h"

#include <cmath>
#include <cstring>
#include <utility>

void SetIdentity4x4(float* m)
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void ScaleMatrix4x4Rows(float* m, float sx, float sy, float sz)
{
    const float s[3] = {sx, sy, sz};
    // The fourth column is scaled as well, so a translation kept there must be written after
    // scaling.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[r * 4 + c] *= s[r];
}

void MakeRotationMatrix(float* out, const float* axis, float angle)
{
    // The axis must have unit length, as it is not normalised here. A quarter turn about z gives
    // the rows (0, 1, 0) and (-1, 0, 0).
    const float x = axis[0], y = axis[1], z = axis[2];
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    // clang-format off
    const float m[16] = {x * x * t + c,     x * y * t + z * s, x * z * t - y * s, 0.0f,
                         x * y * t - z * s, y * y * t + c,     y * z * t + x * s, 0.0f,
                         x * z * t + y * s, y * z * t - x * s, z * z * t + c,     0.0f,
                         0.0f,              0.0f,              0.0f,              1.0f};
    // clang-format on
    std::memcpy(out, m, sizeof m);
}

int32_t MakeTransformMatrix(float* out, float x, float y, float angle, float scaleX, float scaleY)
{
    const float axis[3] = {0.0f, 0.0f, 1.0f};
    MakeRotationMatrix(out, axis, angle);
    ScaleMatrix4x4Rows(out, scaleX, scaleY, 1.0f);
    out[3] = x;
    out[7] = y;
    out[11] = 0.0f;
    return 1;
}

void Multiply4x4(float* out, const float* a, const float* b)
{
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = sum;
        }
    std::memcpy(out, r, sizeof r);
}

float InvertMatrix4x4(float* out, const float* m)
{
    float a[16];
    std::memcpy(a, m, sizeof a);
    SetIdentity4x4(out);
    float det = 1.0f;
    for (int col = 0; col < 4; ++col) {
        // The largest entry in the column becomes the pivot, which limits rounding errors. If even
        // that is zero the matrix is singular: the result is 0 and out is left half reduced, so
        // callers must test the result before using it.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r * 4 + col]) > std::fabs(a[pivot * 4 + col]))
                pivot = r;
        const float p = a[pivot * 4 + col];
        if (p == 0.0f)
            return 0.0f;
        if (pivot != col) {
            for (int c = 0; c < 4; ++c) {
                std::swap(a[pivot * 4 + c], a[col * 4 + c]);
                std::swap(out[pivot * 4 + c], out[col * 4 + c]);
            }
            // Swapping two rows flips the determinant's sign; otherwise it is the product of the
            // pivots.
            det = -det;
        }
        det *= p;
        const float inv = 1.0f / p;
        for (int c = 0; c < 4; ++c) {
            a[col * 4 + c] *= inv;
            out[col * 4 + c] *= inv;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == col)
                continue;
            const float f = a[r * 4 + col];
            if (f == 0.0f)
                continue;
            for (int c = 0; c < 4; ++c) {
                a[r * 4 + c] -= f * a[col * 4 + c];
                out[r * 4 + c] -= f * out[col * 4 + c];
            }
        }
    }
    return det;
}

uint32_t ColorFloatsToBytes(const float* f)
{
    auto byte = [](float v) {
        // Rounds to the nearest step, so 0.5 becomes 128. NaN and negative factors give 0 and
        // large ones 255; red 1, green 0.5, blue 0, alpha 1 packs to 0xFFFF8000.
        const float x = v * 255.0f + 0.5f;
        if (!(x > 0.0f))
            return 0u;
        return x >= 255.0f ? 255u : static_cast<uint32_t>(x);
    };
    // factors are red, green, blue, alpha; packed blue lowest
    return byte(f[2]) | byte(f[1]) << 8 | byte(f[0]) << 16 | byte(f[3]) << 24;
}
