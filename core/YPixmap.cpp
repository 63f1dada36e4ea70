/*
 * Turns pixmap records into records of a requested pixel form. A record is a header followed by
 * plain pixels, by a row table with coded runs, or by JPEG data, and it ends in a short trailer.
 * DecodePixmap goes by the flags: JPEG records go to one of three decoders, raw ones through one
 * or two Conversion steps or a checked copy. ReadRecord bounds a record before its contents are
 * used, and FinishRecord writes the new header after the pixels. A call that fails returns 0 and
 * may leave dst partly written.
 */
#include "core/YPixmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/YJpeg.h"
#include "core/YLog.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records are read in host order; the files are little-endian");

namespace {

uint16_t Rd16(const uint8_t* p)
{
    // Pixels follow one-byte control codes and can start at odd addresses, so the bytes are copied
    // instead of being read through a cast pointer.
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

uint32_t Rd32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Wr16(uint8_t* p, uint32_t v)
{
    // Only the low 16 bits are stored; PutJpegAlpha relies on this when it passes a packed value
    // with alpha above them.
    uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
}

void Wr32(uint8_t* p, uint64_t v)
{
    uint32_t w = static_cast<uint32_t>(v);
    std::memcpy(p, &w, 4);
}

// A source record whose size field has been checked against the bytes there.
struct Record {
    const uint8_t* p = nullptr;
    uint32_t size = 0;
    uint16_t flags = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int Format() const { return flags & kPixmapFormatBits; }
};

bool ReadRecord(const uint8_t* src, size_t available, Record& r)
{
    if (!src || available < kPixmapCopySize)
        return false;
    r.p = src;
    r.size = Rd32(src + kPixmapOffSize);
    // The lower bound lets later code subtract the fixed parts from size without wrapping; the
    // upper one makes a check against size as good as a check against the bytes present.
    if (r.size < kPixmapCopySize || r.size > available)
        return false;
    r.flags = Rd16(src + kPixmapOffFlags);
    r.width = Rd16(src + kPixmapOffWidth);
    r.height = Rd16(src + kPixmapOffHeight);
    return true;
}

bool Overlaps(const void* a, size_t an, const void* b, size_t bn)
{
    uintptr_t a0 = reinterpret_cast<uintptr_t>(a);
    uintptr_t b0 = reinterpret_cast<uintptr_t>(b);
    // The ranges are half-open: for 100..109 and 110..119 the first test holds (100 < 120) but the
    // second fails (110 < 110), so neighbours do not overlap.
    return a0 < b0 + bn && b0 < a0 + an;
}

// Writes the rebuilt header (the source's first 20 bytes with new flags and
// size) and zeroes the 3 bytes after the data. Called last, when nothing of
// the source is read any more.
void FinishRecord(uint8_t* dst, const uint8_t (&header)[kPixmapHeaderSize], uint16_t flags, uint64_t size)
{
    std::memcpy(dst, header, kPixmapHeaderSize);
    Wr16(dst + kPixmapOffFlags, flags);
    Wr32(dst + kPixmapOffSize, size);
    std::memset(dst + size - kPixmapTrailer, 0, kPixmapTrailer);
}

uint16_t To565(uint32_t blue, uint32_t green, uint32_t red)
{
    // Each channel loses its low bits: red 255, green 128, blue 8 become 31, 32 and 1, packed as
    // 0xFC01.
    return static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
}

uint16_t To555(uint32_t blue, uint32_t green, uint32_t red)
{
    // Masking first lets one shift place the top five bits: red 255 gives 0xF8 << 7 = 0x7C00. The
    // pixel red 255, green 128, blue 8 becomes 0x7E01.
    return static_cast<uint16_t>((red & 0xF8) << 7 | (green & 0xF8) << 2 | (blue >> 3));
}

// Pixel converters of the raw conversions. Each reads its whole input pixel
// before writing, so a conversion that does not grow can run in place.
using PixelFn = void (*)(const uint8_t* in, uint8_t* out);

void Bgr24To565(const uint8_t* in, uint8_t* out) { Wr16(out, To565(in[0], in[1], in[2])); }

void Bgra24To565a(const uint8_t* in, uint8_t* out)
{
    uint8_t a = in[3];
    Wr16(out, To565(in[0], in[1], in[2]));
    out[2] = a;
}

void P565To555(const uint8_t* in, uint8_t* out)
{
    uint32_t p = Rd16(in);
    // Red and green move down together while blue stays. The mask drops green's lowest bit, which
    // would otherwise land in blue's top bit: 0xFC01 becomes 0x7E01.
    Wr16(out, ((p >> 1) & 0x7FE0) | (p & 0x1F));
}

void P565aTo555a(const uint8_t* in, uint8_t* out)
{
    uint8_t a = in[2];
    P565To555(in, out);
    out[2] = a;
}

void P565ToBgr(const uint8_t* in, uint8_t* out)
{
    // The low bits are left zero, not filled from the high ones, so white 0xFFFF comes out as
    // 0xF8, 0xFC, 0xF8.
    uint32_t p = Rd16(in);
    out[0] = static_cast<uint8_t>((p & 0x1F) << 3);
    out[1] = static_cast<uint8_t>((p >> 3) & 0xFC);
    out[2] = static_cast<uint8_t>((p >> 8) & 0xF8);
}

void P565ToBgrx(const uint8_t* in, uint8_t* out)
{
    P565ToBgr(in, out);
    out[3] = 0xFF;
}

void P565aToBgra(const uint8_t* in, uint8_t* out)
{
    uint8_t a = in[2];
    P565ToBgr(in, out);
    out[3] = a;
}

void BgrToBgrx(const uint8_t* in, uint8_t* out)
{
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    out[3] = 0xFF;
}

void BgraToBgra(const uint8_t* in, uint8_t* out) { std::memmove(out, in, 4); }

// One raw conversion: the format it records and, for opaque pixels (plain
// records, kind-1 runs) and pixels with alpha (alpha records, kind-2 runs),
// the bytes read and written per pixel and the converter.
struct Conversion {
    int format;
    uint32_t inOpaque, outOpaque;
    PixelFn opaque;
    uint32_t inAlpha, outAlpha;
    PixelFn alpha;
    // One growing pixel kind is enough, whichever kind the record holds: k24To32 grows through its
    // opaque pixels (3 to 4 bytes) although those with alpha stay at 4.
    bool Grows() const { return outOpaque > inOpaque || outAlpha > inAlpha; }
};

constexpr Conversion k24To16{kPixmapRgb565, 3, 2, Bgr24To565, 4, 3, Bgra24To565a};
constexpr Conversion k16To15{kPixmapRgb555, 2, 2, P565To555, 3, 3, P565aTo555a};
constexpr Conversion k16To24{kPixmapBgr24, 2, 3, P565ToBgr, 3, 4, P565aToBgra};
constexpr Conversion k16To32{kPixmapBgr24, 2, 4, P565ToBgrx, 3, 4, P565aToBgra};
constexpr Conversion k24To32{kPixmapBgr24, 3, 4, BgrToBgrx, 4, 4, BgraToBgra};

// Converts every pixel of a plain or run-length record. The source must not
// overlap dst unless it is dst and the conversion does not grow.
bool ConvertRaw(const Record& s, uint8_t* dst, size_t capacity, const Conversion& c)
{
    // With a local copy, FinishRecord's memcpy never has the same block as source and destination
    // when the conversion runs in place.
    uint8_t header[kPixmapHeaderSize];
    std::memcpy(header, s.p, kPixmapHeaderSize);
    // Only the format changes. The alpha and run flags stay, because the result keeps the layout
    // of the source.
    const uint16_t flags = static_cast<uint16_t>((s.flags & ~kPixmapFormatBits) | c.format);

    if (!(s.flags & kPixmapRuns)) {
        const bool alpha = (s.flags & kPixmapAlpha) != 0;
        // Width and height are 16-bit values, so the byte count can pass 32 bits; the product is
        // taken in 64.
        const uint64_t n = uint64_t(s.width) * s.height;
        const uint32_t in = alpha ? c.inAlpha : c.inOpaque;
        const uint32_t out = alpha ? c.outAlpha : c.outOpaque;
        const PixelFn fn = alpha ? c.alpha : c.opaque;
        const uint64_t outSize = n * out + kPixmapCopySize;
        if (kPixmapCopySize + n * in > s.size || outSize > capacity)
            return false;
        const uint8_t* ip = s.p + kPixmapHeaderSize;
        uint8_t* op = dst + kPixmapHeaderSize;
        for (uint64_t i = 0; i < n; ++i, ip += in, op += out)
            fn(ip, op);
        FinishRecord(dst, header, flags, outSize);
        return true;
    }

    // Run-length rows: control bytes are kept, pixels converted, the row
    // table rewritten. Every run must lie inside its row's bytes and inside
    // the width.
    const uint64_t runBase = kPixmapHeaderSize + 4 + 4 * uint64_t(s.height);
    // The row table has height + 1 offsets counted from runBase: the start of the first row, then
    // the end of each row, which is also the start of the next. The height does not change, so
    // runBase is the same in source and result.
    if (runBase + kPixmapTrailer > s.size || runBase + kPixmapTrailer > capacity)
        return false;
    const uint8_t* runs = s.p + runBase;
    const uint64_t runBytes = s.size - kPixmapTrailer - runBase;
    uint8_t* outRuns = dst + runBase;
    const uint64_t outLimit = capacity - runBase - kPixmapTrailer;
    uint64_t rowStart = Rd32(s.p + kPixmapHeaderSize);
    uint64_t outPos = 0;
    for (uint32_t y = 0; y < s.height; ++y) {
        // In place, this entry is overwritten with the new offset once the row is done. It is
        // therefore read first, and rowStart carries the source's value into the next row.
        const uint64_t rowEnd = Rd32(s.p + kPixmapHeaderSize + 4 + 4 * y);
        if (rowEnd < rowStart || rowEnd > runBytes)
            return false;
        uint64_t pos = rowStart;
        uint32_t x = 0;
        while (pos < rowEnd) {
            const uint8_t control = runs[pos++];
            const uint32_t count = (control & kRunCountBits) + 1u;
            const int kind = control >> 6;
            x += count;
            if (x > s.width)
                return false;
            uint32_t in = 0, out = 0;
            PixelFn fn = nullptr;
            if (kind == kRunColour) {
                in = c.inOpaque, out = c.outOpaque, fn = c.opaque;
            } else if (kind == kRunAlpha) {
                in = c.inAlpha, out = c.outAlpha, fn = c.alpha;
            }
            // The 1 is the control byte itself. Ten opaque pixels going from 3 to 2 bytes need 30
            // bytes left in the row and 21 free in the output. Neither subtraction can wrap, since
            // pos stays within rowEnd and outPos within outLimit.
            if (uint64_t(count) * in > rowEnd - pos || 1 + uint64_t(count) * out > outLimit - outPos)
                return false;
            outRuns[outPos++] = control;
            // A run of another kind has no pixel bytes: its control byte is copied and its pixels
            // count only towards x.
            if (fn) {
                for (uint32_t i = 0; i < count; ++i, pos += in, outPos += out)
                    fn(runs + pos, outRuns + outPos);
            }
        }
        Wr32(dst + kPixmapHeaderSize + 4 + 4 * y, outPos);
        rowStart = rowEnd;
    }
    // Output rows are packed from offset 0, even where the source's first row began further on.
    Wr32(dst + kPixmapHeaderSize, 0);
    FinishRecord(dst, header, flags, runBase + outPos + kPixmapTrailer);
    return true;
}

// Plain copy of a record that needs no conversion.
bool CopyRecord(const Record& s, uint8_t* dst, size_t capacity)
{
    if (s.size > capacity)
        return false;
    // The two blocks may overlap without being equal, hence memmove.
    if (dst != s.p)
        std::memmove(dst, s.p, s.size);
    return true;
}

// 4 x 4 ordered dither: A for 5-bit channels, B for the 6-bit green channel,
// both derived from M and truncated toward zero.
constexpr int kDitherM[4][4] = {{1, 9, 3, 11}, {13, 5, 15, 7}, {4, 12, 2, 10}, {16, 8, 14, 6}};

struct DitherTables {
    int a[4][4];
    int b[4][4];
    constexpr DitherTables() : a(), b()
    {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // M runs from 1 to 16, so a lies between -1 (1 gives -5 / 4) and 2 (16 gives 10 /
                // 4), while b is 0 up to M = 11 and 1 from 12 on.
                a[y][x] = (kDitherM[y][x] - 6) / 4;
                b[y][x] = (kDitherM[y][x] - 4) / 8;
            }
    }
};

constexpr DitherTables kDither;

inline uint32_t Dithered(int channel, int offset, int shift)
{
    // The clamp keeps a channel inside its field: 254 + 2 would be 256, and 256 >> 3 = 32 needs a
    // sixth bit that would spill into the neighbouring channel. Clamped to 255 it gives 31.
    return static_cast<uint32_t>(std::clamp(channel + offset, 0, 255)) >> shift;
}

void LogJpegFailure(const YJpegDecoder& jpeg) { YLog("pixmap", "JPEG refused: %s", jpeg.Error()); }

bool TargetFormat(int target, int& format)
{
    switch (target) {
    case kPixmapRgb555:
    case kPixmapRgb565:
    case kPixmapBgr24:
        format = target;
        return true;
    case kPixmapTarget32:
        // A 32-bit result is recorded as 24-bit, so the record alone does not tell the two apart.
        // A reader has to know the depth, which CheckPixmap takes as an argument.
        format = kPixmapBgr24;
        return true;
    default:
        return false;
    }
}

// One opaque pixel (blue, green, red of a scanline) of a JPEG record with
// alpha, in the target's form: 2, 3 or 4 bytes.
void PutJpegOpaque(const uint8_t* px, uint8_t* op, int target)
{
    // Channels are simply cut here; the dither of DecodeJpeg16 is not applied to records with
    // alpha.
    if (target == kPixmapRgb555)
        Wr16(op, To555(px[0], px[1], px[2]));
    else if (target == kPixmapRgb565)
        Wr16(op, To565(px[0], px[1], px[2]));
    else if (target == kPixmapTarget32)
        BgrToBgrx(px, op);
    else
        std::memcpy(op, px, 3);
}

// One pixel with its alpha byte a (255 - opacity): 3 bytes for 16-bit
// targets, else 4. Premultiplying scales each channel by the opacity; for
// 5:5:5 the shift includes the reduction to 5 bits.
void PutJpegAlpha(const uint8_t* px, uint32_t a, bool premultiply, uint8_t* op, int target)
{
    uint32_t blue = px[0], green = px[1], red = px[2];
    // Opacity 0..255 times 257 spans 0..65535, so a shift by 16 stands in for a division by 255.
    // With a = 127 the factor is 128 * 257 = 32896, and a channel of 200 becomes 100. The result
    // is rounded down: at full opacity 255 becomes 254.
    const uint32_t factor = (255 - a) * 257;
    if (target == kPixmapRgb555) {
        // 19 is the 16 of the scaling plus the 3 bits dropped for a 5-bit channel, done in one
        // shift so that precision is lost only once.
        const int shift = premultiply ? 19 : 3;
        const uint32_t f = premultiply ? factor : 1;
        Wr16(op, (red * f) >> shift << 10 | (green * f) >> shift << 5 | (blue * f) >> shift);
        op[2] = static_cast<uint8_t>(a);
        return;
    }
    if (premultiply) {
        blue = (blue * factor) >> 16;
        green = (green * factor) >> 16;
        red = (red * factor) >> 16;
    }
    if (target == kPixmapRgb565) {
        // PackRgb565 puts a into bits 16 to 23; the low half is stored as the pixel and the third
        // byte as its alpha.
        const uint32_t v = PackRgb565(int(red), int(green), int(blue), int(a));
        Wr16(op, v);
        op[2] = static_cast<uint8_t>(v >> 16);
        return;
    }
    op[0] = static_cast<uint8_t>(blue);
    op[1] = static_cast<uint8_t>(green);
    op[2] = static_cast<uint8_t>(red);
    op[3] = static_cast<uint8_t>(a);
}

// A JPEG colour record without alpha.
bool DecodeJpegPlain(const Record& s, uint8_t* dst, size_t capacity, int target)
{
    int mode = 0;
    uint32_t bpp = 0;
    int format = 0;
    // mode picks the packing inside DecodeJpeg16, and bpp has to match that function's byte table
    // for the same mode, because outSize is computed from it.
    switch (target) {
    case kPixmapRgb555:
        mode = 0, bpp = 2;
        break;
    case kPixmapRgb565:
        mode = 1, bpp = 2;
        break;
    case kPixmapBgr24:
        mode = 2, bpp = 3;
        break;
    case kPixmapTarget32:
        mode = 3, bpp = 4;
        break;
    default:
        return false;
    }
    // The answer needs no check: the switch has already returned for targets this function would
    // refuse.
    TargetFormat(target, format);
    const uint64_t outSize = uint64_t(s.width) * s.height * bpp + kPixmapCopySize;
    if (s.width == 0 || s.height == 0 || outSize > capacity)
        return false;
    uint8_t header[kPixmapHeaderSize];
    std::memcpy(header, s.p, kPixmapHeaderSize);
    const uint8_t* stream = s.p + kPixmapHeaderSize;
    const uint32_t length = s.size - kPixmapCopySize;
    std::vector<uint8_t> copy;
    // DecodeJpeg16 writes rows while it is still reading the stream, so a stream lying within dst
    // would be overwritten before it is used. The whole capacity is compared, which may copy more
    // often than needed but never too seldom.
    if (Overlaps(stream, length, dst, capacity)) {
        copy.assign(stream, stream + length);
        stream = copy.data();
    }
    if (!DecodeJpeg16(stream, dst + kPixmapHeaderSize, int(s.width), int(s.height), mode, length,
                      static_cast<uint32_t>(outSize - kPixmapCopySize)))
        return false;
    // The rows written are plain: a stray run flag of the source would have
    // the readers take them for runs.
    const uint16_t flags = static_cast<uint16_t>((s.flags & ~(kPixmapFormatBits | kPixmapJpeg | kPixmapRuns)) | format);
    FinishRecord(dst, header, flags, outSize);
    return true;
}

// Mask runs of one row of mask values: 255 is coded as runs without data, any
// other value as literal runs; runs hold at most 128 pixels.
bool AppendMaskRow(const uint8_t* mask, uint32_t width, uint8_t* out, uint64_t limit, uint64_t& pos)
{
    uint32_t start = 0;
    while (start < width) {
        // The row is cut into stretches that are all 255 or free of it, and each stretch into
        // pieces. The values 255, 255, 255, 7, 9 become 0x82 for three clear pixels, then 0x01, 7,
        // 9 for two literal ones.
        const bool clear = mask[start] == 255;
        uint32_t end = start + 1;
        while (end < width && (mask[end] == 255) == clear)
            ++end;
        while (start < end) {
            const uint32_t len = std::min<uint32_t>(kMaskRunMax, end - start);
            const uint64_t need = clear ? 1 : 1 + uint64_t(len);
            // pos never passes limit, so the subtraction cannot wrap. On false the earlier runs of
            // the row remain written, and the caller gives the whole record up.
            if (need > limit - pos)
                return false;
            if (clear) {
                out[pos++] = static_cast<uint8_t>(0x80 | (len - 1));
            } else {
                out[pos++] = static_cast<uint8_t>(len - 1);
                std::memcpy(out + pos, mask + start, len);
                pos += len;
            }
            start += len;
        }
    }
    return true;
}

// The bytes of one uncoded pixel of a decoded record, 0 for a kind no
// reader knows. Plain 24-bit records decoded for 32 bits carry a fourth byte.
uint32_t PlainPixelBytes(int format, bool alpha, int depth)
{
    switch (format) {
    case kPixmapIndexed:
        return alpha ? 2 : 1;
    case kPixmapMask:
        return 1;
    case kPixmapRgb555:
    case kPixmapRgb565:
        return alpha ? 3 : 2;
    case kPixmapBgr24:
        // Depth matters only for opaque pixels; those with alpha take 4 bytes at either depth.
        return alpha || depth == kPixmapTarget32 ? 4 : 3;
    default:
        return 0;
    }
}

// Walks row y's coded bytes [pos, end) of a record with the given run form;
// false when a run's data leaves the row or its pixels pass the width.
enum class RunForm { Kind, Index, Grey, Mask };

bool CheckRow(const uint8_t* runs, uint64_t pos, uint64_t end, uint32_t width, RunForm form, uint32_t opaqueBytes,
              uint32_t alphaBytes)
{
    // Every pass consumes at least its control byte, so the walk ends even if a run has count 0. A
    // row may code fewer pixels than the width, but not more.
    uint64_t x = 0;
    while (pos < end) {
        const uint32_t c = runs[pos++];
        uint64_t count = 0;
        uint64_t data = 0;
        switch (form) {
        case RunForm::Kind: {
            count = (c & kRunCountBits) + 1u;
            const int kind = int(c >> 6);
            // A kind that is neither colour nor alpha takes no data, which matches what ConvertRaw
            // skips.
            data = kind == kRunColour ? count * opaqueBytes : kind == kRunAlpha ? count * alphaBytes : 0;
            break;
        }
        case RunForm::Index:  // c >= 128: one index repeated, else c + 1 indices
            // 0x83 means four pixels from one index byte, 0x03 four pixels from four index bytes.
            count = (c & 0x7F) + 1u;
            data = c >= 0x80 ? 1 : count;
            break;
        case RunForm::Mask:  // c >= 128: clear pixels without data, else c + 1 mask bytes
            count = (c & 0x7F) + 1u;
            data = c >= 0x80 ? 0 : count;
            break;
        case RunForm::Grey:  // count c, or 0 and a u16, or c >= 64 and a byte; then the value
            if (c == 0) {
                if (end - pos < 2)
                    return false;
                count = Rd16(runs + pos);
                pos += 2;
            } else if (c >= 64) {
                if (end - pos < 1)
                    return false;
                // Only the top two bits of c count, and they select a base of 0, 256 or 512: c =
                // 0x80 followed by 10 gives 2 * 256 + 10 - 256 = 266 pixels.
                count = uint64_t(c >> 6) * 256 + runs[pos++] - 256;
            } else {
                count = c;
            }
            data = 1;
            break;
        }
        x += count;
        // Both limits are tested before pos moves, so pos never passes end and end - pos stays
        // valid in the next pass.
        if (x > width || data > end - pos)
            return false;
        pos += data;
    }
    return true;
}

}  // namespace

