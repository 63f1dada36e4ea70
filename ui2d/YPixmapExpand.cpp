/*
 * Converts pixmaps from several stored formats to 32-bit blue, green, red, alpha pixels, and reads
 * single pixel values. Image parses the header and finds the bytes of a coded row. ExpandPixmap32
 * sends coded images to ExpandCoded and the rest to ExpandRaw. ReadPixmapPixel walks the runs
 * itself without expanding, so a change to the run coding has to be made in both places.
 */
#include "ui2d/YPixmapExpand.h"

#include <cstring>

#include "core/YPixmap.h"

namespace {

// Assembled byte by byte, low byte first, so p needs no alignment.
uint32_t Rd16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Rd32(const uint8_t* p) { return Rd16(p) | Rd16(p + 2) << 16; }

// A view on the image: it keeps the pointer and copies only header fields, so the bytes must
// outlive it.
struct Image {
    const uint8_t* bytes;
    uint32_t size;
    uint32_t flags;
    int kind;
    uint32_t width;
    uint32_t height;

    explicit Image(const uint8_t* p)
        : bytes(p), size(Rd32(p)), flags(Rd16(p + kPixmapOffFlags)), kind(int(flags & kPixmapFormatBits)),
          width(Rd16(p + kPixmapOffWidth)), height(Rd16(p + kPixmapOffHeight))
    {}
    bool Coded() const { return (flags & kPixmapRuns) != 0; }
    /// The coded bytes of row r as [begin, end), false when the table does not fit.
    bool Row(uint32_t r, uint32_t* begin, uint32_t* end) const
    {
        // The table holds height + 1 offsets from byte 20 on, relative to the first byte after it:
        // for height 2 it covers bytes 20 to 31 and data starts at 32. Row r ends where entry r +
        // 1 points, hence the room needed for r + 2 entries. The sums are 64-bit so that a large
        // stored offset cannot wrap past the checks.
        const uint64_t table = 20, data = 24 + 4ull * height;
        if (data > size || table + 4ull * (r + 2) > size)
            return false;
        const uint64_t b = data + Rd32(bytes + table + 4 * r), e = data + Rd32(bytes + table + 4 * (r + 1));
        if (b > e || e > size)
            return false;
        *begin = uint32_t(b);
        *end = uint32_t(e);
        return true;
    }
};

int PixelBytes(int kind) { return kind == 24 ? 3 : (kind == 15 || kind == 16) ? 2 : 1; }

/// Colour of one stored pixel as blue, green, red.
void Colour(int kind, const uint8_t* p, const uint8_t* palette, uint8_t* out)
{
    if (kind == 24) {
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
    } else if (kind == 16) {
        // The channels move to the top of their bytes with zero low bits, so 0xFFFF becomes 248,
        // 252, 248 and not 255 throughout.
        const uint32_t v = Rd16(p);
        out[2] = uint8_t((v >> 8) & 0xF8);
        out[1] = uint8_t((v >> 3) & 0xFC);
        out[0] = uint8_t((v & 0x1F) << 3);
    } else if (kind == 15) {
        const uint32_t v = Rd16(p);
        out[2] = uint8_t((v >> 7) & 0xF8);
        out[1] = uint8_t((v >> 2) & 0xF8);
        out[0] = uint8_t((v & 0x1F) << 3);
    } else if (palette) {
        // Palette entries are red, green, blue triples, the reverse of the output order.
        out[2] = palette[3 * p[0]];
        out[1] = palette[3 * p[0] + 1];
        out[0] = palette[3 * p[0] + 2];
    } else {
        out[0] = out[1] = out[2] = p[0];
    }
}

void Put(uint8_t* o, const uint8_t* bgr, uint32_t alpha)
{
    o[0] = bgr[0];
    o[1] = bgr[1];
    o[2] = bgr[2];
    o[3] = uint8_t(alpha);
}

// False means an unsupported kind or a row that does not fit its table; rows before that one are
// already written. A row whose bytes run out early is no failure: its remaining pixels keep what
// target held, so a caller who needs them defined must fill target first.
bool ExpandCoded(const Image& im, const uint8_t* palette, uint8_t* target)
{
    const bool grey = IsGreyRunPixmap(im.bytes), mask = IsAlphaRunPixmap(im.bytes);
    // Kind 8 has three codings: grey runs, index runs, and, with kPixmapAlpha set, the typed runs
    // of the last branch.
    const bool indexRuns = im.kind == 8 && !grey && !(im.flags & kPixmapAlpha);
    if (!grey && !mask && im.kind != 8 && im.kind != 15 && im.kind != 16 && im.kind != 24)
        return false;
    const int pb = PixelBytes(im.kind);
    for (uint32_t r = 0; r < im.height; ++r) {
        uint32_t pos, end;
        if (!im.Row(r, &pos, &end))
            return false;
        const uint8_t* b = im.bytes;
        uint8_t* row = target + size_t(r) * im.width * 4;
        uint32_t x = 0;
        while (pos < end && x < im.width) {
            const uint32_t c = b[pos++];
            if (grey) {
                // The count is c itself from 1 to 63, the next two bytes for 0, and from 64 on a
                // mix of the top two bits and the next byte: 128 followed by 10 gives 2 x 256 + 10
                // - 256 = 266.
                uint32_t n = c;
                if (c == 0) {
                    if (end - pos < 2)
                        break;
                    n = Rd16(b + pos);
                    pos += 2;
                } else if (c >= 64) {
                    if (pos >= end)
                        break;
                    n = (c >> 6) * 256 + b[pos++] - 256;
                }
                if (pos >= end)
                    break;
                const uint8_t v = b[pos++];
                for (; n > 0 && x < im.width; --n, ++x) {
                    const uint8_t bgr[3] = {v, v, v};
                    Put(row + 4 * x, bgr, 255);
                }
            } else if (mask || indexRuns) {
                // Codes from 128 are repeats, lower ones announce stored bytes: 130 repeats over 3
                // pixels, 2 is followed by 3 bytes. In a mask the repeat is transparent and has no
                // data byte.
                const uint32_t n = (c & 127) + 1;
                if (c >= 128) {
                    if (mask) {
                        for (uint32_t k = 0; k < n && x < im.width; ++k, ++x)
                            std::memset(row + 4 * x, 0, 4);
                        continue;
                    }
                    if (pos >= end)
                        break;
                    uint8_t bgr[3];
                    Colour(8, b + pos++, palette, bgr);
                    for (uint32_t k = 0; k < n && x < im.width; ++k, ++x)
                        Put(row + 4 * x, bgr, 255);
                    continue;
                }
                for (uint32_t k = 0; k < n && x < im.width && pos < end; ++k, ++x) {
                    if (mask) {
                        const uint8_t black[3] = {0, 0, 0};
                        // The coded forms store the inverse of alpha: a stored 0 gives opaque
                        // black, 255 a fully transparent pixel.
                        Put(row + 4 * x, black, 255u - b[pos++]);
                    } else {
                        uint8_t bgr[3];
                        Colour(8, b + pos++, palette, bgr);
                        Put(row + 4 * x, bgr, 255);
                    }
                }
            } else {
                const uint32_t n = (c & kRunCountBits) + 1;
                const int type = int(c >> 6);
                // Ends the whole picture, not just the row; the rows below keep what target held.
                if (type == kRunEnd)
                    return true;
                for (uint32_t k = 0; k < n && x < im.width; ++k, ++x) {
                    if (type == kRunSkip) {
                        std::memset(row + 4 * x, 0, 4);
                        continue;
                    }
                    // A kRunAlpha pixel has one more byte after its colour. A pixel that is cut
                    // short sets pos to end, which also ends the row's loop.
                    const uint32_t need = uint32_t(pb) + (type == kRunAlpha ? 1u : 0u);
                    if (end - pos < need) {
                        pos = end;
                        break;
                    }
                    uint8_t bgr[3];
                    Colour(im.kind, b + pos, palette, bgr);
                    pos += uint32_t(pb);
                    Put(row + 4 * x, bgr, type == kRunAlpha ? 255u - b[pos++] : 255u);
                }
            }
        }
    }
    return true;
}

bool ExpandRaw(const Image& im, const uint8_t* alphaImage, const uint8_t* palette, uint8_t* target)
{
    const uint64_t n = uint64_t(im.width) * im.height;
    const uint8_t* d = im.bytes + kPixmapHeaderSize;
    const uint64_t avail = im.size > kPixmapHeaderSize ? im.size - kPixmapHeaderSize : 0;
    // With a separate alpha image the colours are read as one byte per pixel. The alpha image must
    // hold at least as many bytes, but its own width and height are not compared. Alpha is taken
    // as stored here, where the coded forms invert it.
    if (alphaImage) {
        const Image a(alphaImage);
        const uint64_t aAvail = a.size > kPixmapHeaderSize ? a.size - kPixmapHeaderSize : 0;
        if (n > avail || n > aAvail)
            return false;
        for (uint64_t i = 0; i < n; ++i) {
            uint8_t bgr[3];
            Colour(8, d + i, palette, bgr);
            Put(target + 4 * i, bgr, alphaImage[kPixmapHeaderSize + i]);
        }
        return true;
    }
    if (im.flags & kPixmapAlpha) {
        if (im.kind != 24 && im.kind != 15 && im.kind != 16)
            return true;  // nothing written for other kinds
        // The alpha byte comes last in a pixel: kind 16 has 3 bytes per pixel with alpha at offset
        // 2.
        const uint32_t pb = uint32_t(PixelBytes(im.kind)) + 1;
        if (n * pb > avail)
            return false;
        for (uint64_t i = 0; i < n; ++i) {
            uint8_t bgr[3];
            Colour(im.kind, d + i * pb, palette, bgr);
            Put(target + 4 * i, bgr, d[i * pb + pb - 1]);
        }
        return true;
    }
    if (im.kind != 8 && im.kind != 15 && im.kind != 16 && im.kind != 24)
        return false;
    const uint32_t pb = uint32_t(PixelBytes(im.kind));
    if (n * pb > avail)
        return false;
    for (uint64_t i = 0; i < n; ++i) {
        uint8_t bgr[3];
        Colour(im.kind, d + i * pb, palette, bgr);
        Put(target + 4 * i, bgr, 255);
    }
    return true;
}

}  // namespace

