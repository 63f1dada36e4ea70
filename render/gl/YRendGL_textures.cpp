// The texture table: handles, creation from the texture manager's pixels and
// from 2D images, re-uploads, the shared upload routine with its formats,
// and the texture-memory probe.

#include "render/gl/YRendGL.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace plat;

// Keeps a table of textures whose handles are indices into m_textures, and fills them with pixels.
// A handle comes from AllocTexture; the creating methods then bind its OpenGL name, set filters
// and wrapping, and pass the pixels to UploadLevels, which works on whatever texture is bound.
// EndTextureWork closes each such sequence by unbinding and marking the cached binding unknown, so
// parameters must be set before it. Freed indices are reused, so a handle must not be kept after
// FreeTexture.
constexpr int kMaxDrainedErrors = 11;

// Formats outside 0 to 4 are clamped: -1 is treated as 0 and 9 as 4, the four-channel format.
int FormatIndex(int format) { return format < 0 ? 0 : (format > 4 ? 4 : format); }

// Expects an index already clamped by FormatIndex; formats 0 to 2 have a single channel.
int BytesPerPixel(int f) { return f == 3 ? 3 : (f == 4 ? 4 : 1); }

// How OpenGL is asked to store the texture. The 16-bit choice affects the two colour formats only;
// the single-channel ones stay at 8 bits.
GLenum InternalFormat(int f, bool sixteen)
{
    switch (f) {
    case 0:
        return GL_ALPHA8;
    case 1:
        return GL_LUMINANCE8;
    case 2:
        return GL_INTENSITY8;
    case 3:
        return sixteen ? GL_RGB5 : GL_RGB8;
    default:
        return sixteen ? GL_RGBA4 : GL_RGBA8;
    }
}

// How the bytes in memory are laid out. The source pixels have blue first; without BGR support the
// RGB names are used, and UploadLevels swaps the bytes to match.
GLenum TransferFormat(int f, bool bgra)
{
    switch (f) {
    case 0:
        return GL_ALPHA;
    case 1:
    case 2:
        // There is no intensity transfer format; one channel serves.
        return GL_LUMINANCE;
    case 3:
        return bgra ? GL_BGR_EXT : GL_RGB;
    default:
        return bgra ? GL_BGRA_EXT : GL_RGBA;
    }
}

// Limits an edge to what the 16-bit size fields can hold: 70000 becomes 65535 and -5 becomes 0.
// UploadLevels sends nothing for a zero edge.
uint16_t Edge(int v) { return static_cast<uint16_t>(v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : v)); }

/// The 32-bit word at a byte offset of a record handed over untyped.
int32_t WordAt(const void* record, size_t offset)
{
    int32_t v;
    // Copying avoids an unaligned or wrongly typed read through the untyped pointer.
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}

}  // namespace

// ---- Handles --------------------------------------------------------------------------

int YRendGL::AllocTexture(int* handles, int, int count)
{
    // Asking for zero handles succeeds even with a null array; a negative count, or a null array
    // with a positive one, fails.
    if (!handles || count <= 0)
        return count == 0 ? 1 : 0;
    for (int i = 0; i < count; ++i) {
        int index;
        if (!m_freeTextures.empty()) {
            // The entry freed last is reused first, which DeleteTextures relies on for its order.
            index = m_freeTextures.back();
            m_freeTextures.pop_back();
        } else {
            index = static_cast<int>(m_textures.size());
            m_textures.emplace_back();
        }
        // The reference is taken after emplace_back, which may move the whole table. The record is
        // then reset so that nothing of an earlier texture, such as its kTexUploaded flag,
        // survives.
        TextureRecord& t = m_textures[static_cast<size_t>(index)];
        t = TextureRecord{};
        t.inUse = true;
        if (m_gl.glGenTextures)
            m_gl.glGenTextures(1, &t.name);
        handles[i] = index;
    }
    return 1;
}

