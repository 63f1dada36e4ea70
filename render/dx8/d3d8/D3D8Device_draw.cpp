// The device's drawing: states applied to GL at each draw, the program of
// the stage cascade, the vertex streams, clears, Present and the read-back.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/PlatGL.h"
#include "render/dx8/d3d8/D3D8.h"
#include "render/dx8/d3d8/D3D8DeviceGL.h"
#include "render/dx8/d3d8/D3D8Layer.h"

namespace d3d8 {

using namespace plat;

namespace {

// D3D numbers its compare functions 1 (never) to 8 (always), so the value indexes the table
// directly: 4, less-or-equal, gives GL_LEQUAL. Slot 0 is no D3D function; it and values above 8
// fall back to GL_ALWAYS, which lets the fragment pass. Used for both the depth and the stencil
// test.
GLenum GLCompare(DWORD f)
{
    static const GLenum kFuncs[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f < 9 ? kFuncs[f] : GL_ALWAYS;
}

// The two BOTH modes get their source factor here. Their destination factor is a matter of the
// pair, which ApplyDrawStates settles before it calls this for either side. Unknown values become
// GL_ONE.
GLenum GLBlend(DWORD b)
{
    switch (b) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
    case D3DBLEND_BOTHSRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
    case D3DBLEND_BOTHINVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

// The names cross over between the APIs: GL's plain increment and decrement saturate, so they
// serve D3D's INCRSAT and DECRSAT, while D3D's INCR and DECR need the wrapping variants. With 8
// stencil bits, 255 stays 255 under INCRSAT and becomes 0 under INCR. Unknown values keep the
// stored stencil.
GLenum GLStencilOp(DWORD op)
{
    constexpr GLenum kKeep = 0x1E00;
    constexpr GLenum kReplace = 0x1E01;
    constexpr GLenum kIncr = 0x1E02;
    constexpr GLenum kDecr = 0x1E03;
    constexpr GLenum kInvert = 0x150A;
    constexpr GLenum kIncrWrap = 0x8507;
    constexpr GLenum kDecrWrap = 0x8508;
    switch (op) {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return kReplace;
    case D3DSTENCILOP_INCRSAT:
        return kIncr;
    case D3DSTENCILOP_DECRSAT:
        return kDecr;
    case D3DSTENCILOP_INVERT:
        return kInvert;
    case D3DSTENCILOP_INCR:
        return kIncrWrap;
    case D3DSTENCILOP_DECR:
        return kDecrWrap;
    default:
        return kKeep;
    }
}

// Unpacks an ARGB colour into the r, g, b, a order GL takes, scaled to 0-1. 0x80FF4020 gives 1.0,
// 0.251, 0.125 and 0.502. The alpha needs no mask, as the shift leaves just its eight bits.
void Color4(D3DCOLOR c, float out[4])
{
    out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(c & 0xFF) / 255.0f;
    out[3] = static_cast<float>(c >> 24) / 255.0f;
}

// Row-vector convention: the transform on the left is applied first, so world times view takes a
// point to view space. The sum goes into a local matrix, so the result may be assigned to one of
// the operands.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

/// Vertices of count primitives of a type.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT count)
{
    // Lists spend fresh vertices on each primitive, strips and fans share them: 4 triangles take
    // 12 vertices as a list but 6 as a strip. DrawIndexedPrimitive uses the same figure as its
    // index count. An unknown type gives 0, which both draw calls reject.
    switch (type) {
    case D3DPT_POINTLIST:
        return count;
    case D3DPT_LINELIST:
        return count * 2;
    case D3DPT_LINESTRIP:
        return count + 1;
    case D3DPT_TRIANGLELIST:
        return count * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return count + 2;
    default:
        return 0;
    }
}

// The fallback to triangles covers the triangle list. An unknown type would land there too, but
// the draw calls have already turned it away because VertexCount gives 0 for it.
GLenum GLPrimitive(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// The cast is there because the sampler call takes its enum values as signed integers. Wrap and
// any unlisted mode repeat the texture.
GLint AddressMode(DWORD a)
{
    switch (a) {
    case D3DTADDRESS_MIRROR:
        return static_cast<GLint>(GL_MIRRORED_REPEAT);
    case D3DTADDRESS_CLAMP:
        return static_cast<GLint>(GL_CLAMP_TO_EDGE);
    case D3DTADDRESS_BORDER:
        return static_cast<GLint>(GL_CLAMP_TO_BORDER);
    default:
        return static_cast<GLint>(GL_REPEAT);
    }
}

}  // namespace

// Translates the fixed render states to GL in one go. PrepareDraw runs it when statesDirty is set,
// so a change to anything read here, the viewport included, reaches GL only once that flag is
// raised. It also restores the masks that Clear opens.
void IDirect3DDevice8::ApplyDrawStates()
{
    DeviceGL& d = *m_gl;
    const DWORD* rs = m_renderStates;
    const GlEntryPoints& gl = d.gl;
    const auto enable = [&](GLenum cap, bool on) { on ? gl.glEnable(cap) : gl.glDisable(cap); };
    // The back buffer's rows run top first, as the viewport counts them.
    gl.glViewport(static_cast<GLint>(m_viewport.X), static_cast<GLint>(m_viewport.Y),
                  static_cast<GLsizei>(m_viewport.Width), static_cast<GLsizei>(m_viewport.Height));
    gl.glDepthRange(m_viewport.MinZ, m_viewport.MaxZ);
    gl.glDisable(GL_SCISSOR_TEST);
    // Without an automatic depth buffer the test stays off whatever ZENABLE says. GL writes no
    // depth while the test is off, so the write mask set below has no effect then.
    const bool depth = rs[D3DRS_ZENABLE] != D3DZB_FALSE && m_params.EnableAutoDepthStencil;
    enable(GL_DEPTH_TEST, depth);
    gl.glDepthFunc(GLCompare(rs[D3DRS_ZFUNC]));
    gl.glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
    DWORD src = rs[D3DRS_SRCBLEND];
    DWORD dst = rs[D3DRS_DESTBLEND];
    // The BOTH modes are set as the source factor but decide both sides, so the destination state
    // is overridden. With BOTHSRCALPHA and a destination of ONE, GL gets SRC_ALPHA and
    // ONE_MINUS_SRC_ALPHA.
    if (src == D3DBLEND_BOTHSRCALPHA)
        dst = D3DBLEND_INVSRCALPHA;
    if (src == D3DBLEND_BOTHINVSRCALPHA) {
        src = D3DBLEND_INVSRCALPHA;
        dst = D3DBLEND_SRCALPHA;
    }
    gl.glBlendFunc(GLBlend(src), GLBlend(dst));
    // D3D's blend operations count from 1 (add) to 5 (max), so slot 0 merely repeats add. Values
    // from 6 on also add.
    static const GLenum kOps[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    d.ext.glBlendEquation(rs[D3DRS_BLENDOP] < 6 ? kOps[rs[D3DRS_BLENDOP]] : GL_FUNC_ADD);
    // D3DCULL_CW culls what the screen shows clockwise; with the rows top
    // first GL sees that winding as counter-clockwise.
    if (rs[D3DRS_CULLMODE] == D3DCULL_NONE) {
        gl.glDisable(GL_CULL_FACE);
    } else {
        gl.glEnable(GL_CULL_FACE);
        gl.glCullFace(GL_BACK);
        // The face named here is the one kept, since GL_BACK is culled: for D3DCULL_CW the front
        // is GL_CW, and what GL sees as counter-clockwise is dropped.
        gl.glFrontFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_CW : GL_CCW);
    }
    gl.glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                        : rs[D3DRS_FILLMODE] == D3DFILL_POINT   ? GL_POINT
                                                                                : GL_FILL);
    constexpr GLenum kOffsetFill = 0x8037;
    constexpr GLenum kOffsetLine = 0x2A02;
    const bool bias = rs[D3DRS_ZBIAS] != 0;
    // GL has a separate offset switch per polygon mode, so filled and wireframe drawing each need
    // their own.
    enable(kOffsetFill, bias);
    enable(kOffsetLine, bias);
    // A higher ZBIAS must win over a lower one at equal depth, so the offset is negative, towards
    // the viewer: a bias of 5 gives -5 units. The slope factor stays 0, which makes the shift
    // independent of the polygon's tilt.
    if (bias)
        gl.glPolygonOffset(0.0f, -static_cast<float>(std::min<DWORD>(rs[D3DRS_ZBIAS], 16)));
    // Bits 0 to 3 of the mask stand for red, green, blue and alpha, in the order of GL's
    // arguments. A mask of 7 writes colour and leaves alpha alone.
    const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    gl.glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                   mask & 8 ? GL_TRUE : GL_FALSE);
    constexpr GLenum kStencilTest = 0x0B90;
    enable(kStencilTest, rs[D3DRS_STENCILENABLE] != 0);
    // With the stencil test off GL neither compares nor writes stencil, so the old function,
    // operations and mask can stay until the test is enabled again.
    if (rs[D3DRS_STENCILENABLE]) {
        gl.glStencilFunc(GLCompare(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF]),
                         rs[D3DRS_STENCILMASK]);
        gl.glStencilOp(GLStencilOp(rs[D3DRS_STENCILFAIL]), GLStencilOp(rs[D3DRS_STENCILZFAIL]),
                       GLStencilOp(rs[D3DRS_STENCILPASS]));
        gl.glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
    }
    enable(GL_MULTISAMPLE, m_samples > 0 && rs[D3DRS_MULTISAMPLEANTIALIAS] != 0);
}

// Brings GL to the state one draw needs and returns false when nothing may be drawn: no
// declaration, no position, an element whose stream has no buffer or stride, or a program that
// fails. The order matters: the vertex inputs and stages build the key, the key picks the program,
// and the uniforms go to that program once it is current.
bool IDirect3DDevice8::PrepareDraw(bool indexed, UINT baseVertex)
{
    DeviceGL& d = *m_gl;
    Declaration fvf;
    const Declaration* decl = CurrentDeclaration(&fvf);
    if (!decl)
        return false;
    if (d.statesDirty) {
        ApplyDrawStates();
        d.statesDirty = false;
    }

    // Vertex inputs: generic attributes 0 position, 1 normal, 2 diffuse,
    // 3-5 texture coordinates 0-2; sent to GL below only where they differ
    // from what the vertex-array object holds.
    ProgramKey key;
    // The wanted inputs are gathered in full before any attribute is touched, so an early return
    // below leaves the vertex-array object and its record in d.inputs in agreement.
    DeviceGL::Input want[6];
    bool havePosition = false;
    for (const Declaration::Element& e : decl->elements) {
        GLuint attr;
        if (e.reg == D3DVSDE_POSITION)
            attr = 0;
        else if (e.reg == D3DVSDE_NORMAL)
            attr = 1;
        else if (e.reg == D3DVSDE_DIFFUSE)
            attr = 2;
        else if (e.reg >= D3DVSDE_TEXCOORD0 && e.reg <= D3DVSDE_TEXCOORD2)
            attr = 3 + (e.reg - D3DVSDE_TEXCOORD0);
        else
            continue;
        const Stream& s = m_streams[e.stream];
        // An element of a register the layer doesn't use was skipped above, so its stream may be
        // empty without stopping the draw.
        if (!s.buffer || s.stride == 0)
            return false;
        // Binds the buffer and uploads its changes.
        want[attr].buffer = s.buffer->GLBuffer(&d, GL_ARRAY_BUFFER);
        want[attr].enabled = true;
        want[attr].stride = s.stride;
        want[attr].type = e.type;
        // A base vertex only applies to indexed draws; DrawPrimitive passes
        // its start vertex as the draw's first.
        want[attr].offset = e.offset + static_cast<size_t>(indexed ? 0 : baseVertex) * s.stride;
        if (attr == 0)
            havePosition = true;
        if (attr == 2)
            key.inputs |= 1;
        // Attributes 3 to 5 set bits 1 to 3: set 0 is attribute 3 and gives 1 << 1. The normal is
        // sent to GL but has no bit in the key.
        if (attr >= 3)
            key.inputs |= 1u << (attr - 2);
    }
    if (!havePosition)
        return false;
    for (GLuint a = 0; a < 6; ++a) {
        const DeviceGL::Input& w = want[a];
        DeviceGL::Input& h = d.inputs[a];
        if (!w.enabled) {
            if (h.enabled || !d.inputsKnown) {
                d.ext.glDisableVertexAttribArray(a);
                // A disabled input reads its constant: white for the
                // diffuse, (0, 0, 0, 1) for the rest.
                const float v = a == 2 ? 1.0f : 0.0f;
                d.ext.glVertexAttrib4f(a, v, v, v, 1.0f);
            }
            h = w;
            continue;
        }
        // The attribute pointer records the buffer bound at that moment as well as the layout, so
        // a change of any of these fields calls for a new one.
        if (!d.inputsKnown || !h.enabled || h.buffer != w.buffer || h.stride != w.stride || h.type != w.type ||
            h.offset != w.offset) {
            // Bound again because the loop over the elements may have left another stream's buffer
            // bound.
            d.ext.glBindBuffer(GL_ARRAY_BUFFER, w.buffer);
            const void* at = reinterpret_cast<const void*>(w.offset);
            // A D3D colour lies in memory as blue, green, red, alpha bytes. GL_BGRA_EXT in place
            // of the component count makes GL swap them, and normalising maps 0-255 to 0-1. The
            // float types count from 0, so type 2 means three components.
            if (w.type == D3DVSDT_D3DCOLOR)
                d.ext.glVertexAttribPointer(a, static_cast<GLint>(GL_BGRA_EXT), GL_UNSIGNED_BYTE, GL_TRUE,
                                            static_cast<GLsizei>(w.stride), at);
            else
                d.ext.glVertexAttribPointer(a, static_cast<GLint>(w.type + 1), GL_FLOAT, GL_FALSE,
                                            static_cast<GLsizei>(w.stride), at);
        }
        if (!d.inputsKnown || !h.enabled)
            d.ext.glEnableVertexAttribArray(a);
        h = w;
    }
    // Set after the loop, since until then each of the six attributes had to be sent regardless of
    // what the record said.
    d.inputsKnown = true;

    // The stage cascade up to the first disabled stage, and the samplers.
    for (DWORD s = 0; s < kMaxStages; ++s) {
        const DWORD* ts = m_stageStates[s];
        // The first disabled stage ends the cascade even if later ones are set up. Their part of
        // the key stays zero, so leftovers in them can't create extra programs.
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE)
            break;
        key.stages = s + 1;
        uint32_t* k = key.stage[s];
        k[0] = ts[D3DTSS_COLOROP];
        k[1] = ts[D3DTSS_COLORARG1];
        k[2] = ts[D3DTSS_COLORARG2];
        k[3] = ts[D3DTSS_ALPHAOP];
        k[4] = ts[D3DTSS_ALPHAARG1];
        k[5] = ts[D3DTSS_ALPHAARG2];
        k[6] = ts[D3DTSS_TEXCOORDINDEX] & 0xFFFF;
        auto* tex = static_cast<IDirect3DTexture8*>(m_textures[s]);
        // The unit must be selected before the texture work below, which would otherwise change
        // the binding of another stage.
        d.ext.glActiveTexture(GL_TEXTURE0 + s);
        if (tex && tex->GetType() == D3DRTYPE_TEXTURE) {
            k[7] = 1;
            tex->GLTexture(&d);
            // The sampler stays bound to its unit, so a clean stage needs nothing more. A stage
            // without a texture keeps its dirty bit, and its sampler is set up when a texture
            // arrives.
            if (!(d.stagesDirty & (1u << s)))
                continue;
            d.stagesDirty &= ~(1u << s);
            const GLuint sm = d.samplers[s];
            const DWORD mip = ts[D3DTSS_MIPFILTER];
            const bool linMin = ts[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
            GLint minf;
            // A texture with a single level is filtered without mipmaps whatever the state says.
            // The choice thus depends on the texture as well as on the stage states, and a texture
            // with another level count needs the stage marked dirty.
            if (mip == D3DTEXF_NONE || tex->GetLevelCount() <= 1)
                minf = static_cast<GLint>(linMin ? GL_LINEAR : GL_NEAREST);
            else if (mip == D3DTEXF_POINT)
                minf = linMin ? 0x2701 : 0x2700;  // linear / nearest, mipmap nearest
            else
                minf = linMin ? 0x2703 : 0x2702;  // linear / nearest, mipmap linear
            d.ext.glSamplerParameteri(sm, GL_TEXTURE_MIN_FILTER, minf);
            d.ext.glSamplerParameteri(
                sm, GL_TEXTURE_MAG_FILTER,
                static_cast<GLint>(ts[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST));
            d.ext.glSamplerParameteri(sm, GL_TEXTURE_WRAP_S, AddressMode(ts[D3DTSS_ADDRESSU]));
            d.ext.glSamplerParameteri(sm, GL_TEXTURE_WRAP_T, AddressMode(ts[D3DTSS_ADDRESSV]));
            // The bias is a float carried bit for bit in a DWORD state, so it is reinterpreted,
            // not converted.
            d.ext.glSamplerParameterf(sm, GL_TEXTURE_LOD_BIAS, BitsFloat(ts[D3DTSS_MIPMAPLODBIAS]));
            // MAXMIPLEVEL names the most detailed level allowed, which in GL is the lower bound of
            // the LOD: a value of 2 keeps levels 0 and 1 out of use.
            d.ext.glSamplerParameterf(sm, GL_TEXTURE_MIN_LOD, static_cast<float>(ts[D3DTSS_MAXMIPLEVEL]));
            const bool aniso =
                ts[D3DTSS_MINFILTER] == D3DTEXF_ANISOTROPIC || ts[D3DTSS_MAGFILTER] == D3DTEXF_ANISOTROPIC;
            // Set back to 1 when neither filter is anisotropic, because the sampler would
            // otherwise keep its former value.
            d.ext.glSamplerParameterf(sm, GL_TEXTURE_MAX_ANISOTROPY,
                                      aniso ? static_cast<float>(std::clamp<DWORD>(ts[D3DTSS_MAXANISOTROPY], 1, 16))
                                            : 1.0f);
            d.ext.glBindSampler(s, sm);
        } else {
            d.gl.glBindTexture(GL_TEXTURE_2D, 0);
        }
    }
    // A test that always passes is treated as no test, so both cases share one program.
    if (m_renderStates[D3DRS_ALPHATESTENABLE] && m_renderStates[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS)
        key.alphaFunc = m_renderStates[D3DRS_ALPHAFUNC];
    if (m_renderStates[D3DRS_FOGENABLE]) {
        const DWORD table = m_renderStates[D3DRS_FOGTABLEMODE];
        // Table fog takes precedence over vertex fog when both are set. Range fog counts only for
        // the vertex kind, so with a table mode its state doesn't split the key.
        key.fogMode = table != D3DFOG_NONE ? table : m_renderStates[D3DRS_FOGVERTEXMODE];
        key.rangeFog = table == D3DFOG_NONE && m_renderStates[D3DRS_RANGEFOGENABLE] ? 1 : 0;
    }
    GLProgram* p = d.Program(key);
    if (!p) {
        LayerRecorder().Warn("draw: " + d.lastError);
        return false;
    }
    d.ext.glUseProgram(p->program);
    // Uniform values live in the program object, so each program remembers the serial it was last
    // filled at. If the device goes from 7 to 8 while another program is in use, this one still
    // holds 7 and is refilled at its next draw. A new program starts at 0 and the device at 1, so
    // its first use uploads.
    if (p->uniformSerial == d.uniformSerial)
        return true;
    p->uniformSerial = d.uniformSerial;
    const D3DMATRIX worldView = Multiply(m_world, m_view);
    const D3DMATRIX mvp = Multiply(worldView, m_projection);
    // Row-vector matrices uploaded as they stand are GL's column-major
    // transposes: M * p in GLSL is p * M here.
    d.ext.glUniformMatrix4fv(p->mvp, 1, GL_FALSE, &mvp.m[0][0]);
    d.ext.glUniformMatrix4fv(p->worldView, 1, GL_FALSE, &worldView.m[0][0]);
    // Clip space is 2 units wide, so this is the size of one pixel in it: 2 / 640 = 0.003125 for a
    // viewport 640 wide. The lower bound of 1 prevents a division by zero.
    d.ext.glUniform2f(p->pixel, 2.0f / static_cast<float>(std::max<DWORD>(m_viewport.Width, 1)),
                      2.0f / static_cast<float>(std::max<DWORD>(m_viewport.Height, 1)));
    d.ext.glUniform1f(p->depthFix, d.clipControl ? 0.0f : 1.0f);
    float c[4];
    Color4(m_renderStates[D3DRS_TEXTUREFACTOR], c);
    d.ext.glUniform4fv(p->tfactor, 1, c);
    // The reference stays in 0-255 units, unlike the colours, which are scaled to 0-1.
    d.ext.glUniform1f(p->alphaRef, static_cast<float>(m_renderStates[D3DRS_ALPHAREF] & 0xFF));
    Color4(m_renderStates[D3DRS_FOGCOLOR], c);
    d.ext.glUniform4fv(p->fogColor, 1, c);
    const float fog[4] = {BitsFloat(m_renderStates[D3DRS_FOGSTART]), BitsFloat(m_renderStates[D3DRS_FOGEND]),
                          BitsFloat(m_renderStates[D3DRS_FOGDENSITY]), 0.0f};
    d.ext.glUniform4fv(p->fogParams, 1, fog);
    return true;
}

// Validates and records the call, then draws if there is a GL side. Without one the call is still
// checked and logged, and a draw that PrepareDraw declines also returns D3D_OK.
HRESULT IDirect3DDevice8::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    D3D8Recorder& rec = LayerRecorder();
    const UINT vertices = VertexCount(type, primitiveCount);
    const Stream& s0 = m_streams[0];
    const bool ok = m_inScene && vertices > 0 && s0.buffer && s0.stride > 0 &&
                    static_cast<uint64_t>(startVertex + vertices) * s0.stride <= s0.buffer->Size();
    if (!ok) {
        rec.Log(Call::DrawPrimitive, {type, startVertex, primitiveCount}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    rec.Log(Call::DrawPrimitive, {type, startVertex, primitiveCount});
    // The start vertex as the draw's first, so that the inputs stay as they
    // are from one draw of a buffer to the next.
    if (m_gl && PrepareDraw(false, 0))
        m_gl->gl.glDrawArrays(GLPrimitive(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(vertices));
    return D3D_OK;
}

// Works as DrawPrimitive does, but takes its range from the index buffer. minIndex and numVertices
// are recorded and play no part in the draw.
HRESULT IDirect3DDevice8::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                                               UINT primitiveCount)
{
    D3D8Recorder& rec = LayerRecorder();
    const UINT indices = VertexCount(type, primitiveCount);
    const UINT indexBytes = m_indices && m_indices->Format() == D3DFMT_INDEX32 ? 4 : 2;
    const bool ok = m_inScene && indices > 0 && m_indices &&
                    static_cast<uint64_t>(startIndex + indices) * indexBytes <= m_indices->Size();
    if (!ok) {
        rec.Log(Call::DrawIndexedPrimitive, {type, minIndex, numVertices, startIndex, primitiveCount},
                D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    rec.Log(Call::DrawIndexedPrimitive, {type, minIndex, numVertices, startIndex, primitiveCount, m_baseVertex});
    // The base vertex goes to the GL draw call below, not into the attribute offsets, so a change
    // of it leaves the vertex inputs as they are.
    if (m_gl && PrepareDraw(true, 0)) {
        // The index buffer binding belongs to the vertex-array object, and the draw reads its
        // indices from there. The pointer argument is then a byte offset: start index 6 with
        // 16-bit indices is 12.
        m_gl->ext.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices->GLBuffer(m_gl.get(), GL_ELEMENT_ARRAY_BUFFER));
        m_gl->ext.glDrawElementsBaseVertex(GLPrimitive(type), static_cast<GLsizei>(indices),
                                           indexBytes == 4 ? 0x1405u : GL_UNSIGNED_SHORT,
                                           reinterpret_cast<const void*>(static_cast<size_t>(startIndex) * indexBytes),
                                           static_cast<GLint>(m_baseVertex));
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    D3D8Recorder& rec = LayerRecorder();
    // Dropped before the checks and the logging, so the recorder sees the flags without stencil,
    // and a stencil-only clear ends as a successful no-op.
    if ((flags & D3DCLEAR_STENCIL) && m_params.AutoDepthStencilFormat != D3DFMT_D24S8)
        flags &= ~D3DCLEAR_STENCIL;  // no stencil buffer: nothing to clear
    if (((flags & D3DCLEAR_ZBUFFER) && !m_params.EnableAutoDepthStencil) || (count && !rects)) {
        rec.Log(Call::Clear, {count, flags, color, FloatBits(z), stencil}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    rec.Log(Call::Clear, {count, flags, color, FloatBits(z), stencil});
    if (!m_gl || flags == 0)
        return D3D_OK;
    const GlEntryPoints& gl = m_gl->gl;
    float c[4];
    Color4(color, c);
    gl.glClearColor(c[0], c[1], c[2], c[3]);
    gl.glClearDepth(std::clamp(z, 0.0f, 1.0f));
    gl.glClearStencil(static_cast<GLint>(stencil));
    // GL clears obey the write masks while D3D clears ignore them, so the masks are opened first.
    // With depth writes off, the depth buffer would otherwise keep its old content.
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glDepthMask(GL_TRUE);
    gl.glStencilMask(0xFFFFFFFFu);
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & D3DCLEAR_STENCIL)
        mask |= GL_STENCIL_BUFFER_BIT;
    // The scissor is what confines a GL clear to a rectangle; the viewport doesn't limit it.
    gl.glEnable(GL_SCISSOR_TEST);
    // Clears are clipped to the viewport, and to each rectangle when given.
    const auto clearRect = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        // With a viewport at X 100 and 200 wide, a rectangle from 0 to 150 becomes 100 to 150, a
        // scissor width of 50. An empty overlap is skipped, as a negative size would be a GL
        // error. Rows run top first, so y needs no flip.
        l = std::max<int32_t>(l, static_cast<int32_t>(m_viewport.X));
        t = std::max<int32_t>(t, static_cast<int32_t>(m_viewport.Y));
        r = std::min<int32_t>(r, static_cast<int32_t>(m_viewport.X + m_viewport.Width));
        b = std::min<int32_t>(b, static_cast<int32_t>(m_viewport.Y + m_viewport.Height));
        if (l >= r || t >= b)
            return;
        gl.glScissor(l, t, r - l, b - t);
        gl.glClear(mask);
    };
    // Without rectangles the whole back buffer is asked for, and the clipping above cuts it to the
    // viewport.
    if (count == 0)
        clearRect(0, 0, static_cast<int32_t>(m_bbWidth), static_cast<int32_t>(m_bbHeight));
    for (DWORD i = 0; i < count; ++i)
        clearRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    // Left on, the scissor would also cut the blits in Present.
    gl.glDisable(GL_SCISSOR_TEST);
    m_gl->statesDirty = true;  // masks and scissor changed
    return D3D_OK;
}

// Shows the back buffer and keeps a copy of it for ReadFrame. The source, destination and window
// arguments are ignored: the full image goes to the device's own window.
HRESULT IDirect3DDevice8::Present(const RECT*, const RECT*, HWND, const void*)
{
    D3D8Recorder& rec = LayerRecorder();
    // A static buffer still locked here gets a warning and doesn't stop the frame.
    for (const D3DResource* r : m_resources) {
        if (r->LockedStatic())
            rec.Warn("Present: static buffer " + std::to_string(r->Id()) + " left locked at the end of a frame");
    }
    // A lost or not yet reset device outranks a scene left open. Failed calls are logged and
    // counted too, so the logged number is that of the attempt, starting from the count before it.
    const HRESULT hr = (m_lost || m_notReset) ? D3DERR_DEVICELOST : m_inScene ? D3DERR_INVALIDCALL : D3D_OK;
    rec.Log(Call::Present, {static_cast<uint32_t>(m_presents)}, hr);
    ++m_presents;
    if (hr != D3D_OK || !m_gl)
        return hr;
    DeviceGL& d = *m_gl;
    // Resolve the back buffer into the shown image, then put that on the
    // window, scaled when the window's size differs.
    d.ext.glBindFramebuffer(GL_READ_FRAMEBUFFER, d.backFbo);
    // Two steps are needed because a multisampled source can only be resolved between rectangles
    // of equal size. Scaling and flipping wait until the image has one sample per pixel.
    d.ext.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.shownFbo);
    d.ext.glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, d.width, d.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    int ww = d.width;
    int wh = d.height;
    GetGLDrawableSize(m_window, &ww, &wh);
    d.ext.glBindFramebuffer(GL_READ_FRAMEBUFFER, d.shownFbo);
    // Framebuffer 0 is the window. The target rectangle below runs from wh down to 0, so the
    // image's row 0, its top, lands on the window's highest row. Linear filtering is kept for a
    // real change of size, so an equal size copies pixels exactly.
    d.ext.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The window's rows run bottom first: the image is turned upright.
    d.ext.glBlitFramebuffer(0, 0, d.width, d.height, 0, wh, ww, 0, GL_COLOR_BUFFER_BIT,
                            ww == d.width && wh == d.height ? GL_NEAREST : GL_LINEAR);
    SwapGLBuffers(d.dc);
    d.shownValid = true;
    // Draws and clears don't bind a framebuffer themselves; they count on the back buffer being
    // current again.
    d.ext.glBindFramebuffer(GL_FRAMEBUFFER, d.backFbo);
    return D3D_OK;
}

// Reads the last presented image, so drawing done since then doesn't show in it. False before the
// first successful Present, without a GL side or without rgba, and the outputs are then untouched.
// width and height may be null.
bool IDirect3DDevice8::ReadFrame(int* width, int* height, std::vector<uint8_t>* rgba)
{
    if (!m_gl || !m_gl->shownValid || !rgba)
        return false;
    DeviceGL& d = *m_gl;
    const int w = d.width;
    const int h = d.height;
    // The cast comes first so that the product is formed in size_t: 640 by 480 gives 1228800
    // bytes.
    std::vector<uint8_t> image(static_cast<size_t>(w) * h * 4);
    d.ext.glBindFramebuffer(GL_READ_FRAMEBUFFER, d.shownFbo);
    // An alignment of 1 makes GL write the rows without padding, as the buffer's size assumes.
    d.gl.glPixelStorei(0x0D05, 1);  // pack alignment
    d.gl.glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    // Binds both the read and the draw target, so the next draw goes to the back buffer.
    d.ext.glBindFramebuffer(GL_FRAMEBUFFER, d.backFbo);
    // The image's rows run top first already.
    *rgba = std::move(image);
    // The back buffer has no alpha to show: X8 formats read opaque.
    for (size_t i = 3; i < rgba->size(); i += 4)
        (*rgba)[i] = 255;
    if (width)
        *width = w;
    if (height)
        *height = h;
    return true;
}

}  // namespace d3d8
