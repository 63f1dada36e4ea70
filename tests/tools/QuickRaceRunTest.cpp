// The quick race run as a user runs it: the game with -race on the demo
// data, on the fake clock, headless on the X display the tests run under
// (OpenGL through Mesa's software renderer), its last frame saved and
// chosen boxes checked with tolerances; and the refused choices.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "core/YConfig.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/SharedRun.h"
#include "tests/support/TempDir.h"
#include "tests/tools/PlainRaceRun.h"

namespace {

std::string GamePath() { return BuildTreePath() + "app/scrapvolt"; }

/// A BMP screenshot of 24 or 32 bits: red, green, blue, top row first.
int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct Frame : RgbImage {
    /// Mean colour of the box of fractions [fx0, fx1) x [fy0, fy1).
    std::vector<double> Mean(double fx0, double fy0, double fx1, double fy1) const
    {
        std::vector<double> m(3, 0.0);
        int n = 0;
        for (int y = int(fy0 * height); y < int(fy1 * height); ++y)
            for (int x = int(fx0 * width); x < int(fx1 * width); ++x, ++n)
                for (int c = 0; c < 3; ++c)
                    m[c] += rgb[(size_t(y) * width + x) * 3 + c];
        for (double& v : m)
            v /= n > 0 ? n : 1;
        return m;
    }
    /// Pixels of strong red in the box of fractions.
    int RedPixels(double fx0, double fy0, double fx1, double fy1) const
    {
        int n = 0;
        for (int y = int(fy0 * height); y < int(fy1 * height); ++y)
            for (int x = int(fx0 * width); x < int(fx1 * width); ++x) {
                const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
                n += p[0] > 150 && p[1] < 80 && p[2] < 80;
            }
        return n;
    }
    /// Pixels near white in the box of fractions.
    int WhitePixels(double fx0, double fy0, double fx1, double fy1) const
    {
        int n = 0;
        for (int y = int(fy0 * height); y < int(fy1 * height); ++y)
            for (int x = int(fx0 * width); x < int(fx1 * width); ++x) {
                const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
                n += p[0] > 220 && p[1] > 220 && p[2] > 220;
            }
        return n;
    }
};

std::string Show(const std::vector<double>& c)
{
    return "(" + std::to_string(int(c[0])) + ", " + std::to_string(int(c[1])) + ", " + std::to_string(int(c[2])) + ")";
}

class QuickRaceRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(access(GamePath().c_str(), X_OK), 0) << GamePath() << " is not built";
        ASSERT_TRUE(CopyDemoData(data.Path()));
    }
    ProgramRun Game(const std::vector<std::string>& args, const char* video)
    {
        std::vector<std::string> all = {"-def", "dir=" + data.Path()};
        all.insert(all.end(), args.begin(), args.end());
        return RunProgram(GamePath(), all, "", DrawingRunEnv(runtime.Path(), video), 120000);
    }
    // The race on the fake clock until the step given, its last frame; keys
    // (an input script) and further options when given.
    bool Race(int steps, const std::string& file, Frame& out, const std::string& keys = "",
              const std::vector<std::string>& more = {})
    {
        std::vector<std::string> args = {"-race",      "-fakeclock",          "5",     "-seed",        "7",
                                         "-quitafter", std::to_string(steps), "-shot", out_.File(file)};
        if (!keys.empty()) {
            std::ofstream(out_.File(file + ".keys")) << keys;
            args.insert(args.end(), {"-events", out_.File(file + ".keys")});
        }
        args.insert(args.end(), more.begin(), more.end());
        const ProgramRun r = Game(args, "x11");
        EXPECT_EQ(r.status, 0) << r.output;
        output = r.output;
        return out.Read(out_.File(file));
    }
    // The race on the fake clock with the frames of the steps given (the
    // last ends the run), in one run shared by the tests that look at it,
    // called name; keys and further options as for Race. The frame of
    // step; output becomes the run's.
    bool Shared(const std::string& name, const std::vector<int>& steps, int step, Frame& out,
                const std::string& keys = "", const std::vector<std::string>& more = {})
    {
        const SharedRunResult r = SharedRun(name, [&](const std::string& dir) {
            std::vector<std::string> args = {
                "-race", "-fakeclock", "5", "-seed", "7", "-quitafter", std::to_string(steps.back())};
            for (int s : steps)
                args.insert(args.end(), {"-shot", dir + "/" + std::to_string(s) + ".bmp@" + std::to_string(s)});
            if (!keys.empty()) {
                std::ofstream(dir + "/keys") << keys;
                args.insert(args.end(), {"-events", dir + "/keys"});
            }
            args.insert(args.end(), more.begin(), more.end());
            return Game(args, "x11");
        });
        EXPECT_EQ(r.status, 0) << r.output;
        output = r.output;
        return out.Read(r.File(std::to_string(step) + ".bmp"));
    }
    // The plain race (no keys, no further options) at one of PlainRaceSteps().
    bool Plain(int step, Frame& out)
    {
        const SharedRunResult r = PlainRace(data.Path(), runtime.Path());
        EXPECT_EQ(r.status, 0) << r.output;
        output = r.output;
        return out.Read(r.File(PlainRaceShot(step)));
    }
    // "Next Camera" (C) three times from GO (step 480 of the script's 5 ms
    // steps), the bumper camera's frame 160 steps after the last; twice
    // more (from step 720), the inside camera's 200 steps after. One run
    // for both tests.
    static constexpr int kBumper = 700, kInside = 950;
    bool Cameras(int step, Frame& out)
    {
        return Shared("quickrace-cameras", {kBumper, kInside}, step, out,
                      "wait 2400\n" + Press(67, 3) + "wait 750\n" + Press(67, 2) + "wait 300\n");
    }
    // The race to the last of steps, each step's frame in NAMESTEP.bmp.
    bool Race(const std::vector<int>& steps, const std::string& name, const std::string& keys)
    {
        std::vector<std::string> args = {"-race",
                                         "-fakeclock",
                                         "5",
                                         "-seed",
                                         "7",
                                         "-quitafter",
                                         std::to_string(steps.back()),
                                         "-events",
                                         out_.File(name + ".keys")};
        std::ofstream(out_.File(name + ".keys")) << keys;
        for (int s : steps)
            args.insert(args.end(), {"-shot", out_.File(name + std::to_string(s) + ".bmp") + "@" + std::to_string(s)});
        const ProgramRun r = Game(args, "x11");
        EXPECT_EQ(r.status, 0) << r.output;
        output = r.output;
        return r.status == 0;
    }
    // Split sideways (-split 1), at step 200 or 700: one run for both tests.
    bool Sideways(int step, Frame& out)
    {
        return Shared("quickrace-split1", {200, 700}, step, out, "", {"-split", "1"});
    }
    // A key held for 50 ms, then 100 ms to the next.
    static std::string Press(int vk, int times)
    {
        std::string s;
        for (int i = 0; i < times; ++i)
            s += "keydown " + std::to_string(vk) + "\nwait 50\nkeyup " + std::to_string(vk) + "\nwait 100\n";
        return s;
    }
    std::string output;

    TempDir data, runtime, out_;
};

