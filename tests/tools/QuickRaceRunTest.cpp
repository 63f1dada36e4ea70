// The quick race run as a user runs it: the game with -race on the demo
// data, on the fake clock, headless on the X display the tests run under
// (OpenGL through Mesa's software renderer), its last frame saved and
// chosen boxes checked with tolerances; and the refused choices.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/DemoData.h"

namespace {

std::string GamePath()
{
    return BuildTreePath() + "app/scrapvolt";
}

/// A BMP screenshot of 24 or 32 bits: red, green, blue, top row first.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    bool Read(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        const std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        auto u32 = [&](size_t at) {
            return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
        };
        if (d.size() < 54 || d[0] != 'B' || d[1] != 'M')
            return false;
        const uint32_t offset = u32(10);
        width = static_cast<int>(u32(18));
        const int32_t h = static_cast<int32_t>(u32(22));
        height = h < 0 ? -h : h;
        const int bpp = d[28] | d[29] << 8;
        if ((bpp != 24 && bpp != 32) || width <= 0 || height <= 0)
            return false;
        const size_t bytes = size_t(bpp / 8), stride = (size_t(width) * bytes + 3) & ~size_t(3);
        if (offset + stride * size_t(height) > d.size())
            return false;
        rgb.resize(size_t(width) * size_t(height) * 3);
        for (int y = 0; y < height; ++y) {
            const size_t row = offset + stride * size_t(h > 0 ? height - 1 - y : y);
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    rgb[(size_t(y) * width + x) * 3 + c] = d[row + x * bytes + 2 - c];
        }
        return true;
    }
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
    /// The columns of strong red in the box of fractions: first and last
    /// (-1, -1 without any).
    std::pair<int, int> RedColumns(double fx0, double fy0, double fx1, double fy1) const
    {
        std::pair<int, int> span{-1, -1};
        for (int y = int(fy0 * height); y < int(fy1 * height); ++y)
            for (int x = int(fx0 * width); x < int(fx1 * width); ++x) {
                const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
                if (p[0] > 150 && p[1] < 80 && p[2] < 80) {
                    span.first = span.first < 0 ? x : std::min(span.first, x);
                    span.second = std::max(span.second, x);
                }
            }
        return span;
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
        ASSERT_TRUE(WriteDemoData(data.Path()));
    }
    ProgramRun Game(const std::vector<std::string>& args, const char* video)
    {
        std::vector<std::string> all = {"-def", "dir=" + data.Path()};
        all.insert(all.end(), args.begin(), args.end());
        return RunProgram(GamePath(), all, "",
                          {{"SDL_VIDEODRIVER", video},
                           {"SDL_AUDIODRIVER", "dummy"},
                           {"LIBGL_ALWAYS_SOFTWARE", "1"},
                           {"SCRAPVOLT_MSGBOX", "ok"},
                           {"XDG_RUNTIME_DIR", runtime.Path()}},
                          120000);
    }
    // The race on the fake clock until the step given, its last frame.
    bool Race(int steps, const std::string& file, Frame& out, const std::string& events = "",
              std::string* output = nullptr)
    {
        std::vector<std::string> args = {"-race", "-fakeclock", "5", "-seed", "7", "-quitafter", std::to_string(steps),
                                         "-shot", out_.File(file)};
        if (!events.empty()) {
            std::ofstream(out_.File("events.txt")) << events;
            args.push_back("-events");
            args.push_back(out_.File("events.txt"));
        }
        const ProgramRun r = Game(args, "x11");
        if (output)
            *output = r.output;
        EXPECT_EQ(r.status, 0) << r.output;
        return out.Read(out_.File(file));
    }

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

TEST_F(QuickRaceRun, TheCarStandsOnTheRoadBeforeTheSkyWithTheCountdownInTheBar)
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
    EXPECT_GT(f.RedPixels(0.40, 0.95, 0.60, 1.0), 10) << "the countdown text in the message bar";
    EXPECT_EQ(f.RedPixels(0.20, 0.95, 0.35, 1.0), 0) << "the bar's text is centred, nothing red at its left";

    // The same seed and clock: the same race, pixel for pixel.
    Frame again;
    ASSERT_TRUE(Race(400, "again.bmp", again));
    EXPECT_TRUE(again.rgb == f.rgb);
}

TEST_F(QuickRaceRun, RWhilePausedShowsTheStartAgain)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    // Paused 3 s after the start (GO! is on the bar), R restarts; 800 steps
    // in all leave about 200 after the restart: the countdown's "2" again.
    Frame restarted, start;
    ASSERT_TRUE(Race(800, "restarted.bmp", restarted, "wait 3000\nkey 27\nwait 200\nkey 82\n"));
    std::string log;
    ASSERT_TRUE(Race(200, "start.bmp", start, "", &log));
    // The load armed the cars, pooled 200 projectiles of each kind and
    // took the loop's start places and checkpoints as rescue points.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex("(\\d+) of (\\d+) cars armed, \\d+ defences, (\\d+) rescue "
                                                     "points, (\\d+) projectiles pooled")))
        << log;
    EXPECT_EQ(m[1], m[2]) << "every car";
    EXPECT_GE(std::stoi(m[2]), 1);
    EXPECT_GE(std::stoi(m[3]), 2) << "the start places at least";
    EXPECT_EQ(std::stoi(m[4]), 800);
    const auto bar = [](const Frame& f) { return f.RedColumns(0.40, 0.95, 0.60, 1.0); };
    ASSERT_GE(bar(start).first, 0);
    // Without the restart the bar would show GO!, wider than a digit.
    EXPECT_EQ(bar(restarted), bar(start)) << "the same digit in the bar";
    EXPECT_NEAR(restarted.RedPixels(0.40, 0.95, 0.60, 1.0), start.RedPixels(0.40, 0.95, 0.60, 1.0), 3);
    // The car's box as it was at the start.
    const std::vector<double> car = restarted.Mean(0.45, 0.62, 0.55, 0.75), first = start.Mean(0.45, 0.62, 0.55, 0.75);
    EXPECT_GT(first[0], first[1] + 30) << "the red car in the box " << Show(first);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(car[c], first[c], 2.0) << Show(car) << " " << Show(first);
}

}  // namespace
