#pragma once
// YKeyframe: one key of a sprite's track: transform, colour and opacity
// factors, clip rectangle, opacity blink and an optional loop point.

#include <cstdint>

#include "ui2d/YWidgetState.h"

struct YKeyframe {
    static constexpr int32_t kStateSize = 76;

    float x = 0.0f, y = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float angle = 0.0f;
    float offsetA = 0.0f, offsetB = 0.0f;
    float red = 1.0f, green = 1.0f, blue = 1.0f, alpha = 1.0f;
    float time = 0.0f;
    float clipLeft = -10000.0f, clipTop = -10000.0f, clipRight = 10000.0f, clipBottom = 10000.0f;
    float blinkRate = 0.0f;
    int32_t loopCount = 0;  ///< jumps back still to make; 0 none, negative endless
    float loopTime = 0.0f;

    /// The interpolated fields, in record order (time, loopCount and
    /// loopTime are not interpolated).
    static constexpr int kInterpolated = 16;
    float* Field(int i);
    const float* Field(int i) const { return const_cast<YKeyframe*>(this)->Field(i); }

    void Write(YStateWriter& w) const;
    void Read(YStateReader& r);
};
