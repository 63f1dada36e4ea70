/*
 * Turns a mesh record from a stream into checked arrays for drawing and collision. LoadChunk
 * drives everything: it reads the blocks in stored order against one byte budget and stops at the
 * first failure, leaving a message for Error(). The index stream is checked against the groups
 * before it is split, and the split gives each group its firstIndex and firstPrim, which the
 * second-coordinate step relies on. That step also needs positions, normals and materials in
 * place. Draw groups come last because they lengthen the handle array sized with the materials.
 */
#include "scene/mesh/YMeshObject.h"

#include <cmath>
#include <cstring>

#include "core/YFileStream.h"
#include "core/YVec3.h"
#include "render/YRendTypes.h"
#include "scene/YByteIO.h"
#include "scene/YSceneHost.h"
#include "scene/mesh/YMeshFormat.h"

namespace {

// 67,108,864 bytes, the budget when the caller has no record size. It fits in an int32_t, so a
// count that passes Take under this limit survives the cast to the stream's signed length.
constexpr uint64_t kUnboundedLimit = 64u << 20;

// Reads n bytes of the record into buf, counting them off the bytes left.
bool Take(YFileStream& s, uint64_t& left, std::vector<uint8_t>& buf, uint64_t n)
{
    // Tested before the resize, so a corrupt count is refused without allocating memory for it. A
    // request for zero bytes succeeds, empties buf and leaves the stream alone.
    if (n > left)
        return false;
    buf.resize(static_cast<size_t>(n));
    if (n && !s.Read(buf.data(), static_cast<int32_t>(n)))
        return false;
    left -= n;
    return true;
}

// n floats from bytes; false when one is not finite.
bool ParseFloats(const std::vector<uint8_t>& b, std::vector<float>& out)
{
    YByteReader r(b.data(), b.size());
    out.resize(b.size() / 4);
    for (float& f : out) {
        f = r.F32();
        // A NaN would slip through later comparisons unnoticed, so bad values are stopped here,
        // before bounds or projections are computed from them.
        if (!std::isfinite(f))
            return false;
    }
    return true;
}

}  // namespace

YMeshObject::YMeshObject(YSceneHost* ownerHost) : YObject(ownerHost) {}

YObject* YMeshObject::Clone() const { return new YMeshObject(owner); }

int YMeshObject::Load(YFileStream& s) { return LoadChunk(s, kUnboundedLimit); }

// Answers 0 so that a caller can record the reason and leave in one statement; in the bool readers
// the same 0 converts to false.
int YMeshObject::Fail(const char* what)
{
    m_error = what;
    return 0;
}

const YMaterialDesc& YMeshObject::DefaultMaterial()
{
    // Built once, on the first call, and kept until the program ends, so references to it stay
    // valid. The memset gives fields that Init may leave alone a defined value.
    static const YMaterialDesc desc = [] {
        YMaterialDesc d;
        std::memset(&d, 0, sizeof d);
        d.Init();
        return d;
    }();
    return desc;
}

const YMaterialDesc& YMeshObject::MaterialFor(const Group& g, uint32_t set) const
{
    // Both indices are tested because a group may name a material that does not exist: loading
    // accepts such groups and they draw with the default. With 3 materials per set, material 2 of
    // set 1 is entry 1 * 3 + 2 = 5.
    if (g.material >= materialCount || set >= setCount)
        return DefaultMaterial();
    return materials[static_cast<size_t>(set) * materialCount + g.material];
}

