// scrapvolt-bank: prints what a data bank holds.
//
//   scrapvolt-bank [-m METASET] [-o DIR] FILE
//
// For every bank kind the header's number ranges and tables are printed.
// For a graphics bank, -o DIR also loads each Set of the MetaSet (default:
// the bank's first) and writes every decoded image to DIR as a 32-bit BMP
// ("set<N>_img<K>.bmp", transparent pixels kept in the alpha channel). An
// image is checked before its pixels are allocated; an empty one (0 x 0)
// is reported, not written. Numbers are printed as 64-bit values, so
// ranges ending near the 32-bit limit print as they are.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/YBankFormat.h"
#include "core/YGraphicsBank.h"
#include "core/YMusicBank.h"
#include "core/YPixmap.h"
#include "core/YStr.h"
#include "core/YWaveBank.h"
#include "platform/PlatFile.h"
#include "ui2d/YCanvas.h"

namespace {

// The last number is inclusive: first 5 with count 3 prints "5 .. 7 (3)". A count of zero or less
// has no last number and prints "none".
void PrintRange(const char* what, const YNumberRange& r)
{
    if (r.count > 0)
        std::printf("  %-9s %lld .. %lld (%lld)\n", what, (long long)r.first, (long long)(r.first + r.count - 1),
                    (long long)r.count);
    else
        std::printf("  %-9s none\n", what);
}

// ---- Decoded images to 32-bit pixels ------------------------------------------------

/// The largest image a BMP can hold: its file size is a u32.
constexpr uint64_t kMaxBmpPixelBytes = 0xFFFFFFFFull - 54;

// An expanded image, rows from top to bottom without padding. Bytes multiplies in 64 bits because
// two 16-bit sides can give about 17 * 10^9 bytes, far past 32 bits.
struct Rgba {
    int width = 0, height = 0;
    std::unique_ptr<uint8_t[]> bgra;  // blue, green, red, alpha; width * height * 4 bytes
    uint64_t Bytes() const { return uint64_t(width) * uint64_t(height) * 4; }
};

/// Why an image was not expanded.
enum class ExpandResult { Done, Bad, TooLarge, NoMemory };

/// Reads decoded image records (the canvas's block format) into BGRA pixels.
/// The record is checked (CheckPixmap) before anything is allocated, and
/// every read is checked against the record's size.
class Expander {
public:
    // Keeps the pointers without copying, so the record and the palette must outlive the Expander.
    // The record's own length is its first four bytes, read only when that many are available;
    // otherwise it counts as 0.
    Expander(const uint8_t* rec, size_t available, int depth, const std::vector<uint8_t>* palette)
        : m_rec(rec), m_available(available), m_size(available >= 4 ? GetLe32(rec) : 0), m_depth(depth),
          m_palette(palette)
    {}

    // Sets the sides of out before allocating, so they are known even for TooLarge and NoMemory.
    // After Bad from a decoder, out may hold a partly filled image. An image without pixels still
    // ends as Done, and the caller tells it by Bytes() == 0.
    ExpandResult Run(Rgba& out)
    {
        if (!CheckPixmap(m_rec, m_available, m_depth))
            return ExpandResult::Bad;
        const uint16_t flags = GetLe16(m_rec + 4);
        const int kind = flags & kPixmapFormatBits;
        out.width = GetLe16(m_rec + kPixmapOffWidth);
        out.height = GetLe16(m_rec + kPixmapOffHeight);
        if (out.Bytes() > kMaxBmpPixelBytes)
            return ExpandResult::TooLarge;
        // The nothrow form turns a failed allocation into a result, so that the tool can go on
        // with the next image. One byte is requested for an empty image.
        out.bgra.reset(new (std::nothrow) uint8_t[out.Bytes() ? size_t(out.Bytes()) : 1]);
        if (!out.bgra)
            return ExpandResult::NoMemory;
        // Zero means fully transparent. Runs relies on this, as it leaves skipped pixels and
        // unfinished rows untouched.
        std::memset(out.bgra.get(), 0, size_t(out.Bytes()));
        m_out = &out;
        const bool ok = (flags & kPixmapRuns) ? Runs(flags, kind) : Plain(flags, kind);
        return ok ? ExpandResult::Done : ExpandResult::Bad;
    }

private:
    // Tells whether n bytes at offset at, counted from the start of the record, lie inside it. The
    // sum is made in 64 bits, so 32-bit offsets from the file cannot wrap it.
    bool Has(uint64_t at, uint64_t n) const { return at + n <= m_size; }

