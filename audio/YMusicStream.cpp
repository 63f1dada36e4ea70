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

/// Everything the worker touches, shared between the streamer and the
/// worker so that it lives as long as either of them. The operations are
/// the streamer's; the streamer forwards to them.
class YMusicStream::Core : public std::enable_shared_from_this<YMusicStream::Core> {
public:
    explicit Core(YSoundHost* host) : m_host(host) {}
    ~Core();

    int32_t Start(int32_t loop, int32_t rate, int32_t channels);
    void Stop();
    int32_t StopPlayback();
    int32_t OpenTrack(int32_t track, int32_t position, int32_t restart);
    int32_t PlayTrack(int32_t track, int32_t endCode);
    void Pause();
    void UpdateVolume();
    void ThreadLoop();
    bool RunPass();
    bool WaitWorkerEnded(int32_t ms);
    int32_t MusicVolume(bool* silent) const;
    // The streamer goes while the abandoned worker still runs: the worker
    // ends at its next step without touching the owner's objects.
    void Orphan();

    struct WorkerExit;
    using Lock = std::unique_lock<std::timed_mutex>;

    // Takes the lock for a main-thread operation, waiting at most kLockWaitMs.
    Lock TryLock(const char* what);
    // The following expect the lock to be held (or no worker to exist).
    int32_t OpenTrackLocked(int32_t track, int32_t position, int32_t restart);
    void PauseLocked();
    bool PassLocked();
    void Refill();
    void DecodeSegment(int32_t segment);
    void MarkPlayedSegments(int32_t now, bool signalEnd);
    void ForgetBufferedData();
    bool ReadOrSilence(uint8_t* out, int32_t count);
    int32_t PlayingSegment() const;
    void ReleaseBuffer();
    // Posts to the owner's queue unless the owner has gone; the caller
    // holds the owner lock.
    void PostEndCode(int32_t code);

    // Fields in the order of the streamer's model.
    int32_t m_loop = 1;
    std::atomic<int32_t> m_streaming{0};
    int32_t m_rate = 0;
    int32_t m_stereo = 0;
    plat::SoundBuffer* m_buffer = nullptr;  ///< owned reference
    int32_t m_enabled = 0;
    int32_t m_endCode = -1;
    int32_t m_pausedTrack = 0;
    int32_t m_pausedPosition = 0;
    int32_t m_currentTrack = 0;
    std::thread m_thread;
    std::shared_ptr<WorkerExit> m_exit;  ///< shared with the worker, which outlives nothing else
    bool m_endSignal = false;            ///< stop the buffer on the next pass
    std::atomic<bool> m_quit{false};
    int32_t m_cursorSegment = 0;
    int32_t m_endSegment = -1;
    int32_t m_filled[kMaxSegments] = {};
    int32_t m_segmentCount = kSegmentCount;
    int32_t m_bufferBytes = kBufferBytes;
    int32_t m_segmentBytes = kSegmentBytes;
    int32_t m_total = 0;
    YMp3Stream m_stream;
    YBankAudioSource* m_source = nullptr;  ///< owned
    YSoundHost* m_host;
    YSound* m_sound = nullptr;

    int32_t m_bufferChannels = 1;        ///< channels of the buffer's format
    std::timed_mutex m_lock;             ///< held by the worker for each pass
    std::condition_variable_any m_wake;  ///< wakes the sleeping worker for quit
    bool m_manualWorker = false;
    std::atomic<bool> m_abandoned{false};
    int32_t m_stopWaitMs = kStopWaitMs;
    std::function<void()> m_refillHook;
    std::mutex m_ownerLock;               ///< held by the worker while it reads the banks or posts
    std::atomic<bool> m_orphaned{false};  ///< the streamer has gone
};

/// What the worker tells about its end.
struct YMusicStream::Core::WorkerExit {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
};

int32_t MusicThreadProc(YMusicStream* stream)
{
    stream->ThreadLoop();
    return 1;
}

YMusicStream::YMusicStream(YSoundHost* host) : m_core(std::make_shared<Core>(host)) {}

YMusicStream::~YMusicStream()
{
    if (m_core->m_abandoned) {
        // The abandoned worker keeps the core; it frees it when it ends.
        if (!m_core->WaitWorkerEnded(0)) {
            m_core->Orphan();
            return;
        }
        m_core->m_abandoned = false;
        m_core->m_exit.reset();
    }
    m_core->Stop();
}

YMusicStream::Core::~Core()
{
    // Also on the worker of an orphaned core, when the buffer was left to
    // it: a secondary buffer needs only the mixer it shares.
    ReleaseBuffer();
    m_stream.Close();
    delete m_source;
}