TEST_F(QuickRaceRun, ARefusedChoiceIsNamedAndExitsWithStatus2)
{
    struct Case {
        std::vector<std::string> args;
        const char* named;
    };
    const Case cases[] = {
        {{"-race", "9"}, "no level 9"},
        {{"-race", "1", "1", "1", "-mission", "2"}, "mission 2 does not allow level 1 variant 1"},
        {{"-race", "x", "-mission", "zero"}, "-mission: bad number \"zero\""},
    };
    for (const Case& c : cases) {
        const ProgramRun r = Game(c.args, "dummy");
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(c.named), std::string::npos) << r.output;
    }
}

TEST_F(QuickRaceRun, TheChaseCameraShowsTheCarOnTheRoadWithTheCountdownCentred)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    Frame f;
    // 2.0 s after the start: "1" is shown (from 1.5 s until GO at 2.25 s).
    ASSERT_TRUE(Race(400, "race.bmp", f));
    const std::vector<double> road = f.Mean(0.30, 0.45, 0.40, 0.52), sky = f.Mean(0.40, 0.05, 0.60, 0.15);
    const std::vector<double> car = f.Mean(0.44, 0.88, 0.56, 0.96);
    EXPECT_LT(std::fabs(road[0] - road[1]) + std::fabs(road[1] - road[2]), 40) << "road " << Show(road);
    EXPECT_GT(road[1], 30) << "road " << Show(road);
    EXPECT_GT(sky[2], sky[1] + 10) << "sky " << Show(sky);
    EXPECT_GT(car[0], car[1] + 30) << "the red car low in mid-screen, the chase camera behind it " << Show(car);
    EXPECT_GT(f.WhitePixels(0.45, 0.15, 0.55, 0.40), 40) << "the countdown's white \"1\" in the middle";
    EXPECT_EQ(f.WhitePixels(0.20, 0.15, 0.40, 0.40) + f.WhitePixels(0.60, 0.15, 0.80, 0.40), 0)
        << "nothing white beside it: the message is centred";

    // The same seed and clock: the same race, pixel for pixel, in a run that
    // goes on past the frame and saves others before and after it.
    Frame again;
    ASSERT_TRUE(Plain(400, again));
    EXPECT_TRUE(again.rgb == f.rgb);
}

