// The whole front door as a user walks it: the game on the demo data with
// a script of keys and clicks through the real pump, from the intro through
// the menus into a race on the autopilot and back, to the exit pictures;
// the planes it opens taken from its log, chosen pixels of the frames it
// saves with F3 checked.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/BmpImage.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/ScriptedGameRun.h"
#include "tests/support/TempDir.h"

namespace {

// Waits are on the fake clock (130 ms a pass); F3 (114) saves a frame.
constexpr const char* kScript = R"(# intro: splash, title, then the demo notice closed; the
# pointer put aside, off the checked places (the window system's own pointer
# may have placed it before the script's first step)
wait 1500
key 32
wait 1500
key 32
wait 2000
key 13
wait 1000
move 600 440
wait 500
key 114
wait 500
# mode choice: single player, then the stand-ins to the race
key 13
wait 1000
key 13
wait 1000
key 13
wait 1000
key 13
wait 1000
key 13
wait 1000
key 13
wait 19000
# the in-game menu (the pointer put aside, off the checked places), its
# options and back, then back to the game
key 27
wait 1500
move 600 440
wait 500
key 114
wait 500
move 48 305
wait 500
down
up
wait 1500
key 27
wait 1500
key 13
wait 150000
# the results, the play-again box's second button
key 13
wait 2000
key 27
wait 4000
# the main menu again: the credits, then the exit question (No, then Yes)
move 595 505
wait 500
down
up
wait 2000
key 114
wait 500
key 27
wait 1500
move 725 505
wait 500
down
up
wait 1500
key 27
wait 1500
move 725 505
wait 300
down
up
wait 1500
key 13
wait 2500
key 32
wait 1500
key 32
)";

int WhitePixels(const Bmp& b, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += b.Rgb(x, y)[0] > 220 && b.Rgb(x, y)[1] > 220 && b.Rgb(x, y)[2] > 220;
    return n;
}

/// The largest difference of a channel between a row's pixels from x0 to x1
/// and its pixel at x = ref.
int RowSpread(const Bmp& b, int y, int x0, int x1, int ref)
{
    int most = 0;
    for (int x = x0; x < x1; ++x)
        for (int c = 0; c < 3; ++c)
            most = std::max(most, std::abs(b.Rgb(x, y)[c] - b.Rgb(ref, y)[c]));
    return most;
}

}  // namespace

TEST(MenuFlowRun, FromTheIntroIntoARaceAndBackToTheExitPictures)
{
    TempDir data, runtime;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    ASSERT_TRUE(WriteTextFile(data.File("flow.txt"), kScript));
    const ProgramRun r = RunScriptedGame(data, "flow.txt", runtime, {"-seed", "7", "-autopilot", "0"}, 300000);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<int> want = {1, 3, 4, 21, 11, 5, 12, 10, 13, 19, 22, 23, 14, 23, 6, 7, 21, 3, 4, 9, 4, 21, 21, 2};
    EXPECT_EQ(OpenedPlanes(r.output), want) << r.output;
    // Back to the game counts down before the race goes on.
    const size_t pause3 = r.output.find("\"Pause 3\"");
    ASSERT_NE(pause3, std::string::npos) << r.output;
    EXPECT_LT(pause3, r.output.find("\"Pause 1\""));
    EXPECT_LT(pause3, r.output.find("race over"));

    // The main menu: its title and the DEMO mark; the in-game menu over the
    // race, its level not drawn, DEMO at (10, 10); the credits' first line.
    Bmp menu, inGame, credits;
    ASSERT_TRUE(menu.Load(data.File("screens/screen0000.bmp")));
    ASSERT_TRUE(inGame.Load(data.File("screens/screen0001.bmp")));
    ASSERT_TRUE(credits.Load(data.File("screens/screen0002.bmp")));
    ASSERT_EQ(menu.width, 800);
    EXPECT_GT(WhitePixels(menu, 22, 118, 200, 150), 100) << "Select Mode";
    EXPECT_GT(WhitePixels(menu, 700, 10, 760, 30), 20) << "DEMO";
    // The mode choice: the frame's corner strip is a thin line at x = 534,
    // the backdrop beside it plain; the captions stay on their buttons
    // (434 to 634) and nothing else writes between them.
    EXPECT_LE(RowSpread(menu, 244, 540, 760, 700), 16) << "the backdrop's row beside the corner strip";
    for (int i = 0; i < 3; ++i) {
        const int top = 264 + 53 * i;
        EXPECT_GT(WhitePixels(menu, 434, top + 4, 634, top + 32), 100) << "caption " << i;
        EXPECT_EQ(WhitePixels(menu, 300, top, 434, top + 36), 0) << "left of button " << i;
        EXPECT_EQ(WhitePixels(menu, 634, top, 760, top + 36), 0) << "right of button " << i;
    }
    ASSERT_EQ(inGame.width, 640);
    EXPECT_GT(WhitePixels(inGame, 8, 8, 50, 26), 20) << "DEMO at (10, 10)";
    EXPECT_TRUE(Near(inGame.Rgb(620, 264), 0x1C3048)) << "the frame's tiles, no level behind";
    // Its five captions on their buttons (30 to 230 at 0.8), the mission's
    // name right of "Mission:" (from 520, 112; the race display's "Best" lies
    // right of 675). A race message behind the menu may reach in from x = 200
    // ("CHECKPOINT!" does), so the strip beside a button ends there.
    for (int i = 0; i < 5; ++i) {
        const int top = (210 + 53 * i) * 4 / 5;
        EXPECT_GT(WhitePixels(inGame, 24, top + 3, 184, top + 26), 50) << "caption " << i;
        EXPECT_EQ(WhitePixels(inGame, 0, top, 22, top + 28), 0) << "left of button " << i;
        EXPECT_EQ(WhitePixels(inGame, 186, top, 200, top + 28), 0) << "right of button " << i;
    }
    EXPECT_GT(WhitePixels(inGame, 416, 93, 536, 116), 40) << "the mission's name";
    EXPECT_GT(WhitePixels(credits, 160, 185, 500, 215), 100) << "the credits' first line";
}
