/*
 * Draws flares, glows, a flash and a streak through a fake host and looks at what they leave in
 * the view and the renderer. Most tests place a node on the -z axis in front of the camera, call
 * Draw and read the view's glow list or its flare head. The distance fade and the cone's angle
 * factor are also called directly, with values chosen to hit their limits. The view keeps its
 * glows from one Draw to the next, so a test either resets glowCount or checks that it has not
 * grown.
 */
#include "fx/YGlowEffects.h"

#include <algorithm>
#include <cmath>

#include "fx/YFlashEffect.h"
#include "scene/YNodeAttachment.h"
#include "tests/fx/BeamTestKit.h"
#include "tools/mkdata/objects/DemoBeams.h"

namespace {

struct GlowTest : BeamTest {
    YSceneNode* node = Node();
};

/// Sets the fields every glow shares, clones it and checks the copy.
template <class T>
T* CloneFilled(T& g)
{
    const float c[3] = {0.1f, 0.2f, 0.3f};
    std::copy(c, c + 3, g.color);
    g.size = 4.0f;
    g.intensity = 0.5f;
    // Two bits far apart, so a copy that kept just part of the word would show.
    g.flags = 0x401;
    g.flicker.gain = 0.25f;
    for (int a = 0; a < 3; ++a) {
        // Every axis gets its own bounds, -1 to 2, -2 to 3 and -3 to 4, so mixed-up axes would be
        // noticed.
        g.box.min[a] = -1.0f - a;
        g.box.max[a] = 2.0f + a;
    }
    // The copy belongs to the caller, who has to delete it.
    auto* e = static_cast<T*>(g.Clone());
    EXPECT_EQ(e->ClassId(), g.ClassId());
    EXPECT_EQ(e->owner, g.owner);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(e->color[a], c[a]);
        EXPECT_EQ(e->box.min[a], g.box.min[a]);
        EXPECT_EQ(e->box.max[a], g.box.max[a]);
    }
    EXPECT_EQ(e->size, 4.0f);
    EXPECT_EQ(e->intensity, 0.5f);
    EXPECT_EQ(e->flags, 0x401u);
    EXPECT_EQ(e->flicker.gain, 0.25f);
    return e;
}

}  // namespace

TEST_F(GlowTest, DistanceFadeBetweenItsTwoDistances)
{
    // View distance 900: start 90, end 450.
    node->opacity = 0.5f;
    const struct {
        float depth;
        // The expected value includes the node's opacity of 0.5. At depth 270 the fade is (450 -
        // 270) / (450 - 90) = 0.5, which gives 0.25.
        float fade;
    } cases[] = {{10, 0.5f}, {90, 0.5f}, {270, 0.25f}, {455, 0.0f}, {2000, 0.0f}};
    for (const auto& c : cases) {
        // The camera looks along -z, so a depth in front of it is a negative z.
        const float v[3] = {0, 0, -c.depth};
        EXPECT_NEAR(DistanceFade(&host, v, *node), c.fade, 2e-3f) << c.depth;
    }
    // The depth term only when ALPHA_DISTANCE is not 1.
    host.alphaDistance = 0.05f;  // from 45 on: (900 - depth) / (900 - 45)
    // Depth 60 lies before the fade start of 90, so the distance fade is still 1 and the new term
    // alone lowers the result, to about 0.491.
    const float v[3] = {0, 0, -60};
    EXPECT_NEAR(DistanceFade(&host, v, *node), 0.5f * 840.0f / 855.0f, 2e-3f);
}

TEST_F(GlowTest, ClonesKeepTheirFields)
{
    YFlareLight flare(&host);
    delete CloneFilled(flare);
    YGlowPoint point(&host);
    delete CloneFilled(point);
    YDirectionalGlow cone(&host);
    cone.innerAngle = 0.2f;
    cone.outerAngle = 0.8f;
    cone.fadeRate = 1.5f;
    cone.reserved = 7;
    YDirectionalGlow* c = CloneFilled(cone);
    EXPECT_EQ(c->innerAngle, 0.2f);
    EXPECT_EQ(c->outerAngle, 0.8f);
    EXPECT_EQ(c->fadeRate, 1.5f);
    EXPECT_EQ(c->reserved, 7u);
    delete c;
}

