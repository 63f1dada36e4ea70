// The Direct3D back end's vertex arrays: a shared record per mesh (its
// stream 0 and its indices) and an instance record per user (colours, or the
// whole vertex in single-stream mode), in default-pool buffers; locks of
// one component at a time; their release and reuse.

#include "render/dx8/YRendDX.h"

#include <algorithm>
#include <cstring>

#include "platform/PlatMessageBox.h"
#include "render/YRendHost.h"
#include "render/dx8/d3d8/D3D8Layer.h"

using namespace d3d8;

namespace {

// Component codes: bits of the streams' contents, in vertex order.
constexpr uint8_t kPos = 0x01;
constexpr uint8_t kNormal = 0x02;
constexpr uint8_t kColor = 0x04;
constexpr uint8_t kTex0 = 0x08;
constexpr uint8_t kTex1 = 0x10;
constexpr uint8_t kExtra = 0x20;

// The sum must agree with what FillStream writes and with the offsets in kComponents. Code 0x1D
// gives 12 + 4 + 8 + 8 = 32 bytes.
int StrideOf(uint8_t code)
{
    return (code & kPos ? 12 : 0) + (code & kNormal ? 12 : 0) + (code & kColor ? 4 : 0) + (code & kTex0 ? 8 : 0) +
           (code & kTex1 ? 8 : 0) + (code & kExtra ? 8 : 0);
}

/// The declaration of a pair of codes (shared stream 0, instance stream); -1 none.
int DeclarationOf(uint8_t shared, uint8_t instance)
{
    // A shared code of 0 means that the whole vertex is in the instance stream. Position, colour
    // and set 0 together are 0x01 + 0x04 + 0x08 = 0x0D, declaration 2; split in two they are 0x09
    // and 0x04, declaration 6.
    if (shared == 0) {
        switch (instance) {
        case 0x05:
            return 1;
        case 0x0D:
            return 2;
        case 0x1D:
            return 3;
        case 0x2D:
            return 4;
        case 0x3D:
            return 5;
        default:
            return -1;
        }
    }
    if (instance == 0x04)
        return shared == 0x09 ? 6 : (shared == 0x19 ? 7 : -1);
    if (instance == 0x24)
        return shared == 0x09 ? 8 : (shared == 0x19 ? 9 : -1);
    return -1;
}

/// Where a component lies for a declaration: 'I' instance buffer, 'S'
/// shared, 0 absent; and its byte offset.
struct Place {
    char buffer;
    int offset;
};
constexpr Place kAbsent{0, 0};
// Rows are declarations; columns are component numbers: position, normal, colour, set 0, set 1,
// extra set. Row 9 has set 1 at byte 20 of the shared vertex and the extra set at byte 4 of the
// instance vertex, just after the colour. The offsets must follow the order in which FillStream
// writes.
constexpr Place kComponents[YRendDX::kDeclarationCount][6] = {
    {{'I', 0}, kAbsent, kAbsent, {'I', 12}, kAbsent, kAbsent},
    {{'I', 0}, kAbsent, {'I', 12}, kAbsent, kAbsent, kAbsent},
    {{'I', 0}, kAbsent, {'I', 12}, {'I', 16}, kAbsent, kAbsent},
    {{'I', 0}, kAbsent, {'I', 12}, {'I', 16}, {'I', 24}, kAbsent},
    {{'I', 0}, kAbsent, {'I', 12}, {'I', 16}, kAbsent, {'I', 24}},
    {{'I', 0}, kAbsent, {'I', 12}, {'I', 16}, {'I', 24}, {'I', 32}},
    {{'S', 0}, kAbsent, {'I', 0}, {'S', 12}, kAbsent, kAbsent},
    {{'S', 0}, kAbsent, {'I', 0}, {'S', 12}, {'S', 20}, kAbsent},
    {{'S', 0}, kAbsent, {'I', 0}, {'S', 12}, kAbsent, {'I', 4}},
    {{'S', 0}, kAbsent, {'I', 0}, {'S', 12}, {'S', 20}, {'I', 4}},
    {{'I', 0}, {'I', 12}, kAbsent, {'I', 24}, kAbsent, kAbsent},
    {{'I', 0}, {'I', 12}, kAbsent, {'I', 24}, {'I', 32}, kAbsent},
};

/// Fills count vertices of a stream with its components.
void FillStream(uint8_t* out, uint8_t code, int stride, int count, const float* positions, const float* uv0,
                const float* uv1, bool singleStream)
{
    for (int v = 0; v < count; ++v) {
        uint8_t* p = out + static_cast<size_t>(v) * stride;
        if (code & kPos) {
            std::memcpy(p, positions + 3 * v, 12);
            p += 12;
        }
        if (code & kNormal) {
            std::memset(p, 0, 12);
            p += 12;
        }
        if (code & kColor) {
            const uint32_t white = 0xFFFFFFFFu;  // replaced by the lighting code
            std::memcpy(p, &white, 4);
            p += 4;
        }
        if (code & kTex0) {
            if (uv0)
                std::memcpy(p, uv0 + 2 * v, 8);
            else
                std::memset(p, 0, 8);
            p += 8;
        }
        if (code & kTex1) {
            // Set 1 can be asked for without data of its own when m_forceVCTT is on; it then
            // repeats set 0.
            const float* src = uv1 ? uv1 : uv0;
            if (src)
                std::memcpy(p, src + 2 * v, 8);
            else
                std::memset(p, 0, 8);
            p += 8;
        }
        if (code & kExtra) {
            // The extra set starts as a copy of set 0 in a single stream and as (1, 1) in a
            // separate instance stream.
            if (singleStream && uv0) {
                std::memcpy(p, uv0 + 2 * v, 8);
            } else {
                const float one[2] = {1.0f, 1.0f};
                std::memcpy(p, one, 8);
            }
        }
    }
}

}  // namespace

