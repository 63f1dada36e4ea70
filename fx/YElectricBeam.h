#pragma once
// YElectricBeam (class 38): an electric bolt: a jittering polyline along a
// Catmull-Rom spline from the node's origin along its local z axis, drawn
// as a camera-facing strip. Each interior point drifts with a random-walk
// velocity and is held within a box around the spline; the bolt freezes
// while game time stands still.
//
// Creators in code (the car's model, the energy station): construct, attach
// as the visual of a node, set block A, Build, then Init with the node.
// The object-file chunk is block A (60 bytes) then block B (68 bytes).

#include <cstdint>
#include <vector>

#include "fx/YEffect.h"
#include "render/YRendQueueTypes.h"

class YElectricBeam : public YEffect {
public:
    static constexpr int32_t kMaxSegments = 1000;  ///< 2n + 4 vertices fit the 16-bit indices
    static constexpr int kBlockABytes = 60;
    static constexpr int kBlockBBytes = 68;
    static constexpr uint32_t kLightFlag = 0x8;  ///< block B word 0: a light at the bolt
    static constexpr uint32_t kInitialSeed = 9431459u;

    struct BlockA {
        float length = 0.0f;  ///< along the local z axis
        float width = 0.0f;   ///< jitter range across the bolt and strip width
        float reserved2 = 0.0f;
        int32_t segments = 0;  ///< interior points
        float reserved[3] = {};
        char texture[32] = {};  ///< "ebeam#30" when empty
    };

    struct Point {
        float base[3] = {};   ///< local
        float drawn[3] = {};  ///< smoothed, then world
        float side[3] = {};
        float velocity[3] = {};  ///< each in -1..1
        float extra = 0.0f;      ///< starts as rand() % 30; the motion writes factor × dt
        float factor = 1.0f;     ///< 0.8 .. 1.2
    };

    explicit YElectricBeam(YSceneHost* owner);

    int32_t ClassId() const override { return kClassElectricBeam; }
    bool IsA(int32_t id) const override { return id == kClassElectricBeam || YEffect::IsA(id); }
    YObject* Clone() const override;
    /// Both blocks; a segment count outside 0..1000 is refused.
    int Load(YFileStream& s) override;
    /// Always 1.
    int Draw(YView* view, YSceneNode* node) override;
    /// Flicker, then one motion step when game time moved.
    void Update(YView* view, YSceneNode* node) override;
    int Init(YSceneNode* node) override;

    /// Points from the calendar-seeded generator, strip arrays, control
    /// points along the axis. A segment count set in code is clamped to
    /// 0..1000.
    void Build();
    /// One motion step of dt seconds (no step for dt <= 0.00001).
    void Step(float dt);
    /// The Catmull-Rom point of C0..C3 at t.
    void SplinePoint(float t, float out[3]) const;
    /// The box (-width, -width, 0) .. (width, width, length).
    void SetBoxFromParams();

    BlockA a;
    uint32_t lightWords[17] = {};  ///< block B: a light parameter block
    uint32_t seed = kInitialSeed;
    std::vector<Point> points;
    std::vector<uint16_t> indices;
    std::vector<float> positions;  ///< world space
    std::vector<float> drawn;      ///< the same in the view being drawn
    std::vector<float> uvs;
    YRangeRecord range;
    YPrimGroup primitive;
    YMaterialDesc material{};
    int32_t materialIndex = 0;
    int32_t materialCount = 1;
    float lastMotion = 0.0f;   ///< game time of the last motion step
    float control[4][3] = {};  ///< C0..C3, local
};
