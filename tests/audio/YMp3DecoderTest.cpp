// Frame headers, the bit reader, configuration and reading of YMp3Decoder,
// mostly on frames written by hand: a header and zero side information
// decode to silence.

#include "audio/YMp3Decoder.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/audio/Mp3TestKit.h"
#include "tests/support/MemAudioSource.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A frame with the given header bytes (after 0xFF), zeros behind it, of
// length bytes in all.
Bytes Frame(uint8_t b1, uint8_t b2, uint8_t b3, size_t length)
{
    Bytes f(length, 0);
    f[0] = 0xFF;
    f[1] = b1;
    f[2] = b2;
    f[3] = b3;
    return f;
}

// MPEG-1 layer III, 128 kbit/s, 44100 Hz: 417 bytes (418 with padding).
Bytes Frame128(uint8_t mode = 0x00) { return Frame(0xFB, 0x90, mode, 417); }

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes Repeat(const Bytes& frame, int n)
{
    Bytes all;
    for (int i = 0; i < n; ++i)
        all.insert(all.end(), frame.begin(), frame.end());
    return all;
}

// Decodes everything in reads of chunk bytes.
Bytes DecodeAll(YMp3Decoder& dec, int32_t chunk = 1 << 16)
{
    Bytes pcm;
    Bytes buf(chunk);
    for (;;) {
        int32_t n = dec.Read(buf.data(), chunk);
        pcm.insert(pcm.end(), buf.begin(), buf.begin() + n);
        if (n < chunk)
            return pcm;
    }
}

struct HeaderCase {
    uint8_t b[4];
    bool ok;
    int32_t layer = 0, version = 0, rate = 0, mode = 0, bitrate = 0;
};

