// Material passes: which textures, units and states each kind uses in each
// pass, on the fake driver.

#include <gtest/gtest.h>

#include "render/gl/YRendGL.h"
#include "tests/gl/FakeGL.h"
#include "tests/gl/GLRendHost.h"

namespace {

using namespace plat;

// Texture requests and their handles (request x 10).
constexpr int kBase = 1, kSecond = 2, kEnv0 = 3, kEnv1 = 4, kEnv2 = 5;

/// What one pass left in the caches.
struct PassState {
    // Run fills each field after a pass. The -1 defaults match none of the states the tests
    // expect, so a value that was not filled in fails instead of passing by chance.
    int result = -1;
    int kind = -1;
    int blend = 0, blendMode = -1, alphaTest = 0;
    float alphaRef = 0.0f;
    int depthFunc = -1, depthWrite = -1, fog = -1;
    int stages = -1;
    int bound0 = -1, env0 = -1, bound1 = -1, env1 = -1;
    // The tests compare these two pointers by address with the fixture's c0, c1 and c2. What the
    // arrays hold does not matter.
    const float* uv0 = nullptr;
    const float* uv1 = nullptr;
    int colorHasAlpha = 0;
    int envColor = -1;
};

// SetupMaterialPass reports through its result, its out-parameters and the cached states of rend,
// and Run gathers all three. Result 0 means the pass is to be drawn, and 2 means the material has
// no such pass.
class GLPassesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake entry points go in first, since later calls on rend may reach the driver. Units
        // comes after ReadSettings, so the unit count is the test's own and not the one read from
        // the settings.
        fakegl::Install(rend.Gl());
        rend.ReadSettings(0);
        // Each request gets two frames: request 1 answers handles 10 and 11, request 3 answers 30
        // and 31. The tests expect the first one, and only the cross-fade also expects the second.
        for (int r = 1; r <= 5; ++r)
            host.frames[r] = {r * 10, r * 10 + 1};
        host.env.envMaps[0] = kEnv0;
        host.env.envMaps[1] = kEnv1;
        host.env.envMaps[2] = kEnv2;
        Units(2);
        item.uv0 = c0;
        item.uv1 = c1;
        item.uv2 = c2;
    }
    // Sets the capability and the setting together so that they cannot disagree: Units(2) gives
    // mode 1 with two units, Units(1) gives mode 0 with one.
    void Units(int n)
    {
        rend.Caps().multitextureMode = n > 1 ? 1 : 0;
        rend.Settings().textureUnits = n;
    }
    // Sets up the passes in order on one renderer and copies the caches after each. Nothing is
    // reset in between, so a pass starts from the states of the one before. The loop does not stop
    // at result 2, and the states in such an entry may be left over from the last drawn pass.
    std::vector<PassState> Run(int kind, int sorted = 0, int fog = 1, int passes = 3)
    {
        YRendMaterial m;
        m.desc.Init();
        m.desc.kind = kind;
        m.desc.texture = kBase;
        m.desc.texture2 = kSecond;
        // The bits that choose the second texture's coordinates travel in the sort key. With 0
        // unit 1 gets c0, and with 0x100 it gets c1.
        m.desc.sortKey = secondBits;
        std::vector<PassState> out;
        for (int p = 0; p < passes; ++p) {
            PassState s;
            // A sorted item comes with its coordinate pointers already filled in. An unsorted one
            // starts from null, so a pointer seen afterwards was set by the pass itself.
            s.uv0 = sorted ? item.uv0 : nullptr;
            s.uv1 = sorted ? item.uv1 : nullptr;
            float fraction = 0.0f;
            s.result = rend.SetupMaterialPass(m, item, p, sorted, fog, 0, &s.uv0, &s.uv1, &s.kind, &fraction,
                                              &s.colorHasAlpha);
            s.blend = rend.RenderState(kStateBlend);
            s.blendMode = rend.BlendMode();
            s.alphaTest = rend.RenderState(kStateAlphaTest);
            s.alphaRef = rend.AlphaRef();
            s.depthFunc = rend.DepthFunc();
            s.depthWrite = rend.RenderState(kStateDepthWrite);
            s.fog = rend.RenderState(kStateFog);
            s.stages = rend.StagesInUse();
            s.bound0 = rend.BoundTexture(0);
            s.env0 = rend.TexEnv(0);
            s.bound1 = rend.BoundTexture(1);
            s.env1 = rend.TexEnv(1);
            // The colour is recorded per unit. This reads the record of the unit the pass left
            // current, which need not be unit 0.
            s.envColor = rend.TexEnvColorRecord(rend.CurrentStage());
            out.push_back(s);
        }
        return out;
    }

    // The host must be declared before rend, which takes its address when constructed. Members are
    // destroyed in reverse order, so the host also outlives the renderer.
    GLRendHost host;
    YRendGL rend{&host};
    float c0[8] = {}, c1[8] = {}, c2[8] = {};
    YDrawItem item;
    int32_t secondBits = 0;
};

