// Tyre tracks: marks opening and closing segments, points moving the end
// of a standing wheel's track, segment evictions and the budget, the fade
// of the drawn alphas.
#include "fx/YTyreTracks.h"

#include <gtest/gtest.h>

#include "fx/YTerrainMaterials.h"
#include "render/YRend.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YView.h"
#include "scene/YViewCull.h"
#include "tests/render/TestHost.h"

namespace {

struct TyreTracksTest : ::testing::Test {
    TyreTracksTest() : rend(&rendHost), tracks(&host, &materials), view(&host)
    {
        host.renderer = &rend;
        ground.normal[2] = 1.0f;
        // Material 1 ("Sand") as a plain skid material: amount = skid.
        YTerrainMaterial& m = materials.Material(1);
        m.values[kTerrTrackScale] = 1.0f;
        m.values[kTerrTrackDef] = 0.0f;
        m.values[kTerrTrackMax] = 1.0f;
        ground.material = 1;
        tracks.LoadTextures(10000);
        strip = tracks.AddStrip(0, -0.2f, 0.2f);
    }
    /// A mark at x (y = z = 0), 1 unit of skid unless told otherwise.
    void Mark(float x, float skid = 1.0f, bool end = false)
    {
        const float p[3] = {x, 0.0f, 0.0f};
        const float side[3] = {0.0f, 1.0f, 0.0f};
        host.clock += 0.01f;
        tracks.AddMark(strip, ground, skid, end, p, side);
    }
    /// A mark of n points 2 units apart from x, then its end.
    void Stroke(float x, int n)
    {
        for (int i = 0; i < n; ++i)
            Mark(x + 2.0f * float(i));
        Mark(0.0f, 0.0f, true);
    }
    YTyreTracks::Strip& S() { return *tracks.StripAt(strip); }

    TestHost rendHost;
    YRend rend;
    YPlainSceneHost host;
    YTerrainMaterials materials;
    YTyreTracks tracks;
    YView view;
    YTrackGround ground;
    int32_t strip = -1;
};

TEST_F(TyreTracksTest, AMarkShorterThanFourVerticesLeavesNothing)
{
    Stroke(0.0f, 1);
    EXPECT_EQ(S().segmentCount, 0);
    EXPECT_EQ(S().vertexCount, 0);
    EXPECT_EQ(tracks.TotalSegments(), 0);
    EXPECT_EQ(S().state, 1);

    Stroke(0.0f, 3);
    ASSERT_EQ(S().segmentCount, 1);
    EXPECT_EQ(S().vertexCount, 6);
    // Marks fade in: the first pair is transparent; the closed mark's last
    // pair is faded out.
    EXPECT_EQ(S().byteAlphas[0], 0);
    EXPECT_EQ(S().byteAlphas[1], 0);
    EXPECT_GT(S().byteAlphas[2], 0);
    EXPECT_EQ(S().byteAlphas[4], 0);
    EXPECT_EQ(S().byteAlphas[5], 0);
    // The points lie 0.02 above the ground plane; the edges at the offsets
    // a - w and b + w (w = 0.4 * 8 / 48).
    EXPECT_FLOAT_EQ(S().positions[2], 0.02f);
    EXPECT_NEAR(S().leftOffset, -0.2f - 0.4f / 6, 1e-6f);
}

TEST_F(TyreTracksTest, AStandingWheelMovesTheEndOfItsTrack)
{
    Mark(0.0f);
    Mark(2.0f);
    ASSERT_EQ(S().vertexCount, 4);
    for (float x : {2.5f, 2.8f, 3.0f}) {  // less than sqrt(2) from the last pair
        Mark(x);
        EXPECT_EQ(S().vertexCount, 4) << x;
    }
    EXPECT_NEAR(S().positions[6], 3.0f, 1e-5f) << "the last pair follows the wheel";
    Mark(4.0f);  // 2 units on: a new pair, the moved one restored
    EXPECT_EQ(S().vertexCount, 6);
    EXPECT_NEAR(S().positions[6], 2.0f, 1e-5f);
}

TEST_F(TyreTracksTest, AmountThresholdAndMaterialDefaults)
{
    const struct {
        float skid;
        bool opens;
    } cases[] = {{0.02f, false}, {0.0201f, true}, {0.03f, true}, {0.0f, false}};
    for (const auto& c : cases) {
        tracks.Clear();
        Mark(0.0f, c.skid);
        EXPECT_EQ(S().segmentCount > 0, c.opens) << "skid " << c.skid;
    }
    // "Wood" and "Metal" leave marks only from the skid term.
    for (int m : {4, 5})
        EXPECT_EQ(YTerrainMaterials().Material(m).values[kTerrTrackDef], 0.0f) << m;
}

TEST_F(TyreTracksTest, The31stSegmentEvictsTheFirst)
{
    for (int i = 0; i < 31; ++i)
        Stroke(100.0f * float(i), 2);
    EXPECT_EQ(S().segmentCount, YTyreTracks::kMaxSegments);
    EXPECT_EQ(tracks.TotalSegments(), YTyreTracks::kMaxSegments);
    EXPECT_EQ(S().vertexCount, 30 * 4);
    EXPECT_EQ(S().segments[0].firstVertex, 0);
    EXPECT_NEAR(S().positions[0], 100.0f, 1e-4f) << "the second mark moved down";
    EXPECT_EQ(S().segments[29].firstVertex, 29 * 4);
}

TEST_F(TyreTracksTest, TheBudgetTakesTheFirstClosedSegmentOfAnyStrip)
{
    tracks.LoadTextures(3);
    const int32_t a = tracks.AddStrip(0, -0.2f, 0.2f);
    const int32_t b = tracks.AddStrip(1, -0.2f, 0.2f);
    strip = a;
    Stroke(0.0f, 2);
    Stroke(50.0f, 2);
    strip = b;
    Stroke(0.0f, 2);  // the third reaches the budget: strip a's first goes
    EXPECT_EQ(tracks.TotalSegments(), 2);
    EXPECT_EQ(tracks.StripAt(a)->segmentCount, 1);
    EXPECT_NEAR(tracks.StripAt(a)->positions[0], 50.0f, 1e-4f);
    EXPECT_EQ(tracks.StripAt(b)->segmentCount, 1);
}

TEST_F(TyreTracksTest, DrawFadesTowards75UnitsAndQueuesTheVisible)
{
    Stroke(0.0f, 4);    // near the camera
    Stroke(200.0f, 4);  // far beyond the fade
    view.position[0] = 0.0f;
    view.position[2] = 1.0f;
    // No side planes: only the fade hides a segment.
    for (auto& plane : view.planes)
        for (float& x : plane)
            x = 0.0f;
    rend.ClearQueues();
    tracks.Draw(&view);
    EXPECT_NE(S().segments[0].visible, kBoxHidden);
    ASSERT_EQ(rend.ArrayDraws().Count(), 1);
    const YArrayDraw& d = rend.ArrayDraws().At(0);
    EXPECT_EQ(d.vertexCount, 8);
    EXPECT_EQ(d.positions, &S().positions[0]);
    EXPECT_EQ(S().segments[1].visible, kBoxHidden);
    // The drawn alpha is the stored alpha scaled by the fade: vertex 2, a
    // few units from the camera, barely fades.
    const auto* colours = static_cast<const uint8_t*>(d.colors);
    EXPECT_GT(colours[2 * 4 + 3], 0);
    EXPECT_LE(colours[2 * 4 + 3], S().byteAlphas[2]);
    EXPECT_EQ(colours[3], 0) << "the first pair stays transparent";
}

}  // namespace
