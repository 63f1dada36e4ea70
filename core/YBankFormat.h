#pragma once
// Shared pieces of the data-bank formats (graphics ".bmb", sound-effect
// ".wmw" and music ".dmd" banks): the signature every bank begins with, the
// little-endian field access and field tables their records are read and
// written through, number ranges, and the checked file steps every reader
// takes.
//
// Banks are outside input: a reader takes every count, offset and size it
// finds only after checking it against the file's size.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

/// The first 8 bytes of every bank: "magic" and two blanks, then a zero byte.
inline constexpr char kBankSignature[8] = {'m', 'a', 'g', 'i', 'c', ' ', ' ', '\0'};

inline uint16_t GetLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t GetLe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t GetLeI32(const uint8_t* p) { return static_cast<int32_t>(GetLe32(p)); }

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
inline bool HasBankSignature(const uint8_t* p) { return std::memcmp(p, kBankSignature, sizeof kBankSignature) == 0; }

/// One little-endian field of a fixed-layout record: its offset in the
/// record and the member that holds it. One table of these per record
/// serves both its Parse and its Store, so the two cannot disagree.
template <typename Record>
struct YBankField {
    constexpr YBankField(size_t at, int32_t Record::*m) : offset(at), i32(m) {}
    constexpr YBankField(size_t at, uint32_t Record::*m) : offset(at), u32(m) {}
    constexpr YBankField(size_t at, uint16_t Record::*m) : offset(at), u16(m) {}

    size_t offset;
    int32_t Record::*i32 = nullptr;
    uint32_t Record::*u32 = nullptr;
    uint16_t Record::*u16 = nullptr;
};

/// Reads the listed fields of r from the record's bytes b.
template <typename Record, size_t N>
void ParseBankFields(Record& r, const uint8_t* b, const YBankField<Record> (&fields)[N])
{
    for (const YBankField<Record>& f : fields) {
        if (f.i32)
            r.*f.i32 = GetLeI32(b + f.offset);
        else if (f.u32)
            r.*f.u32 = GetLe32(b + f.offset);
        else
            r.*f.u16 = GetLe16(b + f.offset);
    }
}

/// Writes the size bytes of a record: the listed fields of r, every other
/// byte zero.
template <typename Record, size_t N>
void StoreBankFields(const Record& r, uint8_t* b, size_t size, const YBankField<Record> (&fields)[N])
{
    std::memset(b, 0, size);
    for (const YBankField<Record>& f : fields) {
        if (f.i32)
            PutLe32(b + f.offset, static_cast<uint32_t>(r.*f.i32));
        else if (f.u32)
            PutLe32(b + f.offset, r.*f.u32);
        else
            PutLe16(b + f.offset, r.*f.u16);
    }
}

/// A range of global numbers: first, first + 1, ..., first + count - 1.
struct YNumberRange {
    int64_t first = 0;
    int64_t count = 0;

    bool Contains(int64_t n) const { return n >= first && n < first + count; }
};

/// True when both ranges are non-empty and share at least one number;
/// ranges that only touch do not collide.
bool RangesCollide(const YNumberRange& a, const YNumberRange& b);

/// True when size bytes from offset lie inside a file of fileSize bytes.
inline bool BankSpanFits(uint32_t offset, uint32_t size, int64_t fileSize)
{
    return int64_t(offset) + size <= fileSize;
}

/// The record at index of a table, or null when index lies outside it.
template <typename Record>
const Record* BankRecordAt(const std::vector<Record>& table, int64_t index)
{
    return index >= 0 && index < int64_t(table.size()) ? &table[size_t(index)] : nullptr;
}

/// The length of a read of up to maxBytes (-1: no limit) from offset within
/// a stored piece of size bytes, or -1 when no read may be made there
/// (offset at or past the end, or maxBytes below -1).
int64_t BankReadLength(uint32_t size, uint32_t offset, int32_t maxBytes);

/// Logs one line naming the bank and what is wrong with it; nothing when
/// what is null (a plain missing file or short read is not worth a line).
void LogBankProblem(const char* fileName, const char* what);

/// The size of an open file in bytes, or -1; the position is kept.
int64_t BankFileSize(FILE* file);

/// Opens fileName for binary reading into file and notes its size in
/// fileSize. False when it cannot be opened or its size cannot be had;
/// a handle that was opened stays in file for the caller to close.
bool OpenBankFile(const char* fileName, FILE*& file, int64_t& fileSize);

/// Closes file when open and clears the handle.
void CloseBankFile(FILE*& file);

/// Seeks to an absolute position; false when it fails or lies past the end
/// of a file of fileSize bytes.
bool BankSeek(FILE* file, int64_t position, int64_t fileSize);

/// Reads exactly n bytes; false on a short read.
bool BankRead(FILE* file, void* dest, size_t n);

/// Reads a bank's header of size bytes at the file's position into dest;
/// false on a short read or when it does not begin with the signature.
bool ReadBankHeader(FILE* file, uint8_t* dest, size_t size);

/// Refuses a parsed header with a negative count (Header::CountsNonNegative)
/// or tables past the end of a file of fileSize bytes (Header::TablesEnd),
/// logging why.
template <typename Header>
bool CheckBankCounts(const char* fileName, const Header& header, int64_t fileSize)
{
    if (!header.CountsNonNegative()) {
        LogBankProblem(fileName, "negative count in the header");
        return false;
    }
    if (header.TablesEnd() > fileSize) {
        LogBankProblem(fileName, "tables extend past the end of the file");
        return false;
    }
    return true;
}

/// The first steps of opening a bank: opens fileName, notes its size, reads
/// and parses its header (the signature checked) and checks its counts
/// (CheckBankCounts). False when a step fails; the file may then be open,
/// for the caller to close.
template <typename Header>
bool OpenBankHeader(const char* fileName, FILE*& file, int64_t& fileSize, uint8_t* headerBytes, Header& header)
{
    if (!OpenBankFile(fileName, file, fileSize) || !ReadBankHeader(file, headerBytes, Header::kSize))
        return false;
    header.Parse(headerBytes);
    return CheckBankCounts(fileName, header, fileSize);
}

/// Reads count records of Record::kSize bytes from the file's position
/// and parses them into table; false on a short read. The count must have
/// been checked against the file's size.
template <typename Record>
bool ReadBankRecords(FILE* file, int32_t count, std::vector<Record>& table)
{
    std::vector<uint8_t> raw(Record::kSize * static_cast<size_t>(count));
    if (!BankRead(file, raw.data(), raw.size()))
        return false;
    table.assign(static_cast<size_t>(count), Record{});
    for (size_t i = 0; i < table.size(); ++i)
        table[i].Parse(raw.data() + Record::kSize * i);
    return true;
}
