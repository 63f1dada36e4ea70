#pragma once
// YNodeOwner: the side of a game entity (car, projectile, body) that its
// scene nodes call. The entity classes above the scene implement it.

#include <cstdint>

class YSceneNode;
struct YMatrix34;

/// What the level's visibility pass keeps on a car, view after view: the
/// application clock (seconds) when its node was last in a view, the
/// squared distance to the nearest camera and to the nearest other car that
/// a view's player follows. The start values (seen now, at the camera)
/// hold a car that was never drawn as seen.
struct YCarSight {
    float seenTime = 0.0f;
    float cameraDist2 = 0.0f;
    float viewedCarDist2 = 0.0f;
};

class YNodeOwner {
public:
    /// The entity takes the node; null tells it that its node is gone.
    virtual void AttachNode(YSceneNode* node) = 0;
    /// A new local matrix was set on the entity's node.
    virtual void SetPoseMatrix(const YMatrix34& m) = 0;
    /// Entity family test by entity type id (4 a car, 2 a rigid body).
    virtual bool IsKindOf(int32_t type) const = 0;
    /// The entity's flags word (bit 0x40: left out of static collision).
    virtual uint32_t EntityFlags() const = 0;
    /// A car's "SHADOW_CLIP_MIN" and "SHADOW_CLIP_MAX"; false for others.
    virtual bool ShadowClip(float* min, float* max) const = 0;

    /// A car's centre-of-mass offset in its own frame (where its shadow is
    /// cast from); false for others.
    virtual bool CentreOfMassOffset(float* /*out3*/) const { return false; }
    /// The entity's damage, 0..1 (damage layers of its meshes).
    virtual float DamageAmount() const { return 0.0f; }
    /// For a car whose wheel hangs on `wheelNode`: writes that wheel's spin
    /// rate and answers true; false for other nodes and entities.
    virtual bool WheelSpinRate(const YSceneNode* /*wheelNode*/, float* /*rate*/) const { return false; }
    /// A car's visibility values; null for other entities.
    virtual YCarSight* Sight() { return nullptr; }

protected:
    ~YNodeOwner() = default;
};
