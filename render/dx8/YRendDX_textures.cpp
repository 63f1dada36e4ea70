// The Direct3D back end's textures: the table of entries, the format choice
// per source kind, creation in the managed pool, the upload of a mip chain
// with its conversions, release, binding with the stage's filters.

#include "render/dx8/YRendDX.h"

#include <algorithm>
#include <cstring>

#include "render/YRendHost.h"
#include "render/dx8/d3d8/D3D8Layer.h"

using namespace d3d8;

namespace {

// The position is the format's number for ListFormat, IndexOf and m_formatSupport.
// CreateD3DTexture addresses L8 by its plain number 13, so inserting a format ahead of it would
// switch off another one.
constexpr D3DFORMAT kFormatList[YRendDX::kFormatCount] = {
    D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,    D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
    D3DFMT_A4R4G4B4, D3DFMT_R3G3B2,   D3DFMT_A8,       D3DFMT_A8R3G3B2,  D3DFMT_X4R4G4B4, D3DFMT_A8P8,
    D3DFMT_P8,       D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_A4L4,      D3DFMT_V8U8,     D3DFMT_L6V5U5,
    D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8, D3DFMT_V16U16,   D3DFMT_W11V11U10, D3DFMT_UYVY,     D3DFMT_YUY2,
    D3DFMT_DXT1,     D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,      D3DFMT_DXT5,
};

// Gives -1 for a format outside the list; callers must test for it before indexing
// m_formatSupport.
int IndexOf(D3DFORMAT f)
{
    for (int i = 0; i < YRendDX::kFormatCount; ++i)
        if (kFormatList[i] == f)
            return i;
    return -1;
}

// Kinds 0, 1 and 2 have one byte per pixel, kind 3 has three and kind 4 has four.
int BytesOfKind(int kind) { return kind == 3 ? 3 : (kind == 4 ? 4 : 1); }

// Reads 32 bits at a byte offset. The copy works for any alignment and type of record, where a
// cast pointer might not.
int32_t WordAt(const void* record, size_t offset)
{
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}

// These three reduce 8 bits to 5, 6 or 4, rounding to the nearest step by adding half of one
// first. The top of the range would overflow the field: 255 + 4 shifted by 3 is 32, so it is held
// to 31. Without that, full white would spill into the neighbouring channel.
uint32_t C5(uint32_t v) { return std::min(31u, (v + 4) >> 3); }
uint32_t C6(uint32_t v) { return std::min(63u, (v + 2) >> 2); }
uint32_t C4(uint32_t v) { return std::min(15u, (v + 8) >> 4); }

// Low byte first, the order in which the surface stores 16-bit pixels.
void Put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

/// One row of source pixels of a kind into a surface format.
void ConvertRow(D3DFORMAT f, int kind, const uint8_t* src, uint8_t* dst, int width)
{
    // Source pixels are stored blue, green, red, alpha. A one-byte pixel stands for all four
    // channels at once, and a three-byte pixel counts as opaque.
    const int sb = BytesOfKind(kind);
    for (int x = 0; x < width; ++x) {
        const uint8_t* s = src + x * sb;
        const uint32_t bl = s[0];
        const uint32_t gr = sb >= 3 ? s[1] : s[0];
        const uint32_t rd = sb >= 3 ? s[2] : s[0];
        const uint32_t al = sb == 4 ? s[3] : (sb == 1 ? s[0] : 255);
        switch (f) {
        case D3DFMT_R8G8B8:
            std::memcpy(dst + x * 3, s, 3);
            break;
        case D3DFMT_A8:
        case D3DFMT_P8:
        case D3DFMT_L8:
            dst[x] = s[0];
            break;
        case D3DFMT_A8R8G8B8:
            // Four-byte pixels already have the surface's layout and are copied; a one-byte pixel
            // is repeated over colour and alpha.
            if (sb == 4)
                std::memcpy(dst + x * 4, s, 4);
            else
                std::memset(dst + x * 4, s[0], 4);
            break;
        case D3DFMT_X8R8G8B8:
            dst[x * 4] = static_cast<uint8_t>(bl);
            dst[x * 4 + 1] = static_cast<uint8_t>(gr);
            dst[x * 4 + 2] = static_cast<uint8_t>(rd);
            dst[x * 4 + 3] = 255;
            break;
        case D3DFMT_R5G6B5:
            // Red 255, green 128, blue 0 become 31, 32 and 0, which pack to 0xFC00 and are stored
            // as 00 FC.
            Put16(dst + x * 2, C5(rd) << 11 | C6(gr) << 5 | C5(bl));
            break;
        case D3DFMT_X1R5G5B5:
            Put16(dst + x * 2, C5(rd) << 10 | C5(gr) << 5 | C5(bl));
            break;
        case D3DFMT_A1R5G5B5: {
            // The alpha bit: set from half coverage up.
            const uint32_t a = al >= 128 ? 1 : 0;
            Put16(dst + x * 2, a << 15 | C5(rd) << 10 | C5(gr) << 5 | C5(bl));
            break;
        }
        case D3DFMT_A4R4G4B4:
            Put16(dst + x * 2, C4(al) << 12 | C4(rd) << 8 | C4(gr) << 4 | C4(bl));
            break;
        case D3DFMT_X4R4G4B4:
            Put16(dst + x * 2, C4(rd) << 8 | C4(gr) << 4 | C4(bl));
            break;
        case D3DFMT_A8P8:
        case D3DFMT_A8L8:
            dst[x * 2] = s[0];
            dst[x * 2 + 1] = s[0];
            break;
        case D3DFMT_A4L4:
            // Alpha and luminance both take the same nibble: 200 becomes 13, so the byte is 0xDD.
            dst[x] = static_cast<uint8_t>(C4(s[0]) << 4 | C4(s[0]));
            break;
        // The uncompressed formats CreateD3DTexture can pick are handled above. Any other leaves
        // the row unwritten, so a format added to its lists needs a case here as well.
        default:
            break;
        }
    }
}

}  // namespace

