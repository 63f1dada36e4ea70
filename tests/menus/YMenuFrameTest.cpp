// The menu frame's scale. (Its tiles, the title and "DEMO" on the real menu
// loop run with the application: tests/app/YMenuLoopTest.cpp.)

#include "menus/YMenuFrame.h"

#include <gtest/gtest.h>

TEST(YMenuFrame, ScaleFillsTheDisplayOrItsLeftOrTopHalf)
{
    const struct {
        int w, h;
        float sx, sy;
    } cases[] = {
        {800, 600, 1.0f, 1.0f},
        {1024, 768, 1.28f, 1.28f},
        {2560, 600, 1.6f, 1.0f},     // more than twice as wide: the left half
        {600, 800, 0.75f, 0.6667f},  // narrower than high: the top half
    };
    for (const auto& c : cases) {
        float sx = 0, sy = 0;
        YMenuFrame::Scale(c.w, c.h, &sx, &sy);
        EXPECT_NEAR(sx, c.sx, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(sy, c.sy, 1e-3) << c.w << "x" << c.h;
    }
}
