/*
 * Wraps one decoder and mirrors its state: opening copies size, flags, rate and average bitrate
 * from it, and the byte position then follows what reads and seeks return. Closing keeps the
 * decoder object but clears the flags, which is what stops later reads and seeks. Playing time is
 * derived from position and rate on demand.
 */
#include "audio/YMp3Stream.h"

#include "audio/YMp3Decoder.h"

YMp3Stream::YMp3Stream() = default;

YMp3Stream::~YMp3Stream() = default;

int32_t YMp3Stream::Open(YAudioSource* source, int32_t* rate, int32_t* stereo, int32_t downsampling,
                         int32_t outputChannels)
{
    // Runs before the null check, so a failed open leaves the stream closed instead of still
    // playing the old source.
    Close();
    if (!source)
        return 0;
    // A source that cannot seek would lose the header bytes of a separate
    // check; the decoder's own open takes care of them instead.
    if (source->GetFlags() & kSeekable) {
        int32_t layer = 0, version = 0, streamRate = 0, mode = 0, bitrate = 0;
        if (!ParseStreamHeader(source, &layer, &version, &streamRate, &mode, &bitrate))
            return 0;
    }
    m_decoder = std::make_unique<YMp3Decoder>();
    int32_t outRate = 0;
    int32_t outStereo = 0;
    if (!m_decoder->Init(source, &outRate, &outStereo, downsampling, outputChannels)) {
        // With no decoder held, Read and Seek return early instead of using one that failed to
        // initialise.
        m_decoder.reset();
        return 0;
    }
    m_size = m_decoder->GetSize();
    m_position = 0;
    m_flags = m_decoder->GetFlags();
    m_rate = outRate;
    m_stereo = outStereo;
    m_bitrate = m_decoder->GetAverageBitrate();
    if (rate)
        *rate = outRate;
    if (stereo)
        *stereo = outStereo;
    return 1;
}

int32_t YMp3Stream::Close()
{
    if (m_decoder)
        m_decoder->Close();
    m_rate = 0;
    m_stereo = 0;
    m_bitrate = 0;
    return YAudioSource::Close();
}

int32_t YMp3Stream::Read(void* buffer, int32_t count)
{
    if (!m_decoder || !(m_flags & kReadable))
        return 0;
    const int32_t n = m_decoder->Read(buffer, count);
    m_position += n;
    return n;
}

int32_t YMp3Stream::Write(const void*, int32_t) { return 0; }

int32_t YMp3Stream::Seek(int32_t position)
{
    if (!m_decoder || !(m_flags & kSeekable))
        return m_position;
    m_position = m_decoder->Seek(position);
    return m_position;
}

// At 44100 Hz a second is 176400 bytes, so position 13230000 gives 75, reported as 1 minute and 15
// seconds.
int32_t YMp3Stream::PositionSeconds() const { return m_rate > 0 ? m_position / (m_rate * 4) : 0; }

int32_t YMp3Stream::GetMinutes() { return PositionSeconds() / 60; }

int32_t YMp3Stream::GetSeconds() { return PositionSeconds() % 60; }

int32_t YMp3Stream::GetBytePosition() { return m_position; }

int32_t YMp3Stream::GetMinutes(int32_t) { return GetMinutes(); }

int32_t YMp3Stream::GetSeconds(int32_t) { return GetSeconds(); }
