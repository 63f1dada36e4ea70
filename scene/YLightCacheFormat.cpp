/*
 * Turns the bytes of a light cache into records, stopping at the first thing that does not fit.
 * Parse sizes its arrays only after weighing the header's counts against the bytes left, and takes
 * the blocks last because their sizes stand in the contribution records. CheckBlock tests the run
 * codes of each non-empty block.
 */
#include "scene/YLightCacheFormat.h"

#include "scene/YByteIO.h"

namespace lightcache {

namespace {

// Takes all 32 bytes whatever the name's length, so the reader stands at the next field. A name
// with no zero byte comes back with 32 characters.
std::string ReadName(YByteReader& r)
{
    char raw[kNameBytes];
    r.Bytes(raw, kNameBytes);
    size_t n = 0;
    while (n < kNameBytes && raw[n])
        ++n;
    return std::string(raw, n);
}

bool Refuse(std::string& error, const std::string& why)
{
    error = why;
    return false;
}

}  // namespace

bool CheckBlock(const uint8_t* block, size_t size, uint32_t vertexCount)
{
    if (size < kBlockHeaderBytes)
        return false;
    const size_t levelsAt = static_cast<size_t>(block[2] | (block[3] << 8));
    if (levelsAt < kBlockHeaderBytes || levelsAt > size)
        return false;
    uint64_t vertices = 0, levels = 0;
    for (size_t at = kBlockHeaderBytes; at < levelsAt; ++at) {
        const uint32_t c = block[at];
        // Code 5 covers 6 vertices with 6 level bytes, code 130 covers 3 vertices with 1.
        vertices += c >= 128 ? c - 127 : c + 1;
        levels += c >= 128 ? 1 : c + 1;
    }
    // A block may cover fewer vertices than its record has; the rest get nothing from it.
    return vertices <= vertexCount && levels <= size - levelsAt;
}

bool Parse(const uint8_t* data, size_t size, Cache& out, std::string& error)
{
    if (size > kMaxFileBytes)
        return Refuse(error, "file too large");
    YByteReader r(data, size);
    out.header.word0 = r.U32();
    out.header.word1 = r.U32();
    out.header.flags = r.U32();
    // Held in 64 bits so that the size sum below cannot wrap and let a huge count look small.
    const uint64_t nA = r.U32(), nB = r.U32(), nC = r.U32(), nD = r.U32();
    if (!r.Ok())
        return Refuse(error, "short header");
    if (!(out.header.flags & kFlagValid))
        return Refuse(error, "flag 2 not set");
    const uint64_t fixed = nA * kBaseBytes + nB * 3 + nC * kLightBytes + nD * kContributionBytes;
    if (fixed > r.Remaining())
        return Refuse(error, "records run past the end");

    out.bases.assign(static_cast<size_t>(nA), BaseRecord());
    for (BaseRecord& b : out.bases) {
        b.name = ReadName(r);
        b.vertexCount = r.U32();
        for (float& f : b.matrix)
            f = r.F32();
        b.firstColour = r.U32();
        // Added in 64 bits: a first colour of 4294967295 plus 1 vertex would wrap to 0 in 32 bits
        // and pass.
        if (b.vertexCount > kMaxVertices || uint64_t(b.firstColour) + b.vertexCount > nB)
            return Refuse(error, "base colours of \"" + b.name + "\" outside the colour block");
    }
    out.colours.assign(static_cast<size_t>(nB * 3), 0);
    r.Bytes(out.colours.data(), out.colours.size());
    out.lights.assign(static_cast<size_t>(nC), LightRecord());
    for (LightRecord& l : out.lights) {
        for (uint32_t& w : l.params)
            w = r.U32();
        for (float& f : l.position)
            f = r.F32();
    }
    std::vector<uint32_t> sizes(static_cast<size_t>(nD));
    out.contributions.assign(static_cast<size_t>(nD), ContributionRecord());
    uint64_t blockBytes = 0;
    for (size_t i = 0; i < out.contributions.size(); ++i) {
        ContributionRecord& c = out.contributions[i];
        c.name = ReadName(r);
        c.vertexCount = r.U32();
        sizes[i] = r.U32();
        for (float& f : c.matrix)
            f = r.F32();
        c.light = r.U32();
        r.U32();
        if (c.vertexCount > kMaxVertices)
            return Refuse(error, "contribution of \"" + c.name + "\" has too many vertices");
        if (c.light >= nC)
            return Refuse(error, "contribution of \"" + c.name + "\" names no light record");
        // Only summed here; the total is compared with the bytes left before a block is allocated.
        blockBytes += sizes[i];
    }
    if (!r.Ok())
        return Refuse(error, "short records");
    if (blockBytes > r.Remaining())
        return Refuse(error, "contribution blocks run past the end");
    for (size_t i = 0; i < out.contributions.size(); ++i) {
        ContributionRecord& c = out.contributions[i];
        c.block.assign(sizes[i], 0);
        r.Bytes(c.block.data(), c.block.size());
        // Size 0 means no block and passes, while sizes 1 to 3 are too short for the block header
        // and are refused.
        if (!c.block.empty() && !CheckBlock(c.block.data(), c.block.size(), c.vertexCount))
            return Refuse(error, "contribution block of \"" + c.name + "\" is corrupt");
    }
    if (!r.Ok())
        return Refuse(error, "short contribution blocks");
    return true;
}

}  // namespace lightcache