int YMeshObject::PrepareDrawGroups()
{
    // Empty drawGroups makes DrawGroups() hand out the groups themselves, so the copy is made only
    // when some group needs a different index.
    drawGroups.clear();
    bool outside = false;
    for (const Group& g : groups)
        outside = outside || g.material >= materialCount;
    if (!outside)
        return 1;
    // The renderer draws group i with handle (material + set offset); an
    // out-of-range group gets the index just past the descriptions, and a
    // tail as long as the largest offset (a u16) holds the default's handle.
    const uint64_t descs = uint64_t(materialCount) * setCount;
    // The redirected index equals descs and is stored in a 16-bit field, so 65535 is the largest
    // that can be expressed.
    if (descs > 0xFFFFu)
        return Fail("a group outside the materials of a mesh of more than 65535 descriptions");
    const uint64_t largestOffset = std::min<uint64_t>(setCount ? uint64_t(materialCount) * (setCount - 1) : 0, 0xFFFFu);
    // With 3 materials and 2 sets there are 6 descriptions and the largest offset is 3, giving 10
    // handles. A redirected group has index 6 and reaches entry 6 or 9 depending on the set, both
    // inside the tail. Without materials a single handle remains.
    materialHandles.resize(static_cast<size_t>(descs + largestOffset + 1), 0);
    drawGroups = groups;
    for (Group& g : drawGroups) {
        // Only the copy changes. The original group keeps its out-of-range material, which
        // MaterialFor and PrepareSecondUV recognise by comparing it with materialCount.
        if (g.material >= materialCount)
            g.material = static_cast<uint16_t>(descs);
    }
    return 1;
}

const char* YMeshObject::PartName(uint32_t p) const
{
    if (p >= partOffsets.size())
        return nullptr;
    // Points into partTable, so it is valid only until the table is next changed. Loading has
    // already made sure that a terminator follows within the table.
    return reinterpret_cast<const char*>(partTable.data() + partOffsets[p]);
}

