#pragma once
// Pixmap records of the graphics banks and their decoding into the pixel
// format of the display.
//
// A record (little-endian) is a 20-byte header and its data:
//   0  u32  record size: 20 + data bytes + 3
//   4  u16  flags: bits 0-4 pixel format; 0x100 alpha; 0x200 premultiply
//           colours by alpha when decoded; 0x800 run-length rows; 0x4000 JPEG
//   6  u16  palette number          8  u16  not read here
//   10 u16  width                   12 u16  height
//   14 u16  stored x                16 u16  stored y     18 u16 not read here
//   20 ...  data
// Pixel formats: 8 palette index (with the JPEG flag: a JPEG alpha mask that
// decodes to 9), 9 alpha mask in runs, 15 RGB 5:5:5 u16, 16 RGB 5:6:5 u16,
// 24 blue, green, red bytes. With the alpha flag a 16-bit pixel is its u16 and
// one opacity byte, a 24-bit pixel blue, green, red, opacity.
//
// Run-length rows (0x800): at 20 a u32 0 and height u32 row end offsets,
// counted from the run bytes at 24 + 4 * height. A run is a control byte c,
// count (c & 63) + 1 and kind c >> 6: 0 and 3 count pixels with no data,
// 1 count colour pixels, 2 count colour pixels each with a byte (255 - alpha).
// Mask runs (format 9): c >= 128 is (c & 127) + 1 pixels of mask 255 (clear)
// with no data, c < 128 is followed by c + 1 mask bytes (255 - alpha).
//
// Decoded targets: 15, 16, 24, and 32, which is recorded as format 24 with
// four bytes per pixel (blue, green, red, alpha 255 for opaque pixels, in
// plain records and in kind-1 runs).
//
// Every width, height, count, offset and run read from a record is checked
// against the record's size and the destination's capacity before use, also
// in a record that is only copied (CheckPixmap); a bad record decodes to 0
// and nothing is read or written outside the two buffers.
// Main thread only.

#include <cstddef>
#include <cstdint>

constexpr uint32_t kPixmapHeaderSize = 20;
constexpr uint32_t kPixmapCopySize = 23;  ///< header and 3 more bytes, copied into a rebuilt record
constexpr uint32_t kPixmapTrailer = 3;    ///< bytes counted in the size after the data

constexpr uint16_t kPixmapFormatBits = 0x1F;
constexpr uint16_t kPixmapAlpha = 0x100;
constexpr uint16_t kPixmapPremultiply = 0x200;
constexpr uint16_t kPixmapUncodedRead = 0x400;
constexpr uint16_t kPixmapRuns = 0x800;
constexpr uint16_t kPixmapGreyRuns = 0x1800;  ///< both bits, with format 8
constexpr uint16_t kPixmapJpeg = 0x4000;

constexpr int kPixmapIndexed = 8;  ///< palette indices; with the JPEG flag an alpha mask
constexpr int kPixmapMask = 9;
constexpr int kPixmapRgb555 = 15;
constexpr int kPixmapRgb565 = 16;
constexpr int kPixmapBgr24 = 24;
constexpr int kPixmapTarget32 = 32;  ///< decode target only; recorded as 24

// Field offsets of the header.
constexpr uint32_t kPixmapOffSize = 0;
constexpr uint32_t kPixmapOffFlags = 4;
constexpr uint32_t kPixmapOffPalette = 6;
constexpr uint32_t kPixmapOffWidth = 10;
constexpr uint32_t kPixmapOffHeight = 12;
constexpr uint32_t kPixmapOffX = 14;
constexpr uint32_t kPixmapOffY = 16;
// JPEG colour with alpha: sizes of the run layer and of the stream, then both.
constexpr uint32_t kPixmapOffLayerSize = 28;
constexpr uint32_t kPixmapOffJpegSize = 32;
constexpr uint32_t kPixmapOffLayer = 36;
// JPEG alpha mask: decoded data size, then the grayscale stream.
constexpr uint32_t kPixmapOffMaskSize = 20;
constexpr uint32_t kPixmapOffMaskJpeg = 24;

// Run control bytes of colour images.
constexpr int kRunCountBits = 0x3F;
constexpr int kRunSkip = 0;
constexpr int kRunColour = 1;
constexpr int kRunAlpha = 2;
constexpr int kRunEnd = 3;  ///< no data; the canvas stops the image at it
constexpr int kRunMaxCount = 64;
constexpr int kMaskRunMax = 128;

/// Brings the record at src (srcAvailable bytes readable there; the record's
/// own size must fit) into the pixel format target (15, 16, 24 or 32) and
/// writes the decoded record to dst (dstCapacity bytes writable). Raw 24-bit
/// sources become 5:6:5 first unless the target is 24 or 32; raw 5:6:5
/// sources become 5:5:5, 24 or 32; other raw formats and targets are copied
/// unchanged. JPEG forms are decompressed (16-bit targets with a 4 x 4
/// ordered dither). src and dst may be the same or overlap. Answers 1, or 0
/// for a record it cannot decode or a destination too small.
int DecodePixmap(const uint8_t* src, size_t srcAvailable, uint8_t* dst, size_t dstCapacity, int target);

/// Decompresses the JPEG stream (jpegSize bytes) of a width x height image
/// into packed rows at pixels (outSize bytes writable). mode 0: RGB 5:5:5,
/// 1: RGB 5:6:5 (both dithered, u16 little-endian), 2: blue, green, red
/// bytes, 3: blue, green, red, 255. The stream's own size must be width x
/// height. Answers 1, or 0 when refused.
int DecodeJpeg16(const uint8_t* jpeg, uint8_t* pixels, int width, int height, int mode, uint32_t jpegSize,
                 uint32_t outSize);

/// JPEG colour with its alpha run layer (flags 0x4000 | 0x100) to a
/// run-length record of target; arguments as DecodePixmap.
int DecodeJpegRgb(const uint8_t* src, size_t srcAvailable, uint8_t* dst, size_t dstCapacity, int target);

/// JPEG alpha mask (format 8 with 0x4000) to mask runs (flags 0x809); the
/// target does not matter. Arguments as DecodePixmap.
int DecodeJpegAlphaRuns(const uint8_t* src, size_t srcAvailable, uint8_t* dst, size_t dstCapacity, int target);

/// The 3-byte pixel "5:6:5 and one extra byte", as a value: bits 0-15 the u16
/// (red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3), each part clamped to
/// its range, bits 16-23 extra. Channels are on the 8-bit scale.
uint32_t PackRgb565(int red, int green, int blue, int extra);

/// Checks a decoded record (no JPEG flag) at rec, available bytes readable
/// there, as decoded for a MetaSet of the given pixel depth (15, 16, 24 or
/// 32): its size fits, and its width and height (uncoded) or its row table
/// and every run (coded) lie inside its size, no row passing the width.
/// Pixel bytes: 1 for format 8 (2 with alpha) and 9; 2 for 15 and 16 (3
/// with alpha); 3 for 24 (4 with alpha, or at depth 32). Runs as the canvas
/// reads them: grey runs (8 with 0x1800), mask runs (9), index runs (8
/// without alpha), kind runs (the rest). Answers 1, or 0 for a record that
/// fails or of a format no reader knows.
int CheckPixmap(const uint8_t* rec, size_t available, int depth);
