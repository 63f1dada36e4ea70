#pragma once
// YSceneNode: a node of the scene graph. Every object drawn or tested in a
// level hangs on one: static geometry, placed object instances, cars and
// their parts, projectiles, items, lights and effects.
//
// A node has a parent, an ordered child list, local, world and inverse
// world matrices, world bounds (a sphere and, while valid, a box), one
// shared visual, a list of attachments, an optional owner entity, an
// opacity and a name. Nodes come from a node pool (YNodePool), never from
// new; a freed node frees its children. A switch node (flag 0x200000) holds
// a switch attachment whose entry nodes it shows instead of children.
// Main thread only.

#include <cstdint>

#include "core/YMath.h"
#include "core/YMatrix34.h"
#include "scene/YSceneQueries.h"

class YClipVolume;
class YLightManager;
class YNodeAttachment;
class YNodeOwner;
class YNodePool;
class YObject;
class YSceneHost;
class YSwitchAttachment;
struct YSceneLinks;
class YView;
struct YRenderRecord;

/// Slab test of a segment against a box (min, max): true when the segment
/// starts inside or crosses it within its length.
bool SegmentHitsBox(const float min[3], const float max[3], const YSegment& q);

class YSceneNode {
public:
    // Flag bits.
    static constexpr uint32_t kCullCrossing = 0x1;
    static constexpr uint32_t kCullOutside = 0x2;
    static constexpr uint32_t kInView = 0x10;
    static constexpr uint32_t kMoved = 0x100;
    static constexpr uint32_t kHidden = 0x200;
    static constexpr uint32_t kOverlay = 0x400;
    static constexpr uint32_t kShadowCaster = 0x800;
    static constexpr uint32_t kSubtreeUnbounded = 0x1000;
    static constexpr uint32_t kUnbounded = 0x2000;
    static constexpr uint32_t kBoxValid = 0x8000;
    static constexpr uint32_t kHasBody = 0x10000;
    static constexpr uint32_t kInGrid = 0x20000;
    static constexpr uint32_t kGroupNode = 0x40000;
    static constexpr uint32_t kBlended = 0x80000;
    static constexpr uint32_t kSwitch = 0x200000;
    static constexpr uint32_t kBackground = 0x400000;
    static constexpr uint32_t kCameraFacing = 0x800000;
    static constexpr uint32_t kKeepScale = 0x1000000;
    static constexpr uint32_t kNoDistanceFade = 0x2000000;
    static constexpr uint32_t kThresholdSwitch = 0x4000000;
    static constexpr uint32_t kNotDrawn = 0x8000000;
    static constexpr uint32_t kCollision = 0x10000000;
    static constexpr uint32_t kSubtreeCollision = 0x20000000;
    static constexpr uint32_t kSubtreeVisual = 0x40000000;
    static constexpr uint32_t kVisualSet = 0x80000000u;

    // Pool and lifetime.
    /// Every field to its initial value; with the switch option a switch
    /// attachment becomes the only attachment and flag 0x200000 is set.
    void Init(YNodePool* pool, bool withSwitch);
    /// Gives up the registry index, releases attachments, visual, children
    /// and name, and tells the owner entity. Does not unlink from the parent.
    void Release();

    // Structure.
    void SetVisual(YObject* visual);
    void AttachChild(YSceneNode* child, bool keepWorld);
    /// 1, or 0 for a root (nothing changes).
    int Detach(bool keepWorld);
    void SetName(const char* text);
    void SetOwner(YNodeOwner* entity) { ownerEntity = entity; }
    int32_t GetRegistryIndex() const { return registryIndex; }
    /// The visual of the first non-switch node down the entry-0 chain.
    YObject* GetActiveVisual();

    // Attachments.
    YNodeAttachment* FindAttachment(int32_t kind) const;
    YSwitchAttachment* FindSwitch() const;
    void AppendAttachment(YNodeAttachment* a);
    void RemoveAttachments(int32_t kind, bool recursive);

    // Transforms and bounds.
    void SetTransform(const YMatrix34& m);
    void UpdateWorldMatrix(const YMatrix34* parentWorld);
    void UpdateFromWorld(const float oldPosition[3]);
    void UpdateInverseWorld();
    void RecomputeBox();
    void RecomputeSubtreeBoxes();
    void UpdateBoundsUpward();
    /// The subtree's box in this node's own space (min, max); sets radius.
    void ComputeBoundingSphere(YBox& out);
    void UpdateSubtreeFlags();
    void UpdateRootSubtreeFlags();
    /// Distance switching for the view's camera position and inverse zoom.
    void UpdateDistanceSwitch(const float cameraPosition[3], float inverseZoom);

    // Cloning.
    YSceneNode* CloneTree() const;
    static void CloneInto(const YSceneNode& source, YSceneNode& dest);