int YMeshObject::LoadChunk(YFileStream& s, uint64_t limit)
{
    using namespace meshfile;
    uint64_t left = limit;
    std::vector<uint8_t> buf;
    // The extension that sets these is optional, so values from an earlier load must not survive
    // into a record without one.
    reserved = partCount = partBytes = 0;

    if (!Take(s, left, buf, kHeaderBytes))
        return Fail("short mesh header");
    Header h;
    {
        YByteReader r(buf.data(), buf.size());
        h.Read(r);
    }
    if (h.setCount > kMaxSets)
        return Fail("more than 100 material sets");
    if (h.materialCount && h.setCount == 0)
        return Fail("materials without a material set");
    if (h.vertexCount > kMaxVertices)
        return Fail("more than 65536 vertices");
    if (h.flags & kOldSubtree) {
        if (owner)
            owner->ShowMessage("E_SUBTREE no longer suported", "ERROR");
        return Fail("old subtree format");
    }
    // From here on the members are overwritten as blocks arrive, so a load that fails later leaves
    // a mixture of new and old contents; callers must go by the result.
    groupCount = h.groupCount;
    indexCount = h.indexCount;
    vertexCount = h.vertexCount;
    materialCount = h.materialCount;
    flags = h.flags;
    setCount = h.setCount;

    if (flags & kExtension) {
        if (!Take(s, left, buf, kExtensionBytes))
            return Fail("short header extension");
        YByteReader r(buf.data(), buf.size());
        Extension e;
        e.Read(r);
        reserved = e.reserved;
        partCount = e.partCount;
        partBytes = e.partBytes;
    }

    // Groups.
    if (!Take(s, left, buf, uint64_t(groupCount) * kGroupBytes))
        return Fail("groups beyond the record");
    // firstIndex and firstPrim are not in the record; SplitIndexStream fills them in.
    groups.assign(groupCount, Group{});
    {
        YByteReader r(buf.data(), buf.size());
        for (Group& g : groups) {
            GroupRecord rec;
            rec.Read(r);
            g.wordOffset = rec.wordOffset;
            g.primCount = rec.primCount;
            g.vertexCount = rec.vertexCount;
            g.baseVertex = rec.baseVertex;
            g.material = rec.material;
            // Summed in 32 bits so that two large 16-bit values cannot wrap. A range ending
            // exactly at vertexCount is allowed: base 90 with 10 vertices fits a mesh of 100.
            if (uint32_t(g.baseVertex) + g.vertexCount > vertexCount)
                return Fail("group vertex range outside the vertices");
        }
    }

    // Index stream.
    if (!Take(s, left, buf, uint64_t(indexCount) * 2))
        return Fail("index stream beyond the record");
    std::vector<uint16_t> stream(indexCount);
    {
        YByteReader r(buf.data(), buf.size());
        for (uint16_t& w : stream)
            w = r.U16();
    }
    // CheckIndexStream has already recorded its own message, so 0 is returned directly. The split
    // that follows does no bounds checks and must not run on a refused stream.
    if (!CheckIndexStream(stream))
        return 0;
    // The stored count includes two header words per primitive; from here it counts flat indices.
    // Two separate triangles take 10 words and leave 6 indices.
    indexCount = SplitIndexStream(stream);

    // Positions and the stored box.
    if (!Take(s, left, buf, uint64_t(vertexCount) * 12) || !ParseFloats(buf, positions))
        return Fail("bad positions");
    // The stored box is read only to move past it; the bounds come from the positions.
    if (!Take(s, left, buf, kBoxBytes))
        return Fail("short bounding box");
    SetBoundsFromPoints(positions.data(), static_cast<int32_t>(vertexCount));

    normals.clear();
    if (flags & kNormals) {
        if (!Take(s, left, buf, uint64_t(vertexCount) * 12) || !ParseFloats(buf, normals))
            return Fail("bad normals");
    }
    byteColors.clear();
    floatColors.clear();
    if (flags & kColors) {
        if (!Take(s, left, buf, uint64_t(vertexCount) * 3))
            return Fail("short colours");
        // The renderer setting picks one of the two arrays and the other stays empty. Both
        // branches exchange the first and third byte, since the file stores blue, green, red.
        const bool floatColours = owner && owner->RendSettings().floatColor != 0;
        if (floatColours) {
            floatColors.resize(size_t(vertexCount) * 3);
            for (size_t v = 0; v < vertexCount; ++v) {
                floatColors[3 * v] = std::min(1.0f, buf[3 * v + 2] / 255.0f);
                floatColors[3 * v + 1] = std::min(1.0f, buf[3 * v + 1] / 255.0f);
                floatColors[3 * v + 2] = std::min(1.0f, buf[3 * v] / 255.0f);
            }
        } else {
            byteColors = buf;
            for (size_t v = 0; v < vertexCount; ++v)
                std::swap(byteColors[3 * v], byteColors[3 * v + 2]);
        }
    }
    uv.clear();
    uv2.clear();
    if (flags & kUV) {
        if (!Take(s, left, buf, uint64_t(vertexCount) * 8) || !ParseFloats(buf, uv))
            return Fail("bad texture coordinates");
    }
    if (flags & kUV2) {
        if (!Take(s, left, buf, uint64_t(vertexCount) * 8) || !ParseFloats(buf, uv2))
            return Fail("bad second texture coordinates");
    }

    const uint64_t descs = uint64_t(materialCount) * setCount;
    materials.clear();
    materialHandles.clear();
    if (materialCount) {
        if (!Take(s, left, buf, descs * kMaterialBytes))
            return Fail("materials beyond the record");
        // One handle per description, in the same order, zero until textures are requested.
        materialHandles.assign(static_cast<size_t>(descs), 0);
        YByteReader r(buf.data(), buf.size());
        materials.resize(static_cast<size_t>(descs));
        for (YMaterialDesc& d : materials) {
            ReadMaterial(r, d);
            if (!std::isfinite(d.secondScale))
                return Fail("second-coordinate scale not finite");
        }
    }

    if ((flags & kCollision) && !ReadCollision(s, left))
        return 0;

    // Runs only with first coordinates present, since uv2 may be copied or scaled from them. It
    // may also rewrite material kinds, so it has to follow the material block.
    if (flags & kUV)
        PrepareSecondUV();

    partTable.clear();
    partOffsets.clear();
    groupParts.clear();
    if (partCount) {
        if (!Take(s, left, groupParts, groupCount))
            return Fail("short group parts");
        // The table opens with partCount 32-bit offsets, so it must hold at least 4 bytes for
        // each; the reads below depend on that.
        if (uint64_t(partCount) * 4 > partBytes || !Take(s, left, partTable, partBytes))
            return Fail("bad part-name table");
        YByteReader r(partTable.data(), partTable.size());
        partOffsets.resize(partCount);
        for (uint32_t& o : partOffsets) {
            o = r.U32();
            // Offsets count from the start of the table, not from the end of the offset list. The
            // search for a zero byte stays inside the table, so a name cannot run off its end.
            if (o >= partBytes || !std::memchr(partTable.data() + o, 0, partBytes - o))
                return Fail("part name outside the table");
        }
        for (uint8_t p : groupParts) {
            // Equality is valid because 0 means no part and part indices are stored plus one: with
            // 4 parts, the values 0 to 4 are accepted.
            if (p > partCount)
                return Fail("group part beyond the part names");
        }
    }
    return PrepareDrawGroups();
}

