#include "core/YGraphicsBank.h"

#include <algorithm>
#include <cstring>

#include "core/YLog.h"
#include "core/YStr.h"
#include "platform/PlatFile.h"

bool RangesCollide(const YNumberRange& a, const YNumberRange& b)
{
    if (a.count <= 0 || b.count <= 0)
        return false;
    return std::max(a.first, b.first) < std::min(a.first + a.count, b.first + b.count);
}

void YGraphicsBankHeader::Parse(const uint8_t* b)
{
    version = GetLe32(b + 8);
    metaSetCount = GetLeI32(b + 20);
    setCount = GetLeI32(b + 24);
    paletteCount = GetLeI32(b + 28);
    pixmapCount = GetLeI32(b + 32);
    fontCount = GetLeI32(b + 36);
    skipWords = GetLeI32(b + 40);
    skipBytes = GetLeI32(b + 44);
    inheritSets = GetLeI32(b + 48);
    metaSetBase = GetLeI32(b + 52);
    setBase = GetLeI32(b + 56);
    firstPalette = GetLeI32(b + 60);
    firstPixmap = GetLeI32(b + 64);
    fontBase = GetLeI32(b + 68);
}

void YGraphicsBankHeader::Store(uint8_t* b) const
{
    std::memset(b, 0, kSize);
    std::memcpy(b, kBankSignature, sizeof kBankSignature);
    PutLe32(b + 8, version);
    PutLe32(b + 20, uint32_t(metaSetCount));
    PutLe32(b + 24, uint32_t(setCount));
    PutLe32(b + 28, uint32_t(paletteCount));
    PutLe32(b + 32, uint32_t(pixmapCount));
    PutLe32(b + 36, uint32_t(fontCount));
    PutLe32(b + 40, uint32_t(skipWords));
    PutLe32(b + 44, uint32_t(skipBytes));
    PutLe32(b + 48, uint32_t(inheritSets));
    PutLe32(b + 52, uint32_t(metaSetBase));
    PutLe32(b + 56, uint32_t(setBase));
    PutLe32(b + 60, uint32_t(firstPalette));
    PutLe32(b + 64, uint32_t(firstPixmap));
    PutLe32(b + 68, uint32_t(fontBase));
}

void YMetaSetRecord::Parse(const uint8_t* b)
{
    setTableOffset = GetLe32(b + 8);
    pixelDepth = GetLe32(b + 12);
    parent = GetLeI32(b + 16);
}

void YMetaSetRecord::Store(uint8_t* b) const
{
    std::memset(b, 0, kSize);
    PutLe32(b + 8, setTableOffset);
    PutLe32(b + 12, pixelDepth);
    PutLe32(b + 16, uint32_t(parent));
}

void YSetRecord::Parse(const uint8_t* b)
{
    blockOffset = GetLe32(b + 0);
    storedSize = GetLe32(b + 4);
    decodedSize16 = GetLe32(b + 8);
    decodedSize24 = GetLe32(b + 12);
    firstPixmap = GetLeI32(b + 16);
    firstAnim = GetLeI32(b + 20);
    endPixmap = GetLeI32(b + 24);
    frameCount = GetLeI32(b + 32);
    animCount = GetLeI32(b + 36);
    imageCount = GetLeI32(b + 40);
}

void YSetRecord::Store(uint8_t* b) const
{
    std::memset(b, 0, kSize);
    PutLe32(b + 0, blockOffset);
    PutLe32(b + 4, storedSize);
    PutLe32(b + 8, decodedSize16);
    PutLe32(b + 12, decodedSize24);
    PutLe32(b + 16, uint32_t(firstPixmap));
    PutLe32(b + 20, uint32_t(firstAnim));
    PutLe32(b + 24, uint32_t(endPixmap));
    PutLe32(b + 32, uint32_t(frameCount));
    PutLe32(b + 36, uint32_t(animCount));
    PutLe32(b + 40, uint32_t(imageCount));
}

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
    height = GetLeI32(b + 8);
    std::memcpy(advance, b + 28, 256);
    refCount = GetLe16(b + 284);
    glyphSetMinus1 = GetLeI32(b + 288);
    std::memcpy(glyphIndex, b + 292, 256);
    firstPixmap = GetLeI32(b + 552);
    shadowFont = GetLeI32(b + 556);
    std::memcpy(name, b + 560, kNameSize);
    name[kNameSize] = '\0';
}

void YFontRecord::Store(uint8_t* b) const
{
    std::memset(b, 0, kSize);
    PutLe32(b + 8, uint32_t(height));
    std::memcpy(b + 28, advance, 256);
    PutLe16(b + 284, refCount);
    PutLe32(b + 288, uint32_t(glyphSetMinus1));
    std::memcpy(b + 292, glyphIndex, 256);
    PutLe32(b + 552, uint32_t(firstPixmap));
    PutLe32(b + 556, uint32_t(shadowFont));
    std::memcpy(b + 560, name, kNameSize);
}

int32_t SkipBankBlock(FILE* file, int32_t words, int32_t extra)
{
    if (file)
        std::fseek(file, static_cast<long>(4 * int64_t(words) + extra), SEEK_CUR);
    return 1;
}

