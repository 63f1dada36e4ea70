// Sprite drawing in each mode.

#include <gtest/gtest.h>

#include "tests/render/RecordingRend.h"

namespace {

struct SpriteFixture {
    TestHost host;
    RecordingRend rend{&host};
    int material = 0;

    SpriteFixture()
    {
        YMaterialDesc d;
        d.Init();
        d.texture = 6;  // frames are 600 + n
        material = rend.FindOrAddMaterial(d);
        rend.ClearQueues();
        // The setup itself makes calls; dropping them lets a test read an empty list as nothing
        // drawn or changed.
        rend.Forget();
    }
    void Queue(int mode, const float color[4], float size, const float p[3], const float q[3])
    {
        rend.QueueSprite(material, color, mode, size, p, q, 0, 0, 0);
    }
};

void ExpectXyz(const YRendVertex& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

}  // namespace

TEST(YRendSpritesTest, NothingQueuedChangesNothing)
{
    SpriteFixture f;
    f.rend.DrawSprites();
    EXPECT_TRUE(f.rend.calls.empty());
    EXPECT_EQ(f.host.pumpNetworkCalls, 0);
}

TEST(YRendSpritesTest, SquaresInBatchesOfTenNewestFirst)
{
    SpriteFixture f;
    const float color[4] = {1, 0, 0, 1}, q[3] = {};
    for (int i = 0; i < 25; ++i) {
        const float p[3] = {float(i), 0, 50};
        f.Queue(0, color, 2.0f, p, q);
    }
    f.rend.DrawSprites();
    EXPECT_EQ(f.host.pumpNetworkCalls, 1);
    ASSERT_EQ(f.rend.prims.size(), 3u);
    // 25 sprites make batches of 10, 10 and 5, at four vertices each. Each batch announces 40,
    // even the last one with its 20 vertices.
    EXPECT_EQ(f.rend.prims[0].vertices.size(), 40u);
    EXPECT_EQ(f.rend.prims[1].vertices.size(), 40u);
    EXPECT_EQ(f.rend.prims[2].vertices.size(), 20u);
    for (const RecPrimitive& p : f.rend.prims) {
        EXPECT_EQ(p.announced, 40);
        EXPECT_EQ(p.texture, 600);
    }
    // The newest sprite comes first: its square around (24, 0) at depth 50.
    const RecPrimitive& first = f.rend.prims[0];
    // The size is half the side of the square: 2 around x = 24 spans 22 to 26.
    ExpectXyz(first.vertices[0], 26, 2, 50);
    ExpectXyz(first.vertices[1], 22, 2, 50);
    ExpectXyz(first.vertices[2], 22, -2, 50);
    ExpectXyz(first.vertices[3], 26, -2, 50);
    EXPECT_EQ(first.vertices[1].u, 1.0f);
    EXPECT_EQ(first.vertices[1].v, 0.0f);
    EXPECT_EQ(first.vertices[0].color, 0xFFFF0000u);
    // The third batch holds sprites 4 down to 0, so sprite 0 starts at vertex 4 * 4 = 16.
    ExpectXyz(f.rend.prims[2].vertices[16], 2, 2, 50);  // the oldest last
    // Mode 0's states.
    EXPECT_EQ(f.rend.BlendMode(), 2);
    EXPECT_FLOAT_EQ(f.rend.AlphaRef(), 1.0f / 255.0f);
    EXPECT_EQ(f.rend.RenderState(kStateFog), 0);
    EXPECT_EQ(f.rend.RenderState(kStateDepthWrite), 0);
    EXPECT_EQ(f.rend.RenderState(kStateDepthTest), 1);
    EXPECT_EQ(f.rend.RenderState(kStateBlend), 1);
    EXPECT_EQ(f.rend.RenderState(kStateAlphaTest), 1);
    EXPECT_EQ(f.rend.LoadedMatrix(), 0);
}

TEST(YRendSpritesTest, ModesDrawInTheirOrderAndSortedModesAreLeft)
{
    SpriteFixture f;
    const float color[4] = {1, 1, 1, 1}, p[3] = {0, 0, 10}, q[3] = {0, 1, 10};
    // Modes 3, 5, 6 and 8 belong to the buckets and are passed over by DrawSprites(), so eight
    // sprites give four primitives.
    for (int mode : {0, 3, 1, 2, 4, 5, 6, 8})
        f.Queue(mode, color, 1.0f, p, q);
    f.rend.DrawSprites();
    ASSERT_EQ(f.rend.prims.size(), 4u);  // modes 4, 2, 0, 1
    std::vector<std::string> blends;
    for (const RecCall& c : f.rend.Calls("SetBlend"))
        blends.push_back(RecordingRend::Num(c.args[0]));
    // Three changes for four modes: modes 2 and 0 both use blend 2, and setting the same value
    // again is not passed on.
    EXPECT_EQ(blends, (std::vector<std::string>{"3", "2", "3"}));
    const auto refs = f.rend.Calls("SetAlphaTest");
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_FLOAT_EQ(float(refs[1].args[0]), 0.03f);
    // The P end of the mode-4 beam is opaque white; the mode-2 square comes next.
    EXPECT_EQ(f.rend.prims[0].vertices[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(f.rend.prims[0].vertices[2].color, 0x00FFFFFFu);
}

TEST(YRendSpritesTest, BeamsReachBeyondBothEndsAndFadeOut)
{
    SpriteFixture f;
    const float color[4] = {0, 0, 1, 1};
    const float p[3] = {10, 0, 5}, q[3] = {6, 0, 7};
    f.Queue(1, color, 0.5f, p, q);
    f.Queue(4, color, 0.5f, p, q);
    f.rend.DrawSprites();
    ASSERT_EQ(f.rend.prims.size(), 2u);
    // Mode 4 first: d = (1, 0) after normalising, n = (0, -1), width 2 s.
    const RecPrimitive& m4 = f.rend.prims[0];
    // At the P end x is 10 + 1 * 0.5 = 10.5, at the Q end 6 - 0.5 = 5.5, and the sides lie 0.5 to
    // either side. Depth takes no part in the direction and stays 5 and 7.
    ExpectXyz(m4.vertices[0], 10.5f, -0.5f, 5);
    ExpectXyz(m4.vertices[1], 10.5f, 0.5f, 5);
    ExpectXyz(m4.vertices[2], 5.5f, 0.5f, 7);
    ExpectXyz(m4.vertices[3], 5.5f, -0.5f, 7);
    EXPECT_EQ(m4.vertices[1].color, 0xFFFFFFFFu);
    EXPECT_EQ(m4.vertices[2].color, 0x000000FFu);
    // Mode 1: d = (4, 0) unscaled.
    const RecPrimitive& m1 = f.rend.prims[1];
    // The direction keeps its length of 4, so the overhang and the half width are both 4 * 0.5 =
    // 2, and x goes from 12 to 4. A mode 1 beam thus gets wider as it gets longer.
    ExpectXyz(m1.vertices[0], 12, -2, 5);
    ExpectXyz(m1.vertices[1], 12, 2, 5);
    ExpectXyz(m1.vertices[2], 4, 2, 7);
    ExpectXyz(m1.vertices[3], 4, -2, 7);
    EXPECT_EQ(m1.vertices[0].color, 0xFF0000FFu);
    EXPECT_EQ(m1.vertices[3].color, 0x000000FFu);
    for (int s = 0; s < 2; ++s)
        EXPECT_EQ(f.rend.Sprites()[s].color[3], 0.0f);  // the records keep alpha 0

    // P = Q collapses to a point.
    SpriteFixture g;
    // With both ends equal the direction is (0, 0), so the offsets vanish and the four corners
    // fall on P.
    g.Queue(1, color, 3.0f, p, p);
    g.rend.DrawSprites();
    for (const YRendVertex& v : g.rend.prims[0].vertices)
        ExpectXyz(v, 10, 0, 5);
}

TEST(YRendSpritesTest, LitSquaresTakeTheCornerLight)
{
    SpriteFixture f;
    f.host.env.lightDir[0] = 1.0f;
    f.host.env.lightDir[2] = 0.0f;
    f.host.env.lightColor[0] = f.host.env.lightColor[1] = f.host.env.lightColor[2] = 1.0f;
    YRendView view;
    view.camera.SetIdentity();
    // The corner lights have to be worked out before drawing, since mode 2 multiplies the sprite
    // colour by them: 0.9 * 255 = 229.5 rounds to 230, which is 0xE6.
    f.rend.LightVertexColors(&view);  // corners 0.9, 0, 0, 0.9
    const float color[4] = {1, 1, 1, 0.5f}, p[3] = {0, 0, 1}, q[3] = {};
    f.Queue(2, color, 1.0f, p, q);
    // Fog is turned on so that a change would be seen; mode 0 would have switched it off.
    f.rend.SetRenderState(kStateFog, 1);
    f.rend.DrawSprites();
    const RecPrimitive& prim = f.rend.prims[0];
    EXPECT_EQ(prim.vertices[0].color, 0x80E6E6E6u);
    EXPECT_EQ(prim.vertices[1].color, 0x80000000u);
    EXPECT_EQ(prim.vertices[3].color, 0x80E6E6E6u);
    EXPECT_EQ(f.rend.RenderState(kStateFog), 1);  // mode 2 leaves the fog as it is
}

TEST(YRendSpritesTest, RotatedSpritesCrossFadeTwoFrames)
{
    SpriteFixture f;
    f.host.frameAtFraction = 0.5f;
    const float color[4] = {0.0f, 0, 0, 0.25f};  // angle 0, animation position 0.25
    const float p[3] = {3, 4, 9}, q[3] = {};
    f.Queue(7, color, 2.0f, p, q);
    f.rend.DrawSprites();
    // The position is counted from the end: the host is asked for 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(f.host.lastFrameAtT, 0.75f);
    ASSERT_EQ(f.rend.prims.size(), 2u);
    EXPECT_EQ(f.rend.prims[0].texture, 71);
    EXPECT_EQ(f.rend.prims[1].texture, 72);
    // The weight goes into all four channels alike: 0.25 * 255 = 63.75 rounds to 64, which is
    // 0x40.
    EXPECT_EQ(f.rend.prims[0].vertices[0].color, 0x40404040u);  // 0.25
    EXPECT_EQ(f.rend.prims[1].vertices[0].color, 0x80808080u);  // 0.5
    EXPECT_EQ(f.rend.prims[0].announced, 4);
    // At angle 0 the corners are P plus or minus 2, but unlike the squares of mode 0 they start on
    // the left side.
    ExpectXyz(f.rend.prims[0].vertices[0], 1, 6, 9);
    ExpectXyz(f.rend.prims[0].vertices[1], 5, 6, 9);
    ExpectXyz(f.rend.prims[0].vertices[2], 5, 2, 9);
    ExpectXyz(f.rend.prims[0].vertices[3], 1, 2, 9);
    EXPECT_EQ(f.rend.BlendMode(), 7);
}