    // Structural walks.
    YSceneNode* FindByName(const char* text);
    bool ExtractHelperPosition(const char* text, float out[3], bool inWorld);
    void ShowSubtree(bool show);
    void SetOpacity(float value);
    void InvalidateBounds();
    void SetSwitchValue(float value);
    void InitVisuals();
    void MakeVisualsUnique();
    /// Chooses the material set `value` of every mesh in the subtree; the
    /// part name (or null) applies to this node and its switch entries, the
    /// children get none.
    void SetupMeshes(int32_t value, const char* part, bool recursive);
    void AddToWorld(const YMatrix34* parentPlacement, YObject* enclosingPortal, bool enterGrid);
    /// Makes the host's rigid body for every node whose parameter block
    /// asks for one (its matrices orthonormalised first); children, then
    /// switch entries. Answers the number of bodies made.
    int32_t CreatePhysicsBodies();
    void RemoveOwnersFromWorld();
    void AddBeamLights();
    bool IsMissionHelper();
    void ReleaseAttachments();

    // Light cache walk (scene/YSceneNode_light.cpp).
    /// Gives every mesh node of the subtree its static light from the
    /// manager's cache records.
    void ApplyLightCache(YLightManager& lights);

    // Query and collision walks.
    bool QuerySegment(YSegment& query);
    bool QueryVolume(const YVolumeQuery& volume, void* argument, bool forced);
    void HitBySphere(YRayBundleQuery& query);
    void CollideMover(YMoverQuery& query, YSceneNode* moverNode);
    void CollectCollisionNodes(YContactSide& record, YCollisionSink& sink);
    void CollideSubtree(YContactSide& first, YContactSide& second, YSceneNode* otherRoot, YCollisionSink& sink);
    void CollideNodes(YContactSide& first, YContactSide& second, YCollisionSink& sink);
    void CollideNodePair(YContactSide& first, YContactSide& second, YCollisionSink& sink);
    bool MarkCollisionSubtree();
    void MarkMeshCollision();

    // Frame walks (YSceneNode_frame.cpp): run per view by the frame render.
    // Culling and preparing keep the renderer's matrix stack in step with
    // the tree: a child's local matrix is pushed before it is visited and
    // popped after; switch entries share their switch's placement.
    /// Culls the node with every plane bit set and appends it to the array
    /// when anything in it may be visible.
    void CullTopLevel(YView* view, YSceneNode** array, int32_t& count);
    /// Classifies the subtree against the view; true when anything in it may
    /// be visible. Gives visible nodes a matrix slot and their Update.
    bool Cull(YView* view, uint32_t mask);
    /// A subtree wholly inside the view: matrix slots and Updates, no tests.
    void PrepareSubtree(YView* view, bool forced);
    /// Whether some corner of the object box (min, max) placed by the world
    /// matrix lies inside each of the view's planes 1 to 5.
    bool BoxInView(const YView* view, const YBox& box) const;
    /// The largest answer of the first four active occluders (2 hidden).
    int TestClipVolumes(const float centre[3], float radius) const;
    /// Hands the node's caster attachment to the shadow manager (shadows
    /// on); called for a caster node drawn in the view.
    void QueueShadowCaster();
    void UpdateForView(YView* view, bool forced);
    /// Queues the subtree's geometry; non-zero when anything was drawn.
    int32_t DrawSubtree(YView* view, bool forced);
    void UpdateDistanceSwitch(const YView* view);
    void ComputeStaticLightingSubtree();
    void RefreshMaterialsSubtree();
    void ReleaseRendererData();
    void ResetVisuals();

    bool IsSwitch() const { return (flags & kSwitch) != 0; }
    const float* WorldPosition() const { return &world.m[9]; }
    YSceneHost* Host() const;
    /// The scene's parts the node's pool links (empty without a pool).
    const YSceneLinks& Links() const;
    YNodePool* Pool() const { return pool; }

    YNodePool* pool = nullptr;  ///< the pool the node came from (and its application)
    uint32_t flags = 0;
    YSceneNode* firstChild = nullptr;
    YSceneNode* nextSibling = nullptr;
    YObject* visual = nullptr;  ///< one reference held
    YNodeAttachment* attachments = nullptr;
    float radius = 0.0f;
    YMatrix34 local{};
    YMatrix34 world{};
    YMatrix34 invWorld{};
    float box[6] = {};  ///< world box: centre (3), half extents (3); valid with kBoxValid
    YNodeOwner* ownerEntity = nullptr;
    int32_t registryIndex = -1;
    uint32_t matrixSlot = 0;
    float opacity = 1.0f;
    float opacityTarget = 1.0f;
    char* name = nullptr;
    YSceneNode* parent = nullptr;
    YRenderRecord* renderRecord = nullptr;
    YSceneNode* poolNext = nullptr;  ///< free-list link while the node lies in the pool
    /// The cells the node grid last entered it with (lo x, y, z, hi x, y, z;
    /// empty when hi < lo): where it is looked for when it leaves.
    int32_t gridRange[6] = {0, 0, 0, -1, -1, -1};

private:
    template <typename F>
    void ForEachEntry(F f) const;
    void CollectBox(YBox& b) const;
};