// With two units kind 0 needs one pass: the base is modulated on unit 0 and the environment map
// added on unit 1 with the third coordinate set. With one unit the map moves to pass 1 and is
// added by blending one to one.
TEST_F(GLPassesTest, EnvironmentMapIsAddedOnUnitOneOrDrawnAsASecondPass)
{
    std::vector<PassState> two = Run(0);
    EXPECT_EQ(two[0].result, 0);
    EXPECT_EQ(two[0].stages, 2);
    EXPECT_EQ(two[0].bound0, kBase * 10);
    EXPECT_EQ(two[0].env0, kTexEnvModulate);
    EXPECT_EQ(two[0].bound1, kEnv0 * 10);
    EXPECT_EQ(two[0].env1, kTexEnvAdd);
    EXPECT_EQ(two[0].uv0, c0);
    EXPECT_EQ(two[0].uv1, c2);
    EXPECT_EQ(two[0].blend, 0);
    EXPECT_EQ(two[1].result, 2);

    Units(1);
    // Resets the cached states, so the one-unit run does not begin with what the two-unit run left
    // behind.
    rend.ResetStateCache();
    std::vector<PassState> one = Run(0);
    EXPECT_EQ(one[0].result, 0);
    EXPECT_EQ(one[0].stages, 1);
    EXPECT_EQ(one[0].bound0, kBase * 10);
    EXPECT_EQ(one[0].blend, 0);
    EXPECT_EQ(one[1].result, 0);
    EXPECT_EQ(one[1].bound0, kEnv0 * 10);
    EXPECT_EQ(one[1].env0, kTexEnvReplace);
    EXPECT_EQ(one[1].uv0, c2);
    EXPECT_EQ(one[1].blend, 1);
    EXPECT_EQ(one[1].blendMode, kBlendOneOne);
    // Pass 0 has already put the fog into the picture. An added pass with fog on would add the fog
    // colour a second time.
    EXPECT_EQ(one[1].fog, 0);
    EXPECT_EQ(one[1].envColor, 0);  // white
    EXPECT_EQ(one[2].result, 2);

    // An item without an environment map draws once, and skips pass 1.
    item.flags = 0x8;
    one = Run(0);
    EXPECT_EQ(one[0].kind, 3);
    EXPECT_EQ(one[1].result, 2);
}

// Pass 0 leaves the colours alone, as blending zero to one keeps the destination, and only writes
// depth. The next two passes test for equal depth, so just the nearest glass surface gets the
// reflection and the base colour, and glass behind it does not show through.
TEST_F(GLPassesTest, GlassDrawsDepthThenEnvironmentThenBaseWithDepthEqual)
{
    std::vector<PassState> s = Run(15, 1);
    ASSERT_EQ(s.size(), 3u);
    for (const PassState& p : s)
        EXPECT_EQ(p.result, 0);
    EXPECT_EQ(s[0].blendMode, kBlendZeroOne);
    EXPECT_EQ(s[0].alphaTest, 1);
    EXPECT_NEAR(s[0].alphaRef, 10.0f / 255.0f, 1e-4);
    EXPECT_EQ(s[0].depthWrite, 1);
    EXPECT_EQ(s[0].depthFunc, kDepthLessEqual);
    EXPECT_EQ(s[1].blendMode, kBlendOneOne);
    EXPECT_EQ(s[1].bound0, kEnv0 * 10);
    EXPECT_EQ(s[1].depthFunc, kDepthEqual);
    EXPECT_EQ(s[1].fog, 0);
    EXPECT_EQ(s[2].blendMode, kBlendSrcAlphaInvSrcAlpha);
    EXPECT_EQ(s[2].depthWrite, 0);
    // The alpha test passes greater values, so 1.1/255 rejects the 8-bit alpha 1 and keeps 2 and
    // above. The tolerance of 0.0001 is smaller than 0.1/255, about 0.0004, so a reference of
    // 1/255 would fail here.
    EXPECT_NEAR(s[2].alphaRef, 1.1f / 255.0f, 1e-4);
    EXPECT_EQ(s[2].depthFunc, kDepthEqual);
    EXPECT_EQ(s[2].bound0, kBase * 10);
    EXPECT_EQ(s[2].fog, 1);
}