bool IsGreyRunPixmap(const uint8_t* image)
{
    // kPixmapGreyRuns is compared as a whole mask, so a part of its bits is not enough.
    const uint32_t flags = Rd16(image + kPixmapOffFlags);
    return (flags & kPixmapFormatBits) == 8 && (flags & kPixmapGreyRuns) == kPixmapGreyRuns;
}

bool IsAlphaRunPixmap(const uint8_t* image)
{
    // Of the bits in kPixmapGreyRuns, kPixmapRuns alone may be set; kind 9 with the full mask is
    // no alpha run image.
    const uint32_t flags = Rd16(image + kPixmapOffFlags);
    return (flags & kPixmapFormatBits) == 9 && (flags & kPixmapGreyRuns) == kPixmapRuns;
}

// target must hold width x height x 4 bytes. The three outputs are written before the size test,
// so they are set even when the answer is 0. alphaImage plays a part for uncoded images only.
int32_t ExpandPixmap32(uint8_t* target, const uint8_t* colourImage, const uint8_t* alphaImage, const uint8_t* palette,
                       int32_t* width, int32_t* height, int32_t* premultiplied)
{
    const Image im(colourImage);
    *width = int32_t(im.width);
    *height = int32_t(im.height);
    *premultiplied = (im.flags & 0x300) == 0x300 ? 1 : 0;
    if (im.size < kPixmapHeaderSize)
        return 0;
    if (im.Coded())
        return ExpandCoded(im, palette, target) ? 1 : 0;
    return ExpandRaw(im, alphaImage, palette, target) ? 1 : 0;
}

