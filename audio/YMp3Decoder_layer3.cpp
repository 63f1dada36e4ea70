// Layer III frame decoding: side information, bit reservoir, scale factors,
// Huffman decoding, requantisation, joint stereo and the hybrid filter bank.

#include "audio/YMp3Decoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "audio/YMp3FastImdct.h"
#include "audio/YMp3Tables.h"
#include "audio/YMp3Vector.h"

/// Side information of one granule and channel.
struct YMp3Decoder::GranuleInfo {
    int32_t part23Length = 0;   ///< bits of scale factors and Huffman data
    int32_t bigValueLines = 0;  ///< big_values × 2, at most 576
    double gain = 0.0;          ///< 2^((global_gain - 210) / 4)
    int32_t scalefacCompress = 0;
    int32_t blockType = 0;  ///< 0 normal, 1 start, 2 short, 3 stop
    bool mixed = false;     ///< long subbands 0 and 1 in a short block
    int32_t table[3] = {0, 0, 0};
    int32_t subblockGain4[3] = {0, 0, 0};  ///< subblock_gain × 4
    int32_t region0Count = 0;
    int32_t region1Count = 0;
    int32_t preflagScaled = 0;  ///< preflag × (scalefac_scale + 1)
    int32_t scaleShift = 1;     ///< scalefac_scale + 1
    int32_t count1Table = 0;    ///< 0 table A, 1 table B
};

struct YMp3Decoder::SideInfo {
    int32_t mainDataBegin = 0;
    int32_t scfsi[2] = {0, 0};  ///< MPEG-1 selection bits, group 0 highest
    GranuleInfo gr[2][2];       ///< [granule][channel]
};

namespace {

constexpr float kInvSqrt2 = 0.70710677f;
// Long bands of a mixed block, those of its long subbands: 8 in MPEG-1; 6
// in MPEG-2 and MPEG 2.5, whose tables reach line 36 (72 at 8000 Hz) there
// and whose every mixed partitioning holds 6 long and 9 × 3 short scale factors.
constexpr int32_t kMixedLongBandsMpeg1 = 8;
constexpr int32_t kMixedLongBandsLsf = 6;
// The reservoir position is kept below this so that every peek is inside
// the array whatever damaged data asks for.
constexpr int32_t kMaxReservoirBit = (YMp3Decoder::kReservoirBytes + YMp3Decoder::kReservoirPad - 4) * 8;

const double* GainTable()
{
    static const struct Gains {
        double v[256];
        Gains()
        {
            for (int32_t g = 0; g < 256; ++g)
                v[g] = std::pow(2.0, (g - 210) / 4.0);
        }
    } gains;
    return gains.v;
}

inline uint32_t Peek32(const uint8_t* p, int32_t bitPos)
{
    const uint8_t* b = p + (bitPos >> 3);
    uint32_t v =
        static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 | b[3];
    return v << (bitPos & 7);
}

// 64 bits from bitPos on, most significant first: at least 57 of them are
// the reservoir's (the reservoir has 8 spare bytes behind its padding).
inline uint64_t Peek64(const uint8_t* p, int32_t bitPos)
{
    uint64_t v;
    std::memcpy(&v, p + (bitPos >> 3), sizeof v);
    return __builtin_bswap64(v) << (bitPos & 7);
}

// One code of table n (0-31, 32 + count1 table) from the bits of w (most
// significant first) as a leaf entry of YMp3Tables (value, bits used, bits
// used with the sign bits): most codes by one look-up, the longer ones by a
// second, the rare rest bit by bit.
inline uint32_t DecodeCode(uint64_t w, const YMp3Tables& t, int32_t n, const int32_t* tree)
{
    const uint32_t top = static_cast<uint32_t>(w >> 56);
    const uint32_t first = t.lut[n][top];
    if (first & YMp3Tables::kLutLeaf)
        return first;
    const uint32_t second = t.lutSecond[size_t(t.lutNext[n][top]) * 256 + ((w >> 48) & 0xFF)];
    if (second & YMp3Tables::kLutLeaf)
        return second;
    int32_t i = static_cast<int32_t>(second);
    int32_t bits = 16;
    w <<= 16;
    int32_t e;
    while ((e = tree[i]) < 0) {
        i = (w >> 63) ? i - e : i + 1;
        w <<= 1;
        ++bits;
    }
    return YMp3Tables::LeafEntry(n, e, bits);
}

// The lines of a count1 quadruple v (v w x y, most significant first) for
// every next four bits: each value 1 takes the next bit as its sign.
struct QuadLines {
    float lines[4];
    int32_t signBits;
};
struct QuadTable {
    QuadLines of[16][16];
    QuadTable()
    {
        for (int32_t v = 0; v < 16; ++v)
            for (int32_t bits = 0; bits < 16; ++bits) {
                QuadLines& q = of[v][bits];
                q.signBits = 0;
                for (int32_t k = 0; k < 4; ++k) {
                    q.lines[k] = 0.0f;
                    if (v & (8 >> k)) {
                        q.lines[k] = ((bits << q.signBits) & 8) ? -1.0f : 1.0f;
                        ++q.signBits;
                    }
                }
            }
    }
};

const QuadTable& Quads()
{
    static const QuadTable table;
    return table;
}

// The lines of a big-value pair v = x 16 + y without escapes for every next
// two bits: each value other than 0 takes the next bit as its sign.
struct PairLines {
    float x;
    float y;
};
struct PairTable {
    PairLines of[256][4];
    PairTable()
    {
        const YMp3Tables& t = YMp3Tables::Get();
        for (int32_t v = 0; v < 256; ++v)
            for (int32_t bits = 0; bits < 4; ++bits) {
                PairLines& p = of[v][bits];
                const int32_t x = v >> 4;
                const int32_t y = v & 15;
                int32_t signs = 0;
                p.x = 0.0f;
                p.y = 0.0f;
                if (x) {
                    p.x = ((bits << signs) & 2) ? -t.pow43[x] : t.pow43[x];
                    ++signs;
                }
                if (y)
                    p.y = ((bits << signs) & 2) ? -t.pow43[y] : t.pow43[y];
            }
    }
};

const PairTable& Pairs()
{
    static const PairTable table;
    return table;
}

}  // namespace

