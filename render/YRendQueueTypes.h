#pragma once
// Records of the materials and render queues.
//
// The scene, effect and weather code describe what they want drawn as
// materials (YMaterialDesc, registered with YRend::FindOrAddMaterial) and
// queue primitives, mesh batches and sprites into the renderer's per-view
// queues. Opaque geometry is drawn material by material, through a chain of
// items per material, the materials of each pass in a sorted list; blended
// geometry and sprites go into depth-sorted buckets. Chains link records by
// index, -1 ending a chain.

#include <cstdint>

/// Material kinds are 0..35; each selects a material pass of the back ends.
constexpr int32_t kMaterialKindCount = 36;
/// Beams, glows, shock waves and streaks: buckets of their own.
constexpr int32_t kKindBeam = 10;
/// Queueing it sets the renderer's frame flag.
constexpr int32_t kKindFlagged = 22;
/// Opaque primitives of this kind go to their chain and to a bucket.
constexpr int32_t kKindChainAndBucket = 31;

/// True for the kinds whose material is told apart by its second texture.
bool KindUsesSecondTexture(int32_t kind);
/// True for the kinds whose primitives always go to a depth-sorted bucket.
bool KindIsDepthSorted(int32_t kind);

/// The material description, 38 words (152 bytes) as the scene and effect
/// code fill it.
struct YMaterialDesc {
    float vectors[4][3];   ///< four 3-float vectors, read by the back ends' material passes
    char textureName[32];  ///< zero-terminated
    char textureName2[32];
    int32_t texture;   ///< texture request of the texture manager
    int32_t texture2;  ///< second texture request
    float param30;     ///< read by the back ends; 1.0 after Init
    int32_t param31;   ///< read by the back ends; Init leaves it alone
    int32_t param32;
    int32_t param33;
    float secondScale;  ///< second-coordinate scale; 30.0 after Init
    int32_t sortKey;    ///< sort key; bits 0x300 select coordinate set 1 for the second texture
    int32_t param36;
    int32_t kind;  ///< 0..35; 3 after Init

    /// The description's defaults: vectors 0, names empty, requests 0,
    /// param30 1.0, param32/33 0, secondScale 30.0, sortKey and param36 0,
    /// kind 3. param31 is left as it is.
    void Init();
};
static_assert(sizeof(YMaterialDesc) == 152, "38 words");

/// A material of the renderer's table: the description and three per-frame
/// words.
struct YRendMaterial {
    YMaterialDesc desc{};
    int32_t firstItem = -1;   ///< first draw item of this frame's chain
    int32_t firstBatch = -1;  ///< first mesh batch of this frame's chain
    int32_t passBits = 0;     ///< bit p: already in pass p's list this frame
};

/// The caller's 12-byte range record: six 16-bit values.
struct YRangeRecord {
    uint16_t firstIndex = 0;  ///< into the index array
    uint16_t groupCount = 0;
    uint16_t vertexCount = 0;
    uint16_t firstVertex = 0;
    uint16_t firstGroup = 0;
    uint16_t materialId = 0;
};
static_assert(sizeof(YRangeRecord) == 12, "six 16-bit values");

/// A primitive group of the mesh code: 12 bytes beginning with its type and
/// its index count.
struct YPrimGroup {
    uint16_t type = 0;  ///< 0 points, 1 line loop, 2 triangles, 3 strip, 4 fan
    uint16_t indexCount = 0;
    uint32_t reserved[2] = {};
};
static_assert(sizeof(YPrimGroup) == 12, "12-byte records");

/// A mesh group: a run of primitives with one material over one
/// contiguous vertex range. Indices of the flat list are absolute vertex
/// numbers; a group's primitives and indices follow those of the group
/// before it.
struct YMeshGroup {
    uint32_t firstIndex = 0;  ///< first entry in the flat index list
    uint16_t primCount = 0;
    uint16_t vertexCount = 0;  ///< vertices used, counted from the base vertex
    uint16_t baseVertex = 0;
    uint32_t firstPrim = 0;
    uint16_t material = 0;    ///< index within a material set
    uint16_t wordOffset = 0;  ///< as stored
};

/// What the mesh queueing reads of a node and its mesh instance.
struct YMeshNodeDraw {
    int32_t matrix = 0;                ///< the node's view-matrix slot
    uint32_t flags = 0;                ///< the node's flags
    float opacity = 1.0f;              ///< the node's opacity
    float alpha = 1.0f;                ///< the node's effective alpha (written by the vertex update)
    const float* envCoords = nullptr;  ///< the instance's buffers (client arrays)
    const void* colors = nullptr;
    float alphaDistance = 1.0f;  ///< the level's "ALPHA_DISTANCE": 1.0 fades nothing
};

