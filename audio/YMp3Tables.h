#pragma once
// Constant tables of the MPEG audio layer III decoder.
//
// The first group is the standard's data (ISO/IEC 11172-3 and 13818-3):
// Huffman codes, bit rates, scale-factor bands, slen, nr_of_sfb, pretab and
// the alias coefficients. YMp3Tables holds what is derived from them once
// per program: the Huffman trees, the requantisation powers, the scale
// multipliers, the intensity ratios, the alias butterflies and the IMDCT
// matrices and windows. The derived tables never change after they are
// built, so every decoder of every thread shares the one copy.
//
// Sampling-rate index r = version code × 3 + sampling-frequency index:
// 44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000 Hz.

#include <cstdint>
#include <vector>

/// The codes of one big-value Huffman table: dim × dim values, each packed
/// as (code length << 24) | code bits, the first bit sent being the highest
/// of the length bits; codes[x × dim + y] belongs to the pair (x, y).
struct YMp3HuffSource {
    int32_t dim;            ///< values per coordinate, 0 for the tables without codes
    int32_t linbits;        ///< extra bits after a value of 15
    int32_t codeTable;      ///< the table whose codes these are (16 and 24 are shared)
    const uint32_t* codes;  ///< dim × dim packed codes, null without codes
};

/// Tables 0-31; 0, 4 and 14 have no codes and decode to zeros.
extern const YMp3HuffSource kMp3HuffSources[32];
/// Count1 tables A and B: 16 packed codes indexed v × 8 + w × 4 + x × 2 + y.
extern const uint32_t kMp3Count1Codes[2][16];

/// Bit rates in units of 8 kbit/s by [table][bitrate index 0-14]; tables:
/// 0-2 MPEG-1 layers I-III, 3 MPEG-2/2.5 layer I, 4 MPEG-2/2.5 layers II and III.
extern const uint8_t kMp3Bitrates8k[5][15];
/// Sampling rates of MPEG-1 by sampling-frequency index; shifted right by
/// the version code for MPEG-2 and MPEG 2.5.
extern const int32_t kMp3BaseRates[3];
/// Long-band boundaries (lines 0-576) of the 22 long bands, by rate index.
extern const int16_t kMp3SfbLong[9][23];
/// Short-band boundaries (lines 0-192 of one window) of the 13 short bands.
extern const int16_t kMp3SfbShort[9][14];
/// MPEG-1 scalefac_compress 0-15 -> slen1, slen2.
extern const uint8_t kMp3Slen[16][2];
/// MPEG-2/2.5 scale factors per partition: [row][long, short, mixed][partition].
extern const uint8_t kMp3NrOfSfb[6][3][4];
/// Pre-emphasis of the long bands 0-21.
extern const uint8_t kMp3Pretab[22];
/// Alias-reduction coefficients ci.
extern const float kMp3AliasCi[8];

/// The derived tables; Get() builds them on first use (thread-safe).
struct YMp3Tables {
    static constexpr int32_t kMaxValue = 8206;     ///< 15 + 2^13 - 1: the largest line value
    static constexpr int32_t kTreeEntries = 4096;  ///< room of all trees

    /// Flat Huffman trees: an entry e >= 0 is a leaf with the value e; an
    /// entry e < 0 is a branch whose 0 child follows it and whose 1 child is
    /// |e| entries on. Big-value leaves are x × 16 + y, count1 leaves
    /// v × 8 + w × 4 + x × 2 + y.
    const int32_t* tree[32];  ///< by table number (tables without codes: a single leaf 0)
    int32_t linbits[32];
    const int32_t* count1Tree[2];  ///< A, B
    int32_t treeEntries[32];       ///< entries of each tree, for checks
    int32_t count1TreeEntries[2];
    /// The first eight steps of every tree walk at once, by the next eight
    /// bits: a leaf entry (LeafEntry) when a leaf comes first, else the tree
    /// entry reached after eight bits. Tables 0-31, then the count1 tables A
    /// and B.
    static constexpr uint32_t kLutLeaf = 0x80000000u;
    /// The sign bits that follow value in table (0-31; 32, 33 the count1
    /// tables) without escapes: one per value other than 0 (per bit of a
    /// count1 quadruple).
    static int32_t SignBits(int32_t table, int32_t value);
    /// kLutLeaf | (used + SignBits) << 24 | used << 16 | value: a leaf of
    /// table reached after used bits.
    static uint32_t LeafEntry(int32_t table, int32_t value, int32_t used);
    uint32_t lut[34][256];
    /// The next eight steps for the codes longer than eight bits: for an
    /// entry of lut that is no leaf, lutNext[table][bits] is the first of 256
    /// entries of lutSecond (by the following eight bits) that are leaf
    /// entries (the bits used counted from the first), or the tree entry
    /// reached after sixteen bits. Trees shared by tables share them.
    static constexpr uint16_t kNoSecond = 0xFFFF;
    uint16_t lutNext[34][256];
    std::vector<uint32_t> lutSecond;

    /// The first kWideBits steps of every tree walk at once, by the next
    /// kWideBits bits: a leaf entry when a leaf comes first, else 0 (the
    /// walk goes on from lut); 0 as well for a value that an escape follows
    /// (15 in a table with linbits). Tables 0-31, then the count1 tables;
    /// tables sharing a tree share the entries (and all have linbits or
    /// none).
    static constexpr int32_t kWideBits = 10;
    const uint32_t* lutWide[34];
    std::vector<uint32_t> lutWideStore;

    float pow43[kMaxValue + 1];  ///< |i|^(4/3)
    float scaleMul[65];          ///< 2^(-i/2)
    /// Short bands of all three windows: line of band b's first window, band
    /// start × 3, b = 0-13.
    int16_t sfbShortLines[9][14];
    int16_t sfbShortWidth[9][13];  ///< lines per window of each short band
    /// MPEG-1 intensity ratios (kl, kr) for positions 0-15; only 0-6 are
    /// positions, 7-15 mean "no intensity position".
    float isMpeg1[16][2];
    /// MPEG-2/2.5 intensity ratios (kl, kr) by [io: 2^-1/4, 2^-1/2][position 0-31].
    float isMpeg2[2][32][2];
    float aliasCs[8];
    float aliasCa[8];
    /// 18-point DCT-IV: c[m] = sum of X[k] × dct18[k][m], cos(pi/72 (2m+1)(2k+1));
    /// rows padded to 20 with zeros for whole vector steps.
    float dct18[18][20];
    /// 6-point DCT-IV of the short blocks, cos(pi/24 (2m+1)(2k+1)).
    float dct6[6][6];
    /// IMDCT windows of block types 0-3 (type 2: the 12 values of the short window).
    float window[4][36];

    static const YMp3Tables& Get();

private:
    YMp3Tables();
    int32_t m_treeStore[kTreeEntries];
};
