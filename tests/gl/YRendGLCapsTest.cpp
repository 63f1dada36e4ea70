// Extension flags, card quirks, settings of section "rendGL" and the mode
// list, on the fake driver.

#include <gtest/gtest.h>

#include "render/gl/YRendGL.h"
#include "tests/gl/FakeGL.h"
#include "tests/gl/GLRendHost.h"

namespace {

using namespace plat;

// Checks how the renderer turns what a driver reports into capability flags and settings, and how
// the mode list is built. The fixture fills the renderer's function table from a fake driver and
// reads the settings once. A test then changes the fake's strings and limits or the host's config,
// runs LoadGlExtensions or ApplyGlCardQuirks, and reads the outcome from Caps and Settings. The
// order matters: config changes need another ReadSettings, and changes to the fake come after
// Install and before the call under test. The mode list tests need no driver and call
// BuildGLModeList directly.
class FakeGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table must be filled before a test calls the loader or the quirks, because both work
        // through it.
        fakegl::Install(rend.Gl());
        rend.ReadSettings(0);
    }
    FakeGL& g() { return FakeGL::Get(); }

    // The host is declared before the renderer because the renderer is built with its address;
    // members are destroyed in reverse order, so the host also outlives it.
    GLRendHost host;
    YRendGL rend{&host};
};

