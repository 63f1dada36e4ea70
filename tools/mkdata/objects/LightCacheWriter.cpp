/*
 * Turns a parsed light cache back into bytes and packs per-vertex light levels into the run-length
 * blocks that its contributions carry. The counts come from the lists themselves, not from the
 * header given. All contribution records are written before the first block, so records and blocks
 * must keep the same order for their sizes to locate the data.
 */
#include "tools/mkdata/objects/LightCacheWriter.h"

#include <cstring>
#include <string>

#include "scene/YByteIO.h"

using namespace lightcache;

namespace {

void WriteName(YByteWriter& w, const std::string& name)
{
    // The field is zero-filled and the copy stops one byte short of its end, so even a cut name
    // stays terminated.
    char raw[kNameBytes] = {};
    std::memcpy(raw, name.data(), name.size() < kNameBytes - 1 ? name.size() : kNameBytes - 1);
    w.Bytes(raw, kNameBytes);
}

}  // namespace

std::vector<uint8_t> BuildLightCache(const Cache& cache)
{
    std::vector<uint8_t> out;
    YByteWriter w(out);
    w.U32(cache.header.word0);
    w.U32(cache.header.word1);
    w.U32(cache.header.flags);
    w.U32(static_cast<uint32_t>(cache.bases.size()));
    w.U32(static_cast<uint32_t>(cache.colours.size() / 3));
    w.U32(static_cast<uint32_t>(cache.lights.size()));
    w.U32(static_cast<uint32_t>(cache.contributions.size()));
    for (const BaseRecord& b : cache.bases) {
        WriteName(w, b.name);
        w.U32(b.vertexCount);
        for (float f : b.matrix)
            w.F32(f);
        w.U32(b.firstColour);
    }
    // Rounded down to whole colours to agree with the count above: 10 bytes count as 3 colours and
    // 9 are written.
    w.Bytes(cache.colours.data(), cache.colours.size() / 3 * 3);
    for (const LightRecord& l : cache.lights) {
        for (uint32_t v : l.params)
            w.U32(v);
        for (float f : l.position)
            w.F32(f);
    }
    for (const ContributionRecord& c : cache.contributions) {
        WriteName(w, c.name);
        w.U32(c.vertexCount);
        w.U32(static_cast<uint32_t>(c.block.size()));
        for (float f : c.matrix)
            w.F32(f);
        w.U32(c.light);
        w.U32(0);
    }
    for (const ContributionRecord& c : cache.contributions)
        w.Bytes(c.block.data(), c.block.size());
    return out;
}

// Run codes and level bytes are collected separately and joined at the end. The levels 5 5 5 5 7 8
// give the codes 131 and 1 and the bytes 5 7 8.
std::vector<uint8_t> EncodeLightLevels(const std::vector<uint8_t>& levels)
{
    std::vector<uint8_t> codes, bytes;
    size_t i = 0;
    while (i < levels.size()) {
        size_t same = 1;
        while (i + same < levels.size() && same < 128 && levels[i + same] == levels[i])
            ++same;
        if (same >= 3) {
            // Repeats of 3 to 128 use the codes 130 to 255, clear of the codes 0 to 127 for 1 to
            // 128 separate levels. A longer repeat is split.
            codes.push_back(static_cast<uint8_t>(127 + same));
            bytes.push_back(levels[i]);
            i += same;
            continue;
        }
        // A run of distinct levels up to the next repeat of three.
        size_t n = 0;
        while (i + n < levels.size() && n < 128) {
            // A pair is left in the run, since breaking off for it would save nothing. The first
            // level cannot stop the loop, as a repeat of three there was taken above, so n is at
            // least 1 and the outer loop advances.
            if (i + n + 2 < levels.size() && levels[i + n] == levels[i + n + 1] && levels[i + n] == levels[i + n + 2])
                break;
            ++n;
        }
        codes.push_back(static_cast<uint8_t>(n - 1));
        bytes.insert(bytes.end(), levels.begin() + static_cast<long>(i), levels.begin() + static_cast<long>(i + n));
        i += n;
    }
    std::vector<uint8_t> block;
    YByteWriter w(block);
    const size_t at = kBlockHeaderBytes + codes.size();
    w.U16(0);
    // The offset of the level bytes from the block's start; it must fit in 16 bits, which limits
    // the number of codes.
    w.U16(static_cast<uint16_t>(at));
    w.Bytes(codes.data(), codes.size());
    w.Bytes(bytes.data(), bytes.size());
    return block;
}