// Walks the primitives of each group as the split will, reading a type word, a count word and then
// that many indices, and proves that each access and each rebased index is in range.
bool YMeshObject::CheckIndexStream(const std::vector<uint16_t>& stream)
{
    const uint64_t words = stream.size();
    uint64_t prims = 0, needed = 0;
    for (const Group& g : groups) {
        prims += g.primCount;
        uint64_t pos = g.wordOffset;
        for (uint32_t p = 0; p < g.primCount; ++p) {
            // Both header words must exist before the count is read. The position is 64-bit, so a
            // large wordOffset cannot wrap past the test.
            if (pos + 2 > words) {
                Fail("primitive beyond the index stream");
                return false;
            }
            const uint32_t n = stream[pos + 1];
            if (pos + 2 + n > words) {
                Fail("primitive indices beyond the index stream");
                return false;
            }
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t v = stream[pos + 2 + i];
                if (v + g.baseVertex >= vertexCount) {
                    Fail("index outside the vertices");
                    return false;
                }
            }
            needed += n;
            pos += 2 + n;
        }
    }
    // Groups may point at the same words, so passing the checks above does not prove the output
    // fits. Two groups sharing one 5-word triangle need 6 indices, but only 5 - 4 = 1 would be
    // allocated, so the stream is refused.
    if (2 * prims > words || needed > words - 2 * prims) {
        Fail("index stream shorter than its primitives");
        return false;
    }
    return true;
}

// Copies each group's primitives one after another, so a group's indices form one unbroken run
// from firstIndex even if its words were scattered. Words that no primitive uses still count in
// the total and leave zeros at the end.
uint32_t YMeshObject::SplitIndexStream(const std::vector<uint16_t>& stream)
{
    uint64_t prims = 0;
    for (const Group& g : groups)
        prims += g.primCount;
    const uint64_t words = stream.size();
    const uint32_t total = static_cast<uint32_t>(words >= 2 * prims ? words - 2 * prims : 0);
    primitives.assign(static_cast<size_t>(prims), Primitive{});
    // This list runs parallel to primitives, so it is stale once they are rebuilt.
    m_drawPrims.clear();
    indices.assign(total, 0);
    uint32_t out = 0, prim = 0;
    for (Group& g : groups) {
        size_t pos = g.wordOffset;
        g.firstIndex = out;
        g.firstPrim = prim;
        for (uint32_t p = 0; p < g.primCount; ++p) {
            Primitive& rec = primitives[prim++];
            rec.type = stream[pos];
            rec.count = stream[pos + 1];
            pos += 2;
            uint16_t lowest = 0xFFFF, highest = 0;
            for (uint32_t i = 0; i < rec.count; ++i) {
                // The base is added here, so the flat indices address the whole vertex array
                // directly. The sum was checked to be below vertexCount, at most 65536, and so
                // fits 16 bits.
                const uint16_t v = static_cast<uint16_t>(stream[pos++] + g.baseVertex);
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
                indices[out++] = v;
            }
            rec.lowest = lowest;
            // The span covers the vertices from lowest to highest, used or not: indices 10, 12 and
            // 15 give lowest 10 and span 6.
            rec.span = static_cast<uint16_t>(highest - lowest + 1);
        }
    }
    return total;
}

