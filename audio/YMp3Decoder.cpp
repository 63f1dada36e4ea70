// Opening, reading and seeking of the decoded PCM.

#include "audio/YMp3Decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

YMp3Decoder::YMp3Decoder()
{
    ResetState();
    // Gives the synthesis a valid two-channel set-up until Init repeats this with the stream's own
    // channel count.
    m_synth.Init(2, 0, 0);
}

YMp3Decoder::~YMp3Decoder() = default;

// Leaves the synthesis, the stage timing pointer and the reference-transform switch alone, so
// these settings survive closing and reopening.
void YMp3Decoder::ResetState()
{
    m_source = nullptr;
    std::memset(m_bitBuffer, 0, sizeof m_bitBuffer);
    m_bitCount = 0;
    m_bitPos = 0;
    m_sourceEnded = false;
    m_windowStart = 0;
    m_index.clear();
    m_index.shrink_to_fit();
    m_indexed = false;
    m_nextFrame = 0;
    m_nominalBackup = 0;
    m_header = Header{};
    m_streamLayer = 0;
    m_streamSfIndex = 0;
    m_streamVersion = 0;
    m_streamChannels = 2;
    m_notSeekable = false;
    m_slotSize = 1;
    m_wholeBytes = 0;
    m_fracNum = 0;
    // A denominator of 1 keeps the division in FrameOffset valid before a stream is configured.
    m_fracDen = 1;
    m_backupFrames = 0;
    m_configBytesPerFrame = 0;
    std::memset(m_frameBuffer, 0, sizeof m_frameBuffer);
    m_frameBufferValid = false;
    m_frameCounter = 0;
    m_delivered = 0;
    m_totalFrames = 0;
    m_bytesPerFrame = 0;
    m_streamRate = 0;
    m_outputRate = 0;
    m_averageBitrate = 0;
    m_mutedFrames = 0;
    m_resFill = 0;
    m_resBitPos = 0;
    std::memset(m_reservoir, 0, sizeof m_reservoir);
    std::memset(m_overlap, 0, sizeof m_overlap);
    std::memset(m_subband, 0, sizeof m_subband);
    std::memset(m_isPos, 0, sizeof m_isPos);
    std::memset(m_scaleLong, 0, sizeof m_scaleLong);
    std::memset(m_scaleShort, 0, sizeof m_scaleShort);
    std::memset(m_spectrum, 0, sizeof m_spectrum);
    std::memset(m_work, 0, sizeof m_work);
}

