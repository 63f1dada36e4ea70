/*
 * Checks the SDL-based layer that offers WGL-style calls for windows, pixel formats, contexts and
 * swapping. Two tests need no driver: the order of fallback formats and the names the layer
 * answers itself. The others mostly open a GLTestWindow, draw or query through its function table,
 * and compare what the layer reports with what OpenGL says. A window needs a pixel format before a
 * context can be made, and a context has to be current before buffers can be swapped.
 */
#include "platform/PlatGL.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/PlatDisplay.h"
#include "platform/PlatGLTable.h"
#include "tests/gl/GLTestWindow.h"

using namespace plat;

namespace {

// Fields not named here keep their defaults, so a test states only the colour, depth and sample
// counts it cares about.
GLPixelFormat Want(int colorBits, int depthBits, int samples)
{
    GLPixelFormat f;
    f.colorBits = colorBits;
    f.depthBits = depthBits;
    f.samples = samples;
    return f;
}

// For each sample count the depths are tried from the wanted one down, and only then does the
// sample count drop. Asking for 2 samples and 24 bits gives (2,24), (2,16), (0,24), (0,16):
// multisampling is given up later than depth. Samples go 8, 4, 2, 0 and depth 32, 24, 16, and a
// wanted depth of 0 stays 0.
TEST(GLPixelFormatCandidatesTest, SamplesOutermostThenDepthDownwards)
{
    using Pairs = std::vector<std::pair<int, int>>;  // (samples, depth)
    const struct {
        int samples;
        int depth;
        Pairs expected;
    } cases[] = {
        {4, 32, {{4, 32}, {4, 24}, {4, 16}, {2, 32}, {2, 24}, {2, 16}, {0, 32}, {0, 24}, {0, 16}}},
        {2, 24, {{2, 24}, {2, 16}, {0, 24}, {0, 16}}},
        {0, 16, {{0, 16}}},
        {8, 16, {{8, 16}, {4, 16}, {2, 16}, {0, 16}}},
        {0, 0, {{0, 0}}},
    };
    for (const auto& c : cases) {
        GLPixelFormat want = Want(16, c.depth, c.samples);
        want.stencilBits = 8;
        Pairs got;
        for (const GLPixelFormat& f : GLPixelFormatCandidates(want)) {
            got.emplace_back(f.samples, f.depthBits);
            // Colour and stencil are never lowered; they pass unchanged into each candidate.
            EXPECT_EQ(f.colorBits, 16);
            EXPECT_EQ(f.stencilBits, 8);
        }
        EXPECT_EQ(got, c.expected) << "samples " << c.samples << " depth " << c.depth;
    }
}

TEST(GLProcAddressTest, WglRoleNamesAnsweredByThisLayer)
{
    // No driver is loaded: only this layer's own names answer.
    EXPECT_EQ(GetGLProcAddress("wglSwapIntervalEXT"), reinterpret_cast<GlProc>(&SetGLSwapInterval));
    EXPECT_EQ(GetGLProcAddress("wglCreateContext"), reinterpret_cast<GlProc>(&CreateGLContext));
    EXPECT_EQ(GetGLProcAddress("wglAllocateMemoryNV"), nullptr);
    EXPECT_EQ(GetGLProcAddress("wglChoosePixelFormatEXT"), nullptr);
    EXPECT_EQ(GetGLProcAddress(nullptr), nullptr);
}

using PlatGLTest = GLDisplayTest;

TEST_F(PlatGLTest, ContextReportsTheFormatItObtained)
{
    GLTestWindow w(320, 240, Want(24, 32, 0));
    ASSERT_TRUE(w.ok()) << LastGLError();
    EXPECT_EQ(w.asked().samples, 0);

    GLPixelFormat got;
    // The layer numbers its formats from 1 and offers just this one; the result is 1 on success
    // and 0 for an index it does not have.
    ASSERT_EQ(DescribeGLPixelFormat(w.dc(), 1, &got), 1);
    EXPECT_EQ(GetGLPixelFormat(w.dc()), 1);

    // What the driver says about the current frame buffer.
    const GlEntryPoints& gl = w.gl();
    GLint red = 0, green = 0, blue = 0, depth = 0, stencil = 0;
    GLboolean doubleBuffer = GL_FALSE;
    gl.glGetIntegerv(GL_RED_BITS, &red);
    gl.glGetIntegerv(GL_GREEN_BITS, &green);
    gl.glGetIntegerv(GL_BLUE_BITS, &blue);
    gl.glGetIntegerv(GL_DEPTH_BITS, &depth);
    gl.glGetIntegerv(GL_STENCIL_BITS, &stencil);
    gl.glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffer);
    EXPECT_EQ(got.redBits, red);
    EXPECT_EQ(got.greenBits, green);
    EXPECT_EQ(got.blueBits, blue);
    // Colour bits count red, green and blue without alpha, so an 8-8-8 buffer counts as 24.
    EXPECT_EQ(got.colorBits, red + green + blue);
    EXPECT_EQ(got.depthBits, depth);
    EXPECT_EQ(got.stencilBits, stencil);
    EXPECT_EQ(got.doubleBuffer, doubleBuffer == GL_TRUE);
    EXPECT_GE(got.colorBits, 24);
    // The comparison uses the format finally asked for, since the window may have fallen back to a
    // smaller depth than the 32 bits wanted here.
    EXPECT_GE(got.depthBits, w.asked().depthBits);
    EXPECT_TRUE(got.doubleBuffer);

