#pragma once
// YAnimWidget: a pixmap widget that takes part in the per-frame update; its
// Update forwards to Animate, which derived classes fill (sprites, sprite
// groups, the stat bar, the car preview).

#include "ui2d/YPixmapWidget.h"

class YAnimWidget : public YPixmapWidget {
public:
    explicit YAnimWidget(YWidgetHost* app);

    void Update(float dt) override;          // 58
    int32_t GetTypeId() override;            // 74
    bool IsKindOf(int32_t typeId) override;  // 75
    /// The animation step, dt in seconds; empty here.
    virtual void Animate(float dt);  // 77
    virtual void ReservedE();        // 78
};