void YRendGL::FreeTexture(int texture)
{
    if (!TextureValid(texture))
        return;
    TextureRecord& t = m_textures[static_cast<size_t>(texture)];
    // Without this check a second free would list the index twice, and two later allocations would
    // share one handle.
    if (!t.inUse)
        return;  // already on the list of freed entries
    if (m_gl.glDeleteTextures)
        m_gl.glDeleteTextures(1, &t.name);
    t.flags = 0;
    t.inUse = false;
    m_freeTextures.push_back(texture);
    for (int& bound : m_boundTexture)
        if (bound == texture)
            bound = -2;  // the unit's binding is unknown now
}

void YRendGL::DeleteTextures(const int* handles, int count)
{
    if (!handles)
        return;
    // Freeing backwards keeps the order for the next allocation: 4, 5, 6 are pushed as 6, 5, 4 and
    // then handed out as 4, 5, 6. Negative entries count as empty.
    for (int i = count - 1; i >= 0; --i)
        if (handles[i] >= 0)
            FreeTexture(handles[i]);
}

uint32_t YRendGL::TextureFlags(int handle) const
{
    return TextureValid(handle) ? m_textures[static_cast<size_t>(handle)].flags : 0;
}

uint32_t YRendGL::TextureName(int handle) const
{
    // An invalid handle answers 0, OpenGL's default texture, so binding the result amounts to
    // unbinding.
    return TextureValid(handle) ? m_textures[static_cast<size_t>(handle)].name : 0;
}

// ---- Creation ----------------------------------------------------------------------------

void YRendGL::SetClampWrap(uint32_t wrapS, uint32_t wrapT)
{
    // Acts on the texture bound at the moment, so the caller binds first.
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
}

void YRendGL::EndTextureWork()
{
    m_gl.glBindTexture(GL_TEXTURE_2D, 0);
    m_gl.glDisable(GL_TEXTURE_2D);
    // The current unit's binding and texturing changed behind the caches.
    m_boundTexture[StageIndex(-1)] = -2;
    m_stagesInUse = -1;
}

int YRendGL::CreateTexture(int handle, void* record, const void* desc, const void* pixels)
{
    if (!record || !desc)
        return 0;
    // The request's flags follow its kind word; the description is six words.
    const uint32_t flags = static_cast<uint32_t>(WordAt(record, 4));
    YGLTextureDesc d;
    d.width = WordAt(desc, 0);
    d.height = WordAt(desc, 4);
    d.width2 = WordAt(desc, 8);
    d.height2 = WordAt(desc, 12);
    d.format = WordAt(desc, 16);
    d.compressed = WordAt(desc, 20);
    return CreateTextureFrom(handle, flags, d, pixels);
}

