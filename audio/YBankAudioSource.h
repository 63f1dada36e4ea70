#pragma once
// YBankAudioSource: a YAudioSource over one track of the music banks that
// the 2D canvas holds. The music streamer owns one per opened track and
// reads it, through the MPEG audio stream, on its worker thread.
//
// Open (main thread) takes a YTrackReader of the track from the banks; the
// reads go through that reader alone, so a source outlives the banks and
// a worker reading it touches nothing of them.
//
// Reads are cut to the track's size. A bank read that fails (the file
// cannot be read there any more) delivers nothing and leaves the position
// where it was, so the decoder above sees the stream end.

#include <cstdint>
#include <memory>

#include "audio/YAudioSource.h"
#include "core/YTrackReader.h"

class YSoundBanks;

class YBankAudioSource : public YAudioSource {
public:
    /// banks: the open music banks, asked only by Open; not owned.
    explicit YBankAudioSource(YSoundBanks* banks);
    ~YBankAudioSource() override;

    /// Opens track for reading: readable and seekable, plus writable when
    /// bit 0 of writeFlag is set (writing still moves no bytes). 0 when no
    /// open music bank holds the track or its size does not fit 31 bits.
    int32_t Open(int32_t track, int32_t writeFlag);
    /// Slot 1: forgets the track and its reader.
    int32_t Close() override;
    /// Slot 2: bytes of the track from the position, at most count; 0 when
    /// not readable, at the end, or when the bank read fails.
    int32_t Read(void* buffer, int32_t count) override;
    /// Slot 4: clamps to 0 .. size; unchanged when not seekable.
    int32_t Seek(int32_t position) override;

    int32_t Track() const { return m_track; }

private:
    YSoundBanks* m_banks;
    std::unique_ptr<YTrackReader> m_reader;  ///< the open track's bytes
    int32_t m_track = 0;
    bool m_readFailed = false;  ///< told once per open
};