bool YMp3Decoder::Init(YAudioSource* source, int32_t* rate, int32_t* stereo, int32_t downsampling,
                       int32_t outputChannels)
{
    ResetState();
    ResetSource();
    FirstHeader first;
    uint8_t consumed[4];
    int32_t consumedCount = 0;
    // A seekable source gets the index of its frames: the true length and
    // frame-exact seeks also for variable bit rates and damaged streams.
    const bool seekable = source && (source->GetFlags() & kSeekable) != 0;
    if (seekable ? !FindFrames(source, &first, &m_index) : !ParseFirstHeader(source, &first, consumed, &consumedCount))
        return false;
    m_streamLayer = first.layer;
    m_streamVersion = first.version;
    m_streamSfIndex = first.sfIndex;
    // The first header's mode code is 0 for one channel, unlike Header::mode, where 3 means single
    // channel.
    m_streamChannels = first.mode == 0 ? 1 : 2;
    m_averageBitrate = first.bitrate;

    m_notSeekable = !seekable;
    m_indexed = seekable && first.layer == 3;

    m_synth.Init(m_streamChannels, downsampling, outputChannels);
    if (!Configure(first.layer, first.bitrate, first.rate, first.mode)) {
        ResetState();
        return false;
    }

    // Set only once Configure has succeeded, so Read and Seek answer 0 on an object whose opening
    // failed.
    m_source = source;
    // Kept apart because Seek overwrites m_backupFrames on an indexed stream, and IndexedBackup
    // needs the nominal count as its lower bound.
    m_nominalBackup = m_backupFrames;
    m_windowStart = source->GetPosition();
    // Header bytes that the source could not give back start the window.
    std::memcpy(m_bitBuffer, consumed, consumedCount);
    m_bitCount = consumedCount;

    m_frameCounter = 0;
    m_streamRate = first.rate;
    const int32_t shift = m_synth.GetRateShift();
    m_outputRate = first.rate >> shift;
    // Scales the PCM size of a frame by rate and then by channels. A stereo frame of 4608 bytes at
    // half rate with one output channel gives 2304 * 1 / 2 = 1152.
    m_bytesPerFrame = (m_configBytesPerFrame >> shift) * m_synth.GetOutputChannels() / m_streamChannels;
    // Marks the frame buffer as used up, so the first Read decodes a frame instead of copying from
    // it.
    m_delivered = m_bytesPerFrame;
    m_frameBufferValid = false;

    if (m_indexed) {
        // Limits the frame count so that the size in bytes fits 32 bits: with 4608 bytes per frame
        // at most 466033 frames are counted.
        const int64_t most = INT32_MAX / m_bytesPerFrame;
        m_totalFrames = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(m_index.size()), most));
        m_size = m_totalFrames * m_bytesPerFrame;
        m_flags = kReadable | kSeekable;
    } else if (seekable) {
        // The source size over the nominal frame length, rounded.
        double den = static_cast<double>(m_fracDen);
        double frameBytes = (static_cast<double>(m_wholeBytes) * den + m_fracNum) * m_slotSize;
        double frames = std::floor((static_cast<double>(source->GetSize()) + m_slotSize) * den / frameBytes + 0.5);
        double most = static_cast<double>(INT32_MAX / m_bytesPerFrame);
        m_totalFrames = static_cast<int32_t>(std::clamp(frames, 0.0, most));
        m_size = m_totalFrames * m_bytesPerFrame;
        m_flags = kReadable | kSeekable;
    } else {
        m_totalFrames = 0;
        m_size = 0;
        m_flags = kReadable;
    }
    m_position = 0;
    if (rate)
        *rate = m_outputRate;
    if (stereo)
        *stereo = m_synth.GetOutputChannels() == 2 ? 1 : 0;
    return true;
}

int32_t YMp3Decoder::Close()
{
    // Runs before the reset, so an override still finds the state of the stream.
    OnClose();
    ResetState();
    return YAudioSource::Close();
}

// Alternates between whole frames decoded into the caller's memory and partial ones copied from
// the frame buffer. From the start, with 4608 bytes per frame, a count of 10000 decodes two frames
// directly, then a third into the buffer, of which 784 bytes are copied; the next Read continues
// at byte 784.
int32_t YMp3Decoder::Read(void* buffer, int32_t count)
{
    if (!m_source || !buffer || count <= 0 || m_bytesPerFrame <= 0)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        if (m_delivered >= m_bytesPerFrame) {
            if (count - done >= m_bytesPerFrame) {
                // A whole frame goes straight to the caller.
                if (!DecodeFrame(out + done))
                    break;
                ++m_frameCounter;
                done += m_bytesPerFrame;
                // The counter has moved past the frame in the buffer, so Seek must not take the
                // buffer for the current frame.
                m_frameBufferValid = false;
                continue;
            }
            if (!DecodeFrame(m_frameBuffer))
                break;
            ++m_frameCounter;
            m_delivered = 0;
            m_frameBufferValid = true;
        }
        int32_t n = std::min(m_bytesPerFrame - m_delivered, count - done);
        std::memcpy(out + done, m_frameBuffer + m_delivered, n);
        m_delivered += n;
        done += n;
    }
    if (!m_notSeekable) {
        // Holds for both paths: after a direct decode m_delivered still equals the frame size, so
        // the sum is the end of that frame. In the example above it is 2 * 4608 + 784 = 10000.
        int64_t pos = static_cast<int64_t>(m_frameCounter - 1) * m_bytesPerFrame + m_delivered;
        m_position = static_cast<int32_t>(std::clamp<int64_t>(pos, 0, INT32_MAX));
    }
    return done;
}

int32_t YMp3Decoder::Write(const void*, int32_t) { return 0; }

int64_t YMp3Decoder::FrameOffset(int64_t n) const
{
    if (m_fracDen <= 0)
        return 0;
    // The fraction is multiplied by n before the division, so partial bytes add up instead of
    // being lost per frame. With 417 whole bytes, a fraction of 47/49 and slot size 1, frame 100
    // starts at 41700 + 95 = 41795.
    return (static_cast<int64_t>(m_fracNum) * n / m_fracDen + static_cast<int64_t>(m_wholeBytes) * n) * m_slotSize;
}