int YRendGL::CreateTextureFrom(int handle, uint32_t requestFlags, const YGLTextureDesc& desc, const void* pixels)
{
    if (!TextureValid(handle) || !m_textures[static_cast<size_t>(handle)].inUse)
        return 0;
    TextureRecord& t = m_textures[static_cast<size_t>(handle)];
    const YRendSettings& s = m_settings;
    m_gl.glEnable(GL_TEXTURE_2D);
    // The old flags are replaced, not added to. Later tests on requestFlags see the full request,
    // while t.flags holds the masked bits.
    t.flags = requestFlags & kRequestFlagMask;
    // With the flag cleared, UploadLevels walks the full chain, so pixels must hold every level
    // down to 1 x 1.
    if (s.mipMode == 0)
        t.flags &= ~kTexSingleLevel;
    if (desc.compressed)
        t.flags |= kTexCompressed;
    // The stored size comes from width2 and height2; width and height are not used here.
    t.width = Edge(desc.width2);
    t.height = Edge(desc.height2);
    m_gl.glBindTexture(GL_TEXTURE_2D, t.name);

    const bool magNearest = (t.flags & kTexMagNearest) || s.magMode == 0;
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magNearest ? GL_NEAREST : GL_LINEAR);
    const bool lin = !(t.flags & kTexMinNearest) && s.minMode != 0;
    // A single-level texture must not get a mipmap filter: with levels missing OpenGL treats it as
    // incomplete and draws as if texturing were off.
    const int mip = (t.flags & kTexSingleLevel) ? 0 : s.mipMode;
    GLenum minFilter;
    // Mode 0 samples the top level only, 1 picks the nearest level and higher modes blend two
    // levels. Within a level, lin chooses between smooth and nearest sampling.
    if (mip == 0)
        minFilter = lin ? GL_LINEAR : GL_NEAREST;
    else if (mip == 1)
        minFilter = lin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else
        minFilter = lin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    // Plain GL_CLAMP can mix the border colour into the edges, so it is only the fallback where
    // edge clamping is unavailable.
    const GLenum clamp = m_caps.hasEdgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    SetClampWrap((requestFlags & kTexClampS) ? clamp : GL_REPEAT, (requestFlags & kTexClampT) ? clamp : GL_REPEAT);
    if (m_caps.hasAnisotropic && s.anisotropic > 1.0f)
        m_gl.glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                             (requestFlags & kTexNoAnisotropy) ? 1.0f : s.anisotropic);

    const int f = FormatIndex(desc.format);
    const YRendRect rect{0, 0, t.width, t.height};
    UploadLevels(handle, t.flags, desc.format, rect, t.width * BytesPerPixel(f), static_cast<const uint8_t*>(pixels));
    EndTextureWork();
    return 1;
}

int YRendGL::CreateTextureFormat(const uint8_t* pixels, int width, int height, int filtered, int format)
{
    // Without a context (no texture names) nothing can be made; handle 0 is
    // a valid one, so failure is kNoTexture.
    if (!m_gl.glGenTextures || !m_gl.glEnable || !m_gl.glBindTexture)
        return kNoTexture;
    int handle = kNoTexture;
    AllocTexture(&handle, 0, 1);
    if (handle < 0)
        return kNoTexture;
    TextureRecord& t = m_textures[static_cast<size_t>(handle)];
    // A zero name means that OpenGL made no texture, so the table entry is given back before
    // failing.
    if (t.name == 0) {
        FreeTexture(handle);
        return kNoTexture;
    }
    m_gl.glEnable(GL_TEXTURE_2D);
    // Only the top level: the filters below never sample the others, and the
    // caller's buffer need not hold a chain.
    t.flags = kTexSingleLevel | kTexNoLodBias;
    t.width = Edge(width);
    t.height = Edge(height);
    m_gl.glBindTexture(GL_TEXTURE_2D, t.name);
    const GLenum filter = filtered ? GL_LINEAR : GL_NEAREST;
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    const GLenum clamp = m_caps.hasEdgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    SetClampWrap(clamp, clamp);
    // Null pixels still give a valid handle, but one without storage; a later UploadTexture can
    // define it.
    if (pixels) {
        const int f = FormatIndex(format);
        UploadLevels(handle, t.flags, format, YRendRect{0, 0, t.width, t.height}, t.width * BytesPerPixel(f), pixels);
    }
    EndTextureWork();
    return handle;
}

int YRendGL::UploadTexture(int handle, int, int flags, int format, const YRendRect* rect, int pitch,
                           const uint8_t* pixels)
{
    if (!TextureValid(handle) || !m_textures[static_cast<size_t>(handle)].inUse || !rect)
        return 0;
    m_gl.glEnable(GL_TEXTURE_2D);
    m_gl.glBindTexture(GL_TEXTURE_2D, m_textures[static_cast<size_t>(handle)].name);
    // The passed flags count for this upload only and are not stored. The first upload of a
    // texture should cover it whole, because glTexImage2D takes the level's size from the
    // rectangle and ignores its position.
    UploadLevels(handle, static_cast<uint32_t>(flags), format, *rect, pitch, pixels);
    EndTextureWork();
    return 1;
}

