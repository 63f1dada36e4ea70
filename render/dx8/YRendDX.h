#pragma once
// YRendDX: the Direct3D 8 back end of the renderer, on the device layer of
// render/dx8/d3d8 (our own Direct3D 8 over OpenGL).
//
// The application holds one beside the OpenGL renderer for the whole run;
// the display start makes it current when the configuration asks for
// Direct3D, and the renderer start (YRend::Start) drives its adapter, mode
// and device operations: Init once (the layer is found in process; an
// adapter exists when the window system is up and GL is present), then per
// display start ReadSettings(0) and, per adapter tried, StopDevice,
// SelectAdapter, EnumModes and StartDevice; per frame BeginFrame ..
// EndFrame; StopDevice when the display stops.
//
// What the device gets is filtered by two caches of its own (16 render
// states, 8 stages x 13 stage states), which hold the marker 0xFDFDFDFD after
// a device start or reset so that every first set reaches the device; a
// marker is never sent. Immediate-mode vertices go through one dynamic
// vertex buffer (40,000 vertices) and one dynamic index buffer (60,000
// indices); a batch that would pass either is drawn and the buffer
// restarted with a discarding lock.
//
// Sources by topic: YRendDX.cpp (object, loading, adapters, modes, device
// start and stop, frame, settings), YRendDX_state.cpp (state caches and
// render states), YRendDX_buffers.cpp (dynamic buffers, vertex declarations,
// immediate mode), YRendDX_arrays.cpp (the meshes' vertex arrays and their
// batches), YRendDX_passes.cpp (material passes and queue walks),
// YRendDX_textures.cpp, YRendDX_views.cpp (views, projections, clears,
// gamma) and YRendDX_report.cpp (capability report and error trace).
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "render/YRend.h"
#include "render/dx8/d3d8/D3D8.h"

/// An adapter of this back end: the layer's identifier and ordinal.
class YRendDXAdapter : public YRendAdapter {
public:
    using YRendAdapter::YRendAdapter;
    d3d8::D3DADAPTER_IDENTIFIER8 identifier;
    uint32_t ordinal = 0;
};

/// A display mode with the layer's description of it.
class YRendDXMode : public YDisplayMode {
public:
    using YDisplayMode::YDisplayMode;
    d3d8::D3DDISPLAYMODE display;
    int32_t usable = 0;
};

/// The capability report's rows and the error trace's known codes.
/// ReportDeviceCaps answers the lines it made; TraceDxError the text (empty
/// for a known code).
std::vector<std::string> ReportDeviceCaps(const d3d8::D3DCAPS8& caps);
std::string TraceDxError(d3d8::HRESULT code);
/// True for the 585 codes the trace knows.
bool IsKnownDxError(d3d8::HRESULT code);
/// Rows of the report (151).
int DeviceCapsRowCount();

class YRendDX : public YRend {
public:
    static constexpr uint32_t kMarker = 0xFDFDFDFDu;
    static constexpr int kDynamicVertices = 40000;
    static constexpr int kDynamicIndices = 60000;
    static constexpr int kFormatCount = 29;
    static constexpr int kDeclarationCount = 12;

    /// Texture entry flags.
    static constexpr uint32_t kTexSingleLevel = 0x1;
    static constexpr uint32_t kTexNoLodBias = 0x2;
    static constexpr uint32_t kTexClampU = 0x4;
    static constexpr uint32_t kTexClampV = 0x8;
    static constexpr uint32_t kTexNoAniso = 0x1000;
    static constexpr uint32_t kTexPointMin = 0x4000;
    static constexpr uint32_t kTexPointMag = 0x8000;
    static constexpr uint32_t kTexInUse = 0x10000;
    static constexpr uint32_t kTexCreated = 0x20000;
    static constexpr uint32_t kTexCompressed = 0x100000;
    static constexpr uint32_t kTexSingleChannel = 0x200000;
    static constexpr uint32_t kTexNoDither = 0x400000;

    explicit YRendDX(YRendHost* host);
    ~YRendDX() override;

    // ---- Object and device (YRendDX.cpp) ----
    void Init() override;
    int StartDevice(plat::WindowHandle parent) override;
    void StopDevice() override;
    int EnumAdapters() override;
    int EnumModes(int testDepths, int unused) override;
    int SelectAdapter(int index) override;
    int ProbeTextureMemory(int) override { return 16777216; }
    int BeginFrame() override;
    void EndFrame() override;
    void Finish(int present) override;
    void ReadSettings(int refreshOnly) override;
    int IsDxOptionOff() override { return 0; }
    void ReadFrame(uint8_t* dest) override;