// The arena mission's load files its energy station without a word: the
// station enters the defences' grid while the level loads.
TEST_F(QuickRaceRun, TheArenaLoadsWithoutAGridWarning)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    const ProgramRun r = Game({"-race", "1", "-fakeclock", "5", "-seed", "7", "-quitafter", "30"}, "x11");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("3 defences"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("not filed"), std::string::npos) << r.output;
}

// Every texture the loop race asks for is in the demo data: the road, the
// cars, their guns' tracers, the smoke, the blasts.
TEST_F(QuickRaceRun, TheLoopRaceFindsEveryTextureItAsksFor)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    Frame f;
    ASSERT_TRUE(Plain(1000, f));
    EXPECT_EQ(output.find("textures: no texture"), std::string::npos) << output;
}

// After GO (2.25 s) the up arrow held: the car drives off ahead of the
// chase camera and the speed needle turns from its rest on the lower left.
// The frame is step 800 (4 s): from about 4.2 s an opponent's rockets burst
// on the blue car just ahead and their blast pushes the player's car aside.
TEST_F(QuickRaceRun, AcceleratingKeepsTheCarAheadOfTheCameraAndTurnsTheNeedle)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    Frame rest, fast;
    ASSERT_TRUE(Plain(800, rest));
    ASSERT_TRUE(Race(800, "fast.bmp", fast, "wait 2400\nkeydown 38\nwait 3000\n"));
    // The needle turns about (0.147, 0.854): at rest it points down to the
    // left, at speed it has swung up.
    const int restLow = rest.RedPixels(0.08, 0.86, 0.145, 0.95), restHigh = rest.RedPixels(0.06, 0.78, 0.145, 0.845);
    const int fastLow = fast.RedPixels(0.08, 0.86, 0.145, 0.95), fastHigh = fast.RedPixels(0.06, 0.78, 0.145, 0.845);
    EXPECT_GT(restLow, 20);
    EXPECT_LT(restHigh, 5);
    EXPECT_LT(fastLow, 5);
    EXPECT_GT(fastHigh, 20);
    // The rev bar fills from the bottom: at idle its red top is clipped away.
    EXPECT_LT(rest.RedPixels(0.215, 0.76, 0.33, 0.775), 5) << "the rev bar's top at idle";
    // The car stays in the middle of the screen, the camera following it:
    // its red body centred between the kerbs.
    double sum = 0.0;
    int n = 0;
    for (int y = int(0.55 * fast.height); y < int(0.75 * fast.height); ++y)
        for (int x = int(0.38 * fast.width); x < int(0.60 * fast.width); ++x) {
            const uint8_t* p = &fast.rgb[(size_t(y) * fast.width + x) * 3];
            if (p[0] > 60 && p[0] > 3 * p[1] && p[0] > 3 * p[2]) {
                sum += double(x) / fast.width;
                ++n;
            }
        }
    EXPECT_GT(n, 300) << "the car's red body";
    EXPECT_NEAR(sum / std::max(n, 1), 0.5, 0.05);
    EXPECT_NE(fast.Mean(0.0, 0.45, 1.0, 0.70), rest.Mean(0.0, 0.45, 1.0, 0.70)) << "the ground moved";
}

