#pragma once
// YLevel: the one level of the program. Lives for the whole run and is
// emptied and refilled for every level. It owns the registry of object
// files and the list of level files found under the object directory, the
// render records that put every top-level node into the visible, hidden
// and collision lists, the level bounds, the level grids and the camera
// views, and it loads level hierarchy files (scene/YLevelFormat.h).
//
// A level load is all or nothing: a bad file, a failure or a cancel takes
// out again every node, record, registry index and grid entry the load
// added and answers 0. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/YDirScanner.h"
#include "scene/YLensFlares.h"
#include "scene/YLevelGrids.h"
#include "scene/YObjectReader.h"
#include "scene/YRecordList.h"
#include "scene/YShadowScene.h"

class YLevelEffects;
class YMemoryStream;
class YNodePool;
class YNodeRegistry;
class YSceneHost;
class YSceneNode;
class YView;
struct YMatrix34;
struct YSceneLinks;

/// Told about a level load's progress; answering 0 cancels the load where
/// the step allows it.
class YProgressSink {
public:
    virtual int Report(const char* text, float fraction) = 0;
    /// Whether each object file read gets its own report.
    virtual bool WantsObjectProgress() { return false; }

protected:
    ~YProgressSink() = default;
};

/// A level hierarchy file found by the scan.
struct YLevelFileRecord {
    std::string name;  ///< without directory and extension
    std::string path;
};

class YLevel : private YDirScanCallback, public YShadowScene {
public:
    static constexpr int32_t kBuckets = 100;
    static constexpr int32_t kRecordsPerPage = 1024;
    static constexpr int32_t kTreeDepth = 20;

    explicit YLevel(YSceneHost* host);
    ~YLevel() override;
    YLevel(const YLevel&) = delete;
    YLevel& operator=(const YLevel&) = delete;

    // Start-up and lifecycle.
    /// Empties the registry and scans the object directory the host names.
    void Init();
    /// Scans dir (recursively) for object files "y" and level files "hi".
    void ScanDirectory(const char* dir);
    /// Between levels: every node freed, records, grids and views emptied,
    /// loaded objects forgotten (their entries stay).
    void Clear();
    /// Application teardown: Clear and the registry deleted.
    void Close();
    void ResetGrids();
    /// Registered objects come with their own work.
    void ResetRegisteredObjects() {}

    // Object files.
    static uint32_t ObjectNameHash(const char* name);
    /// The name without its trailing run of digits and white space.
    static std::string StripTrailingDigits(const char* name);
    YObjectFileEntry* FindObjectFile(const char* name);
    const char* FindLevelFile(const char* name) const;
    /// A placed copy of the named object; variant names the mesh part
    /// whose material set the mesh setup value chooses (null: none).
    YSceneNode* LoadObjectInstance(const char* name, int32_t meshSetup, bool noRecord, const char* variant = nullptr);
    YSceneNode* LoadLevelObjectInstance(const char* name, int32_t meshSetup, const YMatrix34& transform, bool noRecord);
    YSceneNode* LoadObjectByName(const char* name);

    // Nodes and records.
    void AddNode(YSceneNode* node, bool noRecord);
    /// The collision record or null.
    YRenderRecord* AddNodeRecord(YSceneNode* node);
    void RemoveNodeRecords(YSceneNode* node);
    void RemoveNode(YSceneNode* node);
    /// Refreshes the visuals of every listed node (visible and hidden)
    /// after the renderer's texture options changed.
    void RefreshNodeVisuals();
    YRenderRecord* AllocRecord();
    void FreeRecord(YRenderRecord* r);

    // Level loading.
    int LoadLevel(const char* name);
    /// Reads a level file's bytes into the level; on failure every node
    /// made so far is taken out again.
    int ReadHierarchy(const uint8_t* data, size_t size, const char* path);
    /// The load after the file was read: the hierarchy, the bounds, the
    /// grids and the world structures; all or nothing.
    int LoadLevelBytes(const uint8_t* data, size_t size);
    /// A bounding tree of group nodes over a chain of records linked
    /// through next; the records are freed.
    YSceneNode* BuildNodeTree(int32_t depth, YRenderRecord* chain);
    /// The node of the level's sun light, named "GlobalLight", facing the
    /// configured sun direction.
    void CreateGlobalLight();

