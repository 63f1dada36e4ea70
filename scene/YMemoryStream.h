#pragma once
// YMemoryStream: a reading stream over bytes held in memory, with a read
// limit so that a class's Load cannot read beyond its chunk. The object
// files are read whole into memory and parsed through it.

#include <cstdint>
#include <vector>

#include "core/YFileStream.h"

class YMemoryStream : public YFileStream {
public:
    /// Reads the bytes (not copied; they must outlive the stream).
    YMemoryStream(const uint8_t* data, size_t size);

    bool Seek(int32_t position) override;
    int32_t Tell() override { return static_cast<int32_t>(m_pos); }
    bool RawRead(void* p, int32_t n) override;

    /// Reads stop at end (at most the size) until ClearLimit.
    void SetLimit(size_t end) { m_limit = end < m_size ? end : m_size; }
    void ClearLimit() { m_limit = m_size; }
    /// A failed read leaves the stream failed; Restore makes it good again.
    void Restore() { m_good = true; }
    size_t Size() const { return m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    size_t m_limit;
};
