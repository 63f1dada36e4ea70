/*
 * Runs the platform's display functions against a real X display: listing, finding and testing
 * modes, going full screen and back, and setting gamma ramps. The fixture starts SDL video for
 * each test and skips it when no display is there. What a display offers varies, so most mode
 * checks take the current desktop mode as their reference, and one test puts in a fixed list
 * instead.
 */
#include "platform/PlatDisplay.h"

#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/PlatGL.h"
#include "tests/gl/GLTestWindow.h"

using namespace plat;

namespace {

using PlatDisplayTest = GLDisplayTest;

TEST_F(PlatDisplayTest, DesktopModeIsAmongTheListedModes)
{
    DisplayMode desktop;
    ASSERT_TRUE(GetDesktopDisplayMode(&desktop));
    EXPECT_GT(desktop.width, 0);
    EXPECT_GT(desktop.height, 0);

    const std::vector<DisplayMode> modes = ListDisplayModes();
    ASSERT_FALSE(modes.empty());
    for (size_t i = 0; i < modes.size(); ++i) {
        const DisplayMode& m = modes[i];
        EXPECT_TRUE(m.bitsPerPixel == 15 || m.bitsPerPixel == 16 || m.bitsPerPixel == 24 || m.bitsPerPixel == 32)
            << m.bitsPerPixel;
        if (i > 0) {
            const DisplayMode& p = modes[i - 1];
            // The tuples compare field by field, depth first: a 16-bit 1024x768 mode comes before
            // a 32-bit 640x480 one. Equal neighbours are allowed.
            EXPECT_LE(std::tie(p.bitsPerPixel, p.width, p.height, p.refresh),
                      std::tie(m.bitsPerPixel, m.width, m.height, m.refresh))
                << "modes " << i - 1 << " and " << i << " out of order";
        }
    }
    DisplayMode found;
    // The wanted mode has every field filled from the desktop, so the answer must be that very
    // mode.
    ASSERT_TRUE(FindDisplayMode(desktop, &found));
    EXPECT_EQ(found, desktop);
}

// The test hook's list stands for the display's until it is taken back.
TEST_F(PlatDisplayTest, ATestsModeListReplacesTheDisplaysUntilTakenBack)
{
    const std::vector<DisplayMode> own = ListDisplayModes();
    // Given out of order on purpose. Sorted, it reads 1024x768 at 16 bits, then 640x480 at 32 bits
    // with 60 Hz, then the same with 75 Hz.
    const std::vector<DisplayMode> set = {{1024, 768, 16, 60, 0}, {640, 480, 32, 75, 0}, {640, 480, 32, 60, 0}};
    SetDisplayModesForTest(&set);
    const std::vector<DisplayMode> listed = ListDisplayModes();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].width, 1024) << "sorted by depth first";
    EXPECT_EQ(listed[1].refresh, 60);
    DisplayMode want;
    // Only the size is set; depth and refresh stay open, so both 640x480 modes fit and the one
    // with 75 Hz must win.
    want.width = 640;
    want.height = 480;
    DisplayMode found;
    ASSERT_TRUE(FindDisplayMode(want, &found));
    EXPECT_EQ(found.refresh, 75) << "the best refresh";
    // The list has a 16-bit mode, but at 1024x768; size and depth must match in the same entry.
    want.bitsPerPixel = 16;
    EXPECT_FALSE(TestDisplayMode(want));
    // Null ends the replacement, and the display's own list must come back unchanged.
    SetDisplayModesForTest(nullptr);
    EXPECT_EQ(ListDisplayModes(), own);
}

TEST_F(PlatDisplayTest, TestingCandidateModesChangesNothing)
{
    DisplayMode desktop;
    ASSERT_TRUE(GetDesktopDisplayMode(&desktop));
    DisplayMode sizeOnly;  // any depth, any refresh
    sizeOnly.width = desktop.width;
    sizeOnly.height = desktop.height;

    DisplayMode withDepth = sizeOnly;
    withDepth.bitsPerPixel = desktop.bitsPerPixel;
    DisplayMode withRefresh = sizeOnly;
    withRefresh.refresh = desktop.refresh;
    DisplayMode oddSize = sizeOnly;
    oddSize.width = 123;
    oddSize.height = 45;
    // The size is valid here, so the refusal can only come from the depth.
    DisplayMode eightBit = sizeOnly;
    eightBit.bitsPerPixel = 8;

    EXPECT_TRUE(TestDisplayMode(sizeOnly));
    EXPECT_TRUE(TestDisplayMode(withDepth));
    EXPECT_TRUE(TestDisplayMode(withRefresh));
    EXPECT_FALSE(TestDisplayMode(oddSize));
    EXPECT_FALSE(TestDisplayMode(eightBit));

    DisplayMode after;
    ASSERT_TRUE(GetDesktopDisplayMode(&after));
    EXPECT_EQ(after, desktop);
}

TEST_F(PlatDisplayTest, FullScreenAndBack)
{
    DisplayMode desktop;
    ASSERT_TRUE(GetDesktopDisplayMode(&desktop));
    SDL_Window* window = CreateGLWindow("full", 0, 0, 320, 240, 0, GLPixelFormat{});
    ASSERT_NE(window, nullptr) << LastGLError();

    DisplayMode odd;
    odd.width = 123;
    odd.height = 45;
    // A refused mode must leave the window as it was, not half switched.
    EXPECT_FALSE(EnterFullScreen(window, odd));
    EXPECT_FALSE(IsFullScreen(window));

    // The desktop's own mode is one the display is known to offer.
    ASSERT_TRUE(EnterFullScreen(window, desktop)) << LastGLError();
    EXPECT_TRUE(IsFullScreen(window));
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, desktop.width);
    EXPECT_EQ(h, desktop.height);

    ASSERT_TRUE(LeaveFullScreen(window));
    EXPECT_FALSE(IsFullScreen(window));
    // Leaving must bring back the size the window was created with.
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    SDL_DestroyWindow(window);
}

TEST_F(PlatDisplayTest, GammaRampRoundTrip)
{
    SDL_Window* window = CreateGLWindow("gamma", 0, 0, 64, 64, 0, GLPixelFormat{});
    ASSERT_NE(window, nullptr) << LastGLError();
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        // Multiplying by 257 spreads 0 to 255 over the full 16 bits, since 255 * 257 is 65535.
        // Green ends at 32640 and blue falls from 65535 to 0, so mixed-up channels would show.
        ramp.red[i] = static_cast<uint16_t>(i * 257);
        ramp.green[i] = static_cast<uint16_t>(i * 128);
        ramp.blue[i] = static_cast<uint16_t>(65535 - i * 257);
    }
    // Not every display takes a gamma ramp; the values are compared only where setting it worked.
    if (SetGammaRamp(window, ramp)) {
        GammaRamp back;
        ASSERT_TRUE(GetGammaRamp(window, &back));
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(back.red[i], ramp.red[i]) << i;
            EXPECT_EQ(back.green[i], ramp.green[i]) << i;
            EXPECT_EQ(back.blue[i], ramp.blue[i]) << i;
        }
    }
    // Null arguments must be refused whether or not the display supports ramps.
    EXPECT_FALSE(SetGammaRamp(nullptr, ramp));
    EXPECT_FALSE(GetGammaRamp(window, nullptr));
    SDL_DestroyWindow(window);
}

}  // namespace
