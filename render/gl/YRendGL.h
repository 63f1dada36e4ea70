#pragma once
// YRendGL: the OpenGL 1.1 back end of the renderer.
//
// The application holds one beside the Direct3D renderer for the whole run;
// the display start makes it current when the configuration asks for
// OpenGL, and the renderer start (YRend::Start) drives its adapter, mode and
// device operations. It implements the slots of YRend that the file comment
// there lists as the back ends'; the others keep the base behaviour.
//
// Driver. Nothing links against a GL library: StartDevice loads the system
// driver and fills the entry-point table (plat::GlEntryPoints) through a
// lookup, and every OpenGL and WGL-role call goes through that table. A
// test can replace the lookup (SetProcLookup) or fill the table itself
// (Gl()) and run the back end without a driver.
//
// Device start, in order: the entry points and a hidden bootstrap window
// ("InitWGL") whose temporary context reads the extension strings; the
// display mode; the render window, made with the pixel format wanted (the
// platform fixes a window's format when it is made); the rendering context;
// the card quirks and default states; a black first frame. StopDevice
// deletes every texture, releases the context and the window.
//
// Extensions are used only when their name is advertised; what the driver
// lacks stays off through the fallbacks (immediate mode for vertex arrays,
// several blended passes for multitexture, GL_CLAMP for edge clamping).
// The back end addresses at most two texture units.
//
// The source is split by topic: YRendGL.cpp (object, adapters, modes, start
// and stop), YRendGL_caps.cpp (extensions and card quirks),
// YRendGL_context.cpp (settings, display mode, pixel format, context,
// frame), YRendGL_state.cpp (2D set-up, projections, clears, small state
// operations), YRendGL_textures.cpp, YRendGL_passes.cpp (texture units,
// material passes, render states) and YRendGL_batches.cpp (geometry and
// batch rendering).
//
// Main thread only: after StartDevice the context is current on the main
// thread for every further call.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/PlatDisplay.h"
#include "platform/PlatGLTable.h"
#include "render/YRend.h"

/// The extension and capability flags of the device, decided by
/// LoadGlExtensions (each 0 or 1 unless said otherwise).
struct YRendGLCaps {
    int32_t hasTextureObject = 0;
    int32_t hasBgra = 0;  ///< blue-first pixels go to the driver unchanged
    int32_t hasPackedPixels = 0;
    int32_t hasAnisotropic = 0;
    int32_t hasEdgeClamp = 0;
    int32_t hasVertexArrays = 0;      ///< client arrays usable ("useVertexArray" and the functions)
    int32_t hasCoreVertexArrays = 0;  ///< the OpenGL 1.1 array functions (else the EXT ones)
    int32_t hasDrawArrays = 0;
    int32_t hasDrawElements = 0;
    int32_t hasCompiledVertexArrays = 0;
    int32_t multitextureMode = 0;  ///< 0 none, 1 ARB, 2 SGIS with coordinate sets, 3 SGIS without
    int32_t hasTransposeMatrix = 0;
    int32_t hasClipVolumeHint = 0;
    int32_t hasTextureCompression = 0;
    int32_t hasS3tc = 0;
    int32_t hasSwapControl = 0;
    int32_t hasWglPixelFormatExt = 0;
    int32_t hasWglPixelFormatArb = 0;
    int32_t hasArbMultisample = 0;
    int32_t hasExtMultisample = 0;
    int32_t has3dfxMultisample = 0;
    int32_t hasMultisampleFilterHint = 0;
    // Recorded only.
    int32_t hasCubeMap = 0;
    int32_t hasDrawRangeElements = 0;
    int32_t hasTexgenReflection = 0;
    int32_t hasVertexWeighting = 0;
    int32_t hasVertexArrayRange = 0;
    int32_t hasRegisterCombiners = 0;
    int32_t hasFogDistance = 0;
    int32_t hasFxt1 = 0;
    int32_t hasS3S3tc = 0;
    int32_t hasWglExtensionsString = 0;
    int32_t hasWglAllocateMemory = 0;
    int32_t hasExtCompiledVertexArray = 0;
    int32_t hasIndexArrayFormats = 0;
    int32_t hasPointParameters = 0;
    int32_t hasPolygonOffset = 0;
    int32_t hasReferencePlane = 0;
    int32_t hasSprite = 0;
    int32_t hasSubtexture = 0;
    int32_t hasExtTexture = 0;
};