uint32_t PackRgb565(int red, int green, int blue, int extra)
{
    // Clamping follows the shift: 300 >> 3 = 37 is held at 31, and a negative channel stays
    // negative after the shift and becomes 0.
    const uint32_t r = static_cast<uint32_t>(std::clamp(red >> 3, 0, 31));
    const uint32_t g = static_cast<uint32_t>(std::clamp(green >> 2, 0, 63));
    const uint32_t b = static_cast<uint32_t>(std::clamp(blue >> 3, 0, 31));
    return (r << 11 | g << 5 | b) | (static_cast<uint32_t>(extra) & 0xFF) << 16;
}

int DecodeJpeg16(const uint8_t* jpeg, uint8_t* pixels, int width, int height, int mode, uint32_t jpegSize,
                 uint32_t outSize)
{
    static constexpr uint32_t kBytes[4] = {2, 2, 3, 4};
    if (!jpeg || !pixels || width <= 0 || height <= 0 || mode < 0 || mode > 3)
        return 0;
    const uint32_t bpp = kBytes[mode];
    // The output has no padding between rows, so this one product bounds everything written below.
    if (uint64_t(width) * uint64_t(height) * bpp > outSize)
        return 0;
    YJpegDecoder decoder;
    if (!decoder.Start(jpeg, jpegSize, YJpegColor::Bgr, YJpegDct::FastInt, width, height)) {
        LogJpegFailure(decoder);
        return 0;
    }
    // The decoder is asked for blue, green, red rows in each mode, 3 bytes a pixel; the switch
    // below packs them into the final form and moves out along.
    std::vector<uint8_t> line(size_t(width) * 3);
    uint8_t* out = pixels;
    for (int y = 0; y < height; ++y) {
        if (!decoder.ReadRow(line.data())) {
            LogJpegFailure(decoder);
            return 0;
        }
        const uint8_t* in = line.data();
        // The dither pattern repeats every four pixels both ways: the pixel at x = 5, y = 2 takes
        // column 1 of row 2.
        const int* a = kDither.a[y & 3];
        const int* b = kDither.b[y & 3];
        switch (mode) {
        case 0:
            for (int x = 0; x < width; ++x, in += 3, out += 2) {
                const int d = a[x & 3];
                Wr16(out, Dithered(in[2], d, 3) << 10 | Dithered(in[1], d, 3) << 5 | Dithered(in[0], d, 3));
            }
            break;
        case 1:
            for (int x = 0; x < width; ++x, in += 3, out += 2) {
                const int d = a[x & 3];
                // Green keeps 6 bits, so its steps are 4 wide instead of 8, and it takes the
                // smaller offsets of b.
                Wr16(out, Dithered(in[2], d, 3) << 11 | Dithered(in[1], b[x & 3], 2) << 5 | Dithered(in[0], d, 3));
            }
            break;
        case 2:
            std::memcpy(out, in, size_t(width) * 3);
            out += size_t(width) * 3;
            break;
        default:
            for (int x = 0; x < width; ++x, in += 3, out += 4)
                BgrToBgrx(in, out);
            break;
        }
    }
    decoder.Finish();
    return 1;
}

