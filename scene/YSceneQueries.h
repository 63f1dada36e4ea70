#pragma once
// Query records of the scene walks: the volume query of projected shadows,
// the ray bundle of a car's wheels and the contact record side of the
// narrow phase. Segment and mover queries use YSegment (core/YMath.h).

#include <cstdint>

class YSceneNode;

/// Three axes, each a direction with a lower and an upper bound.
struct YVolumeQuery {
    struct Axis {
        float dir[3];
        float lower;
        float upper;
    };
    Axis axes[3];
};

/// One wheel ray: a segment, its hit word (0 no hit; bit 1 set: the hit
/// belongs to an entity) and the node of the querying car.
struct YWheelRay {
    float start[3] = {};
    float end[3] = {};
    uint32_t hit = 0;
    YSceneNode* carNode = nullptr;
};

/// The box around all wheel rays of a car and the car's node; the level's
/// grid visit fills the box from the rays.
struct YRayBundleQuery {
    float centre[3] = {};
    float half[3] = {};
    float radius = 0.0f;
    YSceneNode* carNode = nullptr;
    int32_t rayCount = 0;
    YWheelRay* rays = nullptr;
};

/// The fields of a body's contact record that the collision walks use;
/// the physics record starts with them.
struct YContactSide {
    int32_t mode = 0;            ///< 0: against level geometry (stack), else body against body (tree)
    YSceneNode* node = nullptr;  ///< the node being tested
};

/// The collision code below the walks: the narrow phase and the level's
/// static-node collision. Implemented by the physics and the level.
class YCollisionSink {
public:
    /// Narrow phase of two collision nodes; tree selects body against body.
    virtual void CollideBodies(YContactSide& first, YContactSide& second, bool tree) = 0;
    /// The level's collision of the record's node against static nodes.
    virtual void CollideWithStaticNodes(YContactSide& record) = 0;

protected:
    ~YCollisionSink() = default;
};
