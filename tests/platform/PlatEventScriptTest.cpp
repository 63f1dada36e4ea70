// The input script's parser: a key pressed and released, held down or let go.
#include "platform/PlatEventScript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EventScript, KeysArePressedAndReleasedHeldOrLetGo)
{
    plat::EventScript s;
    std::string error;
    ASSERT_TRUE(s.Parse("key 67\nkeydown 38\nwait 100\nkeyup 38\n", &error)) << error;
    ASSERT_EQ(s.Steps().size(), 4u);
    const int want[][2] = {{67, 0}, {38, 1}, {100, 0}, {38, 2}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s.Steps()[i].a, want[i][0]) << i;
        EXPECT_EQ(s.Steps()[i].b, want[i][1]) << i;
    }
    EXPECT_FALSE(s.Parse("keydown 0\n", &error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    EXPECT_FALSE(s.Parse("keyup 38 39\n", &error));
}

}  // namespace
