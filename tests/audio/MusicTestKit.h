#pragma once
// The music streamer under test: the sound manager's memory-only device, a
// music bank of short layer III tracks cut to whole frames from one
// encoded tune, and helpers that play the buffer segment by segment with a
// worker pass between segments.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/YMp3Stream.h"
#include "audio/YMusicStream.h"
#include "tests/audio/Mp3TestKit.h"
#include "tests/audio/SoundTestKit.h"
#include "tests/support/MemAudioSource.h"
#include "tools/mkdata/banks/BankWriter.h"

namespace musickit {

constexpr int32_t kFramePcm = 2304;  ///< bytes of one decoded mono 44100 Hz frame
constexpr int32_t kSegment = YMusicStream::kSegmentBytes;
constexpr int32_t kSegmentFrames = kSegment / 2;  ///< output frames that play one segment
constexpr int32_t kEndCode = 3009;

/// A mono 44100 Hz tune at 96 kbit/s, long enough to cut every test track.
inline const std::vector<uint8_t>& Tune()
{
    static const std::vector<uint8_t> tune = [] {
        std::vector<int16_t> pcm(44100 * 2);
        for (size_t i = 0; i < pcm.size(); ++i) {
            const double t = double(i) / 44100.0;
            pcm[i] = int16_t(9000.0 * std::sin(2.0 * 3.14159265358979 * (220.0 + 200.0 * t) * t));
        }
        return EncodeMp3(pcm, 96);
    }();
    return tune;
}

/// The first n frames of the tune.
inline std::vector<uint8_t> Frames(int n)
{
    const std::vector<uint8_t>& tune = Tune();
    const std::vector<size_t> at = mp3kit::FrameOffsets(tune);
    if (size_t(n) > at.size())
        ADD_FAILURE() << "the tune has only " << at.size() << " frames";
    const size_t end = size_t(n) < at.size() ? at[size_t(n)] : tune.size();
    return std::vector<uint8_t>(tune.begin(), tune.begin() + long(end));
}

/// What YMp3Stream decodes of bytes, as mono samples, up to its length.
inline std::vector<int16_t> Decode(const std::vector<uint8_t>& bytes, int32_t outputChannels = 0)
{
    MemAudioSource src(bytes);
    YMp3Stream s;
    int32_t rate = 0, stereo = 0;
    if (!s.Open(&src, &rate, &stereo, 0, outputChannels))
        return {};
    std::vector<int16_t> pcm(size_t(s.GetSize()) / 2);
    const int32_t got = s.Read(pcm.data(), s.GetSize());
    pcm.resize(size_t(std::max(got, 0)) / 2);
    return pcm;
}

}  // namespace musickit

class MusicTest : public SoundTest {
protected:
    YMusicStream& Music() { return app->music; }

    /// Writes a music bank of tracks numbered from first and opens it.
    void OpenBank(int32_t first, const std::vector<std::vector<uint8_t>>& tracks)
    {
        MusicBankWriter w;
        w.firstTrack = first;
        w.tracks = tracks;
        musicPath = dir.File("music.dmd");
        ASSERT_TRUE(w.Write(musicPath));
        ASSERT_EQ(app->canvas.OpenMusicBank(musicPath.c_str()), 1);
    }

    /// Starts the sound manager (flat mode) and the music, the worker run
    /// by the test unless threaded.
    void StartMusic(bool threaded = false)
    {
        ASSERT_EQ(Start(0), 1);
        Snd().SetGroupVolume(3, 1.0f);
        Music().SetManualWorker(!threaded);
        ASSERT_EQ(Music().Start(1, 44100, 1), 1);
        ASSERT_NE(Music().Buffer(), nullptr);
    }

    /// Renders frames of output and answers the left channel.
    std::vector<int16_t> Play(uint32_t frames)
    {
        std::vector<int16_t> out = Render(frames);
        std::vector<int16_t> left(frames);
        for (uint32_t i = 0; i < frames; ++i)
            left[i] = out[2 * i];
        return left;
    }

    /// count times: a worker pass, then frames of output (by default one
    /// segment's worth).
    std::vector<int16_t> Stream(int count, uint32_t frames = musickit::kSegmentFrames)
    {
        std::vector<int16_t> all;
        for (int i = 0; i < count; ++i) {
            Music().RunPass();
            std::vector<int16_t> part = Play(frames);
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }

    /// Takes every queued event with this id; answers how many there were.
    int TakeEvents(uint32_t id)
    {
        int n = 0;
        YEvent e;
        while (app->events.TakeById(e, id))
            ++n;
        return n;
    }

    bool BufferPlaying()
    {
        uint32_t status = 0;
        Music().Buffer()->GetStatus(&status);
        return (status & plat::kDsbStatusPlaying) != 0;
    }

    int32_t BufferVolume()
    {
        int32_t v = 1;
        Music().Buffer()->GetVolume(&v);
        return v;
    }

    std::string musicPath;
};