int32_t YMp3Decoder::IndexedBackup(int32_t f) const
{
    // The largest value main_data_begin can take: nine bits in MPEG-1, eight in the lower-rate
    // versions.
    const int32_t most = m_streamVersion == 0 ? 511 : 255;
    const int32_t side = m_streamVersion == 0 ? (m_streamChannels == 1 ? 17 : 32) : (m_streamChannels == 1 ? 9 : 17);
    // Starts with the two frames that are decoded ahead of the target, then walks back until the
    // frames before them hold enough main data or the stream's start is reached. An MPEG-1 stereo
    // frame of 417 bytes counts 417 - 4 - 2 - 32 = 379, so two more frames are needed and the
    // result is 4, unless the nominal count is larger.
    int32_t backup = 2;
    int64_t held = 0;
    while (held < most && f - backup - 1 >= 0) {
        ++backup;
        const int32_t k = f - backup;
        // The two CRC bytes are subtracted whether or not the frame has them, so the estimate errs
        // towards more back-up frames.
        if (k < static_cast<int32_t>(m_index.size()))
            held += std::max(m_index[k].length - 4 - 2 - side, 0);
    }
    return std::max(backup, m_nominalBackup);
}

int32_t YMp3Decoder::Seek(int32_t position)
{
    if (m_notSeekable || !m_source || m_bytesPerFrame <= 0)
        return 0;
    const int64_t total = static_cast<int64_t>(m_totalFrames) * m_bytesPerFrame;
    // The end itself is a valid target: it gives f equal to the total frame count and r = 0.
    const int64_t p = std::clamp<int64_t>(position, 0, total);
    const int32_t f = static_cast<int32_t>(p / m_bytesPerFrame);
    const int32_t r = static_cast<int32_t>(p % m_bytesPerFrame);

    // Within the frame in the frame buffer only the delivered count moves.
    // A frame decoded straight into a caller's buffer is not in it.
    if (m_frameBufferValid && f == m_frameCounter - 1) {
        m_delivered = r;
        m_position = static_cast<int32_t>(p);
        return m_position;
    }

    m_frameCounter = f;
    if (m_indexed)
        m_backupFrames = IndexedBackup(f);
    const int32_t start = std::max(f - m_backupFrames, 0);
    // Back-up frames that would lie before the stream's start. For f = 1 and a back-up of 4, start
    // is 0 and the shortfall 3, which leaves Resync one frame to consume.
    const int32_t shortfall = std::max(m_backupFrames - f, 0);
    int64_t offset = m_indexed
                         ? (start < static_cast<int32_t>(m_index.size()) ? m_index[start].offset : m_source->GetSize())
                         : FrameOffset(start);
    offset = std::clamp<int64_t>(offset, 0, INT32_MAX);
    // Must name the same frame as the source offset, since indexed headers are taken from the list
    // in step with the source.
    m_nextFrame = start;
    m_source->Seek(static_cast<int32_t>(offset));
    m_windowStart = m_source->GetPosition();
    // Resync expects an empty bit reader, so bytes read at the old place are dropped along with
    // the end-of-source mark, which says nothing about the new place.
    std::memset(m_bitBuffer, 0, sizeof m_bitBuffer);
    m_bitCount = 0;
    m_bitPos = 0;
    m_sourceEnded = false;

    Resync(shortfall);

    m_frameBufferValid = false;
    m_delivered = m_bytesPerFrame;
    // At a frame boundary nothing is decoded, and the next Read can write that frame straight to
    // its caller. Inside a frame the target is decoded now and its first r bytes count as read. If
    // that fails, the position answered below is the start of frame f.
    if (r > 0 && DecodeFrame(m_frameBuffer)) {
        ++m_frameCounter;
        m_delivered = r;
        m_frameBufferValid = true;
    }
    int64_t pos = static_cast<int64_t>(m_frameCounter - 1) * m_bytesPerFrame + m_delivered;
    m_position = static_cast<int32_t>(std::clamp<int64_t>(pos, 0, INT32_MAX));
    return m_position;
}
