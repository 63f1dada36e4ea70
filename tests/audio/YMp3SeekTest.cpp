// Seeking: a seek followed by a read gives the bytes of one continuous
// decode at that position, thanks to the reservoir reload and the warm-up
// frames before it.

#include <gtest/gtest.h>

#include "audio/YMp3Decoder.h"
#include "tests/audio/Mp3TestKit.h"

using namespace mp3kit;

namespace {

using Bytes = std::vector<uint8_t>;

struct Stream {
    const char* name;
    Shape shape;
    int rate;
    int channels;
    Encoding enc;
};

// Constant bit rates, so that the nominal frame offsets are exact; the
// reservoir is in use in all of them.
const Stream kStreams[] = {
    {"mpeg1_stereo_128", Shape::Music, 44100, 2, {128, JOINT_STEREO}},
    {"mpeg1_transients_320", Shape::Transients, 48000, 2, {320, STEREO}},
    {"mpeg1_mono_32", Shape::Music, 32000, 1, {32, MONO}},
    {"mpeg2_stereo_64", Shape::Transients, 22050, 2, {64, JOINT_STEREO}},
    {"mpeg2_mono_8", Shape::Music, 16000, 1, {8, MONO}},
    {"mpeg25_mono_16", Shape::Music, 8000, 1, {16, MONO}},
};

Bytes Continuous(const Bytes& mp3, int32_t* bytesPerFrame)
{
    MemAudioSource src(mp3);
    YMp3Decoder dec;
    int32_t rate = 0, stereo = 0;
    EXPECT_TRUE(dec.Init(&src, &rate, &stereo, 0, 0));
    *bytesPerFrame = dec.GetBytesPerFrame();
    Bytes pcm(static_cast<size_t>(dec.GetSize()) + 100000);
    pcm.resize(dec.Read(pcm.data(), static_cast<int32_t>(pcm.size())));
    return pcm;
}

void PrintTo(const Stream& s, std::ostream* os) { *os << s.name; }

class Mp3Seek : public ::testing::TestWithParam<Stream> {};

TEST_P(Mp3Seek, SeekThenReadEqualsTheContinuousDecode)
{
    const Stream& s = GetParam();
    Bytes mp3 = Encode(MakeSignal(s.shape, s.rate, s.channels, 3.0), s.enc);
    int32_t bpf = 0;
    const Bytes pcm = Continuous(mp3, &bpf);
    ASSERT_GT(pcm.size(), 40u * bpf);
    const int32_t total = static_cast<int32_t>(pcm.size());

    MemAudioSource src(mp3);
    YMp3Decoder dec;
    int32_t rate = 0, stereo = 0;
    ASSERT_TRUE(dec.Init(&src, &rate, &stereo, 0, 0));
    ASSERT_EQ(dec.GetSize(), total);
    const int32_t b = dec.GetBackupFrames();
    // Far and near, forwards and backwards, whole frames and inside them,
    // frames before the back-up count, the first and the last frame.
    const int32_t positions[] = {
        20 * bpf,    20 * bpf + 1234, 3 * bpf + 2, (b - 1) * bpf,     bpf, 0, 30 * bpf + bpf - 2, 10 * bpf,
        total - bpf, total - 100,     7 * bpf + 6, 7 * bpf + 6 + 100, 0,
    };
    Bytes got(3 * bpf);
    for (int32_t p : positions) {
        SCOPED_TRACE("position " + std::to_string(p));
        ASSERT_EQ(dec.Seek(p), p);
        ASSERT_EQ(dec.GetPosition(), p);
        int32_t want = std::min<int32_t>(3 * bpf, total - p);
        ASSERT_EQ(dec.Read(got.data(), want), want);
        ASSERT_TRUE(std::equal(got.begin(), got.begin() + want, pcm.begin() + p));
        ASSERT_EQ(dec.GetPosition(), p + want);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, Mp3Seek, ::testing::ValuesIn(kStreams),
                         [](const ::testing::TestParamInfo<Stream>& i) { return std::string(i.param.name); });

// A seek inside the frame in the frame buffer only moves the delivered
// count; one inside a frame that went straight to the caller decodes again.
TEST(Mp3Seek, WithinTheBufferedFrame)
{
    Bytes mp3 = Encode(MakeSignal(Shape::Music, 44100, 2, 1.0), {128, JOINT_STEREO});
    int32_t bpf = 0;
    const Bytes pcm = Continuous(mp3, &bpf);
    MemAudioSource src(mp3);
    YMp3Decoder dec;
    int32_t rate = 0, stereo = 0;
    ASSERT_TRUE(dec.Init(&src, &rate, &stereo, 0, 0));
    Bytes got(3 * bpf);
    // Two whole frames straight to the caller, then 100 bytes through the buffer.
    ASSERT_EQ(dec.Read(got.data(), 2 * bpf + 100), 2 * bpf + 100);
    const int32_t sourceAt = src.Tell();
    const int reads = src.Reads();
    EXPECT_EQ(dec.Seek(2 * bpf + 50), 2 * bpf + 50);
    EXPECT_EQ(src.Tell(), sourceAt);
    EXPECT_EQ(src.Reads(), reads);
    ASSERT_EQ(dec.Read(got.data(), 10), 10);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 10, pcm.begin() + 2 * bpf + 50));
    // Frame 1 went straight to the caller: not in the frame buffer.
    EXPECT_EQ(dec.Seek(bpf + 8), bpf + 8);
    ASSERT_EQ(dec.Read(got.data(), 10), 10);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 10, pcm.begin() + bpf + 8));
}

