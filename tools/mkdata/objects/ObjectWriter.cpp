/*
 * Turns a mesh held as plain arrays, and objects made of visuals and nodes, into the bytes of a
 * mesh record and of an object file. BuildMeshRecord packs groups into an index stream, writes
 * header and arrays, and appends the collision faces with a tree over them. Its result is meant as
 * the class data of a visual, which ObjectFileWriter::Build wraps in chunks ahead of the node
 * records. Sizes and offsets are either computed before the data is written or patched afterwards,
 * so the order of writes is the format itself.
 */
#include "tools/mkdata/objects/ObjectWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "scene/YByteIO.h"
#include "scene/mesh/YMeshFormat.h"
#include "tools/mkdata/banks/DemoFiles.h"

namespace {

// One collision triangle. Its vertices are numbered over the whole mesh, with the group's base
// already added, unlike the indices in the stream.
struct Face {
    uint16_t v[3];
    float normal[3];
    uint8_t flags;
};

// The triangles of a primitive, counter-clockwise as given.
void Triangles(const MeshSource::Primitive& p, uint16_t base, std::vector<std::array<uint16_t, 3>>& out)
{
    const auto& ix = p.indices;
    const size_t n = ix.size();
    // Adding the base here lets the collision code look up positions without knowing which group a
    // triangle came from.
    auto add = [&](size_t a, size_t b, size_t c) {
        out.push_back({static_cast<uint16_t>(ix[a] + base), static_cast<uint16_t>(ix[b] + base),
                       static_cast<uint16_t>(ix[c] + base)});
    };
    // The tests add to i rather than subtract from n, so that fewer than three indices give no
    // triangle instead of an unsigned wrap. Left-over indices of a list are dropped, and an
    // unknown type yields no faces.
    if (p.type == meshfile::kTriangleList) {
        for (size_t i = 0; i + 2 < n; i += 3)
            add(i, i + 1, i + 2);
    } else if (p.type == meshfile::kTriangleStrip) {
        // A strip's winding alternates, so odd triangles swap their first two corners to keep one
        // front side: indices 0, 1, 2, 3 give (0, 1, 2) and (2, 1, 3).
        for (size_t i = 0; i + 2 < n; ++i) {
            if (i % 2 == 0)
                add(i, i + 1, i + 2);
            else
                add(i + 1, i, i + 2);
        }
    } else if (p.type == meshfile::kTriangleFan) {
        // Every fan triangle shares the first index: five indices give (0, 1, 2), (0, 2, 3) and
        // (0, 3, 4).
        for (size_t i = 1; i + 1 < n; ++i)
            add(0, i, i + 1);
    }
}

// Writes a binary box tree depth first, one face a leaf, so n faces take 2n - 1 records. It
// reorders only the list of face ids; the faces stay put, because leaves name them by position.
struct TreeBuilder {
    const std::vector<float>& pos;
    const std::vector<Face>& faces;
    YByteWriter& w;
    int maxDepth = 0;

    // The box encloses whole triangles, not just their centroids, so the boxes of two siblings may
    // overlap. The range must not be empty, or the start values remain, with minimum above
    // maximum.
    void Bounds(const std::vector<uint32_t>& ids, size_t lo, size_t hi, float mn[3], float mx[3]) const
    {
        for (int a = 0; a < 3; ++a) {
            mn[a] = 1e30f;
            mx[a] = -1e30f;
        }
        for (size_t i = lo; i < hi; ++i)
            for (uint16_t v : faces[ids[i]].v)
                for (int a = 0; a < 3; ++a) {
                    mn[a] = std::min(mn[a], pos[3 * size_t(v) + a]);
                    mx[a] = std::max(mx[a], pos[3 * size_t(v) + a]);
                }
    }
    float Centroid(uint32_t f, int a) const
    {
        float s = 0;
        for (uint16_t v : faces[f].v)
            s += pos[3 * size_t(v) + a];
        return s / 3.0f;
    }
    // Writes the subtree of ids[lo, hi) and answers its byte size.
    uint32_t Build(std::vector<uint32_t>& ids, size_t lo, size_t hi, int depth)
    {
        maxDepth = std::max(maxDepth, depth);
        float mn[3], mx[3];
        Bounds(ids, lo, hi, mn, mx);
        meshfile::TreeRecord rec;
        for (int a = 0; a < 3; ++a) {
            rec.centre[a] = (mn[a] + mx[a]) * 0.5f;
            rec.half[a] = (mx[a] - mn[a]) * 0.5f;
        }
        const size_t at = w.Pos();
        // A leaf sets the top bit of its link and keeps the face index below it: face 5 becomes
        // 0x80000005. An inner link is a byte size with that bit clear.
        if (hi - lo == 1) {
            rec.link = static_cast<int32_t>(0x80000000u | ids[lo]);
            rec.Write(w);
            return meshfile::kTreeRecordBytes;
        }
        // The size of the first subtree is not known yet, so a zero holds its place until both
        // children are written.
        rec.link = 0;
        rec.Write(w);
        // Splits across the longest side of the box. On a tie the lower axis stays: extents 4, 10,
        // 10 choose axis 1.
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (mx[a] - mn[a] > mx[axis] - mn[axis])
                axis = a;
        // Splitting by count leaves both halves non-empty and the depth logarithmic, even when all
        // centroids coincide. Five faces split into two and three, and reach depth 4.
        const size_t mid = lo + (hi - lo) / 2;
        // Only the partition about mid matters, so neither half needs to be fully sorted.
        std::nth_element(ids.begin() + long(lo), ids.begin() + long(mid), ids.begin() + long(hi),
                         [&](uint32_t x, uint32_t y) { return Centroid(x, axis) < Centroid(y, axis); });
        const uint32_t first = Build(ids, lo, mid, depth + 1);
        const uint32_t second = Build(ids, mid, hi, depth + 1);
        // The first child directly follows its parent, and the link tells how many bytes to skip
        // to reach the second. With two leaves it equals one record's size.
        w.PatchU32(at, first);
        return meshfile::kTreeRecordBytes + first + second;
    }
};

}  // namespace

