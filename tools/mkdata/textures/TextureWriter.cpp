/*
 * Turns a list of source images into one binary texture database, assembled in memory before
 * anything reaches the disk. Build checks each source, derives its mip chain with
 * BuildTextureMipChain, stores the levels raw, deflated or as JPEG, and can append the same levels
 * again through EncodeDxtLevel. Level bytes join the growing file at once, while block records,
 * texture records and names are gathered aside and laid down after the data. The header space
 * reserved at the start is filled in once those sizes are fixed. Write runs Build itself, so a
 * caller only has to add its sources first.
 */
#include "tools/mkdata/textures/TextureWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <zlib.h>

#include "platform/PlatFile.h"
#include "render/YTextureDatabase.h"
#include "tools/mkdata/banks/PixmapEncode.h"

// ---------------------------------------------------------------------------
// Mip chains and block compression

std::vector<std::vector<uint8_t>> BuildTextureMipChain(const uint8_t* pixels, int w, int h, int bpp)
{
    std::vector<std::vector<uint8_t>> chain;
    // Unusable input gives an empty chain, without even a level 0.
    if (!pixels || w < 1 || h < 1 || bpp < 1)
        return chain;
    chain.emplace_back(pixels, pixels + size_t(w) * size_t(h) * size_t(bpp));
    while (w > 1 || h > 1) {
        // src refers into chain, so it must not be read after the push_back below, which may move
        // the elements.
        const std::vector<uint8_t>& src = chain.back();
        // An odd side rounds down: a width of 5 becomes 2, and the fifth column adds to no pixel
        // of the next level.
        const int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
        // A side already at 1 is not paired, so a 4 x 1 level averages 2 x 1 pixels. A step of 2
        // there would read a second row that does not exist.
        const int sx = w > 1 ? 2 : 1, sy = h > 1 ? 2 : 1;
        std::vector<uint8_t> dst(size_t(nw) * size_t(nh) * size_t(bpp));
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x)
                for (int c = 0; c < bpp; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < sy; ++dy)
                        for (int dx = 0; dx < sx; ++dx)
                            sum += src[(size_t(y * sy + dy) * size_t(w) + size_t(x * sx + dx)) * bpp + c];
                    // Divides by the number of pixels really summed and rounds down: 10, 11, 11,
                    // 11 gives 43 / 4 = 10.
                    dst[(size_t(y) * nw + x) * bpp + c] = static_cast<uint8_t>(sum / (sx * sy));
                }
        chain.push_back(std::move(dst));
        w = nw;
        h = nh;
    }
    return chain;
}

