// A pick-up taken as a user sees it: the game with -race on the demo data,
// the pick race on the loop in split screen, on the fake clock, headless
// under Mesa. The second player drives off after GO (its accelerator, the
// third keyboard set's O) and takes the first item of the race; the first player's car
// stands, its chase camera watching the item from behind: its model goes at
// once (the flare flashes while it fades), its sparkles within the fade.
// Further on the car rolls into the gate's volume, and the arm lifts.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/SharedRun.h"
#include "tests/support/TempDir.h"

namespace {

class ItemTakenRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(access(Game().c_str(), X_OK), 0) << Game() << " is not built";
        ASSERT_TRUE(CopyDemoData(data.Path()));
        std::ofstream(data.File("keys")) << "wait 2400\nkeydown 79\nwait 1800\nkeyup 79\n";
    }
    static std::string Game() { return BuildTreePath() + "app/scrapvolt"; }
    // The pick race (the fourth mission) until the last of steps, saving the
    // first frame drawn once each step has run into dir as STEP.bmp.
    ProgramRun Run(const std::vector<int>& steps, const std::string& dir)
    {
        std::vector<std::string> args = {"-def",
                                         "dir=" + data.Path(),
                                         "-race",
                                         "-mission",
                                         "4",
                                         "-split",
                                         "0",
                                         "-fakeclock",
                                         "10",
                                         "-seed",
                                         "7",
                                         "-quitafter",
                                         std::to_string(steps.back()),
                                         "-events",
                                         data.File("keys")};
        for (int step : steps)
            args.insert(args.end(), {"-shot", dir + "/" + std::to_string(step) + ".bmp@" + std::to_string(step)});
        return RunProgram(Game(), args, "", DrawingRunEnv(runtime.Path(), "x11"), 120000);
    }
    // A frame of kDown, kUp or kLate, from the one run the tests share; its log.
    static constexpr int kDown = 880, kUp = 1450, kLate = 1500;
    bool Shared(int step, RgbImage& out, std::string* log = nullptr)
    {
        const SharedRunResult r = SharedRun("itemtaken-pick", [this](const std::string& dir) {
            return Run({kDown, kUp, kLate}, dir);
        });
        EXPECT_EQ(r.status, 0) << r.output;
        if (log)
            *log = r.output;
        return out.Read(r.File(std::to_string(step) + ".bmp"));
    }
    // The step at which the first player's view was told of the first
    // item taken, -1 when it was not.
    static int TakenAt(const std::string& log)
    {
        const size_t at = log.find("car 1 style 1 \"7 ITEMS LEFT\"");
        if (at == std::string::npos)
            return -1;
        const size_t step = log.rfind("step ", at);
        int s = -1;
        return step != std::string::npos && std::sscanf(log.c_str() + step, "step %d", &s) == 1 ? s : -1;
    }
    // Pixels of the box (fractions of the frame) that pass the test.
    static int Count(const RgbImage& f, double fx0, double fy0, double fx1, double fy1,
                     const std::function<bool(const uint8_t*)>& test)
    {
        int n = 0;
        for (int y = int(fy0 * f.height); y < int(fy1 * f.height); ++y)
            for (int x = int(fx0 * f.width); x < int(fx1 * f.width); ++x)
                n += test(f.At(x, y));
        return n;
    }
    // The item's model, a dark crate on the road right of the lane ahead.
    static int Crate(const RgbImage& f)
    {
        return Count(f, 0.281, 0.342, 0.316, 0.383,
                     [](const uint8_t* p) { return p[0] < 75 && p[1] < 50 && p[0] + p[1] + p[2] < 165; });
    }
    // White about it: the sparkles, and the flare while the item fades.
    static int White(const RgbImage& f)
    {
        return Count(f, 0.275, 0.312, 0.353, 0.392,
                     [](const uint8_t* p) { return p[0] > 220 && p[1] > 220 && p[2] > 200; });
    }

    TempDir data, runtime;
};

TEST_F(ItemTakenRun, TheModelGoesAtOnceAndTheSparklesWithTheFade)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    // A run past the taking tells when it was; the same seed and clock
    // repeat it step for step.
    RgbImage late;
    std::string log;
    ASSERT_TRUE(Shared(kLate, late, &log));
    const int taken = TakenAt(log);
    ASSERT_GT(taken, 500) << log;
    ASSERT_LT(taken, 1300) << log;

    // One more run for the frames about the taking.
    RgbImage before, just, faded;
    const ProgramRun r = Run({taken - 35, taken + 3, taken + 130}, data.Path());
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(before.Read(data.File(std::to_string(taken - 35) + ".bmp")));
    ASSERT_TRUE(just.Read(data.File(std::to_string(taken + 3) + ".bmp")));
    ASSERT_TRUE(faded.Read(data.File(std::to_string(taken + 130) + ".bmp")));
    EXPECT_GT(Crate(before), 20) << "the crate in play";
    EXPECT_GT(White(before), 10) << "its sparkles";
    EXPECT_LT(Crate(just), 5) << "taken: the model goes at once";
    EXPECT_GT(White(just), 100) << "the flare flashes while the item fades";
    EXPECT_LT(Crate(faded), 5);
    EXPECT_LT(White(faded), 10) << "0.65 s later the sparkles have gone with the node";
    EXPECT_LT(Crate(late), 5) << "a pick race's item stays taken";
}

// The arm across the road at the gate, dark red: down across the road
// while the second player's car is short of the gate's volume, lifted
// against the sky (pivoting on its right post) once the car has rolled in.
TEST_F(ItemTakenRun, TheGateArmLiftsOnceACarIsInItsVolume)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    auto arm = [](const uint8_t* p) { return p[0] > p[1] + 40 && p[0] > p[2] + 40 && p[0] < 200; };
    RgbImage down, up;
    ASSERT_TRUE(Shared(kDown, down));
    ASSERT_TRUE(Shared(kUp, up));
    const double bar[4] = {0.266, 0.329, 0.306, 0.354}, sky[4] = {0.289, 0.198, 0.331, 0.292};
    EXPECT_GT(Count(down, bar[0], bar[1], bar[2], bar[3], arm), 20) << "the arm down across the road";
    EXPECT_EQ(Count(down, sky[0], sky[1], sky[2], sky[3], arm), 0);
    EXPECT_LT(Count(up, bar[0], bar[1], bar[2], bar[3], arm), 5);
    EXPECT_GT(Count(up, sky[0], sky[1], sky[2], sky[3], arm), 15) << "the arm up against the sky";
}

}  // namespace
