// The small operations: cached state setters and their OpenGL constants,
// the immediate-mode primitive, the 2D and 3D projections, clears, the
// screen quads and the frame read-back.

#include "render/gl/YRendGL.h"

#include <cmath>
#include <cstring>

#include "render/YRendEnvironment.h"
#include "render/YRendHost.h"

namespace {

using namespace plat;

// Turns the renderer's small integer codes into OpenGL calls and sets up 2D, 3D and whole-screen
// drawing around them. The plain setters hand the raw value to the YRend base and then send the
// matching constant, while the drawing methods compare against recorded fields such as m_depthFunc
// or use the Cached variants. A method that calls m_gl directly has to correct or invalidate the
// record it bypassed: ForgetLoadedMatrix after loading a matrix, constKnown after sending a
// colour. Screen rectangles run downwards from the top, so those handed to glViewport and
// glScissor are flipped by the window height.
constexpr double kPi = 3.14159265358979323846;
constexpr GLenum kDepthFuncs[6] = {GL_ALWAYS, GL_LEQUAL, GL_LESS, GL_EQUAL, GL_GREATER, GL_GEQUAL};
// Source and destination factor for each blend mode. Row 0 leaves the target unchanged, row 1
// overwrites it, and row 3 is ordinary transparency: a source alpha of 0.25 gives a quarter of the
// source plus three quarters of the target.
constexpr GLenum kBlendFactors[9][2] = {
    {GL_ZERO, GL_ONE},
    {GL_ONE, GL_ZERO},
    {GL_SRC_ALPHA, GL_ONE},
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
    {GL_ONE, GL_ONE},
    {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA},
    {GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    {GL_DST_COLOR, GL_SRC_COLOR},
};
constexpr GLenum kTexEnvModes[5] = {GL_MODULATE, GL_DECAL, GL_BLEND, GL_REPLACE, GL_ADD};
constexpr GLenum kPrimitives[7] = {GL_LINE_STRIP,     GL_LINES,        GL_LINE_LOOP, GL_TRIANGLES,
                                   GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS};
constexpr GLfloat kEnvColors[3][4] = {{1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}};

// Clamps a code to the bounds of a table of N entries, so a bad value picks the first or last
// entry instead of reading outside it. With N = 6, -1 gives 0 and 9 gives 5.
template <size_t N>
int Index(int v)
{
    return v < 0 ? 0 : (v >= static_cast<int>(N) ? static_cast<int>(N) - 1 : v);
}

/// The clear colour: the fog override's tint, else the level's background.
void ClearColor(float fog, const YRendEnvironment* env, float out[3])
{
    // A non-zero override wins over the level's colour and is scaled into a warm tint: 0.5 gives
    // (0.5, 0.436, 0.383). Three floats are written, so a caller that needs alpha sets it itself.
    if (fog != 0.0f) {
        out[0] = fog;
        out[1] = 0.872f * fog;
        out[2] = 0.766f * fog;
        return;
    }
    // A null environment falls back to the background colour of a default-constructed one.
    const YRendEnvironment defaults;
    const float* c = env ? env->backColor : defaults.backColor;
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
}

}  // namespace

// ---- Cached setters ---------------------------------------------------------------------

void YRendGL::SetTexEnvColor(int index)
{
    const int i = Index<3>(index);
    // The colour is recorded per texture unit, because glTexEnvfv acts on the active unit alone.
    // The reference is taken for the current unit, so the unit must be selected before this call.
    int& recorded = m_texEnvColor[StageIndex(-1)];
    if (recorded == i)
        return;
    recorded = i;
    m_gl.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, kEnvColors[i]);
}

void YRendGL::SetDepthFunc(int func)
{
    YRend::SetDepthFunc(func);
    // The base gets the code as it came; the clamp serves the table lookup only. The call is sent
    // without comparing, so callers that want to save it test m_depthFunc first.
    m_gl.glDepthFunc(kDepthFuncs[Index<6>(func)]);
}

void YRendGL::SetBlend(int mode)
{
    YRend::SetBlend(mode);
    // Mode 3 sends source alpha and one minus source alpha; a mode of 12 is clamped to the last
    // row.
    const int m = Index<9>(mode);
    m_gl.glBlendFunc(kBlendFactors[m][0], kBlendFactors[m][1]);
}

