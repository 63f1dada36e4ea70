#pragma once
// Shared pieces of the data-bank formats (graphics ".bmb", sound-effect
// ".wmw" and music ".dmd" banks): the signature every bank begins with and
// the little-endian field access their readers and writers use.
//
// Banks are outside input: a reader takes every count, offset and size it
// finds only after checking it against the file's size.

#include <cstdint>
#include <cstdio>
#include <cstring>

/// The first 8 bytes of every bank: "magic" and two blanks, then a zero byte.
inline constexpr char kBankSignature[8] = {'m', 'a', 'g', 'i', 'c', ' ', ' ', '\0'};

inline uint16_t GetLe16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t GetLe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t GetLeI32(const uint8_t* p)
{
    return static_cast<int32_t>(GetLe32(p));
}

inline void PutLe16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void PutLe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

/// True when the first 8 bytes of p are the bank signature.
inline bool HasBankSignature(const uint8_t* p)
{
    return std::memcmp(p, kBankSignature, sizeof kBankSignature) == 0;
}

/// The size of an open file in bytes, or -1; the position is kept.
int64_t BankFileSize(FILE* file);

/// Seeks to an absolute position; false when it fails or lies past the end
/// of a file of fileSize bytes.
bool BankSeek(FILE* file, int64_t position, int64_t fileSize);

/// Reads exactly n bytes; false on a short read.
bool BankRead(FILE* file, void* dest, size_t n);