uint32_t YMp3Decoder::ReservoirBits(int32_t n)
{
    if (n <= 0)
        return 0;
    if (m_resBitPos > kMaxReservoirBit)
        m_resBitPos = kMaxReservoirBit;
    uint32_t v = Peek32(m_reservoir, m_resBitPos) >> (32 - n);
    m_resBitPos += n;
    return v;
}

int32_t YMp3Decoder::HuffmanDecode(const int32_t* tree, const uint32_t* lut)
{
    if (m_resBitPos > kMaxReservoirBit)
        m_resBitPos = kMaxReservoirBit;
    // The longest code has 19 bits; one peek gives at least 25.
    uint32_t w = Peek32(m_reservoir, m_resBitPos);
    int32_t i = 0;
    int32_t used = 0;
    if (lut) {
        const uint32_t first = lut[w >> 24];
        if (first & YMp3Tables::kLutLeaf) {
            m_resBitPos += static_cast<int32_t>((first >> 16) & 0xFF);
            return static_cast<int32_t>(first & 0xFFFF);
        }
        i = static_cast<int32_t>(first);
        used = 8;
        w <<= 8;
    }
    int32_t e;
    while ((e = tree[i]) < 0) {
        i = (w & 0x80000000u) ? i - e : i + 1;
        w <<= 1;
        ++used;
    }
    m_resBitPos += used;
    return e;
}

YMp3Decoder::FrameLayout YMp3Decoder::Layout() const
{
    FrameLayout l;
    l.lsf = m_header.version != 0;
    l.channels = m_header.mode == 3 ? 1 : 2;
    const int32_t index = std::clamp(m_header.bitrateIndex, 0, 14);
    const int32_t bitrate = kMp3Bitrates8k[l.lsf ? 4 : 2][index] * 8000;
    l.wholeBytes = m_streamRate > 0 ? (l.lsf ? 72 : 144) * bitrate / m_streamRate : 0;
    if (l.lsf)
        l.sideBytes = l.channels == 1 ? 9 : 17;
    else
        l.sideBytes = l.channels == 1 ? 17 : 32;
    l.mainBytes = std::max(l.wholeBytes + m_header.padding - 4 - (m_header.protection ? 2 : 0) - l.sideBytes, 0);
    return l;
}

bool YMp3Decoder::FrameBuffered(const FrameLayout& layout) const
{
    return (m_bitPos >> 3) + layout.sideBytes + layout.mainBytes <= m_bitCount;
}

bool YMp3Decoder::LoadMainData(int32_t mainDataBegin, int32_t mainBytes, bool lsf)
{
    const bool ok = mainDataBegin <= m_resFill;
    // Without the bytes the frame refers to, keep what a later frame may
    // still refer to.
    const int32_t keep = ok ? mainDataBegin : std::min(m_resFill, lsf ? 255 : 511);
    std::memmove(m_reservoir, m_reservoir + m_resFill - keep, keep);
    const int32_t n = std::clamp(mainBytes, 0, kReservoirBytes - keep);
    ReadBytes(m_reservoir + keep, n);
    if (mainBytes > n)
        ReadBytes(nullptr, mainBytes - n);
    m_resFill = keep + n;
    std::memset(m_reservoir + m_resFill, 0, kReservoirPad);
    m_resBitPos = 0;
    return ok;
}

