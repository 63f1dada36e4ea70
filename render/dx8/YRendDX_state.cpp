// The Direct3D back end's state caches and render states: the device's
// render-state and stage-state caches with their translation tables, the
// stream, index and shader binders, the engine's render states, blend,
// depth function, alpha test, the active stages, and the per-frame defaults.

#include "render/dx8/YRendDX.h"

#include <algorithm>
#include <cmath>

#include "render/YRendEnvironment.h"
#include "render/YRendHost.h"
#include "render/dx8/d3d8/D3D8Layer.h"

using namespace d3d8;

namespace {

// The position in this table is the second index of m_tssCache and the number callers pass to
// SetTextureStageStateCached. Those callers write plain numbers, such as 2 and 5 for the two
// operations and 10 to 12 for the filters, so an entry moved here must be moved at each of them
// too.
constexpr D3DTEXTURESTAGESTATETYPE kStageStates[13] = {
    D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_COLOROP,   D3DTSS_ALPHAARG1,     D3DTSS_ALPHAARG2,
    D3DTSS_ALPHAOP,   D3DTSS_ADDRESSU,  D3DTSS_ADDRESSV,  D3DTSS_MIPMAPLODBIAS, D3DTSS_TEXCOORDINDEX,
    D3DTSS_MAGFILTER, D3DTSS_MINFILTER, D3DTSS_MIPFILTER,
};

// Same scheme for m_rsCache: the position is the number given to SetDeviceRenderStateCached.
// SetBlend writes 0 and 1, SetAlphaTest 2 and 14, SetDepthFunc 10, and the fog case of
// SetRenderState 3 to 9 and 15.
constexpr D3DRENDERSTATETYPE kRenderStates[16] = {
    D3DRS_SRCBLEND,       D3DRS_DESTBLEND,  D3DRS_ALPHAFUNC, D3DRS_FOGCOLOR,  D3DRS_FOGTABLEMODE, D3DRS_FOGVERTEXMODE,
    D3DRS_RANGEFOGENABLE, D3DRS_FOGDENSITY, D3DRS_FOGSTART,  D3DRS_FOGEND,    D3DRS_ZFUNC,        D3DRS_LIGHTING,
    D3DRS_TEXTUREFACTOR,  D3DRS_FILLMODE,   D3DRS_ALPHAREF,  D3DRS_FOGENABLE,
};

// Source factor, then destination factor, indexed by blend mode. Mode 0 multiplies the source by
// zero and keeps the destination, mode 1 overwrites it, and mode 3 is the usual mix by source
// alpha.
constexpr DWORD kBlends[9][2] = {
    {D3DBLEND_ZERO, D3DBLEND_ONE},
    {D3DBLEND_ONE, D3DBLEND_ZERO},
    {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
    {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
    {D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA},
    {D3DBLEND_ONE, D3DBLEND_ONE},
    {D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA},
    {D3DBLEND_ONE, D3DBLEND_INVSRCALPHA},
    {D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR},
};

// Indexed by the engine's depth function, 0 to 5; SetDepthFunc checks the range before reading.
constexpr DWORD kDepthFuncs[6] = {D3DCMP_ALWAYS, D3DCMP_LESSEQUAL, D3DCMP_LESS,
                                  D3DCMP_EQUAL,  D3DCMP_GREATER,   D3DCMP_GREATEREQUAL};

// Indexed by the environment's fog mode once it is rounded and held to 0..2.
constexpr DWORD kFogModes[3] = {D3DFOG_LINEAR, D3DFOG_EXP, D3DFOG_EXP2};

/// Opaque colour from floats 0..1: each x 255, rounded, clamped.
D3DCOLOR PackOpaque(float r, float g, float b)
{
    const auto c = [](float v) {
        // Rounded to the nearest step: 0.5 gives 127.5 and so 128. The range is applied before the
        // cast, because converting a negative or oversized float to an unsigned integer is
        // undefined.
        const float s = std::round(v * 255.0f);
        return static_cast<DWORD>(!(s > 0.0f) ? 0.0f : (s > 255.0f ? 255.0f : s));  // NaN: 0
    };
    return D3DCOLOR_ARGB(255, c(r), c(g), c(b));
}

}  // namespace

// Sends a stage state when it differs from the recorded one. The comparison holds good as long as
// changes to these thirteen states pass through here: a value set directly on the device is not
// seen, and a later call with the recorded value would be skipped. A stage outside 0..7 or an
// index outside 0..12 is ignored.
void YRendDX::SetTextureStageStateCached(int stage, int index, uint32_t value)
{
    if (stage < 0 || stage >= 8 || index < 0 || index >= 13 || m_tssCache[stage][index] == value)
        return;
    // Recorded even with no device, so that SetDefaultStates can replay the value for the first
    // four stages once there is one.
    m_tssCache[stage][index] = value;
    if (m_device)
        m_device->SetTextureStageState(static_cast<DWORD>(stage), kStageStates[index], value);
}

// The render-state twin of SetTextureStageStateCached, with the same skip of equal values and the
// same silent return for an index outside 0..15.
void YRendDX::SetDeviceRenderStateCached(int index, uint32_t value)
{
    if (index < 0 || index >= 16 || m_rsCache[index] == value)
        return;
    m_rsCache[index] = value;
    if (m_device)
        m_device->SetRenderState(kRenderStates[index], value);
}

// Records the binding and sends it without comparing, so repeated calls reach the device each
// time. The stream number is not checked: it must be a valid index of m_streams. UnbindAll relies
// on these records to know which streams still hold something.
void YRendDX::BindStreamSource(int stream, IDirect3DVertexBuffer8* buffer, uint32_t stride)
{
    m_streams[stream] = buffer;
    m_streamStride[stream] = stride;
    if (m_device)
        m_device->SetStreamSource(static_cast<UINT>(stream), buffer, stride);
}

// The base vertex is part of the index binding in Direct3D 8: the device adds it to each index it
// fetches. Moving to another base therefore means binding the same buffer again.
void YRendDX::BindIndices(IDirect3DIndexBuffer8* buffer, uint32_t baseVertex)
{
    m_indexBuffer = buffer;
    m_baseVertex = baseVertex;
    if (m_device)
        m_device->SetIndices(buffer, baseVertex);
}

// Direct3D 8 takes either a vertex format code or the handle of a created shader through this one
// call, so the handle may be either.
void YRendDX::BindVertexShader(uint32_t handle)
{
    m_vertexShader = handle;
    if (m_device)
        m_device->SetVertexShader(handle);
}

void YRendDX::SetRenderState(int id, int value)
{
    // The gathered vertices belong to the states in force until now, so the batch is ended before
    // anything changes. This comes ahead of the range check, so even an unknown id ends it.
    if (m_vertexCount > 0)
        EndPrimitive();
    if (id < 0 || id >= ::kRenderStateCount)
        return;
    // The base class gets the value ahead of the device test, so a state set without a device is
    // still passed on. SetDefaultStates later reads these states back through RenderState.
    YRend::SetRenderState(id, value);
    if (!m_device)
        return;
    const DWORD v = static_cast<DWORD>(value);
    switch (id) {
    case 0:
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, v);
        break;
    case 1:
        // Any non-zero value culls clockwise faces; zero draws both sides.
        m_device->SetRenderState(D3DRS_CULLMODE, value ? D3DCULL_CW : D3DCULL_NONE);
        break;
    case 2:
        m_device->SetRenderState(D3DRS_ZENABLE, v);
        break;
    case 3:
        m_device->SetRenderState(D3DRS_ALPHATESTENABLE, v);
        break;
    case 5:
        m_device->SetRenderState(D3DRS_DITHERENABLE, v);
        break;
    case 6: {
        // With fog not allowed the request goes no further than the base class. SetDefaultStates
        // applies the same condition, so the two must change together.
        if (!m_fogAllowed)
            break;
        SetDeviceRenderStateCached(15, v);
        // Switching fog off sends the enable flag alone. Colour, mode and range stay on the device
        // and in the cache, and the next switch-on sends just those that differ.
        if (!value)
            break;
        const float f = m_fogOverride;
        DWORD mode;
        const YRendEnvironment* env = m_host->Environment();
        // A non-zero override replaces the environment's colour, mode and density, though not its
        // range. The override scales a fixed warm tint: 1.0 gives 255, 223, 182, and 0.5 gives
        // about half of each.
        if (f != 0.0f) {
            SetDeviceRenderStateCached(3, PackOpaque(f, 0.874f * f, 0.713f * f));
            mode = D3DFOG_EXP2;
            // The device takes float states as their bit pattern in a DWORD, hence FloatBits; a
            // plain conversion would turn 0.017 into 0.
            SetDeviceRenderStateCached(7, FloatBits(0.017f));
        } else {
            // With no environment the fog falls back to mid grey, linear mode and a density of
            // 0.001.
            const float r = env ? env->fogColor[0] : 0.5f;
            const float g = env ? env->fogColor[1] : 0.5f;
            const float b = env ? env->fogColor[2] : 0.5f;
            SetDeviceRenderStateCached(3, PackOpaque(r, g, b));
            // A fog mode of 1.4 rounds to 1 and picks EXP, 5 is held to 2 and picks EXP2, and a
            // negative one picks linear.
            const float m = env ? std::round(env->fogMode) : 0.0f;
            mode = kFogModes[!(m > 0.0f) ? 0 : (m > 2.0f ? 2 : static_cast<int>(m))];  // NaN: linear
            SetDeviceRenderStateCached(7, FloatBits(env ? env->fogDensity : 0.001f));
        }
        // Fog computed per pixel from the table is preferred, and fog per vertex is used where the
        // device lacks it. Just one of the two mode states is written.
        SetDeviceRenderStateCached((m_caps.RasterCaps & D3DPRASTERCAPS_FOGTABLE) ? 4 : 5, mode);
        if (m_caps.RasterCaps & D3DPRASTERCAPS_FOGRANGE)
            SetDeviceRenderStateCached(6, 1);
        const float view = m_host->ViewDistance();
        // Start and end are fractions of the view distance: at 1000 with no environment, fog
        // begins at 300 and is full at 1000. Linear mode is the one that uses them, but they are
        // sent in every mode. A changed view distance takes effect the next time fog is switched
        // on through here.
        SetDeviceRenderStateCached(8, FloatBits(view * (env ? env->fogRange[0] : 0.3f)));
        SetDeviceRenderStateCached(9, FloatBits(view * (env ? env->fogRange[1] : 1.0f)));
        break;
    }
    case 8:
        if (m_settings.antialias != 0)
            m_device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, v);
        break;
    case 9:
        m_device->SetRenderState(D3DRS_ZWRITEENABLE, v);
        break;
    default:
        break;  // 4 scissor and 7: nothing in this back end
    }
}

