/*
 * Checks the MP3 decoder's constant tables and the tables derived from them, using two independent
 * yardsticks. Load parses a plain text copy of the standard's tables into a Reference, and one
 * test compares the Huffman codes, band tables, rates and other constants with it. Walk follows a
 * Huffman tree bit by bit, and the lookup tables must give the same leaf and bit count for every
 * index. Bits turns a packed code into a string of '0' and '1', the common form for Walk, the
 * prefix check and the reference.
 */
#include "audio/YMp3Tables.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The standard's tables as checked plain data, kept with the tests (the
// build copies them beside the test programs: .../tests/data/).
std::string ReferencePath()
{
    char self[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    // If the link cannot be read, the string is empty, find_last_of gives npos, npos + 1 wraps to
    // 0, and the result is a path relative to the working directory.
    std::string here = n > 0 ? std::string(self, size_t(n)) : "";
    here = here.substr(0, here.find_last_of('/') + 1);
    return here + "data/mpeg-audio-layer3-tables.txt";
}

struct Code {
    int len;
    std::string bits;
};

struct RefTable {
    int linbits = 0;
    // -1 means that the table lists its own codes; otherwise this is the number of the table whose
    // codes it shares, and codes stays empty here.
    int sameAs = -1;
    std::map<int, Code> codes;  // by x * 16 + y, or v * 8 + w * 4 + x * 2 + y
};

struct Reference {
    std::map<int, RefTable> tables;
    std::map<char, RefTable> count1;
    std::map<int, std::vector<int>> sfbLong, sfbShort;
    // The tests look lines up with operator[], so a missing key yields an empty vector and a
    // failed comparison, not an exception.
    std::map<std::string, std::vector<int>> lines;  // the other lines by their key
};

// Reads from the stream's current place up to its end or the first token that is no integer, so
// callers must take the key words off first.
std::vector<int> Numbers(std::istringstream& in)
{
    std::vector<int> v;
    int x;
    while (in >> x)
        v.push_back(x);
    return v;
}

// Handles one line at a time, with cur pointing at the table that the following code lines belong
// to. The pointer stays valid while more tables are added, because a std::map does not move its
// elements. A file that cannot be opened gives an empty Reference, which the caller has to check
// for.
Reference Load()
{
    Reference r;
    std::ifstream f(ReferencePath());
    std::string line;
    RefTable* cur = nullptr;
    bool count1 = false;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') {
            // A blank or comment line ends the current table, so digit lines after it are not
            // taken for its codes.
            cur = nullptr;
            continue;
        }
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "table") {
            int n, lb;
            std::string w, what;
            in >> n >> w >> lb >> what;
            RefTable& t = r.tables[n];
            t.linbits = lb;
            // Only this word is followed by a table number; with any other word sameAs keeps its
            // -1.
            if (what == "same-codes-as")
                in >> t.sameAs;
            cur = &t;
            count1 = false;
        } else if (key == "count1") {
            char which;
            in >> which;
            cur = &r.count1[which];
            count1 = true;
        } else if (key == "sfb") {
            std::string kind;
            int rate;
            in >> kind >> rate;
            (kind == "long" ? r.sfbLong : r.sfbShort)[rate] = Numbers(in);
        } else if (cur && !count1 && std::isdigit(static_cast<unsigned char>(key[0]))) {
            // In a code line the key already read is itself the first number, x here and v in the
            // count1 branch.
            int x = std::stoi(key), y, len;
            std::string bits;
            in >> y >> len >> bits;
            cur->codes[x * 16 + y] = {len, bits};
        } else if (cur && count1 && std::isdigit(static_cast<unsigned char>(key[0]))) {
            int v = std::stoi(key), w, x, y, len;
            std::string bits;
            in >> w >> x >> y >> len >> bits;
            // The four values are single bits of the key: 1 0 1 1 gives 8 + 0 + 2 + 1 = 11.
            cur->codes[v * 8 + w * 4 + x * 2 + y] = {len, bits};
        } else {
            std::string rest;
            std::getline(in, rest);
            std::string subkey;
            std::istringstream more(rest);
            if (key == "bitrate" || key == "rate") {
                std::string a;
                more >> a;
                // A bit rate line has two words before its numbers and a rate line one, giving
                // keys such as "bitrate layer3 mpeg1" and "rate mpeg1".
                if (key == "bitrate") {
                    std::string b;
                    more >> b;
                    a += " " + b;
                }
                r.lines[key + " " + a] = Numbers(more);
            } else if (key == "nr_of_sfb") {
                int row;
                more >> row;
                std::vector<int> v;
                std::string tok;
                // Tokens that do not start with a digit only separate the groups and are dropped,
                // which leaves one flat list for each row.
                while (more >> tok)
                    if (std::isdigit(static_cast<unsigned char>(tok[0])))
                        v.push_back(std::stoi(tok));
                r.lines["nr_of_sfb " + std::to_string(row)] = v;
            } else if (key == "slen") {
                std::string tok;
                more >> tok;  // mpeg1
                std::vector<int> v;
                while (more >> tok) {
                    // Each token is a pair such as "3,1", stored as two neighbouring numbers, 3
                    // and then 1.
                    v.push_back(std::stoi(tok.substr(0, tok.find(','))));
                    v.push_back(std::stoi(tok.substr(tok.find(',') + 1)));
                }
                r.lines["slen"] = v;
            } else if (key == "alias_ci") {
                r.lines["alias_ci x10000"] = {};
                // Coefficients are kept as whole ten-thousandths, so -0.6 becomes -6000 and can be
                // compared exactly. Rounding matters because a product may land just short of the
                // whole number, and a plain cast would cut it off.
                double d;
                while (more >> d)
                    r.lines["alias_ci x10000"].push_back(static_cast<int>(std::lround(d * 10000)));
            } else {
                r.lines[key] = Numbers(more);
            }
        }
    }
    return r;
}