void YMp3Decoder::ReadSideInfo(SideInfo& si, const FrameLayout& layout)
{
    const bool lsf = layout.lsf;
    const int32_t nch = layout.channels;
    const bool intensity = m_header.mode == 1 && (m_header.modeExt & 1) != 0;
    const double* gains = GainTable();

    si.mainDataBegin = static_cast<int32_t>(GetBits(lsf ? 8 : 9));
    GetBits(lsf ? nch : (nch == 1 ? 5 : 3));  // private bits
    if (!lsf)
        for (int32_t ch = 0; ch < nch; ++ch)
            si.scfsi[ch] = static_cast<int32_t>(GetBits(4));

    const int32_t granules = lsf ? 1 : 2;
    for (int32_t gr = 0; gr < granules; ++gr) {
        for (int32_t ch = 0; ch < nch; ++ch) {
            GranuleInfo& gi = si.gr[gr][ch];
            gi.part23Length = static_cast<int32_t>(GetBits(12));
            gi.bigValueLines = std::min(static_cast<int32_t>(GetBits(9)) * 2, 576);
            gi.gain = gains[GetBits(8)];
            gi.scalefacCompress = static_cast<int32_t>(GetBits(lsf ? 9 : 4));
            if (GetBits(1)) {  // window switching
                gi.blockType = static_cast<int32_t>(GetBits(2));
                gi.mixed = GetBits(1) != 0 && gi.blockType == 2;
                gi.table[0] = static_cast<int32_t>(GetBits(5));
                gi.table[1] = static_cast<int32_t>(GetBits(5));
                gi.table[2] = 0;
                for (int32_t w = 0; w < 3; ++w)
                    gi.subblockGain4[w] = static_cast<int32_t>(GetBits(3)) * 4;
                gi.region0Count = (gi.blockType == 2 && !gi.mixed) ? 8 : 7;
                gi.region1Count = 20 - gi.region0Count;
            } else {
                for (int32_t t = 0; t < 3; ++t)
                    gi.table[t] = static_cast<int32_t>(GetBits(5));
                gi.region0Count = static_cast<int32_t>(GetBits(4));
                gi.region1Count = static_cast<int32_t>(GetBits(3));
                gi.blockType = 0;
                gi.mixed = false;
            }
            int32_t preflag;
            if (!lsf)
                preflag = static_cast<int32_t>(GetBits(1));
            else
                preflag = (gi.scalefacCompress >= 500 && !(ch == 1 && intensity)) ? 1 : 0;
            gi.scaleShift = static_cast<int32_t>(GetBits(1)) + 1;
            gi.preflagScaled = preflag * gi.scaleShift;
            gi.count1Table = static_cast<int32_t>(GetBits(1));
        }
    }
}

void YMp3Decoder::ReadScaleFactorsMpeg1(const GranuleInfo& gi, int32_t ch, int32_t gr, int32_t scfsi)
{
    const int32_t slen1 = kMp3Slen[gi.scalefacCompress & 15][0];
    const int32_t slen2 = kMp3Slen[gi.scalefacCompress & 15][1];
    int32_t* sl = m_scaleLong[ch];
    int32_t(*ss)[3] = m_scaleShort[ch];
    if (gi.blockType == 2) {
        int32_t first = 0;
        if (gi.mixed) {
            for (int32_t b = 0; b < 8; ++b)
                sl[b] = static_cast<int32_t>(ReservoirBits(slen1));
            first = 3;
        }
        for (int32_t b = first; b < 12; ++b) {
            const int32_t slen = b < 6 ? slen1 : slen2;
            for (int32_t w = 0; w < 3; ++w)
                ss[b][w] = static_cast<int32_t>(ReservoirBits(slen));
        }
        for (int32_t w = 0; w < 3; ++w)
            ss[12][w] = 0;
        return;
    }
    static constexpr int32_t kGroups[5] = {0, 6, 11, 16, 21};
    for (int32_t g = 0; g < 4; ++g) {
        // The second granule keeps the first one's group when told so.
        if (gr == 1 && (scfsi & (8 >> g)))
            continue;
        const int32_t slen = g < 2 ? slen1 : slen2;
        for (int32_t b = kGroups[g]; b < kGroups[g + 1]; ++b)
            sl[b] = static_cast<int32_t>(ReservoirBits(slen));
    }
    sl[21] = 0;
}

void YMp3Decoder::ReadScaleFactorsLsf(const GranuleInfo& gi, int32_t ch, bool intensityRight)
{
    int32_t slen[4] = {0, 0, 0, 0};
    int32_t row;
    const int32_t sfc = gi.scalefacCompress;
    if (intensityRight) {
        int32_t isc = sfc >> 1;
        if (isc < 180) {
            slen[0] = isc / 36;
            slen[1] = (isc % 36) / 6;
            slen[2] = isc % 6;
            row = 3;
        } else if (isc < 244) {
            isc -= 180;
            slen[0] = (isc % 64) >> 4;
            slen[1] = (isc % 16) >> 2;
            slen[2] = isc % 4;
            row = 4;
        } else {
            isc -= 244;
            slen[0] = isc / 3;
            slen[1] = isc % 3;
            row = 5;
        }
    } else if (sfc < 400) {
        slen[0] = (sfc >> 4) / 5;
        slen[1] = (sfc >> 4) % 5;
        slen[2] = (sfc & 15) >> 2;
        slen[3] = sfc & 3;
        row = 0;
    } else if (sfc < 500) {
        const int32_t s = sfc - 400;
        slen[0] = (s >> 2) / 5;
        slen[1] = (s >> 2) % 5;
        slen[2] = s & 3;
        row = 1;
    } else {
        const int32_t s = sfc - 500;
        slen[0] = s / 3;
        slen[1] = s % 3;
        row = 2;
    }
    const int32_t kind = gi.blockType == 2 ? (gi.mixed ? 2 : 1) : 0;
    int32_t values[40];
    int32_t n = 0;
    for (int32_t part = 0; part < 4; ++part)
        for (int32_t k = 0; k < kMp3NrOfSfb[row][kind][part]; ++k)
            values[n++] = static_cast<int32_t>(ReservoirBits(slen[part]));
    while (n < 40)
        values[n++] = 0;

    int32_t* sl = m_scaleLong[ch];
    int32_t(*ss)[3] = m_scaleShort[ch];
    if (kind == 0) {
        for (int32_t b = 0; b < 21; ++b)
            sl[b] = values[b];
        sl[21] = 0;
        return;
    }
    int32_t next = 0;
    int32_t first = 0;
    if (kind == 2) {
        for (int32_t b = 0; b < kMixedLongBandsLsf; ++b)
            sl[b] = values[next++];
        first = 3;
    }
    for (int32_t b = first; b < 12; ++b)
        for (int32_t w = 0; w < 3; ++w)
            ss[b][w] = values[next++];
    for (int32_t w = 0; w < 3; ++w)
        ss[12][w] = 0;
}

