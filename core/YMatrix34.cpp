/*
 * Works on a 3x4 transform held as twelve floats: three rotation rows in m[0..8], then the
 * translation in m[9..11]. Points are row vectors, so a transformed point is p times the rotation
 * plus the translation, and the products, inverses and Euler angles here all follow that
 * convention. Methods named for the rotation or 3x3 part leave the translation alone. Many methods
 * copy their input first, so that the output may be the same storage.
 */
#include "core/YMatrix34.h"

#include <cmath>
#include <cstring>

namespace {

// Compared with the determinant, which grows with the cube of a uniform scale: scale 0.03 gives
// 2.7e-5 and is inverted, scale 0.02 gives 8e-6 and counts as singular.
constexpr float kSingular = 1e-5f;

/// Adjugate of a 3x3 rotation; answers the determinant.
float Adjugate(const float* r, float a[9])
{
    a[0] = r[4] * r[8] - r[5] * r[7];
    a[1] = r[2] * r[7] - r[1] * r[8];
    a[2] = r[1] * r[5] - r[2] * r[4];
    a[3] = r[5] * r[6] - r[3] * r[8];
    a[4] = r[0] * r[8] - r[2] * r[6];
    a[5] = r[2] * r[3] - r[0] * r[5];
    a[6] = r[3] * r[7] - r[4] * r[6];
    a[7] = r[1] * r[6] - r[0] * r[7];
    a[8] = r[0] * r[4] - r[1] * r[3];
    // Expands along the first row, reusing the cofactors already stored in the adjugate's first
    // column.
    return r[0] * a[0] + r[1] * a[3] + r[2] * a[6];
}

}  // namespace

void YMatrix34::SetIdentity()
{
    SetIdentityRotation();
    m[9] = m[10] = m[11] = 0.0f;
}

void YMatrix34::SetIdentityRotation()
{
    for (int i = 0; i < 9; ++i)
        m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}

void YMatrix34::Assign(const YMatrix34& src) { std::memmove(m, src.m, sizeof m); }

void YMatrix34::Copy3x3(const YMatrix34& src) { std::memmove(m, src.m, 9 * sizeof(float)); }

void YMatrix34::GetTransposed(float out3x3[9], float outT[3]) const
{
    const YMatrix34 s = *this;  // the outputs may overlap the matrix
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out3x3[3 * r + c] = s.m[3 * c + r];
    // The translation is passed through as it is; the result is a transposed layout, not an
    // inverse transform.
    outT[0] = s.m[9];
    outT[1] = s.m[10];
    outT[2] = s.m[11];
}

void YMatrix34::SetTransposed(const float r3x3[9], const float t[3])
{
    // Copied first because the inputs may lie inside this matrix.
    float r[9], v[3];
    std::memcpy(r, r3x3, sizeof r);
    std::memcpy(v, t, sizeof v);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[3 * i + j] = r[3 * j + i];
    m[9] = v[0];
    m[10] = v[1];
    m[11] = v[2];
}

void YMatrix34::Scale3x3(float s)
{
    for (int i = 0; i < 9; ++i)
        m[i] *= s;
}

void YMatrix34::ColumnLengths(float out[3]) const
{
    for (int c = 0; c < 3; ++c)
        out[c] = std::sqrt(m[c] * m[c] + m[c + 3] * m[c + 3] + m[c + 6] * m[c + 6]);
}

// Measures the columns, then divides them by their lengths, so out receives the scale that was
// removed. A column (0, 3, 4) reports 5 and becomes (0, 0.6, 0.8); a zero column reports 0 and
// stays zero.
void YMatrix34::ExtractScale(float out[3])
{
    ColumnLengths(out);
    for (int c = 0; c < 3; ++c) {
        if (out[c] == 0.0f)
            continue;
        const float inv = 1.0f / out[c];
        m[c] *= inv;
        m[c + 3] *= inv;
        m[c + 6] *= inv;
    }
}

void YMatrix34::NormalizeRows()
{
    for (int r = 0; r < 3; ++r) {
        float* row = m + 3 * r;
        const float len = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        if (len == 0.0f)
            continue;
        const float inv = 1.0f / len;
        row[0] *= inv;
        row[1] *= inv;
        row[2] *= inv;
    }
}

