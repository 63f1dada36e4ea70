// The scene extras of the demo loop in scrapvolt-levelview under Mesa:
// shadows of placed objects on the grass, rain that stops under the start
// gantry's roof, a skid mark, the pit building the same with and without
// its occluder, and the wall's window showing what stands behind it. Each
// case compares two runs of one pose that differ in one option.
#include <cmath>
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
#include "tests/support/TempDir.h"
#include "tests/tools/ViewerPose.h"
#include "tools/mkdata/objects/DemoSceneExtras.h"
#include "tools/mkdata/objects/ObjectWriter.h"

namespace {

using Pose = ViewerPose;

struct Box {
    int x0, y0, x1, y1;
};

int Sum(const std::vector<int>& c) { return c[0] + c[1] + c[2]; }
bool Green(const std::vector<int>& c) { return c[1] > c[0] + 15 && c[1] > c[2] + 15; }

class LevelViewExtras : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(access(Viewer().c_str(), X_OK), 0) << Viewer() << " is not built";
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        ASSERT_TRUE(CopyDemoData(data.Path()));
    }
    static std::string Viewer() { return BuildTreePath() + "tools/scrapvolt-levelview"; }

    /// The loop from pose after the frames, with more options.
    Bmp Look(const Pose& pose, std::vector<std::string> extra, const char* name, const char* frames = "3")
    {
        const std::string file = out.File(name);
        std::vector<std::string> args = {data.Path(), "loop", "-camera", pose.Arg(), "-frames", frames, "-shot", file};
        args.insert(args.end(), extra.begin(), extra.end());
        const ProgramRun r = RunProgram(Viewer(), args, "", DrawingRunEnv(runtime.Path(), "x11"), 120000);
        EXPECT_EQ(r.status, 0) << r.output;
        Bmp b;
        EXPECT_TRUE(b.Load(file)) << r.output;
        EXPECT_EQ(b.width, 800);
        return b;
    }
    /// The box of half size h around the world point's pixel.
    static Box Around(const Pose& pose, const float q[3], int h)
    {
        int x = 0, y = 0;
        EXPECT_TRUE(pose.Project(q, x, y)) << "not on the screen";
        return {std::max(0, x - h), std::max(0, y - h), std::min(800, x + h), std::min(600, y + h)};
    }
    /// Pixels of the box that differ between a and b by more than `by` in
    /// red + green + blue; with `darkerGrass` only grass that got darker.
    static int Changed(const Bmp& a, const Bmp& b, const Box& box, int by, bool darkerGrass = false)
    {
        int n = 0;
        if (a.width != 800 || b.width != 800)
            return 0;
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                const std::vector<int> ca = a.Rgb(x, y), cb = b.Rgb(x, y);
                if (darkerGrass)
                    n += Green(ca) && Green(cb) && Sum(ca) - Sum(cb) > by;
                else
                    n += std::abs(Sum(ca) - Sum(cb)) > by;
            }
        return n;
    }

    TempDir data, runtime, out;
};

void GroundPoint(float x, float y, float lift, float out[3])
{
    out[0] = x;
    out[1] = y;
    out[2] = DemoGroundHeight(x, y) + lift;
}

}  // namespace

TEST_F(LevelViewExtras, PlacedObjectsCastShadowsOnTheGrass)
{
    // Open grass south of the tower, seen from above.
    const Pose pose{{4, -22, 9}, 90, -22};
    // Without a race a shadow starts at its caster's origin; the car held a
    // metre up shows its whole shadow below it from this side as well.
    float tower[3], crate[3], car[3];
    GroundPoint(-3, -6, 0, tower);
    GroundPoint(0, -12, 0.6f, crate);
    GroundPoint(8, -10, 1.0f, car);
    char towerAt[64], crateAt[64], carAt[64];
    std::snprintf(towerAt, sizeof towerAt, "%g,%g,%g,0", tower[0], tower[1], tower[2]);
    std::snprintf(crateAt, sizeof crateAt, "%g,%g,%g,0", crate[0], crate[1], crate[2]);
    std::snprintf(carAt, sizeof carAt, "%g,%g,%g,30", car[0], car[1], car[2]);
    const Bmp bare = Look(pose, {}, "bare.bmp");
    const Bmp placed =
        Look(pose, {"-place", "tower", towerAt, "-place", "crate", crateAt, "-place", "democar", carAt}, "placed.bmp");
    // The grass around each gets darker: the shadows.
    EXPECT_GT(Changed(bare, placed, Around(pose, tower, 120), 30, true), 150);
    EXPECT_GT(Changed(bare, placed, Around(pose, crate, 40), 30, true), 40);
    float carGround[3] = {car[0], car[1], car[2] - 1.0f};
    EXPECT_GT(Changed(bare, placed, Around(pose, carGround, 60), 30, true), 40);
    // Far from both nothing changes.
    float far[3];
    GroundPoint(4, 30, 0, far);
    EXPECT_LT(Changed(bare, placed, Around(pose, far, 20), 30), 5);
}

/// Mean red + green + blue over the box.
double MeanSum(const Bmp& b, const Box& box)
{
    double sum = 0.0;
    int n = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x, ++n)
            sum += Sum(b.Rgb(x, y));
    return n ? sum / n : 0.0;
}