// A number outside the list gives D3DFMT_UNKNOWN, so callers can probe without checking the range.
D3DFORMAT YRendDX::ListFormat(int index)
{
    return index >= 0 && index < kFormatCount ? kFormatList[index] : D3DFMT_UNKNOWN;
}

uint32_t YRendDX::TextureFlags(int handle) const
{
    return handle >= 0 && handle < static_cast<int>(m_textures.size()) ? m_textures[static_cast<size_t>(handle)].flags
                                                                       : 0;
}

// Hands out a freed entry first and grows the table when there is none. Growing may move the
// table, so a TextureEntry reference taken before this call must not be used after it. The caller
// has to set kTexInUse itself: FreeTexture ignores an entry without it.
int YRendDX::TakeTextureEntry()
{
    if (m_freeTexture >= 0) {
        const int h = m_freeTexture;
        // The link to the next free entry is read before the entry is reset below, which would
        // lose the rest of the list.
        m_freeTexture = m_textures[static_cast<size_t>(h)].nextFree;
        --m_freeTextureCount;
        m_textures[static_cast<size_t>(h)] = TextureEntry{};
        return h;
    }
    m_textures.push_back(TextureEntry{});
    return static_cast<int>(m_textures.size()) - 1;
}

// Creates the device texture for an entry whose flags are already set, since they decide the level
// count and the compression. Returns 1 with the texture stored in the entry, or 0 with no texture
// and kTexCreated not added.
int YRendDX::CreateD3DTexture(int width, int height, int kind, TextureEntry& e)
{
    if (!m_device || width <= 0 || height <= 0)
        return 0;
    if (kind <= 2)
        e.flags |= kTexSingleChannel;
    // A level count of 0 asks Direct3D for the whole chain down to 1 x 1; 1 asks for the top level
    // alone.
    const UINT levels = (e.flags & kTexSingleLevel) ? 1 : 0;
    IDirect3DTexture8* t = nullptr;
    if (e.flags & kTexCompressed) {
        m_device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), levels, 0,
                                kind == 4 ? D3DFMT_DXT5 : D3DFMT_DXT1, D3DPOOL_MANAGED, &t);
    } else {
        // Each list is in order of preference. The ones ending in s serve the 16-bit setting and
        // mostly put small formats first; the larger ones stay further down as a fallback.
        static const D3DFORMAT k0[] = {D3DFMT_A8,       D3DFMT_P8,   D3DFMT_L8,       D3DFMT_A8P8,    D3DFMT_A8L8,
                                       D3DFMT_A8R8G8B8, D3DFMT_A4L4, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5};
        static const D3DFORMAT k0s[] = {D3DFMT_A8, D3DFMT_L8, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5};
        static const D3DFORMAT k12s[] = {D3DFMT_L8, D3DFMT_A8, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5};
        static const D3DFORMAT k3[] = {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4};
        static const D3DFORMAT k3s[] = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4, D3DFMT_R8G8B8,
                                        D3DFMT_X8R8G8B8};
        static const D3DFORMAT k4[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5};
        static const D3DFORMAT k4s[] = {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5};
        const bool sixteen = m_settings.textures16 > 0;
        const D3DFORMAT* list;
        size_t n;
        if (kind == 3) {
            list = sixteen ? k3s : k3;
            n = 5;
        } else if (kind == 4) {
            list = sixteen ? k4s : k4;
            n = 3;
        } else if (sixteen) {
            list = kind == 0 ? k0s : k12s;
            n = 5;
        } else {
            list = k0;
            n = 9;
        }
        // L8 is never chosen.
        m_formatSupport[13] = 0;
        // Stops at the first format that is supported and that the device really creates. A failed
        // creation leaves t null, so the next format is tried.
        for (size_t i = 0; i < n && !t; ++i) {
            const int idx = IndexOf(list[i]);
            if (idx >= 0 && m_formatSupport[idx])
                m_device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), levels, 0, list[i],
                                        D3DPOOL_MANAGED, &t);
        }
    }
    if (!t)
        return 0;
    e.flags |= kTexInUse | kTexCreated;
    e.texture = t;
    return 1;
}