// A packed code has its length in the top eight bits and the code itself right-aligned below. The
// length keeps leading zeros: 0x04000001 gives "0001", while 0x03000005 gives "101".
std::string Bits(uint32_t packed)
{
    int len = static_cast<int>(packed >> 24);
    std::string s;
    for (int i = len - 1; i >= 0; --i)
        s += ((packed >> i) & 1) ? '1' : '0';
    return s;
}

// Walks a flat tree with the given bits; answers the leaf and the bits used,
// -1 when the bits end before a leaf.
std::pair<int, int> Walk(const int32_t* tree, const std::string& bits)
{
    int i = 0;
    int used = 0;
    // A negative entry is a branch and anything else a leaf value. Bit 0 goes to the next entry,
    // bit 1 skips ahead by the entry's magnitude: in {-2, 5, 7} the bit 0 reaches 5 and the bit 1
    // reaches 7. A tree that is one leaf returns at once with no bits used.
    while (tree[i] < 0) {
        if (used >= static_cast<int>(bits.size()))
            return {-1, used};
        i = bits[used++] == '1' ? i - tree[i] : i + 1;
    }
    return {tree[i], used};
}

void CheckPrefixCode(const std::vector<uint32_t>& codes, const std::string& what)
{
    // Kraft sum exactly 1 (complete) in units of 2^-19 ...
    uint64_t kraft = 0;
    // A code of length len takes 2^(19 - len) units, so two codes of length 1 already fill the
    // whole 2^19. The length limits keep the shift from going negative; when one fails, ASSERT
    // leaves only this function and the calling test goes on.
    for (uint32_t c : codes) {
        int len = static_cast<int>(c >> 24);
        ASSERT_GE(len, 1) << what;
        ASSERT_LE(len, 19) << what;
        kraft += uint64_t{1} << (19 - len);
    }
    EXPECT_EQ(kraft, uint64_t{1} << 19) << what << ": not a complete code";
    // ... and no code a prefix of another.
    for (size_t a = 0; a < codes.size(); ++a)
        for (size_t b = 0; b < codes.size(); ++b)
            if (a != b) {
                // Two equal codes at different places fail as well, since a string is a prefix of
                // itself.
                std::string sa = Bits(codes[a]), sb = Bits(codes[b]);
                EXPECT_FALSE(sb.compare(0, sa.size(), sa) == 0 && sa.size() <= sb.size())
                    << what << ": " << sa << " is a prefix of " << sb;
            }
}

