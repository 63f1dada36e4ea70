// The OpenGL back end's object: construction, adapters and display modes,
// the entry-point table, device start and stop, and the array handles.

#include "render/gl/YRendGL.h"

#include <cstring>

#include "core/YLog.h"
#include "core/YStr.h"
#include "platform/PlatGL.h"
#include "render/YRendHost.h"

namespace {

// Runs the life of the OpenGL back end: it lists an adapter and its modes, loads the entry points,
// opens a window with a context and closes it all again. EnumModes takes the desktop's mode from
// the adapter that EnumAdapters stored, and StartDevice needs one of the listed modes to be
// selected. StartDevice loads the entry points, sets the mode and calls OpenDisplay, which ends
// with a black frame and the default states. StopDevice deletes the textures while the context
// still exists, then lets go of context and device handle.
constexpr const char* kAdapterName = "Standard OpenGL";
/// The system OpenGL library the platform layer loads.
constexpr const char* kDriverName = "libGL.so.1";

/// Candidate resolutions and depths of the mode list, in list order.
constexpr int kCandidates[][2] = {{320, 200}, {320, 240},  {512, 384},  {640, 400},   {640, 480},
                                  {800, 600}, {1024, 768}, {1152, 864}, {1280, 1024}, {1600, 1200}};
constexpr int kDepths[] = {15, 16, 24, 32};

}  // namespace

// ---- Mode list ---------------------------------------------------------------------

std::vector<YGLModeEntry>
BuildGLModeList(const plat::DisplayMode* desktop, const std::vector<plat::DisplayMode>& reported,
                const std::function<bool(const plat::DisplayMode& want, plat::DisplayMode* tested)>& test,
                int testDepths)
{
    // Modes are selected by index, so the order matters: windowed sizes first, then reported
    // modes, then those found by testing.
    std::vector<YGLModeEntry> out;
    if (desktop && desktop->bitsPerPixel >= 15) {
        const int dw = desktop->width, dh = desktop->height;
        auto addWindowed = [&](int w, int h) {
            out.push_back(YGLModeEntry{w, h, desktop->bitsPerPixel, 0, 1, *desktop});
        };
        // Three walks over the candidates; each stops at the first that does not fit.
        for (const auto& c : kCandidates) {
            // A window must be smaller than the desktop both ways. On 1024 x 768 this walk adds
            // 320 x 200 up to 800 x 600 and stops at 1024 x 768.
            if (!(c[0] < dw && c[1] < dh))
                break;
            addWindowed(c[0], c[1]);
        }
        for (const auto& c : kCandidates) {
            // The doubled width may equal the desktop's. On 1024 x 768 this adds 640 x 200, 640 x
            // 240 and 1024 x 384, and stops at 1280.
            if (!(2 * c[0] <= dw && c[1] < dh))
                break;
            addWindowed(2 * c[0], c[1]);
        }
        for (const auto& c : kCandidates) {
            // Here the doubled height may equal the desktop's: 1024 x 768 gets 320 x 400, 320 x
            // 480 and 512 x 768.
            if (!(c[0] < dw && 2 * c[1] <= dh))
                break;
            addWindowed(c[0], 2 * c[1]);
        }
    }
    for (const plat::DisplayMode& m : reported)
        if (m.bitsPerPixel >= 15)
            out.push_back(YGLModeEntry{m.width, m.height, m.bitsPerPixel, m.refresh, 0, m});
    if (!test)
        return out;
    const int refresh = desktop ? desktop->refresh : 0;
    for (const auto& c : kCandidates) {
        for (int depth : kDepths) {
            plat::DisplayMode want;
            want.width = c[0];
            want.height = c[1];
            // Without testDepths all four passes ask for the same mode with depth 0, and the check
            // for known modes lets in only the first.
            want.bitsPerPixel = testDepths ? depth : 0;
            want.refresh = refresh;
            // The new entry shows the wanted numbers but carries what the test wrote here, which
            // EnumModes stores for EnterFullScreen.
            plat::DisplayMode tested;
            if (!test(want, &tested))
                continue;
            bool known = false;
            // Refresh is not compared, so a size and depth already listed at another rate is not
            // added again.
            for (const YGLModeEntry& e : out)
                if (e.width == want.width && e.height == want.height && e.bitsPerPixel == want.bitsPerPixel)
                    known = true;
            if (!known)
                out.push_back(YGLModeEntry{want.width, want.height, want.bitsPerPixel, refresh, 0, tested});
        }
    }
    return out;
}

// ---- Construction ----------------------------------------------------------------------