    // ---- States (YRendDX_state.cpp) ----
    void SetRenderState(int id, int value) override;
    void SetBlend(int mode) override;
    void SetAlphaTest(float ref) override;
    void SetTextureStage(int count) override;
    void SetDepthFunc(int func) override;
    void SetDefaultStates() override;
    void SetTexEnv(int env) override { YRend::SetTexEnv(env); }
    void SetTexEnvFloat() override {}
    void DrawFade(const float*, float) override {}
    void ReapplyScissor() override {}
    /// Slot 91: unbinds every texture unit, the indices and the streams.
    void UnbindAll();
    void SetTextureStageStateCached(int stage, int index, uint32_t value);
    void SetDeviceRenderStateCached(int index, uint32_t value);
    void BindStreamSource(int stream, d3d8::IDirect3DVertexBuffer8* buffer, uint32_t stride);
    void BindIndices(d3d8::IDirect3DIndexBuffer8* buffer, uint32_t baseVertex);
    void BindVertexShader(uint32_t handle);
    void PolygonOffsetOn() override;
    void PolygonOffsetOff() override;
    void LoadMatrix(const float* m16) override;

    // ---- Immediate mode (YRendDX_buffers.cpp) ----
    void BeginPrimitive(int type, int count) override;
    void EndPrimitive() override;
    /// Slot 92: draws the open batch.
    void DrawIndexed();

    // ---- Material passes and queues (YRendDX_passes.cpp) ----
    void RenderPassSetup(const YRendView* view, int overlay, int list) override;
    void RenderSortedBatches(const YRendView* view, int overlay, int pass) override;
    void DrawArrayA(int overlay) override;
    void DrawArrayB(int overlay) override;
    /// Slot 82: stamps a mesh's and an instance's arrays as used now.
    void RenderPassSetupB(int instance, int shared) override;
    /// What a material pass reads of the geometry it draws: the item's
    /// flags and its coordinate sets (0 first, 1 second, 2 environment),
    /// with each set's texture-coordinate index on the device.
    struct PassGeometry {
        uint32_t flags = 0;
        bool hasSet[3] = {};
        int coordIndex[3] = {};
    };
    /// The geometry of a queued item drawn through the immediate mode (one
    /// coordinate set a vertex: every index 0).
    static PassGeometry ItemGeometry(const YDrawItem& item);
    /// An item's client coordinates of set 0, 1 or 2 (null for -1).
    static const float* ItemCoords(const YDrawItem& item, int set);
    /// The geometry of a mesh batch from its instance's declaration; false
    /// when its arrays are gone.
    bool BatchGeometry(const YMeshBatch& batch, PassGeometry* out) const;
    /// The states of one pass of a material: 0 draw, 1 skip the item, 2 no
    /// such pass. *set gets the coordinate set the pass draws with (-1
    /// none); *tfactorAlpha the texture factor's alpha of a cross-fade
    /// (0xFFFFFFFF otherwise).
    int SetupMaterialPass(const YRendMaterial& material, const PassGeometry& geometry, int pass, int overlay, int fog,
                          float opacity, int second, int* set, uint32_t* tfactorAlpha);
    /// Binds a batch's streams, indices and declaration, each only when it
    /// changed; false when its arrays are gone.
    bool BindMeshBuffers(const YMeshBatch& batch);
    /// Draws a batch's primitive groups from the bound arrays, consecutive
    /// triangle lists in one call; false when the device refuses a draw.
    bool DrawBatchRanges(const YMeshBatch& batch);

    // ---- Vertex arrays (YRendDX_arrays.cpp) ----
    int CreateVertexArray(int unused0, int indexCount, int vertexCount, const void* unused1, const uint16_t* indices,
                          const float* positions, const float* normals, const float* uv0, const float* uv1,
                          int singleStream, int32_t* descriptor, int32_t* handle) override;
    /// Slot 93: the shared and instance records of a mesh; descriptor[0]
    /// bit 0 asks for the extra coordinates, descriptor[1] gets the
    /// instance handle; *sharedHandle -1 makes new geometry.
    int BuildBufferPools(int indexCount, int vertexCount, const uint16_t* indices, const float* positions,
                         const float* normals, const float* uv0, const float* uv1, int singleStream,
                         int32_t* descriptor, int32_t* sharedHandle);
    /// count: vertices to lock (0 the whole buffer), turned into bytes by
    /// the component's stride.
    int LockVertexArray(int shared, int instance, int component, int flags, int count, void** outData,
                        int* outStride) override;
    int UnlockVertexArray(int shared, int instance, int component, void** data) override;
    void FreeVertexArray(int32_t* handle) override;
    void FreeIndexArray(int32_t* handle) override;
    int IsArrayValid(const int32_t* handle, const int32_t* handle2) override;
    /// The declaration of an instance record (-1 none), for tests.
    int ArrayDeclaration(int instance) const;

