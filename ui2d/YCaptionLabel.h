#pragma once
// YCaptionLabel: one line of text aligned inside its rectangle and clipped
// to it, always in the label's own font and colour (texts of the race
// display).

#include "ui2d/YTextLabel.h"

class YCaptionLabel : public YTextLabel {
public:
    YCaptionLabel(YWidgetHost* app, const YRect* rect, const char* text, int32_t align);

    int32_t Draw() override;                 // 35
    int32_t GetTypeId() override;            // 74
    bool IsKindOf(int32_t typeId) override;  // 75
};
