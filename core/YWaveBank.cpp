#include "core/YWaveBank.h"

#include <cstring>

#include "core/YLog.h"
#include "core/YStr.h"
#include "platform/PlatFile.h"

void YWaveBankHeader::Parse(const uint8_t* b)
{
    setCount = GetLeI32(b + 20);
    sampleCount = GetLeI32(b + 24);
    recordCount = GetLeI32(b + 28);
    firstSample = GetLeI32(b + 32);
    firstSet = GetLeI32(b + 36);
}

void YWaveBankHeader::Store(uint8_t* b) const
{
    std::memset(b, 0, kSize);
    std::memcpy(b, kBankSignature, sizeof kBankSignature);
    PutLe32(b + 20, uint32_t(setCount));
    PutLe32(b + 24, uint32_t(sampleCount));
    PutLe32(b + 28, uint32_t(recordCount));
    PutLe32(b + 32, uint32_t(firstSample));
    PutLe32(b + 36, uint32_t(firstSet));
}

void YSampleRecord::Parse(const uint8_t* b)
{
    std::memcpy(format, b, kFormatSize);
    sampleRate = GetLe32(b + 4);
    bitsPerSample = GetLe16(b + 8);
    channels = GetLe16(b + 10);
    dataOffset = GetLe32(b + 16);
    dataSize = GetLe32(b + 20);
}

void YSampleRecord::Store(uint8_t* b) const
{
    std::memset(b, 0, kSize);
    PutLe32(b + 4, sampleRate);
    PutLe16(b + 8, bitsPerSample);
    PutLe16(b + 10, channels);
    PutLe32(b + 16, dataOffset);
    PutLe32(b + 20, dataSize);
}

YWaveBank::~YWaveBank()
{
    Close();
    FreeOwnedString(&fileName);
}

bool YWaveBank::Open()
{
    Close();
    cachedPosition = -1;
    if (!fileName)
        return false;
    file = plat::OpenFile(fileName, "rb");
    if (!file)
        return false;
    fileSize = BankFileSize(file);
    auto fail = [&](const char* what) {
        if (what)
            YLog("bank", "%s: %s", fileName, what);
        Close();
        return false;
    };
    if (fileSize < 0 || !BankRead(file, headerBytes, sizeof headerBytes) || !HasBankSignature(headerBytes))
        return fail(nullptr);
    header.Parse(headerBytes);
    if (header.setCount < 0 || header.sampleCount < 0 || header.recordCount < 0)
        return fail("negative count in the header");
    const int64_t tablesEnd = int64_t(YWaveBankHeader::kSize) + int64_t(YWaveSetEntry::kSize) * header.setCount +
                              int64_t(YSampleRecord::kSize) * header.recordCount;
    if (tablesEnd > fileSize)
        return fail("tables extend past the end of the file");

    std::vector<uint8_t> raw(YWaveSetEntry::kSize * size_t(header.setCount));
    if (!BankRead(file, raw.data(), raw.size()))
        return fail(nullptr);
    setTable.resize(size_t(header.setCount));
    for (size_t i = 0; i < setTable.size(); ++i) {
        setTable[i].first = GetLeI32(raw.data() + 8 * i);
        setTable[i].end = GetLeI32(raw.data() + 8 * i + 4);
        if (setTable[i].end < setTable[i].first)
            return fail("a sound set ends before it begins");
    }
    raw.assign(YSampleRecord::kSize * size_t(header.recordCount), 0);
    if (!BankRead(file, raw.data(), raw.size()))
        return fail(nullptr);
    samples.resize(size_t(header.recordCount));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i].Parse(raw.data() + YSampleRecord::kSize * i);
        if (int64_t(samples[i].dataOffset) + samples[i].dataSize > fileSize)
            return fail("sample data extends past the end of the file");
    }
    sampleState.assign(samples.size(), 0);
    // Sample reads go through a fresh handle without a buffer of its own,
    // so every read reaches the file and a short one shows as such.
    std::fclose(file);
    file = plat::OpenFile(fileName, "rb");
    if (!file)
        return fail(nullptr);
    std::setvbuf(file, nullptr, _IONBF, 0);
    open = 1;
    return true;
}

void YWaveBank::Close()
{
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    samples = {};
    sampleState = {};
    setTable = {};
    open = 0;
    cachedPosition = -1;
}

bool YWaveBank::HoldsSample(int32_t n) const
{
    return open && n != 0 && n >= header.firstSample &&
           int64_t(n) < int64_t(header.firstSample) + header.sampleCount;
}

const YSampleRecord* YWaveBank::FindRecord(int32_t n) const
{
    if (!HoldsSample(n))
        return nullptr;
    int64_t index = int64_t(n) - header.firstSample;
    return index < int64_t(samples.size()) ? &samples[size_t(index)] : nullptr;
}

int32_t YWaveBank::ReadRange(int32_t n, void* dest, uint32_t offset, int32_t maxBytes)
{
    const YSampleRecord* rec = FindRecord(n);
    if (!rec || !dest || maxBytes < -1 || offset >= rec->dataSize)
        return 0;
    const int64_t position = int64_t(rec->dataOffset) + offset;
    if (cachedPosition != position) {
        ++seekCount;
        if (!BankSeek(file, position, fileSize)) {
            cachedPosition = -1;
            return 0;
        }
    }
    uint32_t count = rec->dataSize - offset;
    if (maxBytes != -1 && uint32_t(maxBytes) < count)
        count = uint32_t(maxBytes);
    if (count == 0)
        return 0;
    if (!BankRead(file, dest, count)) {
        cachedPosition = -1;
        return 0;
    }
    cachedPosition = position + count;
    return int32_t(count);
}
