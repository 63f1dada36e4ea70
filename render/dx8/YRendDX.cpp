// The Direct3D back end: object, loading, adapters and modes, adapter
// selection, the device start with its fallback ladder, the frame bracket
// with lost-device recovery, the release of the device, the settings.

#include "render/dx8/YRendDX.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "core/YConfig.h"
#include "core/YLog.h"
#include "platform/PlatGL.h"
#include "render/YRendHost.h"
#include "render/YRendKeys.h"
#include "render/dx8/YRendDXKeys.h"

using namespace d3d8;

namespace {

/// The runtime's entry point, found in process (the layer is linked in).
IDirect3D8* (*g_direct3DCreate8)(UINT) = nullptr;

// Compares without regard to letter case. EnumAdapters uses it to tell adapter names apart, and
// EqualNoCase builds on it for the driver checks in StartDevice.
bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char above 127 can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A null pointer counts as an empty string here, so null and "" compare equal.
bool EqualNoCase(const char* a, const char* b) { return SameName(a ? a : "", b ? b : ""); }

}  // namespace

YRendDX::YRendDX(YRendHost* host) : YRend(host)
{
    // Each byte of both caches starts as 0xFF, so no entry reads as an ordinary small state value
    // such as 0 before the device has been given one.
    std::memset(m_tssCache, 0xFF, sizeof m_tssCache);
    std::memset(m_rsCache, 0xFF, sizeof m_rsCache);
    // Direct3D 8 puts pixel centres on whole coordinates and texel centres on halves. Shifting 2D
    // drawing by half a pixel lines the two up, so that images are not blurred across neighbouring
    // pixels.
    m_offset2D[0] = -0.5f;
    m_offset2D[1] = -0.5f;
}

YRendDX::~YRendDX() = default;

// Keeps the line in m_traces as well as logging it. The text goes through "%s", so a percent sign
// in it is not taken as a format.
void YRendDX::Trace(const std::string& text)
{
    m_traces.push_back(text);
    YLog("rendDX", "%s", text.c_str());
}

// Fills the file-wide entry point that Init and SelectAdapter create the interface with. A
// repeated call returns 1 at once.
int YRendDX::LoadD3D8()
{
    if (m_loaded)
        return 1;
    // The device layer is part of the program: its entry point is at hand.
    g_direct3DCreate8 = &Direct3DCreate8;
    m_loaded = 1;
    return g_direct3DCreate8 != nullptr;
}

// Makes an interface only to list the adapters, and counts as initialised only if at least one was
// found. The interface is let go again at the end; SelectAdapter makes the one that the device
// start uses.
void YRendDX::Init()
{
    YRend::Init();
    if (!LoadD3D8())
        return;
    m_d3d = g_direct3DCreate8(D3D_SDK_VERSION);
    if (!m_d3d)
        return;
    EnumAdapters();
    if (m_adapters.count > 0) {
        ResetStateCache();
        m_initialised = 1;
    }
    m_d3d->Release();
    m_d3d = nullptr;
}

// Rebuilds the adapter list from the live interface. The old list is cleared first, so without an
// interface the result is 0 and an empty list.
int YRendDX::EnumAdapters()
{
    ClearAdapters();
    if (!m_d3d)
        return 0;
    const UINT count = m_d3d->GetAdapterCount();
    for (UINT ordinal = 0; ordinal < count; ++ordinal) {
        auto* a = new YRendDXAdapter();
        m_d3d->GetAdapterIdentifier(ordinal, 0, &a->identifier);
        a->ordinal = ordinal;
        std::string name = a->identifier.Description;
        // Shortened a word at a time to at most 30 characters.
        while (name.size() > 30) {
            // Each round drops trailing blanks, then the last word, then the blanks before it.
            // "Alpha Beta Gamma Delta Epsilon Zeta" has 35 characters; one round leaves "Alpha
            // Beta Gamma Delta Epsilon", exactly 30, and the loop ends.
            while (!name.empty() && IsBlank(name.back()))
                name.pop_back();
            while (!name.empty() && !IsBlank(name.back()))
                name.pop_back();
            while (!name.empty() && IsBlank(name.back()))
                name.pop_back();
        }
        // Told apart from the names listed before: " 2", then " 3" and on.
        bool first = true;
        // After each change the name is compared with the whole list again, since the changed name
        // may be taken too. With three cards called "X", the third goes from "X" to "X 2", clashes
        // again and ends as "X 3". The suffix comes after the shortening, so a name can reach 32
        // characters.
        for (;;) {
            bool clash = false;
            for (int i = 0; i < m_adapters.count; ++i)
                if (m_adapters[i]->name && SameName(m_adapters[i]->name, name))
                    clash = true;
            if (!clash)
                break;
            if (first) {
                name += " 2";
                first = false;
            } else {
                ++name.back();
            }
        }
        FreeOwnedString(&a->name);
        // The adapter gets its own copy of the string, because the local name ends with this round
        // of the loop.
        a->name = StrDup(name.c_str());
        AddAdapter(a);
    }
    return 1;
}

