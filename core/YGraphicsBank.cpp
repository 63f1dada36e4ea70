/*
 * Opens a graphics bank, keeps its tables in memory and tells which palette, font, Set or Pixmap
 * numbers belong to it. Opening runs OpenFile, ReadHeader and ReadTables in that order, as each
 * needs the file, size or header left by the one before. ReadTables sets loaded last, and the
 * Holds queries and SpansPixmap answer false until then. Close drops the loaded data but leaves
 * setTable and fonts to FreeTables. The field tables at the top drive both Parse and Store, so an
 * offset changed there moves reading and writing together.
 */
#include "core/YGraphicsBank.h"

#include <cstdio>
#include <cstring>

#include "core/YStr.h"

namespace {

using Header = YGraphicsBankHeader;
constexpr YBankField<Header> kHeaderFields[] = {
    {8, &Header::version},      {20, &Header::metaSetCount}, {24, &Header::setCount},  {28, &Header::paletteCount},
    {32, &Header::pixmapCount}, {36, &Header::fontCount},    {40, &Header::skipWords}, {44, &Header::skipBytes},
    {48, &Header::inheritSets}, {52, &Header::metaSetBase},  {56, &Header::setBase},   {60, &Header::firstPalette},
    {64, &Header::firstPixmap}, {68, &Header::fontBase},
};

using MetaSet = YMetaSetRecord;
constexpr YBankField<MetaSet> kMetaSetFields[] = {
    {8, &MetaSet::setTableOffset}, {12, &MetaSet::pixelDepth}, {16, &MetaSet::parent}};

using Set = YSetRecord;
constexpr YBankField<Set> kSetFields[] = {
    {0, &Set::blockOffset},  {4, &Set::storedSize},  {8, &Set::decodedSize16}, {12, &Set::decodedSize24},
    {16, &Set::firstPixmap}, {20, &Set::firstAnim},  {24, &Set::endPixmap},    {32, &Set::frameCount},
    {36, &Set::animCount},   {40, &Set::imageCount},
};

using Font = YFontRecord;
constexpr YBankField<Font> kFontFields[] = {
    {8, &Font::height},        {284, &Font::refCount},   {288, &Font::glyphSetMinus1},
    {552, &Font::firstPixmap}, {556, &Font::shadowFont},
};
// The byte tables of a font record.
constexpr size_t kFontAdvanceOffset = 28;
constexpr size_t kFontGlyphIndexOffset = 292;
constexpr size_t kFontNameOffset = 560;

}  // namespace

void YGraphicsBankHeader::Parse(const uint8_t* b) { ParseBankFields(*this, b, kHeaderFields); }

void YGraphicsBankHeader::Store(uint8_t* b) const
{
    StoreBankFields(*this, b, kSize, kHeaderFields);
    // The signature is not in kHeaderFields, so Parse does not read it and it is written
    // separately here.
    std::memcpy(b, kBankSignature, sizeof kBankSignature);
}

void YMetaSetRecord::Parse(const uint8_t* b) { ParseBankFields(*this, b, kMetaSetFields); }

void YMetaSetRecord::Store(uint8_t* b) const { StoreBankFields(*this, b, kSize, kMetaSetFields); }

void YSetRecord::Parse(const uint8_t* b) { ParseBankFields(*this, b, kSetFields); }

void YSetRecord::Store(uint8_t* b) const { StoreBankFields(*this, b, kSize, kSetFields); }

// frameTable, firstAnim, anims and images point into block, so they must be dropped together with
// it. refCount and paletteRefs are left alone; Close resets those itself.
void YLoadedSet::Clear()
{
    block = {};
    frameTable = nullptr;
    firstAnim = nullptr;
    anims = {};
    images = {};
    pieces = {};
    textures = {};
    pageCount = 0;
}

void YFontRecord::Parse(const uint8_t* b)
{
    ParseBankFields(*this, b, kFontFields);
    std::memcpy(advance, b + kFontAdvanceOffset, sizeof advance);
    std::memcpy(glyphIndex, b + kFontGlyphIndexOffset, sizeof glyphIndex);
    std::memcpy(name, b + kFontNameOffset, kNameSize);
    // The stored name may fill all 32 bytes with no terminator, so the 33rd byte is set here;
    // Store writes the 32 bytes back without it.
    name[kNameSize] = '\0';
}

