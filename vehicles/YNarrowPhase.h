#pragma once
// YNarrowPhase: whether two collision nodes touch, and every touching
// triangle pair handed to a contact response.
//
// One side is always a collision node of a moving rigid body (the mover);
// the other (the partner) is a collision node of another body (the tree
// form) or of the level's static geometry (the stack form). Both meshes
// carry a packed tree of 28-byte boxes, axis-aligned in the mesh's own
// frame (link >= 0: internal, first child right behind it, second child
// link bytes after the first; link < 0: a leaf holding face link &
// 0x7FFFFFFF). The two trees are descended together with an explicit stack
// of 200 box pairs, the larger box (by the measure hx·hy + (hx + hy)·hz)
// split first; at a leaf its triangle descends the other tree with a
// stack kept in the entries above the current top. Facing filters drop
// pairs that cannot push each other apart; the survivors go to the
// triangle-pair test and, when it yields points, to the response.
//
// Box tests compare float bit patterns as integers (a NaN distance
// separates). Every push checks the stack's room; a tree link or leaf that
// leaves the data is skipped. No state between calls, no allocation.
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "vehicles/YTrianglePair.h"

class YMeshObject;
class YPhysicsHost;
class YSceneNode;
struct YContactRecord;
struct YContactSide;
struct YMatrix34;

/// The collision arrays of one mesh, in the mesh's local frame.
struct YCollisionMesh {
    const float* positions = nullptr;  ///< 3 per vertex
    uint32_t vertexCount = 0;
    const uint8_t* faceFlags = nullptr;      ///< bit 7 no collision, bits 0-4 material
    const float* faceNormals = nullptr;      ///< 3 per face, as stored
    const uint16_t* faceVertices = nullptr;  ///< 3 per face
    uint32_t faceCount = 0;
    const uint8_t* tree = nullptr;  ///< 28-byte records, root first
    uint32_t treeBytes = 0;

    /// The arrays of a loaded mesh; empty (not Usable) without a collision block.
    static YCollisionMesh From(const YMeshObject& mesh);
    /// A root record and faces to reach.
    bool Usable() const { return tree && treeBytes >= 28 && faceCount > 0; }
};

/// One intersecting triangle pair, in the frame of the tree that was
/// descended: the partner's frame when the mover's triangle drove, the
/// mover's when the partner's did.
struct YContactPair {
    const YTriangle* driving;
    const YTriangle* reached;
    YTrianglePair::Result points;
    bool moverDrives;  ///< true: points and triangles in the partner frame
    uint32_t moverFace;
    uint32_t partnerFace;
    uint8_t partnerFlags;        ///< face flags of the partner face (material in bits 0-4)
    const float* partnerNormal;  ///< the partner face's stored normal (partner frame)
    const float* moverNormal;    ///< the mover face's stored normal (mover frame)
};

/// What the narrow phase hands every intersecting pair to.
class YPairResponse {
public:
    virtual void OnPair(const YContactPair& pair) = 0;

protected:
    ~YPairResponse() = default;
};

class YNarrowPhase {
public:
    static constexpr int kStackEntries = 200;

    /// Body against body (tree form, with the 15-axis root test and the
    /// facing filter on mover triangles) or against level geometry (stack
    /// form, with the first-vertex filter on mover triangles). The
    /// matrices are the nodes' world matrices and their inverses. Answers
    /// the number of pushes refused for want of room (0 for trees of the
    /// loader's depth limit).
    static int32_t Collide(const YCollisionMesh& mover, const YMatrix34& moverWorld, const YMatrix34& moverInverse,
                           const YCollisionMesh& partner, const YMatrix34& partnerWorld,
                           const YMatrix34& partnerInverse, bool tree, YPairResponse& response);
};

/// The collision arrays of a node's visual: empty (not Usable) unless it is
/// a mesh with a collision block.
YCollisionMesh CollisionMeshOf(const YSceneNode* node);

/// The narrow phase of the mover record's current node against the
/// partner's node of level geometry (the partner record has no owner):
/// impulses, spark contacts and push-out go to the mover's record through
/// the level contact response. Does nothing without an owner or without
/// collision data on both nodes.
void CollideBodiesStack(YPhysicsHost& app, YContactRecord& mover, YContactSide& partner);

/// The same against a collision node of another rigid body (the partner
/// record has an owner): the body contact response writes both records.
void CollideBodiesTree(YPhysicsHost& app, YContactRecord& mover, YContactRecord& partner);

/// The entry the collision walks' sink calls: the tree form when the
/// partner record has an owner (mode word not 0), else the stack form.
/// A record with a nonzero mode word is a body's YContactRecord.
void CollideBodies(YPhysicsHost& app, YContactSide& mover, YContactSide& partner);