YRendGL::YRendGL(YRendHost* host) : YRend(host), m_lookup(&plat::GetGLProcAddress)
{
    // Nulls m_rc and m_dc, which StopDevice takes to mean that there is nothing to close.
    ResetGlEntryPoints();
    m_vertexBuffer.reset(new YRendVertex[kVertexBufferSize]);
    m_indexBuffer.reset(new uint16_t[kIndexBufferSize]);
    m_settings.textureUnits = 1;
}

YRendGL::~YRendGL()
{
    // StopDevice has deleted every OpenGL object; the tables go with the members.
    m_textures.clear();
    m_freeTextures.clear();
    m_freeVertexArrays.clear();
    m_freeIndexArrays.clear();
}

// Forgets the handles without releasing them, so it must not run while a context or window is
// open.
void YRendGL::ResetGlEntryPoints()
{
    m_driverLoaded = 0;
    m_dc = nullptr;
    m_rc = nullptr;
    m_window = nullptr;
    m_driverPath[0] = '\0';
    m_displayChanged = 0;
    m_started = 0;
    ResetStateCache();
    plat::ResetGlEntryPoints(m_gl);
}

void YRendGL::Init()
{
    YRend::Init();
    EnumAdapters();
    // EnumAdapters returns 1 even when it finds nothing, so the adapter count decides.
    if (GetAdapterCount() > 0) {
        ResetStateCache();
        m_initialised = 1;
    }
}

int YRendGL::EnumAdapters()
{
    ClearAdapters();
    // Only the system's OpenGL library exists here; it is offered when it loads.
    if (!plat::InitWindowSystem() || !plat::GLDriverPresent())
        return 1;
    auto* adapter = new YRendGLAdapter(kAdapterName);
    // When the desktop's mode is unknown, EnumModes passes a null desktop and the list gets no
    // windowed sizes.
    adapter->desktopKnown = plat::GetDesktopDisplayMode(&adapter->desktop) ? 1 : 0;
    AddAdapter(adapter);
    return 1;
}

// Rebuilds the list from nothing, so an index selected earlier may stand for another mode
// afterwards.
int YRendGL::EnumModes(int testDepths, int)
{
    ClearModes();
    // The cast relies on EnumAdapters adding YRendGLAdapter objects only.
    auto* adapter = static_cast<YRendGLAdapter*>(GetCurrentAdapter());
    const plat::DisplayMode* desktop = adapter && adapter->desktopKnown ? &adapter->desktop : nullptr;
    const auto test = [](const plat::DisplayMode& want, plat::DisplayMode* tested) {
        return plat::FindDisplayMode(want, tested);
    };
    for (const YGLModeEntry& e : BuildGLModeList(desktop, plat::ListDisplayModes(), test, testDepths)) {
        auto* mode = new YRendGLMode(e.width, e.height, e.bitsPerPixel, e.refresh, e.windowed);
        mode->display = e.display;
        AddMode(mode);
    }
    return 1;
}

// ---- Entry points ------------------------------------------------------------------------

int YRendGL::LoadGlEntryPoints()
{
    // Written before loading, so that the failure message can name the library.
    StrCopyBounded(m_driverPath, sizeof m_driverPath, kDriverName);
    // The library is loaded once, while the entry points are looked up again on each call.
    if (!m_driverLoaded) {
        if (!plat::LoadGLDriver()) {
            YLog("rendGL", "cannot load %s: %s", m_driverPath, plat::LastGLError());
            return 0;
        }
        m_driverLoaded = 1;
    }
    if (!plat::LoadGlEntryPoints(m_gl, m_lookup)) {
        const char* missing = plat::FirstMissingGlEntryPoint(m_gl);
        YLog("rendGL", "the driver lacks %s", missing ? missing : "its lookup");
        return 0;
    }
    ReadWglExtensions();
    return 1;
}

// ---- Device start and stop ------------------------------------------------------------------

int YRendGL::StartDevice(plat::WindowHandle window)
{
    if (m_selectedMode < 0 || m_selectedMode >= GetModeCount())
        return 0;
    if (!LoadGlEntryPoints())
        return 0;
    if (!SetDisplayMode())
        return 0;
    // OpenDisplay can fail with a window or context already made. StopDevice tests m_rc and m_dc
    // and so copes with a partial start.
    if (!OpenDisplay(window)) {
        StopDevice();
        return 0;
    }
    m_started = 1;
    return 1;
}

