// The Direct3D back end's views: the 3D view of a camera, the 2D pass, the
// clears, the two screen-space quads of the level render, the gamma ramp.

#include "render/dx8/YRendDX.h"

#include <algorithm>
#include <cmath>

#include "render/YRendEnvironment.h"
#include "render/YRendHost.h"
#include "render/YRendTypes.h"

using namespace d3d8;

namespace {

// Sets up the projections and viewports the renderer draws through, clears the target, draws full
// quads over a screen rectangle and builds the display gamma ramp. SetView3D makes a perspective
// view from a rectangle and camera, while Begin2D and the two quad methods go through
// PixelProjection, which takes its pixel space from m_viewport. The drawing methods share the
// cached device states, the stage count and the pending vertex count, so they compare before
// setting and end an open primitive before changing the view.
D3DMATRIX Identity()
{
    D3DMATRIX m;
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// Maps a slider step 0..20 to a factor, with step 10 as the neutral 1.0. GammaTable uses it for
// both gamma and contrast, and its clamps rely on the 21 entries.
constexpr float kGammaTable[21] = {0.5f, 0.53f, 0.55f, 0.59f, 0.63f, 0.67f, 0.71f, 0.77f, 0.83f, 0.9f, 1.0f,
                                   1.1f, 1.2f,  1.3f,  1.4f,  1.5f,  1.6f,  1.7f,  1.8f,  1.9f,  2.0f};

}  // namespace

// Takes fovy in radians and builds a row-vector matrix for a view looking down negative z. Depth
// runs 0..1: a point at z = -zn lands on 0 and one at z = -zf on 1 after the divide by w.
D3DMATRIX YRendDX::PerspectiveFovRH(float fovy, float aspect, float zn, float zf)
{
    const float ys = std::cos(fovy / 2.0f) / std::sin(fovy / 2.0f);
    const float xs = ys / aspect;
    D3DMATRIX m;
    m.m[0][0] = xs;
    m.m[1][1] = ys;
    m.m[2][2] = zf / (zn - zf);
    // Copies -z into w, which gives points in front of the eye a positive w.
    m.m[2][3] = -1.0f;
    m.m[3][2] = zn * zf / (zn - zf);
    return m;
}

// Maps l..r and b..t to -1..1, and z = -zn..-zf to depth 0..1. r must differ from l, t from b and
// zn from zf, or a division by zero follows.
D3DMATRIX YRendDX::OrthoOffCenterRH(float l, float r, float b, float t, float zn, float zf)
{
    D3DMATRIX m;
    m.m[0][0] = 2.0f / (r - l);
    m.m[1][1] = 2.0f / (t - b);
    m.m[2][2] = 1.0f / (zn - zf);
    m.m[3][0] = (l + r) / (l - r);
    m.m[3][1] = (t + b) / (b - t);
    m.m[3][2] = zn / (zn - zf);
    m.m[3][3] = 1.0f;
    return m;
}

// Makes one unit equal one pixel of m_viewport. With zn = -1 and zf = 1, depth is (1 - z) / 2, so
// z = 1 gives 0 (nearest), z = 0 gives 0.5 and z = -1 gives 1 (farthest).
void YRendDX::PixelProjection(float zn, float zf)
{
    const YRendRect& v = m_viewport;
    D3DVIEWPORT8 vp{static_cast<DWORD>(std::max(v.left, 0)),
                    static_cast<DWORD>(std::max(v.top, 0)),
                    static_cast<DWORD>(std::max(v.right - v.left, 0)),
                    static_cast<DWORD>(std::max(v.bottom - v.top, 0)),
                    0.0f,
                    1.0f};
    m_device->SetViewport(&vp);
    const D3DMATRIX id = Identity();
    m_device->SetTransform(D3DTS_WORLD, &id);
    m_device->SetTransform(D3DTS_VIEW, &id);
    // The rectangle's bottom is passed as b and its top as t, so y grows downwards as in screen
    // coordinates.
    const D3DMATRIX p = OrthoOffCenterRH(static_cast<float>(v.left), static_cast<float>(v.right),
                                         static_cast<float>(v.bottom), static_cast<float>(v.top), zn, zf);
    m_device->SetTransform(D3DTS_PROJECTION, &p);
}

void YRendDX::SetView3D(const YRendRect* rect, float fovDegrees, float nearDist, const YMatrix34* camera)
{
    // Ends the open primitive while the old transforms and viewport still hold. This happens even
    // when a null or empty rectangle makes the call return early.
    if (m_vertexCount > 0)
        EndPrimitive();
    if (!m_device || !rect)
        return;
    const int w = rect->right - rect->left;
    const int h = rect->bottom - rect->top;
    if (w <= 0 || h <= 0)
        return;
    D3DVIEWPORT8 vp{static_cast<DWORD>(std::max(rect->left, 0)),
                    static_cast<DWORD>(std::max(rect->top, 0)),
                    static_cast<DWORD>(w),
                    static_cast<DWORD>(h),
                    0.0f,
                    1.0f};
    m_device->SetViewport(&vp);
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    // The argument is the horizontal field of view.
    const float fovy =
        2.0f * std::atan((static_cast<float>(h) / static_cast<float>(w)) * std::tan(fovDegrees * 3.14159265f / 360.0f));
    const D3DMATRIX id = Identity();
    m_device->SetTransform(D3DTS_WORLD, &id);
    m_device->SetTransform(D3DTS_VIEW, &id);
    const D3DMATRIX p = PerspectiveFovRH(fovy, aspect, nearDist, 4096.0f);
    m_device->SetTransform(D3DTS_PROJECTION, &p);
    if (m_depthFunc != 1)
        SetDepthFunc(1);
    SetDeviceRenderStateCached(11, 0);
    if (RenderState(6))
        SetRenderState(6, 0);
    // The stack depth returns to 0 before the camera matrix is set and stored. A null camera still
    // resets the depth but sets no matrix.
    SetStackDepth(0);
    if (camera) {
        SetModelMatrix(*camera, 0);
        StoreCurrentMatrix();
    }
}

// Clears the current viewport's area, since device clears are clipped to it. Either argument may
// be zero; with both zero nothing happens.
void YRendDX::Clear(int color, int depth)
{
    if (!m_device || (!color && !depth))
        return;
    const float f = m_fogOverride;
    const YRendEnvironment* env = m_host->Environment();
    float r = 0.1f, g = 0.1f, b = 0.2f;
    // A nonzero fog override wins over the environment's back colour, and the dark blue default
    // serves when neither exists. An override of 0.5 gives (0.5, 0.436, 0.383).
    if (f != 0.0f) {
        r = f;
        g = 0.872f * f;
        b = 0.766f * f;
    } else if (env) {
        r = env->backColor[0];
        g = env->backColor[1];
        b = env->backColor[2];
    }
    DWORD flags = 0;
    // Stencil is cleared along with depth, but only if the settings ask for one, because Direct3D
    // fails a clear of a stencil buffer that does not exist.
    if (depth)
        flags |= D3DCLEAR_ZBUFFER | (m_settings.stencil ? D3DCLEAR_STENCIL : 0);
    if (color)
        flags |= D3DCLEAR_TARGET;
    m_device->Clear(0, nullptr, flags, PackColor(r, g, b, 1.0f), 1.0f, 0);
}

void YRendDX::Begin2D(int clear)
{
    if (clear)
        BeginFrame();
    if (!m_device)
        return;
    // The wide range keeps 2D vertices with almost any z inside the clip volume; z = 0 lands at
    // depth 0.5. It also sets the viewport that bounds the clear below.
    PixelProjection(-99999.0f, 99999.0f);
    for (int id : {2, 1, 6})
        if (RenderState(id))
            SetRenderState(id, 0);
    if (m_stagesInUse != 1)
        SetTextureStage(1);
    SetColor3(1.0f, 1.0f, 1.0f);
    EnableState(0);
    SetBlendCached(3);
    EnableState(3);
    SetAlphaTestCached(0.005f);
    m_texEnv[StageIndex(-1)] = 0;
    if (clear)
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | (m_settings.stencil ? D3DCLEAR_STENCIL : 0),
                        0x0000004F, 1.0f, 0);
}