/// An adapter of this back end: the primary display with its desktop mode.
class YRendGLAdapter : public YRendAdapter {
public:
    using YRendAdapter::YRendAdapter;
    plat::DisplayMode desktop;  ///< the desktop's mode
    int32_t desktopKnown = 0;   ///< the desktop mode was read
    plat::DisplayMode lastSet;  ///< the full-screen mode last set
};

/// A display mode of this back end with the display's own description.
class YRendGLMode : public YDisplayMode {
public:
    using YDisplayMode::YDisplayMode;
    plat::DisplayMode display;  ///< the display mode (the desktop's for a windowed one)
};

/// One entry of the mode list EnumModes builds.
struct YGLModeEntry {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refresh = 0;
    int windowed = 0;
    plat::DisplayMode display;
};

/// The mode list of an adapter: windowed modes that fit the desktop (when
/// it is known and has 15 bits or more), every reported mode of 15 bits or
/// more, then the candidate resolutions (with each candidate depth when
/// testDepths) that test answers for (tested returns the display's mode
/// that would be set). Duplicates of reported modes stay; a tested mode is
/// added only when no entry has its width, height and bits.
std::vector<YGLModeEntry>
BuildGLModeList(const plat::DisplayMode* desktop, const std::vector<plat::DisplayMode>& reported,
                const std::function<bool(const plat::DisplayMode& want, plat::DisplayMode* tested)>& test,
                int testDepths);

/// The texture description the texture manager hands to CreateTexture.
struct YGLTextureDesc {
    int32_t width = 0;  ///< top level handed over
    int32_t height = 0;
    int32_t width2 = 0;  ///< the texture's size as the renderer keeps it
    int32_t height2 = 0;
    int32_t format = 0;      ///< bytes per pixel (1, 3, 4); 0 for one-byte alpha
    int32_t compressed = 0;  ///< 1: the pixels are the block-compressed chain
};

class YRendGL : public YRend {
public:
    // Texture record flags.
    static constexpr uint32_t kTexSingleLevel = 0x1;
    static constexpr uint32_t kTexNoLodBias = 0x2;  ///< made by CreateTextureFormat
    static constexpr uint32_t kTexClampS = 0x4;
    static constexpr uint32_t kTexClampT = 0x8;
    static constexpr uint32_t kTexNoAnisotropy = 0x1000;
    static constexpr uint32_t kTexMinNearest = 0x4000;
    static constexpr uint32_t kTexMagNearest = 0x8000;
    static constexpr uint32_t kTexCompressed = 0x100000;
    static constexpr uint32_t kTexNoDither = 0x400000;
    static constexpr uint32_t kTexUploaded = 0x1000000;
    static constexpr uint32_t kRequestFlagMask = 0xD00F;

    static constexpr int kUnits = 2;                 ///< texture units addressed
    static constexpr int kVertexBufferSize = 40000;  ///< immediate-mode vertices
    static constexpr int kIndexBufferSize = 80000;
    static constexpr int kPathSize = 260;

    /// host must outlive the renderer.
    explicit YRendGL(YRendHost* host);
    ~YRendGL() override;

    // ---- Slots ---------------------------------------------------------------

