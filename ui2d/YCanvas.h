#pragma once
// YCanvas: the application's one 2D drawing context, a member of the
// application object. Besides drawing it holds the open data banks: the
// graphics banks with the Sets, palettes and fonts loaded from them, and
// the sound-effect and music banks whose samples and tracks the sound
// manager and the music streamer read through it.
//
// Drawing. In draw mode 2 everything goes through the renderer's 2D
// interface (YRendNull's slots; the built-in null renderer until one is
// set): a Set loaded in mode 2 is packed into texture pages (YSetPacker),
// pixmaps and glyphs are drawn as textured pieces of those pages, every
// primitive is clipped to the top transform level's clip polygon in its
// own coordinates and the renderer applies the level's matrix. In mode 1
// lines and fills are written into the target's 32-bit pixels and nothing
// else is drawn; in mode 3 nothing is. A target (YSurfaceDesc, owned by
// the caller) is set before each 2D pass. The canvas needs nothing of the
// application: the pointer it is built with is only kept.
//
// Global numbers name everything a bank holds. Each open graphics bank owns
// ranges of MetaSet, Set, palette, Pixmap and font numbers, and a bank whose
// ranges share a number with an open bank is refused (palettes may share).
// Sets, palettes and fonts are reference counted, so a screen and a font can
// share them.
//
// Main thread only; the music worker reads its track through a reader of
// its own (OpenTrackReader). Music banks are opened at start-up and closed
// with the canvas.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "audio/YSoundHost.h"
#include "core/YGraphicsBank.h"
#include "core/YMusicBank.h"
#include "core/YPtrArray.h"
#include "core/YWaveBank.h"
#include "render/YRendNull.h"
#include "ui2d/YCanvasTypes.h"
#include "ui2d/YPixelTables.h"

class YLoadCallback;

class YCanvas : public YSoundBanks {
public:
    /// Draw modes.
    static constexpr int32_t kModeSoftware = 1;
    static constexpr int32_t kModeRenderer = 2;
    static constexpr int32_t kModeOff = 3;

    /// The lists of bank records grow by this many entries.
    static constexpr int32_t kBankListGrowth = 20;
    /// A Set block larger than this when decoded is refused.
    static constexpr uint64_t kMaxSetBlockBytes = 256ull << 20;

    /// Shows a message box (caption, text); the canvas's number-range check
    /// reports through it.
    using MessageBoxFn = std::function<void(const char* caption, const char* text)>;
    /// The callback form of load progress: (bytes total, bytes done, user
    /// value) -> 0 to cancel.
    using ProgressFn = int32_t (*)(uint32_t total, uint32_t done, void* user);

    YCanvas();
    ~YCanvas() override;
    YCanvas(const YCanvas&) = delete;
    YCanvas& operator=(const YCanvas&) = delete;

    /// Transform levels (the base included) and clip-rectangle levels.
    static constexpr int32_t kMaxTransforms = 20;
    static constexpr int32_t kMaxClipRects = 20;
    /// Vertices of all levels' clip polygons together.
    static constexpr int32_t kClipPoolSize = 400;
    /// Bytes of a formatted text, terminator included.
    static constexpr int32_t kFormatBuffer = 1024;

    void SetMode(int32_t mode) { m_mode = mode; }
    int32_t Mode() const { return m_mode; }
    /// The renderer to draw through; null gives the built-in null renderer.
    void SetRenderer(YRendNull* renderer) { m_renderer = renderer ? renderer : &m_nullRenderer; }
    YRendNull* Renderer() const { return m_renderer; }
    /// Whether a renderer was given (the application has a current one).
    bool HasRenderer() const { return m_renderer != &m_nullRenderer; }
    /// Replaces the message box (null: the platform's OK box without an
    /// owner window).
    void SetMessageBox(MessageBoxFn fn);

    // ---- State, target and colour -------------------------------------------

