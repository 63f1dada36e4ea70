#pragma once
// YRend: the renderer interface of the engine.
//
// One base class with a table of 91 virtual operations ("slots", numbered
// below) plus the state and non-virtual helpers both back ends share. The
// OpenGL renderer YRendGL and the Direct3D 8 renderer YRendDX derive from
// it; the application holds one of each for the whole run and draws through
// the current one. Slots 0 to 16 are the 2D interface of the canvas and
// have the order, arguments and meaning of YRendNull's.
//
// Handles. Textures, vertex arrays and index arrays are int handles into
// tables of the back end that made them, -1 none; materials are indices
// into this renderer's material table, valid while it stays started.
//
// Immediate mode. All 2D drawing and the small 3D helpers produce vertices
// through one contract with the back ends: the caller sets the current
// colour (and u, v); BeginPrimitive(type, n) makes m_vertices and m_indices
// point at room for n vertices and IndexCountFor(type, n) indices (a null
// index pointer draws without indices); EmitVertex appends vertices (for
// quads also the indices 0-1-2, 0-2-3 of each quad); EndPrimitive draws
// them and resets the counts (for a line loop it first appends the index of
// the first vertex). EmitVertex refuses vertices beyond what was announced.
//
// Frame protocol:
//   1. IsStarted: when 0 nothing is drawn.
//   2. BeginFrame: when 0 the frame is skipped (EndFrame is not called).
//   3. Race frames: Clear, then per view ClearQueues, SetView3D, queueing,
//      DrawEnvironment, LightVertexColors, SortDrawLists, RenderPassSetup
//      and RenderSortedBatches for passes 0 and 1, FlushSprites, the fixed
//      passes (BeginPassA/B/C with DrawPassQuadA/B, DrawFade).
//   4. Begin2D(0), the canvas's 2D drawing through slots 0-16, Finish(0).
//   5. EndFrame presents; after a race frame a pending screenshot is saved.
//
// State caches. Every state change goes through a cached setter that calls
// the virtual setter only when the value differs; the virtual setters of
// the base record the new value in the cache, and the back ends call them
// before they apply the value to the device. ResetStateCache forgets.
//
// Main thread only; nothing here locks.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/YMatrix34.h"
#include "core/YPtrArray.h"
#include "platform/PlatWindow.h"
#include "render/YDisplayMode.h"
#include "render/YRendNull.h"
#include "render/YRendPool.h"
#include "render/YRendQueueTypes.h"
#include "render/YRendTypes.h"

class YRendHost;
struct YRendEnvironment;

/// A 4x4 matrix of the matrix pool, row-major, translation in 3, 7, 11.
struct YRendMatrix {
    float m[16];
};

/// A cloud billboard of the sky.
struct YCloud {
    int32_t mirrored = 0;  ///< 0 or 16; not 0 swaps the texture left to right
    float widthFactor = 0.0f;
    float heightFactor = 0.0f;
    float angle = 0.0f;           ///< radians about the vertical axis
    float heightFraction = 0.0f;  ///< 0..1
    float radius = 0.0f;
    float angularSpeed = 0.0f;
    float heightSpeed = 0.0f;
    float radialSpeed = 0.0f;
    int32_t kind = 0;  ///< index into the level's cloud kinds
};

class YRend : public YRendNull {
public:
    static constexpr int kStackSize = 40;  ///< transform-stack entries
    static constexpr int kStageCount = 4;  ///< texture stages of the cache
    static constexpr int kMaxClouds = 100;
    static constexpr int kShotNameSize = 512;
    static constexpr int kMaxSamples = 30;  ///< screenshot sample count limit
    /// Largest capture edge with its margin: bounds the capture buffers
    /// (a frame of 16,484 x 16,484 pixels is 1 GiB per buffer).
    static constexpr int kMaxCaptureEdge = 16384 + 100;
    static constexpr int kJpegQuality = 95;
    /// Screenshot formats.
    static constexpr int kShotBmp = 0;
    static constexpr int kShotJpeg = 2;
    /// Node flags of SetModelMatrix.
    static constexpr uint32_t kFaceViewer = 0x800000;  ///< rotation replaced: faces the viewer
    static constexpr uint32_t kKeepZAxis = 0x1000000;  ///< with kFaceViewer: turns about its own z
    /// Node flag bit of the pass: set means pass 0.
    static constexpr uint32_t kPass0Flag = 1u << 22;

    /// host must outlive the renderer and is never null.
    explicit YRend(YRendHost* host);
    /// 0: frees the queues, capture buffers and the adapter and mode records.
    ~YRend() override;

