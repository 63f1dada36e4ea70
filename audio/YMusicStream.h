#pragma once
// YMusicStream: the game's music, a member of the application object.
//
// One track of the music banks plays at a time. Its MPEG audio stream
// (YMp3Stream over a YBankAudioSource) is decoded into a small looping
// sound buffer of 16-bit PCM that a worker thread keeps filled. The buffer
// holds kSegmentCount segments of kSegmentBytes; segment i covers bytes
// kSegmentBytes * i onwards. Decoded data goes into the segments in order,
// wrapping from the last to the first, and the play cursor follows it
// around the ring. About every kPassMs the worker looks at the play cursor,
// marks the segments it has left as empty and decodes into them.
//
// A once-played track (PlayTrack) ends like this: the segment that receives
// its last bytes is the end segment; the segments decoded after it hold
// silence and the first of them posts the track's end code to the
// application event queue; when the play cursor leaves the end segment the
// worker stops the buffer. A read that delivers less than asked (the data
// ends early or cannot be read) stops the music the same way, without the
// end code. A looping track rewinds and goes on.
//
// The music volume is the sound manager's group 3 (with its fade) raised
// to SOUND_POW. At volume 0 the music pauses and remembers where; the next
// volume above 0 reopens the track there.
//
// Threads. The main thread calls every public operation; the worker runs
// ThreadLoop (RunPass, Refill, DecodeSegment). Everything the worker
// touches lives in a core shared between this object and the worker, so a
// worker that outlives the streamer touches nothing that was freed. One
// mutex of the core guards the stream, the source, the segment flags and
// the track fields: the worker holds it for each pass and sleeps without
// it, so no main-thread change overlaps a refill. A main-thread operation
// waits at most kLockWaitMs for it: when a pass takes longer, a track
// change is refused, a volume change sets the buffer's volume alone and
// the playback stops without forgetting the data. Stop signals the worker,
// waits up to kStopWaitMs for it to end and joins it. A worker that does
// not end by then is detached and abandoned: the music stays off for the
// rest of the run. When the streamer goes while an abandoned worker still
// runs, the worker is told so; it keeps the core alive, ends at its next
// step without posting or touching the buffer, and frees the core. The
// worker reads its track through the source's own track reader, never
// through the banks, so a worker stuck in a read touches nothing of the
// owner's when the read returns after the owner and the banks have gone.
// The end code is posted from the worker; the event queue takes its own
// lock.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "audio/YMp3Stream.h"

class YSoundHost;
class YBankAudioSource;
class YSound;
namespace plat {
class SoundBuffer;
}

class YMusicStream {
public:
    static constexpr int32_t kSegmentCount = 8;
    static constexpr int32_t kSegmentBytes = 4096;
    static constexpr int32_t kBufferBytes = kSegmentCount * kSegmentBytes;
    static constexpr int32_t kMaxSegments = 32;     ///< room of the segment flags
    static constexpr int32_t kPassMs = 15;          ///< worker sleep between passes
    static constexpr int32_t kStopWaitMs = 2000;    ///< how long Stop waits for the worker
    static constexpr int32_t kLockWaitMs = 500;     ///< how long other calls wait for a pass
    static constexpr int32_t kVolumeFloor = -9999;  ///< quietest buffer volume set

    /// host: the event queue and the music banks; not owned, may be null.
    explicit YMusicStream(YSoundHost* host);
    /// Stop, then the held stream goes with its decoder.
    ~YMusicStream();
    YMusicStream(const YMusicStream&) = delete;
    YMusicStream& operator=(const YMusicStream&) = delete;

    /// Links the sound manager whose device and volume groups are used.
    void SetSound(YSound* sound);

    /// Creates the buffer (channels 1 or 2 of 16-bit PCM at rate) and the
    /// worker, stopping an earlier worker first. 0 (nothing made) when the
    /// sound manager is disabled or the worker cannot be made; 1 otherwise,
    /// also when no buffer could be made (every OpenTrack then fails).
    int32_t Start(int32_t loop, int32_t rate, int32_t channels);
    /// Stops and joins the worker (waiting up to kStopWaitMs), releases the
    /// buffer and the source and closes the stream.
    void Stop();
    /// Stops the buffer and forgets the buffered data and a paused track;
    /// the worker keeps running. 1, also when not enabled; 0 without a
    /// buffer.
    int32_t StopPlayback();
    /// Opens track at a byte position of its decoded data and plays it. With
    /// restart 0 music that plays goes on and the answer is 0 (the track
    /// still becomes the current one). 1 on success or while not enabled;
    /// 0 for track 0, without a buffer, for a track missing from the banks
    /// or not decodable, and when the buffer cannot be written.
    int32_t OpenTrack(int32_t track, int32_t position, int32_t restart);
    /// Plays track once from its beginning, interrupting what plays, and
    /// posts endCode (with parameters 0, 0) when its data has run out.
    int32_t PlayTrack(int32_t track, int32_t endCode);
    /// Stops playing music and remembers the track and the start of the
    /// segment that was playing, to resume there.
    void Pause();
    /// Applies the music volume: pauses at 0, resumes a paused track above 0.
    /// Restores a lost buffer first.
    void UpdateVolume();

    // ---- Worker side ---------------------------------------------------------

    /// The worker's body: passes every kPassMs until the quit signal.
    void ThreadLoop();
    /// One pass, taking the lock: a pending end stops the buffer; the quit
    /// signal answers false (and is consumed); otherwise a refill while
    /// streaming. Tests with a manual worker call it in place of the thread.
    bool RunPass();

    // ---- Tests ---------------------------------------------------------------

    /// With manual set before Start, Start makes no thread: the caller runs
    /// the passes with RunPass.
    void SetManualWorker(bool manual);
    /// How long Stop waits for the worker (kStopWaitMs unless changed).
    void SetStopWaitMs(int32_t ms);
    /// Called on the worker at the start of each refill, with the lock held.
    /// Set it before Start. The core keeps it until the worker has ended.
    void SetRefillHook(std::function<void()> hook);
    /// Waits up to ms for a worker thread (also an abandoned one) to end;
    /// true when none runs.
    bool WaitWorkerEnded(int32_t ms);

    // ---- Inspection (main thread) --------------------------------------------

    int32_t IsEnabled() const;
    int32_t IsStreaming() const;
    bool HasWorker() const;
    bool IsAbandoned() const;
    plat::SoundBuffer* Buffer() const;
    int32_t Loop() const;
    int32_t Rate() const;
    int32_t Stereo() const;
    int32_t EndCode() const;
    int32_t CurrentTrack() const;
    int32_t PausedTrack() const;
    int32_t PausedPosition() const;
    int32_t CursorSegment() const;
    int32_t EndSegment() const;
    bool SegmentFilled(int32_t i) const;
    int32_t Total() const;
    /// The stream's position: decoded bytes of the track read so far. Only
    /// while no pass runs (a manual worker, or none).
    int32_t StreamPosition();
    /// The buffer volume the current music volume gives, hundredths of a
    /// decibel; *silent (may be null) receives whether the volume is 0.
    int32_t MusicVolume(bool* silent) const;

    class Core;

private:
    std::shared_ptr<Core> m_core;  ///< shared with the worker
};

/// The worker thread's entry: runs stream->ThreadLoop(); answers 1.
int32_t MusicThreadProc(YMusicStream* stream);