// Reserves handles without creating anything on the device; CreateTexture fills them in later.
// Until then such a handle binds as no texture. A count of zero or less reserves nothing and still
// returns 1.
int YRendDX::AllocTexture(int* handles, int, int count)
{
    if (!handles)
        return 0;
    for (int i = 0; i < count; ++i) {
        const int h = TakeTextureEntry();
        m_textures[static_cast<size_t>(h)].flags = kTexInUse;
        handles[i] = h;
    }
    return 1;
}

// Fills a handle that AllocTexture has reserved. On failure the entry stays in use, so the handle
// still belongs to the caller and has to be freed.
int YRendDX::CreateTexture(int handle, void* record, const void* desc, const void* pixels)
{
    if (!record || !desc || handle < 0 || handle >= static_cast<int>(m_textures.size()))
        return 0;
    TextureEntry& e = m_textures[static_cast<size_t>(handle)];
    // The record's flag word replaces the entry's flags, cut down to the bits that may come from
    // outside. The entry's own marks are lost by this, which is why kTexInUse is set again further
    // down.
    e.flags = static_cast<uint32_t>(WordAt(record, 4)) & 0xD00Fu;
    if (m_settings.mipMode == 0)
        e.flags &= ~kTexSingleLevel;
    // The size at offsets 8 and 12 wins when positive; otherwise the one at 0 and 4 is used. Each
    // dimension is decided by itself.
    const int width = WordAt(desc, 8) > 0 ? WordAt(desc, 8) : WordAt(desc, 0);
    const int height = WordAt(desc, 12) > 0 ? WordAt(desc, 12) : WordAt(desc, 4);
    const int kind = std::clamp(WordAt(desc, 16), 0, 4);
    if (WordAt(desc, 20))
        e.flags |= kTexCompressed;
    e.flags |= kTexInUse;
    if (!CreateD3DTexture(width, height, kind, e))
        return 0;
    if (pixels) {
        const YRendRect rect{0, 0, width, height};
        // The rows are taken as packed without padding: a width of 64 in kind 3 gives a pitch of
        // 192.
        if (!UploadTexture(handle, 0, 0, kind, &rect, BytesOfKind(kind) * width, static_cast<const uint8_t*>(pixels)))
            return 0;
    }
    return 1;
}

// Takes a handle, creates and uploads in one step. The handle is not known to the caller until the
// end, so each failure frees it here and returns kNoTexture. With no pixels the texture is created
// and left unfilled.
int YRendDX::CreateTextureFormat(const uint8_t* pixels, int width, int height, int mipmaps, int kind)
{
    const int h = TakeTextureEntry();
    TextureEntry& e = m_textures[static_cast<size_t>(h)];
    e.flags = kTexInUse | kTexNoLodBias | kTexClampU | kTexClampV | (mipmaps ? 0u : kTexSingleLevel);
    kind = std::clamp(kind, 0, 4);
    if (!CreateD3DTexture(width, height, kind, e)) {
        FreeTexture(h);
        return kNoTexture;
    }
    if (pixels) {
        const YRendRect rect{0, 0, width, height};
        if (!UploadTexture(h, 0, 0, kind, &rect, BytesOfKind(kind) * width, pixels)) {
            FreeTexture(h);
            return kNoTexture;
        }
    }
    return h;
}