    // ---- Slots 1-16: the 2D interface (YRend_2d.cpp) ------------------------

    int CreateCanvasTexture(uint8_t* pixels, int width, int height, int mipmaps, int format) override;
    int GetMaxTextureSize() override { return m_settings.maxTextureSize; }
    int BeginQuadBatch(int count) override;
    void DrawTexturedPolygon2D(int texture, int n, const float* points, const float* uvs) override;
    void DrawQuad2D(int texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                    float v1) override;
    void FlushPrimitive() override;
    int BeginTriangleBatch(int count) override;
    int DrawLine2D(float x0, float y0, float x1, float y1, uint32_t color) override;
    int DrawPolygon2D(int n, int mode, const float* points, const uint32_t* colors) override;
    int DrawRect2D(float x0, float y0, float x1, float y1, int mode, uint32_t color) override;
    int SetColorPacked(uint32_t color) override;
    void ReapplyScissor() override;
    int GetTextureBytes() override { return m_textureBytes; }

    // ---- Slots 17-90 --------------------------------------------------------

    /// 17: once at application start; back ends load their libraries and
    /// list adapters.
    virtual void Init();
    /// 18: once at application exit.
    virtual void Shutdown();
    /// 19: starts on the configured adapter or the next that works; 1 when a
    /// device runs (YRend_start.cpp).
    virtual int Start(plat::WindowHandle parent, int width, int height, int bpp, int refresh, int windowed);
    /// 20: device or context for the selected adapter and mode.
    virtual int StartDevice(plat::WindowHandle /*parent*/) { return 1; }
    /// 21: base part: destroys the render window, frees the queues.
    virtual void StopDevice();
    /// 22: fills the adapter list.
    virtual int EnumAdapters() { return 0; }
    /// 23: fills the mode list of the selected adapter (Start passes 1, 0).
    virtual int EnumModes(int /*testDepths*/, int /*unused*/) { return 0; }
    /// 24: selects the adapter, index clamped to the list; answers 1.
    virtual int SelectAdapter(int index);
    /// 25: texture memory available up to the limit.
    virtual int ProbeTextureMemory(int limit) { return limit; }
    /// 26: the started flag.
    virtual int IsStarted() { return m_started; }
    /// 27: 0 when nothing may be drawn this frame.
    virtual int BeginFrame() { return 1; }
    /// 28: finishes and presents the frame.
    virtual void EndFrame() {}
    /// 29: viewport and projection of a 3D view; pushes the camera.
    virtual void SetView3D(const YRendRect* /*rect*/, float /*fovDegrees*/, float /*nearDist*/,
                           const YMatrix34* /*camera*/)
    {}
    /// 30: clears the colour and/or depth buffer.
    virtual void Clear(int /*color*/, int /*depth*/) {}
    /// 31: clears a screen rectangle and sets up an orthographic pass over it.
    virtual void DrawOverlay2D(const YRendRect* /*rect*/, int /*color*/, int /*depth*/, int /*textureRequest*/) {}
    /// 32: one textured screen quad.
    virtual void DrawScreenQuad(const YRendRect* /*rect*/, int /*textureRequest*/) {}
    /// 33: sets up the 2D pass.
    virtual void Begin2D(int /*clear*/) {}
    /// 34: ends the 2D pass; non-zero also ends the frame.
    virtual void Finish(int /*value*/) {}
    /// 35: the millisecond clock in seconds.
    virtual double GetTime();
    /// 36: posts the id to the application event queue; 0 is ignored.
    virtual void PostAppEvent(uint32_t id);
    /// 37: creates vertex and index arrays.
    virtual int CreateVertexArray(int /*unused0*/, int /*indexCount*/, int /*vertexCount*/, const void* /*unused1*/,
                                  const uint16_t* /*indices*/, const float* /*positions*/, const float* /*normals*/,
                                  const float* /*uv0*/, const float* /*uv1*/, int /*singleStream*/,
                                  int32_t* /*descriptor*/, int32_t* /*handle*/)
    {
        return 1;
    }
    /// 38: locks one component (0-5) of an array; the base answers 0 with
    /// both out-values 0.
    virtual int LockVertexArray(int handle, int handle2, int component, int flags, int bytes, void** outData,
                                int* outStride);
    /// 39: unlocks.
    virtual int UnlockVertexArray(int /*handle*/, int /*handle2*/, int /*component*/, void** /*data*/) { return 1; }
    /// 40, 41: release an array and set the handle to -1.
    virtual void FreeVertexArray(int32_t* /*handle*/) {}
    virtual void FreeIndexArray(int32_t* /*handle*/) {}
    /// 42: whether the arrays can be used.
    virtual int IsArrayValid(const int32_t* /*handle*/, const int32_t* /*handle2*/) { return 0; }
    /// 43: draws the array-draw pool (tyre tracks) unless skip.
    virtual void DrawArrayA(int /*skip*/) {}
    /// 44: draws the shadow triangles unless skip.
    virtual void DrawArrayB(int /*skip*/) {}
    /// 45: creates the texture of an allocated handle.
    virtual int CreateTexture(int /*handle*/, void* /*record*/, const void* /*desc*/, const void* /*pixels*/)
    {
        return 0;
    }
    /// 46: creates a texture and uploads the pixels when given; handle or
    /// kNoTexture.
    virtual int CreateTextureFormat(const uint8_t* /*pixels*/, int /*width*/, int /*height*/, int /*mipmaps*/,
                                    int /*format*/)
    {
        return kNoTexture;
    }
    /// 47: count new handles into the array.
    virtual int AllocTexture(int* /*handles*/, int /*unused*/, int /*count*/) { return 0; }
    /// 48: uploads pixels into an existing texture.
    virtual int UploadTexture(int /*handle*/, int /*unused*/, int /*flags*/, int /*pixelKind*/,
                              const YRendRect* /*rect*/, int /*pitch*/, const uint8_t* /*pixels*/)
    {
        return 0;
    }
    /// 49: answers 0 in every renderer.
    virtual int Reserved49(int /*unused*/) { return 0; }
    /// 50: releases the listed textures.
    virtual void DeleteTextures(const int* /*handles*/, int /*count*/) {}
    /// 51: clamps both to the device maximum.
    virtual void ClampTextureSize(int* /*width*/, int* /*height*/) {}
    /// 52: draws the material chains of the pass's list.
    virtual void RenderPassSetup(const YRendView* /*view*/, int /*overlay*/, int /*pass*/) {}
    /// 53: draws the array draws, the pass's buckets and the sprites.
    virtual void RenderSortedBatches(const YRendView* /*view*/, int /*overlay*/, int /*pass*/) {}
    /// 54: sky box, clouds and cloud layers around the view's camera
    /// (YRend_sky.cpp).
    virtual void DrawEnvironment(const YRendView* view, int skyDepthTest);
    /// 55-57: the fixed state sets of the level passes.
    virtual void BeginPassA();
    virtual void BeginPassB();
    virtual void BeginPassC();
    /// 58: depth bias on (and wireframe until 62).
    virtual void PolygonOffsetOn() {}
    /// 59-61: empty hooks of the world pass.
    virtual void PassHookA() {}
    virtual void PassHookB() {}
    virtual void PassHookC() {}
    /// 62: depth bias off.
    virtual void PolygonOffsetOff() {}
    /// 63: a textured square around a centre, in the current transform.
    virtual void DrawPassQuadA(const float* rgb, float alpha, const float* centre, float half);
    /// 64: a glow square pushed back along its view ray.
    virtual void DrawPassQuadB(const YGlowRecord* glow, int unused);
    /// 65: records the value in the cache (back ends then apply it).
    virtual void SetRenderState(int id, int value);
    /// 66: records the blend mode.
    virtual void SetBlend(int mode) { m_blend = mode; }
    /// 67: records the environment of the current stage.
    virtual void SetTexEnv(int env) { m_texEnv[m_stage] = env; }
    /// 68: records the alpha-test reference.
    virtual void SetAlphaTest(float ref) { m_alphaRef = ref; }
    /// 69: records the texture bound on the current stage.
    virtual void BindTexture(int texture) { m_boundTexture[m_stage] = texture; }
    /// 70: records the number of stages in use (0: untextured).
    virtual void SetTextureStage(int count) { m_stagesInUse = count; }
    /// 71: untextured quad over the viewport rectangle.
    virtual void DrawFade(const float* rgba, float alphaScale);
    /// 72: empty.
    virtual void Reserved72() {}
    /// 73: records the depth function.
    virtual void SetDepthFunc(int func) { m_depthFunc = func; }
    /// 74: renderer settings from the store (YRend_settings.cpp).
    virtual void ReadSettings(int refreshOnly);
    /// 75-77: screenshots (YRend_screenshot.cpp).
    virtual void PrepareScreenshot(int unused);
    virtual void FreeCaptureBuffers();
    /// Copies the visible frame: the viewport's pixels, bottom row first,
    /// 4 bytes each (blue, green, red, any), rows packed. The base has no
    /// window capture and delivers black.
    virtual void ReadFrame(uint8_t* dest);
    /// 78-80: texture units of the material passes.
    virtual void BindMaterialTexture(int /*request*/, int /*envMode*/, float /*phase*/, float /*speed*/) {}
    virtual void BindMaterialPass(int /*request0*/, int /*mode0*/, int /*request1*/, int /*mode1*/, float /*phase*/,
                                  float /*speed*/)
    {}
    virtual void SetupTextureUnit(int /*texture*/, int /*envMode*/) {}
    /// 81: empty.
    virtual void Reserved81(int, int, int, int) {}
    /// 82: marks two arrays as used this frame.
    virtual void RenderPassSetupB(int /*handle*/, int /*handle2*/) {}
    /// 83.
    virtual int IsDxOptionOff() { return 0; }
    /// An option switch of the Direct3D back end; the car preview clears it.
    int32_t firstOptionSwitch = 1;
    /// 84.
    virtual void SetTexEnvFloat() {}
    /// Applies the texture LOD bias ("text"/"LODBias", read while a race
    /// runs, 0 otherwise) to every texture: the OpenGL back end sends it
    /// again (slot 84), the Direct3D one sets it as it binds a texture.
    void ApplyLodBias();
    /// 85: gamma, brightness and contrast.
    virtual void SetGammaRamp() {}
    /// 86, 87: the immediate-mode primitive (see the file comment).
    virtual void BeginPrimitive(int /*type*/, int /*count*/) {}
    virtual void EndPrimitive() {}
    /// 88: forgets every cached state (nothing is sent).
    virtual void ResetStateCache();
    /// 89: base part: forgets the bound texture and environment of every stage.
    virtual void SetDefaultStates();
    /// 90: empty.
    virtual void Reserved90() {}

