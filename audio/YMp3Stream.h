#pragma once
// YMp3Stream: the front-end of one MPEG audio stream that the music
// streamer holds. It opens a coded source, creates the layer III decoder
// (YMp3Decoder, kept on the heap: it is large) and passes reads and seeks
// through, keeping the position.
//
// Positions and sizes are bytes of decoded PCM: 16-bit signed
// little-endian samples, two channels interleaved left first. The size is
// the decoder's estimate from the coded length and the nominal frame
// length. The source is not owned.
// Whatever thread owns the stream; the music streamer hands it between its
// main thread and its worker under its own lock.

#include <cstdint>
#include <memory>

#include "audio/YAudioSource.h"

class YMp3Decoder;

class YMp3Stream : public YAudioSource {
public:
    YMp3Stream();
    /// Deletes the decoder.
    ~YMp3Stream() override;

    /// Closes, then opens source. downsampling 0-2 (full, half, quarter
    /// rate; clamped); outputChannels 0 as the stream, 1 mono, 2 two
    /// channels, -2 two channels carrying the average. On success rate
    /// receives the output rate and stereo 1 for two output channels, else
    /// 0. Fails (0) for a source without a valid first header, free format
    /// and layers I and II. On a seekable source the first header is
    /// checked before the old decoder is replaced.
    int32_t Open(YAudioSource* source, int32_t* rate, int32_t* stereo, int32_t downsampling, int32_t outputChannels);

    /// Slot 1: closes the decoder (kept for the next open) and clears
    /// flags, position and size.
    int32_t Close() override;
    /// Slot 2: decoded PCM, at most count; short at the end of the stream
    /// or when decoding fails.
    int32_t Read(void* buffer, int32_t count) override;
    /// Slot 3: takes no bytes.
    int32_t Write(const void* buffer, int32_t count) override;
    /// Slot 4: the position reached (clamped to the size); unchanged when
    /// the stream cannot seek.
    int32_t Seek(int32_t position) override;

    /// Playing time of the position at 4 bytes per sample frame whatever
    /// the channel count; 0 while no rate is known. The forms with an
    /// argument ignore it.
    virtual int32_t GetMinutes();
    virtual int32_t GetSeconds();
    virtual int32_t GetBytePosition();
    virtual int32_t GetMinutes(int32_t ignored);
    virtual int32_t GetSeconds(int32_t ignored);

    int32_t GetRate() const { return m_rate; }
    int32_t GetStereo() const { return m_stereo; }
    /// Bits per second of the opened stream.
    int32_t GetAverageBitrate() const { return m_bitrate; }
    YMp3Decoder* Decoder() const { return m_decoder.get(); }

private:
    // Whole seconds of the position.
    int32_t PositionSeconds() const;

    std::unique_ptr<YMp3Decoder> m_decoder;
    int32_t m_stereo = 0;
    int32_t m_rate = 0;
    int32_t m_bitrate = 0;
};