    // Converts one stored pixel to BGRA. The caller has checked the bytes behind p and that x and
    // y are inside the image, and passes alpha as opacity, 255 being solid.
    void Put(int x, int y, const uint8_t* p, int kind, int alphaByte)
    {
        uint8_t* o = &m_out->bgra[(size_t(y) * size_t(m_out->width) + size_t(x)) * 4];
        if (kind == 8) {
            const int i = p[0];
            // Palette entries are red, green, blue triples, 256 * 3 = 768 bytes. Without a palette
            // of that size the index itself becomes a grey level.
            const bool pal = m_palette && m_palette->size() == 768;
            o[2] = pal ? (*m_palette)[3 * i] : uint8_t(i);
            o[1] = pal ? (*m_palette)[3 * i + 1] : uint8_t(i);
            o[0] = pal ? (*m_palette)[3 * i + 2] : uint8_t(i);
        } else if (kind == 15 || kind == 16) {
            const uint16_t v = GetLe16(p);
            // Each field moves to the top of its byte and the low bits stay 0, so a white 0xFFFF
            // of kind 16 gives 248, 252, 248.
            o[2] = uint8_t(kind == 15 ? (v >> 7) & 0xF8 : (v >> 8) & 0xF8);
            o[1] = uint8_t(kind == 15 ? (v >> 2) & 0xF8 : (v >> 3) & 0xFC);
            o[0] = uint8_t((v & 0x1F) << 3);
        } else {
            o[0] = p[0], o[1] = p[1], o[2] = p[2];
        }
        o[3] = uint8_t(alphaByte);
    }

    // Colour bytes of a pixel without separate alpha. Kind 9 would fall into the 2-byte case, so
    // both decoders handle it before they use this.
    int PixelBytes(int kind) const { return kind == 8 ? 1 : kind == 24 ? 3 : 2; }

    // Reads pixels stored one after another without runs. The pixel size comes from kind, alpha
    // flag and depth: kind 16 takes 2 bytes, or 3 with alpha, and kind 24 takes 4 when it has
    // alpha or the depth is 32. An unlisted kind is refused.
    bool Plain(uint16_t flags, int kind)
    {
        const bool alpha = flags & kPixmapAlpha;
        uint64_t bytes;
        if (kind == 9)
            bytes = 1;
        else if (kind == 24 && (alpha || m_depth == 32))
            bytes = 4;
        else if (kind == 8 || kind == 15 || kind == 16 || kind == 24)
            bytes = uint64_t(PixelBytes(kind)) + (alpha ? 1 : 0);
        else
            return false;
        const uint64_t n = uint64_t(m_out->width) * m_out->height;
        // One test covers the whole pixel area, so the loop below needs none per pixel.
        if (!Has(kPixmapHeaderSize, n * bytes))
            return false;
        const uint8_t* p = m_rec + kPixmapHeaderSize;
        for (int y = 0; y < m_out->height; ++y)
            for (int x = 0; x < m_out->width; ++x, p += bytes) {
                // Kind 9 holds a single opacity byte per pixel, shown here as white with that
                // alpha.
                if (kind == 9) {
                    uint8_t* o = &m_out->bgra[(size_t(y) * size_t(m_out->width) + size_t(x)) * 4];
                    o[0] = o[1] = o[2] = 255;
                    o[3] = p[0];
                } else {
                    // A byte beyond the colour bytes is the alpha, used as stored; the run-coded
                    // form below stores it inverted.
                    Put(x, y, p, kind, bytes > uint64_t(PixelBytes(kind)) ? p[bytes - 1] : 255);
                }
            }
        return true;
    }