int DecodeJpegRgb(const uint8_t* src, size_t srcAvailable, uint8_t* dst, size_t dstCapacity, int target)
{
    Record s;
    int format = 0;
    if (!dst || !ReadRecord(src, srcAvailable, s) || !TargetFormat(target, format))
        return 0;
    if (s.size < kPixmapOffLayer || s.width == 0 || s.height == 0)
        return 0;
    // The layer (row table and runs) starts at kPixmapOffLayer and the JPEG stream follows it
    // directly. Held in 64 bits, the two sizes cannot wrap when they are added for the check
    // below.
    const uint64_t layerSize = Rd32(s.p + kPixmapOffLayerSize);
    const uint64_t jpegSize = Rd32(s.p + kPixmapOffJpegSize);
    const uint64_t tableBytes = 4 + 4 * uint64_t(s.height);
    if (kPixmapOffLayer + layerSize + jpegSize + kPixmapTrailer > s.size || layerSize < tableBytes)
        return 0;
    const uint64_t runBase = kPixmapHeaderSize + tableBytes;
    if (runBase + kPixmapTrailer > dstCapacity)
        return 0;

    // Working copies, so that dst may be src.
    uint8_t header[kPixmapHeaderSize];
    std::memcpy(header, s.p, kPixmapHeaderSize);
    std::vector<uint8_t> work(s.p + kPixmapOffLayer, s.p + kPixmapOffLayer + layerSize + jpegSize);
    const uint8_t* layer = work.data();
    const uint8_t* layerRuns = layer + tableBytes;
    // Cannot wrap, because a layer smaller than its row table was refused above.
    const uint64_t layerRunBytes = layerSize - tableBytes;
    const bool premultiply = (s.flags & kPixmapPremultiply) != 0;

    YJpegDecoder decoder;
    if (!decoder.Start(layer + layerSize, static_cast<uint32_t>(jpegSize), YJpegColor::Bgr, YJpegDct::FastInt,
                       int(s.width), int(s.height))) {
        LogJpegFailure(decoder);
        return 0;
    }
    const bool is16 = format != kPixmapBgr24;
    // These sizes must agree with what PutJpegOpaque and PutJpegAlpha write for the same target,
    // since they both advance the output and decide whether a run fits.
    const uint32_t outOpaque = is16 ? 2 : (target == kPixmapTarget32 ? 4 : 3);
    const uint32_t outAlpha = is16 ? 3 : 4;
    std::vector<uint8_t> line(size_t(s.width) * 3);
    uint8_t* outRuns = dst + runBase;
    const uint64_t outLimit = dstCapacity - runBase - kPixmapTrailer;
    uint64_t outPos = 0;
    uint64_t rowStart = Rd32(layer);
    for (uint32_t y = 0; y < s.height; ++y) {
        const uint64_t rowEnd = Rd32(layer + 4 + 4 * y);
        // One scanline is read for each row, even for a row without runs, so picture and layer
        // stay in step. A bad table entry ends the call before ReadRow is reached; a message is
        // logged only if the decoder holds one.
        if (rowEnd < rowStart || rowEnd > layerRunBytes || !decoder.ReadRow(line.data())) {
            if (decoder.Error()[0])
                LogJpegFailure(decoder);
            return 0;
        }
        uint64_t pos = rowStart;
        uint32_t x = 0;
        while (pos < rowEnd) {
            const uint8_t control = layerRuns[pos++];
            const uint32_t count = (control & kRunCountBits) + 1u;
            const int kind = control >> 6;
            // x never exceeds the width, so the subtraction is valid.
            if (count > s.width - x)
                return 0;
            // Only alpha runs take bytes from the layer, one per pixel. Colours come from the
            // scanline.
            const uint32_t in = kind == kRunAlpha ? count : 0;
            const uint64_t out = kind == kRunColour  ? uint64_t(count) * outOpaque
                                 : kind == kRunAlpha ? uint64_t(count) * outAlpha
                                                     : 0;
            if (in > rowEnd - pos || 1 + out > outLimit - outPos)
                return 0;
            outRuns[outPos++] = control;
            uint8_t* op = outRuns + outPos;
            // x also counts the pixels of runs without data, so the colours are taken from the
            // right column after a gap.
            const uint8_t* px = line.data() + size_t(x) * 3;
            if (kind == kRunColour) {
                for (uint32_t i = 0; i < count; ++i, px += 3, op += outOpaque)
                    PutJpegOpaque(px, op, target);
            } else if (kind == kRunAlpha) {
                for (uint32_t i = 0; i < count; ++i, px += 3, op += outAlpha)
                    PutJpegAlpha(px, layerRuns[pos + i], premultiply, op, target);
            }
            pos += in;
            outPos += out;
            x += count;
        }
        Wr32(dst + kPixmapHeaderSize + 4 + 4 * y, outPos);
        rowStart = rowEnd;
    }
    decoder.Finish();
    Wr32(dst + kPixmapHeaderSize, 0);
    // The flags are built afresh: besides the format, only the premultiply flag is carried over.
    // The JPEG flag is gone, so the result is read as a raw record.
    const uint16_t flags =
        static_cast<uint16_t>(format | kPixmapAlpha | kPixmapRuns | (premultiply ? kPixmapPremultiply : 0));
    FinishRecord(dst, header, flags, runBase + outPos + kPixmapTrailer);
    return 1;
}

