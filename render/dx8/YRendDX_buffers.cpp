// The Direct3D back end's buffers: the two dynamic buffers of the immediate
// mode, the twelve vertex declarations as fixed-function vertex shaders, and
// the immediate-mode batches drawn from them.

#include "render/dx8/YRendDX.h"

#include <algorithm>

#include "render/YRendTypes.h"

using namespace d3d8;

namespace {

// Position 12 bytes, packed colour 4 and one pair of coordinates 8 make the 24 bytes of
// kImmediateStride. The two constants must change together, and with the layout of YRendVertex,
// which is laid directly over the locked memory.
constexpr DWORD kImmediateFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr UINT kImmediateStride = 24;

/// The Direct3D primitive of an engine primitive type.
D3DPRIMITIVETYPE PrimitiveOf(int type)
{
    // Direct3D 8 has neither loops nor quads. A loop is drawn as a line strip through indices, and
    // quads take the default, an indexed triangle list.
    switch (type) {
    case kPrimLineStrip:
    case kPrimLineLoop:
        return D3DPT_LINESTRIP;
    case kPrimLineList:
        return D3DPT_LINELIST;
    case kPrimTriangleStrip:
        return D3DPT_TRIANGLESTRIP;
    case kPrimTriangleFan:
        return D3DPT_TRIANGLEFAN;
    default:
        return D3DPT_TRIANGLELIST;
    }
}

/// Primitives of a batch of v vertices and i indices.
int PrimitiveCount(int type, int v, int i)
{
    // Plain types count from the vertices, the two indexed ones from the indices: a strip of 10
    // vertices gives 8 triangles, a loop of 5 indices 4 lines, and 6 quad indices 2 triangles. A
    // batch too short for its type gives zero or less, which DrawIndexed tests for.
    switch (type) {
    case kPrimLineStrip:
        return v - 1;
    case kPrimLineList:
        return v / 2;
    case kPrimLineLoop:
        return i - 1;
    case kPrimTriangleList:
        return v / 3;
    case kPrimTriangleStrip:
    case kPrimTriangleFan:
        return v - 2;
    default:
        return i / 3;
    }
}

bool Indexed(int type) { return type == kPrimLineLoop || type == kPrimQuads; }

}  // namespace

void YRendDX::CreateVertexShaders()
{
    const DWORD P = D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3);
    const DWORD N = D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3);
    const DWORD C = D3DVSD_REG(D3DVSDE_DIFFUSE, D3DVSDT_D3DCOLOR);
    const DWORD T0 = D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2);
    const DWORD T1 = D3DVSD_REG(D3DVSDE_TEXCOORD1, D3DVSDT_FLOAT2);
    const DWORD T2 = D3DVSD_REG(D3DVSDE_TEXCOORD2, D3DVSDT_FLOAT2);
    const DWORD S0 = D3DVSD_STREAM(0);
    const DWORD S1 = D3DVSD_STREAM(1);
    const DWORD E = D3DVSD_END();
    // The order of the elements sets the byte offsets within a stream. In {S0, P, C, T0, T1, E}
    // the position is at 0, the colour at 12, T0 at 16 and T1 at 24. Where S1 follows, the offsets
    // start again at 0, so a T1 behind the colour there is at 4. The row number is the index into
    // m_shaders, so the order of the rows must stay.
    const std::vector<DWORD> decls[kDeclarationCount] = {
        {S0, P, T0, E},
        {S0, P, C, E},
        {S0, P, C, T0, E},
        {S0, P, C, T0, T1, E},
        {S0, P, C, T0, T1, E},
        {S0, P, C, T0, T1, T2, E},
        {S0, P, T0, S1, C, E},
        {S0, P, T0, T1, S1, C, E},
        {S0, P, T0, S1, C, T1, E},
        {S0, P, T0, T1, S1, C, T2, E},
        {S0, P, N, T0, E},
        {S0, P, N, T0, T1, E},
    };
    for (int i = 0; i < kDeclarationCount; ++i) {
        DWORD handle = 0;
        // With a null function the declaration feeds the fixed-function pipeline. A declaration
        // that fails is stored as handle 0 and the others are still created.
        if (Failed(m_device->CreateVertexShader(decls[i].data(), nullptr, &handle, 0)))
            handle = 0;
        m_shaders[i] = handle;
    }
}