    // Decodes rows of runs. After the header come height + 1 offsets counted from base, the first
    // byte behind that table; row y lies between offsets y and y + 1. For height 2 the table is 4
    // + 4 * 2 = 12 bytes long.
    bool Runs(uint16_t flags, int kind)
    {
        const uint64_t h = uint64_t(m_out->height);
        const uint64_t base = kPixmapHeaderSize + 4 + 4 * h;
        if (!Has(kPixmapHeaderSize, 4 + 4 * h))
            return false;
        const bool grey = kind == 8 && (flags & kPixmapGreyRuns) == kPixmapGreyRuns;
        for (uint64_t y = 0; y < h; ++y) {
            uint64_t at = base + GetLe32(m_rec + kPixmapHeaderSize + 4 * y);
            const uint64_t end = base + GetLe32(m_rec + kPixmapHeaderSize + 4 + 4 * y);
            // Both ends come from the file, so a row that leaves the record or runs backwards is
            // refused before it is read.
            if (end > m_size || at > end)
                return false;
            int x = 0;
            // A row ends when its data or its width is used up. Runs that reach past the right
            // edge are cut by the x test in the inner loops.
            while (at < end && x < m_out->width) {
                const int c = m_rec[at++];
                int n;
                if (grey) {
                    // A count from 1 to 63 stands in the control byte itself, and 0 announces a
                    // 16-bit count.
                    n = c;
                    if (c == 0) {
                        if (!Has(at, 2))
                            return false;
                        n = GetLe16(m_rec + at), at += 2;
                    } else if (c >= 64) {
                        if (!Has(at, 1))
                            return false;
                        // The top two bits choose a range and the next byte adds to it: 64 then
                        // 200 gives 256 + 200 - 256 = 200, and 128 then 10 gives 512 + 10 - 256 =
                        // 266. The low six bits play no part.
                        n = (c >> 6) * 256 + m_rec[at++] - 256;
                    }
                    if (!Has(at, 1))
                        return false;
                    const uint8_t v = m_rec[at++];
                    for (int k = 0; k < n && x < m_out->width; ++k, ++x) {
                        uint8_t* o = &m_out->bgra[(y * m_out->width + x) * 4];
                        o[0] = o[1] = o[2] = v, o[3] = 255;
                    }
                } else if (kind == 9 || (kind == 8 && !(flags & kPixmapAlpha))) {
                    // The low seven bits hold the count less one and the top bit marks a repeat:
                    // 0x03 announces 4 separate values, 0x83 a repeat of 4.
                    n = (c & 127) + 1;
                    const bool repeat = c >= 128;
                    if (kind == 9) {
                        // A repeat of kind 9 has no data byte, since it stands for transparent
                        // pixels; only separate values need the test.
                        if (!repeat && !Has(at, uint64_t(n)))
                            return false;
                        for (int k = 0; k < n && x < m_out->width; ++k, ++x) {
                            uint8_t* o = &m_out->bgra[(y * m_out->width + x) * 4];
                            o[0] = o[1] = o[2] = 0;
                            // Run-coded bytes tell transparency, so 0 becomes alpha 255. The
                            // colour is black here, where Plain uses white.
                            o[3] = repeat ? 0 : uint8_t(255 - m_rec[at + uint64_t(k)]);
                        }
                        if (!repeat)
                            at += uint64_t(n);
                    } else {
                        // A repeat is followed by one palette index, otherwise there is one index
                        // per pixel.
                        if (!Has(at, repeat ? 1 : uint64_t(n)))
                            return false;
                        for (int k = 0; k < n && x < m_out->width; ++k, ++x)
                            Put(x, int(y), m_rec + at + (repeat ? 0 : uint64_t(k)), 8, 255);
                        at += repeat ? 1 : uint64_t(n);
                    }
                } else {
                    n = (c & kRunCountBits) + 1;
                    // The top two bits give the type of the run; the count, less one, is under
                    // kRunCountBits.
                    const int type = c >> 6;
                    // Ends the whole image, not just this row; rows not yet reached stay
                    // transparent.
                    if (type == kRunEnd)
                        return true;
                    // A skip has no data and may push x past the width, which ends the row.
                    if (type == kRunSkip) {
                        x += n;
                        continue;
                    }
                    int bytes = PixelBytes(kind);
                    if (kind == 24 && m_depth == 32)
                        bytes = 4;  // 32-bit targets store blue, green, red, alpha
                    // An alpha run adds one byte per pixel unless the 4-byte form already has room
                    // for it: kind 16 steps by 3, kind 24 at depth 32 by 4.
                    const int step = type == kRunAlpha && bytes != 4 ? bytes + 1 : bytes;
                    if (!Has(at, uint64_t(n) * uint64_t(step)))
                        return false;
                    for (int k = 0; k < n && x < m_out->width; ++k, ++x, at += uint64_t(step)) {
                        int a = 255;
                        // Only alpha runs look at the last byte, inverted as for kind 9. In other
                        // runs a fourth byte is ignored and the pixel is solid.
                        if (type == kRunAlpha)
                            a = 255 - m_rec[at + uint64_t(step) - 1];
                        Put(x, int(y), m_rec + at, kind, a);
                    }
                }
            }
        }
        return true;
    }