namespace {

// Packs blue-first bytes into 5-6-5 bits, red on top, by dropping the low bits: 255, 128, 0
// becomes 32 << 5 | 31 = 0x041F.
uint16_t To565(const uint8_t* bgr)
{
    return static_cast<uint16_t>(((bgr[2] >> 3) << 11) | ((bgr[1] >> 2) << 5) | (bgr[0] >> 3));
}

// Widens each field so that its largest value reaches 255, blue first like the pixels it is
// compared with. A 5-bit 16 gives 16 * 255 / 31 = 131.
void From565(uint16_t c, int out[3])
{
    out[0] = (c & 31) * 255 / 31;         // blue
    out[1] = ((c >> 5) & 63) * 255 / 63;  // green
    out[2] = (c >> 11) * 255 / 31;        // red
}

// Low byte first, whatever the byte order of the host.
void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// The colour half of a block: end points by brightness, four-colour mode.
void EncodeColorBlock(const uint8_t px[16][4], std::vector<uint8_t>& out)
{
    int lo = 0, hi = 0, loY = 1 << 30, hiY = -1;
    for (int i = 0; i < 16; ++i) {
        // Green counts double, so brightness runs from 0 to 1020 and the first pixel replaces both
        // starting values.
        const int y = px[i][0] + 2 * px[i][1] + px[i][2];
        if (y < loY) {
            loY = y;
            lo = i;
        }
        if (y > hiY) {
            hiY = y;
            hi = i;
        }
    }
    uint16_t c0 = To565(px[hi]), c1 = To565(px[lo]);
    // In DXT1 the order of the end points picks the mode, and only c0 > c1 gives four colours.
    // Brightness does not settle that order: pure green (510) beats pure red (255) but packs to
    // 0x07E0 against 0xF800, so the two are swapped. This must precede the index search, because
    // the indices refer to the ordered pair.
    if (c0 < c1)
        std::swap(c0, c1);
    uint32_t indices = 0;
    // With equal end points every index stays 0, which means c0 in either mode.
    if (c0 != c1) {
        int p[4][3];
        From565(c0, p[0]);
        From565(c1, p[1]);
        for (int c = 0; c < 3; ++c) {
            // Entries 2 and 3 lie one third and two thirds of the way from c0 to c1: 255 and 0
            // give 170 and 85.
            p[2][c] = (2 * p[0][c] + p[1][c]) / 3;
            p[3][c] = (p[0][c] + 2 * p[1][c]) / 3;
        }
        for (int i = 0; i < 16; ++i) {
            int best = 0, bestD = 1 << 30;
            for (int k = 0; k < 4; ++k) {
                int d = 0;
                for (int c = 0; c < 3; ++c)
                    d += (px[i][c] - p[k][c]) * (px[i][c] - p[k][c]);
                if (d < bestD) {
                    bestD = d;
                    best = k;
                }
            }
            // Two bits per pixel, with pixel 0 in the lowest bits.
            indices |= static_cast<uint32_t>(best) << (2 * i);
        }
    }
    PutU16(out, c0);
    PutU16(out, c1);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(indices >> (8 * i)));
}

// The alpha half of a DXT5 block: eight interpolated values between the
// block's largest and smallest alpha.
void EncodeAlphaBlock(const uint8_t px[16][4], std::vector<uint8_t>& out)
{
    // a0 ends as the largest alpha and a1 as the smallest. That order selects the eight-value
    // mode; with a0 <= a1 a decoder takes the last two entries as 0 and 255.
    int a0 = 0, a1 = 255;
    for (int i = 0; i < 16; ++i) {
        a0 = std::max(a0, int(px[i][3]));
        a1 = std::min(a1, int(px[i][3]));
    }
    uint64_t bits = 0;
    if (a0 != a1) {
        int pal[8] = {a0, a1};
        // Fills entries 2 to 7, stepping from a0 towards a1: for 255 and 0 they run from 1530 / 7
        // = 218 down to 255 / 7 = 36.
        for (int k = 1; k < 7; ++k)
            pal[k + 1] = ((7 - k) * a0 + k * a1) / 7;
        for (int i = 0; i < 16; ++i) {
            int best = 0, bestD = 1 << 30;
            for (int k = 0; k < 8; ++k) {
                const int d = std::abs(px[i][3] - pal[k]);
                if (d < bestD) {
                    bestD = d;
                    best = k;
                }
            }
            bits |= static_cast<uint64_t>(best) << (3 * i);
        }
    }
    out.push_back(static_cast<uint8_t>(a0));
    out.push_back(static_cast<uint8_t>(a1));
    // Sixteen 3-bit indices make 48 bits, so six bytes follow the two end points.
    for (int i = 0; i < 6; ++i)
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

}  // namespace