    /// White, no target, global alpha 255, the software tables built.
    void InitState();
    /// The surface to draw on (owned by the caller), or null. Resets the
    /// base transform level and its clip polygon to the target's clip
    /// rectangle, empties both stacks.
    void SetTarget(YSurfaceDesc* surface);
    YSurfaceDesc* Target() const { return m_target; }
    /// The current colour, 0x00RRGGBB.
    void SetColor(uint32_t rgb);
    /// The current colour packed with alpha 255.
    uint32_t Color32() const { return m_colour32; }
    /// Stores alpha x 256 (alpha 0..255) as the 2D global alpha; nothing
    /// the canvas draws reads it.
    void SetGlobalAlpha(int32_t alpha) { m_globalAlpha = alpha * 256; }
    int32_t GlobalAlpha() const { return m_globalAlpha; }
    /// Builds the software lookup tables.
    void InitPixelTables() { m_tables.Build(); }
    const YPixelTables& PixelTables() const { return m_tables; }

    // ---- Transforms and clipping -----------------------------------------------

    /// Pushes top x matrix; its clip polygon is the top's mapped back by the
    /// inverse (empty for a singular matrix). 0 when refused (depth 20 or a
    /// full vertex pool): nothing changes and the matching pop does nothing.
    int32_t PushMatrix(const float* matrix);
    /// Pushes translation, rotation (radians) and scale, and multiplies the
    /// new level's alpha factor by alphaFactor. Answers 1.
    int32_t PushTransform(float x, float y, float angle, float scaleX, float scaleY, float alphaFactor);
    /// PushTransform, then the colour factors multiplied and the two offsets
    /// increased. Answers 1.
    int32_t SetTransformColor(float x, float y, float angle, float scaleX, float scaleY, float red, float green,
                              float blue, float alpha, float spacingOffset, float secondOffset);
    /// Pops one level (nothing at depth 1). Answers 1.
    int32_t PopTransform();
    void SetUseTransform(int32_t flag) { m_useTransform = flag; }
    int32_t UseTransform() const { return m_useTransform; }
    /// Hands the top level to the renderer when it changed (draw mode 2).
    void SendTransform();
    /// Narrows the target's clip rectangle (intersected with the present
    /// one when intersect is set) and the top level's clip polygon.
    /// Refused at clip depth 20, without a target or with a full pool; the
    /// matching pop then does nothing.
    void PushClipRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t intersect);
    void PopClipRect();
    /// Reverses the top level's clip polygon.
    void ReverseClipPolygon();
    static void CopyTransformEntry(YTransformEntry* destination, const YTransformEntry* source);
    int32_t TransformDepth() const { return m_depth; }
    int32_t ClipDepth() const { return m_clipDepth; }
    const YTransformEntry& TopTransform() const { return m_transforms[m_depth - 1]; }
    /// The top level's clip polygon: count (x, y) pairs.
    const float* ClipPolygon(int32_t* count) const;

    // ---- Pixmaps and primitives -------------------------------------------------

    /// Frame `frame` of Pixmap n at (x, y), unscaled; one renderer batch.
    /// Draws nothing outside draw mode 2 (answers 1); 0 for an unknown number.
    int32_t DrawPixmap(int32_t n, int32_t x, int32_t y, int32_t right, int32_t bottom, int32_t frame, int32_t reserved);
    int32_t DrawPixmapAt(int32_t n, int32_t x, int32_t y, int32_t frame, int32_t reserved);
    int32_t DrawPixmapFAt(int32_t n, float x, float y, int32_t frame, int32_t reserved);
    /// The inner step: draws without opening a batch.
    int32_t DrawPixmapF(int32_t n, float x, float y, int32_t frame, int32_t reserved);
    /// Renderer batch brackets: slot 8 with 4 x quadCount vertices; slot 7.
    void BeginBatch(int32_t quadCount);
    void EndBatch();
    int32_t DrawTexturedRect(int32_t texture, float x0, float y0, float x1, float y1, float tx0, float ty0, float tx1,
                             float ty1, int32_t rotated);
    /// A convex textured polygon clipped to the top level's polygon; 0 when
    /// nothing is drawn.
    int32_t DrawTexturedPolygon(int32_t texture, int32_t count, const float* positions, const float* texcoords);

    // Integer lines and fills name pixels: x2 and y2 are exclusive, and a
    // line lights the pixels its software form writes.
    int32_t DrawHLine(int32_t x, int32_t y, int32_t x2);
    int32_t DrawVLine(int32_t x, int32_t y, int32_t y2);
    /// A line between the two pixels, both lit (draw mode 2 only).
    int32_t DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    int32_t DrawLine(float x1, float y1, float x2, float y2);
    /// A line in coordinates, clipped, in the colour's red, green and blue.
    int32_t DrawLineF(float x1, float y1, float x2, float y2, uint32_t colour);
    int32_t DrawRectOutline(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    /// rect = {x0, y0, x1, y1}.
    int32_t DrawRectOutline(const int32_t* rect) { return DrawRectOutline(rect[0], rect[1], rect[2], rect[3]); }
    int32_t DrawRectOutlineColor(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t ignored);
    int32_t DrawSlantedOutline(const int32_t* rect, int32_t inclusive, int32_t ignored, int32_t slant, uint32_t colour,
                               int32_t ignored2);
    /// Fills columns x0..x1-1 of rows y0..y1-1 in the current colour; an
    /// empty or reversed rectangle fills nothing.
    int32_t FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    /// The quad (left + slant, top), (left, bottom), (right, bottom),
    /// (right + slant, top) in the colour with alpha 255, clipped.
    int32_t FillQuadF(float left, float top, float right, float bottom, int32_t polygonMode, uint32_t colour,
                      float slant);
    /// The rectangle with a packed colour per corner (top-left, bottom-left,
    /// bottom-right, top-right), alphas scaled by the top level's factor.
    int32_t DrawShadedPolygon(const int32_t* rect, const uint32_t* colours);
    // Software forms into 32-bit target pixels (else nothing is drawn).
    int32_t DrawHLineSoft(int32_t x, int32_t y, int32_t x2, uint32_t colour);
    int32_t DrawVLineSoft(int32_t x, int32_t y, int32_t y2, uint32_t colour);
    int32_t FillRectSoft(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);

    // ---- Graphics banks --------------------------------------------------

    /// Appends an empty graphics-bank record and answers it.
    YGraphicsBank* NewGraphicsBank();
    /// Banks whose numbers run past 2^31 are refused (the game names every
    /// number in 32 bits); the bank tool lists them all the same.
    void AcceptNumbersPast31Bits(bool accept) { m_acceptWideNumbers = accept; }
    /// Opens MetaSet m of the bank fileName and, with preloadPalettes, loads
    /// each of its palettes once. 1 on success. A record that fails stays in
    /// the list, not loaded.
    int32_t OpenGraphicsBank(int32_t m, const char* fileName, int32_t preloadPalettes);
    /// 1 when the new bank's number ranges share no number with any loaded
    /// bank (palettes excepted); one message box per colliding range.
    int32_t CheckBankOverlap(YGraphicsBank* bank);
    /// 1 when any graphics-bank record, loaded or not, carries MetaSet m.
    int32_t HasBank(int32_t m) const;
    /// Closes every graphics bank, freeing its Sets' textures, and deletes
    /// the records. Answers 1.
    int32_t CloseBanks();

    /// The first loaded bank holding palette n (first <= n < first + count).
    YGraphicsBank* FindPalette(int32_t n) const;
    /// The first loaded bank holding font n (base < n <= base + count).
    YGraphicsBank* FindFontBank(int32_t n) const;
    YGraphicsBank* FindFont(int32_t n) const { return FindFontBank(n); }
    /// The first loaded bank holding Set n (base < n <= base + count).
    YGraphicsBank* FindSetBank(int32_t n) const;
    /// The first loaded bank whose Sets span Pixmap n, with the index of
    /// the Set holding it in *outSetIndex (-1 when it falls between Sets).
    YGraphicsBank* FindPixmap(int32_t n, int32_t* outSetIndex) const;

    int32_t GraphicsBankCount() const { return m_banks.count; }
    YGraphicsBank* GraphicsBank(int32_t i) const { return m_banks[i]; }

    // ---- Sets and palettes -------------------------------------------------

    /// Loads Set n: with setCount 0 a loaded Set only gains a reference.
    /// Otherwise its block is read (in chunks, see SetLoadProgress), its
    /// images are decoded to the bank's pixel depth and the palettes they
    /// name are loaded; the reference count becomes countValue when
    /// setCount is non-zero, else it grows by one. 1 on success; 0 for an
    /// unknown number or a block that cannot be read or decoded.
    int32_t LoadSet(int32_t n, int32_t setCount, int32_t countValue);
    /// Drops one reference of Set n; at zero frees its block, textures and
    /// palette references. 0 when n is unknown or not loaded, else 1.
    int32_t ReleaseSet(int32_t n);
    /// The runtime record of Set n, or null.
    YLoadedSet* LoadedSet(int32_t n) const;

    /// Loads palette n (reference counted). 0 when no loaded bank holds it
    /// or its 768 bytes cannot be read.
    int32_t LoadPalette(int32_t n);
    /// Drops one reference of palette n; at zero frees its colours.
    void ReleasePalette(int32_t n);
    /// The runtime record of palette n, or null.
    YPaletteRecord* Palette(int32_t n) const;

    // ---- Fonts -------------------------------------------------------------

    /// With load set: adds a reference to font n, loading its glyph Set at
    /// the first one. With load 0: the count becomes countValue and the
    /// first Pixmap number is refreshed, nothing is loaded. Font 0 answers
    /// 1; an unknown font or a glyph Set that cannot load answers 0. The
    /// first reference also adds one to the font's shadow font (another
    /// font the record names), so that a caption's shadow pass draws; a
    /// shadow font that cannot load leaves the font loaded without it.
    int32_t LoadFont(int32_t n, int32_t load, int32_t countValue);
    /// Drops one reference of font n; at zero, or with force, the glyph Set
    /// loses one reference and its result is answered. 0 for font 0, an
    /// unknown font or a count of 0. The last reference drops the one its
    /// shadow font took.
    int32_t ReleaseFont(int32_t n, int32_t force);
    /// Makes font n current. 0 for font 0 or an unknown font, else 1.
    int32_t SelectFont(int32_t n);
    int32_t CurrentFont() const { return m_currentFont; }
    /// The record and state of font n, or null.
    YFontRecord* FontRecord(int32_t n) const;
    YFontState* FontState(int32_t n) const;

    /// Set-record queries of Pixmap n (see the frame rules of LoadSet).
    int32_t GetFrameImages(int32_t n, int32_t* frame, const uint8_t** colourImage, const uint8_t** alphaImage) const;
    int32_t GetPixmapHeader(uint8_t* out24, int32_t which, int32_t n, int32_t frame) const;
    int32_t GetPixmapFrameCount(int32_t n) const;
    /// rect = {left, top, right, bottom}; size = {width, height}.
    void GetPixmapFrameRect(int32_t* rect, int32_t* size, int32_t which, int32_t n, int32_t frame) const;
    void GetPixmapPosition(int32_t n, int32_t* x, int32_t* y, int32_t frame) const;
    int32_t PixmapQueryStub(int32_t n, int32_t* value, int32_t ignored) const;
    int32_t GetPixelAlpha(int32_t n, int32_t frame, int32_t x, int32_t y, uint32_t* value) const;

    // ---- Text --------------------------------------------------------------------

    int32_t SelectFontGetShadow(int32_t n);
    /// The font whose name matches the first 32 characters regardless of
    /// case, searching the open banks in order; 0 when none.
    int32_t FindFontByName(const char* name) const;
    /// colour is {blue, green, red, alpha}; font 0 is the current font.
    int32_t SetFontColor(const uint8_t* colour, int32_t font);
    int32_t SetFontColorPacked(uint32_t rgb, int32_t font);
    void GetFontColor(uint8_t* out, int32_t font) const;
    int32_t SetFontSpacing(float spacing, int32_t font);

    void PushFontSpacing(int32_t font, uint32_t rgb, float spacing);
    void PushFontColor(int32_t font, uint32_t rgb);
    void PushFont(int32_t font);
    void PushColor(uint32_t rgb);
    /// Restores what the top push saved; nothing with an empty stack.
    void PopTextState();

    int32_t MeasureTextRaw(const char* text, float* width, float* height, int32_t maxChars) const;
    int32_t MeasureTextLastGlyph(const char* text, float* width, float* height, int32_t maxChars) const;
    int32_t MeasureTextN(const char* text, int32_t* width, int32_t* height, int32_t maxChars) const;
    int32_t MeasureText(const char* text, int32_t* size) const;
    int32_t MeasureTextFit(const char* text, int32_t* width, int32_t* height, int32_t maxChars) const;
    int32_t MeasureTextFitPair(const char* text, int32_t* size, int32_t maxChars) const;
    int32_t MeasureCharRaw(int32_t c, float* width, float* height) const;
    int32_t MeasureChar(int32_t c, int32_t* width, int32_t* height) const;
    int32_t MeasureCharText(int32_t c, int32_t* width, int32_t* height) const;

    int32_t DrawTextF(const char* text, float x, float y, int32_t maxChars);
    int32_t DrawText(const char* text, int32_t x, int32_t y, int32_t maxChars);
    /// printf-style into a 1024-byte buffer (a longer result is cut); %ld
    /// and its kin read 32-bit values.
    int32_t DrawTextFormat(int32_t x, int32_t y, const char* format, ...);
    int32_t DrawTextFormatF(float x, float y, const char* format, ...);
    int32_t DrawNumber(const DigitArray& digits, int32_t x, int32_t y, int32_t cellWidth, int32_t count, int32_t font,
                       uint32_t rgb, int32_t groupSeparators);
    float PenX() const { return m_penX; }
    float PenY() const { return m_penY; }
    int32_t TextStackDepth() const;

    // ---- Sound-effect and music banks --------------------------------------

    YWaveBank* NewWaveBank();
    YMusicBank* NewMusicBank();
    /// Open a bank and append its record (kept, closed, when the open fails).
    int32_t OpenWaveBank(const char* fileName) override;
    int32_t OpenMusicBank(const char* fileName);
    /// Closes and deletes every sound-effect bank record. Answers 1.
    int32_t CloseWaveBanks() override;
    /// Closes and deletes every music bank record. Answers 1.
    int32_t CloseMusicBanks();

    /// The first open bank holding sample n; null for 0.
    YWaveBank* FindSample(int32_t n) const;
    /// The id range of sound set `set` (first <= set < first + count of an
    /// open bank): 1 with *first and *end copied, else 0, outs untouched.
    int32_t GetWaveEntry(int32_t set, int32_t* first, int32_t* end) const override;
    /// Copies sample n's 16-byte format block and its byte size; 0 (size 0)
    /// when no bank holds it.
    int32_t GetSampleFormat(int32_t n, uint8_t* format, uint32_t* size) const override;
    /// Reads up to maxBytes (-1: all) of sample n from offset; bytes read,
    /// 0 on failure.
    int32_t ReadSampleRange(int32_t n, void* dest, uint32_t offset, int32_t maxBytes) override;
    int32_t ReadSample(int32_t n, void* dest, int32_t maxBytes) { return ReadSampleRange(n, dest, 0, maxBytes); }

    /// The first open bank holding track n; null for 0.
    YMusicBank* FindTrack(int32_t n) const;
    /// 1 and the byte size of track n, or 0.
    int32_t GetTrackSize(int32_t n, uint32_t* size) const override;
    /// Reads up to maxBytes (-1: all) of track n from offset; bytes read, 0
    /// on failure.
    int32_t ReadTrack(int32_t n, void* dest, uint32_t offset, int32_t maxBytes) override;
    std::unique_ptr<YTrackReader> OpenTrackReader(int32_t n) override;

    int32_t WaveBankCount() const { return m_waveBanks.count; }
    int32_t MusicBankCount() const { return m_musicBanks.count; }

    // ---- Load progress -----------------------------------------------------

    /// Stores the observer (may be null) and chunk size and clears the
    /// progress callback.
    void SetLoadProgress(YLoadCallback* observer, int32_t chunkSize);
    /// Stores the callback form (may be null) with its user value and chunk
    /// size and clears the observer.
    void SetLoadProgressCallback(ProgressFn fn, void* user, int32_t chunkSize);
    /// fread of size x count bytes; with an observer or callback in chunks
    /// of the chunk size, reporting (0, total) first and then the bytes done
    /// after every chunk. Answers count, or 0 after a short read or a
    /// cancel; size or count 0 reads nothing and answers count.
    uint32_t ReadWithProgress(void* dest, uint32_t size, uint32_t count, FILE* file);

private:
    bool Report(uint32_t done, uint32_t total);
    void ReleaseSetContents(YGraphicsBank& bank, YLoadedSet& set);
    /// Palette n of that bank (palette numbers may repeat across banks).
    static YPaletteRecord* BankPalette(YGraphicsBank& bank, int32_t n);
    int32_t LoadBankPalette(YGraphicsBank& bank, int32_t n);
    /// LoadFont and ReleaseFont of font n alone, without its shadow font.
    int32_t LoadFontAlone(int32_t n, int32_t load, int32_t countValue);
    int32_t ReleaseFontAlone(int32_t n, int32_t force);
    /// The shadow font the record of font n names, when it is another font
    /// of an open bank; else 0.
    int32_t ShadowFontOf(int32_t n) const;
    void ReleaseBankPalette(YGraphicsBank& bank, int32_t n);
    /// The palette of a glyph image, in its Set's bank.
    YPaletteRecord* GlyphPalette(int32_t pixmap, const uint8_t* image) const;
    bool DecodeSetBlock(YGraphicsBank& bank, const YSetRecord& rec, YLoadedSet& set,
                        const std::vector<uint8_t>& stored);

    /// Packs the Set's frames into pages and hands them to the renderer.
    bool CreateSetTextures(YGraphicsBank& bank, YLoadedSet& set);
    void FreeTexture(int32_t handle);
    /// The frame's colour image expanded to 32-bit pixels; 0 without one.
    int32_t ExpandFrame(uint8_t* target, YGraphicsBank& bank, YLoadedSet& set, int32_t frameIndex, int32_t* width,
                        int32_t* height, int32_t* premultiplied);
    YLoadedSet* PixmapSet(int32_t n, const YSetRecord** rec) const;

    YTransformEntry& Top() { return m_transforms[m_depth - 1]; }
    /// Clips the polygon (n points, each with `extra` carried floats after
    /// x and y) to the top level's polygon into m_clipOut; answers the count.
    int32_t ClipToTop(const float* points, int32_t n, int32_t stride);
    void TransformColourFactors(const float* factors);
    void PushTextState(int32_t font, const uint32_t* rgb, const float* spacing);
    int32_t DrawTextV(float x, float y, const char* format, va_list args);

    YPtrArray<YGraphicsBank> m_banks;
    YPtrArray<YWaveBank> m_waveBanks;
    YPtrArray<YMusicBank> m_musicBanks;
    int32_t m_mode = kModeSoftware;
    YRendNull m_nullRenderer;
    YRendNull* m_renderer = &m_nullRenderer;
    int32_t m_currentFont = 0;
    MessageBoxFn m_messageBox;

    YSurfaceDesc* m_target = nullptr;
    uint8_t m_colour[3] = {255, 255, 255};  ///< blue, green, red
    uint32_t m_colour32 = 0xFFFFFFFF;
    int32_t m_globalAlpha = 255 * 256;
    YPixelTables m_tables;

    YTransformEntry m_transforms[kMaxTransforms];
    int32_t m_depth = 1;
    YClipRectEntry m_clipRects[kMaxClipRects];
    int32_t m_clipDepth = 0;
    float m_pool[2 * kClipPoolSize];
    int32_t m_poolUsed = 0;
    int32_t m_refusedTransforms = 0;  ///< refused pushes whose pops are still to come
    int32_t m_refusedClips = 0;
    int32_t m_useTransform = 1;
    int32_t m_transformSent = 0;
    std::vector<float> m_clipIn, m_clipOut;  ///< work buffers of primitive clipping
    std::vector<float> m_polyIn, m_polyPos, m_polyUv;

    // Text-state records: pages of 16, a free list and the stack.
    std::vector<std::unique_ptr<YTextState[]>> m_textPages;
    YTextState* m_textFree = nullptr;
    YTextState* m_textTop = nullptr;
    float m_penX = 0.0f, m_penY = 0.0f;

    int32_t m_chunkSize = 0;
    ProgressFn m_progressFn = nullptr;
    void* m_progressUser = nullptr;
    YLoadCallback* m_observer = nullptr;
    bool m_acceptWideNumbers = false;
};