TEST(YMp3Tables, EveryHuffmanCodeIsCompletePrefixFreeAndDecodesToItsValue)
{
    const YMp3Tables& t = YMp3Tables::Get();
    for (int n = 0; n < 32; ++n) {
        const YMp3HuffSource& src = kMp3HuffSources[n];
        SCOPED_TRACE("table " + std::to_string(n));
        if (!src.codes) {
            // A single leaf 0: zeros without reading a bit.
            EXPECT_EQ(t.tree[n][0], 0);
            EXPECT_EQ(t.treeEntries[n], 1);
            continue;
        }
        std::vector<uint32_t> codes(src.codes, src.codes + src.dim * src.dim);
        // A table that borrows its codes skips this check, which compares every pair of codes, but
        // its own tree is still tested below.
        if (src.codeTable == n)
            CheckPrefixCode(codes, "table " + std::to_string(n));
        // A full binary tree of dim² leaves has 2 dim² - 1 entries.
        EXPECT_EQ(t.treeEntries[n], 2 * src.dim * src.dim - 1);
        for (int x = 0; x < src.dim; ++x)
            for (int y = 0; y < src.dim; ++y) {
                // Source codes lie in rows of dim, while leaf values use a fixed row of 16: with
                // dim 2, the pair 1,1 is code 3 but leaf 17.
                uint32_t c = src.codes[x * src.dim + y];
                auto [value, used] = Walk(t.tree[n], Bits(c));
                EXPECT_EQ(value, x * 16 + y);
                EXPECT_EQ(used, static_cast<int>(c >> 24));
            }
    }
    for (int k = 0; k < 2; ++k) {
        std::vector<uint32_t> codes(kMp3Count1Codes[k], kMp3Count1Codes[k] + 16);
        CheckPrefixCode(codes, k ? "count1 B" : "count1 A");
        // Sixteen leaves need fifteen branches, 31 entries together.
        EXPECT_EQ(t.count1TreeEntries[k], 31);
        for (int v = 0; v < 16; ++v) {
            auto [value, used] = Walk(t.count1Tree[k], Bits(codes[v]));
            EXPECT_EQ(value, v);
            EXPECT_EQ(used, static_cast<int>(codes[v] >> 24));
        }
    }
}

// The eight-bit shortcut tables and their second steps give what the
// tree walk gives.
TEST(YMp3Tables, LookupTablesAgreeWithTheTrees)
{
    const YMp3Tables& t = YMp3Tables::Get();
    for (int n = 0; n < 34; ++n) {
        // The lookup tables number the pair tables 0 to 31 and put the two count1 tables behind
        // them, as 32 and 33.
        const int32_t* tree = n < 32 ? t.tree[n] : t.count1Tree[n - 32];
        for (int bits = 0; bits < 256; ++bits) {
            std::string s;
            for (int i = 7; i >= 0; --i)
                s += ((bits >> i) & 1) ? '1' : '0';
            // Codes shorter than eight bits end the walk early, so one leaf answers for many
            // indexes: a three-bit code covers 2^5 = 32 of them.
            auto [value, used] = Walk(tree, s);
            uint32_t e = t.lut[n][bits];
            if (value >= 0) {
                ASSERT_TRUE(e & YMp3Tables::kLutLeaf) << n << " " << bits;
                EXPECT_EQ(static_cast<int>(e & 0xFFFF), value);
                EXPECT_EQ(static_cast<int>((e >> 16) & 0xFF), used);
            } else {
                // Without the leaf flag the entry is an index into the tree, from which decoding
                // can go on.
                ASSERT_FALSE(e & YMp3Tables::kLutLeaf) << n << " " << bits;
                EXPECT_LT(tree[e], 0) << "a branch after eight bits";
                // The second step, by the next eight bits.
                const uint16_t block = t.lutNext[n][bits];
                ASSERT_NE(block, YMp3Tables::kNoSecond);
                for (int next = 0; next < 256; ++next) {
                    std::string s2 = s;
                    for (int i = 7; i >= 0; --i)
                        s2 += ((next >> i) & 1) ? '1' : '0';
                    auto [value2, used2] = Walk(tree, s2);
                    // Second steps are blocks of 256 entries, so block 3 with next 5 is entry 773.
                    // The length in a leaf there counts from the start of the code, the first
                    // eight bits included.
                    const uint32_t e2 = t.lutSecond[size_t(block) * 256 + next];
                    if (value2 >= 0) {
                        ASSERT_TRUE(e2 & YMp3Tables::kLutLeaf) << n << " " << bits << " " << next;
                        EXPECT_EQ(static_cast<int>(e2 & 0xFFFF), value2);
                        EXPECT_EQ(static_cast<int>((e2 >> 16) & 0xFF), used2);
                    } else {
                        ASSERT_FALSE(e2 & YMp3Tables::kLutLeaf) << n << " " << bits << " " << next;
                        EXPECT_LT(tree[e2], 0) << "a branch after sixteen bits";
                    }
                }
            }
        }
    }
}