    // ---- Textures (YRendDX_textures.cpp) ----
    int CreateTexture(int handle, void* record, const void* desc, const void* pixels) override;
    int CreateTextureFormat(const uint8_t* pixels, int width, int height, int mipmaps, int kind) override;
    int AllocTexture(int* handles, int unused, int count) override;
    int UploadTexture(int handle, int unused, int flags, int kind, const YRendRect* rect, int pitch,
                      const uint8_t* pixels) override;
    void FreeTexture(int handle) override;
    void DeleteTextures(const int* handles, int count) override;
    void BindTexture(int handle) override;
    void ClampTextureSize(int* width, int* height) override;
    /// Bits per pixel of a display format.
    static int FormatBits(d3d8::D3DFORMAT format);
    /// The texture-format list, index 0..28.
    static d3d8::D3DFORMAT ListFormat(int index);
    /// Binds a texture on a stage with its filters and the environment mode
    /// (0 modulate, -1 leave the operations, other: texture only).
    void SetupTextureStage(int stage, int coordIndex, int envMode, int handle);

    // ---- Views (YRendDX_views.cpp) ----
    void SetView3D(const YRendRect* rect, float fovDegrees, float nearDist, const YMatrix34* camera) override;
    void Clear(int color, int depth) override;
    void DrawOverlay2D(const YRendRect* rect, int color, int depth, int textureRequest) override;
    void DrawScreenQuad(const YRendRect* rect, int textureRequest) override;
    void Begin2D(int clear) override;
    void SetGammaRamp() override;
    /// The right-handed projections of the extension library.
    static d3d8::D3DMATRIX PerspectiveFovRH(float fovy, float aspect, float zn, float zf);
    static d3d8::D3DMATRIX OrthoOffCenterRH(float l, float r, float b, float t, float zn, float zf);
    /// The 256 entries of the ramp from the gamma, brightness and contrast settings.
    static void GammaTable(int gamma, int brightness, int contrast, uint16_t out[256]);

    // ---- For tests ----
    d3d8::IDirect3DDevice8* Device() const { return m_device; }
    const d3d8::D3DPRESENT_PARAMETERS& PresentParameters() const { return m_present; }
    const d3d8::D3DCAPS8& Caps() const { return m_caps; }
    uint32_t DeviceStateCache(int index) const { return m_rsCache[index]; }
    uint32_t StageStateCache(int stage, int index) const { return m_tssCache[stage][index]; }
    bool FormatSupported(int index) const { return m_formatSupport[index] != 0; }
    uint32_t TextureFlags(int handle) const;
    d3d8::IDirect3DTexture8* TextureOf(int handle) const
    {
        return handle >= 0 && handle < static_cast<int>(m_textures.size())
                   ? m_textures[static_cast<size_t>(handle)].texture
                   : nullptr;
    }
    int TextureCount() const { return static_cast<int>(m_textures.size()); }
    int AntialiasLevel() const { return m_settings.antialias; }
    uint32_t VertexShaderHandle(int declaration) const { return m_shaders[declaration]; }
    d3d8::D3DFORMAT DepthFormat() const { return m_depthFormat; }
    int FogAllowed() const { return m_fogAllowed; }
    /// The traces the back end wrote ("YRendDX::Start" and the like).
    const std::vector<std::string>& Traces() const { return m_traces; }

protected:
    plat::WindowHandle MakeRenderWindow(uint32_t exStyle, uint32_t style, int x, int y, int width, int height) override;

private:
    struct SharedArray {
        d3d8::IDirect3DVertexBuffer8* vb = nullptr;
        d3d8::IDirect3DIndexBuffer8* ib = nullptr;
        uint8_t code = 0;
        uint8_t stride = 0;
        float clock = 0.0f;
        int32_t nextFree = -1;
        bool used = false;
        bool lost = false;  ///< released by a device reset, still held
    };
    struct InstanceArray {
        d3d8::IDirect3DVertexBuffer8* vb = nullptr;
        float clock = 0.0f;
        uint8_t code = 0;
        uint8_t stride = 0;
        uint8_t lockCount = 0;
        uint8_t decl = 0;
        uint8_t* data = nullptr;
        int32_t nextFree = -1;
        bool used = false;
        bool lost = false;  ///< released by a device reset, still held
    };
    int TakeShared();
    int TakeInstance();
    /// Releases every array's buffers. keepRecords (a device reset): the
    /// records stay, lost, so that the handles still held answer invalid
    /// and are never handed to another mesh; each joins its free list when
    /// its holder frees it. Otherwise the tables are emptied.
    void FreeAllArrays(bool keepRecords);
    std::vector<SharedArray> m_shared;
    std::vector<InstanceArray> m_instances;
    int32_t m_freeShared = -1;
    int32_t m_freeInstance = -1;
    int32_t m_freeSharedCount = 0;
    int32_t m_freeInstanceCount = 0;
    int32_t m_lastInstance = -1;

