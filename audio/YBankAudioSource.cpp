/*
 * Serves one music track as a seekable byte stream through a reader obtained from the banks. Open
 * must succeed before Read or Seek does anything, because until then the flags are clear. Seek and
 * Read together keep the position between 0 and the track size.
 */
#include "audio/YBankAudioSource.h"

#include <algorithm>
#include <cstdint>

#include "audio/YSoundHost.h"
#include "core/YLog.h"

YBankAudioSource::YBankAudioSource(YSoundBanks* banks) : m_banks(banks) {}

YBankAudioSource::~YBankAudioSource() = default;

int32_t YBankAudioSource::Open(int32_t track, int32_t writeFlag)
{
    // The qualified call clears only the base fields. A failed Open thus leaves no flags and no
    // reader, though Track() still reports the number asked for.
    YAudioSource::Close();
    m_reader.reset();
    m_track = track;
    m_readFailed = false;
    std::unique_ptr<YTrackReader> reader = m_banks ? m_banks->OpenTrackReader(track) : nullptr;
    if (!reader)
        return 0;
    const uint32_t size = reader->Size();
    // Position and size are signed 32-bit values, so a larger track could not be addressed.
    if (size > uint32_t(INT32_MAX)) {
        YLog("music", "track %d: %u bytes is too large", track, size);
        return 0;
    }
    m_reader = std::move(reader);
    m_size = int32_t(size);
    m_flags = kReadable | kSeekable | ((writeFlag & 1) ? kWritable : 0);
    m_position = 0;
    return 1;
}

int32_t YBankAudioSource::Close()
{
    m_track = 0;
    m_reader.reset();
    return YAudioSource::Close();
}

int32_t YBankAudioSource::Read(void* buffer, int32_t count)
{
    if (!(m_flags & kReadable) || !m_reader || !buffer || count <= 0)
        return 0;
    // At position 8192 of a 10000-byte track, a request for 4096 is cut to 1808.
    const int32_t n = std::min(count, m_size - m_position);
    if (n <= 0)
        return 0;
    // The reader answers 0 for any read that did not deliver everything.
    if (m_reader->Read(buffer, uint32_t(m_position), n) != n) {
        // Logs the first failure only, so repeated attempts do not fill the log; Open rearms it.
        // AtEnd() stays false after such a failure, since the position has not moved.
        if (!m_readFailed)
            YLog("music", "track %d: cannot read %d bytes at %d", m_track, n, m_position);
        m_readFailed = true;
        return 0;
    }
    m_position += n;
    return n;
}

int32_t YBankAudioSource::Seek(int32_t position)
{
    if (!(m_flags & kSeekable))
        return m_position;
    m_position = std::clamp(position, 0, m_size);
    return m_position;
}
