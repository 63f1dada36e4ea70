#pragma once
// Pictures drawn by code for the demo graphics banks: filled shapes,
// gradients and text in a built-in 5 x 7 pixel font, on PixmapImage
// (0xAARRGGBB pixels).

#include <cstdint>

#include "tools/mkdata/banks/PixmapEncode.h"

namespace art {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kFirstGlyph = 32;  ///< ' '
constexpr int kLastGlyph = 126;  ///< '~'

/// Row bits of a character of the built-in font (bit 4 is the leftmost
/// column); null for a character it does not have.
const uint8_t* GlyphRows(int c);

uint32_t Argb(int a, int r, int g, int b);
/// Blends colour c (with its alpha) over pixel (x, y); outside is ignored.
void Blend(PixmapImage& img, int x, int y, uint32_t c);
void FillRect(PixmapImage& img, int x0, int y0, int x1, int y1, uint32_t c);
/// A vertical gradient from top to bottom colour over the whole image.
void VerticalGradient(PixmapImage& img, uint32_t top, uint32_t bottom);
/// A frame of the given thickness inside the rectangle.
void Border(PixmapImage& img, int x0, int y0, int x1, int y1, int thickness, uint32_t c);
void FillCircle(PixmapImage& img, float cx, float cy, float radius, uint32_t c);
/// Draws text at (x, y) with each font pixel scale x scale image pixels.
void DrawText(PixmapImage& img, int x, int y, const char* text, int scale, uint32_t c);
/// Width of text in image pixels at a scale (one column of spacing).
int TextWidth(const char* text, int scale);
/// Text centred in the image.
void DrawTextCentred(PixmapImage& img, const char* text, int scale, uint32_t c);

}  // namespace art
