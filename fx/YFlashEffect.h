#pragma once
// YFlashEffect (class 29): a short lens flare at a node, a quarter of a
// second long, shown when a car comes back into play. Made in code by the
// car's model set-up; object files cannot hold it (Load fails).

#include <cstdint>

#include "fx/YEffect.h"

class YFlashEffect : public YEffect {
public:
    explicit YFlashEffect(YSceneHost* owner) : YEffect(owner) {}

    int32_t ClassId() const override { return kClassFlashEffect; }
    bool IsA(int32_t id) const override { return id == kClassFlashEffect || YEffect::IsA(id); }
    YObject* Clone() const override;
    int Load(YFileStream&) override { return 0; }
    /// Always 0; while active hands one flare (kind 6) to the view.
    int Draw(YView* view, YSceneNode* node) override;
    /// Takes a fresh flare identifier.
    int Init(YSceneNode* node) override;

    /// Starts the flash: the first draw takes the game time as its start.
    void Trigger()
    {
        active = 1;
        startTime = 0.0f;
    }

    uint32_t active = 0;
    float startTime = 0.0f;
    uint32_t flareId = 0;
    float color[3] = {1.0f, 1.0f, 1.0f};
};
