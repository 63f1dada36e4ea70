#pragma once
// YStatBar: a captioned bar whose fill slides to a new value over a
// quarter second with a smooth step (the car screen's statistics).

#include "ui2d/YAnimWidget.h"

class YStatBar : public YAnimWidget {
public:
    YStatBar(YWidgetHost* app, int32_t instant);
    ~YStatBar() override;

    int32_t Draw() override;                 // 35
    int32_t GetTypeId() override;            // 74
    bool IsKindOf(int32_t typeId) override;  // 75
    void Animate(float dt) override;         // 77

    /// Starts a slide from the current target to v (0..1); the same value
    /// changes nothing.
    void SetTarget(float v);
    void SetCaption(const char* text);
    /// The value the bar shows now.
    float ShownValue() const;

    char* caption = nullptr;
    float progress = 0.0f;
    float fromValue = 0.0f;
    float toValue = 0.0f;
    int32_t instant;
};