// "Next Camera" (C) three times from camera A: the bumper camera, named;
// the car's body is not in view.
TEST_F(QuickRaceRun, NextCameraThreeTimesGivesTheBumperViewAndItsName)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    Frame f;
    ASSERT_TRUE(Cameras(kBumper, f));
    EXPECT_NE(output.find("\"Camera B\""), std::string::npos) << output;
    EXPECT_NE(output.find("\"Bumper camera\""), std::string::npos) << output;
    EXPECT_LT(f.RedPixels(0.48, 0.70, 0.62, 1.0), 20) << "no car box low in mid-screen";
    EXPECT_GT(f.WhitePixels(0.15, 0.25, 0.85, 0.40), 100) << "the camera's name across the middle";
}

// "Next Camera" five times: the inside camera, whose cockpit puts the blue
// dashboard across the bottom of the screen; the chase camera shows none.
TEST_F(QuickRaceRun, TheInsideCameraShowsTheDashboardAtTheBottom)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    auto dashboard = [](const Frame& f) {
        int n = 0;
        for (int y = int(0.85 * f.height); y < f.height; ++y)
            for (int x = int(0.50 * f.width); x < int(0.76 * f.width); ++x) {
                const uint8_t* p = &f.rgb[(size_t(y) * f.width + x) * 3];
                n += p[2] > p[0] + 60 && p[2] > p[1] + 40;
            }
        return n;
    };
    Frame inside, chase;
    ASSERT_TRUE(Cameras(kInside, inside));
    EXPECT_NE(output.find("\"Inside camera\""), std::string::npos) << output;
    ASSERT_TRUE(Plain(800, chase));
    const int box = int(0.15 * inside.height) * int(0.26 * inside.width);
    EXPECT_GT(dashboard(inside), box / 3) << "the dashboard fills the bottom";
    EXPECT_LT(dashboard(chase), box / 100) << "behind the car no dashboard";
}

// The direction arrow over the view toward the car's next checkpoint: red,
// at the top of the view's middle.
TEST_F(QuickRaceRun, TheDirectionArrowShowsAtTheTopOfTheView)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    Frame racing;
    ASSERT_TRUE(Plain(1000, racing));
    EXPECT_GT(racing.RedPixels(0.40, 0.0, 0.60, 0.12), 300) << "the arrow at the top centre";
    EXPECT_LT(racing.RedPixels(0.0, 0.0, 0.30, 0.12) + racing.RedPixels(0.70, 0.0, 1.0, 0.12), 100)
        << "nothing as red beside it";
}