// What value means depends on the storage: the grey level for grey runs, the alpha for typed runs,
// and for uncoded images the index, the 16-bit word or the 24-bit colour under a top byte of 0xFF.
// When the answer is 0, value is left untouched.
int32_t ReadPixmapPixel(const uint8_t* image, int32_t x, int32_t y, uint32_t* value)
{
    const Image im(image);
    // The sign tests precede the casts, which would turn a negative coordinate into a large one.
    // The size test keeps the later subtraction of the header size from wrapping.
    if (x < 0 || y < 0 || uint32_t(x) >= im.width || uint32_t(y) >= im.height || im.size < kPixmapHeaderSize)
        return 0;
    const bool grey = IsGreyRunPixmap(image);
    const bool walkRuns = im.Coded() && !grey && !IsAlphaRunPixmap(image) &&
                          ((im.kind == 8 && (im.flags & kPixmapAlpha)) || !(im.flags & kPixmapUncodedRead));
    if (grey || walkRuns) {
        uint32_t pos, end;
        if (!im.Row(uint32_t(y), &pos, &end))
            return 0;
        const uint8_t* b = image;
        // Rounds bits up to whole bytes, so kind 15 gives 22 / 8 = 2.
        const uint32_t pb = uint32_t(im.kind + 7) / 8;
        // The x of the current run's first pixel. For runs of 5 and 3 and x = 6, the first run is
        // passed, at becomes 5, and 6 < 5 + 3 finds the second.
        uint32_t at = 0;
        while (pos < end) {
            const uint32_t c = b[pos++];
            uint32_t n;
            if (grey) {
                n = c;
                if (c == 0) {
                    if (end - pos < 2)
                        return 0;
                    n = Rd16(b + pos);
                    pos += 2;
                } else if (c >= 64) {
                    if (pos >= end)
                        return 0;
                    n = (c >> 6) * 256 + b[pos++] - 256;
                }
                if (pos >= end)
                    return 0;
                const uint8_t v = b[pos++];
                if (uint32_t(x) < at + n) {
                    *value = v;
                    return 1;
                }
                at += n;
                continue;
            }
            n = (c & kRunCountBits) + 1;
            const int type = int(c >> 6);
            if (type == kRunEnd)
                return 0;
            if (uint32_t(x) < at + n) {
                if (type == kRunSkip) {
                    *value = 0;
                } else if (type == kRunColour) {
                    *value = 255;
                } else {
                    // pos is already past the code byte. With 2 colour bytes, the fourth pixel of
                    // the run has its alpha at pos + 3 x 3 + 2 = pos + 11.
                    const uint64_t off = pos + uint64_t(x - at) * (pb + 1) + pb;
                    if (off >= end)
                        return 0;
                    *value = 255u - b[off];
                }
                return 1;
            }
            // Steps over the run's data to the next code; a kRunSkip run has none, so pos stays.
            at += n;
            if (type == kRunColour)
                pos += n * pb;
            else if (type == kRunAlpha)
                pos += n * (pb + 1);
        }
        return 0;
    }
    // Direct reading works for images with no flag besides the format; others answer 0.
    if (im.flags & ~uint32_t(kPixmapFormatBits))
        return 0;
    const uint64_t i = uint64_t(y) * im.width + uint32_t(x);
    const uint8_t* d = image + kPixmapHeaderSize;
    const uint64_t avail = im.size - kPixmapHeaderSize;
    const uint32_t pb = uint32_t(PixelBytes(im.kind));
    if (im.kind == 8 || im.kind == 15 || im.kind == 16 || im.kind == 24) {
        if ((i + 1) * pb > avail)
            return 0;
    }
    if (im.kind == 8)
        *value = d[i];
    else if (im.kind == 15 || im.kind == 16)
        *value = Rd16(d + 2 * i);
    else if (im.kind == 24)
        *value = uint32_t(d[3 * i]) | uint32_t(d[3 * i + 1]) << 8 | uint32_t(d[3 * i + 2]) << 16 | 0xFF000000u;
    else
        *value = 0;
    return 1;
}