int DecodeJpegAlphaRuns(const uint8_t* src, size_t srcAvailable, uint8_t* dst, size_t dstCapacity, int /*target*/)
{
    Record s;
    if (!dst || !ReadRecord(src, srcAvailable, s))
        return 0;
    if (s.size <= kPixmapOffMaskJpeg || s.width == 0 || s.height == 0)
        return 0;
    const uint64_t dataSize = Rd32(s.p + kPixmapOffMaskSize);
    // The result's size comes from the record's own field and is fixed before decoding. Runs that
    // need more room make AppendMaskRow fail.
    const uint64_t outSize = dataSize + kPixmapCopySize;
    const uint64_t tableBytes = 4 + 4 * uint64_t(s.height);
    if (outSize > dstCapacity || outSize > UINT32_MAX || dataSize < tableBytes)
        return 0;

    uint8_t header[kPixmapHeaderSize];
    std::memcpy(header, s.p, kPixmapHeaderSize);
    // The stream runs to the record's end.
    std::vector<uint8_t> stream(s.p + kPixmapOffMaskJpeg, s.p + s.size);
    YJpegDecoder decoder;
    if (!decoder.Start(stream.data(), static_cast<uint32_t>(stream.size()), YJpegColor::Grey, YJpegDct::Float,
                       int(s.width), int(s.height))) {
        LogJpegFailure(decoder);
        return 0;
    }
    std::vector<uint8_t> line(s.width);
    uint8_t* outRuns = dst + kPixmapHeaderSize + tableBytes;
    const uint64_t outLimit = dataSize - tableBytes;
    uint64_t outPos = 0;
    for (uint32_t y = 0; y < s.height; ++y) {
        // Entry y is the start of row y. The entry after the loop closes the last row, which makes
        // height + 1 in total.
        Wr32(dst + kPixmapHeaderSize + 4 * y, outPos);
        if (!decoder.ReadRow(line.data())) {
            LogJpegFailure(decoder);
            return 0;
        }
        if (!AppendMaskRow(line.data(), s.width, outRuns, outLimit, outPos))
            return 0;
    }
    Wr32(dst + kPixmapHeaderSize + 4 * s.height, outPos);
    decoder.Finish();
    // The runs may take less than the promised size; the rest is cleared so that no old bytes of
    // dst remain in the record.
    std::memset(outRuns + outPos, 0, outLimit - outPos);
    FinishRecord(dst, header, kPixmapRuns | kPixmapMask, outSize);
    return 1;
}