YMaterialDesc MakeMaterial(const char* texture, int32_t kind)
{
    YMaterialDesc d;
    // Clearing the whole structure first gives a fixed value to whatever Init leaves unset. It
    // must come before Init, or it would wipe the defaults.
    std::memset(&d, 0, sizeof d);
    d.Init();
    // A name too long for the field is cut, and still ends in a zero.
    std::snprintf(d.textureName, sizeof d.textureName, "%s", texture);
    d.kind = kind;
    return d;
}

std::vector<uint8_t> BuildMeshRecord(const MeshSource& m)
{
    using namespace meshfile;
    const uint32_t vertexCount = static_cast<uint32_t>(m.positions.size() / 3);
    std::vector<uint8_t> out;
    YByteWriter w(out);

    // The index stream: every group's primitives in order.
    std::vector<uint16_t> stream;
    std::vector<GroupRecord> groups;
    for (const MeshSource::Group& g : m.groups) {
        GroupRecord r;
        // The offset counts 16-bit words from the start of the shared stream, so it must be taken
        // before this group's primitives are appended.
        r.wordOffset = static_cast<uint16_t>(stream.size());
        r.primCount = static_cast<uint16_t>(g.prims.size());
        r.baseVertex = g.baseVertex;
        // A count of zero stands for the rest of the mesh: with 24 vertices and base 8 the group
        // gets 16.
        r.vertexCount = g.vertexCount ? g.vertexCount : static_cast<uint16_t>(vertexCount - g.baseVertex);
        r.material = g.material;
        for (const MeshSource::Primitive& p : g.prims) {
            // Each primitive is its type, its index count and its indices, so a single listed
            // triangle takes five words. The indices stay relative to the base vertex.
            stream.push_back(p.type);
            stream.push_back(static_cast<uint16_t>(p.indices.size()));
            stream.insert(stream.end(), p.indices.begin(), p.indices.end());
        }
        groups.push_back(r);
    }

    Header h;
    h.groupCount = static_cast<uint32_t>(groups.size());
    h.indexCount = static_cast<uint32_t>(stream.size());
    h.vertexCount = vertexCount;
    h.materialCount = m.materialCount;
    h.setCount = m.setCount;
    h.flags = m.extraFlags;
    // A flag is set exactly when its array has data, since the arrays are later written back to
    // back without a length of their own.
    if (!m.normals.empty())
        h.flags |= kNormals;
    if (!m.colors.empty())
        h.flags |= kColors;
    if (!m.uv.empty())
        h.flags |= kUV;
    if (!m.uv2.empty())
        h.flags |= kUV2;
    if (m.collision)
        h.flags |= kCollision;
    Extension ext;
    if (!m.partNames.empty()) {
        h.flags |= kExtension;
        ext.partCount = static_cast<uint32_t>(m.partNames.size());
    }
    // The part-name table: offsets from its start, then the names.
    std::vector<uint8_t> table;
    // Built ahead of the header because the extension holds its size, though its bytes go at the
    // record's end. Names "a" and "bc" get offsets 8 and 10 after two reserved words, and the
    // table is 13 bytes with the terminators.
    if (!m.partNames.empty()) {
        YByteWriter t(table);
        t.Zeros(4 * m.partNames.size());
        for (size_t i = 0; i < m.partNames.size(); ++i) {
            t.PatchU32(4 * i, static_cast<uint32_t>(table.size()));
            t.Bytes(m.partNames[i].c_str(), m.partNames[i].size() + 1);
        }
        ext.partBytes = static_cast<uint32_t>(table.size());
    }
    h.Write(w);
    if (h.flags & kExtension)
        ext.Write(w);
    for (const GroupRecord& g : groups)
        g.Write(w);
    for (uint16_t v : stream)
        w.U16(v);
    // The first vertex seeds both corners, so the zeros survive only in a mesh without vertices.
    float mn[3] = {0, 0, 0}, mx[3] = {0, 0, 0};
    for (uint32_t v = 0; v < vertexCount; ++v)
        for (int a = 0; a < 3; ++a) {
            const float p = m.positions[3 * v + a];
            mn[a] = v ? std::min(mn[a], p) : p;
            mx[a] = v ? std::max(mx[a], p) : p;
        }
    for (float f : m.positions)
        w.F32(f);
    for (float f : mn)
        w.F32(f);
    for (float f : mx)
        w.F32(f);
    for (float f : m.normals)
        w.F32(f);
    w.Bytes(m.colors.data(), m.colors.size());
    for (float f : m.uv)
        w.F32(f);
    for (float f : m.uv2)
        w.F32(f);
    for (const YMaterialDesc& d : m.materials)
        WriteMaterial(w, d);

    if (m.collision) {
        std::vector<Face> faces;
        for (const MeshSource::Group& g : m.groups) {
            std::vector<std::array<uint16_t, 3>> tris;
            for (const MeshSource::Primitive& p : g.prims)
                Triangles(p, g.baseVertex, tris);
            for (const auto& t : tris) {
                Face f;
                std::copy(t.begin(), t.end(), f.v);
                // Each index plus its base must be below the vertex count; it is used here
                // unchecked.
                const float* a = &m.positions[3 * size_t(t[0])];
                const float* b = &m.positions[3 * size_t(t[1])];
                const float* c = &m.positions[3 * size_t(t[2])];
                const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
                // The cross product points to the side from which the corners run
                // counter-clockwise: (0,0,0), (1,0,0), (0,1,0) give (0, 0, 1).
                float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                              e1[0] * e2[1] - e1[1] * e2[0]};
                const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                if (l == 0.0f)
                    continue;  // degenerate: no face
                for (float& x : n)
                    x /= l;
                std::copy(n, n + 3, f.normal);
                f.flags = g.terrain;
                faces.push_back(f);
            }
        }
        // The tree goes to a buffer of its own because its size stands before the face arrays and
        // its bytes after them. With no faces it stays empty and the size is zero.
        std::vector<uint8_t> tree;
        if (!faces.empty()) {
            YByteWriter tw(tree);
            std::vector<uint32_t> ids(faces.size());
            for (uint32_t i = 0; i < ids.size(); ++i)
                ids[i] = i;
            TreeBuilder b{m.positions, faces, tw};
            b.Build(ids, 0, ids.size(), 1);
        }
        w.U32(static_cast<uint32_t>(tree.size()));
        w.U32(static_cast<uint32_t>(faces.size()));
        // The two sizes above fill the first 8 bytes of the collision header; the rest is zero.
        w.Zeros(kCollisionHeaderBytes - 8);
        // Flags, normals and corners are three separate arrays in the same face order, which is
        // also the order the leaves' indices refer to.
        for (const Face& f : faces)
            w.U8(f.flags);
        for (const Face& f : faces)
            for (float x : f.normal)
                w.F32(x);
        for (const Face& f : faces)
            for (uint16_t v : f.v)
                w.U16(v);
        w.Bytes(tree.data(), tree.size());
    }
    if (!m.partNames.empty()) {
        // Every group gets a part byte; those beyond the end of groupParts get part 0.
        for (size_t g = 0; g < groups.size(); ++g)
            w.U8(g < m.groupParts.size() ? m.groupParts[g] : 0);
        w.Bytes(table.data(), table.size());
    }
    return out;
}

