/*
 * Holds the renderer state that the back ends share and collects the vertices they draw.
 * OpenPrimitive records the room a back end offers, EmitVertex fills it, CloseLineLoop completes a
 * loop before drawing and ResetPrimitive withdraws the room afterwards. The setters here only
 * record values, and rejected input is counted through Refuse.
 */
#include "render/YRend.h"

#include <cassert>
#include <cstring>

#include "core/YEventQueue.h"
#include "core/YLog.h"
#include "platform/PlatRand.h"
#include "platform/PlatTime.h"
#include "render/YRendHost.h"

YRend::YRend(YRendHost* host) : m_host(host)
{
    assert(host);
    InitPtrArray(m_adapters);
    InitPtrArray(m_modes);
    std::memset(m_stack, 0, sizeof(m_stack));
}

YRend::~YRend()
{
    // Virtual, but called from this destructor it runs the base version, as the derived part is
    // already gone.
    FreeCaptureBuffers();
    m_sampleBuffers.clear();
    m_sortScratch.clear();
    PtrArrayFree(m_modes);
    PtrArrayFree(m_adapters);
    // The pools free their pages as members; the YRendNull part that remains
    // for the rest of the destruction answers slots 0-16 as the null renderer.
}

void YRend::Init()
{
    m_started = 0;
    m_selectedMode = 0;
    m_initialised = 0;
}

void YRend::Shutdown() { m_initialised = 0; }

double YRend::GetTime() { return static_cast<double>(plat::TimeMs()) * 0.001; }

void YRend::PostAppEvent(uint32_t id)
{
    if (id == 0 || !m_host)
        return;
    if (YEventQueue* events = m_host->Events())
        events->Post(id, 0, 0);
}

int YRend::LockVertexArray(int, int, int, int, int, void** outData, int* outStride)
{
    if (outData)
        *outData = nullptr;
    if (outStride)
        *outStride = 0;
    return 0;
}

void YRend::SetRenderState(int id, int value)
{
    if (id >= 0 && id < kRenderStateCount)
        m_states[id] = value;
}

void YRend::SetMaterialColor(const float rgba[4])
{
    for (int i = 0; i < 4; ++i)
        m_materialColor[i] = rgba[i];
}

// ---- Immediate mode ----------------------------------------------------------

int YRend::IndexCountFor(int type, int count)
{
    if (count < 0)
        return 0;
    // A loop needs one index more to return to its start, so 5 vertices take 6. Each quad becomes
    // two triangles, so 8 vertices take 12.
    switch (type) {
    case kPrimLineLoop:
        return count + 1;
    case kPrimQuads:
        return count * 3 / 2;
    default:
        return count;
    }
}

void YRend::OpenPrimitive(int type, int count, YRendVertex* vertices, uint16_t* indices)
{
    m_primType = type;
    m_vertices = vertices;
    m_vertexCount = 0;
    // Without a buffer the room is 0, so EmitVertex refuses each vertex and does not write through
    // a null pointer.
    m_vertexMax = vertices && count > 0 ? count : 0;
    m_indices = indices;
    m_indexCount = 0;
    m_indexMax = indices ? IndexCountFor(type, m_vertexMax) : 0;
}

void YRend::CloseLineLoop()
{
    // Three vertices end as the indices 0, 1, 2, 0. The extra place comes from IndexCountFor, and
    // an empty loop gets nothing.
    if (m_primType == kPrimLineLoop && m_indices && m_vertexCount > 0 && m_indexCount < m_indexMax)
        m_indices[m_indexCount++] = 0;
}

void YRend::ResetPrimitive()
{
    m_vertexCount = 0;
    m_indexCount = 0;
    // With no room left, a vertex emitted after the draw is refused and cannot land in the old
    // buffer, whose pointer is kept.
    m_vertexMax = 0;
    m_indexMax = 0;
}

void YRend::EmitVertex(float x, float y, float z)
{
    // Vertices 3, 7, 11 and so on complete a quad and need three indices. The room for all of them
    // is checked before anything is written, so a refused vertex leaves no partial triangle.
    const bool closesQuad = m_primType == kPrimQuads && (m_vertexCount & 3) == 3;
    const int indicesNeeded = m_indices ? (closesQuad ? 3 : 1) : 0;
    if (!m_vertices || m_vertexCount >= m_vertexMax || m_indexCount + indicesNeeded > m_indexMax) {
        Refuse("immediate-mode vertex beyond the announced count");
        return;
    }
    if (m_indices) {
        // In the second quad, vertices 4 to 6 gave the indices 4, 5, 6; vertex 7 adds 4 and 6
        // here, then itself below.
        if (closesQuad) {
            // The fourth vertex of a quad closes its second triangle 0-2-3.
            m_indices[m_indexCount++] = static_cast<uint16_t>(m_vertexCount - 3);
            m_indices[m_indexCount++] = static_cast<uint16_t>(m_vertexCount - 1);
        }
        m_indices[m_indexCount++] = static_cast<uint16_t>(m_vertexCount);
    }
    YRendVertex& v = m_vertices[m_vertexCount++];
    v.x = x;
    v.y = y;
    v.z = z;
    v.color = m_color;
    v.u = m_u;
    v.v = m_v;
}

// ---- Small shared helpers ------------------------------------------------------

void YRend::Refuse(const char* what)
{
    ++m_refused;
    // True only for powers of two, so refusals 1, 2, 4 and 8 are logged and 3 is not (3 & 2 is 2).
    // This keeps a refusal repeated for many vertices from flooding the log.
    if ((m_refused & (m_refused - 1)) == 0)
        YLog("render", "refused %s (%d so far)", what, m_refused);
}

int YRend::NextRandom() { return plat::RandStep(m_host->RandomSeed()); }
