// Colours, the transform stack and matrix pool, the cached setters and fixed
// state sets, the corner light and the 16-bit dither.

#include <cmath>

#include <gtest/gtest.h>

#include "core/YMath.h"
#include "tests/render/RecordingRend.h"

namespace {

YMatrix34 Translation(float x, float y, float z)
{
    YMatrix34 m;
    m.SetIdentity();
    // Elements 0 to 8 hold the three axes row by row, and 9 to 11 the translation.
    m.m[9] = x;
    m.m[10] = y;
    m.m[11] = z;
    return m;
}

}  // namespace

TEST(YRendColorTest, FloatsPackRoundedAndCapped)
{
    struct Case {
        float r, g, b, a;
        uint32_t packed;
    };
    // Channels are scaled by 255, rounded and capped: 1.2 gives 0xFF, 0.5 gives 127.5 and so 0x80,
    // 0.2 gives 51 = 0x33. Alpha goes in the top byte, then red, green and blue.
    for (const Case& c : {Case{1.2f, 0.5f, 0.0f, 1.0f, 0xFFFF8000u}, Case{0.0f, 0.0f, 1.0f, 0.5f, 0x800000FFu},
                          Case{0.2f, 0.4f, 0.6f, 0.0f, 0x00336699u}, Case{1.0f, 1.0f, 1.0f, 2.0f, 0xFFFFFFFFu}})
        EXPECT_EQ(YRend::PackColor(c.r, c.g, c.b, c.a), c.packed) << std::hex << c.packed;

    TestHost host;
    RecordingRend rend(&host);
    rend.SetColor3(1.2f, 0.5f, 0.0f);
    EXPECT_EQ(rend.CurrentColor(), 0xFFFF8000u);
    const float rgba[4] = {0.0f, 0.0f, 1.0f, 0.5f};
    rend.SetColor4v(rgba);
    EXPECT_EQ(rend.CurrentColor(), 0x800000FFu);
}

TEST(YRendMatrixTest, InverseSquareRootByBits)
{
    // The result is exact at 1 and 4, but at 2 it is held only to within 0.01. Code that
    // normalises with it must accept lengths slightly off 1.
    EXPECT_EQ(FastInverseSqrt(4.0f), 0.5f);
    EXPECT_EQ(FastInverseSqrt(1.0f), 1.0f);
    EXPECT_NEAR(FastInverseSqrt(2.0f), 1.0f / std::sqrt(2.0f), 0.01f);
}

