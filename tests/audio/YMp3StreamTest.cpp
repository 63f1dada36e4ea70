#include "audio/YMp3Stream.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "audio/YMp3Decoder.h"
#include "tests/audio/Mp3TestKit.h"
#include "tests/audio/MusicTestKit.h"
#include "tests/support/MemAudioSource.h"

namespace {

// A stereo 22050 Hz stream (MPEG-2, 576 samples per frame).
const std::vector<uint8_t>& Stereo22050()
{
    static const std::vector<uint8_t> bytes = [] {
        mp3kit::Signal s = mp3kit::MakeSignal(mp3kit::Shape::DifferentLR, 22050, 2, 0.5);
        mp3kit::Encoding e;
        e.bitrate = 64;
        e.mode = STEREO;
        return mp3kit::Encode(s, e);
    }();
    return bytes;
}

}  // namespace

// Output format and decoded length for the stream kinds and conversions the
// stream passes to its decoder; the length is whole frames of the coded
// stream, and reading everything delivers exactly that length.
TEST(YMp3Stream, FormatAndLength)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t samplesPerFrame;
        int32_t downsampling;
        int32_t outputChannels;
        int32_t rate;
        int32_t stereo;
        int32_t channels;  ///< of the output
        int32_t bitrate;
    };
    const Case cases[] = {
        {"mono 44100", musickit::Frames(20), 1152, 0, 0, 44100, 0, 1, 96000},
        {"mono 44100 as two channels", musickit::Frames(20), 1152, 0, 2, 44100, 1, 2, 96000},
        {"mono 44100 at half rate", musickit::Frames(20), 1152, 1, 0, 22050, 0, 1, 96000},
        {"stereo 22050", Stereo22050(), 576, 0, 0, 22050, 1, 2, 64000},
        {"stereo 22050 as mono", Stereo22050(), 576, 0, 1, 22050, 0, 1, 64000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t frames = int32_t(mp3kit::FrameOffsets(c.bytes).size());
        ASSERT_GT(frames, 0);
        MemAudioSource src(c.bytes);
        YMp3Stream s;
        int32_t rate = -1, stereo = -1;
        ASSERT_EQ(s.Open(&src, &rate, &stereo, c.downsampling, c.outputChannels), 1);
        EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(stereo, c.stereo);
        EXPECT_EQ(s.GetRate(), c.rate);
        EXPECT_EQ(s.GetAverageBitrate(), c.bitrate);
        EXPECT_EQ(s.GetFlags(), YAudioSource::kReadable | YAudioSource::kSeekable);
        const int32_t length = frames * (c.samplesPerFrame >> c.downsampling) * c.channels * 2;
        EXPECT_EQ(s.GetSize(), length);
        std::vector<uint8_t> pcm(size_t(length) + 5000);
        EXPECT_EQ(s.Read(pcm.data(), int32_t(pcm.size())), length);
        EXPECT_EQ(s.GetPosition(), length);
        EXPECT_EQ(s.Read(pcm.data(), 100), 0);
    }
}

// Reads and seeks pass through and keep the position; a seek lands where a
// continuous read would be.
TEST(YMp3Stream, ReadAndSeekKeepThePosition)
{
    const std::vector<uint8_t> bytes = musickit::Frames(20);
    const std::vector<int16_t> whole = musickit::Decode(bytes);
    ASSERT_EQ(whole.size(), size_t(20 * 1152));
    MemAudioSource src(bytes);
    YMp3Stream s;
    ASSERT_EQ(s.Open(&src, nullptr, nullptr, 0, 0), 1);

    std::vector<int16_t> part(500);
    EXPECT_EQ(s.Read(part.data(), 1000), 1000);
    EXPECT_EQ(s.Tell(), 1000);
    EXPECT_EQ(s.GetBytePosition(), 1000);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin()));

    struct {
        int32_t to;
        int32_t lands;
    } seeks[] = {{-50, 0}, {20000, 20000}, {46080, 46080}, {999999, 46080}};
    for (const auto& k : seeks) {
        SCOPED_TRACE(k.to);
        EXPECT_EQ(s.Seek(k.to), k.lands);
        EXPECT_EQ(s.GetPosition(), k.lands);
    }
    // From a seek into the stream's middle, the PCM is the continuous decode's.
    ASSERT_EQ(s.Seek(20000), 20000);
    EXPECT_EQ(s.Read(part.data(), 1000), 1000);
    EXPECT_EQ(s.GetPosition(), 21000);
    for (size_t i = 0; i < part.size(); ++i)
        ASSERT_NEAR(part[i], whole[10000 + i], 1) << i;
}