    // ---- Materials and render queues (YRend_queues.cpp) ---------------------

    /// The index of a material with desc's texture and kind (and second
    /// texture, for the kinds that use one), appended when there is none.
    int FindOrAddMaterial(const YMaterialDesc& desc);
    /// Queues count primitive ranges with the matrix-pool transform matrix.
    /// Material ids of the ranges index remap (of remapCount entries) when
    /// remapCount > 0.
    void QueueTriangles(int remapCount, const int32_t* remap, int count, const YRangeRecord* ranges,
                        const YPrimGroup* groups, const uint16_t* indices, const float* positions, const float* uv0,
                        const float* uv1, const YRendArrays* arrays, int matrix, uint32_t flags, float opacity);
    /// As QueueTriangles with no set-2 coordinates and colors as the item's
    /// per-vertex colours.
    void QueueTrianglesRemapped(int remapCount, const int32_t* remap, int count, const YRangeRecord* ranges,
                                const YPrimGroup* groups, const uint16_t* indices, const float* positions,
                                const float* uv0, const float* uv1, const void* colors, int matrix, uint32_t flags,
                                float opacity);
    /// Queues a mesh node's groups for drawing from client arrays
    /// (YRend_meshes.cpp): one item per run of consecutive visible groups
    /// with the same material index, the run drawn with its first group's
    /// material. materials holds handleCount renderer materials indexed by a
    /// group's material index plus its set offset (offsets: one per group,
    /// or null for 0); cull is the node's group culling or null. Blended
    /// kinds and translucent nodes go to a depth bucket, others to their
    /// material's chain (kind 31 to both).
    void QueueMeshGroups(const int32_t* materials, int handleCount, const uint16_t* offsets, int groupCount,
                         const YMeshGroup* groups, const YPrimGroup* primitives, const uint16_t* indices,
                         const float* positions, const float* uv0, const float* uv1, const YMeshNodeDraw& node,
                         const YMeshCullData* cull);
    /// The same for renderers that keep the mesh's and the instance's
    /// vertex arrays: marks both used, then queues mesh batches.
    void QueueMeshGroupsArrays(int32_t instanceHandle, int32_t meshHandle, const int32_t* materials, int handleCount,
                               const uint16_t* offsets, int groupCount, const YMeshGroup* groups,
                               const YPrimGroup* primitives, const YMeshNodeDraw& node, const YMeshCullData* cull);
    /// Slot 82 under the name the mesh code uses.
    void MarkArraysUsed(int32_t instanceHandle, int32_t meshHandle) { RenderPassSetupB(instanceHandle, meshHandle); }
    /// Queues one image item at a node's matrix into bucket 2.
    void QueueDrawItem(const float size[2], const float source[4], float factor, const void* imageObject,
                       uint32_t nodeFlags, int16_t nodeMatrix);
    /// Queues one view-space sprite; 0 when the frame's 100 sprite keys are
    /// used up and this sprite needs another.
    int QueueSprite(int material, const float color[4], int mode, float size, const float p[3], const float q[3],
                    float value0, float value1, float value2);
    /// Sprites of modes 3 and 8 to bucket 2, of modes 5 and 6 to bucket 3.
    void FlushSprites();
    /// Start of each view's 3D part: empties the queues (pages kept).
    void ClearQueues();
    /// Sorts both pass lists by texture, kind, second texture, sort key.
    void SortDrawLists();
    /// Sorts bucket second + 2 x pass into SortedEntries; answers the count.
    int SortBucket(int pass, int second);
    /// The order of two bucket entries (<0, 0, >0).
    int CompareSortEntries(const YSortEntry& a, const YSortEntry& b) const;
    /// The order of two materials in a pass list (<0, 0, >0).
    static int CompareDrawItems(const YRendMaterial& a, const YRendMaterial& b);

