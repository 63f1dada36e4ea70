#pragma once
// The demo fonts' vector form: every printable byte of the Windows-1250
// code page as strokes in a unit grid, drawn anti-aliased at any scale.
//
// The grid: columns from 0, rows from -2 (marks above capitals) to 8
// (marks below the baseline); capitals span rows 0 to 6, small letters 2
// to 6. Letters and signs are strokes joining the lit cells of the
// built-in 5 x 7 font (art::GlyphRows) and of a few signs of our own;
// accented letters are a base letter with marks (acute, caron, ring,
// dot, ogonek, cedilla, breve, circumflex, diaeresis, double acute,
// stroke) placed over or under it.

#include <cstdint>
#include <vector>

#include "tools/mkdata/banks/PixmapEncode.h"

namespace vfont {

constexpr float kTopRow = -2.0f;
constexpr float kRows = 11.0f;  ///< rows -2 .. 8

struct Stroke {
    float x0, y0, x1, y1;
};

/// The strokes of a Windows-1250 byte and the width it takes (in grid
/// units, spacing included). false for bytes the code page leaves
/// undefined and for control codes; the space and the no-break space
/// answer true with no strokes.
bool Glyph(uint8_t byte, std::vector<Stroke>* strokes, float* width);

/// The strokes drawn white with coverage as alpha, scale pixels per grid
/// unit, stroke half-width halfWidth units; the image is
/// ceil(width x scale) x round(kRows x scale) pixels.
PixmapImage Render(const std::vector<Stroke>& strokes, float width, float scale, float halfWidth);

}  // namespace vfont