// Runs up to two passes over the rectangle: a flat quad for color or depth, then a textured pair
// for textureRequest. Both use the pixel projection set here.
void YRendDX::DrawOverlay2D(const YRendRect* rect, int color, int depth, int textureRequest)
{
    if (!rect || (!color && !depth && !textureRequest) || !m_device)
        return;
    if (m_vertexCount > 0)
        EndPrimitive();
    PixelProjection(-1.0f, 1.0f);
    m_texEnv[StageIndex(-1)] = 3;
    if (m_stagesInUse != 1)
        SetTextureStage(1);
    EnableState(1);
    const float l = static_cast<float>(rect->left);
    const float t = static_cast<float>(rect->top);
    const float r = static_cast<float>(rect->right);
    const float b = static_cast<float>(rect->bottom);
    if (color || depth) {
        SetRenderStateCached(0, color ? 0 : 1);
        DisableState(3);
        DisableState(9);
        DisableState(2);
        if (m_depthFunc != 0)
            SetDepthFunc(0);
        SetDeviceRenderStateCached(0, D3DBLEND_ZERO);
        SetDeviceRenderStateCached(1, D3DBLEND_ONE);
        // Same colour choice as in Clear; change both together so that the quad and a real clear
        // still match.
        const float f = m_fogOverride;
        const YRendEnvironment* env = m_host->Environment();
        float cr = 0.1f, cg = 0.1f, cb = 0.2f;
        if (f != 0.0f) {
            cr = f;
            cg = 0.872f * f;
            cb = 0.766f * f;
        } else if (env) {
            cr = env->backColor[0];
            cg = env->backColor[1];
            cb = env->backColor[2];
        }
        SetColor4(cr, cg, cb, color ? 1.0f : 0.0f);
        BeginPrimitive(kPrimQuads, 4);
        // Corners go top left, bottom left, bottom right, top right, which is counter-clockwise on
        // screen. z = 1 puts the quad at depth 0.
        EmitVertex(l, t, 1.0f);
        EmitVertex(l, b, 1.0f);
        EmitVertex(r, b, 1.0f);
        EmitVertex(r, t, 1.0f);
        EndPrimitive();
    }
    if (textureRequest) {
        EnableState(0);
        EnableState(3);
        EnableState(9);
        EnableState(2);
        if (m_depthFunc != 0)
            SetDepthFunc(0);
        SetDeviceRenderStateCached(2, D3DCMP_LESSEQUAL);
        SetDeviceRenderStateCached(14, 0xB2);
        SetDeviceRenderStateCached(0, D3DBLEND_ZERO);
        SetDeviceRenderStateCached(1, D3DBLEND_ONE);
        const int handle = m_host->GetFrameHandle(textureRequest, 0.0f, 0.0f);
        if (m_stagesInUse != 1)
            SetTextureStage(1);
        // Compared only after the host call, so the test sees whatever texture that call left
        // bound.
        if (BoundTexture() != handle)
            BindTexture(handle);
        const auto quad = [&](float z) {
            BeginPrimitive(kPrimQuads, 4);
            SetUV(0, 0);
            EmitVertex(l, t, z);
            SetUV(0, 1);
            EmitVertex(l, b, z);
            SetUV(1, 1);
            EmitVertex(r, b, z);
            SetUV(1, 0);
            EmitVertex(r, t, z);
            EndPrimitive();
        };
        // The same quad is drawn twice under complementary comparisons, first at depth 0 with
        // LESSEQUAL, then at depth 1 with GREATER. Each call ends its primitive, so the state
        // change falls between the two.
        quad(1.0f);
        SetDeviceRenderStateCached(2, D3DCMP_GREATER);
        quad(-1.0f);
        SetAlphaTest(0.4f);
    }
    SetBlendCached(1);
    SetBlendCached(3);
    DisableState(0);
    SetBlendCached(3);
    SetBlendCached(1);
}