int YRendDX::CreateDynamicBuffers()
{
    if (!m_device)
        return 0;
    // Both buffers are in the default pool, whose contents do not survive a device reset, so they
    // must be released before a reset and created again after it. An index takes 2 bytes.
    if (Failed(m_device->CreateVertexBuffer(kDynamicVertices * kImmediateStride, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                            kImmediateFvf, D3DPOOL_DEFAULT, &m_dynamicVertices)) ||
        Failed(m_device->CreateIndexBuffer(kDynamicIndices * 2, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                           D3DPOOL_DEFAULT, &m_dynamicIndices))) {
        // The index buffer is created last, so after a failure the vertex buffer is the one object
        // that can exist and need a release.
        if (m_dynamicVertices)
            m_dynamicVertices->Release();
        m_dynamicVertices = nullptr;
        m_dynamicIndices = nullptr;
        return 0;
    }
    m_vertexWrite = 0;
    m_indexWrite = 0;
    m_vertexCount = 0;
    m_indexCount = 0;
    CreateVertexShaders();
    return 1;
}

// Reserves room for count vertices in the dynamic buffers. Calls of the same type join the open
// batch, so a caller that wants separate strips or fans has to call EndPrimitive between them.
void YRendDX::BeginPrimitive(int type, int count)
{
    if (count <= 0)
        return;
    if (m_vertexCount > 0 && (type != m_primType || type == kPrimLineLoop))
        EndPrimitive();  // line loops are never batched: each closes on its own first vertex
    if (!m_device || !m_dynamicVertices || !m_dynamicIndices) {
        OpenPrimitive(type, 0, nullptr, nullptr);
        return;
    }
    const int indices = IndexCountFor(type, count);
    // A primitive that would not fit even an empty buffer is refused here, so the wrap to the
    // front below is enough to make room for what remains.
    if (count > kDynamicVertices || indices > kDynamicIndices) {
        Refuse("immediate primitive larger than the dynamic buffers");
        OpenPrimitive(type, 0, nullptr, nullptr);
        return;
    }
    m_primType = type;
    m_lineLoopStart = m_vertexCount;

    DWORD flags = D3DLOCK_NOSYSLOCK | D3DLOCK_NOOVERWRITE;
    // m_vertexWrite is the start of the open batch and m_vertexCount its length. While the new
    // vertices fit behind them, NOOVERWRITE promises that data the device may still read is left
    // alone; otherwise DISCARD asks for fresh memory and writing restarts at the front.
    if (m_firstPrimitive || m_vertexCount + count + m_vertexWrite > kDynamicVertices) {
        // The open batch must be drawn before the cursor goes back: DrawIndexed takes its start
        // from m_vertexWrite and then moves that on.
        if (m_vertexCount > 0)
            EndPrimitive();
        m_vertexWrite = 0;
        flags = D3DLOCK_NOSYSLOCK | D3DLOCK_DISCARD;
    }
    const int open = m_vertexCount;
    BYTE* data = nullptr;
    // With m_vertexWrite 100, 8 open vertices and a count of 4, the lock starts at byte 108 * 24 =
    // 2592 and covers 96 bytes.
    if (Failed(m_dynamicVertices->Lock(static_cast<UINT>((open + m_vertexWrite) * kImmediateStride),
                                       static_cast<UINT>(count) * kImmediateStride, &data, flags))) {
        OpenPrimitive(type, 0, nullptr, nullptr);
        return;
    }
    // Vertex k of the batch (the open ones included) lies at data + 24 (k - open).
    m_vertices = reinterpret_cast<YRendVertex*>(data) - open;
    m_vertexMax = open + count;
    m_indices = nullptr;
    m_indexMax = 0;
    if (Indexed(type)) {
        DWORD iflags = D3DLOCK_NOSYSLOCK | D3DLOCK_NOOVERWRITE;
        if (m_firstPrimitive || indices + m_indexWrite + m_indexCount > kDynamicIndices) {
            if (m_indexCount > 0) {
                // The open indexed batch is drawn first; this primitive then
                // starts a batch of its own at the buffers' front.
                EndPrimitive();
                m_vertexWrite = 0;
                // The front of the buffer may still be in use by earlier draws, hence DISCARD. The
                // batch starts empty, so the pointer needs no shift by the open vertices.
                if (Failed(m_dynamicVertices->Lock(0, static_cast<UINT>(count) * kImmediateStride, &data,
                                                   D3DLOCK_NOSYSLOCK | D3DLOCK_DISCARD))) {
                    OpenPrimitive(type, 0, nullptr, nullptr);
                    return;
                }
                m_vertices = reinterpret_cast<YRendVertex*>(data);
                m_vertexMax = count;
                m_primType = type;
            }
            m_indexWrite = 0;
            iflags = D3DLOCK_NOSYSLOCK | D3DLOCK_DISCARD;
        }
        const int openIndices = m_indexCount;
        BYTE* idata = nullptr;
        if (Failed(m_dynamicIndices->Lock(static_cast<UINT>((m_indexWrite + openIndices) * 2),
                                          static_cast<UINT>(indices) * 2, &idata, iflags))) {
            OpenPrimitive(type, 0, nullptr, nullptr);
            return;
        }
        // Shifted back like m_vertices, so that an index's position in the whole batch addresses
        // it directly.
        m_indices = reinterpret_cast<uint16_t*>(idata) - openIndices;
        m_indexMax = openIndices + indices;
        m_indexedBatch = true;
    } else {
        m_indexedBatch = false;
    }
    // Cleared at the very end: a lock that fails returns earlier and leaves the flag set, so the
    // next call discards again.
    m_firstPrimitive = 0;
}