// Pops the head of the free list, or grows the table when the list is empty. The record comes back
// blank with used still false, so the caller has to mark it.
int YRendDX::TakeShared()
{
    if (m_freeShared >= 0) {
        const int h = m_freeShared;
        m_freeShared = m_shared[static_cast<size_t>(h)].nextFree;
        --m_freeSharedCount;
        m_shared[static_cast<size_t>(h)] = SharedArray{};
        return h;
    }
    m_shared.push_back(SharedArray{});
    return static_cast<int>(m_shared.size()) - 1;
}

int YRendDX::TakeInstance()
{
    if (m_freeInstance >= 0) {
        const int h = m_freeInstance;
        m_freeInstance = m_instances[static_cast<size_t>(h)].nextFree;
        --m_freeInstanceCount;
        m_instances[static_cast<size_t>(h)] = InstanceArray{};
        return h;
    }
    m_instances.push_back(InstanceArray{});
    return static_cast<int>(m_instances.size()) - 1;
}

// Hands the work to BuildBufferPools, with handle as the shared handle, and adds a message box on
// failure. In that case descriptor[1] and *handle keep their old values.
int YRendDX::CreateVertexArray(int, int indexCount, int vertexCount, const void*, const uint16_t* indices,
                               const float* positions, const float* normals, const float* uv0, const float* uv1,
                               int singleStream, int32_t* descriptor, int32_t* handle)
{
    if (BuildBufferPools(indexCount, vertexCount, indices, positions, normals, uv0, uv1, singleStream, descriptor,
                         handle))
        return 1;
    plat::MessageBox(m_window, "Cannot create vertex arrays", "Error", plat::kMbOk);
    return 0;
}