// Fills the levels from one block of memory in which each level follows the one before. The
// rectangle and the pitch describe the first level and are halved on the way down. Returns 0 for
// bad arguments, for an entry with no device texture, or when a level cannot be locked.
int YRendDX::UploadTexture(int handle, int, int flags, int kind, const YRendRect* rect, int pitch,
                           const uint8_t* pixels)
{
    if (handle < 0 || handle >= static_cast<int>(m_textures.size()) || !rect || !pixels || pitch <= 0)
        return 0;
    TextureEntry& e = m_textures[static_cast<size_t>(handle)];
    if (!(e.flags & kTexCreated) || !e.texture)
        return 0;
    kind = std::clamp(kind, 0, 4);
    // Flags given at creation and flags of this call count alike for compression, dithering and
    // the single level.
    const uint32_t all = e.flags | static_cast<uint32_t>(flags);
    YRendRect r = *rect;
    const uint8_t* src = pixels;
    // Lives outside the loop so that its memory is reused from level to level.
    std::vector<uint8_t> dithered;
    for (DWORD level = 0; level < e.texture->GetLevelCount(); ++level) {
        IDirect3DSurface8* surface = nullptr;
        if (Failed(e.texture->GetSurfaceLevel(level, &surface)))
            return 0;
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        // The copied area is cut to the level's own size, so a rectangle reaching past the right
        // or bottom edge is trimmed: 200 to 300 on a level 256 wide copies 56 columns.
        const int w = std::min<int>(r.right - r.left, static_cast<int>(desc.Width) - r.left);
        const int h = std::min<int>(r.bottom - r.top, static_cast<int>(desc.Height) - r.top);
        D3DLOCKED_RECT locked;
        const RECT lockRect{r.left, r.top, r.left + std::max(w, 1), r.top + std::max(h, 1)};
        // An area trimmed to nothing is not locked; it takes the same path as a failed lock.
        const HRESULT hr = w > 0 && h > 0 ? surface->LockRect(&locked, &lockRect, 0) : D3DERR_INVALIDCALL;
        if (Failed(hr)) {
            // The upload stops: the texture goes and binding the handle
            // draws untextured.
            Trace(TraceDxError(hr));
            surface->Release();
            e.texture->Release();
            // The pointer and kTexCreated are cleared together, as binding tests the flag and
            // would otherwise hand the device a released texture. The entry itself stays in use
            // until FreeTexture.
            e.texture = nullptr;
            e.flags &= ~kTexCreated;
            return 0;
        }
        int copied = 0;
        if (all & kTexCompressed) {
            // Compressed data comes in blocks of 4 x 4, so a level of 2 x 2 or 1 x 1 still takes
            // one whole block. Kind 3 uses 8 bytes a block and the others 16: an 8 x 8 level is 32
            // or 64 bytes, in two rows of blocks.
            const int bw = std::max(w, 4);
            const int bh = std::max(h, 4);
            copied = kind == 3 ? bw * bh / 2 : bw * bh;
            const int rowBytes = kind == 3 ? bw * 2 : bw * 4;  // one row of blocks
            // Each row of blocks goes to its own place by the surface's pitch, and the copy is cut
            // to that pitch so it cannot run into the next row.
            for (int y = 0; y < bh / 4; ++y)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, src + y * rowBytes,
                            static_cast<size_t>(std::min(rowBytes, locked.Pitch)));
            src += copied;
        } else {
            const uint8_t* rows = src;
            const int sb = BytesOfKind(kind);
            if (m_settings.textures16Dither && !(all & kTexNoDither)) {
                // Left at zero for formats of other depths, which skips the dithering below.
                int b0 = 0, b1 = 0, b2 = 0;
                switch (desc.Format) {
                case D3DFMT_A4R4G4B4:
                case D3DFMT_X4R4G4B4:
                    b0 = b1 = b2 = 4;
                    break;
                case D3DFMT_A1R5G5B5:
                case D3DFMT_X1R5G5B5:
                    b0 = b1 = b2 = 5;
                    break;
                case D3DFMT_R5G6B5:
                    b0 = 5;
                    b1 = 6;
                    b2 = 5;
                    break;
                default:
                    break;
                }
                // One-byte sources are not dithered, as they have no separate colour channels.
                if (b0 && sb >= 3) {
                    // Dithering works in place and the caller's pixels are const, so it gets a
                    // copy. The copy takes full rows of the source pitch, so the last row must be
                    // readable to its end as well.
                    dithered.assign(rows, rows + static_cast<size_t>(pitch) * h);
                    DitherTo16(dithered.data(), sb, w, h, b0, b1, b2);
                    rows = dithered.data();
                }
            }
            // Source and surface have different pitches, so the rows are converted one at a time.
            for (int y = 0; y < h; ++y)
                ConvertRow(desc.Format, kind, rows + static_cast<size_t>(y) * pitch,
                           static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch, w);
            copied = h * pitch;
            // The next level begins right after this one's rows. For 64 x 64 in kind 4 the pitch
            // is 256 and the step 16384 bytes; the second level then has 32 rows of 128.
            src += static_cast<size_t>(h) * pitch;
        }
        // Counts bytes consumed from the source, not the memory the surface takes.
        m_textureBytes += copied;
        surface->UnlockRect();
        surface->Release();
        // Bit 0 of this call's flags limits the upload to the first level even when the texture
        // has more; the remaining levels are then not written.
        if ((all & kTexSingleLevel) || (flags & 0x1))
            break;
        // Right and bottom round up, so a side that has reached 1 stays 1 while the other goes on
        // shrinking: 8 x 2 becomes 4 x 1, then 2 x 1, then 1 x 1.
        r = YRendRect{r.left / 2, r.top / 2, (r.right + 1) / 2, (r.bottom + 1) / 2};
        pitch = (pitch + 1) / 2;
    }
    return 1;
}