// The wide first step gives the tree walk's leaf, with the sign bits
// counted, for every code within its bits, and sends on (0) the longer
// codes and the values that an escape follows.
TEST(YMp3Tables, WideLookupAgreesWithTheTrees)
{
    const YMp3Tables& t = YMp3Tables::Get();
    const int wide = YMp3Tables::kWideBits;
    for (int n = 0; n < 34; ++n) {
        const int32_t* tree = n < 32 ? t.tree[n] : t.count1Tree[n - 32];
        for (int bits = 0; bits < (1 << wide); ++bits) {
            std::string s;
            for (int i = wide - 1; i >= 0; --i)
                s += ((bits >> i) & 1) ? '1' : '0';
            auto [value, used] = Walk(tree, s);
            // An escape is a pair with 15 in either half, such as 0xF3, in a table with linbits.
            // The test for n comes first because count1 trees have no linbits entry, and their
            // value 15 is just four ones.
            const bool escape = n < 32 && t.linbits[n] > 0 && value >= 0 && ((value >> 4) == 15 || (value & 15) == 15);
            const uint32_t e = t.lutWide[n][bits];
            if (value < 0 || escape) {
                EXPECT_EQ(e, 0u) << n << " " << bits;
                continue;
            }
            EXPECT_EQ(e, YMp3Tables::LeafEntry(n, value, used)) << n << " " << bits;
        }
    }
}

TEST(YMp3Tables, MatchTheStandardsTables)
{
    Reference ref = Load();
    // Stops here when the reference is missing or incomplete, before the lookups below create
    // empty tables.
    ASSERT_EQ(ref.tables.size(), 32u) << "cannot read " << ReferencePath();

    for (int n = 0; n < 32; ++n) {
        SCOPED_TRACE("table " + std::to_string(n));
        const YMp3HuffSource& src = kMp3HuffSources[n];
        const RefTable& rt = ref.tables[n];
        EXPECT_EQ(src.linbits, rt.linbits);
        EXPECT_EQ(YMp3Tables::Get().linbits[n], rt.linbits);
        // Shared codes are looked up under the other table's number, but linbits above belongs to
        // the table itself.
        int codeTable = rt.sameAs >= 0 ? rt.sameAs : n;
        EXPECT_EQ(src.codeTable, codeTable);
        const RefTable& codes = ref.tables[codeTable];
        EXPECT_EQ(static_cast<size_t>(src.dim * src.dim), codes.codes.size());
        for (const auto& [xy, code] : codes.codes) {
            int x = xy / 16, y = xy % 16;
            // These two checks keep the index into src.codes within its dim by dim entries.
            ASSERT_LT(x, src.dim);
            ASSERT_LT(y, src.dim);
            uint32_t ours = src.codes[x * src.dim + y];
            EXPECT_EQ(static_cast<int>(ours >> 24), code.len) << x << "," << y;
            EXPECT_EQ(Bits(ours), code.bits) << x << "," << y;
        }
    }
    for (int k = 0; k < 2; ++k) {
        const RefTable& rt = ref.count1[k ? 'B' : 'A'];
        ASSERT_EQ(rt.codes.size(), 16u);
        for (const auto& [v, code] : rt.codes)
            EXPECT_EQ(Bits(kMp3Count1Codes[k][v]), code.bits) << "count1 " << k << " value " << v;
    }

    const int rates[9] = {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};
    for (int r = 0; r < 9; ++r) {
        SCOPED_TRACE("rate " + std::to_string(rates[r]));
        EXPECT_EQ(std::vector<int>(kMp3SfbLong[r], kMp3SfbLong[r] + 23), ref.sfbLong[rates[r]]);
        EXPECT_EQ(std::vector<int>(kMp3SfbShort[r], kMp3SfbShort[r] + 14), ref.sfbShort[rates[r]]);
        // Each group of three rates halves the one before: r = 7 takes base rate 1 shifted by 2,
        // 48000 >> 2 = 12000.
        EXPECT_EQ(kMp3BaseRates[r % 3] >> (r / 3), rates[r]);
    }
    EXPECT_EQ(ref.lines["rate mpeg1"], (std::vector<int>{44100, 48000, 32000}));

    std::vector<int> mpeg1, lsf;
    for (int i = 0; i < 15; ++i) {
        // The table holds bit rates divided by 8, so an entry of 40 means 320. Row 2 is compared
        // with MPEG-1 Layer III and row 4 with the lower sampling rates.
        mpeg1.push_back(kMp3Bitrates8k[2][i] * 8);
        lsf.push_back(kMp3Bitrates8k[4][i] * 8);
    }
    EXPECT_EQ(mpeg1, ref.lines["bitrate layer3 mpeg1"]);
    EXPECT_EQ(lsf, ref.lines["bitrate layer3 mpeg2-and-2.5"]);

    std::vector<int> slen;
    for (int i = 0; i < 16; ++i) {
        slen.push_back(kMp3Slen[i][0]);
        slen.push_back(kMp3Slen[i][1]);
    }
    EXPECT_EQ(slen, ref.lines["slen"]);
    for (int row = 0; row < 6; ++row) {
        std::vector<int> v;
        // The twelve numbers of a row are flattened kind by kind, the order in which Load collects
        // them.
        for (int kind = 0; kind < 3; ++kind)
            for (int part = 0; part < 4; ++part)
                v.push_back(kMp3NrOfSfb[row][kind][part]);
        EXPECT_EQ(v, ref.lines["nr_of_sfb " + std::to_string(row)]) << "row " << row;
    }
    EXPECT_EQ(std::vector<int>(kMp3Pretab, kMp3Pretab + 22), ref.lines["pretab"]);
    std::vector<int> ci;
    for (float c : kMp3AliasCi)
        ci.push_back(static_cast<int>(std::lround(c * 10000.0)));
    EXPECT_EQ(ci, ref.lines["alias_ci x10000"]);
}

