// Settings of section "rendGL", the display mode, the render window's pixel
// format and context, the hidden bootstrap window that reads the WGL-role
// extensions before any real context exists, and the frame bracket.

#include "render/gl/YRendGL.h"

#include <cstring>

#include "core/YConfig.h"
#include "core/YLog.h"
#include "platform/PlatGL.h"
#include "platform/PlatMessageBox.h"
#include "render/YRendHost.h"
#include "render/YRendKeys.h"

namespace {

constexpr const char* kBootstrapClass = "InitWGL";
constexpr const char* kErrorCaption = "OpenGL Error";

/// The sample count of an antialiasing level (1 two samples, 2 four).
int SamplesOfLevel(int level) { return level == 1 ? 2 : 4; }

}  // namespace

// ---- Settings ------------------------------------------------------------------------

void YRendGL::ReadSettings(int refreshOnly)
{
    // The base class reads its settings on both kinds of call. A refresh returns right after it,
    // so the members below keep their values from the last full read.
    YRend::ReadSettings(refreshOnly);
    if (refreshOnly)
        return;
    YConfig& c = *m_host->Config();
    m_configuredAnisotropy = m_settings.anisotropic;
    m_voodoo = Read(c, rendkeys::kGLVoodoo);
    const int swap = Read(c, rendkeys::kGLSwapControl);
    // Clamped to 0 or 1: a configured -1 becomes 0 and a 3 becomes 1.
    m_swapControl = swap < 0 ? 0 : (swap > 1 ? 1 : swap);
    m_useVertexArray = Read(c, rendkeys::kGLUseVertexArray);
    m_glType = Read(c, rendkeys::kGLType);
    // Runs after the base class's read, so the 0 written here wins over whatever that read left in
    // floatColor.
    if (m_glType)
        m_settings.floatColor = 0;
    m_settings.preTransform = Read(c, rendkeys::kGLPreTransform);
    m_settings.preTransformSemi = Read(c, rendkeys::kGLPreTransformSemi);
    m_settings.colorBytesRGB = 1;
    m_settings.meshVertexArrays = 0;
    m_useWinForCapturing = Read(c, rendkeys::kUseWinForCapturing);
}

// ---- Display mode ------------------------------------------------------------------------

int YRendGL::SetDisplayMode()
{
    const auto* mode = static_cast<const YRendGLMode*>(GetCurrentMode());
    if (!mode)
        return 0;
    // A windowed mode leaves the display alone, so it succeeds without an adapter.
    if (mode->windowed)
        return 1;
    auto* adapter = static_cast<YRendGLAdapter*>(GetCurrentAdapter());
    if (!adapter)
        return 0;
    // The last mode tested is not asked about twice while m_displayChanged is set. Shutdown clears
    // that flag, so the display is asked again after a restart.
    if (m_displayChanged && mode->display == adapter->lastSet)
        return 1;
    // The platform switches the display with the full-screen window
    // (OpenDisplay); here the display is asked whether it offers the mode.
    const bool offered = plat::TestDisplayMode(mode->display);
    adapter->lastSet = mode->display;
    if (!offered)
        YLog("rendGL", "the display does not offer %d x %d x %d", mode->width, mode->height, mode->bitsPerPixel);
    return offered ? 1 : 0;
}

// Undoes the setup in order: full screen is left while m_window still exists, the buffers go while
// the driver is still loaded, and the base class shuts down last. Both flags are cleared on the
// way, so a second call neither leaves full screen nor unloads the driver again.
void YRendGL::Shutdown()
{
    const auto* adapter = static_cast<const YRendGLAdapter*>(GetCurrentAdapter());
    if (m_displayChanged && adapter && adapter->desktopKnown && m_window)
        plat::LeaveFullScreen(plat::SdlWindowOf(m_window));
    m_displayChanged = 0;
    m_vertexBuffer.reset();
    m_indexBuffer.reset();
    if (m_driverLoaded) {
        plat::UnloadGLDriver();
        m_driverLoaded = 0;
    }
    YRend::Shutdown();
}

// ---- The render window, pixel format and context -----------------------------------------

plat::WindowHandle YRendGL::MakeRenderWindow(uint32_t exStyle, uint32_t style, int x, int y, int width, int height)
{
    // The window's pixel format is fixed when it is made: ask for what
    // ChoosePixelFormat will want, the nearest the display offers is taken.
    plat::GLPixelFormat want;
    // These requests mirror those in ChoosePixelFormat; change both together, or the window may be
    // made with a format that the later choice does not match.
    want.colorBits = m_trueColor ? 24 : 16;
    want.depthBits = 32;
    if (m_settings.antialias != 0 && m_settings.antialiasAvailable)
        want.samples = SamplesOfLevel(m_settings.antialias);
    // The handle leaves the callback through this captured variable. It stays null when the base
    // class cannot make the window, and the caller then gets null.
    plat::WindowHandle made = nullptr;
    plat::CreateWindowWithGLFormat(want, [&]() -> SDL_Window* {
        made = YRend::MakeRenderWindow(exStyle | plat::kWsExOpenGL, style, x, y, width, height);
        return made ? plat::SdlWindowOf(made) : nullptr;
    });
    return made;
}