// Makes an instance record for one user of a mesh and, unless *sharedHandle names a record in use,
// the shared record too. A reuse works out the declaration from this call's arguments, so these
// must ask for the same coordinate sets and stream mode as the first call did.
int YRendDX::BuildBufferPools(int indexCount, int vertexCount, const uint16_t* indices, const float* positions,
                              const float*, const float* uv0, const float* uv1, int singleStream, int32_t* descriptor,
                              int32_t* sharedHandle)
{
    // Indices are 16 bits wide, so 65,536 vertices (0 to 65535) are the most that they can reach.
    if (!m_device || !descriptor || !sharedHandle || !positions || vertexCount <= 0 || vertexCount > 65536 ||
        indexCount < 0 || (indexCount > 0 && !indices))
        return 0;
    // Every index must name one of the vertices, or draws would read past them.
    for (int k = 0; k < indexCount; ++k)
        if (indices[k] >= vertexCount)
            return 0;
    const bool reuse = *sharedHandle >= 0 && *sharedHandle < static_cast<int>(m_shared.size()) &&
                       m_shared[static_cast<size_t>(*sharedHandle)].used;
    const int s = reuse ? *sharedHandle : TakeShared();
    const int i = TakeInstance();
    // References are taken only after both Take calls, since either call may move its table.
    SharedArray& shared = m_shared[static_cast<size_t>(s)];
    InstanceArray& inst = m_instances[static_cast<size_t>(i)];
    shared.used = true;
    inst.used = true;
    shared.clock = m_host->AppClock();
    inst.clock = shared.clock;
    bool single = singleStream || m_singleStream;
    // A failure leaves no half-made records.
    const auto fail = [&] {
        // FreeIndexArray frees the instance record and sets m_lastInstance back to -1. The shared
        // record is freed only when this call took it, as reused geometry may have other users.
        FreeIndexArray(&m_lastInstance);
        if (!reuse) {
            int32_t k = s;
            FreeVertexArray(&k);
        }
        return 0;
    };
    // Must be set before the first call of fail, which frees whatever record this field names.
    m_lastInstance = i;

    // Reused geometry keeps the index buffer it has. With indexCount 0 none is made, and
    // BindMeshBuffers turns down a mesh without one.
    if (!(reuse && shared.ib) && indexCount > 0) {
        if (Failed(m_device->CreateIndexBuffer(static_cast<UINT>(indexCount) * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                               D3DPOOL_DEFAULT, &shared.ib)))
            return fail();
        BYTE* data = nullptr;
        if (Failed(shared.ib->Lock(0, 0, &data, D3DLOCK_NOSYSLOCK)))
            return fail();
        std::memcpy(data, indices, static_cast<size_t>(indexCount) * 2);
        const HRESULT hr = shared.ib->Unlock();
        if (Failed(hr)) {
            Trace(TraceDxError(hr));
            return fail();
        }
    }
    uint8_t code0 = 0;
    uint8_t codeI = 0;
    int decl = -1;
    // The first try uses the stream mode asked for, the second one stream. Positions with both
    // sets give 0x19 and 0x04, declaration 7; if m_shaders[7] is 0, the second try has 0x1D and
    // declaration 3. Positions alone (0x01 and 0x04) match no split declaration and end as 0x05,
    // declaration 1.
    for (int attempt = 0; attempt < 2; ++attempt) {
        code0 = static_cast<uint8_t>(kPos | (uv0 ? kTex0 : 0) | (uv1 ? kTex1 : 0));
        // No declaration carries the extra set without set 0 (and without
        // set 0 no pass draws textured): such a mesh goes without it.
        codeI = static_cast<uint8_t>(kColor | ((descriptor[0] & 1) && uv0 ? kExtra : 0));
        if (single) {
            // The shared components must be merged in before code0 is cleared. m_forceVCTT turns
            // 0x0D into 0x1D, declaration 3.
            codeI = static_cast<uint8_t>(codeI | code0 | (m_forceVCTT ? kTex1 : 0));
            code0 = 0;
        }
        decl = DeclarationOf(code0, codeI);
        if (decl >= 0 && m_shaders[decl] != 0)
            break;
        if (single)
            return fail();
        single = true;  // two streams need a shader that is missing: one stream
    }
    if (decl < 0 || m_shaders[decl] == 0)
        return fail();
    inst.decl = static_cast<uint8_t>(decl);
    if (!reuse) {
        shared.code = code0;
        shared.vb = nullptr;
        shared.stride = static_cast<uint8_t>(code0 ? StrideOf(code0) : 0);
        if (code0) {
            if (Failed(m_device->CreateVertexBuffer(static_cast<UINT>(shared.stride * vertexCount), D3DUSAGE_WRITEONLY,
                                                    0, D3DPOOL_DEFAULT, &shared.vb)))
                return fail();
            BYTE* data = nullptr;
            if (Failed(shared.vb->Lock(0, 0, &data, D3DLOCK_NOSYSLOCK)))
                return fail();
            FillStream(data, code0, shared.stride, vertexCount, positions, uv0, uv1, single);
            shared.vb->Unlock();
        }
    }
    inst.code = codeI;
    inst.stride = static_cast<uint8_t>(StrideOf(codeI));
    if (Failed(m_device->CreateVertexBuffer(static_cast<UINT>(inst.stride * vertexCount), D3DUSAGE_WRITEONLY, 0,
                                            D3DPOOL_DEFAULT, &inst.vb)))
        return fail();
    BYTE* data = nullptr;
    if (Failed(inst.vb->Lock(0, 0, &data, D3DLOCK_NOSYSLOCK)))
        return fail();
    FillStream(data, codeI, inst.stride, vertexCount, positions, uv0, uv1, single);
    inst.vb->Unlock();
    descriptor[1] = i;
    if (!reuse)
        *sharedHandle = s;
    return 1;
}

