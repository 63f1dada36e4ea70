/*
 * Builds and parses protocol frames in one buffer, with m_size as the write position while
 * building and as the frame's end while reading. Writing goes Begin, the Write calls, End; reading
 * goes Validate, then the Read calls. Writers get their room from Reserve and readers ask Take
 * first. A failed read moves m_read to the end and sets m_bad, so the reads after it fail too and
 * a caller may check Bad once.
 */
#include "net/YNetPacket.h"

#include <algorithm>
#include <cstring>

YNetPacket::YNetPacket() : m_data(kInitialCapacity, 0) {}

void YNetPacket::Begin()
{
    m_data[0] = kMarker;
    m_data[1] = kVersion;
    // Bytes 2 and 3 are skipped here because the length is known only in End.
    m_size = 4;
    m_bad = false;
}

// Must follow the last write: a frame of 300 bytes stores 44 and 1.
void YNetPacket::End()
{
    m_data[2] = static_cast<uint8_t>(m_size & 0xFF);
    m_data[3] = static_cast<uint8_t>((m_size >> 8) & 0xFF);
}

uint8_t* YNetPacket::Reserve(int n)
{
    const int p = m_size;
    m_size = p + n;
    // Growing may move the buffer, so a pointer from an earlier Reserve is stale afterwards. Four
    // bytes at position 8190 need 8194, which raises the capacity from 8192 to 9216.
    while (m_size > m_capacity) {
        m_capacity += kGrowStep;
        m_data.resize(static_cast<size_t>(m_capacity), 0);
    }
    return m_data.data() + p;
}

void YNetPacket::WriteByte(uint8_t v) { *Reserve(1) = v; }

void YNetPacket::WriteInt(uint32_t v)
{
    uint8_t* p = Reserve(4);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void YNetPacket::WriteFloat(float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    WriteInt(bits);
}

void YNetPacket::WriteString(const char* text)
{
    const size_t len = text ? std::min<size_t>(std::strlen(text), 0xFFFF) : 0;
    uint8_t* p = Reserve(2);
    p[0] = static_cast<uint8_t>(len & 0xFF);
    p[1] = static_cast<uint8_t>(len >> 8);
    if (len == 0)
        return;
    uint8_t* q = Reserve(static_cast<int>(len) + 1);
    std::memcpy(q, text, len);
    q[len] = 0;
}

void YNetPacket::WriteBlob(const void* bytes, int n)
{
    n = std::max(n, 0);
    WriteInt(static_cast<uint32_t>(n));
    if (n > 0)
        std::memcpy(Reserve(n), bytes, static_cast<size_t>(n));
}

int YNetPacket::Validate(int count)
{
    if (count < kHeaderSize || count > m_capacity || m_data[0] != kMarker)
        return 0;
    if (m_data[2] + 256 * m_data[3] != count || m_data[4] >= kTypeCount)
        return 0;
    m_size = count;
    m_read = 4;
    m_bad = false;
    return 1;
}

int YNetPacket::IsCurrentVersion() const { return m_data[1] == kVersion ? 1 : 0; }

uint32_t YNetPacket::Sender() const
{
    // The top byte is widened to unsigned first, since shifting it by 24 as an int could reach the
    // sign bit.
    return m_data[5] | (m_data[6] << 8) | (m_data[7] << 16) | (static_cast<uint32_t>(m_data[8]) << 24);
}

bool YNetPacket::Take(int n)
{
    // Compared with the bytes left instead of adding n to m_read, which could overflow for a huge
    // length.
    if (m_bad || n < 0 || n > m_size - m_read) {
        m_bad = true;
        m_read = m_size;
        return false;
    }
    return true;
}

uint8_t YNetPacket::ReadByte()
{
    if (!Take(1))
        return 0;
    return m_data[m_read++];
}

uint32_t YNetPacket::ReadInt()
{
    if (!Take(4))
        return 0;
    const uint8_t* p = m_data.data() + m_read;
    m_read += 4;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

float YNetPacket::ReadFloat()
{
    const uint32_t bits = ReadInt();
    float v = 0.0f;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

const char* YNetPacket::ReadString()
{
    m_text.clear();
    if (!Take(2))
        return m_text.c_str();
    const int n = m_data[m_read] | (m_data[m_read + 1] << 8);
    m_read += 2;
    if (n == 0)
        return m_text.c_str();
    // n + 1 takes in the terminator, which is not counted in the stored length.
    if (!Take(n + 1) || m_data[m_read + n] != 0) {
        m_bad = true;
        m_read = m_size;
        return m_text.c_str();
    }
    const char* start = reinterpret_cast<const char*>(m_data.data() + m_read);
    // The text stops at an embedded zero or at kTextMax, but the read position still passes the
    // whole stored field, so the next one lines up.
    m_text.assign(start, std::min(static_cast<int>(strnlen(start, n)), kTextMax));
    m_read += n + 1;
    return m_text.c_str();
}

bool YNetPacket::ReadStringInto(std::string& out, size_t maxChars)
{
    const char* t = ReadString();
    if (m_bad)
        return false;
    out.assign(t, std::min(std::strlen(t), maxChars));
    return true;
}

int YNetPacket::ReadBlob(void* dest, int destSize, bool exact)
{
    const uint32_t n = ReadInt();
    // The length is compared unsigned before the cast to int, so 0xFFFFFFFF is refused as too
    // large and not read as -1.
    if (m_bad || n > static_cast<uint32_t>(destSize) || (exact && n != static_cast<uint32_t>(destSize)) ||
        !Take(static_cast<int>(n))) {
        m_bad = true;
        m_read = m_size;
        return -1;
    }
    if (n > 0)
        std::memcpy(dest, m_data.data() + m_read, n);
    m_read += static_cast<int>(n);
    return static_cast<int>(n);
}

const uint8_t* YNetPacket::ReadBlobView(int* n, int maxBytes)
{
    *n = 0;
    const uint32_t len = ReadInt();
    if (m_bad || len > static_cast<uint32_t>(maxBytes) || !Take(static_cast<int>(len))) {
        m_bad = true;
        m_read = m_size;
        return nullptr;
    }
    const uint8_t* p = m_data.data() + m_read;
    m_read += static_cast<int>(len);
    *n = static_cast<int>(len);
    // The pointer aims into the packet's own buffer, so it is good only until the buffer is
    // refilled or grows.
    return p;
}
