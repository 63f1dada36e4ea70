/*
 * Reads a bank of sound samples: Open loads and checks the header, the set table and the sample
 * records, then keeps an unbuffered handle through which ReadRange fetches sample bytes on demand.
 * FindRecord turns a sample number into its record, and cachedPosition remembers where the handle
 * stands so that consecutive reads need no seek. Close drops the tables and the handle but keeps
 * the file name, so the bank can be opened again.
 */
#include "core/YWaveBank.h"

#include <cstring>

#include "core/YStr.h"
#include "platform/PlatFile.h"

namespace {

using Header = YWaveBankHeader;
constexpr YBankField<Header> kHeaderFields[] = {
    {20, &Header::setCount},    {24, &Header::sampleCount}, {28, &Header::recordCount},
    {32, &Header::firstSample}, {36, &Header::firstSet},
};

constexpr YBankField<YWaveSetEntry> kSetFields[] = {{0, &YWaveSetEntry::first}, {4, &YWaveSetEntry::end}};

using Sample = YSampleRecord;
constexpr YBankField<Sample> kSampleFields[] = {
    {4, &Sample::sampleRate},  {8, &Sample::bitsPerSample}, {10, &Sample::channels},
    {16, &Sample::dataOffset}, {20, &Sample::dataSize},
};

}  // namespace

void YWaveBankHeader::Parse(const uint8_t* b) { ParseBankFields(*this, b, kHeaderFields); }

void YWaveBankHeader::Store(uint8_t* b) const
{
    StoreBankFields(*this, b, kSize, kHeaderFields);
    std::memcpy(b, kBankSignature, sizeof kBankSignature);
}

int64_t YWaveBankHeader::TablesEnd() const
{
    // Widened before multiplying, so large counts from a file do not overflow 32 bits.
    return int64_t(kSize) + int64_t(YWaveSetEntry::kSize) * setCount + int64_t(YSampleRecord::kSize) * recordCount;
}

void YWaveSetEntry::Parse(const uint8_t* b) { ParseBankFields(*this, b, kSetFields); }

void YSampleRecord::Parse(const uint8_t* b)
{
    std::memcpy(format, b, kFormatSize);
    ParseBankFields(*this, b, kSampleFields);
}

void YSampleRecord::Store(uint8_t* b) const { StoreBankFields(*this, b, kSize, kSampleFields); }

YWaveBank::~YWaveBank()
{
    Close();
    FreeOwnedString(&fileName);
}

bool YWaveBank::Open()
{
    Close();
    // Closes after logging, so a failed Open leaves no half-loaded tables behind.
    auto fail = [&](const char* what) {
        LogBankProblem(fileName, what);
        Close();
        return false;
    };
    if (!OpenBankHeader(fileName, file, fileSize, headerBytes, header))
        return fail(nullptr);

    // Neither table read is given an offset: the sets come first in the file, then the sample
    // records.
    if (!ReadBankRecords(file, header.setCount, setTable))
        return fail(nullptr);
    for (const YWaveSetEntry& s : setTable)
        if (s.end < s.first)
            return fail("a sound set ends before it begins");
    if (!ReadBankRecords(file, header.recordCount, samples))
        return fail(nullptr);
    // Checked once here; ReadRange then only has to limit a request to the sample's own size.
    for (const YSampleRecord& s : samples)
        if (!BankSpanFits(s.dataOffset, s.dataSize, fileSize))
            return fail("sample data extends past the end of the file");
    sampleState.assign(samples.size(), 0);
    // Sample reads go through a fresh handle without a buffer of its own,
    // so every read reaches the file and a short one shows as such.
    CloseBankFile(file);
    file = plat::OpenFile(fileName, "rb");
    if (!file)
        return fail(nullptr);
    std::setvbuf(file, nullptr, _IONBF, 0);
    open = 1;
    return true;
}

void YWaveBank::Close()
{
    CloseBankFile(file);
    samples = {};
    sampleState = {};
    setTable = {};
    open = 0;
    // No read position matches -1, so the next read has to seek.
    cachedPosition = -1;
}

// The header outlives Close, hence the test of open; number 0 is refused even if the range
// includes it.
bool YWaveBank::HoldsSample(int32_t n) const { return open && n != 0 && header.Samples().Contains(n); }

const YSampleRecord* YWaveBank::FindRecord(int32_t n) const
{
    // Records are stored from firstSample on: with firstSample 100, sample 105 is record 5.
    return HoldsSample(n) ? BankRecordAt(samples, int64_t(n) - header.firstSample) : nullptr;
}

int32_t YWaveBank::ReadRange(int32_t n, void* dest, uint32_t offset, int32_t maxBytes)
{
    const YSampleRecord* rec = FindRecord(n);
    const int64_t count = rec ? BankReadLength(rec->dataSize, offset, maxBytes) : -1;
    if (!dest || count < 0)
        return 0;
    // rec is not null here, since a missing record gave count -1 above.
    const int64_t position = int64_t(rec->dataOffset) + offset;
    // After 512 bytes read at position 1000 the handle stands at 1512, so a following read from
    // there skips the seek.
    if (cachedPosition != position) {
        ++seekCount;
        if (!BankSeek(file, position, fileSize)) {
            cachedPosition = -1;
            return 0;
        }
        // Known from here on, even when nothing is read below.
        cachedPosition = position;
    }
    if (count == 0)
        return 0;
    if (!BankRead(file, dest, size_t(count))) {
        // A failed read leaves the handle at an unknown place.
        cachedPosition = -1;
        return 0;
    }
    cachedPosition = position + count;
    return int32_t(count);
}