// Gives a pointer to one component of the first vertex and the stride to step by. The first lock
// of an instance maps the buffer and keeps the pointer in inst.data; further locks only raise
// lockCount and use that pointer again, so locks that overlap on one instance must stay in one
// buffer and within the first lock's range and flags. Each success needs one UnlockVertexArray.
int YRendDX::LockVertexArray(int shared, int instance, int component, int flags, int count, void** outData,
                             int* outStride)
{
    if (outData)
        *outData = nullptr;
    if (outStride)
        *outStride = 0;
    if (instance < 0 || instance >= static_cast<int>(m_instances.size()) || component < 0 || component > 5 ||
        !m_instances[static_cast<size_t>(instance)].used)
        return 0;
    InstanceArray& inst = m_instances[static_cast<size_t>(instance)];
    const Place place = kComponents[inst.decl][component];
    if (!place.buffer)
        return 0;
    IDirect3DVertexBuffer8* vb = inst.vb;
    int stride = inst.stride;
    if (place.buffer == 'S') {
        if (shared < 0 || shared >= static_cast<int>(m_shared.size()) || !m_shared[static_cast<size_t>(shared)].vb)
            return 0;
        vb = m_shared[static_cast<size_t>(shared)].vb;
        stride = m_shared[static_cast<size_t>(shared)].stride;
    }
    if (!vb)
        return 0;
    if (inst.lockCount == 0) {
        // The mesh code counts vertices: the lock takes count x stride bytes
        // (0: the whole buffer).
        BYTE* data = nullptr;
        // With 100 vertices of 28 bytes this is 2,800. The min below cuts a count that is too
        // large down to the buffer's size.
        const UINT bytes = count > 0 ? static_cast<UINT>(count) * static_cast<UINT>(stride) : 0;
        if (Failed(vb->Lock(0, std::min(bytes, vb->Size()), &data,
                            D3DLOCK_NOSYSLOCK | ((flags & 1) ? D3DLOCK_READONLY : 0))))
            return 0;
        inst.data = data;
    }
    ++inst.lockCount;
    // For declaration 7, set 1 of vertex v is at inst.data + 20 + 28 * v.
    if (outData)
        *outData = inst.data + place.offset;
    if (outStride)
        *outStride = stride;
    return 1;
}

// The handles and the component must be those of the lock, since they choose the buffer to unlock.
// A call with no lock open changes no count and still answers 1.
int YRendDX::UnlockVertexArray(int shared, int instance, int component, void** data)
{
    if (instance < 0 || instance >= static_cast<int>(m_instances.size()) || component < 0 || component > 5 ||
        !m_instances[static_cast<size_t>(instance)].used)
        return 0;
    InstanceArray& inst = m_instances[static_cast<size_t>(instance)];
    const Place place = kComponents[inst.decl][component];
    if (!place.buffer)
        return 0;
    if (inst.lockCount > 0 && --inst.lockCount == 0) {
        IDirect3DVertexBuffer8* vb = place.buffer == 'S' && shared >= 0 && shared < static_cast<int>(m_shared.size())
                                         ? m_shared[static_cast<size_t>(shared)].vb
                                         : inst.vb;
        if (vb)
            vb->Unlock();
        inst.data = nullptr;
    }
    if (data)
        *data = nullptr;
    return 1;
}

// Frees the shared record, indices included, and sets the caller's handle to -1. A record that is
// already free is passed over, so that it cannot enter the free list twice.
void YRendDX::FreeVertexArray(int32_t* handle)
{
    if (!handle || *handle < 0 || *handle >= static_cast<int>(m_shared.size()))
        return;
    SharedArray& a = m_shared[static_cast<size_t>(*handle)];
    if (a.used || a.lost) {
        if (a.ib)
            a.ib->Release();
        if (a.vb)
            a.vb->Release();
        a = SharedArray{};
        a.nextFree = m_freeShared;
        m_freeShared = *handle;
        ++m_freeSharedCount;
    }
    *handle = -1;
}

