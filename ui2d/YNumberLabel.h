#pragma once
// YNumberLabel: a non-negative integer drawn digit by digit in cells of
// equal width, right-aligned in a fixed number of positions with thousands
// separators. The number is kept as digits, so drawing formats nothing.

#include "ui2d/YCanvasTypes.h"
#include "ui2d/YWidget.h"

class YNumberLabel : public YWidget {
public:
    YNumberLabel(YWidgetHost* app, const YRect* r);

    int32_t Draw() override;                 // 35
    int32_t GetTypeId() override;            // 74
    bool IsKindOf(int32_t typeId) override;  // 75
    /// Text colour, packed as the canvas takes it (blue low, red high).
    virtual void SetColor(uint32_t rgb);  // 76
    virtual void SetFont(int32_t font);   // 77

    void SetNumber(int32_t n);
    /// Pixels added to the width of "0" for a cell, and positions drawn.
    void SetFormat(int32_t spacing, int32_t digitCount);

    DigitArray digits;
    uint32_t color = 0;
    int32_t font = 0;
    int32_t spacing = 0;
    int32_t digitCount = 16;
};