void YRendDX::DrawScreenQuad(const YRendRect* rect, int textureRequest)
{
    if (!rect || !textureRequest || !m_device)
        return;
    if (m_vertexCount > 0)
        EndPrimitive();
    PixelProjection(-1.0f, 1.0f);
    if (m_stagesInUse != 1)
        SetTextureStage(1);
    EnableState(1);
    EnableState(0);
    SetBlendCached(3);
    DisableState(3);
    DisableState(9);
    DisableState(2);
    DisableState(6);
    const int handle = m_host->GetFrameHandle(textureRequest, 0.0f, 0.0f);
    if (m_stagesInUse != 1)
        SetTextureStage(1);
    if (BoundTexture() != handle)
        BindTexture(handle);
    m_texEnv[StageIndex(-1)] = 3;
    // White at full alpha, the same value in any channel order, so no tint comes from an earlier
    // colour.
    SetColorPacked(0xFFFFFFFFu);
    const float l = static_cast<float>(rect->left);
    const float t = static_cast<float>(rect->top);
    const float r = static_cast<float>(rect->right);
    const float b = static_cast<float>(rect->bottom);
    BeginPrimitive(kPrimQuads, 4);
    SetUV(0, 0);
    // z = 0 gives depth 0.5 under this projection.
    EmitVertex(l, t, 0.0f);
    SetUV(0, 1);
    EmitVertex(l, b, 0.0f);
    SetUV(1, 1);
    EmitVertex(r, b, 0.0f);
    SetUV(1, 0);
    EmitVertex(r, t, 0.0f);
    EndPrimitive();
}