    /// Appends {ref, depth} to bucket index (0..3); 0 when refused.
    int AddSortEntry(int bucket, int32_t ref, float depth);
    /// Appends the material to pass's list unless it is there this frame.
    void ListMaterialForPass(int material, int pass);

    // ---- Draw queue access for the back ends and the mesh code --------------

    int MaterialCount() const { return m_materials.Count(); }
    YRendMaterial& Material(int i) { return m_materials[i]; }
    const YRendMaterial& Material(int i) const { return m_materials[i]; }
    int PassListCount(int pass) const { return m_passLists[pass].Count(); }
    YRendMaterial* PassListEntry(int pass, int i) const { return m_passLists[pass][i]; }
    YRendPool<YDrawItem, 512>& DrawItems() { return m_items; }
    YRendPool<YMeshBatch, 512>& MeshBatches() { return m_batches; }
    YRendPool<YSortEntry, 1024>& Bucket(int i) { return m_buckets[i]; }
    YRendPool<YSpriteRecord, 1024>& Sprites() { return m_sprites; }
    YRendPool<YArrayDraw, 512>& ArrayDraws() { return m_arrayDraws; }
    int SpriteKeyCount() const { return m_spriteKeyCount; }
    const YSpriteKey& SpriteKey(int i) const { return m_spriteKeys[i]; }
    /// The entries of the bucket last sorted, in order.
    const YSortEntry* SortedEntry(int i) const { return m_sortScratch[static_cast<size_t>(i)]; }
    int Kind22Queued() const { return m_kind22Queued; }
    /// Records and sprites refused this frame (full pools, sprite keys).
    int RefusedCount() const { return m_refused; }

