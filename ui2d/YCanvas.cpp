/*
 * Holds the drawing colour, the lists of sound and music banks, and chunked file reading with
 * progress reports. Opening a bank appends a record to its list, and lookups walk that list in
 * order, so the first bank holding a number wins. The canvas keeps ownership of the banks it
 * returns and closes them when destroyed. Progress goes to either a callback or an observer, since
 * setting one clears the other.
 */
#include "ui2d/YCanvas.h"

#include <cstring>

#include "core/YStr.h"
#include "platform/PlatMessageBox.h"
#include "ui2d/YLoadCallback.h"

YCanvas::YCanvas()
{
    for (auto* list : {&m_banks.grow, &m_waveBanks.grow, &m_musicBanks.grow})
        *list = kBankListGrowth;
    m_banks.owns = m_waveBanks.owns = m_musicBanks.owns = 1;
    // An empty function installs the default box, so m_messageBox can be called from here on.
    SetMessageBox({});
    InitState();
}

void YCanvas::InitState()
{
    m_colour[0] = m_colour[1] = m_colour[2] = 255;
    m_colour32 = 0xFFFFFFFFu;
    SetTarget(nullptr);
    SetGlobalAlpha(255);
    InitPixelTables();
}

// The lowest byte goes to m_colour[0] and the top byte is replaced by full opacity: 0x00112233
// gives 0x33, 0x22, 0x11 and 0xFF112233.
void YCanvas::SetColor(uint32_t rgb)
{
    m_colour[0] = uint8_t(rgb);
    m_colour[1] = uint8_t(rgb >> 8);
    m_colour[2] = uint8_t(rgb >> 16);
    m_colour32 = (rgb & 0x00FFFFFFu) | 0xFF000000u;
}

// Digits are stored lowest first: 305 becomes 5, 0, 3 and then zeros. Zero and negative numbers
// leave all zeros, and digits beyond kDigits are dropped.
int32_t DigitArray::SetNumber(int64_t n)
{
    Clear();
    for (int i = 0; i < kDigits && n > 0; ++i, n /= 10)
        digits[i] = int32_t(n % 10);
    return 0;
}

void DigitArray::Clear()
{
    for (int32_t& d : digits)
        d = 0;
}

YCanvas::~YCanvas()
{
    CloseBanks();
    CloseWaveBanks();
    CloseMusicBanks();
}

void YCanvas::SetMessageBox(MessageBoxFn fn)
{
    if (fn)
        m_messageBox = std::move(fn);
    else
        m_messageBox = [](const char* caption, const char* text) {
            // The handler takes the caption first, while the platform call takes the text first.
            plat::MessageBox(nullptr, text, caption, plat::kMbOk);
        };
}

// ---- Sound-effect and music banks ----------------------------------------

YWaveBank* YCanvas::NewWaveBank()
{
    auto* bank = new YWaveBank;
    m_waveBanks.Add(bank);
    return bank;
}

YMusicBank* YCanvas::NewMusicBank()
{
    auto* bank = new YMusicBank;
    m_musicBanks.Add(bank);
    return bank;
}

// The record joins the list before it is opened and stays there if opening fails; GetWaveEntry
// skips it by its open flag.
int32_t YCanvas::OpenWaveBank(const char* fileName)
{
    YWaveBank* bank = NewWaveBank();
    bank->fileName = StrDup(fileName);
    return bank->Open() ? 1 : 0;
}

int32_t YCanvas::OpenMusicBank(const char* fileName)
{
    YMusicBank* bank = NewMusicBank();
    bank->fileName = StrDup(fileName);
    return bank->Open() ? 1 : 0;
}

int32_t YCanvas::CloseWaveBanks()
{
    PtrArrayFree(m_waveBanks);  // each record closes its file and frees its tables
    return 1;
}

int32_t YCanvas::CloseMusicBanks()
{
    PtrArrayFree(m_musicBanks);
    return 1;
}

YWaveBank* YCanvas::FindSample(int32_t n) const
{
    // Number 0 stands for no sample and is never searched for.
    if (n == 0)
        return nullptr;
    for (int32_t i = 0; i < m_waveBanks.count; ++i)
        if (m_waveBanks[i]->HoldsSample(n))
            return m_waveBanks[i];
    return nullptr;
}

int32_t YCanvas::GetWaveEntry(int32_t set, int32_t* first, int32_t* end) const
{
    for (int32_t i = 0; i < m_waveBanks.count; ++i) {
        const YWaveBank* bank = m_waveBanks[i];
        if (!bank->open)
            continue;
        // The 64-bit difference cannot overflow. With firstSet 100, set 105 gives index 5, and set
        // 99 gives -1, which is rejected.
        int64_t index = int64_t(set) - bank->header.firstSet;
        if (index >= 0 && index < int64_t(bank->setTable.size())) {
            if (first)
                *first = bank->setTable[size_t(index)].first;
            if (end)
                *end = bank->setTable[size_t(index)].end;
            return 1;
        }
    }
    return 0;
}