// Gathers each block as sixteen four-byte pixels and passes them to the block encoders, going row
// by row. A block adds 8 bytes for bpp 3 and 16 for bpp 4; unsupported input returns an empty
// vector.
std::vector<uint8_t> EncodeDxtLevel(const uint8_t* pixels, int w, int h, int bpp)
{
    std::vector<uint8_t> out;
    if (!pixels || w < 1 || h < 1 || (bpp != 3 && bpp != 4))
        return out;
    const int bw = std::max(w, 4) / 4, bh = std::max(h, 4) / 4;
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            uint8_t px[16][4];
            for (int i = 0; i < 16; ++i) {
                // Clamping repeats the edge: a level 2 pixels wide fills its block from columns 0,
                // 1, 1, 1.
                const int x = std::min(bx * 4 + i % 4, w - 1), y = std::min(by * 4 + i / 4, h - 1);
                const uint8_t* p = pixels + (size_t(y) * size_t(w) + size_t(x)) * size_t(bpp);
                px[i][0] = p[0];
                px[i][1] = p[1];
                px[i][2] = p[2];
                px[i][3] = bpp == 4 ? p[3] : 255;
            }
            // DXT5 places the alpha half before the colour half.
            if (bpp == 4)
                EncodeAlphaBlock(px, out);
            EncodeColorBlock(px, out);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// The database file

namespace {

// compressBound gives the worst-case size, so the buffer is large enough for any input; compress2
// then sets size to the bytes used and the second resize cuts off the rest.
bool Deflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    out.resize(size);
    if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    out.resize(size);
    return true;
}

}  // namespace

