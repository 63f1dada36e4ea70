// Rebinding as a player does it, through the real game on the demo data:
// the main menu's Controls, a click on "Accelerate", a second click and a
// new key (W) pressed, Back and out of the game; then, in a new run, a
// quick race in which Up no longer moves the car and W drives it off. Input
// is a script of keys and clicks through the window's pump on the fake
// clock; the speed needle of frames saved by the race tells rest from speed.
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/ScriptedGameRun.h"
#include "tests/support/TempDir.h"

namespace {

// The menus on the fake clock (130 ms a pass): the intro and the demo
// notice, Controls, the Accelerate row clicked twice (the second click
// starts the capture), W pressed, Back, then Exit and its first button.
constexpr const char* kMenuScript = R"(wait 1500
key 32
wait 1500
key 32
wait 2000
key 13
wait 1500
move 335 505
wait 500
down
up
wait 1500
move 500 114
wait 400
down
up
wait 400
down
up
wait 600
keydown 87
wait 400
keyup 87
wait 1000
move 50 470
wait 400
down
up
wait 1500
move 725 505
wait 500
down
up
wait 1500
key 13
wait 2500
key 32
wait 1500
key 32
)";

// The race on a 5 ms fake clock, GO at 2.25 s: Up held from 2.4 s to 4 s,
// then W until the end.
constexpr const char* kRaceKeys = "wait 2400\nkeydown 38\nwait 1600\nkeyup 38\nkeydown 87\nwait 3000\n";
constexpr int kUpFrame = 790;  // Up held for 1.55 s
constexpr int kWFrame = 1300;  // W held for 2.5 s

/// Strong red pixels in the box of fractions of the frame.
int RedPixels(const RgbImage& f, double fx0, double fy0, double fx1, double fy1)
{
    int n = 0;
    for (int y = int(fy0 * f.height); y < int(fy1 * f.height); ++y)
        for (int x = int(fx0 * f.width); x < int(fx1 * f.width); ++x) {
            const uint8_t* p = &f.rgb[(size_t(y) * f.width + x) * 3];
            n += p[0] > 150 && p[1] < 80 && p[2] < 80;
        }
    return n;
}

/// The speed needle turns about (0.147, 0.854): at rest it points down to
/// the left, at speed it has swung up.
bool AtRest(const RgbImage& f)
{
    return RedPixels(f, 0.08, 0.86, 0.145, 0.95) > 20 && RedPixels(f, 0.06, 0.78, 0.145, 0.845) < 5;
}
bool AtSpeed(const RgbImage& f)
{
    return RedPixels(f, 0.08, 0.86, 0.145, 0.95) < 5 && RedPixels(f, 0.06, 0.78, 0.145, 0.845) > 20;
}

}  // namespace

TEST(RebindRun, AccelerateReboundInTheControlsScreenDrivesTheNextRace)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    const std::string game = BuildTreePath() + "app/scrapvolt";
    ASSERT_EQ(access(game.c_str(), X_OK), 0) << game << " is not built";
    TempDir data, runtime;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    std::ofstream(data.File("menus.txt")) << kMenuScript;
    const ProgramRun menus = RunScriptedGame(data, "menus.txt", runtime, {}, 300000);
    ASSERT_EQ(menus.status, 0) << menus.output;
    ASSERT_NE(menus.output.find("menu: plane 18 PLANE_MM_CONTROLS"), std::string::npos) << menus.output;

    std::ofstream(data.File("race.txt")) << kRaceKeys;
    const ProgramRun race = RunProgram(game,
                                       {"-def", "dir=" + data.Path(), "-race", "-fakeclock", "5", "-seed", "7",
                                        "-quitafter", std::to_string(kWFrame), "-events", data.File("race.txt"),
                                        "-shot", data.File("up.bmp") + "@" + std::to_string(kUpFrame), "-shot",
                                        data.File("w.bmp") + "@" + std::to_string(kWFrame)},
                                       "", DrawingRunEnv(runtime.Path(), "x11"), 300000);
    ASSERT_EQ(race.status, 0) << race.output;
    RgbImage up, w;
    ASSERT_TRUE(up.Read(data.File("up.bmp")));
    ASSERT_TRUE(w.Read(data.File("w.bmp")));
    EXPECT_TRUE(AtRest(up)) << "Up no longer accelerates";
    EXPECT_TRUE(AtSpeed(w)) << "W accelerates";
}