int32_t YMp3Decoder::DecodeSpectrum(const GranuleInfo& gi, int32_t ch, int32_t end)
{
    const YMp3Tables& t = YMp3Tables::Get();
    const int32_t rate = RateIndex();
    float* xr = m_spectrum[ch];
    const int32_t big = gi.bigValueLines;
    int32_t region1;
    int32_t region2;
    if (gi.blockType == 2) {
        // Three short bands of three windows: line 36 (72 at 8000 Hz).
        region1 = t.sfbShortLines[rate][3];
        region2 = 576;
    } else {
        region1 = kMp3SfbLong[rate][std::min(gi.region0Count + 1, 22)];
        region2 = kMp3SfbLong[rate][std::min(gi.region0Count + gi.region1Count + 2, 22)];
    }
    const int32_t limits[3] = {std::min(region1, big), std::min(region2, big), big};

    // The requantisation factor of every scale-factor band (and window),
    // applied as the lines are decoded: segment s ends before line
    // segEnd[s]; the last one reaches past every line.
    float segFactor[48];
    int32_t segEnd[48];
    int32_t segments = 0;
    {
        auto factor = [&](int32_t k) { return static_cast<float>(gi.gain * t.scaleMul[std::min(k, 64)]); };
        const int16_t* bands = kMp3SfbLong[rate];
        const int32_t* sl = m_scaleLong[ch];
        int32_t longBands = 22;
        int32_t firstShort = 13;
        if (gi.blockType == 2) {
            longBands = gi.mixed ? (m_streamVersion == 0 ? kMixedLongBandsMpeg1 : kMixedLongBandsLsf) : 0;
            firstShort = gi.mixed ? 3 : 0;
        }
        for (int32_t b = 0; b < longBands; ++b) {
            segFactor[segments] = factor(gi.scaleShift * sl[b] + gi.preflagScaled * kMp3Pretab[b]);
            segEnd[segments++] = bands[b + 1];
        }
        for (int32_t b = firstShort; b < 13; ++b) {
            const int32_t start = t.sfbShortLines[rate][b];
            const int32_t width = t.sfbShortWidth[rate][b];
            for (int32_t w = 0; w < 3; ++w) {
                segFactor[segments] = factor(gi.scaleShift * m_scaleShort[ch][b][w] + gi.subblockGain4[w]);
                segEnd[segments++] = start + (w + 1) * width;
            }
        }
        segFactor[segments] = 0.0f;
        segEnd[segments] = 1 << 30;
    }
    int32_t seg = 0;

    int32_t i = 0;
    // Damaged side information may ask for more big values than the
    // granule's bits hold; they are decoded all the same (the reads stay
    // inside the reservoir), as the count1 region then starts past the end.
    for (int32_t r = 0; r < 3; ++r) {
        const int32_t limit = std::max(limits[r], i);
        const int32_t* tree = t.tree[gi.table[r]];
        const int32_t linbits = t.linbits[gi.table[r]];
        if (tree[0] >= 0) {
            // Tables without codes give zeros and read nothing.
            for (; i < limit; ++i)
                xr[i] = 0.0f;
            continue;
        }
        // A 64-bit cache of the bits from pos on, refilled when fewer than
        // the longest code (19 bits) and two signs are left in it; an escape
        // (up to two times 13 linbits more) reads its own window.
        const PairTable& pairs = Pairs();
        const uint32_t* wide = t.lutWide[gi.table[r]];
        const int32_t table = gi.table[r];
        int32_t pos = std::min(m_resBitPos, kMaxReservoirBit);
        uint64_t w = Peek64(m_reservoir, pos);
        int32_t avail = 64 - (pos & 7);
        while (i < limit) {
            if (avail < 21) {
                pos = std::min(pos, kMaxReservoirBit);
                w = Peek64(m_reservoir, pos);
                avail = 64 - (pos & 7);
            }
            const uint32_t fast = wide[w >> (64 - YMp3Tables::kWideBits)];
            if (fast) {
                // A short code without escape: both lines from one look-up,
                // behind them a sign bit for each value other than 0.
                const int32_t used = static_cast<int32_t>((fast >> 16) & 0xFF);
                const int32_t total = static_cast<int32_t>((fast >> 24) & 0x7F);
                const PairLines& p = pairs.of[fast & 0xFF][(w << used) >> 62];
                w <<= total;
                avail -= total;
                pos += total;
                while (i >= segEnd[seg])
                    ++seg;
                xr[i] = p.x * segFactor[seg];
                xr[i + 1] = p.y * segFactor[i + 1 < segEnd[seg] ? seg : seg + 1];
                i += 2;
                continue;
            }
            const uint32_t code = DecodeCode(w, t, table, tree);
            const int32_t v = static_cast<int32_t>(code & 0xFFFF);
            int32_t used = static_cast<int32_t>((code >> 16) & 0xFF);
            int32_t x = v >> 4;
            int32_t y = v & 15;
            if ((!linbits || (x < 15 && y < 15)) && v < 256) {
                // No escape: both lines from one look-up, behind them a sign
                // bit for each value other than 0.
                const int32_t total = static_cast<int32_t>((code >> 24) & 0x7F);
                const PairLines& p = pairs.of[v][(w << used) >> 62];
                w <<= total;
                avail -= total;
                pos += total;
                while (i >= segEnd[seg])
                    ++seg;
                xr[i] = p.x * segFactor[seg];
                xr[i + 1] = p.y * segFactor[i + 1 < segEnd[seg] ? seg : seg + 1];
                i += 2;
                continue;
            }
            uint64_t e = Peek64(m_reservoir, std::min(pos, kMaxReservoirBit)) << used;
            float fx = 0.0f;
            float fy = 0.0f;
            if (x) {
                if (x == 15 && linbits) {
                    x += static_cast<int32_t>(e >> (64 - linbits));
                    e <<= linbits;
                    used += linbits;
                }
                fx = (e >> 63) ? -t.pow43[x] : t.pow43[x];
                e <<= 1;
                ++used;
            }
            if (y) {
                if (y == 15 && linbits) {
                    y += static_cast<int32_t>(e >> (64 - linbits));
                    e <<= linbits;
                    used += linbits;
                }
                fy = (e >> 63) ? -t.pow43[y] : t.pow43[y];
                ++used;
            }
            pos += used;
            while (i >= segEnd[seg])
                ++seg;
            xr[i] = fx * segFactor[seg];
            xr[i + 1] = fy * segFactor[i + 1 < segEnd[seg] ? seg : seg + 1];
            i += 2;
            avail = 0;
        }
        m_resBitPos = pos;
    }

    // Quadruples: a code of at most 6 bits and four signs, from the cache
    // of the bits from pos on.
    const int32_t* tree = t.count1Tree[gi.count1Table];
    const int32_t count1 = 32 + gi.count1Table;
    const QuadTable& quads = Quads();
    int32_t pos = std::min(m_resBitPos, kMaxReservoirBit);
    uint64_t w = Peek64(m_reservoir, pos);
    int32_t avail = 64 - (pos & 7);
    while (i < 576 && pos < end) {
        if (avail < 10) {
            pos = std::min(pos, kMaxReservoirBit);
            w = Peek64(m_reservoir, pos);
            avail = 64 - (pos & 7);
        }
        const uint32_t code = DecodeCode(w, t, count1, tree);
        const int32_t v = static_cast<int32_t>(code & 15);
        const int32_t used = static_cast<int32_t>((code >> 16) & 0xFF);
        // Behind the code a sign bit for each value 1.
        const int32_t total = static_cast<int32_t>((code >> 24) & 0x7F);
        const QuadLines& q = quads.of[v][(w << used) >> 60];
        w <<= total;
        avail -= total;
        pos += total;
        // A quadruple that ends past the granule's bits is dropped.
        if (pos > end)
            break;
        while (i >= segEnd[seg])
            ++seg;
        if (i + 4 <= segEnd[seg]) {
            YMp3Store4(xr + i, YMp3Load4(q.lines) * segFactor[seg]);
            i += 4;
            continue;
        }
        for (int32_t k = 0; k < 4; ++k, ++i) {
            while (i >= segEnd[seg])
                ++seg;
            xr[i] = q.lines[k] * segFactor[seg];
        }
    }
    m_resBitPos = pos;
    i = std::min(i, 576);
    std::fill(xr + i, xr + 576, 0.0f);
    return i;
}

