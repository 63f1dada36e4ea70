// YCanvas: Sets, palettes and fonts loaded from the graphics banks.

#include "ui2d/YCanvas.h"

#include <cstring>
#include <memory>

#include "core/YLog.h"
#include "core/YPixmap.h"

namespace {

constexpr uint16_t kMaxRefCount = 0xFFFF;

/// The size the block of a Set takes when decoded at a pixel depth: the
/// depth's decoded size, raised to the stored size.
uint64_t DecodedBlockSize(const YSetRecord& rec, uint32_t depth)
{
    uint64_t size;
    if (depth == 32)
        size = uint64_t(rec.decodedSize24) * 4 / 3;
    else if (depth == 24)
        size = rec.decodedSize24;
    else
        size = rec.decodedSize16;
    return size < rec.storedSize ? rec.storedSize : size;
}

}  // namespace

// ---- Sets --------------------------------------------------------------------

YLoadedSet* YCanvas::LoadedSet(int32_t n) const
{
    YGraphicsBank* bank = FindSetBank(n);
    if (!bank)
        return nullptr;
    return &bank->sets[size_t(int64_t(n) - bank->header.setBase - 1)];
}

int32_t YCanvas::LoadSet(int32_t n, int32_t setCount, int32_t countValue)
{
    YGraphicsBank* bank = FindSetBank(n);
    if (!bank)
        return 0;
    const size_t index = size_t(int64_t(n) - bank->header.setBase - 1);
    YLoadedSet& set = bank->sets[index];
    const YSetRecord& rec = bank->setTable[index];
    if (setCount == 0 && set.refCount != 0) {
        if (set.refCount == kMaxRefCount)
            return 0;
        ++set.refCount;
        return 1;
    }
    if (set.refCount != 0) {
        // Loading a loaded Set again replaces what it had.
        ReleaseSetContents(set);
        set.refCount = 0;
    }

    if (!BankSeek(bank->file, rec.blockOffset, bank->fileSize))
        return 0;
    std::vector<uint8_t> stored(rec.storedSize);
    if (rec.storedSize && ReadWithProgress(stored.data(), rec.storedSize, 1, bank->file) != 1)
        return 0;
    if (!DecodeSetBlock(*bank, rec, set, stored) || (m_mode == kModeRenderer && !CreateSetTextures(*bank, set))) {
        ReleaseSetContents(set);
        return 0;
    }
    if (setCount != 0)
        set.refCount = static_cast<uint16_t>(countValue < 0 ? 0 : countValue > kMaxRefCount ? kMaxRefCount : countValue);
    else
        ++set.refCount;
    return 1;
}