// Computes pow(i / 255, 1 / gamma) * contrast plus offsets, scaled to 16 bits. With all three
// settings at 10 the ramp is linear: entry 128 becomes 32896.
void YRendDX::GammaTable(int gamma, int brightness, int contrast, uint16_t out[256])
{
    const float p = kGammaTable[std::clamp(gamma, 0, 20)];
    const float c = kGammaTable[std::clamp(contrast, 0, 20)];
    const float b = static_cast<float>(std::clamp(brightness, 0, 20) - 10) * 0.05f;
    const float e = 1.0f / p;
    // Makes contrast pivot about mid-grey: 0.5 * c + (1 - c) * 0.5 is 0.5 for whatever c.
    const float o = (1.0f - c) * 0.5f;
    for (int i = 0; i < 256; ++i) {
        const float v = (std::pow(static_cast<float>(i) * 0.003921569f, e) * c + o + b) * 65535.0f;
        const float t = std::trunc(v);
        // Clamps before the cast, as converting an out-of-range float to an integer is undefined.
        // Contrast 20 alone takes entry 0 to -0.5, which becomes 0; the negated test also turns
        // NaN into 0.
        out[i] = static_cast<uint16_t>(!(t > 0.0f) ? 0.0f : (t > 65535.0f ? 65535.0f : t));
    }
}

void YRendDX::SetGammaRamp()
{
    // Returning here leaves the ramp last set in place.
    if (!m_settings.fullscreenGamma || !m_device)
        return;
    D3DGAMMARAMP ramp;
    GammaTable(m_settings.gamma, m_settings.brightness, m_settings.contrast, ramp.red);
    std::copy(ramp.red, ramp.red + 256, ramp.green);
    std::copy(ramp.red, ramp.red + 256, ramp.blue);
    // Calibration is requested only where the device caps report it.
    m_device->SetGammaRamp((m_caps.Caps2 & D3DCAPS2_CANCALIBRATEGAMMA) ? D3DSGR_CALIBRATE : D3DSGR_NO_CALIBRATION,
                           &ramp);
}
