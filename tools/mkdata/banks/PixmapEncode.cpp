/*
 * Turns images into pixmap records: a 20-byte header, a body in the chosen encoding and a zeroed
 * trailer. EncodePixmap takes 32-bit pixels and EncodePixmapIndexed takes 8-bit indices; both
 * check the dimensions, then pick an encoder that calls Header, appends the body and ends with
 * Finish, which writes the total size back into the first field. Run encodings share PutRowTable,
 * and the JPEG ones go through EncodeJpeg. Failure is reported as an empty vector throughout, so
 * callers must test for that before using a record.
 */
#include "tools/mkdata/banks/PixmapEncode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "core/YPixmap.h"

namespace {

// The header stores width and height as 16-bit fields, so a longer side could not be represented.
constexpr uint32_t kMaxSide = 65535;

// The sign tests come before the casts, which would turn a negative side into a huge one. A zero
// side passes if the image holds no pixels. The later loops index by width and height without
// further checks and rely on this match.
bool SizeOk(int width, int height, size_t count)
{
    return width >= 0 && height >= 0 && uint32_t(width) <= kMaxSide && uint32_t(height) <= kMaxSide &&
           count == size_t(width) * size_t(height);
}

void Put8(std::vector<uint8_t>& r, uint32_t v) { r.push_back(static_cast<uint8_t>(v)); }

// Low byte first, whatever the host's byte order; bits above 16 are dropped.
void Put16(std::vector<uint8_t>& r, uint32_t v)
{
    r.push_back(static_cast<uint8_t>(v));
    r.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& r, uint32_t v)
{
    Put16(r, v & 0xFFFF);
    Put16(r, v >> 16);
}

// Overwrites four bytes that must already exist in r; used for values known only after later data
// has been appended.
void Set32(std::vector<uint8_t>& r, size_t at, uint32_t v)
{
    r[at] = static_cast<uint8_t>(v);
    r[at + 1] = static_cast<uint8_t>(v >> 8);
    r[at + 2] = static_cast<uint8_t>(v >> 16);
    r[at + 3] = static_cast<uint8_t>(v >> 24);
}

// The 20-byte header; the size is filled in by Finish.
std::vector<uint8_t> Header(uint32_t flags, int width, int height, const PixmapEncodeOptions& o)
{
    // Field offsets: size 0, flags 4, palette 6, width 10, height 12, x 14 and y 16. The u16
    // fields at 8 and 18 stay zero.
    std::vector<uint8_t> r;
    Put32(r, 0);
    Put16(r, flags);
    Put16(r, o.palette);
    Put16(r, 0);
    Put16(r, uint32_t(width));
    Put16(r, uint32_t(height));
    Put16(r, o.x);
    Put16(r, o.y);
    Put16(r, 0);
    return r;
}

// The stored size counts header, body and trailer. A record too long for the 32-bit field is
// refused. The bytes are moved out of r, so the caller must not go on using it.
std::vector<uint8_t> Finish(std::vector<uint8_t>& r)
{
    r.insert(r.end(), kPixmapTrailer, 0);
    if (r.size() > UINT32_MAX)
        return {};
    Set32(r, 0, static_cast<uint32_t>(r.size()));
    return std::move(r);
}

// Pixels hold alpha in the top byte, then red, green and blue down to the lowest.
uint32_t Alpha(uint32_t p) { return p >> 24; }
uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
uint32_t Green(uint32_t p) { return (p >> 8) & 0xFF; }
uint32_t Blue(uint32_t p) { return p & 0xFF; }

// The colour bytes of one pixel in a raw format.
void PutColour(std::vector<uint8_t>& r, int format, uint32_t p)
{
    if (format == kPixmapRgb555) {
        // Drops the low three bits of each channel. Red 255, green 128, blue 64 become 31, 16 and
        // 8, packed as 0x7E08.
        Put16(r, (Red(p) >> 3) << 10 | (Green(p) >> 3) << 5 | Blue(p) >> 3);
    } else if (format == kPixmapRgb565) {
        // Green keeps six bits here: the same colour 255, 128, 64 becomes 31, 32 and 8, packed as
        // 0xFC08.
        Put16(r, (Red(p) >> 3) << 11 | (Green(p) >> 2) << 5 | Blue(p) >> 3);
    } else {
        Put8(r, Blue(p));
        Put8(r, Green(p));
        Put8(r, Red(p));
    }
}

// Kind of the run a pixel of the given opacity belongs to.
int RunKind(uint32_t alpha) { return alpha == 0 ? kRunSkip : alpha == 255 ? kRunColour : kRunAlpha; }

// Rows of runs behind a row table of height + 1 u32 offsets, counted from
// the first run: row y's runs lie between entries y and y + 1 (entry 0
// stays 0). The table starts at r's end; putRow(y) appends row y's runs.
template <typename PutRow>
void PutRowTable(std::vector<uint8_t>& r, int height, PutRow putRow)
{
    // Positions are kept as indices, not pointers, because r may reallocate while the rows are
    // appended.
    const size_t table = r.size();
    r.insert(r.end(), 4 + 4 * size_t(height), 0);
    const size_t runs = r.size();
    for (int y = 0; y < height; ++y) {
        putRow(y);
        // Entry y + 1 receives the end of row y. Rows of 3 and 5 bytes give the table 0, 3, 8, so
        // the last entry is also the total length of the runs.
        Set32(r, table + 4 + 4 * size_t(y), static_cast<uint32_t>(r.size() - runs));
    }
}

// Run-length rows with 6-bit counts (colour records, JPEG run layers and
// format-8 alpha runs). The row table starts at r's end; put(x, y, kind)
// appends the bytes of one pixel of a run.
template <typename Put>
void PutKindRuns(std::vector<uint8_t>& r, int width, int height, const std::vector<uint8_t>& alpha, Put put)
{
    // The callback must append to this same r, or the offsets in the row table would not cover its
    // bytes.
    PutRowTable(r, height, [&](int y) {
        int x = 0;
        while (x < width) {
            const int kind = RunKind(alpha[size_t(y) * width + x]);
            int end = x + 1;
            // A run ends at the row's end, at the count limit or where the kind changes, so no run
            // crosses into the next row.
            while (end < width && end - x < kRunMaxCount && RunKind(alpha[size_t(y) * width + end]) == kind)
                ++end;
            // The kind takes the top two bits and the count less one the lower six: a run of 5
            // pixels stores 4.
            Put8(r, uint32_t(kind << 6 | (end - x - 1)));
            // put is called for skipped pixels too; the callbacks decide by kind what to write, if
            // anything.
            for (; x < end; ++x)
                put(x, y, kind);
        }
    });
}

std::vector<uint8_t> AlphaPlane(const PixmapImage& image)
{
    std::vector<uint8_t> a(image.pixels.size());
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<uint8_t>(Alpha(image.pixels[i]));
    return a;
}

// Rows are packed without padding and alpha is dropped. The byte order must match the colour space
// that EncodeJpeg sets for three components.
std::vector<uint8_t> BgrPlane(const PixmapImage& image)
{
    std::vector<uint8_t> bgr;
    bgr.reserve(image.pixels.size() * 3);
    for (uint32_t p : image.pixels) {
        bgr.push_back(static_cast<uint8_t>(Blue(p)));
        bgr.push_back(static_cast<uint8_t>(Green(p)));
        bgr.push_back(static_cast<uint8_t>(Red(p)));
    }
    return bgr;
}

// The mask of an image: 255 - alpha per pixel (255 = clear).
std::vector<uint8_t> MaskPlane(const PixmapImage& image)
{
    std::vector<uint8_t> mask = AlphaPlane(image);
    for (uint8_t& m : mask)
        m = static_cast<uint8_t>(255 - m);
    return mask;
}

// The JPEG stream of an image's colours (blue, green, red), empty on failure.
std::vector<uint8_t> ColourJpeg(const PixmapImage& image, const PixmapEncodeOptions& o)
{
    return EncodeJpeg(BgrPlane(image).data(), image.width, image.height, 3, o.quality);
}

// Mask runs of values (255 = clear): runs of 255 without data, literal runs
// of other values, at most 128 pixels each; the row table starts at r's end.
void PutMaskRuns(std::vector<uint8_t>& r, int width, int height, const std::vector<uint8_t>& mask)
{
    PutRowTable(r, height, [&](int y) {
        const uint8_t* row = mask.data() + size_t(y) * width;
        int x = 0;
        while (x < width) {
            // A run is either wholly clear or wholly not; the values within a literal run may
            // differ.
            const bool clear = row[x] == 255;
            int end = x + 1;
            while (end < width && end - x < kMaskRunMax && (row[end] == 255) == clear)
                ++end;
            if (clear) {
                // Ten clear pixels become the single byte 0x89. Three others become 0x02 followed
                // by their three values.
                Put8(r, 0x80u | uint32_t(end - x - 1));
            } else {
                Put8(r, uint32_t(end - x - 1));
                r.insert(r.end(), row + x, row + end);
            }
            x = end;
        }
    });
}

std::vector<uint8_t> EncodeRaw(const PixmapImage& image, int format, bool alpha, bool runs,
                               const PixmapEncodeOptions& o)
{
    // Run records carry the alpha flag whatever the alpha argument says, since their runs encode
    // opacity.
    uint32_t flags = uint32_t(format) | (alpha || runs ? kPixmapAlpha : 0) | (runs ? kPixmapRuns : 0);
    std::vector<uint8_t> r = Header(flags, image.width, image.height, o);
    if (!runs) {
        for (uint32_t p : image.pixels) {
            PutColour(r, format, p);
            // The plain layout stores alpha as it is, after the colour bytes; the run layout below
            // stores it inverted.
            if (alpha)
                Put8(r, Alpha(p));
        }
        return Finish(r);
    }
    PutKindRuns(r, image.width, image.height, AlphaPlane(image), [&](int x, int y, int kind) {
        const uint32_t p = image.At(x, y);
        if (kind == kRunSkip)
            return;
        // Opaque pixels write just their colour, and partly clear ones add 255 - alpha: alpha 200
        // is stored as 55. Skipped pixels write nothing.
        PutColour(r, format, p);
        if (kind == kRunAlpha)
            Put8(r, 255 - Alpha(p));
    });
    return Finish(r);
}

std::vector<uint8_t> EncodeJpegPlain(const PixmapImage& image, const PixmapEncodeOptions& o)
{
    std::vector<uint8_t> jpeg = ColourJpeg(image, o);
    // An image with a zero side also ends here, because EncodeJpeg refuses it.
    if (jpeg.empty())
        return {};
    std::vector<uint8_t> r = Header(kPixmapJpeg | kPixmapBgr24, image.width, image.height, o);
    r.insert(r.end(), jpeg.begin(), jpeg.end());
    return Finish(r);
}

std::vector<uint8_t> EncodeJpegAlpha(const PixmapImage& image, const PixmapEncodeOptions& o)
{
    std::vector<uint8_t> jpeg = ColourJpeg(image, o);
    if (jpeg.empty())
        return {};
    // The opacity runs are built in a vector of their own, because their size has to be written
    // ahead of them. Colours are left to the JPEG stream, so only partly clear pixels add a byte.
    std::vector<uint8_t> layer;
    PutKindRuns(layer, image.width, image.height, AlphaPlane(image), [&](int x, int y, int kind) {
        if (kind == kRunAlpha)
            Put8(layer, 255 - Alpha(image.At(x, y)));
    });
    if (layer.size() > UINT32_MAX || jpeg.size() > UINT32_MAX)
        return {};
    // The premultiply option only sets a flag; the colours go into the JPEG as they were given.
    const uint32_t flags =
        kPixmapJpeg | kPixmapAlpha | kPixmapRuns | kPixmapBgr24 | (o.premultiply ? kPixmapPremultiply : 0);
    std::vector<uint8_t> r = Header(flags, image.width, image.height, o);
    // Four u32 fields follow the header: two zeros, the layer's size and the JPEG's size. The
    // layer therefore starts at offset 36, with the JPEG stream directly behind it.
    Put32(r, 0);
    Put32(r, 0);
    Put32(r, static_cast<uint32_t>(layer.size()));
    Put32(r, static_cast<uint32_t>(jpeg.size()));
    r.insert(r.end(), layer.begin(), layer.end());
    r.insert(r.end(), jpeg.begin(), jpeg.end());
    return Finish(r);
}

std::vector<uint8_t> EncodeJpegMask(const PixmapImage& image, const PixmapEncodeOptions& o)
{
    std::vector<uint8_t> mask = MaskPlane(image);
    // The mask travels as a one-component JPEG. That is lossy, so values may change and the run
    // lengths cannot be taken from mask itself.
    std::vector<uint8_t> jpeg = EncodeJpeg(mask.data(), image.width, image.height, 1, o.quality);
    if (jpeg.empty())
        return {};
    std::vector<uint8_t> r = Header(kPixmapJpeg | kPixmapIndexed, image.width, image.height, o);
    // The decoded size is what the decoder makes of this very stream: decode
    // once with room for the longest possible runs, then read its row table.
    const uint64_t table = 4 + 4 * uint64_t(image.height);
    const uint64_t worst =
        table + uint64_t(image.height) * (uint64_t(image.width) + (image.width + kMaskRunMax - 1) / kMaskRunMax);
    if (worst > UINT32_MAX - kPixmapCopySize)
        return {};
    // An upper figure for the trial decode; the measured size replaces it at the end.
    Put32(r, static_cast<uint32_t>(worst));
    r.insert(r.end(), jpeg.begin(), jpeg.end());
    std::vector<uint8_t> rec = Finish(r);
    if (rec.empty())
        return {};
    std::vector<uint8_t> decoded(worst + kPixmapCopySize);
    if (!DecodePixmap(rec.data(), rec.size(), decoded.data(), decoded.size(), kPixmapRgb565))
        return {};
    uint32_t runBytes;
    // The last row table entry holds the length of all runs. With height 2 the table takes 12
    // bytes, so 8 bytes of runs give a mask size of 20.
    std::memcpy(&runBytes, decoded.data() + kPixmapHeaderSize + 4 * size_t(image.height), 4);
    Set32(rec, kPixmapOffMaskSize, static_cast<uint32_t>(table + runBytes));
    return rec;
}

// Keeps the mask values exactly, unlike the JPEG form, as the runs are written straight from the
// plane.
std::vector<uint8_t> EncodeMaskRuns(const PixmapImage& image, const PixmapEncodeOptions& o)
{
    std::vector<uint8_t> mask = MaskPlane(image);
    std::vector<uint8_t> r = Header(kPixmapRuns | kPixmapMask, image.width, image.height, o);
    PutMaskRuns(r, image.width, image.height, mask);
    return Finish(r);
}

// Format-8 runs without alpha: c >= 128 repeats one index (c & 127) + 1
// times, c < 128 is followed by c + 1 indices. Repeats of 3 or more pay.
void PutIndexRuns(std::vector<uint8_t>& r, const PixmapIndexed& image)
{
    const int w = image.width;
    PutRowTable(r, image.height, [&](int y) {
        const uint8_t* row = image.indices.data() + size_t(y) * w;
        int x = 0;
        while (x < w) {
            int rep = 1;
            while (x + rep < w && rep < kMaskRunMax && row[x + rep] == row[x])
                ++rep;
            // The row 5 5 5 5 7 8 8 becomes 0x83 5 for the repeat, then 0x02 7 8 8; the pair of
            // eights is too short to leave the literal run.
            if (rep >= 3) {
                Put8(r, 0x80u | uint32_t(rep - 1));
                Put8(r, row[x]);
                x += rep;
                continue;
            }
            // Literal run up to the next repeat of 3 or the limit.
            int end = x;
            // At end == x the repeat test cannot hold, since rep was below 3, so the literal run
            // takes at least one index and the count less one never goes negative.
            while (end < w && end - x < kMaskRunMax &&
                   !(end + 2 < w && row[end] == row[end + 1] && row[end] == row[end + 2]))
                ++end;
            Put8(r, uint32_t(end - x - 1));
            r.insert(r.end(), row + x, row + end);
            x = end;
        }
    });
}

// Grey runs: count c for 1..63, else 0 and a u16 count; then the value.
void PutGreyRuns(std::vector<uint8_t>& r, const PixmapIndexed& image)
{
    const int w = image.width;
    PutRowTable(r, image.height, [&](int y) {
        const uint8_t* row = image.indices.data() + size_t(y) * w;
        int x = 0;
        while (x < w) {
            int end = x + 1;
            // No limit is needed on the length: a row has at most 65535 pixels, which fits the
            // 16-bit count.
            while (end < w && row[end] == row[x])
                ++end;
            const uint32_t count = uint32_t(end - x);
            // A count is never 0, which frees that byte to announce the long form. Five pixels of
            // value 9 become 5 9; a hundred become 0 100 0 9.
            if (count < 64) {
                Put8(r, count);
            } else {
                Put8(r, 0);
                Put16(r, count);
            }
            Put8(r, row[x]);
            x = end;
        }
    });
}

struct JpegErrors {
    jpeg_error_mgr pub;  // first, so the library's pointer converts back
    std::jmp_buf jump;
};

// libjpeg's own handler ends the process, and a replacement must not return to the library. The
// jump leads back to the setjmp in EncodeJpeg, whose frame must still be active.
void JpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }

