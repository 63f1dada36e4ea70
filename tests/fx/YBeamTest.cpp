/*
 * Builds beam object files in memory, reads them through the scene loader and checks three things:
 * the shape worked out from the chunk, what Draw puts in the recording renderer and the view, and
 * the light child made at load. The drawing tests go through Make, which leaves a beam ten units
 * ahead of the camera. They then change one setting or position and call Draw. The light tests
 * read their own files and look only at the node tree.
 */
#include "fx/YBeam.h"

#include <cstring>

#include "fx/YElectricBeam.h"
#include "fx/YFxClasses.h"
#include "fx/YLight.h"
#include "scene/YNodeAttachment.h"
#include "tests/fx/BeamTestKit.h"
#include "tools/mkdata/objects/DemoBeams.h"

namespace {

const float kWhite[3] = {1.0f, 1.0f, 1.0f};

struct BeamDrawTest : BeamTest {
    YBeam* Make(uint32_t flags, float intensity = 0.6f)
    {
        YSceneNode* root =
            Read(OneNode(kClassBeam, BuildBeamChunk(DemoBeamParams(0.5f, 0.25f, 2.0f, 1.0f, 8.0f, kWhite, flags))));
        EXPECT_NE(root, nullptr);
        node = root;
        auto* b = static_cast<YBeam*>(root->visual);
        // The loaded intensity is overwritten before Init runs, so Init sees the value the test
        // asked for.
        b->params.intensity = intensity;
        b->Init(node);
        // The lamp 10 units in front of the camera, its axis along +y
        // (across the view).
        Place(node, 0, 0, -10);
        // Only the nine rotation values are replaced, so this must follow Place, which resets the
        // whole matrix. The third row sends the beam's local z, its length axis, to world +y.
        const float rows[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
        std::copy(rows, rows + 9, node->world.m);
        return b;
    }
    YSceneNode* node = nullptr;
};

}  // namespace

TEST_F(BeamDrawTest, BuildDerivesTheTrapezoidFromCornerOne)
{
    YBeam* b = Make(0);
    EXPECT_FLOAT_EQ(b->nearX, 0.5f);
    EXPECT_FLOAT_EQ(b->nearY, 0.25f);
    EXPECT_FLOAT_EQ(b->farX, 2.0f);
    EXPECT_FLOAT_EQ(b->length, 8.0f);
    // Where the diagonals cross: (0.5 + 0.25) / (0.5 + 0.25 + 2 + 1) of the length.
    EXPECT_FLOAT_EQ(b->centreDistance, 0.2f * 8.0f);
    // This is the rest of the same ratio: 1 - 0.75 / 3.75 = 0.8.
    EXPECT_FLOAT_EQ(b->uvs[0][1], 0.8f);
    // The box over the outline points spans both rectangles.
    EXPECT_FLOAT_EQ(b->box.min[2], 0.0f);
    EXPECT_FLOAT_EQ(b->box.max[2], 8.0f);
    EXPECT_FLOAT_EQ(b->box.max[0], 2.0f);
}

TEST_F(BeamDrawTest, DrawsTheTrapezoidAndTheGlow)
{
    YBeam* b = Make(YBeam::kFlagGlow);
    EXPECT_EQ(b->Draw(&view, node), 1);
    ASSERT_EQ(ItemCount(), 1);
    EXPECT_EQ(rend.DrawItems()[0].range.vertexCount, 5);
    EXPECT_EQ(view.glowCount, 1);
    EXPECT_FLOAT_EQ(view.glows[0].size, b->params.glowSize * 0.15f);
    // The flicker level went into the texture attachment.
    EXPECT_NE(node->FindAttachment(kAttachTexture), nullptr);
}

TEST_F(BeamDrawTest, LightBeamsOffDrawsNothingNotEvenTheGlow)
{
    YBeam* b = Make(YBeam::kFlagGlow);
    // The switch goes off only after Make. With it off at load the reader would not create a beam,
    // and the cast in Make would be wrong.
    host.lightBeams = false;
    EXPECT_EQ(b->Draw(&view, node), 0);
    EXPECT_EQ(ItemCount(), 0);
    EXPECT_EQ(view.glowCount, 0);
}

TEST_F(BeamDrawTest, AlphaOfExactlyOneStepDrawsOnlyTheGlow)
{
    // One step of an 8-bit alpha is the boundary: the trapezoid is already left out, while the
    // glow is still queued.
    YBeam* b = Make(YBeam::kFlagGlow, 1.0f / 255.0f);
    b->Draw(&view, node);
    EXPECT_EQ(ItemCount(), 0);
    EXPECT_EQ(view.glowCount, 1);
}

TEST_F(BeamDrawTest, BeyondTheLightDistanceNothingShows)
{
    YBeam* b = Make(YBeam::kFlagGlow);
    // The limit scales with the intensity: 900 × 0.6 = 540, where 0.6 is Make's default, so the
    // two must change together. Draw still returns 1 here, so its result does not tell whether
    // anything was queued.
    Place(node, 0, 0, -900.0f * 0.6f);
    EXPECT_EQ(b->Draw(&view, node), 1);
    EXPECT_EQ(ItemCount(), 0);
    EXPECT_EQ(view.glowCount, 0);
}

TEST_F(BeamDrawTest, LightBeamsOffSkipsTheChunkAtLoad)
{
    host.lightBeams = false;
    YSceneNode* root = Read(OneNode(kClassBeam, BuildBeamChunk(DemoBeamParams(1, 1, 2, 2, 4, kWhite, 0))));
    ASSERT_NE(root, nullptr);
    // The node keeps a visual, just not one of the beam class.
    EXPECT_FALSE(root->visual->IsA(kClassBeam));
}

TEST_F(BeamDrawTest, ALightBeamGetsALightChildDerivedFromItsCorners)
{
    YSceneNode* root = Read(
        OneNode(kClassBeam, BuildBeamChunk(DemoBeamParams(0.5f, 0.25f, 2.0f, 1.0f, 8.0f, kWhite, YBeam::kFlagLight))));
    ASSERT_NE(root, nullptr);
    YSceneNode* light = root->FindByName("fx_light");
    ASSERT_NE(light, nullptr);
    ASSERT_TRUE(light->visual->IsA(kClassLight));
    const YLightParams& p = static_cast<YLight*>(light->visual)->params;
    EXPECT_EQ(p.flags, 12u);
    // Both distances follow from the beam's length of 8: the start is 2 × 8 and the range 4 × 8.
    EXPECT_FLOAT_EQ(p.start, 16.0f);
    EXPECT_FLOAT_EQ(p.range, 32.0f);
    EXPECT_FLOAT_EQ(p.angleA[0], 0.5f);         // (P1.x - P0.x) / 2
    EXPECT_FLOAT_EQ(p.angleA[1], 2.0f - 0.5f);  // (Q1.x - Q0.x) / 2 - word 4
    EXPECT_FLOAT_EQ(p.angleB[0], 0.25f);
    EXPECT_FLOAT_EQ(p.angleB[1], 1.0f - 0.25f);
    EXPECT_FLOAT_EQ(p.intensity, 0.6f);
    EXPECT_FLOAT_EQ(light->visual->box.min[0], -2.0f);
    EXPECT_FLOAT_EQ(light->visual->box.max[2], 8.0f);
    // A beam without the option has no light.
    YSceneNode* plain =
        Read(OneNode(kClassBeam, BuildBeamChunk(DemoBeamParams(1, 1, 2, 2, 4, kWhite, YBeam::kFlagGlow))));
    ASSERT_NE(plain, nullptr);
    // The glow flag alone must not create a child.
    EXPECT_EQ(plain->firstChild, nullptr);
}

TEST_F(BeamDrawTest, AnElectricBeamWithBitThreeHandsItsBlockToTheLight)
{
    YElectricBeam::BlockA a;
    a.length = 1.0f;
    a.width = 1.0f;
    a.segments = 4;
    uint32_t words[17] = {};
    const float range = 7.0f;
    words[0] = 8;  // a point light with the option bit
    // The block is an array of integer words, so the float's bits are copied in rather than
    // converted to the integer 7.
    std::memcpy(&words[2], &range, 4);
    YSceneNode* root = Read(OneNode(kClassElectricBeam, BuildElectricBeamChunk(a, words)));
    ASSERT_NE(root, nullptr);
    YSceneNode* light = root->FindByName("fx_light");
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(static_cast<YLight*>(light->visual)->params.range, 7.0f);
    // The range stays in the block; clearing the option bit alone must be enough to drop the
    // light.
    words[0] = 0;
    YSceneNode* without = Read(OneNode(kClassElectricBeam, BuildElectricBeamChunk(a, words)));
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->FindByName("fx_light"), nullptr);
}
