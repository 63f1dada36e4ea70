#pragma once
// YTextureManager: the one place where textures are known by name.
//
// Member of the application object for the whole run. At start-up it
// learns every texture name from the texture database (YTextureDatabase.h)
// and from a walk of the texture folder, with the detail-size lists found
// there. Game code asks for textures by name inside request batches and
// keeps the request id; when the outermost batch closes, every newly
// requested texture is built (its mip levels read from the database and
// limited by the settings, or the checkerboard placeholder) and created in
// the current renderer. At draw time the renderers ask for the renderer
// handle of the frame to show, so one name can stand for an animated
// sequence:
//
//   name grammar   base '#' ['f'|'F'] [rate] ['#' phase]
//                  frames base0000, base0001, ... up to the first missing
//                  one; 'f' plays forwards and backwards; rate in frames per
//                  second, 30 by default, clamped to 0.02 .. 50
//
// Request id 0 is the placeholder checkerboard: every failed Request
// answers 0. Request ids stay valid until ReleaseAll, records until Clear.
//
// Sources: YTextureManager.cpp (names, requests, batches, frames),
// YTextureManager_database.cpp (the database file),
// YTextureManager_build.cpp (settings, size limits, building),
// YTextureManager_app.cpp (the application's host).
// Main thread only.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/YHashMap.h"
#include "render/YTextureDatabase.h"
#include "render/YTextureHost.h"
#include "render/YTextureTypes.h"

struct YFindData;

/// One known texture.
struct YTextureRecord {
    std::string sourcePath;  ///< source image newer than the database copy; empty: none
    std::string name;        ///< file base name or database name
    int32_t request = -1;    ///< request that covers this record, -1 none
    uint32_t time = 0;       ///< seconds since 1970 of the source or database entry
    int32_t dbEntry = -1;    ///< index into the database texture table, -1 none
};

/// A size limit of one texture at one detail level.
struct YDetailSize {
    int32_t maxWidth = -1;  ///< not above 0: no limit
    int32_t maxHeight = -1;
    int32_t third = -1;         ///< fourth number of a list line, or the stored format; kept only
    int32_t noCompression = 0;  ///< 1: never the block-compressed copy
};

/// The settings of section "text".
struct YTextureSettings {
    int32_t textMipFilter = -1;    ///< kept only
    float carEnv = 0.5f;           ///< kept only
    int32_t maxSize = 512;         ///< largest edge outside the detail lists (power of two, at least 4)
    int32_t ytxMaxSize = 1024;     ///< kept only (power of two, at least 32)
    int32_t useYTX = 1;            ///< 0: no database, every texture the placeholder
    int32_t useDXT = 0;            ///< block-compressed copies may be used
    int32_t compressYTX = 1;       ///< kept only
    int32_t compressYTXSize = 64;  ///< kept only
    int32_t active = 1;            ///< read by the back ends' material passes
    int32_t aactive = 1;           ///< kept only
    float bar = 1.0f;              ///< key "|"; kept only
};

class YTextureManager {
public:
    static constexpr int kDetailLevels = 3;
    static constexpr int kTextSize = 256;
    static constexpr int kPlaceholderSize = 32;

    /// host: the application object or a test's host; must outlive the manager.
    explicit YTextureManager(YTextureHost* host);
    ~YTextureManager();
    YTextureManager(const YTextureManager&) = delete;
    YTextureManager& operator=(const YTextureManager&) = delete;

    // ---- Names (start-up) ----------------------------------------------------

    /// Clear, the database's textures, then every file of the texture folder
    /// ("path"/"Textures", default "$(dir)\text\", with sub-folders).
    void ScanTextureFolder();
    /// The scanner's callback: detail lists (ds0..ds2) are read, images are
    /// added; answers 1.
    int RegisterTextureFile(const char* path, const char* baseName, const char* extension, const YFindData& find);
    /// Adds a source image, or takes it over for a known name when it is
    /// more than 20 seconds newer.
    void AddTextureFile(const char* path, int request, const char* name, uint32_t time);
    /// Reads a detail-size list for level 0..2; an unreadable file is ignored.
    void ReadDetailSizeFile(int level, const char* path);
    /// Record index of name, or -1.
    int FindTexture(const char* name);