// Keeps libjpeg's messages off stderr, where its default handler prints them.
void JpegSilent(j_common_ptr) {}

}  // namespace

// For an image with a zero side the raw and run encodings still yield a record, while the JPEG
// ones return an empty vector.
std::vector<uint8_t> EncodePixmap(const PixmapImage& image, PixmapEncoding encoding, const PixmapEncodeOptions& options)
{
    if (!SizeOk(image.width, image.height, image.pixels.size()))
        return {};
    switch (encoding) {
    case PixmapEncoding::Rgb555:
        return EncodeRaw(image, kPixmapRgb555, false, false, options);
    case PixmapEncoding::Rgb565:
        return EncodeRaw(image, kPixmapRgb565, false, false, options);
    case PixmapEncoding::Bgr24:
        return EncodeRaw(image, kPixmapBgr24, false, false, options);
    case PixmapEncoding::Rgb555Alpha:
        return EncodeRaw(image, kPixmapRgb555, true, false, options);
    case PixmapEncoding::Rgb565Alpha:
        return EncodeRaw(image, kPixmapRgb565, true, false, options);
    case PixmapEncoding::Bgr24Alpha:
        return EncodeRaw(image, kPixmapBgr24, true, false, options);
    case PixmapEncoding::Rgb555Runs:
        return EncodeRaw(image, kPixmapRgb555, true, true, options);
    case PixmapEncoding::Rgb565Runs:
        return EncodeRaw(image, kPixmapRgb565, true, true, options);
    case PixmapEncoding::Bgr24Runs:
        return EncodeRaw(image, kPixmapBgr24, true, true, options);
    case PixmapEncoding::Jpeg:
        return EncodeJpegPlain(image, options);
    case PixmapEncoding::JpegAlpha:
        return EncodeJpegAlpha(image, options);
    case PixmapEncoding::JpegMask:
        return EncodeJpegMask(image, options);
    case PixmapEncoding::MaskRuns:
        return EncodeMaskRuns(image, options);
    }
    return {};
}

