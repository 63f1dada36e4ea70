#pragma once
// YNetPacket: the one growable byte buffer in which every datagram of the
// network protocol is built and parsed. The session owns one; a transport
// receives straight into it.
//
// Frame (little-endian): 0x80, version 1, u16 total length (header
// included), u8 type 0..29, u32 sender session id, then the type's fields.
// Encodings: byte; int (u32); float (IEEE single bits); string (u16 n, n
// characters, a zero byte; an empty text is the u16 0 alone); block (u32 n,
// n bytes).
//
// Reading is bounded by the frame: a read past its end yields 0, an empty
// text or no bytes and marks the packet bad, and a handler drops a bad
// packet whole. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

class YNetPacket {
public:
    static constexpr int kInitialCapacity = 8192;
    static constexpr int kGrowStep = 1024;
    static constexpr int kHeaderSize = 9;
    static constexpr uint8_t kMarker = 0x80;
    static constexpr uint8_t kVersion = 1;
    static constexpr int kTypeCount = 30;
    /// Longest text ReadString keeps (longer ones are cut).
    static constexpr int kTextMax = 1024;

    YNetPacket();

    /// Starts an outgoing frame: marker, version, write position 4; the bad
    /// mark is cleared. A block that grew keeps its size.
    void Begin();
    /// Writes the write position as the frame's u16 total length.
    void End();
    /// Room for n more bytes at the write position (the block grows in
    /// steps of 1024, keeping what was written); where they go.
    uint8_t* Reserve(int n);

    void WriteByte(uint8_t v);
    void WriteInt(uint32_t v);
    void WriteFloat(float v);
    /// Null or empty: the u16 0 alone. Texts longer than 65535 are cut.
    void WriteString(const char* text);
    void WriteString(const std::string& text) { WriteString(text.c_str()); }
    void WriteBlob(const void* bytes, int n);

    /// 1 when the first count bytes are a valid frame (at least 9 bytes and
    /// at most the capacity, marker 0x80, declared length equal to count,
    /// type 0..29), else 0. On success the read position is 4 and the
    /// frame's end is count; the bad mark is cleared. The version byte is
    /// not checked here.
    int Validate(int count);
    /// 1 when byte 1 of the frame is 1.
    int IsCurrentVersion() const;

    uint8_t ReadByte();
    uint32_t ReadInt();
    int32_t ReadSignedInt() { return static_cast<int32_t>(ReadInt()); }
    float ReadFloat();
    /// The text read; valid until the next ReadString. A length running past
    /// the frame, or a text whose terminator is missing, marks the packet
    /// bad and answers "".
    const char* ReadString();
    /// ReadString into out, cut to at most maxChars characters.
    bool ReadStringInto(std::string& out, size_t maxChars);
    /// Reads a block into dest: its length must be at most destSize (or
    /// exactly destSize when exact) and lie inside the frame, else the packet
    /// is marked bad and nothing is copied. The length read, or -1.
    int ReadBlob(void* dest, int destSize, bool exact = false);
    /// A block read in place: its bytes inside the buffer, *n its length,
    /// which must be at most maxBytes; null and bad otherwise.
    const uint8_t* ReadBlobView(int* n, int maxBytes);

    /// True once a read ran past the frame or met a malformed field.
    bool Bad() const { return m_bad; }
    /// Marks the packet bad (a handler's check on a field's value failed).
    void MarkBad() { m_bad = true; }
    /// Bytes left between the read position and the frame's end.
    int Remaining() const { return m_size - m_read; }

    uint8_t* Data() { return m_data.data(); }
    const uint8_t* Data() const { return m_data.data(); }
    int Capacity() const { return m_capacity; }
    /// While writing: the write position; after Validate: the frame's end.
    int Size() const { return m_size; }
    int ReadPosition() const { return m_read; }
    /// Back to an earlier read position inside the frame (a field checked
    /// before its reader takes it); the bad mark stays.
    void SetReadPosition(int position) { m_read = position < 4 ? 4 : position > m_size ? m_size : position; }
    /// The frame's type and sender (bytes 4 and 5..8).
    uint8_t Type() const { return m_data[4]; }
    uint32_t Sender() const;

private:
    /// True when n more bytes can be read; marks the packet bad otherwise.
    bool Take(int n);

    std::vector<uint8_t> m_data;
    int m_capacity = kInitialCapacity;
    int m_size = 4;
    int m_read = 0;
    bool m_bad = false;
    std::string m_text;  ///< the shared text buffer of ReadString
};
