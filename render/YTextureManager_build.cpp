// YTextureManager: the settings of section "text" and the building of each
// frame of a loading batch: how many stored mip levels to skip so the
// texture keeps to the size limits, whether to take the block-compressed
// copy, the levels read from the database into the shared pixel buffer, or
// the checkerboard placeholder, and the hand-over to the renderer.
#include "render/YTextureManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/YConfig.h"
#include "core/YMipChain.h"
#include "render/YRend.h"
#include "render/YRendKeys.h"

namespace {

constexpr int kMenuMinLimit = 256;  // the menus never limit textures below this edge
constexpr int kMaxTextSizeExp = 11;

// The largest power of two not above v (v at least 1).
int FloorPowerOfTwo(int v)
{
    int p = 1;
    // Comparing with v / 2 keeps p * 2 from passing v, so it cannot overflow. With v = 100, p
    // climbs to 64 and stops because 64 is above 50. A v of 0 or less gives 1.
    while (p <= v / 2)
        p *= 2;
    return p;
}

}  // namespace

void YTextureManager::ReadSettings()
{
    YConfig* c = m_host->Config();
    YTextureSettings& s = m_settings;
    s.textMipFilter = Read(*c, rendkeys::kTextMipFilter);
    s.carEnv = Read(*c, rendkeys::kCarEnv);
    const int maxSize = Read(*c, rendkeys::kMaxSize);
    // Clamped first, then rounded down: a setting of 600 becomes 512, and anything up to 4 becomes
    // 4.
    s.maxSize = FloorPowerOfTwo(maxSize <= 4 ? 4 : maxSize);
    const int ytxMaxSize = Read(*c, rendkeys::kYtxMaxSize);
    s.ytxMaxSize = FloorPowerOfTwo(ytxMaxSize == -1 ? 1024 : std::max(ytxMaxSize, 32));
    s.useYTX = Read(*c, rendkeys::kUseYtx);
    s.useDXT = Read(*c, rendkeys::kUseDxt);
    s.compressYTX = Read(*c, rendkeys::kCompressYtx);
    s.compressYTXSize = Read(*c, rendkeys::kCompressYtxSize);
    s.active = Read(*c, rendkeys::kTexturesActive);
    s.aactive = Read(*c, rendkeys::kAlphaTexturesActive);
    s.bar = Read(*c, rendkeys::kBar);
    // The depth is set to 0 outright, so a batch open at this moment would lose its count; call
    // this between batches.
    m_batchDepth = 0;
    m_loadedRequests = 0;
    m_allocatedHandles = 0;
}

// Sized at four bytes per pixel for the whole chain, so plain formats of one to four bytes fit. A
// buffer that is too small is replaced, not extended: its contents and pointers into it are lost,
// so callers size it before writing the first level. When memory runs out the old buffer is gone
// too and m_pixelBytes is 0.
bool YTextureManager::EnsurePixelBuffer(int w, int h)
{
    const size_t need = MipChainPixels(w, h) * 4;
    if (m_pixelBytes >= need && m_pixels)
        return true;
    m_pixels.reset(new (std::nothrow) uint8_t[need]);
    m_pixelBytes = m_pixels ? need : 0;
    return m_pixels != nullptr;
}

bool YTextureManager::EnsureCompressedBuffer(int w, int h)
{
    // Shares m_pixels and its byte count with EnsurePixelBuffer, so a buffer grown for one kind of
    // chain also serves the other.
    const size_t need = MipChainCompressedBytes(w, h);
    if (m_pixelBytes >= need && m_pixels)
        return true;
    m_pixels.reset(new (std::nothrow) uint8_t[need]);
    m_pixelBytes = m_pixels ? need : 0;
    return m_pixels != nullptr;
}

int YTextureManager::IsCompressionUsable()
{
    YRend* rend = m_host->Renderer();
    return m_settings.useDXT != 0 && rend && rend->Settings().compressedTextures != 0 ? 1 : 0;
}