TEST(YMp3Decoder, ParseStreamHeaderReadsAndRefusesFirstHeaders)
{
    const HeaderCase cases[] = {
        {{0xFF, 0xFB, 0x90, 0x00}, true, 3, 0, 44100, 1, 128000},
        {{0xFF, 0xFB, 0x94, 0x40}, true, 3, 0, 48000, 1, 128000},  // joint stereo
        {{0xFF, 0xFB, 0x98, 0x80}, true, 3, 0, 32000, 2, 128000},  // dual channel
        {{0xFF, 0xFA, 0x92, 0xC0}, true, 3, 0, 44100, 0, 128000},  // CRC, padding, mono
        {{0xFF, 0xF3, 0x90, 0x00}, true, 3, 1, 22050, 1, 80000},   // MPEG-2
        {{0xFF, 0xE3, 0x88, 0xC0}, true, 3, 2, 8000, 0, 64000},    // MPEG 2.5
        {{0xFF, 0xFD, 0x90, 0x00}, true, 2, 0, 44100, 1, 160000},  // layer II
        {{0xFF, 0xFF, 0x90, 0x00}, true, 1, 0, 44100, 1, 288000},  // layer I
        {{0xFF, 0xE5, 0x90, 0x00}, false},                         // MPEG 2.5 layer II
        {{0xFF, 0xEB, 0x90, 0x00}, false},                         // reserved version
        {{0xFF, 0xF9, 0x90, 0x00}, false},                         // reserved layer
        {{0xFF, 0xFB, 0x00, 0x00}, false},                         // free format
        {{0xFF, 0xFB, 0xF0, 0x00}, false},                         // bitrate index 15
        {{0xFF, 0xFB, 0x9C, 0x00}, false},                         // reserved rate
        {{'I', 'D', '3', 0x04}, false},                            // a tag first
        {{0xFE, 0xFB, 0x90, 0x00}, false},                         // no sync
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << int(c.b[1]) << " " << int(c.b[2]));
        MemAudioSource src(Bytes(c.b, c.b + 4));
        int32_t layer = -1, version = -1, rate = -1, mode = -1, bitrate = -1;
        ASSERT_EQ(ParseStreamHeader(&src, &layer, &version, &rate, &mode, &bitrate), c.ok);
        if (c.ok) {
            EXPECT_EQ(layer, c.layer);
            EXPECT_EQ(version, c.version);
            EXPECT_EQ(rate, c.rate);
            EXPECT_EQ(mode, c.mode);
            EXPECT_EQ(bitrate, c.bitrate);
            EXPECT_EQ(src.Tell(), 0);
        }
    }
    MemAudioSource shortSource(Bytes{0xFF, 0xFB, 0x90});
    EXPECT_FALSE(ParseStreamHeader(&shortSource, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST(YMp3Decoder, AverageBitrateOfTheFirstEightFrames)
{
    // 128, 64, 320 and 32 kbit/s frames, then 128s.
    Bytes f128 = Frame(0xFB, 0x90, 0x00, 417);
    Bytes f64 = Frame(0xFB, 0x50, 0x00, 208);
    Bytes f320 = Frame(0xFB, 0xE0, 0x00, 1044);
    Bytes f32 = Frame(0xFB, 0x10, 0x00, 104);
    Bytes vbr = Concat({f128, f64, f320, f32, f128, f128, f128, f128, f64, f64});
    int32_t bitrate = 0;
    MemAudioSource seekable(vbr);
    ASSERT_TRUE(ParseStreamHeader(&seekable, nullptr, nullptr, nullptr, nullptr, &bitrate));
    EXPECT_EQ(bitrate, (128 + 64 + 320 + 32 + 4 * 128) * 1000 / 8);
    EXPECT_EQ(seekable.Tell(), 0);

    // Fewer than eight frames: the last header read counts again.
    MemAudioSource two(Concat({f128, f64}));
    ASSERT_TRUE(ParseStreamHeader(&two, nullptr, nullptr, nullptr, nullptr, &bitrate));
    EXPECT_EQ(bitrate, (128 + 7 * 64) * 1000 / 8);

    // A source that cannot seek is only peeked: the first frame's bitrate.
    MemAudioSource oneWay(vbr, false);
    ASSERT_TRUE(ParseStreamHeader(&oneWay, nullptr, nullptr, nullptr, nullptr, &bitrate));
    EXPECT_EQ(bitrate, 128000);
}

TEST(YMp3Decoder, OnlyLayerThreeIsDecoded)
{
    for (uint8_t b1 : {0xFD, 0xFF}) {  // layers II and I
        MemAudioSource src(Repeat(Frame(b1, 0x90, 0x00, 417), 4));
        YMp3Decoder dec;
        int32_t rate = 0, stereo = 0;
        EXPECT_FALSE(dec.Init(&src, &rate, &stereo, 0, 0));
        char buf[64];
        EXPECT_EQ(dec.Read(buf, sizeof buf), 0);
    }
    MemAudioSource src(Repeat(Frame128(), 4));
    YMp3Decoder dec;
    int32_t rate = 0, stereo = 0;
    ASSERT_TRUE(dec.Init(&src, &rate, &stereo, 0, 0));
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(stereo, 1);
    EXPECT_EQ(dec.GetFlags(), YAudioSource::kReadable | YAudioSource::kSeekable);
}

// 128 kbit/s at 44100 Hz: 417 42300/44100 bytes per frame, 5 back-up frames.
TEST(YMp3Decoder, FrameLengthDescriptionAndLength)
{
    MemAudioSource src(Repeat(Frame128(), 10));
    YMp3Decoder dec;
    int32_t rate = 0, stereo = 0;
    ASSERT_TRUE(dec.Init(&src, &rate, &stereo, 0, 0));
    EXPECT_EQ(dec.GetBackupFrames(), 5);
    EXPECT_EQ(dec.FrameOffset(1), 417);
    EXPECT_EQ(dec.FrameOffset(2), 835);
    EXPECT_EQ(dec.FrameOffset(100000), 41795918);  // wide arithmetic
    EXPECT_EQ(dec.GetTotalFrames(), 10);
    EXPECT_EQ(dec.GetBytesPerFrame(), 4608);
    EXPECT_EQ(dec.GetSize(), 10 * 4608);
    Bytes pcm = DecodeAll(dec);
    EXPECT_EQ(pcm.size(), 10u * 4608);
    EXPECT_EQ(dec.Tell(), 10 * 4608);
    for (uint8_t b : pcm)
        ASSERT_EQ(b, 0);
}

// At the lowest MPEG-2 rates a frame carries less than the 38 bytes the
// estimate subtracts; the back-up count still covers the reservoir.
TEST(YMp3Decoder, BackupFramesAtTheLowestRates)
{
    struct Low {
        uint8_t b1, b2, b3;
        size_t length;
        int32_t backup;
    } lows[] = {
        {0xF3, 0x18, 0xC0, 36, 254 / (36 - 6 - 9) + 4},   // 8 kbit/s, 16000 Hz, mono
        {0xF3, 0x10, 0x00, 26, 254 / (26 - 6 - 17) + 4},  // 8 kbit/s, 22050 Hz, stereo
        {0xFB, 0x90, 0x00, 417, 5},
    };
    for (const Low& l : lows) {
        MemAudioSource src(Repeat(Frame(l.b1, l.b2, l.b3, l.length), 30));
        YMp3Decoder dec;
        int32_t rate = 0, stereo = 0;
        ASSERT_TRUE(dec.Init(&src, &rate, &stereo, 0, 0));
        EXPECT_EQ(dec.GetBackupFrames(), l.backup);
        EXPECT_EQ(DecodeAll(dec).size(), 30u * dec.GetBytesPerFrame());
    }
}

// Of the bytes FF FF FB the sync is taken at the second FF.
TEST(YMp3Decoder, SyncTakesTheLastFFOfARun)
{
    Bytes next = Frame(0xFB, 0x92, 0x40, 418);
    Bytes stream = Concat({Frame128(), Bytes{0xFF}, next});
    MemAudioSource src(stream, false);  // no averaging over the odd byte
    YMp3Decoder dec;
    int32_t rate = 0, stereo = 0;
    ASSERT_TRUE(dec.Init(&src, &rate, &stereo, 0, 0));
    ASSERT_TRUE(dec.DecodeFrame(nullptr));
    ASSERT_TRUE(dec.FindSync());
    // The 21 bits behind the sync: the rest of FB 92 40.
    EXPECT_EQ(dec.GetBits(5), 0x1Bu);
    EXPECT_EQ(dec.GetBits(16), 0x9240u);
}

TEST(YMp3Decoder, GetBitsAndReadBytes)
{
    Bytes stream = Frame128();
    stream[4] = 0xA5;
    stream[5] = 0x0F;
    stream[6] = 0x3C;
    stream[7] = 0x81;
    MemAudioSource src(stream);
    YMp3Decoder dec;
    int32_t rate = 0, stereo = 0;
    ASSERT_TRUE(dec.Init(&src, &rate, &stereo, 0, 0));
    ASSERT_TRUE(dec.ReadFrameHeader());
    EXPECT_EQ(dec.GetBits(1), 1u);
    EXPECT_EQ(dec.GetBits(3), 2u);
    EXPECT_EQ(dec.GetBits(12), 0x50Fu);
    EXPECT_EQ(dec.GetBits(9), 0x3C81u >> 7);
    // Bytes start at the byte that holds the bit position.
    uint8_t b[2];
    dec.ReadBytes(b, 2);
    EXPECT_EQ(b[0], 0x81);
    EXPECT_EQ(b[1], 0x00);
}

// Candidates of another rate, version or layer, and headers without a
// usable bitrate, are skipped by the sync search; so are long stretches
// without any sync.
TEST(YMp3Decoder, MismatchedCandidatesAndGapsAreSkipped)
{
    Bytes junk = Concat({Frame(0xFB, 0x94, 0x00, 24), Frame(0xF3, 0x90, 0x00, 24), Frame(0xFD, 0x90, 0x00, 24),
                         Frame(0xFB, 0xF0, 0x00, 24), Frame(0xFB, 0x00, 0x00, 24)});
    Bytes stream = Concat({Frame128(), junk, Frame128(), Bytes(40000, 0), Frame128(0x40), Frame128()});
    // Not seekable: the first header's bitrate is taken without averaging
    // over the junk.
    MemAudioSource src(stream, false);
    YMp3Decoder dec;
    int32_t rate = 0, stereo = 0;
    ASSERT_TRUE(dec.Init(&src, &rate, &stereo, 0, 0));
    int frames = 0;
    while (dec.DecodeFrame(nullptr)) {
        EXPECT_EQ(dec.GetHeader().bitrateIndex, 9);
        EXPECT_EQ(dec.GetHeader().sfIndex, 0);
        ++frames;
    }
    EXPECT_EQ(frames, 4);
}

TEST(YMp3Decoder, ProtectedFramesDecodeLikeUnprotectedOnes)
{
    MemAudioSource src(Repeat(Frame(0xFA, 0x90, 0x00, 417), 6));
    YMp3Decoder dec;
    int32_t rate = 0, stereo = 0;
    ASSERT_TRUE(dec.Init(&src, &rate, &stereo, 0, 0));
    ASSERT_TRUE(dec.DecodeFrame(nullptr));
    EXPECT_EQ(dec.GetHeader().protection, 1);
    EXPECT_EQ(DecodeAll(dec).size(), 5u * 4608);
}

TEST(YMp3Decoder, ATruncatedLastFrameEndsTheStream)
{
    Bytes stream = Repeat(Frame128(), 5);
    stream.resize(stream.size() - 200);
    MemAudioSource src(stream);
    YMp3Decoder dec;
    int32_t rate = 0, stereo = 0;
    ASSERT_TRUE(dec.Init(&src, &rate, &stereo, 0, 0));
    EXPECT_EQ(DecodeAll(dec).size(), 4u * 4608);
}

// Whole frames go straight to the caller and the rest through the frame
// buffer; either way the bytes are the same, whatever the read sizes and
// buffer alignment.
TEST(YMp3Decoder, ReadsOfAnySizeGiveTheSameBytes)
{
    using namespace mp3kit;
    Bytes mp3 = Encode(MakeSignal(Shape::Music, 44100, 2, 0.5), {128, JOINT_STEREO});
    MemAudioSource ref(mp3);
    YMp3Decoder whole;
    int32_t rate = 0, stereo = 0;
    ASSERT_TRUE(whole.Init(&ref, &rate, &stereo, 0, 0));
    Bytes expected = DecodeAll(whole, 1 << 20);
    ASSERT_GT(expected.size(), 10u * 4608);
    for (int32_t chunk : {1, 7, 4608, 3 * 4608 + 5, 9217}) {
        SCOPED_TRACE(chunk);
        MemAudioSource src(mp3);
        YMp3Decoder dec;
        ASSERT_TRUE(dec.Init(&src, &rate, &stereo, 0, 0));
        Bytes got;
        std::vector<uint8_t> buf(chunk + 1);
        for (;;) {
            int32_t n = dec.Read(buf.data() + 1, chunk);  // odd address
            got.insert(got.end(), buf.begin() + 1, buf.begin() + 1 + n);
            EXPECT_EQ(dec.GetPosition(), static_cast<int32_t>(got.size()));
            if (n < chunk)
                break;
        }
        EXPECT_EQ(got, expected);
    }
    // A source that cannot seek or that hands out small pieces decodes alike.
    MemAudioSource oneWay(mp3, false, 100);
    YMp3Decoder dec;
    ASSERT_TRUE(dec.Init(&oneWay, &rate, &stereo, 0, 0));
    EXPECT_EQ(dec.GetFlags(), YAudioSource::kReadable);
    EXPECT_EQ(dec.GetSize(), 0);
    EXPECT_EQ(dec.Seek(4608), 0);
    EXPECT_EQ(DecodeAll(dec), expected);
}

TEST(YMp3Decoder, CloseForgetsTheStream)
{
    MemAudioSource src(Repeat(Frame128(), 4));
    YMp3Decoder dec;
    int32_t rate = 0, stereo = 0;
    ASSERT_TRUE(dec.Init(&src, &rate, &stereo, 0, 0));
    EXPECT_EQ(dec.Close(), 0);
    char buf[16];
    EXPECT_EQ(dec.Read(buf, sizeof buf), 0);
    EXPECT_EQ(dec.GetSize(), 0);
    EXPECT_EQ(dec.GetFlags(), 0);
    EXPECT_EQ(dec.Seek(100), 0);
    ASSERT_TRUE(dec.Init(&src, &rate, &stereo, 0, 0));
    EXPECT_EQ(DecodeAll(dec).size(), 4u * 4608);
}

// Output sizes follow the rate shift and the output channels.
TEST(YMp3Decoder, BytesPerFrameFollowTheOutput)
{
    struct Output {
        Bytes frame;
        int32_t downsampling, channels;
        int32_t rate, stereo, bytes;
    } outputs[] = {
        {Frame128(), 0, 0, 44100, 1, 4608},
        {Frame128(), 1, 0, 22050, 1, 2304},
        {Frame128(), 2, 1, 11025, 0, 576},
        {Frame128(), 5, -2, 11025, 1, 1152},
        {Frame128(0xC0), 0, 0, 44100, 0, 2304},
        {Frame128(0xC0), 0, 2, 44100, 1, 4608},
        {Frame(0xF3, 0x90, 0x00, 261), 0, 0, 22050, 1, 2304},
        {Frame(0xE3, 0x88, 0xC0, 576), -1, 0, 8000, 0, 1152},
    };
    for (const Output& o : outputs) {
        MemAudioSource src(Repeat(o.frame, 3));
        YMp3Decoder dec;
        int32_t rate = 0, stereo = 0;
        ASSERT_TRUE(dec.Init(&src, &rate, &stereo, o.downsampling, o.channels));
        EXPECT_EQ(rate, o.rate);
        EXPECT_EQ(stereo, o.stereo);
        EXPECT_EQ(dec.GetBytesPerFrame(), o.bytes);
        EXPECT_EQ(DecodeAll(dec).size(), 3u * o.bytes);
    }
}

}  // namespace
