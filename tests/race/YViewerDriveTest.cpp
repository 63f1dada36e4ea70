// The drive mode's script: its commands on the fake clock and the texts it
// refuses.
#include <gtest/gtest.h>

#include "race/YViewerDrive.h"

namespace {

TEST(YViewerDriveTest, ScriptCommandsFollowEachOtherOnTheClock)
{
    float t = 0.0f;
    YDriveScript s(&t);
    ASSERT_TRUE(s.Parse("accel 3; left 1; rescue; coast 0.5"));
    EXPECT_FLOAT_EQ(s.Length(), 4.5f);
    using A = YCarControls;
    YCarControls c;
    t = 0.5f;
    s.Fill(c);
    EXPECT_EQ(c.actions[A::kAccelerate], 1);
    EXPECT_EQ(c.actions[A::kLeft], 0);
    t = 3.2f;
    s.Fill(c);
    EXPECT_EQ(c.actions[A::kAccelerate], 1);
    EXPECT_EQ(c.actions[A::kLeft], 1);
    EXPECT_FLOAT_EQ(c.axes[A::kLeft], 1.0f);
    // Rescue is pressed once, on the first step at its time.
    t = 4.0f;
    s.Fill(c);
    EXPECT_EQ(c.actions[A::kRescueA], 1);
    s.Fill(c);
    EXPECT_EQ(c.actions[A::kRescueA], 0);
    EXPECT_EQ(c.actions[A::kAccelerate], 0);
}

TEST(YViewerDriveTest, MalformedScriptsAreRefused)
{
    float t = 0.0f;
    YDriveScript s(&t);
    for (const char* bad : {"jump 2", "accel", "accel -1", "accel 3 left 1", "left x", "accel 1e9"})
        EXPECT_FALSE(s.Parse(bad)) << bad;
    EXPECT_TRUE(s.Parse(""));
    EXPECT_TRUE(s.Parse(" accel 1 ;; brake 2 "));
    EXPECT_FLOAT_EQ(s.Length(), 3.0f);
}

}  // namespace