// A material's kind is replaced before its first pass when a setting, the unit count, the opacity
// or an item flag rules it out. One pass is enough to see the kind that was used.
TEST_F(GLPassesTest, KindSubstitutions)
{
    struct Case {
        int kind;
        int damage, env, micro, special, units;
        float alpha;
        uint32_t flags;
        int sorted;
        int effective;  ///< -1: the pass ends the material at once
    };
    // Columns follow the struct. Kind 34, for example, stays 34 with two units and becomes 18 with
    // one. Kind 31 without special effects ends at once when unsorted but becomes 4 when sorted.
    // The last row is a kind that keeps its number.
    const Case cases[] = {
        {28, 0, 1, 1, 1, 2, 1.0f, 0, 0, 1},  {28, 1, 1, 1, 1, 2, 1.0f, 0, 0, 28},
        {28, 1, 1, 1, 1, 2, 0.9f, 0, 1, 1},  // faded: the undamaged kind
        {30, 0, 1, 1, 1, 2, 1.0f, 0, 0, 21}, {30, 1, 1, 1, 1, 2, 0.8f, 0, 1, 16},
        {32, 0, 1, 1, 1, 2, 1.0f, 0, 0, 3},  {34, 1, 1, 1, 1, 1, 1.0f, 0, 1, 18},
        {34, 1, 1, 1, 1, 2, 1.0f, 0, 1, 34}, {31, 1, 1, 1, 0, 2, 1.0f, 0, 0, -1},
        {31, 1, 1, 1, 0, 2, 1.0f, 0, 1, 4},  {6, 1, 1, 0, 1, 2, 1.0f, 0, 0, 3},
        {5, 1, 1, 1, 1, 2, 1.0f, 0x4, 0, 3}, {1, 1, 0, 1, 1, 2, 1.0f, 0, 0, 3},
        {16, 1, 1, 1, 1, 2, 0.4f, 0, 1, 25}, {2, 1, 1, 1, 1, 2, 1.0f, 0, 0, 2},
    };
    for (const Case& c : cases) {
        // Settings and item live on from row to row, so each row writes every value it depends on.
        rend.Settings().damage = c.damage;
        rend.Settings().env = c.env;
        rend.Settings().micro = c.micro;
        rend.Settings().specialEffects = c.special;
        Units(c.units);
        item.opacity = c.alpha;
        item.flags = c.flags;
        const PassState s = Run(c.kind, c.sorted, 1, 1)[0];
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        if (c.effective < 0) {
            EXPECT_EQ(s.result, 2);
        } else {
            EXPECT_EQ(s.kind, c.effective);
        }
    }
}

// Replace is expected when the item carries the flag or when object lighting is off as a whole,
// and modulate only when neither holds. Each cause is tried alone.
TEST_F(GLPassesTest, UnlitItemsReplaceAndUntexturedItemsDrawOnce)
{
    rend.Settings().objectsLighted = 1;
    EXPECT_EQ(Run(3)[0].env0, kTexEnvModulate);
    item.flags = 0x400000;
    EXPECT_EQ(Run(3)[0].env0, kTexEnvReplace);
    rend.Settings().objectsLighted = 0;
    item.flags = 0;
    EXPECT_EQ(Run(3)[0].env0, kTexEnvReplace);

    // Kind 0 would use two units here. With textures inactive it uses none, and pass 1 ends the
    // material instead of drawing the environment map.
    host.texturesActive = false;
    std::vector<PassState> s = Run(0);
    EXPECT_EQ(s[0].result, 0);
    EXPECT_EQ(s[0].stages, 0);
    EXPECT_EQ(s[0].blend, 0);
    EXPECT_EQ(s[1].result, 2);
    host.texturesActive = true;
    // Missing base coordinates have the same effect as inactive textures: the pass uses no units
    // although the material names a texture.
    item.uv0 = nullptr;
    EXPECT_EQ(Run(3)[0].stages, 0);
}

TEST_F(GLPassesTest, FadedItemsBlendAndCarryAlpha)
{
    // The flag alone turns blending on for kind 3; the test leaves the item's opacity as it is.
    item.flags = 0x80000;
    PassState s = Run(3)[0];
    EXPECT_EQ(s.blend, 1);
    EXPECT_EQ(s.blendMode, kBlendSrcAlphaInvSrcAlpha);
    EXPECT_EQ(s.colorHasAlpha, 1);
    // A pass that says "no fade" keeps the item opaque.
    Units(1);
    item.flags = 0x80000;
    // With one unit the second texture of kind 6 is drawn in pass 1, on unit 0 and with the second
    // coordinate set.
    std::vector<PassState> detail = Run(6);
    EXPECT_EQ(detail[1].blendMode, kBlendSrcAlphaInvSrcAlpha);
    EXPECT_EQ(detail[1].bound0, kSecond * 10);
    EXPECT_EQ(detail[1].uv0, c1);
}