void YRendGL::SetTexEnv(int env)
{
    YRend::SetTexEnv(env);
    // A second per-unit record of the mode goes with the base's m_texEnv. Code that sets the mode
    // on the device directly, as Begin2D does, has to write both.
    m_texEnv2[StageIndex(-1)] = env;
    m_gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(kTexEnvModes[Index<5>(env)]));
}

void YRendGL::SetAlphaTest(float ref)
{
    YRend::SetAlphaTest(ref);
    // The comparison is part of the call, so this also undoes a different one set directly, such
    // as the GL_LEQUAL pass in DrawOverlay2D.
    m_gl.glAlphaFunc(GL_GREATER, ref);
}

void YRendGL::ClampTextureSize(int* width, int* height)
{
    // The edges are limited separately, so the proportions can change: with a limit of 2048, 4096
    // x 256 becomes 2048 x 256. Either pointer may be null.
    const int most = m_settings.maxTextureSizeReal;
    if (width && *width > most)
        *width = most;
    if (height && *height > most)
        *height = most;
}

void YRendGL::ResetStateCache()
{
    YRend::ResetStateCache();
    // These records must match a fresh context. Index 1 is the zero colour in kEnvColors, so a
    // request for index 0 right after a reset is really sent.
    for (int& c : m_texEnvColor)
        c = 1;  // OpenGL's initial colour, transparent black
    m_arrays.constKnown = false;
}

void YRendGL::ApplyCapability(int id, int value)
{
    static constexpr GLenum kCaps[7] = {GL_BLEND,        GL_CULL_FACE, GL_DEPTH_TEST, GL_ALPHA_TEST,
                                        GL_SCISSOR_TEST, GL_DITHER,    GL_FOG};
    // Depth writing is no glEnable capability and goes through glDepthMask, so ids outside this
    // table are dropped here.
    if (id < 0 || id > 6)
        return;
    if (value)
        m_gl.glEnable(kCaps[id]);
    else
        m_gl.glDisable(kCaps[id]);
}

void YRendGL::SetDefaultStates()
{
    // The base comes first, because the rest sends what is then held in m_states, m_texEnv and
    // m_alphaRef.
    YRend::SetDefaultStates();
    m_gl.glDepthMask(m_states[kStateDepthWrite] ? GL_TRUE : GL_FALSE);
    for (int& c : m_texEnvColor)
        c = 0;
    // The two glTexEnv calls act on the active unit, so the caller must have selected the unit
    // whose number it passes. Colour 0 matches the zeros just written to m_texEnvColor.
    const auto unitDefaults = [&](int unit, int stateId) {
        ApplyCapability(stateId, m_states[stateId]);
        m_gl.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, kEnvColors[0]);
        m_gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(kTexEnvModes[Index<5>(m_texEnv[unit])]));
    };
    if (m_caps.multitextureMode == 0) {
        unitDefaults(0, kStateBlend);
    } else {
        // Unit 1 is handled before unit 0 so that unit 0 is the active one when the method ends.
        // Swapping the two would leave later single-texture calls acting on unit 1.
        if (m_stage != 1)
            SelectTextureUnit(1);
        unitDefaults(1, kStateCull);
        if (m_stage != 0)
            SelectTextureUnit(0);
        unitDefaults(0, kStateBlend);
    }
    for (int id = kStateDepthTest; id <= kStateFog; ++id)
        ApplyCapability(id, m_states[id]);
    m_gl.glAlphaFunc(GL_GREATER, m_alphaRef);
    // The base part recorded blend mode 0; the device is told, so that a
    // later request for mode 0 is not skipped against a stale function.
    m_gl.glBlendFunc(kBlendFactors[0][0], kBlendFactors[0][1]);
    // Marks the record of texturing as unknown, so that it is not trusted after the units were set
    // up directly.
    m_stagesInUse = -1;
    m_arrays.constKnown = false;
}

// ---- Immediate mode --------------------------------------------------------------------------

void YRendGL::BeginPrimitive(int type, int count)
{
    // A new primitive starts afresh; the buffers bound what one may hold.
    const int n = count < 0 ? 0 : (count > kVertexBufferSize ? kVertexBufferSize : count);
    // A negative count becomes 0 and one above kVertexBufferSize is cut to it, so the size handed
    // on stays within the vertex buffer.
    OpenPrimitive(type, n, m_vertexBuffer.get(), m_indexBuffer.get());
}

