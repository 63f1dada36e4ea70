// YCanvas: Sets, palettes and fonts loaded from the graphics banks.

#include "ui2d/YCanvas.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/YLog.h"
#include "core/YPixmap.h"
#include "ui2d/YPixmapExpand.h"
#include "ui2d/YSetPacker.h"

namespace {

// Reference counts are 16 bits wide. A load that would pass this value is refused, since the count
// would otherwise wrap to 0 and loaded data would look unloaded.
constexpr uint16_t kMaxRefCount = 0xFFFF;

/// The size the block of a Set takes when decoded at a pixel depth: the
/// depth's decoded size, raised to the stored size.
uint64_t DecodedBlockSize(const YSetRecord& rec, uint32_t depth)
{
    // Only the 24-bit and 16-bit sizes are stored in the record; the 32-bit one is derived, so 300
    // bytes at 24 bits become 400. The stored size is the lower bound, which lets DecodeSetBlock
    // copy the tables unchanged without a further size check.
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
    // Set numbers in a bank start at setBase + 1: with a base of 100, Set 101 has index 0. The
    // subtraction is done in 64 bits so that it cannot overflow. The pointer leads into the bank's
    // own array and is null if no bank holds n.
    YGraphicsBank* bank = FindSetBank(n);
    if (!bank)
        return nullptr;
    return &bank->sets[size_t(int64_t(n) - bank->header.setBase - 1)];
}

// With setCount 0 this is a counted load: the first call reads the Set and later ones only add a
// reference. With setCount nonzero the Set is read anew and its count becomes countValue. The
// count is written last, after decoding and texture creation have both succeeded.
int32_t YCanvas::LoadSet(int32_t n, int32_t setCount, int32_t countValue)
{
    YGraphicsBank* bank = FindSetBank(n);
    if (!bank)
        return 0;
    const size_t index = size_t(int64_t(n) - bank->header.setBase - 1);
    YLoadedSet& set = bank->sets[index];
    const YSetRecord& rec = bank->setTable[index];
    // An already loaded Set needs no file access; only the count changes, and a full count refuses
    // the load.
    if (setCount == 0 && set.refCount != 0) {
        if (set.refCount == kMaxRefCount)
            return 0;
        ++set.refCount;
        return 1;
    }
    if (set.refCount != 0) {
        // Loading a loaded Set again replaces what it had.
        ReleaseSetContents(*bank, set);
        // Cleared before the file is touched, so that a failed read leaves a Set marked as
        // unloaded instead of one with references to contents that are gone.
        set.refCount = 0;
    }

    if (!BankSeek(bank->file, rec.blockOffset, bank->fileSize))
        return 0;
    std::vector<uint8_t> stored(rec.storedSize);
    if (rec.storedSize && ReadWithProgress(stored.data(), rec.storedSize, 1, bank->file) != 1)
        return 0;
    // Textures are needed only in the renderer mode. If either step fails, the palettes and
    // textures already taken are given back, which is why the release also runs after a partial
    // load.
    if (!DecodeSetBlock(*bank, rec, set, stored) || (m_mode == kModeRenderer && !CreateSetTextures(*bank, set))) {
        ReleaseSetContents(*bank, set);
        return 0;
    }
    // The count is held to what 16 bits can store: -1 becomes 0 and 70000 becomes 65535. At 0 the
    // contents stay in place, but GetFrameImages refuses the Set.
    if (setCount != 0)
        set.refCount = static_cast<uint16_t>(countValue < 0              ? 0
                                             : countValue > kMaxRefCount ? kMaxRefCount
                                                                         : countValue);
    else
        ++set.refCount;
    return 1;
}

// The stored block holds the frame table, then the animation records, then the images. Every count
// and size is checked before it is used, and decoding goes into a temporary buffer, so the Set is
// left as it was if anything is refused. Each refusal is logged with its reason.
bool YCanvas::DecodeSetBlock(YGraphicsBank& bank, const YSetRecord& rec, YLoadedSet& set,
                             const std::vector<uint8_t>& stored)
{
    auto refuse = [&](const char* what) {
        YLog("canvas", "%s: Set at %u: %s", bank.fileName ? bank.fileName : "", rec.blockOffset, what);
        return false;
    };
    const uint64_t budget = DecodedBlockSize(rec, bank.metaSet.pixelDepth);
    // Checked before any buffer is allocated from the record's sizes.
    if (budget > kMaxSetBlockBytes)
        return refuse("decoded block too large");
    const size_t storedSize = stored.size();
    const uint8_t* s = stored.data();
    // A 32-bit MetaSet is decoded at 24 bits: its pixels are labelled kind
    // 24, which the canvas reads as three bytes.
    const int depth = bank.metaSet.pixelDepth == 32 ? 24 : int(bank.metaSet.pixelDepth);
    // These counts are later converted to unsigned types, where -1 would turn into a huge number
    // and defeat the size checks.
    if (rec.frameCount < 0 || rec.animCount < 0 || rec.imageCount < 0)
        return refuse("negative counts");
    // The ranges of Pixmap numbers may not name more than exists. With firstPixmap 100, firstAnim
    // 110 and endPixmap 115, the Set needs at least 10 frames and 5 animations.
    if (!(rec.firstPixmap <= rec.firstAnim && rec.firstAnim <= rec.endPixmap) ||
        int64_t(rec.firstAnim) - rec.firstPixmap > rec.frameCount ||
        int64_t(rec.endPixmap) - rec.firstAnim > rec.animCount)
        return refuse("Pixmap numbers do not match the frames and animations");

    // Frame table and animation records stay at the start of the block.
    const uint64_t frameBytes = uint64_t(YSetBlockLayout::kFrameEntrySize) * uint64_t(rec.frameCount);
    // From here on pos never exceeds storedSize, so the subtractions storedSize - pos below cannot
    // wrap around.
    if (frameBytes > storedSize)
        return refuse("frame table past the end of the block");
    std::vector<size_t> animOffsets;
    // The reservation is capped by the block's size, so an oversized count in the record cannot
    // demand a large allocation before the loop finds the block too short.
    animOffsets.reserve(size_t(rec.animCount) < storedSize ? size_t(rec.animCount) : storedSize);
    size_t pos = size_t(frameBytes);
    for (int32_t a = 0; a < rec.animCount; ++a) {
        if (storedSize - pos < YSetBlockLayout::kAnimHeaderSize)
            return refuse("animation record past the end of the block");
        const uint16_t frames = GetLe16(s + pos + 8);
        // Compares in frames by dividing the bytes left after the header by two: 30 bytes hold at
        // most 15 frame numbers.
        if ((storedSize - pos - YSetBlockLayout::kAnimHeaderSize) / 2 < frames)
            return refuse("animation frames past the end of the block");
        // Each frame number in an animation is checked once here, so a loaded animation cannot
        // lead outside the frame table.
        for (uint16_t k = 0; k < frames; ++k)
            if (GetLe16(s + pos + YSetBlockLayout::kAnimHeaderSize + 2 * size_t(k)) >= uint32_t(rec.frameCount))
                return refuse("animation names a frame the Set does not have");
        animOffsets.push_back(pos);
        pos += YSetBlockLayout::kAnimHeaderSize + 2 * size_t(frames);
    }
    const size_t tablesSize = pos;
    for (int32_t f = 0; f < rec.frameCount; ++f) {
        const uint8_t* e = s + YSetBlockLayout::kFrameEntrySize * size_t(f);
        // Image numbers count from 1, with 0 for none, so a number equal to imageCount is still
        // valid.
        if (GetLe16(e + 2) > uint32_t(rec.imageCount) || GetLe16(e + 4) > uint32_t(rec.imageCount))
            return refuse("frame names an image the Set does not have");
    }

    // The decoded images follow the tables; all of it must fit the block
    // size the Set record gives for this pixel depth.
    std::unique_ptr<uint8_t[]> block(new uint8_t[budget ? size_t(budget) : 1]);
    // The tables fit because they are no larger than the stored block, and the budget is never
    // below that.
    if (tablesSize)
        std::memcpy(block.get(), s, tablesSize);
    size_t write = tablesSize;
    std::vector<size_t> imageOffsets;
    imageOffsets.reserve(size_t(rec.imageCount) < storedSize ? size_t(rec.imageCount) : storedSize);
    for (int32_t i = 0; i < rec.imageCount; ++i) {
        // Each image begins with its own size as a 32-bit value, counted from the start of the
        // image, so adding it to pos leads to the next one.
        if (storedSize - pos < 4)
            return refuse("image past the end of the block");
        const uint32_t size = GetLe32(s + pos);
        if (size < YSetBlockLayout::kMinPixmapRecord || size > storedSize - pos)
            return refuse("image size does not fit the block");
        const size_t capacity = size_t(budget) - write;
        // The decoder is given only the room that is left. The size it wrote is then read back and
        // checked before write moves on, so write never passes the budget.
        if (!DecodePixmap(s + pos, size, block.get() + write, capacity, depth))
            return refuse("image cannot be decoded");
        const uint32_t decoded = GetLe32(block.get() + write);
        if (decoded < kPixmapHeaderSize || decoded > capacity)
            return refuse("decoded image does not fit the block");
        imageOffsets.push_back(write);
        write += decoded;
        pos += size;
    }

    // Only the bytes in use are kept. Animations and images were recorded as offsets until now
    // because the data moves here; the pointers made from them stay valid only as long as
    // set.block is not resized.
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
        // Only a palette of the Set's own bank is taken.
        const uint16_t palette = GetLe16(image + kPixmapOffPalette);
        // One reference is taken and noted per image, not per palette: two images using palette 7
        // give two references and two entries, and ReleaseSetContents gives back exactly that
        // many. A palette that cannot be loaded does not fail the Set.
        if (palette && LoadBankPalette(bank, palette))
            set.paletteRefs.push_back(palette);
    }
    return true;
}