// Divides the adjugate by the determinant. The adjugate is complete before out is written, so out
// may be m itself. Neither path touches out's translation.
float YMatrix34::Inverse3x3(YMatrix34& out, const YMatrix34& m)
{
    float a[9];
    const float d = Adjugate(m.m, a);
    // Written as a negated comparison so that a NaN determinant also takes the singular path.
    if (!(std::fabs(d) > kSingular)) {
        for (int i = 0; i < 9; ++i)
            out.m[i] = 0.0f;
        return 0.0f;
    }
    const float inv = 1.0f / d;
    for (int i = 0; i < 9; ++i)
        out.m[i] = a[i] * inv;
    return d;
}

// Undoes p·R + t as (p - t)·R^-1. With scale 2 and translation (4, 0, 0), the inverse has scale
// 0.5 and translation (-2, 0, 0): x = 1 goes to 6 and comes back to 1.
float YMatrix34::Inverse(YMatrix34& out, const YMatrix34& m)
{
    // Saved before the call below, for the case where out is m.
    const float t0 = m.m[9], t1 = m.m[10], t2 = m.m[11];
    const float d = Inverse3x3(out, m);
    if (d == 0.0f) {
        out.m[9] = out.m[10] = out.m[11] = 0.0f;
        return 0.0f;
    }
    // Translation = -(t · R^-1).
    for (int j = 0; j < 3; ++j)
        out.m[9 + j] = -(t0 * out.m[j] + t1 * out.m[3 + j] + t2 * out.m[6 + j]);
    return d;
}

// The result applies b first and then a, so swapping the operands generally changes it.
void YMatrix34::Multiply(YMatrix34& out, const YMatrix34& a, const YMatrix34& b)
{
    const YMatrix34 A = a, B = b;  // out may alias either operand
    for (int r = 0; r < 4; ++r) {
        // Rows 0-2 are b's axes taken through a's rotation; row 3 (the
        // translation) is b's translation taken through a, plus a's.
        const float* src = B.m + 3 * r;
        for (int c = 0; c < 3; ++c) {
            float v = src[0] * A.m[c] + src[1] * A.m[3 + c] + src[2] * A.m[6 + c];
            if (r == 3)
                v += A.m[9 + c];
            out.m[3 * r + c] = v;
        }
    }
}

// Angles are in radians. The product turns a row vector by b about y, then by a about x, then by c
// about z. With a = b = 0 and c at 90 degrees, the first row is about (0, -1, 0), so the x axis
// maps to -y.
void YMatrix34::RotationFromEuler(float a, float b, float c)
{
    const float sa = std::sin(a), ca = std::cos(a);
    const float sb = std::sin(b), cb = std::cos(b);
    const float sc = std::sin(c), cc = std::cos(c);
    m[0] = sb * sa * sc + cc * cb;
    m[1] = sb * sa * cc - sc * cb;
    m[2] = sb * ca;
    m[3] = sc * ca;
    m[4] = cc * ca;
    m[5] = -sa;
    m[6] = cb * sa * sc - cc * sb;
    m[7] = cb * sa * cc + sc * sb;
    m[8] = cb * ca;
}

void YMatrix34::RotationFromEuler(const float angles[3]) { RotationFromEuler(angles[0], angles[1], angles[2]); }

void YMatrix34::FromEuler(float a, float b, float c)
{
    RotationFromEuler(a, b, c);
    m[9] = m[10] = m[11] = 0.0f;
}

void YMatrix34::FromEuler(const float angles[3]) { FromEuler(angles[0], angles[1], angles[2]); }

void YMatrix34::TransformPoint(const float p[3], float out[3]) const
{
    // Read out first so that out may be p.
    const float x = p[0], y = p[1], z = p[2];
    for (int c = 0; c < 3; ++c)
        out[c] = x * m[c] + y * m[3 + c] + z * m[6 + c] + m[9 + c];
}

void CopyVec4(float dst[4], const float src[4]) { std::memmove(dst, src, 4 * sizeof(float)); }

void GetMatrixRows(const float m3x3[9], float a[3], float b[3], float c[3])
{
    // The local copy lets a row output overlap the source matrix.
    float r[9];
    std::memcpy(r, m3x3, sizeof r);
    std::memcpy(a, r, 3 * sizeof(float));
    std::memcpy(b, r + 3, 3 * sizeof(float));
    std::memcpy(c, r + 6, 3 * sizeof(float));
}