    // The strict choice holds the obtained format to the minimums asked.
    EXPECT_EQ(ChooseGLPixelFormatExact(w.dc(), &got), 1);
    GLPixelFormat deeper = got;
    deeper.depthBits = got.depthBits + 1;
    // One bit more than the obtained depth is enough for a refusal: the exact choice answers 0
    // instead of the nearest format.
    EXPECT_EQ(ChooseGLPixelFormatExact(w.dc(), &deeper), 0);
    GLPixelFormat moreSamples = got;
    moreSamples.samples = got.samples + 2;
    EXPECT_EQ(ChooseGLPixelFormatExact(w.dc(), &moreSamples), 0);

    // A window's format is set once.
    EXPECT_TRUE(SetGLPixelFormat(w.dc(), 1));
    EXPECT_FALSE(SetGLPixelFormat(w.dc(), 2));
}

TEST_F(PlatGLTest, MultisampleRequestGetsTheNearestTheDisplayOffers)
{
    GLTestWindow w(160, 120, Want(24, 32, 4));
    ASSERT_TRUE(w.ok()) << LastGLError();
    GLPixelFormat got;
    ASSERT_EQ(DescribeGLPixelFormat(w.dc(), 1, &got), 1);
    const int asked = w.asked().samples;
    // These are the steps of the candidate list for 4 samples, so which one comes out depends on
    // the display.
    EXPECT_TRUE(asked == 4 || asked == 2 || asked == 0) << asked;
    EXPECT_GE(got.samples, asked);
    // Zero colour and depth set no minimum, which leaves the sample count alone to decide the
    // match.
    GLPixelFormat strict = Want(0, 0, asked);
    EXPECT_EQ(ChooseGLPixelFormatExact(w.dc(), &strict), 1);
}

TEST_F(PlatGLTest, DescribeBeforeAnyContextRestoresNothingCurrent)
{
    SDL_Window* window = CreateGLWindow("probe", 0, 0, 64, 64, kGLWindowHidden, Want(16, 16, 0));
    ASSERT_NE(window, nullptr) << LastGLError();
    GLDC* dc = GetGLDC(window);
    ASSERT_NE(dc, nullptr);
    GLPixelFormat got;
    EXPECT_EQ(DescribeGLPixelFormat(dc, 1, &got), 1);
    EXPECT_GE(got.depthBits, 16);
    // Describing a format before the window has a context must not leave one current as a side
    // effect.
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(DescribeGLPixelFormat(dc, 2, &got), 0);
    // No context without a pixel format.
    EXPECT_EQ(CreateGLContext(dc), nullptr);
    // The device context belongs to the window, so it is released while the window still exists.
    ReleaseGLDC(dc);
    SDL_DestroyWindow(window);
}