void YMusicStream::Core::Orphan()
{
    std::unique_lock<std::mutex> owner(m_ownerLock, std::defer_lock);
    // The worker holds the owner lock only while it reads or posts.
    for (int32_t waited = 0; !owner.try_lock() && waited < m_stopWaitMs; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m_orphaned = true;
    // The buffer goes now; a worker stuck inside a pass (a bank read that
    // does not return) keeps it and releases it with the core. It reads
    // through the source's own track reader and leaves the pass as soon as
    // the read returns, so it touches nothing of the owner's.
    if (owner.owns_lock())
        ReleaseBuffer();
    else
        YLog("music", "the abandoned music thread is still inside a pass");
    m_quit = true;
    m_wake.notify_all();
}

YMusicStream::Core::Lock YMusicStream::Core::TryLock(const char* what)
{
    Lock lock(m_lock, std::chrono::milliseconds(kLockWaitMs));
    if (!lock.owns_lock())
        YLog("music", "%s: the music thread is busy for more than %d ms", what, kLockWaitMs);
    return lock;
}

void YMusicStream::Core::PostEndCode(int32_t code)
{
    // Called from a pass, which holds the owner lock.
    if (m_orphaned)
        return;
    if (m_host)
        m_host->Events()->Post(uint32_t(code), 0, 0);
}

// ---------------------------------------------------------------------------
// The streamer's operations go to the core.

int32_t YMusicStream::Start(int32_t loop, int32_t rate, int32_t channels)
{
    return m_core->Start(loop, rate, channels);
}
void YMusicStream::Stop() { m_core->Stop(); }
int32_t YMusicStream::StopPlayback() { return m_core->StopPlayback(); }
int32_t YMusicStream::OpenTrack(int32_t track, int32_t position, int32_t restart)
{
    return m_core->OpenTrack(track, position, restart);
}
int32_t YMusicStream::PlayTrack(int32_t track, int32_t endCode) { return m_core->PlayTrack(track, endCode); }
void YMusicStream::Pause() { m_core->Pause(); }
void YMusicStream::UpdateVolume() { m_core->UpdateVolume(); }
void YMusicStream::ThreadLoop() { m_core->ThreadLoop(); }
bool YMusicStream::RunPass() { return m_core->RunPass(); }
bool YMusicStream::WaitWorkerEnded(int32_t ms) { return m_core->WaitWorkerEnded(ms); }
int32_t YMusicStream::MusicVolume(bool* silent) const { return m_core->MusicVolume(silent); }
void YMusicStream::SetSound(YSound* sound) { m_core->m_sound = sound; }
void YMusicStream::SetManualWorker(bool manual) { m_core->m_manualWorker = manual; }
void YMusicStream::SetStopWaitMs(int32_t ms) { m_core->m_stopWaitMs = ms; }
void YMusicStream::SetRefillHook(std::function<void()> hook) { m_core->m_refillHook = std::move(hook); }
int32_t YMusicStream::IsEnabled() const { return m_core->m_enabled; }
int32_t YMusicStream::IsStreaming() const { return m_core->m_streaming; }
bool YMusicStream::HasWorker() const { return m_core->m_thread.joinable(); }
bool YMusicStream::IsAbandoned() const { return m_core->m_abandoned; }
plat::SoundBuffer* YMusicStream::Buffer() const { return m_core->m_buffer; }
int32_t YMusicStream::Loop() const { return m_core->m_loop; }
int32_t YMusicStream::Rate() const { return m_core->m_rate; }
int32_t YMusicStream::Stereo() const { return m_core->m_stereo; }
int32_t YMusicStream::EndCode() const { return m_core->m_endCode; }
int32_t YMusicStream::CurrentTrack() const { return m_core->m_currentTrack; }
int32_t YMusicStream::PausedTrack() const { return m_core->m_pausedTrack; }
int32_t YMusicStream::PausedPosition() const { return m_core->m_pausedPosition; }
int32_t YMusicStream::CursorSegment() const { return m_core->m_cursorSegment; }
int32_t YMusicStream::EndSegment() const { return m_core->m_endSegment; }
bool YMusicStream::SegmentFilled(int32_t i) const { return i >= 0 && i < kSegmentCount && m_core->m_filled[i]; }
int32_t YMusicStream::Total() const { return m_core->m_total; }
int32_t YMusicStream::StreamPosition() { return m_core->m_stream.GetBytePosition(); }

// ---------------------------------------------------------------------------
// Start and stop

int32_t YMusicStream::Core::Start(int32_t loop, int32_t rate, int32_t channels)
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
            m_thread = std::thread([core = shared_from_this(), exit] {
                core->ThreadLoop();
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

void YMusicStream::Core::Stop()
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
    std::lock_guard<std::timed_mutex> lock(m_lock);
    ReleaseBuffer();
    m_stream.Close();
    delete m_source;
    m_source = nullptr;
    m_quit = false;
    m_endSignal = false;
    ForgetBufferedData();
}

bool YMusicStream::Core::WaitWorkerEnded(int32_t ms)
{
    if (!m_exit)
        return true;
    std::unique_lock<std::mutex> lock(m_exit->mutex);
    return m_exit->cv.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), [this] { return m_exit->done; });
}

void YMusicStream::Core::ReleaseBuffer()
{
    if (m_buffer) {
        m_buffer->Release();
        m_buffer = nullptr;
    }
}

void YMusicStream::Core::ForgetBufferedData()
{
    std::fill(std::begin(m_filled), std::end(m_filled), 0);
    m_cursorSegment = 0;
    m_endSegment = -1;
}