// Split sideways (-split 1) each half is as wide as 8:3: both halves frame
// their own car alike, low in the half as in a full screen (with the
// horizontal angle kept the second car fell below its half, the first
// out of its view).
TEST_F(QuickRaceRun, TheHorizontalSplitFramesBothCarsAlike)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    Frame f;
    ASSERT_TRUE(Sideways(700, f));
    double mean[2] = {0, 0};
    int count[2] = {0, 0};
    for (int half = 0; half < 2; ++half) {
        const int y0 = half * f.height / 2, rows = f.height / 2;
        for (int y = y0 + int(0.6 * rows); y < y0 + rows; ++y)
            for (int x = int(0.35 * f.width); x < int(0.65 * f.width); ++x) {
                const uint8_t* p = &f.rgb[(size_t(y) * f.width + x) * 3];
                if (p[0] > 60 && p[0] > 3 * p[1] && p[0] > 3 * p[2]) {
                    mean[half] += double(y - y0) / rows;
                    ++count[half];
                }
            }
        mean[half] /= std::max(count[half], 1);
    }
    EXPECT_GT(count[0], 2000) << "the first car low in the upper half";
    EXPECT_GT(count[1], 2000) << "the second car low in the lower half";
    EXPECT_NEAR(mean[0], mean[1], 0.05) << "at the same height in their halves";
}

// "HUD Toggle" (Tab) three times: version 3 clears the speed cluster's box.
TEST_F(QuickRaceRun, TheThirdDisplayVersionClearsTheSpeedCluster)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    // The bright green start of the health bar.
    auto panel = [](const Frame& f) {
        int n = 0;
        for (int y = int(0.93 * f.height); y < int(0.955 * f.height); ++y)
            for (int x = int(0.22 * f.width); x < int(0.30 * f.width); ++x) {
                const uint8_t* p = &f.rgb[(size_t(y) * f.width + x) * 3];
                n += p[1] > 180 && p[0] < 120 && p[2] < 120;
            }
        return n;
    };
    // One run: two toggles from step 480 (the script's steps are 5 ms),
    // the third at step 660 and the fourth at 820, each version's frame
    // 140 steps after its toggle.
    Frame full, cleared, none;
    const std::string keys =
        "wait 2400\n" + Press(9, 2) + "wait 600\n" + Press(9, 1) + "wait 650\n" + Press(9, 1) + "wait 300\n";
    ASSERT_TRUE(Race({650, 800, 960}, "version", keys));
    ASSERT_TRUE(full.Read(out_.File("version650.bmp")));
    ASSERT_TRUE(cleared.Read(out_.File("version800.bmp")));
    ASSERT_TRUE(none.Read(out_.File("version960.bmp")));
    EXPECT_GT(panel(none), 50) << "four toggles come back to version 0";
    EXPECT_LT(panel(full), 5) << "version 2 hides the cluster";
    EXPECT_LT(panel(cleared), 5);
    // Version 3 clears the times panel too; version 2 keeps it.
    auto gold = [](const Frame& f) {
        int n = 0;
        for (int y = int(0.10 * f.height); y < int(0.40 * f.height); ++y)
            for (int x = int(0.84 * f.width); x < int(0.99 * f.width); ++x) {
                const uint8_t* p = &f.rgb[(size_t(y) * f.width + x) * 3];
                n += p[0] > 200 && p[1] > 150 && p[1] < 230 && p[2] < 60;
            }
        return n;
    };
    EXPECT_GT(gold(full), 20) << "the times' values";
    EXPECT_LT(gold(cleared), 5);
}