    void FreeTexture(int texture) override;               // 2
    void SetScissor(const YRendRect* rect) override;      // 13
    void LoadMatrix(const float* m16) override;           // 15
    void Init() override;                                 // 17
    void Shutdown() override;                             // 18
    int StartDevice(plat::WindowHandle window) override;  // 20
    void StopDevice() override;                           // 21
    int EnumAdapters() override;                          // 22
    int EnumModes(int testDepths, int unused) override;   // 23
    int ProbeTextureMemory(int limit) override;           // 25
    int BeginFrame() override;                            // 27
    void EndFrame() override;                             // 28
    void SetView3D(const YRendRect* rect, float fovDegrees, float nearDist, const YMatrix34* camera) override;
    void Clear(int color, int depth) override;  // 30
    void DrawOverlay2D(const YRendRect* rect, int color, int depth, int textureRequest) override;
    void DrawScreenQuad(const YRendRect* rect, int textureRequest) override;
    void Begin2D(int clear) override;   // 33
    void Finish(int present) override;  // 34
    int CreateVertexArray(int unused0, int indexCount, int vertexCount, const void* unused1, const uint16_t* indices,
                          const float* positions, const float* normals, const float* uv0, const float* uv1,
                          int singleStream, int32_t* descriptor, int32_t* handle) override;  // 37
    int LockVertexArray(int handle, int handle2, int component, int flags, int bytes, void** outData,
                        int* outStride) override;                                         // 38
    int UnlockVertexArray(int handle, int handle2, int component, void** data) override;  // 39
    void FreeVertexArray(int32_t* handle) override;                                       // 40
    void FreeIndexArray(int32_t* handle) override;                                        // 41
    int IsArrayValid(const int32_t* handle, const int32_t* handle2) override;             // 42
    void DrawArrayA(int skip) override;                                                   // 43
    void DrawArrayB(int skip) override;                                                   // 44
    /// 45: record is the texture manager's request (its flags word follows
    /// its kind word), desc its texture description (six int32 in the order
    /// of YGLTextureDesc).
    int CreateTexture(int handle, void* record, const void* desc, const void* pixels) override;
    /// 46: the new handle, or kNoTexture without a context to make it in.
    int CreateTextureFormat(const uint8_t* pixels, int width, int height, int filtered, int format) override;
    int AllocTexture(int* handles, int unused, int count) override;  // 47
    int UploadTexture(int handle, int unused, int flags, int format, const YRendRect* rect, int pitch,
                      const uint8_t* pixels) override;                                      // 48
    void DeleteTextures(const int* handles, int count) override;                            // 50
    void ClampTextureSize(int* width, int* height) override;                                // 51
    void RenderPassSetup(const YRendView* view, int overlay, int list) override;            // 52
    void RenderSortedBatches(const YRendView* view, int overlay, int pass) override;        // 53
    void PolygonOffsetOn() override;                                                        // 58
    void PolygonOffsetOff() override;                                                       // 62
    void SetRenderState(int id, int value) override;                                        // 65
    void SetBlend(int mode) override;                                                       // 66
    void SetTexEnv(int env) override;                                                       // 67
    void SetAlphaTest(float ref) override;                                                  // 68
    void BindTexture(int texture) override;                                                 // 69
    void SetTextureStage(int count) override;                                               // 70
    void DrawFade(const float* rgba, float alphaScale) override;                            // 71
    void SetDepthFunc(int func) override;                                                   // 73
    void ReadSettings(int refreshOnly) override;                                            // 74
    void ReadFrame(uint8_t* dest) override;                                                 // 77
    void BindMaterialTexture(int request, int envMode, float phase, float speed) override;  // 78
    void BindMaterialPass(int request0, int mode0, int request1, int mode1, float phase, float speed) override;
    void SetupTextureUnit(int texture, int envMode) override;  // 80
    void SetTexEnvFloat() override;                            // 84
    void BeginPrimitive(int type, int count) override;         // 86
    void EndPrimitive() override;                              // 87
    void ResetStateCache() override;                           // 88
    void SetDefaultStates() override;                          // 89

    // ---- Own operations --------------------------------------------------------

    /// Texture-environment colours: 0 white, 1 black, 2 white (and 2 is the
    /// "unknown" mark of the per-unit record).
    void SetTexEnvColor(int index);
    /// Makes unit 0 or 1 current (ARB or SGIS; no call without multitexture).
    void SelectTextureUnit(int unit);
    /// Binds up to two textures with their environments; h0 -1 untextured,
    /// h1 -1 one unit.
    void BindTexturePair(int h0, int m0, int h1, int m1);
    /// The states, textures and coordinate sets of one material pass for an
    /// item: 0 draw, 1 skip the item in this pass, 2 skip the rest (of the
    /// material in RenderPassSetup, of the item in RenderSortedBatches).
    /// uv0 and uv1 are in-out (presets of the sorted pass); kind, fraction
    /// and colorHasAlpha are out.
    int SetupMaterialPass(const YRendMaterial& material, const YDrawItem& item, int pass, int sorted, int fog,
                          int noFade, const float** uv0, const float** uv1, int* kind, float* fraction,
                          int* colorHasAlpha);