// Gives the colour depth used to describe modes. Formats not listed here count as 8, which
// EnumModes reads as too shallow for windowed modes.
int YRendDX::FormatBits(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return 15;
    case D3DFMT_R5G6B5:
        return 16;
    case D3DFMT_R8G8B8:
        return 24;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 32;
    default:
        return 8;
    }
}

// Lists the current adapter's modes in two groups, windowed sizes derived from the desktop and
// then the full-screen modes the adapter reports, and strikes out the unusable ones at the end.
// Returns 1 even when there is no interface or adapter; the list is then empty.
int YRendDX::EnumModes(int, int)
{
    ClearModes();
    auto* adapter = static_cast<YRendDXAdapter*>(GetCurrentAdapter());
    if (!m_d3d || !adapter)
        return 1;
    const UINT ordinal = adapter->ordinal;
    D3DDISPLAYMODE desktop;
    // A window shares the desktop's pixel format, so windowed modes are offered only when that
    // format has at least 15 bits.
    if (Succeeded(m_d3d->GetAdapterDisplayMode(ordinal, &desktop)) && FormatBits(desktop.Format) >= 15) {
        static const int kSizes[][2] = {{320, 200}, {320, 240},  {512, 384},  {640, 400},   {640, 480},
                                        {800, 600}, {1024, 768}, {1152, 864}, {1280, 1024}, {1600, 1200}};
        const int dw = static_cast<int>(desktop.Width);
        const int dh = static_cast<int>(desktop.Height);
        // A windowed mode takes its format and refresh rate from the desktop; only the size is its
        // own.
        const auto add = [&](int w, int h) {
            auto* m = new YRendDXMode(w, h, FormatBits(desktop.Format), static_cast<int>(desktop.RefreshRate), 1);
            m->display =
                D3DDISPLAYMODE{static_cast<UINT>(w), static_cast<UINT>(h), desktop.RefreshRate, desktop.Format};
            m->usable = 1;
            AddMode(m);
        };
        // Widths and heights never fall along the table, so the first size that does not fit ends
        // the pass without losing a later one. On a 1024 x 768 desktop this adds 320 x 200 up to
        // 800 x 600, six modes.
        for (const auto& s : kSizes) {
            if (!(s[0] < dw && s[1] < dh))
                break;
            add(s[0], s[1]);
        }
        // The same sizes at double width, which may equal the desktop's width while the height
        // must stay below it. A 1024 x 768 desktop gets 640 x 200, 640 x 240 and 1024 x 384.
        for (const auto& s : kSizes) {
            if (!(2 * s[0] <= dw && s[1] < dh))
                break;
            add(2 * s[0], s[1]);
        }
        // The same sizes at double height. A 1024 x 768 desktop gets 320 x 400, 320 x 480 and 512
        // x 768; 640 x 800 is too tall and ends the pass.
        for (const auto& s : kSizes) {
            if (!(s[0] < dw && 2 * s[1] <= dh))
                break;
            add(s[0], 2 * s[1]);
        }
    }
    const UINT count = m_d3d->GetAdapterModeCount(ordinal);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE d;
        if (Failed(m_d3d->EnumAdapterModes(ordinal, i, &d)))
            continue;
        auto* m = new YRendDXMode(static_cast<int>(d.Width), static_cast<int>(d.Height), FormatBits(d.Format),
                                  static_cast<int>(d.RefreshRate), 0);
        m->display = d;
        m->usable = 1;
        AddMode(m);
    }
    // Modes the device cannot take are removed.
    for (int i = 0; i < m_modes.count;) {
        const auto* m = static_cast<const YRendDXMode*>(m_modes[i]);
        const D3DFORMAT f = m->display.Format;
        // The format must work both as display and back buffer, in the mode's own windowed or
        // full-screen state, and as a render target surface.
        if (Failed(m_d3d->CheckDeviceType(ordinal, D3DDEVTYPE_HAL, f, f, m->windowed)) ||
            Failed(m_d3d->CheckDeviceFormat(ordinal, D3DDEVTYPE_HAL, f, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, f))) {
            // The list owns its modes, so the entry is deleted before the later ones move down.
            // The index stays where it is, because the next mode to test now sits in this place.
            delete m_modes[i];
            for (int k = i; k + 1 < m_modes.count; ++k)
                m_modes[k] = m_modes[k + 1];
            --m_modes.count;
        } else {
            ++i;
        }
    }
    return 1;
}