// Split screen: the divider by layout, two displays.
TEST_F(QuickRaceRun, SplitScreenDrawsTheDividerAndTwoDisplays)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    auto black = [](const Frame& f, double fx0, double fy0, double fx1, double fy1) {
        const std::vector<double> m = f.Mean(fx0, fy0, fx1, fy1);
        return m[0] + m[1] + m[2] < 15.0;
    };
    for (int layout = 0; layout <= 3; ++layout) {
        SCOPED_TRACE(layout);
        Frame f;
        ASSERT_TRUE(layout == 1 ? Sideways(200, f) : Race(200, "split.bmp", f, "", {"-split", std::to_string(layout)}));
        const int w = f.width, h = f.height;
        if (layout == 0) {
            const std::vector<double> col = f.Mean(double(w / 2) / w, 0.1, double(w / 2 + 1) / w, 0.9);
            EXPECT_LT(col[0] + col[1] + col[2], 15.0) << "a black line at w/2";
        } else if (layout == 1) {
            const std::vector<double> row = f.Mean(0.1, double(h / 2) / h, 0.9, double(h / 2 + 1) / h);
            EXPECT_LT(row[0] + row[1] + row[2], 15.0) << "a black line at h/2";
        } else {
            // Vert. Small (and the automatic choice for this window): black
            // bands above and below, the two views side by side between.
            EXPECT_TRUE(black(f, 0.0, 0.0, 1.0, 0.24));
            EXPECT_TRUE(black(f, 0.0, 0.76, 1.0, 1.0));
            EXPECT_FALSE(black(f, 0.1, 0.3, 0.4, 0.7));
        }
        EXPECT_EQ(CountOf(output, "style 0 \"3\""), 2) << "both views show the countdown";
    }
}

// A window more than twice as wide as high: the automatic layout puts the
// two views side by side, each display drawn at half the horizontal scale
// (its fractions of the window's width are half those of a full window).
TEST_F(QuickRaceRun, AWideWindowSplitsSidewaysWithAHalfWidthDisplayInEachView)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    {
        const std::string rend = data.File("rend.yi");
        std::ifstream in(rend);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"width\"=\"640\"", "\"width\"=\"1200\""},
                                       {"\"height\"=\"480\"", "\"height\"=\"400\"\n\"inWindow\"=\"1\""}}) {
            const size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        std::ofstream(rend) << text;
        std::remove(data.File("config.yb").c_str());  // the .yi files are read again
    }
    Frame f;
    ASSERT_TRUE(Race(700, "wide.bmp", f, "", {"-split", "3"}));
    // Asked for 1200 x 400, the game takes its nearest windowed mode: two
    // 640 x 400 halves side by side.
    ASSERT_EQ(f.width, 1280) << f.height;
    ASSERT_EQ(f.height, 400);
    const int w = f.width;
    const std::vector<double> col = f.Mean(double(w / 2) / w, 0.1, double(w / 2 + 1) / w, 0.9);
    EXPECT_LT(col[0] + col[1] + col[2], 15.0) << "the divider at w/2";
    // The health bar's green, at half the full window's x.
    auto green = [&](double fx0, double fx1) {
        int n = 0;
        for (int y = int(0.93 * f.height); y < int(0.955 * f.height); ++y)
            for (int x = int(fx0 * f.width); x < int(fx1 * f.width); ++x) {
                const uint8_t* p = f.At(x, y);
                n += p[1] > 150 && p[1] > p[0] + 80 && p[1] > p[2] + 80;
            }
        return n;
    };
    EXPECT_GT(green(0.115, 0.15), 30) << "the left view's cluster";
    EXPECT_GT(green(0.615, 0.65), 30) << "the right view's cluster";
    // The times panel's values at each view's right edge.
    auto gold = [&](double fx0, double fx1) {
        int n = 0;
        for (int y = int(0.10 * f.height); y < int(0.40 * f.height); ++y)
            for (int x = int(fx0 * f.width); x < int(fx1 * f.width); ++x) {
                const uint8_t* p = f.At(x, y);
                n += p[0] > 200 && p[1] > 150 && p[1] < 230 && p[2] < 60;
            }
        return n;
    };
    EXPECT_GT(gold(0.42, 0.50), 20) << "the left view's times";
    EXPECT_GT(gold(0.92, 1.00), 20) << "the right view's times";
    EXPECT_LT(gold(0.50, 0.55) + gold(0.0, 0.05), 5) << "nothing of the displays past their halves";
    EXPECT_EQ(CountOf(output, "style 0 \"3\""), 2) << "both views show the countdown";
}