int32_t YMusicStream::Core::StopPlayback()
{
    if (m_abandoned || !m_enabled)
        return 1;
    if (!m_buffer)
        return 0;
    Lock lock = TryLock("stop playback");
    m_buffer->Stop();
    m_streaming = 0;
    if (!lock.owns_lock())
        return 1;  // the worker refills nothing while streaming is clear
    ForgetBufferedData();
    // Stopped music is not resumed by a later volume change.
    m_pausedTrack = 0;
    m_pausedPosition = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Tracks

int32_t YMusicStream::Core::OpenTrack(int32_t track, int32_t position, int32_t restart)
{
    if (track == 0)
        return 0;
    if (m_abandoned)
        return 1;
    Lock lock = TryLock("track change");
    if (!lock.owns_lock())
        return 0;
    return OpenTrackLocked(track, position, restart);
}

int32_t YMusicStream::Core::PlayTrack(int32_t track, int32_t endCode)
{
    if (m_abandoned)
        return track != 0 ? 1 : 0;
    Lock lock = TryLock("track change");
    if (!lock.owns_lock())
        return 0;
    m_loop = 0;
    m_endCode = endCode;
    return OpenTrackLocked(track, 0, 1);
}

bool YMusicStream::Core::ReadOrSilence(uint8_t* out, int32_t count)
{
    const int32_t got = std::max(m_stream.Read(out, count), 0);
    if (got < count)
        std::memset(out + got, 0, size_t(count - got));
    return got >= count;
}

int32_t YMusicStream::Core::OpenTrackLocked(int32_t track, int32_t position, int32_t restart)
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

int32_t YMusicStream::Core::MusicVolume(bool* silent) const
{
    float group = m_sound ? m_sound->GetGroupVolume(kMusicGroup) : 1.0f;
    if (!(group > 0.0f))
        group = 0.0f;
    const float power = m_sound ? m_sound->Params().pow : 0.25f;
    // A muted group stays silent whatever the power (0 to the power 0 is 1).
    const double v = group > 0.0f ? std::pow(double(group), double(power)) : 0.0;
    if (silent)
        *silent = v == 0.0;
    const double volume = std::clamp((v - 1.0) * 10000.0, double(kVolumeFloor), 0.0);
    return int32_t(volume);
}

void YMusicStream::Core::UpdateVolume()
{
    if (m_abandoned || !m_buffer)
        return;
    Lock lock = TryLock("volume change");
    if (!lock.owns_lock()) {
        // The buffer takes its volume at once; pausing and resuming wait
        // for the next change.
        bool silent = false;
        const int32_t volume = MusicVolume(&silent);
        m_buffer->SetVolume(silent ? kVolumeFloor : volume);
        return;
    }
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

void YMusicStream::Core::Pause()
{
    if (m_abandoned || !m_enabled || !m_buffer)
        return;
    Lock lock = TryLock("pause");
    if (!lock.owns_lock()) {
        m_buffer->SetVolume(kVolumeFloor);
        return;
    }
    PauseLocked();
}

void YMusicStream::Core::PauseLocked()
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

void YMusicStream::Core::ThreadLoop()
{
    Lock lock(m_lock);
    while (PassLocked())
        m_wake.wait_for(lock, std::chrono::milliseconds(kPassMs), [this] { return m_quit.load(); });
}

bool YMusicStream::Core::RunPass()
{
    std::lock_guard<std::timed_mutex> lock(m_lock);
    return PassLocked();
}

bool YMusicStream::Core::PassLocked()
{
    if (m_streaming && m_refillHook)
        m_refillHook();
    // The buffer, the banks and the queue are touched under the owner lock;
    // an orphaned worker touches nothing of them and ends.
    std::lock_guard<std::mutex> owner(m_ownerLock);
    if (m_orphaned)
        return false;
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

int32_t YMusicStream::Core::PlayingSegment() const
{
    uint32_t play = 0;
    if (!m_buffer || plat::SoundFailed(m_buffer->GetCurrentPosition(&play, nullptr)))
        return -1;
    const int64_t segment = play / uint32_t(m_segmentBytes);
    return segment < m_segmentCount ? int32_t(segment) : -1;
}

void YMusicStream::Core::MarkPlayedSegments(int32_t now, bool signalEnd)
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

void YMusicStream::Core::Refill()
{
    const int32_t now = PlayingSegment();
    if (now < 0)
        return;
    MarkPlayedSegments(now, true);
    // A decode may wait long in a read, and the streamer may go meanwhile:
    // an orphaned pass stops at once.
    for (int32_t s = m_cursorSegment; s < m_segmentCount && !m_orphaned; ++s) {
        if (!m_filled[s]) {
            DecodeSegment(s);
            m_filled[s] = 1;
        }
    }
    for (int32_t s = 0; s < now && !m_orphaned; ++s) {
        if (!m_filled[s]) {
            DecodeSegment(s);
            m_filled[s] = 1;
        }
    }
    m_cursorSegment = now;
}

void YMusicStream::Core::DecodeSegment(int32_t segment)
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
    if (m_orphaned)
        return;
    if (left == 0 && m_endCode != -1) {
        PostEndCode(m_endCode);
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