    // ---- Geometry helpers (YRend_geometry.cpp) ------------------------------

    /// Current colour from floats 0..1 (alpha 255 for SetColor3).
    void SetColor3(float r, float g, float b);
    void SetColor4(float r, float g, float b, float a);
    void SetColor4v(const float* rgba) { SetColor4(rgba[0], rgba[1], rgba[2], rgba[3]); }
    /// Packs floats 0..1 into 0xAARRGGBB: round(v x 255), at most 255.
    static uint32_t PackColor(float r, float g, float b, float a);
    /// Current texture coordinates of the next vertices.
    void SetUV(float u, float v)
    {
        m_u = u;
        m_v = v;
    }
    /// Appends one vertex of the open primitive.
    void EmitVertex(float x, float y, float z);
    void EmitVertexV(const float* p) { EmitVertex(p[0], p[1], p[2]); }
    /// Indices BeginPrimitive reserves for count vertices of a type.
    static int IndexCountFor(int type, int count);

    /// Pushes a node transform onto the stack (flags kFaceViewer, kKeepZAxis).
    void SetModelMatrix(const YMatrix34& m, uint32_t flags);
    /// One level up the stack (the scene walk after a node's subtree).
    void PopTransform()
    {
        if (m_stackDepth > 0)
            --m_stackDepth;
    }
    int StackDepth() const { return m_stackDepth; }
    void SetStackDepth(int depth) { m_stackDepth = depth < 0 ? 0 : depth; }
    /// The current transform (entry "depth"); the identity when empty.
    const float* CurrentTransform() const;
    /// Next matrix-pool index (the entry is not filled).
    int AllocMatrixSlot();
    /// Appends the current transform to the pool; answers its index.
    int StoreCurrentMatrix();
    /// Loads pool entry i unless it is the matrix last loaded.
    void SelectMatrix(int i);
    /// Marks the matrix last loaded as none.
    void ForgetLoadedMatrix() { m_loadedMatrix = -1; }
    int MatrixCount() const { return m_matrices.Count(); }
    const float* PoolMatrix(int i) const { return m_matrices[i].m; }
    int LoadedMatrix() const { return m_loadedMatrix; }
    /// d = a x b, row-major 4x4; d must not be a or b.
    static void Multiply4x4(float* d, const float* a, const float* b);
    /// A YMatrix34 as the renderer's 4x4 (translation in 3, 7, 11).
    static void ToMatrix4(const YMatrix34& m, float* out16);

