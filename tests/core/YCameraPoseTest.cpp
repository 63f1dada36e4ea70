/*
 * Checks the camera matrix made from a point, a horizontal heading and a pitch, comparing its four
 * rows of three floats within 1e-5.
 */
#include "core/YCameraPose.h"

#include <cmath>
#include <initializer_list>

#include <gtest/gtest.h>

namespace {

constexpr float kPi = 3.14159265f;

void ExpectRow(const float* row, std::initializer_list<float> want)
{
    int i = 0;
    for (float w : want) {
        EXPECT_NEAR(row[i], w, 1e-5f) << i;
        ++i;
    }
}

}  // namespace

TEST(CameraPose, RowsAreRightUpAndBackAndTheTranslationIsThePoint)
{
    const float p[3] = {1, 2, 3};
    const float c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
    struct Case {
        float fx, fy, pitch;
        std::initializer_list<float> right, up, back;
    };
    // Back is the negated view direction. Looking along +y and 30 degrees down, the view is (0,
    // 0.866, -0.5), so back is (0, -0.866, 0.5) and up tips forward to (0, 0.5, 0.866).
    const Case cases[] = {
        {1, 0, 0, {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},                // level along +x
        {0, 1, -kPi / 6, {1, 0, 0}, {0, s30, c30}, {0, -c30, s30}},  // along +y, 30 degrees down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fy);
        const YMatrix34 m = CameraPose(p, c.fx, c.fy, c.pitch);
        ExpectRow(m.m, c.right);
        ExpectRow(m.m + 3, c.up);
        ExpectRow(m.m + 6, c.back);
        ExpectRow(m.m + 9, {1, 2, 3});
        YMatrix34 inv;
        EXPECT_NEAR(YMatrix34::Inverse(inv, m), 1.0f, 1e-5f);  // a rotation, not a mirror
    }
}