// Makes the interface if there is none, for instance after Init or StopDevice let it go, and turns
// the adapter's capabilities into settings. StartDevice relies on the interface and m_caps left
// here.
int YRendDX::SelectAdapter(int index)
{
    if (!YRend::SelectAdapter(index))
        return 0;
    if (!m_d3d)
        m_d3d = g_direct3DCreate8 ? g_direct3DCreate8(D3D_SDK_VERSION) : nullptr;
    if (!m_d3d)
        return 0;
    EnumAdapters();
    // Fetched only after EnumAdapters, which has just replaced the entries of the list.
    auto* adapter = static_cast<YRendDXAdapter*>(GetCurrentAdapter());
    if (!adapter)
        return 0;
    m_d3d->GetDeviceCaps(adapter->ordinal, D3DDEVTYPE_HAL, &m_caps);
    if (m_raportCaps)
        for (const std::string& line : ReportDeviceCaps(m_caps))
            Trace(line);
    m_settings.fullscreenGamma = (m_caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA) ? 1 : 0;
    // A texture unit needs both a blend stage and a texture slot, so the smaller number counts: 8
    // stages with 4 simultaneous textures give 4 units. The result is at least 1, and exactly 1
    // when m_multitexture1 is off.
    int units = static_cast<int>(std::min(m_caps.MaxTextureBlendStages, m_caps.MaxSimultaneousTextures));
    units = std::max(units, 1);
    if (!m_multitexture1)
        units = 1;
    m_settings.textureUnits = units;
    m_settings.lodBiasSupported = (m_caps.RasterCaps & D3DPRASTERCAPS_MIPMAPLODBIAS) ? 1 : 0;
    m_settings.lodBiasMin = -8.0f;
    m_settings.lodBiasMax = 8.0f;
    m_settings.multitexture = units > 1 ? 1 : 0;
    m_fogAllowed = 1;
    return 1;
}

// Takes the first depth format in order of preference that the adapter supports and that goes with
// the display format. Needs an interface and a current adapter, which StartDevice checks
// beforehand. On failure it returns 0 and leaves *depth and the settings as they were.
int YRendDX::ChooseDepthFormat(D3DFORMAT display, D3DFORMAT* depth)
{
    struct Candidate {
        D3DFORMAT format;
        int stencil;
    };
    // With a 16-bit display the 16-bit depth formats come first; otherwise the deeper ones do,
    // with the 16-bit formats as the last resort.
    static const Candidate kSixteen[] = {{D3DFMT_D16_LOCKABLE, 0}, {D3DFMT_D16, 0},   {D3DFMT_D15S1, 1},
                                         {D3DFMT_D32, 0},          {D3DFMT_D24S8, 1}, {D3DFMT_D24X4S4, 1},
                                         {D3DFMT_D24X8, 0}};
    static const Candidate kOther[] = {{D3DFMT_D32, 0},     {D3DFMT_D24X8, 0},        {D3DFMT_D24S8, 1},
                                       {D3DFMT_D24X4S4, 1}, {D3DFMT_D16_LOCKABLE, 0}, {D3DFMT_D16, 0},
                                       {D3DFMT_D15S1, 1}};
    const bool sixteen = display == D3DFMT_R5G6B5 || display == D3DFMT_X1R5G5B5 || display == D3DFMT_A1R5G5B5 ||
                         display == D3DFMT_A4R4G4B4 || display == D3DFMT_A8R3G3B2 || display == D3DFMT_X4R4G4B4;
    const UINT ordinal = static_cast<YRendDXAdapter*>(GetCurrentAdapter())->ordinal;
    for (const Candidate& c : sixteen ? kSixteen : kOther) {
        // Both questions are needed: a depth format may exist on the adapter and still not be
        // usable together with this render target format.
        if (Succeeded(m_d3d->CheckDeviceFormat(ordinal, D3DDEVTYPE_HAL, display, D3DUSAGE_DEPTHSTENCIL,
                                               D3DRTYPE_SURFACE, c.format)) &&
            Succeeded(m_d3d->CheckDepthStencilMatch(ordinal, D3DDEVTYPE_HAL, display, display, c.format))) {
            *depth = c.format;
            m_settings.stencil = c.stencil;
            // D15S1 counts as 16-bit depth as well, since its stencil bit shares the same 16-bit
            // word.
            m_settings.depth16 =
                c.format == D3DFMT_D16_LOCKABLE || c.format == D3DFMT_D16 || c.format == D3DFMT_D15S1 ? 1 : 0;
            return 1;
        }
    }
    return 0;
}

