/*
 * Checks C-string helpers that accept null as well as text: duplication and release, bounded copy,
 * case-blind comparison, comparison of printf conversions, and path clean-up for messages.
 * CheckedFormat builds on the same rule as SameConversions: a format is used only if it reads the
 * same arguments as its reference.
 */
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
    // Four bytes hold three characters and the terminator; the result counts the characters
    // copied, without the terminator.
    EXPECT_EQ(StrCopyBounded(buf, sizeof buf, "abcdef"), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(CompareNoCase("Width", "wIDTH"), 0);
    EXPECT_LT(CompareNoCase("a", "B"), 0);
    // Null compares equal to the empty string.
    EXPECT_EQ(CompareNoCase(nullptr, ""), 0);
}

TEST(YStr, SameConversionsComparesTheArgumentsAFormatReads)
{
    // A format that reads other arguments than the caller passes is undefined behaviour in printf,
    // so type, length and order must match, while literal text and %% do not count.
    struct Case {
        const char* text;
        const char* reference;
        bool same;
    } cases[] = {
        {"%d bits in %s", "An attempt in %d bits in %s", true},
        {"%5d bitu v %-10s", "%d bits in %s", true},  // width and flags may differ
        {"%s bits", "%d bits in %s", false},
        {"%s %d", "%d %s", false},  // order matters
        {"100%% %d", "%d", true},
        {"%ld", "%d", false},
        {"%.*s", "%s", false},  // '*' reads an int too
        {"%.*s", "%.*s", true},
        {"no conversion", "none", true},
        {"ends in %", "ends in", false},
        {"%d %d", "%d", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameConversions(c.text, c.reference), c.same) << c.text << " / " << c.reference;
    EXPECT_FALSE(SameConversions(nullptr, "%d"));
    // On a mismatch or a null text the reference is returned instead.
    EXPECT_STREQ(CheckedFormat("%s bits", "%d bits"), "%d bits");
    EXPECT_STREQ(CheckedFormat("%d bitu", "%d bits"), "%d bitu");
    EXPECT_STREQ(CheckedFormat(nullptr, "%d bits"), "%d bits");
}

TEST(YStr, MessagePathsUseSlashesOnly)
{
    // Runs of either slash, mixed or not, collapse into one forward slash.
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {{"/tmp/demo\\data\\sv_menu.bmb", "/tmp/demo/data/sv_menu.bmb"},
                 {"dir\\\\obj\\\\democar.y", "dir/obj/democar.y"},
                 {"dir//a/\\b", "dir/a/b"},
                 {"plain.yi", "plain.yi"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(MessagePath(c.path), c.shown) << c.path;
    EXPECT_EQ(MessagePath(nullptr), "");
}
