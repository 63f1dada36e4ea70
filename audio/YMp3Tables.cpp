/*
 * Holds the fixed data of the layer III decoder and computes the lookup tables derived from it.
 * The constructor first flattens the Huffman codes into trees inside one shared store, then walks
 * those trees to fill three kinds of lookup: eight bits at once, the following eight bits, and a
 * wide first step. The trees must therefore be complete before any lookup is built. The numeric
 * tables for requantisation, stereo, alias reduction and the IMDCT follow and do not depend on the
 * trees. Get() hands out the single constant instance.
 */
#include "audio/YMp3Tables.h"

#include <cassert>
#include <cmath>
#include <vector>

// Layer III of MPEG-1 at index 9 gives 16, that is 128 kbit/s. Index 15 has no column, so callers
// must reject it before the lookup.
const uint8_t kMp3Bitrates8k[5][15] = {
    {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56},  // MPEG-1 layer I
    {0, 4, 6, 7, 8, 10, 12, 14, 16, 20, 24, 28, 32, 40, 48},    // MPEG-1 layer II
    {0, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, 28, 32, 40},     // MPEG-1 layer III
    {0, 4, 6, 7, 8, 10, 12, 14, 16, 18, 20, 22, 24, 28, 32},    // MPEG-2/2.5 layer I
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 18, 20},        // MPEG-2/2.5 layers II, III
};

const int32_t kMp3BaseRates[3] = {44100, 48000, 32000};

const int16_t kMp3SfbLong[9][23] = {
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 12, 24, 36, 48, 60, 72, 88, 108, 132, 160, 192, 232, 280, 336, 400, 476, 566, 568, 570, 572, 574, 576},
};

const int16_t kMp3SfbShort[9][14] = {
    {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192},
    {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192},
    {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192},
    {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 8, 16, 24, 36, 52, 72, 96, 124, 160, 162, 164, 166, 192},
};

const uint8_t kMp3Slen[16][2] = {
    {0, 0}, {0, 1}, {0, 2}, {0, 3}, {3, 0}, {1, 1}, {1, 2}, {1, 3},
    {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}, {4, 2}, {4, 3},
};

// Whatever the row, the partitions add up to 21 factors for long blocks, 36 for short (12 bands in
// 3 windows) and 33 for mixed; for example 6 + 5 + 7 + 3 = 21.
const uint8_t kMp3NrOfSfb[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},       {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},     {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

const uint8_t kMp3Pretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};

const float kMp3AliasCi[8] = {-0.6f, -0.535f, -0.33f, -0.185f, -0.095f, -0.041f, -0.0142f, -0.0037f};

namespace {

constexpr double kPi = 3.14159265358979323846;

// A binary trie of codes, flattened in pre-order: a branch is followed by
// its 0 subtree, and its entry holds minus the distance to its 1 subtree.
class TreeBuilder {
public:
    // Adds the code of length len (bits, first bit highest) for value.
    void Add(uint32_t bits, int32_t len, int32_t value)
    {
        // Nodes refer to each other by index, not pointer, because push_back may move the vector's
        // storage.
        int32_t node = 0;
        for (int32_t i = len - 1; i >= 0; --i) {
            int32_t bit = (bits >> i) & 1;
            if (m_nodes[node].child[bit] < 0) {
                m_nodes[node].child[bit] = static_cast<int32_t>(m_nodes.size());
                m_nodes.push_back(Node{});
            }
            node = m_nodes[node].child[bit];
        }
        m_nodes[node].value = value;
    }
    // Writes the flat tree to out; answers the entries written. A node with
    // one child missing (no complete code) gets a leaf 0 in its place, which
    // the tables test rules out.
    int32_t Flatten(int32_t* out) const { return Emit(0, out); }

private:
    struct Node {
        int32_t child[2] = {-1, -1};
        int32_t value = 0;
    };
    int32_t Emit(int32_t node, int32_t* out) const
    {
        if (node < 0) {
            out[0] = 0;
            return 1;
        }
        const Node& n = m_nodes[node];
        // A tree with no codes is just the root, which ends up here as a single leaf 0. Leaf
        // values must not be negative, since the sign marks a branch.
        if (n.child[0] < 0 && n.child[1] < 0) {
            out[0] = n.value;
            return 1;
        }
        int32_t zero = Emit(n.child[0], out + 1);
        // The 0 subtree fills the entries right after this one, so the 1 subtree starts 1 + zero
        // further on. Codes 0, 10 and 11 for A, B and C flatten to -2, A, -2, B, C.
        out[0] = -(1 + zero);
        return 1 + zero + Emit(n.child[1], out + 1 + zero);
    }
    std::vector<Node> m_nodes = std::vector<Node>(1);
};

}  // namespace

