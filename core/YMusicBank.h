#pragma once
// YMusicBank: one open music bank (".dmd"), kept in the 2D canvas's list of
// music banks; each track is an MPEG audio stream.
//
// File layout (all integers little-endian):
//
//   0    40-byte header (YMusicBankHeader)
//   40   auxiliary table: auxCount entries of 8 bytes (kept, not used here)
//   ...  track table: recordCount records of 12 bytes
//        {4 bytes unread, u32 absolute data offset, u32 size}
//   ...  track data, anywhere
//
// Tracks are numbered firstTrack .. firstTrack + trackCount - 1. Tables and
// track data are checked against the file's size when the bank opens.
// The music worker reads tracks through a YTrackReader of its own
// (OpenTrackReader), never through the bank: the bank and its file are the
// main thread's.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/YBankFormat.h"
#include "core/YTrackReader.h"

/// The 40-byte header of a music bank (no version field).
struct YMusicBankHeader {
    static constexpr size_t kSize = 40;

    int32_t auxCount = 0;     ///< offset 20
    int32_t trackCount = 0;   ///< offset 24: numbers for lookups
    int32_t recordCount = 0;  ///< offset 28: records in the track table
    int32_t firstTrack = 0;   ///< offset 32

    YNumberRange Tracks() const { return {firstTrack, trackCount}; }
    bool CountsNonNegative() const { return auxCount >= 0 && trackCount >= 0 && recordCount >= 0; }
    /// Where the tables end: header, auxiliary table, track table.
    int64_t TablesEnd() const;

    void Parse(const uint8_t* b);
    void Store(uint8_t* b) const;
};

/// One track record (12 bytes).
struct YTrackRecord {
    static constexpr size_t kSize = 12;
    uint32_t dataOffset = 0;  ///< offset 4, absolute
    uint32_t dataSize = 0;    ///< offset 8, bytes

    void Parse(const uint8_t* b);
    void Store(uint8_t* b) const;
};

class YMusicBank {
public:
    YMusicBank() = default;
    ~YMusicBank();
    YMusicBank(const YMusicBank&) = delete;
    YMusicBank& operator=(const YMusicBank&) = delete;

    /// Opens fileName and reads the tables; the file stays open for the
    /// track reads. On failure it is closed again.
    bool Open();
    /// Frees the tables and closes the file.
    void Close();

    /// True while open and n lies in the lookup range (n 0 never does).
    bool HoldsTrack(int32_t n) const;
    /// The record of track n, or null.
    const YTrackRecord* FindRecord(int32_t n) const;
    /// Reads up to maxBytes (-1: no limit) of track n from offset within
    /// it. Answers the bytes read, 0 on failure (a short read included).
    int32_t Read(int32_t n, void* dest, uint32_t offset, int32_t maxBytes);
    /// A reader of track n over a file handle of its own, opened again by
    /// the bank's file name; null when the bank does not hold the track or
    /// the file cannot be opened again.
    std::unique_ptr<YTrackReader> OpenTrackReader(int32_t n) const;

    char* fileName = nullptr;  ///< owned
    FILE* file = nullptr;
    int32_t open = 0;
    uint8_t headerBytes[YMusicBankHeader::kSize] = {};
    YMusicBankHeader header;
    int64_t fileSize = 0;
    std::vector<YTrackRecord> tracks;
    std::vector<uint32_t> trackState;  ///< one zeroed word per track
    std::vector<uint8_t> auxTable;     ///< auxCount x 8 bytes as stored
};
