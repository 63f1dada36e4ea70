// YMeshObject: receiving shadows. The collision triangles inside a shadow's
// volume are clipped to it and appended to the shadow buffers, with the
// image's texture coordinates and an alpha that falls with depth.

#include "scene/mesh/YMeshObject.h"

#include <cstring>

#include "scene/YFaceList.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneLinks.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "scene/YShadowBuffers.h"

namespace {

// Appends the parts of a mesh's collision faces that lie in a shadow volume to buffers shared
// between calls. QueryVolume gathers candidate faces with a box search, projects their corners,
// drops faces outside or turned along the shadow direction, then clips the rest and writes them as
// triangles. The polygon being clipped and its scratch copy sit in the free end of the same
// buffers, so a face is undone by resetting the vertex count. Per-vertex results are kept for one
// call, marked by bits that must be cleared before returning.
constexpr uint8_t kFaceNoShadow = 0x20;

/// Value of a buffer vertex for clip side k (0..5: s <= 1, s >= 0, t <= 1,
/// t >= 0, depth <= 1, depth >= 0); inside at 0 or below.
float SideValue(const YVolumeQuery& q, const float* p, int k)
{
    const float* r = q.rows[k >> 1];
    const float v = r[0] * p[0] + r[1] * p[1] + r[2] * p[2] + r[3];
    return (k & 1) ? -v : v - 1.0f;
}

// The sizes are three, two and four floats. The two indices must differ, since memcpy does not
// allow overlapping ranges.
void CopyVertex(YShadowBuffers& b, int32_t to, int32_t from)
{
    std::memcpy(&b.positions[size_t(to) * 3], &b.positions[size_t(from) * 3], 12);
    std::memcpy(&b.uvs[size_t(to) * 2], &b.uvs[size_t(from) * 2], 8);
    std::memcpy(&b.colors[size_t(to) * 4], &b.colors[size_t(from) * 4], 16);
}

// Moves from a towards c by u, and the target slot must be neither of them. Texture coordinates
// and alpha vary linearly across the face, so they stay right at the cut.
void LerpVertex(YShadowBuffers& b, int32_t to, int32_t a, int32_t c, float u)
{
    for (int k = 0; k < 3; ++k)
        b.positions[size_t(to) * 3 + k] =
            b.positions[size_t(a) * 3 + k] + (b.positions[size_t(c) * 3 + k] - b.positions[size_t(a) * 3 + k]) * u;
    for (int k = 0; k < 2; ++k)
        b.uvs[size_t(to) * 2 + k] =
            b.uvs[size_t(a) * 2 + k] + (b.uvs[size_t(c) * 2 + k] - b.uvs[size_t(a) * 2 + k]) * u;
    for (int k = 0; k < 4; ++k)
        b.colors[size_t(to) * 4 + k] =
            b.colors[size_t(a) * 4 + k] + (b.colors[size_t(c) * 4 + k] - b.colors[size_t(a) * 4 + k]) * u;
}

}  // namespace