    // Cached setters: the virtual setter runs only when the value differs.
    void SetRenderStateCached(int id, int value);
    void EnableState(int id) { SetRenderStateCached(id, 1); }
    void DisableState(int id) { SetRenderStateCached(id, 0); }
    void SetBlendCached(int mode);
    void SetTexEnvCached(int env);
    void SetAlphaTestCached(float ref);
    void SetTextureStageCached(int count);
    void BindTextureCached(int texture);

    /// The corner light of lit sprites for this view.
    void LightVertexColors(const YRendView* view);
    const float* CornerLight() const { return m_cornerLight; }
    /// One sorted sprite's quad through the immediate mode: corners (x, y)
    /// at depth z with texture coordinates (0,0), (1,0), (1,1), (0,1); lit:
    /// the sprite's colour times each corner's light (alpha unscaled),
    /// else white with the sprite's alpha.
    void EmitSpriteQuad(const YSpriteRecord& sprite, const float corners[4][2], float z, bool lit);
    /// A sorted entry's sprite with its key and material; null when the
    /// index, the key or the material is out of range.
    YSpriteRecord* SortedSprite(int index, const YSpriteKey** key, const YRendMaterial** material);
    /// The kind a material of a damage layer draws as without its damage
    /// (damage off or a translucent item): 27-29 the environment-mapped
    /// 0-2, 30 kind 21, 32 kind 3; other kinds as they are.
    static int KindWithoutDamage(int kind);

    /// Error-diffusion reduction of each byte channel of 8-bit pixels to the
    /// given bit counts (pixels step bytes apart, row after row). Any thread:
    /// the error rows are the call's own.
    static void DitherTo16(uint8_t* pixels, int step, int width, int height, int bits0, int bits1, int bits2);

    // ---- Sprites (YRend_sprites.cpp) -----------------------------------------

    /// Draws the sprites of modes 4, 2, 7, 0, 1 grouped by key.
    void DrawSprites();

    // ---- Adapters and modes (YRend_start.cpp) -------------------------------

    int GetAdapterCount() const { return m_adapters.count; }
    YRendAdapter* GetAdapter(int index) const;
    YRendAdapter* GetCurrentAdapter() const { return GetAdapter(m_selectedAdapter); }
    int GetModeCount() const { return m_modes.count; }
    YDisplayMode* GetMode(int index) const;
    YDisplayMode* GetCurrentMode() const { return GetMode(m_selectedMode); }
    int SelectedAdapter() const { return m_selectedAdapter; }
    int SelectedMode() const { return m_selectedMode; }
    /// Index of the mode matching the request (0 = any for width, height,
    /// bpp and refresh), or of the nearest one unless exactOnly; -1 none.
    int FindDisplayMode(int width, int height, int bpp, int refresh, int windowed, int exactOnly) const;
    /// Makes the render window for the selected mode; 1 when one exists.
    int CreateRenderWindow(plat::WindowHandle parent);
    plat::WindowHandle RenderWindow() const { return m_window; }
    /// Adds records (the back ends' EnumAdapters and EnumModes); the lists
    /// own them.
    void AddAdapter(YRendAdapter* adapter) { m_adapters.Add(adapter); }
    void AddMode(YDisplayMode* mode) { m_modes.Add(mode); }
    void ClearModes() { PtrArrayFree(m_modes); }
    void ClearAdapters() { PtrArrayFree(m_adapters); }

    // ---- Screenshots (YRend_screenshot.cpp) ----------------------------------

