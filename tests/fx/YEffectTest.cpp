/*
 * Checks the flicker level an effect computes from the host's clock and the camera distance, the
 * colour attachment that carries it, and the small colour and box helpers. LevelAt goes the whole
 * way through Animate and the attachment, while the saw-tooth test calls FlickerLevel directly.
 */
#include "fx/YEffect.h"

#include "scene/YNodeAttachment.h"
#include "tests/scene/SceneTestKit.h"

namespace {

struct EffectTest : SceneTest {
    // Sets the clock first, because Animate takes the time from the host, then reads the level
    // from the attachment it returns.
    float LevelAt(YEffect& e, float clock, float distance)
    {
        host.clock = clock;
        const float camera[3] = {distance, 0, 0};
        return e.Animate(camera, node)->color.level;
    }
    YSceneNode* node = Node();
};

}  // namespace

TEST_F(EffectTest, ConstantKindIgnoresDistance)
{
    YEffect e(&host);
    e.flicker.kind = 0;
    e.flicker.gain = 0.7f;
    for (float d : {0.0f, 299.0f, 400.0f, 1000.0f})
        EXPECT_FLOAT_EQ(LevelAt(e, 0.3f, d), 0.7f) << d;
}

TEST_F(EffectTest, SquareWaveAndItsDistanceFade)
{
    YEffect e(&host);
    e.flicker.kind = 5;
    e.flicker.frequency = 1;
    e.flicker.phase = 0;
    e.flicker.offset[0] = 0.2f;  // floor
    e.flicker.gain = 1;
    // With frequency 1 and phase 0 the first half of each second sits at the floor and the second
    // half at full level; 1.25 wraps round to 0.25.
    EXPECT_FLOAT_EQ(LevelAt(e, 0.25f, 0), 0.2f);
    EXPECT_FLOAT_EQ(LevelAt(e, 0.75f, 0), 1.0f);
    EXPECT_FLOAT_EQ(LevelAt(e, 1.25f, 0), 0.2f);
    // Far away the wave settles at half level: level = floor + (1 - floor) / 2.
    EXPECT_NEAR(LevelAt(e, 0.75f, 2000), 0.6f, 1e-5f);
    // At 300 the fade is still 0.
    EXPECT_NEAR(LevelAt(e, 0.75f, 300), 1.0f, 0.01f);
}

TEST_F(EffectTest, UnknownKindIsTheRisingSawTooth)
{
    YFlicker f;
    f.Init();
    f.kind = 9;
    f.frequency = 1;
    f.phase = 0;
    f.offset[0] = 0;
    const struct {
        // Only the fraction of the period counts, so 1.75 gives 0.75.
        float t, level;
    } cases[] = {{0.25f, 0.25f}, {0.5f, 0.5f}, {1.75f, 0.75f}};
    for (const auto& c : cases)
        EXPECT_NEAR(YEffect::FlickerLevel(f, c.t, 0), c.level, 1e-5f);
    f.kind = 2;  // triangle
    // Points on either side of mid-period give the same level, where the saw tooth would give 0.25
    // and 0.75.
    EXPECT_NEAR(YEffect::FlickerLevel(f, 0.25f, 0), 0.5f, 1e-5f);
    EXPECT_NEAR(YEffect::FlickerLevel(f, 0.75f, 0), 0.5f, 1e-5f);
}

TEST_F(EffectTest, ColourAttachmentIsMadeOnceAndFamilyAnswers)
{
    YEffect e(&host);
    const float camera[3] = {0, 0, 0};
    YColorAttachment* a = e.Animate(camera, node);
    EXPECT_EQ(e.Animate(camera, node), a);
    // The equal pointer alone would not rule out a second colour attachment on the node, so the
    // list is counted.
    int colours = 0;
    for (YNodeAttachment* x = node->attachments; x; x = x->next)
        colours += x->Kind() == kAttachColor;
    EXPECT_EQ(colours, 1);
    EXPECT_TRUE(e.IsA(39));
    EXPECT_TRUE(e.IsA(0));
    EXPECT_FALSE(e.IsA(4));
    EXPECT_EQ(e.ClassId(), 39);
}

TEST(EffectColoursTest, PackingHelpers)
{
    uint8_t bgr[3];
    // 0.5 × 255 = 127.5 is stored as 128, and 2.0 is held at 255.
    PackColorBGR(1.0f, 0.5f, 2.0f, bgr);
    EXPECT_EQ(bgr[0], 255);
    EXPECT_EQ(bgr[1], 128);
    EXPECT_EQ(bgr[2], 255);
    float rgb[3];
    UnpackColor24(0xFF8000, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
    EXPECT_FLOAT_EQ(rgb[1], 128 / 255.0f);
    EXPECT_FLOAT_EQ(rgb[2], 0.0f);
    // The centre's x is (-1 + 3) / 2 = 1, the half extent in y is (4 - 0) / 2 = 2, and a box flat
    // in z gives 0.
    const float mn[3] = {-1, 0, 2}, mx[3] = {3, 4, 2};
    float c[3], h[3];
    BoxToCenterExtent(mn, mx, c, h);
    EXPECT_FLOAT_EQ(c[0], 1);
    EXPECT_FLOAT_EQ(h[1], 2);
    EXPECT_FLOAT_EQ(h[2], 0);
}