// Stops at the first refused source and drops what was gathered. m_sources is left alone, so
// another call starts afresh from the same list.
std::vector<uint8_t> TextureDbWriter::Build()
{
    m_error.clear();
    std::vector<uint8_t> file(ytx::kHeaderSize, 0);
    std::vector<YTextureDbBlock> blocks;
    std::vector<YTextureDbEntry> entries;
    std::vector<char> pool;

    auto fail = [&](const TextureDbSource& s, const char* why) {
        m_error = "texture \"" + s.name + "\": " + why;
        return std::vector<uint8_t>();
    };
    auto addBlock = [&](uint8_t kind, const std::vector<uint8_t>& bytes) {
        YTextureDbBlock b;
        b.kind = kind;
        // Taken before the insert, while the file's length is still the block's start.
        b.offset = static_cast<uint32_t>(file.size());
        b.size = static_cast<uint32_t>(bytes.size());
        file.insert(file.end(), bytes.begin(), bytes.end());
        blocks.push_back(b);
    };

    for (const TextureDbSource& s : m_sources) {
        if (s.format != 1 && s.format != 3 && s.format != 4)
            return fail(s, "format must be 1, 3 or 4");
        // Must precede the pixel count test, where a negative side would turn into a huge size_t.
        if (s.width < 1 || s.height < 1 || s.width > ytx::kMaxEdge || s.height > ytx::kMaxEdge)
            return fail(s, "size out of range");
        if (s.pixels.size() != size_t(s.width) * size_t(s.height) * size_t(s.format))
            return fail(s, "pixel count differs from the size");
        if (s.kind == TextureBlockKind::Jpeg && s.format == 4)
            return fail(s, "JPEG levels serve formats 1 and 3 only");
        if (s.compressedChain && (s.format == 1 || s.compressedKind == TextureBlockKind::Jpeg))
            return fail(s, "compressed chains are DXT1 or DXT5, stored raw or zlib");
        if (s.compressedChain && ((s.width >= 4 && s.width % 4) || (s.height >= 4 && s.height % 4)))
            return fail(s, "compressed chains need sides that are multiples of 4");

        YTextureDbEntry e;
        e.format = static_cast<uint8_t>(s.format);
        e.time = s.time;
        e.width = static_cast<uint16_t>(s.width);
        e.height = static_cast<uint16_t>(s.height);
        // Both positions are noted before this texture adds a name or a block. After a first name
        // "ab", which takes three bytes with its zero, the next nameOffset is 3.
        e.nameOffset = static_cast<uint32_t>(pool.size());
        e.firstBlock = static_cast<uint32_t>(blocks.size());
        pool.insert(pool.end(), s.name.begin(), s.name.end());
        pool.push_back('\0');
        for (int d = 0; d < 3; ++d) {
            if (s.detailShift[d] >= 0) {
                e.flags |= ytx::kDetailLimit[d];
                e.shift[d] = static_cast<uint8_t>(s.detailShift[d]);
            }
        }

        const auto chain = BuildTextureMipChain(s.pixels.data(), s.width, s.height, s.format);
        // w and h must keep step with the chain, since a level carries no size of its own and the
        // encoders need it.
        int w = s.width, h = s.height;
        for (const std::vector<uint8_t>& level : chain) {
            std::vector<uint8_t> stored;
            switch (s.kind) {
            case TextureBlockKind::Raw:
                addBlock(ytx::kBlockRaw, level);
                break;
            case TextureBlockKind::Zlib:
                if (!Deflate(level, stored))
                    return fail(s, "zlib refused a level");
                addBlock(ytx::kBlockZlib, stored);
                break;
            case TextureBlockKind::Jpeg:
                stored = EncodeJpeg(level.data(), w, h, s.format, s.jpegQuality);
                if (stored.empty())
                    return fail(s, "JPEG encoder refused a level");
                addBlock(ytx::kBlockJpeg, stored);
                break;
            }
            HalveSize(1, &w, &h);
        }
        // These blocks directly follow the plain levels. A 64 x 64 texture has 7 levels, so its
        // DXT levels start at firstBlock + 7.
        if (s.compressedChain) {
            e.flags |= ytx::kCompressedChain;
            w = s.width;
            h = s.height;
            for (const std::vector<uint8_t>& level : chain) {
                const std::vector<uint8_t> dxt = EncodeDxtLevel(level.data(), w, h, s.format);
                if (s.compressedKind == TextureBlockKind::Zlib) {
                    std::vector<uint8_t> stored;
                    if (!Deflate(dxt, stored))
                        return fail(s, "zlib refused a level");
                    addBlock(ytx::kBlockZlib, stored);
                } else {
                    addBlock(ytx::kBlockRaw, dxt);
                }
                HalveSize(1, &w, &h);
            }
        }
        entries.push_back(e);
    }
    // Offsets and sizes were cast to 32 bits along the way; this bound on the total makes sure
    // that none of them lost bits.
    if (file.size() + blocks.size() * ytx::kBlockEntrySize + entries.size() * ytx::kTextureEntrySize + pool.size() >
        0xFFFFFFFFu) {
        m_error = "database would pass 4 GiB";
        return std::vector<uint8_t>();
    }

    YTextureDbHeader head = EmptyTextureDbHeader(m_time);
    head.dataEnd = static_cast<uint32_t>(file.size());
    head.blockCount = static_cast<uint32_t>(blocks.size());
    head.textureCount = static_cast<uint32_t>(entries.size());
    head.stringPoolSize = static_cast<uint32_t>(pool.size());
    head.blockTableOffset = head.dataEnd;
    head.textureTableOffset = head.blockTableOffset + head.blockCount * ytx::kBlockEntrySize;
    head.stringPoolOffset = head.textureTableOffset + head.textureCount * ytx::kTextureEntrySize;
    EncodeTextureDbHeader(head, file.data());
    // The block table, the texture table and the names must be appended in the order used for the
    // offsets above.
    for (const YTextureDbBlock& b : blocks) {
        uint8_t raw[ytx::kBlockEntrySize];
        EncodeTextureDbBlock(b, raw);
        file.insert(file.end(), raw, raw + sizeof raw);
    }
    for (const YTextureDbEntry& e : entries) {
        uint8_t raw[ytx::kTextureEntrySize];
        EncodeTextureDbEntry(e, raw);
        file.insert(file.end(), raw, raw + sizeof raw);
    }
    file.insert(file.end(), pool.begin(), pool.end());
    return file;
}

bool TextureDbWriter::Write(const std::string& path)
{
    const std::vector<uint8_t> bytes = Build();
    // Build has already set m_error here.
    if (bytes.empty())
        return false;
    plat::ReplaceFile out;
    FILE* f = out.Open(path, "wb");
    if (!f) {
        m_error = "cannot create " + path;
        return false;
    }
    // Commit is reached only after every byte was accepted by fwrite.
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || !out.Commit()) {
        m_error = "cannot write " + path;
        return false;
    }
    return true;
}