    const uint8_t* m_rec;
    size_t m_available;
    // The length the record states for itself, which is the limit Has tests against; m_available
    // is what the caller can really offer.
    uint64_t m_size;
    int m_depth;
    // May be null, in which case 8-bit images come out grey.
    const std::vector<uint8_t>* m_palette;
    // The image being filled; set by Run before either decoder starts, and owned by the caller.
    Rgba* m_out = nullptr;
};

// Writes a 14-byte file header, a 40-byte info header and the pixels as they are. Rows of 32-bit
// pixels are multiples of 4 bytes, as BMP demands, so no padding is needed. Header fields not set
// stay 0, which also means no compression.
bool WriteBmp(const std::string& path, const Rgba& img)
{
    FILE* f = plat::OpenFile(path, "wb");
    if (!f)
        return false;
    const uint32_t pixels = uint32_t(img.Bytes());  // at most kMaxBmpPixelBytes
    uint8_t h[54] = {'B', 'M'};
    PutLe32(h + 2, 54 + pixels);
    PutLe32(h + 10, 54);
    PutLe32(h + 14, 40);
    PutLe32(h + 18, uint32_t(img.width));
    // A negative height marks the first row as the top one, which matches the order in Rgba.
    // Height 2 is stored as 0xFFFFFFFE.
    PutLe32(h + 22, uint32_t(-img.height));  // top-down rows
    PutLe16(h + 26, 1);
    PutLe16(h + 28, 32);
    PutLe32(h + 34, pixels);
    bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h &&
              std::fwrite(img.bgra.get(), 1, size_t(img.Bytes()), f) == size_t(img.Bytes());
    // fclose comes first in the test so that the file is closed even after a failed write, and an
    // error while flushing counts too.
    return std::fclose(f) == 0 && ok;
}

// ---- Bank kinds ------------------------------------------------------------------------

int InspectGraphics(const char* path, int32_t metaSet, const char* outDir)
{
    // A first bank object reads just the header, for the ranges and the default MetaSet; the
    // canvas opens the file again for the contents.
    YGraphicsBank probe;
    probe.fileName = StrDup(path);
    if (!probe.OpenFile() || !probe.ReadHeader()) {
        std::fprintf(stderr, "%s: not a graphics bank\n", path);
        return 1;
    }
    const YGraphicsBankHeader& h = probe.header;
    std::printf("graphics bank %s (version %u, %lld bytes)\n", path, h.version, (long long)probe.fileSize);
    PrintRange("MetaSets", h.MetaSets());
    PrintRange("Sets", h.Sets());
    PrintRange("palettes", h.Palettes());
    PrintRange("Pixmaps", h.Pixmaps());
    PrintRange("fonts", h.Fonts());
    // 0 stands for "not given". Numbers start one above the base, so a base of 10 makes 11 the
    // first MetaSet; the sum is made in 64 bits and must fit the 32-bit parameter.
    if (metaSet == 0) {
        const int64_t first = int64_t(h.metaSetBase) + 1;
        if (first > INT32_MAX) {
            std::fprintf(stderr, "%s: the first MetaSet, %lld, has no 32-bit number\n", path, (long long)first);
            return 1;
        }
        metaSet = int32_t(first);
    }

    YCanvas canvas;
    // Installed before the bank is opened, so that messages raised by opening it reach stderr.
    canvas.SetMessageBox([](const char* caption, const char* text) { std::fprintf(stderr, "%s: %s", caption, text); });
    canvas.AcceptNumbersPast31Bits(true);
    if (!canvas.OpenGraphicsBank(metaSet, path, 0)) {
        std::fprintf(stderr, "%s: MetaSet %d cannot be opened\n", path, metaSet);
        return 1;
    }
    YGraphicsBank* bank = canvas.GraphicsBank(0);
    std::printf("MetaSet %d: %u bits per pixel, Set table at %u%s\n", metaSet, bank->metaSet.pixelDepth,
                bank->metaSet.setTableOffset, bank->metaSet.parent ? " (the parent's)" : "");
    for (size_t i = 0; i < bank->fonts.size(); ++i) {
        const YFontRecord& f = bank->fonts[i];
        std::printf("  font %lld \"%s\": height %d, glyph Set %lld, shadow font %d\n",
                    (long long)(int64_t(h.fontBase) + 1 + int64_t(i)), f.name, f.height, (long long)f.GlyphSet(),
                    f.shadowFont);
    }
    // Counted instead of returned at once: one bad Set or image does not stop the others, but the
    // exit code becomes 1.
    int failures = 0;
    for (size_t i = 0; i < bank->setTable.size(); ++i) {
        const YSetRecord& s = bank->setTable[i];
        const int64_t number = int64_t(h.setBase) + 1 + int64_t(i);
        // endPixmap is exclusive, hence the 1 taken off for printing.
        std::printf("  Set %lld: Pixmaps %d .. %lld (animations from %d), %d frames, %d animations, %d images, "
                    "%u bytes stored\n",
                    (long long)number, s.firstPixmap, (long long)(int64_t(s.endPixmap) - 1), s.firstAnim, s.frameCount,
                    s.animCount, s.imageCount, s.storedSize);
        if (!outDir)
            continue;
        // The range test comes first, so the cast to 32 bits happens only for numbers that fit.
        if (number > INT32_MAX || !canvas.LoadSet(int32_t(number), 0, 1)) {
            std::fprintf(stderr, "%s: Set %lld cannot be loaded\n", path, (long long)number);
            ++failures;
            continue;
        }
        const YLoadedSet* set = canvas.LoadedSet(int32_t(number));
        // Image records point into the Set's block, so the distance to its end is the most a
        // record can occupy.
        const uint8_t* blockEnd = set->block.data() + set->block.size();
        for (size_t k = 0; k < set->images.size(); ++k) {
            const uint8_t* rec = set->images[k];
            const YPaletteRecord* pal = canvas.Palette(GetLe16(rec + kPixmapOffPalette));
            Rgba img;
            char name[64];
            std::snprintf(name, sizeof name, "/set%lld_img%zu.bmp", (long long)number, k + 1);
            const ExpandResult r =
                Expander(rec, size_t(blockEnd - rec), int(bank->metaSet.pixelDepth), pal ? &pal->colours : nullptr)
                    .Run(img);
            // Tested before the messages below, because an empty image is reported without
            // counting as a failure.
            if (r == ExpandResult::Done && img.Bytes() == 0) {
                std::printf("  Set %lld image %zu is empty (%d x %d), not written\n", (long long)number, k + 1,
                            img.width, img.height);
                continue;
            }
            // The conditions are tried in order, so WriteBmp runs only for an expanded image, and
            // a null result means the file was written.
            const char* why = r == ExpandResult::Bad                       ? "is not a valid image"
                              : r == ExpandResult::TooLarge                ? "is too large for a BMP"
                              : r == ExpandResult::NoMemory                ? "does not fit in memory"
                              : !WriteBmp(std::string(outDir) + name, img) ? "cannot be written"
                                                                           : nullptr;
            if (why) {
                std::fprintf(stderr, "%s: Set %lld image %zu %s\n", path, (long long)number, k + 1, why);
                ++failures;
            }
        }
        // Releasing here lets each Set go before the next is loaded; set and its record pointers
        // must not be used after it.
        canvas.ReleaseSet(int32_t(number));
    }
    return failures ? 1 : 0;
}

// Prints the ranges, the sound ids of each set and a summary of the samples. The end of a set is
// exclusive: first 3 and end 7 print as "3 .. 6".
int InspectWaves(const char* path)
{
    YWaveBank bank;
    bank.fileName = StrDup(path);
    if (!bank.Open()) {
        std::fprintf(stderr, "%s: not a sound-effect bank\n", path);
        return 1;
    }
    const YWaveBankHeader& h = bank.header;
    std::printf("sound-effect bank %s (%lld bytes)\n", path, (long long)bank.fileSize);
    PrintRange("samples", {h.firstSample, h.sampleCount});
    PrintRange("sets", {h.firstSet, h.setCount});
    for (size_t i = 0; i < bank.setTable.size(); ++i)
        std::printf("  set %lld: sound ids %d .. %lld\n", (long long)(int64_t(h.firstSet) + int64_t(i)),
                    bank.setTable[i].first, (long long)(int64_t(bank.setTable[i].end) - 1));
    // 64 bits wide, as many 32-bit sizes are added up.
    uint64_t bytes = 0;
    int bits8 = 0, bits16 = 0;
    for (const YSampleRecord& s : bank.samples) {
        bytes += s.dataSize;
        (s.bitsPerSample == 8 ? bits8 : bits16)++;
    }
    std::printf("  %zu sample records: %d of 8 bits, %d of 16 bits, %llu bytes of PCM\n", bank.samples.size(), bits8,
                bits16, (unsigned long long)bytes);
    return 0;
}

// Lists size and position of each track from the bank's table. Track numbers start at firstTrack
// itself, unlike the graphics numbers, which start one above their base.
int InspectMusic(const char* path)
{
    YMusicBank bank;
    bank.fileName = StrDup(path);
    if (!bank.Open()) {
        std::fprintf(stderr, "%s: not a music bank\n", path);
        return 1;
    }
    const YMusicBankHeader& h = bank.header;
    std::printf("music bank %s (%lld bytes)\n", path, (long long)bank.fileSize);
    PrintRange("tracks", {h.firstTrack, h.trackCount});
    for (size_t i = 0; i < bank.tracks.size(); ++i)
        std::printf("  track %lld: %u bytes at %u\n", (long long)(int64_t(h.firstTrack) + int64_t(i)),
                    bank.tracks[i].dataSize, bank.tracks[i].dataOffset);
    return 0;
}

// Ignores case, so ".WMW" matches too. The length test keeps the subtraction from wrapping when
// the name is shorter than tail.
bool EndsWith(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    return s.size() >= n && plat::CompareNoCase(s.substr(s.size() - n), tail) == 0;
}

}  // namespace

