// The quick race's moving parts as a user sees them: the game with -race
// on the demo data, on the fake clock, headless under Mesa; two frames 2 s
// of race time apart show the windmill's rotor turned and the ground as
// it was.
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/BmpImage.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/TempDir.h"
#include "tests/tools/PlainRaceRun.h"

namespace {

class RaceSetupRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        ASSERT_EQ(access(Game().c_str(), X_OK), 0) << Game() << " is not built";
        ASSERT_TRUE(CopyDemoData(data.Path()));
    }
    static std::string Game() { return BuildTreePath() + "app/scrapvolt"; }
    // The plain race's frame of step (one of PlainRaceSteps()).
    bool Frame(int step, Bmp& out)
    {
        const SharedRunResult r = PlainRace(data.Path(), runtime.Path());
        EXPECT_EQ(r.status, 0) << r.output;
        return out.Load(r.File(PlainRaceShot(step)));
    }
    // Pixels of the box (fractions) that differ by more than 60 summed.
    static int Changed(const Bmp& a, const Bmp& b, double fx0, double fy0, double fx1, double fy1)
    {
        int n = 0;
        for (int y = int(fy0 * a.height); y < int(fy1 * a.height); ++y)
            for (int x = int(fx0 * a.width); x < int(fx1 * a.width); ++x) {
                const std::vector<int> p = a.Rgb(x, y), q = b.Rgb(x, y);
                n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
            }
        return n;
    }
    // Mean colour of the box (fractions).
    static std::vector<double> Mean(const Bmp& a, double fx0, double fy0, double fx1, double fy1)
    {
        std::vector<double> m(3, 0.0);
        int n = 0;
        for (int y = int(fy0 * a.height); y < int(fy1 * a.height); ++y)
            for (int x = int(fx0 * a.width); x < int(fx1 * a.width); ++x, ++n) {
                const std::vector<int> p = a.Rgb(x, y);
                for (int c = 0; c < 3; ++c)
                    m[c] += p[c];
            }
        for (double& v : m)
            v /= n > 0 ? n : 1;
        return m;
    }
    TempDir data, runtime;
};

TEST_F(RaceSetupRun, TheRotorTurnsAndTheGroundStays)
{
    Bmp early, late;
    ASSERT_TRUE(Frame(1500, early));
    ASSERT_TRUE(Frame(1900, late));
    ASSERT_EQ(early.width, late.width);
    // The windmill stands left of the road ahead of the start, its rotor
    // against the sky at the top of the chase camera's view; the grass left
    // of the road below it.
    EXPECT_GT(Changed(early, late, 0.22, 0.0, 0.40, 0.12), 150) << "the rotor's blades moved";
    EXPECT_LT(Changed(early, late, 0.0, 0.6, 0.2, 0.8), 10) << "the ground did not";
    // The road ahead keeps its colour (the chase camera sways a little and
    // the opponents' tyre marks fade, so its pixels may move).
    const std::vector<double> road0 = Mean(early, 0.45, 0.40, 0.55, 0.45), road1 = Mean(late, 0.45, 0.40, 0.55, 0.45);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(road0[c], road1[c], 8.0) << "nor the road";
}

}  // namespace