void YRendGL::EndPrimitive()
{
    if (m_vertexCount > 0 && m_vertices) {
        // The texture mode has to change before glBegin, since OpenGL rejects glTexEnv between
        // glBegin and glEnd. Modulate lets the vertex colours below tint the texture.
        if (m_texEnv[StageIndex(-1)] != kTexEnvModulate)
            SetTexEnv(kTexEnvModulate);
        m_gl.glBegin(kPrimitives[Index<7>(m_primType)]);
        for (int i = 0; i < m_vertexCount; ++i) {
            const YRendVertex& v = m_vertices[i];
            // The packed colour holds alpha in the top byte, then red, green and blue, while
            // OpenGL wants red first: 0x80FF4020 becomes 255, 64, 32, 128.
            const GLubyte rgba[4] = {static_cast<GLubyte>(v.color >> 16), static_cast<GLubyte>(v.color >> 8),
                                     static_cast<GLubyte>(v.color), static_cast<GLubyte>(v.color >> 24)};
            if (m_gl.glColor4ub)
                m_gl.glColor4ub(rgba[0], rgba[1], rgba[2], rgba[3]);
            else
                m_gl.glColor4ubv(rgba);
            // Colour and texture coordinates precede the position because glVertex emits the
            // vertex with the attributes current at that moment. The pointer calls read on from u
            // and from x, so v must follow u, and y and z must follow x, in YRendVertex.
            m_gl.glTexCoord2fv(&v.u);
            m_gl.glVertex3fv(&v.x);
        }
        m_gl.glEnd();
        // The loop changed OpenGL's current colour, so the constant colour recorded for the arrays
        // no longer holds.
        m_arrays.constKnown = false;
    }
    // This runs for an empty primitive too, so an unused BeginPrimitive is closed as well.
    m_openBatchTexture = -1;
    ResetPrimitive();
}

// ---- Projections -------------------------------------------------------------------------------