    /// Fills the table from the driver; 1 on success (driver loaded, every
    /// required function found, extensions read through the bootstrap
    /// window).
    int LoadGlEntryPoints();
    /// Sets the extension flags and the capability values of the settings
    /// record on the current context; 1.
    int LoadGlExtensions();
    /// 0 for the software renderer of a system without a driver ("GDI
    /// Generic"); else the card quirks, default states and swap interval, 1.
    int ApplyGlCardQuirks();
    /// Whether the name is a word of the OpenGL extension string, else of the
    /// WGL-role one read by the bootstrap window.
    bool HasGlExtension(const char* name) const;

    /// 1 when the current mode can be shown (windowed, or a full-screen mode
    /// the display offers); records the full-screen mode on the adapter.
    int SetDisplayMode();
    /// Chooses and sets the pixel format on the device context; 1 or 0.
    int ChoosePixelFormat();
    /// Device context, pixel format, context made current; 1 or 0.
    int CreateContext();
    /// The hidden bootstrap window: reads the WGL-role extension string and
    /// the extension flags on a temporary context.
    void ReadWglExtensions();
    /// The window procedure of the bootstrap window.
    static plat::LResult BootstrapWndProc(plat::WindowHandle window, uint32_t message, plat::WParam wParam,
                                          plat::LParam lParam);
    plat::LResult BootstrapMessage(plat::WindowHandle window, uint32_t message, plat::WParam wParam,
                                   plat::LParam lParam);

    /// CreateTexture with the request flags and description as values.
    int CreateTextureFrom(int handle, uint32_t requestFlags, const YGLTextureDesc& desc, const void* pixels);
    /// The upload shared by CreateTexture, CreateTextureFormat and
    /// UploadTexture; the texture must be bound. Writes the caller's buffer
    /// when blue and red must be exchanged or 16-bit dithering applies.
    void UploadLevels(int handle, uint32_t extraFlags, int format, const YRendRect& rect, int pitch,
                      const uint8_t* pixels);

    /// Makes the client arrays match (null disables an array).
    void SetVertexArrays(const YRangeRecord* range, const float* positions, const float* uv0, const float* uv1,
                         const void* colors, const uint8_t constColor[4], int colorHasAlpha);
    void SetTexCoordArray(int unit, int count, const float* coords);

    // ---- Test seams and state ---------------------------------------------------

    /// The entry-point table: filled at StartDevice; a test may fill it.
    plat::GlEntryPoints& Gl() { return m_gl; }
    const plat::GlEntryPoints& Gl() const { return m_gl; }
    /// The lookup LoadGlEntryPoints fills the table with (default the driver's).
    void SetProcLookup(plat::GlProcLookup lookup) { m_lookup = lookup; }
    YRendGLCaps& Caps() { return m_caps; }
    const YRendGLCaps& Caps() const { return m_caps; }
    int TextureUnits() const { return m_settings.textureUnits; }
    /// A texture record's flags, width and height (0 for an unknown handle).
    uint32_t TextureFlags(int handle) const;
    uint32_t TextureName(int handle) const;
    int TextureCount() const { return static_cast<int>(m_textures.size()); }
    int FreeTextureCount() const { return static_cast<int>(m_freeTextures.size()); }
    const plat::GLPixelFormat& PixelFormat() const { return m_pixelFormat; }
    int TrueColor() const { return m_trueColor; }
    const char* WglExtensions() const { return m_hasWglExtensions ? m_wglExtensions.c_str() : nullptr; }
    const char* DriverPath() const { return m_driverPath; }
    int TexEnvColorRecord(int unit) const { return m_texEnvColor[unit & 3]; }
    int ClipHintFastest() const { return m_clipHintFastest; }
    int DrawnItems() const { return m_drawnItems; }
    bool HasContext() const { return m_rc != nullptr; }
    int VoodooSetting() const { return m_voodoo; }
    int SwapControlSetting() const { return m_swapControl; }
    int UseVertexArraySetting() const { return m_useVertexArray; }
    int DeleteContextAtStop() const { return m_deleteContextAtStop; }
    /// The anisotropy asked by the configuration ("text"/"anisotropic").
    float ConfiguredAnisotropy() const { return m_configuredAnisotropy; }

protected:
    plat::WindowHandle MakeRenderWindow(uint32_t exStyle, uint32_t style, int x, int y, int width, int height) override;

private:
    /// Unlocks the compiled arrays (when they exist), switches the vertex,
    /// colour and unit-0 coordinate arrays off and forgets them in the cache.
    void ReleaseLockedArrays();
    struct TextureRecord {
        uint32_t name = 0;
        uint32_t flags = 0;  ///< 0: free
        uint16_t width = 0;
        uint16_t height = 0;
        bool inUse = false;  ///< allocated and not freed
    };

