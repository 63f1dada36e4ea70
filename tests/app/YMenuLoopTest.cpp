// The real menu loop on the demo data, whose F3 screenshot shows the menu
// frame's tiles, the title and "DEMO".

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/YApp.h"
#include "app/YEntry.h"
#include "core/YClass.h"
#include "platform/PlatWindow.h"
#include "tests/app/AppRunKit.h"
#include "tests/support/BmpImage.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/TempDir.h"

// The whole menu loop through OpenGL on the demo data; it needs an X display.
TEST(YMenuFrame, TheMenuLoopShowsTheTilesTheTitleAndDemo)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    // The window system is process-wide: a test before this one may have
    // left it up on the headless driver, which cannot start OpenGL.
    WindowSystemOnX11 onX11;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    TempDir d;
    ASSERT_TRUE(CopyDemoData(d.Path()));
    yc = new YClass;
    YApp* app = new YApp;
    std::atomic<bool> stop{false};
    std::thread driver([&] {
        plat::WindowHandle w = nullptr;
        while (!stop && !(w = plat::FindWindow("Scrapvolt")))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int i = 0; i < 10 && !stop; ++i) {  // a few frames, then F3
            plat::PostWindowMessage(w, plat::kWmActivate, plat::kWaActive, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        plat::PostWindowMessage(w, plat::kWmCommand, 40005 | (1 << 16), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        while (!stop) {
            if ((w = plat::FindWindow("Scrapvolt"))) {
                plat::PostWindowMessage(w, plat::kWmActivate, plat::kWaActive, 0);
                plat::PostWindowMessage(w, plat::kWmClose, 0, 0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    SetProcessCommandLine(("scrapvolt -def dir=" + d.Path()).c_str());
    EXPECT_EQ(app->InitAndRun(nullptr, nullptr, "", 5), 1);
    stop = true;
    driver.join();
    app->rendGL.Shutdown();
    delete app;
    yc->config.SaveAndClear();
    delete yc;
    yc = nullptr;

    Bmp shot;
    ASSERT_TRUE(shot.Load(d.File("screens/screen0000.bmp")));
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 600);
    // Tile centres: the top row 3102, the middle rows 3101, the bottom row 3100.
    EXPECT_TRUE(Near(shot.Rgb(325, 30), 0x5A3C1E));
    EXPECT_TRUE(Near(shot.Rgb(325, 330), 0x1C3048));
    EXPECT_TRUE(Near(shot.Rgb(325, 570), 0x285078));
    // A tile's lighter left edge at x = 50 k.
    EXPECT_TRUE(Near(shot.Rgb(350, 330), 0xC8C8C8));
    // "DEMO": bright pixels start right of x = 700 and below y = 10.
    int minX = 800, minY = 600, maxX = -1, maxY = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 640; x < 800; ++x)
            if (shot.Rgb(x, y)[0] > 230 && shot.Rgb(x, y)[1] > 230 && shot.Rgb(x, y)[2] > 230) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    EXPECT_GE(minX, 700);
    EXPECT_LE(minX, 703);
    EXPECT_GE(minY, 10);
    EXPECT_LE(maxY, 10 + 18);
    EXPECT_GT(maxX, 730);
    // The title in font 321 at (22, 118): bright pixels there.
    int titlePixels = 0;
    for (int y = 118; y < 150; ++y)
        for (int x = 22; x < 200; ++x)
            titlePixels += shot.Rgb(x, y)[0] > 230 && shot.Rgb(x, y)[2] > 230;
    EXPECT_GT(titlePixels, 100);
}