// Returns false when the buffers are full, and true otherwise, even if nothing was added. The
// argument must point to the eight world-space corners of the volume.
bool YMeshObject::QueryVolume(const YVolumeQuery& q, void* argument, YSceneNode* node)
{
    YShadowBuffers* b = q.buffers;
    // 1.
    if (!b || !node || !argument || !IsCollisionGeometry() || faceCount == 0)
        return true;
    if (!BoxInUnitVolume(q.rows, *node))
        return true;
    YFaceList* list = node->Links().faceList;
    if (!list)
        return true;

    // 2. The search box in object space.
    const auto* corners = static_cast<const float(*)[3]>(argument);
    // The reversed start values make the first corner set both ends. The box encloses the
    // transformed corners, so it can be larger than the volume and the faces found still need the
    // exact tests below.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int c = 0; c < 8; ++c) {
        float o[3];
        node->invWorld.TransformPoint(corners[c], o);
        for (int k = 0; k < 3; ++k) {
            lo[k] = o[k] < lo[k] ? o[k] : lo[k];
            hi[k] = o[k] > hi[k] ? o[k] : hi[k];
        }
    }
    // 3. The bit set and the scratch hold every vertex.
    const size_t words = (size_t(vertexCount) + 31) / 32;
    if (b->vertexBits.size() < words)
        b->vertexBits.resize(words, 0);
    // The three arrays grow together, so testing one is enough. They never shrink, and a smaller
    // mesh reuses them.
    if (b->projected.size() < size_t(vertexCount) * 3) {
        b->projected.resize(size_t(vertexCount) * 3);
        b->worldPositions.resize(size_t(vertexCount) * 3);
        b->outcodes.resize(vertexCount);
    }
    // 4.
    CollectFaces(lo, hi, false, *list);
    bool result = true;
    const int32_t limit = b->limit < YShadowBuffers::kMaxVertices ? b->limit : YShadowBuffers::kMaxVertices;

    float rot[9];
    std::memcpy(rot, node->world.m, sizeof rot);

    // 5.
    while (list->count > 0) {
        // The count drops before the tests, so the skips below still make progress.
        const uint32_t f = list->faces[--list->count];
        if (f >= faceCount || size_t(f) * 3 + 2 >= faceVertices.size() || f >= faceFlags.size())
            continue;
        if (faceFlags[f] & kFaceNoShadow)
            continue;
        // Room for the face's worst case before anything is written.
        if (b->vertexCount + YShadowBuffers::kFaceWorstCase > limit) {
            result = false;
            break;
        }
        // 6. Each corner projected once per call.
        uint32_t v[3];
        bool bad = false;
        for (int j = 0; j < 3; ++j) {
            v[j] = faceVertices[size_t(f) * 3 + j];
            if (v[j] >= vertexCount || size_t(v[j]) * 3 + 2 >= positions.size()) {
                bad = true;
                break;
            }
            // Vertex 37 is bit 5 of word 1. A set bit means that its projection is already there
            // from an earlier face.
            uint32_t& word = b->vertexBits[v[j] >> 5];
            const uint32_t bit = 1u << (v[j] & 31);
            if (word & bit)
                continue;
            word |= bit;
            b->touched.push_back(v[j]);
            float* w = &b->worldPositions[size_t(v[j]) * 3];
            node->world.TransformPoint(&positions[size_t(v[j]) * 3], w);
            float* st = &b->projected[size_t(v[j]) * 3];
            uint8_t code = 0;
            for (int r = 0; r < 3; ++r) {
                const float* row = q.rows[r];
                st[r] = row[0] * w[0] + row[1] * w[1] + row[2] * w[2] + row[3];
                // Bits 0 to 2 mean below 0 and bits 3 to 5 mean at or above 1. For s = -0.2, t =
                // 0.5 and depth 1.3 the code is 0x21.
                if (st[r] < 0.0f)
                    code |= static_cast<uint8_t>(1u << r);
                else if (st[r] >= 1.0f)
                    code |= static_cast<uint8_t>(8u << r);
            }
            b->outcodes[v[j]] = code;
        }
        if (bad)
            continue;
        // 7.
        if (b->outcodes[v[0]] & b->outcodes[v[1]] & b->outcodes[v[2]])
            continue;
        // 8.
        const int32_t first = b->vertexCount;
        for (int j = 0; j < 3; ++j) {
            const int32_t at = first + j;
            const float* w = &b->worldPositions[size_t(v[j]) * 3];
            const float* nv = size_t(v[j]) * 3 + 2 < normals.size() ? &normals[size_t(v[j]) * 3] : nullptr;
            float* p = &b->positions[size_t(at) * 3];
            for (int k = 0; k < 3; ++k) {
                // Turns the normal into world space with the rotation part of the matrix; a
                // missing normal adds no offset.
                const float n = nv ? nv[0] * rot[k] + nv[1] * rot[3 + k] + nv[2] * rot[6 + k] : 0.0f;
                p[k] = w[k] + 0.01f * n;
            }
            // With the push along the normal, this lifts the shadow off the surface it lies on, so
            // the two do not compete at equal depth.
            p[2] += 0.01f;
            const float* st = &b->projected[size_t(v[j]) * 3];
            b->uvs[size_t(at) * 2] = st[0];
            b->uvs[size_t(at) * 2 + 1] = st[1];
            // Depth 0.25 gives alpha 0.75. The projection was taken before the lift, while the
            // clipping below measures the lifted positions.
            b->colors[size_t(at) * 4 + 3] = 1.0f - st[2];
        }
        b->vertexCount = first + 3;
        // 9. Facing along the shadow direction: taken back.
        {
            const float* p0 = &b->positions[size_t(first) * 3];
            const float* p1 = p0 + 3;
            const float* p2 = p0 + 6;
            const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
            const float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
            const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
            if (n[0] * q.direction[0] + n[1] * q.direction[1] + n[2] * q.direction[2] > 0.0f) {
                b->vertexCount = first;
                continue;
            }
        }
        // 10. The six sides.
        int32_t m = 3;
        bool gone = false;
        for (int k = 0; k < 6 && !gone; ++k) {
            // The clipped polygon is built directly behind the current one, so the input stays
            // intact while its edges are walked.
            const int32_t out = first + m;
            int32_t added = 0;
            bool inside = false, cut = false;
            // Starts at the last vertex so that the closing edge is handled too.
            int32_t a = first + m - 1;
            float fa = SideValue(q, &b->positions[size_t(a) * 3], k);
            for (int32_t i = 0; i < m; ++i) {
                const int32_t c = first + i;
                const float fc = SideValue(q, &b->positions[size_t(c) * 3], k);
                if (fa <= 0.0f) {
                    inside = true;
                    CopyVertex(*b, out + added++, a);
                }
                // The strict test skips a vertex exactly on the side; it already counts as inside
                // and would otherwise appear twice.
                if (fa * fc < 0.0f) {
                    cut = true;
                    // With fa = -0.25 and fc = 0.75 the cut lies at 0.25 of the edge.
                    LerpVertex(*b, out + added++, a, c, -fa / (fc - fa));
                }
                a = c;
                fa = fc;
            }
            if (!inside) {
                gone = true;
                break;
            }
            if (cut) {
                // Copies upwards because the ranges can overlap: going from 3 to 4 vertices, slot
                // 3 is the first source and the last target.
                for (int32_t i = 0; i < added; ++i)
                    CopyVertex(*b, first + i, out + i);
                m = added;
            }
        }
        if (gone || m < 3 || m > 9) {
            b->vertexCount = first;
            continue;
        }
        // 11. A fan from the first vertex, written as a triangle list; the
        // polygon (at most 9 vertices after six sides) is kept aside first.
        {
            // The fan reuses vertices whose slots it overwrites. For five vertices it writes 0 1
            // 2, 0 2 3, 0 3 4, nine in all, and the fourth write would destroy vertex 3.
            float pos[9][3], uv[9][2], col[9][4];
            for (int32_t i = 0; i < m; ++i) {
                std::memcpy(pos[i], &b->positions[size_t(first + i) * 3], 12);
                std::memcpy(uv[i], &b->uvs[size_t(first + i) * 2], 8);
                std::memcpy(col[i], &b->colors[size_t(first + i) * 4], 16);
            }
            int32_t at = first;
            const auto put = [&](int32_t i) {
                std::memcpy(&b->positions[size_t(at) * 3], pos[i], 12);
                std::memcpy(&b->uvs[size_t(at) * 2], uv[i], 8);
                std::memcpy(&b->colors[size_t(at) * 4], col[i], 16);
                ++at;
            };
            for (int32_t k = 0; k + 2 < m; ++k) {
                put(0);
                put(k + 1);
                put(k + 2);
            }
            b->vertexCount = first + 3 * (m - 2);
        }
        // 12.
        if (b->vertexCount > limit - YShadowBuffers::kFullMargin) {
            result = false;
            break;
        }
    }
    // An early break leaves faces in the node's list, so it is emptied here.
    list->count = 0;
    // 13. Word by word through the touched list.
    for (uint32_t t : b->touched)
        b->vertexBits[t >> 5] = 0;
    b->touched.clear();
    return result;
}
