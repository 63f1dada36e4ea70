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

class YGroupCullAttachment;
class YMeshInstanceAttachment;
struct YMeshVertexData;

/// Texture request kind of a material's first texture: 4 for kinds 4, 14
/// and 31; 7 for kinds 21 and 30; 0 otherwise.
int32_t TextureKindForMaterial(int32_t kind);
/// Texture request kind of a material's second texture: 1 for kind 5, 2
/// for kind 6, 5 for kind 23, 0 otherwise.
int32_t SecondTextureKindForMaterial(int32_t kind);
/// Kinds 0, 1, 2, 11, 12, 13, 15-22, 27-30 and 34.
bool KindIsEnvironmentMapped(int32_t kind);
/// Kinds 27, 28, 29, 30 and 32.
bool KindIsDamageLayer(int32_t kind);

struct YFaceList;
struct YMatrix34;

/// 1 when the segment may meet the box (min, max), 0 when it cannot: the
/// slab test run from the start along the direction, then from the end
/// against it.
int SegmentOverlapsBox(const float min[3], const float max[3], const YSegment& q);

class YMeshObject : public YObject {
public:
    /// A group after loading (the renderer queues the same records).
    using Group = YMeshGroup;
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

    // ---- Per-node materials and instances (YMeshObject_nodes.cpp) ----------

    /// Requests the textures of the node's materials and registers them with
    /// the renderer; answers 1 (slot 9).
    int Init(YSceneNode* node) override;
    /// Chooses material set `set` (brought into 0..setCount-1) for the
    /// groups of the named part (case-insensitive; no match or null: the
    /// groups of no part; a mesh without parts: every group). Answers the
    /// set chosen.
    int32_t SelectMaterialSet(YSceneNode* node, int32_t set, const char* part);
    /// The node's mesh instance, made when missing.
    YMeshInstanceAttachment* GetInstance(YSceneNode* node);
    /// 1 when the renderer holds valid arrays for the mesh and the instance.
    int EnsureVertexArray(YMeshInstanceAttachment* instance);
    /// The node's static colours (or the default colour) into its instance.
    void ApplyStaticColours(YSceneNode* node);
    void ComputeStaticLighting(YSceneNode* node) override { ApplyStaticColours(node); }  // slot 8
    /// After texture settings change (slot 16).
    void RefreshMaterials(YSceneNode* node) override;
    /// At a renderer reset: the mesh's and the node's arrays are freed (slot 17).
    void ReleaseRendererData(YSceneNode* node) override;
    /// The default vertex colour from the level's ambient and light colours.
    void DefaultColour(float out[3]) const;
    /// The node's material-set offsets (one per group), or null.
    static const uint16_t* SetOffsets(const YSceneNode* node);
    /// The description of group g through the offsets, or the default one.
    const YMaterialDesc& NodeMaterial(uint32_t g, const uint16_t* offsets) const;

    // ---- Drawing and the vertex update (YMeshObject_draw.cpp) --------------

    /// Queues the node's groups; 0 when the node has no instance yet (slot 5).
    int Draw(YView* view, YSceneNode* node) override;
    /// The vertex update before drawing (slot 7).
    void PrepareDraw(YView* view, YSceneNode* node) override { UpdateVertices(view, node); }
    /// The distance-fade plane of the node in its object space: alpha of a
    /// point p is n . p + d. 1 when some part may be faded, 0 when opaque.
    int ComputeFade(YSceneNode* node, float n[3], float& d);
    /// Alpha, colours and environment coordinates of the node's instance.
    void UpdateVertices(YView* view, YSceneNode* node);
    /// The primitives as the renderer draws them, parallel to `primitives`.
    const YPrimGroup* DrawPrimitives();
    /// The node's group culling for Draw and the update, or null.
    const YGroupCullAttachment* CullingFor(const YSceneNode* node) const;
    /// Opens the instance's colours and environment coordinates for
    /// writing: the renderer's streams when the mesh uses vertex arrays,
    /// else the instance's buffers. CloseVertexData unlocks what was locked.
    void OpenVertexData(YMeshVertexData& vd, YMeshInstanceAttachment* inst);
    void CloseVertexData(YMeshVertexData& vd, YMeshInstanceAttachment* inst);

