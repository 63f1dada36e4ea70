// The music streamer with its worker passes run by the test: what reaches
// the output, in which order, and when tracks end, pause and resume.

#include "audio/YMusicStream.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "tests/audio/MusicTestKit.h"

using musickit::Decode;
using musickit::Frames;
using musickit::kEndCode;
using musickit::kSegment;
using musickit::kSegmentFrames;

namespace {

// Samples of out from first on equal want, within tolerance (a resumed
// track comes from a seek, whose decode may differ by rounding).
::testing::AssertionResult SamplesMatch(const std::vector<int16_t>& out, size_t first, const std::vector<int16_t>& want,
                                        int tolerance = 0)
{
    if (out.size() < first + want.size())
        return ::testing::AssertionFailure() << "only " << out.size() << " samples";
    for (size_t i = 0; i < want.size(); ++i) {
        if (std::abs(out[first + i] - want[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "sample " << first + i << " is " << out[first + i] << ", expected " << want[i];
    }
    return ::testing::AssertionSuccess();
}

bool AllSilent(const std::vector<int16_t>& v, size_t from)
{
    return std::all_of(v.begin() + long(std::min(from, v.size())), v.end(), [](int16_t s) { return s == 0; });
}

}  // namespace

// Sound off: the streamer makes nothing, opening reports success and plays
// nothing, and stopping does nothing.
TEST_F(MusicTest, NothingWhileSoundIsDisabled)
{
    OpenBank(200, {Frames(20)});
    EXPECT_EQ(Music().Start(1, 44100, 1), 0);
    EXPECT_EQ(Music().Buffer(), nullptr);
    EXPECT_FALSE(Music().HasWorker());
    EXPECT_EQ(Music().OpenTrack(200, 0, 1), 1);
    EXPECT_EQ(Music().PlayTrack(200, kEndCode), 1);
    EXPECT_EQ(Music().OpenTrack(0, 0, 1), 0);
    EXPECT_EQ(Music().StopPlayback(), 1);
    Music().UpdateVolume();
    Music().Pause();
    Music().Stop();
    EXPECT_EQ(Music().IsStreaming(), 0);
}

// A once-played track: its PCM comes out in order, then silence; the end
// code is posted once, when the first silent segment is decoded (seven
// segments before it plays); the buffer stops once the last data has played.
TEST_F(MusicTest, OncePlayedTrackEndsWithItsEndCode)
{
    struct Case {
        int frames;
        int dataSegments;  ///< segments holding track data
        int postPass;      ///< the pass whose decode posts the end code
        int endSegment;    ///< ring segment of the last data
    };
    const Case cases[] = {
        {20, 12, 6, 3},  // 46080 bytes: a partial last segment
        {16, 9, 3, 0},   // 36864 bytes: whole segments only
        {1, 1, 1, 0},    // 2304 bytes: within the first segment
    };
    std::vector<std::vector<uint8_t>> tracks;
    for (const Case& c : cases)
        tracks.push_back(Frames(c.frames));
    OpenBank(200, tracks);
    StartMusic();

    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.frames);
        const std::vector<int16_t> ref = Decode(tracks[k]);
        ASSERT_EQ(ref.size(), size_t(c.frames) * 1152);

        ASSERT_EQ(Music().PlayTrack(200 + int32_t(k), kEndCode), 1);
        EXPECT_EQ(Music().Loop(), 0);
        EXPECT_EQ(Music().Total(), c.frames * musickit::kFramePcm);
        EXPECT_EQ(Music().Rate(), 44100);
        EXPECT_EQ(Music().Stereo(), 0);
        EXPECT_EQ(Music().CursorSegment(), 1);  // a mono stream primes one segment

        std::vector<int16_t> out = Stream(c.postPass - 1);
        EXPECT_EQ(TakeEvents(kEndCode), 0);
        std::vector<int16_t> more = Stream(1);
        EXPECT_EQ(TakeEvents(kEndCode), 1);
        EXPECT_EQ(Music().EndCode(), -1);
        out.insert(out.end(), more.begin(), more.end());
        EXPECT_EQ(Music().EndSegment(), c.endSegment);

        // Playing the last data segment, leaving it, and the pass after.
        const int rest = c.dataSegments + 2 - c.postPass;
        more = Stream(rest - 1);
        out.insert(out.end(), more.begin(), more.end());
        EXPECT_TRUE(Music().IsStreaming());
        more = Stream(1);
        out.insert(out.end(), more.begin(), more.end());
        EXPECT_FALSE(Music().IsStreaming());
        EXPECT_FALSE(BufferPlaying());
        EXPECT_EQ(TakeEvents(kEndCode), 0);

        EXPECT_TRUE(SamplesMatch(out, 0, ref));
        EXPECT_TRUE(AllSilent(out, ref.size()));
        EXPECT_TRUE(AllSilent(Play(kSegmentFrames), 0));
    }
}

// A looping track goes on from its beginning without a gap, whether the
// worker comes by every segment, every few segments (the refill wraps round
// the ring) or within segments.
TEST_F(MusicTest, LoopingTrackWrapsToItsStart)
{
    const std::vector<uint8_t> track = Frames(20);
    OpenBank(200, {track});
    StartMusic();
    const std::vector<int16_t> ref = Decode(track);
    for (uint32_t step : {uint32_t(kSegmentFrames), 3u * kSegmentFrames + 700u, 1000u}) {
        SCOPED_TRACE(step);
        ASSERT_EQ(Music().OpenTrack(200, 0, 1), 1);
        EXPECT_EQ(Music().Loop(), 1);
        const std::vector<int16_t> out = Stream(int(61440 / step), step);  // 2.67 times the track
        std::vector<int16_t> want;
        while (want.size() < out.size())
            want.insert(want.end(), ref.begin(), ref.end());
        want.resize(out.size());
        EXPECT_TRUE(SamplesMatch(out, 0, want));
        EXPECT_TRUE(Music().IsStreaming());
    }
    EXPECT_EQ(app->events.RingCount(), 0);
}

// A looping track shorter than one segment stops after its first pass: the
// read after the rewind cannot fill the rest of the segment.
TEST_F(MusicTest, LoopingTrackShorterThanASegmentStops)
{
    const std::vector<uint8_t> track = Frames(1);
    OpenBank(200, {track});
    StartMusic();
    ASSERT_EQ(Music().OpenTrack(200, 0, 1), 1);
    const std::vector<int16_t> out = Stream(1);
    EXPECT_TRUE(Music().IsStreaming());
    Stream(1);
    EXPECT_FALSE(Music().IsStreaming());
    EXPECT_FALSE(BufferPlaying());
    EXPECT_TRUE(SamplesMatch(out, 0, Decode(track)));
    EXPECT_TRUE(AllSilent(out, 1152));
}

// Volume 0 pauses at the start of the segment that was playing; pausing
// again keeps that place; a volume above 0 resumes there.
TEST_F(MusicTest, PauseAtVolumeZeroAndResume)
{
    const std::vector<uint8_t> track = Frames(20);
    OpenBank(200, {track});
    StartMusic();
    const std::vector<int16_t> ref = Decode(track);
    ASSERT_EQ(Music().OpenTrack(200, 0, 1), 1);
    std::vector<int16_t> out = Stream(3);
    Music().RunPass();
    Play(1000);  // into the fourth segment of the track

    Snd().SetGroupVolume(3, 0.0f);
    Music().UpdateVolume();
    EXPECT_FALSE(Music().IsStreaming());
    EXPECT_FALSE(BufferPlaying());
    EXPECT_EQ(Music().PausedTrack(), 200);
    EXPECT_EQ(Music().PausedPosition(), 3 * kSegment);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(Music().SegmentFilled(i)) << i;
    Music().UpdateVolume();
    EXPECT_EQ(Music().PausedPosition(), 3 * kSegment);
    EXPECT_TRUE(AllSilent(Play(kSegmentFrames), 0));

    Snd().SetGroupVolume(3, 1.0f);
    Music().UpdateVolume();
    EXPECT_TRUE(Music().IsStreaming());
    EXPECT_EQ(Music().PausedTrack(), 0);
    EXPECT_EQ(BufferVolume(), 0);
    out = Stream(4);
    EXPECT_TRUE(SamplesMatch(
        out, 0, std::vector<int16_t>(ref.begin() + 3 * kSegmentFrames, ref.begin() + 7 * kSegmentFrames), 2));
}

// The buffer volume is (group 3 volume x music fade) ^ SOUND_POW in
// hundredths of a decibel below full, -9999 at the lowest; a lost buffer is
// restored first and keeps its volume when that fails.
TEST_F(MusicTest, VolumeFollowsTheMusicGroup)
{
    OpenBank(200, {Frames(4)});
    StartMusic();
    struct {
        float group;
        float fade;
        float pow;
        int32_t volume;
    } cases[] = {
        {1.0f, 1.0f, 0.25f, 0},       {0.0625f, 1.0f, 0.25f, -5000}, {0.5f, 1.0f, 0.25f, -1591},
        {0.25f, 0.25f, 0.25f, -5000}, {1e-20f, 1.0f, 0.25f, -9999},  {0.5f, 1.0f, 1.0f, -5000},
        {0.9f, 1.0f, 0.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        YSoundParams p;
        p.pow = c.pow;
        Snd().SetParams(p);
        Snd().SetGroupVolume(3, c.group);
        Snd().SetMusicFade(c.fade);
        Music().UpdateVolume();
        EXPECT_EQ(BufferVolume(), c.volume);
    }
    Snd().SetParams(YSoundParams());
    Snd().SetMusicFade(1.0f);

    Snd().Device()->SetBuffersLost(true);
    Snd().SetGroupVolume(3, 1.0f);
    Music().UpdateVolume();
    EXPECT_EQ(BufferVolume(), 0);  // the last case's
    Snd().SetGroupVolume(3, 0.0625f);
    Music().UpdateVolume();
    EXPECT_EQ(BufferVolume(), 0);
    Snd().Device()->SetBuffersLost(false);
    Music().UpdateVolume();
    EXPECT_EQ(BufferVolume(), -5000);
}

// Without restart, music that plays goes on (the request still becomes the
// current track); tracks that are missing or no stream are refused and
// nothing plays.
TEST_F(MusicTest, OpenTrackRefusals)
{
    const std::vector<uint8_t> track = Frames(20);
    OpenBank(200, {track, std::vector<uint8_t>(3000, 0x55), Frames(4)});
    StartMusic();
    const std::vector<int16_t> ref = Decode(track);
    ASSERT_EQ(Music().OpenTrack(200, 0, 1), 1);
    std::vector<int16_t> out = Stream(1);

    EXPECT_EQ(Music().OpenTrack(202, 0, 0), 0);
    EXPECT_EQ(Music().CurrentTrack(), 202);
    EXPECT_TRUE(Music().IsStreaming());
    std::vector<int16_t> more = Stream(2);
    out.insert(out.end(), more.begin(), more.end());
    EXPECT_TRUE(SamplesMatch(out, 0, std::vector<int16_t>(ref.begin(), ref.begin() + 3 * kSegmentFrames)));

    for (int32_t refused : {201, 205, 0}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(Music().OpenTrack(refused, 0, 1), 0);
        EXPECT_FALSE(Music().IsStreaming());
        EXPECT_FALSE(BufferPlaying());
    }
    EXPECT_EQ(Music().OpenTrack(202, 0, 1), 1);
    EXPECT_TRUE(BufferPlaying());
}

// The bank's file cannot be read any more while a track plays: the
// decoding ends early, the music stops, and no end code is posted.
TEST_F(MusicTest, FailedTrackReadStopsTheMusic)
{
    const std::vector<uint8_t> track = Frames(78);
    OpenBank(200, {track});
    StartMusic();
    ASSERT_EQ(Music().PlayTrack(200, kEndCode), 1);
    const int32_t segments = Music().Total() / kSegment;
    Stream(1);
    std::filesystem::resize_file(musicPath, 100);
    int passes = 1;
    while (Music().IsStreaming() && passes < segments) {
        Stream(1);
        ++passes;
    }
    EXPECT_FALSE(Music().IsStreaming());
    EXPECT_LT(passes, segments);
    EXPECT_EQ(TakeEvents(kEndCode), 0);
    EXPECT_EQ(Music().EndCode(), kEndCode);
}

// StopPlayback forgets the buffered data and a paused track; Stop releases
// the buffer, after which opening fails.
TEST_F(MusicTest, StopPlaybackAndStop)
{
    OpenBank(200, {Frames(20)});
    StartMusic();
    ASSERT_EQ(Music().OpenTrack(200, 0, 1), 1);
    Stream(2);
    Snd().SetGroupVolume(3, 0.0f);
    Music().UpdateVolume();
    ASSERT_EQ(Music().PausedTrack(), 200);

    EXPECT_EQ(Music().StopPlayback(), 1);
    EXPECT_EQ(Music().PausedTrack(), 0);
    EXPECT_EQ(Music().CursorSegment(), 0);
    EXPECT_EQ(Music().EndSegment(), -1);
    Snd().SetGroupVolume(3, 1.0f);
    Music().UpdateVolume();
    EXPECT_FALSE(Music().IsStreaming());
    EXPECT_FALSE(BufferPlaying());

    Music().Stop();
    EXPECT_EQ(Music().Buffer(), nullptr);
    EXPECT_EQ(Music().OpenTrack(200, 0, 1), 0);
    EXPECT_EQ(Music().StopPlayback(), 0);
    Music().UpdateVolume();
    ASSERT_EQ(Music().Start(1, 44100, 1), 1);
    EXPECT_EQ(Music().OpenTrack(200, 0, 1), 1);
}

// Muted music stays muted whatever SOUND_POW is: with the power 0 the
// group's volume 0 still pauses the music instead of playing it at full
// volume.
TEST_F(MusicTest, MutedMusicIsSilentWhateverThePower)
{
    OpenBank(200, {Frames(20)});
    StartMusic();
    ASSERT_EQ(Music().OpenTrack(200, 0, 1), 1);
    for (float power : {0.0f, 0.25f, 1.0f}) {
        SCOPED_TRACE(power);
        YSoundParams p;
        p.pow = power;
        Snd().SetParams(p);
        Snd().SetGroupVolume(3, 0.0f);
        bool silent = false;
        EXPECT_EQ(Music().MusicVolume(&silent), YMusicStream::kVolumeFloor);
        EXPECT_TRUE(silent);
        Music().UpdateVolume();
        EXPECT_FALSE(BufferPlaying());
        EXPECT_EQ(Music().PausedTrack(), 200);
        Snd().SetGroupVolume(3, 1.0f);
        Music().UpdateVolume();
        EXPECT_TRUE(BufferPlaying());
    }
    Snd().SetParams(YSoundParams());
}

// A track whose coded data ends before the length its size suggests (a
// constant bit rate and a tag behind the frames) has its true length: a
// looping one loops without a gap, a once-played one posts its end code.
TEST_F(MusicTest, TrackShorterThanItsSizeSuggestsLoopsAndEnds)
{
    std::vector<uint8_t> track = Frames(20);
    std::vector<uint8_t> tag(1500, ' ');
    std::copy_n("APETAGEX", 8, tag.begin());
    track.insert(track.end(), tag.begin(), tag.end());
    OpenBank(200, {track});
    StartMusic();
    const std::vector<int16_t> ref = Decode(Frames(20));
    ASSERT_EQ(ref.size(), 20u * 1152);

    ASSERT_EQ(Music().OpenTrack(200, 0, 1), 1);
    EXPECT_EQ(Music().Total(), 20 * musickit::kFramePcm);
    const std::vector<int16_t> out = Stream(30);
    std::vector<int16_t> want;
    while (want.size() < out.size())
        want.insert(want.end(), ref.begin(), ref.end());
    want.resize(out.size());
    EXPECT_TRUE(SamplesMatch(out, 0, want));
    EXPECT_TRUE(Music().IsStreaming());

    ASSERT_EQ(Music().PlayTrack(200, kEndCode), 1);
    int passes = 0;
    while (Music().IsStreaming() && passes < 40) {
        Stream(1);
        ++passes;
    }
    EXPECT_FALSE(Music().IsStreaming());
    EXPECT_EQ(TakeEvents(kEndCode), 1);
}
