/*
 * Turns corner coordinates into complete meshes on the heap. BoxMesh and FloorMesh create an empty
 * mesh, append quads through AddQuad and pass it to Finish, which sets the counts and has
 * BuildTree serialise a tree of bounding boxes over the faces. Finish must come last, since quads
 * added after it would be missing from the counts and the tree.
 */
#pragma once
// Collision shapes built by hand for the physics tests and benchmark: meshes
// of quads with unit face normals (material 4) and a packed face tree.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "scene/mesh/YMeshObject.h"

namespace physshapes {

inline void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    // Lowest byte first on any machine: 0x80000001 is stored as 01 00 00 80.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void PutF(std::vector<uint8_t>& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(out, v);
}

/// A packed tree over the faces: split at the median centroid along the
/// widest axis of the boxes' bounds.
inline std::vector<uint8_t> BuildTree(const YMeshObject& m, std::vector<uint32_t> faces)
{
    // The bounds start inverted so that the first corner sets both ends. The list needs at least
    // one face, because the recursion ends only at exactly one.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (uint32_t f : faces)
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) {
                const float v = m.positions[3 * m.faceVertices[3 * f + i] + k];
                lo[k] = std::min(lo[k], v);
                hi[k] = std::max(hi[k], v);
            }
    std::vector<uint8_t> out;
    // A node takes 28 bytes: the link, then the box's centre and its half extents, three floats
    // each.
    auto header = [&](int32_t link) {
        Put32(out, static_cast<uint32_t>(link));
        for (int k = 0; k < 3; ++k)
            PutF(out, 0.5f * (lo[k] + hi[k]));
        for (int k = 0; k < 3; ++k)
            PutF(out, 0.5f * (hi[k] - lo[k]));
    };
    // The top bit marks a leaf and the rest is the face index, so face 5 gives 0x80000005. An
    // inner node's link is a plain byte count.
    if (faces.size() == 1) {
        header(static_cast<int32_t>(faces[0] | 0x80000000u));
        return out;
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (hi[k] - lo[k] > hi[axis] - lo[axis])
            axis = k;
    auto centroid = [&](uint32_t f) {
        // The sum is left undivided, since a third of it would sort the same way.
        float s = 0;
        for (int i = 0; i < 3; ++i)
            s += m.positions[3 * m.faceVertices[3 * f + i] + axis];
        return s;
    };
    std::sort(faces.begin(), faces.end(), [&](uint32_t a, uint32_t b) { return centroid(a) < centroid(b); });
    const size_t half = faces.size() / 2;
    const std::vector<uint8_t> first = BuildTree(m, {faces.begin(), faces.begin() + half});
    const std::vector<uint8_t> second = BuildTree(m, {faces.begin() + half, faces.end()});
    // The link is the byte length of the first child, so the children are built before the header.
    // The first child follows the header directly and the second starts link bytes later; two
    // faces take 28 + 28 + 28 = 84 bytes.
    header(static_cast<int32_t>(first.size()));
    out.insert(out.end(), first.begin(), first.end());
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

inline void AddQuad(YMeshObject& m, const float (&v)[4][3], const float n[3])
{
    // Read before the corners are appended, so it is the index of this quad's first corner. Quads
    // share no vertices, and the 16-bit indices limit a mesh to 65536 of them.
    const uint16_t base = static_cast<uint16_t>(m.positions.size() / 3);
    for (const auto& p : v)
        m.positions.insert(m.positions.end(), p, p + 3);
    for (uint16_t t : {0, 1, 2, 0, 2, 3})
        m.faceVertices.push_back(static_cast<uint16_t>(base + t));
    for (int i = 0; i < 2; ++i) {
        m.faceNormals.insert(m.faceNormals.end(), n, n + 3);
        m.faceFlags.push_back(4);  // material 4
    }
}

inline YMeshObject* Finish(YMeshObject* m)
{
    m->flags = 0x0100;
    m->vertexCount = static_cast<uint32_t>(m->positions.size() / 3);
    m->faceCount = static_cast<uint32_t>(m->faceFlags.size());
    std::vector<uint32_t> all(m->faceCount);
    std::iota(all.begin(), all.end(), 0u);
    m->faceTree = BuildTree(*m, all);
    m->treeBytes = static_cast<uint32_t>(m->faceTree.size());
    return m;
}

/// A closed box [lo, hi], two outward faces per side, counter-clockwise
/// seen from outside.
inline YMeshObject* BoxMesh(const float lo[3], const float hi[3])
{
    auto* m = new YMeshObject(nullptr);
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            float n[3] = {0, 0, 0};
            n[axis] = float(sign);
            const int uu[4] = {0, 1, 1, 0}, ww[4] = {0, 0, 1, 1};
            float q[4][3];
            for (int i = 0; i < 4; ++i) {
                q[i][axis] = sign > 0 ? hi[axis] : lo[axis];
                q[i][u] = uu[i] ? hi[u] : lo[u];
                // Flipping w on the low side reverses the corner order there, which keeps both
                // sides counter-clockwise from outside.
                q[i][w] = (sign > 0 ? ww[i] : 1 - ww[i]) ? hi[w] : lo[w];
            }
            AddQuad(*m, q, n);
        }
    }
    return Finish(m);
}

/// A cube of side 2h centred on the origin.
inline YMeshObject* Cube(float h)
{
    const float lo[3] = {-h, -h, -h}, hi[3] = {h, h, h};
    return BoxMesh(lo, hi);
}

inline YMeshObject* FloorMesh(float half)
{
    auto* m = new YMeshObject(nullptr);
    const float q[4][3] = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    const float up[3] = {0, 0, 1};
    AddQuad(*m, q, up);
    return Finish(m);
}

}  // namespace physshapes