    YView* CreateView(YView* view);
    int32_t ViewCount() const { return static_cast<int32_t>(m_views.size()); }
    YView* View(int32_t i) const { return m_views[static_cast<size_t>(i)]; }
    /// After a level load and at race start: every node primed for the
    /// first view (PrimeNodes).
    void FinishLoading();
    /// Only with a view: the renderer's matrix pool emptied, then every
    /// listed node (hidden list, then visible) gets a matrix slot and its
    /// update for the first view, forced.
    void PrimeNodes();

    // Frame render (YLevel_render.cpp).
    /// Draws the 3D part of one frame: every active view, then the overlay
    /// pass of every view. Does not begin or end the frame. Answers 1.
    int Render();
    /// The menu's car preview: one view with the reduced sequence.
    int RenderPreview(YView* view);
    YSceneHost* Host() const { return m_host; }
    /// The visible list's nodes that may be visible in the view.
    void CollectVisibleNodes(YView* view);
    void RunUpdatePass(YView* view);
    void RunDrawPass(YView* view);
    /// After the view's cull: every race car's YCarSight (seen time when
    /// its node is in the view; nearest camera and followed car over all
    /// views).
    void UpdateCarDistances();
    /// Hands out the culling-mask bits of the view's portal records.
    void AssignPortalMaskBits(YView* view);
    int32_t VisibleNodeCount() const { return m_visibleCount; }
    YSceneNode* VisibleNode(int32_t i) const { return m_visibleNodes[static_cast<size_t>(i)]; }
    /// The level's unique-id counter, then incremented.
    uint32_t NextUniqueId();

    void SetProgressCallback(YProgressSink* sink) { m_progress = sink; }

    // Lens flares, glows and name tags (YLevel_flares.cpp).
    /// Before each level load: the eight flare tables rebuilt and their
    /// textures and the glow texture requested.
    void LoadLensFlares();
    /// After the draw pass: the sun's flare request when the sun is in
    /// front of the view and the screen is not tinted.
    void AddSunFlare(YView* view);
    /// 1 when no node's visual stops the segment, else 0. skip's subtree
    /// is passed over; wholeLevel tests every node of the visible list,
    /// otherwise the view's visible nodes that are not background.
    int LineOfSight(const float from[3], const float to[3], YSceneNode* skip, bool wholeLevel);
    /// The view's glows, then its lens flares: requests that are weak, behind
    /// the camera, hidden or not refreshed this frame are retired first.
    void DrawGlowsAndFlares(YView* view);
    /// The names of the other cars over them (a race state exists).
    void DrawNameTags(YView* view);
    const YLensFlares& LensFlares() const { return m_flares; }
    YLensFlares& LensFlares() { return m_flares; }

    /// The node pool the level's nodes come from, and through it the
    /// scene's parts (grid, lists, classes, lights, shadows, portals); the
    /// scene world hands it in. Without one no object is instanced.
    void SetPool(YNodePool* pool) { m_pool = pool; }
    YNodePool* Pool() const { return m_pool; }
    /// The pool's links, empty without a pool.
    const YSceneLinks& Links() const;

    // Effects steps of the frame render (YLevel_effects.cpp), through the
    // pass the effects world hands in (none: nothing happens).
    void SetEffects(YLevelEffects* effects) { m_effects = effects; }
    YLevelEffects* Effects() const { return m_effects; }
    /// First view of every frame: the particle systems' update categories.
    void ScheduleUpdates();
    /// Per view: visibility, the smoke budget and the effects' sprites.
    void DrawEffects(YView* view);
    void SetRenderEnabled(int32_t on) { m_renderEnabled = on; }
    int32_t RenderEnabled() const { return m_renderEnabled; }
    void ReserveVertexScratch(uint32_t n);

