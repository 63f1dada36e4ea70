#pragma once
// YMeshObject (class 4): the polygon geometry of terrain, buildings, props,
// car bodies and wheels, shared by every node that shows it.
//
// Geometry comes in groups: a run of primitives with one material over one
// contiguous vertex range. Every vertex attribute is an array of its own;
// indices are 16 bits, so at most 65536 vertices. Load reads the record of
// meshfile (scene/mesh/YMeshFormat.h), checks every count, offset and index
// against the data before use, splits the index stream into primitives,
// converts the colours to the renderer's form and prepares the second
// texture coordinates. A collision block (flag 0x0100) adds per-face flags,
// normals and vertices and the face tree the collision queries walk.

#include <cstdint>
#include <string>
#include <vector>

#include "render/YRendQueueTypes.h"
#include "scene/YObject.h"

struct YFaceList;
struct YMatrix34;

/// 1 when the segment may meet the box (min, max), 0 when it cannot: the
/// slab test run from the start along the direction, then from the end
/// against it.
int SegmentOverlapsBox(const float min[3], const float max[3], const YSegment& q);

class YMeshObject : public YObject {
public:
    /// A group after loading.
    struct Group {
        uint32_t firstIndex = 0;  ///< first entry in the flat index list
        uint16_t primCount = 0;
        uint16_t vertexCount = 0;
        uint16_t baseVertex = 0;
        uint32_t firstPrim = 0;
        uint16_t material = 0;
        uint16_t wordOffset = 0;  ///< as stored
    };
    struct Primitive {
        uint16_t type = 0;
        uint16_t count = 0;
        uint16_t lowest = 0;
        uint16_t span = 0;
    };

    explicit YMeshObject(YSceneHost* owner);

    int32_t ClassId() const override { return kClassMesh; }
    bool IsA(int32_t id) const override { return id == kClassMesh || YObject::IsA(id); }
    /// A new empty mesh with the same owner.
    YObject* Clone() const override;
    /// Reads at most 64 MiB; the object-file reader calls LoadChunk.
    int Load(YFileStream& s) override;

    /// Reads the mesh record from s, refusing anything that would read more
    /// than limit bytes. 1 on success; 0 with Error() telling why.
    int LoadChunk(YFileStream& s, uint64_t limit);
    const std::string& Error() const { return m_error; }

    /// Builds primitives and the flat index list from a checked stream;
    /// answers the new index count.
    uint32_t SplitIndexStream(const std::vector<uint16_t>& stream);
    void PrepareSecondUV();
    /// The material set of a node; the per-node sets come with the mesh
    /// materials.
    void SelectMaterialSet(YSceneNode*, int32_t, int32_t) {}

    bool IsCollisionGeometry() const { return (flags & 0x0100) != 0; }
    /// The material of a group in a set, or the default description.
    const YMaterialDesc& MaterialFor(const Group& g, uint32_t set) const;
    static const YMaterialDesc& DefaultMaterial();
    /// Name of part index p (0-based), or null.
    const char* PartName(uint32_t p) const;
    /// Depth of the face tree (1 for a lone leaf), 0 without one.
    int TreeDepth() const { return m_treeDepth; }

    // Collision queries (YMeshObject_collision.cpp). Work is done in the
    // mesh's object space; what is reported goes back through the node's
    // world matrix. Face flags: bits 0-4 terrain material, 0x40 skipped by
    // segment queries, 0x80 stops neither movers nor rays.
    /// 0 when a face blocks the segment (the walk's query ends), else 1.
    bool QuerySegment(YSceneNode* node, YSegment& q) override;
    /// Records in the query the nearest face its segment crosses.
    void CollideMover(YSceneNode* node, YMoverQuery& q) override;
    /// Records in each ray (at most 8) the nearest face that ray crosses.
    void HitBySphere(YSceneNode* node, YRayBundleQuery& q) override;
    /// Fills the list with the faces whose tree leaves the box (min, max)
    /// reaches; without includeAll faces with flag 0x40 are left out.
    void CollectFaces(const float min[3], const float max[3], bool includeAll, YFaceList& list) const;
    /// 0 when a face blocks the object-space segment, else 1.
    int SegmentHitsFaces(const YSegment& q) const;
    /// copy = the query's points through m, completed; box = their box.
    static void TransformQuery(YSegment& copy, const YSegment& q, const YMatrix34& m, YBox& box);
    /// The crossing test of face f against the object-space copy of q:
    /// a nearer crossing updates q (through the node's world matrix).
    bool CrossFace(uint32_t f, const YSegment& copy, YMoverQuery& q, YSceneNode* node) const;

    std::vector<Group> groups;
    std::vector<Primitive> primitives;
    std::vector<uint16_t> indices;
    std::vector<uint8_t> partTable;      ///< the part-name table as stored
    std::vector<uint32_t> partOffsets;   ///< checked offsets into partTable
    std::vector<uint8_t> groupParts;     ///< per group: 1 + part index, 0 none
    std::vector<float> positions;        ///< 3 per vertex
    std::vector<uint8_t> byteColors;     ///< 3 per vertex, renderer order
    std::vector<float> floatColors;      ///< red, green, blue per vertex
    std::vector<float> uv;               ///< 2 per vertex
    std::vector<float> uv2;              ///< 2 per vertex
    std::vector<float> normals;          ///< 3 per vertex
    std::vector<YMaterialDesc> materials;  ///< set s, material m at s * materialCount + m
    std::vector<int32_t> materialHandles;
    uint32_t groupCount = 0;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    uint32_t materialCount = 0;
    uint16_t flags = 0;
    uint32_t setCount = 0;
    uint32_t reserved = 0;
    uint32_t partCount = 0;
    uint32_t partBytes = 0;
    int32_t arrayHandle = -1;
    uint32_t treeBytes = 0;
    uint32_t faceCount = 0;
    std::vector<uint8_t> faceFlags;
    std::vector<float> faceNormals;      ///< 3 per face
    std::vector<uint16_t> faceVertices;  ///< 3 per face
    std::vector<uint8_t> faceTree;       ///< 28-byte records, root first

private:
    int Fail(const char* what);
    bool CheckIndexStream(const std::vector<uint16_t>& stream);
    bool ReadCollision(YFileStream& s, uint64_t& left);
    bool CheckTree(uint32_t at, int depth, uint32_t& size);

    std::string m_error;
    int m_treeDepth = 0;
};
