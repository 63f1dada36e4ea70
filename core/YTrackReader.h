#pragma once
// YTrackReader: the bytes of one music track, read through a file handle
// of the reader's own. A reader stays valid after the bank it came from is
// closed and freed, so the music worker, which holds the one it reads,
// never reaches the banks or the canvas that holds them.
//
// Threads: made on the main thread; then used by one thread at a time (the
// music worker), which may also be the one that frees it.

#include <cstdint>

class YTrackReader {
public:
    virtual ~YTrackReader() = default;

    /// The track's size in bytes.
    virtual uint32_t Size() const = 0;
    /// Reads exactly count bytes from offset within the track; count, or 0
    /// when the range leaves the track or the read fails or falls short.
    virtual int32_t Read(void* dest, uint32_t offset, int32_t count) = 0;
};
