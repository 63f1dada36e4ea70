#pragma once
// YTimeLabel: a time in seconds as minutes ' seconds " hundredths in
// fixed-width digit cells (plain mode, 0 to under an hour), or a signed
// difference of up to a minute (signed mode): lap times and gaps.

#include "ui2d/YTextLabel.h"

class YTimeLabel : public YTextLabel {
public:
    YTimeLabel(YWidgetHost* app, const YRect* rect, int32_t align, int32_t signedMode);

    int32_t Draw() override;                 // 35
    int32_t GetTypeId() override;            // 74
    bool IsKindOf(int32_t typeId) override;  // 75

    /// Stores the value; no invalidation (the label is drawn every frame).
    void SetTime(float seconds) { this->seconds = seconds; }
    /// In signed mode a cleared flag shows dashes instead of the difference.
    void SetShowFraction(int32_t flag) { hasValue = flag; }

    /// The six cell characters for a time.
    static void Cells(float seconds, int32_t signedMode, int32_t hasValue, char out[6]);

    int32_t hasValue = 1;
    int32_t signedMode;
    float seconds = 0.0f;
};