// Gives back what DecodeSetBlock and CreateSetTextures acquired. Palettes and textures must go
// before Clear, since the Set's own lists are what names them.
void YCanvas::ReleaseSetContents(YGraphicsBank& bank, YLoadedSet& set)
{
    for (int32_t palette : set.paletteRefs)
        ReleaseBankPalette(bank, palette);
    set.paletteRefs.clear();
    for (int32_t t : set.textures)
        FreeTexture(t);
    set.Clear();
}

// Returns 0 for a number in no bank or a Set that is not loaded. Otherwise one reference goes, and
// the contents go with the last: a count of 2 becomes 1 and everything stays.
int32_t YCanvas::ReleaseSet(int32_t n)
{
    YGraphicsBank* bank = FindSetBank(n);
    if (!bank)
        return 0;
    YLoadedSet& set = bank->sets[size_t(int64_t(n) - bank->header.setBase - 1)];
    if (set.refCount == 0)
        return 0;
    if (--set.refCount == 0)
        ReleaseSetContents(*bank, set);
    return 1;
}

void YCanvas::FreeTexture(int32_t handle)
{
    if (handle != kNoTexture)  // a page whose texture was never made
        m_renderer->FreeTexture(handle);
}

// Turns one frame into 32-bit pixels from its colour image, an optional alpha image and a palette.
// The target must have room for the colour image's width times height times 4 bytes, which
// CreateSetTextures provides. Returns 0 if the frame has no colour image.
int32_t YCanvas::ExpandFrame(uint8_t* target, YGraphicsBank& bank, YLoadedSet& set, int32_t frameIndex, int32_t* width,
                             int32_t* height, int32_t* premultiplied)
{
    const uint8_t* entry = set.frameTable + YSetBlockLayout::kFrameEntrySize * size_t(frameIndex);
    const uint32_t colour = GetLe16(entry + 2), alpha = GetLe16(entry + 4);
    if (colour == 0 || colour > set.images.size())
        return 0;
    const uint8_t* image = set.images[colour - 1];
    // A frame without a usable alpha image is still expanded, with null in its place.
    const uint8_t* alphaImage = alpha && alpha <= set.images.size() ? set.images[alpha - 1] : nullptr;
    // The palette must be one of the Set's own bank.
    const int64_t index = int64_t(GetLe16(image + kPixmapOffPalette)) - bank.header.firstPalette;
    // Stays null unless the image names a palette of this bank that is loaded. Released palettes
    // have an empty colour array, so the size test also tells loaded from unloaded.
    const uint8_t* palette = nullptr;
    if (GetLe16(image + kPixmapOffPalette) != 0 && index >= 0 && index < int64_t(bank.palettes.size()) &&
        bank.palettes[size_t(index)].colours.size() == 768)
        palette = bank.palettes[size_t(index)].colours.data();
    return ExpandPixmap32(target, image, alphaImage, palette, width, height, premultiplied);
}

