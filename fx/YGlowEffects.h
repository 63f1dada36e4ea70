#pragma once
// Small effect classes that mark light sources without geometry of their
// own: they hand glow and lens-flare requests to the view being drawn (the
// scene extras pass draws them later) or queue one textured streak. The
// shared distance fade dims lights, beams and glows between two fractions
// of the view distance. The fire (22) keeps data only and draws nothing.

#include <cstdint>

#include "fx/YEffect.h"
#include "render/YRendQueueTypes.h"

/// Fade of a light at view-space point v: 1 up to LIGHT_DIST_START × the
/// view distance, 0 beyond LIGHT_DIST_END × it, linear between; with
/// ALPHA_DISTANCE not exactly 1 also the depth term; times the node's
/// opacity.
float DistanceFade(YSceneHost* host, const float v[3], const YSceneNode& node);

/// Class 33: a lens flare at the node, with a glow beyond 150 units.
class YFlareLight : public YEffect {
public:
    static constexpr int kBlockBytes = 24;
    static constexpr uint32_t kFlagGlow = 0x100;
    static constexpr uint32_t kFlagOff = 0x200;

    explicit YFlareLight(YSceneHost* owner) : YEffect(owner) {}
    int32_t ClassId() const override { return kClassFlareLight; }
    bool IsA(int32_t id) const override { return id == kClassFlareLight || YEffect::IsA(id); }
    YObject* Clone() const override;
    int Load(YFileStream& s) override;
    int Draw(YView* view, YSceneNode* node) override;
    /// The node's texture attachment; its identifier keys the flare.
    YColorAttachment* GetColorAttachment(YSceneNode* node) override;

    float color[3] = {};
    float size = 0.0f;
    float intensity = 0.0f;
    uint32_t flags = 0;  ///< bits 0-7 flare kind
};

/// Class 50: a glow at the node.
class YGlowPoint : public YEffect {
public:
    static constexpr int kBlockBytes = 24;

    explicit YGlowPoint(YSceneHost* owner) : YEffect(owner) {}
    int32_t ClassId() const override { return kClassGlowPoint; }
    bool IsA(int32_t id) const override { return id == kClassGlowPoint || YEffect::IsA(id); }
    YObject* Clone() const override;
    int Load(YFileStream& s) override;
    int Draw(YView* view, YSceneNode* node) override;

    uint32_t flags = 0;  ///< bit 10 glow kind
    float color[3] = {};
    float size = 0.0f;
    float intensity = 0.0f;
};

/// Class 51: one textured streak along the node's z axis (sprite mode 4).
class YStreakEffect : public YEffect {
public:
    explicit YStreakEffect(YSceneHost* owner);
    int32_t ClassId() const override { return kClassStreakEffect; }
    bool IsA(int32_t id) const override { return id == kClassStreakEffect || YEffect::IsA(id); }
    YObject* Clone() const override;
    int Draw(YView* view, YSceneNode* node) override;
    int Init(YSceneNode* node) override;
    /// White, length 0.5, width 0.1, texture "spark"; Init; the box.
    void InitTrail(YSceneNode* node);

    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float length = 0.5f;
    float width = 0.1f;
    YMaterialDesc material{};
    int32_t materialIndex = 0;
};

/// Class 52: a glow seen only from within a cone about the node's z axis;
/// made from files only while LIGHT_BEAMS is on.
class YDirectionalGlow : public YEffect {
public:
    static constexpr int kBlockBytes = 40;

    explicit YDirectionalGlow(YSceneHost* owner) : YEffect(owner) {}
    int32_t ClassId() const override { return kClassDirectionalGlow; }
    bool IsA(int32_t id) const override { return id == kClassDirectionalGlow || YEffect::IsA(id); }
    YObject* Clone() const override;
    int Load(YFileStream& s) override;
    int Draw(YView* view, YSceneNode* node) override;
    /// The angle factor for the cosine c between the axis and the line of
    /// sight (c clamped to -1..1): 1 inside, 0 beyond the outer angle.
    float AngleFactor(float c, bool& visible) const;

    uint32_t flags = 0;  ///< bit 10 glow kind
    float color[3] = {};
    float size = 0.0f;
    float intensity = 0.0f;
    float innerAngle = 0.0f;  ///< radians
    float outerAngle = 0.0f;
    float fadeRate = 0.0f;
    uint32_t reserved = 0;
};

/// Class 22: data only; files cannot hold it and it draws nothing.
class YFire : public YObject {
public:
    explicit YFire(YSceneHost* owner) : YObject(owner) {}
    int32_t ClassId() const override { return kClassFire; }
    bool IsA(int32_t id) const override { return id == kClassFire || YObject::IsA(id); }
    int Load(YFileStream&) override { return 0; }

    float size = 20.0f;
    char texture[32] = "fire";
    int32_t textureHandle = -1;
    float values[3] = {5.0f, 4.0f, 100.0f};
};