std::vector<uint8_t> EncodePixmapIndexed(const PixmapIndexed& image, PixmapIndexedEncoding encoding,
                                         const PixmapEncodeOptions& options)
{
    if (!SizeOk(image.width, image.height, image.indices.size()))
        return {};
    const bool needsAlpha = encoding == PixmapIndexedEncoding::AlphaRuns;
    // The alpha plane is checked for AlphaRuns alone, as the other encodings do not read it.
    if (needsAlpha && !image.alpha.empty() && image.alpha.size() != image.indices.size())
        return {};
    switch (encoding) {
    case PixmapIndexedEncoding::Raw: {
        std::vector<uint8_t> r = Header(kPixmapIndexed, image.width, image.height, options);
        r.insert(r.end(), image.indices.begin(), image.indices.end());
        return Finish(r);
    }
    case PixmapIndexedEncoding::Runs: {
        std::vector<uint8_t> r = Header(kPixmapIndexed | kPixmapRuns, image.width, image.height, options);
        PutIndexRuns(r, image);
        return Finish(r);
    }
    case PixmapIndexedEncoding::AlphaRuns: {
        std::vector<uint8_t> alpha = image.alpha;
        // A missing alpha plane means fully opaque, so each pixel falls into a colour run.
        if (alpha.empty())
            alpha.assign(image.indices.size(), 255);
        std::vector<uint8_t> r =
            Header(kPixmapIndexed | kPixmapAlpha | kPixmapRuns, image.width, image.height, options);
        PutKindRuns(r, image.width, image.height, alpha, [&](int x, int y, int kind) {
            const size_t i = size_t(y) * image.width + x;
            // Visible pixels store their index, and partly clear ones follow it with 255 - alpha,
            // as in the colour runs.
            if (kind != kRunSkip)
                Put8(r, image.indices[i]);
            if (kind == kRunAlpha)
                Put8(r, 255u - alpha[i]);
        });
        return Finish(r);
    }
    case PixmapIndexedEncoding::GreyRuns: {
        std::vector<uint8_t> r = Header(kPixmapIndexed | kPixmapGreyRuns, image.width, image.height, options);
        PutGreyRuns(r, image);
        return Finish(r);
    }
    }
    return {};
}

