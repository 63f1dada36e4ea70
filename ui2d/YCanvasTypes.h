#pragma once
// Records of the 2D canvas: the target surface, the transform and clip
// stacks, the text-state stack and the digit array of drawn numbers.
// Colours are packed 32-bit values with blue in the low byte, then green,
// red and alpha; integer colour arguments are 0x00RRGGBB.

#include <cstdint>

/// The caller's description of the surface the canvas draws on.
struct YSurfaceDesc {
    uint8_t* pixels = nullptr;  ///< null when drawing through the renderer
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 32;
    int32_t pitch = 0;                                       ///< bytes per row
    int32_t clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;  ///< end exclusive
};

/// One level of the transform stack.
struct YTransformEntry {
    float matrix[16];     ///< row-major, translation in the last column
    float colour[4];      ///< red, green, blue, alpha factors
    float spacingOffset;  ///< added to every font's spacing
    float secondOffset;   ///< accumulated like the spacing offset; not drawn with
    int32_t polyStart;    ///< this level's clip polygon in the vertex pool
    int32_t polyCount;
};

/// One level of the clip-rectangle stack: what a push replaced.
struct YClipRectEntry {
    int32_t clip[4];
    int32_t polyStart;
    int32_t polyCount;
};

/// One saved text state.
struct YTextState {
    YTextState* below = nullptr;
    float spacing = 0.0f;
    float extraWidth = 0.0f;
    int32_t askedFont = 0;
    int32_t previousFont = 0;
    uint8_t colour[3] = {0, 0, 0};  ///< blue, green, red
};

/// The decimal digits of a number, least significant first.
struct DigitArray {
    static constexpr int kDigits = 20;
    int32_t digits[kDigits] = {};

    /// Writes the digits of a non-negative n (n = 0: all zero). Answers 0.
    int32_t SetNumber(int64_t n);
    void Clear();
};