YGraphicsBank::~YGraphicsBank()
{
    Close({});
    FreeTables();
}

bool YGraphicsBank::Refuse(const char* what)
{
    YLog("bank", "%s: %s", fileName ? fileName : "(no name)", what);
    return false;
}

bool YGraphicsBank::OpenFile()
{
    if (!fileName)
        return false;
    file = plat::OpenFile(fileName, "rb");
    if (!file)
        return false;
    fileSize = BankFileSize(file);
    return fileSize >= 0;
}

bool YGraphicsBank::ReadHeader()
{
    if (!BankRead(file, headerBytes, sizeof headerBytes))
        return false;
    if (!HasBankSignature(headerBytes))
        return false;
    header.Parse(headerBytes);
    if (header.version != YGraphicsBankHeader::kVersion)
        return false;
    const YGraphicsBankHeader& h = header;
    if (h.metaSetCount < 0 || h.setCount < 0 || h.paletteCount < 0 || h.pixmapCount < 0 ||
        h.fontCount < 0 || h.skipWords < 0 || h.skipBytes < 0)
        return Refuse("negative count in the header");
    if (h.FontTableOffset() + int64_t(YFontRecord::kSize) * h.fontCount > fileSize)
        return Refuse("tables extend past the end of the file");
    return true;
}

bool YGraphicsBank::ReadTables(int32_t m)
{
    const YGraphicsBankHeader& h = header;
    metaSetNumber = m;
    SkipBankBlock(file, h.skipWords, h.skipBytes);
    const int64_t tableT = h.MetaSetTableOffset();
    palettes.assign(static_cast<size_t>(h.paletteCount), YPaletteRecord{});
    paletteOffset = h.PaletteTableOffset();

    auto readMetaSet = [&](int32_t number, YMetaSetRecord& out) {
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
    if (metaSet.pixelDepth != 15 && metaSet.pixelDepth != 16 && metaSet.pixelDepth != 24 &&
        metaSet.pixelDepth != 32)
        return Refuse("MetaSet pixel depth is not 15, 16, 24 or 32");
    if (h.inheritSets && metaSet.parent != 0) {
        if (!readMetaSet(metaSet.parent, parentMetaSet))
            return false;
        metaSet.setTableOffset = parentMetaSet.setTableOffset;
    }

    if (h.fontCount) {
        std::vector<uint8_t> raw(YFontRecord::kSize * static_cast<size_t>(h.fontCount));
        if (!BankSeek(file, h.FontTableOffset(), fileSize) || !BankRead(file, raw.data(), raw.size()))
            return false;
        fonts.assign(static_cast<size_t>(h.fontCount), YFontRecord{});
        for (size_t i = 0; i < fonts.size(); ++i)
            fonts[i].Parse(raw.data() + YFontRecord::kSize * i);
        fontStates.assign(fonts.size(), YFontState{});
    }

    if (int64_t(metaSet.setTableOffset) + int64_t(YSetRecord::kSize) * h.setCount > fileSize)
        return Refuse("Set table extends past the end of the file");
    std::vector<uint8_t> raw(YSetRecord::kSize * static_cast<size_t>(h.setCount));
    if (!BankSeek(file, metaSet.setTableOffset, fileSize) || !BankRead(file, raw.data(), raw.size()))
        return false;
    setTable.assign(static_cast<size_t>(h.setCount), YSetRecord{});
    for (size_t i = 0; i < setTable.size(); ++i) {
        YSetRecord& s = setTable[i];
        s.Parse(raw.data() + YSetRecord::kSize * i);
        if (int64_t(s.blockOffset) + s.storedSize > fileSize)
            return Refuse("Set block extends past the end of the file");
        if (s.frameCount < 0 || s.animCount < 0 || s.imageCount < 0)
            return Refuse("negative count in a Set record");
        if (s.firstPixmap > s.firstAnim || s.firstAnim > s.endPixmap ||
            int64_t(s.firstAnim) - s.firstPixmap > s.frameCount ||
            int64_t(s.endPixmap) - s.firstAnim > s.animCount)
            return Refuse("Set record's Pixmap numbers do not match its counts");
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
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    palettes = {};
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

bool YGraphicsBank::HoldsPalette(int32_t n) const
{
    return loaded && n >= header.firstPalette && int64_t(n) < int64_t(header.firstPalette) + header.paletteCount;
}

bool YGraphicsBank::HoldsFont(int32_t n) const
{
    return loaded && n > header.fontBase && int64_t(n) <= int64_t(header.fontBase) + header.fontCount;
}

bool YGraphicsBank::HoldsSet(int32_t n) const
{
    return loaded && n > header.setBase && int64_t(n) <= int64_t(header.setBase) + header.setCount;
}

bool YGraphicsBank::SpansPixmap(int32_t n) const
{
    return loaded && !setTable.empty() && setTable.front().firstPixmap <= n && n < setTable.back().endPixmap;
}

int32_t YGraphicsBank::FindSetIndex(int32_t n) const
{
    int32_t low = 0;
    int32_t high = static_cast<int32_t>(setTable.size());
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
