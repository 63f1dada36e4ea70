#include "vehicles/YPhysicsMath.h"

#include <cmath>

#include <gtest/gtest.h>

TEST(YPhysicsMath, FastInverseSqrtTable)
{
    struct {
        float x;
        float y;       // FastInverseSqrt(x), worked by hand from the bit pattern
        float length;  // x * y
    } rows[] = {
        {1.0f, 1.0f, 1.0f},  // powers of 4 are exact
        {4.0f, 0.5f, 2.0f},
        {16.0f, 0.25f, 4.0f},
        {0.25f, 2.0f, 0.5f},
        {100.0f, 0.0996494f, 9.96494f},
        {10000.0f, 0.00994498f, 99.4498f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.x);
        EXPECT_NEAR(FastInverseSqrt(r.x), r.y, r.y * 1e-5f);
        EXPECT_NEAR(FastVectorLength(r.x), r.length, r.length * 1e-5f);
    }
    // Zero: a huge but finite guess, and a length of exactly 0.
    EXPECT_TRUE(std::isfinite(FastInverseSqrt(0.0f)));
    EXPECT_EQ(FastVectorLength(0.0f), 0.0f);
    const float v[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(FastVectorLength(v), 0.0f);
}

TEST(YPhysicsMath, FastInverseSqrtStaysWithinItsErrorOverASweep)
{
    float worst = 0.0f;
    for (float x = 1e-6f; x < 1e8f; x *= 1.01f)
        worst = std::fmax(worst, std::fabs(FastInverseSqrt(x) * std::sqrt(x) - 1.0f));
    EXPECT_LT(worst, 0.007f);
    EXPECT_GT(worst, 0.005f);  // the one refinement with 1.47 / 0.47, not an exact root
}

TEST(YPhysicsMath, OrthonormalizeRotationWorksByColumns)
{
    // Columns (2, 0, 0), (1, 3, 0), (0, 0, 5): the first keeps its direction,
    // the third becomes z and the second y.
    float r[9] = {2, 1, 0, 0, 3, 0, 0, 0, 5};
    OrthonormalizeRotation(r);
    const float want[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(r[i], want[i], 1e-6f) << i;

    // A skewed rotation: the result is orthonormal and its first column is
    // the first column normalised.
    float s[9] = {0.8f, 0.1f, 0.2f, 0.6f, 0.9f, -0.1f, 0.1f, 0.3f, 1.1f};
    const float c0 = std::sqrt(0.8f * 0.8f + 0.6f * 0.6f + 0.1f * 0.1f);
    OrthonormalizeRotation(s);
    EXPECT_NEAR(s[0], 0.8f / c0, 1e-6f);
    EXPECT_NEAR(s[3], 0.6f / c0, 1e-6f);
    EXPECT_NEAR(s[6], 0.1f / c0, 1e-6f);
    float st[9], p[9];
    Transpose3x3(s, st);
    Mul3x3(st, s, p);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(p[i], i % 4 == 0 ? 1.0f : 0.0f, 1e-6f) << i;
    // Right-handed: det = +1 (third column = first x second).
    EXPECT_NEAR(s[2], s[3] * s[7] - s[6] * s[4], 1e-6f);

    // A zero first column stays zero and nothing becomes NaN.
    float z[9] = {0, 1, 0, 0, 0, 0, 0, 0, 1};
    OrthonormalizeRotation(z);
    for (float f : z)
        EXPECT_TRUE(std::isfinite(f));
    EXPECT_EQ(z[0], 0.0f);
    EXPECT_EQ(z[3], 0.0f);
    EXPECT_EQ(z[6], 0.0f);
}
