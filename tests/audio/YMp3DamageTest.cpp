// Damaged streams: out-of-range side information mutes the frame or is
// cut, a bad header is skipped, and the damage stays local: a few frames
// later the decode is the undamaged one again. Nothing reads outside the
// decoder's buffers (the sanitizer build and the fuzz target check that).

#include <gtest/gtest.h>

#include "audio/YMp3Decoder.h"
#include "tests/audio/Mp3TestKit.h"

using namespace mp3kit;

namespace {

using Bytes = std::vector<uint8_t>;

struct Decode {
    Bytes pcm;
    int32_t bytesPerFrame = 0;
    int32_t muted = 0;
};

Decode DecodeBytes(const Bytes& mp3, bool seekable = true)
{
    Decode d;
    MemAudioSource src(mp3, seekable);
    YMp3Decoder dec;
    int32_t rate = 0, stereo = 0;
    if (!dec.Init(&src, &rate, &stereo, 0, 0))
        return d;
    d.bytesPerFrame = dec.GetBytesPerFrame();
    Bytes buf(1 << 16);
    for (;;) {
        int32_t n = dec.Read(buf.data(), static_cast<int32_t>(buf.size()));
        d.pcm.insert(d.pcm.end(), buf.begin(), buf.begin() + n);
        if (n < static_cast<int32_t>(buf.size()))
            break;
    }
    d.muted = dec.GetMutedFrames();
    return d;
}

// Frames from..end of two decodes are equal (b shifted by shift frames).
bool SameFrom(const Decode& a, const Decode& b, size_t from, int shift = 0)
{
    const size_t f = a.bytesPerFrame;
    if (a.pcm.size() + shift * f != b.pcm.size() || a.pcm.size() < from * f)
        return false;
    return std::equal(a.pcm.begin() + from * f, a.pcm.end(), b.pcm.begin() + (from + shift) * f);
}

bool SilentRange(const Bytes& pcm, size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i)
        if (pcm[i])
            return false;
    return true;
}

class Mp3Damage : public ::testing::Test {
protected:
    void SetUp() override
    {
        mp3 = Encode(MakeSignal(Shape::Music, 44100, 2, 1.5), {128, STEREO});
        frames = FrameOffsets(mp3);
        clean = DecodeBytes(mp3);
        ASSERT_GT(frames.size(), 40u);
        ASSERT_EQ(clean.pcm.size(), frames.size() * 4608);
        ASSERT_EQ(clean.muted, 0);
    }
    // Bit position of a side-information field of granule gr, channel ch of
    // frame k (MPEG-1, two channels): part2_3_length 0, big_values 12,
    // global_gain 21, scalefac_compress 29, window_switching 33.
    size_t Field(size_t k, int gr, int ch, int offset) const { return GranuleBits(mp3, frames[k], gr, ch) + offset; }

    Bytes mp3;
    std::vector<size_t> frames;
    Decode clean;
};

TEST_F(Mp3Damage, Part23LengthBeyondTheFrameMutesIt)
{
    const size_t k = 20;
    SetBitsAt(mp3, Field(k, 0, 0, 0), 12, 4095);
    Decode d = DecodeBytes(mp3);
    EXPECT_EQ(d.muted, 1);
    // The muted frame's second granule fades out to exact silence: its
    // last three slots see no vector of a granule with data.
    EXPECT_TRUE(SilentRange(d.pcm, (k + 1) * 4608 - 3 * 32 * 4, (k + 1) * 4608));
    EXPECT_TRUE(std::equal(d.pcm.begin(), d.pcm.begin() + k * 4608, clean.pcm.begin()));
    EXPECT_TRUE(SameFrom(d, clean, k + 2));
}

TEST_F(Mp3Damage, MainDataBeginBeyondTheReservoirMutesTheFrame)
{
    // The first frame cannot refer back to anything.
    SetBitsAt(mp3, (frames[0] + 4) * 8, 9, 511);
    Decode d = DecodeBytes(mp3);
    EXPECT_EQ(d.muted, 1);
    EXPECT_TRUE(SilentRange(d.pcm, 0, 4608));
    EXPECT_TRUE(SameFrom(d, clean, 2));
}