// Exit codes are 0 for success, 1 for a bank that cannot be read or shown in full, and 2 for a
// missing file name. The extension decides the kind first; the contents are consulted only when it
// is none of the three.
int main(int argc, char** argv)
{
    int32_t metaSet = 0;
    const char* outDir = nullptr;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        // An option counts only when a value follows it. Anything else is taken as the file, and
        // the last one given wins. atoi turns text that is no number into 0, which selects the
        // default MetaSet.
        if (!std::strcmp(argv[i], "-m") && i + 1 < argc)
            metaSet = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "-o") && i + 1 < argc)
            outDir = argv[++i];
        else
            path = argv[i];
    }
    if (!path) {
        std::fprintf(stderr, "usage: scrapvolt-bank [-m METASET] [-o DIR] FILE\n");
        return 2;
    }
    const std::string name = path;
    if (EndsWith(name, ".wmw"))
        return InspectWaves(path);
    if (EndsWith(name, ".dmd"))
        return InspectMusic(path);
    if (EndsWith(name, ".bmb"))
        return InspectGraphics(path, metaSet, outDir);
    // No known extension: a graphics bank carries version 500 after the signature.
    FILE* f = plat::OpenFile(path, "rb");
    uint8_t head[12] = {};
    // A file that cannot be opened or is shorter than 12 bytes ends as "not a bank", like one with
    // a wrong signature.
    const bool read = f && std::fread(head, 1, sizeof head, f) == sizeof head;
    if (f)
        std::fclose(f);
    if (!read || !HasBankSignature(head)) {
        std::fprintf(stderr, "%s: not a bank\n", path);
        return 1;
    }
    // Only the graphics version is recognised from the contents; for the other kinds the user has
    // to supply the extension.
    if (GetLe32(head + 8) == YGraphicsBankHeader::kVersion)
        return InspectGraphics(path, metaSet, outDir);
    std::fprintf(stderr, "%s: give the bank a .wmw or .dmd name to say its kind\n", path);
    return 1;
}