TEST(YRendMatrixTest, Matrix34BecomesColumnsOfTheRenderersMatrix)
{
    // A quarter turn about z: the x axis goes to +y. Rows of the 3x4 are the
    // images of the axes, so they become the 4x4's columns.
    YMatrix34 m{{0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7}};
    float out[16];
    YRend::ToMatrix4(m, out);
    // Written row by row, with the translation in elements 3, 7 and 11. A YMatrix34 keeps it in 9
    // to 11, so indices of the two forms must not be mixed.
    const float expected[16] = {0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    // The column-vector product maps (1, 0, 0) to (0, 1, 0) + t.
    EXPECT_EQ(out[4] * 1 + out[7], 1 + 6.0f);
}

TEST(YRendMatrixTest, StackMultipliesOntoTheEntryBelow)
{
    TestHost host;
    RecordingRend rend(&host);
    YMatrix34 turn{{0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 10}};  // quarter turn, then 10 along z
    rend.SetModelMatrix(turn, 0);
    // The new matrix is applied first and its parent after it: the offset (1, 0, 0) is turned to
    // (0, 1, 0), then moved to (0, 1, 10). The other order would give (1, 0, 10).
    rend.SetModelMatrix(Translation(1, 0, 0), 0);
    EXPECT_EQ(rend.StackDepth(), 2);
    const float* t = rend.CurrentTransform();
    // The child's offset along its parent's x axis lands on the world's y.
    EXPECT_EQ(t[3], 0.0f);
    EXPECT_EQ(t[7], 1.0f);
    EXPECT_EQ(t[11], 10.0f);
    rend.PopTransform();
    EXPECT_EQ(rend.CurrentTransform()[7], 0.0f);
    rend.PopTransform();
    // One pop more than there were pushes: on an empty stack it leaves the depth at 0.
    rend.PopTransform();
    EXPECT_EQ(rend.StackDepth(), 0);
    EXPECT_EQ(rend.CurrentTransform()[0], 1.0f);  // identity when empty
}

TEST(YRendMatrixTest, FacingTheViewer)
{
    TestHost host;
    RecordingRend rend(&host);
    YMatrix34 tilted{{0.6f, 0, 0.8f, 0, 1, 0, -0.8f, 0, 0.6f, 3, 4, 5}};
    // The tilt is thrown away and the axes become the identity, while the position 3, 4, 5 stays.
    rend.SetModelMatrix(tilted, YRend::kFaceViewer);
    const float* e = rend.CurrentTransform();
    const float identity[12] = {1, 0, 0, 3, 0, 1, 0, 4, 0, 0, 1, 5};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(e[i], identity[i]) << i;

    // Keeping its own z axis (0, 0, 1) in camera space gives X = (1, 0, 0), Y = (0, 1, 0).
    YMatrix34 upright = Translation(3, 4, 5);
    // Without this the next matrix would be multiplied onto the one still on the stack.
    rend.SetStackDepth(0);
    rend.SetModelMatrix(upright, YRend::kFaceViewer | YRend::kKeepZAxis);
    e = rend.CurrentTransform();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(e[i], identity[i]) << i;

    // A z axis leaning in x keeps its direction and gets a perpendicular frame.
    rend.SetStackDepth(0);
    YMatrix34 leaning{{1, 0, 0, 0, 1, 0, 0.6f, 0, 0.8f, 0, 0, 0}};
    rend.SetModelMatrix(leaning, YRend::kFaceViewer | YRend::kKeepZAxis);
    e = rend.CurrentTransform();
    // The axes are the columns of the 4x4, hence the steps of 4. The dot products check that x and
    // y are perpendicular to z.
    const float n[3] = {e[2], e[6], e[10]}, y[3] = {e[1], e[5], e[9]}, x[3] = {e[0], e[4], e[8]};
    EXPECT_NEAR(n[0], 0.6f, 0.01f);
    EXPECT_NEAR(n[2], 0.8f, 0.01f);
    EXPECT_NEAR(x[0] * n[0] + x[1] * n[1] + x[2] * n[2], 0.0f, 1e-3f);
    EXPECT_NEAR(y[0] * n[0] + y[1] * n[1] + y[2] * n[2], 0.0f, 1e-3f);
    EXPECT_NEAR(y[1], 1.0f, 0.01f);
}

TEST(YRendMatrixTest, PushesBeyondFortyKeepTheDepthPaired)
{
    TestHost host;
    RecordingRend rend(&host);
    // Pushes past 40 are counted but not stored, so x = 40 is read at depth 45. Six pops then
    // reach depth 39 and x = 39; had the extra pushes not been counted, they would end at 34.
    for (int i = 0; i < 45; ++i)
        rend.SetModelMatrix(Translation(1, 0, 0), 0);
    EXPECT_EQ(rend.StackDepth(), 45);
    EXPECT_EQ(rend.CurrentTransform()[3], 40.0f);  // the deepest entry stands in
    for (int i = 0; i < 6; ++i)
        rend.PopTransform();
    EXPECT_EQ(rend.CurrentTransform()[3], 39.0f);
}

TEST(YRendMatrixTest, PoolStartsWithIdentityAndLoadsOnce)
{
    TestHost host;
    RecordingRend rend(&host);
    // Clearing leaves the identity in slot 0 and marks no matrix as loaded, so stored matrices
    // start at 1.
    rend.ClearQueues();
    ASSERT_EQ(rend.MatrixCount(), 1);
    EXPECT_EQ(rend.PoolMatrix(0)[0], 1.0f);
    EXPECT_EQ(rend.PoolMatrix(0)[3], 0.0f);
    EXPECT_EQ(rend.LoadedMatrix(), -1);

    rend.SetModelMatrix(Translation(7, 8, 9), 0);
    EXPECT_EQ(rend.StoreCurrentMatrix(), 1);
    EXPECT_EQ(rend.PoolMatrix(1)[11], 9.0f);
    EXPECT_EQ(rend.AllocMatrixSlot(), 2);

    // Four selections make two loads: the repeat is skipped, and 99 is ignored and leaves slot 0
    // loaded.
    rend.SelectMatrix(1);
    rend.SelectMatrix(1);
    rend.SelectMatrix(0);
    rend.SelectMatrix(99);  // no such entry
    ASSERT_EQ(rend.loadedMatrices.size(), 2u);
    EXPECT_EQ(rend.loadedMatrices[0][3], 7.0f);
    EXPECT_EQ(rend.LoadedMatrix(), 0);

    // The matrix a adds twice y to x, and b moves by (3, 4, 0). In a * b the move comes first, so
    // x ends at 3 + 2 * 4 = 11; b * a would give 3.
    float a[16] = {1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
          b[16] = {1, 0, 0, 3, 0, 1, 0, 4, 0, 0, 1, 0, 0, 0, 0, 1};
    float d[16];
    YRend::Multiply4x4(d, a, b);
    EXPECT_EQ(d[3], 3.0f + 2 * 4.0f);
    EXPECT_EQ(d[7], 4.0f);
}

TEST(YRendCacheTest, SettersSkipRedundantCalls)
{
    TestHost host;
    RecordingRend rend(&host);
    // A cached setter sends a call only when the value differs from the one it remembers, so six
    // of these fourteen calls get through. A new renderer remembers culling off and texture
    // environment 0, so asking for those sends nothing.
    rend.SetRenderStateCached(kStateBlend, 1);
    rend.EnableState(kStateBlend);
    rend.DisableState(kStateCull);  // already 0
    rend.SetBlendCached(3);
    rend.SetBlendCached(3);
    rend.SetTexEnvCached(0);  // the current value
    rend.SetTexEnvCached(2);
    rend.SetTexEnvCached(2);
    rend.SetAlphaTestCached(0.5f);
    rend.SetAlphaTestCached(0.5f);
    rend.SetTextureStageCached(1);
    rend.SetTextureStageCached(1);
    rend.BindTextureCached(4);
    rend.BindTextureCached(4);
    EXPECT_EQ(rend.Trace(), (std::vector<std::string>{"SetRenderState 0 1", "SetBlend 3", "SetTexEnv 2",
                                                      "SetAlphaTest 0.5", "SetTextureStage 1", "BindTexture 4"}));
}

TEST(YRendCacheTest, ResetForgetsWithoutSending)
{
    TestHost host;
    RecordingRend rend(&host);
    for (int id = 0; id < kRenderStateCount; ++id)
        rend.SetRenderState(id, 1);
    rend.SetBlend(5);
    rend.SetAlphaTest(0.3f);
    rend.Forget();
    // Only the remembered values go back to their defaults, whatever was last sent. A cached
    // setter asked for one of these defaults afterwards sends nothing.
    rend.ResetStateCache();
    EXPECT_TRUE(rend.calls.empty());
    for (int id = 0; id < kRenderStateCount; ++id)
        EXPECT_EQ(rend.RenderState(id), id == kStateDither || id == kStateMultisample ? 1 : 0) << id;
    EXPECT_EQ(rend.BlendMode(), 0);
    EXPECT_EQ(rend.AlphaRef(), 0.0f);
    EXPECT_EQ(rend.OpenBatchTexture(), -1);

    rend.BindTexture(3);
    rend.SetTexEnv(2);
    rend.SetDefaultStates();
    EXPECT_EQ(rend.BoundTexture(0), -1);
    EXPECT_EQ(rend.TexEnv(0), 0);
}

TEST(YRendCacheTest, FixedStateSets)
{
    struct Expect {
        int depthTest, depthWrite, blend, cull, blendMode, alphaTest, fog;
        float alphaRef;
        // The expected LoadedMatrix: passes A and B select slot 0, while pass C leaves the -1 of
        // ClearQueues.
        int matrix;
    };
    struct Case {
        void (YRend::*set)();
        Expect e;
    };
    const Case cases[] = {
        {&YRend::BeginPassA, {0, 1, 1, 0, 2, 1, 1, 0.0f, 0}},
        {&YRend::BeginPassB, {1, 0, 1, 1, 2, 1, 0, 0.01f, 0}},
        {&YRend::BeginPassC, {0, 1, 1, 0, 3, 0, 1, 0.01f, -1}},
    };
    for (const Case& c : cases) {
        TestHost host;
        RecordingRend rend(&host);
        rend.ClearQueues();
        // Start from every state on, blend 0, another environment.
        for (int id = 0; id < kRenderStateCount; ++id)
            rend.SetRenderState(id, 1);
        // As the states start at 1, a 0 in the table proves a change, while a 1 may be set by the
        // pass or merely left alone.
        rend.SetAlphaTest(0.5f);
        rend.SetTexEnv(3);
        rend.SetColorPacked(0);
        (rend.*c.set)();
        EXPECT_EQ(rend.RenderState(kStateDepthTest), c.e.depthTest);
        EXPECT_EQ(rend.RenderState(kStateDepthWrite), c.e.depthWrite);
        EXPECT_EQ(rend.RenderState(kStateBlend), c.e.blend);
        EXPECT_EQ(rend.RenderState(kStateCull), c.e.cull);
        EXPECT_EQ(rend.RenderState(kStateAlphaTest), c.e.alphaTest);
        EXPECT_EQ(rend.RenderState(kStateFog), c.e.fog);
        EXPECT_EQ(rend.BlendMode(), c.e.blendMode);
        EXPECT_EQ(rend.AlphaRef(), c.e.alphaRef);
        EXPECT_EQ(rend.LoadedMatrix(), c.e.matrix);
        EXPECT_EQ(rend.StagesInUse(), 1);
        EXPECT_EQ(rend.TexEnv(), 0);
        if (c.set == &YRend::BeginPassC) {
            EXPECT_EQ(rend.CurrentColor(), 0xFFFFFFFFu);
        }
        // A second run finds every state set and sends nothing.
        rend.Forget();
        (rend.*c.set)();
        EXPECT_TRUE(rend.calls.empty());
    }
}

TEST(YRendLightTest, CornerLightFromTheLevelsLight)
{
    TestHost host;
    host.env.lightDir[0] = 0.5f;
    host.env.lightDir[1] = 0.25f;
    host.env.lightDir[2] = 0.9f;
    for (int i = 0; i < 3; ++i) {
        host.env.ambient[i] = 0.1f;
        host.env.lightColor[i] = 1.0f;
    }
    host.env.smokeAmbientChange = 0.01f;
    RecordingRend rend(&host);
    YRendView view;
    view.camera.SetIdentity();
    rend.LightVertexColors(&view);
    // a = 0.5, b = 0.25, base = 0.1, gain = 0.9.
    const float expected[4] = {0.775f, 0.1f, 0.1f, 0.325f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(rend.CornerLight()[i], expected[i], 1e-5f) << i;
}

TEST(YRendDitherTest, ErrorDiffusesFloydSteinberg)
{
    // 2 x 2 pixels of 0x84 to 5-6-5: in 5 bits the errors 4, 5 and 6 carry
    // until the last pixel rounds up to 0x88; in 6 bits 0x84 is exact.
    uint8_t px[2 * 2 * 4];
    for (int i = 0; i < 16; ++i)
        px[i] = 0x84;
    // The weighted errors are summed in sixteenths and the fraction dropped. 0x84 is 132, which
    // gives 128 and error 4; the next is 132 + 28/16 = 133, error 5. Below, 132 + (5 * 4 + 3 *
    // 5)/16 = 134, error 6, and last 132 + (4 + 5 * 5 + 7 * 6)/16 = 136, or 0x88.
    YRend::DitherTo16(px, 4, 2, 2, 5, 6, 5);
    const uint8_t expect0[4] = {0x80, 0x80, 0x80, 0x88};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(px[p * 4 + 0], expect0[p]) << p;
        EXPECT_EQ(px[p * 4 + 1], 0x84) << p;
        EXPECT_EQ(px[p * 4 + 2], expect0[p]) << p;
        EXPECT_EQ(px[p * 4 + 3], 0x84) << p;  // the fourth byte is not touched
    }

    // 0x80 is exact in both 5 and 6 bits, so no error arises and the 5 x 3 image of 3-byte pixels
    // must come back unchanged.
    std::vector<uint8_t> grey(3 * 5 * 3, 0x80);
    YRend::DitherTo16(grey.data(), 3, 5, 3, 5, 6, 5);
    for (uint8_t b : grey)
        EXPECT_EQ(b, 0x80);

    // Rows wider than any fixed scratch, and few bits, stay within the masks.
    std::vector<uint8_t> wide(3000 * 2 * 4, 0x7F);
    // Two bits leave the mask 0xC0, so the low six bits must be clear.
    YRend::DitherTo16(wide.data(), 4, 3000, 2, 2, 2, 2);
    for (size_t i = 0; i < wide.size(); i += 4)
        ASSERT_EQ(wide[i] & 0x3F, 0) << i;
}