// Play time counts 4 bytes per sample frame, whatever the channel count.
TEST(YMp3Stream, MinutesAndSecondsCountFourBytesPerFrame)
{
    const std::vector<uint8_t> bytes = musickit::Frames(78);  // 179712 bytes of mono 44100
    MemAudioSource src(bytes);
    YMp3Stream s;
    EXPECT_EQ(s.GetMinutes(), 0);  // nothing open: no rate, no division
    EXPECT_EQ(s.GetSeconds(), 0);
    ASSERT_EQ(s.Open(&src, nullptr, nullptr, 0, 0), 1);
    struct {
        int32_t position;
        int32_t seconds;
    } cases[] = {{88200, 0}, {176399, 0}, {176400, 1}, {179000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        ASSERT_EQ(s.Seek(c.position), c.position);
        EXPECT_EQ(s.GetSeconds(), c.seconds);
        EXPECT_EQ(s.GetSeconds(7), c.seconds);
        EXPECT_EQ(s.GetMinutes(), 0);
        EXPECT_EQ(s.GetMinutes(7), 0);
    }
}

// Sources that are no layer III stream are refused; the decoder object
// stays for the next open, which then works.
TEST(YMp3Stream, RefusesWhatItCannotDecode)
{
    // A valid MPEG-1 layer II header (128 kbit/s, 44100 Hz), then zeros.
    std::vector<uint8_t> layer2(2000, 0);
    layer2[0] = 0xFF;
    layer2[1] = 0xFD;
    layer2[2] = 0x90;
    layer2[3] = 0xC0;
    // Free format (bitrate index 0) of layer III.
    std::vector<uint8_t> freeFormat = layer2;
    freeFormat[1] = 0xFB;
    freeFormat[2] = 0x00;
    const std::vector<uint8_t> cases[] = {std::vector<uint8_t>(2000, 0x55), layer2, freeFormat, {0xFF, 0xFB}};

    YMp3Stream s;
    MemAudioSource good(musickit::Frames(10));
    ASSERT_EQ(s.Open(&good, nullptr, nullptr, 0, 0), 1);
    for (const std::vector<uint8_t>& bytes : cases) {
        MemAudioSource src(bytes);
        int32_t rate = -1;
        EXPECT_EQ(s.Open(&src, &rate, nullptr, 0, 0), 0);
        EXPECT_EQ(rate, -1);
        EXPECT_EQ(s.GetSize(), 0);
        EXPECT_EQ(s.GetFlags(), 0);
        uint8_t b[16];
        EXPECT_EQ(s.Read(b, 16), 0);
    }
    EXPECT_EQ(s.Open(nullptr, nullptr, nullptr, 0, 0), 0);
    MemAudioSource again(musickit::Frames(10));
    EXPECT_EQ(s.Open(&again, nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(s.GetSize(), 10 * musickit::kFramePcm);
}

// A source that cannot seek still decodes (the header bytes are not lost);
// its length is unknown and seeking leaves the position alone.
TEST(YMp3Stream, SourceThatCannotSeek)
{
    const std::vector<uint8_t> bytes = musickit::Frames(12);
    const std::vector<int16_t> whole = musickit::Decode(bytes);
    MemAudioSource src(bytes, false, 300);
    YMp3Stream s;
    int32_t rate = 0;
    ASSERT_EQ(s.Open(&src, &rate, nullptr, 0, 0), 1);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(s.GetAverageBitrate(), 96000);
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetFlags(), YAudioSource::kReadable);
    std::vector<int16_t> pcm(whole.size());
    EXPECT_EQ(s.Read(pcm.data(), int32_t(pcm.size() * 2)), int32_t(pcm.size() * 2));
    EXPECT_EQ(pcm, whole);
    EXPECT_EQ(s.Seek(0), int32_t(pcm.size() * 2));
}

// Closing keeps the decoder object but forgets the stream.
TEST(YMp3Stream, CloseForgetsTheStream)
{
    MemAudioSource src(musickit::Frames(10));
    YMp3Stream s;
    ASSERT_EQ(s.Open(&src, nullptr, nullptr, 0, 0), 1);
    int16_t b[8];
    ASSERT_EQ(s.Read(b, 16), 16);
    s.Close();
    EXPECT_NE(s.Decoder(), nullptr);
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.GetRate(), 0);
    EXPECT_EQ(s.Read(b, 16), 0);
}
