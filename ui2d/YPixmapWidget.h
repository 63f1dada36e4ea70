#pragma once
// YPixmapWidget: one frame of a bank pixmap in the widget's rectangle
// (backgrounds, logos, decorations). The pixmap, frame and frame count are
// the base's fields.

#include "ui2d/YWidget.h"

class YPixmapWidget : public YWidget {
public:
    /// No pixmap yet (pixmap 0, frame 0, frame count 1).
    explicit YPixmapWidget(YWidgetHost* app);
    /// The rectangle is (0, 0) to frame 0's size.
    YPixmapWidget(YWidgetHost* app, int32_t pixmap);
    /// As above, then placed at (x, y) clamped into the bounds.
    YPixmapWidget(YWidgetHost* app, int32_t pixmap, int32_t x, int32_t y);

    int32_t Draw() override;                 // 35
    int32_t GetFrame() override;             // 37
    int32_t GetTypeId() override;            // 74
    bool IsKindOf(int32_t typeId) override;  // 75
    /// Selects a frame clamped to the pixmap's frames and sizes the
    /// rectangle to it; nothing when i is the current frame.
    virtual void SetFrame(int32_t i);  // 76
};