// Packs the frames' colour images onto pages, records where each piece landed, paints the pages
// and uploads them as textures. It relies on the tables and images set up by DecodeSetBlock.
// Pieces are keyed by image index, not by frame number, which is why DrawPixmapF starts its chain
// at the image number minus one.
bool YCanvas::CreateSetTextures(YGraphicsBank& bank, YLoadedSet& set)
{
    // The table's length gives the frame count, at 6 bytes per entry; a Set without a table has no
    // frames.
    const int32_t frameCount = int32_t(set.frameTable ? (set.firstAnim - set.frameTable) / 6 : 0);
    auto refuse = [&](const char* what) {
        YLog("canvas", "%s: %s", bank.fileName ? bank.fileName : "", what);
        return false;
    };
    YSetPacker packer;
    uint64_t framePixels = 0;
    for (int32_t f = 0; f < frameCount; ++f) {
        const uint32_t colour = GetLe16(set.frameTable + YSetBlockLayout::kFrameEntrySize * size_t(f) + 2);
        if (colour == 0)
            continue;
        // The image number is held to the frame count as well, because pieces starts with one slot
        // per frame and is indexed by image. With 4 frames, image 5 would land on slot 4, where
        // the chained pieces begin.
        if (colour > uint32_t(frameCount) || colour > set.images.size())
            return refuse("a frame's colour image is not among the frames' images");
        const uint8_t* image = set.images[colour - 1];
        const uint32_t w = GetLe16(image + kPixmapOffWidth), h = GetLe16(image + kPixmapOffHeight);
        framePixels = std::max<uint64_t>(framePixels, uint64_t(w) * h);
        packer.AddFrame(int32_t(colour - 1), int32_t(w), int32_t(h));
    }
    // No page may exceed the renderer's largest texture, so big images can come back as several
    // pieces.
    if (!packer.Pack(m_renderer->GetMaxTextureSize()))
        return refuse("the Set needs more items, rectangles or pages than the packer has");
    const auto& pages = packer.Pages();
    uint64_t pagePixels = 0;
    for (const auto& p : pages)
        pagePixels += uint64_t(p.width) * uint64_t(p.height);
    // At four bytes per pixel, a 1024 by 1024 page takes 4 MiB. The sums are 64-bit and are
    // checked before any page buffer is allocated.
    if (pagePixels * 4 > kMaxSetBlockBytes || framePixels * 4 > kMaxSetBlockBytes)
        return refuse("the Set's texture pages are too large");

    // Piece records: each frame's first piece at its key, the others after
    // the frames, chained behind the first.
    set.pieces.assign(size_t(frameCount), YPiece{0, 0, 0, 0, 0, 0, 0, 0, -1, -1, 0});
    // Holds the index of the latest piece of each image, so that a new one can be linked without
    // walking the chain; -1 means none yet.
    std::vector<int32_t> last(size_t(frameCount), -1);
    // Each page starts at three bytes per pixel and is raised to four below if an image on it
    // needs it.
    std::vector<int32_t> formats(pages.size(), 3);
    for (const YSetPacker::Item& it : packer.Pieces()) {
        const auto& page = pages[size_t(it.page)];
        YPiece p;
        p.x0 = it.x0;
        p.y0 = it.y0;
        p.x1 = it.x1;
        p.y1 = it.y1;
        // Positions are stored as fractions of the page: a piece at x = 64 on a page 256 wide gets
        // 0.25.
        p.tx0 = float(it.px) / float(page.width);
        p.ty0 = float(it.py) / float(page.height);
        p.tx1 = float(it.px + it.PageWidth()) / float(page.width);
        p.ty1 = float(it.py + it.PageHeight()) / float(page.height);
        p.page = it.page;
        p.next = -1;
        p.rotated = it.rotated;
        int32_t index = it.key;
        // The first piece takes the image's own slot and later ones are appended. With 3 frames,
        // if image 1 is the only one split and has three pieces, they lie in slots 1, 3 and 4,
        // linked in that order.
        if (set.pieces[size_t(it.key)].page >= 0) {
            index = int32_t(set.pieces.size());
            set.pieces.push_back(p);
            set.pieces[size_t(last[size_t(it.key)])].next = index;
        } else {
            set.pieces[size_t(it.key)] = p;
        }
        last[size_t(it.key)] = index;
        // One image of a kind above 3 is enough to give the whole page a fourth byte per pixel,
        // since a texture has a single format.
        const uint32_t kind = GetLe16(set.images[size_t(it.key)] + kPixmapOffFlags) & kPixmapFormatBits;
        if (kind > 3)
            formats[size_t(it.page)] = 4;
    }

    // Page pixels: each frame expanded, un-premultiplied and copied piece by
    // piece, every piece's border repeated one pixel outwards.
    std::vector<std::vector<uint32_t>> pixels(pages.size());
    for (size_t i = 0; i < pages.size(); ++i)
        pixels[i].assign(size_t(pages[i].width) * size_t(pages[i].height), 0);
    std::vector<uint8_t> frame;
    for (int32_t f = 0; f < frameCount; ++f) {
        const uint32_t colour = GetLe16(set.frameTable + YSetBlockLayout::kFrameEntrySize * size_t(f) + 2);
        if (colour == 0 || set.pieces[colour - 1].page < 0 || last[colour - 1] < 0)
            continue;
        const uint8_t* image = set.images[colour - 1];
        const size_t w = GetLe16(image + kPixmapOffWidth), h = GetLe16(image + kPixmapOffHeight);
        frame.assign(w * h * 4, 0);
        int32_t fw = 0, fh = 0, premultiplied = 0;
        if (!ExpandFrame(frame.data(), bank, set, f, &fw, &fh, &premultiplied))
            continue;  // the frame stays clear
        if (premultiplied)
            for (size_t i = 0; i < w * h; ++i) {
                uint8_t* px = &frame[4 * i];
                // Divides the colour by alpha in fixed point with 8 fraction bits. Alpha 128 gives
                // a factor of 510, so a channel of 64 becomes 64 * 510 / 256 = 127. With alpha 0
                // the factor is 65536, which sends any nonzero channel to 255 and leaves 0 at 0.
                const uint32_t factor = px[3] ? 65280u / px[3] : 65536u;
                for (int c = 0; c < 3; ++c)
                    px[c] = uint8_t(std::min<uint32_t>(255u, (px[c] * factor) >> 8));
            }
        for (int32_t k = int32_t(colour - 1); k >= 0; k = set.pieces[size_t(k)].next) {
            const YPiece& p = set.pieces[size_t(k)];
            const auto& page = pages[size_t(p.page)];
            std::vector<uint32_t>& dst = pixels[size_t(p.page)];
            const int32_t W = page.width, H = page.height;
            // Recovers the whole pixel position from the stored fraction. Adding 0.5 guards
            // against a product just below the integer: 0.25 * 256 + 0.5 is 64.5 and gives 64.
            const int32_t px = int32_t(p.tx0 * float(W) + 0.5f), py = int32_t(p.ty0 * float(H) + 0.5f);
            // A rotated piece swaps its sides on the page: 30 wide and 10 high takes up 10 by 30.
            const int32_t pw = p.rotated ? p.y1 - p.y0 : p.x1 - p.x0, ph = p.rotated ? p.x1 - p.x0 : p.y1 - p.y0;
            for (int32_t v = p.y0; v < p.y1; ++v)
                for (int32_t u = p.x0; u < p.x1; ++u) {
                    uint32_t value;
                    std::memcpy(&value, &frame[(size_t(v) * w + size_t(u)) * 4], 4);
                    // For a rotated piece the frame's rows run along the page's x. With the piece
                    // at page position (64, 0) and frame origin (0, 0), frame pixel (5, 2) goes to
                    // (66, 5). DrawTexturedRect undoes this swap through its texture coordinates.
                    const int32_t dx = p.rotated ? px + (v - p.y0) : px + (u - p.x0);
                    const int32_t dy = p.rotated ? py + (u - p.x0) : py + (v - p.y0);
                    dst[size_t(dy) * size_t(W) + size_t(dx)] = value;
                }
            // The repeated border gives texture filtering at a piece's edge the piece's own colour
            // to blend with, not that of a neighbour or of the empty page. The conditions keep the
            // writes within the page.
            auto at = [&](int32_t x, int32_t y) -> uint32_t& { return dst[size_t(y) * size_t(W) + size_t(x)]; };
            for (int32_t x = px; x < px + pw; ++x) {
                if (py > 0)
                    at(x, py - 1) = at(x, py);
                if (py + ph < H - 1)
                    at(x, py + ph) = at(x, py + ph - 1);
            }
            for (int32_t y = py; y < py + ph; ++y) {
                if (px > 0)
                    at(px - 1, y) = at(px, y);
                if (px + pw < W - 1)
                    at(px + pw, y) = at(px + pw - 1, y);
            }
        }
    }

    // Upload, each page in a buffer with room for its mip chain.
    set.textures.clear();
    std::vector<uint8_t> upload;
    for (size_t i = 0; i < pages.size(); ++i) {
        const int32_t W = pages[i].width, H = pages[i].height;
        size_t chain = 0;
        // Adds up the pixels of all levels down to 1 by 1. A 4 by 2 page needs 8 + 2 + 1 = 11; the
        // lower bound of 1 keeps the shorter side from reaching zero.
        for (int32_t w = W, h = H;; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
            chain += size_t(w) * size_t(h);
            if (w == 1 && h == 1)
                break;
        }
        // Room is taken at four bytes per pixel even for three-byte pages. Only the first level is
        // filled here and the rest stays zero.
        upload.assign(chain * 4, 0);
        const size_t n = size_t(W) * size_t(H);
        // Three-byte pages drop the top byte of each pixel and keep the other three, lowest first.
        if (formats[i] == 3) {
            for (size_t k = 0; k < n; ++k) {
                const uint32_t v = pixels[i][k];
                upload[3 * k] = uint8_t(v);
                upload[3 * k + 1] = uint8_t(v >> 8);
                upload[3 * k + 2] = uint8_t(v >> 16);
            }
        } else {
            std::memcpy(upload.data(), pixels[i].data(), n * 4);
        }
        // Frees the page as soon as it has been copied, so that the upload buffers do not add to a
        // full set of pages.
        pixels[i] = {};
        // Textures are added in page order because the page number in a piece is the index into
        // this list.
        set.textures.push_back(m_renderer->CreateCanvasTexture(upload.data(), W, H, 1, formats[i]));
    }
    set.pageCount = int32_t(pages.size());
    return true;
}