    YRecordList& VisibleList() { return m_visible; }
    YRecordList& HiddenList() { return m_hidden; }
    YRecordList& CollisionList() { return m_collision; }
    YLevelGrids& Grids() { return m_grids; }
    const float* Bounds() const { return m_bounds; }
    const std::string& LevelPath() const { return m_levelPath; }
    const std::string& LastError() const { return m_error; }
    YSceneNode* StaticRoot() const { return m_staticRoot; }
    YSceneNode* HelperRoot() const { return m_helperRoot; }
    YSceneNode* TerrainNode() const { return m_terrain; }
    YSceneNode* LightNode() const { return m_lightNode; }
    // What the shadow manager asks: the grids' receivers and the light.
    int QueryShadowReceivers(const YVolumeQuery& volume, const float corners[8][3], YSceneNode* caster) override
    {
        return m_grids.QueryShadowReceivers(volume, corners, caster);
    }
    YSceneNode* ShadowLightNode() override { return m_lightNode; }
    /// The sun light's node takes the global light's place.
    void SetLightNode(YSceneNode* node) { m_lightNode = node; }
    int32_t ObjectFileCount() const { return static_cast<int32_t>(m_objectFiles.size()); }
    int32_t LevelFileCount() const { return static_cast<int32_t>(m_levelFiles.size()); }
    /// Records handed out and not freed.
    int32_t LiveRecordCount() const { return m_recordSlots - m_freeCount; }

    int32_t ownId = 0;

private:
    int OnFile(const char* path, const char* name, const char* extension, const YFindData& find) override;
    YSceneNode* Instance(YObjectFileEntry& entry, const char* instanceName, const YMatrix34* transform,
                         int32_t meshSetup, bool applySetup, bool noRecord, bool markCollision,
                         const char* variant = nullptr);
    int Progress(const char* text, float fraction);
    int Refuse(const char* what);
    void FreeRecords();
    void DeleteViews();
    /// Takes out everything the current load added.
    void UndoLoad();
    /// Hands a record's trigger block (at offset at) to the registry's
    /// trigger list; false when it refuses the block.
    bool TakeTriggers(YSceneNode& node, uint32_t count, uint32_t bytes, const uint8_t* data, size_t size, uint64_t at);
    void ComputeBounds();

    YSceneHost* m_host;
    YNodePool* m_pool = nullptr;
    std::vector<std::unique_ptr<YObjectFileEntry>> m_entries;
    std::vector<YObjectFileEntry*> m_buckets[kBuckets];
    std::vector<std::string> m_objectFiles;  ///< paths in scan order
    std::vector<YLevelFileRecord> m_levelFiles;
    YRecordList m_visible;
    YRecordList m_hidden;
    YRecordList m_collision;
    YSceneNode* m_lightNode = nullptr;
    std::vector<std::unique_ptr<YView>> m_ownedViews;
    std::vector<YView*> m_views;
    std::vector<YSceneNode*> m_carNodes;  ///< scratch of UpdateCarDistances
    float m_bounds[6] = {};
    YLevelGrids m_grids;
    std::vector<std::unique_ptr<YRenderRecord[]>> m_recordPages;
    int32_t m_recordSlots = 0;
    YRenderRecord* m_freeRecords = nullptr;
    int32_t m_freeCount = 0;
    YProgressSink* m_progress = nullptr;
    YLevelEffects* m_effects = nullptr;
    std::vector<uint32_t> m_vertexScratch;
    std::vector<uint8_t> m_flagScratch;
    int32_t m_renderEnabled = 1;
    std::string m_levelPath;
    std::string m_error;
    YSceneNode* m_staticRoot = nullptr;
    YSceneNode* m_helperRoot = nullptr;
    YSceneNode* m_terrain = nullptr;
    /// Top-level nodes kept by the cull pass for the current view; grows
    /// past its first 2000 entries instead of dropping nodes.
    std::vector<YSceneNode*> m_visibleNodes;
    int32_t m_visibleCount = 0;
    /// Roots the running load made: freed again when it fails.
    std::vector<YSceneNode*> m_loadRoots;
    /// Object files the running load read.
    std::vector<YObjectFileEntry*> m_loadedEntries;
    uint32_t m_uniqueId = 0;
    YLensFlares m_flares;
};
