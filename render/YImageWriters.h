#pragma once
// Image files of the screenshots: 32-bit BMP and JPEG.
//
// Both take 4-byte (or, for JPEG, 3-byte) pixels in the order blue, green,
// red, rows top to bottom, pitch bytes apart, and write the rectangle's
// pixels. Paths go through plat::ReplaceFile: the file is written beside
// its name and takes the name only when whole. They answer 1 when the whole
// file was written, 0 otherwise; a failed write leaves no file of the name
// (or the older one that was there).

#include <cstdint>

#include "render/YRendNull.h"

/// A bottom-up BMP: 54-byte header, then the rectangle's rows from the last
/// to the first, 4 bytes per pixel. Only 32-bit sources.
int WriteBmp32(const char* fileName, const uint8_t* pixels, int pitch, const YRendRect& rect, int bitsPerPixel);

/// A baseline JPEG of the rectangle at quality 0..100 (clamped), through
/// libjpeg; 24- or 32-bit sources at most 4096 pixels wide. The library's
/// errors end as a returned 0.
int WriteJpeg(const char* fileName, const uint8_t* pixels, int pitch, const YRendRect& rect, int bitsPerPixel,
              int quality);