// Picks a format for m_dc, multisampled first and plain as the fallback, sets it, and writes what
// was really obtained back into the settings. It must run before wglCreateContext, because a
// context takes its format from the device context.
int YRendGL::ChoosePixelFormat()
{
    plat::GLPixelFormat desc;
    desc.colorBits = m_trueColor ? 24 : 16;
    desc.depthBits = 32;
    desc.doubleBuffer = true;
    m_pixelFormat = plat::GLPixelFormat{};

    int format = 0;
    int level = m_settings.antialias;
    if (level != 0 && m_settings.antialiasAvailable) {
        const auto choose = [&](int samples) {
            plat::GLPixelFormat ms;
            ms.colorBits = desc.colorBits;
            ms.doubleBuffer = true;
            ms.samples = samples;
            // The ARB entry point is preferred to the EXT one. With neither, 0 means that no
            // format was found, the same as a failed search.
            if (m_caps.hasWglPixelFormatArb)
                return m_gl.wglChoosePixelFormatARB(m_dc, &ms);
            if (m_caps.hasWglPixelFormatExt)
                return m_gl.wglChoosePixelFormatEXT(m_dc, &ms);
            return 0;
        };
        format = choose(SamplesOfLevel(level));
        // Level 2 asks for four samples, then falls back to level 1 with two. If that fails as
        // well, the level becomes 0 and the plain request below takes over. The level reached is
        // stored in m_settings.antialias, which SetRenderState checks before it touches the
        // multisample state.
        if (format == 0 && level == 2) {
            level = 1;
            format = choose(SamplesOfLevel(level));
        }
        if (format == 0)
            level = 0;
        m_settings.antialias = level;
    }
    if (format == 0) {
        format = m_gl.wglChoosePixelFormat(m_dc, &desc);
        m_pixelFormat = desc;
        if (format == 0)
            return 0;
    }
    if (!m_gl.wglSetPixelFormat(m_dc, format))
        return 0;
    // The format obtained may differ from the request, so colour, stencil and depth settings
    // follow the description. A result of 32 colour and 24 depth bits gives m_trueColor true and
    // depth16 0; 16 depth bits give depth16 1.
    m_gl.wglDescribePixelFormat(m_dc, format, &m_pixelFormat);
    m_trueColor = m_pixelFormat.colorBits == 24 || m_pixelFormat.colorBits == 32;
    m_settings.stencil = m_pixelFormat.stencilBits;
    m_settings.depth16 = m_pixelFormat.depthBits <= 16 ? 1 : 0;
    return 1;
}

// The steps depend on each other: device context, pixel format, GL context, then making it
// current. m_window must exist already, and a 0 from any step ends the sequence.
int YRendGL::CreateContext()
{
    m_dcFromWindow = 1;
    m_dc = plat::GetGLDC(plat::SdlWindowOf(m_window));
    if (!m_dc)
        return 0;
    if (!ChoosePixelFormat())
        return 0;
    m_rc = m_gl.wglCreateContext(m_dc);
    if (!m_rc) {
        plat::MessageBox(m_window, plat::LastGLError(), kErrorCaption, plat::kMbOk);
        return 0;
    }
    if (!m_gl.wglMakeCurrent(m_dc, m_rc)) {
        YLog("rendGL", "cannot make the context current: %s", plat::LastGLError());
        return 0;
    }
    return 1;
}

// ---- Bootstrap window --------------------------------------------------------------------------

void YRendGL::ReadWglExtensions()
{
    plat::WindowClassDesc cls;
    cls.name = kBootstrapClass;
    cls.style = plat::kCsDblClks;
    // The extensions are read inside BootstrapMessage while the window is being created, so the
    // window has done its work once CreateWindow returns.
    cls.proc = &YRendGL::BootstrapWndProc;
    if (!plat::RegisterWindowClass(cls)) {
        plat::MessageBox(nullptr, "cannot register the window class \"InitWGL\"", kErrorCaption, plat::kMbOk);
        return;
    }
    plat::GLPixelFormat want;
    want.colorBits = m_trueColor ? 24 : 16;
    want.depthBits = 24;
    plat::WindowHandle window = nullptr;
    plat::CreateWindowWithGLFormat(want, [&]() -> SDL_Window* {
        // Passing this as the creation parameter lets the static BootstrapWndProc find the object.
        window = plat::CreateWindow(plat::kWsExOpenGL, kBootstrapClass, kBootstrapClass, plat::kWsPopup, 0, 0, 100, 100,
                                    nullptr, this);
        return window ? plat::SdlWindowOf(window) : nullptr;
    });
    if (window)
        plat::DestroyWindow(window);
    // Unregistered even when no window was made, so that a later call can register the same class
    // name again.
    plat::UnregisterWindowClass(kBootstrapClass);
}