TEST_F(FakeGLTest, ExtensionFlagsFollowVersionAndAdvertisedNames)
{
    struct Case {
        const char* version;
        const char* extensions;
        const char* missing;  ///< extension function the lookup does not answer
        // Number of units the fake reports, not the number expected: the 4.5 row reports 8 and
        // still expects textureUnits to be 2.
        int units;
        int textureObject, bgra, edgeClamp, multitexture, textureUnits, compiled, compressed, extTexture;
    };
    // The version alone is enough for some flags: 1.1 gives texture objects and BGRA, 1.2 adds
    // edge clamping. At 1.0 the names decide, so the row with GL_EXT_bgra expects bgra 1 but
    // textureObject 0. Compressed textures need both compression names; GL_ARB_texture_compression
    // alone gives 0.
    const Case cases[] = {
        // ARB without one of its functions: no multitexture, and SGIS is not tried.
        {"1.1.0", "GL_ARB_multitexture GL_SGIS_multitexture", "glMultiTexCoord2fvARB", 2, 1, 1, 0, 0, 1, 0, 0, 0},
        {"1.2.1 Fake", "", nullptr, 2, 1, 1, 1, 0, 1, 0, 0, 0},
        {"1.0", "GL_EXT_bgra GL_SGIS_texture_edge_clamp", nullptr, 2, 0, 1, 1, 0, 1, 0, 0, 0},
        {"1.0", "", nullptr, 2, 0, 0, 0, 0, 1, 0, 0, 0},
        // Later versions keep what 1.1 and 1.2 brought.
        {"4.5 (Compatibility Profile) Mesa", "GL_ARB_multitexture", nullptr, 8, 1, 1, 1, 1, 2, 0, 0, 0},
        {"1.1", "GL_EXT_compiled_vertex_array GL_ARB_texture_compression GL_EXT_texture_compression_s3tc", nullptr, 2,
         1, 1, 0, 0, 1, 1, 1, 0},
        {"1.1", "GL_EXT_compiled_vertex_array GL_ARB_texture_compression", "glUnlockArraysEXT", 2, 1, 1, 0, 0, 1, 0, 0,
         0},
        // A name is a whole word: GL_EXT_texture3D is not GL_EXT_texture.
        {"1.1", "GL_EXT_texture3D", nullptr, 2, 1, 1, 0, 0, 1, 0, 0, 0},
        {"1.1", "GL_EXT_texture3D GL_EXT_texture", nullptr, 2, 1, 1, 0, 0, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // One renderer serves all rows, so the table and the fake are set up again for each, which
        // also brings back a function erased for an earlier row.
        fakegl::Install(rend.Gl());
        g().version = c.version;
        g().extensions = c.extensions;
        g().units = c.units;
        // The name stays advertised while its function cannot be found, so a flag has to rest on
        // both. Without glUnlockArraysEXT, compiled vertex arrays stay 0 although the extension is
        // listed.
        if (c.missing)
            g().procs.erase(c.missing);
        EXPECT_EQ(rend.LoadGlExtensions(), 1);
        const YRendGLCaps& caps = rend.Caps();
        SCOPED_TRACE(std::string(c.version) + " / " + c.extensions);
        EXPECT_EQ(caps.hasTextureObject, c.textureObject);
        EXPECT_EQ(caps.hasBgra, c.bgra);
        EXPECT_EQ(caps.hasEdgeClamp, c.edgeClamp);
        EXPECT_EQ(caps.multitextureMode, c.multitexture);
        EXPECT_EQ(rend.Settings().textureUnits, c.textureUnits);
        // Multitexturing follows from the usable units: 2 units give 1, a single unit gives 0.
        EXPECT_EQ(rend.Settings().multitexture, c.textureUnits > 1 ? 1 : 0);
        EXPECT_EQ(caps.hasCompiledVertexArrays, c.compiled);
        EXPECT_EQ(rend.Settings().compressedTextures, c.compressed);
        EXPECT_EQ(caps.hasExtTexture, c.extTexture);
        // The OpenGL 1.1 array functions are all in the table.
        EXPECT_EQ(caps.hasVertexArrays, 1);
        EXPECT_EQ(caps.hasCoreVertexArrays, 1);
    }
}

TEST_F(FakeGLTest, VertexArraysOffWhenTheSettingSaysSo)
{
    host.config.SetInt("rendGL", "useVertexArray", 0);
    // A changed config value reaches the renderer only through another full read.
    rend.ReadSettings(0);
    // Both array extensions are advertised, so zeros below come from the setting and not from a
    // driver that lacks them.
    g().extensions = "GL_EXT_vertex_array GL_EXT_compiled_vertex_array";
    rend.LoadGlExtensions();
    const YRendGLCaps& c = rend.Caps();
    // The flags are 0 or 1, so one sum of 0 shows that all four are off.
    EXPECT_EQ(c.hasVertexArrays + c.hasCoreVertexArrays + c.hasDrawArrays + c.hasDrawElements, 0);
}

TEST_F(FakeGLTest, AnisotropyAndLodBiasAreLimitedByTheDevice)
{
    host.config.SetFloat("text", "anisotropic", 8.0f);
    rend.ReadSettings(0);
    g().extensions = "GL_EXT_texture_filter_anisotropic GL_EXT_texture_lod_bias";
    g().maxAnisotropy = 4.0f;
    g().maxLodBias = 15.0f;
    rend.LoadGlExtensions();
    // The smaller of the configured 8 and the device's 4 wins.
    EXPECT_FLOAT_EQ(rend.Settings().anisotropic, 4.0f);
    EXPECT_EQ(rend.Settings().lodBiasSupported, 1);
    // The device's 15 is cut to 8, and the lower end mirrors it at -8.
    EXPECT_FLOAT_EQ(rend.Settings().lodBiasMax, 8.0f);
    EXPECT_FLOAT_EQ(rend.Settings().lodBiasMin, -8.0f);

    // A second reading on a device without the extension does not lose the
    // configured value for a third on one with it.
    g().extensions = "";
    rend.LoadGlExtensions();
    EXPECT_FLOAT_EQ(rend.Settings().anisotropic, 1.0f);
    g().extensions = "GL_EXT_texture_filter_anisotropic";
    g().maxAnisotropy = 16.0f;
    rend.LoadGlExtensions();
    // The limit is now 16, so the configured 8 fits. A 4 or a 1 here would mean that an earlier
    // device's limit had overwritten the configured value.
    EXPECT_FLOAT_EQ(rend.Settings().anisotropic, 8.0f);
}

TEST_F(FakeGLTest, AntialiasingNeedsPixelFormatAndMultisampleExtensions)
{
    g().extensions = "WGL_ARB_multisample";
    rend.LoadGlExtensions();
    EXPECT_EQ(rend.Settings().antialiasAvailable, 0);
    // Lambdas without captures convert to the table's plain function pointers. The typed slots are
    // filled first so that the same pointers can be handed to the lookup below.
    rend.Gl().wglChoosePixelFormatARB = [](GLDC*, const GLPixelFormat*) { return 1; };
    rend.Gl().wglGetPixelFormatAttribivARB = [](GLDC*, int, GLPixelFormat*) { return true; };
    rend.Gl().wglGetPixelFormatAttribfvARB = [](GLDC*, int, GLPixelFormat*) { return true; };
    // The loader finds extension functions by name, so the three must also be in the fake's
    // lookup; an advertised name alone would not do.
    g().procs["wglChoosePixelFormatARB"] = fakegl::Proc(rend.Gl().wglChoosePixelFormatARB);
    g().procs["wglGetPixelFormatAttribivARB"] = fakegl::Proc(rend.Gl().wglGetPixelFormatAttribivARB);
    g().procs["wglGetPixelFormatAttribfvARB"] = fakegl::Proc(rend.Gl().wglGetPixelFormatAttribfvARB);
    g().extensions = "WGL_ARB_pixel_format WGL_ARB_multisample";
    rend.LoadGlExtensions();
    EXPECT_EQ(rend.Settings().antialiasAvailable, 1);
    EXPECT_EQ(rend.Settings().antialias2, 1);
    EXPECT_EQ(rend.Settings().antialias4, 1);
    // Multisampling alone does not bring this mode; it also takes GL_NV_multisample_filter_hint,
    // added below.
    EXPECT_EQ(rend.Settings().quincunx, 0);
    g().extensions = "WGL_ARB_pixel_format WGL_ARB_multisample GL_NV_multisample_filter_hint";
    rend.LoadGlExtensions();
    EXPECT_EQ(rend.Settings().quincunx, 1) << "the filter hint with multisampling";
}

TEST_F(FakeGLTest, TheSystemsSoftwareRendererIsRefused)
{
    // Either string can cause a refusal: row two is refused by its vendor, row three by its
    // renderer in lower case. The renderer has to match as a whole, so "GDI Generic 2" is
    // accepted.
    const struct {
        const char* vendor;
        const char* renderer;
        int accepted;
    } cases[] = {
        {"Microsoft Corporation", "GDI Generic", 0},
        {"gdi vendor", "Something", 0},
        {"Mesa/X.org", "gdi generic", 0},
        {"Mesa/X.org", "llvmpipe (LLVM 15.0.6, 256 bits)", 1},
        {"Mesa/X.org", "GDI Generic 2", 1},
    };
    for (const auto& c : cases) {
        fakegl::Install(rend.Gl());
        g().vendor = c.vendor;
        g().renderer = c.renderer;
        EXPECT_EQ(rend.ApplyGlCardQuirks(), c.accepted) << c.vendor << " / " << c.renderer;
    }
}

TEST_F(FakeGLTest, TextureSizeIsTheReportedOneLimitedByTheProxyProbe)
{
    // The used size is the smaller of the reported size and what the proxy accepts, and at most
    // 4096: 16384 with a proxy limit of 8192 gives 4096. If the proxy accepts nothing, as with 0,
    // the reported 2048 stands.
    const struct {
        int reported, proxy, size;
    } cases[] = {{1024, 2048, 1024}, {16384, 8192, 4096}, {4096, 512, 512}, {2048, 0, 2048}};
    for (const auto& c : cases) {
        fakegl::Install(rend.Gl());
        g().maxTexture = c.reported;
        g().proxyLimit = c.proxy;
        ASSERT_EQ(rend.ApplyGlCardQuirks(), 1);
        // The reported size is kept unchanged beside the limited one, so 16384 stays readable here
        // while 4096 is what textures are held to.
        EXPECT_EQ(rend.Settings().maxTextureSize, c.reported);
        EXPECT_EQ(rend.Settings().maxTextureSizeReal, c.size) << c.reported << " / " << c.proxy;
        // One side is above every limit in the table and the other below, which shows that each
        // side is clamped by itself.
        int w = 8000, h = 100;
        rend.ClampTextureSize(&w, &h);
        EXPECT_EQ(w, c.size);
        EXPECT_EQ(h, 100);
    }
    // Without glGetIntegerv the reported size is 256.
    fakegl::Install(rend.Gl());
    // Cleared after Install, which would otherwise put the function back.
    rend.Gl().glGetIntegerv = nullptr;
    rend.ApplyGlCardQuirks();
    EXPECT_EQ(rend.Settings().maxTextureSize, 256);
    EXPECT_EQ(rend.Settings().maxTextureSizeReal, 256);
}

TEST_F(FakeGLTest, BoardRulesApplyOnlyWithPresets)
{
    // Runs a complete start for one board. ApplyGlCardQuirks loads the extension flags itself: the
    // second start gets compiled arrays back without a call to LoadGlExtensions. Installing the
    // fake each time keeps the recorded calls to those of one start.
    const auto start = [&](const char* renderer, int presets) {
        fakegl::Install(rend.Gl());
        host.config.SetInt("rend", "usePresets", presets);
        host.config.SetInt("rendGL", "swapControl1", 1);
        rend.ReadSettings(0);
        g().renderer = renderer;
        g().extensions = "GL_EXT_compiled_vertex_array WGL_EXT_swap_control";
        return rend.ApplyGlCardQuirks();
    };
    ASSERT_EQ(start("3Dfx/Voodoo3 (tm)", 1), 1);
    // The extension is advertised, so the 0 is the board rule overriding what was detected.
    EXPECT_EQ(rend.Caps().hasCompiledVertexArrays, 0);
    EXPECT_EQ(rend.Settings().singleTexture, 1);

    ASSERT_EQ(start("3Dfx/Voodoo3 (tm)", 0), 1);
    EXPECT_EQ(rend.Caps().hasCompiledVertexArrays, 1);
    EXPECT_EQ(rend.Settings().singleTexture, 0);
    // The default state, the probe and the swap interval apply all the same.
    EXPECT_EQ(rend.Settings().maxTextureSizeReal, 2048);
    // The count is asserted because the next line reads the first entry.
    ASSERT_EQ(g().Calls("wglSwapIntervalEXT").size(), 1u);
    EXPECT_EQ(g().Calls("wglSwapIntervalEXT")[0].args[0], 1);
    EXPECT_EQ(g().Calls("glCullFace").size(), 1u);

    ASSERT_EQ(start("Rage RAGE 128 Pro", 1), 1);
    EXPECT_EQ(rend.Caps().hasCompiledVertexArrays, 0);
    EXPECT_EQ(rend.Settings().mipMode, 1);
    EXPECT_EQ(rend.Settings().mipModeB, 1);
    EXPECT_EQ(rend.Settings().minMode, 0);
    EXPECT_EQ(rend.Settings().magMode, 1);

    ASSERT_EQ(start("3Dfx/Voodoo4 4500", 1), 1);
    EXPECT_EQ(rend.Caps().hasDrawElements, 0);
    EXPECT_EQ(rend.DeleteContextAtStop(), 0);

    ASSERT_EQ(start("3Dfx Interactive Voodoo2(tm)", 1), 1);
    EXPECT_EQ(rend.Settings().voodoo2, 1);
    ASSERT_EQ(start("Radeon 7000 DDR x86/SSE2", 1), 1);
    EXPECT_EQ(rend.Caps().hasDrawElements, 0);
}

TEST_F(FakeGLTest, QuirksLeaveTheCacheMatchingTheDefaultDevice)
{
    ASSERT_EQ(rend.ApplyGlCardQuirks(), 1);
    // The cache was reset after the defaults were sent; texturing is on,
    // fog off, the environment colour the table's first entry.
    EXPECT_EQ(rend.StagesInUse(), 1);
    EXPECT_EQ(rend.RenderState(kStateFog), 0);
    EXPECT_EQ(rend.TexEnvColorRecord(0), 0);
    EXPECT_EQ(rend.CurrentColor(), 0xFFFFFFFFu);
    // Coordinate generation is prepared for all four coordinates and left off.
    EXPECT_EQ(g().Calls("glTexGeni").size(), 4u);
    // The S, T, R and Q enums are consecutive, so one range test finds all four among the other
    // glDisable calls.
    int genOff = 0;
    for (const FakeCall& c : g().Calls("glDisable"))
        genOff += c.args[0] >= GL_TEXTURE_GEN_S && c.args[0] <= GL_TEXTURE_GEN_Q;
    EXPECT_EQ(genOff, 4);
}

TEST_F(FakeGLTest, SettingsOfSectionRendGL)
{
    // Values outside 0 and 1 are clamped to the nearer end: 5 becomes 1, -3 becomes 0.
    const struct {
        int swap, expected;
    } swaps[] = {{5, 1}, {-3, 0}, {0, 0}, {1, 1}};
    for (const auto& c : swaps) {
        host.config.SetInt("rendGL", "swapControl1", c.swap);
        rend.ReadSettings(0);
        EXPECT_EQ(rend.SwapControlSetting(), c.expected) << c.swap;
    }
    host.config.SetInt("rend", "floatColor", 1);
    host.config.SetInt("rendGL", "gltype", 1);
    host.config.SetInt("rendGL", "preTransform", 40);
    rend.ReadSettings(0);
    // The config asks for float colours, but gltype 1 overrides that and selects RGB colour bytes
    // without mesh vertex arrays.
    EXPECT_EQ(rend.Settings().floatColor, 0);
    EXPECT_EQ(rend.Settings().preTransform, 40);
    EXPECT_EQ(rend.Settings().colorBytesRGB, 1);
    EXPECT_EQ(rend.Settings().meshVertexArrays, 0);
    // The refresh-only read leaves the section alone.
    host.config.SetInt("rendGL", "gltype", 0);
    // With gltype back at 0 a full read could honour floatColor 1; the unchanged 0 shows that the
    // section was not read again.
    rend.ReadSettings(1);
    EXPECT_EQ(rend.Settings().floatColor, 0);
    EXPECT_EQ(host.config.GetInt("rendGL", "useVertexArray", -1), 1);  // written back with its default
}

// ---- Mode list ------------------------------------------------------------------------------

std::vector<std::string> Names(const std::vector<YGLModeEntry>& modes)
{
    // An entry becomes text such as 640x480x16w, with w for windowed, so whole lists compare in
    // order and a mismatch is readable. Refresh rate and display mode are not part of the text.
    std::vector<std::string> out;
    for (const YGLModeEntry& m : modes)
        out.push_back(std::to_string(m.width) + "x" + std::to_string(m.height) + "x" + std::to_string(m.bitsPerPixel) +
                      (m.windowed ? "w" : ""));
    return out;
}

plat::DisplayMode Mode(int w, int h, int bpp, int hz = 60)
{
    plat::DisplayMode m;
    m.width = w;
    m.height = h;
    m.bitsPerPixel = bpp;
    m.refresh = hz;
    return m;
}

TEST(YRendGLModeListTest, WindowedModesFitTheDesktopInThreeWalks)
{
    const plat::DisplayMode desktop = Mode(1024, 768, 16);
    // After the plain sizes come those with half the height, 640x400 giving 640x200, then those
    // with half the width, 1024x768 giving 512x768. A window may match the desktop in one
    // dimension, but 1024x768 itself is absent.
    const std::vector<std::string> expected = {"320x200x16w",  "320x240x16w", "512x384x16w", "640x400x16w",
                                               "640x480x16w",  "800x600x16w", "640x200x16w", "640x240x16w",
                                               "1024x384x16w", "320x400x16w", "320x480x16w", "512x768x16w"};
    EXPECT_EQ(Names(BuildGLModeList(&desktop, {}, nullptr, 1)), expected);
    for (const YGLModeEntry& m : BuildGLModeList(&desktop, {}, nullptr, 1)) {
        // A window has no refresh rate of its own, so the desktop's 60 is not copied into the
        // entry.
        EXPECT_EQ(m.refresh, 0);
        EXPECT_EQ(m.display, desktop);
    }
}

TEST(YRendGLModeListTest, EightBitDesktopsAndModesAreLeftOut)
{
    const plat::DisplayMode desktop = Mode(1024, 768, 8);
    const std::vector<plat::DisplayMode> reported = {Mode(640, 480, 8), Mode(800, 600, 16, 75), Mode(800, 600, 16, 75)};
    // Reported duplicates stay.
    EXPECT_EQ(Names(BuildGLModeList(&desktop, reported, nullptr, 1)),
              (std::vector<std::string>{"800x600x16", "800x600x16"}));
    // Without a desktop mode there is nothing to fit windows into, and no other source adds
    // entries.
    EXPECT_TRUE(BuildGLModeList(nullptr, {}, nullptr, 1).empty());
}

TEST(YRendGLModeListTest, TestedModesAreAddedOnceWithTheirDepthOrNone)
{
    const plat::DisplayMode desktop = Mode(800, 600, 32, 72);
    std::vector<plat::DisplayMode> asked;
    // Stands in for the driver's mode test: it records each request, then accepts widths up to
    // 1024 with depth 0 or 32.
    const auto test = [&](const plat::DisplayMode& want, plat::DisplayMode* got) {
        asked.push_back(want);
        *got = want;
        return want.width <= 1024 && (want.bitsPerPixel == 0 || want.bitsPerPixel == 32);
    };
    // Without depths: each fitting resolution once, 0 bits per pixel.
    std::vector<YGLModeEntry> list = BuildGLModeList(&desktop, {}, test, 0);
    int tested = 0;
    for (const YGLModeEntry& m : list)
        if (!m.windowed) {
            EXPECT_EQ(m.bitsPerPixel, 0);
            EXPECT_EQ(m.refresh, 72);
            ++tested;
        }
    // The desktop is only 800x600, yet 1024x768 counts: full-screen modes are limited by the test,
    // not by the desktop size.
    EXPECT_EQ(tested, 7);  // 320x200 .. 1024x768
    // Counts every request, refused ones included, which is why it exceeds the seven accepted
    // modes.
    EXPECT_EQ(asked.size(), 40u);
    for (const plat::DisplayMode& w : asked)
        EXPECT_EQ(w.refresh, 72);

    // With depths, a reported mode is not added again.
    list = BuildGLModeList(&desktop, {Mode(640, 480, 32, 60)}, test, 1);
    int at640 = 0;
    for (const YGLModeEntry& m : list)
        if (!m.windowed && m.width == 640 && m.height == 480)
            ++at640;
    EXPECT_EQ(at640, 1);
    for (const YGLModeEntry& m : list) {
        if (!m.windowed) {
            EXPECT_EQ(m.bitsPerPixel, 32);
        }
    }
}

}  // namespace