// A mode outside 0..8 changes nothing, yet the open batch has been ended by then. The factors
// alone are set here; whether blending is on at all is render state 0.
void YRendDX::SetBlend(int mode)
{
    if (m_vertexCount > 0)
        EndPrimitive();
    if (mode < 0 || mode > 8)
        return;
    YRend::SetBlend(mode);
    SetDeviceRenderStateCached(0, kBlends[mode][0]);
    SetDeviceRenderStateCached(1, kBlends[mode][1]);
}

// The test passes alpha strictly greater than the reference. A reference of 0.5 becomes 127.5 and
// then 127, so alpha 128 and up is drawn; a reference of 0 drops just the fully transparent
// pixels.
void YRendDX::SetAlphaTest(float ref)
{
    YRend::SetAlphaTest(ref);
    SetDeviceRenderStateCached(2, D3DCMP_GREATER);
    // Truncated toward zero; a reference far outside 0..1 (or NaN) has no
    // integer form and sends 0.
    const float v = ref * 255.0f;
    SetDeviceRenderStateCached(14, v > -1e9f && v < 1e9f ? static_cast<uint32_t>(static_cast<int32_t>(v)) : 0u);
}

void YRendDX::SetDepthFunc(int func)
{
    if (func < 0 || func > 5)
        return;
    YRend::SetDepthFunc(func);
    SetDeviceRenderStateCached(10, kDepthFuncs[func]);
}