plat::WindowHandle YRendDX::MakeRenderWindow(uint32_t exStyle, uint32_t style, int x, int y, int width, int height)
{
    // The device layer draws with a GL context on this window.
    plat::WindowHandle made = nullptr;
    // The callback hands back only the SDL window, so the platform handle is carried out through
    // the captured variable. It stays null if the base class could not make the window.
    plat::CreateWindowWithGLFormat(plat::GLPixelFormat{}, [&]() -> SDL_Window* {
        made = YRend::MakeRenderWindow(exStyle | plat::kWsExOpenGL, style, x, y, width, height);
        return made ? plat::SdlWindowOf(made) : nullptr;
    });
    return made;
}

// Brings the device up in a fixed order: window, depth format, antialiasing level, device, then
// what depends on the device. Needs a successful SelectAdapter before it, for the interface and
// the capabilities.
int YRendDX::StartDevice(plat::WindowHandle parent)
{
    if (!YRend::StartDevice(parent))
        return 0;
    Trace("YRendDX::Start");
    if (!CreateRenderWindow(parent))
        return 0;
    auto* adapter = static_cast<YRendDXAdapter*>(GetCurrentAdapter());
    auto* mode = static_cast<YRendDXMode*>(GetCurrentMode());
    if (!adapter || !mode || !m_d3d)
        return 0;
    const UINT ordinal = adapter->ordinal;
    m_present = D3DPRESENT_PARAMETERS{};
    const D3DFORMAT format = mode->display.Format;
    D3DFORMAT depth = D3DFMT_UNKNOWN;
    if (!ChooseDepthFormat(format, &depth))
        return 0;
    m_depthFormat = depth;

    const BOOL windowed = mode->windowed;
    // Colour and depth buffers must have the same sample count, so a level is supported only if
    // both formats allow it.
    const auto supports = [&](D3DMULTISAMPLE_TYPE t) {
        return Succeeded(m_d3d->CheckDeviceMultiSampleType(ordinal, D3DDEVTYPE_HAL, format, windowed, t)) &&
               Succeeded(m_d3d->CheckDeviceMultiSampleType(ordinal, D3DDEVTYPE_HAL, depth, windowed, t));
    };
    const bool two = supports(D3DMULTISAMPLE_2_SAMPLES);
    const bool four = supports(D3DMULTISAMPLE_4_SAMPLES);
    m_settings.antialias2 = two ? 1 : 0;
    m_settings.antialias4 = four ? 1 : 0;
    m_settings.antialiasAvailable = two || four ? 1 : 0;
    // The wish is lowered to what is supported. With a wish of 2 and only two samples available
    // the level becomes 1; with neither available it falls on to 0.
    int level = std::clamp(m_settings.antialias, 0, 2);
    if (level == 2 && !four)
        level = 1;
    if (level == 1 && !two)
        level = 0;

    D3DPRESENT_PARAMETERS& p = m_present;
    p.Windowed = windowed;
    p.BackBufferCount = 3;
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = depth;
    p.BackBufferFormat = format;
    // In a window the back buffer size stays zero, which makes the runtime take the size of the
    // window's client area.
    if (!windowed) {
        p.BackBufferWidth = mode->display.Width;
        p.BackBufferHeight = mode->display.Height;
        p.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
        p.FullScreen_PresentationInterval =
            m_presentationIntervalOne ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_DEFAULT;
    }
    p.hDeviceWindow = m_window ? plat::SdlWindowOf(m_window) : nullptr;
    // Has to run again after each change of level, because the sample type and the swap effect
    // depend on it. Direct3D allows multisampling only with the discard effect, so the flip
    // setting matters at level 0 alone.
    const auto applyLevel = [&]() {
        p.MultiSampleType = level == 2   ? D3DMULTISAMPLE_4_SAMPLES
                            : level == 1 ? D3DMULTISAMPLE_2_SAMPLES
                                         : D3DMULTISAMPLE_NONE;
        p.SwapEffect =
            level != 0 ? D3DSWAPEFFECT_DISCARD : (m_swapEffectFlip ? D3DSWAPEFFECT_FLIP : D3DSWAPEFFECT_DISCARD);
    };
    applyLevel();
    DWORD vp = (m_caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                                 : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    for (;;) {
        // The runtime may write into the parameters it is given. Each try gets a copy, so a failed
        // one does not disturb the ladder, and only the values of the successful one reach
        // m_present, which BeginFrame later resets with.
        D3DPRESENT_PARAMETERS attempt = p;
        const HRESULT hr = m_d3d->CreateDevice(ordinal, D3DDEVTYPE_HAL, p.hDeviceWindow, vp, &attempt, &m_device);
        if (Succeeded(hr)) {
            p = attempt;
            break;
        }
        m_device = nullptr;
        bool retry = false;
        // Short of video memory, antialiasing and back buffers are given up in turn. From level 2
        // with 3 buffers the tries are level 1 with 3, level 1 with 2, level 0 with 2, level 0
        // with 1.
        if (hr == D3DERR_OUTOFVIDEOMEMORY) {
            retry = true;
            if (level == 2)
                level = 1;
            else if (p.BackBufferCount == 3)
                p.BackBufferCount = 2;
            else if (level == 1)
                level = 0;
            else if (p.BackBufferCount == 2)
                p.BackBufferCount = 1;
            else
                retry = false;
        } else if (hr == D3DERR_NOTAVAILABLE) {
            retry = true;
            // Vertex processing steps down from hardware to mixed to software; the level and the
            // buffer count stay as they are.
            if (vp == D3DCREATE_HARDWARE_VERTEXPROCESSING)
                vp = D3DCREATE_MIXED_VERTEXPROCESSING;
            else if (vp == D3DCREATE_MIXED_VERTEXPROCESSING)
                vp = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
            else
                retry = false;
        }
        // Reached by other errors and when a ladder above has run out. Antialiasing still drops
        // one level per try, and only a failure at level 0 ends the start.
        if (!retry) {
            // The general failure step.
            if (level == 2) {
                level = 1;
            } else if (level == 1) {
                level = 0;
            } else {
                Trace(TraceDxError(hr));
                Trace("CreateDevice failed");
                return 0;
            }
        }
        applyLevel();
    }
    // From here on the setting holds the level that was granted, not the one asked for.
    m_settings.antialias = level;

    // Comes after the device creation, because the grey palette is loaded into the device.
    ProbeTextureFormats(format);
    m_device->GetDeviceCaps(&m_caps);
    SetGammaRamp();
    // The stencil flag is passed only when the depth format has stencil bits; Direct3D refuses the
    // whole clear otherwise.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | (m_settings.stencil ? D3DCLEAR_STENCIL : 0),
                    0x0000004F, 1.0f, 0);
    m_device->Present(nullptr, nullptr, nullptr, nullptr);

    if (!CreateDynamicBuffers() || m_shaders[2] == 0) {
        Trace("the dynamic buffers or the vertex shaders cannot be made");
        return 0;
    }
    m_settings.gammaCalibration = (m_caps.Caps2 & D3DCAPS2_CANCALIBRATEGAMMA) ? 1 : 0;
    m_settings.maxTextureSize = static_cast<int>(std::min(m_caps.MaxTextureWidth, m_caps.MaxTextureHeight));
    m_settings.maxTextureSizeReal = m_settings.maxTextureSize;

    // Driver workarounds.
    const char* driver = adapter->identifier.Driver;
    const char* description = adapter->identifier.Description;
    if (EqualNoCase(driver, "i81xdnt5.dll") && EqualNoCase(description, "Intel(R) 82815 Graphics Controller")) {
        // Clearing m_multitexture1 as well keeps a later SelectAdapter at one unit, until the
        // settings are read in full again.
        m_multitexture1 = 0;
        m_settings.textureUnits = 1;
        m_settings.multitexture = 0;
    }
    // Only the first seven characters count, so longer descriptions that begin with "RAGE XL"
    // match too. The length test keeps the string constructor from reading past the end.
    if (EqualNoCase(driver, "ati2drad.dll") && std::strlen(description) >= 7 &&
        EqualNoCase(std::string(description, 7).c_str(), "RAGE XL")) {
        m_fogAllowed = 0;
        m_settings.minMode = 0;
        m_settings.magMode = 1;
        m_settings.mipMode = 1;
        m_settings.mipModeB = 1;
    }

    m_started = 1;
    ApplyStartStates();
    YLog("rendDX", "the Direct3D renderer started on %s, %d x %d%s", adapter->name ? adapter->name : "", mode->width,
         mode->height, mode->windowed ? " in a window" : " full screen");
    return 1;
}

