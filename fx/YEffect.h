#pragma once
// YEffect (class 39): base of every animated visual: strip effects, beams,
// glows, flares, streaks, the global light, the flicker effect, the light
// objects and the particle systems. Its animation block (YFlicker) makes
// the node it hangs on pulse or flicker: each frame a level from a periodic
// waveform of the application clock, flattened towards 0.5 with the
// distance to the camera, goes into the node's colour attachment.

#include <cstdint>

#include "core/YMath.h"
#include "scene/YObject.h"

class YColorAttachment;

/// The 25-word animation block: kind, intensity (gain), frequency, phase,
/// floor (offset[0]), reserved words, eight partials.
using YFlicker = YEffectWave;

class YEffect : public YObject {
public:
    /// The object with the block's defaults (random phase and partials).
    explicit YEffect(YSceneHost* owner);

    int32_t ClassId() const override { return kClassEffect; }
    bool IsA(int32_t id) const override { return id == kClassEffect || YObject::IsA(id); }
    YObject* Clone() const override;
    /// Animate with the view's camera position.
    void Update(YView* view, YSceneNode* node) override;

    /// Slot 21: the node's colour attachment, made when it has none.
    virtual YColorAttachment* GetColorAttachment(YSceneNode* node);

    /// Writes the flicker level into the node's colour attachment and
    /// answers it.
    YColorAttachment* Animate(const float cameraPosition[3], YSceneNode* node);
    void CopyAnimation(const YEffect& source) { flicker = source.flicker; }
    /// The level of the block at clock time t and camera distance d.
    static float FlickerLevel(const YFlicker& f, float t, float d);

    YFlicker flicker;
};

/// Centre (min + max) / 2 and half extent (max - min) / 2.
void BoxToCenterExtent(const float min[3], const float max[3], float centre[3], float half[3]);
/// Float red, green, blue to bytes blue, green, red, each min(round(v * 255), 255).
void PackColorBGR(float r, float g, float b, uint8_t out[3]);
/// 0xRRGGBB to floats, each byte / 255.
void UnpackColor24(uint32_t rgb, float out[3]);
