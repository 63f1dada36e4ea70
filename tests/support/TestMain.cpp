// Entry of every test program: the suites run headless unless a test asks
// for a display itself (the drawing tests choose the X11 driver).
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setenv("SCRAPVOLT_MSGBOX", "ok", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
