// Renderer start: the display-mode search, the adapter loop and the render
// window.

#include <gtest/gtest.h>

#include "platform/PlatDisplay.h"
#include "tests/render/RecordingRend.h"

namespace {

using ModeList = std::vector<std::vector<int>>;  // {w, h, bpp, refresh, windowed}

// Start normally selects an adapter and enumerates its modes before it searches; these tests call
// FindDisplayMode without Start, so the helper runs EnumModes by hand. A second call replaces the
// earlier list: the last check of the search test needs a list of exactly one mode.
void SetModes(RecordingRend& rend, const ModeList& modes)
{
    rend.modeList = modes;
    rend.EnumModes(1, 0);
}

// The names count from 0, so the adapter at index 1 is "card 1", which lets a test tie a name to
// an index.
void AddAdapters(RecordingRend& rend, int n)
{
    for (int i = 0; i < n; ++i) {
        const std::string name = "card " + std::to_string(i);
        rend.AddAdapter(new YRendAdapter(name.c_str()));
    }
}

}  // namespace

TEST(YRendModeSearchTest, ExactOrNearest)
{
    TestHost host;
    RecordingRend rend(&host);
    SetModes(rend, {{320, 200, 16, 0, 1},
                    {640, 480, 16, 0, 1},
                    {1024, 768, 32, 60, 0},
                    {800, 600, 16, 60, 0},
                    {1024, 768, 16, 75, 0},
                    {1024, 768, 16, 60, 0}});
    struct Case {
        int w, h, bpp, refresh, windowed, exact, expected;
    };
    // The nearest mode has the smallest sum of differences, each divided by the requested value.
    // For 320x200 the mode at index 1 gives 320/320 + 280/200 = 2.4 and the one at index 3 gives
    // 480/320 + 400/200 = 3.5, so 1 wins. For 1024x768x24 the modes at 2, 4 and 5 are each 8 bits
    // away, and the last of them is taken.
    const Case cases[] = {
        {1024, 768, 16, 60, 0, 1, 5},  {1024, 768, 16, 75, 0, 1, 4},
        {1024, 768, 16, 0, 0, 1, 5},    // the search runs from the end
        {0, 0, 32, 0, 0, 1, 2},         // 0 is any
        {640, 480, 32, 85, 1, 1, 1},    // windowed: depth and refresh do not count
        {320, 200, 16, 0, 1, 1, -1},    // the first mode is never examined
        {320, 200, 16, 0, 1, 0, 1},     // ... so the nearest other one is chosen
        {1024, 768, 24, 60, 1, 1, -1},  // the windowed flag always counts
        {1024, 768, 24, 60, 1, 0, 5},   // ... but not in the distance: ties go to the highest index
    };
    for (const Case& c : cases)
        EXPECT_EQ(rend.FindDisplayMode(c.w, c.h, c.bpp, c.refresh, c.windowed, c.exact), c.expected)
            << c.w << "x" << c.h << "x" << c.bpp << " exact " << c.exact;

    // 224/1024 + 168/768 = 0.4375 beats 16/16 = 1.0.
    SetModes(rend, {{320, 200, 16, 0, 1}, {1024, 768, 32, 60, 0}, {800, 600, 16, 60, 0}});
    EXPECT_EQ(rend.FindDisplayMode(1024, 768, 16, 0, 0, 0), 2);
    // The single mode matches the request in each value, yet it sits at index 0, which the search
    // passes over, so even the nearest search has nothing to choose from.
    SetModes(rend, {{1024, 768, 16, 60, 0}});
    EXPECT_EQ(rend.FindDisplayMode(1024, 768, 16, 60, 0, 0), -1);  // fewer than two modes
}

// With three adapters the valid indices are 0 to 2: -3 becomes 0, 7 becomes 2 and 1 stays. Start
// writes the index it used back to the configuration, so an out-of-range setting is corrected
// there too.
TEST(YRendStartTest, ConfiguredAdapterIsClamped)
{
    struct Case {
        int configured, first;
    };
    for (const Case& c : {Case{-3, 0}, Case{7, 2}, Case{1, 1}}) {
        TestHost host;
        // The section depends on the host: without direct3D the index is kept in "rendGL", with it
        // in "rendDX", as the next test shows.
        host.config.SetInt("rendGL", "adapter", c.configured);
        RecordingRend rend(&host);
        AddAdapters(rend, 3);
        // The 320x200 entry fills index 0, which the search does not examine; the wanted mode must
        // stand at 1 or later to be found.
        rend.modeList = {{320, 200, 16, 0, 1}, {800, 600, 16, 0, 1}};
        EXPECT_EQ(rend.Start(nullptr, 800, 600, 16, 0, 1), 1);
        EXPECT_EQ(rend.triedAdapters, (std::vector<int>{c.first}));
        EXPECT_EQ(rend.SelectedMode(), 1);
        EXPECT_EQ(host.config.GetInt("rendGL", "adapter", -1), c.first);
    }
}

