#pragma once
// The light cache: per level and detail index, the baked vertex colours of
// the level's mesh nodes and, for every light that reaches a node, one
// run-length coded contribution level (0..255) per vertex. The game reads
// it and never writes it; the demo-data builder writes it
// (tools/mkdata/objects/LightCacheWriter.h) from the same records.
//
// Layout (little-endian, no padding):
//   header, 28 bytes: u32 word0, u32 word1 (neither read), u32 flags (bit 1
//     must be set), u32 base count, u32 colour count, u32 light count,
//     u32 contribution count;
//   base records, 88 bytes each: name (32 bytes, zero-terminated), u32
//     vertex count, 12 x f32 world matrix (rotation then translation), u32
//     index of the first colour;
//   colour block: colour count x 3 bytes, blue, green, red;
//   light records, 80 bytes each: the light's 17-word parameter block as it
//     stands after loading, 3 x f32 world position of its node;
//   contribution records, 96 bytes each: name (32), u32 vertex count, u32
//     block size (0 = none), 12 x f32 world matrix, u32 light record, u32
//     (ignored);
//   the blocks of the records with a size, in record order: u16 (not read),
//     u16 offset of the level bytes, run codes from byte 4 to that offset,
//     then the level bytes. A code c < 128 covers the next c + 1 vertices,
//     each with its own level; c >= 128 covers c - 127 vertices sharing one.
//
// Parse checks every count, index and run against the file before anything
// is used: a cache either parses whole or is refused.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lightcache {

constexpr uint32_t kFlagValid = 0x2;
constexpr size_t kHeaderBytes = 28;
constexpr size_t kNameBytes = 32;
constexpr size_t kBaseBytes = 88;
constexpr size_t kLightBytes = 80;
constexpr size_t kContributionBytes = 96;
constexpr size_t kBlockHeaderBytes = 4;
constexpr int kParamWords = 17;
/// Largest file the reader takes.
constexpr uint64_t kMaxFileBytes = 64u << 20;
/// Vertices of one record: meshes index at most 65536.
constexpr uint32_t kMaxVertices = 65536;

struct Header {
    uint32_t word0 = 0;
    uint32_t word1 = 0;
    uint32_t flags = kFlagValid;
};

struct BaseRecord {
    std::string name;  ///< at most 31 characters are stored
    uint32_t vertexCount = 0;
    float matrix[12] = {};
    uint32_t firstColour = 0;  ///< index into the colour block
};

struct LightRecord {
    uint32_t params[kParamWords] = {};
    float position[3] = {};
};

struct ContributionRecord {
    std::string name;
    uint32_t vertexCount = 0;
    float matrix[12] = {};
    uint32_t light = 0;          ///< index of a light record
    std::vector<uint8_t> block;  ///< empty: none
};

struct Cache {
    Header header;
    std::vector<BaseRecord> bases;
    std::vector<uint8_t> colours;  ///< 3 bytes per colour
    std::vector<LightRecord> lights;
    std::vector<ContributionRecord> contributions;
};

/// Reads and checks a whole cache. False with error telling why; out is
/// then unspecified.
bool Parse(const uint8_t* data, size_t size, Cache& out, std::string& error);

/// Whether a block's runs stay inside the block and cover at most
/// vertexCount vertices.
bool CheckBlock(const uint8_t* block, size_t size, uint32_t vertexCount);

/// Calls f(first vertex, vertex count, levels, shared) for every run of a
/// block, stopping at maxVertices or the block's end; with shared one level
/// byte serves the whole run.
template <typename F>
void ForEachRun(const uint8_t* block, size_t size, uint32_t maxVertices, F f)
{
    if (size < kBlockHeaderBytes)
        return;
    const size_t levelsAt = static_cast<size_t>(block[2] | (block[3] << 8));
    if (levelsAt < kBlockHeaderBytes || levelsAt > size)
        return;
    size_t level = levelsAt;
    uint32_t vertex = 0;
    for (size_t at = kBlockHeaderBytes; at < levelsAt && vertex < maxVertices; ++at) {
        const uint32_t c = block[at];
        const bool shared = c >= 128;
        uint32_t n = shared ? c - 127 : c + 1;
        const size_t levels = shared ? 1 : n;
        if (levels > size - level)
            return;
        if (n > maxVertices - vertex)
            n = maxVertices - vertex;
        f(vertex, n, block + level, shared);
        vertex += n;
        level += levels;
    }
}

}  // namespace lightcache
