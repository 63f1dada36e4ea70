// Bit reader over the coded stream and the frame-header readers.

#include "audio/YMp3Decoder.h"

#include <algorithm>
#include <cstring>

#include "audio/YMp3Tables.h"

namespace {

// Version code from the header's 2-bit version field.
constexpr int32_t kVersionFromField[4] = {2, 3, 1, 0};
// Mode code (0 = one channel) from the header's mode.
constexpr int32_t kModeCode[4] = {1, 1, 2, 0};

}  // namespace

bool YMp3Decoder::ParseHeaderBytes(const uint8_t* b, FirstHeader* h)
{
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return false;
    int32_t version = kVersionFromField[(b[1] >> 3) & 3];
    if (version == 3)
        return false;
    int32_t layer = 4 - ((b[1] >> 1) & 3);
    if (layer == 4 || (version == 2 && layer != 3))
        return false;
    int32_t sfIndex = (b[2] >> 2) & 3;
    if (sfIndex == 3)
        return false;
    int32_t bitrateIndex = b[2] >> 4;
    int32_t table = version == 0 ? layer - 1 : (layer == 1 ? 3 : 4);
    int32_t bitrate = bitrateIndex < 15 ? kMp3Bitrates8k[table][bitrateIndex] * 8000 : 0;
    if (bitrate == 0)
        return false;
    h->layer = layer;
    h->version = version;
    h->sfIndex = sfIndex;
    h->rate = kMp3BaseRates[sfIndex] >> version;
    h->mode = kModeCode[b[3] >> 6];
    h->padding = (b[2] >> 1) & 1;
    h->bitrate = bitrate;
    return true;
}

bool YMp3Decoder::ParseFirstHeader(YAudioSource* source, FirstHeader* h, uint8_t* consumed, int32_t* consumedCount)
{
    if (consumedCount)
        *consumedCount = 0;
    if (!source)
        return false;
    // A seekable source is searched for its first frame; the source is
    // left at 0.
    if (source->GetFlags() & kSeekable) {
        const bool found = FindFrames(source, h, nullptr);
        source->Seek(0);
        return found;
    }
    // Only the first four bytes of a source that cannot seek are examined.
    uint8_t b[4];
    int32_t got = source->Read(b, 4);
    if (got > 0) {
        int32_t before = source->GetPosition();
        int32_t after = source->SeekRelative(-got);
        // A source that cannot step back has consumed the bytes; the
        // decoder takes them back into its bit reader.
        int32_t kept = std::clamp(got - (before - after), 0, got);
        if (consumed && consumedCount && kept > 0) {
            std::memcpy(consumed, b + got - kept, kept);
            *consumedCount = kept;
        }
    }
    return got >= 4 && ParseHeaderBytes(b, h);
}

bool ParseStreamHeader(YAudioSource* source, int32_t* layer, int32_t* version, int32_t* rate, int32_t* mode,
                       int32_t* bitrate)
{
    YMp3Decoder::FirstHeader h;
    if (!YMp3Decoder::ParseFirstHeader(source, &h, nullptr, nullptr))
        return false;
    if (layer)
        *layer = h.layer;
    if (version)
        *version = h.version;
    if (rate)
        *rate = h.rate;
    if (mode)
        *mode = h.mode;
    if (bitrate)
        *bitrate = h.bitrate;
    return true;
}

void YMp3Decoder::RefillBits()
{
    if (m_bitPos > m_bitCount * 8)
        m_bitPos = m_bitCount * 8;
    const int32_t consumed = m_bitPos >> 3;
    const int32_t left = m_bitCount - consumed;
    if (left > kRefillThreshold)
        return;
    std::memmove(m_bitBuffer, m_bitBuffer + consumed, left);
    m_windowStart += consumed;
    m_bitCount = left;
    m_bitPos -= consumed * 8;
    // A source may hand out fewer bytes than asked; only a read that gives
    // nothing ends the data.
    m_sourceEnded = m_source == nullptr;
    while (!m_sourceEnded && m_bitCount < kBitBufferBytes) {
        const int32_t want = kBitBufferBytes - m_bitCount;
        const int32_t got = std::clamp(m_source->Read(m_bitBuffer + m_bitCount, want), 0, want);
        m_bitCount += got;
        m_sourceEnded = got == 0;
    }
    std::memset(m_bitBuffer + m_bitCount, 0, sizeof m_bitBuffer - m_bitCount);
}

