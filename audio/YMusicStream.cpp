#include "audio/YMusicStream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <system_error>

#include "audio/YBankAudioSource.h"
#include "audio/YSound.h"
#include "audio/YSoundHost.h"
#include "core/YEventQueue.h"
#include "core/YLog.h"
#include "platform/PlatSound.h"

namespace {

constexpr int32_t kMusicGroup = 3;

}  // namespace

/// What the worker tells about its end; shared so that it stays valid for
/// a worker that was abandoned.
struct YMusicStream::WorkerExit {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
};

int32_t MusicThreadProc(YMusicStream* stream)
{
    stream->ThreadLoop();
    return 1;
}

YMusicStream::YMusicStream(YSoundHost* host) : m_host(host) {}

YMusicStream::~YMusicStream()
{
    if (m_abandoned) {
        // Only once the abandoned worker has ended may its objects go.
        if (!WaitWorkerEnded(0))
            return;
        m_abandoned = false;
        m_exit.reset();
    }
    Stop();
}

// ---------------------------------------------------------------------------
// Start and stop

int32_t YMusicStream::Start(int32_t loop, int32_t rate, int32_t channels)
{
    if (m_abandoned)
        return 0;
    // A running worker must end before another one starts.
    if (m_thread.joinable() || m_buffer || m_source)
        Stop();
    if (m_abandoned)
        return 0;

    m_enabled = (m_sound && m_sound->IsEnabled() && m_sound->Device()) ? 1 : 0;
    if (!m_enabled)
        return 0;
    m_loop = loop;
    m_rate = rate;
    m_stereo = channels;
    m_bufferChannels = channels;
    m_endCode = -1;
    m_buffer = nullptr;
    m_streaming = 0;

    plat::WaveFormat format;
    format.formatTag = plat::kWaveFormatPcm;
    format.channels = uint16_t(std::clamp(channels, 0, 0xFFFF));
    format.samplesPerSec = uint32_t(std::max(rate, 0));
    format.bitsPerSample = 16;
    format.blockAlign = uint16_t(format.channels * 2);
    format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
    plat::BufferDesc desc;
    // Frequency control lets a track play at its own rate.
    desc.flags = plat::kDsbCapsGetCurrentPosition2 | plat::kDsbCapsCtrlVolume | plat::kDsbCapsCtrlFrequency;
    desc.bytes = uint32_t(m_bufferBytes);
    desc.format = &format;
    plat::SoundDevice* device = m_sound->Device();
    if (plat::SoundFailed(device->CreateSoundBuffer(desc, &m_buffer))) {
        desc.flags |= plat::kDsbCapsLocSoftware;
        if (plat::SoundFailed(device->CreateSoundBuffer(desc, &m_buffer))) {
            m_buffer = nullptr;
            YLog("music", "cannot create the music buffer (%d channels, %d Hz)", channels, rate);
            UpdateVolume();
            return 1;
        }
    }

    m_endSignal = false;
    m_quit = false;
    // Raising the worker's priority is not open to an unprivileged process
    // here; it runs at normal priority.
    if (!m_manualWorker) {
        auto exit = std::make_shared<WorkerExit>();
        try {
            m_thread = std::thread([this, exit] {
                MusicThreadProc(this);
                {
                    std::lock_guard<std::mutex> lock(exit->mutex);
                    exit->done = true;
                }
                exit->cv.notify_all();
            });
        } catch (const std::system_error& e) {
            YLog("music", "cannot start the music thread: %s", e.what());
            ReleaseBuffer();
            m_enabled = 0;
            return 0;
        }
        m_exit = std::move(exit);
    }
    UpdateVolume();
    return 1;
}

void YMusicStream::Stop()
{
    if (m_abandoned)
        return;
    if (!m_enabled && !m_buffer && !m_source && !m_thread.joinable())
        return;
    // The worker may be in a pass: signal it without the lock.
    if (m_buffer)
        m_buffer->Stop();
    m_streaming = 0;
    m_quit = true;
    m_wake.notify_all();
    if (m_thread.joinable()) {
        if (!WaitWorkerEnded(m_stopWaitMs)) {
            // No safe way to end it from outside: leave it running with
            // everything it may touch, and keep the music off.
            m_thread.detach();
            m_abandoned = true;
            m_enabled = 0;
            YLog("music", "the music thread did not stop within %d ms; abandoned", m_stopWaitMs);
            return;
        }
        m_thread.join();
        m_exit.reset();
    }
    std::lock_guard<std::mutex> lock(m_lock);
    ReleaseBuffer();
    m_stream.Close();
    delete m_source;
    m_source = nullptr;
    m_quit = false;
    m_endSignal = false;
    ForgetBufferedData();
}

