// The Direct3D object: adapters from the platform's display, modes, support
// checks answering what this GL provides (or what the layer's report says),
// capabilities, device creation.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/PlatDisplay.h"
#include "platform/PlatGL.h"
#include "platform/PlatGLModern.h"
#include "render/dx8/d3d8/D3D8.h"
#include "render/dx8/d3d8/D3D8Layer.h"

namespace d3d8 {

namespace {

/// What the machine's GL answers, probed once on a hidden window.
struct MachineGL {
    // Tells that a probe was attempted; ok tells that it succeeded. The limits below keep their
    // initial values when it did not.
    bool probed = false;
    bool ok = false;
    int maxTextureSize = 2048;
    // Zero makes SampleTypeSupported refuse every multisample type while drawing, unless the
    // report lists its own.
    int maxSamples = 0;
    int textureUnits = 8;
    std::string renderer = "OpenGL";
    std::string vendor;
};

// With probe false this only hands back the current state and never opens a window, which is what
// MachineIfProbed relies on.
MachineGL& Machine(bool probe = true)
{
    static MachineGL m;
    if (m.probed || !probe)
        return m;
    // Set before the work starts, so a failed probe is not tried again on each query; the defaults
    // then stand for the rest of the process.
    m.probed = true;
    // A device's context may be current: it is current again afterwards.
    const plat::GLCurrent saved = plat::SaveGLCurrent();
    plat::GLPixelFormat want;
    SDL_Window* window = plat::CreateGLWindow("", 0, 0, 16, 16, plat::kGLWindowHidden, want);
    if (!window) {
        plat::RestoreGLCurrent(saved);
        return m;
    }
    plat::GLDC* dc = plat::GetGLDC(window);
    plat::GLRC* rc = nullptr;
    // rc stays null when the pixel format cannot be set, and the null checks below then skip
    // straight to the cleanup.
    if (dc && plat::SetGLPixelFormat(dc, plat::ChooseGLPixelFormat(dc, &want)))
        rc = plat::CreateGLContext(dc);
    if (rc && plat::MakeGLCurrent(dc, rc)) {
        plat::GlEntryPoints gl;
        plat::GlModernEntryPoints ext;
        // The limits are read only when both sets of entry points load and the context version is
        // at least 33. Otherwise ok stays false and the defaults hold.
        if (plat::LoadGlEntryPoints(gl, &plat::GetGLProcAddress) &&
            plat::LoadGlModernEntryPoints(ext, &plat::GetGLProcAddress) && plat::GlContextVersion(gl) >= 33) {
            m.ok = true;
            int v = 0;
            gl.glGetIntegerv(plat::GL_MAX_TEXTURE_SIZE, &v);
            // An answer of zero or less keeps the default of 2048, so the caps never advertise an
            // empty texture size.
            if (v > 0)
                m.maxTextureSize = v;
            v = 0;
            gl.glGetIntegerv(plat::GL_MAX_SAMPLES, &v);
            m.maxSamples = v;
            constexpr plat::GLenum kMaxTextureImageUnits = 0x8872;
            v = 0;
            gl.glGetIntegerv(kMaxTextureImageUnits, &v);
            // The layer has kMaxStages stages, so further units are of no use to it. The lower
            // bound turns an unanswered query, which leaves v at 0, into one unit.
            m.textureUnits = std::clamp(v, 1, static_cast<int>(kMaxStages));
            // The string belongs to GL, so it is copied into the struct while the context still
            // exists.
            if (const auto* r = gl.glGetString(plat::GL_RENDERER))
                m.renderer = reinterpret_cast<const char*>(r);
            if (const auto* r = gl.glGetString(plat::GL_VENDOR))
                m.vendor = reinterpret_cast<const char*>(r);
        }
    }
    // Taken down in the reverse order of creation: context, drawing context, window. The saved
    // context is restored last, once nothing of the probe can be current any more.
    if (rc)
        plat::DeleteGLContext(rc);
    if (dc)
        plat::ReleaseGLDC(dc);
    plat::DestroyGLWindow(window);
    plat::RestoreGLCurrent(saved);
    return m;
}

/// The machine's answers when already probed, else the defaults.
const MachineGL& MachineIfProbed()
{
    static const MachineGL none;
    // Asks without probing, so calling this is cheap and leaves the current GL context alone.
    const MachineGL& m = Machine(false);
    return m.probed ? m : none;
}

D3DFORMAT FormatOfBits(int bits)
{
    switch (bits) {
    case 15:
        return D3DFMT_X1R5G5B5;
    case 16:
        return D3DFMT_R5G6B5;
    case 24:
        return D3DFMT_R8G8B8;
    case 32:
        return D3DFMT_X8R8G8B8;
    default:
        // Any other depth, such as 8, counts as palettized. The default display formats do not
        // include P8, so the checks below refuse such a mode.
        return D3DFMT_P8;
    }
}

bool Desktop(D3DDISPLAYMODE* out)
{
    // The report's desktop wins over the display. False means the display gave no answer; out is
    // then untouched and the caller has to supply a mode itself.
    const D3D8Report& r = LayerReport();
    if (r.desktop) {
        *out = *r.desktop;
        return true;
    }
    plat::DisplayMode m;
    if (!plat::GetDesktopDisplayMode(&m))
        return false;
    out->Width = static_cast<UINT>(m.width);
    out->Height = static_cast<UINT>(m.height);
    out->RefreshRate = static_cast<UINT>(m.refresh);
    // A four-byte desktop is X8R8G8B8 whatever the display calls it.
    out->Format = m.bitsPerPixel >= 24 ? D3DFMT_X8R8G8B8 : FormatOfBits(m.bitsPerPixel);
    return true;
}

// Built afresh on each call and returned by value, so an index from GetAdapterModeCount fits
// EnumAdapterModes only while the display's list, or the report's, stays the same.
std::vector<D3DDISPLAYMODE> Modes()
{
    const D3D8Report& r = LayerReport();
    if (r.modes)
        return *r.modes;
    std::vector<D3DDISPLAYMODE> out;
    for (const plat::DisplayMode& m : plat::ListDisplayModes()) {
        D3DDISPLAYMODE d;
        d.Width = static_cast<UINT>(m.width);
        d.Height = static_cast<UINT>(m.height);
        d.RefreshRate = static_cast<UINT>(m.refresh);
        d.Format = FormatOfBits(m.bitsPerPixel);
        out.push_back(d);
    }
    return out;
}

template <class T>
bool In(const std::vector<T>& set, T v)
{
    return std::find(set.begin(), set.end(), v) != set.end();
}

const std::vector<D3DFORMAT>& DisplayFormats()
{
    static const std::vector<D3DFORMAT> own = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
    // The reference may point into the report, so it must not be held across a change of that list
    // or a ResetLayer.
    return LayerReport().displayFormats ? *LayerReport().displayFormats : own;
}

const std::vector<D3DFORMAT>& DepthFormats()
{
    static const std::vector<D3DFORMAT> own = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8};
    return LayerReport().depthFormats ? *LayerReport().depthFormats : own;
}

const std::vector<D3DFORMAT>& TextureFormats()
{
    // The renderer's candidates that GL holds here (P8 and A8P8 through the
    // palette); bump, YUV and the DXT formats other than 1 and 5 are not.
    static const std::vector<D3DFORMAT> own = {
        D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
        D3DFMT_A4R4G4B4, D3DFMT_A8,       D3DFMT_X4R4G4B4, D3DFMT_A8P8,   D3DFMT_P8,       D3DFMT_L8,
        D3DFMT_A8L8,     D3DFMT_A4L4,     D3DFMT_DXT1,     D3DFMT_DXT5,
    };
    return LayerReport().textureFormats ? *LayerReport().textureFormats : own;
}

bool SampleTypeSupported(D3DMULTISAMPLE_TYPE t)
{
    // Tested before the report's list, so rendering without multisampling is accepted even when a
    // test gives an empty list.
    if (t == D3DMULTISAMPLE_NONE)
        return true;
    const D3D8Report& r = LayerReport();
    if (r.sampleTypes)
        return In(*r.sampleTypes, t);
    // A device that draws nothing must not open a GL window just to answer this, so 2 and 4
    // samples are accepted outright.
    if (!r.drawing)
        return t == D3DMULTISAMPLE_2_SAMPLES || t == D3DMULTISAMPLE_4_SAMPLES;
    // The enum's values equal their sample counts, so they compare directly with the GL limit:
    // with maxSamples at 2, two samples pass and four are refused.
    return (t == D3DMULTISAMPLE_2_SAMPLES || t == D3DMULTISAMPLE_4_SAMPLES) &&
           static_cast<int>(t) <= Machine().maxSamples;
}

}  // namespace