    /// What was last given to the client arrays.
    struct ClientArrays {
        const void* vertices = nullptr;
        int vertexCount = 0;
        const void* coords[kUnits] = {};
        int coordCount[kUnits] = {};
        const void* colors = nullptr;
        int colorCount = 0;
        uint8_t constColor[4] = {0, 0, 0, 255};
        int colorHasAlpha = 1;
        /// The current OpenGL colour is constColor (other draws send colours
        /// of their own behind this cache).
        bool constKnown = false;
    };

    void ResetGlEntryPoints();
    int OpenDisplay(plat::WindowHandle window);
    bool TextureValid(int handle) const { return handle >= 0 && handle < static_cast<int>(m_textures.size()); }
    void ApplyCapability(int id, int value);
    void ApplyFog();
    void DrainErrors();
    void SetClampWrap(uint32_t glWrapS, uint32_t glWrapT);
    /// Unbinds, switches texturing off and marks the unit caches unknown.
    void EndTextureWork();
    void ResetClientArrays(const uint8_t constColor[4]);
    void DrawItemGeometry(YDrawItem& item, int sortedPass, int pass, const float* uv0, const float* uv1,
                          int colorHasAlpha, int kind, float fraction);
    /// rangeOnly: positions hold only the item's vertex range (the processor
    /// transform's copy); groups naming other vertices are not drawn.
    void DrawImmediate(const YDrawItem& item, const float* positions, const uint16_t* indices, const YPrimGroup* groups,
                       const float* uv0, const float* uv1, const uint8_t constColor[4], int colorHasAlpha,
                       bool perVertexColors, bool unit0Only, bool rangeOnly);
    void DrawWidget(const YDrawItem& item);
    void DrawSortedSprite(int sprite);
    void SendColor(const void* colors, int index, int colorHasAlpha);
    /// Shows the back buffer (EndFrame, Finish).
    void Present();
    /// The current read buffer's w x h pixels, blue first, bottom row first.
    void ReadBuffer(uint8_t* dest, int w, int h);
    int FogForCall(int overlay) const;

    plat::GlEntryPoints m_gl;
    plat::GlProcLookup m_lookup;
    YRendGLCaps m_caps;

    char m_driverPath[kPathSize] = {};
    int32_t m_driverLoaded = 0;
    int32_t m_dcFromWindow = 0;
    plat::GLDC* m_dc = nullptr;
    plat::GLRC* m_rc = nullptr;
    plat::GLPixelFormat m_pixelFormat;
    int32_t m_trueColor = 0;
    int32_t m_displayChanged = 0;
    std::string m_wglExtensions;
    bool m_hasWglExtensions = false;

    // Settings of section "rendGL".
    int32_t m_voodoo = 0;
    int32_t m_swapControl = 0;
    int32_t m_useVertexArray = 1;
    int32_t m_glType = 0;
    int32_t m_useWinForCapturing = 1;  ///< "rend"/"useWinForCapturing"
    float m_configuredAnisotropy = 1.0f;

    int32_t m_deleteContextAtStop = 1;
    int32_t m_texEnvColor[4] = {};
    int32_t m_clipHintFastest = 0;
    ClientArrays m_arrays;
    int32_t m_drawnItems = 0;
    int32_t m_callFog = 0;              ///< fog of the batch operation running
    std::vector<float> m_cpuPositions;  ///< positions transformed on the processor
    std::vector<uint8_t> m_shownFrame;  ///< the frame last shown while a screenshot waited
    bool m_shownFrameValid = false;

    std::vector<TextureRecord> m_textures;
    std::vector<int> m_freeTextures;  ///< most recently freed last
    int32_t m_vertexArrayCount = 0;
    std::vector<int> m_freeVertexArrays;
    int32_t m_indexArrayCount = 0;
    std::vector<int> m_freeIndexArrays;

    std::unique_ptr<YRendVertex[]> m_vertexBuffer;
    std::unique_ptr<uint16_t[]> m_indexBuffer;
};