void YMp3Decoder::JointStereo(const GranuleInfo& right, int32_t* lines)
{
    const YMp3Tables& t = YMp3Tables::Get();
    const int32_t rate = RateIndex();
    const bool ms = (m_header.modeExt & 2) != 0;
    const bool intensity = (m_header.modeExt & 1) != 0;
    const bool lsf = m_streamVersion != 0;
    float* l = m_spectrum[0];
    float* r = m_spectrum[1];
    const int32_t limit = std::max(lines[0], lines[1]);

    if (intensity) {
        std::fill(m_isPos, m_isPos + 576, 7);
        const int16_t* longBands = kMp3SfbLong[rate];
        auto longNonZero = [&](int32_t b) {
            for (int32_t i = longBands[b]; i < longBands[b + 1]; ++i)
                if (r[i] != 0.0f)
                    return true;
            return false;
        };
        // Long bands above the highest non-zero one of the right channel,
        // up to band count - 1; the last band takes its neighbour's position.
        auto longPositions = [&](int32_t count, int32_t lastOwn) {
            int32_t top = count - 1;
            while (top >= 0 && !longNonZero(top))
                --top;
            for (int32_t b = top + 1; b < count; ++b) {
                const int32_t p = m_scaleLong[1][std::min(b, lastOwn)];
                std::fill(m_isPos + longBands[b], m_isPos + longBands[b + 1], p);
            }
        };
        if (right.blockType == 2) {
            const int32_t first = right.mixed ? 3 : 0;
            bool anyShort = false;
            for (int32_t w = 0; w < 3; ++w) {
                int32_t top = 12;
                for (; top >= first; --top) {
                    const int32_t start = t.sfbShortLines[rate][top] + w * t.sfbShortWidth[rate][top];
                    const float* p = r + start;
                    bool nonZero = false;
                    for (int32_t i = 0; i < t.sfbShortWidth[rate][top]; ++i)
                        nonZero = nonZero || p[i] != 0.0f;
                    if (nonZero)
                        break;
                }
                anyShort = anyShort || top >= first;
                for (int32_t b = std::max(top + 1, first); b < 13; ++b) {
                    const int32_t p = m_scaleShort[1][std::min(b, 11)][w];
                    const int32_t start = t.sfbShortLines[rate][b] + w * t.sfbShortWidth[rate][b];
                    std::fill(m_isPos + start, m_isPos + start + t.sfbShortWidth[rate][b], p);
                }
            }
            if (right.mixed && !anyShort) {
                const int32_t count = lsf ? kMixedLongBandsLsf : kMixedLongBandsMpeg1;
                longPositions(count, count - 1);
            }
        } else {
            longPositions(22, 20);
        }
    }

    const float(*ratio)[2] = t.isMpeg1;
    if (lsf)
        ratio = t.isMpeg2[right.scalefacCompress & 1];
    if (!intensity) {
        // Mid/side alone: four lines at a time (the lines past limit are
        // zeros and stay so).
        for (int32_t i = 0; ms && i < limit; i += 4) {
            const YMp3Float4 m = YMp3Load4(l + i);
            const YMp3Float4 s = YMp3Load4(r + i);
            YMp3Store4(l + i, (m + s) * kInvSqrt2);
            YMp3Store4(r + i, (m - s) * kInvSqrt2);
        }
        lines[0] = limit;
        lines[1] = limit;
        return;
    }
    for (int32_t i = 0; i < limit; ++i) {
        const int32_t p = intensity ? m_isPos[i] : 7;
        // MPEG-1 positions beyond 6 are none (tan reaches -1 at 9).
        if (p != 7 && (lsf || p < 7)) {
            const float v = l[i];
            l[i] = v * ratio[p & 31][0];
            r[i] = v * ratio[p & 31][1];
        } else if (ms) {
            const float m = l[i];
            const float s = r[i];
            l[i] = (m + s) * kInvSqrt2;
            r[i] = (m - s) * kInvSqrt2;
        }
    }
    lines[0] = limit;
    lines[1] = limit;
}

