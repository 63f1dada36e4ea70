// The computer opponents seen in the quick race: the game run with -race on
// the demo data on the fake clock, headless on the tests' X display, the
// player's car left standing so its chase camera holds still; the opponent
// on the grid ahead is found by its car's colours in two frames after GO.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/TempDir.h"
#include "tests/tools/PlainRaceRun.h"

namespace {

std::string GamePath() { return BuildTreePath() + "app/scrapvolt"; }

struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  ///< inclusive
    int pixels = 0;
    int Width() const { return x1 - x0 + 1; }
    int Height() const { return y1 - y0 + 1; }
    double CentreX() const { return 0.5 * (x0 + x1); }
    double CentreY() const { return 0.5 * (y0 + y1); }
};

std::string Show(const Box& b)
{
    return "[" + std::to_string(b.x0) + ".." + std::to_string(b.x1) + "] x [" + std::to_string(b.y0) + ".." +
           std::to_string(b.y1) + "], " + std::to_string(b.pixels) + " px";
}

struct Frame : RgbImage {
    // The car's glass: a dull blue grey, unlike the red kerbs, the grey
    // road, the green grass, the bright sky and blue paint.
    static bool Glass(const uint8_t* p)
    {
        return p[2] > p[0] + 15 && p[2] < p[0] + 48 && p[2] > p[1] + 8 && p[2] < 130 && p[0] < 70;
    }
    // The body's paint, red or blue.
    static bool Paint(const uint8_t* p)
    {
        return (p[0] > 70 && p[0] > 3 * p[1] && p[0] > 3 * p[2]) || (p[2] > 50 && p[2] > p[0] + 48 && p[2] > p[1] + 30);
    }
    // Asphalt, also under tyre marks: grey, neither bright nor coloured.
    static bool Asphalt(const uint8_t* p)
    {
        const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
        return hi - lo < 22 && hi < 170;
    }

    /// The largest patch of glass with rows in [fy0, fy1) of the height.
    Box LargestGlass(double fy0, double fy1) const
    {
        const int ya = int(fy0 * height), yb = int(fy1 * height);
        std::vector<uint8_t> seen(size_t(width) * height, 0);
        Box best;
        std::vector<int> stack;
        for (int y = ya; y < yb; ++y)
            for (int x = 0; x < width; ++x) {
                if (seen[size_t(y) * width + x] || !Glass(At(x, y)))
                    continue;
                Box b{x, y, x, y, 0};
                stack.assign(1, y * width + x);
                seen[size_t(y) * width + x] = 1;
                while (!stack.empty()) {
                    const int at = stack.back(), px = at % width, py = at / width;
                    stack.pop_back();
                    ++b.pixels;
                    b.x0 = std::min(b.x0, px);
                    b.x1 = std::max(b.x1, px);
                    b.y0 = std::min(b.y0, py);
                    b.y1 = std::max(b.y1, py);
                    const int next[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
                    for (const auto& n : next)
                        if (n[0] >= 0 && n[0] < width && n[1] >= ya && n[1] < yb &&
                            !seen[size_t(n[1]) * width + n[0]] && Glass(At(n[0], n[1]))) {
                            seen[size_t(n[1]) * width + n[0]] = 1;
                            stack.push_back(n[1] * width + n[0]);
                        }
                }
                if (b.pixels > best.pixels)
                    best = b;
            }
        return best;
    }
    /// Share of the box's pixels that pass the test.
    template <class Test>
    double Share(const Box& b, Test test) const
    {
        int n = 0, all = 0;
        for (int y = std::max(b.y0, 0); y <= std::min(b.y1, height - 1); ++y)
            for (int x = std::max(b.x0, 0); x <= std::min(b.x1, width - 1); ++x, ++all)
                n += test(At(x, y));
        return all > 0 ? double(n) / all : 0.0;
    }
};

/// The band of the body under the glass: as wide, as tall, at least 3 rows.
Box BodyBelow(const Box& glass)
{
    return Box{glass.x0, glass.y1 + 1, glass.x1, glass.y1 + std::max(3, glass.Height()), 0};
}

class QuickRaceOpponent : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(access(GamePath().c_str(), X_OK), 0) << GamePath() << " is not built";
        ASSERT_TRUE(CopyDemoData(data.Path()));
    }
    // The plain race (a step a frame) at one of PlainRaceSteps().
    bool Race(int step, Frame& out)
    {
        const SharedRunResult r = PlainRace(data.Path(), runtime.Path());
        EXPECT_EQ(r.status, 0) << r.output;
        return out.Read(r.File(PlainRaceShot(step)));
    }

    TempDir data, runtime;
};

// GO is at step 450. Just after it the opponent on the grid ahead of the
// player stands mid-screen on the road; 1.75 s later the nearest opponent
// ahead has driven on down the road, away from the camera: higher in the
// frame, smaller, still on the asphalt, and the grid place shows the road.
TEST_F(QuickRaceOpponent, AnOpponentDrivesAwayAlongTheRoadAfterGo)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    Frame start, later;
    ASSERT_TRUE(Race(460, start));
    ASSERT_TRUE(Race(800, later));
    // Above the player's own car and the display panels (from 0.62 of the
    // height down), below the horizon.
    const Box a = start.LargestGlass(0.12, 0.62), b = later.LargestGlass(0.12, 0.62);
    ASSERT_GT(a.pixels, 150) << "the opponent's glass on the grid " << Show(a);
    ASSERT_GT(b.pixels, 100) << "an opponent's glass down the road " << Show(b);
    SCOPED_TRACE("start " + Show(a) + ", later " + Show(b));
    EXPECT_GT(start.Share(BodyBelow(a), Frame::Paint), 0.25) << "the painted body under the glass";
    EXPECT_GT(later.Share(BodyBelow(b), Frame::Paint), 0.25);
    // On the grid: in the middle of the road, ahead of the player.
    EXPECT_NEAR(a.CentreX() / start.width, 0.5, 0.08);
    EXPECT_GT(a.CentreY() / start.height, 0.4);
    // Driven away from the camera: well up the frame and smaller.
    EXPECT_LT(b.CentreY(), a.CentreY() - 0.1 * start.height);
    EXPECT_LT(b.pixels, a.pixels * 6 / 10);
    EXPECT_LT(b.Height(), a.Height() * 3 / 4);
    // Along the road: before the car came, its later place was road; once
    // it has gone, its grid place shows the road (tyre marks are grey too).
    EXPECT_GT(start.Share(b, Frame::Asphalt), 0.8) << "its later place on the road";
    EXPECT_GT(later.Share(a, Frame::Asphalt), 0.8) << "its grid place left to the road";
}

}  // namespace
