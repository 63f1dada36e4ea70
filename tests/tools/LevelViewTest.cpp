// The level viewer run as a user runs it, headless: on the X display the
// tests run under, OpenGL through Mesa's software renderer, message boxes
// answered on the error stream. Its screenshots are read back and chosen
// pixels and boxes checked with tolerances.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ViewerPose.h"
#include "tools/mkdata/objects/LevelWriter.h"
#include "tools/mkdata/objects/ObjectWriter.h"

namespace {

std::string ViewerPath() { return BuildTreePath() + "tools/scrapvolt-levelview"; }

struct Shot : RgbImage {
    /// Mean colour of the box [x0, x1) x [y0, y1).
    std::vector<double> Mean(int x0, int y0, int x1, int y1) const
    {
        std::vector<double> m(3, 0.0);
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n)
                for (int c = 0; c < 3; ++c)
                    m[c] += rgb[(static_cast<size_t>(y) * width + x) * 3 + c];
        for (double& v : m)
            v /= n > 0 ? n : 1;
        return m;
    }
};

using Pose = ViewerPose;

/// A point on the demo ground, lifted by h.
void Ground(float x, float y, float h, float out[3])
{
    out[0] = x;
    out[1] = y;
    out[2] = DemoGroundHeight(x, y) + h;
}

using Colour = std::vector<double>;

bool Grey(const Colour& c)
{
    return std::fabs(c[0] - c[1]) < 25 && std::fabs(c[1] - c[2]) < 25 && c[1] > 20 && c[1] < 150;
}
bool Green(const Colour& c) { return c[1] > c[0] + 20 && c[1] > c[2] + 20; }
bool Bluish(const Colour& c) { return c[2] > c[0] + 10 && c[2] > c[1] + 10; }
/// Grey of any brightness but the darkest: the lit or shaded metal.
bool Neutral(const Colour& c)
{
    const double hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
    return hi - lo < 20 && hi > 40;
}
double Distance(const Colour& a, const Colour& b)
{
    return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}
std::string Show(const Colour& c)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.0f, %.0f, %.0f)", c[0], c[1], c[2]);
    return buf;
}

class LevelView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(access(ViewerPath().c_str(), X_OK), 0) << ViewerPath() << " is not built";
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        ASSERT_TRUE(CopyDemoData(data.Path()));
    }

    ProgramRun View(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = {data.Path()};
        all.insert(all.end(), args.begin(), args.end());
        return RunProgram(ViewerPath(), all, "", DrawingRunEnv(runtime.Path(), "x11"), 120000);
    }

    /// The loop seen from pose: the shot, read back.
    Shot Look(const char* level, const Pose& pose, const char* name)
    {
        Shot s;
        const std::string file = out.File(name);
        const ProgramRun r = View({level, "-camera", pose.Arg(), "-frames", "3", "-shot", file});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(s.Read(file)) << r.output;
        return s;
    }
    /// Mean colour of the 5 x 5 box around the world point's pixel.
    static Colour At(const Shot& s, const Pose& pose, const float q[3], const char* what)
    {
        int x = 0, y = 0;
        EXPECT_TRUE(pose.Project(q, s.width, s.height, x, y)) << what << " is not on the screen";
        x = std::max(2, std::min(s.width - 3, x));
        y = std::max(2, std::min(s.height - 3, y));
        return s.Mean(x - 2, y - 2, x + 3, y + 3);
    }

    TempDir data;
    TempDir runtime;
    TempDir out;
};

}  // namespace

TEST_F(LevelView, TenFramesOfTheLoopWriteTheScreenshot)
{
    const std::string shot = out.File("loop.bmp");
    const ProgramRun r = View({"loop", "-frames", "10", "-shot", shot});
    ASSERT_EQ(r.status, 0) << r.output;
    Shot s;
    ASSERT_TRUE(s.Read(shot)) << r.output;
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    const std::string small = out.File("small.bmp");
    ASSERT_EQ(View({"arena", "-size", "640x480", "-frames", "1", "-shot", small}).status, 0);
    ASSERT_TRUE(s.Read(small));
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
}