namespace {

// Adds the time since the last lap to a stage of times, when timing.
class StageClock {
public:
    explicit StageClock(YMp3StageTimes* times) : m_times(times)
    {
        if (m_times)
            m_last = std::chrono::steady_clock::now();
    }
    void Lap(double YMp3StageTimes::*stage)
    {
        if (!m_times)
            return;
        const auto now = std::chrono::steady_clock::now();
        m_times->*stage += std::chrono::duration<double>(now - m_last).count();
        m_last = now;
    }

private:
    YMp3StageTimes* m_times;
    std::chrono::steady_clock::time_point m_last;
};

using Float4 = YMp3Float4;

// The same by the DCT-IV's matrix: the reference the fast form is checked
// against.
void Imdct36Matrix(const float* in, const float* window, const YMp3Tables& t, float* z)
{
    float c[20] = {};
    for (int32_t k = 0; k < 18; ++k) {
        const float v = in[k];
        if (v == 0.0f)
            continue;
        const float* row = t.dct18[k];
        for (int32_t m = 0; m < 20; ++m)
            c[m] += v * row[m];
    }
    for (int32_t i = 0; i < 9; ++i)
        z[i] = c[i + 9] * window[i];
    for (int32_t i = 9; i < 27; ++i)
        z[i] = -c[26 - i] * window[i];
    for (int32_t i = 27; i < 36; ++i)
        z[i] = -c[i - 27] * window[i];
}

// The same by the DCT-IV's matrix: the reference.
void Imdct12x3Matrix(const float* in, const YMp3Tables& t, float* z)
{
    std::fill(z, z + 36, 0.0f);
    const float* window = t.window[2];
    for (int32_t w = 0; w < 3; ++w) {
        float c[6] = {};
        for (int32_t k = 0; k < 6; ++k) {
            const float v = in[3 * k + w];
            if (v == 0.0f)
                continue;
            for (int32_t m = 0; m < 6; ++m)
                c[m] += v * t.dct6[k][m];
        }
        float* out = z + 6 + 6 * w;
        for (int32_t i = 0; i < 3; ++i)
            out[i] += c[i + 3] * window[i];
        for (int32_t i = 3; i < 9; ++i)
            out[i] += -c[8 - i] * window[i];
        for (int32_t i = 9; i < 12; ++i)
            out[i] += -c[i - 9] * window[i];
    }
}

}  // namespace

