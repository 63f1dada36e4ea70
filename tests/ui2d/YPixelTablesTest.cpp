/*
 * Builds the lookup tables once and probes their ends by direct index. A scale or round entry lies
 * at the first factor times the row length, plus the second. The clamp tables are shifted to take
 * negative input: clamp8[256 + 77] answers for 77.
 */
#include "ui2d/YPixelTables.h"

#include <gtest/gtest.h>

TEST(YPixelTables, ScaleRoundAndClampAtTheirEnds)
{
    YPixelTables t;
    t.Build();
    ASSERT_EQ(t.scale5.size(), 256u * 32u);
    ASSERT_EQ(t.scale8.size(), 256u * 256u);
    EXPECT_EQ(t.scale5[255 * 32 + 31], 248);  // 31 x 8 x 255 / 255
    EXPECT_EQ(t.scale6[255 * 64 + 63], 252);
    EXPECT_EQ(t.scale8[255 * 256 + 255], 255);
    EXPECT_EQ(t.scale8[128 * 256 + 255], 128);  // 255 x 128 / 255
    EXPECT_EQ(t.scale5[0 * 32 + 31], 0);
    EXPECT_EQ(t.round5[255 * 32 + 31], 31);
    EXPECT_EQ(t.round6[255 * 64 + 63], 63);
    EXPECT_EQ(t.clamp8[0], 0);  // -256
    EXPECT_EQ(t.clamp8[256 + 300], 255);
    EXPECT_EQ(t.clamp8[256 + 77], 77);
    EXPECT_EQ(t.clamp6[64 + 127], 63);
    // Index 32 - 1 stands for -1, just below the range.
    EXPECT_EQ(t.clamp5[32 - 1], 0);
    EXPECT_EQ(t.clamp5[32 + 63], 31);
}