    // ---- Group culling (YMeshObject_groups.cpp) -----------------------------

    /// Size of one group-tree node: box centre and half extent (6 x f32),
    /// then an i16 link (a leaf: bitwise-not of its group; an inner node:
    /// the index of its second child, the first being the next node).
    static constexpr size_t kTreeNodeBytes = 26;
    /// Most groups whose tree links fit in 16 bits.
    static constexpr uint32_t kMaxCulledGroups = 16384;
    /// Marks the groups of the node visible in the view (slot 15): the
    /// group tree is tested against the view's planes 1-4 whose bits are
    /// set in mask, then against the occluders of the node's portal list;
    /// fades the visible groups when distance fade is on.
    void ClipToView(YView* view, uint32_t mask, YSceneNode* node) override;
    /// The node's group tree in world space, as a new attachment appended
    /// to the node; null (logged) when the groups are too many for it.
    YGroupCullAttachment* BuildGroupTree(YSceneNode* node);

    bool IsCollisionGeometry() const { return (flags & 0x0100) != 0; }
    /// The material of a group in a set, or the default description.
    const YMaterialDesc& MaterialFor(const Group& g, uint32_t set) const;
    static const YMaterialDesc& DefaultMaterial();
    /// The groups handed to the renderer (see drawGroups).
    const Group* DrawGroups() const { return drawGroups.empty() ? groups.data() : drawGroups.data(); }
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
    /// Shadow receiving (YMeshObject_shadows.cpp, slot 14): the collision
    /// triangles inside a shadow query's volume, clipped to it, appended to
    /// its buffers. False when the buffers are full; true when done or when
    /// the query is not a shadow's (argument: the volume's 8 corners).
    bool QueryVolume(const YVolumeQuery& q, void* argument, YSceneNode* node) override;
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
    std::vector<uint8_t> partTable;        ///< the part-name table as stored
    std::vector<uint32_t> partOffsets;     ///< checked offsets into partTable
    std::vector<uint8_t> groupParts;       ///< per group: 1 + part index, 0 none
    std::vector<float> positions;          ///< 3 per vertex
    std::vector<uint8_t> byteColors;       ///< 3 per vertex, renderer order
    std::vector<float> floatColors;        ///< red, green, blue per vertex
    std::vector<float> uv;                 ///< 2 per vertex
    std::vector<float> uv2;                ///< 2 per vertex
    std::vector<float> normals;            ///< 3 per vertex
    std::vector<YMaterialDesc> materials;  ///< set s, material m at s * materialCount + m
    /// One per description; when a group's material is out of range, a tail
    /// of the default description's handle that its drawn index reaches
    /// whatever the node's set offset.
    std::vector<int32_t> materialHandles;
    /// The groups as the renderer sees them, made by Load only when a group's
    /// material is out of range: that group's index then points past every
    /// description, into the tail of default handles. Empty otherwise.
    std::vector<Group> drawGroups;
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
    /// Makes drawGroups and the default handles' tail when a group's
    /// material is out of range; 0 (failed) when no u16 index can reach it.
    int PrepareDrawGroups();
    bool CheckIndexStream(const std::vector<uint16_t>& stream);
    bool ReadCollision(YFileStream& s, uint64_t& left);
    bool CheckTree(uint32_t at, int depth, uint32_t& size);

    /// Mesh flags 0x0400 and 0x0800 from the node's materials; answers env.
    bool EvaluateLayerFlags(const YSceneNode* node);

    std::string m_error;
    int m_treeDepth = 0;
    std::vector<YPrimGroup> m_drawPrims;
};