TEST_F(LevelView, BadArgumentsAndUnknownLevelsEndWithAMessage)
{
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"loop", "-size", "12x"}, 2, "bad value for -size"},
        {{"loop", "-camera", "1,2,3"}, 2, "bad value for -camera"},
        {{"loop", "-frames"}, 2, "-frames needs a value"},
        {{"loop", "-bogus"}, 2, "unknown option -bogus"},
        {{}, 2, "DATA and LEVEL expected"},
        {{"nosuchlevel", "-frames", "1"}, 1, "level \"nosuchlevel\" cannot be loaded"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = View(c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

TEST_F(LevelView, AtTheStartLineTheRoadIsGreyTheSidesGrassAndTheSkyAbove)
{
    float start[3];
    Ground(-55, -50, 8, start);
    const Pose pose{{start[0], start[1], start[2]}, 0.0f, -15.0f};
    const Shot s = Look("loop", pose, "start.bmp");
    if (s.rgb.empty())
        return;
    float road[3], inside[3], outside[3];
    Ground(-35, -50, 0, road);
    Ground(-35, -40, 0, inside);
    Ground(-35, -60, 0, outside);
    const Colour r = At(s, pose, road, "the road"), a = At(s, pose, inside, "the infield"),
                 b = At(s, pose, outside, "the outfield");
    EXPECT_TRUE(Grey(r)) << "road " << Show(r);
    EXPECT_TRUE(Green(a)) << "infield " << Show(a);
    EXPECT_TRUE(Green(b)) << "outfield " << Show(b);
    const Colour sky = s.Mean(380, 5, 420, 25);
    EXPECT_TRUE(Bluish(sky)) << "sky " << Show(sky);
    EXPECT_GT(sky[0] + sky[1] + sky[2], 300) << "the sky box, not the clear colour: " << Show(sky);
}

TEST_F(LevelView, TheTowerStandsInTheInfield)
{
    float eye[3];
    Ground(-55, -50, 8, eye);
    const Pose pose{{eye[0], eye[1], eye[2]}, 20.0f, -15.0f};
    const Shot s = Look("loop", pose, "tower.bmp");
    if (s.rgb.empty())
        return;
    float middle[3], beside[3], above[3];
    Ground(0, 0, 6, middle);
    Ground(0, 0, 6, beside);
    beside[0] += 4.0f;
    beside[1] -= 4.0f;
    Ground(0, 0, 16, above);
    const Colour m = At(s, pose, middle, "the tower"), b = At(s, pose, beside, "beside the tower"),
                 a = At(s, pose, above, "above the tower");
    EXPECT_TRUE(Neutral(m)) << "tower " << Show(m);
    EXPECT_GT(Distance(b, m), 30.0) << "beside the tower " << Show(b) << ", the tower " << Show(m);
    EXPECT_GT(Distance(a, m), 30.0) << "above the tower " << Show(a) << ", the tower " << Show(m);
}

TEST_F(LevelView, TheSignShowsItsNearLookCloseAndItsFarLookFromAfar)
{
    // The sign at (40, -62) faces along x: its panel spans y -63..-61; near,
    // a post up to 2 m carries the panel from 2 m to 3 m; far, the panel
    // reaches the ground.
    float base[3];
    Ground(40, -62, 0, base);
    const float low[3] = {40, -61.5f, base[2] + 1.0f}, high[3] = {40, -61.5f, base[2] + 2.5f};
    float nearEye[3], farEye[3];
    Ground(20, -62, 2, nearEye);
    Ground(-60, -62, 2, farEye);
    const Pose nearPose{{nearEye[0], nearEye[1], nearEye[2]}, 0.0f, 0.0f};
    const Pose farPose{{farEye[0], farEye[1], farEye[2]}, 0.0f, 0.0f};
    const Shot n = Look("loop", nearPose, "near.bmp"), f = Look("loop", farPose, "far.bmp");
    if (n.rgb.empty() || f.rgb.empty())
        return;
    const Colour nearLow = At(n, nearPose, low, "near, low"), nearHigh = At(n, nearPose, high, "near, high");
    int x = 0, y = 0;
    ASSERT_TRUE(farPose.Project(low, f.width, f.height, x, y));
    const Colour farLow = f.Mean(x, y, x + 1, y + 1);
    EXPECT_TRUE(Green(nearLow)) << "below the near panel the grass shows " << Show(nearLow);
    EXPECT_FALSE(Green(nearHigh)) << "the near panel " << Show(nearHigh);
    EXPECT_FALSE(Green(farLow)) << "the far panel reaches the ground " << Show(farLow);
}

namespace {

/// A start point's visual: the 92-byte item record of kind 1 in a class-27
/// chunk.
std::vector<uint8_t> StartPointVisual()
{
    std::vector<uint8_t> record(92, 0);
    record[0] = 1;  // kind 1, shape 0 (sphere), no names, number 0
    const float radius = 2.0f;
    std::memcpy(&record[44], &radius, 4);
    return ClassChunk(27, record);
}

}  // namespace

TEST_F(LevelView, ATurboItemTurnsAndBobsBetweenFrames)
{
    // The loop's ground with one turbo pick-up (kind 4) before a fixed camera.
    LevelFileWriter w;
    w.terrain = "loop_ground";
    float at[3];
    Ground(-40, -50, 1.2f, at);
    LevelHelper h;
    h.name = "turbo 1";
    LevelPlacement(h.placement, 0.0f, at[0], at[1], at[2]);
    std::vector<uint8_t> record(92, 0);
    record[0] = 4;  // turbo, shape 0 (sphere)
    const float radius = 2.5f;
    std::memcpy(&record[44], &radius, 4);
    h.visual = ClassChunk(27, record);
    w.helpers.push_back(h);
    ASSERT_TRUE(w.Write(data.File("obj/turbo.hi")));
    const Pose pose{{at[0] - 6.0f, at[1], at[2] + 0.5f}, 0.0f, -5.0f};
    auto shot = [&](const char* frames, const char* name) {
        const std::string file = out.File(name);
        const ProgramRun r = View({"turbo", "-camera", pose.Arg(), "-frames", frames, "-shot", file});
        EXPECT_EQ(r.status, 0) << r.output;
        Shot s;
        EXPECT_TRUE(s.Read(file)) << r.output;
        return s;
    };
    // Runs of a set number of frames repeat exactly: the same frame twice
    // is the same picture, a later one shows the look turned and moved.
    const Shot a = shot("10", "a.bmp"), again = shot("10", "again.bmp"), b = shot("40", "b.bmp");
    ASSERT_FALSE(a.rgb.empty());
    ASSERT_EQ(a.rgb.size(), b.rgb.size());
    int x = 0, y = 0;
    ASSERT_TRUE(pose.Project(at, a.width, a.height, x, y));
    auto differing = [&](const Shot& p, const Shot& q) {
        size_t n = 0;
        for (int yy = std::max(0, y - 60); yy < std::min(a.height, y + 60); ++yy)
            for (int xx = std::max(0, x - 60); xx < std::min(a.width, x + 60); ++xx) {
                const size_t i = (size_t(yy) * size_t(a.width) + size_t(xx)) * 3;
                n += std::abs(int(p.rgb[i]) - int(q.rgb[i])) + std::abs(int(p.rgb[i + 1]) - int(q.rgb[i + 1])) > 30;
            }
        return n;
    };
    EXPECT_EQ(differing(a, again), 0u) << "the same frame of two runs differs";
    EXPECT_GT(differing(a, b), 50u) << "the item did not move between frames 10 and 40";
    // The look is drawn where the item stands: not the grass behind it.
    EXPECT_FALSE(Green(At(a, pose, at, "the item"))) << Show(At(a, pose, at, "the item"));
}

// Runs timed by their frames alone repeat pixel for pixel, the second on
// the data the first left behind: the drifting clouds too, which do move
// over a longer run.
TEST_F(LevelView, TwoRunsOfTheSameFramesDrawTheSameCloudsPixelForPixel)
{
    auto run = [&](const char* frames, const char* name) {
        const std::string file = out.File(name);
        const ProgramRun r = View({"loop", "-camera", "0,-60,6,90,-5", "-frames", frames, "-shot", file});
        EXPECT_EQ(r.status, 0) << r.output;
        return out.Read(name);
    };
    const std::string first = run("12", "first.bmp"), second = run("12", "second.bmp");
    ASSERT_GT(first.size(), 54u);
    EXPECT_TRUE(first == second) << "two runs of 12 frames drew different pictures";
    Shot a, later;
    ASSERT_TRUE(a.Read(out.File("first.bmp")));
    run("240", "later.bmp");
    ASSERT_TRUE(later.Read(out.File("later.bmp")));
    ASSERT_EQ(a.rgb.size(), later.rgb.size());
    // The sky: the top fifth of the picture.
    size_t moved = 0;
    for (size_t i = 0; i < size_t(a.width) * size_t(a.height / 5) * 3; ++i)
        moved += a.rgb[i] != later.rgb[i];
    EXPECT_GT(moved, 100u) << "the clouds did not drift between frames 12 and 240";
}

TEST_F(LevelView, TheCameraStartsBehindTheFirstStartPoint)
{
    // The loop's ground with a start point at (-50, -50) facing along +x.
    LevelFileWriter w;
    w.terrain = "loop_ground";
    float at[3];
    Ground(-50, -50, 0.7f, at);
    LevelHelper h;
    h.name = "start 1";
    LevelPlacement(h.placement, -1.5707963f, at[0], at[1], at[2]);
    h.visual = StartPointVisual();
    w.helpers.push_back(h);
    ASSERT_TRUE(w.Write(data.File("obj/startline.hi")));

    const std::string byDefault = out.File("default.bmp");
    const ProgramRun r = View({"startline", "-frames", "3", "-shot", byDefault});
    ASSERT_EQ(r.status, 0) << r.output;
    const Pose behind{{at[0] - 10.0f, at[1], at[2] + 4.0f}, 0.0f, -12.0f};
    const Shot expected = Look("startline", behind, "behind.bmp");
    Shot got;
    ASSERT_TRUE(got.Read(byDefault));
    ASSERT_EQ(got.rgb.size(), expected.rgb.size());
    size_t differing = 0;
    for (size_t i = 0; i < got.rgb.size(); ++i)
        differing += std::abs(int(got.rgb[i]) - int(expected.rgb[i])) > 8;
    EXPECT_LT(differing, got.rgb.size() / 100) << "the default view is the pose behind the first start point";
    float road[3];
    Ground(-30, -50, 0, road);
    EXPECT_TRUE(Grey(At(got, behind, road, "the road ahead"))) << Show(At(got, behind, road, "the road ahead"));
}

TEST_F(LevelView, TheArenasFarSlopeFadesAndTheNearOneDoesNot)
{
    // The arena fades from 0.7 of its 300 m view distance on. About 270 m
    // away its far slope is partly transparent; its floor 160 m away is not. The same view with nothing faded is the
    // reference: the same data with ALPHA_DISTANCE 1.
    TempDir plain;
    ASSERT_TRUE(CopyDemoData(plain.Path()));
    std::remove(plain.File("config.yb").c_str());
    std::string text = plain.Read("level.yi");
    size_t replaced = 0;
    for (size_t at = text.find("\"ALPHA_DISTANCE\"=\"0.7\""); at != std::string::npos;
         at = text.find("\"ALPHA_DISTANCE\"=\"0.7\"", at)) {
        text.replace(at, 22, "\"ALPHA_DISTANCE\"=\"1\"");
        ++replaced;
    }
    ASSERT_GT(replaced, 0u) << "the arena's rows are in level.yi";
    plain.Write("level.yi", text);

    const Pose pose{{0, -180, 100}, 90.0f, -17.0f};
    const Shot faded = Look("arena", pose, "faded.bmp");
    const std::string file = out.File("opaque.bmp");
    const ProgramRun r =
        RunProgram(ViewerPath(), {plain.Path(), "arena", "-camera", pose.Arg(), "-frames", "3", "-shot", file}, "",
                   DrawingRunEnv(runtime.Path(), "x11"), 120000);
    ASSERT_EQ(r.status, 0) << r.output;
    Shot opaque;
    ASSERT_TRUE(opaque.Read(file));
    if (faded.rgb.empty())
        return;
    const auto bowl = [](float radius) { return radius <= 50 ? 0.0f : (radius - 50) * (radius - 50) / 60.0f; };
    const float far[3] = {0, 75, bowl(75)}, near[3] = {0, -40, 0};
    const Colour farFaded = At(faded, pose, far, "far"), farOpaque = At(opaque, pose, far, "far");
    const Colour nearFaded = At(faded, pose, near, "near"), nearOpaque = At(opaque, pose, near, "near");
    EXPECT_GT(Distance(farFaded, farOpaque), 25.0) << Show(farFaded) << " against " << Show(farOpaque);
    EXPECT_LT(Distance(nearFaded, nearOpaque), 15.0) << Show(nearFaded) << " against " << Show(nearOpaque);
}

TEST_F(LevelView, ABlastShowsItsFireballAroundThePoint)
{
    float eye[3], at[3];
    Ground(0, -60, 6, eye);
    Ground(0, -30, 1, at);
    const Pose pose{{eye[0], eye[1], eye[2]}, 90.0f, -5.0f};
    char point[64];
    std::snprintf(point, sizeof point, "%g,%g,%g", at[0], at[1], at[2]);
    const std::string boom = out.File("boom.bmp"), calm = out.File("calm.bmp");
    const ProgramRun r = View({"loop", "-camera", pose.Arg(), "-explode", point, "-frames", "12", "-shot", boom});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(View({"loop", "-camera", pose.Arg(), "-frames", "12", "-shot", calm}).status, 0);
    Shot b, c;
    ASSERT_TRUE(b.Read(boom));
    ASSERT_TRUE(c.Read(calm));
    float above[3] = {at[0], at[1], at[2] + 1.0f};
    const Colour fire = At(b, pose, above, "the blast"), before = At(c, pose, above, "the ground there");
    EXPECT_GT(fire[0], before[0] + 60) << "blast " << Show(fire) << ", without " << Show(before);
    EXPECT_GT(fire[0], fire[2] + 40) << "a fireball is orange " << Show(fire);
    // A bad blast argument ends with a message.
    const ProgramRun bad = View({"loop", "-explode", "1,2"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("bad value for -explode"), std::string::npos) << bad.output;
}

TEST_F(LevelView, ABlastIsGoneOnceItsParticlesHaveDied)
{
    float eye[3], at[3];
    Ground(0, -60, 6, eye);
    Ground(0, -30, 1, at);
    const Pose pose{{eye[0], eye[1], eye[2]}, 90.0f, -5.0f};
    char point[64];
    std::snprintf(point, sizeof point, "%g,%g,%g", at[0], at[1], at[2]);
    // Six seconds after the blast at frame 10.
    const std::string after = out.File("after.bmp"), calm = out.File("calm.bmp");
    ASSERT_EQ(View({"loop", "-camera", pose.Arg(), "-explode", point, "-frames", "370", "-shot", after}).status, 0);
    ASSERT_EQ(View({"loop", "-camera", pose.Arg(), "-frames", "370", "-shot", calm}).status, 0);
    Shot a, c;
    ASSERT_TRUE(a.Read(after));
    ASSERT_TRUE(c.Read(calm));
    for (float dz : {0.5f, 2.0f, 4.0f}) {
        const float q[3] = {at[0], at[1], at[2] + dz};
        const Colour x = At(a, pose, q, "the blast's place"), y = At(c, pose, q, "the same place");
        EXPECT_LT(Distance(x, y), 12.0) << dz << " m up: " << Show(x) << " against " << Show(y);
    }
}

TEST_F(LevelView, TheChimneySmokesAboveItsTopUnlessParticlesAreOff)
{
    // The chimney at (12, 18) is 8 m tall; its smoke rises from the top.
    float eye[3], top[3];
    Ground(12, -2, 9, eye);
    Ground(12, 18, 9.0f, top);
    const Pose pose{{eye[0], eye[1], eye[2]}, 90.0f, 0.0f};
    const std::string smoke = out.File("smoke.bmp"), none = out.File("none.bmp");
    ASSERT_EQ(View({"loop", "-camera", pose.Arg(), "-frames", "120", "-shot", smoke}).status, 0);
    ASSERT_EQ(View({"loop", "-camera", pose.Arg(), "-particles", "0", "-frames", "120", "-shot", none}).status, 0);
    Shot s, n;
    ASSERT_TRUE(s.Read(smoke));
    ASSERT_TRUE(n.Read(none));
    const Colour plume = At(s, pose, top, "above the chimney"), sky = At(n, pose, top, "the sky there");
    EXPECT_GT(Distance(plume, sky), 30.0) << "plume " << Show(plume) << ", without particles " << Show(sky);
}

namespace {

/// The box of the pixels that differ from the background shot: min x,
/// min y, max x, max y; empty (min > max) when none does.
std::vector<int> ChangedBox(const Shot& s, const Shot& background)
{
    std::vector<int> box = {s.width, s.height, -1, -1};
    if (s.rgb.size() != background.rgb.size())
        return box;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            int d = 0;
            for (int c = 0; c < 3; ++c) {
                const size_t i = (static_cast<size_t>(y) * s.width + x) * 3 + c;
                d += std::abs(int(s.rgb[i]) - int(background.rgb[i]));
            }
            if (d > 30) {
                box[0] = std::min(box[0], x);
                box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x);
                box[3] = std::max(box[3], y);
            }
        }
    return box;
}

}  // namespace

TEST_F(LevelView, ADroppedCrateFallsAndSettlesOnTheFloor)
{
    // The arena's flat floor, a crate dropped 4 m over it in front of a
    // camera looking along +y; the background is the same view without it.
    const Pose pose{{1.5f, 22.0f, 1.2f}, 90.0f, -3.0f};
    auto shoot = [&](const char* name, const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"arena", "-size", "400x300", "-camera", pose.Arg(), "-shot", out.File(name)};
        args.insert(args.end(), extra.begin(), extra.end());
        const ProgramRun r = View(args);
        EXPECT_EQ(r.status, 0) << r.output;
        Shot s;
        EXPECT_TRUE(s.Read(out.File(name))) << r.output;
        return s;
    };
    // Runs of a set number of frames repeat exactly, from the load on (the
    // arena's ring pulses with the clock): each shot's background is the
    // same frame without the crate.
    const Shot background = shoot("background.bmp", {"-physics", "-frames", "13"});
    const Shot background3 = shoot("background3.bmp", {"-physics", "-frames", "181"});
    const Shot background5 = shoot("background5.bmp", {"-physics", "-frames", "301"});
    const std::vector<std::string> drop = {"-drop", "crate", "3,30,4"};
    auto with = [&](const char* frames) {
        std::vector<std::string> a = drop;
        a.insert(a.end(), {"-frames", frames});
        return a;
    };
    // Frame n shows game time (n - 1) / 60 s.
    const Shot falling = shoot("falling.bmp", with("13"));
    const Shot three = shoot("three.bmp", with("181"));
    const Shot five = shoot("five.bmp", with("301"));

    // The floor line under the crate's front face, and its top edge at rest.
    const float bottom[3] = {3.0f, 29.4f, 0.0f}, top[3] = {3.0f, 29.4f, 1.2f};
    int fx = 0, floorY = 0, tx = 0, topY = 0;
    ASSERT_TRUE(pose.Project(bottom, three.width, three.height, fx, floorY));
    ASSERT_TRUE(pose.Project(top, three.width, three.height, tx, topY));
    const std::vector<int> inAir = ChangedBox(falling, background);
    ASSERT_LE(inAir[1], inAir[3]) << "the crate is not on the screen while it falls";
    // Its top (its shadow may already lie on the floor).
    EXPECT_LT(inAir[1], topY - 20) << "the crate is not in the air at 0.2 s";
    // The crate at rest, 1.2 m on a side: the columns its corners span.
    int left = three.width, right = -1;
    for (int c = 0; c < 8; ++c) {
        const float q[3] = {(c & 1) ? 3.6f : 2.4f, (c & 2) ? 30.6f : 29.4f, (c & 4) ? 1.2f : 0.0f};
        int x = 0, y = 0;
        ASSERT_TRUE(pose.Project(q, three.width, three.height, x, y));
        left = std::min(left, x);
        right = std::max(right, x);
    }
    for (const Shot* s : {&three, &five}) {
        SCOPED_TRACE(s == &three ? "3 s" : "5 s");
        const std::vector<int> box = ChangedBox(*s, s == &three ? background3 : background5);
        ASSERT_LE(box[1], box[3]) << "no crate on the screen";
        EXPECT_NEAR(box[3], floorY, 4) << "the crate's bottom is not on the floor line";
        EXPECT_NEAR(box[1], topY, 4);
        EXPECT_LE(box[0], fx);
        EXPECT_GE(box[2], fx);
        // Only the dropped crate and its soft shadow change the picture: the
        // ring's crates keep their look (the drop loads an instance of the
        // same object).
        EXPECT_GE(box[0], left - 12);
        EXPECT_LE(box[2], right + 12);
    }
    // Settled: the same box at 3 s and at 5 s.
    const std::vector<int> a = ChangedBox(three, background3), b = ChangedBox(five, background5);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(a[i], b[i], 2);
}

TEST_F(LevelView, DropNeedsAnObjectWithABody)
{
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"arena", "-drop", "crate"},
                                               {"arena", "-drop", "crate", "1,2"},
                                               {"arena", "-drop", "tower", "0,0,4", "-frames", "2"}}) {
        const ProgramRun r = View(args);
        EXPECT_NE(r.status, 0) << r.output;
    }
}
