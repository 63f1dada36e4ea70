#pragma once
// Little-endian byte strings for hand-written file fixtures: each field is
// appended with its width, so a fixture reads like the format's table.

#include <cstdint>
#include <string>

class ByteWriter {
public:
    ByteWriter& U8(uint32_t v)
    {
        m_bytes.push_back(static_cast<char>(v & 0xFF));
        return *this;
    }
    ByteWriter& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    ByteWriter& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    ByteWriter& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    ByteWriter& Zeros(size_t n)
    {
        m_bytes.append(n, '\0');
        return *this;
    }
    ByteWriter& Text(const std::string& s)
    {
        m_bytes += s;
        return *this;
    }
    /// Text padded with zeros (or cut) to exactly n bytes.
    ByteWriter& Fixed(const std::string& s, size_t n)
    {
        m_bytes += s.substr(0, n);
        return Zeros(n > s.size() ? n - s.size() : 0);
    }
    /// Overwrites 4 bytes at offset with v.
    ByteWriter& Patch32(size_t offset, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }

    size_t Size() const { return m_bytes.size(); }
    const std::string& Str() const { return m_bytes; }

private:
    std::string m_bytes;
};

/// The 8-byte signature of the data banks.
inline std::string BankSignature() { return std::string("magic  ") + '\0'; }