TEST_F(GLPassesTest, SecondTextureCoordinatesFollowTheMaterialBits)
{
    EXPECT_EQ(Run(23)[0].uv1, c0);
    secondBits = 0x100;
    std::vector<PassState> s = Run(23);
    EXPECT_EQ(s[0].uv1, c1);
    EXPECT_EQ(s[0].env1, kTexEnvDecal);
    EXPECT_EQ(s[0].envColor, 0);
    EXPECT_EQ(s[1].result, 2);
    // The Voodoo3 quirk draws it in two passes.
    rend.Settings().singleTexture = 1;
    s = Run(23);
    // Two units are still configured. The setting alone moves the second texture from unit 1 into
    // a blended pass of its own, which takes the coordinates c1 with it.
    EXPECT_EQ(s[1].result, 0);
    EXPECT_EQ(s[1].uv0, c1);
    EXPECT_EQ(s[1].bound0, kSecond * 10);
    EXPECT_EQ(s[1].blend, 1);
}

// Calls SetupMaterialPass directly because Run drops the fraction. Both frames go to unit 0,
// handle 10 in pass 0 and 11 in pass 1, although two units are available.
TEST_F(GLPassesTest, CrossFadeBindsBothFramesOneAfterTheOther)
{
    host.blendFraction = 0.25f;
    YRendMaterial m;
    m.desc.Init();
    m.desc.kind = 22;
    m.desc.texture = kBase;
    const float* uv0 = nullptr;
    const float* uv1 = nullptr;
    int kind = 0, cha = 0;
    float fraction = 0.0f;
    ASSERT_EQ(rend.SetupMaterialPass(m, item, 0, 0, 0, 0, &uv0, &uv1, &kind, &fraction, &cha), 0);
    EXPECT_EQ(rend.BoundTexture(0), kBase * 10);
    EXPECT_FLOAT_EQ(fraction, 0.25f);
    ASSERT_EQ(rend.SetupMaterialPass(m, item, 1, 0, 0, 0, &uv0, &uv1, &kind, &fraction, &cha), 0);
    EXPECT_EQ(rend.BoundTexture(0), kBase * 10 + 1);
    EXPECT_EQ(rend.SetupMaterialPass(m, item, 2, 0, 0, 0, &uv0, &uv1, &kind, &fraction, &cha), 2);
}

// The hint is cached like other states: a second item with the same flag sends nothing and the
// count stays at 1. Only the changed flag causes a new call.
TEST_F(GLPassesTest, ClipHintFollowsTheItemsBorderFlag)
{
    rend.Caps().hasClipVolumeHint = 1;
    Run(3, 0, 1, 1);
    EXPECT_EQ(rend.ClipHintFastest(), 1);
    auto hints = FakeGL::Get().Calls("glHint");
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].args[1], GL_FASTEST);
    Run(3, 0, 1, 1);
    EXPECT_EQ(FakeGL::Get().Calls("glHint").size(), 1u);
    item.flags = 0x1;
    Run(3, 0, 1, 1);
    EXPECT_EQ(rend.ClipHintFastest(), 0);
    EXPECT_EQ(FakeGL::Get().Calls("glHint").back().args[1], GL_NICEST);
}

TEST_F(GLPassesTest, PairsBindOnlyWhatDiffers)
{
    rend.BindTexturePair(10, 0, 20, 4);
    // Forget empties the list of recorded calls but not the renderer's cache, so the same pair
    // again must send nothing.
    FakeGL::Get().Forget();
    rend.BindTexturePair(10, 0, 20, 4);
    EXPECT_TRUE(FakeGL::Get().calls.empty());
    // Only the second handle changes, from 20 to 30. Neither was ever created, so the name sent is
    // 0 both times, yet the bind still goes out: the cache compares handles, not driver names.
    rend.BindTexturePair(10, 0, 30, 4);
    EXPECT_EQ(FakeGL::Get().Trace({"glActiveTextureARB", "glBindTexture", "glTexEnvi"}),
              (std::vector<std::string>{"glBindTexture 3553 0"}));  // unit 1 is current already
    // -1 first: untextured; -1 second: one unit.
    rend.BindTexturePair(-1, 0, 20, 0);
    EXPECT_EQ(rend.StagesInUse(), 0);
    rend.BindTexturePair(10, 3, -1, 0);
    EXPECT_EQ(rend.StagesInUse(), 1);
    // Without requests nothing is bound.
    host.hasRequests = false;
    FakeGL::Get().Forget();
    rend.BindMaterialPass(kBase, 0, kSecond, 0, 0.0f, 1.0f);
    rend.BindMaterialTexture(kBase, 0, 0.0f, 1.0f);
    EXPECT_TRUE(FakeGL::Get().calls.empty());
}

}  // namespace