bool YCanvas::DecodeSetBlock(YGraphicsBank& bank, const YSetRecord& rec, YLoadedSet& set,
                             const std::vector<uint8_t>& stored)
{
    auto refuse = [&](const char* what) {
        YLog("canvas", "%s: Set at %u: %s", bank.fileName ? bank.fileName : "", rec.blockOffset, what);
        return false;
    };
    const uint64_t budget = DecodedBlockSize(rec, bank.metaSet.pixelDepth);
    if (budget > kMaxSetBlockBytes)
        return refuse("decoded block too large");
    const size_t storedSize = stored.size();
    const uint8_t* s = stored.data();

    // Frame table and animation records stay at the start of the block.
    const uint64_t frameBytes = uint64_t(YSetBlockLayout::kFrameEntrySize) * uint64_t(rec.frameCount);
    if (frameBytes > storedSize)
        return refuse("frame table past the end of the block");
    std::vector<size_t> animOffsets;
    animOffsets.reserve(size_t(rec.animCount) < storedSize ? size_t(rec.animCount) : storedSize);
    size_t pos = size_t(frameBytes);
    for (int32_t a = 0; a < rec.animCount; ++a) {
        if (storedSize - pos < YSetBlockLayout::kAnimHeaderSize)
            return refuse("animation record past the end of the block");
        const uint16_t frames = GetLe16(s + pos + 8);
        if ((storedSize - pos - YSetBlockLayout::kAnimHeaderSize) / 2 < frames)
            return refuse("animation frames past the end of the block");
        for (uint16_t k = 0; k < frames; ++k)
            if (GetLe16(s + pos + YSetBlockLayout::kAnimHeaderSize + 2 * size_t(k)) >= uint32_t(rec.frameCount))
                return refuse("animation names a frame the Set does not have");
        animOffsets.push_back(pos);
        pos += YSetBlockLayout::kAnimHeaderSize + 2 * size_t(frames);
    }
    const size_t tablesSize = pos;
    for (int32_t f = 0; f < rec.frameCount; ++f) {
        const uint8_t* e = s + YSetBlockLayout::kFrameEntrySize * size_t(f);
        if (GetLe16(e + 2) > uint32_t(rec.imageCount) || GetLe16(e + 4) > uint32_t(rec.imageCount))
            return refuse("frame names an image the Set does not have");
    }

    // The decoded images follow the tables; all of it must fit the block
    // size the Set record gives for this pixel depth.
    std::unique_ptr<uint8_t[]> block(new uint8_t[budget ? size_t(budget) : 1]);
    if (tablesSize)
        std::memcpy(block.get(), s, tablesSize);
    size_t write = tablesSize;
    std::vector<size_t> imageOffsets;
    imageOffsets.reserve(size_t(rec.imageCount) < storedSize ? size_t(rec.imageCount) : storedSize);
    for (int32_t i = 0; i < rec.imageCount; ++i) {
        if (storedSize - pos < 4)
            return refuse("image past the end of the block");
        const uint32_t size = GetLe32(s + pos);
        if (size < YSetBlockLayout::kMinPixmapRecord || size > storedSize - pos)
            return refuse("image size does not fit the block");
        const size_t capacity = size_t(budget) - write;
        if (!DecodePixmap(s + pos, size, block.get() + write, capacity, int(bank.metaSet.pixelDepth)))
            return refuse("image cannot be decoded");
        const uint32_t decoded = GetLe32(block.get() + write);
        if (decoded < kPixmapHeaderSize || decoded > capacity)
            return refuse("decoded image does not fit the block");
        imageOffsets.push_back(write);
        write += decoded;
        pos += size;
    }

    set.block.assign(block.get(), block.get() + write);
    uint8_t* base = set.block.data();
    set.frameTable = base;
    set.firstAnim = base + frameBytes;
    set.anims.clear();
    for (size_t off : animOffsets)
        set.anims.push_back(base + off);
    set.images.clear();
    for (size_t off : imageOffsets)
        set.images.push_back(base + off);

    set.paletteRefs.clear();
    for (uint8_t* image : set.images) {
        const uint16_t palette = GetLe16(image + kPixmapOffPalette);
        if (palette && LoadPalette(palette))
            set.paletteRefs.push_back(palette);
    }
    return true;
}

void YCanvas::ReleaseSetContents(YLoadedSet& set)
{
    for (int32_t palette : set.paletteRefs)
        ReleasePalette(palette);
    set.paletteRefs.clear();
    for (int32_t t : set.textures)
        FreeTexture(t);
    set.Clear();
}

int32_t YCanvas::ReleaseSet(int32_t n)
{
    YGraphicsBank* bank = FindSetBank(n);
    if (!bank)
        return 0;
    YLoadedSet& set = bank->sets[size_t(int64_t(n) - bank->header.setBase - 1)];
    if (set.refCount == 0)
        return 0;
    if (--set.refCount == 0)
        ReleaseSetContents(set);
    return 1;
}

bool YCanvas::CreateSetTextures(YGraphicsBank& bank, YLoadedSet& set)
{
    // Stand-in: the texture packer and the renderer's texture creation come
    // with the renderer interface; the decoded images stay in the block.
    (void)bank;
    (void)set;
    return true;
}

void YCanvas::FreeTexture(int32_t handle)
{
    // Stand-in for the renderer's texture release; no Set has pages yet.
    (void)handle;
}