// Seeks are clamped to the length; past it nothing more is read.
TEST(Mp3Seek, ClampedToTheLength)
{
    Bytes mp3 = Encode(MakeSignal(Shape::Music, 44100, 2, 1.0), {128, JOINT_STEREO});
    MemAudioSource src(mp3);
    YMp3Decoder dec;
    int32_t rate = 0, stereo = 0;
    ASSERT_TRUE(dec.Init(&src, &rate, &stereo, 0, 0));
    EXPECT_EQ(dec.Seek(-5), 0);
    EXPECT_EQ(dec.Seek(dec.GetSize() + 100000), dec.GetSize());
    char buf[64];
    EXPECT_EQ(dec.Read(buf, sizeof buf), 0);
}

// A variable bit rate stream has its true length (every frame counted, not
// the estimate from the average frame length) and seeks to the exact frame:
// each seek lands where the continuous decode has the same bytes.
TEST(Mp3Seek, VariableBitRateLengthAndLanding)
{
    for (const Encoding& e : {Encoding{320, JOINT_STEREO, true, 2}, Encoding{160, JOINT_STEREO, true, 6}}) {
        Bytes mp3 = Encode(MakeSignal(Shape::Transients, 44100, 2, 6.0), e);
        int32_t bpf = 0;
        const Bytes pcm = Continuous(mp3, &bpf);
        const int32_t frames = static_cast<int32_t>(FrameOffsets(mp3).size());
        ASSERT_GT(frames, 200);
        EXPECT_EQ(static_cast<int32_t>(pcm.size()), frames * bpf);
        MemAudioSource src(mp3);
        YMp3Decoder dec;
        int32_t rate = 0, stereo = 0;
        ASSERT_TRUE(dec.Init(&src, &rate, &stereo, 0, 0));
        EXPECT_EQ(dec.GetSize(), frames * bpf);
        EXPECT_EQ(dec.GetTotalFrames(), frames);
        Bytes got(bpf);
        for (int32_t f : {150, 40, 5, frames - 1, 60, 1, 0, 200}) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const int32_t p = f * bpf + 10;
            ASSERT_EQ(dec.Seek(p), p);
            const int32_t want = std::min(bpf, static_cast<int32_t>(pcm.size()) - p);
            ASSERT_EQ(dec.Read(got.data(), want), want);
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + want, pcm.begin() + p));
        }
    }
}

}  // namespace