// The loop begins at the configured adapter and wraps round: from 1 of three it goes 1, 2, 0. The
// adapter that finally starts is the one recorded. The trace also fixes the order within a try:
// the old device is stopped before the adapter is selected, and the modes are listed after that.
TEST(YRendStartTest, AdaptersAreTriedInTurn)
{
    TestHost host;
    host.direct3D = true;
    host.config.SetInt("rendDX", "adapter", 1);
    RecordingRend rend(&host);
    AddAdapters(rend, 3);
    rend.modeList = {{320, 200, 16, 0, 1}, {800, 600, 16, 0, 1}};
    rend.failingAdapters = {1, 2};
    EXPECT_EQ(rend.Start(nullptr, 800, 600, 16, 0, 1), 1);
    EXPECT_EQ(rend.triedAdapters, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(host.config.GetInt("rendDX", "adapter", -1), 0);
    EXPECT_EQ(rend.Trace()[0], "StopDevice");
    EXPECT_EQ(rend.Trace()[1], "SelectAdapter 1");
    EXPECT_EQ(rend.Trace()[2], "EnumModes 1 0");

    // When every adapter fails the configuration starts over at 0.
    rend.Forget();
    rend.triedAdapters.clear();
    rend.failingAdapters = {0, 1, 2};
    // Starting at 2 makes 1 the last adapter tried, so the 0 read back afterwards can be neither
    // the configured index nor the last one.
    host.config.SetInt("rendDX", "adapter", 2);
    EXPECT_EQ(rend.Start(nullptr, 800, 600, 16, 0, 1), 0);
    EXPECT_EQ(rend.triedAdapters, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(host.config.GetInt("rendDX", "adapter", -1), 0);

    // An adapter whose modes hold nothing near is skipped without a device.
    TestHost h2;
    RecordingRend none(&h2);
    AddAdapters(none, 2);
    none.modeList = {{320, 200, 16, 0, 1}};
    EXPECT_EQ(none.Start(nullptr, 800, 600, 16, 0, 1), 0);
    EXPECT_TRUE(none.triedAdapters.empty());

    // With no adapter at all Start gives up before its first step: not even StopDevice is
    // recorded.
    TestHost h3;
    RecordingRend empty(&h3);
    EXPECT_EQ(empty.Start(nullptr, 800, 600, 16, 0, 1), 0);
    EXPECT_TRUE(empty.calls.empty());
}

// In a race on two monitors a request for 800x600 looks first for double the width, 1600x600, then
// for double the height, 800x1200, and falls back to the size asked for. The first case holds all
// three sizes, with the doubled width neither first nor last, so its choice does not come from the
// order of the list.
TEST(YRendStartTest, TwoMonitorRaceLooksForADoubledMode)
{
    struct Case {
        ModeList modes;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {{{320, 200, 16, 0, 1}, {800, 1200, 16, 60, 0}, {1600, 600, 16, 60, 0}, {800, 600, 16, 60, 0}}, 1600, 600},
        {{{320, 200, 16, 0, 1}, {800, 1200, 16, 60, 0}, {800, 600, 16, 60, 0}}, 800, 1200},
        {{{320, 200, 16, 0, 1}, {800, 600, 16, 60, 0}, {640, 480, 16, 60, 0}}, 800, 600},
    };
    for (const Case& c : cases) {
        TestHost host;
        host.raceRunning = true;
        host.twoMonitors = true;
        RecordingRend rend(&host);
        AddAdapters(rend, 1);
        rend.modeList = c.modes;
        // The test must stop here on failure, because GetCurrentMode returns null while no mode is
        // selected.
        ASSERT_EQ(rend.Start(nullptr, 800, 600, 16, 0, 0), 1);
        EXPECT_EQ(rend.GetCurrentMode()->width, c.expectedWidth);
        EXPECT_EQ(rend.GetCurrentMode()->height, c.expectedHeight);
    }
}

TEST(YRendStartTest, AdapterAndModeQueries)
{
    TestHost host;
    RecordingRend rend(&host);
    AddAdapters(rend, 2);
    EXPECT_EQ(rend.GetAdapterCount(), 2);
    EXPECT_STREQ(rend.GetAdapter(1)->name, "card 1");
    EXPECT_EQ(rend.GetAdapter(2), nullptr);
    EXPECT_EQ(rend.GetAdapter(-1), nullptr);
    // SelectAdapter clamps where GetAdapter returns null: 9 ends at the last of the two adapters,
    // index 1.
    EXPECT_EQ(rend.SelectAdapter(9), 1);
    EXPECT_EQ(rend.GetCurrentAdapter(), rend.GetAdapter(1));
    EXPECT_EQ(rend.GetCurrentMode(), nullptr);
    EXPECT_EQ(rend.CreateRenderWindow(nullptr), 0);  // no mode, no window
}

TEST(YRendStartTest, RenderWindowForTheSelectedMode)
{
    // The initialiser of a static local runs once per process, so repeating the test does not
    // register the class name a second time.
    static const bool registered = [] {
        plat::WindowClassDesc desc;
        desc.name = "Scrapvolt";
        desc.proc = plat::DefWindowProc;
        return plat::RegisterWindowClass(desc);
    }();
    if (!registered || plat::GetSystemMetrics(plat::kSmCxScreen) < 640)
        GTEST_SKIP() << "no display for windows";

    TestHost host;
    // StartDevice of a back end makes the window through the base.
    struct WindowRend : RecordingRend {
        using RecordingRend::RecordingRend;
        // The result of CreateRenderWindow becomes that of StartDevice, so a window that cannot be
        // made counts as a failed adapter in Start.
        int StartDevice(plat::WindowHandle parent) override { return CreateRenderWindow(parent); }
    } windowed(&host);
    AddAdapters(windowed, 1);
    windowed.modeList = {{320, 200, 16, 0, 1}, {640, 480, 16, 0, 1}};
    ASSERT_EQ(windowed.Start(nullptr, 640, 480, 16, 0, 1), 1);
    ASSERT_NE(windowed.RenderWindow(), nullptr);
    EXPECT_EQ(host.mainWindow, windowed.RenderWindow());
    EXPECT_EQ(host.pumpMessageCalls, 1);
    EXPECT_EQ(host.topmost, 0);
    EXPECT_EQ(windowed.Viewport().right, 640);
    EXPECT_EQ(windowed.Viewport().bottom, 480);
    // The client area must have the size of the mode, since that is where the picture goes; a
    // frame or title bar has to be added outside it.
    plat::PlatRect client;
    ASSERT_TRUE(plat::GetClientRect(windowed.RenderWindow(), &client));
    EXPECT_EQ(client.right - client.left, 640);
    EXPECT_EQ(client.bottom - client.top, 480);

    // The handle is copied first because RenderWindow returns null after StopDevice, and IsWindow
    // needs the old value to show that the window is really gone.
    const plat::WindowHandle window = windowed.RenderWindow();
    windowed.StopDevice();
    EXPECT_EQ(windowed.RenderWindow(), nullptr);
    EXPECT_EQ(host.mainWindow, nullptr);
    EXPECT_FALSE(plat::IsWindow(window));
}

TEST(YRendModeSearchTest, FindsTheDisplaysOwnModes)
{
    plat::DisplayMode desktop;
    if (!plat::InitWindowSystem() || !plat::GetDesktopDisplayMode(&desktop))
        GTEST_SKIP() << "no display";
    const std::vector<plat::DisplayMode> modes = plat::ListDisplayModes();
    ASSERT_FALSE(modes.empty());

    // The list as a back end builds it: windowed modes first, then the
    // display's full-screen modes.
    TestHost host;
    RecordingRend rend(&host);
    // This windowed entry takes index 0, so the display's first full-screen mode lands at 1, where
    // the search can reach it.
    rend.AddMode(new YDisplayMode(320, 200, desktop.bitsPerPixel, 0, 1));
    for (const plat::DisplayMode& m : modes)
        rend.AddMode(new YDisplayMode(m.width, m.height, m.bitsPerPixel, m.refresh, 0));
    const int i = rend.FindDisplayMode(desktop.width, desktop.height, desktop.bitsPerPixel, 0, 0, 1);
    ASSERT_GE(i, 1);
    EXPECT_EQ(rend.GetMode(i)->width, desktop.width);
    EXPECT_EQ(rend.GetMode(i)->height, desktop.height);
    // With several refresh rates the search from the end meets the best one first.
    int best = 0;
    // The search takes the last match, so this check relies on ListDisplayModes putting the
    // highest refresh rate last among modes of equal size and depth.
    for (const plat::DisplayMode& m : modes)
        if (m.width == desktop.width && m.height == desktop.height && m.bitsPerPixel == desktop.bitsPerPixel)
            best = std::max(best, m.refresh);
    EXPECT_EQ(rend.GetMode(i)->refresh, best);
}
