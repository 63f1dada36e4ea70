#pragma once
// The Direct3D 8 device layer: the object, the device and its resources, with
// the calls the Direct3D renderer makes, declared by us from the documented
// API and implemented over OpenGL 3.3 (compatibility context) through the
// platform's GL tables.
//
// What follows the documented behaviour: results and codes, render and
// texture-stage states with their defaults, row-vector matrices, clip depth
// 0..1, pixel centres on integer coordinates (a half-pixel offset in the
// vertex shader), clears clipped to the viewport, D3DCULL_CW culling
// clockwise triangles as the screen shows them, lock semantics of vertex and
// index buffers (a CPU shadow per buffer; DISCARD and NOOVERWRITE; a lock of
// 0 bytes locks the whole buffer; locks of a dynamic buffer nest and the one
// unlock after them ends them all), textures in every format of the layer's
// support set converted to what GL holds, a palette for P8 and A8P8.
//
// The stage cascade (texture stages, texture factor, alpha test, fog) is a
// GLSL program generated for the states in use and kept by its key; the
// fixed-function vertex shaders are the declarations' attribute layouts.
// The back buffer, depth buffer and samples chosen at CreateDevice and Reset
// are framebuffer objects of the device's own, shown on the window at
// Present; the last presented image can be read back (ReadFrame), without
// the gamma ramp, which only a full-screen device applies (through the
// platform's display ramp).
//
// Reference counts as the documented API has them: Release answers the count
// left and frees at 0; a texture's surface holds its texture. Resources
// outlive neither their device's GL context nor the device: releasing the
// device frees the GL objects of any resource still alive, which then only
// answers D3DERR_INVALIDCALL.
//
// Main thread only; the device's GL context is current while its calls run
// (the layer makes it current at CreateDevice and keeps it).

#include <cstdint>
#include <memory>
#include <vector>

#include "render/dx8/d3d8/D3D8Types.h"

namespace d3d8 {

class IDirect3DDevice8;
struct DeviceGL;

/// A resource of a device: reference count, pool, and an object number for
/// the recorder.
class D3DResource {
public:
    D3DResource(const D3DResource&) = delete;
    D3DResource& operator=(const D3DResource&) = delete;

    UINT AddRef() { return ++m_refs; }
    UINT Release();
    D3DPOOL Pool() const { return m_pool; }
    uint32_t Id() const { return m_id; }
    IDirect3DDevice8* Device() const { return m_device; }

protected:
    D3DResource(IDirect3DDevice8* device, D3DPOOL pool);
    virtual ~D3DResource();
    /// Frees the GL objects (the device goes away, or the resource does).
    virtual void DropGL() {}
    /// True for a static buffer with a lock open (warned about at Present).
    virtual bool LockedStatic() const { return false; }

private:
    friend class IDirect3DDevice8;
    IDirect3DDevice8* m_device;
    D3DPOOL m_pool;
    UINT m_refs = 1;
    uint32_t m_id;
};

/// What vertex and index buffers share: the CPU shadow, the GL buffer and
/// the lock bookkeeping.
class D3DBuffer : public D3DResource {
public:
    /// Locks size bytes at offset (size 0: from offset to the end). Dynamic
    /// buffers: DISCARD gives a fresh buffer, NOOVERWRITE promises not to
    /// touch what draws use; locks nest, and one Unlock ends them all.
    /// Others: locks nest and each Unlock ends one.
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags);
    HRESULT Unlock();

    UINT Size() const { return static_cast<UINT>(m_shadow.size()); }
    DWORD Usage() const { return m_usage; }
    int LockCount() const { return m_lockCount; }
    const uint8_t* Shadow() const { return m_shadow.data(); }
    /// The GL buffer, its changed bytes uploaded (0 without GL).
    uint32_t GLBuffer(DeviceGL* gl, uint32_t target);

protected:
    D3DBuffer(IDirect3DDevice8* device, UINT length, DWORD usage, D3DPOOL pool, bool index);
    void DropGL() override;
    bool LockedStatic() const override { return !(m_usage & D3DUSAGE_DYNAMIC) && m_lockCount > 0; }
    /// A dynamic buffer's changes: new storage after a discard, then the
    /// written range without a wait for the draws that read the rest.
    void UploadDynamic(DeviceGL* gl, uint32_t target);

private:
    std::vector<uint8_t> m_shadow;
    DWORD m_usage;
    bool m_index;
    int m_lockCount = 0;
    bool m_readOnlyLock = false;
    UINT m_dirtyLo = 0;  ///< changed bytes not yet in the GL buffer: [lo, hi)
    UINT m_dirtyHi = 0;
    bool m_discarded = false;  ///< a DISCARD lock since the last upload
    uint32_t m_glBuffer = 0;
};

