/*
 * Builds data blocks for shock wave, radial strip and flag effects from parameter structs, wraps
 * each in a one-node scene and reads it back through the fixture. A good read gives a node whose
 * visual is cast to its effect type and checked, in places also drawn or cloned. A block with a
 * bad count or a missing byte must give a null root instead.
 */
#include "fx/YStripEffect.h"

#include "tests/fx/BeamTestKit.h"
#include "tools/mkdata/objects/DemoBeams.h"

namespace {

struct StripTest : BeamTest {};

}  // namespace

TEST_F(StripTest, TheShockWaveLoadsItsBlockAndBox)
{
    YShockWave::Params p;
    p.radius = 12.0f;
    p.height = 3.0f;
    p.segments = 8;
    const std::vector<uint8_t> chunk = BuildShockWaveChunk(p);
    ASSERT_EQ(chunk.size(), 72u);
    YSceneNode* root = Read(OneNode(kClassShockWave, chunk));
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(root->visual->IsA(kClassStripEffect));
    auto* s = static_cast<YShockWave*>(root->visual);
    // The box comes from the parameters: the radius of 12 reaches x = -12 and the height of 3 is
    // the upper z limit.
    EXPECT_FLOAT_EQ(s->box.min[0], -12.0f);
    EXPECT_FLOAT_EQ(s->box.max[2], 3.0f);
    EXPECT_EQ(s->indices.size(), 18u);  // 2s + 2
    // Each of the 8 segments takes 24 elements, 192 in all.
    EXPECT_EQ(s->segmentData.size(), 8u * 24);
    EXPECT_EQ(s->Draw(&view, root), 0);
    // A copy keeps the block and builds its own buffers.
    YObject* copy = s->Clone();
    auto* c = static_cast<YShockWave*>(copy);
    EXPECT_FLOAT_EQ(c->params.radius, 12.0f);
    EXPECT_EQ(c->indices.size(), 18u);
    delete copy;
}

TEST_F(StripTest, ShockWaveSegmentCountsAreChecked)
{
    // One negative and one oversized count; either must fail the whole read, so the root is null.
    for (int32_t segments : {-1, 1001}) {
        YShockWave::Params p;
        p.segments = segments;
        EXPECT_EQ(Read(OneNode(kClassShockWave, BuildShockWaveChunk(p))), nullptr) << segments;
    }
}

TEST_F(StripTest, AnEmptyNameGivesTheShockWaveItsOwnDefault)
{
    YShockWave s(&host);
    s.params.texture[0] = '\0';
    s.Init(nullptr);
    EXPECT_STREQ(s.material.textureName, "shock#30");
    EXPECT_EQ(s.material.kind, 10);
}

TEST_F(StripTest, RadialStripsAndFlagKeepTheirBlocks)
{
    YRadialStrips::Params r;
    r.strips = 5.0f;
    r.factor = 0.25f;
    YSceneNode* a = Read(OneNode(kClassRadialStrips, BuildRadialStripsChunk(r)));
    ASSERT_NE(a, nullptr);
    auto* rs = static_cast<YRadialStrips*>(a->visual);
    EXPECT_FLOAT_EQ(rs->params.strips, 5.0f);
    EXPECT_FLOAT_EQ(rs->params.factor, 0.25f);
    EXPECT_EQ(rs->Draw(&view, a), 0);

    YFlag::Params f;
    f.columns = 6;
    // A pattern that would show a changed or dropped byte, first after the read and then in the
    // clone.
    f.words[1] = 0xDEADBEEFu;
    YSceneNode* b = Read(OneNode(kClassFlag, BuildFlagChunk(f)));
    ASSERT_NE(b, nullptr);
    auto* flag = static_cast<YFlag*>(b->visual);
    EXPECT_EQ(flag->params.columns, 6);
    EXPECT_EQ(flag->params.words[1], 0xDEADBEEFu);
    EXPECT_EQ(flag->Draw(&view, b), 1);
    YObject* copy = flag->Clone();
    EXPECT_EQ(static_cast<YFlag*>(copy)->params.words[1], 0xDEADBEEFu);
    delete copy;
    // A short block fails the file.
    std::vector<uint8_t> shortChunk = BuildFlagChunk(f);
    // One byte less than the full block is enough to be refused.
    shortChunk.pop_back();
    EXPECT_EQ(Read(OneNode(kClassFlag, shortChunk)), nullptr);
}

TEST_F(StripTest, PerInstanceCopiesOfSharedStrips)
{
    YSceneNode* root = Read(OneNode(kClassShockWave, BuildShockWaveChunk(YShockWave::Params())));
    ASSERT_NE(root, nullptr);
    YSceneNode* copy = root->CloneTree();
    owned.push_back(copy);
    // CloneTree shares the visual between both trees; only MakeVisualsUnique gives the copied node
    // its own object of the same class.
    EXPECT_EQ(copy->visual, root->visual);
    copy->MakeVisualsUnique();
    EXPECT_NE(copy->visual, root->visual);
    EXPECT_TRUE(copy->visual->IsA(kClassShockWave));
}
