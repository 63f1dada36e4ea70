// A ghost's ribbon drawn through the real OpenGL back end (Mesa under Xvfb):
// a recording written by our own writer and loaded as a local driver's run
// with ghosts on, its glowing line on the pixels along the recorded path
// within the ±30 samples around the race step, nothing elsewhere, nothing
// with ghosts off.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "ai/YAiGraphView.h"
#include "ai/YAiManager.h"
#include "ai/YAiRaceHost.h"
#include "scene/YLevel.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YView.h"
#include "tests/ai/AiQuietRace.h"
#include "tests/gl/GLRendDisplay.h"
#include "tests/support/TempDir.h"

namespace {

using StepHost = AiQuietRace;

constexpr int kSamples = 100;
constexpr int kInterval = 10;
constexpr float kDepth = -8.0f;  // the line's plane in front of the camera

/// Sample i of the recorded line: a diagonal climbing from the lower left,
/// 0.1 units a sample.
void SampleAt(int i, float p[3])
{
    p[0] = -5.0f + 0.1f * float(i);
    p[1] = -2.5f + 0.05f * float(i);
    p[2] = kDepth;
}

class GhostImageTest : public GLRendDisplayTest {
protected:
    void SetUp() override
    {
        GLRendDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!Start())
            GTEST_SKIP() << "no OpenGL driver";
        scene.renderer = rend.get();
        scene.settings = rend->Settings();  // the ghost writes colours as this renderer reads them
        // The ribbon's material (kind 25) on a plain white texture.
        YMaterialDesc desc{};
        desc.Init();
        desc.kind = 25;
        desc.texture = 7;
        host.frames[7] = {SolidTexture(255, 255, 255)};
        steps.material = rend->FindOrAddMaterial(desc);
    }

    /// The pixel of a point in view space: 90 degrees across the width.
    static void Project(const float p[3], int& x, int& y)
    {
        const float half = 0.5f * float(kWidth);
        x = int(std::lround(half + half * p[0] / -p[2]));
        y = int(std::lround(0.5f * float(kHeight) - half * p[1] / -p[2]));
    }

    GLFrame Frame(YAiManager& ai)
    {
        rend->BeginFrame();
        View3D();
        rend->Clear(1, 1);
        rend->SetStackDepth(0);
        YView view(&scene);
        view.camera.SetIdentity();
        view.viewMatrix.SetIdentity();
        ai.PlaceGraphViews();
        ai.DrawGraphs(&view);
        rend->SortDrawLists();
        for (int pass = 0; pass < 2; ++pass) {
            rend->RenderPassSetup(nullptr, 0, pass);
            rend->RenderSortedBatches(nullptr, 0, pass);
        }
        return Present();
    }

    static bool Lit(const GLFrame& f, int x, int y)
    {
        const std::vector<int> c = f.Rgb(x, y);
        return c[0] > 200 && c[1] > 200 && c[2] > 200;
    }
    static bool Dark(const GLFrame& f, int x, int y)
    {
        const std::vector<int> c = f.Rgb(x, y);
        return c[0] + c[1] + c[2] < 30;
    }

    YPlainSceneHost scene;
    StepHost steps;
    TempDir dir;
};

TEST_F(GhostImageTest, TheRibbonLiesAlongTheRecordedLineAroundTheRaceStep)
{
    YDriveRecord run;
    run.header[4] = kInterval;
    for (int i = 0; i < kSamples; ++i) {
        YDriveSample s;
        SampleAt(i, s.pos);
        run.samples.push_back(s);
    }
    const std::string file = dir.Path() + "/ssc_0.sc";
    ASSERT_TRUE(drivefile::Write(file, run, true, YDriveBest{}));

    YLevel level(&scene);
    YAiManager ai;
    ai.SetDirectories(dir.Path() + "/", dir.Path() + "/");
    ai.BeginLevel(&steps);
    ai.SetLevel(&level);
    YAiRecordingRace race;
    race.lapRace = true;
    race.glowBugs = 1;
    race.localRuns = {{20, file}};
    steps.step = 50 * kInterval;  // sample 50: the ribbon spans samples 20..79
    // The ribbon's white in either colour layout of the renderer.
    for (int floats : {1, 0}) {
        SCOPED_TRACE(floats ? "float colours" : "byte colours");
        rend->Settings().floatColor = floats;
        scene.settings = rend->Settings();
        ai.LoadRecordings(race);
        ASSERT_EQ(ai.loadedRecordings.size(), 1u) << "the run read back";
        ASSERT_EQ(ai.loadedRecordings[0]->samples.size(), size_t(kSamples));
        const GLFrame hidden = Frame(ai);
        ai.SetGraphsVisible(1);
        const GLFrame shown = Frame(ai);
        ai.SetGraphsVisible(0);

        // Along the line inside the window: the white ribbon; ghosts off: dark.
        for (int i = 22; i <= 77; i += 5) {
            float p[3];
            SampleAt(i, p);
            int x = 0, y = 0;
            Project(p, x, y);
            EXPECT_TRUE(Lit(shown, x, y)) << "sample " << i << " at " << x << ", " << y;
            EXPECT_TRUE(Dark(hidden, x, y)) << "sample " << i;
            // Across the line, a unit off it: the background.
            int ox = 0, oy = 0;
            const float off[3] = {p[0] + 0.5f, p[1] - 1.0f, p[2]};
            Project(off, ox, oy);
            EXPECT_TRUE(Dark(shown, ox, oy)) << "beside sample " << i << " at " << ox << ", " << oy;
        }
        // Beyond the window on both ends the recorded line is not drawn.
        for (int i : {5, 12, 88, 95}) {
            float p[3];
            SampleAt(i, p);
            int x = 0, y = 0;
            Project(p, x, y);
            EXPECT_TRUE(Dark(shown, x, y)) << "sample " << i << " outside the window";
        }
    }
    ai.DropGraphViews();
}

}  // namespace
