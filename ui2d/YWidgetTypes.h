#pragma once
// Geometry records of the widget toolkit: integer rectangles, points and
// sizes in a plane's coordinates.

#include <cstdint>

struct YPoint {
    int32_t x = 0, y = 0;
};

struct YSize {
    int32_t w = 0, h = 0;
};

/// A float coordinate truncated toward zero; NaN and values out of range
/// give the int32 limits (which no rectangle contains).
inline int32_t TruncatedCoord(float v)
{
    if (!(v > -2147483648.0f))
        return INT32_MIN;
    if (!(v < 2147483648.0f))
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

struct YRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    /// The toolkit's containment rule: left < x <= right and top < y <= bottom
    /// (the left and top edges lie outside, the right and bottom inside).
    bool Contains(int32_t x, int32_t y) const { return left < x && x <= right && top < y && y <= bottom; }
    bool Contains(YPoint p) const { return Contains(p.x, p.y); }
    /// A pointer position, truncated toward zero.
    bool ContainsPoint(float x, float y) const { return Contains(TruncatedCoord(x), TruncatedCoord(y)); }
};
