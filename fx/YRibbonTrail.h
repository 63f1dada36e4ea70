#pragma once
// YRibbonTrail (class 43): the ribbon that follows a moving node (the light
// trails of cars, the trails of projectiles). It samples the node's world
// position at most "maximum points" times per lifetime, forgets points
// older than the lifetime, and draws them as one camera-facing triangle
// strip whose width and colour run from the head (newest) to the tail.
// While the emit factor is at or below 0.003 it freezes but keeps drawing.
//
// Creators in code: construct, InitParams, attach as the visual of a node
// registered with the level, set the parameters and the emit factor, then
// Init with the node. Object files carry the 88-byte parameter block.

#include <cstdint>
#include <vector>

#include "fx/YStripEffect.h"

class YRibbonTrail : public YStripEffect {
public:
    static constexpr int32_t kMinPoints = 2;
    static constexpr int32_t kMaxPoints = 1000;  ///< 2000 vertices fit the 16-bit indices
    static constexpr int kBlockBytes = 88;
    static constexpr float kEmitThreshold = 0.003f;

    /// The 22-word parameter block.
    struct Params {
        float headWidth = 0.5f;
        float tailWidth = 1.0f;
        float reserved2 = 1.0f;
        uint32_t reserved3 = 0;
        float headColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};  ///< alpha has no default: the creator sets it
        float tailColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        int32_t maxPoints = 20;
        char texture[32] = "ribbon";
        float lifetime = 1.0f;  ///< seconds of game time a point lives
    };

    /// A point of the trail; index 0 is the newest.
    struct Point {
        float time = 0.0f;   ///< game time of emission
        float alpha = 0.0f;  ///< the emit factor when it was newest
        float pos[3] = {};
        float length = 0.0f;  ///< distance to the next older point (valid when one exists)
    };

    explicit YRibbonTrail(YSceneHost* owner);

    int32_t ClassId() const override { return kClassRibbonTrail; }
    bool IsA(int32_t id) const override { return id == kClassRibbonTrail || YStripEffect::IsA(id); }
    YObject* Clone() const override;
    /// The block; a maximum point count outside 2..1000 is refused.
    int Load(YFileStream& s) override;
    /// Always 1; with fewer than two points only the node's colour
    /// attachment (kind 1) is made.
    int Draw(YView* view, YSceneNode* node) override;
    /// Advances while the emit factor is above 0.003 (no flicker).
    void Update(YView* view, YSceneNode* node) override;
    int Init(YSceneNode* node) override;
    /// The trail disappears (no points).
    void Reset() override { pointCount = 0; }
    void UpdateStrip(YView* view, YSceneNode* node) override;

    /// Parameter defaults, head (0, 0, 0), emit factor 1.0, no points.
    void InitParams();
    /// Points, vertex, coordinate and index arrays for the maximum count
    /// (clamped to 2..1000); the trail is empty afterwards.
    void BuildStrip();

    Params params;
    float emitFactor = 1.0f;
    std::vector<Point> points;
    int32_t pointCount = 0;
    float head[3] = {};
    YRangeRecord strip;
    YPrimGroup primitive;
    std::vector<uint16_t> indices;
    std::vector<float> positions;  ///< world space, 2 vertices per point
    std::vector<float> uvs;
    std::vector<float> drawn;  ///< positions in the view being drawn
    YMaterialDesc material{};
    int32_t materialIndex = 0;

private:
    void RefreshNodeBounds();
};