void YTextureManager::LoadTexture(int batchIndex, const char* name)
{
    if (batchIndex < 0 || static_cast<size_t>(batchIndex) >= m_batchList.size())
        return;
    const BatchEntry entry = m_batchList[static_cast<size_t>(batchIndex)];
    YTextureRequest& r = m_requests[static_cast<size_t>(entry.request)];
    for (int i = 0; i < r.frameCount; ++i) {
        const size_t slot = static_cast<size_t>(r.firstSlot + i);
        int rec = slot < m_frameSlots.size() ? m_frameSlots[slot] : -1;
        // Clear drops the records but keeps the requests, so a slot can name an index past the
        // list; it then counts as no record.
        if (rec >= RecordCount())
            rec = -1;
        YTextureInfo info;
        if (rec >= 0 && m_records[static_cast<size_t>(rec)].sourcePath.empty()) {
            if (!LoadFromDatabase(batchIndex, i, &r, &info, name))
                MakePlaceholder(rec, &info, &r);
        } else {
            MakePlaceholder(rec, &info, &r);
        }
        // The levels are already in the buffer at their stored format; only what the renderer is
        // told changes here.
        if (info.format == 1 && r.kind == 8)
            info.format = 0;
        YRend* rend = m_host->Renderer();
        const size_t handle = static_cast<size_t>(entry.firstHandle + i);
        // The next frame overwrites the same buffer, so the pixels are good only during this call.
        // A null m_pixels means the allocation failed, and the handle then gets no texture.
        if (rend && m_pixels && handle < m_handles.size())
            rend->CreateTexture(m_handles[handle], &r, &info, m_pixels.get());
    }
}

