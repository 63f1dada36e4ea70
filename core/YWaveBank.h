#pragma once
// YWaveBank: one open sound-effect bank (".wmw"), kept in the 2D canvas's
// list of sound-effect banks; its samples are raw PCM.
//
// File layout (all integers little-endian):
//
//   0    40-byte header (YWaveBankHeader)
//   40   set table: setCount entries {i32 first sound id, i32 end (exclusive)}
//   ...  sample table: recordCount records of 24 bytes (YSampleRecord)
//   ...  PCM data, anywhere, each sample at its record's absolute offset
//
// A sound id is a sample number. Samples are numbered firstSample ..
// firstSample + sampleCount - 1, sets firstSet .. firstSet + setCount - 1.
// Every table and every sample's data is checked against the file's size
// when the bank opens. Main thread only.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/YBankFormat.h"

/// The 40-byte header of a sound-effect bank (no version field).
struct YWaveBankHeader {
    static constexpr size_t kSize = 40;

    int32_t setCount = 0;     ///< offset 20
    int32_t sampleCount = 0;  ///< offset 24: numbers for lookups
    int32_t recordCount = 0;  ///< offset 28: records in the sample table
    int32_t firstSample = 0;  ///< offset 32
    int32_t firstSet = 0;     ///< offset 36

    YNumberRange Samples() const { return {firstSample, sampleCount}; }
    bool CountsNonNegative() const { return setCount >= 0 && sampleCount >= 0 && recordCount >= 0; }
    /// Where the tables end: header, set table, sample table.
    int64_t TablesEnd() const;

    void Parse(const uint8_t* b);
    void Store(uint8_t* b) const;
};

/// One set of sound ids: first <= id < end.
struct YWaveSetEntry {
    static constexpr size_t kSize = 8;
    int32_t first = 0;
    int32_t end = 0;

    void Parse(const uint8_t* b);
};

/// One sample record (24 bytes). Bytes 0-15 are the format block the sound
/// manager receives.
struct YSampleRecord {
    static constexpr size_t kSize = 24;
    static constexpr size_t kFormatSize = 16;

    uint8_t format[kFormatSize] = {};  ///< the record's first 16 bytes as stored
    uint32_t sampleRate = 0;           ///< offset 4, Hz
    uint16_t bitsPerSample = 0;        ///< offset 8
    uint16_t channels = 0;             ///< offset 10
    uint32_t dataOffset = 0;           ///< offset 16, absolute
    uint32_t dataSize = 0;             ///< offset 20, bytes

    void Parse(const uint8_t* b);
    /// Writes the record from the named fields (unread bytes zero).
    void Store(uint8_t* b) const;
};

class YWaveBank {
public:
    YWaveBank() = default;
    ~YWaveBank();
    YWaveBank(const YWaveBank&) = delete;
    YWaveBank& operator=(const YWaveBank&) = delete;

    /// Opens fileName, reads and checks the header and the tables. On
    /// failure the file is closed again and the bank stays closed.
    bool Open();
    /// Frees the tables and closes the file.
    void Close();

    /// True while open and n lies in the lookup range (n 0 never does).
    bool HoldsSample(int32_t n) const;
    /// The record of sample n, or null when n is outside the lookup range
    /// or beyond the records.
    const YSampleRecord* FindRecord(int32_t n) const;
    /// Reads up to maxBytes (-1: no limit) of sample n from offset within
    /// its data into dest. Answers the bytes read, 0 on failure (a short
    /// read included). Consecutive reads through one sample need no seek.
    int32_t ReadRange(int32_t n, void* dest, uint32_t offset, int32_t maxBytes);

    char* fileName = nullptr;     ///< owned
    int64_t cachedPosition = -1;  ///< file position when known, else -1
    FILE* file = nullptr;
    int32_t open = 0;
    uint8_t headerBytes[YWaveBankHeader::kSize] = {};
    YWaveBankHeader header;
    int64_t fileSize = 0;
    std::vector<YSampleRecord> samples;
    std::vector<uint32_t> sampleState;  ///< one zeroed word per sample, for the sound system
    std::vector<YWaveSetEntry> setTable;
    int32_t seekCount = 0;  ///< seeks made by ReadRange
};