// Finds the Set that a Pixmap number belongs to, and optionally its record, which shares the Set's
// index. The Set may be unloaded, so callers must check before reading its tables.
YLoadedSet* YCanvas::PixmapSet(int32_t n, const YSetRecord** rec) const
{
    int32_t index = -1;
    YGraphicsBank* bank = FindPixmap(n, &index);
    if (!bank || index < 0 || size_t(index) >= bank->sets.size())
        return nullptr;
    if (rec)
        *rec = &bank->setTable[size_t(index)];
    return &bank->sets[size_t(index)];
}

// Resolves a Pixmap number to its colour and alpha images. For an animation, *frame is also an
// output and receives the clamped frame; for a single frame it is left alone. Either image pointer
// may be null if the caller does not want it.
int32_t YCanvas::GetFrameImages(int32_t n, int32_t* frame, const uint8_t** colourImage,
                                const uint8_t** alphaImage) const
{
    const YSetRecord* rec = nullptr;
    const YLoadedSet* set = PixmapSet(n, &rec);
    // The loaded test comes first because an unloaded Set has no tables to read.
    if (!set || set->refCount == 0 || !set->frameTable)
        return 0;
    const int64_t frames = (set->firstAnim - set->frameTable) / int64_t(YSetBlockLayout::kFrameEntrySize);
    int64_t frameIndex;
    if (n >= rec->firstAnim) {
        const int64_t a = int64_t(n) - rec->firstAnim;
        if (a >= int64_t(set->anims.size()))
            return 0;
        const uint8_t* anim = set->anims[size_t(a)];
        const int32_t count = int32_t(GetLe16(anim + 8));
        if (count == 0)
            return 0;
        int32_t f = *frame;
        // -1 asks for the last frame, while other negative values give the first. With 5 frames,
        // -1 and 9 become 4, and -3 becomes 0.
        if (f == -1 || f >= count - 1)
            f = count - 1;
        else if (f < 0)
            f = 0;
        *frame = f;
        frameIndex = GetLe16(anim + YSetBlockLayout::kAnimHeaderSize + 2 * size_t(f));
    } else {
        frameIndex = int64_t(n) - rec->firstPixmap;
    }
    if (frameIndex < 0 || frameIndex >= frames)
        return 0;
    const uint8_t* e = set->frameTable + YSetBlockLayout::kFrameEntrySize * size_t(frameIndex);
    const uint32_t c = GetLe16(e + 2), al = GetLe16(e + 4);
    // A missing image yields null and the call still succeeds, so callers must test the pointer as
    // well as the result.
    if (colourImage)
        *colourImage = c && c <= set->images.size() ? set->images[c - 1] : nullptr;
    if (alphaImage)
        *alphaImage = al && al <= set->images.size() ? set->images[al - 1] : nullptr;
    return 1;
}