// Puts the device and the caches into one known state, both at the first start and after a Reset,
// which loses the device's states.
void YRendDX::ApplyStartStates()
{
    // The marker stands for an unknown value, so the cached setters below do not take an old entry
    // for the device's present state.
    std::fill(&m_rsCache[0], &m_rsCache[0] + 16, kMarker);
    std::fill(&m_tssCache[0][0], &m_tssCache[0][0] + 8 * 13, kMarker);
    for (int id : {0, 1, 2, 3, 4, 5, 6, 8, 9})
        DisableState(id);
    m_blend = 0;
    SetBlendCached(3);
    m_device->SetRenderState(D3DRS_LIGHTING, 0);
    // Lighting was set on the device directly, so the cache entry is written by hand to agree with
    // it.
    m_rsCache[11] = 0;
    for (DWORD s = 0; s < 4; ++s) {
        m_device->SetTexture(s, nullptr);
        // The second argument is a slot of m_tssCache, not a D3DTSS number. The thirteen slots 0
        // to 12 are all given a value for each of these four stages.
        SetTextureStageStateCached(static_cast<int>(s), 9, 0);
        SetTextureStageStateCached(static_cast<int>(s), 0, D3DTA_CURRENT);
        SetTextureStageStateCached(static_cast<int>(s), 1, D3DTA_TEXTURE);
        SetTextureStageStateCached(static_cast<int>(s), 2, D3DTOP_SELECTARG1);
        SetTextureStageStateCached(static_cast<int>(s), 3, D3DTA_CURRENT);
        SetTextureStageStateCached(static_cast<int>(s), 4, D3DTA_DIFFUSE);
        SetTextureStageStateCached(static_cast<int>(s), 5, D3DTOP_SELECTARG1);
        SetTextureStageStateCached(static_cast<int>(s), 11, D3DTEXF_LINEAR);
        SetTextureStageStateCached(static_cast<int>(s), 10, D3DTEXF_LINEAR);
        SetTextureStageStateCached(static_cast<int>(s), 12, D3DTEXF_LINEAR);
        SetTextureStageStateCached(static_cast<int>(s), 6, D3DTADDRESS_WRAP);
        SetTextureStageStateCached(static_cast<int>(s), 7, D3DTADDRESS_WRAP);
        SetTextureStageStateCached(static_cast<int>(s), 8, 0);
    }
    if (m_stagesInUse != 1)
        SetTextureStage(1);
}

