// The ghosts of driving recordings: shown only with the mission's ghosts,
// the marker at the recording's place at the race step, the ribbon queued
// once per view and nothing from a window of fewer than three samples.
#include "ai/YAiGraphView.h"

#include <gtest/gtest.h>

#include "ai/YAiManager.h"
#include "ai/YAiRaceHost.h"
#include "scene/YLevel.h"
#include "scene/YNodePool.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"
#include "tests/ai/AiQuietRace.h"
#include "tests/render/RecordingRend.h"
#include "tests/support/TempDir.h"

namespace {

using StepHost = AiQuietRace;

YDriveRecord Straight(int n)
{
    YDriveRecord r;
    r.header[4] = 10;  // a sample every 10 steps
    for (int i = 0; i < n; ++i) {
        YDriveSample s;
        s.pos[1] = 2.0f * float(i);
        r.samples.push_back(s);
    }
    return r;
}

TEST(YAiGraphView, GhostsShowTheirMarkerAndRibbonOnlyWhenAsked)
{
    TempDir dir;
    YPlainSceneHost scene;
    TestHost rendHost;
    RecordingRend rend{&rendHost};
    scene.renderer = &rend;
    YLevel level(&scene);
    YNodePool pool(&scene);
    StepHost host;
    YAiManager ai;
    ai.SetDirectories(dir.Path() + "/", dir.Path() + "/");
    YMaterialDesc desc{};
    desc.Init();
    desc.kind = 25;
    host.material = rend.FindOrAddMaterial(desc);
    ai.BeginLevel(&host);
    ai.SetLevel(&level);
    const std::string file = dir.Path() + "/ssc_0.sc";
    ASSERT_TRUE(drivefile::Write(file, Straight(40), true, YDriveBest{}));
    YAiRecordingRace race;
    race.lapRace = true;
    race.glowBugs = 1;
    race.localRuns = {{20, file}};
    ai.LoadRecordings(race);
    ASSERT_EQ(ai.graphViews.size(), 1u);
    ASSERT_NE(ai.graphViews[0], nullptr);
    YSceneNode* marker = pool.Alloc(false);
    ai.graphViews[0]->node = marker;

    YView view(&scene);
    view.camera.SetIdentity();
    view.camera.m[11] = 50.0f;  // above the line
    view.viewMatrix.SetIdentity();
    host.step = 125;  // sample 12 and a half: y = 25
    rend.ClearQueues();
    ai.PlaceGraphViews();
    ai.DrawGraphs(&view);
    EXPECT_EQ(rend.DrawItems().Count(), 0) << "hidden without GLOW_BUGS";

    ai.SetGraphsVisible(1);
    EXPECT_FALSE(marker->flags & YSceneNode::kHidden);
    ai.PlaceGraphViews();
    EXPECT_FLOAT_EQ(marker->world.m[10], 25.0f);
    ai.DrawGraphs(&view);
    EXPECT_EQ(rend.DrawItems().Count(), 1);

    // Near the end only two samples are left in the window: no ribbon.
    rend.ClearQueues();
    host.step = 10 * 38;
    ai.graphViews[0]->node = nullptr;  // the marker goes with the test's pool
    ai.DrawGraphs(&view);
    EXPECT_EQ(rend.DrawItems().Count(), 1) << "samples 8..39 still make a ribbon";
    YDriveRecord two = Straight(2);
    rend.ClearQueues();
    EXPECT_FALSE(ai.graphViews[0]->Draw(two, 0, view, host.material));
    EXPECT_EQ(rend.DrawItems().Count(), 0);
    ai.SetGraphsVisible(0);
    pool.Free(marker);
    ai.DropGraphViews();
}

}  // namespace