int32_t YMp3Tables::SignBits(int32_t table, int32_t value)
{
    // A count1 value holds four one-bit magnitudes, so 1011 is followed by three signs.
    if (table >= 32)
        return (value & 1) + ((value >> 1) & 1) + ((value >> 2) & 1) + ((value >> 3) & 1);
    // The pair is packed as x * 16 + y: 0x50 needs one sign bit, 0x51 two.
    return ((value >> 4) != 0) + ((value & 15) != 0);
}

uint32_t YMp3Tables::LeafEntry(int32_t table, int32_t value, int32_t used)
{
    const uint32_t withSigns = static_cast<uint32_t>(used + SignBits(table, value));
    // Value 0x11 reached after 3 bits has two signs, giving 0x85030011. The count with signs must
    // stay below 128 to keep clear of the leaf flag in bit 31.
    return kLutLeaf | withSigns << 24 | static_cast<uint32_t>(used) << 16 | static_cast<uint32_t>(value);
}

YMp3Tables::YMp3Tables()
{
    // Huffman trees; tables sharing codes share the tree of the first.
    int32_t used = 0;
    // A table that borrows codes copies the pointer of codeTable, so the owner must have a lower
    // number and be built already.
    for (int32_t t = 0; t < 32; ++t) {
        const YMp3HuffSource& src = kMp3HuffSources[t];
        linbits[t] = src.linbits;
        if (src.codeTable != t) {
            tree[t] = tree[src.codeTable];
            treeEntries[t] = treeEntries[src.codeTable];
            continue;
        }
        TreeBuilder builder;
        for (int32_t x = 0; x < src.dim; ++x) {
            for (int32_t y = 0; y < src.dim; ++y) {
                uint32_t c = src.codes[x * src.dim + y];
                builder.Add(c & 0xFFFFFF, static_cast<int32_t>(c >> 24), x * 16 + y);
            }
        }
        // Trees lie one after another in the store, and used is the offset of the next free entry.
        tree[t] = m_treeStore + used;
        treeEntries[t] = builder.Flatten(m_treeStore + used);
        used += treeEntries[t];
    }
    for (int32_t t = 0; t < 2; ++t) {
        TreeBuilder builder;
        for (int32_t v = 0; v < 16; ++v) {
            uint32_t c = kMp3Count1Codes[t][v];
            builder.Add(c & 0xFFFFFF, static_cast<int32_t>(c >> 24), v);
        }
        count1Tree[t] = m_treeStore + used;
        count1TreeEntries[t] = builder.Flatten(m_treeStore + used);
        used += count1TreeEntries[t];
    }
    assert(used <= kTreeEntries);

    for (int32_t t = 0; t < 34; ++t) {
        const int32_t* walk = t < 32 ? tree[t] : count1Tree[t - 32];
        for (uint32_t bits = 0; bits < 256; ++bits) {
            int32_t i = 0;
            int32_t used = 0;
            // Bit 7 is the first bit of the stream. A 0 steps to the next entry; a 1 adds the
            // distance, which is stored negated.
            while (walk[i] < 0 && used < 8) {
                i = ((bits << used) & 0x80) ? i - walk[i] : i + 1;
                ++used;
            }
            // An unfinished walk stores its tree index, which lies far below bit 31 and so cannot
            // be taken for a leaf.
            lut[t][bits] = walk[i] >= 0 ? LeafEntry(t, walk[i], used) : static_cast<uint32_t>(i);
        }
    }
    // Second steps, one block of 256 per tree node reached after eight bits.
    std::vector<std::pair<const int32_t*, int32_t>> blocks;
    for (int32_t t = 0; t < 34; ++t) {
        const int32_t* walk = t < 32 ? tree[t] : count1Tree[t - 32];
        for (uint32_t bits = 0; bits < 256; ++bits) {
            lutNext[t][bits] = kNoSecond;
            if (lut[t][bits] & kLutLeaf)
                continue;
            const int32_t node = static_cast<int32_t>(lut[t][bits]);
            size_t b = 0;
            // Blocks are keyed by tree and node, so tables sharing a tree find the block made for
            // the first of them instead of adding another.
            while (b < blocks.size() && !(blocks[b].first == walk && blocks[b].second == node))
                ++b;
            if (b == blocks.size()) {
                blocks.push_back({walk, node});
                for (uint32_t next = 0; next < 256; ++next) {
                    int32_t i = node;
                    int32_t used = 0;
                    while (walk[i] < 0 && used < 8) {
                        i = ((next << used) & 0x80) ? i - walk[i] : i + 1;
                        ++used;
                    }
                    // The count includes the first eight bits: a code of 11 bits ends here with
                    // used = 3 and is recorded as 11.
                    lutSecond.push_back(walk[i] >= 0 ? LeafEntry(t, walk[i], 8 + used) : static_cast<uint32_t>(i));
                }
            }
            // The largest 16-bit value marks the absence of a block, so no block may have that
            // number.
            assert(b < kNoSecond);
            lutNext[t][bits] = static_cast<uint16_t>(b);
        }
    }

    // The wide first steps, one block per tree.
    const int32_t* wideOf[34];
    int32_t wideBlock[34];
    int32_t blockCount = 0;
    for (int32_t t = 0; t < 34; ++t) {
        wideOf[t] = t < 32 ? tree[t] : count1Tree[t - 32];
        wideBlock[t] = blockCount;
        // Equal tree pointers identify shared codes, and the earlier table's block is reused.
        for (int32_t u = 0; u < t; ++u)
            if (wideOf[u] == wideOf[t]) {
                wideBlock[t] = wideBlock[u];
                break;
            }
        // Still equal to blockCount only if no earlier table matched; a reused block has a lower
        // number.
        if (wideBlock[t] == blockCount)
            ++blockCount;
    }
    const uint32_t wideSize = 1u << kWideBits;
    // Sized once, before pointers into it are taken, because later growth could move the data.
    lutWideStore.assign(size_t(blockCount) * wideSize, 0u);
    for (int32_t t = 0; t < 34; ++t) {
        uint32_t* block = lutWideStore.data() + size_t(wideBlock[t]) * wideSize;
        const int32_t* walk = wideOf[t];
        for (uint32_t bits = 0; bits < wideSize; ++bits) {
            int32_t i = 0;
            int32_t used = 0;
            while (walk[i] < 0 && used < kWideBits) {
                // wideSize >> 1 is 512, the first of the ten bits.
                i = ((bits << used) & (wideSize >> 1)) ? i - walk[i] : i + 1;
                ++used;
            }
            // The t < 32 test also guards linbits, which has no entries for the count1 tables. A
            // pair such as 0xF3 has x = 15, so in a table with linbits it becomes 0, which lacks
            // the leaf flag.
            const bool escape = t < 32 && linbits[t] && walk[i] >= 0 && ((walk[i] >> 4) == 15 || (walk[i] & 15) == 15);
            block[bits] = walk[i] >= 0 && !escape ? LeafEntry(t, walk[i], used) : 0u;
        }
    }
    for (int32_t t = 0; t < 34; ++t)
        lutWide[t] = lutWideStore.data() + size_t(wideBlock[t]) * wideSize;

    // Both ends are included; pow43[8] is 16.
    for (int32_t i = 0; i <= kMaxValue; ++i)
        pow43[i] = static_cast<float>(std::pow(static_cast<double>(i), 4.0 / 3.0));
    for (int32_t i = 0; i <= 64; ++i)
        scaleMul[i] = static_cast<float>(std::pow(2.0, -0.5 * i));

    for (int32_t r = 0; r < 9; ++r) {
        for (int32_t b = 0; b < 14; ++b)
            sfbShortLines[r][b] = static_cast<int16_t>(kMp3SfbShort[r][b] * 3);
        for (int32_t b = 0; b < 13; ++b)
            sfbShortWidth[r][b] = static_cast<int16_t>(kMp3SfbShort[r][b + 1] - kMp3SfbShort[r][b]);
    }

    // MPEG-1 positions 0-6 give tan(p pi/12) / (1 + tan) and 1 / (1 + tan),
    // written with sine and cosine so that p = 6 needs no infinity. Beyond 6
    // the denominator reaches zero (p = 9), so those are no positions.
    for (int32_t p = 0; p < 16; ++p) {
        // The ratios sum to 1: position 0 gives (0, 1), position 3 gives (0.5, 0.5) and position 6
        // gives (1, 0).
        if (p < 7) {
            double s = std::sin(p * kPi / 12.0);
            double c = std::cos(p * kPi / 12.0);
            isMpeg1[p][0] = static_cast<float>(s / (s + c));
            isMpeg1[p][1] = static_cast<float>(c / (s + c));
        } else {
            isMpeg1[p][0] = 1.0f;
            isMpeg1[p][1] = 0.0f;
        }
    }
    for (int32_t k = 0; k < 2; ++k) {
        double io = std::pow(2.0, k == 0 ? -0.25 : -0.5);
        // Odd positions attenuate the left ratio and even ones the right, while the other stays 1.
        // With io = 2^-1/2, position 3 gives kl = 0.5 and position 4 gives kr = 0.5.
        for (int32_t p = 0; p < 32; ++p) {
            double kl = 1.0;
            double kr = 1.0;
            if (p & 1)
                kl = std::pow(io, (p + 1) / 2);
            else if (p > 0)
                kr = std::pow(io, p / 2);
            isMpeg2[k][p][0] = static_cast<float>(kl);
            isMpeg2[k][p][1] = static_cast<float>(kr);
        }
    }

    for (int32_t i = 0; i < 8; ++i) {
        double ci = kMp3AliasCi[i];
        // Dividing by this root makes cs² + ca² = 1, so a butterfly is a rotation and keeps the
        // energy of its two lines.
        double sq = std::sqrt(1.0 + ci * ci);
        aliasCs[i] = static_cast<float>(1.0 / sq);
        aliasCa[i] = static_cast<float>(ci / sq);
    }

    for (int32_t k = 0; k < 18; ++k)
        for (int32_t m = 0; m < 20; ++m)
            dct18[k][m] = m < 18 ? static_cast<float>(std::cos(kPi / 72.0 * (2 * m + 1) * (2 * k + 1))) : 0.0f;
    for (int32_t k = 0; k < 6; ++k)
        for (int32_t m = 0; m < 6; ++m)
            dct6[k][m] = static_cast<float>(std::cos(kPi / 24.0 * (2 * m + 1) * (2 * k + 1)));

    for (int32_t i = 0; i < 36; ++i) {
        double longWin = std::sin(kPi / 36.0 * (i + 0.5));
        window[0][i] = static_cast<float>(longWin);
        // Type 1 rises like the long window, holds 1 for six values, falls along the second half
        // of the short sine and ends in six zeros.
        double start = i < 18 ? longWin : i < 24 ? 1.0 : i < 30 ? std::sin(kPi / 12.0 * (i - 18 + 0.5)) : 0.0;
        window[1][i] = static_cast<float>(start);
        // Type 3 is type 1 mirrored: entry i equals entry 35 - i of the other.
        double stop = i < 6 ? 0.0 : i < 12 ? std::sin(kPi / 12.0 * (i - 6 + 0.5)) : i < 18 ? 1.0 : longWin;
        window[3][i] = static_cast<float>(stop);
        window[2][i] = i < 12 ? static_cast<float>(std::sin(kPi / 12.0 * (i + 0.5))) : 0.0f;
    }
}

const YMp3Tables& YMp3Tables::Get()
{
    // A local static is built once even when several threads arrive together. The tree and wide
    // pointers refer to storage this instance owns, so use it by reference; a copy would still
    // point into it.
    static const YMp3Tables tables;
    return tables;
}