// Asks for each listed format whether it can be used for textures with this display format. Needs
// the device as well as the interface.
void YRendDX::ProbeTextureFormats(D3DFORMAT display)
{
    const UINT ordinal = static_cast<YRendDXAdapter*>(GetCurrentAdapter())->ordinal;
    for (int i = 0; i < kFormatCount; ++i)
        m_formatSupport[i] =
            Succeeded(m_d3d->CheckDeviceFormat(ordinal, D3DDEVTYPE_HAL, display, 0, D3DRTYPE_TEXTURE, ListFormat(i)))
                ? 1
                : 0;
    // Entry 12 also needs palettes with alpha, since the palette below carries its values in the
    // alpha channel too.
    if (!(m_caps.TextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE))
        m_formatSupport[12] = 0;
    // Compression is offered only if both of these formats are there.
    m_settings.compressedTextures = m_formatSupport[24] && m_formatSupport[28] ? 1 : 0;
    if (m_formatSupport[12]) {
        PALETTEENTRY grey[256];
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<BYTE>(i);
            // Each index maps to itself in all four channels, so a texel of 200 reads as grey 200
            // with alpha 200. One-byte texels thus serve as brightness and alpha alike.
            grey[i] = PALETTEENTRY{v, v, v, v};
        }
        m_device->SetPaletteEntries(0, grey);
        m_device->SetCurrentTexturePalette(0);
    }
}