void YFontRecord::Store(uint8_t* b) const
{
    StoreBankFields(*this, b, kSize, kFontFields);
    std::memcpy(b + kFontAdvanceOffset, advance, sizeof advance);
    std::memcpy(b + kFontGlyphIndexOffset, glyphIndex, sizeof glyphIndex);
    std::memcpy(b + kFontNameOffset, name, kNameSize);
}

int32_t SkipBankBlock(FILE* file, int32_t words, int32_t extra)
{
    if (file)
        std::fseek(file, static_cast<long>(4 * int64_t(words) + extra), SEEK_CUR);
    return 1;
}

YGraphicsBank::~YGraphicsBank()
{
    // With an empty function the page textures are not handed to anyone, so an owner that has some
    // must call Close with its own function first.
    Close({});
    FreeTables();
}

bool YGraphicsBank::Refuse(const char* what)
{
    LogBankProblem(fileName, what);
    return false;
}

bool YGraphicsBank::OpenFile() { return ClosedUnless(OpenBankFile(fileName, file, fileSize)); }

bool YGraphicsBank::ReadHeader() { return ClosedUnless(CheckHeader()); }

bool YGraphicsBank::ReadTables(int32_t m) { return ClosedUnless(ReadTablesOf(m)); }

bool YGraphicsBank::ClosedUnless(bool ok)
{
    if (!ok)
        CloseBankFile(file);
    return ok;
}

bool YGraphicsBank::CheckHeader()
{
    if (!ReadBankHeader(file, headerBytes, sizeof headerBytes))
        return false;
    header.Parse(headerBytes);
    if (header.version != YGraphicsBankHeader::kVersion) {
        char what[64];
        std::snprintf(what, sizeof what, "version %u, not %u", header.version, YGraphicsBankHeader::kVersion);
        return Refuse(what);
    }
    return CheckBankCounts(fileName, header, fileSize);
}

bool YGraphicsBank::CheckNumberRanges()
{
    const struct {
        YNumberRange range;
        const char* what;
    } ranges[] = {{header.MetaSets(), "MetaSet numbers run past 2147483647"},
                  {header.Sets(), "Set numbers run past 2147483647"},
                  {header.Palettes(), "palette numbers run past 2147483647"},
                  {header.Pixmaps(), "Pixmap numbers run past 2147483647"},
                  {header.Fonts(), "font numbers run past 2147483647"}};
    for (const auto& r : ranges) {
        // Tests the last number, not the end: setBase 2147483646 with one Set gives 2147483647,
        // which fits, and with two Sets it is refused. An empty range passes whatever its base.
        if (r.range.count > 0 && r.range.first + r.range.count - 1 > INT32_MAX)
            return Refuse(r.what);
    }
    return true;
}