bool YMusicStream::WaitWorkerEnded(int32_t ms)
{
    if (!m_exit)
        return true;
    std::unique_lock<std::mutex> lock(m_exit->mutex);
    return m_exit->cv.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)),
                               [this] { return m_exit->done; });
}

void YMusicStream::ReleaseBuffer()
{
    if (m_buffer) {
        m_buffer->Release();
        m_buffer = nullptr;
    }
}

void YMusicStream::ForgetBufferedData()
{
    std::fill(std::begin(m_filled), std::end(m_filled), 0);
    m_cursorSegment = 0;
    m_endSegment = -1;
}

int32_t YMusicStream::StopPlayback()
{
    if (m_abandoned || !m_enabled)
        return 1;
    if (!m_buffer)
        return 0;
    std::lock_guard<std::mutex> lock(m_lock);
    m_buffer->Stop();
    m_streaming = 0;
    ForgetBufferedData();
    // Stopped music is not resumed by a later volume change.
    m_pausedTrack = 0;
    m_pausedPosition = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Tracks

int32_t YMusicStream::OpenTrack(int32_t track, int32_t position, int32_t restart)
{
    if (track == 0)
        return 0;
    if (m_abandoned)
        return 1;
    std::lock_guard<std::mutex> lock(m_lock);
    return OpenTrackLocked(track, position, restart);
}

int32_t YMusicStream::PlayTrack(int32_t track, int32_t endCode)
{
    if (m_abandoned)
        return track != 0 ? 1 : 0;
    std::lock_guard<std::mutex> lock(m_lock);
    m_loop = 0;
    m_endCode = endCode;
    return OpenTrackLocked(track, 0, 1);
}

bool YMusicStream::ReadOrSilence(uint8_t* out, int32_t count)
{
    const int32_t got = std::max(m_stream.Read(out, count), 0);
    if (got < count)
        std::memset(out + got, 0, size_t(count - got));
    return got >= count;
}

int32_t YMusicStream::OpenTrackLocked(int32_t track, int32_t position, int32_t restart)
{
    if (track == 0)
        return 0;
    if (!m_enabled)
        return 1;
    if (!m_buffer)
        return 0;
    m_currentTrack = track;
    uint32_t status = 0;
    if (!plat::SoundFailed(m_buffer->GetStatus(&status)) && (status & plat::kDsbStatusPlaying)) {
        if (!restart)
            return 0;
        m_buffer->Stop();
    }

    m_streaming = 0;
    m_endSignal = false;
    m_quit = false;
    m_stream.Close();
    delete m_source;
    m_source = nullptr;

    auto* source = new YBankAudioSource(m_host ? m_host->SoundBanks() : nullptr);
    if (!source->Open(track, 0)) {
        YLog("music", "track %d is in no music bank", track);
        delete source;
        return 0;
    }
    m_source = source;
    // The decoded data goes into the buffer as it is: decode to the
    // buffer's channel count and play at the stream's rate.
    if (!m_stream.Open(source, &m_rate, &m_stereo, 0, m_bufferChannels)) {
        YLog("music", "track %d is not a layer III stream", track);
        delete m_source;
        m_source = nullptr;
        return 0;
    }
    m_total = m_stream.GetSize();
    if (m_total <= 0) {
        YLog("music", "track %d holds no decodable data", track);
        return 0;
    }
    if (plat::SoundFailed(m_buffer->SetFrequency(uint32_t(m_rate))))
        YLog("music", "track %d: the buffer cannot play %d Hz", track, m_rate);

    const int32_t S = m_segmentBytes;
    m_buffer->SetCurrentPosition(0);
    // About a second's worth of a stereo stream; never more than the ring
    // can hold with one segment to spare, so the cursor segment stays in it.
    int64_t prime = (int64_t(m_rate) * m_stereo / S + 1) * S;
    prime = std::min<int64_t>(prime, m_bufferBytes - S);
    int32_t segments = 0;
    void* p1 = nullptr;
    uint32_t n1 = 0;
    if (position > 0 && int64_t(m_total) - position >= prime) {
        m_stream.Seek(position);
        if (plat::SoundFailed(m_buffer->Lock(0, uint32_t(prime), &p1, &n1, nullptr, nullptr, 0)))
            return 0;
        ReadOrSilence(static_cast<uint8_t*>(p1), int32_t(std::min<int64_t>(prime, n1)));
        segments = int32_t(prime / S);
    } else {
        prime = std::min<int64_t>(prime, m_total);
        segments = int32_t(prime / S + (prime % S ? 1 : 0));
        if (plat::SoundFailed(m_buffer->Lock(0, uint32_t(segments * S), &p1, &n1, nullptr, nullptr, 0)))
            return 0;
        const int32_t want = int32_t(std::min<int64_t>(n1, m_total));
        ReadOrSilence(static_cast<uint8_t*>(p1), want);
        std::memset(static_cast<uint8_t*>(p1) + want, 0, n1 - uint32_t(want));
    }
    if (plat::SoundFailed(m_buffer->Unlock(p1, n1, nullptr, 0)))
        return 0;

    for (int32_t s = 0; s < m_segmentCount; ++s)
        m_filled[s] = s < segments ? 1 : 0;
    m_cursorSegment = segments;
    m_endSegment = -1;
    // A once-played track that fits in the prime ends in its last segment.
    if (!m_loop && m_stream.GetPosition() >= m_total)
        m_endSegment = segments - 1;

    m_buffer->SetCurrentPosition(0);
    m_buffer->SetVolume(MusicVolume(nullptr));
    m_buffer->Play(0, 0, plat::kDsbPlayLooping);
    m_streaming = 1;
    // An explicit open replaces a track waiting to be resumed.
    m_pausedTrack = 0;
    m_pausedPosition = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Volume and pause

int32_t YMusicStream::MusicVolume(bool* silent) const
{
    float group = m_sound ? m_sound->GetGroupVolume(kMusicGroup) : 1.0f;
    if (!(group > 0.0f))
        group = 0.0f;
    const float power = m_sound ? m_sound->Params().pow : 0.25f;
    const double v = std::pow(double(group), double(power));
    if (silent)
        *silent = v == 0.0;
    const double volume = std::clamp((v - 1.0) * 10000.0, double(kVolumeFloor), 0.0);
    return int32_t(volume);
}

void YMusicStream::UpdateVolume()
{
    if (m_abandoned || !m_buffer)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    uint32_t status = 0;
    if (!plat::SoundFailed(m_buffer->GetStatus(&status)) && status == plat::kDsbStatusBufferLost) {
        if (plat::SoundFailed(m_buffer->Restore()))
            return;
    }
    bool silent = false;
    const int32_t volume = MusicVolume(&silent);
    if (silent) {
        PauseLocked();
        return;
    }
    if (m_pausedTrack) {
        const int32_t track = m_pausedTrack;
        const int32_t position = m_pausedPosition;
        OpenTrackLocked(track, position, 1);
        m_pausedTrack = 0;
        m_pausedPosition = 0;
    }
    m_buffer->SetVolume(volume);
}

void YMusicStream::Pause()
{
    if (m_abandoned || !m_enabled || !m_buffer)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    PauseLocked();
}

void YMusicStream::PauseLocked()
{
    if (!m_enabled || !m_buffer)
        return;
    // Only playing music has a place to resume at; pausing again keeps the
    // first one.
    uint32_t status = 0;
    if (plat::SoundFailed(m_buffer->GetStatus(&status)) || !(status & plat::kDsbStatusPlaying))
        return;
    const int32_t now = PlayingSegment();
    if (now >= 0)
        MarkPlayedSegments(now, false);
    int32_t waiting = 0;
    for (int32_t s = 0; s < m_segmentCount; ++s)
        waiting += m_filled[s] ? 1 : 0;
    const int64_t position = m_stream.GetPosition();
    int64_t x = position - int64_t(m_segmentBytes) * waiting;
    x = x / m_segmentBytes * m_segmentBytes;
    x = std::clamp<int64_t>(x, 0, position);
    m_pausedPosition = int32_t(x);
    m_pausedTrack = m_currentTrack;
    m_buffer->Stop();
    m_streaming = 0;
    ForgetBufferedData();
}

// ---------------------------------------------------------------------------
// Worker

void YMusicStream::ThreadLoop()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (PassLocked())
        m_wake.wait_for(lock, std::chrono::milliseconds(kPassMs), [this] { return m_quit.load(); });
}

bool YMusicStream::RunPass()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return PassLocked();
}