    // ---- Requests and batches ------------------------------------------------

    void BeginBatch();
    /// Request id of name (0 when unknown, outside a batch or empty).
    int Request(const char* name, int kind, uint32_t flags);
    /// Closes one batch level; the outermost builds what was requested since
    /// the last load (load 0 discards it). 1 when loaded or nothing to load.
    int EndBatch(int load);
    /// The shell's level-load pair.
    void OpenBatch() { BeginBatch(); }
    void CloseBatch() { EndBatch(1); }
    /// Receiver told the progress while a batch loads (null for none).
    void SetProgressCallback(YLoadProgress* receiver) { m_progress = receiver; }

    // ---- Frames (draw time) ----------------------------------------------------
    // A request id outside the list answers handle -1 and 0 frames.

    /// Handle of the frame to show now at the request's rate times speed.
    int GetFrameHandle(int request, float phase, float speed);
    /// Handle of frame n (clamped to the frames; negative: frame 0).
    int GetFrameHandleAt(int request, int n);
    int GetFrameCount(int request);
    /// Cross-fade pair at the request's rate; answers h0.
    int GetFrameBlend(int request, int* h0, int* h1, float* fraction);
    /// Frame pair at position t (0..1) through the sequence; answers h0.
    int GetFrameAt(int request, float t, int* h0, int* h1, float* fraction);

    // ---- Release -----------------------------------------------------------------

    /// Deletes every renderer texture and every request; then ReadSettings.
    void ReleaseAll();
    /// Forgets every record and the database tables (requests stay).
    void Clear();

    // ---- Settings and building (YTextureManager_build.cpp) ----------------------

    /// Reads section "text"; also resets the batch depth and the load marks.
    void ReadSettings();
    /// Builds and creates every frame of batch entry batchIndex.
    void LoadTexture(int batchIndex, const char* name);
    /// Mip levels to skip for a stored w x h texture of that name.
    int ComputeSkipLevels(int w, int h, const char* name);
    /// 1 when frame i's levels are in the pixel buffer.
    int LoadFromDatabase(int batchIndex, int frame, YTextureRequest* r, YTextureInfo* info, const char* name);
    int IsCompressionUsable();
    /// The 32 x 32 checkerboard with its mip chain in the pixel buffer.
    void MakePlaceholder(int record, YTextureInfo* info, YTextureRequest* r);
    /// Grow the pixel buffer for a w x h chain; false when memory runs out.
    bool EnsurePixelBuffer(int w, int h);
    bool EnsureCompressedBuffer(int w, int h);

    // ---- The database file (YTextureManager_database.cpp) ------------------------

    /// Reads the tables at start-up; a database that fails to read is
    /// refused and its file left as it is.
    void OpenDatabase();
    /// 1 when file holds a good database, whose textures are then added.
    int ReadDatabaseHeader(FILE* file);
    /// Opens the file for the block reads of a batch (a new one when none was read).
    void OpenDatabaseForUpdate();
    /// Writes header and tables back (a whole new file that replaces the old
    /// one) and closes the file; a failed write keeps the old file.
    void WriteDatabaseTables();
    /// Reads block into dest when it holds exactly expected bytes.
    /// Reads one mip level's block into dest (bytes long) by its kind; JPEG
    /// blocks only with jpegFormat, the plain level's bytes per pixel. A
    /// level that cannot be read is cleared to black. 1 when it was read.
    int ReadLevelBlock(uint8_t* dest, int block, size_t bytes, int width, int height, int jpegFormat);
    int ReadRawBlock(uint8_t* dest, int block, size_t expected);
    /// Inflates block into exactly expected bytes at dest.
    int InflateBlock(uint8_t* dest, int block, size_t expected);
    /// Decodes a JPEG block of width x height at bytesPerPixel 1 or 3 into dest.
    int DecodeJpegBlock(uint8_t* dest, int block, int width, int height, int bytesPerPixel);

