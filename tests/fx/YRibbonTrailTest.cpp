#include "fx/YRibbonTrail.h"

#include <cmath>

#include "scene/YNodeAttachment.h"
#include "tests/fx/BeamTestKit.h"
#include "tools/mkdata/objects/DemoBeams.h"

namespace {

struct RibbonTest : BeamTest {
    RibbonTest()
    {
        trail->InitParams();
        node->SetVisual(trail);
        trail->Init(node);
    }
    void StepTo(float t, float x)
    {
        host.gameTime = t;
        Place(node, x, 0, 0);
        trail->Update(&view, node);
    }
    YSceneNode* node = Node();
    YRibbonTrail* trail = new YRibbonTrail(&host);
};

}  // namespace

TEST_F(RibbonTest, SamplesAtMostMaximumPointsPerLifetimeAndForgetsOldOnes)
{
    // 20 points over a lifetime of 1 s: a new point once the newest is
    // older than 0.05 s; the newest always follows the node.
    for (int i = 0; i <= 100; ++i)
        StepTo(i * 0.01f, i * 0.1f);
    EXPECT_LE(trail->pointCount, 20);
    EXPECT_GE(trail->pointCount, 16);
    EXPECT_FLOAT_EQ(trail->points[0].pos[0], 10.0f);
    // Every kept point is younger than the lifetime.
    for (int i = 0; i < trail->pointCount; ++i)
        EXPECT_LT(host.gameTime - trail->points[static_cast<size_t>(i)].time, 1.0f) << i;
    // Standing still past the lifetime leaves the two newest.
    StepTo(2.5f, 10.0f);
    EXPECT_LE(trail->pointCount, 2);
}

TEST_F(RibbonTest, TimesAheadOfAResetClockArePulledBack)
{
    for (int i = 0; i < 10; ++i)
        StepTo(5.0f + i * 0.1f, static_cast<float>(i));
    ASSERT_GT(trail->pointCount, 1);
    StepTo(0.5f, 20.0f);
    // The oldest and the newest are pulled back at once: no negative ages.
    ASSERT_GT(trail->pointCount, 1);
    EXPECT_LE(trail->points[static_cast<size_t>(trail->pointCount - 1)].time, 0.5f);
    EXPECT_LE(trail->points[0].time, 0.5f);
}

TEST_F(RibbonTest, FrozenAtALowEmitFactor)
{
    StepTo(0.0f, 0);
    StepTo(0.1f, 1);
    const int before = trail->pointCount;
    trail->emitFactor = 0.003f;
    StepTo(3.0f, 5);
    EXPECT_EQ(trail->pointCount, before);
    EXPECT_FLOAT_EQ(trail->points[0].pos[0], 1.0f);
}

TEST_F(RibbonTest, OnePointDrawsNothingButMakesTheColourAttachment)
{
    StepTo(0.0f, 0);
    ASSERT_EQ(trail->pointCount, 1);
    EXPECT_EQ(trail->Draw(&view, node), 1);
    auto* a = static_cast<YMeshInstanceAttachment*>(node->FindAttachment(kAttachMeshInstance));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->vertexCount, 40u);
    EXPECT_EQ(a->colors.size(), 40u * 4);
    EXPECT_EQ(ItemCount(), 0);
}

TEST_F(RibbonTest, WidthsAndColoursRunFromHeadToTail)
{
    trail->params.headWidth = 0.5f;
    trail->params.tailWidth = 1.0f;
    const float head[4] = {1, 0, 0, 1}, tail[4] = {0, 0, 1, 1};
    std::copy(head, head + 4, trail->params.headColor);
    std::copy(tail, tail + 4, trail->params.tailColor);
    // A straight trail along x, seen from far up the y axis: widths along z.
    view.position[0] = 0;
    view.position[1] = 100;
    view.position[2] = 0;
    for (int i = 0; i < 4; ++i)
        StepTo(i * 0.06f, static_cast<float>(i));
    ASSERT_EQ(trail->pointCount, 4);
    trail->Draw(&view, node);
    ASSERT_EQ(ItemCount(), 1);
    const YDrawItem& item = rend.DrawItems()[0];
    EXPECT_EQ(item.range.vertexCount, 8);
    EXPECT_TRUE(item.flags & YSceneNode::kBlended);
    auto width = [&](int i) { return std::fabs(trail->positions[6 * i + 5] - trail->positions[6 * i + 2]) / 2; };
    EXPECT_NEAR(width(0), 0.5f, 1e-2f);  // newest: the head width
    EXPECT_NEAR(width(3), 1.0f, 1e-2f);  // oldest: the tail width
    EXPECT_GT(width(1), 0.5f);
    EXPECT_LT(width(2), 1.0f);
    // Byte colours, blue first: the head red, the tail blue.
    const auto* a = static_cast<YMeshInstanceAttachment*>(node->FindAttachment(kAttachMeshInstance));
    EXPECT_EQ(a->colors[2], 255);  // red of vertex 0
    EXPECT_EQ(a->colors[0], 0);
    EXPECT_EQ(a->colors[6 * 4 + 0], 255);  // blue of vertex 6
    EXPECT_EQ(a->colors[6 * 4 + 2], 0);
    // v runs from 1 at the head to 0 at the tail.
    EXPECT_FLOAT_EQ(trail->uvs[1], 1.0f);
    EXPECT_FLOAT_EQ(trail->uvs[4 * 3 + 1], 0.0f);
}

