// The widget gallery run as a user runs it: "-widgets" with a script of
// pointer and key input passed through the real pump, and the frame saved
// after it ("-shot").
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/BmpImage.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/ScriptedGameRun.h"
#include "tests/support/TempDir.h"

namespace {

std::string GamePath() { return BuildTreePath() + "app/scrapvolt"; }

ProgramRun Gallery(const TempDir& data, const TempDir& runtime, const std::vector<std::string>& extra)
{
    std::vector<std::string> args = {"-def", "dir=" + data.Path(), "-widgets"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(GamePath(), args, "", DrawingRunEnv(runtime.Path(), "x11"), 120000);
}

int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(WidgetGalleryRun, AScriptClicksButtonsAndTheShotShowsTheScreen)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    ASSERT_EQ(access(GamePath().c_str(), X_OK), 0) << GamePath() << " is not built";
    TempDir data, runtime;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    // A click on the first pixmap button; a press outside and release on
    // the second text button (a click); a click on the first text button; a
    // press on the third and release outside it (no click); then the
    // pointer comes to rest over empty space.
    ASSERT_TRUE(WriteTextFile(data.File("events.txt"),
                              "# gallery script\n"
                              "move 200 40\nwait 100\ndown\nwait 50\nup\nwait 100\n"
                              "move 300 300\nwait 50\ndown\nwait 50\nmove 300 98\nwait 50\nup\nwait 100\n"
                              "move 110 98\nwait 50\ndown\nwait 50\nup\nwait 100\n"
                              "move 490 98\nwait 50\ndown\nwait 50\nmove 490 300\nwait 50\nup\nwait 100\n"
                              "key 9\ntext \xC5\xBC\nwait 50\nmove 600 450\nwait 300\n"));
    const std::string shot = data.File("gallery.bmp");
    ProgramRun r = Gallery(data, runtime, {"-events", data.File("events.txt"), "-shot", shot});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(CountOf(r.output, "command 5001\n"), 1) << r.output;
    EXPECT_EQ(CountOf(r.output, "command 5005\n"), 1) << r.output;
    EXPECT_EQ(CountOf(r.output, "command 5006\n"), 1) << r.output;
    EXPECT_EQ(CountOf(r.output, "command 5007\n"), 0) << r.output;
    EXPECT_LT(r.output.find("command 5001"), r.output.find("command 5006"));
    EXPECT_LT(r.output.find("command 5006"), r.output.find("command 5005"));

    Bmp img;
    ASSERT_TRUE(img.Load(shot));
    ASSERT_EQ(img.width, 800);
    ASSERT_EQ(img.height, 600);
    auto bright = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::vector<int> p = img.Rgb(x, y);
                n += p[0] > 220 && p[1] > 220 && p[2] > 220;
            }
        return n;
    };
    // The pointer is drawn last, its hot spot (3, 2) at the script's last point.
    EXPECT_GT(bright(597, 448, 613, 470), 40);
    EXPECT_EQ(bright(560, 400, 590, 440), 0);
    // The toggled pixmap button's look differs from the plain one beside it.
    const std::vector<int> plain = img.Rgb(190, 30), toggled = img.Rgb(254, 30);
    EXPECT_GT(std::abs(plain[1] - toggled[1]) + std::abs(plain[0] - toggled[0]), 30);
    // The rich text's first word in yellow, the rest white.
    int yellow = 0;
    for (int y = 295; y < 320; ++y)
        for (int x = 20; x < 100; ++x) {
            const std::vector<int> p = img.Rgb(x, y);
            yellow += p[0] > 200 && p[1] > 200 && p[2] < 90;
        }
    EXPECT_GT(yellow, 20);
    // The shadowed label (right-aligned in 280..400, 220..240) has a dark shadow.
    int dark = 0;
    for (int y = 220; y < 244; ++y)
        for (int x = 280; x < 404; ++x) {
            const std::vector<int> p = img.Rgb(x, y);
            dark += p[0] + p[1] + p[2] < 40;
        }
    EXPECT_GT(dark, 20);
    // "DEMO" in the top right corner.
    EXPECT_GT(bright(700, 10, 800, 30), 20);
}

TEST(WidgetGalleryRun, TheSecondPageTogglesACheckBoxAndSlidesTheBars)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    TempDir data, runtime;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    // "More" opens the second page; a click on the checked box of "Music";
    // "Slide" moves the bars; the pointer rests away from them.
    ASSERT_TRUE(WriteTextFile(data.File("events.txt"),
                              "move 735 575\nwait 50\ndown\nwait 50\nup\nwait 100\n"
                              "move 747 55\nwait 50\ndown\nwait 50\nup\nwait 100\n"
                              "move 500 345\nwait 50\ndown\nwait 50\nup\nwait 400\nmove 600 500\nwait 100\n"));
    const std::string shot = data.File("page2.bmp");
    ProgramRun r = Gallery(data, runtime, {"-events", data.File("events.txt"), "-shot", shot});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(CountOf(r.output, "command 5021\n"), 1) << r.output;  // the check box
    EXPECT_EQ(CountOf(r.output, "command 5026\n"), 1) << r.output;  // the bars' button
    EXPECT_EQ(CountOf(r.output, "command 5099"), 0) << r.output;    // the page button is not printed
    Bmp img;
    ASSERT_TRUE(img.Load(shot));
    // The box is unchecked now: grey, not green.
    const std::vector<int> box = img.Rgb(747, 56);
    EXPECT_LT(std::abs(box[1] - box[0]), 30) << box[0] << " " << box[1] << " " << box[2];
    EXPECT_TRUE(Near(img.Rgb(757, 105), 0x404040, 40));  // "Sound", unchecked from the start
    // "DEMO" ends above the Music box (from y 45): its letters' rows hold
    // nothing of the box.
    int demoBottom = -1;
    for (int y = 0; y < 45; ++y)
        for (int x = 700; x < 800; ++x) {
            const std::vector<int> p = img.Rgb(x, y);
            if (p[0] > 230 && p[1] > 230 && p[2] > 230)
                demoBottom = y;
        }
    EXPECT_GE(demoBottom, 10);
    EXPECT_LT(demoBottom, 45);
    // The car preview: the red demo car inside its rectangle.
    int red = 0;
    for (int y = 118; y < 272; ++y)
        for (int x = 625; x < 795; ++x) {
            const std::vector<int> p = img.Rgb(x, y);
            red += p[0] > 120 && p[1] < 60 && p[2] < 60;
        }
    EXPECT_GT(red, 300);
    // The second page hides the first: no pixmap button at (190, 30).
    const std::vector<int> hidden = img.Rgb(190, 30);
    EXPECT_LT(hidden[1], 120) << hidden[0] << " " << hidden[1] << " " << hidden[2];
}

TEST(WidgetGalleryRun, ABadScriptEndsTheRunWithItsLine)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    TempDir data, runtime;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    ASSERT_TRUE(WriteTextFile(data.File("events.txt"), "move 1 2\njump 3\n"));
    ProgramRun r = Gallery(data, runtime, {"-events", data.File("events.txt")});
    EXPECT_NE(r.status, -1);  // the run ends by itself
    EXPECT_NE(r.output.find("event script line 2: bad command \"jump 3\""), std::string::npos) << r.output;
}