uint32_t YMp3Decoder::GetBits(int32_t n)
{
    if (n <= 0 || n > 25)
        return 0;
    // The position never passes the window's end, and 8 zero bytes follow it.
    const uint8_t* p = m_bitBuffer + (m_bitPos >> 3);
    uint32_t v =
        static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
    v = (v << (m_bitPos & 7)) >> (32 - n);
    m_bitPos = std::min(m_bitPos + n, kBitBufferBytes * 8);
    return v;
}

void YMp3Decoder::ReadBytes(uint8_t* destination, int32_t n)
{
    if (n <= 0)
        return;
    const int32_t start = m_bitPos >> 3;
    const int32_t avail = std::clamp(m_bitCount - start, 0, n);
    if (destination) {
        std::memcpy(destination, m_bitBuffer + start, avail);
        std::memset(destination + avail, 0, n - avail);
    }
    m_bitPos = static_cast<int32_t>(std::min<int64_t>(m_bitPos + static_cast<int64_t>(n) * 8, kBitBufferBytes * 8));
}

bool YMp3Decoder::FindSync()
{
    for (;;) {
        RefillBits();
        m_bitPos = (m_bitPos + 7) & ~7;
        const uint8_t* b = m_bitBuffer;
        int32_t p = m_bitPos >> 3;
        while (p < m_bitCount && !(b[p] == 0xFF && (b[p + 1] & 0xE0) == 0xE0))
            ++p;
        if (p < m_bitCount) {
            // Of a run of 0xFF bytes the last one starts the header. The
            // bytes behind the data are zero, so both loops stop inside it.
            while (b[p + 1] == 0xFF && (b[p + 2] & 0xE0) == 0xE0)
                ++p;
            m_bitPos = p * 8 + 11;
            return true;
        }
        // Nothing in the window. Keep its last byte, which may begin a
        // sync, and go on with more data unless the source has ended.
        if (m_sourceEnded || m_bitCount == 0) {
            m_bitPos = m_bitCount * 8;
            return false;
        }
        m_bitPos = (m_bitCount - 1) * 8;
    }
}

bool YMp3Decoder::ReadHeaderFields(Header* h)
{
    h->version = kVersionFromField[GetBits(2)];
    if (h->version != m_streamVersion)
        return false;
    h->layer = 4 - static_cast<int32_t>(GetBits(2));
    if (h->layer != m_streamLayer)
        return false;
    h->protection = GetBits(1) == 0 ? 1 : 0;
    h->bitrateIndex = static_cast<int32_t>(GetBits(4));
    h->sfIndex = static_cast<int32_t>(GetBits(2));
    if (h->sfIndex != m_streamSfIndex)
        return false;
    h->padding = static_cast<int32_t>(GetBits(1));
    GetBits(1);  // private bit
    h->mode = static_cast<int32_t>(GetBits(2));
    h->modeExt = static_cast<int32_t>(GetBits(2));
    GetBits(2);  // copyright, original
    GetBits(2);  // emphasis
    if (h->protection)
        GetBits(16);  // the CRC is not checked
    // Free format and index 15 give no frame length: not a frame to decode.
    return h->bitrateIndex != 0 && h->bitrateIndex != 15;
}

bool YMp3Decoder::ReadIndexedHeader()
{
    if (m_nextFrame < 0 || m_nextFrame >= static_cast<int32_t>(m_index.size()))
        return false;
    const FrameEntry& e = m_index[m_nextFrame];
    int64_t at = static_cast<int64_t>(e.offset) - m_windowStart;
    if (at >= 0 && at < m_bitCount) {
        m_bitPos = static_cast<int32_t>(at * 8);
        RefillBits();
        at = m_bitPos >> 3;
    }
    if (at < 0 || at + e.length > m_bitCount) {
        // Not in the window: read from the frame on.
        m_source->Seek(static_cast<int32_t>(e.offset));
        m_windowStart = m_source->GetPosition();
        m_bitCount = 0;
        m_bitPos = 0;
        RefillBits();
        at = static_cast<int64_t>(e.offset) - m_windowStart;
        if (at != 0)
            return false;
    }
    const uint8_t* b = m_bitBuffer + at;
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return false;
    m_bitPos = static_cast<int32_t>(at * 8 + 11);
    Header h;
    if (!ReadHeaderFields(&h))
        return false;
    ++m_nextFrame;
    m_header = h;
    return true;
}

bool YMp3Decoder::ReadFrameHeader()
{
    if (m_indexed)
        return ReadIndexedHeader();
    for (;;) {
        if (!FindSync())
            return false;
        Header h;
        if (!ReadHeaderFields(&h))
            continue;
        m_header = h;
        // Keep the whole frame in the window.
        RefillBits();
        return true;
    }
}
