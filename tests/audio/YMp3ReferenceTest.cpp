// Our decoder against libmpg123 on streams encoded by libmp3lame: the same
// number of samples, sample-aligned, within the ISO/IEC 11172-4 "limited
// accuracy" bound and within a tighter bound of our own.
//
// The limited-accuracy bound is an RMS difference of 2^-11 / sqrt(12) of
// full scale for the compliance sweep at -20 dB. Our synthesis window comes
// from a cosine series, not from the standard's table, so the difference
// grows with the level (about 1e-3 of the signal at low frequencies); for
// louder signals the bound is scaled by the signal's RMS over the sweep's.

#include <cstdio>

#include <gtest/gtest.h>

#include "tests/audio/Mp3TestKit.h"

using namespace mp3kit;

namespace {

// 2^-11 / sqrt(12) of full scale, in 16-bit units.
const double kIsoLimited = 32768.0 / 2048.0 / std::sqrt(12.0);
// RMS of the compliance sweep: a sine at 0.1 of full scale.
const double kIsoSweepRms = 0.1 / std::sqrt(2.0) * 32768.0;

enum class Change { None, Intensity, IntensityAll, Mixed };

struct Case {
    const char* name;
    Shape shape;
    int rate;
    int channels;
    Encoding enc;
    double ownBound;  ///< RMS difference in 16-bit units, from the first good build
    Change change = Change::None;
    int downsampling = 0;
};

const Case kCases[] = {
    // The compliance sweep in every version and rate family and mode.
    {"iso_44k_stereo", Shape::IsoSweep, 44100, 2, {192, STEREO}, 2.3},
    {"iso_48k_joint", Shape::IsoSweep, 48000, 2, {160, JOINT_STEREO}, 2.3},
    {"iso_32k_mono", Shape::IsoSweep, 32000, 1, {96, MONO}, 2.3},
    {"iso_22k_joint", Shape::IsoSweep, 22050, 2, {96, JOINT_STEREO}, 2.3},
    {"iso_24k_dual", Shape::IsoSweep, 24000, 2, {128, DUAL_CHANNEL}, 2.3},
    {"iso_16k_mono", Shape::IsoSweep, 16000, 1, {64, MONO}, 2.3},
    {"iso_11k_stereo", Shape::IsoSweep, 11025, 2, {64, STEREO}, 2.3},
    {"iso_12k_joint", Shape::IsoSweep, 12000, 2, {48, JOINT_STEREO}, 2.3},
    {"iso_8k_mono", Shape::IsoSweep, 8000, 1, {32, MONO}, 2.3},
    // Other signals, bit rates and modes.
    {"sweep_44k_128_joint", Shape::Sweep, 44100, 2, {128, JOINT_STEREO}, 11.0},
    {"noise_44k_320_stereo", Shape::Noise, 44100, 2, {320, STEREO}, 7.0},
    {"transients_44k_192_joint", Shape::Transients, 44100, 2, {192, JOINT_STEREO}, 2.5},
    {"silence_44k_128", Shape::Silence, 44100, 2, {128, JOINT_STEREO}, 0.01},
    {"fullscale_44k_256_stereo", Shape::FullScale, 44100, 2, {256, STEREO}, 18.0},
    {"different_lr_48k_160_dual", Shape::DifferentLR, 48000, 2, {160, DUAL_CHANNEL}, 9.5},
    {"music_32k_64_mono", Shape::Music, 32000, 1, {64, MONO}, 7.0},
    {"music_44k_128_crc", Shape::Music, 44100, 2, {128, JOINT_STEREO, false, 4, true}, 8.0},
    {"mid_side_44k_96_forced", Shape::DifferentLR, 44100, 2, {96, JOINT_STEREO, false, 4, false, true}, 9.5},
    {"mpeg2_music_22k_64_joint", Shape::Music, 22050, 2, {64, JOINT_STEREO}, 8.5},
    {"mpeg2_transients_24k_32_mono", Shape::Transients, 24000, 1, {32, MONO}, 1.7},
    {"mpeg2_transients_16k_48_stereo", Shape::Transients, 16000, 2, {48, STEREO}, 2.5},
    {"mpeg25_music_11k_32_joint", Shape::Music, 11025, 2, {32, JOINT_STEREO}, 9.5},
    {"mpeg25_sweep_12k_24_mono", Shape::Sweep, 12000, 1, {24, MONO}, 11.0},
    {"mpeg25_transients_8k_16_mono", Shape::Transients, 8000, 1, {16, MONO}, 1.8},
    {"vbr_music_44k", Shape::Music, 44100, 2, {320, JOINT_STEREO, true, 2}, 8.5},
    {"vbr_transients_22k", Shape::Transients, 22050, 2, {160, JOINT_STEREO, true, 5}, 2.5},
    // Intensity stereo: the mode extension of every joint-stereo frame gets
    // its intensity bit (MPEG-1 reads the same scale factors either way).
    {"intensity_44k_128", Shape::NoiseLeftToneRight, 44100, 2, {128, JOINT_STEREO}, 9.5, Change::Intensity},
    {"intensity_32k_96_mid_side",
     Shape::SharedNoiseSideTone,
     32000,
     2,
     {96, JOINT_STEREO, false, 4, false, true},
     9.5,
     Change::Intensity},
    // MPEG-2 and MPEG 2.5 intensity stereo (its own scale-factor
    // partitions and ratios), on long blocks and on short blocks.
    {"intensity_mpeg2_22k_64", Shape::NoiseLeftToneRight, 22050, 2, {64, JOINT_STEREO}, 9.5, Change::Intensity},
    {"intensity_mpeg25_11k_32", Shape::NoiseLeftToneRight, 11025, 2, {32, JOINT_STEREO}, 7.0, Change::Intensity},
    {"intensity_short_mpeg2_24k_48",
     Shape::BurstsLeftToneRight,
     24000,
     2,
     {48, JOINT_STEREO},
     4.5,
     Change::IntensityAll},
    {"intensity_short_mpeg25_12k_32",
     Shape::BurstsLeftToneRight,
     12000,
     2,
     {32, JOINT_STEREO},
     7.0,
     Change::IntensityAll},
    // Mixed blocks: short blocks whose first scale-factor partition is
    // empty read the same bits as mixed blocks.
    {"mixed_44k_64", Shape::Transients, 44100, 2, {64, JOINT_STEREO}, 2.5, Change::Mixed},
    {"mixed_mpeg2_22k_32", Shape::Transients, 22050, 2, {32, JOINT_STEREO}, 2.5, Change::Mixed},
    {"mixed_mpeg2_16k_32", Shape::Transients, 16000, 2, {32, JOINT_STEREO}, 2.5, Change::Mixed},
    // Half and quarter output rate.
    {"half_rate_44k_128", Shape::Music, 44100, 2, {128, JOINT_STEREO}, 8.5, Change::None, 1},
    {"quarter_rate_44k_128", Shape::Music, 44100, 2, {128, JOINT_STEREO}, 8.5, Change::None, 2},
};

// Sets the intensity bit of every joint-stereo frame of long blocks (the
// reference treats MPEG-1 short-block intensity bands differently where
// the right channel's top band is not empty), or with shortToo of every
// joint-stereo frame; answers the frames changed (and in shortFrames those
// of them with short blocks).
int AddIntensity(std::vector<uint8_t>& mp3, bool shortToo, int* shortFrames)
{
    int changed = 0;
    *shortFrames = 0;
    for (size_t off : FrameOffsets(mp3)) {
        if ((mp3[off + 3] >> 6) != 1)
            continue;
        const bool lsf = ((mp3[off + 1] >> 3) & 1) == 0;
        bool shortBlocks = false;
        for (int gr = 0; gr < (lsf ? 1 : 2); ++gr)
            for (int ch = 0; ch < 2; ++ch) {
                size_t ws = GranuleBits(mp3, off, gr, ch) + 12 + 9 + 8 + (lsf ? 9 : 4);
                shortBlocks = shortBlocks || (GetBitsAt(mp3, ws, 1) && GetBitsAt(mp3, ws + 1, 2) == 2);
            }
        if (shortToo || !shortBlocks) {
            *shortFrames += shortBlocks ? 1 : 0;
            mp3[off + 3] |= 0x10;
            ++changed;
        }
    }
    return changed;
}

// Marks as mixed every short block whose first slen is 0; answers the
// granules changed.
int MakeMixed(std::vector<uint8_t>& mp3)
{
    int changed = 0;
    for (size_t off : FrameOffsets(mp3)) {
        const bool lsf = ((mp3[off + 1] >> 3) & 1) == 0;
        const int nch = (mp3[off + 3] >> 6) == 3 ? 1 : 2;
        for (int gr = 0; gr < (lsf ? 1 : 2); ++gr)
            for (int ch = 0; ch < nch; ++ch) {
                size_t g = GranuleBits(mp3, off, gr, ch);
                size_t sfcBit = g + 12 + 9 + 8;
                uint32_t sfc = GetBitsAt(mp3, sfcBit, lsf ? 9 : 4);
                size_t ws = sfcBit + (lsf ? 9 : 4);
                if (!GetBitsAt(mp3, ws, 1) || GetBitsAt(mp3, ws + 1, 2) != 2)
                    continue;
                bool firstEmpty = lsf ? (sfc < 80 || (sfc >= 400 && sfc < 420) || (sfc >= 500 && sfc < 503)) : sfc < 4;
                if (!firstEmpty)
                    continue;
                SetBitsAt(mp3, ws + 3, 1, 1);
                ++changed;
            }
    }
    return changed;
}

double Rms(const std::vector<float>& v)
{
    double s = 0.0;
    for (float x : v)
        s += static_cast<double>(x) * x;
    return v.empty() ? 0.0 : std::sqrt(s / v.size()) * 32768.0;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Mp3Reference : public ::testing::TestWithParam<Case> {};

TEST_P(Mp3Reference, MatchesTheReferenceDecoder)
{
    const Case& c = GetParam();
    Signal s = MakeSignal(c.shape, c.rate, c.channels, 2.0);
    std::vector<uint8_t> mp3 = Encode(s, c.enc);
    ASSERT_FALSE(mp3.empty());
    if (c.change != Change::None) {
        Decoded plain = DecodeOurs(mp3);
        int shortFrames = 0;
        int changed = c.change == Change::Mixed ? MakeMixed(mp3)
                                                : AddIntensity(mp3, c.change == Change::IntensityAll, &shortFrames);
        ASSERT_GT(changed, 5);
        if (c.change == Change::IntensityAll) {
            EXPECT_GT(shortFrames, 5) << "no short blocks with intensity stereo";
        }
        // The change matters: the stream decodes differently now.
        EXPECT_GT(Compare(DecodeOurs(mp3).samples, plain.samples).rms, 20.0);
    }
    Decoded ref = DecodeReference(mp3, c.downsampling);
    Decoded ours = DecodeOurs(mp3, c.downsampling);
    ASSERT_GT(ref.samples.size(), 0u);
    EXPECT_EQ(ours.rate, ref.rate);
    EXPECT_EQ(ours.channels, ref.channels);
    EXPECT_EQ(ours.samples.size(), ref.samples.size());
    const Difference d = Compare(ours.samples, ref.samples);
    const double level = Rms(ref.samples);
    const double hard = kIsoLimited * std::max(1.0, level / kIsoSweepRms);
    std::printf("%-32s rms %.3f max %.1f (level %.0f, limits %.2f / %.2f)\n", c.name, d.rms, d.maxAbs, level, hard,
                c.ownBound);
    EXPECT_LT(d.rms, hard) << "beyond the limited-accuracy bound";
    EXPECT_LT(d.rms, c.ownBound);
}

INSTANTIATE_TEST_SUITE_P(Streams, Mp3Reference, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Mixing down averages the channels before the synthesis, which is linear:
// the result is the average of the reference's two channels.
TEST(Mp3Reference, MixDownIsTheAverageOfBothChannels)
{
    std::vector<uint8_t> mp3 = Encode(MakeSignal(Shape::DifferentLR, 44100, 2, 1.0), {128, STEREO});
    Decoded ref = DecodeReference(mp3);
    Decoded mono = DecodeOurs(mp3, 0, 1);
    ASSERT_EQ(mono.channels, 1);
    ASSERT_EQ(mono.samples.size() * 2, ref.samples.size());
    std::vector<float> average(mono.samples.size());
    for (size_t i = 0; i < average.size(); ++i)
        average[i] = 0.5f * (ref.samples[2 * i] + ref.samples[2 * i + 1]);
    EXPECT_LT(Compare(mono.samples, average).rms, 6.0);

    // -2: both output channels carry that average.
    Decoded both = DecodeOurs(mp3, 0, -2);
    ASSERT_EQ(both.channels, 2);
    ASSERT_EQ(both.samples.size(), ref.samples.size());
    for (size_t i = 0; i < mono.samples.size(); ++i) {
        ASSERT_EQ(both.samples[2 * i], mono.samples[i]) << i;
        ASSERT_EQ(both.samples[2 * i + 1], mono.samples[i]) << i;
    }
}

// A mono stream asked for two channels plays the same samples on both.
TEST(Mp3Reference, MonoStreamDuplicatedOnBothChannels)
{
    std::vector<uint8_t> mp3 = Encode(MakeSignal(Shape::Music, 22050, 1, 1.0), {64, MONO});
    Decoded mono = DecodeOurs(mp3);
    for (int option : {2, -2}) {
        Decoded two = DecodeOurs(mp3, 0, option);
        ASSERT_EQ(two.channels, 2);
        ASSERT_EQ(two.samples.size(), 2 * mono.samples.size());
        for (size_t i = 0; i < mono.samples.size(); ++i) {
            ASSERT_EQ(two.samples[2 * i], mono.samples[i]) << option << " " << i;
            ASSERT_EQ(two.samples[2 * i + 1], mono.samples[i]) << option << " " << i;
        }
    }
}

}  // namespace

namespace {

uint64_t Fnv1a(const void* data, size_t size, uint64_t h = 14695981039346656037ull)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

struct Pinned {
    const char* name;
    Shape shape;
    int rate;
    int channels;
    Encoding enc;
    uint64_t coded;    ///< hash of the encoder's stream (another encoder version: skipped)
    uint64_t decoded;  ///< hash of our 16-bit output
};

// Our decode of a stream, as 16-bit samples, with a kernel and with the
// fast or the reference transforms.
std::vector<int16_t> DecodeWith(const std::vector<uint8_t>& mp3, YMp3Kernel kernel, bool reference)
{
    MemAudioSource src(mp3);
    YMp3Decoder dec;
    int32_t rate = 0, stereo = 0;
    if (!dec.Init(&src, &rate, &stereo, 0, 0))
        return {};
    dec.SetSynthKernel(kernel);
    dec.SetReferenceTransforms(reference);
    std::vector<int16_t> pcm(static_cast<size_t>(dec.GetSize()) / 2);
    pcm.resize(static_cast<size_t>(std::max(dec.Read(pcm.data(), dec.GetSize()), 0)) / 2);
    return pcm;
}

// The largest difference of two decodes, in 16-bit units.
int WorstDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

}  // namespace

// The output of two fixtures is pinned: the reference transforms and the
// plain window sums give the samples they gave before the fast paths came;
// the fast transforms move no sample by more than 1 LSB; every window-sum
// kernel this processor runs gives the plain path's samples.
TEST(Mp3Reference, OutputIsPinnedAndEqualOnEveryKernel)
{
    const Pinned pinned[] = {
        {"iso_44k_stereo", Shape::IsoSweep, 44100, 2, {192, STEREO}, 0xfc15f428bd522607ull, 0xfb1d6d32858b1b1dull},
        {"mpeg2_transients_24k_32_mono",
         Shape::Transients,
         24000,
         1,
         {32, MONO},
         0x5090e1a76db4f79cull,
         0x295e9e72eba5ebc7ull},
    };
    for (const Pinned& c : pinned) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> mp3 = Encode(MakeSignal(c.shape, c.rate, c.channels, 2.0), c.enc);
        const std::vector<int16_t> reference = DecodeWith(mp3, YMp3Kernel::Plain, true);
        ASSERT_GT(reference.size(), 0u);
        // Another encoder version makes another stream: nothing to pin then.
        if (Fnv1a(mp3.data(), mp3.size()) == c.coded) {
            EXPECT_EQ(Fnv1a(reference.data(), reference.size() * 2), c.decoded);
        }
        const std::vector<int16_t> plain = DecodeWith(mp3, YMp3Kernel::Plain, false);
        ASSERT_EQ(plain.size(), reference.size());
        EXPECT_LE(WorstDifference(plain, reference), 1);
        for (YMp3Kernel k : {YMp3Kernel::Sse2, YMp3Kernel::Avx2}) {
            if (!YMp3KernelAvailable(k))
                continue;
            const std::vector<int16_t> fast = DecodeWith(mp3, k, false);
            ASSERT_EQ(fast.size(), plain.size());
            EXPECT_EQ(WorstDifference(fast, plain), 0) << "kernel " << static_cast<int>(k);
        }
    }
}