/// A node's group culling for one view: bit i of byte i / 8 (bit i % 8)
/// stands for group i.
struct YMeshCullData {
    const uint8_t* visible = nullptr;       ///< set: visible in this view
    const uint8_t* preTransform = nullptr;  ///< set: transformed by the processor
    const float* fades = nullptr;           ///< per group: last alpha (negative: mean vertex fade)
    uint32_t groupCount = 0;                ///< groups the arrays cover

    bool Visible(uint32_t g) const { return g < groupCount && visible && (visible[g >> 3] >> (g & 7)) & 1; }
    bool PreTransformed(uint32_t g) const
    {
        return g < groupCount && preTransform && (preTransform[g >> 3] >> (g & 7)) & 1;
    }
    float Fade(uint32_t g) const { return g < groupCount && fades ? fades[g] : 1.0f; }
};

/// Per-vertex arrays that QueueTriangles takes from its descriptor.
struct YRendArrays {
    const float* uv2 = nullptr;    ///< texture-coordinate set 2 (environment maps)
    const void* colors = nullptr;  ///< 4 floats or 4 bytes per vertex by "floatColor"
};

/// One queued primitive range (or, from QueueDrawItem, one image item).
struct YDrawItem {
    int32_t matrix = 0;                  ///< matrix-pool index of its transform
    YRangeRecord range;                  ///< zero for image items
    const YPrimGroup* groups = nullptr;  ///< range.groupCount groups from range.firstGroup
    const uint16_t* indices = nullptr;   ///< consumed group after group from range.firstIndex
    const float* positions = nullptr;    ///< 3 floats per vertex
    const float* uv0 = nullptr;          ///< 2 floats per vertex, or null
    const float* uv1 = nullptr;          ///< detail and second textures, or null
    const float* uv2 = nullptr;          ///< environment maps, or null
    const void* colors = nullptr;        ///< per-vertex colours, or null
    int32_t next = -1;                   ///< next item of the material's chain
    int32_t material = 0;
    uint32_t color = 0;  ///< the material colour at queue time, 0xAARRGGBB
    uint32_t flags = 0;  ///< the scene node's flags; bit 22 set: pass 0
    float opacity = 1.0f;

    // Image items (QueueDrawItem) instead of geometry.
    bool image = false;
    float imageSize[2] = {};
    float imageSource[4] = {};  ///< source rectangle
    float imageFactor = 0.0f;   ///< opacity factor
    const void* imageObject = nullptr;
};

/// One mesh batch, filled by the mesh code.
struct YMeshBatch {
    int32_t matrix = 0;
    YRangeRecord geometry;
    uint32_t firstIndex = 0;  ///< the run's first entry in the mesh's index array
    const YRangeRecord* ranges = nullptr;
    const YPrimGroup* primitives = nullptr;  ///< geometry.groupCount from geometry.firstGroup
    int32_t arrays[2] = {-1, -1};            ///< vertex-array handles the back ends bind: the mesh's, the instance's
    int32_t next = -1;                       ///< next batch of the material's chain
    int32_t material = 0;
    uint32_t color = 0;
    uint32_t flags = 0;
    float opacity = 1.0f;
};

/// An entry of a depth-sorted bucket.
struct YSortEntry {
    /// 0..kSortMeshBase-1 a draw item; kSortMeshBase and above a mesh batch
    /// plus kSortMeshBase; negative the complement of a sprite index.
    int32_t ref = 0;
    float depth = 0.0f;  ///< view-space z of the object's origin
};
constexpr int32_t kSortMeshBase = 0xFFFFF;

/// A sprite key: the sprites of one material and mode in this frame.
struct YSpriteKey {
    int32_t material = 0;
    int32_t mode = 0;    ///< 0..8
    int32_t first = -1;  ///< newest sprite of the key
};
constexpr int32_t kMaxSpriteKeys = 100;

/// One queued view-space sprite.
struct YSpriteRecord {
    int32_t key = 0;
    float color[4] = {};  ///< mode 7: [0] rotation angle, [3] animation position
    float p[3] = {};
    float q[3] = {};
    float size = 0.0f;
    float values[3] = {};
    int32_t next = -1;  ///< next (older) sprite of the key
};

/// One strip of the back ends' array drawing (tyre tracks).
struct YArrayDraw {
    int32_t type = 0;
    int32_t vertexCount = 0;
    const float* positions = nullptr;
    const float* uvs = nullptr;
    const void* colors = nullptr;
    int32_t visible = 0;
};