void YTextureManager::MakePlaceholder(int record, YTextureInfo* info, YTextureRequest* r)
{
    if (record >= 0 && record < RecordCount())
        m_records[static_cast<size_t>(record)].sourcePath.clear();
    *info = YTextureInfo();
    r->flags = 0;
    if (!EnsurePixelBuffer(kPlaceholderSize, kPlaceholderSize))
        return;
    // Squares of 8 x 8 pixels, black at the top-left corner.
    uint8_t* p = m_pixels.get();
    for (int y = 0; y < kPlaceholderSize; ++y) {
        for (int x = 0; x < kPlaceholderSize; ++x, p += 4) {
            // Bit 3 of x and y differs in every second square: (0,0) gives 0 and black, (8,0)
            // gives 8 and white, (8,8) gives 0 and black again.
            const uint8_t v = ((x ^ y) & 8) ? 255 : 0;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    }
    *info = {kPlaceholderSize, kPlaceholderSize, kPlaceholderSize, kPlaceholderSize, 4, 0};
    BuildMipChain32(m_pixels.get(), kPlaceholderSize, kPlaceholderSize, 0);
}

int YTextureManager::ComputeSkipLevels(int w, int h, const char* name)
{
    int limitW = w, limitH = h;
    if (YRend* rend = m_host->Renderer())
        rend->ClampTextureSize(&limitW, &limitH);
    // An entry in the detail list replaces the general limits below, in a race and in the menus
    // alike, but can only tighten what the renderer allows.
    if (const YDetailSize* ds = FindDetailSize(m_host->DetailLevel(), name)) {
        if (ds->maxWidth > 0 && ds->maxWidth < limitW)
            limitW = ds->maxWidth;
        if (ds->maxHeight > 0 && ds->maxHeight < limitH)
            limitH = ds->maxHeight;
    } else if (m_host->IsRaceRunning()) {
        limitW = std::min(limitW, m_settings.maxSize);
        limitH = std::min(limitH, m_settings.maxSize);
        const float v = m_host->MaxTextSize();
        // The exponent is held to 0 .. 11 before the shift, so the edge lies between 1 and 2048.
        // The default of 10 gives 1024, which leaves a maxSize of 512 as the tighter limit.
        const int e = v >= 0.0f ? static_cast<int>(std::min(v, static_cast<float>(kMaxTextSizeExp))) : 0;
        limitW = std::min(limitW, 1 << e);
        limitH = std::min(limitH, 1 << e);
    } else {
        const int menuLimit = std::max(m_settings.maxSize, kMenuMinLimit);
        limitW = std::min(limitW, menuLimit);
        limitH = std::min(limitH, menuLimit);
    }
    // Never past the 1 x 1 level, whatever limit the renderer gave.
    int skip = 0;
    // Both edges are halved until both fit, which keeps the proportions: 1024 x 256 under a limit
    // of 256 skips two levels and ends at 256 x 64. The shorter edge may reach 0 here, which is
    // harmless because only the count is returned.
    while ((w > limitW || h > limitH) && (w > 1 || h > 1)) {
        ++skip;
        w /= 2;
        h /= 2;
    }
    return skip;
}

int YTextureManager::LoadFromDatabase(int batchIndex, int frame, YTextureRequest* r, YTextureInfo* info,
                                      const char* name)
{
    (void)batchIndex;
    // m_dbFile is open only from OpenDatabaseForUpdate to WriteDatabaseTables. Each answer of 0 in
    // this method comes before any pixel is written, and LoadTexture then builds the placeholder.
    if (!m_settings.useYTX || !m_dbFile)
        return 0;
    const size_t slot = static_cast<size_t>(r->firstSlot + frame);
    const int rec = slot < m_frameSlots.size() ? m_frameSlots[slot] : -1;
    if (rec < 0 || rec >= RecordCount())
        return 0;
    const int dbEntry = m_records[static_cast<size_t>(rec)].dbEntry;
    if (dbEntry < 0 || static_cast<size_t>(dbEntry) >= m_dbTextures.size())
        return 0;
    const YTextureDbEntry e = m_dbTextures[static_cast<size_t>(dbEntry)];
    const int format = e.format;
    const int levels = TextureLevelCount(e.width, e.height);
    if (levels < 1)
        return 0;

    int skip = (r->flags & YTextureRequest::kNoSizeLimit) ? 0 : ComputeSkipLevels(e.width, e.height, name);
    // At least the smallest stored level remains, so the loop below has something to read.
    skip = std::clamp(skip, 0, levels - 1);
    int w = e.width, h = e.height;
    HalveSize(skip, &w, &h);
    const int topW = w, topH = h;

    bool compressed =
        (e.flags & ytx::kCompressedChain) && IsCompressionUsable() && !(r->flags & YTextureRequest::kNoCompression);
    if (const YDetailSize* ds = FindDetailSize(m_host->DetailLevel(), name))
        compressed = compressed && ds->noCompression == 0;
    // Sized for the reduced top level, not the stored one, so skipped levels cost no memory.
    if (!(compressed ? EnsureCompressedBuffer(w, h) : EnsurePixelBuffer(w, h)))
        return 0;
    uint8_t* out = m_pixels.get();
    size_t pos = 0;
    for (int level = skip; level < levels; ++level) {
        // Plain levels come first in the entry's blocks, compressed ones after.
        const size_t bytes = compressed ? CompressedLevelBytes(w, h, format) : size_t(format) * size_t(w) * size_t(h);
        // With 7 levels, plain level 2 is block firstBlock + 2 and compressed level 2 is
        // firstBlock + 9.
        const int block = static_cast<int>(e.firstBlock) + (compressed ? levels : 0) + level;
        if (pos + bytes > m_pixelBytes)
            break;
        // The result is not looked at: one unreadable level turns black and the rest of the
        // texture is still used.
        ReadLevelBlock(out + pos, block, bytes, w, h, compressed ? 0 : format);
        pos += bytes;
        if ((w == 1 && h == 1) || (r->flags & YTextureRequest::kTopLevelOnly))
            break;
        HalveSize(1, &w, &h);
    }
    info->width = info->width2 = topW;
    info->height = info->height2 = topH;
    info->format = format;
    info->compressed = compressed ? 1 : 0;
    return 1;
}

int YTextureManager::ReadLevelBlock(uint8_t* dest, int block, size_t bytes, int width, int height, int jpegFormat)
{
    int ok = 0;
    // block must be a valid index into m_dbBlocks, since it is used here ahead of the range checks
    // in the three readers.
    switch (m_dbBlocks[static_cast<size_t>(block)].kind) {
    case ytx::kBlockRaw:
        ok = ReadRawBlock(dest, block, bytes);
        break;
    case ytx::kBlockZlib:
        ok = InflateBlock(dest, block, bytes);
        break;
    case ytx::kBlockJpeg:
        ok = jpegFormat ? DecodeJpegBlock(dest, block, width, height, jpegFormat) : 0;
        break;
    default:
        break;
    }
    // A failed decode may have written part of dest, and the buffer may still hold the previous
    // texture.
    if (!ok)
        std::memset(dest, 0, bytes);  // a level that cannot be read is black
    return ok;
}