TEST(YMp3Tables, DerivedTablesHoldTheirDefinitions)
{
    const YMp3Tables& t = YMp3Tables::Get();
    const double pi = 3.14159265358979323846;
    // IMDCT windows as the reference file describes them.
    for (int i = 0; i < 36; ++i) {
        double normal = std::sin(pi / 36 * (i + 0.5));
        // The start window rises like the normal one, stays at 1 for six samples, falls along the
        // second half of the short sine and ends in six zeros. The stop window is its mirror
        // image.
        double start = i < 18 ? normal : i < 24 ? 1.0 : i < 30 ? std::sin(pi / 12 * (i - 18 + 0.5)) : 0.0;
        double stop = i < 6 ? 0.0 : i < 12 ? std::sin(pi / 12 * (i - 6 + 0.5)) : i < 18 ? 1.0 : normal;
        EXPECT_NEAR(t.window[0][i], normal, 1e-7) << i;
        EXPECT_NEAR(t.window[1][i], start, 1e-7) << i;
        EXPECT_NEAR(t.window[3][i], stop, 1e-7) << i;
        // The short window has only 12 values to compare.
        if (i < 12) {
            EXPECT_NEAR(t.window[2][i], std::sin(pi / 12 * (i + 0.5)), 1e-7) << i;
        }
    }
    EXPECT_FLOAT_EQ(t.pow43[8], 16.0f);
    // 8206 is 15 + 8191, the largest value that an escape with 13 linbits can give.
    EXPECT_FLOAT_EQ(t.pow43[8206], static_cast<float>(std::pow(8206.0, 4.0 / 3.0)));
    EXPECT_FLOAT_EQ(t.scaleMul[4], 0.25f);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(t.aliasCs[i] * t.aliasCs[i] + t.aliasCa[i] * t.aliasCa[i], 1.0, 1e-6);
    // MPEG-1 intensity: kl / kr = tan(p pi / 12); p = 6 puts everything left.
    for (int p = 0; p < 6; ++p)
        EXPECT_NEAR(t.isMpeg1[p][0] / t.isMpeg1[p][1], std::tan(p * pi / 12), 1e-5) << p;
    EXPECT_FLOAT_EQ(t.isMpeg1[6][0], 1.0f);
    EXPECT_NEAR(t.isMpeg1[6][1], 0.0f, 1e-7);
    // Beyond 6 nothing blows up (the formula's denominator is 0 at p = 9).
    for (int p = 7; p < 16; ++p)
        EXPECT_TRUE(std::isfinite(t.isMpeg1[p][0]) && std::fabs(t.isMpeg1[p][0]) <= 1.0f) << p;
    // MPEG-2: odd positions scale the left channel, even ones the right.
    EXPECT_FLOAT_EQ(t.isMpeg2[0][0][0], 1.0f);
    // The first index picks the step, 2^(-1/4) or 2^(-1/2), and the position how many are taken.
    // Odd 3 takes (3 + 1) / 2 = 2 steps of the first, 2^(-1/2); even 4 takes 4 / 2 = 2 steps of
    // the second, 0.5.
    EXPECT_FLOAT_EQ(t.isMpeg2[0][3][0], static_cast<float>(std::pow(2.0, -0.5)));
    EXPECT_FLOAT_EQ(t.isMpeg2[0][3][1], 1.0f);
    EXPECT_FLOAT_EQ(t.isMpeg2[1][4][1], 0.5f);
    EXPECT_FLOAT_EQ(t.isMpeg2[1][4][0], 1.0f);
    // The last bound of the short bands counts all three windows: 3 * 192 = 576 lines.
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(t.sfbShortLines[r][13], 576);
}

}  // namespace