    /// Records a request; a pending one with samples is finished first.
    void RequestScreenshot(const char* fileName, int format, int freeAfter);
    /// The player's screenshot into folder dir: "screen%04d.bmp" (".jpg"
    /// when jpeg) with the first number from "screenShot"/"num" on whose file
    /// does not exist, requested as RequestScreenshot(name, format, 1). "num"
    /// goes past that number only once the file is written.
    void RequestNumberedScreenshot(const char* dir, int jpeg);
    /// Captures a frame (unless flushing) and writes the file once every
    /// sample is taken (or at a flush).
    void SaveScreenshot(int flush);
    int ScreenshotPending() const { return m_shotPending; }
    int SamplesTaken() const { return m_samplesTaken; }
    int SampleCount() const { return m_sampleCount; }
    const uint8_t* FrameBuffer() const { return m_frameBuffer.get(); }

    // ---- Other state ---------------------------------------------------------

    YRendHost* Host() const { return m_host; }
    const YRendSettings& Settings() const { return m_settings; }
    YRendSettings& Settings() { return m_settings; }
    int IsInitialised() const { return m_initialised; }
    float FogOverride() const { return m_fogOverride; }
    void SetFogOverride(float f) { m_fogOverride = f; }
    const YRendRect& Viewport() const { return m_viewport; }
    void SetViewport(const YRendRect& r) { m_viewport = r; }
    const float* MaterialColor() const { return m_materialColor; }
    void SetMaterialColor(const float rgba[4]);

    uint32_t CurrentColor() const { return m_color; }
    int PrimitiveType() const { return m_primType; }
    int VertexCount() const { return m_vertexCount; }
    int IndexCount() const { return m_indexCount; }
    const YRendVertex* Vertices() const { return m_vertices; }
    const uint16_t* Indices() const { return m_indices; }
    float CurrentU() const { return m_u; }
    float CurrentV() const { return m_v; }
    int RenderState(int id) const { return id >= 0 && id < kRenderStateCount ? m_states[id] : 0; }
    int BlendMode() const { return m_blend; }
    int DepthFunc() const { return m_depthFunc; }
    float AlphaRef() const { return m_alphaRef; }
    int StagesInUse() const { return m_stagesInUse; }
    int CurrentStage() const { return m_stage; }
    int BoundTexture(int stage = -1) const { return m_boundTexture[StageIndex(stage)]; }
    void ForgetStageTexture(int stage) override { m_boundTexture[StageIndex(stage)] = -1; }
    int TexEnv(int stage = -1) const { return m_texEnv[StageIndex(stage)]; }
    int OpenBatchTexture() const { return m_openBatchTexture; }
    int QuadCapacity() const { return m_quadCapacity; }
    int TriangleCapacity() const { return m_triangleCapacity; }
    const float* Offset2D() const { return m_offset2D; }

    int CloudCount() const { return m_cloudCount; }
    const YCloud& Cloud(int i) const { return m_clouds[i]; }
    float LastEnvironmentTime() const { return m_lastEnvTime; }
    const float* LayerOffset(int layer) const { return m_layerOffset[layer]; }
    /// Half size of the sky box at a view distance.
    static float SkyBoxHalfSize(float viewDistance);

protected:
    /// A stage of the cache: the current one for -1, others limited to 0..3.
    int StageIndex(int stage) const
    {
        const int s = stage < 0 ? m_stage : stage;
        return s < 0 ? 0 : (s >= kStageCount ? kStageCount - 1 : s);
    }
    /// For the back ends' BeginPrimitive: the room they give for count
    /// vertices of type (indices null: drawn without indices; otherwise
    /// IndexCountFor(type, count) of them); counts start at 0.
    void OpenPrimitive(int type, int count, YRendVertex* vertices, uint16_t* indices);
    /// For the back ends' EndPrimitive before drawing: a line loop gets the
    /// index of its first vertex appended.
    void CloseLineLoop();
    /// For the back ends' EndPrimitive after drawing: counts 0, no room.
    void ResetPrimitive();
    /// Creates the render window of CreateRenderWindow (class "Scrapvolt",
    /// no parent). A back end whose device needs more of the window (an
    /// OpenGL pixel format) replaces it and calls this one.
    virtual plat::WindowHandle MakeRenderWindow(uint32_t exStyle, uint32_t style, int x, int y, int width, int height);

    /// Counts one refused record and logs the first ones.
    void Refuse(const char* what);
    /// Opens a textured 2D batch or makes room in the open one.
    void Ensure2DBatch(int texture, int type, int capacity, int vertices);
    /// The next value of the application's random generator.
    int NextRandom();

    YRendSettings m_settings;
    YRendHost* m_host;