// Routes window messages to the object. kWmNcCreate carries the pointer and stores it in the
// window's user data, from which later messages fetch it. A message that finds no pointer there is
// answered with 0.
plat::LResult YRendGL::BootstrapWndProc(plat::WindowHandle window, uint32_t message, plat::WParam wParam,
                                        plat::LParam lParam)
{
    if (message == plat::kWmNcCreate) {
        const auto* params = reinterpret_cast<const plat::CreateParams*>(lParam);
        auto* rend = static_cast<YRendGL*>(params ? params->createParam : nullptr);
        plat::SetWindowLongPtr(window, plat::kGwlpUserData, reinterpret_cast<intptr_t>(rend));
        return rend ? rend->BootstrapMessage(window, message, wParam, lParam)
                    : plat::DefWindowProc(window, message, wParam, lParam);
    }
    auto* rend = reinterpret_cast<YRendGL*>(plat::GetWindowLongPtr(window, plat::kGwlpUserData));
    return rend ? rend->BootstrapMessage(window, message, wParam, lParam) : 0;
}

plat::LResult YRendGL::BootstrapMessage(plat::WindowHandle window, uint32_t message, plat::WParam wParam,
                                        plat::LParam lParam)
{
    if (message != plat::kWmCreate)
        return plat::DefWindowProc(window, message, wParam, lParam);
    plat::GLPixelFormat desc;
    desc.colorBits = m_trueColor ? 24 : 16;
    desc.depthBits = 24;
    desc.doubleBuffer = true;
    plat::GLDC* dc = plat::GetGLDC(plat::SdlWindowOf(window));
    if (!dc)
        return plat::DefWindowProc(window, message, wParam, lParam);
    const int format = m_gl.wglChoosePixelFormat(dc, &desc);
    m_gl.wglSetPixelFormat(dc, format);
    plat::GLRC* rc = m_gl.wglCreateContext(dc);
    const bool current = rc && m_gl.wglMakeCurrent(dc, rc);

    // wglGetProcAddress needs a current context, so the lookups follow wglMakeCurrent. Pointers
    // that are already set are kept.
    if (!m_gl.wglGetExtensionsStringARB)
        m_gl.wglGetExtensionsStringARB = reinterpret_cast<decltype(m_gl.wglGetExtensionsStringARB)>(
            m_gl.wglGetProcAddress("wglGetExtensionsStringARB"));
    if (!m_gl.wglGetExtensionsStringEXT)
        m_gl.wglGetExtensionsStringEXT = reinterpret_cast<decltype(m_gl.wglGetExtensionsStringEXT)>(
            m_gl.wglGetProcAddress("wglGetExtensionsStringEXT"));
    const char* text = nullptr;
    if (m_gl.wglGetExtensionsStringARB)
        text = m_gl.wglGetExtensionsStringARB(dc);
    // The EXT query serves as fallback both when the ARB function is absent and when it returns no
    // string.
    if (!text && m_gl.wglGetExtensionsStringEXT)
        text = m_gl.wglGetExtensionsStringEXT();
    if (text) {
        m_wglExtensions = text;
        m_hasWglExtensions = true;
    }
    if (current)
        LoadGlExtensions();

    // The context is released before it is deleted, and the device context goes last because the
    // context was made on it.
    m_gl.wglMakeCurrent(nullptr, nullptr);
    if (rc)
        m_gl.wglDeleteContext(rc);
    plat::ReleaseGLDC(dc);
    return plat::DefWindowProc(window, message, wParam, lParam);
}

// ---- Frame ------------------------------------------------------------------------------------

int YRendGL::BeginFrame()
{
    SetDefaultStates();
    // PolygonOffsetOn switches to line mode, so filling is set again for the new frame.
    if (m_gl.glPolygonMode)
        m_gl.glPolygonMode(plat::GL_FRONT_AND_BACK, plat::GL_FILL);
    SetRenderStateCached(kStateDither, m_settings.dither);
    return 1;
}

void YRendGL::Present()
{
    if (!m_dc)
        return;
    // The window capture's stand-in: a frame about to be shown while a
    // screenshot waits is kept as it is shown (the back buffer's contents
    // after the swap are the driver's).
    m_shownFrameValid = false;
    if (m_useWinForCapturing && ScreenshotPending() && FrameBuffer() && m_rc) {
        const int w = m_viewport.right - m_viewport.left;
        const int h = m_viewport.bottom - m_viewport.top;
        // An empty viewport leaves m_shownFrameValid false, so the old contents of m_shownFrame do
        // not count as this frame.
        if (w > 0 && h > 0) {
            // Four elements per pixel: 640 by 480 gives 1228800. The casts come before the
            // multiplication so that it is not done in int.
            m_shownFrame.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
            ReadBuffer(m_shownFrame.data(), w, h);
            m_shownFrameValid = true;
        }
    }
    m_gl.wglSwapBuffers(m_dc);
}

void YRendGL::EndFrame() { Present(); }

// EndFrame has its own unconditional Present, so a nonzero argument here after EndFrame swaps a
// second time.
void YRendGL::Finish(int present)
{
    if (present)
        Present();
}
