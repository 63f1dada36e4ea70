#pragma once
// YGradientBox: a rectangle filled with four corner colours (the
// translucent panels behind menu screens and the race display).

#include "ui2d/YWidget.h"

class YGradientBox : public YWidget {
public:
    explicit YGradientBox(YWidgetHost* app);
    YGradientBox(YWidgetHost* app, const YRect* r);

    /// Copies the rectangle only; the size stays.
    void SetRect(const YRect* r) override;   // 20
    int32_t Draw() override;                 // 35
    int32_t GetTypeId() override;            // 74
    bool IsKindOf(int32_t typeId) override;  // 75

    /// Every corner takes the colour's red, green and blue, opaque.
    void SetColor(uint32_t rgb);
    /// Every corner takes the colour with its alpha unchanged.
    void SetColorARGB(uint32_t argb);

    /// Top-left, bottom-left, bottom-right, top-right (blue low, alpha high).
    uint32_t cornerColors[4] = {0, 0, 0, 0};
};