TEST_F(GlowTest, DirectionalGlowClampsItsCosine)
{
    YDirectionalGlow g(&host);
    g.innerAngle = 0.2f;
    g.outerAngle = 0.8f;
    g.fadeRate = 1.0f;
    bool visible = false;
    // The approximate lengths can give 1.0006: no NaN, full strength.
    EXPECT_FLOAT_EQ(g.AngleFactor(1.0006f, visible), 1.0f);
    EXPECT_TRUE(visible);
    // Clamped to -1 this is the direction straight away from the axis, far outside the outer
    // angle.
    EXPECT_FALSE(std::isnan(g.AngleFactor(-1.0006f, visible)));
    EXPECT_FALSE(visible);
    // Exactly at the outer angle: 1 - (outer - inner) × rate.
    EXPECT_NEAR(g.AngleFactor(std::cos(0.8f), visible), 0.4f, 1e-3f);
    // The outer angle itself still belongs to the cone. With a rate of 1 the strength there is
    // 0.4, so the glow stops at the edge instead of fading to nothing.
    EXPECT_TRUE(visible);
}

TEST_F(GlowTest, DirectionalGlowShowsOnlyInsideItsCone)
{
    const float white[3] = {1, 1, 1};
    YSceneNode* root =
        Read(OneNode(kClassDirectionalGlow, BuildDirectionalGlowChunk(0x400, white, 2, 1, 0.3f, 0.6f, 1)));
    ASSERT_NE(root, nullptr);
    auto* g = static_cast<YDirectionalGlow*>(root->visual);
    EXPECT_FLOAT_EQ(g->box.max[0], 2.0f);
    // In front of the camera, its axis toward the camera (+z): seen head on.
    Place(root, 0, 0, -20);
    g->Draw(&view, root);
    ASSERT_EQ(view.glowCount, 1);
    EXPECT_EQ(view.glows[0].pass, 1);
    EXPECT_NEAR(view.glows[0].size, 2.0f, 1e-3f);
    // Turned away (axis along +x): nothing.
    const float rows[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    // Replaces the three axis rows and leaves the position alone. The last row is the local z
    // axis, the one the cone opens along, and it now points along +x.
    std::copy(rows, rows + 9, root->world.m);
    g->Draw(&view, root);
    EXPECT_EQ(view.glowCount, 1);
    // Without LIGHT_BEAMS nothing either.
    root->world.SetIdentity();
    // SetIdentity also cleared the position, so the node is moved back. It faces the camera again,
    // which leaves the host's switch as the one thing that can hide the glow.
    root->world.m[11] = -20;
    host.lightBeams = false;
    g->Draw(&view, root);
    EXPECT_EQ(view.glowCount, 1);
}

TEST_F(GlowTest, GlowPointFadesWithDistanceAndFlicker)
{
    const float red[3] = {1, 0, 0};
    YSceneNode* root = Read(OneNode(kClassGlowPoint, BuildGlowPointChunk(0, red, 1.5f, 0.8f)));
    ASSERT_NE(root, nullptr);
    auto* g = static_cast<YGlowPoint*>(root->visual);
    Place(root, 0, 0, -270);  // half way between the fade distances
    // Stands in for the flicker: the alpha below is distance fade 0.5 × intensity 0.8 × this level
    // 0.5 = 0.2.
    g->GetColorAttachment(root)->color.level = 0.5f;
    g->Draw(&view, root);
    ASSERT_EQ(view.glowCount, 1);
    EXPECT_NEAR(view.glows[0].alpha, 0.5f * 0.8f * 0.5f, 2e-3f);
    EXPECT_FLOAT_EQ(view.glows[0].size, 1.5f);
}

TEST_F(GlowTest, FlareLightCloserThanThirtyUnitsPassesTAboveOne)
{
    const float c[3] = {1, 1, 1};
    YSceneNode* root = Read(OneNode(kClassFlareLight, BuildFlareLightChunk(c, 2.0f, 1.0f, 0x100 | 3)));
    ASSERT_NE(root, nullptr);
    auto* f = static_cast<YFlareLight*>(root->visual);
    Place(root, 0, 0, -15);  // t = (150 - 15) / 120 = 1.125
    f->Draw(&view, root);
    ASSERT_NE(view.flareHead, nullptr);
    // The 3 in the chunk's flags comes back as the kind of the flare.
    EXPECT_EQ(view.flareHead->kind, 3);
    EXPECT_FLOAT_EQ(view.flareHead->intensity, 1.125f);
    // Unlike a clamped factor, t goes into the scale at its full 1.125: (2.25 + 1) × 2 = 6.5.
    EXPECT_NEAR(view.flareHead->scale, (2 * 1.125f + 1) * 2.0f, 1e-4f);
    EXPECT_EQ(view.glowCount, 0);  // t >= 1: no glow
    // Far away only the glow.
    Place(root, 0, 0, -200);
    // Reset by hand, because Draw adds to the count. At depth 200 t is (150 - 200) / 120, below
    // zero.
    view.glowCount = 0;
    f->Draw(&view, root);
    EXPECT_EQ(view.glowCount, 1);
    // Switched off.
    f->flags |= YFlareLight::kFlagOff;
    view.glowCount = 0;
    EXPECT_EQ(f->Draw(&view, root), 0);
    EXPECT_EQ(view.glowCount, 0);
}

TEST_F(GlowTest, FlashStaysFullWhileTimeStandsStillThenEnds)
{
    YFlashEffect flash(&host);
    flash.Init(node);
    EXPECT_NE(flash.flareId, 0u);
    Place(node, 0, 0, -15);
    // Set before Trigger, which takes the current game time as the start of the flash.
    host.gameTime = 3.0f;
    flash.Trigger();
    flash.Draw(&view, node);
    ASSERT_NE(view.flareHead, nullptr);
    // a = 0: intensity 3 × min(1, 1.1) × 0.7 = 2.1, clamped by the view.
    EXPECT_FLOAT_EQ(view.flareHead->intensity, YView::kMaxFlareIntensity);
    EXPECT_FLOAT_EQ(view.flareHead->scale, 2.0f);
    flash.Draw(&view, node);
    // No game time has passed, so a second Draw does not use the flash up.
    EXPECT_EQ(flash.active, 1u);
    // a grows by 4 per second, so 0.3 s gives 1.2. The Draw that finds it past 1 clears active.
    host.gameTime = 3.3f;  // a = 1.2
    flash.Draw(&view, node);
    EXPECT_EQ(flash.active, 0u);
}

TEST_F(GlowTest, StreakQueuesOneModeFourSprite)
{
    YStreakEffect s(&host);
    s.InitTrail(node);
    EXPECT_STREQ(s.material.textureName, "spark");
    EXPECT_FLOAT_EQ(s.box.max[2], 0.25f);
    Place(node, 0, 0, -5);
    s.Draw(&view, node);
    ASSERT_EQ(rend.SpriteKeyCount(), 1);
    EXPECT_EQ(rend.SpriteKey(0).mode, 4);
    const YSpriteRecord& r = rend.Sprites()[rend.SpriteKey(0).first];
    // The streak runs 0.25 to each side of the node along its z axis: -5 + 0.25 and -5 - 0.25.
    EXPECT_FLOAT_EQ(r.p[2], -4.75f);
    EXPECT_FLOAT_EQ(r.q[2], -5.25f);
    EXPECT_FLOAT_EQ(r.size, 0.05f);
}