// ---- Upload ------------------------------------------------------------------------------

void YRendGL::DrainErrors()
{
    if (!m_gl.glGetError)
        return;
    // The limit keeps this from looping forever, since glGetError can go on reporting an error
    // when no context is current.
    for (int i = 0; i < kMaxDrainedErrors && m_gl.glGetError() != GL_NO_ERROR; ++i) {
    }
}

void YRendGL::UploadLevels(int handle, uint32_t extraFlags, int format, const YRendRect& rect, int pitch,
                           const uint8_t* pixels)
{
    if (!TextureValid(handle) || !pixels)
        return;
    TextureRecord& t = m_textures[static_cast<size_t>(handle)];
    const YRendSettings& s = m_settings;
    // Single-level and dither flags may come from the record or from this call; the compressed
    // flag is read from the record alone.
    const uint32_t F = t.flags | extraFlags;
    const int f = FormatIndex(format);
    const int bpp = BytesPerPixel(f);
    const bool colour = f == 3 || f == 4;
    const bool swapRedBlue = !m_caps.hasBgra && colour;
    const bool dither = s.textures16 && s.textures16Dither && !(F & kTexNoDither) && colour;
    const GLenum transfer = TransferFormat(f, m_caps.hasBgra != 0);
    const GLenum internal = InternalFormat(f, s.textures16 != 0);

    int x0 = rect.left, y0 = rect.top, x1 = rect.right, y1 = rect.bottom;
    // The pitch arrives in bytes and is kept in pixels, so that it can be halved along with the
    // edges.
    int pitchPx = pitch / bpp;
    const uint8_t* p = pixels;
    std::vector<uint8_t> scratch;
    for (int level = 0;; ++level) {
        const int w = x1 - x0, h = y1 - y0;
        if (w <= 0 || h <= 0)
            break;
        if (t.flags & kTexCompressed) {
            // Compressed data comes in 4 x 4 blocks, 8 bytes each for DXT1 and 16 for DXT5, hence
            // half a byte or one byte per pixel. An 8 x 8 DXT1 level takes 32 bytes, and a 2 x 2
            // one still takes a full block of 8.
            const int blocks = std::max(w, 4) * std::max(h, 4);
            const int size = f == 3 ? blocks / 2 : blocks;
            const GLenum compressed = f == 4 ? GL_COMPRESSED_RGBA_S3TC_DXT5_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
            if (m_gl.glCompressedTexImage2DARB)
                m_gl.glCompressedTexImage2DARB(GL_TEXTURE_2D, level, compressed, w, h, 0, size, p);
            p += size;
            m_textureBytes += size;
        } else {
            const int rowPx = std::max(pitchPx, w);
            const uint8_t* src = p;
            // The copy is also needed for padded rows, because no row length is set here and
            // OpenGL would take the padding for pixels.
            if (swapRedBlue || dither || rowPx != w) {
                // The caller's pixels stay as they are: rows go tight into a
                // copy, converted there.
                const size_t rowBytes = static_cast<size_t>(w) * static_cast<size_t>(bpp);
                scratch.resize(rowBytes * static_cast<size_t>(h));
                for (int row = 0; row < h; ++row)
                    std::memcpy(&scratch[rowBytes * static_cast<size_t>(row)],
                                p + static_cast<size_t>(row) * static_cast<size_t>(rowPx) * static_cast<size_t>(bpp),
                                rowBytes);
                if (swapRedBlue)
                    for (size_t i = 0; i + 2 < scratch.size(); i += static_cast<size_t>(bpp))
                        std::swap(scratch[i], scratch[i + 2]);
                if (dither) {
                    if (f == 3)
                        DitherTo16(scratch.data(), 3, w, h, 5, 6, 5);
                    else
                        DitherTo16(scratch.data(), 4, w, h, 4, 4, 4);
                }
                src = scratch.data();
            }
            if (m_gl.glTexSubImage2D && (t.flags & kTexUploaded))
                m_gl.glTexSubImage2D(GL_TEXTURE_2D, level, x0, y0, w, h, transfer, GL_UNSIGNED_BYTE, src);
            else
                m_gl.glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(internal), w, h, 0, transfer,
                                  GL_UNSIGNED_BYTE, src);
            // Levels lie one after another in the caller's buffer, each with its own padded rows,
            // so the step uses rowPx and not w.
            p += static_cast<size_t>(bpp) * static_cast<size_t>(h) * static_cast<size_t>(rowPx);
            // Counts by stored size: a 64 x 64 RGB level adds 12288 bytes, or 8192 with 16-bit
            // textures.
            m_textureBytes += w * h * (s.textures16 ? 2 : bpp);
        }
        DrainErrors();
        if ((F & kTexSingleLevel) || (w == 1 && h == 1))
            break;
        // The left and top edges round down and the right and bottom up, so the halved rectangle
        // still covers the changed area: 3 to 5 becomes 1 to 3. Rounding up also holds an edge of
        // 1 at 1, so 8 x 4 goes through 4 x 2 and 2 x 1 to 1 x 1.
        x0 /= 2;
        y0 /= 2;
        x1 = (x1 + 1) / 2;
        y1 = (y1 + 1) / 2;
        pitchPx = (pitchPx + 1) / 2;
    }
    // Set after the loop so that the whole first chain goes through glTexImage2D. Set inside it,
    // level 1 would go to glTexSubImage2D before that level exists.
    t.flags |= kTexUploaded;
    DrainErrors();
    // The bias belongs to the texture unit, not to the texture, so it stays in force on the
    // current unit after this upload.
    if (s.lodBiasSupported)
        m_gl.glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT,
                       (t.flags & kTexNoLodBias) ? 0.0f : s.lodBias);
}

