// The device: creation and reset, the frame, states with their documented
// defaults, the recorder's log and mirror.

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/PlatDisplay.h"
#include "platform/PlatGL.h"
#include "render/dx8/d3d8/D3D8.h"
#include "render/dx8/d3d8/D3D8DeviceGL.h"
#include "render/dx8/d3d8/D3D8Layer.h"

namespace d3d8 {

namespace {

// Supplies the default transforms, and GetTransform's answer for states this device does not
// store.
D3DMATRIX Identity()
{
    D3DMATRIX m;
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

}  // namespace

// Holds a reference on the IDirect3D8 object for the device's whole life, given back as the
// destructor's last step. No GL work happens here: the context is made in Start.
IDirect3DDevice8::IDirect3DDevice8(IDirect3D8* d3d, UINT adapter, HWND window, DWORD flags)
    : m_d3d(d3d), m_adapter(adapter), m_window(window), m_flags(flags)
{
    m_d3d->AddRef();
}

IDirect3DDevice8::~IDirect3DDevice8()
{
    // Resources may outlive the device, so each one first gives up its GL objects while the
    // context still exists, then loses its back pointer and cannot reach a deleted device.
    for (D3DResource* r : m_resources) {
        r->DropGL();
        r->m_device = nullptr;
    }
    m_resources.clear();
    // m_fullScreen is set only on Start's drawing path, where m_gl exists, so the display mode
    // needs restoring only here.
    if (m_gl) {
        if (m_fullScreen)
            plat::LeaveFullScreen(m_window);
        m_gl->Destroy();
    }
    m_d3d->Release();
}

// The count left is copied to a local because m_refs is gone once the object has deleted itself.
// The log entry is written first, while the device is still whole.
UINT IDirect3DDevice8::Release()
{
    const UINT left = --m_refs;
    if (left == 0) {
        LayerRecorder().Log(Call::ReleaseDevice, {});
        delete this;
    }
    return left;
}

// Reset refuses to run while this is not zero. It walks the whole resource list on each call, so
// no separate count has to be kept in step.
int IDirect3DDevice8::DefaultPoolResources() const
{
    int n = 0;
    for (const D3DResource* r : m_resources)
        if (r->Pool() == D3DPOOL_DEFAULT)
            ++n;
    return n;
}

// Does the work behind Reset, and makes the GL context when there is none yet. It edits a copy of
// the parameters and stores it in m_params only at the end, after every check and GL step has
// passed, so a failed call leaves m_params and the recorded states as they were.
HRESULT IDirect3DDevice8::Start(const D3DPRESENT_PARAMETERS& in)
{
    D3DPRESENT_PARAMETERS p = in;
    const D3D8Report& report = LayerReport();
    D3DDISPLAYMODE desktop;
    m_d3d->GetAdapterDisplayMode(m_adapter, &desktop);
    // A windowed device may leave the format open and takes the desktop's. This must come before
    // the checks below, which all test the chosen format.
    if (p.Windowed && p.BackBufferFormat == D3DFMT_UNKNOWN)
        p.BackBufferFormat = desktop.Format;
    if (Failed(m_d3d->CheckDeviceType(m_adapter, D3DDEVTYPE_HAL, p.BackBufferFormat, p.BackBufferFormat, p.Windowed)))
        return D3DERR_NOTAVAILABLE;
    if (p.EnableAutoDepthStencil && Failed(m_d3d->CheckDepthStencilMatch(m_adapter, D3DDEVTYPE_HAL, p.BackBufferFormat,
                                                                         p.BackBufferFormat, p.AutoDepthStencilFormat)))
        return D3DERR_NOTAVAILABLE;
    if (Failed(m_d3d->CheckDeviceMultiSampleType(m_adapter, D3DDEVTYPE_HAL, p.BackBufferFormat, p.Windowed,
                                                 p.MultiSampleType)))
        return D3DERR_NOTAVAILABLE;
    // Multisampling needs the discard swap effect; at most 3 back buffers.
    if ((p.MultiSampleType != D3DMULTISAMPLE_NONE && p.SwapEffect != D3DSWAPEFFECT_DISCARD) || p.BackBufferCount > 3)
        return D3DERR_INVALIDCALL;
    // Zero back buffers means one. The corrected count lands in m_params, and Reset copies it back
    // to the caller.
    if (p.BackBufferCount == 0)
        p.BackBufferCount = 1;
    if (!p.hDeviceWindow)
        p.hDeviceWindow = m_window;

    const bool fullScreen = !p.Windowed;
    // There is no window size to fall back on in full screen, so both dimensions must be given.
    if (fullScreen && (p.BackBufferWidth == 0 || p.BackBufferHeight == 0))
        return D3DERR_INVALIDCALL;
    if (report.drawing) {
        if (!m_window)
            return D3DERR_INVALIDCALL;
        // The context is made once and kept over later resets; only the targets are rebuilt. GL
        // objects belonging to managed resources therefore need no reload after a Reset.
        if (!m_gl) {
            m_gl = std::make_unique<DeviceGL>();
            if (!m_gl->Create(m_window)) {
                // The error text lives in m_gl, so it must be read before the pointer is cleared.
                // Clearing it lets a later call try again from the start.
                LayerRecorder().Warn("CreateDevice: " + m_gl->lastError);
                m_gl.reset();
                return D3DERR_NOTAVAILABLE;
            }
        }
        if (fullScreen) {
            plat::DisplayMode mode;
            mode.width = static_cast<int>(p.BackBufferWidth);
            mode.height = static_cast<int>(p.BackBufferHeight);
            // The depth asked of the display follows the back buffer: 16 for R5G6B5, 15 for
            // X1R5G5B5, and 32 for every other format.
            mode.bitsPerPixel = p.BackBufferFormat == D3DFMT_R5G6B5     ? 16
                                : p.BackBufferFormat == D3DFMT_X1R5G5B5 ? 15
                                                                        : 32;
            if (!plat::EnterFullScreen(m_window, mode)) {
                // Let the display pick the bits for that size.
                mode.bitsPerPixel = 0;
                if (!plat::EnterFullScreen(m_window, mode))
                    return D3DERR_NOTAVAILABLE;
            }
            // Remembered so that a later windowed Start, or the destructor, knows there is a
            // display mode to leave.
            m_fullScreen = true;
        } else if (m_fullScreen) {
            plat::LeaveFullScreen(m_window);
            m_fullScreen = false;
        }
        // Measured only after full screen has been left above, so the size is the window's own and
        // not that of the old display mode.
        if (p.Windowed && (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)) {
            int w = 0;
            int h = 0;
            if (!plat::GetGLDrawableSize(m_window, &w, &h))
                return D3DERR_INVALIDCALL;
            p.BackBufferWidth = static_cast<UINT>(w);
            p.BackBufferHeight = static_cast<UINT>(h);
        }
        // The multisample enumerators equal their sample counts, so the value passes straight
        // through: none gives 0, which GL takes as single-sampled, and four samples gives 4.
        const int samples = static_cast<int>(p.MultiSampleType);
        if (!m_gl->MakeTargets(static_cast<int>(p.BackBufferWidth), static_cast<int>(p.BackBufferHeight),
                               p.BackBufferFormat, p.EnableAutoDepthStencil ? p.AutoDepthStencilFormat : D3DFMT_UNKNOWN,
                               samples)) {
            LayerRecorder().Warn("CreateDevice: " + m_gl->lastError);
            return D3DERR_OUTOFVIDEOMEMORY;
        }
        // Waits for the vertical blank only when a full-screen device asks for an interval of one;
        // in a window, and for every other interval, presenting does not wait.
        plat::SetGLSwapInterval(fullScreen && p.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_ONE ? 1 : 0);
    } else if (p.Windowed && (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)) {
        // Without drawing: the window's client area, 640 x 480 without a window.
        int w = 640;
        int h = 480;
        if (m_window)
            plat::GetGLDrawableSize(m_window, &w, &h);
        p.BackBufferWidth = static_cast<UINT>(w);
        p.BackBufferHeight = static_cast<UINT>(h);
    }
    // These members must be set before SetDefaultStates, which reads the depth-buffer flag for
    // ZENABLE and the back-buffer size for the viewport.
    m_params = p;
    m_bbWidth = p.BackBufferWidth;
    m_bbHeight = p.BackBufferHeight;
    m_samples = static_cast<UINT>(p.MultiSampleType);
    SetDefaultStates();
    return D3D_OK;
}

// Puts the device back to its starting state after a successful Start, so a Reset loses all states
// and bindings. The stored gamma ramp and the palettes are not touched. Whatever is changed here
// must also reach the mirror at the end, or the recorder would disagree with the device.
void IDirect3DDevice8::SetDefaultStates()
{
    DWORD* rs = m_renderStates;
    // Everything starts at zero, so only states with another default are listed below, along with
    // a few zeros written out for clarity.
    std::fill(rs, rs + kRenderStateCount, 0u);
    // Depth testing starts on only if the device made its own depth buffer; without one there
    // would be nothing to test against.
    rs[D3DRS_ZENABLE] = m_params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = 1;
    rs[D3DRS_LASTPIXEL] = 1;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    // Float-valued states are stored as their bit pattern in a DWORD, so 1.0f is kept as
    // 0x3F800000 and not as the integer 1.
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = 1;
    rs[D3DRS_LIGHTING] = 1;
    rs[D3DRS_COLORVERTEX] = 1;
    rs[D3DRS_LOCALVIEWER] = 1;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = FloatBits(0.0f);
    rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
    rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = 1;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
    // One bit for each of red, green, blue and alpha: all four channels are written.
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONORDER] = 2;
    rs[D3DRS_NORMALORDER] = 1;
    for (DWORD s = 0; s < kMaxStages; ++s) {
        DWORD* ts = m_stageStates[s];
        std::fill(ts, ts + kStageStateCount, 0u);
        // Only stage 0 works at first, multiplying its texture with the current colour. A disabled
        // colour operation ends the cascade, so stage 1 and later have no effect until they are
        // set.
        ts[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the coordinate set of its own number: stage 1 takes set 1, and so on.
        ts[D3DTSS_TEXCOORDINDEX] = s;
        ts[D3DTSS_ADDRESSU] = ts[D3DTSS_ADDRESSV] = ts[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        ts[D3DTSS_MAGFILTER] = ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        ts[D3DTSS_MAXANISOTROPY] = 1;
        ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        // The device owns a reference on each bound texture, so unbinding must release it.
        // Clearing the pointer keeps a later SetTexture from releasing it a second time.
        if (m_textures[s]) {
            m_textures[s]->Release();
            m_textures[s] = nullptr;
        }
    }
    m_world = m_view = m_projection = Identity();
    // The viewport covers the whole back buffer with the full depth range, so a 640 x 480 device
    // gets 0, 0, 640, 480, 0.0 to 1.0.
    m_viewport = D3DVIEWPORT8{0, 0, m_bbWidth, m_bbHeight, 0.0f, 1.0f};
    m_vertexShader = 0;
    // Stream buffers are held by reference like the textures; the empty Stream clears both pointer
    // and stride.
    for (Stream& s : m_streams) {
        if (s.buffer)
            s.buffer->Release();
        s = Stream{};
    }
    if (m_indices)
        m_indices->Release();
    m_indices = nullptr;
    m_baseVertex = 0;

    // All cached GL state is now out of date. stagesDirty holds one bit per stage, the same bits
    // SetTexture sets, so 0xFF marks stages 0 to 7.
    if (m_gl) {
        m_gl->statesDirty = true;
        ++m_gl->uniformSerial;
        m_gl->stagesDirty = 0xFF;
    }
    // The recorder's mirror gets the same values in one go, without a log entry for each state.
    // Textures appear there by id, with 0 for none.
    StateMirror& mirror = LayerRecorder().Mirror();
    std::copy(rs, rs + kRenderStateCount, mirror.renderStates.begin());
    for (DWORD s = 0; s < kMaxStages; ++s) {
        std::copy(m_stageStates[s], m_stageStates[s] + kStageStateCount, mirror.stageStates[s].begin());
        mirror.textures[s] = 0;
    }
    mirror.world = m_world;
    mirror.view = m_view;
    mirror.projection = m_projection;
    mirror.viewport = m_viewport;
    mirror.vertexShader = 0;
}

// Plays out a device loss scripted in the report. With lostFrames at 2, the first two calls answer
// DEVICELOST while m_lostLeft falls from 2 to 0; the third clears m_lost, sets m_notReset and
// answers DEVICENOTRESET. That answer then repeats until a Reset succeeds.
HRESULT IDirect3DDevice8::TestCooperativeLevel()
{
    D3D8Report& r = LayerReport();
    // A loss starts only on a healthy device and once enough presents have passed. A negative
    // lostAfterPresents means none is planned.
    if (!m_lost && !m_notReset && r.lostAfterPresents >= 0 && m_presents >= r.lostAfterPresents) {
        m_lost = true;
        m_lostLeft = r.lostFrames;
        // Disarms the script, so that the same loss does not start again after the device has been
        // reset.
        r.lostAfterPresents = -1;
    }
    HRESULT hr = D3D_OK;
    if (m_lost) {
        if (m_lostLeft > 0) {
            --m_lostLeft;
            hr = D3DERR_DEVICELOST;
        } else {
            m_lost = false;
            m_notReset = true;
        }
    }
    if (m_notReset)
        hr = D3DERR_DEVICENOTRESET;
    LayerRecorder().Log(Call::TestCooperativeLevel, {}, hr);
    return hr;
}

// A fixed 256 MB (268,435,456 bytes), whatever has been created so far. Callers that size their
// textures by it get the same answer on every machine.
UINT IDirect3DDevice8::GetAvailableTextureMem() { return 256u << 20; }

HRESULT IDirect3DDevice8::ResourceManagerDiscardBytes(DWORD bytes)
{
    // Only recorded; no resource is dropped, so callers see success and nothing has to be uploaded
    // again.
    LayerRecorder().Log(Call::ResourceManagerDiscardBytes, {bytes});
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetDeviceCaps(D3DCAPS8* caps)
{
    return m_d3d->GetDeviceCaps(m_adapter, D3DDEVTYPE_HAL, caps);
}

HRESULT IDirect3DDevice8::GetDisplayMode(D3DDISPLAYMODE* mode)
{
    if (!mode)
        return D3DERR_INVALIDCALL;
    // In full screen the device's own mode is the display's mode, so it is built from the accepted
    // parameters. A windowed device asks the adapter for the desktop's mode.
    if (m_fullScreen) {
        *mode = D3DDISPLAYMODE{m_bbWidth, m_bbHeight, m_params.FullScreen_RefreshRateInHz, m_params.BackBufferFormat};
        return D3D_OK;
    }
    return m_d3d->GetAdapterDisplayMode(m_adapter, mode);
}

// Rebuilds the device from new parameters. The checks run from cheapest to dearest, each way out
// passes through the log helper, and the device leaves its lost state only after Start has
// succeeded.
HRESULT IDirect3DDevice8::Reset(D3DPRESENT_PARAMETERS* params)
{
    D3D8Recorder& rec = LayerRecorder();
    // Reads params when it is called, not when it is defined. A failure thus logs the size the
    // caller asked for, while success logs the size filled in by Start: a windowed request of 0 x
    // 0 appears with the real dimensions.
    const auto log = [&](HRESULT hr) {
        rec.Log(Call::Reset,
                {params ? params->BackBufferWidth : 0u, params ? params->BackBufferHeight : 0u,
                 params ? static_cast<uint32_t>(params->Windowed) : 0u},
                hr);
        return hr;
    };
    if (!params)
        return log(D3DERR_INVALIDCALL);
    // Direct3D 8 requires default-pool resources to be released before a reset. The call fails
    // here before anything changes, and the warning says how many are left.
    if (const int alive = DefaultPoolResources()) {
        rec.Warn("Reset with " + std::to_string(alive) + " default-pool resources alive");
        return log(D3DERR_INVALIDCALL);
    }
    D3D8Report& r = LayerReport();
    // Scripted results are used up one per Reset, from the front. A failing one ends the call
    // without touching the device; a succeeding one lets the real reset go on.
    if (!r.resetResults.empty()) {
        const HRESULT hr = r.resetResults.front();
        r.resetResults.erase(r.resetResults.begin());
        if (Failed(hr))
            return log(hr);
    }
    const HRESULT hr = Start(*params);
    if (Failed(hr))
        return log(hr);
    *params = m_params;
    // Clearing both flags ends the sequence played by TestCooperativeLevel. A scene left open
    // before the reset counts as closed.
    m_lost = m_notReset = false;
    m_inScene = false;
    return log(D3D_OK);
}

// A second begin without an end reports an error but leaves the scene open, so a single EndScene
// still closes it.
HRESULT IDirect3DDevice8::BeginScene()
{
    const HRESULT hr = m_inScene ? D3DERR_INVALIDCALL : D3D_OK;
    m_inScene = true;
    LayerRecorder().Log(Call::BeginScene, {}, hr);
    return hr;
}

// Ending a scene that was never begun reports an error and changes nothing else.
HRESULT IDirect3DDevice8::EndScene()
{
    const HRESULT hr = m_inScene ? D3D_OK : D3DERR_INVALIDCALL;
    m_inScene = false;
    LayerRecorder().Log(Call::EndScene, {}, hr);
    return hr;
}

void IDirect3DDevice8::SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp)
{
    if (!ramp)
        return;
    // Kept even when the display is not touched, so GetGammaRamp hands back the last ramp set in a
    // window too.
    m_gamma = *ramp;
    StateMirror& mirror = LayerRecorder().Mirror();
    mirror.gamma = *ramp;
    mirror.gammaSet = true;
    // Three red samples, at the start, the middle and the end, stand for the whole ramp and keep
    // the log entry short.
    LayerRecorder().Log(Call::SetGammaRamp, {flags, ramp->red[0], ramp->red[128], ramp->red[255]});
    // Only a full-screen device owns the display's ramp; a window ignores it.
    if (m_fullScreen && m_window) {
        plat::GammaRamp g;
        std::copy(ramp->red, ramp->red + 256, g.red);
        std::copy(ramp->green, ramp->green + 256, g.green);
        std::copy(ramp->blue, ramp->blue + 256, g.blue);
        plat::SetGammaRamp(m_window, g);
    }
}

void IDirect3DDevice8::GetGammaRamp(D3DGAMMARAMP* ramp)
{
    if (ramp)
        *ramp = m_gamma;
}

// Stores the world, view or projection matrix in both device and mirror. Other states also answer
// success, but their matrix is dropped, and GetTransform then gives the identity for them.
HRESULT IDirect3DDevice8::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    if (m_gl)
        ++m_gl->uniformSerial;
    StateMirror& mirror = LayerRecorder().Mirror();
    // The log keeps the three diagonal scales and m[3][2], which is the translation along z in
    // Direct3D's row-vector layout. Floats go in as bit patterns so that no precision is lost.
    LayerRecorder().Log(Call::SetTransform, {state, FloatBits(matrix->m[0][0]), FloatBits(matrix->m[1][1]),
                                             FloatBits(matrix->m[2][2]), FloatBits(matrix->m[3][2])});
    switch (state) {
    case D3DTS_WORLD:
        m_world = mirror.world = *matrix;
        return D3D_OK;
    case D3DTS_VIEW:
        m_view = mirror.view = *matrix;
        return D3D_OK;
    case D3DTS_PROJECTION:
        m_projection = mirror.projection = *matrix;
        return D3D_OK;
    default:
        return D3D_OK;  // texture transforms: kept off in this layer
    }
}

HRESULT IDirect3DDevice8::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    *matrix = state == D3DTS_WORLD        ? m_world
              : state == D3DTS_VIEW       ? m_view
              : state == D3DTS_PROJECTION ? m_projection
                                          : Identity();
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetViewport(const D3DVIEWPORT8* viewport)
{
    // The rectangle may touch the back buffer's edge but not cross it: at 640 wide, X 320 with
    // Width 320 passes and Width 321 fails. MinZ may equal MaxZ. A refused viewport leaves the old
    // one in force.
    if (!viewport || viewport->X + viewport->Width > m_bbWidth || viewport->Y + viewport->Height > m_bbHeight ||
        viewport->MinZ < 0.0f || viewport->MaxZ > 1.0f || viewport->MinZ > viewport->MaxZ) {
        LayerRecorder().Log(Call::SetViewport, {}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    m_viewport = *viewport;
    // The viewport affects both the GL state and the uniforms, so both are marked as changed.
    if (m_gl) {
        m_gl->statesDirty = true;
        ++m_gl->uniformSerial;
    }
    LayerRecorder().Mirror().viewport = *viewport;
    LayerRecorder().Log(Call::SetViewport, {viewport->X, viewport->Y, viewport->Width, viewport->Height,
                                            FloatBits(viewport->MinZ), FloatBits(viewport->MaxZ)});
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetViewport(D3DVIEWPORT8* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_viewport;
    return D3D_OK;
}

// Checks the range before indexing, then updates device, mirror and log together. Values
// themselves are not checked, and unknown ones are stored as given.
HRESULT IDirect3DDevice8::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    D3D8Recorder& rec = LayerRecorder();
    if (state >= kRenderStateCount) {
        rec.Warn("SetRenderState: state " + std::to_string(state) + " out of range");
        rec.Log(Call::SetRenderState, {state, value}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    // Compared before the store below, so setting a state to the value it already has causes no GL
    // work. The log still gets an entry for such a call.
    if (m_gl && m_renderStates[state] != value) {
        m_gl->statesDirty = true;
        ++m_gl->uniformSerial;
    }
    m_renderStates[state] = value;
    rec.Mirror().renderStates[state] = value;
    rec.Log(Call::SetRenderState, {state, value});
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || state >= kRenderStateCount)
        return D3DERR_INVALIDCALL;
    *value = m_renderStates[state];
    return D3D_OK;
}

// Binds a texture, or unbinds the stage when given null. The device keeps one reference per bound
// stage, so a texture bound on two stages is held twice.
HRESULT IDirect3DDevice8::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    D3D8Recorder& rec = LayerRecorder();
    if (stage >= kMaxStages) {
        rec.Warn("SetTexture: stage " + std::to_string(stage) + " out of range");
        rec.Log(Call::SetTexture, {stage}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    // A texture belongs to the device that made it; binding it on another is refused before any
    // reference count changes.
    if (texture && texture->Device() != this) {
        rec.Log(Call::SetTexture, {stage, texture->Id()}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    // The new reference is taken before the old one is dropped. Binding the same texture again
    // could otherwise bring its count to zero and destroy it in between.
    if (texture)
        texture->AddRef();
    if (m_textures[stage])
        m_textures[stage]->Release();
    m_textures[stage] = texture;
    if (m_gl)
        m_gl->stagesDirty |= 1u << stage;
    rec.Mirror().textures[stage] = texture ? texture->Id() : 0;
    rec.Log(Call::SetTexture, {stage, texture ? texture->Id() : 0u});
    return D3D_OK;
}

// The caller receives its own reference and must release it. An empty stage gives null with
// success, and no reference is taken.
HRESULT IDirect3DDevice8::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture)
{
    if (!texture || stage >= kMaxStages)
        return D3DERR_INVALIDCALL;
    *texture = m_textures[stage];
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value)
{
    D3D8Recorder& rec = LayerRecorder();
    // 0 and 12 fit the array but name no stage state in Direct3D 8, so they are refused along with
    // numbers past the end.
    if (stage >= kMaxStages || state >= kStageStateCount || state == 0 || state == 12) {
        rec.Warn("SetTextureStageState: stage " + std::to_string(stage) + " state " + std::to_string(state) +
                 " out of range");
        rec.Log(Call::SetTextureStageState, {stage, state, value}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    // Marks only the stage that changed: stage 3 sets bit 3, the value 8. Unlike SetRenderState,
    // it marks the stage even when the value stays the same.
    if (m_gl)
        m_gl->stagesDirty |= 1u << stage;
    m_stageStates[stage][state] = value;
    rec.Mirror().stageStates[stage][state] = value;
    rec.Log(Call::SetTextureStageState, {stage, state, value});
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value)
{
    if (!value || stage >= kMaxStages || state >= kStageStateCount)
        return D3DERR_INVALIDCALL;
    *value = m_stageStates[stage][state];
    return D3D_OK;
}

// Copies 256 entries, so the caller's array must hold that many. The limit on the palette number
// also bounds how far the table can grow.
HRESULT IDirect3DDevice8::SetPaletteEntries(UINT palette, const PALETTEENTRY* entries)
{
    // Palette numbers are at most 16 bits in the documented API.
    if (!entries || palette > 0xFFFF) {
        LayerRecorder().Log(Call::SetPaletteEntries, {palette}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    // Skipped numbers get a 256-entry palette too. If palette 5 is set first, 0 to 4 come into
    // being with it and SetCurrentTexturePalette accepts them.
    if (m_palettes.size() <= palette)
        m_palettes.resize(palette + 1, std::vector<PALETTEENTRY>(256));
    std::copy(entries, entries + 256, m_palettes[palette].begin());
    // The last entry stands for the palette in the log, its red in the low byte and its flags in
    // the high one: red 0x20 with flags 0x40 gives 0x40000020.
    LayerRecorder().Log(Call::SetPaletteEntries,
                        {palette, static_cast<uint32_t>(entries[255].peRed | entries[255].peFlags << 24)});
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetCurrentTexturePalette(UINT palette)
{
    if (palette >= m_palettes.size()) {
        LayerRecorder().Log(Call::SetCurrentTexturePalette, {palette}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    m_currentPalette = palette;
    LayerRecorder().Mirror().currentPalette = palette;
    LayerRecorder().Log(Call::SetCurrentTexturePalette, {palette});
    return D3D_OK;
}

// Turns a token list into a Declaration of stream, register, type and byte offset per element. The
// result is stored only after the whole list has been read, so a refused list leaves no trace in
// m_declarations.
HRESULT IDirect3DDevice8::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD)
{
    D3D8Recorder& rec = LayerRecorder();
    // Only fixed-function shaders: a declaration and no function code.
    if (!declaration || function || !handle) {
        rec.Log(Call::CreateVertexShader, {}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    Declaration decl;
    UINT stream = 0;
    // One running offset per stream, so that a list may switch between streams and each keeps its
    // own layout.
    UINT offsets[16] = {};
    for (const DWORD* t = declaration; *t != D3DVSD_END(); ++t) {
        // The top three bits give the token's kind; the remaining bits mean something different
        // for each kind.
        const DWORD kind = *t >> 29;
        if (kind == D3DVSD_TOKEN_STREAM) {
            stream = *t & 0xF;
        } else if (kind == D3DVSD_TOKEN_STREAMDATA) {
            // With this bit set the token skips bytes and adds no element. The count is in DWORDs:
            // after a FLOAT3 at offset 0, a skip of 3 moves the offset from 12 to 24.
            if (*t & 0x10000000u) {
                offsets[stream] += ((*t >> 16) & 0xF) * 4;
                continue;
            }
            const DWORD type = (*t >> 16) & 0xF;
            const DWORD reg = *t & 0x1F;
            // Indexed by the type number, FLOAT1 to FLOAT4 and then D3DCOLOR, which packs four
            // channels into 4 bytes. The check below keeps the index within these five.
            static const UINT kBytes[] = {4, 8, 12, 16, 4};
            if (type > D3DVSDT_D3DCOLOR || reg > D3DVSDE_TEXCOORD2 + 5) {
                rec.Log(Call::CreateVertexShader, {}, D3DERR_INVALIDCALL);
                return D3DERR_INVALIDCALL;
            }
            decl.elements.push_back({stream, reg, type, offsets[stream]});
            offsets[stream] += kBytes[type];
        } else if (kind != 0) {
            rec.Log(Call::CreateVertexShader, {}, D3DERR_INVALIDCALL);
            return D3DERR_INVALIDCALL;  // tessellator and constants: none here
        }
        if (t - declaration > 64) {
            rec.Log(Call::CreateVertexShader, {}, D3DERR_INVALIDCALL);
            return D3DERR_INVALIDCALL;
        }
    }
    decl.live = true;
    // Slots are never removed, so an index stays tied to its handle. The first declaration gets
    // handle 1 and the third gets 5; halving the handle gives the index back. Adding one may move
    // the others in memory, so pointers from CurrentDeclaration must not be kept across this call.
    m_declarations.push_back(decl);
    // Odd handles: flexible vertex formats are even (their bit 0 is reserved).
    *handle = static_cast<DWORD>(m_declarations.size() - 1) * 2 + 1;
    rec.Log(Call::CreateVertexShader, {*handle, static_cast<uint32_t>(decl.elements.size())});
    return D3D_OK;
}

// Takes a vertex format or a declaration handle without checking it. CurrentDeclaration sorts out
// which it is, and gives null if it cannot be used.
HRESULT IDirect3DDevice8::SetVertexShader(DWORD handle)
{
    m_vertexShader = handle;
    LayerRecorder().Mirror().vertexShader = handle;
    LayerRecorder().Log(Call::SetVertexShader, {handle});
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetVertexShader(DWORD* handle)
{
    if (!handle)
        return D3DERR_INVALIDCALL;
    *handle = m_vertexShader;
    return D3D_OK;
}

// Empties the slot but keeps it, so other handles stay valid. If the deleted shader is the current
// one, m_vertexShader still holds its handle, and CurrentDeclaration answers null until another is
// set.
HRESULT IDirect3DDevice8::DeleteVertexShader(DWORD handle)
{
    const DWORD i = handle / 2;
    if (!(handle & 1) || i >= m_declarations.size() || !m_declarations[i].live) {
        LayerRecorder().Log(Call::DeleteVertexShader, {handle}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    m_declarations[i].live = false;
    m_declarations[i].elements.clear();
    LayerRecorder().Log(Call::DeleteVertexShader, {handle});
    return D3D_OK;
}

// Resolves the current vertex shader into a layout. An odd handle returns a pointer into
// m_declarations; a vertex format is expanded into the caller's fvf, which must live as long as
// the result is used. Null means there is nothing to draw with, which includes the default value
// 0.
const IDirect3DDevice8::Declaration* IDirect3DDevice8::CurrentDeclaration(Declaration* fvf) const
{
    if (m_vertexShader & 1) {
        const DWORD i = m_vertexShader / 2;
        return i < m_declarations.size() && m_declarations[i].live ? &m_declarations[i] : nullptr;
    }
    // A flexible vertex format: one stream, its components in their order.
    const DWORD f = m_vertexShader;
    if ((f & D3DFVF_POSITION_MASK) != D3DFVF_XYZ)
        return nullptr;  // pre-transformed and blended positions: none here
    fvf->elements.clear();
    fvf->live = true;
    // Position, normal, diffuse and one texture set give offsets 0, 12, 24 and 28, in a vertex of
    // 36 bytes.
    UINT offset = 0;
    fvf->elements.push_back({0, D3DVSDE_POSITION, D3DVSDT_FLOAT3, offset});
    offset += 12;
    if (f & D3DFVF_NORMAL) {
        fvf->elements.push_back({0, D3DVSDE_NORMAL, D3DVSDT_FLOAT3, offset});
        offset += 12;
    }
    // Point size, like specular below, yields no element but still takes its 4 bytes; leaving out
    // the step would shift every later component.
    if (f & D3DFVF_PSIZE)
        offset += 4;
    if (f & D3DFVF_DIFFUSE) {
        fvf->elements.push_back({0, D3DVSDE_DIFFUSE, D3DVSDT_D3DCOLOR, offset});
        offset += 4;
    }
    if (f & D3DFVF_SPECULAR)
        offset += 4;
    const DWORD sets = (f & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD s = 0; s < sets && s < 8; ++s) {
        // Each set is read as two floats, 8 bytes, and goes to the register of its own number.
        fvf->elements.push_back({0, D3DVSDE_TEXCOORD0 + s, D3DVSDT_FLOAT2, offset});
        offset += 8;
    }
    return fvf;
}

HRESULT IDirect3DDevice8::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride)
{
    if (stream >= 16) {
        LayerRecorder().Warn("SetStreamSource: stream " + std::to_string(stream) + " out of range");
        LayerRecorder().Log(Call::SetStreamSource, {stream}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    // Takes the new reference before dropping the old, for the same reason as SetTexture. A null
    // buffer empties the stream.
    if (buffer)
        buffer->AddRef();
    if (m_streams[stream].buffer)
        m_streams[stream].buffer->Release();
    m_streams[stream] = Stream{buffer, stride};
    LayerRecorder().Log(Call::SetStreamSource, {stream, buffer ? buffer->Id() : 0u, stride});
    return D3D_OK;
}

// The buffer is held by reference until it is replaced or the states are reset. The base vertex is
// kept beside it, since Direct3D 8 sets it here and not in the draw call.
HRESULT IDirect3DDevice8::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex)
{
    if (buffer)
        buffer->AddRef();
    if (m_indices)
        m_indices->Release();
    m_indices = buffer;
    m_baseVertex = baseVertexIndex;
    LayerRecorder().Log(Call::SetIndices, {buffer ? buffer->Id() : 0u, baseVertexIndex});
    return D3D_OK;
}

}  // namespace d3d8
