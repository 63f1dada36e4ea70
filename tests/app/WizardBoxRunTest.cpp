// The graphics screen's Optimize wizard as a player opens it from the main
// menu: its box with Apply, Continue and Exit, saved with F3, shows the
// three captions apart on the button strip.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/BmpImage.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/TempDir.h"

namespace {

// Waits are on the fake clock (130 ms a pass); F3 (114) saves a frame.
constexpr const char* kScript = R"(# intro, the demo notice, then Graphics on the main menu's bar
wait 1500
key 32
wait 1500
key 32
wait 2000
key 13
wait 1500
move 72 505
wait 500
down
up
wait 2000
# Optimize, then Continue twice: the first step with three buttons
move 598 124
wait 500
down
up
wait 2000
key 13
wait 2000
key 13
wait 2000
key 114
wait 500
# Exit, back to the main menu, then quit: the question's Yes, the pictures
key 27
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
wait 3000
key 32
wait 3000
key 32
wait 3000
key 13
wait 3000
key 27
wait 3000
)";

/// Glyph pixels (light text on the box's dark face) of the rectangle.
int Glyphs(const Bmp& b, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::vector<int> p = b.Rgb(x, y);
            n += p[0] + p[1] + p[2] > 450;
        }
    return n;
}

}  // namespace

TEST(WizardBoxRun, TheThreeCaptionsStandApartOnTheBoxsStrip)
{
    TempDir data, runtime;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    const std::string script = data.File("wizard.txt");
    FILE* f = std::fopen(script.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(kScript, f);
    ASSERT_EQ(std::fclose(f), 0);
    const std::vector<std::string> args = {
        "-def", "dir=" + data.Path(), "-events", script, "-fakeclock", "130", "-seed", "7"};
    const ProgramRun r =
        RunProgram(BuildTreePath() + "app/scrapvolt", args, "", DrawingRunEnv(runtime.Path(), "x11"), 300000);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_NE(r.output.find("menu: plane 16 PLANE_MM_GRAPHICS"), std::string::npos) << r.output;
    Bmp box;
    ASSERT_TRUE(box.Load(data.File("screens/screen0000.bmp")));
    ASSERT_EQ(box.width, 800);
    // The box is centred on the menus' 800 x 600: its strip runs from 222
    // to 542 on rows 385 to 410. "Apply" at its left end, "Continue" about
    // its middle (382), "Exit" at its right end, with bare strip between.
    EXPECT_GT(Glyphs(box, 218, 385, 285, 412), 60) << "Apply";
    EXPECT_EQ(Glyphs(box, 285, 385, 330, 412), 0);
    EXPECT_GT(Glyphs(box, 330, 385, 435, 412), 100) << "Continue";
    EXPECT_EQ(Glyphs(box, 435, 385, 495, 412), 0);
    EXPECT_GT(Glyphs(box, 495, 385, 546, 412), 50) << "Exit";
}