// The count is also the number of the first disabled stage: with a count of 2, stages 0 and 1 stay
// as they are and stage 2 is switched off. It is held to 7 because the cache and the device calls
// stop at stage 7.
void YRendDX::SetTextureStage(int count)
{
    if (m_vertexCount > 0)
        EndPrimitive();
    const int n = std::clamp(count, 0, 7);
    // Stages that were in use above the new end are switched off from the top down. Going from 3
    // to 1 disables stages 3 and 2 here, and stage 1 just below. The old m_stagesInUse is read
    // here, so the base class is told last.
    for (int s = std::min(m_stagesInUse, 7); s > n; --s) {
        SetTextureStageStateCached(s, 2, D3DTOP_DISABLE);
        SetTextureStageStateCached(s, 5, D3DTOP_DISABLE);
    }
    SetTextureStageStateCached(n, 2, D3DTOP_DISABLE);
    SetTextureStageStateCached(n, 5, D3DTOP_DISABLE);
    // A disabled stage lost its operations: its binding record goes too, so
    // the next bind of the same texture (the glyphs after an untextured
    // fill) sets the stage up again instead of drawing the vertex colour.
    for (int s = n; s < kStageCount; ++s)
        m_boundTexture[s] = -1;
    YRend::SetTextureStage(n);
}

