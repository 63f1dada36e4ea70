// Resources of a device: vertex and index buffers with their lock semantics,
// textures with their levels and surfaces.

#include <algorithm>
#include <cstring>
#include <string>

#include "render/dx8/d3d8/D3D8.h"
#include "render/dx8/d3d8/D3D8DeviceGL.h"
#include "render/dx8/d3d8/D3D8Layer.h"

namespace d3d8 {

namespace {

// Keeps every buffer and texture level as a copy in memory that callers lock and write, and builds
// GL objects from those copies on demand. Lock and LockRect hand out pointers into the copy and
// note what became dirty; GLBuffer and GLTexture later create the GL object or upload what is
// pending. A resource built with a device joins that device's m_resources list and leaves it when
// destroyed. Surfaces own no pixels: they hold a reference to a texture and forward to one of its
// levels. DropGL forgets the GL name and marks everything dirty, so the next use rebuilds from
// memory.
uint32_t NextId()
{
    // Ids count up from 1 and are not given back when a resource dies, so the log can tell a new
    // object from a dead one at the same address.
    static uint32_t next = 0;
    return ++next;
}

}  // namespace

// ---- Resources ----

D3DResource::D3DResource(IDirect3DDevice8* device, D3DPOOL pool) : m_device(device), m_pool(pool), m_id(NextId())
{
    // Surfaces pass a null device and so stay out of the list; they reach the device through their
    // texture.
    if (m_device)
        m_device->m_resources.push_back(this);
}

D3DResource::~D3DResource()
{
    // Leaving the list here keeps dangling pointers out of it. The device is written to, so
    // m_device must be null or still alive at this point.
    if (m_device) {
        auto& list = m_device->m_resources;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

// At 0 the object deletes itself, so a caller that gets 0 back must not touch the pointer again.
UINT D3DResource::Release()
{
    const UINT left = --m_refs;
    if (left == 0) {
        // The GL object goes while the whole object still exists; by the time ~D3DResource runs,
        // the derived members that hold the GL name are already destroyed.
        DropGL();
        delete this;
    }
    // The count was copied to a local because m_refs is gone once the object has been deleted.
    return left;
}

// ---- Buffers ----

D3DBuffer::D3DBuffer(IDirect3DDevice8* device, UINT length, DWORD usage, D3DPOOL pool, bool index)
    : D3DResource(device, pool), m_shadow(length), m_usage(usage), m_index(index), m_dirtyHi(length)
{}

// The name is forgotten even when no GL is left to delete it with. The shadow still holds all
// bytes, so the next GLBuffer call can make and fill a new buffer.
void D3DBuffer::DropGL()
{
    if (m_glBuffer && Device() && Device()->m_gl) {
        Device()->m_gl->ext.glDeleteBuffers(1, &m_glBuffer);
        // Its name may come back for another buffer: the inputs are set anew.
        Device()->m_gl->inputsKnown = false;
    }
    m_glBuffer = 0;
    m_dirtyLo = 0;
    m_dirtyHi = Size();
}

// The pointer handed out leads into m_shadow, not into GL memory, so locking makes no GL call and
// never waits for a draw. The upload happens later, in GLBuffer.
HRESULT D3DBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags)
{
    D3D8Recorder& rec = LayerRecorder();
    const Call call = m_index ? Call::LockIndexBuffer : Call::LockVertexBuffer;
    // A lock of 0 bytes locks from offset to the end.
    if (size == 0 && offset <= Size())
        size = Size() - offset;
    // Comparing size with Size() - offset, once offset is known to be in range, avoids a sum that
    // could wrap. In a buffer of 100 bytes, offset 40 with size 0 has become 60 and passes, while
    // offset 40 with size 61 fails.
    if (!data || !Device() || offset > Size() || size > Size() - offset) {
        rec.Log(call, {Id(), offset, size, flags}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    // Only a dynamic buffer honours DISCARD; on other buffers the flag changes nothing.
    const bool dynamic = (m_usage & D3DUSAGE_DYNAMIC) != 0;
    if (dynamic && (flags & D3DLOCK_DISCARD)) {
        // A fresh buffer: what draws used stays theirs; the GL buffer gets
        // new storage at the next draw, and only what is written from here
        // on is uploaded.
        m_discarded = true;
        // The emptied range makes the code below start it anew from this lock.
        m_dirtyLo = m_dirtyHi = 0;
    }
    // A read-only lock leaves the range alone and so causes no upload.
    if (!(flags & D3DLOCK_READONLY)) {
        // One range covers all writes since the last upload. Locks of bytes 0 to 16 and 64 to 80
        // give 0 to 80; the bytes between are sent too, with the values the shadow already holds.
        if (m_dirtyLo >= m_dirtyHi) {
            m_dirtyLo = offset;
            m_dirtyHi = offset + size;
        } else {
            m_dirtyLo = std::min(m_dirtyLo, offset);
            m_dirtyHi = std::max(m_dirtyHi, offset + size);
        }
    }
    ++m_lockCount;
    *data = m_shadow.data() + offset;
    rec.Log(call, {Id(), offset, size, flags});
    return D3D_OK;
}

// Uploads nothing: the dirty range waits for GLBuffer. An unlock without an open lock fails and
// leaves the count at 0.
HRESULT D3DBuffer::Unlock()
{
    const Call call = m_index ? Call::UnlockIndexBuffer : Call::UnlockVertexBuffer;
    if (m_lockCount == 0) {
        LayerRecorder().Log(call, {Id()}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    // Locks of a dynamic buffer nest and one unlock ends them all.
    m_lockCount = (m_usage & D3DUSAGE_DYNAMIC) ? 0 : m_lockCount - 1;
    LayerRecorder().Log(call, {Id(), static_cast<uint32_t>(m_lockCount)});
    return D3D_OK;
}

// Returns the GL name with pending writes uploaded, or 0 without a GL device. The buffer stays
// bound to target afterwards.
uint32_t D3DBuffer::GLBuffer(DeviceGL* gl, uint32_t target)
{
    if (!gl)
        return 0;
    // On first use the whole shadow is sent as the storage is made. That covers any pending range
    // or discard, so both are cleared.
    if (!m_glBuffer) {
        gl->ext.glGenBuffers(1, &m_glBuffer);
        gl->ext.glBindBuffer(target, m_glBuffer);
        gl->ext.glBufferData(target, static_cast<plat::GLsizeiptr>(Size()), m_shadow.data(),
                             (m_usage & D3DUSAGE_DYNAMIC) ? plat::GL_STREAM_DRAW : plat::GL_STATIC_DRAW);
        m_dirtyLo = m_dirtyHi = 0;
        m_discarded = false;
        return m_glBuffer;
    }
    gl->ext.glBindBuffer(target, m_glBuffer);
    if (m_usage & D3DUSAGE_DYNAMIC) {
        UploadDynamic(gl, target);
        return m_glBuffer;
    }
    // A static buffer written in full gets its storage replaced; otherwise only the range is sent.
    // With bytes 256 to 512 dirty out of 4096, glBufferSubData gets offset 256 and length 256.
    if (m_dirtyLo < m_dirtyHi) {
        if (m_dirtyLo == 0 && m_dirtyHi == Size())
            gl->ext.glBufferData(target, static_cast<plat::GLsizeiptr>(Size()), m_shadow.data(),
                                 (m_usage & D3DUSAGE_DYNAMIC) ? plat::GL_STREAM_DRAW : plat::GL_STATIC_DRAW);
        else
            gl->ext.glBufferSubData(target, static_cast<plat::GLintptr>(m_dirtyLo),
                                    static_cast<plat::GLsizeiptr>(m_dirtyHi - m_dirtyLo), m_shadow.data() + m_dirtyLo);
        m_dirtyLo = m_dirtyHi = 0;
    }
    return m_glBuffer;
}

// Expects the buffer to be bound to target already, as GLBuffer does. The discard comes first,
// because the range must be written into the new storage and not the old.
void D3DBuffer::UploadDynamic(DeviceGL* gl, uint32_t target)
{
    const plat::GlModernEntryPoints& x = gl->ext;
    if (m_discarded) {
        // New storage: the draws already queued keep reading the old one.
        x.glBufferData(target, static_cast<plat::GLsizeiptr>(Size()), nullptr, plat::GL_STREAM_DRAW);
        m_discarded = false;
    }
    // An empty range ends here, since GL rejects a mapping of length 0.
    if (m_dirtyLo >= m_dirtyHi)
        return;
    // The range is one no queued draw reads (a discard, or NOOVERWRITE's
    // promise): written without waiting for them. A synchronised write here
    // would make the driver finish every draw queued on the buffer first.
    const auto length = static_cast<plat::GLsizeiptr>(m_dirtyHi - m_dirtyLo);
    // Invalidating the range lets the driver throw away its old bytes, so the copy has to fill all
    // of it, as the memcpy below does.
    void* p = x.glMapBufferRange(target, static_cast<plat::GLintptr>(m_dirtyLo), length,
                                 plat::GL_MAP_WRITE_BIT | plat::GL_MAP_INVALIDATE_RANGE_BIT |
                                     plat::GL_MAP_UNSYNCHRONIZED_BIT);
    if (p) {
        std::memcpy(p, m_shadow.data() + m_dirtyLo, static_cast<size_t>(length));
        x.glUnmapBuffer(target);
    } else {
        // Without a mapping the same bytes take the ordinary, synchronised way.
        x.glBufferSubData(target, static_cast<plat::GLintptr>(m_dirtyLo), length, m_shadow.data() + m_dirtyLo);
    }
    m_dirtyLo = m_dirtyHi = 0;
}

IDirect3DVertexBuffer8::IDirect3DVertexBuffer8(IDirect3DDevice8* device, UINT length, DWORD usage, DWORD fvf,
                                               D3DPOOL pool)
    : D3DBuffer(device, length, usage, pool, false), m_fvf(fvf)
{}

HRESULT IDirect3DVertexBuffer8::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, Usage(), Pool(), Size(), m_fvf};
    return D3D_OK;
}

IDirect3DIndexBuffer8::IDirect3DIndexBuffer8(IDirect3DDevice8* device, UINT length, DWORD usage, D3DFORMAT format,
                                             D3DPOOL pool)
    : D3DBuffer(device, length, usage, pool, true), m_format(format)
{}

HRESULT IDirect3DIndexBuffer8::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = D3DINDEXBUFFER_DESC{m_format, D3DRTYPE_INDEXBUFFER, Usage(), Pool(), Size()};
    return D3D_OK;
}

// No GL object is made here; the first GLBuffer call does that. A rejected call leaves *buffer as
// it was.
HRESULT IDirect3DDevice8::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer8** buffer)
{
    // Buffers are at most 64 MB here.
    if (!buffer || length == 0 || length > (64u << 20) || pool == D3DPOOL_SCRATCH) {
        LayerRecorder().Log(Call::CreateVertexBuffer, {length, usage, fvf, pool}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    *buffer = new IDirect3DVertexBuffer8(this, length, usage, fvf, pool);
    LayerRecorder().Log(Call::CreateVertexBuffer, {length, usage, fvf, pool, (*buffer)->Id()});
    return D3D_OK;
}

// Follows the vertex buffer's limits, where a length of exactly 64 MB still passes, and accepts
// 16-bit and 32-bit indices only.
HRESULT IDirect3DDevice8::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer8** buffer)
{
    if (!buffer || length == 0 || length > (64u << 20) || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) ||
        pool == D3DPOOL_SCRATCH) {
        LayerRecorder().Log(Call::CreateIndexBuffer, {length, usage, format, pool}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    *buffer = new IDirect3DIndexBuffer8(this, length, usage, format, pool);
    LayerRecorder().Log(Call::CreateIndexBuffer, {length, usage, format, pool, (*buffer)->Id()});
    return D3D_OK;
}

// ---- Textures ----

namespace {

/// Bytes of one row of a level (of blocks for DXT).
int RowPitch(D3DFORMAT format, UINT width)
{
    // A DXT block spans 4 x 4 texels, so the width rounds up to whole blocks: 10 texels make (10 +
    // 3) / 4 = 3 blocks, which at 8 bytes a block is a pitch of 24.
    if (IsCompressed(format))
        return static_cast<int>(std::max(1u, (width + 3) / 4) * BlockBytes(format));
    return static_cast<int>(width * FormatBytes(format));
}

// Counts rows as stored, which for DXT are rows of blocks: height 6 gives 2 and height 1 gives 1.
// Multiplied by RowPitch this is the byte size of a level.
UINT Rows(D3DFORMAT format, UINT height) { return IsCompressed(format) ? std::max(1u, (height + 3) / 4) : height; }

}  // namespace

IDirect3DTexture8::IDirect3DTexture8(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
                                     D3DFORMAT format, D3DPOOL pool)
    : IDirect3DBaseTexture8(device, pool), m_format(format), m_usage(usage)
{
    UINT full = 1;
    // Counts halvings of the longer side down to 1: 256 takes eight, so with the first level the
    // full chain has 9.
    for (UINT m = std::max(width, height); m > 1; m /= 2)
        ++full;
    // A level count of 0 asks for the full chain, and a count beyond it is cut to it.
    const UINT count = levels == 0 ? full : std::min(levels, full);
    for (UINT l = 0; l < count; ++l) {
        Level lv;
        // The shorter side reaches 1 first and must stay there: level 7 of a 256 x 64 texture is 2
        // x 1, where the plain shift would give a height of 0.
        lv.width = std::max(1u, width >> l);
        lv.height = std::max(1u, height >> l);
        lv.pitch = RowPitch(format, lv.width);
        lv.bits.assign(static_cast<size_t>(lv.pitch) * Rows(format, lv.height), 0);
        m_levels.push_back(std::move(lv));
    }
}

// Every level is marked dirty because a new GL texture starts without images.
void IDirect3DTexture8::DropGL()
{
    if (m_glTexture && Device() && Device()->m_gl)
        Device()->m_gl->gl.glDeleteTextures(1, &m_glTexture);
    m_glTexture = 0;
    m_anyDirty = true;
    for (Level& l : m_levels)
        l.dirty = true;
}

HRESULT IDirect3DTexture8::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (!desc || level >= m_levels.size())
        return D3DERR_INVALIDCALL;
    // The size reported is that of the stored bits, so for DXT it is the compressed size.
    const Level& l = m_levels[level];
    *desc = D3DSURFACE_DESC{
        m_format, D3DRTYPE_SURFACE, m_usage, Pool(), static_cast<UINT>(l.bits.size()), D3DMULTISAMPLE_NONE,
        l.width,  l.height};
    return D3D_OK;
}

// Each call makes a new surface object, so two calls for one level give different pointers that
// share the same bits and lock flag.
HRESULT IDirect3DTexture8::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface)
{
    if (!surface || level >= m_levels.size() || !Device())
        return D3DERR_INVALIDCALL;
    *surface = new IDirect3DSurface8(this, level);
    return D3D_OK;
}

// Gives direct access to the level's memory, with one lock at a time per level. A null rect means
// the whole level.
HRESULT IDirect3DTexture8::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    D3D8Recorder& rec = LayerRecorder();
    if (!locked || level >= m_levels.size() || !Device() || m_levels[level].locked) {
        rec.Log(Call::LockRect, {Id(), level, flags}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    Level& l = m_levels[level];
    UINT x = 0;
    UINT y = 0;
    if (rect) {
        // right and bottom are exclusive and may equal the level's size. An empty or inverted
        // rectangle fails just like one that reaches outside.
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<int32_t>(l.width) ||
            rect->bottom > static_cast<int32_t>(l.height) || rect->left >= rect->right || rect->top >= rect->bottom) {
            rec.Log(Call::LockRect, {Id(), level, flags}, D3DERR_INVALIDCALL);
            return D3DERR_INVALIDCALL;
        }
        x = static_cast<UINT>(rect->left);
        y = static_cast<UINT>(rect->top);
    }
    // For DXT the offset leads to the block that holds the corner. With pitch 64 and 16-byte
    // blocks, x 8 and y 4 give 1 * 64 + 2 * 16 = 96.
    size_t at = 0;
    if (IsCompressed(m_format))
        at = static_cast<size_t>(y / 4) * static_cast<size_t>(l.pitch) + (x / 4) * BlockBytes(m_format);
    else
        at = static_cast<size_t>(y) * static_cast<size_t>(l.pitch) + x * FormatBytes(m_format);
    // The pitch is that of the full level even for a partial rectangle, so callers must step from
    // row to row by it.
    locked->Pitch = l.pitch;
    locked->pBits = l.bits.data() + at;
    l.locked = true;
    // Dirt is tracked by level, not by rectangle: a write lock of any part sends the whole level
    // again.
    if (!(flags & D3DLOCK_READONLY)) {
        l.dirty = true;
        m_anyDirty = true;
    }
    rec.Log(Call::LockRect, {Id(), level, flags, x, y});
    return D3D_OK;
}

HRESULT IDirect3DTexture8::UnlockRect(UINT level)
{
    if (level >= m_levels.size() || !m_levels[level].locked) {
        LayerRecorder().Log(Call::UnlockRect, {Id(), level}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    m_levels[level].locked = false;
    LayerRecorder().Log(Call::UnlockRect, {Id(), level});
    return D3D_OK;
}

// Leaves the texture bound to GL_TEXTURE_2D on the active unit, with its unlocked dirty levels
// uploaded first.
uint32_t IDirect3DTexture8::GLTexture(DeviceGL* gl)
{
    if (!gl)
        return 0;
    using namespace plat;
    if (!m_glTexture) {
        gl->gl.glGenTextures(1, &m_glTexture);
        gl->gl.glBindTexture(GL_TEXTURE_2D, m_glTexture);
        gl->gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        // GL's default range of levels is longer than most chains, and a missing level makes a
        // mipmapped texture incomplete. Three levels set the maximum to 2.
        gl->gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(m_levels.size()) - 1);
        for (Level& l : m_levels)
            l.dirty = true;
        m_anyDirty = true;
    } else {
        gl->gl.glBindTexture(GL_TEXTURE_2D, m_glTexture);
    }
    if (m_anyDirty) {
        std::vector<uint8_t> rgba;
        // Palette colours are baked into the RGBA pixels here, so an uploaded level keeps its
        // colours until it is dirty again.
        const PALETTEENTRY* palette = Device() ? Device()->Palette() : nullptr;
        for (size_t i = 0; i < m_levels.size(); ++i) {
            Level& l = m_levels[i];
            // A locked level may be half written, so it stays dirty and waits for a call after its
            // unlock.
            if (!l.dirty || l.locked)
                continue;
            rgba.assign(static_cast<size_t>(l.width) * l.height * 4, 0);
            ConvertToRGBA(m_format, l.bits.data(), l.pitch, l.width, l.height, palette, rgba.data());
            gl->gl.glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(GL_RGBA8),
                                static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height), 0, GL_RGBA,
                                GL_UNSIGNED_BYTE, rgba.data());
            l.dirty = false;
        }
        // Recomputed rather than cleared, because a level skipped for its lock still has to be
        // uploaded.
        m_anyDirty = std::any_of(m_levels.begin(), m_levels.end(), [](const Level& l) { return l.dirty; });
    }
    return m_glTexture;
}

HRESULT IDirect3DDevice8::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DTexture8** texture)
{
    D3DCAPS8 caps;
    GetDeviceCaps(&caps);
    const bool ok = texture && width > 0 && height > 0 && width <= caps.MaxTextureWidth &&
                    height <= caps.MaxTextureHeight && !(usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL));
    if (!ok) {
        LayerRecorder().Log(Call::CreateTexture, {width, height, levels, format, pool}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    // The format has to pass two tests: CheckDeviceFormat against the back buffer's format, and
    // LayerTextureFormat. Failing either one leaves *texture as it was.
    if (Failed(m_d3d->CheckDeviceFormat(m_adapter, D3DDEVTYPE_HAL, m_params.BackBufferFormat, 0, D3DRTYPE_TEXTURE,
                                        format)) ||
        !LayerTextureFormat(format)) {
        LayerRecorder().Log(Call::CreateTexture, {width, height, levels, format, pool}, D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    *texture = new IDirect3DTexture8(this, width, height, levels, usage, format, pool);
    LayerRecorder().Log(Call::CreateTexture, {width, height, levels, format, pool, (*texture)->Id()});
    return D3D_OK;
}

// ---- Surfaces ----

IDirect3DSurface8::IDirect3DSurface8(IDirect3DTexture8* texture, UINT level)
    : D3DResource(nullptr, texture->Pool()), m_texture(texture), m_level(level)
{
    // Every method of the surface goes through m_texture, so this reference keeps the texture
    // alive until the destructor gives it back.
    m_texture->AddRef();
}

IDirect3DSurface8::~IDirect3DSurface8() { m_texture->Release(); }

HRESULT IDirect3DSurface8::GetDesc(D3DSURFACE_DESC* desc) { return m_texture->GetLevelDesc(m_level, desc); }

// The lock flag belongs to the texture's level, so a level locked through a surface cannot be
// locked through the texture as well.
HRESULT IDirect3DSurface8::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    return m_texture->LockRect(m_level, locked, rect, flags);
}

HRESULT IDirect3DSurface8::UnlockRect() { return m_texture->UnlockRect(m_level); }

}  // namespace d3d8