// ---- Memory probe ---------------------------------------------------------------------------

int YRendGL::ProbeTextureMemory(int limit)
{
    // Starts at 512 or the largest allowed edge. The buffer is sized once for that, and the
    // smaller textures tried later fit in it.
    int s = std::min(m_settings.maxTextureSize, 512);
    if (s < 1)
        s = 1;
    std::vector<uint8_t> buffer(static_cast<size_t>(s) * static_cast<size_t>(s) * 3);
    std::vector<int> made;
    // Old errors are cleared first, so that the first glGetError below speaks for this probe's own
    // upload.
    DrainErrors();
    long long total = 0;
    for (;;) {
        int handle = -1;
        AllocTexture(&handle, 0, 1);
        made.push_back(handle);
        m_gl.glEnable(GL_TEXTURE_2D);
        m_gl.glBindTexture(GL_TEXTURE_2D, TextureName(handle));
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        m_gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, s, s, 0, GL_RGB, GL_UNSIGNED_BYTE, buffer.data());
        const GLenum e = m_gl.glGetError ? m_gl.glGetError() : GL_NO_ERROR;
        EndTextureWork();
        if (e == GL_NO_ERROR) {
            // With 512 x 512 textures a round adds 786432 bytes, so a limit of 4000000 ends after
            // the sixth at 4718592. The result can thus pass the limit by up to one texture.
            total += 3LL * s * s;
            if (total > limit)
                break;
        } else if (e == GL_OUT_OF_MEMORY && s > 1) {
            // When memory runs out, halving the edge fills the remaining space with smaller
            // textures, until even 1 x 1 fails. Any other error ends the probe with the total so
            // far.
            s /= 2;
        } else {
            break;
        }
    }
    // Textures whose upload failed are in the list too, so their table entries are also given
    // back.
    DeleteTextures(made.data(), static_cast<int>(made.size()));
    return static_cast<int>(std::min<long long>(total, 0x7FFFFFFF));
}
