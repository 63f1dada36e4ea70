#pragma once
// YSoundHost: what the sound manager, its voices and the music streamer ask
// of the application.
//
// The sound code sits below the application object: it reaches the main
// window, the clock, the event queue, the data-file list and the open
// sound-effect and music banks through this interface. The banks are held
// by the 2D canvas, which implements YSoundBanks; the application object
// implements YSoundHost. Tests give their own.
//
// Main thread only. The music worker reads its track through the
// YTrackReader that OpenTrackReader made for it, never through the banks,
// so the banks may go while a worker still reads.

#include <cstdint>
#include <memory>

#include "core/YTrackReader.h"
#include "platform/PlatWindow.h"

class YDataFiles;
class YEventQueue;

/// The open sound-effect and music banks, addressed by global numbers.
class YSoundBanks {
public:
    virtual ~YSoundBanks() = default;

    /// Opens a sound-effect bank and appends its record; 0 when it fails.
    virtual int32_t OpenWaveBank(const char* fileName) = 0;
    /// Closes every sound-effect bank. Answers 1.
    virtual int32_t CloseWaveBanks() = 0;
    /// The id range of sound set `set`: 1 with *first and *end copied, else 0.
    virtual int32_t GetWaveEntry(int32_t set, int32_t* first, int32_t* end) const = 0;
    /// Copies sample n's 16-byte format block and its byte size; 0 (size 0)
    /// when no bank holds it.
    virtual int32_t GetSampleFormat(int32_t n, uint8_t* format, uint32_t* size) const = 0;
    /// Reads up to maxBytes (-1: all) of sample n from offset; bytes read, 0
    /// on failure.
    virtual int32_t ReadSampleRange(int32_t n, void* dest, uint32_t offset, int32_t maxBytes) = 0;
    /// 1 and the byte size of track n, or 0.
    virtual int32_t GetTrackSize(int32_t n, uint32_t* size) const = 0;
    /// Reads up to maxBytes (-1: all) of track n from offset; bytes read, 0
    /// on failure.
    virtual int32_t ReadTrack(int32_t n, void* dest, uint32_t offset, int32_t maxBytes) = 0;
    /// A reader of track n that lives on by itself (the banks may close and
    /// go while it reads); null when no open music bank holds the track.
    virtual std::unique_ptr<YTrackReader> OpenTrackReader(int32_t n) = 0;
};

class YSoundHost {
public:
    virtual ~YSoundHost() = default;

    /// The main window (the sound device's cooperative level), or null.
    virtual plat::WindowHandle SoundWindow() = 0;
    /// The application clock in seconds.
    virtual float AppClock() = 0;
    /// The application event queue (never null).
    virtual YEventQueue* Events() = 0;
    /// The data-file list with the sound-effect banks (never null).
    virtual const YDataFiles* DataFiles() = 0;
    /// The open banks (never null).
    virtual YSoundBanks* SoundBanks() = 0;
};
