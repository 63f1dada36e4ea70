#pragma once
// Encoders for stored pixmap records: the byte form a graphics bank keeps for
// each image of a Set and that DecodePixmap (core/YPixmap.h) turns into the
// display's pixel format. Used by the bank writer and by the tests.
//
// How to call:
//
//     PixmapImage img(64, 32);                 // all pixels 0 (clear black)
//     img.At(3, 4) = 0xFF2080C0;               // 0xAARRGGBB, alpha 255 = opaque
//     PixmapEncodeOptions opt;
//     opt.x = 100; opt.y = 40;                 // stored screen position
//     std::vector<uint8_t> rec = EncodePixmap(img, PixmapEncoding::Rgb565Runs, opt);
//     if (rec.empty()) { /* refused: see below */ }
//     // rec is one whole record, starting with its u32 size (== rec.size());
//     // append it to the Set block as it is.
//
// Record layout (little-endian): u32 size = 20 + data + 3; u16 flags (bits 0-4
// pixel format, 0x100 alpha, 0x200 premultiply on decode, 0x800 run-length
// rows, 0x4000 JPEG); u16 palette number; u16 unused; u16 width; u16 height;
// u16 x; u16 y; u16 unused; data; 3 zero bytes.
//
// Alpha conventions of the stored forms (the encoders convert for you):
// - plain records with alpha store the opacity byte as it is (255 opaque);
// - run-length rows code clear pixels (alpha 0) as skip runs, opaque pixels
//   as colour runs and the rest as colour + byte (255 - alpha) runs;
// - alpha masks (MaskRuns, JpegMask) store 255 - alpha per pixel, so 255 is
//   clear.
//
// Every encoder answers an empty vector when it refuses: width or height
// outside 0..65535, a pixel array whose size is not width * height, a record
// that would pass 4 GiB, or a JPEG compressor error.
// Pure functions, callable from any thread.

#include <cstddef>
#include <cstdint>
#include <vector>

/// A 32-bit image: width * height pixels 0xAARRGGBB, row after row.
struct PixmapImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    PixmapImage() = default;
    PixmapImage(int w, int h, uint32_t fill = 0)
        : width(w), height(h), pixels(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0), fill)
    {}
    uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

/// The stored forms of a colour or alpha image.
enum class PixmapEncoding {
    Rgb555,       ///< format 15, plain, opaque (alpha ignored)
    Rgb565,       ///< format 16, plain, opaque
    Bgr24,        ///< format 24, plain, opaque (blue, green, red)
    Rgb555Alpha,  ///< format 15 + 0x100: u16 and an opacity byte per pixel
    Rgb565Alpha,  ///< format 16 + 0x100
    Bgr24Alpha,   ///< format 24 + 0x100: blue, green, red, opacity
    Rgb555Runs,   ///< format 15 + 0x100 + 0x800: run-length rows
    Rgb565Runs,   ///< format 16 + 0x100 + 0x800
    Bgr24Runs,    ///< format 24 + 0x100 + 0x800
    Jpeg,         ///< 0x4000: colour JPEG, opaque
    JpegAlpha,    ///< 0x4000 + 0x100 + 0x800: run layer of the alpha plus a colour JPEG
    JpegMask,     ///< format 8 + 0x4000: the alpha as a grayscale JPEG (decodes to MaskRuns)
    MaskRuns,     ///< format 9 + 0x800: the alpha as mask runs
};

struct PixmapEncodeOptions {
    uint16_t palette = 0;  ///< palette number (offset 6), 0 for none
    uint16_t x = 0;        ///< stored position (offsets 14 and 16)
    uint16_t y = 0;
    int quality = 90;          ///< JPEG quality, 1..100 (clamped)
    bool premultiply = false;  ///< JpegAlpha only: sets 0x200, the decoder multiplies colours by alpha
};

/// One record of image in the given form; empty when refused.
std::vector<uint8_t> EncodePixmap(const PixmapImage& image, PixmapEncoding encoding,
                                  const PixmapEncodeOptions& options = {});

/// An image of palette indices (format 8). alpha is empty for an opaque
/// image, else width * height opacity values (255 opaque).
struct PixmapIndexed {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;
    std::vector<uint8_t> alpha;
};

/// The stored forms of format 8 (not converted by DecodePixmap; the canvas
/// expands them with their palette).
enum class PixmapIndexedEncoding {
    Raw,        ///< one index per pixel; alpha ignored
    Runs,       ///< 0x800: runs of one repeated index or of literal indices; alpha ignored
    AlphaRuns,  ///< 0x100 + 0x800: clear, opaque and partly clear runs as for colour images
    GreyRuns,   ///< 0x1800: runs of one grey value (the index is the grey level); alpha ignored
};

/// One format-8 record; options.palette names its palette. Empty when refused.
std::vector<uint8_t> EncodePixmapIndexed(const PixmapIndexed& image, PixmapIndexedEncoding encoding,
                                         const PixmapEncodeOptions& options = {});

/// A bare JPEG stream from width * height pixels of components bytes each:
/// 3 = blue, green, red; 1 = grey. Empty when refused.
std::vector<uint8_t> EncodeJpeg(const uint8_t* pixels, int width, int height, int components, int quality);