void YRendGL::Begin2D(int clear)
{
    const int w = m_viewport.right - m_viewport.left;
    const int h = m_viewport.bottom - m_viewport.top;
    m_gl.glViewport(m_viewport.left, m_viewport.top, w, h);
    m_gl.glScissor(m_viewport.left, m_viewport.top, w, h);
    // The defaults must come before the 2D states set further down; called later, they would
    // overwrite them.
    if (clear)
        SetDefaultStates();
    m_gl.glMatrixMode(GL_PROJECTION);
    m_gl.glLoadIdentity();
    // One unit is one pixel, with the origin at the top left and y running down. In a 640 x 480
    // viewport (0, 0) lands in the top left corner and (640, 480) in the bottom right. The wide
    // depth range keeps z values up to 99999 either way from being clipped.
    m_gl.glOrtho(0.0, w, h, 0.0, -99999.0, 99999.0);
    m_gl.glMatrixMode(GL_MODELVIEW);
    m_gl.glLoadIdentity();
    ForgetLoadedMatrix();

    DisableState(kStateDepthTest);
    DisableState(kStateCull);
    DisableState(kStateFog);
    SetTextureStageCached(1);
    SetColor3(1.0f, 1.0f, 1.0f);
    EnableState(kStateBlend);
    SetBlendCached(kBlendSrcAlphaInvSrcAlpha);
    EnableState(kStateAlphaTest);
    // Drops practically invisible pixels: an 8-bit alpha of 1 is 0.0039 and fails, while 2 is
    // 0.0078 and passes.
    SetAlphaTestCached(0.005f);
    // Modulate on the current unit; the cache follows so that it keeps
    // mirroring the device.
    m_gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    m_texEnv[StageIndex(-1)] = kTexEnvModulate;
    m_texEnv2[StageIndex(-1)] = kTexEnvModulate;

    if (clear) {
        m_gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        m_gl.glClear(GL_COLOR_BUFFER_BIT);
    }
    // Some function tables lack this entry. Where it exists, filling is restored so that a line
    // mode left from earlier drawing does not turn 2D quads into outlines.
    if (m_gl.glPolygonMode)
        m_gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void YRendGL::DrawFade(const float* rgba, float alphaScale)
{
    const int w = m_viewport.right - m_viewport.left;
    const int h = m_viewport.bottom - m_viewport.top;
    // The base draws the fade in pixel coordinates, so the same projection as in Begin2D is loaded
    // first. The matrix record is dropped because the identity was loaded directly.
    m_gl.glMatrixMode(GL_PROJECTION);
    m_gl.glLoadIdentity();
    m_gl.glViewport(m_viewport.left, m_viewport.top, w, h);
    m_gl.glOrtho(0.0, w, h, 0.0, -99999.0, 99999.0);
    m_gl.glMatrixMode(GL_MODELVIEW);
    m_gl.glLoadIdentity();
    ForgetLoadedMatrix();
    YRend::DrawFade(rgba, alphaScale);
}

void YRendGL::SetScissor(const YRendRect* rect)
{
    if (!rect)
        return;
    // OpenGL measures the scissor box from the bottom edge. In a 480 high window a rectangle from
    // top 100 to bottom 200 starts at y = 280 and is 100 high. A null rectangle leaves the box as
    // it was.
    const int windowHeight = m_viewport.bottom - m_viewport.top;
    m_gl.glScissor(rect->left, windowHeight - rect->bottom, rect->right - rect->left, rect->bottom - rect->top);
}

void YRendGL::SetView3D(const YRendRect* rect, float fovDegrees, float nearDist, const YMatrix34* camera)
{
    if (!rect)
        return;
    m_gl.glDisable(GL_LIGHTING);
    const int windowHeight = m_viewport.bottom - m_viewport.top;
    const int w = rect->right - rect->left;
    const int h = rect->bottom - rect->top;
    const int y = windowHeight - rect->bottom;
    m_gl.glViewport(rect->left, y, w, h);
    m_gl.glScissor(rect->left, y, w, h);

    m_gl.glMatrixMode(GL_PROJECTION);
    m_gl.glLoadIdentity();
    // The field of view is the full horizontal angle, so dividing by 360 instead of 180 halves it
    // while converting to radians. With 90 degrees and a near distance of 4, r is 4; a 640 x 480
    // rectangle then gives t = 3. glFrustum needs a near distance above zero.
    const double r = static_cast<double>(nearDist) * std::tan(static_cast<double>(fovDegrees) * kPi / 360.0);
    // A zero width would divide by zero, so the vertical extent falls back to the horizontal one.
    const double t = w != 0 ? r * h / w : r;
    m_gl.glFrustum(-r, r, -t, t, nearDist, 4096.0);

    m_gl.glMatrixMode(GL_MODELVIEW);
    // Sent directly so that the device has this function whatever the record says; SetDepthFunc
    // then brings a differing record into line.
    m_gl.glDepthFunc(GL_LEQUAL);
    if (m_depthFunc != kDepthLessEqual)
        SetDepthFunc(kDepthLessEqual);
    m_gl.glDepthRange(0.0, 1.0);
    EnableState(kStateDepthTest);
    EnableState(kStateDepthWrite);
    m_gl.glLoadIdentity();
    ForgetLoadedMatrix();

    // The stack goes back to its base before the camera matrix is set and stored, so that nothing
    // from an earlier view lies beneath it.
    SetStackDepth(0);
    if (camera) {
        SetModelMatrix(*camera, 0);
        StoreCurrentMatrix();
    }
}

// ---- Clears and screen quads ---------------------------------------------------------------------

void YRendGL::Clear(int color, int depth)
{
    if (!color && !depth)
        return;
    GLbitfield mask = 0;
    if (depth) {
        // glClear obeys the depth mask: with depth writing off, the depth buffer would keep its
        // old contents. Stencil is cleared along with depth and only if the settings ask for it.
        EnableState(kStateDepthTest);
        EnableState(kStateDepthWrite);
        m_gl.glClearDepth(1.0);
        mask |= GL_DEPTH_BUFFER_BIT;
        if (m_settings.stencil)
            mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (color) {
        float c[3];
        ClearColor(m_fogOverride, m_host->Environment(), c);
        m_gl.glClearColor(c[0], c[1], c[2], 1.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    m_gl.glClear(mask);
}

void YRendGL::DrawOverlay2D(const YRendRect* rect, int color, int depth, int textureRequest)
{
    if (!rect || (!color && !depth && !textureRequest))
        return;
    const float l = static_cast<float>(rect->left), t = static_cast<float>(rect->top);
    const float r = static_cast<float>(rect->right), b = static_cast<float>(rect->bottom);
    const int w = m_viewport.right - m_viewport.left;
    const int h = m_viewport.bottom - m_viewport.top;
    // The corners run top left, bottom left, bottom right, top right. That is counter-clockwise on
    // screen, OpenGL's default front face, which matters because culling is enabled. Texture row 0
    // ends up at the top.
    const auto quad = [&](float z, bool textured) {
        m_gl.glBegin(GL_QUADS);
        if (textured)
            m_gl.glTexCoord2f(0.0f, 0.0f);
        m_gl.glVertex3f(l, t, z);
        if (textured)
            m_gl.glTexCoord2f(0.0f, 1.0f);
        m_gl.glVertex3f(l, b, z);
        if (textured)
            m_gl.glTexCoord2f(1.0f, 1.0f);
        m_gl.glVertex3f(r, b, z);
        if (textured)
            m_gl.glTexCoord2f(1.0f, 0.0f);
        m_gl.glVertex3f(r, t, z);
        m_gl.glEnd();
    };

    SetTexEnvCached(kTexEnvReplace);
    m_gl.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    m_arrays.constKnown = false;
    m_gl.glMatrixMode(GL_PROJECTION);
    m_gl.glLoadIdentity();
    m_gl.glViewport(m_viewport.left, m_viewport.top, w, h);
    // With near 1 and far -1 the z of a vertex passes through unchanged to the range -1 to 1, and
    // the depth range maps it to (z + 1) / 2. So z = 1 writes the far depth 1.0, and a z of nearly
    // 0 writes 0.5.
    m_gl.glOrtho(0.0, w, h, 0.0, 1.0, -1.0);
    m_gl.glMatrixMode(GL_MODELVIEW);
    m_gl.glDepthRange(0.0, 1.0);
    m_gl.glLoadIdentity();
    ForgetLoadedMatrix();
    SetTextureStageCached(1);
    EnableState(kStateCull);

    if (color || depth) {
        float c[4];
        ClearColor(m_fogOverride, m_host->Environment(), c);
        c[3] = color ? 1.0f : 0.0f;
        m_gl.glColor4fv(c);
        SetTextureStageCached(0);
        // With a colour, blending is off and the quad overwrites the pixels. Without one, blending
        // is on and the factors below keep the target.
        SetRenderStateCached(kStateBlend, color ? 0 : 1);
        DisableState(kStateAlphaTest);
        // A blended quad keeps the colour: only the depth is written.
        m_gl.glBlendFunc(GL_ZERO, GL_ONE);
        m_gl.glDepthRange(0.0, 1.0);
        SetRenderStateCached(kStateDepthWrite, depth ? 1 : 0);
        // OpenGL writes no depth while the depth test is disabled, even with the mask on. The test
        // is therefore enabled together with writing, and GL_ALWAYS lets the quad through whatever
        // depth was there.
        SetRenderStateCached(kStateDepthTest, depth ? 1 : 0);
        if (m_depthFunc != kDepthAlways)
            SetDepthFunc(kDepthAlways);
        quad(1.0f, false);
    }
    if (textureRequest) {
        EnableState(kStateBlend);
        EnableState(kStateAlphaTest);
        // The two passes split the image by alpha, so a pixel gets its depth from one of them: an
        // 8-bit alpha of 179 (0.702) passes here, 178 (0.698) in the GL_LEQUAL pass. Zero and one
        // as blend factors leave the colours alone in both.
        m_gl.glAlphaFunc(GL_GREATER, 0.7f);
        m_gl.glBlendFunc(GL_ZERO, GL_ONE);
        EnableState(kStateDepthWrite);
        EnableState(kStateDepthTest);
        if (m_depthFunc != kDepthAlways)
            SetDepthFunc(kDepthAlways);
        const int handle = m_host->GetFrameHandle(textureRequest, 0.0f, 0.0f);
        SetTextureStageCached(1);
        BindTextureCached(handle);
        m_gl.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        // Where the image's alpha is above 0.7 the depth becomes the far value ...
        quad(1.0f, true);
        m_gl.glAlphaFunc(GL_LEQUAL, 0.7f);
        m_gl.glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
        SetTexEnvCached(kTexEnvReplace);
        m_gl.glBlendFunc(GL_ZERO, GL_ONE);
        // ... elsewhere the middle of the range.
        quad(0.00000001f, true);
        // The device's reference was changed behind the cache: send it again.
        if (m_alphaRef != 0.3f)
            SetAlphaTest(0.3f);
        // Two different values make sure that a call goes through: a record of 0.3 skips the first
        // but not this one. The device ends with GL_GREATER and 0.4.
        if (m_alphaRef != 0.4f)
            SetAlphaTest(0.4f);
    }
    // Restore: blend mode 1 ends up sent and recorded.
    SetBlendCached(kBlendOneZero);
    // The direct glBlendFunc calls did not touch the record, so a single cached request could be
    // skipped as already set. Switching between two modes forces a real call.
    SetBlendCached(kBlendSrcAlphaInvSrcAlpha);
    m_gl.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DisableState(kStateBlend);
    if (m_depthFunc != kDepthLessEqual)
        SetDepthFunc(kDepthLessEqual);
    SetBlendCached(kBlendSrcAlphaInvSrcAlpha);
    SetBlendCached(kBlendOneZero);
}

void YRendGL::DrawScreenQuad(const YRendRect* rect, int textureRequest)
{
    if (!rect || textureRequest == 0)
        return;
    const int w = m_viewport.right - m_viewport.left;
    const int h = m_viewport.bottom - m_viewport.top;
    m_gl.glMatrixMode(GL_PROJECTION);
    m_gl.glLoadIdentity();
    m_gl.glViewport(m_viewport.left, m_viewport.top, w, h);
    m_gl.glOrtho(0.0, w, h, 0.0, 1.0, -1.0);
    m_gl.glMatrixMode(GL_MODELVIEW);
    m_gl.glLoadIdentity();
    ForgetLoadedMatrix();
    SetTextureStageCached(1);
    EnableState(kStateCull);
    EnableState(kStateBlend);
    SetBlendCached(kBlendSrcAlphaInvSrcAlpha);
    // Blending alone decides what shows here, and with depth test and writing off the quad neither
    // depends on the depth buffer nor changes it.
    DisableState(kStateAlphaTest);
    DisableState(kStateDepthWrite);
    DisableState(kStateDepthTest);
    DisableState(kStateFog);
    SetAlphaTestCached(0.01f);
    BindTextureCached(m_host->GetFrameHandle(textureRequest, 0.0f, 0.0f));
    SetTexEnvCached(kTexEnvReplace);
    m_gl.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    m_arrays.constKnown = false;
    const float l = static_cast<float>(rect->left), t = static_cast<float>(rect->top);
    const float r = static_cast<float>(rect->right), b = static_cast<float>(rect->bottom);
    m_gl.glBegin(GL_QUADS);
    m_gl.glTexCoord2f(0.0f, 0.0f);
    m_gl.glVertex3f(l, t, 0.0f);
    m_gl.glTexCoord2f(0.0f, 1.0f);
    m_gl.glVertex3f(l, b, 0.0f);
    m_gl.glTexCoord2f(1.0f, 1.0f);
    m_gl.glVertex3f(r, b, 0.0f);
    m_gl.glTexCoord2f(1.0f, 0.0f);
    m_gl.glVertex3f(r, t, 0.0f);
    m_gl.glEnd();
}

// ---- Frame read-back ---------------------------------------------------------------------------

void YRendGL::ReadBuffer(uint8_t* dest, int w, int h)
{
    if (m_gl.glPixelStorei)
        m_gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The caller provides w * h * 4 bytes. Rows arrive bottom first, since OpenGL's origin is the
    // lower left corner, and they are not flipped here.
    m_gl.glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, dest);
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    // Swaps red and blue in place, giving blue, green, red, alpha: the bytes 10, 20, 30, 255
    // become 30, 20, 10, 255.
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = dest + i * 4;
        const uint8_t red = p[0];
        p[0] = p[2];
        p[2] = red;
    }
}

void YRendGL::ReadFrame(uint8_t* dest)
{
    const int w = m_viewport.right - m_viewport.left;
    const int h = m_viewport.bottom - m_viewport.top;
    if (!dest || w <= 0 || h <= 0)
        return;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    // The size check rejects a stored frame taken at another viewport size. A stored frame is
    // handed out once; the next call reads the buffer itself.
    if (m_shownFrameValid && m_shownFrame.size() == bytes) {
        // The frame as it was shown (see Present).
        std::memcpy(dest, m_shownFrame.data(), bytes);
        m_shownFrameValid = false;
        return;
    }
    // Without a context there is nothing to read, so the caller gets zeros instead of
    // uninitialised memory.
    if (!m_rc) {
        std::memset(dest, 0, bytes);
        return;
    }
    ReadBuffer(dest, w, h);
}