// Opens the scene, first recovering a lost device if that has become possible. Returns 0 when
// nothing can be drawn in this frame; the next call tries again.
int YRendDX::BeginFrame()
{
    if (!m_device)
        return 0;
    const HRESULT level = m_device->TestCooperativeLevel();
    if (Failed(level)) {
        // A device that is still lost cannot be reset yet, so the frame is given up and nothing is
        // released.
        if (level != D3DERR_DEVICENOTRESET)
            return 0;
        m_device->ResourceManagerDiscardBytes(0);
        // The dynamic buffers must be released before Reset, which fails while any default-pool
        // resource is left. CreateDynamicBuffers makes them anew afterwards.
        ReleaseDeviceResources(0);
        // Every default-pool vertex array goes, or Reset is refused; the
        // meshes' handles to them answer invalid and are made again.
        FreeAllArrays(true);
        Trace("device->Reset(&dpp)");
        // Reset may write into its parameters, so it gets a copy and m_present stays good for the
        // next recovery.
        D3DPRESENT_PARAMETERS p = m_present;
        if (Failed(m_device->Reset(&p)))
            return 0;
        if (!CreateDynamicBuffers())
            return 0;
        // Every cached state goes to the device again.
        std::fill(&m_rsCache[0], &m_rsCache[0] + 16, kMarker);
        std::fill(&m_tssCache[0][0], &m_tssCache[0][0] + 8 * 13, kMarker);
        ApplyStartStates();
    }
    if (Failed(m_device->BeginScene()))
        return 0;
    if (m_settings.dither != RenderState(5))
        SetRenderState(5, m_settings.dither);
    SetDefaultStates();
    m_firstPrimitive = 1;
    return 1;
}

void YRendDX::EndFrame()
{
    if (!m_device)
        return;
    // Vertices still waiting are drawn now, because drawing is allowed only between BeginScene and
    // EndScene.
    if (m_vertexCount > 0)
        EndPrimitive();
    m_device->EndScene();
    // The result is not looked at here: a device lost at this point is noticed by
    // TestCooperativeLevel in the next BeginFrame.
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
}

// With 0 nothing happens: the scene stays open and no picture is shown.
void YRendDX::Finish(int present)
{
    if (present)
        EndFrame();
}

// Gives up the dynamic buffers and vertex shaders and forgets what was bound, leaving the device
// itself alone. Used before a Reset and by StopDevice; the argument makes no difference.
int YRendDX::ReleaseDeviceResources(int)
{
    // Unbinding comes first, so that the device no longer holds the buffers when they are
    // released.
    UnbindAll();
    if (m_dynamicVertices)
        m_dynamicVertices->Release();
    if (m_dynamicIndices)
        m_dynamicIndices->Release();
    m_dynamicVertices = nullptr;
    m_dynamicIndices = nullptr;
    for (int i = kDeclarationCount - 1; i >= 0; --i) {
        if (m_shaders[i] && m_device)
            m_device->DeleteVertexShader(m_shaders[i]);
        m_shaders[i] = 0;
    }
    m_indexBuffer = nullptr;
    m_baseVertex = 0;
    // These values match no real shader, texture or stage count, so the next request is not
    // mistaken for something already set. ApplyStartStates relies on this: with m_stagesInUse at
    // -1 it calls SetTextureStage(1) again.
    m_vertexShader = 0xFFFFFFFFu;
    m_alphaRef = -1.0f;
    for (int s = 0; s < kStageCount; ++s) {
        m_texEnv[s] = -1;
        m_boundTexture[s] = -1;
    }
    m_stagesInUse = -1;
    for (int& st : m_states)
        st = 0;
    return 1;
}