// Expects rows packed without padding, width * components bytes each, in blue, green, red order or
// as single grey values. Unlike SizeOk it refuses zero sides.
std::vector<uint8_t> EncodeJpeg(const uint8_t* pixels, int width, int height, int components, int quality)
{
    if (!pixels || width <= 0 || height <= 0 || uint32_t(width) > kMaxSide || uint32_t(height) > kMaxSide ||
        (components != 1 && components != 3))
        return {};
    jpeg_compress_struct cinfo;
    JpegErrors errors;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    cinfo.err = jpeg_std_error(&errors.pub);
    // jpeg_std_error fills in the whole handler table, so the two replacements have to come after
    // it.
    errors.pub.error_exit = JpegErrorExit;
    errors.pub.output_message = JpegSilent;
    // Returns 0 when first called and 1 when JpegErrorExit jumps back, so this branch is the
    // failure path. It has to be set up before the library calls that may raise an error.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    // With buffer null and size zero the library allocates the output itself and grows it as
    // needed; releasing it is left to this function.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_EXT_BGR : JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so that is set first. They also reset the
    // quantisation tables, so the quality has to follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = size_t(width) * size_t(components);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The library's row type is not const, but compression only reads the row. next_scanline
        // is advanced by jpeg_write_scanlines, which ends the loop.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + stride * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // buffer and size are final only after jpeg_finish_compress has flushed the stream. Destroying
    // the compressor does not release buffer, hence the separate free.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}