void YRendDX::EndPrimitive()
{
    if (m_vertexCount <= 0 || !m_device) {
        ResetPrimitive();
        return;
    }
    // Must run while the buffers are still locked and before DrawIndexed reads the index count,
    // from which the number of lines in a loop is taken.
    CloseLineLoop();
    // Direct3D needs the buffers unlocked before it draws from them. The index buffer was locked
    // just for an indexed batch.
    m_dynamicVertices->Unlock();
    if (m_indexedBatch)
        m_dynamicIndices->Unlock();
    DrawIndexed();
    m_openBatchTexture = -1;
}

void YRendDX::DrawIndexed()
{
    const int v = m_vertexCount;
    const int i = m_indexCount;
    if (m_streams[0] != m_dynamicVertices || m_streamStride[0] != kImmediateStride)
        BindStreamSource(0, m_dynamicVertices, kImmediateStride);
    // In Direct3D 8 an FVF code takes the place of a vertex shader handle, so it is compared and
    // bound like one.
    if (m_vertexShader != kImmediateFvf)
        BindVertexShader(kImmediateFvf);
    const int prims = PrimitiveCount(m_primType, v, i);
    if (prims > 0) {
        if (m_indexedBatch) {
            // Direct3D adds the base vertex to an index, so the indices count from the start of
            // the batch: with m_vertexWrite 100, index 3 reads vertex 103. The base moves with
            // each batch and is therefore part of the comparison.
            if (m_indexBuffer != m_dynamicIndices || m_baseVertex != static_cast<uint32_t>(m_vertexWrite))
                BindIndices(m_dynamicIndices, static_cast<uint32_t>(m_vertexWrite));
            m_device->DrawIndexedPrimitive(PrimitiveOf(m_primType), 0, static_cast<UINT>(v),
                                           static_cast<UINT>(m_indexWrite), static_cast<UINT>(prims));
        } else {
            m_device->DrawPrimitive(PrimitiveOf(m_primType), static_cast<UINT>(m_vertexWrite),
                                    static_cast<UINT>(prims));
        }
    }
    // The cursors move on even if nothing was drawn, and by the same amounts the batch took, so
    // that the next NOOVERWRITE lock begins behind it. m_indexedBatch must still hold here.
    m_vertexWrite += v;
    m_indexWrite += m_indexedBatch ? i : 0;
    m_vertices = nullptr;
    m_indices = nullptr;
    m_indexedBatch = false;
    ResetPrimitive();
}