// Values out of their ranges are cut or read as the tables define them;
// the frames after the next one decode as without the damage.
TEST_F(Mp3Damage, OutOfRangeSideInformationStaysLocal)
{
    struct Damage {
        const char* what;
        int offset, bits;
        uint32_t value;
    } damages[] = {
        {"big_values 511", 12, 9, 511},          {"global_gain 255", 21, 8, 255},
        {"table 4 in region 0", 34, 5, 4},       {"table 14 in region 1", 39, 5, 14},
        {"table 31 everywhere", 34, 15, 0x7FFF}, {"region counts 15 and 7", 49, 7, 0x7F},
    };
    for (const Damage& dmg : damages) {
        SCOPED_TRACE(dmg.what);
        Bytes saved = mp3;
        // A granule of long blocks (the table fields sit where they do there).
        size_t k = 15;
        while (GetBitsAt(mp3, Field(k, 1, 1, 33), 1))
            ++k;
        ASSERT_LT(k + 3, frames.size());
        SetBitsAt(mp3, Field(k, 1, 1, dmg.offset), dmg.bits, dmg.value);
        Decode d = DecodeBytes(mp3);
        EXPECT_EQ(d.pcm.size(), clean.pcm.size());
        EXPECT_TRUE(std::equal(d.pcm.begin(), d.pcm.begin() + k * 4608, clean.pcm.begin()));
        EXPECT_TRUE(SameFrom(d, clean, k + 2));
        mp3 = saved;
    }
}

// A header without a usable bitrate is no frame: the sync search goes on,
// the stream is one frame shorter and soon decodes as before.
TEST_F(Mp3Damage, HeaderWithBitrateIndex15IsSkipped)
{
    const size_t k = 10;
    mp3[frames[k] + 2] |= 0xF0;
    Decode d = DecodeBytes(mp3);
    EXPECT_EQ(d.pcm.size(), clean.pcm.size() - 4608);
    EXPECT_TRUE(std::equal(d.pcm.begin(), d.pcm.begin() + k * 4608, clean.pcm.begin()));
    // Frame k + 1 misses the main data of frame k; two frames on the
    // overlap and synthesis memories are clean again.
    EXPECT_TRUE(SameFrom(d, clean, k + 3, 1));
}

// A stream cut anywhere decodes the frames before the cut as before.
TEST_F(Mp3Damage, TruncatedAnywhere)
{
    for (size_t cut = 3; cut < mp3.size(); cut += 997) {
        Bytes part(mp3.begin(), mp3.begin() + cut);
        Decode d = DecodeBytes(part);
        if (cut < 4 + 32)
            continue;
        ASSERT_LE(d.pcm.size(), clean.pcm.size());
        size_t whole = 0;
        while (whole + 1 < frames.size() && frames[whole + 1] <= cut)
            ++whole;
        // Every frame that ends before the cut is there, and unchanged.
        ASSERT_GE(d.pcm.size(), whole * 4608) << cut;
        ASSERT_TRUE(std::equal(d.pcm.begin(), d.pcm.begin() + whole * 4608, clean.pcm.begin())) << cut;
    }
}

// Random damage anywhere: decoding finishes, the length stays in bounds,
// seeks answer positions inside the length.
TEST_F(Mp3Damage, RandomCorruptionIsSurvived)
{
    uint32_t rnd = 12345;
    for (int round = 0; round < 60; ++round) {
        Bytes bad = mp3;
        int hits = 1 + round % 40;
        for (int i = 0; i < hits; ++i) {
            size_t at = NextRandom(rnd) % bad.size();
            bad[at] = static_cast<uint8_t>(NextRandom(rnd) >> 24);
        }
        MemAudioSource src(bad);
        YMp3Decoder dec;
        int32_t rate = 0, stereo = 0;
        if (!dec.Init(&src, &rate, &stereo, round % 3, round % 2 ? 0 : -2))
            continue;
        Bytes buf(10000);
        int64_t total = 0;
        for (int32_t n; (n = dec.Read(buf.data(), static_cast<int32_t>(buf.size()))) > 0;)
            total += n;
        EXPECT_LE(total, static_cast<int64_t>(bad.size()) * 4608 / 24);
        int32_t p = dec.Seek(static_cast<int32_t>(NextRandom(rnd) % (dec.GetSize() + 1)));
        EXPECT_LE(p, dec.GetSize());
        dec.Read(buf.data(), static_cast<int32_t>(buf.size()));
    }
}

