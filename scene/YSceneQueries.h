#pragma once
// Query records of the scene walks: the mover query of moving bodies and
// rays, the volume query of projected shadows, the ray bundle of a car's
// wheels and the contact record side of the narrow phase. Segment queries
// use YSegment (core/YMath.h).

#include <cstdint>

#include "core/YMath.h"

class YSceneNode;

/// A segment swept by a moving body (projectiles, stones, debris, wheel
/// rays) and the nearest face it crosses. The segment's skip node is the
/// mover's own node. The best fraction bestNum / bestDen is the part of
/// the segment from its start to the nearest crossing found so far; the
/// caller starts it so that the first crossing is nearer (1 / 1 takes any
/// crossing within the segment).
struct YMoverQuery : YSegment {
    uint32_t hit = 0;            ///< 1 once a face was crossed (the wheel visit adds bit 1)
    uint8_t material = 0;        ///< terrain material (0-31) of the face crossed
    float normal[3] = {};        ///< world normal of that face, not normalised
    float planeDistance = 0.0f;  ///< normal · (world position of its first corner)
    uint32_t reserved = 0;
    float bestNum = 1.0f;
    float bestDen = 1.0f;
    YSceneNode* hitNode = nullptr;  ///< the node whose face was crossed

    /// The best fraction as one number (1 without a crossing of a fresh query).
    float Fraction() const { return bestDen != 0.0f ? bestNum / bestDen : 1.0f; }
    /// Start, end and the segment's derived fields; no crossing yet, best
    /// fraction 1.
    void Start(const float from[3], const float to[3])
    {
        Set(from, to);
        hit = 0;
        bestNum = bestDen = 1.0f;
        hitNode = nullptr;
    }
};

struct YShadowBuffers;

/// Three axes, each a direction with a lower and an upper bound. A shadow
/// image's query also carries its projection: rows mapping a world point p
/// to s, t and depth as n . p + w (0..1 inside the volume; the axes are the
/// same rows with lower -w and upper 1 - w), the world shadow direction and
/// the buffers the receiving meshes append their triangles to.
struct YVolumeQuery {
    struct Axis {
        float dir[3];
        float lower;
        float upper;
    };
    Axis axes[3];
    float rows[3][4];
    float direction[3];
    YShadowBuffers* buffers = nullptr;  ///< null: not a shadow query
};

/// One wheel ray: a mover query whose hit word is 0 without a hit, 1 for a
/// hit, with bit 1 (value 2) added when the hit belongs to an entity, and
/// the node of the querying car.
struct YWheelRay : YMoverQuery {
    YSceneNode* carNode = nullptr;
};

/// The box around all wheel rays of a car and the car's node; the level's
/// grid visit fills the box from the rays. A mesh answers at most
/// kMaxRays rays of one query.
struct YRayBundleQuery {
    static constexpr int32_t kMaxRays = 8;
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