TEST_F(PlatGLTest, ClearAndFixedFunctionDrawReadBack)
{
    const int kW = 200;
    const int kH = 100;
    GLTestWindow w(kW, kH, Want(24, 32, 0));
    ASSERT_TRUE(w.ok()) << LastGLError();
    const GlEntryPoints& gl = w.gl();
    ASSERT_NE(gl.glGetString(GL_VERSION), nullptr);

    gl.glViewport(0, 0, kW, kH);
    gl.glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Immediate mode with the fixed-function matrices: a compatibility context.
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    // One unit is one pixel under this projection, so the quad from x = 0 to kW / 2 covers the
    // left 100 of the 200 columns.
    gl.glOrtho(0, kW, 0, kH, -1, 1);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    gl.glDisable(GL_DEPTH_TEST);
    gl.glColor3f(1.0f, 0.0f, 0.0f);
    gl.glBegin(GL_QUADS);
    gl.glVertex2f(0, 0);
    gl.glVertex2f(kW / 2.0f, 0);
    gl.glVertex2f(kW / 2.0f, kH);
    gl.glVertex2f(0, kH);
    gl.glEnd();
    gl.glFinish();
    EXPECT_EQ(gl.glGetError(), GL_NO_ERROR);

    unsigned char left[4];
    unsigned char right[4];
    // The first point, (50, 50), lies inside the red quad. The second, (199, 99), lies in the half
    // that only the clear has touched.
    ReadPixel(gl, kW / 4, kH / 2, left);
    ReadPixel(gl, kW - 1, kH - 1, right);
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[1], 0);
    EXPECT_EQ(left[2], 0);
    // The clear colour times 255 is 63.75, 127.5 and 191.25. A tolerance of 1 allows for 127.5
    // being stored as either 127 or 128.
    EXPECT_NEAR(right[0], 64, 1);
    EXPECT_NEAR(right[1], 128, 1);
    EXPECT_NEAR(right[2], 191, 1);

    EXPECT_TRUE(SwapGLBuffers(w.dc()));
}

TEST_F(PlatGLTest, SwapControlFollowsItsExtensionName)
{
    GLTestWindow w(64, 64, Want(24, 24, 0));
    ASSERT_TRUE(w.ok()) << LastGLError();
    const GlExtensionStrings strings = ReadGlExtensionStrings(w.gl(), w.dc());
    ASSERT_NE(strings.gl, nullptr);
    ASSERT_NE(strings.wgl, nullptr);
    EXPECT_TRUE(HasExtensionWord(strings.wgl, "WGL_ARB_pixel_format"));

    // This is a copy, because loading an extension writes its slots into the table it is given.
    GlEntryPoints gl = w.gl();
    const bool advertised = LoadGlExtension(gl, strings, "WGL_EXT_swap_control", &GetGLProcAddress);
    EXPECT_EQ(advertised, HasExtensionWord(strings.wgl, "WGL_EXT_swap_control"));
    EXPECT_EQ(SetGLSwapInterval(1), advertised);
    // The two interval slots are called only when the extension is advertised; otherwise they may
    // be null.
    if (advertised) {
        EXPECT_TRUE(gl.wglSwapIntervalEXT(1));
        EXPECT_EQ(gl.wglGetSwapIntervalEXT(), 1);
        EXPECT_TRUE(gl.wglSwapIntervalEXT(0));
        EXPECT_EQ(gl.wglGetSwapIntervalEXT(), 0);
    }

    // Without a current context only the base names are offered.
    ASSERT_TRUE(MakeGLCurrent(nullptr, nullptr));
    const char* bare = GetGLPlatformExtensions(w.dc());
    EXPECT_FALSE(HasExtensionWord(bare, "WGL_EXT_swap_control"));
    EXPECT_TRUE(HasExtensionWord(bare, "WGL_ARB_extensions_string"));
    EXPECT_FALSE(SwapGLBuffers(w.dc()));
    // The context is made current again before w goes out of scope at the end of the test.
    ASSERT_TRUE(MakeGLCurrent(w.dc(), w.rc()));
}