// Tears down in reverse order of dependence: buffers, arrays and textures while the device still
// exists, then the device, then the interface. A new start has to go through SelectAdapter, which
// makes the interface again.
void YRendDX::StopDevice()
{
    ReleaseDeviceResources(1);
    FreeAllArrays(false);
    ReleaseTextures();
    Trace("Release(device)");
    if (m_device)
        m_device->Release();
    // The null pointer makes BeginFrame and EndFrame return early and ReadFrame deliver zeros.
    m_device = nullptr;
    if (m_d3d)
        m_d3d->Release();
    m_d3d = nullptr;
    YRend::StopDevice();
    m_started = 0;
    m_indexBuffer = nullptr;
    m_vertexShader = 0xFFFFFFFFu;
}

// Has to run before SelectAdapter and StartDevice, which use the multitexture, interval and swap
// values. With refreshOnly set only the base class reads, so a value changed by a driver
// workaround is kept.
void YRendDX::ReadSettings(int refreshOnly)
{
    YRend::ReadSettings(refreshOnly);
    if (refreshOnly)
        return;
    YConfig& c = *m_host->Config();
    // A missing key is written back with its default by the read.
    const auto read = [&](const YIntKey& k) { return Read(c, k); };
    m_forceVCTT = read(rendkeys::kDXForceVCTT);
    m_singleStream = read(rendkeys::kDXSingleStream);
    m_multitexture1 = read(rendkeys::kDXMultitexture1);
    m_presentationIntervalOne = read(rendkeys::kDXPresentationIntervalOne);
    m_swapEffectFlip = read(rendkeys::kDXSwapEffectFlip);
    m_raportCaps = read(rendkeys::kDXRaportCaps);
    m_settings.preTransform = read(rendkeys::kDXPreTransform);
    m_settings.preTransformSemi = read(rendkeys::kDXPreTransformSemi);
    // Colours go to the device as D3DCOLOR words; meshes draw from the
    // vertex arrays this back end keeps for them.
    m_settings.floatColor = 0;
    m_settings.colorBytesRGB = 0;
    m_settings.meshVertexArrays = 1;
}

// Copies a picture of the viewport's size into dest, which must hold width x height x 4 bytes. An
// empty viewport or a null dest leaves everything untouched.
void YRendDX::ReadFrame(uint8_t* dest)
{
    const int w = m_viewport.right - m_viewport.left;
    const int h = m_viewport.bottom - m_viewport.top;
    if (!dest || w <= 0 || h <= 0)
        return;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    std::vector<uint8_t> rgba;
    int fw = 0;
    int fh = 0;
    // A frame smaller than the viewport would make the row arithmetic below leave the buffer, so
    // it is treated like a failed read and dest is filled with zeros.
    if (!m_device || !m_device->ReadFrame(&fw, &fh, &rgba) || fw < w || fh < h) {
        std::memset(dest, 0, bytes);
        return;
    }
    // As the OpenGL back end reads it: bottom row first, blue, green, red, alpha.
    for (int y = 0; y < h; ++y) {
        // Rows are taken from the end of the frame: with 480 rows, output row 0 comes from row 479
        // and row 1 from row 478. The step is the frame's width, which may exceed the viewport's.
        const uint8_t* src = rgba.data() + (static_cast<size_t>(fh - 1 - y) * fw) * 4;
        uint8_t* out = dest + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            // Red and blue change places; green and alpha keep theirs.
            out[x * 4 + 0] = src[x * 4 + 2];
            out[x * 4 + 1] = src[x * 4 + 1];
            out[x * 4 + 2] = src[x * 4 + 0];
            out[x * 4 + 3] = src[x * 4 + 3];
        }
    }
}