// ---- Palettes ----------------------------------------------------------------

YPaletteRecord* YCanvas::Palette(int32_t n) const
{
    YGraphicsBank* bank = FindPalette(n);
    if (!bank)
        return nullptr;
    return &bank->palettes[size_t(int64_t(n) - bank->header.firstPalette)];
}

int32_t YCanvas::LoadPalette(int32_t n)
{
    YGraphicsBank* bank = FindPalette(n);
    if (!bank)
        return 0;
    const int64_t index = int64_t(n) - bank->header.firstPalette;
    YPaletteRecord& pal = bank->palettes[size_t(index)];
    if (pal.refCount != 0) {
        if (pal.refCount == kMaxRefCount)
            return 0;
        ++pal.refCount;
        return 1;
    }
    std::vector<uint8_t> colours(768, 0);
    if (!BankSeek(bank->file, bank->paletteOffset + 768 * index, bank->fileSize) ||
        !BankRead(bank->file, colours.data(), colours.size()))
        return 0;
    pal.colours = std::move(colours);
    pal.refCount = 1;
    std::memset(pal.tint, 255, sizeof pal.tint);
    std::memset(pal.second, 0, sizeof pal.second);
    return 1;
}

void YCanvas::ReleasePalette(int32_t n)
{
    YPaletteRecord* pal = Palette(n);
    if (!pal || pal->refCount == 0)
        return;
    if (--pal->refCount == 0)
        pal->colours = {};
}

// ---- Fonts -------------------------------------------------------------------

YFontRecord* YCanvas::FontRecord(int32_t n) const
{
    YGraphicsBank* bank = FindFontBank(n);
    if (!bank)
        return nullptr;
    return &bank->fonts[size_t(int64_t(n) - bank->header.fontBase - 1)];
}

YFontState* YCanvas::FontState(int32_t n) const
{
    YGraphicsBank* bank = FindFontBank(n);
    if (!bank)
        return nullptr;
    return &bank->fontStates[size_t(int64_t(n) - bank->header.fontBase - 1)];
}

int32_t YCanvas::LoadFont(int32_t n, int32_t load, int32_t countValue)
{
    if (n == 0)
        return 1;
    YFontRecord* font = FontRecord(n);
    if (!font)
        return 0;
    const int64_t glyphSet = font->GlyphSet();
    YGraphicsBank* setBank = glyphSet > INT32_MIN && glyphSet <= INT32_MAX ? FindSetBank(int32_t(glyphSet)) : nullptr;
    auto firstPixmap = [&]() {
        return setBank ? setBank->setTable[size_t(glyphSet - setBank->header.setBase - 1)].firstPixmap : 0;
    };
    if (!load) {
        font->refCount = static_cast<uint16_t>(countValue < 0 ? 0 : countValue > kMaxRefCount ? kMaxRefCount : countValue);
        font->firstPixmap = firstPixmap();
        return 1;
    }
    if (font->refCount != 0) {
        if (font->refCount == kMaxRefCount)
            return 0;
        ++font->refCount;
        return 1;
    }
    if (!setBank || !LoadSet(int32_t(glyphSet), 0, 1))
        return 0;
    font->refCount = 1;
    font->firstPixmap = firstPixmap();
    YFontState* state = FontState(n);
    *state = YFontState{};
    return 1;
}

int32_t YCanvas::ReleaseFont(int32_t n, int32_t force)
{
    if (n == 0)
        return 0;
    YFontRecord* font = FontRecord(n);
    if (!font || font->refCount == 0)
        return 0;
    --font->refCount;
    if (font->refCount > 0 && !force)
        return 1;
    const int64_t glyphSet = font->GlyphSet();
    if (glyphSet <= INT32_MIN || glyphSet > INT32_MAX)
        return 0;
    return ReleaseSet(int32_t(glyphSet));
}

int32_t YCanvas::SelectFont(int32_t n)
{
    if (n == 0 || !FindFontBank(n))
        return 0;
    m_currentFont = n;
    return 1;
}
