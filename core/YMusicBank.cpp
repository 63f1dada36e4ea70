#include "core/YMusicBank.h"

#include <cstring>

#include "core/YStr.h"

namespace {

/// Bytes of one auxiliary table entry.
constexpr size_t kAuxEntrySize = 8;

/// A track read through its own handle on the bank's file. The track's
/// span was checked against the file's size when the bank opened.
class YBankTrackReader : public YTrackReader {
public:
    YBankTrackReader(FILE* file, int64_t fileSize, const YTrackRecord& rec)
        : m_file(file), m_fileSize(fileSize), m_rec(rec)
    {}
    ~YBankTrackReader() override { CloseBankFile(m_file); }
    YBankTrackReader(const YBankTrackReader&) = delete;
    YBankTrackReader& operator=(const YBankTrackReader&) = delete;

    uint32_t Size() const override { return m_rec.dataSize; }
    int32_t Read(void* dest, uint32_t offset, int32_t count) override
    {
        if (!dest || count <= 0 || BankReadLength(m_rec.dataSize, offset, count) != count)
            return 0;
        if (!BankSeek(m_file, int64_t(m_rec.dataOffset) + offset, m_fileSize) || !BankRead(m_file, dest, size_t(count)))
            return 0;
        return count;
    }

private:
    FILE* m_file;  ///< owned
    int64_t m_fileSize;
    YTrackRecord m_rec;
};

using Header = YMusicBankHeader;
constexpr YBankField<Header> kHeaderFields[] = {
    {20, &Header::auxCount},
    {24, &Header::trackCount},
    {28, &Header::recordCount},
    {32, &Header::firstTrack},
};

constexpr YBankField<YTrackRecord> kTrackFields[] = {{4, &YTrackRecord::dataOffset}, {8, &YTrackRecord::dataSize}};

}  // namespace

void YMusicBankHeader::Parse(const uint8_t* b) { ParseBankFields(*this, b, kHeaderFields); }

void YMusicBankHeader::Store(uint8_t* b) const
{
    StoreBankFields(*this, b, kSize, kHeaderFields);
    std::memcpy(b, kBankSignature, sizeof kBankSignature);
}

int64_t YMusicBankHeader::TablesEnd() const
{
    return int64_t(kSize) + int64_t(kAuxEntrySize) * auxCount + int64_t(YTrackRecord::kSize) * recordCount;
}

void YTrackRecord::Parse(const uint8_t* b) { ParseBankFields(*this, b, kTrackFields); }

void YTrackRecord::Store(uint8_t* b) const { StoreBankFields(*this, b, kSize, kTrackFields); }

YMusicBank::~YMusicBank()
{
    Close();
    FreeOwnedString(&fileName);
}

bool YMusicBank::Open()
{
    Close();
    auto fail = [&](const char* what) {
        LogBankProblem(fileName, what);
        Close();
        return false;
    };
    if (!OpenBankHeader(fileName, file, fileSize, headerBytes, header))
        return fail(nullptr);

    auxTable.assign(kAuxEntrySize * size_t(header.auxCount), 0);
    if (!BankRead(file, auxTable.data(), auxTable.size()) || !ReadBankRecords(file, header.recordCount, tracks))
        return fail(nullptr);
    for (const YTrackRecord& t : tracks)
        if (!BankSpanFits(t.dataOffset, t.dataSize, fileSize))
            return fail("track data extends past the end of the file");
    trackState.assign(tracks.size(), 0);
    open = 1;
    return true;
}

void YMusicBank::Close()
{
    CloseBankFile(file);
    tracks = {};
    trackState = {};
    auxTable = {};
    open = 0;
}

bool YMusicBank::HoldsTrack(int32_t n) const { return open && n != 0 && header.Tracks().Contains(n); }

const YTrackRecord* YMusicBank::FindRecord(int32_t n) const
{
    return HoldsTrack(n) ? BankRecordAt(tracks, int64_t(n) - header.firstTrack) : nullptr;
}

int32_t YMusicBank::Read(int32_t n, void* dest, uint32_t offset, int32_t maxBytes)
{
    const YTrackRecord* rec = FindRecord(n);
    const int64_t count = rec ? BankReadLength(rec->dataSize, offset, maxBytes) : -1;
    if (!dest || count < 0)
        return 0;
    if (!BankSeek(file, int64_t(rec->dataOffset) + offset, fileSize))
        return 0;
    if (count == 0 || !BankRead(file, dest, size_t(count)))
        return 0;
    return int32_t(count);
}

std::unique_ptr<YTrackReader> YMusicBank::OpenTrackReader(int32_t n) const
{
    const YTrackRecord* rec = FindRecord(n);
    if (!rec)
        return nullptr;
    FILE* own = nullptr;
    int64_t size = 0;
    if (!OpenBankFile(fileName, own, size)) {
        CloseBankFile(own);
        LogBankProblem(fileName, "cannot be opened again to read a track");
        return nullptr;
    }
    return std::make_unique<YBankTrackReader>(own, fileSize, *rec);
}