void YMp3Decoder::Hybrid(const GranuleInfo& gi, int32_t ch, int32_t lines)
{
    const YMp3Tables& t = YMp3Tables::Get();
    const int32_t rate = RateIndex();
    const int32_t subbands = 32 >> m_synth.GetRateShift();
    float* xr = m_spectrum[ch];

    // Subbands of a mixed block that take the long transform.
    int32_t longSubbands = 0;
    if (gi.blockType == 2 && gi.mixed) {
        const int32_t count = m_streamVersion == 0 ? kMixedLongBandsMpeg1 : kMixedLongBandsLsf;
        longSubbands = kMp3SfbLong[rate][count] / 18;
    }

    if (gi.blockType == 2) {
        // Band-window-frequency order into frequency-window order.
        const int32_t first = gi.mixed ? 3 : 0;
        const int32_t from = t.sfbShortLines[rate][first];
        if (from < lines) {
            // The bands above the one of the last line that may be non-zero
            // are zeros in either order.
            int32_t last = first;
            while (last < 13 && t.sfbShortLines[rate][last] < lines)
                ++last;
            for (int32_t b = first; b < last; ++b) {
                const int32_t base = t.sfbShortLines[rate][b];
                const int32_t width = t.sfbShortWidth[rate][b];
                const float* w0 = xr + base;
                const float* w1 = w0 + width;
                const float* w2 = w1 + width;
                float* to = m_work + base;
                for (int32_t f = 0; f < width; ++f, to += 3) {
                    to[0] = w0[f];
                    to[1] = w1[f];
                    to[2] = w2[f];
                }
            }
            lines = t.sfbShortLines[rate][last];
            std::memcpy(xr + from, m_work + from, sizeof(float) * (lines - from));
            while (lines > from && xr[lines - 1] == 0.0f)
                --lines;
        }
    }

    // Alias reduction between neighbouring subbands of the long transform.
    int32_t butterflies = 0;
    if (gi.blockType != 2)
        butterflies = subbands - 1;
    else if (gi.mixed)
        butterflies = longSubbands - 1;
    butterflies = std::min(butterflies, (lines + 7) / 18);
    // Four butterflies at a time; the same operations as one at a time.
    const Float4 cs[2] = {YMp3Load4(t.aliasCs), YMp3Load4(t.aliasCs + 4)};
    const Float4 ca[2] = {YMp3Load4(t.aliasCa), YMp3Load4(t.aliasCa + 4)};
    for (int32_t sb = 1; sb <= butterflies; ++sb) {
        float* edge = xr + 18 * sb;
        for (int32_t q = 0; q < 2; ++q) {
            // Lines edge - 1 - i and edge + i, i = 4q .. 4q + 3.
            const Float4 a = YMp3Reverse4(YMp3Load4(edge - 4 - 4 * q));
            const Float4 b = YMp3Load4(edge + 4 * q);
            YMp3Store4(edge - 4 - 4 * q, YMp3Reverse4(a * cs[q] - b * ca[q]));
            YMp3Store4(edge + 4 * q, b * cs[q] + a * ca[q]);
        }
    }
    if (butterflies > 0)
        lines = std::max(lines, 18 * butterflies + 8);
    const int32_t active = std::min(subbands, (lines + 17) / 18);

    float(*ov)[32] = m_overlap[ch];
    if (m_referenceTransforms) {
        float z[36];
        for (int32_t sb = 0; sb < subbands; ++sb) {
            const int32_t type = sb < longSubbands ? 0 : gi.blockType;
            if (sb >= active)
                std::fill(z, z + 36, 0.0f);
            else if (type == 2)
                Imdct12x3Matrix(xr + 18 * sb, t, z);
            else
                Imdct36Matrix(xr + 18 * sb, t.window[type], t, z);
            // Overlap-add, and the frequency inversion of the odd subbands.
            for (int32_t i = 0; i < 18; ++i) {
                const float out = z[i] + ov[i][sb];
                ov[i][sb] = z[18 + i];
                m_subband[i][ch][sb] = ((sb & i) & 1) ? -out : out;
            }
        }
        return;
    }

    // Four subbands at a time, one in each lane.
    const Float4 invert = {1.0f, -1.0f, 1.0f, -1.0f};
    for (int32_t g = 0; g < subbands; g += 4) {
        if (g >= active) {
            // Silent subbands: the overlap alone comes out, and is cleared.
            for (int32_t i = 0; i < 18; i += 2) {
                YMp3Store4(m_subband[i][ch] + g, YMp3Load4(ov[i] + g));
                YMp3Store4(m_subband[i + 1][ch] + g, YMp3Load4(ov[i + 1] + g) * invert);
                YMp3Store4(ov[i] + g, Float4{});
                YMp3Store4(ov[i + 1] + g, Float4{});
            }
            continue;
        }
        Float4 z[36];
        {
            Float4 in[18];
            const float* x = xr + 18 * g;
            for (int32_t k = 0; k < 16; k += 4) {
                Float4 r0 = YMp3Load4(x + k), r1 = YMp3Load4(x + 18 + k);
                Float4 r2 = YMp3Load4(x + 36 + k), r3 = YMp3Load4(x + 54 + k);
                YMp3Transpose4(r0, r1, r2, r3);
                in[k] = r0;
                in[k + 1] = r1;
                in[k + 2] = r2;
                in[k + 3] = r3;
            }
            for (int32_t k = 16; k < 18; ++k)
                in[k] = Float4{x[k], x[18 + k], x[36 + k], x[54 + k]};
            if (g < longSubbands) {
                // The group of a mixed block where the long subbands end.
                Float4 s[36];
                Imdct36(in, t.window[0], z);
                Imdct12x3(in, t, s);
                for (int32_t lane = longSubbands - g; lane < 4; ++lane)
                    for (int32_t i = 0; i < 36; ++i)
                        z[i][lane] = s[i][lane];
            } else if (gi.blockType == 2) {
                Imdct12x3(in, t, z);
            } else {
                Imdct36(in, t.window[gi.blockType], z);
            }
        }
// Overlap-add, and the frequency inversion of the odd subbands.
#pragma GCC unroll 18
        for (int32_t i = 0; i < 18; i += 2) {
            const Float4 even = z[i] + YMp3Load4(ov[i] + g);
            const Float4 odd = z[i + 1] + YMp3Load4(ov[i + 1] + g);
            YMp3Store4(ov[i] + g, z[18 + i]);
            YMp3Store4(ov[i + 1] + g, z[19 + i]);
            YMp3Store4(m_subband[i][ch] + g, even);
            YMp3Store4(m_subband[i + 1][ch] + g, odd * invert);
        }
    }
}