uint32_t ObjectFileWriter::AddVisual(ObjectVisual v)
{
    // Visuals are only ever appended, so the returned index stays valid for a node's visual field.
    m_visuals.push_back(std::move(v));
    return static_cast<uint32_t>(m_visuals.size() - 1);
}

int32_t ObjectFileWriter::AddNode(ObjectNode n)
{
    m_nodes.push_back(std::move(n));
    return static_cast<int32_t>(m_nodes.size() - 1);
}

std::vector<uint8_t> ObjectFileWriter::Build() const
{
    using namespace objfile;
    std::vector<uint8_t> out;
    YByteWriter w(out);
    ContainerHeader ch;
    ch.entryTable = kContainerBytes;
    ch.entryCount = 1;
    ch.Write(w);
    Entry e;
    e.objectOffset = static_cast<uint32_t>(kContainerBytes + kEntryBytes);
    e.Write(w);
    // Offsets inside the object count from its own header, not from the start of the file; only
    // the container's entry uses a file offset.
    const size_t base = out.size();
    const size_t headerAt = out.size();
    ObjectHeader oh;
    // Written once with defaults to reserve its bytes, then overwritten at the end when the
    // offsets and counts are known.
    oh.Write(w);
    oh.firstVisual = static_cast<uint32_t>(out.size() - base);
    oh.visualCount = static_cast<uint32_t>(m_visuals.size());
    for (const ObjectVisual& v : m_visuals) {
        // Optional chunks come before the class chunk of the visual they belong to. The visual
        // count therefore counts visuals, not chunks, and every chunk size includes the chunk's
        // own header.
        if (v.hasAnimation) {
            ChunkHeader c{kChunkAnimation, static_cast<uint32_t>(kChunkHeaderBytes + kAnimationBytes)};
            c.Write(w);
            const YEffectWave& a = v.animation;
            w.I32(a.kind);
            w.F32(a.gain);
            w.F32(a.frequency);
            w.F32(a.phase);
            w.F32(a.offset[0]);
            w.F32(a.offset[1]);
            for (float f : a.scale)
                w.F32(f);
            for (const auto& o : a.overtones) {
                w.F32(o.factor);
                w.F32(o.phase);
            }
        }
        if (v.hasCaster) {
            const uint32_t n = static_cast<uint32_t>(v.casterRects.size() / 4);
            ChunkHeader c{kChunkCaster, static_cast<uint32_t>(kChunkHeaderBytes + kCasterHeaderBytes + 16 * n)};
            c.Write(w);
            uint8_t header[48];
            std::memcpy(header, v.casterHeader, sizeof header);
            // The last four header bytes are replaced by the rectangle count, low byte first, so
            // it agrees with the list: 300 becomes 2C 01 00 00.
            for (int i = 0; i < 4; ++i)
                header[44 + i] = static_cast<uint8_t>(n >> (8 * i));
            w.Bytes(header, sizeof header);
            for (float f : v.casterRects)
                w.F32(f);
        }
        if (v.hasParams) {
            ChunkHeader c{kChunkParams, static_cast<uint32_t>(kChunkHeaderBytes + kParamsBytes)};
            c.Write(w);
            const YBodyParams& p = v.params;
            for (float f : {p.mass, p.w1, p.w2, p.w3, p.w4, p.w5, p.w6, p.w7})
                w.F32(f);
            w.U32(p.flags);
            w.F32(p.w9);
            w.F32(p.w10);
            w.U32(p.w11);
        }
        ChunkHeader c{v.classId, static_cast<uint32_t>(kChunkHeaderBytes + v.classData.size())};
        c.Write(w);
        w.Bytes(v.classData.data(), v.classData.size());
    }
    oh.hierarchyOffset = static_cast<uint32_t>(out.size() - base);
    oh.nodeCount = static_cast<uint32_t>(m_nodes.size());
    for (const ObjectNode& n : m_nodes) {
        NodeRecord r;
        // The switch bits come from the two booleans alone, so a stray bit in the node's flags
        // can't announce an item list that isn't written.
        r.flags = n.flags & ~(kDistanceSwitch | kRangeSwitch);
        if (n.distanceSwitch)
            r.flags |= kDistanceSwitch;
        if (n.rangeSwitch)
            r.flags |= kRangeSwitch;
        r.visual = n.visual;
        r.parent = n.parent;
        std::copy(n.matrix, n.matrix + 12, r.matrix);
        r.radius = n.radius;
        // The length must fit one byte, so longer names are cut to 255 bytes; the terminator is
        // not counted.
        r.nameLength = static_cast<uint8_t>(std::min<size_t>(n.name.size(), 255));
        std::memcpy(r.name, n.name.c_str(), r.nameLength);
        r.WriteFixed(w);
        if (r.flags & (kDistanceSwitch | kRangeSwitch)) {
            w.U32(static_cast<uint32_t>(n.items.size()));
            for (const SwitchItem& item : n.items) {
                // If both switches are set, both bits are stored but the items take the range
                // form.
                if (n.rangeSwitch)
                    WriteRangeItem(w, item);
                else
                    WriteDistanceItem(w, item);
            }
        }
        if (r.flags & kUnusedTail)
            w.U32(0);
    }
    oh.hierarchyBytes = static_cast<uint32_t>(out.size() - base) - oh.hierarchyOffset;
    // The completed header is serialised apart and copied over the reserved one, which works
    // because both have the same size.
    std::vector<uint8_t> hb;
    YByteWriter hw(hb);
    oh.Write(hw);
    std::copy(hb.begin(), hb.end(), out.begin() + long(headerAt));
    return out;
}

bool ObjectFileWriter::Write(const std::string& path) const { return WriteFileBytes(path, Build()); }