// 3 s after the start the in-game menu's "Restart Game" (its first entry,
// at (104, 181) on the 640 x 480 display) restarts; 800 steps in all leave
// about 200 after the restart: the frame of 200 steps into a plain run (the
// chase camera eases in from where it was, so the car's box is near, not
// equal).
TEST_F(QuickRaceRun, RestartFromTheInGameMenuShowsTheStartAgain)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    Frame restarted, start;
    ASSERT_TRUE(
        Race(800, "restarted.bmp", restarted, "wait 3000\nkey 27\nwait 300\nmove 104 181\nwait 200\ndown\nup\n"));
    ASSERT_TRUE(Plain(200, start));
    // The load armed the cars, pooled 200 projectiles of each kind and
    // took the loop's start places and checkpoints as rescue points.
    const size_t at = output.find(" cars armed, ");
    ASSERT_NE(at, std::string::npos) << output;
    const size_t lineStart = output.rfind(':', at);
    ASSERT_NE(lineStart, std::string::npos) << output;
    int armed = -1, cars = -1, defences = -1, rescue = -1, pooled = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + lineStart + 1,
                          " %d of %d cars armed, %d defences, %d rescue points, %d "
                          "projectiles pooled",
                          &armed, &cars, &defences, &rescue, &pooled),
              5)
        << output;
    EXPECT_EQ(armed, cars) << "every car";
    EXPECT_GE(cars, 1);
    EXPECT_GE(rescue, 2) << "the start places at least";
    EXPECT_EQ(pooled, 800);
    // The countdown's digit in the middle again (GO! without the restart).
    const int digit = start.WhitePixels(0.40, 0.15, 0.60, 0.40);
    EXPECT_GT(digit, 40);
    EXPECT_NEAR(restarted.WhitePixels(0.40, 0.15, 0.60, 0.40), digit, digit / 5);
    // The car where it stood at the start, the chase camera behind it.
    const std::vector<double> car = restarted.Mean(0.44, 0.88, 0.56, 0.96), first = start.Mean(0.44, 0.88, 0.56, 0.96);
    EXPECT_GT(first[0], first[1] + 30) << "the red car in the box " << Show(first);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(car[c], first[c], 12.0) << Show(car) << " " << Show(first);
}

// On autopilot the computer drives the player's car: six seconds after GO
// it is away from its start place, and the chase camera has gone with
// it, so the frame differs from one where the car stands still.
TEST_F(QuickRaceRun, OnAutopilotTheCarDrivesItself)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    // Without guns, so that no blast hides the car in the frame.
    {
        const std::string d = data.Path() + "/";
        YConfig c;
        ASSERT_TRUE(c.LoadTextDir(d.c_str(), 1));
        c.SetFloat2("mission", "race1", "CAR_WITH_GUNS", 0.0f);
        ASSERT_EQ(c.SaveText(d.c_str(), 1), 1);
        c.SetStorageMode(kConfigStoreNothing);
        ASSERT_EQ(std::remove((d + "config.yb").c_str()), 0);
    }
    Frame still, driven;
    // Step 1000, 2.75 s after GO: on the straight, before the chase camera
    // falls behind the car at speed.
    ASSERT_TRUE(Race(1000, "still.bmp", still));
    ASSERT_TRUE(Race(1000, "autopilot.bmp", driven, "", {"-autopilot", "0"}));
    // Off the grid the car meets no checkpoint before the lap's first: the
    // finish's sphere lies behind the grid.
    EXPECT_EQ(CountOf(output, "WRONG CHECKPOINT!"), 0) << output;
    const std::vector<double> a = still.Mean(0.0, 0.45, 1.0, 0.85), b = driven.Mean(0.0, 0.45, 1.0, 0.85);
    EXPECT_GT(std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]), 6.0)
        << Show(a) << " " << Show(b);
    // The car is still in front of its camera.
    EXPECT_GT(driven.RedPixels(0.30, 0.40, 0.70, 0.98), 100) << "the red car ahead of the chase camera";
}

}  // namespace
