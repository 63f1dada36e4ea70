#pragma once
// Readers of the decoded image records of a Set (the format DecodePixmap of
// core/YPixmap.h writes): the expansion of a frame to 32-bit pixels before
// it is packed into texture pages, and the reading of one pixel for the
// widgets' hit tests.
//
// Decoded record: u32 size, u16 flags (bits 0-4 kind: 8 palette indices,
// 9 alpha only, 15 RGB 5:5:5, 16 RGB 5:6:5, 24 blue, green, red; 0x100
// alpha inside; 0x300 both: colours premultiplied; 0x800 coded rows;
// 0x1800 with kind 8 grey runs; 0x400 read uncoded by the pixel reader),
// u16 palette, u16 -, u16 width, u16 height, u16 x, u16 y, u16 -; at 20
// raw rows, or for coded rows height + 1 u32 row offsets counted from the
// coded rows at 24 + 4 * height.
//
// Every offset, run and count is checked against the record's own size:
// runs that overrun their row are cut, a row table that leaves the record
// fails the image. Pure functions.

#include <cstdint>

/// Kind 8 with both bits of 0x1800.
bool IsGreyRunPixmap(const uint8_t* image);
/// Kind 9 with flag bits 0x1800 equal to 0x800.
bool IsAlphaRunPixmap(const uint8_t* image);

/// Writes the colour image's width x height pixels (blue, green, red,
/// alpha) to target. alphaImage (raw alpha bytes) and palette (256 x red,
/// green, blue) may be null; a palette image without a palette reads its
/// indices as grey levels. premultiplied is 1 when the colours are
/// premultiplied by alpha. Answers 1, or 0 for a kind it cannot read or a
/// record that does not hold what its header says. A type-3 run stops the
/// image; the rest stays as it was.
int32_t ExpandPixmap32(uint8_t* target, const uint8_t* colourImage, const uint8_t* alphaImage, const uint8_t* palette,
                       int32_t* width, int32_t* height, int32_t* premultiplied);

/// The hit-test value of pixel (x, y) of a colour image: 1 and *value, or
/// 0 outside the image and where the image cannot say.
int32_t ReadPixmapPixel(const uint8_t* image, int32_t x, int32_t y, uint32_t* value);