// Frees an instance record, not an index buffer; the indices belong to the shared record. The free
// list and the handle are treated as in FreeVertexArray.
void YRendDX::FreeIndexArray(int32_t* handle)
{
    if (!handle || *handle < 0 || *handle >= static_cast<int>(m_instances.size()))
        return;
    InstanceArray& a = m_instances[static_cast<size_t>(*handle)];
    if (a.used || a.lost) {
        if (a.vb) {
            if (a.lockCount > 0)
                a.vb->Unlock();
            a.vb->Release();
        }
        a = InstanceArray{};
        a.nextFree = m_freeInstance;
        m_freeInstance = *handle;
        ++m_freeInstanceCount;
    }
    *handle = -1;
}

// The first argument is an instance handle; the second is not looked at. A null pointer answers 0.
int YRendDX::IsArrayValid(const int32_t* handle, const int32_t*)
{
    // A handle of a record a device reset released answers invalid too.
    return handle && *handle >= 0 && *handle < static_cast<int>(m_instances.size()) &&
                   m_instances[static_cast<size_t>(*handle)].used
               ? 1
               : 0;
}

void YRendDX::FreeAllArrays(bool keepRecords)
{
    if (keepRecords) {
        // Only used records are blanked: a free one holds its nextFree link, and losing it would
        // cut the list.
        for (InstanceArray& a : m_instances)
            if (a.used) {
                if (a.vb) {
                    if (a.lockCount > 0)
                        a.vb->Unlock();
                    a.vb->Release();
                }
                a = InstanceArray{};
                // Set after the blanking, which clears it. It lets FreeIndexArray still accept the
                // record although used is off.
                a.lost = true;
            }
        for (SharedArray& a : m_shared)
            if (a.used) {
                if (a.ib)
                    a.ib->Release();
                if (a.vb)
                    a.vb->Release();
                a = SharedArray{};
                a.lost = true;
            }
        return;
    }
    for (int32_t h = static_cast<int32_t>(m_instances.size()) - 1; h >= 0; --h) {
        int32_t k = h;
        FreeIndexArray(&k);
    }
    for (int32_t h = static_cast<int32_t>(m_shared.size()) - 1; h >= 0; --h) {
        int32_t k = h;
        FreeVertexArray(&k);
    }
    m_instances.clear();
    m_shared.clear();
    // The loops above filled the lists with indices into the tables now emptied; without this the
    // next Take call would read past the end.
    m_freeShared = m_freeInstance = -1;
    m_freeSharedCount = m_freeInstanceCount = 0;
}

int YRendDX::ArrayDeclaration(int instance) const
{
    return instance >= 0 && instance < static_cast<int>(m_instances.size()) &&
                   m_instances[static_cast<size_t>(instance)].used
               ? m_instances[static_cast<size_t>(instance)].decl
               : -1;
}

void YRendDX::RenderPassSetupB(int instance, int shared)
{
    const float now = m_host->AppClock();
    if (instance >= 0 && instance < static_cast<int>(m_instances.size()) &&
        m_instances[static_cast<size_t>(instance)].used)
        m_instances[static_cast<size_t>(instance)].clock = now;
    if (shared >= 0 && shared < static_cast<int>(m_shared.size()) && m_shared[static_cast<size_t>(shared)].used)
        m_shared[static_cast<size_t>(shared)].clock = now;
}

bool YRendDX::BatchGeometry(const YMeshBatch& batch, PassGeometry* out) const
{
    const int instance = batch.arrays[1];
    if (instance < 0 || instance >= static_cast<int>(m_instances.size()) ||
        !m_instances[static_cast<size_t>(instance)].used)
        return false;
    const Place* c = kComponents[m_instances[static_cast<size_t>(instance)].decl];
    PassGeometry g;
    g.flags = batch.flags;
    g.hasSet[0] = c[3].buffer != 0;
    g.hasSet[1] = c[4].buffer != 0;
    g.hasSet[2] = c[5].buffer != 0;
    // Coordinate registers in declaration order: set 0, set 1 when
    // present, then the extra set; an absent set reads set 0.
    g.coordIndex[0] = 0;
    // Declaration 9 has both further sets and gives 0, 1, 2; declaration 8 has only the extra set
    // and gives 0, 0, 1; declaration 6 has neither and gives 0, 0, 0.
    g.coordIndex[1] = g.hasSet[1] ? 1 : 0;
    g.coordIndex[2] = g.hasSet[2] ? (g.hasSet[1] ? 2 : 1) : 0;
    *out = g;
    return true;
}