TEST_F(RibbonTest, CoincidentPointsDrawInTheTailColourAndWidth)
{
    trail->params.headColor[0] = 2.0f;  // bytes clamp at 255
    const float tail[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    std::copy(tail, tail + 4, trail->params.tailColor);
    view.position[1] = 50;
    for (int i = 0; i < 3; ++i)
        StepTo(i * 0.06f, 0.0f);
    ASSERT_EQ(trail->pointCount, 3);
    trail->Draw(&view, node);
    const auto* a = static_cast<YMeshInstanceAttachment*>(node->FindAttachment(kAttachMeshInstance));
    EXPECT_EQ(a->colors[2], 51);   // red 0.2
    EXPECT_EQ(a->colors[0], 153);  // blue 0.6
    // The side of coincident points is zero: the vertices sit on the point.
    EXPECT_FLOAT_EQ(trail->positions[0], 0.0f);
}

TEST_F(RibbonTest, HeadColourAboveOneClampsInBytesOnly)
{
    trail->params.headColor[0] = 2.0f;
    view.position[1] = 100;
    for (int i = 0; i < 2; ++i)
        StepTo(i * 0.06f, i * 5.0f);
    trail->Draw(&view, node);
    const auto* a = static_cast<YMeshInstanceAttachment*>(node->FindAttachment(kAttachMeshInstance));
    EXPECT_EQ(a->colors[2], 255);
    node->RemoveAttachments(kAttachMeshInstance, false);
    host.settings.floatColor = 1;
    trail->Draw(&view, node);
    const auto* f = static_cast<YMeshInstanceAttachment*>(node->FindAttachment(kAttachMeshInstance));
    ASSERT_EQ(f->floatColors.size(), 40u * 4);
    EXPECT_FLOAT_EQ(f->floatColors[0], 2.0f);
}

TEST_F(RibbonTest, ResetEmptiesTheTrail)
{
    StepTo(0.0f, 0);
    StepTo(0.1f, 1);
    trail->Reset();
    EXPECT_EQ(trail->pointCount, 0);
}

TEST(RibbonTrail, EmptyTextureNameBecomesRibbon)
{
    YPlainSceneHost host;
    YRibbonTrail t(&host);
    t.InitParams();
    t.params.texture[0] = '\0';
    t.Init(nullptr);
    EXPECT_STREQ(t.material.textureName, "ribbon");
    EXPECT_EQ(t.material.kind, 25);
}

struct RibbonFileTest : BeamTest {};

TEST_F(RibbonFileTest, MaximumPointCountsOutsideTwoToAThousandAreRefused)
{
    const struct {
        int32_t maxPoints;
        bool loads;
    } cases[] = {{1, false}, {2, true}, {1000, true}, {1001, false}, {-5, false}};
    for (const auto& c : cases) {
        YRibbonTrail::Params p;
        p.maxPoints = c.maxPoints;
        std::vector<uint8_t> chunk = BuildRibbonChunk(p);
        ASSERT_EQ(chunk.size(), 88u);
        // The count is word 12, little-endian.
        EXPECT_EQ(chunk[48], static_cast<uint8_t>(c.maxPoints & 0xFF));
        YSceneNode* root = Read(OneNode(kClassRibbonTrail, chunk));
        EXPECT_EQ(root != nullptr, c.loads) << c.maxPoints;
        if (root) {
            ASSERT_TRUE(root->visual->IsA(kClassStripEffect));
            auto* t = static_cast<YRibbonTrail*>(root->visual);
            EXPECT_EQ(t->indices.size(), static_cast<size_t>(2 * c.maxPoints + 2));
        }
    }
}

TEST_F(RibbonFileTest, AShortChunkFailsTheFile)
{
    std::vector<uint8_t> chunk = BuildRibbonChunk(YRibbonTrail::Params());
    chunk.resize(80);
    EXPECT_EQ(Read(OneNode(kClassRibbonTrail, chunk)), nullptr);
}

TEST_F(RibbonTest, AMaximumChangedInCodeRebuildsBeforeDrawing)
{
    for (int i = 0; i < 6; ++i)
        StepTo(i * 0.06f, static_cast<float>(i));
    ASSERT_EQ(trail->pointCount, 6);
    trail->params.maxPoints = 3;
    EXPECT_EQ(trail->Draw(&view, node), 1);
    EXPECT_EQ(trail->pointCount, 0);
    EXPECT_EQ(trail->points.size(), 3u);
    // A value out of range is held to 2..1000.
    trail->params.maxPoints = 5000;
    StepTo(1.0f, 0);
    EXPECT_EQ(trail->params.maxPoints, YRibbonTrail::kMaxPoints);
}
