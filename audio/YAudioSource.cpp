/*
 * Supplies the default behaviour of a byte stream and builds its helpers on a few virtual
 * operations. Exact reads and writes, relative seeks and the typed little-endian calls all end in
 * Read, Write or Seek, so a derived class that overrides those gets the rest working on its own
 * data. The helpers rely on m_position and m_size, which the derived class must keep up to date.
 */
#include "audio/YAudioSource.h"

#include <algorithm>

YAudioSource::~YAudioSource() { ResetSource(); }

void YAudioSource::ResetSource()
{
    m_flags = 0;
    m_position = 0;
    m_size = 0;
}

int32_t YAudioSource::Close()
{
    ResetSource();
    return 0;
}

int32_t YAudioSource::Read(void*, int32_t) { return 0; }

int32_t YAudioSource::Write(const void*, int32_t) { return 0; }

// The base never moves, so the relative seeks below also just report the current position until a
// derived class overrides this.
int32_t YAudioSource::Seek(int32_t) { return m_position; }

int32_t YAudioSource::GetLength(int32_t) { return m_size; }

// A short read gives false, yet the bytes that did arrive are in the buffer and the source may
// have advanced past them.
bool YAudioSource::ReadExact(void* buffer, int32_t count) { return Read(buffer, count) == count; }

bool YAudioSource::WriteExact(const void* buffer, int32_t count) { return Write(buffer, count) == count; }

// The sum is formed wide and clamped, so a far delta cannot wrap around.
static int32_t ClampedSum(int32_t a, int32_t b)
{
    // Widening one operand first makes the addition 64-bit: 2000000000 + 500000000 gives
    // 2500000000, which is clamped to 2147483647. Limiting the result to the stream's own range is
    // left to Seek.
    int64_t s = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
}

int32_t YAudioSource::SeekRelative(int32_t delta) { return Seek(ClampedSum(m_position, delta)); }

// A negative delta lands before the end: with size 1000, -100 seeks to 900.
int32_t YAudioSource::SeekFromEnd(int32_t delta) { return Seek(ClampedSum(m_size, delta)); }

int32_t YAudioSource::Tell() { return m_position; }

int32_t YAudioSource::GetPosition() { return m_position; }

int32_t YAudioSource::GetSize() { return m_size; }

// Also true after a reset, when both are 0.
bool YAudioSource::AtEnd() { return m_position == m_size; }

uint32_t YAudioSource::ReadLittle(int32_t n, bool exact, bool* ok)
{
    // n must not exceed these four bytes. Starting from zero gives a short read a defined value:
    // if only 0x34 arrives for a 16-bit read, the result is 0x0034.
    uint8_t bytes[4] = {0, 0, 0, 0};
    if (exact) {
        bool got = ReadExact(bytes, n);
        if (ok)
            *ok = got;
    } else {
        Read(bytes, n);
    }
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not
    // shift into the sign bit of an int.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool YAudioSource::WriteLittle(uint32_t value, int32_t n, bool exact)
{
    // The low byte comes first, so the first n entries are the value's low n bytes whatever the
    // machine's byte order: 0x1234 with n 2 writes 0x34, then 0x12.
    uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    if (exact)
        return WriteExact(bytes, n);
    // The count is dropped here, so true says nothing about delivery; callers that need to know
    // use the checked variants.
    Write(bytes, n);
    return true;
}

uint8_t YAudioSource::ReadU8() { return static_cast<uint8_t>(ReadLittle(1, false, nullptr)); }

uint16_t YAudioSource::ReadU16() { return static_cast<uint16_t>(ReadLittle(2, false, nullptr)); }

uint32_t YAudioSource::ReadU32() { return ReadLittle(4, false, nullptr); }

YAudioSource* YAudioSource::WriteU8(uint8_t value)
{
    WriteLittle(value, 1, false);
    return this;
}

YAudioSource* YAudioSource::WriteU16(uint16_t value)
{
    WriteLittle(value, 2, false);
    return this;
}

YAudioSource* YAudioSource::WriteU32(uint32_t value)
{
    WriteLittle(value, 4, false);
    return this;
}

uint8_t YAudioSource::ReadU8Checked(bool* ok) { return static_cast<uint8_t>(ReadLittle(1, true, ok)); }

uint16_t YAudioSource::ReadU16Checked(bool* ok) { return static_cast<uint16_t>(ReadLittle(2, true, ok)); }

uint32_t YAudioSource::ReadU32Checked(bool* ok) { return ReadLittle(4, true, ok); }

bool YAudioSource::WriteU8Checked(uint8_t value) { return WriteLittle(value, 1, true); }

bool YAudioSource::WriteU16Checked(uint16_t value) { return WriteLittle(value, 2, true); }

bool YAudioSource::WriteU32Checked(uint32_t value) { return WriteLittle(value, 4, true); }