int YRendGL::OpenDisplay(plat::WindowHandle window)
{
    // The steps depend on each other: going full screen needs the window, and the GL calls further
    // down need the context.
    if (!CreateRenderWindow(window))
        return 0;
    const auto* mode = static_cast<const YRendGLMode*>(GetCurrentMode());
    if (mode && !mode->windowed) {
        // The display changes mode for a full-screen window only.
        if (!plat::EnterFullScreen(plat::SdlWindowOf(m_window), mode->display)) {
            YLog("rendGL", "the display refuses %d x %d", mode->width, mode->height);
            return 0;
        }
        m_displayChanged = 1;
    }
    if (!CreateContext())
        return 0;
    if (!ApplyGlCardQuirks())
        return 0;
    plat::PlatRect client;
    // If the window cannot report its client area, the viewport's right and bottom edges serve as
    // its size.
    if (!plat::GetClientRect(m_window, &client))
        client = plat::PlatRect{0, 0, m_viewport.right, m_viewport.bottom};
    m_gl.glViewport(0, 0, client.right - client.left, client.bottom - client.top);
    // A black first frame.
    m_gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    m_gl.glClear(plat::GL_COLOR_BUFFER_BIT);
    // glFinish counts as optional in the table, hence the null test.
    if (m_gl.glFinish)
        m_gl.glFinish();
    m_gl.wglSwapBuffers(m_dc);
    SetDefaultStates();
    return 1;
}

void YRendGL::StopDevice()
{
    // With the counts at 0, freeing an old handle later only resets it to -1 and does not put it
    // on the free list.
    m_vertexArrayCount = 0;
    m_freeVertexArrays.clear();
    m_indexArrayCount = 0;
    m_freeIndexArrays.clear();

    // Every texture, free records included; the handles are invalid afterwards.
    for (int i = static_cast<int>(m_textures.size()) - 1; i >= 0; --i) {
        TextureRecord& t = m_textures[static_cast<size_t>(i)];
        // Names can be deleted only while a context exists. GL ignores 0 and unused names, so free
        // records need no test of their own.
        if (m_rc && m_gl.glDeleteTextures)
            m_gl.glDeleteTextures(1, &t.name);
        t.flags = 0;
    }
    m_textures.clear();
    m_freeTextures.clear();

    if (m_rc) {
        m_gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        SetRenderStateCached(kStateDepthTest, 1);
        SetRenderStateCached(kStateDepthWrite, 1);
        m_gl.glClear(plat::GL_COLOR_BUFFER_BIT);
        if (m_gl.glFinish)
            m_gl.glFinish();
        m_gl.wglSwapBuffers(m_dc);
        m_gl.wglMakeCurrent(nullptr, nullptr);
        // With m_deleteContextAtStop off the context is only unbound; m_rc is cleared either way.
        if (m_deleteContextAtStop)
            m_gl.wglDeleteContext(m_rc);
        m_rc = nullptr;
    }
    // The device handle goes after the context, because the last swap still needed it.
    if (m_dc) {
        plat::ReleaseGLDC(m_dc);
        m_dc = nullptr;
    }
    m_arrays = ClientArrays{};
    m_clipHintFastest = 0;

    YRend::StopDevice();
    // The window that held the display's mode is gone: the desktop's mode is back.
    m_displayChanged = 0;
    m_started = 0;
}

// ---- Vertex and index arrays: this back end keeps none ----------------------------------------

int YRendGL::CreateVertexArray(int, int, int, const void*, const uint16_t*, const float*, const float*, const float*,
                               const float*, int, int32_t*, int32_t*)
{
    // The 0 reports that no array was made; the two output handles are not written.
    return 0;
}

int YRendGL::LockVertexArray(int, int, int, int, int, void** outData, int* outStride)
{
    // Cleared outputs give a caller that ignores the result null and 0 instead of stale values.
    if (outData)
        *outData = nullptr;
    if (outStride)
        *outStride = 0;
    return 0;
}

int YRendGL::UnlockVertexArray(int, int, int, void**) { return 0; }

// Resetting the handle to -1 makes a second free do nothing. With a count of 3, handle 2 joins the
// free list, while handle 5 is only reset.
void YRendGL::FreeVertexArray(int32_t* handle)
{
    if (!handle || *handle < 0)
        return;
    if (*handle < m_vertexArrayCount)
        m_freeVertexArrays.push_back(*handle);
    *handle = -1;
}

// Keeps the same rule as FreeVertexArray, against the index arrays' own count and free list.
void YRendGL::FreeIndexArray(int32_t* handle)
{
    if (!handle || *handle < 0)
        return;
    if (*handle < m_indexArrayCount)
        m_freeIndexArrays.push_back(*handle);
    *handle = -1;
}

// Answers 1 without reading either handle, so a yes here does not prove that an array exists.
int YRendGL::IsArrayValid(const int32_t*, const int32_t*) { return 1; }