bool YMp3Decoder::DecodeFrame(void* pcm)
{
    if (!ReadFrameHeader())
        return false;
    m_synth.SetOutput(pcm);
    const FrameLayout layout = Layout();
    m_wholeBytes = layout.wholeBytes;
    // A frame cut off by the end of the data ends the stream.
    if (!FrameBuffered(layout))
        return false;

    SideInfo si;
    ReadSideInfo(si, layout);
    const int32_t nch = layout.channels;
    const int32_t granules = layout.lsf ? 1 : 2;
    bool muted = !LoadMainData(si.mainDataBegin, layout.mainBytes, layout.lsf);
    int64_t bits = 0;
    for (int32_t gr = 0; gr < granules; ++gr)
        for (int32_t ch = 0; ch < nch; ++ch)
            bits += si.gr[gr][ch].part23Length;
    if (bits > static_cast<int64_t>(m_resFill) * 8)
        muted = true;
    if (muted)
        ++m_mutedFrames;

    const bool intensity = m_header.mode == 1 && (m_header.modeExt & 1) != 0;
    const bool joint = m_header.mode == 1 && m_header.modeExt != 0 && nch == 2;
    // Stage timing for the benchmark: a clock read between stages.
    StageClock clock(m_stageTimes);
    for (int32_t gr = 0; gr < granules; ++gr) {
        int32_t lines[2] = {0, 0};
        GranuleInfo silent;
        for (int32_t ch = 0; ch < nch; ++ch) {
            const GranuleInfo& gi = si.gr[gr][ch];
            if (muted) {
                std::fill(m_spectrum[ch], m_spectrum[ch] + 576, 0.0f);
                continue;
            }
            const int32_t end = m_resBitPos + gi.part23Length;
            if (layout.lsf)
                ReadScaleFactorsLsf(gi, ch, ch == 1 && intensity);
            else
                ReadScaleFactorsMpeg1(gi, ch, gr, si.scfsi[ch]);
            lines[ch] = DecodeSpectrum(gi, ch, end);
            m_resBitPos = end;
            clock.Lap(&YMp3StageTimes::huffman);
        }
        if (joint && !muted)
            JointStereo(si.gr[gr][1], lines);
        clock.Lap(&YMp3StageTimes::requantise);
        for (int32_t ch = 0; ch < nch; ++ch)
            Hybrid(muted ? silent : si.gr[gr][ch], ch, lines[ch]);
        // A one-channel frame of a two-channel stream plays on both.
        if (nch == 1 && m_streamChannels == 2)
            for (int32_t ts = 0; ts < 18; ++ts)
                std::memcpy(m_subband[ts][1], m_subband[ts][0], sizeof m_subband[ts][0]);
        clock.Lap(&YMp3StageTimes::hybrid);
        m_synth.Run(m_subband[0][0], 18);
        clock.Lap(&YMp3StageTimes::synthesis);
    }
    return true;
}