bool YGraphicsBank::ReadTablesOf(int32_t m)
{
    const YGraphicsBankHeader& h = header;
    metaSetNumber = m;
    SkipBankBlock(file, h.skipWords, h.skipBytes);
    const int64_t tableT = h.MetaSetTableOffset();
    // Only blank palette records are made here; the colours stay in the file, at paletteOffset.
    palettes.assign(static_cast<size_t>(h.paletteCount), YPaletteRecord{});
    paletteOffset = h.PaletteTableOffset();

    auto readMetaSet = [&](int32_t number, YMetaSetRecord& out) {
        // MetaSet numbers start at metaSetBase + 1: with base 10, number 11 is index 0 and number
        // 13 is index 2, read at T + 40.
        int64_t index = int64_t(number) - h.metaSetBase - 1;
        if (index < 0 || index >= h.metaSetCount)
            return Refuse("MetaSet number outside the bank's range");
        uint8_t rec[YMetaSetRecord::kSize];
        if (!BankSeek(file, tableT + int64_t(YMetaSetRecord::kSize) * index, fileSize) ||
            !BankRead(file, rec, sizeof rec))
            return false;
        out.Parse(rec);
        return true;
    };
    if (!readMetaSet(m, metaSet))
        return false;
    if (metaSet.pixelDepth != 15 && metaSet.pixelDepth != 16 && metaSet.pixelDepth != 24 && metaSet.pixelDepth != 32)
        return Refuse("MetaSet pixel depth is not 15, 16, 24 or 32");
    if (h.inheritSets && metaSet.parent != 0) {
        if (!readMetaSet(metaSet.parent, parentMetaSet))
            return false;
        // Only the table offset is taken from the parent; the pixel depth stays that of MetaSet m,
        // and the parent's own parent is not followed.
        metaSet.setTableOffset = parentMetaSet.setTableOffset;
    }

    if (h.fontCount) {
        if (!BankSeek(file, h.FontTableOffset(), fileSize) || !ReadBankRecords(file, h.fontCount, fonts))
            return false;
        fontStates.assign(fonts.size(), YFontState{});
    }

    // Summed in 64 bits, as a 32-bit offset near 4 GiB plus the table size would wrap and pass the
    // test.
    if (int64_t(metaSet.setTableOffset) + int64_t(YSetRecord::kSize) * h.setCount > fileSize)
        return Refuse("Set table extends past the end of the file");
    if (!BankSeek(file, metaSet.setTableOffset, fileSize) || !ReadBankRecords(file, h.setCount, setTable))
        return false;
    for (size_t i = 0; i < setTable.size(); ++i) {
        const YSetRecord& s = setTable[i];
        if (!BankSpanFits(s.blockOffset, s.storedSize, fileSize))
            return Refuse("Set block extends past the end of the file");
        if (s.frameCount < 0 || s.animCount < 0 || s.imageCount < 0)
            return Refuse("negative count in a Set record");
        // Frames are numbered from firstPixmap up to firstAnim, and animations from there up to
        // endPixmap. A Set with 100, 110 and 112 therefore needs at least 10 frames and 2
        // animations; larger counts are accepted.
        if (s.firstPixmap > s.firstAnim || s.firstAnim > s.endPixmap ||
            int64_t(s.firstAnim) - s.firstPixmap > s.frameCount || int64_t(s.endPixmap) - s.firstAnim > s.animCount)
            return Refuse("Set record's Pixmap numbers do not match its counts");
        // FindSetIndex relies on this order. Comparing neighbours is enough, because the check
        // above gives each Set firstPixmap <= endPixmap. Gaps between Sets are allowed.
        if (i > 0 && setTable[i - 1].endPixmap > s.firstPixmap)
            return Refuse("Set table is not sorted by Pixmap number");
    }
    sets.clear();
    sets.resize(setTable.size());
    loaded = 1;
    return true;
}

void YGraphicsBank::Close(const std::function<void(int32_t)>& freeTexture)
{
    CloseBankFile(file);
    palettes = {};
    // Textures are handed out before Clear, which forgets their numbers.
    for (YLoadedSet& s : sets) {
        if (freeTexture)
            for (int32_t t : s.textures)
                freeTexture(t);
        s.Clear();
        s.refCount = 0;
        s.paletteRefs = {};
    }
    sets = {};
    loaded = 0;
}

void YGraphicsBank::FreeTables()
{
    setTable = {};
    fonts = {};
    fontStates = {};
    FreeOwnedString(&fileName);
}

bool YGraphicsBank::HoldsPalette(int32_t n) const { return loaded && header.Palettes().Contains(n); }

bool YGraphicsBank::HoldsFont(int32_t n) const { return loaded && header.Fonts().Contains(n); }

bool YGraphicsBank::HoldsSet(int32_t n) const { return loaded && header.Sets().Contains(n); }

// Also true for a number in a gap between two Sets, for which FindSetIndex answers -1.
bool YGraphicsBank::SpansPixmap(int32_t n) const
{
    return loaded && !setTable.empty() && setTable.front().firstPixmap <= n && n < setTable.back().endPixmap;
}

int32_t YGraphicsBank::FindSetIndex(int32_t n) const
{
    int32_t low = 0;
    int32_t high = static_cast<int32_t>(setTable.size());
    // The Set, if there is one, lies in [low, high), which shrinks on every pass. A Set with
    // firstPixmap == endPixmap cannot match. With Sets 0..9, 20..29 and 30..39, n = 12 tries index
    // 1, then index 0, and stops at low = high = 1 with -1.
    while (low < high) {
        int32_t middle = (low + high) / 2;
        const YSetRecord& s = setTable[static_cast<size_t>(middle)];
        if (n < s.firstPixmap)
            high = middle;
        else if (n >= s.endPixmap)
            low = middle + 1;
        else
            return middle;
    }
    return -1;
}