bool YRendDX::BindMeshBuffers(const YMeshBatch& batch)
{
    const int s = batch.arrays[0];
    const int i = batch.arrays[1];
    if (!m_device || s < 0 || s >= static_cast<int>(m_shared.size()) || i < 0 ||
        i >= static_cast<int>(m_instances.size()))
        return false;
    const SharedArray& shared = m_shared[static_cast<size_t>(s)];
    const InstanceArray& inst = m_instances[static_cast<size_t>(i)];
    // Records lost in a device reset have used off and are refused here, before any binding
    // changes.
    if (!shared.used || !inst.used || !shared.ib || !inst.vb || m_shaders[inst.decl] == 0)
        return false;
    if (m_vertexCount > 0)
        EndPrimitive();
    // A shared vertex buffer means two streams, shared on 0 and instance on 1. Without one the
    // whole vertex goes on stream 0, and stream 1 is left as it is.
    if (shared.vb) {
        if (m_streams[0] != shared.vb || m_streamStride[0] != shared.stride)
            BindStreamSource(0, shared.vb, shared.stride);
        if (m_streams[1] != inst.vb || m_streamStride[1] != inst.stride)
            BindStreamSource(1, inst.vb, inst.stride);
    } else if (m_streams[0] != inst.vb || m_streamStride[0] != inst.stride) {
        BindStreamSource(0, inst.vb, inst.stride);
    }
    if (m_indexBuffer != shared.ib || m_baseVertex != 0)
        BindIndices(shared.ib, 0);
    if (m_vertexShader != m_shaders[inst.decl])
        BindVertexShader(m_shaders[inst.decl]);
    return true;
}

// Walks the groups in order while start follows their indices. From firstIndex 30, lists of 6 and
// 9 and a strip of 5 become two calls: 5 triangles at 30, then 3 at 45.
bool YRendDX::DrawBatchRanges(const YMeshBatch& batch)
{
    // Mesh primitive types: points, line loop (drawn open), triangle list,
    // strip and fan.
    static constexpr D3DPRIMITIVETYPE kTypes[5] = {D3DPT_POINTLIST, D3DPT_LINESTRIP, D3DPT_TRIANGLELIST,
                                                   D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN};
    constexpr uint16_t kTriangles = 2;
    const YPrimGroup* groups = batch.primitives;
    // Nothing to draw counts as success; false is kept for a refused draw.
    if (!groups || !m_device)
        return true;
    const UINT minIndex = batch.geometry.firstVertex;
    const UINT vertices = batch.geometry.vertexCount;
    UINT start = batch.firstIndex;
    const int count = batch.geometry.groupCount;
    for (int g = 0; g < count;) {
        const uint16_t type = groups[g].type;
        UINT n = groups[g].indexCount;
        ++g;
        // Lists can be joined because each triangle has its own three indices; joined strips or
        // fans would gain triangles across the seam.
        if (type == kTriangles)
            while (g < count && groups[g].type == kTriangles)
                n += groups[g++].indexCount;
        // A group that is not drawn still owns its indices, so start must pass them or later
        // groups would read the wrong ones.
        if (type > 4 || n == 0) {
            start += n;
            continue;
        }
        UINT prims = 0;
        switch (type) {
        case 0:
            prims = n;
            break;
        case 1:
            // The count is unsigned: without the test, an n of 0 would wrap to a huge number. The
            // strip and fan case below guards n - 2 the same way.
            prims = n >= 2 ? n - 1 : 0;
            break;
        case kTriangles:
            prims = n / 3;
            break;
        default:
            prims = n >= 3 ? n - 2 : 0;
            break;
        }
        if (prims > 0 && Failed(m_device->DrawIndexedPrimitive(kTypes[type], minIndex, vertices, start, prims)))
            return false;
        start += n;
    }
    return true;
}
