#pragma once
// YBeam (class 12): the light cone of a lamp: a camera-facing trapezoid from
// the lamp along its local z axis, widening to the far rectangle, textured
// with "beam" and a scrolling "smoky" layer, plus an optional glow at the
// lamp. Made only from object files, and only while the level's
// LIGHT_BEAMS is on. Its flicker level lands in the node's texture
// attachment (kind 3).
//
// The object-file chunk is the 32-word parameter block (128 bytes).

#include <cstdint>

#include "fx/YEffect.h"
#include "render/YRendQueueTypes.h"

class YBeam : public YEffect {
public:
    static constexpr int kBlockBytes = 128;
    static constexpr uint32_t kFlagGlow = 0x100;
    static constexpr uint32_t kFlagLight = 0x200;
    static constexpr uint32_t kFlagGlowKind = 0x400;

    struct Params {
        float color[3] = {1.0f, 1.0f, 1.0f};
        float glowSize = 1.0f;  ///< the glow's size is this × 0.15
        float glowIntensity = 1.0f;
        uint32_t beamOn = 1;           ///< 0: no trapezoid (the glow may still show)
        float nearCorners[4][3] = {};  ///< P0..P3 at the lamp, local space
        float farCorners[4][3] = {};   ///< Q0..Q3
        float intensity = 1.0f;
        uint32_t flags = 0;
    };

    explicit YBeam(YSceneHost* owner);

    int32_t ClassId() const override { return kClassBeam; }
    bool IsA(int32_t id) const override { return id == kClassBeam || YEffect::IsA(id); }
    YObject* Clone() const override;
    int Load(YFileStream& s) override;
    /// 0 while LIGHT_BEAMS is off; else 1.
    int Draw(YView* view, YSceneNode* node) override;
    int Init(YSceneNode* node) override;
    /// The node's texture attachment instead of the colour attachment.
    YColorAttachment* GetColorAttachment(YSceneNode* node) override;

    /// Derived values, texture coordinates, indices, outline points.
    void Build();
    /// The box over the twelve outline points.
    void BoxFromOutline();

    Params params;
    float nearX = 0.0f, nearY = 0.0f, farX = 0.0f, farY = 0.0f, length = 0.0f, centreDistance = 0.0f;
    float positions[5][3] = {};  ///< world space, written by Draw
    float drawn[5][3] = {};      ///< the same in the view being drawn
    float uvs[5][2] = {};
    float smokeUvs[5][2] = {};
    uint16_t indices[12] = {};
    YRangeRecord range;
    YPrimGroup primitive;
    float outline[13][3] = {};  ///< twelve used
    YMaterialDesc material{};
    int32_t materialIndex = 0;
};
