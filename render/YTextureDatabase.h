#pragma once
// The texture database file ("db.ytx"): every texture stored ready to
// upload, with its full mip chain, optionally a block-compressed chain, and
// per-detail-level size limits. The texture manager reads its tables at
// start-up and its blocks while a batch builds; scrapvolt-mkdata writes it.
//
// Layout, all numbers little-endian:
//
//   header (40 bytes at 0)      "TEXT", u32 version 401, u32 time, u32 dataEnd,
//                               u32 blockCount, u32 textureCount,
//                               u32 stringPoolSize, u32 blockTableOffset,
//                               u32 textureTableOffset, u32 stringPoolOffset
//   block data                  from 40 up to dataEnd
//   block table                 12 bytes per block: u8 kind, 3 reserved,
//                               u32 offset, u32 size
//   texture table               24 bytes per texture: u8 format, u8 flags,
//                               u8 reserved, u8 shift0..2, 2 reserved,
//                               u32 time, u16 width, u16 height,
//                               u32 nameOffset, u32 firstBlock
//   string pool last            zero-terminated names; the file ends with it
//
// The header locates the three tables. Our writer puts the block table at
// dataEnd and the texture table and pool right after it; a reader takes
// them wherever the header says, as long as the pool ends the file.
//
// A texture of w x h has TextureLevelCount(w, h) levels; each halving
// divides a side by two and stops at 1. The uncompressed level l is block
// firstBlock + l and decodes to w_l * h_l * format bytes, rows without
// padding, blue, green, red (and alpha) as the JPEG decoder delivers them;
// grey for format 1. With flag 0x04 the block-compressed level l is block
// firstBlock + levels + l with CompressedLevelBytes(w_l, h_l, format)
// bytes (S3TC: DXT1 for 3-byte textures, 16-byte blocks otherwise). Block
// kinds: 0 stored as is, 1 a zlib stream of exactly the decoded size, 2 a
// JPEG image of w_l x h_l (colour for 3-byte, grey for 1-byte textures).
// Flags 0x08, 0x10, 0x20: detail level 0, 1, 2 limits the size to width
// and height shifted right by shift0, shift1, shift2.
//
// The reader checks every count, offset, size, block index and dimension
// against the file (CheckTextureDb) before any of it is used.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ytx {

constexpr char kMagic[4] = {'T', 'E', 'X', 'T'};
constexpr uint32_t kVersion = 401;
constexpr uint32_t kHeaderSize = 40;
constexpr uint32_t kBlockEntrySize = 12;
constexpr uint32_t kTextureEntrySize = 24;

/// Texture flags.
constexpr uint8_t kCompressedChain = 0x04;
constexpr uint8_t kDetailLimit[3] = {0x08, 0x10, 0x20};

/// Block kinds.
constexpr uint8_t kBlockRaw = 0;
constexpr uint8_t kBlockZlib = 1;
constexpr uint8_t kBlockJpeg = 2;

/// Largest stored edge the reader takes (beyond what any device accepts);
/// it bounds the buffers a texture can ask for.
constexpr int kMaxEdge = 8192;

}  // namespace ytx

struct YTextureDbHeader {
    char magic[4] = {0, 0, 0, 0};
    uint32_t version = 0;
    uint32_t time = 0;     ///< seconds since 1970 of the last table write
    uint32_t dataEnd = 0;  ///< end of the block data; the tables follow
    uint32_t blockCount = 0;
    uint32_t textureCount = 0;
    uint32_t stringPoolSize = 0;
    uint32_t blockTableOffset = 0;
    uint32_t textureTableOffset = 0;
    uint32_t stringPoolOffset = 0;
};

/// One stored mip level.
struct YTextureDbBlock {
    uint8_t kind = 0;                 ///< ytx::kBlockRaw, kBlockZlib, kBlockJpeg
    uint8_t reserved[3] = {0, 0, 0};  ///< kept on rewrite
    uint32_t offset = 0;              ///< file offset of the stored bytes
    uint32_t size = 0;                ///< stored bytes
};

/// One texture.
struct YTextureDbEntry {
    uint8_t format = 0;  ///< bytes per pixel of the uncompressed levels: 1, 3 or 4
    uint8_t flags = 0;
    uint8_t reserved = 0;
    uint8_t shift[3] = {0, 0, 0};  ///< detail levels 0..2: size shifted right by this
    uint8_t reserved2[2] = {0, 0};
    uint32_t time = 0;   ///< seconds since 1970 of the source image
    uint16_t width = 0;  ///< level 0
    uint16_t height = 0;
    uint32_t nameOffset = 0;  ///< into the string pool
    uint32_t firstBlock = 0;  ///< block of level 0
};

// Field-by-field encoding (out and in point at the record's bytes).
void EncodeTextureDbHeader(const YTextureDbHeader& h, uint8_t* out);
YTextureDbHeader DecodeTextureDbHeader(const uint8_t* in);
void EncodeTextureDbBlock(const YTextureDbBlock& b, uint8_t* out);
YTextureDbBlock DecodeTextureDbBlock(const uint8_t* in);
void EncodeTextureDbEntry(const YTextureDbEntry& e, uint8_t* out);
YTextureDbEntry DecodeTextureDbEntry(const uint8_t* in);

/// The header of a database without blocks or textures (dataEnd and the
/// offsets 40, counts 0).
YTextureDbHeader EmptyTextureDbHeader(uint32_t time);

/// Null when the tables describe a database that fits a file of fileLength
/// bytes, else what is wrong: header magic and version, the block data
/// inside the file, the tables inside the file with the string pool ending
/// it (their order is free), every block inside 40 .. dataEnd,
/// every texture's format (1, 3, 4), size (1 .. ytx::kMaxEdge), name
/// (zero-terminated inside the pool) and chains of blocks inside the table.
const char* CheckTextureDb(const YTextureDbHeader& h, const std::vector<YTextureDbBlock>& blocks,
                           const std::vector<YTextureDbEntry>& textures, const std::vector<char>& pool,
                           uint64_t fileLength);

// Mip-chain geometry of the database (each halving divides a side by two and
// stops at 1).

/// Number of levels of a w x h chain down to 1 x 1; 0 for sizes below 1.
int TextureLevelCount(int w, int h);
/// Sum of w_l * h_l over the chain.
size_t MipChainPixels(int w, int h);
/// Sum of max(w_l, 4) * max(h_l, 4) over the chain.
size_t MipChainCompressedBytes(int w, int h);
/// Halves w and h n times, unless both are already 1 (a side stops at 1).
void HalveSize(int n, int* w, int* h);
/// Bytes of one block-compressed level: max(w, 4) * max(h, 4), halved for format 3.
size_t CompressedLevelBytes(int w, int h, int format);