// Drops the entry's reference, clears the stages that show it, and puts the entry at the head of
// the free list. Handles are reused, so the number may soon stand for another texture.
void YRendDX::FreeTexture(int handle)
{
    if (handle < 0 || handle >= static_cast<int>(m_textures.size()))
        return;
    TextureEntry& e = m_textures[static_cast<size_t>(handle)];
    if (!(e.flags & kTexInUse))
        return;  // already free: never twice
    if ((e.flags & kTexCreated) && e.texture)
        e.texture->Release();
    for (int s = 0; s < kStageCount; ++s)
        if (m_boundTexture[s] == handle) {
            // Without this a new texture given the same handle would look already bound, and
            // SetupTextureStage would skip it.
            m_boundTexture[s] = -1;
            if (m_device)
                m_device->SetTexture(static_cast<DWORD>(s), nullptr);
        }
    // Reset before it is linked, because the reset would wipe nextFree.
    e = TextureEntry{};
    e.nextFree = m_freeTexture;
    m_freeTexture = handle;
    ++m_freeTextureCount;
}

// Runs from last to first because the free list hands out the latest freed entry first: freeing 4,
// 5, 6 this way makes the next three requests get 4, 5, 6 again. Negative handles are skipped, and
// a handle listed twice is freed once.
void YRendDX::DeleteTextures(const int* handles, int count)
{
    if (!handles)
        return;
    for (int i = count - 1; i >= 0; --i)
        if (handles[i] >= 0)
            FreeTexture(handles[i]);
}

// Empties the table as a whole, so handles given out earlier are void and numbering starts again
// at 0. The free list is cut as well, since its links point into the old table.
void YRendDX::ReleaseTextures()
{
    for (int h = static_cast<int>(m_textures.size()) - 1; h >= 0; --h) {
        TextureEntry& e = m_textures[static_cast<size_t>(h)];
        if ((e.flags & kTexCreated) && e.texture)
            e.texture->Release();
    }
    m_textures.clear();
    m_freeTexture = -1;
    m_freeTextureCount = 0;
}

