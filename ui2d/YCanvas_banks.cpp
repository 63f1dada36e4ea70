// YCanvas: opening, checking, searching and closing graphics banks.

#include "ui2d/YCanvas.h"

#include <cstdio>

#include "core/YStr.h"

// Opens graphics banks into one list and finds by number which bank holds a palette, font, Set or
// Pixmap. Opening appends the record first and only then reads it and checks it against the banks
// already loaded. The searches walk the list in the order of opening and answer the first match.
// The list owns the records, so pointers answered here are dead after CloseBanks.
YGraphicsBank* YCanvas::NewGraphicsBank()
{
    auto* bank = new YGraphicsBank;
    m_banks.Add(bank);
    return bank;
}

int32_t YCanvas::HasBank(int32_t m) const
{
    for (int32_t i = 0; i < m_banks.count; ++i)
        if (m_banks[i]->metaSetNumber == m)
            return 1;
    return 0;
}

int32_t YCanvas::OpenGraphicsBank(int32_t m, const char* fileName, int32_t preloadPalettes)
{
    if (m < 1 || HasBank(m))
        return 0;
    YGraphicsBank* bank = NewGraphicsBank();
    bank->fileName = StrDup(fileName);
    // The order matters: the overlap check compares ranges taken from the header, so the header
    // must be read first, and a colliding bank is refused before its tables are read.
    if (!bank->OpenFile() || !bank->ReadHeader() || (!m_acceptWideNumbers && !bank->CheckNumberRanges()) ||
        !CheckBankOverlap(bank) || !bank->ReadTables(m)) {
        bank->Close({});  // a refused bank keeps no file open
        bank->loaded = 0;
        return 0;
    }
    if (preloadPalettes) {
        const YGraphicsBankHeader& h = bank->header;
        // The end is summed in 64 bits: first 2147483640 with count 8 ends at 2147483648, one past
        // the int32_t maximum. A palette that fails to load does not fail the open.
        for (int64_t p = h.firstPalette; p < int64_t(h.firstPalette) + h.paletteCount; ++p)
            LoadBankPalette(*bank, static_cast<int32_t>(p));
    }
    return 1;
}

int32_t YCanvas::CheckBankOverlap(YGraphicsBank* bank)
{
    struct Kind {
        YNumberRange (YGraphicsBankHeader::*range)() const;
        const char* message;  ///< null: collisions are allowed
    };
    static const Kind kinds[] = {
        {&YGraphicsBankHeader::MetaSets, "MetaSet number overlap for %s and %s\n"},
        {&YGraphicsBankHeader::Sets, "Set number overlap for %s and %s\n"},
        {&YGraphicsBankHeader::Palettes, nullptr},
        {&YGraphicsBankHeader::Pixmaps, "Pixmap number overlap for %s and %s\n"},
        {&YGraphicsBankHeader::Fonts, "Font number overlap for %s and %s\n"},
    };
    for (int32_t i = 0; i < m_banks.count; ++i) {
        const YGraphicsBank* other = m_banks[i];
        // The new bank is already in the list and would collide with itself.
        if (other == bank || !other->loaded)
            continue;
        bool ok = true;
        for (const Kind& k : kinds) {
            if (!k.message || !RangesCollide((bank->header.*k.range)(), (other->header.*k.range)()))
                continue;
            char text[1024];
            std::snprintf(text, sizeof text, k.message, bank->fileName ? bank->fileName : "",
                          other->fileName ? other->fileName : "");
            m_messageBox("Error", text);
            ok = false;
        }
        // Leaves only after all kinds are compared, so one bank can raise up to four boxes; later
        // banks are not compared.
        if (!ok)
            return 0;
    }
    return 1;
}

int32_t YCanvas::CloseBanks()
{
    for (YGraphicsBank* bank : m_banks) {
        bank->Close([this](int32_t handle) { FreeTexture(handle); });
        bank->FreeTables();
    }
    PtrArrayFree(m_banks);
    SetTarget(nullptr);  // clip depth 0, the pool reset, transform depth 1
    return 1;
}

// Where banks share a palette number, the one opened first wins.
YGraphicsBank* YCanvas::FindPalette(int32_t n) const
{
    if (n == 0)
        return nullptr;
    for (int32_t i = 0; i < m_banks.count; ++i)
        if (m_banks[i]->HoldsPalette(n))
            return m_banks[i];
    return nullptr;
}

YGraphicsBank* YCanvas::FindFontBank(int32_t n) const
{
    if (n == 0)
        return nullptr;
    for (int32_t i = 0; i < m_banks.count; ++i)
        if (m_banks[i]->HoldsFont(n))
            return m_banks[i];
    return nullptr;
}

YGraphicsBank* YCanvas::FindSetBank(int32_t n) const
{
    if (n == 0)
        return nullptr;
    for (int32_t i = 0; i < m_banks.count; ++i)
        if (m_banks[i]->HoldsSet(n))
            return m_banks[i];
    return nullptr;
}

YGraphicsBank* YCanvas::FindPixmap(int32_t n, int32_t* outSetIndex) const
{
    if (n == 0)
        return nullptr;
    for (int32_t i = 0; i < m_banks.count; ++i) {
        YGraphicsBank* bank = m_banks[i];
        if (bank->SpansPixmap(n)) {
            // The bank is answered even when the index is -1, so a caller must test the index
            // before using it.
            if (outSetIndex)
                *outSetIndex = bank->FindSetIndex(n);
            return bank;
        }
    }
    return nullptr;
}