bool YMusicStream::PassLocked()
{
    if (m_endSignal) {
        if (m_buffer)
            m_buffer->Stop();
        m_streaming = 0;
        m_endSignal = false;
    }
    if (m_quit) {
        m_quit = false;
        return false;
    }
    if (m_streaming)
        Refill();
    return true;
}

int32_t YMusicStream::PlayingSegment() const
{
    uint32_t play = 0;
    if (!m_buffer || plat::SoundFailed(m_buffer->GetCurrentPosition(&play, nullptr)))
        return -1;
    const int64_t segment = play / uint32_t(m_segmentBytes);
    return segment < m_segmentCount ? int32_t(segment) : -1;
}

void YMusicStream::MarkPlayedSegments(int32_t now, bool signalEnd)
{
    auto mark = [&](int32_t s) {
        m_filled[s] = 0;
        if (signalEnd && s == m_endSegment) {
            m_endSignal = true;
            m_endSegment = -1;
        }
    };
    if (now > m_cursorSegment) {
        for (int32_t s = m_cursorSegment; s < now; ++s)
            mark(s);
    } else if (now < m_cursorSegment) {
        for (int32_t s = m_cursorSegment; s < m_segmentCount; ++s)
            mark(s);
        for (int32_t s = 0; s < now; ++s)
            mark(s);
    }
}