int32_t YCanvas::GetSampleFormat(int32_t n, uint8_t* format, uint32_t* size) const
{
    const YWaveBank* bank = FindSample(n);
    const YSampleRecord* rec = bank ? bank->FindRecord(n) : nullptr;
    // The size is set to 0 when the sample is missing, but format is then left untouched. The
    // format buffer must hold kFormatSize bytes.
    if (size)
        *size = rec ? rec->dataSize : 0;
    if (!rec)
        return 0;
    if (format)
        std::memcpy(format, rec->format, YSampleRecord::kFormatSize);
    return 1;
}

int32_t YCanvas::ReadSampleRange(int32_t n, void* dest, uint32_t offset, int32_t maxBytes)
{
    YWaveBank* bank = FindSample(n);
    return bank ? bank->ReadRange(n, dest, offset, maxBytes) : 0;
}

YMusicBank* YCanvas::FindTrack(int32_t n) const
{
    if (n == 0)
        return nullptr;
    for (int32_t i = 0; i < m_musicBanks.count; ++i)
        if (m_musicBanks[i]->HoldsTrack(n))
            return m_musicBanks[i];
    return nullptr;
}

int32_t YCanvas::GetTrackSize(int32_t n, uint32_t* size) const
{
    const YMusicBank* bank = FindTrack(n);
    const YTrackRecord* rec = bank ? bank->FindRecord(n) : nullptr;
    if (!rec)
        return 0;
    if (size)
        *size = rec->dataSize;
    return 1;
}

int32_t YCanvas::ReadTrack(int32_t n, void* dest, uint32_t offset, int32_t maxBytes)
{
    YMusicBank* bank = FindTrack(n);
    return bank ? bank->Read(n, dest, offset, maxBytes) : 0;
}

std::unique_ptr<YTrackReader> YCanvas::OpenTrackReader(int32_t n)
{
    const YMusicBank* bank = FindTrack(n);
    return bank ? bank->OpenTrackReader(n) : nullptr;
}

// ---- Load progress ---------------------------------------------------------

void YCanvas::SetLoadProgress(YLoadCallback* observer, int32_t chunkSize)
{
    m_observer = observer;
    m_chunkSize = chunkSize;
    // Report prefers the callback, so an old one left here would hide the observer.
    m_progressFn = nullptr;
    m_progressUser = nullptr;
}

void YCanvas::SetLoadProgressCallback(ProgressFn fn, void* user, int32_t chunkSize)
{
    m_progressFn = fn;
    m_progressUser = user;
    m_chunkSize = chunkSize;
    m_observer = nullptr;
}

// Needs a callback or an observer to be set, which ReadWithProgress checks first. The callback
// takes the total before the done bytes, the observer the reverse; zero from either stops the
// load.
bool YCanvas::Report(uint32_t done, uint32_t total)
{
    if (m_progressFn)
        return m_progressFn(total, done, m_progressUser) != 0;
    return m_observer->Continue(done, total) != 0;
}

// With progress on, the result is the full count or 0, never a partial count; without it, fread's
// own count is returned.
uint32_t YCanvas::ReadWithProgress(void* dest, uint32_t size, uint32_t count, FILE* file)
{
    // An empty read succeeds even without a file.
    if (size == 0 || count == 0)
        return count;
    if (!file)
        return 0;
    if (!m_progressFn && !m_observer)
        return static_cast<uint32_t>(std::fread(dest, size, count, file));
    const uint64_t total64 = uint64_t(size) * count;
    // Progress is reported in 32 bits, so a larger total is refused: 65536 items of 65536 bytes
    // already exceed it.
    if (total64 > UINT32_MAX)
        return 0;
    const uint32_t total = static_cast<uint32_t>(total64);
    // Reporting 0 first lets the receiver cancel before any byte is read.
    if (!Report(0, total))
        return 0;
    // A chunk size of 0 or less would never advance: read the rest at once.
    const uint32_t chunk = m_chunkSize > 0 ? static_cast<uint32_t>(m_chunkSize) : total;
    auto* out = static_cast<uint8_t*>(dest);
    uint32_t done = 0;
    while (done < total) {
        // The last chunk is cut to the rest: 250 bytes in chunks of 100 read 100, 100 and 50.
        // Comparing the remainder avoids overflow in done + chunk.
        uint32_t n = total - done < chunk ? total - done : chunk;
        if (std::fread(out + done, n, 1, file) != 1)
            return 0;
        done += n;
        if (!Report(done, total))
            return 0;
    }
    return count;
}