class IDirect3DVertexBuffer8 : public D3DBuffer {
public:
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc);

private:
    friend class IDirect3DDevice8;
    IDirect3DVertexBuffer8(IDirect3DDevice8* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    DWORD m_fvf;
};

class IDirect3DIndexBuffer8 : public D3DBuffer {
public:
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc);
    D3DFORMAT Format() const { return m_format; }

private:
    friend class IDirect3DDevice8;
    IDirect3DIndexBuffer8(IDirect3DDevice8* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    D3DFORMAT m_format;
};

class IDirect3DSurface8;

class IDirect3DBaseTexture8 : public D3DResource {
public:
    virtual D3DRESOURCETYPE GetType() const = 0;
    virtual DWORD GetLevelCount() const = 0;

protected:
    using D3DResource::D3DResource;
};

/// A 2D texture with its mip chain. Each level keeps its pixels in the
/// texture's own format (the CPU shadow a lock hands out); an unlock
/// converts the level into the GL texture.
class IDirect3DTexture8 : public IDirect3DBaseTexture8 {
public:
    D3DRESOURCETYPE GetType() const override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() const override { return static_cast<DWORD>(m_levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc);
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface);
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(UINT level);

    D3DFORMAT Format() const { return m_format; }
    /// The GL texture with every changed level converted (0 without GL).
    uint32_t GLTexture(DeviceGL* gl);
    bool Locked(UINT level) const { return level < m_levels.size() && m_levels[level].locked; }

private:
    friend class IDirect3DDevice8;
    struct Level {
        UINT width = 0;
        UINT height = 0;
        int pitch = 0;
        std::vector<uint8_t> bits;
        bool locked = false;
        bool dirty = true;
    };
    IDirect3DTexture8(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                      D3DPOOL pool);
    void DropGL() override;

    D3DFORMAT m_format;
    DWORD m_usage;
    std::vector<Level> m_levels;
    uint32_t m_glTexture = 0;
    bool m_anyDirty = true;
};

/// One level of a texture; holds a reference on the texture.
class IDirect3DSurface8 : public D3DResource {
public:
    HRESULT GetDesc(D3DSURFACE_DESC* desc);
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect();

protected:
    ~IDirect3DSurface8() override;

private:
    friend class IDirect3DTexture8;
    IDirect3DSurface8(IDirect3DTexture8* texture, UINT level);
    IDirect3DTexture8* m_texture;
    UINT m_level;
};

class IDirect3D8;

/// The device: frame, states, transforms, resources, draws.
class IDirect3DDevice8 {
public:
    IDirect3DDevice8(const IDirect3DDevice8&) = delete;
    IDirect3DDevice8& operator=(const IDirect3DDevice8&) = delete;

    UINT AddRef() { return ++m_refs; }
    UINT Release();

    // Frame and device.
    HRESULT TestCooperativeLevel();
    UINT GetAvailableTextureMem();
    HRESULT ResourceManagerDiscardBytes(DWORD bytes);
    HRESULT GetDeviceCaps(D3DCAPS8* caps);
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode);
    HRESULT Reset(D3DPRESENT_PARAMETERS* params);
    HRESULT Present(const RECT* source, const RECT* dest, HWND destWindowOverride, const void* dirtyRegion);
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp);
    void GetGammaRamp(D3DGAMMARAMP* ramp);

    // Resources.
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture);
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer8** buffer);
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer8** buffer);

    // States.
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix);
    HRESULT SetViewport(const D3DVIEWPORT8* viewport);
    HRESULT GetViewport(D3DVIEWPORT8* viewport);
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value);
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture);
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture);
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value);
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value);
    HRESULT SetPaletteEntries(UINT palette, const PALETTEENTRY* entries);
    HRESULT SetCurrentTexturePalette(UINT palette);

    // Geometry.
    HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage);
    HRESULT SetVertexShader(DWORD handle);
    HRESULT GetVertexShader(DWORD* handle);
    HRESULT DeleteVertexShader(DWORD handle);
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride);
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex);
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                                 UINT primitiveCount);

    // The layer's own.
    /// The last presented image, top row first, 4 bytes per pixel (R, G, B, A).
    bool ReadFrame(int* width, int* height, std::vector<uint8_t>* rgba);
    /// The back buffer's size and sample count as created.
    UINT BackBufferWidth() const { return m_bbWidth; }
    UINT BackBufferHeight() const { return m_bbHeight; }
    UINT Samples() const { return m_samples; }
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return m_params; }
    /// Live default-pool resources (a Reset is refused while any is alive).
    int DefaultPoolResources() const;

