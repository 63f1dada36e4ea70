/*
 * Copies the given bytes into its own buffer, then serves them from one position that Read
 * advances and Seek moves.
 */
#pragma once
// A readable YAudioSource over bytes in memory, seekable or not, that can
// also hand out its bytes in small pieces (as a slow source would).

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/YAudioSource.h"

class MemAudioSource : public YAudioSource {
public:
    explicit MemAudioSource(std::vector<uint8_t> bytes, bool seekable = true, int32_t maxRead = 0)
        : m_bytes(std::move(bytes)), m_maxRead(maxRead)
    {
        m_flags = kReadable | (seekable ? kSeekable : 0);
        // Taken from m_bytes because the parameter has already been moved from.
        m_size = static_cast<int32_t>(m_bytes.size());
    }
    MemAudioSource(const uint8_t* data, size_t size, bool seekable = true)
        : MemAudioSource(std::vector<uint8_t>(data, data + size), seekable)
    {}

    int32_t Read(void* buffer, int32_t count) override
    {
        // A negative count would become a huge size in memcpy.
        if (count <= 0)
            return 0;
        // With 10 bytes, position 8 and count 4 this gives 2; at the end it gives 0, and that read
        // still counts in m_reads.
        int32_t n = std::min(count, m_size - m_position);
        if (m_maxRead > 0)
            n = std::min(n, m_maxRead);
        std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        ++m_reads;
        return n;
    }
    int32_t Seek(int32_t position) override
    {
        // A refused seek shows only in the unchanged position returned.
        if (!(m_flags & kSeekable))
            return m_position;
        m_position = std::clamp(position, 0, m_size);
        return m_position;
    }
    int32_t Reads() const { return m_reads; }

private:
    std::vector<uint8_t> m_bytes;
    // Largest piece one Read returns; 0 or less means no cap.
    int32_t m_maxRead;
    int32_t m_reads = 0;
};