int DecodePixmap(const uint8_t* src, size_t srcAvailable, uint8_t* dst, size_t dstCapacity, int target)
{
    Record s;
    if (!dst || !ReadRecord(src, srcAvailable, s))
        return 0;

    if (s.flags & kPixmapJpeg) {
        // For JPEG records the indexed format marks a mask picture. It is tested before the alpha
        // flag, so that flag does not matter for it.
        if (s.Format() == kPixmapIndexed)
            return DecodeJpegAlphaRuns(src, srcAvailable, dst, dstCapacity, target);
        if (s.flags & kPixmapAlpha)
            return DecodeJpegRgb(src, srcAvailable, dst, dstCapacity, target);
        return DecodeJpegPlain(s, dst, dstCapacity, target) ? 1 : 0;
    }

    // Which raw conversions run: a 24-bit source becomes 5:6:5 first unless
    // 24 bits are kept (target 24) or widened (target 32, straight from the
    // 24 bits); a 5:6:5 source then goes on to the target.
    const Conversion* first = nullptr;
    const Conversion* second = nullptr;
    int format = s.Format();
    if (format == kPixmapBgr24 && target == kPixmapTarget32) {
        first = &k24To32;
    } else if (format == kPixmapBgr24 && target != kPixmapBgr24) {
        first = &k24To16;
        format = kPixmapRgb565;
    }
    if (format == kPixmapRgb565) {
        // A 24-bit source with target 5:5:5 takes two steps, k24To16 and then k16To15. With target
        // 5:6:5 next is null, so the 24-bit source stops after one step and a 5:6:5 source is only
        // copied.
        const Conversion* next = target == kPixmapRgb555     ? &k16To15
                                 : target == kPixmapBgr24    ? &k16To24
                                 : target == kPixmapTarget32 ? &k16To32
                                                             : nullptr;
        (first ? second : first) = next;
    }
    if (!first)  // no conversion: the record is taken as it is, once checked
        return CheckPixmap(src, srcAvailable, target) && CopyRecord(s, dst, dstCapacity) ? 1 : 0;

    // Conversions read their source while they write: a source that shares
    // bytes with dst (other than an in-place conversion that does not grow)
    // is read from a copy.
    std::vector<uint8_t> copy;
    // A pixel that does not grow is written at or before the place it was read from, so the output
    // cannot run ahead of the input. A growing one would overwrite pixels still to be read.
    const bool inPlace = dst == src && !first->Grows();
    if (!inPlace && Overlaps(src, s.size, dst, dstCapacity)) {
        copy.assign(src, src + s.size);
        s.p = copy.data();
    }
    if (!ConvertRaw(s, dst, dstCapacity, *first))
        return 0;
    if (!second)
        return 1;
    // The second step reads the first step's result in dst.
    Record mid;
    // Reading the record again picks up the new size and flags, which differ from those in s.
    if (!ReadRecord(dst, dstCapacity, mid))
        return 0;
    if (second->Grows()) {
        copy.assign(dst, dst + mid.size);
        mid.p = copy.data();
    }
    return ConvertRaw(mid, dst, dstCapacity, *second) ? 1 : 0;
}