// which selects the colour image with 0 and the alpha image with 1; anything else is refused. On
// failure out24 is not written.
int32_t YCanvas::GetPixmapHeader(uint8_t* out24, int32_t which, int32_t n, int32_t frame) const
{
    const uint8_t *colour = nullptr, *alpha = nullptr;
    if ((which != 0 && which != 1) || !GetFrameImages(n, &frame, &colour, &alpha))
        return 0;
    const uint8_t* image = which == 0 ? colour : alpha;
    if (!image)
        return 0;
    // The record's own size limits the copy, and the bytes it does not cover are zero.
    const uint32_t size = GetLe32(image);
    std::memset(out24, 0, 24);
    std::memcpy(out24, image, size < 24 ? size : 24);
    return 1;
}

int32_t YCanvas::GetPixmapFrameCount(int32_t n) const
{
    // For an animation, the request lies beyond any 16-bit frame count, so GetFrameImages clamps
    // it to the last frame: with 5 frames it returns 4 and the result is 5. -1 reports failure.
    int32_t frame = 1000000;
    if (!GetFrameImages(n, &frame, nullptr, nullptr))
        return -1;
    return frame + 1;
}

// Keeps the caller's top left corner in rect[0] and rect[1] and derives the other corner from the
// image size. Both arrays stay unchanged on failure, so callers should fill them beforehand.
void YCanvas::GetPixmapFrameRect(int32_t* rect, int32_t* size, int32_t which, int32_t n, int32_t frame) const
{
    uint8_t h[24];
    if (!GetPixmapHeader(h, which, n, frame))
        return;
    size[0] = int32_t(GetLe16(h + kPixmapOffWidth));
    size[1] = int32_t(GetLe16(h + kPixmapOffHeight));
    rect[2] = rect[0] + size[0];
    rect[3] = rect[1] + size[1];
}