    struct TextureEntry {
        uint32_t flags = 0;
        d3d8::IDirect3DTexture8* texture = nullptr;
        int32_t nextFree = -1;
    };

    int LoadD3D8();
    int ChooseDepthFormat(d3d8::D3DFORMAT display, d3d8::D3DFORMAT* depth);
    void ProbeTextureFormats(d3d8::D3DFORMAT display);
    int CreateDynamicBuffers();
    void CreateVertexShaders();
    int ReleaseDeviceResources(int force);
    void ReleaseTextures();
    int CreateD3DTexture(int width, int height, int kind, TextureEntry& entry);
    int TakeTextureEntry();
    void Trace(const std::string& text);
    void ApplyStartStates();
    void PixelProjection(float zn, float zf);
    void DrawItemImmediate(const YDrawItem& item, const float* uv, uint32_t tfactorAlpha, bool keepAlpha);
    void DrawSortedSprite(int index, int fog);
    /// The passes of a depth-sorted mesh batch; false when a draw failed.
    bool DrawSortedBatch(int index, int overlay, int fog);

    uint32_t m_streamBuffer[8] = {};  ///< ids of the streams' buffers
    d3d8::IDirect3DVertexBuffer8* m_streams[8] = {};
    uint32_t m_streamStride[8] = {};
    d3d8::IDirect3DIndexBuffer8* m_indexBuffer = nullptr;
    uint32_t m_baseVertex = 0;
    uint32_t m_vertexShader = 0xFFFFFFFFu;
    int32_t m_forceVCTT = 0;
    int32_t m_singleStream = 1;
    int32_t m_multitexture1 = 1;
    int32_t m_presentationIntervalOne = 0;
    int32_t m_swapEffectFlip = 0;
    int32_t m_raportCaps = 0;
    d3d8::IDirect3D8* m_d3d = nullptr;
    d3d8::D3DCAPS8 m_caps;
    d3d8::D3DPRESENT_PARAMETERS m_present;
    d3d8::IDirect3DDevice8* m_device = nullptr;
    uint32_t m_shaders[kDeclarationCount] = {};
    d3d8::IDirect3DVertexBuffer8* m_dynamicVertices = nullptr;
    d3d8::IDirect3DIndexBuffer8* m_dynamicIndices = nullptr;
    int32_t m_vertexWrite = 0;  ///< vertices
    int32_t m_indexWrite = 0;   ///< indices
    int32_t m_lineLoopStart = 0;
    int32_t m_firstPrimitive = 0;
    int32_t m_openVertices = 0;  ///< vertices of the open batch before the current primitive
    int32_t m_openIndices = 0;
    bool m_indexedBatch = false;
    uint32_t m_tssCache[8][13];
    uint32_t m_rsCache[16];
    std::vector<TextureEntry> m_textures;
    int32_t m_freeTexture = -1;
    int32_t m_freeTextureCount = 0;
    uint8_t m_formatSupport[kFormatCount] = {};
    int32_t m_loaded = 0;
    int32_t m_fogAllowed = 1;
    d3d8::D3DFORMAT m_depthFormat = d3d8::D3DFMT_UNKNOWN;
    std::vector<std::string> m_traces;
};