private:
    friend class IDirect3D8;
    friend class D3DResource;
    friend class D3DBuffer;
    friend class IDirect3DTexture8;

    IDirect3DDevice8(IDirect3D8* d3d, UINT adapter, HWND window, DWORD flags);
    ~IDirect3DDevice8();

    HRESULT Start(const D3DPRESENT_PARAMETERS& params);
    HRESULT MakeBackBuffer();
    void SetDefaultStates();
    void ApplyDrawStates();
    bool PrepareDraw(bool indexed, UINT baseVertex);
    const PALETTEENTRY* Palette() const { return m_palettes.empty() ? nullptr : m_palettes[m_currentPalette].data(); }

    struct Declaration {
        struct Element {
            UINT stream;
            DWORD reg;
            DWORD type;
            UINT offset;
        };
        std::vector<Element> elements;
        bool live = false;
    };
    const Declaration* CurrentDeclaration(Declaration* fvfScratch) const;

    IDirect3D8* m_d3d;
    UINT m_adapter;
    HWND m_window;
    DWORD m_flags;
    UINT m_refs = 1;
    D3DPRESENT_PARAMETERS m_params;
    UINT m_bbWidth = 0;
    UINT m_bbHeight = 0;
    UINT m_samples = 0;
    bool m_inScene = false;
    bool m_fullScreen = false;
    int m_presents = 0;
    int m_lostLeft = 0;  ///< TestCooperativeLevel answers left as DEVICELOST
    bool m_lost = false;
    bool m_notReset = false;

    std::vector<D3DResource*> m_resources;
    DWORD m_renderStates[kRenderStateCount] = {};
    DWORD m_stageStates[kMaxStages][kStageStateCount] = {};
    IDirect3DBaseTexture8* m_textures[kMaxStages] = {};
    D3DMATRIX m_world, m_view, m_projection;
    D3DVIEWPORT8 m_viewport;
    DWORD m_vertexShader = 0;
    std::vector<Declaration> m_declarations;  ///< handle = index * 2 + 1
    struct Stream {
        IDirect3DVertexBuffer8* buffer = nullptr;
        UINT stride = 0;
    } m_streams[16];
    IDirect3DIndexBuffer8* m_indices = nullptr;
    UINT m_baseVertex = 0;
    std::vector<std::vector<PALETTEENTRY>> m_palettes;
    UINT m_currentPalette = 0;
    D3DGAMMARAMP m_gamma;

    std::unique_ptr<DeviceGL> m_gl;
};

/// The object: adapters, modes, support checks, capabilities, devices.
class IDirect3D8 {
public:
    IDirect3D8(const IDirect3D8&) = delete;
    IDirect3D8& operator=(const IDirect3D8&) = delete;

    UINT AddRef() { return ++m_refs; }
    UINT Release();

    UINT GetAdapterCount();
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier);
    UINT GetAdapterModeCount(UINT adapter);
    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out);
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out);
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed);
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat);
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE samples);
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
                                   D3DFORMAT depthStencilFormat);
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps);
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device);

private:
    friend IDirect3D8* Direct3DCreate8(UINT sdkVersion);
    friend class IDirect3DDevice8;
    IDirect3D8();
    ~IDirect3D8() = default;
    bool ValidAdapter(UINT adapter, D3DDEVTYPE type);

    UINT m_refs = 1;
};

/// Creates the object; null for another version number than 220.
IDirect3D8* Direct3DCreate8(UINT sdkVersion);

// ---- Formats (D3D8Formats.cpp) ----

/// Bytes per pixel of an uncompressed format (0 for DXT and unknown ones).
UINT FormatBytes(D3DFORMAT format);
/// True for DXT1..DXT5; the block size in bytes (8 or 16).
bool IsCompressed(D3DFORMAT format);
UINT BlockBytes(D3DFORMAT format);
/// True for the formats of the layer's texture support set.
bool LayerTextureFormat(D3DFORMAT format);
/// Converts width x height pixels of format (rows pitch bytes apart) into
/// R, G, B, A bytes, top row first; palette for P8 and A8P8 (null: grey).
bool ConvertToRGBA(D3DFORMAT format, const uint8_t* src, int pitch, UINT width, UINT height,
                   const PALETTEENTRY* palette, uint8_t* rgba);

}  // namespace d3d8