TEST_F(PlatGLTest, WindowedModeSmallerThanTheDesktop)
{
    DisplayMode desktop;
    ASSERT_TRUE(GetDesktopDisplayMode(&desktop));
    const int kW = 640;
    const int kH = 480;
    // A desktop no larger than 640 by 480 stops the test here, since it could not tell a window
    // from a full screen.
    ASSERT_LT(kW, desktop.width);
    ASSERT_LT(kH, desktop.height);

    GLTestWindow w(kW, kH, Want(24, 32, 0));
    ASSERT_TRUE(w.ok()) << LastGLError();
    EXPECT_FALSE(IsFullScreen(w.window()));
    int dw = 0;
    int dh = 0;
    ASSERT_TRUE(GetGLDrawableSize(w.window(), &dw, &dh));
    EXPECT_EQ(dw, kW);
    EXPECT_EQ(dh, kH);

    // The context's first viewport covers exactly the window.
    GLint viewport[4] = {};
    w.gl().glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kW);
    EXPECT_EQ(viewport[3], kH);

    // Desktop unchanged by a window.
    DisplayMode after;
    ASSERT_TRUE(GetDesktopDisplayMode(&after));
    EXPECT_EQ(after, desktop);
}

TEST_F(PlatGLTest, StartStopCycles)
{
    for (int cycle = 0; cycle < 5; ++cycle) {
        ASSERT_TRUE(LoadGLDriver()) << LastGLError();
        {
            // The inner block destroys the window and its context before the check for a current
            // context and before the driver is unloaded.
            GLTestWindow w(128, 96, Want(16, 32, 0));
            ASSERT_TRUE(w.ok()) << "cycle " << cycle << ": " << LastGLError();
            const GlEntryPoints& gl = w.gl();
            const float level = static_cast<float>(cycle) / 4.0f;
            gl.glClearColor(level, 0.0f, 1.0f - level, 1.0f);
            gl.glClear(GL_COLOR_BUFFER_BIT);
            unsigned char px[4];
            ReadPixel(gl, 10, 10, px);
            // Cycle 1 clears red to 0.25, which is 63.75 in bytes, while the integer division
            // gives 63; the tolerance of 1 covers the difference. Each cycle has its own colour,
            // so a picture left over from the cycle before would not pass.
            EXPECT_NEAR(px[0], cycle * 255 / 4, 1) << "cycle " << cycle;
            EXPECT_NEAR(px[2], 255 - cycle * 255 / 4, 1) << "cycle " << cycle;
            EXPECT_TRUE(SwapGLBuffers(w.dc()));
        }
        EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
        UnloadGLDriver();
    }
}

TEST_F(PlatGLTest, SurfaceOnlyForGLWindows)
{
    SDL_Window* plain = SDL_CreateWindow("plain", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
    ASSERT_NE(plain, nullptr) << SDL_GetError();
    // The window was made without SDL_WINDOW_OPENGL, so the layer gives no device context for it.
    EXPECT_EQ(GetGLDC(plain), nullptr);
    SDL_DestroyWindow(plain);
    EXPECT_EQ(GetGLDC(nullptr), nullptr);
    EXPECT_EQ(CreateGLWindow("zero", 0, 0, 0, 10, 0, Want(24, 32, 0)), nullptr);
}

}  // namespace
