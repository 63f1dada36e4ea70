#pragma once
// Byte sources of the music path: a small stream interface with read, write,
// seek and typed little-endian reads and writes. The base class moves no
// bytes (Read and Write answer 0) and cannot seek; the music bank source and
// the MPEG audio decoder derive from it. The virtual operations are declared
// in their fixed slot order.
// Whatever thread owns the source; a source is not shared between threads.

#include <cstdint>

class YAudioSource {
public:
    static constexpr int32_t kReadable = 1;
    static constexpr int32_t kWritable = 2;
    static constexpr int32_t kSeekable = 4;

    YAudioSource() = default;
    YAudioSource(const YAudioSource&) = delete;
    YAudioSource& operator=(const YAudioSource&) = delete;

    /// Slot 0: clears flags, position and size.
    virtual ~YAudioSource();
    /// Slot 1: clears flags, position and size; answers 0.
    virtual int32_t Close();
    /// Slot 2: bytes read into buffer, at most count.
    virtual int32_t Read(void* buffer, int32_t count);
    /// Slot 3: bytes written from buffer, at most count.
    virtual int32_t Write(const void* buffer, int32_t count);
    /// Slot 4: moves to position; answers the new position (unchanged when
    /// the source cannot seek).
    virtual int32_t Seek(int32_t position);
    /// Slot 5: the size; the argument is ignored.
    virtual int32_t GetLength(int32_t ignored);
    /// Slot 6: Read() delivered all count bytes.
    virtual bool ReadExact(void* buffer, int32_t count);
    /// Slot 7: Write() took all count bytes.
    virtual bool WriteExact(const void* buffer, int32_t count);
    /// Slot 8: Seek(position + delta).
    virtual int32_t SeekRelative(int32_t delta);
    /// Slot 9: Seek(size + delta).
    virtual int32_t SeekFromEnd(int32_t delta);
    virtual int32_t Tell();         ///< slot 10: the position
    virtual int32_t GetPosition();  ///< slot 11: the position
    virtual int32_t GetSize();      ///< slot 12: the size
    virtual bool AtEnd();           ///< slot 13: position equals size
    /// Slots 14-16: a zeroed value filled by Read() of 1, 2 or 4 bytes,
    /// little-endian as stored.
    virtual uint8_t ReadU8();
    virtual uint16_t ReadU16();
    virtual uint32_t ReadU32();
    /// Slots 17-19: Write() of 1, 2 or 4 bytes, little-endian; answer the
    /// source itself.
    virtual YAudioSource* WriteU8(uint8_t value);
    virtual YAudioSource* WriteU16(uint16_t value);
    virtual YAudioSource* WriteU32(uint32_t value);
    /// Slots 20-22: as slots 14-16 through ReadExact(); ok (may be null)
    /// receives its result.
    virtual uint8_t ReadU8Checked(bool* ok);
    virtual uint16_t ReadU16Checked(bool* ok);
    virtual uint32_t ReadU32Checked(bool* ok);
    /// Slots 23-25: WriteExact() of 1, 2 or 4 bytes, little-endian.
    virtual bool WriteU8Checked(uint8_t value);
    virtual bool WriteU16Checked(uint16_t value);
    virtual bool WriteU32Checked(uint32_t value);

    /// kReadable, kWritable and kSeekable bits.
    int32_t GetFlags() const { return m_flags; }

protected:
    /// Clears flags, position and size.
    void ResetSource();

    int32_t m_flags = 0;     ///< kReadable | kWritable | kSeekable
    int32_t m_position = 0;  ///< current position in bytes
    int32_t m_size = 0;      ///< size in bytes

private:
    // Reads n (1, 2 or 4) bytes into a zeroed value, exactly or not.
    uint32_t ReadLittle(int32_t n, bool exact, bool* ok);
    // Writes the low n bytes of value, little-endian.
    bool WriteLittle(uint32_t value, int32_t n, bool exact);
};
