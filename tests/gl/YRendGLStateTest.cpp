// Projections, clears, the cached setters and render states, on the fake
// driver.

#include <gtest/gtest.h>

#include "core/YMatrix34.h"
#include "render/gl/YRendGL.h"
#include "tests/gl/FakeGL.h"
#include "tests/gl/GLRendHost.h"

namespace {

using namespace plat;

// The tests look from two sides: the calls that reached the fake driver, and the values rend keeps
// in its cache. Many calls are sent only on a change, so a test often clears the recorded calls
// first and then looks at what one action adds.
class GLStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakegl::Install(rend.Gl());
        rend.ReadSettings(0);
        // The height of 600 is what the scissor and viewport tests count from when they turn a
        // top-down position into a bottom-up one.
        rend.SetViewport(YRendRect{0, 0, 800, 600});
    }
    FakeGL& g() { return FakeGL::Get(); }
    // Gives the arguments of the latest call with that name, or an empty vector if there was none.
    // A comparison with a full vector then simply fails, but a caller that indexes the result must
    // know that the call was made.
    std::vector<double> Last(const char* name)
    {
        const auto c = g().Calls(name);
        return c.empty() ? std::vector<double>{} : c.back().args;
    }

    GLRendHost host;
    YRendGL rend{&host};
};

TEST_F(GLStateTest, ScissorAndViewportCountFromTheBottom)
{
    const YRendRect r{0, 0, 100, 50};
    rend.SetScissor(&r);
    // OpenGL counts from the lower edge: a box at the top with height 50 starts at 600 - 50 = 550.
    EXPECT_EQ(Last("glScissor"), (std::vector<double>{0, 550, 100, 50}));

    YMatrix34 camera;
    camera.SetIdentity();
    const YRendRect view{0, 0, 800, 600};
    rend.SetView3D(&view, 90.0f, 1.0f, &camera);
    const std::vector<double> f = Last("glFrustum");
    ASSERT_EQ(f.size(), 6u);
    // The angle of 90 degrees is the horizontal one: at near distance 1 the half width is tan 45 =
    // 1, and the half height is 600 / 800 of it, 0.75.
    const double expected[6] = {-1, 1, -0.75, 0.75, 1, 4096};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(f[static_cast<size_t>(i)], expected[i], 1e-6);
    EXPECT_EQ(rend.DepthFunc(), kDepthLessEqual);
    EXPECT_EQ(rend.RenderState(kStateDepthTest), 1);
    EXPECT_EQ(rend.RenderState(kStateDepthWrite), 1);
    // The camera is kept as the transform after the pool's first matrix.
    EXPECT_EQ(rend.StackDepth(), 1);

    const YRendRect lower{100, 300, 500, 600};
    rend.SetView3D(&lower, 90.0f, 2.0f, &camera);
    // The rectangle ends at the bottom edge, so y is 600 - 600 = 0. Width and height are 500 - 100
    // and 600 - 300.
    EXPECT_EQ(Last("glViewport"), (std::vector<double>{100, 0, 400, 300}));
}