// Takes the position from the colour image's header, and leaves x and y unchanged if there is
// none.
void YCanvas::GetPixmapPosition(int32_t n, int32_t* x, int32_t* y, int32_t frame) const
{
    uint8_t h[24];
    if (!GetPixmapHeader(h, 0, n, frame))
        return;
    *x = int32_t(GetLe16(h + kPixmapOffX));
    *y = int32_t(GetLe16(h + kPixmapOffY));
}

int32_t YCanvas::PixmapQueryStub(int32_t, int32_t* value, int32_t) const
{
    *value = 0;
    return 0;
}

// Reads from the colour image only. A frame without one is a success with value 0, while an
// unknown number or an unloaded Set returns 0.
int32_t YCanvas::GetPixelAlpha(int32_t n, int32_t frame, int32_t x, int32_t y, uint32_t* value) const
{
    const uint8_t* colour = nullptr;
    if (!GetFrameImages(n, &frame, &colour, nullptr))
        return 0;
    if (!colour) {
        *value = 0;
        return 1;
    }
    return ReadPixmapPixel(colour, x, y, value);
}

// ---- Palettes ----------------------------------------------------------------

YPaletteRecord* YCanvas::Palette(int32_t n) const
{
    YGraphicsBank* bank = FindPalette(n);
    if (!bank)
        return nullptr;
    // Palettes count from firstPalette itself, without the extra 1 that Sets and fonts have: with
    // firstPalette 50, number 50 has index 0.
    return &bank->palettes[size_t(int64_t(n) - bank->header.firstPalette)];
}