// A frame whose mode says one channel in a two-channel stream plays its
// channel on both sides; the stream keeps its length.
TEST_F(Mp3Damage, ChannelCountChangesKeepTheTiming)
{
    const size_t k = 12;
    mp3[frames[k] + 3] |= 0xC0;
    Decode d = DecodeBytes(mp3);
    EXPECT_EQ(d.pcm.size(), clean.pcm.size());
    EXPECT_TRUE(std::equal(d.pcm.begin(), d.pcm.begin() + k * 4608, clean.pcm.begin()));
}

}  // namespace

namespace {

// Bytes from a fixed pseudo-random sequence.
Bytes Noise(size_t n, uint32_t seed)
{
    Bytes b(n);
    for (uint8_t& x : b)
        x = static_cast<uint8_t>(NextRandom(seed) >> 24);
    return b;
}

// An ID3v2.4 tag of body bytes (its size syncsafe); the body holds a
// header-like pattern that must not be taken for the first frame.
Bytes Id3Tag(size_t body)
{
    Bytes t = {'I',
               'D',
               '3',
               4,
               0,
               0,
               uint8_t(body >> 21 & 127),
               uint8_t(body >> 14 & 127),
               uint8_t(body >> 7 & 127),
               uint8_t(body & 127)};
    Bytes b = Noise(body, 7);
    const uint8_t fake[] = {0xFF, 0xFB, 0x90, 0x00};
    std::copy(fake, fake + 4, b.begin() + 20);
    t.insert(t.end(), b.begin(), b.end());
    return t;
}

// The encoder's information frame: the first frame's header, zero side
// information, then "Xing" (or "Info") with a frame count.
Bytes InfoFrame(const Bytes& mp3, const char* tag)
{
    Bytes f(417 + ((mp3[2] >> 1) & 1), 0);
    std::copy(mp3.begin(), mp3.begin() + 4, f.begin());
    std::copy(tag, tag + 4, f.begin() + 4 + 32);
    f[4 + 32 + 7] = 1;  // flags: frame count
    return f;
}

}  // namespace

// A decoder finds the first frame as others do: behind an ID3v2 tag, behind
// junk, behind the encoder's information frame (metadata, not a frame of
// silence), and through garbage between frames (a resync to the next run of
// valid headers). The decode and the length are those of the clean stream.
TEST_F(Mp3Damage, FirstFrameAndResyncAsDecodersFindThem)
{
    // Noise behind every third frame.
    Bytes noisy;
    for (size_t k = 0; k < frames.size(); ++k) {
        const size_t end = k + 1 < frames.size() ? frames[k + 1] : mp3.size();
        noisy.insert(noisy.end(), mp3.begin() + frames[k], mp3.begin() + end);
        if (k % 3 == 2) {
            Bytes n = Noise(40 + k, uint32_t(k));
            noisy.insert(noisy.end(), n.begin(), n.end());
        }
    }
    auto with = [&](std::initializer_list<Bytes> front) {
        Bytes all;
        for (const Bytes& p : front)
            all.insert(all.end(), p.begin(), p.end());
        all.insert(all.end(), mp3.begin(), mp3.end());
        return all;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"id3v2", with({Id3Tag(3000)})},
        {"junk", with({Noise(5000, 3)})},
        {"id3v2 and junk", with({Id3Tag(200), Noise(700, 4)})},
        {"xing", with({InfoFrame(mp3, "Xing")})},
        {"id3v2 and info", with({Id3Tag(100), InfoFrame(mp3, "Info")})},
        {"noise between frames", noisy},
        {"trailing tag",
         [&] {
             Bytes b = mp3;
             Bytes tag(128, ' ');
             std::copy("TAG", "TAG" + 3, tag.begin());
             b.insert(b.end(), tag.begin(), tag.end());
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemAudioSource src(c.bytes);
        int32_t layer = 0, version = -1, rate = 0, mode = -1, bitrate = 0;
        ASSERT_TRUE(ParseStreamHeader(&src, &layer, &version, &rate, &mode, &bitrate));
        EXPECT_EQ(layer, 3);
        EXPECT_EQ(rate, 44100);
        EXPECT_EQ(bitrate, 128000);
        EXPECT_EQ(src.Tell(), 0);
        YMp3Decoder dec;
        int32_t outRate = 0, stereo = 0;
        ASSERT_TRUE(dec.Init(&src, &outRate, &stereo, 0, 0));
        EXPECT_EQ(dec.GetSize(), int32_t(clean.pcm.size()));
        const Decode d = DecodeBytes(c.bytes);
        EXPECT_EQ(d.muted, 0);
        EXPECT_TRUE(d.pcm == clean.pcm);
    }
}
