#include "core/YStr.h"

#include <gtest/gtest.h>

TEST(YStr, DupAndFree)
{
    EXPECT_EQ(StrDup(nullptr), nullptr);
    char* s = StrDup("abc");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "abc");
    FreeOwnedString(&s);
    EXPECT_EQ(s, nullptr);
    FreeOwnedString(&s);  // a null field stays null
}

TEST(YStr, BoundedCopyAndCompare)
{
    char buf[4];
    EXPECT_EQ(StrCopyBounded(buf, sizeof buf, "abcdef"), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(CompareNoCase("Width", "wIDTH"), 0);
    EXPECT_LT(CompareNoCase("a", "B"), 0);
    EXPECT_EQ(CompareNoCase(nullptr, ""), 0);
}