bool YMeshObject::ReadCollision(YFileStream& s, uint64_t& left)
{
    using namespace meshfile;
    std::vector<uint8_t> buf;
    if (!Take(s, left, buf, kCollisionHeaderBytes))
        return Fail("short collision header");
    YByteReader hr(buf.data(), buf.size());
    treeBytes = hr.U32();
    faceCount = hr.U32();
    // Each face takes 19 bytes: 1 of flags, 12 of normal and 6 of vertex indices. Testing the
    // whole block in 64 bits refuses huge counts before any array is sized.
    if (uint64_t(faceCount) * 19 + treeBytes > left)
        return Fail("collision block beyond the record");
    if (!Take(s, left, faceFlags, faceCount))
        return Fail("short face flags");
    if (!Take(s, left, buf, uint64_t(faceCount) * 12) || !ParseFloats(buf, faceNormals))
        return Fail("bad face normals");
    if (!Take(s, left, buf, uint64_t(faceCount) * 6))
        return Fail("short face vertices");
    {
        YByteReader r(buf.data(), buf.size());
        faceVertices.resize(size_t(faceCount) * 3);
        for (uint16_t& v : faceVertices) {
            v = r.U16();
            if (v >= vertexCount)
                return Fail("face vertex outside the vertices");
        }
    }
    if (!Take(s, left, faceTree, treeBytes))
        return Fail("short face tree");
    // CheckTree starts at offset 0, so even a mesh with a single face needs one full record.
    if (treeBytes < kTreeRecordBytes)
        return Fail("face tree without a root");
    uint32_t size = 0;
    m_treeDepth = 0;
    if (!CheckTree(0, 1, size))
        return false;
    return true;
}

// Checks the subtree at byte offset at and returns its length in size. The parent needs the first
// child's length both to verify its own link and to find the second child.
bool YMeshObject::CheckTree(uint32_t at, int depth, uint32_t& size)
{
    using namespace meshfile;
    // Bounds the recursion, so a long chain of records cannot exhaust the stack.
    if (depth > kMaxTreeDepth)
        return Fail("face tree deeper than 64");
    if (uint64_t(at) + kTreeRecordBytes > treeBytes)
        return Fail("face-tree link outside the tree");
    YByteReader r(faceTree.data() + at, kTreeRecordBytes);
    TreeRecord rec;
    rec.Read(r);
    for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(rec.centre[a]) || !std::isfinite(rec.half[a]))
            return Fail("face-tree box not finite");
    }
    m_treeDepth = std::max(m_treeDepth, depth);
    if (rec.link < 0) {
        // The sign bit marks a leaf and the other 31 bits are the face index: 0x80000005 is face
        // 5.
        if ((static_cast<uint32_t>(rec.link) & 0x7FFFFFFFu) >= faceCount)
            return Fail("face-tree leaf beyond the faces");
        size = kTreeRecordBytes;
        return true;
    }
    // A packed tree: the second child starts right behind the first subtree.
    uint32_t first = 0, second = 0;
    const uint32_t firstAt = at + kTreeRecordBytes;
    if (!CheckTree(firstAt, depth + 1, first))
        return false;
    // The link is the byte length of the first subtree. With two leaves under a 28-byte root, the
    // children sit at 28 and 56, the link must be 28 and the root's size is 84. Requiring this
    // match rules out loops and shared subtrees.
    if (static_cast<uint32_t>(rec.link) != first)
        return Fail("face-tree link not behind the first child");
    if (!CheckTree(firstAt + first, depth + 1, second))
        return false;
    size = kTreeRecordBytes + first + second;
    return true;
}

