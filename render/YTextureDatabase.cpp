/*
 * Converts the texture database's records to and from their file bytes, checks decoded tables
 * against the file length and computes mip-chain sizes. Each Encode and Decode pair spells out the
 * same byte positions, so a change to one needs the same change in the other. Decoding judges
 * nothing; CheckTextureDb does that afterwards on the complete tables. The functions that walk a
 * mip chain all step with HalveSize, so level counts and size sums describe the same levels.
 */
#include "render/YTextureDatabase.h"

#include <algorithm>
#include <cstring>

namespace {

// Shifting out single bytes makes the result independent of the machine's byte order and of
// alignment: 401, or 0x0191, becomes 0x91 0x01.
void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The bytes are widened to unsigned before shifting; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

void EncodeTextureDbHeader(const YTextureDbHeader& h, uint8_t* out)
{
    std::memcpy(out, h.magic, 4);
    // The order here is the file order: word i lands at 4 + 4 * i, so blockCount, word 3, goes to
    // offset 16, where the decoder reads it.
    const uint32_t words[9] = {h.version,         h.time,           h.dataEnd,          h.blockCount,
                               h.textureCount,    h.stringPoolSize, h.blockTableOffset, h.textureTableOffset,
                               h.stringPoolOffset};
    for (int i = 0; i < 9; ++i)
        Put32(out + 4 + 4 * i, words[i]);
}

YTextureDbHeader DecodeTextureDbHeader(const uint8_t* in)
{
    YTextureDbHeader h;
    std::memcpy(h.magic, in, 4);
    h.version = Get32(in + 4);
    h.time = Get32(in + 8);
    h.dataEnd = Get32(in + 12);
    h.blockCount = Get32(in + 16);
    h.textureCount = Get32(in + 20);
    h.stringPoolSize = Get32(in + 24);
    h.blockTableOffset = Get32(in + 28);
    h.textureTableOffset = Get32(in + 32);
    h.stringPoolOffset = Get32(in + 36);
    return h;
}

void EncodeTextureDbBlock(const YTextureDbBlock& b, uint8_t* out)
{
    out[0] = b.kind;
    std::memcpy(out + 1, b.reserved, 3);
    Put32(out + 4, b.offset);
    Put32(out + 8, b.size);
}

YTextureDbBlock DecodeTextureDbBlock(const uint8_t* in)
{
    YTextureDbBlock b;
    b.kind = in[0];
    std::memcpy(b.reserved, in + 1, 3);
    b.offset = Get32(in + 4);
    b.size = Get32(in + 8);
    return b;
}

// Writes 24 bytes field by field, so padding in the struct never reaches the file.
void EncodeTextureDbEntry(const YTextureDbEntry& e, uint8_t* out)
{
    out[0] = e.format;
    out[1] = e.flags;
    out[2] = e.reserved;
    std::memcpy(out + 3, e.shift, 3);
    std::memcpy(out + 6, e.reserved2, 2);
    Put32(out + 8, e.time);
    Put16(out + 12, e.width);
    Put16(out + 14, e.height);
    Put32(out + 16, e.nameOffset);
    Put32(out + 20, e.firstBlock);
}

YTextureDbEntry DecodeTextureDbEntry(const uint8_t* in)
{
    YTextureDbEntry e;
    e.format = in[0];
    e.flags = in[1];
    e.reserved = in[2];
    std::memcpy(e.shift, in + 3, 3);
    std::memcpy(e.reserved2, in + 6, 2);
    e.time = Get32(in + 8);
    e.width = Get16(in + 12);
    e.height = Get16(in + 14);
    e.nameOffset = Get32(in + 16);
    e.firstBlock = Get32(in + 20);
    return e;
}

// The counts keep their zero defaults. The result passes CheckTextureDb for a file of exactly 40
// bytes with empty tables.
YTextureDbHeader EmptyTextureDbHeader(uint32_t time)
{
    YTextureDbHeader h;
    std::memcpy(h.magic, ytx::kMagic, 4);
    h.version = ytx::kVersion;
    h.time = time;
    h.dataEnd = ytx::kHeaderSize;
    h.blockTableOffset = h.textureTableOffset = h.stringPoolOffset = ytx::kHeaderSize;
    return h;
}

const char* CheckTextureDb(const YTextureDbHeader& h, const std::vector<YTextureDbBlock>& blocks,
                           const std::vector<YTextureDbEntry>& textures, const std::vector<char>& pool,
                           uint64_t fileLength)
{
    if (std::memcmp(h.magic, ytx::kMagic, 4) != 0)
        return "not a texture database";
    if (h.version != ytx::kVersion)
        return "unknown version";
    if (h.dataEnd < ytx::kHeaderSize)
        return "block data ends inside the header";
    if (h.dataEnd > fileLength)
        return "block data ends past the end of the file";
    // The tables may lie anywhere in the file; only the string pool's place
    // is fixed: it ends the file.
    if (uint64_t(h.blockTableOffset) + uint64_t(h.blockCount) * ytx::kBlockEntrySize > fileLength ||
        uint64_t(h.textureTableOffset) + uint64_t(h.textureCount) * ytx::kTextureEntrySize > fileLength)
        return "table past the end of the file";
    if (uint64_t(h.stringPoolOffset) + h.stringPoolSize != fileLength)
        return "string pool does not end the file";
    // From here on the vectors' own sizes serve as bounds, so they must agree with the counts in
    // the header.
    if (blocks.size() != h.blockCount || textures.size() != h.textureCount || pool.size() != h.stringPoolSize)
        return "table sizes differ from the header";
    // The sum is formed in 64 bits. In 32 bits, offset 0xFFFFFFF0 plus size 0x20 would wrap to
    // 0x10 and pass.
    for (const YTextureDbBlock& b : blocks)
        if (b.offset < ytx::kHeaderSize || uint64_t(b.offset) + b.size > h.dataEnd)
            return "block outside the block data";
    for (const YTextureDbEntry& e : textures) {
        if (e.format != 1 && e.format != 3 && e.format != 4)
            return "texture of unknown format";
        if (e.width < 1 || e.height < 1 || e.width > ytx::kMaxEdge || e.height > ytx::kMaxEdge)
            return "texture size out of range";
        // The offset is tested first because it is then subtracted from the pool size. memchr
        // makes sure a terminator follows, so the name can be read as a C string.
        if (e.nameOffset >= pool.size() || !std::memchr(pool.data() + e.nameOffset, 0, pool.size() - e.nameOffset))
            return "texture name outside the string pool";
        // A 256 x 64 texture has 9 levels. With a compressed chain it needs 18 blocks in a row, so
        // firstBlock 10 requires a table of at least 28.
        const uint64_t levels = static_cast<uint64_t>(TextureLevelCount(e.width, e.height));
        const uint64_t chains = (e.flags & ytx::kCompressedChain) ? 2 : 1;
        if (uint64_t(e.firstBlock) + levels * chains > blocks.size())
            return "texture levels outside the block table";
    }
    return nullptr;
}

// An 8 x 2 texture goes through 4 x 1 and 2 x 1 to 1 x 1, which makes 4 levels.
int TextureLevelCount(int w, int h)
{
    if (w < 1 || h < 1)
        return 0;
    int levels = 1;
    while (w > 1 || h > 1) {
        HalveSize(1, &w, &h);
        ++levels;
    }
    return levels;
}

size_t MipChainPixels(int w, int h)
{
    if (w < 1 || h < 1)
        return 0;
    size_t sum = 0;
    for (;;) {
        // Added before the test for 1 x 1, so the last level counts too: 4 x 2 gives 8 + 2 + 1 =
        // 11.
        sum += size_t(w) * size_t(h);
        if (w == 1 && h == 1)
            return sum;
        HalveSize(1, &w, &h);
    }
}

size_t MipChainCompressedBytes(int w, int h)
{
    if (w < 1 || h < 1)
        return 0;
    size_t sum = 0;
    for (;;) {
        // Compressed data comes in 4 x 4 blocks, so smaller levels still fill a whole one: 8 x 8
        // gives 64 + 16 + 16 + 16 = 112. The halving for format 3 is not applied here.
        sum += size_t(std::max(w, 4)) * size_t(std::max(h, 4));
        if (w == 1 && h == 1)
            return sum;
        HalveSize(1, &w, &h);
    }
}

// Division rounds down, so 5 becomes 2. A side that has reached 1 stays there while the other goes
// on shrinking.
void HalveSize(int n, int* w, int* h)
{
    for (int i = 0; i < n && (*w > 1 || *h > 1); ++i) {
        if (*w > 1)
            *w /= 2;
        if (*h > 1)
            *h /= 2;
    }
}

size_t CompressedLevelBytes(int w, int h, int format)
{
    const size_t size = size_t(std::max(w, 4)) * size_t(std::max(h, 4));
    // DXT1 takes 8 bytes per 4 x 4 block and the other formats 16: a 16 x 16 level needs 128 or
    // 256 bytes.
    return format == 3 ? size / 2 : size;
}