// Searches all banks for the number, whereas LoadBankPalette stays within the bank it is given, as
// loading a Set requires.
int32_t YCanvas::LoadPalette(int32_t n)
{
    YGraphicsBank* bank = FindPalette(n);
    return bank ? LoadBankPalette(*bank, n) : 0;
}

// The index is checked against the array as well as the bank's declared range, so a null result
// covers both cases.
YPaletteRecord* YCanvas::BankPalette(YGraphicsBank& bank, int32_t n)
{
    if (!bank.HoldsPalette(n))
        return nullptr;
    const int64_t index = int64_t(n) - bank.header.firstPalette;
    return index >= 0 && index < int64_t(bank.palettes.size()) ? &bank.palettes[size_t(index)] : nullptr;
}

// The first load reads the colours and later ones only add a reference. Each success must be
// matched by one release.
int32_t YCanvas::LoadBankPalette(YGraphicsBank& bankRef, int32_t n)
{
    YGraphicsBank* bank = &bankRef;
    YPaletteRecord* record = BankPalette(bankRef, n);
    if (!record)
        return 0;
    const int64_t index = int64_t(n) - bank->header.firstPalette;
    YPaletteRecord& pal = *record;
    if (pal.refCount != 0) {
        if (pal.refCount == kMaxRefCount)
            return 0;
        ++pal.refCount;
        return 1;
    }
    std::vector<uint8_t> colours(768, 0);
    // Palettes lie one after another, 768 bytes each, so index 3 starts 2304 bytes after the
    // first. Reading into a local buffer leaves the record unchanged if the seek or read fails.
    if (!BankSeek(bank->file, bank->paletteOffset + 768 * index, bank->fileSize) ||
        !BankRead(bank->file, colours.data(), colours.size()))
        return 0;
    pal.colours = std::move(colours);
    pal.refCount = 1;
    // Both extra tables are reset only on the first load, so further references do not undo
    // changes made to them since.
    std::memset(pal.tint, 255, sizeof pal.tint);
    std::memset(pal.second, 0, sizeof pal.second);
    return 1;
}

void YCanvas::ReleasePalette(int32_t n)
{
    if (YGraphicsBank* bank = FindPalette(n))
        ReleaseBankPalette(*bank, n);
}

