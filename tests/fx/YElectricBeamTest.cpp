/*
 * Drives an electric bolt through its life: parameters are set, Build lays out the points and Init
 * ties the bolt to its node. Update then moves the points by the game time that has passed on the
 * fake host, and Draw turns them into a triangle strip. The tests hold the points to a tube around
 * the bolt's spline, tie the random layout to the host's calendar and check which segment counts
 * load from a file. The host's clock and calendar are shared state, so a test sets them before the
 * call that reads them.
 */
#include "fx/YElectricBeam.h"

#include <cmath>
#include <cstring>

#include "tests/fx/BeamTestKit.h"
#include "tools/mkdata/objects/DemoBeams.h"

namespace {

struct BoltTest : BeamTest {
    // Build lays out the points from the block a, so length, width and segments must be set before
    // it. It makes segments + 2 points: the inner ones and the two ends.
    YElectricBeam* Make(int32_t segments, float length = 1.0f, float width = 3.0f)
    {
        auto* b = new YElectricBeam(&host);
        node->SetVisual(b);
        b->a.length = length;
        b->a.width = width;
        b->a.segments = segments;
        b->Build();
        b->Init(node);
        return b;
    }
    YSceneNode* node = Node();
};

}  // namespace

TEST_F(BoltTest, ZeroSegmentsIsAFourVertexStripOfAQuarterWidth)
{
    YElectricBeam* b = Make(0, 2.0f, 4.0f);
    ASSERT_EQ(b->points.size(), 2u);
    EXPECT_FLOAT_EQ(b->points[1].base[2], 2.0f);
    Place(node, 0, 0, 0);
    view.position[0] = 10;  // looking across the bolt
    b->Draw(&view, node);
    ASSERT_EQ(ItemCount(), 1);
    EXPECT_EQ(rend.DrawItems()[0].range.vertexCount, 4);
    // Half width 4 × 0.25 on each side of the end points, across y.
    EXPECT_NEAR(std::fabs(b->positions[1] - b->positions[4]), 2.0f, 0.01f);
}

TEST_F(BoltTest, StepsKeepEveryPointInsideTheTubeAroundTheSpline)
{
    YElectricBeam* b = Make(10, 1.0f, 3.0f);
    ASSERT_EQ(b->points.size(), 12u);
    // Two indices for each of the 12 points, one per side of the strip.
    ASSERT_EQ(b->indices.size(), 24u);
    for (int i = 1; i <= 300; ++i) {
        host.gameTime = i * 0.01f;
        b->Update(&view, node);
        // Twelve points leave eleven gaps, so point k belongs at k / 11 along the spline.
        const float step = 1.0f / 11.0f;
        // The inner points alone are held to the tube; the tip is checked separately after the
        // loop.
        for (int k = 1; k <= 10; ++k) {
            const YElectricBeam::Point& p = b->points[static_cast<size_t>(k)];
            float target[3];
            b->SplinePoint(k * step, target);
            // Half of the width 3 is the room sideways. Along z a point may stray a quarter of a
            // gap, so neighbours cannot swap places. The 1e-4 allows for float rounding.
            EXPECT_LE(std::fabs(p.base[0] - target[0]), 1.5f + 1e-4f);
            EXPECT_LE(std::fabs(p.base[1] - target[1]), 1.5f + 1e-4f);
            EXPECT_LE(std::fabs(p.base[2] - target[2]), step * 0.25f + 1e-4f);
            for (float v : p.velocity)
                EXPECT_LE(std::fabs(v), 1.0f);
        }
    }
    EXPECT_FLOAT_EQ(b->points.back().base[2], 1.0f);
    // A longer bolt: the tip and the spline's end follow the length.
    b->a.length = 3.0f;
    // The clock has to advance, since an update at an unchanged time moves no point.
    host.gameTime += 0.01f;
    b->Update(&view, node);
    EXPECT_FLOAT_EQ(b->points.back().base[2], 3.0f);
    EXPECT_FLOAT_EQ(b->control[3][2], 3.0f);
}

TEST_F(BoltTest, NoMotionWithoutGameTime)
{
    YElectricBeam* b = Make(4);
    host.gameTime = 1.0f;
    // This first update takes in the jump of the clock to 1.0, so the next one at the same time
    // has no time to pass.
    b->Update(&view, node);
    std::vector<float> before;
    for (const auto& p : b->points)
        before.insert(before.end(), p.base, p.base + 3);
    b->Update(&view, node);  // dt = 0
    // A step this short is dropped too, which is why the comparison below can be exact.
    b->Step(0.00001f);
    size_t i = 0;
    for (const auto& p : b->points)
        for (float v : p.base)
            EXPECT_EQ(v, before[i++]);
}

TEST_F(BoltTest, TheSeedComesFromTheCalendar)
{
    host.calendar = 1700000000;
    YElectricBeam* b = Make(4);
    std::vector<float> first;
    for (const auto& p : b->points)
        first.push_back(p.base[2]);
    // Building again under the same calendar value must repeat the layout exactly.
    b->Build();
    for (size_t k = 0; k < first.size(); ++k)
        EXPECT_EQ(b->points[k].base[2], first[k]);
    host.calendar = 1700000999;
    b->Build();
    bool differs = false;
    // The end points are left out because the tip sits at the bolt's length whatever the seed.
    for (size_t k = 1; k + 1 < first.size(); ++k)
        differs = differs || b->points[k].base[2] != first[k];
    EXPECT_TRUE(differs);
}

TEST_F(BoltTest, SegmentCountsFromFilesAreChecked)
{
    const struct {
        int32_t segments;
        bool loads;
    } cases[] = {{0, true}, {1000, true}, {1001, false}, {-1, false}};
    for (const auto& c : cases) {
        YElectricBeam::BlockA a;
        a.length = 2.0f;
        a.width = 0.5f;
        a.segments = c.segments;
        const std::vector<uint8_t> chunk = BuildElectricBeamChunk(a, nullptr);
        ASSERT_EQ(chunk.size(), 128u);
        YSceneNode* root = Read(OneNode(kClassElectricBeam, chunk));
        // 0 and 1000 are the outermost counts that load; one step beyond either makes the whole
        // read return null.
        EXPECT_EQ(root != nullptr, c.loads) << c.segments;
        if (root) {
            auto* b = static_cast<YElectricBeam*>(root->visual);
            EXPECT_EQ(b->points.size(), static_cast<size_t>(c.segments + 2));
            EXPECT_FLOAT_EQ(b->box.max[2], 2.0f);
            // The box reaches the full width to the side, 0.5 here, and not half of it.
            EXPECT_FLOAT_EQ(b->box.min[0], -0.5f);
        }
    }
}

TEST_F(BoltTest, EmptyTextureNameBecomesTheBoltTexture)
{
    YElectricBeam* b = Make(2);
    // Make never sets a texture name, so this one is filled in during Build or Init.
    EXPECT_STREQ(b->material.textureName, "ebeam#30");
    EXPECT_EQ(b->material.kind, 10);
}