TEST_F(LevelViewExtras, ACarStandingOnTheGrassShadowsTheGroundBesideIt)
{
    // The car's origin is at its wheels' contact, where a shadow's range
    // starts outside a race: the shadow falls away from the light, so the
    // camera looks back against it (the light shines along +y and down).
    const Pose pose{{8, 0, 5}, -90, -22};
    float car[3];
    GroundPoint(8, -10, 0, car);
    char carAt[64];
    std::snprintf(carAt, sizeof carAt, "%g,%g,%g,30", car[0], car[1], car[2]);
    const Bmp bare = Look(pose, {}, "bare_car.bmp");
    const Bmp placed = Look(pose, {"-place", "democar", carAt}, "car_on_grass.bmp");
    // Beside the car on the far side from the light, and lit grass as near.
    float shade[3], litSide[3], litFront[3];
    GroundPoint(7.3f, -7.2f, 0, shade);
    GroundPoint(10.5f, -7.2f, 0, litSide);
    GroundPoint(7.3f, -5.5f, 0, litFront);
    const Box s = Around(pose, shade, 10);
    EXPECT_GT(Changed(bare, placed, s, 30, true), 150);
    const double dark = MeanSum(placed, s);
    EXPECT_LT(dark, 0.8 * MeanSum(placed, Around(pose, litSide, 10)));
    EXPECT_LT(dark, 0.8 * MeanSum(placed, Around(pose, litFront, 10)));
    EXPECT_LT(Changed(bare, placed, Around(pose, litSide, 10), 30), 5);
}

TEST_F(LevelViewExtras, RainStopsUnderTheGantryRoof)
{
    const SceneExtraPlaces p = DemoSceneExtraPlaces();
    // Looking along the roof's span from under it, and the same 15 m out.
    const Pose under{{p.gantry[0], p.gantry[1] - 7.0f, p.gantry[2] + 2.5f}, 90, 0};
    const Pose open{{p.gantry[0] + 15.0f, p.gantry[1] - 7.0f, p.gantry[2] + 2.5f}, 90, 0};
    const Box middle{340, 330, 460, 580};  // below the horizon: drops nearer than the ground
    int streaks[2];
    const Pose* poses[2] = {&under, &open};
    for (int i = 0; i < 2; ++i) {
        const std::string tag = i ? "open" : "under";
        const Bmp dry = Look(*poses[i], {"-meteo", "0,0"}, (tag + "_dry.bmp").c_str(), "30");
        const Bmp wet = Look(*poses[i], {"-meteo", "3,0"}, (tag + "_wet.bmp").c_str(), "30");
        streaks[i] = Changed(dry, wet, middle, 40);
    }
    EXPECT_GT(streaks[1], 200);
    EXPECT_LT(streaks[0] * 3, streaks[1]) << streaks[0] << " under the roof, " << streaks[1] << " in the open";
}

TEST_F(LevelViewExtras, ASkidMarkDarkensTheGroundAlongItsLine)
{
    const Pose pose{{-20, -20, 6}, 90, -30};
    const float from[2] = {-24, -12}, to[2] = {-16, -12};
    char line[64];
    std::snprintf(line, sizeof line, "%g,%g,%g,%g", from[0], from[1], to[0], to[1]);
    const Bmp bare = Look(pose, {}, "noskid.bmp");
    const Bmp skid = Look(pose, {"-skid", line}, "skid.bmp");
    // The grass gets darker all along the line.
    int along = 0;
    for (int i = 1; i < 8; ++i) {
        float q[3];
        GroundPoint(from[0] + (to[0] - from[0]) * float(i) / 8.0f, from[1], 0, q);
        along += Changed(bare, skid, Around(pose, q, 8), 30, true) > 8;
    }
    EXPECT_GE(along, 6);
    float beside[3];
    GroundPoint(-20, -4, 0, beside);
    EXPECT_LT(Changed(bare, skid, Around(pose, beside, 10), 30), 3);
}

TEST_F(LevelViewExtras, ThePitBuildingLooksTheSameWithoutItsOccluder)
{
    const SceneExtraPlaces p = DemoSceneExtraPlaces();
    const Pose pose{{p.pit[0], p.pit[1] + 26.0f, p.pit[2] + 3.0f}, -90, -5};
    const Bmp with = Look(pose, {}, "occluded.bmp");
    const Bmp without = Look(pose, {"-no-occluders"}, "unoccluded.bmp");
    EXPECT_LT(Changed(with, without, Box{0, 0, 800, 600}, 24), 800 * 6);  // within 1 %
}

TEST_F(LevelViewExtras, TheWallsWindowShowsWhatStandsBehindIt)
{
    const SceneExtraPlaces p = DemoSceneExtraPlaces();
    const Pose pose{{p.window[0], p.window[1] - 12.0f, p.window[2]}, 90, 0};
    const Bmp b = Look(pose, {}, "window.bmp");
    float stack[3] = {p.wallHidden[0], p.wallHidden[1], p.wallHidden[2] + 0.6f};
    float wall[3] = {p.wall[0] + 3.5f, p.wall[1] - 0.2f, p.wall[2] + 2.0f};
    int x = 0, y = 0;
    ASSERT_TRUE(pose.Project(stack, x, y));
    const int dark = Sum(b.Rgb(x, y));
    ASSERT_TRUE(pose.Project(wall, x, y));
    const int grey = Sum(b.Rgb(x, y));
    EXPECT_LT(dark, 3 * 90) << "the tyre stack through the window";
    EXPECT_GT(grey, 3 * 100) << "the wall beside the window";
}

TEST_F(LevelViewExtras, PlaceRefusesBadValuesAndUnknownObjects)
{
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"-place", "democar", "1,2,3"}, 2, "bad value for -place"},
        {{"-place", "democar", "1,2,3,x"}, 2, "bad value for -place"},
        {{"-place", "democar", "1,2,3,4,5"}, 2, "bad value for -place"},
        {{"-place", "democar"}, 2, "-place needs two values"},
        {{"-place", "nosuchthing", "1,2,3,0", "-frames", "1"}, 1, "\"nosuchthing\" cannot be placed"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {data.Path(), "loop"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun r = RunProgram(Viewer(), args, "", DrawingRunEnv(runtime.Path(), "x11"), 120000);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}