    // ---- Inspection -----------------------------------------------------------------

    const YTextureSettings& Settings() const { return m_settings; }
    int RequestCount() const { return static_cast<int>(m_requests.size()); }
    /// Request id, or null outside the list.
    const YTextureRequest* GetRequest(int id) const;
    int RecordCount() const { return static_cast<int>(m_records.size()); }
    const YTextureRecord* GetRecord(int index) const;
    /// The size limit of name at detail level 0..2, or null.
    const YDetailSize* FindDetailSize(int level, const char* name);
    int BatchDepth() const { return m_batchDepth; }
    int LoadedRequests() const { return m_loadedRequests; }
    int AllocatedHandles() const { return m_allocatedHandles; }
    int FrameSlotCount() const { return static_cast<int>(m_frameSlots.size()); }
    const YTextureDbHeader& DatabaseHeader() const { return m_dbHeader; }
    bool DatabaseFileOpen() const { return m_dbFile != nullptr; }
    int DatabaseTextureCount() const { return static_cast<int>(m_dbTextures.size()); }
    /// The built pixels of the texture being created (valid inside CreateTexture).
    const uint8_t* PixelBuffer() const { return m_pixels.get(); }

    /// Set by the level loader; not read here.
    char levelName[kTextSize] = "";
    /// Current texture group of the callers ("shadow", "Track", ...); not read here.
    char groupName[kTextSize] = "";

private:
    struct BatchEntry {
        int32_t request;      ///< index into m_requests
        int32_t firstHandle;  ///< its first entry in m_handles
    };

    YTextureRequest* RequestAt(int id);
    void AppendFrame(int record, int request);
    /// Logs, once per name, a requested texture that no record holds.
    void LogMissing(const char* name);
    void FreeScratch();
    void DropDatabase();
    std::string DatabasePath();
    /// Header h, the block data of the open file and the tables, into a
    /// temporary file renamed over path; false when anything failed.
    bool WriteDatabaseFile(const std::string& path, const YTextureDbHeader& h);
    void AddDatabaseRecords();
    bool ReadStored(int block, size_t* size);

    YTextureHost* m_host = nullptr;

    std::vector<int32_t> m_handles;  ///< renderer handle per frame slot, -1 until loaded
    std::vector<YTextureRecord> m_records;
    YStrMap m_nameIndex;  ///< name -> record index
    YStrRecordMap<YDetailSize> m_detailSizes[kDetailLevels];
    std::vector<BatchEntry> m_batchList;  ///< alive while EndBatch loads
    std::vector<YTextureRequest> m_requests;
    std::vector<int32_t> m_frameSlots;  ///< record index per frame, -1 none
    int32_t m_batchDepth = 0;
    int32_t m_loadedRequests = 0;
    int32_t m_allocatedHandles = 0;
    YLoadProgress* m_progress = nullptr;
    std::set<std::string> m_missingLogged;

    // The texture database.
    YTextureDbHeader m_dbHeader;
    std::vector<YTextureDbBlock> m_dbBlocks;
    std::vector<YTextureDbEntry> m_dbTextures;
    std::vector<char> m_dbStrings;
    FILE* m_dbFile = nullptr;
    bool m_dbReadOnly = false;  ///< opened for the batch without write access: tables not rewritten
    bool m_dbCreate = false;    ///< no database there: an empty one is written at the end of the batch

    // Scratch buffers: they grow only, and are freed at each batch's start and end.
    std::unique_ptr<uint8_t[]> m_pixels;
    size_t m_pixelBytes = 0;
    std::unique_ptr<uint8_t[]> m_stored;  ///< stored bytes of a block being decoded
    size_t m_storedBytes = 0;

    YTextureSettings m_settings;
};