int CheckPixmap(const uint8_t* rec, size_t available, int depth)
{
    Record r;
    // JPEG data has no rows to walk, so such a record is refused here and must be decoded first.
    if (!ReadRecord(rec, available, r) || (r.flags & kPixmapJpeg))
        return 0;
    const int format = r.Format();
    const bool alpha = (r.flags & kPixmapAlpha) != 0;
    if (!(r.flags & kPixmapRuns)) {
        const uint32_t bytes = PlainPixelBytes(format, alpha, depth);
        return bytes && kPixmapCopySize + uint64_t(r.width) * r.height * bytes <= r.size ? 1 : 0;
    }

    RunForm form = RunForm::Kind;
    uint32_t opaque = 0, withAlpha = 0;
    // Grey runs are indexed records too, so they must be tested before the plain index form; the
    // comparison wants all bits of kPixmapGreyRuns set.
    if (format == kPixmapIndexed && (r.flags & kPixmapGreyRuns) == kPixmapGreyRuns) {
        form = RunForm::Grey;
    } else if (format == kPixmapMask) {
        form = RunForm::Mask;
    } else if (format == kPixmapIndexed && !alpha) {
        form = RunForm::Index;
    } else if (format == kPixmapIndexed) {
        // An indexed record with alpha uses the kind-coded runs of the colour formats, with 1 byte
        // per opaque pixel and 2 per pixel with alpha.
        opaque = 1, withAlpha = 2;
    } else if (format == kPixmapRgb555 || format == kPixmapRgb565) {
        opaque = 2, withAlpha = 3;
    } else if (format == kPixmapBgr24) {
        opaque = depth == kPixmapTarget32 ? 4 : 3, withAlpha = 4;
    } else {
        return 0;
    }
    const uint64_t runBase = kPixmapHeaderSize + 4 + 4 * uint64_t(r.height);
    if (runBase + kPixmapTrailer > r.size)
        return 0;
    const uint8_t* runs = r.p + runBase;
    const uint64_t runBytes = r.size - kPixmapTrailer - runBase;
    uint64_t rowStart = Rd32(r.p + kPixmapHeaderSize);
    for (uint32_t y = 0; y < r.height; ++y) {
        const uint64_t rowEnd = Rd32(r.p + kPixmapHeaderSize + 4 + 4 * uint64_t(y));
        // Offsets may repeat, which is an empty row, but not go back. Testing them before CheckRow
        // keeps its reads inside the run bytes.
        if (rowEnd < rowStart || rowEnd > runBytes ||
            !CheckRow(runs, rowStart, rowEnd, r.width, form, opaque, withAlpha))
            return 0;
        rowStart = rowEnd;
    }
    return 1;
}