void YMeshObject::PrepareSecondUV()
{
    using namespace meshfile;
    const YRendSettings* settings = owner ? &owner->RendSettings() : nullptr;
    // Without an owner, two texture units are assumed, so no kind is downgraded for lack of
    // hardware.
    const int32_t units = settings ? settings->textureUnits : 2;
    bool any = false;
    for (YMaterialDesc& d : materials) {
        if (units < 2 && (d.kind == 5 || d.kind == 6 || d.kind == 35))
            d.kind = 3;
        if (KindUsesSecondTexture(d.kind)) {
            // A two-texture kind needs both names. Lacking the first, it falls back to kind 3;
            // lacking only the second, kind 5 gets a stock texture and the others fall back. This
            // precedes the test below, so downgraded materials do not count there.
            if (d.textureName[0] == '\0') {
                d.kind = 3;
            } else if (d.textureName2[0] == '\0') {
                if (d.kind == 5)
                    std::strcpy(d.textureName2, "micro3");
                else
                    d.kind = 3;
            }
        }
        if (d.kind == 5 || d.kind == 6 || d.kind == 35)
            any = true;
    }
    if (any) {
        flags |= kUV2InUse;
        // Starting from a copy gives vertices that no group rewrites below usable coordinates.
        // Coordinates stored in the file are kept instead.
        if (uv2.empty())
            uv2 = uv;
        float light[3] = {0, 0, 1};
        if (owner)
            owner->LightDirection(light);
        NormalizeVector(light);
        const float microScale = settings ? settings->autoMicroScale : 0.5f;
        for (const Group& g : groups) {
            // Only the descriptions of set 0 are consulted, because the coordinates belong to the
            // mesh and not to a node's chosen set.
            if (g.material >= materialCount)
                continue;
            const YMaterialDesc& d = materials[g.material];
            const float scale = d.secondScale;
            const int32_t mode = d.sortKey & kSecondUVModeMask;
            const uint32_t first = g.firstIndex;
            uint32_t count = 0;
            // The group's indices are contiguous, so the sum of its primitive counts is the length
            // of its run.
            for (uint32_t p = 0; p < g.primCount; ++p)
                count += primitives[g.firstPrim + p].count;
            if (count == 0)
                continue;
            if (scale == 0.0f || mode == 0) {
                if (normals.empty())
                    continue;
                // The normal of the group's first vertex stands for the whole group, which suits
                // flat pieces: all its vertices are projected along the same two directions.
                const float* n = &normals[size_t(indices[first]) * 3];
                float axis[3] = {0, 0, 0};
                const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
                // Picks the world axis nearest the normal: (0.2, 0.3, 0.9) gives z. On a tie the
                // later axis wins.
                if (ax > ay && ax > az)
                    axis[0] = 1;
                else if (ay > az)
                    axis[1] = 1;
                else
                    axis[2] = 1;
                float u[3], w[3];
                // u is perpendicular to both light and normal, and w to both u and the chosen
                // axis. Only w is normalised, so u shortens as the light nears the normal and
                // stretches the texture that way.
                yvec3::Cross(light, n, u);
                yvec3::Cross(axis, u, w);
                NormalizeVector(w);
                for (uint32_t i = 0; i < count; ++i) {
                    const uint16_t v = indices[first + i];
                    const float* p = &positions[size_t(v) * 3];
                    uv2[2 * v] = microScale * (u[0] * p[0] + u[1] * p[1] + u[2] * p[2]);
                    uv2[2 * v + 1] = microScale * (w[0] * p[0] + w[1] * p[1] + w[2] * p[2]);
                }
            } else if (mode == kSecondUVScaled) {
                for (uint32_t i = 0; i < count; ++i) {
                    const uint16_t v = indices[first + i];
                    // Scales from uv and not from uv2 in place, because a vertex shared by several
                    // primitives comes up repeatedly and would otherwise be scaled each time.
                    uv2[2 * v] = scale * uv[2 * v];
                    uv2[2 * v + 1] = scale * uv[2 * v + 1];
                }
            }
        }
    }
    if (owner)
        owner->ReserveVertexScratch(vertexCount);
}