IDirect3D8* Direct3DCreate8(UINT sdkVersion)
{
    // A caller built against another SDK version gets null instead of an object.
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    return new IDirect3D8();
}

IDirect3D8::IDirect3D8() = default;

UINT IDirect3D8::Release()
{
    // The count is copied first because m_refs is gone once the object deletes itself. The caller
    // must not use the pointer after a return of 0.
    const UINT left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

UINT IDirect3D8::GetAdapterCount()
{
    // A list in the report decides alone, even an empty one, which gives a machine without
    // adapters. The display and the driver are then not consulted.
    const D3D8Report& r = LayerReport();
    if (r.adapters)
        return static_cast<UINT>(r.adapters->size());
    // One adapter when the window system is up and GL is present.
    D3DDISPLAYMODE desktop;
    if (!Desktop(&desktop) || !plat::GLDriverPresent())
        return 0;
    return 1;
}

bool IDirect3D8::ValidAdapter(UINT adapter, D3DDEVTYPE type)
{
    // Only the HAL type is served; any other device type is turned down just like an adapter index
    // out of range.
    return type == D3DDEVTYPE_HAL && adapter < GetAdapterCount();
}

HRESULT IDirect3D8::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id)
{
    if (!id || adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    *id = D3DADAPTER_IDENTIFIER8{};
    std::string description;
    std::string driver;
    const D3D8Report& r = LayerReport();
    if (r.adapters) {
        const ReportAdapter& a = (*r.adapters)[adapter];
        description = a.description;
        driver = a.driver;
        id->VendorId = a.vendorId;
        id->DeviceId = a.deviceId;
    } else {
        // Named without asking GL: listing the adapters at start-up makes no
        // context (the probe runs when the capabilities are first read).
        const MachineGL& m = MachineIfProbed();
        // The name can change within a run: it is the generic one before a successful probe and
        // the GL renderer's afterwards.
        description = m.ok ? m.renderer : "OpenGL display adapter";
        driver = "libGL.so.1";
    }
    // The identifier's fields are fixed arrays; snprintf cuts a longer name to fit and still ends
    // it with a zero.
    std::snprintf(id->Description, sizeof id->Description, "%s", description.c_str());
    std::snprintf(id->Driver, sizeof id->Driver, "%s", driver.c_str());
    return D3D_OK;
}

UINT IDirect3D8::GetAdapterModeCount(UINT adapter)
{
    if (adapter >= GetAdapterCount())
        return 0;
    return static_cast<UINT>(Modes().size());
}

HRESULT IDirect3D8::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out)
{
    if (!out || adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    // One copy of the list serves both the range check and the read, so the two cannot disagree.
    const std::vector<D3DDISPLAYMODE> modes = Modes();
    if (mode >= modes.size())
        return D3DERR_INVALIDCALL;
    *out = modes[mode];
    return D3D_OK;
}

HRESULT IDirect3D8::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out)
{
    if (!out || adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    // Desktop leaves out unwritten on failure, so a fixed mode is filled in and the call still
    // succeeds for a valid adapter.
    if (!Desktop(out)) {
        // Adapters given by the report on a machine with no display.
        *out = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
    }
    return D3D_OK;
}

HRESULT IDirect3D8::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                                    BOOL windowed)
{
    if (!ValidAdapter(adapter, type))
        return D3DERR_INVALIDCALL;
    if (!In(DisplayFormats(), displayFormat))
        return D3DERR_NOTAVAILABLE;
    // The back buffer must have the display's format, except that an X8R8G8B8 display also takes
    // A8R8G8B8, which has the same colour layout plus alpha. An R5G6B5 display with an X1R5G5B5
    // back buffer is refused.
    if (backBufferFormat != displayFormat && !(displayFormat == D3DFMT_X8R8G8B8 && backBufferFormat == D3DFMT_A8R8G8B8))
        return D3DERR_NOTAVAILABLE;
    // A window lives on the desktop as it is, so the display format asked for must be the
    // desktop's own: R5G6B5 fails on an X8R8G8B8 desktop.
    if (windowed) {
        D3DDISPLAYMODE desktop;
        GetAdapterDisplayMode(adapter, &desktop);
        if (desktop.Format != displayFormat)
            return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

HRESULT IDirect3D8::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    // A bad adapter or device type is an invalid call, while a well-formed question about
    // something unsupported answers not available. The other checks draw the same line.
    if (!ValidAdapter(adapter, type))
        return D3DERR_INVALIDCALL;
    if (!In(DisplayFormats(), adapterFormat))
        return D3DERR_NOTAVAILABLE;
    // Depth usage is looked at first, so a request carrying both usage flags is judged as a depth
    // surface alone.
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return resourceType == D3DRTYPE_SURFACE && In(DepthFormats(), checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (usage & D3DUSAGE_RENDERTARGET) {
        if (resourceType == D3DRTYPE_SURFACE)
            return In(DisplayFormats(), checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
        return D3DERR_NOTAVAILABLE;  // no render-target textures
    }
    // Other usage bits do not affect the answer. Textures and plain surfaces share one format
    // list, and the remaining resource types fall through to not available.
    if (resourceType == D3DRTYPE_TEXTURE || resourceType == D3DRTYPE_SURFACE)
        return In(TextureFormats(), checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    return D3DERR_NOTAVAILABLE;
}

HRESULT IDirect3D8::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL,
                                               D3DMULTISAMPLE_TYPE samples)
{
    if (!ValidAdapter(adapter, type))
        return D3DERR_INVALIDCALL;
    // Colour and depth formats are both allowed, since a multisampled target needs a depth buffer
    // with the same sample type. The format does not change which sample types are supported.
    if (!In(DisplayFormats(), surfaceFormat) && !In(DepthFormats(), surfaceFormat))
        return D3DERR_NOTAVAILABLE;
    return SampleTypeSupported(samples) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT IDirect3D8::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)
{
    if (!ValidAdapter(adapter, type))
        return D3DERR_INVALIDCALL;
    // Each listed depth format matches each listed target format; being in the lists is the only
    // condition.
    if (!In(DisplayFormats(), adapterFormat) || !In(DisplayFormats(), renderTargetFormat) ||
        !In(DepthFormats(), depthStencilFormat))
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

HRESULT IDirect3D8::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps)
{
    if (!caps || !ValidAdapter(adapter, type))
        return D3DERR_INVALIDCALL;
    const D3D8Report& r = LayerReport();
    // With drawing on, this may be the call that runs the GL probe. With drawing off, m stays null
    // and the fixed limits of 2048 texels and 8 units are used.
    const MachineGL* m = r.drawing ? &Machine() : nullptr;
    // Filled as a local and copied out at the end, after the report's replacements, so the
    // caller's struct is written in one step.
    D3DCAPS8 c;
    c.DeviceType = D3DDEVTYPE_HAL;
    c.AdapterOrdinal = adapter;
    c.Caps2 =
        D3DCAPS2_FULLSCREENGAMMA | D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_CANMANAGERESOURCE | D3DCAPS2_DYNAMICTEXTURES;
    c.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_EXECUTEVIDEOMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                D3DDEVCAPS_TLVERTEXVIDEOMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX |
                D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
    c.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                          D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_TSSARGTEMP | D3DPMISCCAPS_BLENDOP;
    c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                   D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_ZBIAS | D3DPRASTERCAPS_FOGRANGE |
                   D3DPRASTERCAPS_ANISOTROPY | D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG |
                   D3DPRASTERCAPS_COLORPERSPECTIVE;
    c.ZCmpCaps = D3DPCMPCAPS_ALL;
    c.AlphaCmpCaps = D3DPCMPCAPS_ALL;
    c.SrcBlendCaps = D3DPBLENDCAPS_ALL;
    c.DestBlendCaps = D3DPBLENDCAPS_ALL;
    c.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
    c.TextureCaps =
        D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_ALPHAPALETTE | D3DPTEXTURECAPS_MIPMAP;
    c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                          D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                          D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                           D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV | D3DPTADDRESSCAPS_MIRRORONCE;
    c.LineCaps = 0x1F;
    const DWORD size = static_cast<DWORD>(m ? m->maxTextureSize : 2048);
    c.MaxTextureWidth = c.MaxTextureHeight = size;
    c.MaxTextureRepeat = 8192;
    c.MaxTextureAspectRatio = size;
    c.MaxAnisotropy = 16;
    c.MaxVertexW = 1e10f;
    c.GuardBandLeft = c.GuardBandTop = -8192.0f;
    c.GuardBandRight = c.GuardBandBottom = 8192.0f;
    c.StencilCaps = D3DSTENCILCAPS_ALL;
    c.FVFCaps = 8;  // texture coordinate sets
    c.TextureOpCaps = D3DTEXOPCAPS_LAYER;
    // The stages come from the layer, while the simultaneous textures come from the GL units, so
    // the second number can be the smaller one.
    c.MaxTextureBlendStages = kMaxStages;
    c.MaxSimultaneousTextures = static_cast<DWORD>(m ? m->textureUnits : 8);
    c.VertexProcessingCaps = D3DVTXPCAPS_MATERIALSOURCE7;
    c.MaxPointSize = 64.0f;
    c.MaxPrimitiveCount = 0xFFFFF;
    c.MaxVertexIndex = 0xFFFFFF;
    c.MaxStreams = 16;
    c.MaxStreamStride = 255;
    // The report's words come last so that they win. Each replaces the whole word, not single
    // bits: a test that wants one capability removed has to pass all the others.
    if (r.devCaps)
        c.DevCaps = *r.devCaps;
    if (r.rasterCaps)
        c.RasterCaps = *r.rasterCaps;
    if (r.textureCaps)
        c.TextureCaps = *r.textureCaps;
    if (r.caps2)
        c.Caps2 = *r.caps2;
    // One value sets both limits, so a test that asks for 2 stages also gets 2 simultaneous
    // textures, whatever the units of the machine.
    if (r.maxTextureBlendStages)
        c.MaxTextureBlendStages = c.MaxSimultaneousTextures = *r.maxTextureBlendStages;
    if (r.maxTextureSize)
        c.MaxTextureWidth = c.MaxTextureHeight = *r.maxTextureSize;
    *caps = c;
    return D3D_OK;
}

HRESULT IDirect3D8::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device)
{
    D3D8Recorder& rec = LayerRecorder();
    // Every return of this method goes through here, so refused calls are recorded as well. It
    // runs before params is checked, hence the zeros recorded for a null pointer.
    const auto log = [&](HRESULT hr) {
        rec.Log(Call::CreateDevice,
                {adapter, static_cast<uint32_t>(type), behaviorFlags, params ? params->MultiSampleType : 0u,
                 params ? params->BackBufferCount : 0u, params ? static_cast<uint32_t>(params->Windowed) : 0u},
                hr);
        return hr;
    };
    if (!device || !params || !ValidAdapter(adapter, type))
        return log(D3DERR_INVALIDCALL);
    *device = nullptr;
    D3D8Report& r = LayerReport();
    // Each call with valid arguments uses up one entry. With D3DERR_NOTAVAILABLE and then D3D_OK,
    // the first call fails and the second goes on to make a device. Calls refused above leave the
    // list alone.
    if (!r.createDeviceResults.empty()) {
        const HRESULT hr = r.createDeviceResults.front();
        r.createDeviceResults.erase(r.createDeviceResults.begin());
        if (Failed(hr))
            return log(hr);
    }
    // Exactly one vertex processing flag must be set. Software and hardware together make a value
    // equal to none of the three, and so does no flag at all; both are refused.
    const DWORD vp = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                      D3DCREATE_MIXED_VERTEXPROCESSING);
    if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        vp != D3DCREATE_MIXED_VERTEXPROCESSING)
        return log(D3DERR_INVALIDCALL);
    // The presentation window takes precedence, and the focus window stands in when none is given.
    auto* made =
        new IDirect3DDevice8(this, adapter, params->hDeviceWindow ? params->hDeviceWindow : focusWindow, behaviorFlags);
    // Construction and start are separate steps so that a failure can be returned as a result. The
    // half-started device is then released, and the caller's pointer keeps the null stored
    // earlier.
    const HRESULT hr = made->Start(*params);
    if (Failed(hr)) {
        made->Release();
        return log(hr);
    }
    *params = made->m_params;
    *device = made;
    // By now params holds the device's own m_params, so the caller reads back the settings the
    // device keeps.
    return log(D3D_OK);
}

}  // namespace d3d8