// Binds a texture to a stage and sets its filters, addressing, coordinate set and combiner. A
// handle outside the table is allowed and binds nothing.
void YRendDX::SetupTextureStage(int stage, int coordIndex, int envMode, int handle)
{
    if (m_vertexCount > 0)
        EndPrimitive();
    if (!m_device || stage < 0 || stage >= kStageCount)
        return;
    const bool valid = handle >= 0 && handle < static_cast<int>(m_textures.size());
    const TextureEntry* e = valid ? &m_textures[static_cast<size_t>(handle)] : nullptr;
    // Filters and addressing follow from the texture's flags and the settings, so they are worked
    // out just when the handle changes. A changed setting therefore shows once the stage's record
    // differs from the handle being bound.
    if (m_boundTexture[stage] != handle) {
        m_boundTexture[stage] = handle;
        m_device->SetTexture(static_cast<DWORD>(stage), e && (e->flags & kTexCreated) ? e->texture : nullptr);
        const uint32_t f = e ? e->flags : 0;
        const bool aniso =
            m_settings.anisotropic > 1.0f && !(f & kTexNoAniso) && (m_caps.RasterCaps & D3DPRASTERCAPS_ANISOTROPY);
        // A point flag on the texture or a zero mode setting wins over everything else.
        // Anisotropic filtering needs the setting, the texture's consent and the device's support
        // for this particular filter; linear is what remains.
        const DWORD mag = (f & kTexPointMag) || m_settings.magMode == 0                           ? D3DTEXF_POINT
                          : aniso && (m_caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFANISOTROPIC) ? D3DTEXF_ANISOTROPIC
                                                                                                  : D3DTEXF_LINEAR;
        const DWORD min = (f & kTexPointMin) || m_settings.minMode == 0                           ? D3DTEXF_POINT
                          : aniso && (m_caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) ? D3DTEXF_ANISOTROPIC
                                                                                                  : D3DTEXF_LINEAR;
        SetTextureStageStateCached(stage, 10, mag);
        SetTextureStageStateCached(stage, 11, min);
        const DWORD mip = (f & kTexSingleLevel)                                    ? D3DTEXF_NONE
                          : (m_settings.mipModeB == 0 || m_settings.mipModeB == 1) ? D3DTEXF_POINT
                                                                                   : D3DTEXF_LINEAR;
        SetTextureStageStateCached(stage, 12, mip);
        SetTextureStageStateCached(stage, 6, (f & kTexClampU) ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
        SetTextureStageStateCached(stage, 7, (f & kTexClampV) ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
        // The bias is a float state sent as bits; a plain 0 is also the bit pattern of 0.0.
        if (m_settings.lodBiasSupported)
            SetTextureStageStateCached(stage, 8, (f & kTexNoLodBias) ? 0u : FloatBits(m_settings.lodBias));
    }
    // Outside the test above, since the same texture may be drawn again with another coordinate
    // set or environment.
    SetTextureStageStateCached(stage, 9, static_cast<uint32_t>(coordIndex));
    m_texEnv[stage] = envMode;
    const bool single = e && (e->flags & kTexSingleChannel);
    if (envMode == 0) {
        SetTextureStageStateCached(stage, 0, D3DTA_TEXTURE);
        SetTextureStageStateCached(stage, 1, D3DTA_DIFFUSE);
        // Texture times vertex colour, except that a single-channel texture takes its colour from
        // the vertex alone and acts through alpha: a texel of 128 under opaque red gives red at
        // about half alpha.
        SetTextureStageStateCached(stage, 2, single ? D3DTOP_SELECTARG2 : D3DTOP_MODULATE);
        SetTextureStageStateCached(stage, 3, D3DTA_TEXTURE);
        SetTextureStageStateCached(stage, 4, D3DTA_DIFFUSE);
        SetTextureStageStateCached(stage, 5, D3DTOP_MODULATE);
    } else if (envMode != -1) {
        // Other environments show the texture unchanged. The diffuse arguments are set but have no
        // effect under SELECTARG1. With -1 neither branch runs and the stage keeps its operations.
        SetTextureStageStateCached(stage, 0, D3DTA_TEXTURE);
        SetTextureStageStateCached(stage, 1, D3DTA_DIFFUSE);
        SetTextureStageStateCached(stage, 2, D3DTOP_SELECTARG1);
        SetTextureStageStateCached(stage, 3, D3DTA_TEXTURE);
        SetTextureStageStateCached(stage, 4, D3DTA_DIFFUSE);
        SetTextureStageStateCached(stage, 5, D3DTOP_SELECTARG1);
    }
}

// Plain single-texture binding: stage 0 keeps its last environment, or takes 0 if it has none.
// Stages from 1 up are then switched off if more or fewer than one was in use; stage 0's binding
// record survives that.
void YRendDX::BindTexture(int handle)
{
    SetupTextureStage(0, 0, m_texEnv[0] < 0 ? 0 : m_texEnv[0], handle);
    if (m_stagesInUse != 1)
        SetTextureStage(1);
    m_stage = 0;
}

// Each side is cut on its own, so the proportions may change: 4096 x 512 under a limit of 2048
// becomes 2048 x 512. A null pointer is skipped, and a limit of 0 counts as no limit.
void YRendDX::ClampTextureSize(int* width, int* height)
{
    if (width && *width > static_cast<int>(m_caps.MaxTextureWidth) && m_caps.MaxTextureWidth)
        *width = static_cast<int>(m_caps.MaxTextureWidth);
    if (height && *height > static_cast<int>(m_caps.MaxTextureHeight) && m_caps.MaxTextureHeight)
        *height = static_cast<int>(m_caps.MaxTextureHeight);
}
