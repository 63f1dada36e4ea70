/*
 * Serves reads from a caller's byte buffer, all or nothing: a refused read or seek leaves the
 * position alone.
 */
#include "scene/YMemoryStream.h"

#include <cstring>

YMemoryStream::YMemoryStream(const uint8_t* data, size_t size) : m_data(data), m_size(size), m_limit(size)
{
    m_reading = true;
    m_good = true;
}

bool YMemoryStream::Seek(int32_t position)
{
    if (position < 0 || static_cast<size_t>(position) > m_size)
        return false;
    m_pos = static_cast<size_t>(position);
    return true;
}

bool YMemoryStream::RawRead(void* p, int32_t n)
{
    // Seek checks the size, not the limit, so m_pos may lie past m_limit; testing that first keeps
    // the subtraction from wrapping.
    if (n < 0 || m_pos > m_limit || static_cast<size_t>(n) > m_limit - m_pos)
        return false;
    std::memcpy(p, m_data + m_pos, static_cast<size_t>(n));
    m_pos += static_cast<size_t>(n);
    return true;
}