    YPtrArray<YRendAdapter> m_adapters;
    YPtrArray<YDisplayMode> m_modes;
    int32_t m_selectedAdapter = 0;
    int32_t m_selectedMode = 0;
    int32_t m_stagesInUse = 0;  ///< -1: unknown after a device reset
    int32_t m_initialised = 0;
    int32_t m_started = 0;
    float m_fogOverride = 0.0f;
    YRendRect m_viewport;

    float m_stack[kStackSize + 1][16];  ///< entries 1..40; 0 is unused
    int32_t m_stackDepth = 0;

    plat::WindowHandle m_window = nullptr;
    int32_t m_ownWindow = 0;

    float m_materialColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};

    // Render queues.
    YRendPool<YRendMaterial, 64> m_materials;
    YRendPool<YRendMaterial*, 64> m_passLists[2];
    YRendPool<YDrawItem, 512> m_items;
    YRendPool<YMeshBatch, 512> m_batches;
    YRendPool<YSortEntry, 1024> m_buckets[4];
    std::vector<const YSortEntry*> m_sortScratch;
    std::vector<YRendMaterial*> m_listScratch;  ///< SortDrawLists' working copy
    YRendPool<YSpriteRecord, 1024> m_sprites;
    YRendPool<YArrayDraw, 512> m_arrayDraws;
    YSpriteKey m_spriteKeys[kMaxSpriteKeys];
    int32_t m_spriteKeyCount = 0;
    YRendPool<YRendMatrix, 16> m_matrices;
    int32_t m_loadedMatrix = -1;
    int32_t m_kind22Queued = 0;
    int32_t m_refused = 0;

    // Capture.
    std::unique_ptr<uint8_t[]> m_frameBuffer;
    size_t m_capturedPixels = 0;
    std::vector<std::unique_ptr<uint8_t[]>> m_sampleBuffers;
    int32_t m_sampleCount = 1;
    int32_t m_samplesTaken = 0;
    char m_shotName[kShotNameSize] = {};
    int32_t m_shotFormat = 0;
    int32_t m_shotFreeAfter = 0;
    int32_t m_shotPending = 0;
    int32_t m_shotNumber = -1;  ///< the request's "num", stored past it once written; -1 none

    // Immediate mode.
    uint32_t m_color = 0;
    float m_u = 0.0f;
    float m_v = 0.0f;
    YRendVertex* m_vertices = nullptr;  ///< set by the back end's BeginPrimitive
    int32_t m_vertexCount = 0;
    int32_t m_vertexMax = 0;        ///< announced by BeginPrimitive
    uint16_t* m_indices = nullptr;  ///< null: drawn without indices
    int32_t m_indexCount = 0;
    int32_t m_indexMax = 0;
    int32_t m_primType = 0;

    // Texture-stage cache.
    int32_t m_stage = 0;
    int32_t m_boundTexture[kStageCount] = {-1, -1, -1, -1};
    int32_t m_texEnv[kStageCount] = {};
    int32_t m_texEnv2[kStageCount] = {};

    // Render-state cache.
    int32_t m_openBatchTexture = -1;  ///< texture of the open 2D batch, -1 none
    int32_t m_openBatchType = -1;     ///< primitive type of the open 2D batch
    int32_t m_blend = 0;
    int32_t m_depthFunc = 0;
    float m_alphaRef = 0.0f;
    int32_t m_states[kRenderStateCount] = {};

    int32_t m_quadCapacity = 0;
    int32_t m_triangleCapacity = 0;
    float m_offset2D[2] = {};  ///< added to 2D textured positions (Direct3D: -0.5)
    int32_t m_textureBytes = 0;

    float m_cornerLight[4] = {};

    // Environment, kept for the renderer's lifetime.
    YCloud m_clouds[kMaxClouds];
    float m_layerOffset[4][2] = {};
    int32_t m_cloudCount = 0;
    float m_lastEnvTime = 0.0f;

private:
    void DrawSkyBox(const YRendEnvironment& env, const YRendView& view, int depthTest, float s);
    void DrawClouds(const YRendEnvironment& env, float s, float dt);
    void DrawCloudLayers(const YRendEnvironment& env, const YRendView& view, float s, float dt);
    void DrawSpriteQuad(YSpriteRecord& sprite, int mode);
    void DrawRotatedSprite(const YSpriteRecord& sprite, const YRendMaterial& material);
    void FinishScreenshot();
    /// The loop of both mesh queueing forms (YRend_meshes.cpp).
    template <typename AddRecord>
    void QueueGroupRuns(const int32_t* materials, int handleCount, const uint16_t* offsets, int groupCount,
                        const YMeshGroup* groups, const YMeshNodeDraw& node, const YMeshCullData* cull, AddRecord add);
};