// Dropping the last reference empties the colour array, which ExpandFrame then sees as a palette
// that is not loaded. Releasing an unloaded palette does nothing.
void YCanvas::ReleaseBankPalette(YGraphicsBank& bank, int32_t n)
{
    YPaletteRecord* pal = BankPalette(bank, n);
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
    // Font numbers start at fontBase + 1, as Set numbers do with setBase, and FontState uses the
    // same index for its parallel array.
    return &bank->fonts[size_t(int64_t(n) - bank->header.fontBase - 1)];
}

YFontState* YCanvas::FontState(int32_t n) const
{
    YGraphicsBank* bank = FindFontBank(n);
    if (!bank)
        return nullptr;
    return &bank->fontStates[size_t(int64_t(n) - bank->header.fontBase - 1)];
}

// Returns 0 if there is no shadow font, if it lies in no bank or if the font names itself, which
// would otherwise count its references twice.
int32_t YCanvas::ShadowFontOf(int32_t n) const
{
    const YFontRecord* font = FontRecord(n);
    const int32_t shadow = font ? font->shadowFont : 0;
    return shadow != n && FontRecord(shadow) ? shadow : 0;
}

// Loads the font and, with its first reference only, its shadow font. A shadow font that fails to
// load is logged and does not fail the call.
int32_t YCanvas::LoadFont(int32_t n, int32_t load, int32_t countValue)
{
    const YFontRecord* font = n != 0 ? FontRecord(n) : nullptr;
    // Must be worked out before LoadFontAlone raises the count, after which a first load can no
    // longer be recognised.
    const bool first = load && font && font->refCount == 0;
    const int32_t result = LoadFontAlone(n, load, countValue);
    if (first && result) {
        const int32_t shadow = ShadowFontOf(n);
        if (shadow && !LoadFontAlone(shadow, 1, 0))
            YLog("canvas", "font %d: its shadow font %d cannot be loaded", n, shadow);
    }
    return result;
}

int32_t YCanvas::ReleaseFont(int32_t n, int32_t force)
{
    const YFontRecord* font = n != 0 ? FontRecord(n) : nullptr;
    // Read before the count drops, for the same reason as in LoadFont: the shadow font's reference
    // is given back once, when the font's last one goes.
    const bool last = font && font->refCount == 1;
    const int32_t result = ReleaseFontAlone(n, force);
    if (last) {
        const int32_t shadow = ShadowFontOf(n);
        if (shadow)
            ReleaseFontAlone(shadow, 0);
    }
    return result;
}

// Handles one font without its shadow. Font 0 always succeeds. With load 0 only the count and the
// first Pixmap number are written, and the glyph Set is not loaded.
int32_t YCanvas::LoadFontAlone(int32_t n, int32_t load, int32_t countValue)
{
    if (n == 0)
        return 1;
    YFontRecord* font = FontRecord(n);
    if (!font)
        return 0;
    // The Set number is computed in 64 bits and checked before narrowing, so an out-of-range value
    // cannot wrap around to some other Set.
    const int64_t glyphSet = font->GlyphSet();
    YGraphicsBank* setBank = glyphSet > INT32_MIN && glyphSet <= INT32_MAX ? FindSetBank(int32_t(glyphSet)) : nullptr;
    auto firstPixmap = [&]() {
        return setBank ? setBank->setTable[size_t(glyphSet - setBank->header.setBase - 1)].firstPixmap : 0;
    };
    if (!load) {
        font->refCount = static_cast<uint16_t>(countValue < 0              ? 0
                                               : countValue > kMaxRefCount ? kMaxRefCount
                                                                           : countValue);
        // Comes from the bank's table, so it is available even when the glyph Set is not loaded;
        // it is 0 if no bank holds that Set.
        font->firstPixmap = firstPixmap();
        return 1;
    }
    if (font->refCount != 0) {
        if (font->refCount == kMaxRefCount)
            return 0;
        ++font->refCount;
        return 1;
    }
    // However many references a font has, it holds one on its glyph Set, taken here with the
    // first.
    if (!setBank || !LoadSet(int32_t(glyphSet), 0, 1))
        return 0;
    font->refCount = 1;
    font->firstPixmap = firstPixmap();
    // The drawing state starts fresh with the first load and is kept by later ones. FontRecord has
    // already found the bank, so the state exists.
    YFontState* state = FontState(n);
    *state = YFontState{};
    return 1;
}

// Lowers the font's count and returns early while references remain, unless force is set;
// otherwise the result is that of releasing the glyph Set.
int32_t YCanvas::ReleaseFontAlone(int32_t n, int32_t force)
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

// Needs only a bank that holds the font, not a loaded font. On failure the current font stays
// selected.
int32_t YCanvas::SelectFont(int32_t n)
{
    if (n == 0 || !FindFontBank(n))
        return 0;
    m_currentFont = n;
    return 1;
}
