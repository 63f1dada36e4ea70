#include "core/YMusicBank.h"

#include <cstring>

#include "core/YLog.h"
#include "core/YStr.h"
#include "platform/PlatFile.h"

void YMusicBankHeader::Parse(const uint8_t* b)
{
    auxCount = GetLeI32(b + 20);
    trackCount = GetLeI32(b + 24);
    recordCount = GetLeI32(b + 28);
    firstTrack = GetLeI32(b + 32);
}

void YMusicBankHeader::Store(uint8_t* b) const
{
    std::memset(b, 0, kSize);
    std::memcpy(b, kBankSignature, sizeof kBankSignature);
    PutLe32(b + 20, uint32_t(auxCount));
    PutLe32(b + 24, uint32_t(trackCount));
    PutLe32(b + 28, uint32_t(recordCount));
    PutLe32(b + 32, uint32_t(firstTrack));
}

void YTrackRecord::Parse(const uint8_t* b)
{
    dataOffset = GetLe32(b + 4);
    dataSize = GetLe32(b + 8);
}

void YTrackRecord::Store(uint8_t* b) const
{
    std::memset(b, 0, kSize);
    PutLe32(b + 4, dataOffset);
    PutLe32(b + 8, dataSize);
}

YMusicBank::~YMusicBank()
{
    Close();
    FreeOwnedString(&fileName);
}

bool YMusicBank::Open()
{
    Close();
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
    if (header.auxCount < 0 || header.trackCount < 0 || header.recordCount < 0)
        return fail("negative count in the header");
    const int64_t tablesEnd = int64_t(YMusicBankHeader::kSize) + 8 * int64_t(header.auxCount) +
                              int64_t(YTrackRecord::kSize) * header.recordCount;
    if (tablesEnd > fileSize)
        return fail("tables extend past the end of the file");

    auxTable.assign(8 * size_t(header.auxCount), 0);
    if (!BankRead(file, auxTable.data(), auxTable.size()))
        return fail(nullptr);
    std::vector<uint8_t> raw(YTrackRecord::kSize * size_t(header.recordCount));
    if (!BankRead(file, raw.data(), raw.size()))
        return fail(nullptr);
    tracks.resize(size_t(header.recordCount));
    for (size_t i = 0; i < tracks.size(); ++i) {
        tracks[i].Parse(raw.data() + YTrackRecord::kSize * i);
        if (int64_t(tracks[i].dataOffset) + tracks[i].dataSize > fileSize)
            return fail("track data extends past the end of the file");
    }
    trackState.assign(tracks.size(), 0);
    open = 1;
    return true;
}

void YMusicBank::Close()
{
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    tracks = {};
    trackState = {};
    auxTable = {};
    open = 0;
}

bool YMusicBank::HoldsTrack(int32_t n) const
{
    return open && n != 0 && n >= header.firstTrack && int64_t(n) < int64_t(header.firstTrack) + header.trackCount;
}

const YTrackRecord* YMusicBank::FindRecord(int32_t n) const
{
    if (!HoldsTrack(n))
        return nullptr;
    int64_t index = int64_t(n) - header.firstTrack;
    return index < int64_t(tracks.size()) ? &tracks[size_t(index)] : nullptr;
}

int32_t YMusicBank::Read(int32_t n, void* dest, uint32_t offset, int32_t maxBytes)
{
    const YTrackRecord* rec = FindRecord(n);
    if (!rec || !dest || maxBytes < -1 || offset >= rec->dataSize)
        return 0;
    if (!BankSeek(file, int64_t(rec->dataOffset) + offset, fileSize))
        return 0;
    uint32_t count = rec->dataSize - offset;
    if (maxBytes != -1 && uint32_t(maxBytes) < count)
        count = uint32_t(maxBytes);
    if (count == 0 || !BankRead(file, dest, count))
        return 0;
    return int32_t(count);
}
