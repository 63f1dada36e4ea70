#pragma once
// YCanvas: the application's one 2D drawing context, a member of the
// application object. Besides drawing it holds the open data banks: the
// graphics banks with the Sets, palettes and fonts loaded from them, and
// the sound-effect and music banks whose samples and tracks the sound
// manager and the music streamer read through it.
//
// Global numbers name everything a bank holds. Each open graphics bank owns
// ranges of MetaSet, Set, palette, Pixmap and font numbers, and a bank whose
// ranges share a number with an open bank is refused (palettes may share).
// Sets, palettes and fonts are reference counted, so a screen and a font can
// share them.
//
// Main thread only, except the music-bank reads (FindTrack, GetTrackSize,
// ReadTrack), which the music worker thread makes once the music banks are
// open; music banks are opened at start-up and closed with the canvas.

#include <cstdint>
#include <functional>

#include "audio/YSoundHost.h"
#include "render/YRendNull.h"

#include "core/YGraphicsBank.h"
#include "core/YMusicBank.h"
#include "core/YPtrArray.h"
#include "core/YWaveBank.h"

class YCanvasHost;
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

    /// host: the application services the canvas asks for; may be null.
    explicit YCanvas(YCanvasHost* host);
    ~YCanvas() override;
    YCanvas(const YCanvas&) = delete;
    YCanvas& operator=(const YCanvas&) = delete;

    void SetMode(int32_t mode) { m_mode = mode; }
    int32_t Mode() const { return m_mode; }
    /// The renderer to draw through; null gives the built-in null renderer.
    void SetRenderer(YRendNull* renderer) { m_renderer = renderer ? renderer : &m_nullRenderer; }
    YRendNull* Renderer() const { return m_renderer; }
    /// Replaces the message box (null: the platform's OK box without an
    /// owner window).
    void SetMessageBox(MessageBoxFn fn);

    // ---- Graphics banks --------------------------------------------------

    /// Appends an empty graphics-bank record and answers it.
    YGraphicsBank* NewGraphicsBank();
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
    /// 1; an unknown font or a glyph Set that cannot load answers 0.
    int32_t LoadFont(int32_t n, int32_t load, int32_t countValue);
    /// Drops one reference of font n; at zero, or with force, the glyph Set
    /// loses one reference and its result is answered. 0 for font 0, an
    /// unknown font or a count of 0.
    int32_t ReleaseFont(int32_t n, int32_t force);
    /// Makes font n current. 0 for font 0 or an unknown font, else 1.
    int32_t SelectFont(int32_t n);
    int32_t CurrentFont() const { return m_currentFont; }
    /// The record and state of font n, or null.
    YFontRecord* FontRecord(int32_t n) const;
    YFontState* FontState(int32_t n) const;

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
    void ReleaseSetContents(YLoadedSet& set);
    bool DecodeSetBlock(YGraphicsBank& bank, const YSetRecord& rec, YLoadedSet& set,
                        const std::vector<uint8_t>& stored);

    // Stand-ins until the renderer interface exists. In draw mode 2 a loaded
    // Set is to be packed into texture pages and handed to the renderer;
    // for now its decoded images stay in memory and it gets no pages.
    bool CreateSetTextures(YGraphicsBank& bank, YLoadedSet& set);
    void FreeTexture(int32_t handle);

    YCanvasHost* m_host;
    YPtrArray<YGraphicsBank> m_banks;
    YPtrArray<YWaveBank> m_waveBanks;
    YPtrArray<YMusicBank> m_musicBanks;
    int32_t m_mode = kModeSoftware;
    YRendNull m_nullRenderer;
    YRendNull* m_renderer = &m_nullRenderer;
    int32_t m_currentFont = 0;
    MessageBoxFn m_messageBox;

    int32_t m_chunkSize = 0;
    ProgressFn m_progressFn = nullptr;
    void* m_progressUser = nullptr;
    YLoadCallback* m_observer = nullptr;
};