void YMusicStream::Refill()
{
    if (m_refillHook)
        m_refillHook();
    const int32_t now = PlayingSegment();
    if (now < 0)
        return;
    MarkPlayedSegments(now, true);
    for (int32_t s = m_cursorSegment; s < m_segmentCount; ++s) {
        if (!m_filled[s]) {
            DecodeSegment(s);
            m_filled[s] = 1;
        }
    }
    for (int32_t s = 0; s < now; ++s) {
        if (!m_filled[s]) {
            DecodeSegment(s);
            m_filled[s] = 1;
        }
    }
    m_cursorSegment = now;
}

void YMusicStream::DecodeSegment(int32_t segment)
{
    const int32_t S = m_segmentBytes;
    uint8_t data[kSegmentBytes] = {};
    const int32_t left = std::max(m_total - m_stream.GetPosition(), 0);
    bool shortRead = false;

    if (left >= S) {
        if (!ReadOrSilence(data, S)) {
            std::memset(data, 0, size_t(S));
            shortRead = true;
        }
        if (!m_loop && left == S)
            m_endSegment = segment;
    } else if (m_loop) {
        if (left > 0 && !ReadOrSilence(data, left)) {
            std::memset(data, 0, size_t(left));
            shortRead = true;
        }
        m_stream.Seek(0);
        if (!ReadOrSilence(data + left, S - left))
            shortRead = true;
    } else if (left > 0) {
        if (!ReadOrSilence(data, left)) {
            std::memset(data, 0, size_t(left));
            shortRead = true;
        }
        m_endSegment = segment;
    }
    if (shortRead) {
        m_endSignal = true;
        YLog("music", "track %d: decoding ended early at byte %d of %d", m_currentTrack, m_stream.GetPosition(),
             m_total);
    }
    if (left == 0 && m_endCode != -1) {
        if (m_host)
            m_host->Events()->Post(uint32_t(m_endCode), 0, 0);
        m_endCode = -1;
    }

    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0;
    uint32_t n2 = 0;
    if (plat::SoundFailed(m_buffer->Lock(uint32_t(segment * S), uint32_t(S), &p1, &n1, &p2, &n2, 0)))
        return;
    std::memcpy(p1, data, std::min<uint32_t>(n1, uint32_t(S)));
    if (p2 && n2 && n1 < uint32_t(S))
        std::memcpy(p2, data + n1, std::min<uint32_t>(n2, uint32_t(S) - n1));
    m_buffer->Unlock(p1, n1, p2, n2);
}