void YRendDX::SetDefaultStates()
{
    // Comes first because the device values below are read back through RenderState.
    YRend::SetDefaultStates();
    if (!m_device)
        return;
    IDirect3DDevice8& d = *m_device;
    // A cache entry still at the marker sends the documented default.
    const auto cached = [&](int index, DWORD fallback) {
        // The marker is left in the cache when the default is sent, so the first real value for
        // that slot differs from it and reaches the device.
        return m_rsCache[index] == kMarker ? fallback : m_rsCache[index];
    };
    d.SetRenderState(D3DRS_ZENABLE, static_cast<DWORD>(RenderState(2)));
    d.SetRenderState(D3DRS_ZWRITEENABLE, static_cast<DWORD>(RenderState(9)));
    d.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    d.SetRenderState(D3DRS_ALPHAREF, cached(14, 0));
    d.SetRenderState(D3DRS_ALPHATESTENABLE, static_cast<DWORD>(RenderState(3)));
    d.SetRenderState(D3DRS_CULLMODE, RenderState(1) ? D3DCULL_CW : D3DCULL_NONE);
    d.SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    d.SetRenderState(D3DRS_DITHERENABLE, static_cast<DWORD>(RenderState(5)));
    d.SetRenderState(D3DRS_ALPHABLENDENABLE, static_cast<DWORD>(RenderState(0)));
    d.SetRenderState(D3DRS_FOGENABLE, m_fogAllowed && RenderState(6) ? 1u : 0u);
    // The blend and the texture environments return to their starting values. An environment of -1
    // means none chosen yet: BindTexture reads it as 0, and SetupTextureStage leaves the stage's
    // operations alone when given it.
    m_blend = 0;
    for (int& e : m_texEnv)
        e = -1;
    SetBlend(0);
    d.SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    d.SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, 1);
    d.SetRenderState(D3DRS_MULTISAMPLEMASK, 0xFFFFFFFFu);
    // One bit for each of red, green, blue and alpha: all four are written.
    d.SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    d.SetRenderState(D3DRS_LIGHTING, cached(11, 0));
    d.SetRenderState(D3DRS_AMBIENT, 0);
    d.SetRenderState(D3DRS_SPECULARENABLE, 0);
    d.SetRenderState(D3DRS_LOCALVIEWER, 0);
    d.SetRenderState(D3DRS_NORMALIZENORMALS, 0);
    d.SetRenderState(D3DRS_COLORVERTEX, 1);
    d.SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    d.SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    d.SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
    d.SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
    d.SetRenderState(D3DRS_CLIPPING, 1);
    d.SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    d.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    d.SetRenderState(D3DRS_TEXTUREFACTOR, 0);
    d.SetRenderState(D3DRS_VERTEXBLEND, 0);
    d.SetRenderState(D3DRS_LASTPIXEL, 0);
    // Stencilling is off, and the values after it are neutral (keep, always, full masks), so
    // enabling it alone would leave the stencil contents unchanged.
    d.SetRenderState(D3DRS_STENCILENABLE, 0);
    d.SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    d.SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    d.SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFFu);
    d.SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    d.SetRenderState(D3DRS_STENCILREF, 0);
    d.SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
    d.SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    // The eight wrap states have consecutive values, which lets the loop step through them as
    // integers.
    for (DWORD w = D3DRS_WRAP0; w <= D3DRS_WRAP7; ++w)
        d.SetRenderState(static_cast<D3DRENDERSTATETYPE>(w), 0);
    d.SetRenderState(D3DRS_ZBIAS, 0);
    d.SetRenderState(D3DRS_ZFUNC, cached(10, D3DCMP_LESSEQUAL));
    // Covers stages 0 to 3. The stage cache holds eight, but stages 4 to 7 are not touched here.
    for (int s = 0; s < 4; ++s) {
        const auto stage = static_cast<DWORD>(s);
        const auto tss = [&](D3DTEXTURESTAGESTATETYPE state, int index, DWORD fallback) {
            // Replays the recorded value, or sends the default where the slot is still at the
            // marker. State and index name the same thing twice and must agree with kStageStates.
            d.SetTextureStageState(stage, state, m_tssCache[s][index] == kMarker ? fallback : m_tssCache[s][index]);
        };
        d.SetTexture(stage, nullptr);
        // By default each stage reads the texture coordinate set of its own number.
        tss(D3DTSS_TEXCOORDINDEX, 9, stage);
        tss(D3DTSS_COLORARG1, 0, D3DTA_TEXTURE);
        tss(D3DTSS_COLORARG2, 1, D3DTA_CURRENT);
        tss(D3DTSS_ALPHAARG1, 3, D3DTA_TEXTURE);
        tss(D3DTSS_ALPHAARG2, 4, D3DTA_CURRENT);
        tss(D3DTSS_COLOROP, 2, D3DTOP_DISABLE);
        tss(D3DTSS_ALPHAOP, 5, D3DTOP_DISABLE);
        tss(D3DTSS_MINFILTER, 11, D3DTEXF_POINT);
        tss(D3DTSS_MAGFILTER, 10, D3DTEXF_POINT);
        tss(D3DTSS_MIPFILTER, 12, D3DTEXF_NONE);
        d.SetTextureStageState(stage, D3DTSS_BUMPENVMAT00, 0);
        d.SetTextureStageState(stage, D3DTSS_BUMPENVMAT01, 0);
        d.SetTextureStageState(stage, D3DTSS_BUMPENVMAT10, 0);
        d.SetTextureStageState(stage, D3DTSS_BUMPENVMAT11, 0);
        tss(D3DTSS_ADDRESSU, 6, D3DTADDRESS_WRAP);
        tss(D3DTSS_ADDRESSV, 7, D3DTADDRESS_WRAP);
        d.SetTextureStageState(stage, D3DTSS_ADDRESSW, D3DTADDRESS_WRAP);
        d.SetTextureStageState(stage, D3DTSS_BORDERCOLOR, 0);
        tss(D3DTSS_MIPMAPLODBIAS, 8, 0);
        d.SetTextureStageState(stage, D3DTSS_MAXMIPLEVEL, 0);
        d.SetTextureStageState(stage, D3DTSS_MAXANISOTROPY, 1);
        d.SetTextureStageState(stage, D3DTSS_BUMPENVLSCALE, 0);
        d.SetTextureStageState(stage, D3DTSS_BUMPENVLOFFSET, 0);
        d.SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
    m_stagesInUse = 1;
}