// The first argument asks for the colour and the second for the depth. With neither, no call may
// go out.
TEST_F(GLStateTest, ClearsOnlyWhatIsAsked)
{
    rend.Clear(0, 0);
    EXPECT_TRUE(g().calls.empty());

    rend.Clear(0, 1);
    EXPECT_EQ(Last("glClear"), (std::vector<double>{GL_DEPTH_BUFFER_BIT}));
    // Once there are stencil bits, a depth clear takes the stencil along. The colour clear further
    // down still sends the colour bit alone.
    rend.Settings().stencil = 8;
    rend.Clear(0, 1);
    EXPECT_EQ(Last("glClear"), (std::vector<double>{GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT}));

    host.env.backColor[0] = 0.25f;
    host.env.backColor[1] = 0.5f;
    host.env.backColor[2] = 0.75f;
    rend.Clear(1, 0);
    EXPECT_EQ(Last("glClear"), (std::vector<double>{GL_COLOR_BUFFER_BIT}));
    EXPECT_EQ(Last("glClearColor"), (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    // With the override on, the clear colour no longer comes from the host: green becomes 0.872
    // where the level's 0.5 was sent before.
    rend.SetFogOverride(1.0f);
    rend.Clear(1, 0);
    const auto c = Last("glClearColor");
    EXPECT_NEAR(c[1], 0.872, 1e-6);
    EXPECT_NEAR(c[2], 0.766, 1e-6);
}

// The overlay changes blending and the alpha test for its own quad and must leave blend mode one
// to zero and reference 0.4 behind, whatever was set before.
TEST_F(GLStateTest, OverlayEndsWithBlendModeOneAndReference0_4)
{
    rend.SetBlend(kBlendSrcAlphaInvSrcAlpha);
    rend.SetAlphaTest(0.4f);
    g().Forget();
    const YRendRect r{10, 10, 50, 50};
    rend.DrawOverlay2D(&r, 0, 1, 0);
    EXPECT_EQ(rend.BlendMode(), kBlendOneZero);
    EXPECT_EQ(Last("glBlendFunc"), (std::vector<double>{GL_ONE, GL_ZERO}));
    // Depth only: the quad is blended to keep the colour and writes depth.
    const auto colors = g().Calls("glColor4fv");
    ASSERT_EQ(colors.size(), 1u);
    // With alpha 0 the quad adds nothing to the picture when it is blended by its alpha.
    EXPECT_EQ(colors[0].args[3], 0.0);
    EXPECT_EQ(g().Calls("glVertex3f").size(), 4u);
    EXPECT_EQ(g().Calls("glVertex3f")[0].args[2], 1.0);

    host.frames[7] = {3};
    g().Forget();
    rend.DrawOverlay2D(&r, 0, 0, 7);
    EXPECT_FLOAT_EQ(rend.AlphaRef(), 0.4f);
    EXPECT_EQ(rend.BlendMode(), kBlendOneZero);
    // The reference is sent again even though the cache said 0.4 before.
    const auto alpha = g().Calls("glAlphaFunc");
    // At least three alpha references are expected in one call, and the last must be 0.4. Ending
    // without sending it would leave the driver on the reference of the second quad.
    ASSERT_GE(alpha.size(), 3u);
    EXPECT_EQ(alpha.back().args[0], GL_GREATER);
    EXPECT_FLOAT_EQ(float(alpha.back().args[1]), 0.4f);
    // Eight vertices are two quads, where the depth-only call above sent a single one.
    EXPECT_EQ(g().Calls("glVertex3f").size(), 8u);
    EXPECT_EQ(rend.BoundTexture(), 3);

    g().Forget();
    // Neither depth nor a texture is asked for, so there is nothing to draw and no state is
    // touched.
    rend.DrawOverlay2D(&r, 0, 0, 0);
    EXPECT_TRUE(g().calls.empty());
}

TEST_F(GLStateTest, TextureStagesSwitchFromTheLastUnitDown)
{
    rend.Caps().multitextureMode = 1;
    rend.Settings().textureUnits = 2;
    rend.SetTextureStage(2);
    g().Forget();
    // Unit 1 (33985) is selected and switched off first, then unit 0 (33984). Working downwards
    // leaves unit 0 current, as the check on CurrentStage wants, without another selection at the
    // end.
    rend.SetTextureStage(0);
    EXPECT_EQ(g().Trace({"glActiveTextureARB", "glDisable", "glEnable"}),
              (std::vector<std::string>{"glActiveTextureARB 33985", "glDisable 3553", "glActiveTextureARB 33984",
                                        "glDisable 3553"}));
    EXPECT_EQ(rend.CurrentStage(), 0);
    EXPECT_EQ(rend.StagesInUse(), 0);

    // One unit: no unit selection at all.
    rend.Caps().multitextureMode = 0;
    rend.Settings().textureUnits = 1;
    g().Forget();
    rend.SetTextureStage(1);
    EXPECT_EQ(g().Trace(), (std::vector<std::string>{"glEnable 3553"}));
}

// With the override at 1 the mode, density and colour are fixed, while start and end still come
// from the level: 0.3 and 0.9 of the view distance 1000 give 300 and 900.
TEST_F(GLStateTest, FogParametersComeFromTheOverrideOrTheLevel)
{
    host.viewDistance = 1000.0f;
    host.env.fogRange[0] = 0.3f;
    host.env.fogRange[1] = 0.9f;
    rend.SetFogOverride(1.0f);
    rend.SetRenderState(kStateFog, 1);
    EXPECT_EQ(Last("glFogi"), (std::vector<double>{GL_FOG_MODE, GL_EXP2}));
    const auto density = g().Calls("glFogf");
    ASSERT_EQ(density.size(), 3u);
    EXPECT_FLOAT_EQ(float(density[0].args[1]), 0.017f);
    EXPECT_FLOAT_EQ(float(density[1].args[1]), 300.0f);
    EXPECT_FLOAT_EQ(float(density[2].args[1]), 900.0f);
    const auto color = Last("glFogfv");
    // Index 0 of the recorded call is the parameter name, so the four colour components start at
    // 1.
    EXPECT_FLOAT_EQ(float(color[1]), 1.0f);
    EXPECT_FLOAT_EQ(float(color[2]), 0.874f);
    EXPECT_FLOAT_EQ(float(color[3]), 0.713f);
    EXPECT_FLOAT_EQ(float(color[4]), 0.3f);

    const struct {
        float mode;
        GLenum gl;
    } modes[] = {{0.4f, GL_LINEAR}, {0.6f, GL_EXP}, {2.0f, GL_EXP2}, {7.0f, GL_EXP2}, {-3.0f, GL_LINEAR}};
    rend.SetFogOverride(0.0f);
    for (const auto& m : modes) {
        host.env.fogMode = m.mode;
        // Fog is on already, yet the call must send the parameters again. If it were skipped as no
        // change, a new level's fog mode would not reach the driver.
        rend.SetRenderState(kStateFog, 1);
        EXPECT_EQ(Last("glFogi")[1], m.gl) << m.mode;
    }
    g().Forget();
    rend.SetRenderState(kStateFog, 0);
    EXPECT_EQ(g().Trace(), (std::vector<std::string>{"glDisable 2912"}));
}

TEST_F(GLStateTest, RenderStatesMapToCapabilitiesAndTheDepthMask)
{
    // The position in the table is the number of the render state. The loop covers 0 to 5; fog,
    // number 6, sends parameters as well and has its own test.
    const GLenum caps[7] = {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_DITHER, GL_FOG};
    for (int id = 0; id < 6; ++id) {
        g().Forget();
        rend.SetRenderState(id, 1);
        EXPECT_EQ(Last("glEnable"), (std::vector<double>{double(caps[id])}));
        EXPECT_EQ(rend.RenderState(id), 1);
    }
    // Depth writing is not a capability that can be enabled, so it goes through glDepthMask.
    rend.SetRenderState(kStateDepthWrite, 0);
    EXPECT_EQ(Last("glDepthMask"), (std::vector<double>{0}));
    // Multisampling only with an antialiasing level.
    g().Forget();
    rend.Caps().hasArbMultisample = 1;
    rend.SetRenderState(kStateMultisample, 1);
    EXPECT_TRUE(g().calls.empty());
    rend.Settings().antialias = 1;
    rend.SetRenderState(kStateMultisample, 1);
    EXPECT_EQ(Last("glEnable"), (std::vector<double>{GL_MULTISAMPLE_ARB}));

    // The row number is the blend mode, so this table pins down the order of the constants: mode 3
    // blends by source alpha and mode 5 adds. The depth and environment tables below do the same
    // for theirs.
    const int blends[9][2] = {{GL_ZERO, GL_ONE},
                              {GL_ONE, GL_ZERO},
                              {GL_SRC_ALPHA, GL_ONE},
                              {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                              {GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
                              {GL_ONE, GL_ONE},
                              {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA},
                              {GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
                              {GL_DST_COLOR, GL_SRC_COLOR}};
    for (int m = 0; m < 9; ++m) {
        rend.SetBlend(m);
        EXPECT_EQ(Last("glBlendFunc"), (std::vector<double>{double(blends[m][0]), double(blends[m][1])}));
    }
    const GLenum depth[6] = {GL_ALWAYS, GL_LEQUAL, GL_LESS, GL_EQUAL, GL_GREATER, GL_GEQUAL};
    for (int f = 0; f < 6; ++f) {
        rend.SetDepthFunc(f);
        EXPECT_EQ(Last("glDepthFunc")[0], depth[f]);
    }
    const GLenum env[5] = {GL_MODULATE, GL_DECAL, GL_BLEND, GL_REPLACE, GL_ADD};
    for (int e = 0; e < 5; ++e) {
        rend.SetTexEnv(e);
        EXPECT_EQ(Last("glTexEnvi")[2], env[e]);
        EXPECT_EQ(rend.TexEnv(), e);
    }
}

// Switching on selects line drawing for front and back faces and an offset of -2, which pulls the
// lines towards the viewer so that they win against the surface they lie on. Switching off must
// undo all four settings, or later polygons would stay wireframes.
TEST_F(GLStateTest, PolygonOffsetDrawsLinesUntilSwitchedOff)
{
    rend.PolygonOffsetOn();
    EXPECT_EQ(g().Trace(), (std::vector<std::string>{"glPolygonMode 1032 6913", "glPolygonOffset -2 -2",
                                                     "glEnable 32823", "glEnable 10754"}));
    g().Forget();
    rend.PolygonOffsetOff();
    EXPECT_EQ(g().Trace(), (std::vector<std::string>{"glPolygonMode 1032 6914", "glPolygonOffset 0 0",
                                                     "glDisable 32823", "glDisable 10754"}));
}

TEST_F(GLStateTest, ImmediatePrimitivesSendEveryVertexInOrder)
{
    rend.SetTexEnv(kTexEnvReplace);
    g().Forget();
    // The packed colour holds alpha in its top byte: 0x80102030 is alpha 0x80, red 0x10, green
    // 0x20 and blue 0x30.
    rend.SetColorPacked(0x80102030u);
    rend.BeginPrimitive(kPrimQuads, 4);
    // Coordinates and colour are set once and hold for the vertices that follow; the colour is
    // expected four times, once per vertex.
    rend.SetUV(0.5f, 0.25f);
    for (int i = 0; i < 4; ++i)
        rend.EmitVertex(float(i), 2.0f * i, -1.0f);
    rend.EndPrimitive();
    // The environment goes back to modulate first; colours are red, green, blue, alpha.
    EXPECT_EQ(g().Trace({"glTexEnvi", "glBegin", "glEnd"}),
              (std::vector<std::string>{"glTexEnvi 8960 8704 8448", "glBegin 7", "glEnd"}));
    const auto colors = g().Calls("glColor4ub");
    ASSERT_EQ(colors.size(), 4u);
    EXPECT_EQ(colors[0].args, (std::vector<double>{0x10, 0x20, 0x30, 0x80}));
    EXPECT_EQ(g().Calls("glVertex3fv")[3].args, (std::vector<double>{3, 6, -1}));
    EXPECT_EQ(g().Calls("glTexCoord2fv")[0].args, (std::vector<double>{0.5, 0.25}));
    // Ending the primitive empties the vertex buffer and closes the batch, so the next primitive
    // starts from nothing.
    EXPECT_EQ(rend.VertexCount(), 0);
    EXPECT_EQ(rend.OpenBatchTexture(), -1);

    // More vertices than the buffer holds are refused, not written past it.
    rend.BeginPrimitive(kPrimLineStrip, YRendGL::kVertexBufferSize + 10);
    for (int i = 0; i < YRendGL::kVertexBufferSize + 10; ++i)
        rend.EmitVertex(0, 0, 0);
    EXPECT_EQ(rend.VertexCount(), YRendGL::kVertexBufferSize);
    rend.EndPrimitive();
}

TEST_F(GLStateTest, MatricesAreTransposedUnlessTheDriverDoesIt)
{
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    rend.LoadMatrix(m);
    const auto loaded = Last("glLoadMatrixf");
    ASSERT_EQ(loaded.size(), 16u);
    // The input counts along rows and OpenGL wants columns. Element 1 of the loaded matrix is row
    // 1, column 0 of the input, which is 4, and element 12 is row 0, column 3, which is 3.
    EXPECT_EQ(loaded[1], 4.0);
    EXPECT_EQ(loaded[12], 3.0);
    rend.Caps().hasTransposeMatrix = 1;
    // The flag and the entry point belong together: with both set the matrix is passed on as it
    // is, so element 1 stays 1.
    rend.Gl().glLoadTransposeMatrixfARB = fakegl::LoadTransposeMatrixf;
    rend.LoadMatrix(m);
    EXPECT_EQ(Last("glLoadTransposeMatrixfARB")[1], 1.0);
}

TEST_F(GLStateTest, DefaultStatesFollowTheCacheOnEveryUnit)
{
    rend.Caps().multitextureMode = 1;
    rend.ResetStateCache();
    // Fog is switched on in the cache before the call. It must come out enabled at the end, which
    // shows that the cached values are sent and not a fixed list.
    rend.SetRenderState(kStateFog, 1);
    g().Forget();
    rend.SetDefaultStates();
    EXPECT_EQ(rend.StagesInUse(), -1);
    EXPECT_EQ(rend.CurrentStage(), 0);
    // Unit 1 first (culling), then unit 0 (blending), then states 2 to 6.
    EXPECT_EQ(g().Trace({"glActiveTextureARB", "glEnable", "glDisable"}),
              (std::vector<std::string>{"glActiveTextureARB 33985", "glDisable 2884", "glActiveTextureARB 33984",
                                        "glDisable 3042", "glDisable 2929", "glDisable 3008", "glDisable 3089",
                                        "glEnable 3024", "glEnable 2912"}));
    // The colour records are reset for four units although only two are in use here.
    for (int u = 0; u < 4; ++u)
        EXPECT_EQ(rend.TexEnvColorRecord(u), 0);
    // Blend mode 0 is recorded and sent, so asking for it later is no change.
    EXPECT_EQ(rend.BlendMode(), kBlendZeroOne);
    EXPECT_EQ(Last("glBlendFunc"), (std::vector<double>{GL_ZERO, GL_ONE}));
}

// ---- Pixel format -----------------------------------------------------------------------

std::vector<int> g_askedSamples;
int g_mostSamples = 0;

// Stands for the chooser that takes a sample count. It notes each count asked for and accepts it
// up to g_mostSamples, so a test can read off the order of the attempts.
int ChooseStrict(GLDC*, const GLPixelFormat* want)
{
    g_askedSamples.push_back(want->samples);
    return want->samples <= g_mostSamples ? 1 : 0;
}
// The plain chooser finds format 1 at once, and SetFormat accepts only that number. A start
// without samples can therefore succeed when ChooseStrict has refused everything.
int ChooseNearest(GLDC*, const GLPixelFormat*) { return 1; }
bool SetFormat(GLDC*, int format) { return format == 1; }
int Describe(GLDC*, int, GLPixelFormat* out)
{
    out->colorBits = 24;
    out->depthBits = 16;
    out->stencilBits = 8;
    out->samples = g_mostSamples;
    return 1;
}

// Level 2 asks for 4 samples and level 1 for 2, and a refusal moves down one level. With at most 2
// on offer, level 2 asks for 4, is refused, gets 2 and ends as level 1. With none on offer it ends
// at 0, and a start at level 0 asks nothing.
TEST_F(GLStateTest, AntialiasingLevelFallsToWhatThePixelFormatsOffer)
{
    plat::GlEntryPoints& gl = rend.Gl();
    gl.wglChoosePixelFormatARB = ChooseStrict;
    gl.wglChoosePixelFormat = ChooseNearest;
    gl.wglSetPixelFormat = SetFormat;
    gl.wglDescribePixelFormat = Describe;
    rend.Caps().hasWglPixelFormatArb = 1;
    rend.Settings().antialiasAvailable = 1;
    const struct {
        int level, most, level2;
        std::vector<int> asked;
    } cases[] = {{2, 4, 2, {4}}, {2, 2, 1, {4, 2}}, {2, 0, 0, {4, 2}}, {1, 0, 0, {2}}, {0, 4, 0, {}}};
    for (const auto& c : cases) {
        g_askedSamples.clear();
        g_mostSamples = c.most;
        rend.Settings().antialias = c.level;
        ASSERT_EQ(rend.ChoosePixelFormat(), 1);
        EXPECT_EQ(rend.Settings().antialias, c.level2) << c.level << " " << c.most;
        EXPECT_EQ(g_askedSamples, c.asked);
        EXPECT_EQ(rend.TrueColor(), 1);
        EXPECT_EQ(rend.Settings().stencil, 8);
        // The description reports 16 depth bits, and the setting must follow what the format
        // really has.
        EXPECT_EQ(rend.Settings().depth16, 1);
    }
    // Without antialiasing available the level stays as it is.
    rend.Settings().antialiasAvailable = 0;
    rend.Settings().antialias = 2;
    g_askedSamples.clear();
    ASSERT_EQ(rend.ChoosePixelFormat(), 1);
    EXPECT_EQ(rend.Settings().antialias, 2);
    EXPECT_TRUE(g_askedSamples.empty());
    // A refused format fails.
    gl.wglSetPixelFormat = [](GLDC*, int) { return false; };
    EXPECT_EQ(rend.ChoosePixelFormat(), 0);
}

}  // namespace