// The device holds a reference on each texture and buffer bound to it, so an object released by
// its owner lives on until it is unbound here or replaced.
void YRendDX::UnbindAll()
{
    if (!m_device)
        return;
    // The device's own limit and kMaxStages both bound the loop, so no stage is addressed that
    // either side lacks.
    for (DWORD s = 0; s < m_caps.MaxTextureBlendStages && s < kMaxStages; ++s)
        m_device->SetTexture(s, nullptr);
    // A base vertex left over with no buffer counts as a binding too, so both return to zero
    // together.
    if (m_indexBuffer || m_baseVertex)
        BindIndices(nullptr, 0);
    // The rest state of a stream is no buffer and a stride of 24. Streams already there are
    // skipped, so a second call in a row sends nothing for them.
    for (int s = 0; s < 8; ++s)
        if (m_streams[s] || m_streamStride[s] != 24)
            BindStreamSource(s, nullptr, 24);
}

// Draws edges instead of faces and raises the depth bias, so that lines over a surface at the same
// depth show in front of it. Pair it with PolygonOffsetOff, which sets solid fill and zero bias
// rather than restoring what was there before.
void YRendDX::PolygonOffsetOn()
{
    if (!m_device)
        return;
    m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    m_device->SetRenderState(D3DRS_ZBIAS, 15);
}

void YRendDX::PolygonOffsetOff()
{
    if (!m_device)
        return;
    m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    m_device->SetRenderState(D3DRS_ZBIAS, 0);
}

// A null matrix leaves the world transform as it was, though the open batch has been ended by
// then.
void YRendDX::LoadMatrix(const float* m16)
{
    if (m_vertexCount > 0)
        EndPrimitive();
    if (!m_device || !m16)
        return;
    // The engine's rows carry the translation in 3, 7, 11: transposed for
    // row vectors.
    D3DMATRIX w;
    // For r = 3 and c = 0 this reads m16[3], so the x translation lands in the bottom row, where
    // Direct3D looks for it.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            w.m[r][c] = m16[c * 4 + r];
    m_device->SetTransform(D3DTS_WORLD, &w);
}
