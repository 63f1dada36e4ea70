/*
 * Keeps the registry of object and level files, makes node instances from them and loads whole
 * levels. An object file is read once into a prototype tree on its entry, and instances are clones
 * of that tree. LoadLevel reads the bytes, ReadHierarchy checks them and builds a static and a
 * helper tree, and LoadLevelBytes then sizes the grids and enters the nodes into the world. Nodes
 * are tracked by pooled records in a visible, a hidden and a collision list. While a load runs,
 * m_loadRoots and m_loadedEntries note what it made, so UndoLoad can take it back. Close must run
 * while the node pool still lives.
 */
#include "scene/YLevel.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/YLog.h"
#include "core/YMatrix34.h"
#include "core/YStr.h"
#include "platform/PlatFile.h"
#include "render/YTextureManager.h"
#include "scene/YLevelFormat.h"
#include "scene/YMemoryStream.h"
#include "scene/YNodeAttachment.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YObject.h"
#include "scene/YObjectClassRegistry.h"
#include "scene/YObjectFormat.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneLinks.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"

namespace {

// Compares without regard to case. The loop ends at the first terminator, and the last comparison
// is true just when both strings end there: "tree" and "tree1" differ. The casts keep toupper
// defined for characters above 127.
bool SameName(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

// Copies as many bytes as the matrix holds, so the file's placement must have the same float count
// and order; floats 9 to 11 are the translation.
YMatrix34 MatrixOf(const float m[levelfile::kPlacementFloats])
{
    YMatrix34 r;
    std::memcpy(r.m, m, sizeof r.m);
    return r;
}

bool Finite(const float* f, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(f[i]))
            return false;
    }
    return true;
}

// The end of the visual record at pos: prefix chunks (animation, caster,
// parameters) and one class chunk, each inside the file; 0 when it is not.
uint64_t VisualRecordEnd(const uint8_t* data, uint64_t size, uint64_t pos)
{
    // A chunk's size includes its header, so the minimum check also makes each turn move forward
    // and the loop end. With a prefix chunk of 24 bytes at 100 and a class chunk of 200 after it,
    // the result is 324.
    for (;;) {
        if (pos + objfile::kChunkHeaderBytes > size)
            return 0;
        YByteReader r(data + pos, objfile::kChunkHeaderBytes);
        const uint32_t type = r.U32();
        const uint64_t chunk = r.U32();
        if (chunk < objfile::kChunkHeaderBytes || pos + chunk > size)
            return 0;
        pos += chunk;
        if (type != objfile::kChunkAnimation && type != objfile::kChunkCaster && type != objfile::kChunkParams)
            return pos;
    }
}

}  // namespace

YLevel::YLevel(YSceneHost* host) : m_host(host) { std::memcpy(m_bounds, YLevelGrids::kDefaultBounds, sizeof m_bounds); }

// The nodes belong to the application's pool, which may be gone by now:
// Close gives them back while both live.
YLevel::~YLevel() = default;

const YSceneLinks& YLevel::Links() const
{
    // Static, because a reference is returned; callers can read the links without a pool and find
    // the default values.
    static const YSceneLinks kNone;
    return m_pool ? m_pool->Links() : kNone;
}

// ---------------------------------------------------------------------------
// Registry of object files

uint32_t YLevel::ObjectNameHash(const char* name)
{
    // Letters are folded to upper case so that names SameName calls equal land in the same bucket.
    // "abc" runs through 0x41 and 0x4142 to 0x414202, where the shifted-down byte 0x41 has mixed
    // into the last letter.
    uint32_t h = 0;
    for (const char* p = name; *p; ++p)
        h = (h << 8) ^ static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(*p))) ^ (h >> 8);
    return h;
}

// Lets numbered instances share one object file: "crate 07" becomes "crate", while "lamp2b" stays
// as it is. A name made of digits and spaces alone becomes empty.
std::string YLevel::StripTrailingDigits(const char* name)
{
    size_t n = std::strlen(name);
    while (n > 0) {
        const auto c = static_cast<unsigned char>(name[n - 1]);
        if (!std::isdigit(c) && !std::isspace(c))
            break;
        --n;
    }
    return std::string(name, n);
}

void YLevel::Init()
{
    // The buckets hold plain pointers into m_entries, so they are emptied first. Prototype trees
    // on the entries are not given back here; Clear does that.
    for (auto& b : m_buckets)
        b.clear();
    m_entries.clear();
    m_objectFiles.clear();
    m_levelFiles.clear();
    if (!m_host)
        return;
    const std::string dir = m_host->ObjectDirectory();
    ScanDirectory(dir.c_str());
}

void YLevel::ScanDirectory(const char* dir)
{
    YDirScanner* scanner = m_host ? m_host->DirScanner() : nullptr;
    // The scan reports through OnFile, which appends to m_objectFiles; starting at the old size
    // keeps files of earlier scans from being entered again.
    const size_t first = m_objectFiles.size();
    if (scanner)
        scanner->Scan(YDirScanner::kObjects, dir, this, 1);
    for (size_t i = first; i < m_objectFiles.size(); ++i) {
        const std::string& path = m_objectFiles[i];
        // The key is the file name without directory and last extension, with either slash
        // accepted: "objects/tree.big.y" gives "tree.big".
        size_t slash = path.find_last_of("/\\");
        std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
        const size_t dot = name.find_last_of('.');
        if (dot != std::string::npos)
            name.resize(dot);
        // The first file found under a name wins; later ones with the same name in other case or
        // directories are passed over.
        if (FindObjectFile(name.c_str()))
            continue;
        auto entry = std::make_unique<YObjectFileEntry>();
        entry->name = name;
        entry->path = path;
        auto& bucket = m_buckets[ObjectNameHash(name.c_str()) % kBuckets];
        // The bucket's plain pointer stays good when the entry moves into m_entries, since moving
        // a unique_ptr leaves the object where it is.
        bucket.insert(bucket.begin(), entry.get());
        m_entries.push_back(std::move(entry));
    }
}

int YLevel::OnFile(const char* path, const char* name, const char* extension, const YFindData&)
{
    // The extension is compared without a dot and in either case; a file with another extension is
    // taken as a level file.
    if (SameName(extension, "y"))
        m_objectFiles.emplace_back(path);
    else
        m_levelFiles.push_back({name, path});
    return 1;
}

YObjectFileEntry* YLevel::FindObjectFile(const char* name)
{
    if (!name)
        return nullptr;
    // Different names can share a bucket, so the name itself is compared as well.
    for (YObjectFileEntry* e : m_buckets[ObjectNameHash(name) % kBuckets]) {
        if (SameName(e->name.c_str(), name))
            return e;
    }
    return nullptr;
}

const char* YLevel::FindLevelFile(const char* name) const
{
    if (!name)
        return nullptr;
    for (const YLevelFileRecord& r : m_levelFiles) {
        // The pointer leads into the record's string and lasts until m_levelFiles changes.
        if (SameName(r.name.c_str(), name))
            return r.path.c_str();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Instances

YSceneNode* YLevel::Instance(YObjectFileEntry& entry, const char* instanceName, const YMatrix34* transform,
                             int32_t meshSetup, bool applySetup, bool noRecord, bool markCollision, const char* variant)
{
    YNodePool* pool = Pool();
    if (!pool)
        return nullptr;
    // The first instance of a file reads its prototype; later ones just clone it. Noting the entry
    // in m_loadedEntries lets UndoLoad drop prototypes that a failed load brought in.
    if (!entry.root) {
        YObjectReader reader(m_host, *pool, Links().classes);
        if (!reader.ReadFile(entry))
            return nullptr;
        m_loadedEntries.push_back(&entry);
    }
    // The prototype itself never enters the level, so changes to an instance's transform or name
    // leave it untouched for later clones.
    YSceneNode* clone = entry.root->CloneTree();
    if (!clone)
        return nullptr;
    YMatrix34 m;
    if (transform)
        m = *transform;
    else
        m.SetIdentity();
    clone->SetTransform(m);
    clone->SetName(instanceName);
    if (markCollision)
        clone->MarkMeshCollision();
    clone->MakeVisualsUnique();
    // Level objects come in with noRecord set, because the root of the tree they are put in later
    // carries the record for them.
    if (!noRecord) {
        AddNodeRecord(clone);
        if (YNodeRegistry* registry = pool->Registry())
            registry->Register(clone);
    }
    if (applySetup)
        clone->SetupMeshes(meshSetup, variant, true);
    clone->InitVisuals();
    // The world matrix is brought up to date before the physics bodies are created, so the
    // placement set above is in force by then.
    clone->UpdateWorldMatrix(nullptr);
    clone->CreatePhysicsBodies();
    return clone;
}

YSceneNode* YLevel::LoadObjectInstance(const char* name, int32_t meshSetup, bool noRecord, const char* variant)
{
    if (!name)
        return nullptr;
    YObjectFileEntry* entry = FindObjectFile(StripTrailingDigits(name).c_str());
    if (!entry)
        return nullptr;
    // Zero means no mesh setup at all, a negative value applies setup 0 and a positive one applies
    // itself: 3 gives setup 3, -1 gives setup 0.
    return Instance(*entry, name, nullptr, meshSetup > 0 ? meshSetup : 0, meshSetup != 0, noRecord, false, variant);
}

YSceneNode* YLevel::LoadLevelObjectInstance(const char* name, int32_t meshSetup, const YMatrix34& transform,
                                            bool noRecord)
{
    if (!name)
        return nullptr;
    YObjectFileEntry* entry = FindObjectFile(StripTrailingDigits(name).c_str());
    if (!entry)
        return nullptr;
    // Unlike LoadObjectInstance, the setup is applied here even when it is 0.
    return Instance(*entry, name, &transform, meshSetup, true, noRecord, false);
}

YSceneNode* YLevel::LoadObjectByName(const char* name)
{
    // The name is looked up whole, trailing digits included, and the instance gets its collision
    // marked and a record; the terrain is made this way.
    YObjectFileEntry* entry = FindObjectFile(name);
    if (!entry)
        return nullptr;
    return Instance(*entry, name, nullptr, 0, true, false, true);
}

// ---------------------------------------------------------------------------
// Records

YRenderRecord* YLevel::AllocRecord()
{
    YRenderRecord* r;
    // Freed records are reused first; they are chained through previous.
    if (m_freeRecords) {
        r = m_freeRecords;
        m_freeRecords = r->previous;
        --m_freeCount;
    } else {
        // Slots count records ever taken from pages, so a new page is due when they equal the
        // pages' total. Pages are separate arrays, which keeps record pointers good while the
        // vector of pages grows.
        if (m_recordSlots == static_cast<int32_t>(m_recordPages.size()) * kRecordsPerPage)
            m_recordPages.emplace_back(new YRenderRecord[kRecordsPerPage]);
        r = &m_recordPages.back()[m_recordSlots % kRecordsPerPage];
        ++m_recordSlots;
    }
    *r = YRenderRecord{};
    return r;
}

void YLevel::FreeRecord(YRenderRecord* r)
{
    // Both links are overwritten, so the record must be out of its list before it comes here.
    r->node = nullptr;
    r->next = nullptr;
    r->previous = m_freeRecords;
    m_freeRecords = r;
    ++m_freeCount;
}

void YLevel::AddNode(YSceneNode* node, bool noRecord)
{
    node->MakeVisualsUnique();
    if (noRecord)
        return;
    AddNodeRecord(node);
    if (YNodeRegistry* registry = Pool() ? Pool()->Registry() : nullptr)
        registry->Register(node);
}

// Enters the node in the hidden or visible list by its flag and, when its subtree has collision,
// in the collision list through a second record. renderRecord points to the first alone; the
// collision record is returned, or null when there is none.
YRenderRecord* YLevel::AddNodeRecord(YSceneNode* node)
{
    YRenderRecord* r = AllocRecord();
    r->node = node;
    node->renderRecord = r;
    ((node->flags & YSceneNode::kHidden) ? m_hidden : m_visible).PushFront(r);
    if (!node->MarkCollisionSubtree())
        return nullptr;
    YRenderRecord* c = AllocRecord();
    c->node = node;
    return m_collision.PushFront(c);
}

void YLevel::RemoveNodeRecords(YSceneNode* node)
{
    YRenderRecord* r = node->renderRecord;
    // Read before ShowSubtree, which may change the flag that tells which list the record was in.
    const bool wasHidden = (node->flags & YSceneNode::kHidden) != 0;
    node->ShowSubtree(true);
    // A record has to be unlinked from the list that really holds it, or the other list's head and
    // links would be damaged. A hidden node whose links lead elsewhere is still in m_hidden after
    // being shown.
    if (r) {
        // Showing moves the record when the pool's links route the lists here.
        const bool moved = Links().NodeList(false) == &m_visible;
        ((wasHidden && !moved) ? m_hidden : m_visible).Remove(r);
        FreeRecord(r);
        node->renderRecord = nullptr;
    }
    if (node->flags & YSceneNode::kSubtreeCollision) {
        // The node keeps no pointer to its collision record, so the list is searched;
        // AddNodeRecord makes at most one per call, hence the break.
        for (YRenderRecord* c = m_collision.head; c; c = c->next) {
            if (c->node == node) {
                m_collision.Remove(c);
                FreeRecord(c);
                break;
            }
        }
    }
}

void YLevel::RemoveNode(YSceneNode* node)
{
    if (!node)
        return;
    // The node leaves the world, the record lists and the registry while it is still alive;
    // freeing comes last because those steps read it.
    node->RemoveOwnersFromWorld();
    RemoveNodeRecords(node);
    YNodePool* pool = node->Pool();
    if (pool && pool->Registry())
        pool->Registry()->Unregister(node);
    if (pool)
        pool->Free(node);
}

YView* YLevel::CreateView(YView* view)
{
    // A view passed in stays the caller's and is just listed; one made here is also owned, and
    // DeleteViews destroys it.
    if (!view) {
        m_ownedViews.emplace_back(new YView(m_host));
        view = m_ownedViews.back().get();
    }
    m_views.push_back(view);
    return view;
}

uint32_t YLevel::NextUniqueId() { return m_uniqueId++; }

void YLevel::ReserveVertexScratch(uint32_t n)
{
    // The buffers grow and never shrink here, so repeated calls with smaller counts cost nothing.
    // The product is taken in 64 bits: 2,000,000,000 vertices need 6,000,000,000 floats, which
    // would wrap in 32.
    if (m_vertexScratch.size() < 3ull * n)
        m_vertexScratch.resize(3ull * n);
    if (m_flagScratch.size() < n)
        m_flagScratch.resize(n);
}

// ---------------------------------------------------------------------------
// Lifecycle

void YLevel::ResetGrids() { m_grids.ResetGrids(m_host ? m_host->NodeCellSize() : YLevelGrids::kDefaultNodeSize); }

void YLevel::DeleteViews()
{
    // The plain pointers go first, so the list never names a destroyed view.
    m_views.clear();
    m_ownedViews.clear();
}

void YLevel::FreeRecords()
{
    // The free list runs through these pages, so its head must go with them. No record list may
    // still be in use at this point; Clear empties the three before it calls this.
    m_recordPages.clear();
    m_recordSlots = 0;
    m_freeRecords = nullptr;
    m_freeCount = 0;
}

void YLevel::Clear()
{
    m_lightNode = nullptr;
    ResetGrids();
    for (YRecordList* list : {&m_visible, &m_hidden}) {
        // The link is read before the node is freed, and renderRecord is cleared so that the node
        // does not keep pointing to a record whose page is about to go.
        for (YRenderRecord* r = list->head; r;) {
            YRenderRecord* next = r->next;
            YSceneNode* n = r->node;
            if (n) {
                n->renderRecord = nullptr;
                if (YNodePool* pool = n->Pool())
                    pool->Free(n);
            }
            r = next;
        }
        *list = YRecordList{};
    }
    // Collision records name nodes that also had a record in the lists above, so nothing is freed
    // through them.
    m_collision = YRecordList{};
    DeleteViews();
    // Prototypes go back to the pool but the entries stay, so their files can be read again for
    // the next level without a new scan.
    for (auto& e : m_entries) {
        if (e->root && Pool())
            Pool()->Free(e->root);
        e->root = nullptr;
    }
    FreeRecords();
    m_staticRoot = m_helperRoot = m_terrain = nullptr;
    m_visibleCount = 0;
    m_loadRoots.clear();
    m_loadedEntries.clear();
    std::memcpy(m_bounds, YLevelGrids::kDefaultBounds, sizeof m_bounds);
}

void YLevel::Close()
{
    // Clear has to run first: it reaches the prototypes through m_entries, which is emptied below.
    Clear();
    for (auto& b : m_buckets)
        b.clear();
    m_entries.clear();
    m_objectFiles.clear();
    m_levelFiles.clear();
    m_vertexScratch.clear();
    m_flagScratch.clear();
    m_levelPath.clear();
}

// ---------------------------------------------------------------------------
// Level loading

int YLevel::Progress(const char* text, float fraction) { return m_progress ? m_progress->Report(text, fraction) : 1; }

int YLevel::Refuse(const char* what)
{
    // The first reason is the one kept and logged; later refusals of the same load do not replace
    // it. The result is always 0, so callers can return it directly.
    if (m_error.empty()) {
        m_error = what;
        YLog("level", "%s: %s", MessagePath(m_levelPath.c_str()).c_str(), what);
    }
    return 0;
}

void YLevel::UndoLoad()
{
    for (YSceneNode* n : m_loadRoots) {
        if (!n)
            continue;
        // Objects of an unfinished load have no record yet and go straight back to their pool; the
        // terrain and the tree roots have one and need the full removal.
        if (n->renderRecord) {
            RemoveNode(n);
        } else if (YNodePool* pool = n->Pool()) {
            if (pool->Registry())
                pool->Registry()->Unregister(n);
            pool->Free(n);
        }
    }
    m_loadRoots.clear();
    // Just the prototypes this load read are dropped; those loaded before it stay on their
    // entries.
    for (YObjectFileEntry* e : m_loadedEntries) {
        if (e->root && Pool())
            Pool()->Free(e->root);
        e->root = nullptr;
    }
    m_loadedEntries.clear();
    m_staticRoot = m_helperRoot = m_terrain = nullptr;
    ResetGrids();
    std::memcpy(m_bounds, YLevelGrids::kDefaultBounds, sizeof m_bounds);
}

void YLevel::ComputeBounds()
{
    // The range starts inverted so that the first node sets both ends.
    for (int k = 0; k < 3; ++k) {
        m_bounds[k] = 1e10f;
        m_bounds[k + 3] = -1e10f;
    }
    for (YRecordList* list : {&m_hidden, &m_visible}) {
        for (YRenderRecord* r = list->head; r; r = r->next) {
            const YSceneNode* n = r->node;
            for (int k = 0; k < 3; ++k) {
                float lo, hi;
                // The box is centre and half extent: centre 10 and half extent 4 span 6 to 14.
                // Without a valid box the sphere stands in.
                if (n->flags & YSceneNode::kBoxValid) {
                    lo = n->box[k] - n->box[k + 3];
                    hi = n->box[k] + n->box[k + 3];
                } else {
                    lo = n->WorldPosition()[k] - n->radius;
                    hi = n->WorldPosition()[k] + n->radius;
                }
                if (lo < m_bounds[k])
                    m_bounds[k] = lo;
                if (hi > m_bounds[k + 3])
                    m_bounds[k + 3] = hi;
            }
        }
    }
}

int YLevel::LoadLevel(const char* name)
{
    m_error.clear();
    const char* found = FindLevelFile(name);
    if (!found) {
        YLog("level", "no level file \"%s\"", name ? name : "");
        return 0;
    }
    // Copied, because the pointer leads into the level file list.
    const std::string path = found;
    FILE* f = plat::OpenFile(path, "rb");
    if (!f) {
        YLog("level", "%s: cannot open the file", MessagePath(path.c_str()).c_str());
        return 0;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    // Reading stops once the limit is passed, so an oversized file costs at most one buffer beyond
    // it and is then told apart by its size.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() <= levelfile::kMaxFileBytes)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    if (bytes.size() > levelfile::kMaxFileBytes) {
        YLog("level", "%s: file larger than %u MB", MessagePath(path.c_str()).c_str(),
             unsigned(levelfile::kMaxFileBytes >> 20));
        return 0;
    }
    if (!Progress("Loading level...", 0.0f))
        return 0;
    // Set after the file has been read and the first report accepted, so an earlier failure leaves
    // the previous path in place.
    m_levelPath = path;
    YTextureManager* textures = m_host ? m_host->Textures() : nullptr;
    if (textures)
        std::snprintf(textures->levelName, sizeof textures->levelName, "%s", name);
    return LoadLevelBytes(bytes.data(), bytes.size());
}

int YLevel::LoadLevelBytes(const uint8_t* data, size_t size)
{
    m_error.clear();
    YTextureManager* textures = m_host ? m_host->Textures() : nullptr;
    const int read = ReadHierarchy(data, size, m_levelPath.c_str());
    // Cleared on success and failure alike, so later texture requests do not fall into a group
    // left over from this load.
    if (textures)
        textures->groupName[0] = '\0';
    // ReadHierarchy has already undone its own work when it fails.
    if (!read)
        return 0;
    if (!Progress("Preparing structures ...", 0.98f)) {
        UndoLoad();
        return Refuse("cancelled");
    }
    // The host's lists are emptied before AddToWorld below, since they are filled from the nodes.
    if (m_host)
        m_host->ClearLevelLists();
    // The order matters: the bounds come from the recorded nodes, the grids are laid out over
    // those bounds, and then the nodes are entered.
    ComputeBounds();
    m_grids.ResetGrids(m_bounds, m_host ? m_host->NodeCellSize() : YLevelGrids::kDefaultNodeSize);
    for (YRecordList* list : {&m_hidden, &m_visible}) {
        for (YRenderRecord* r = list->head; r; r = r->next)
            r->node->AddToWorld(nullptr, nullptr, true);
    }
    if (m_host)
        m_host->SetupMissionItems();
    // The roots are group nodes without bounds of their own until their children have been
    // measured; either may be missing.
    for (YSceneNode* root : {m_staticRoot, m_helperRoot}) {
        if (!root)
            continue;
        YBox box;
        root->ComputeBoundingSphere(box);
        root->UpdateBoundsUpward();
    }
    if (m_host) {
        m_host->SyncEntityTransforms();
        m_host->PruneArenaStartPlaces();
    }
    if (!Progress("Level loaded", 1.0f)) {
        // The lists filled from the nodes go with them.
        if (m_host)
            m_host->ClearLevelLists();
        UndoLoad();
        return Refuse("cancelled");
    }
    // From here the load stands. The undo lists are dropped because the nodes now belong to the
    // record lists, which Clear empties.
    m_loadRoots.clear();
    m_loadedEntries.clear();
    if (textures) {
        textures->Request("hud_aim", 3, 0x1008E);
        textures->Request("hud_arrow2", 3, 0x1008E);
    }
    if (m_host)
        m_host->LinkTriggers();
    return 1;
}

bool YLevel::TakeTriggers(YSceneNode& node, uint32_t count, uint32_t bytes, const uint8_t* data, size_t size,
                          uint64_t at)
{
    const YObjectClassRegistry* classes = Links().classes;
    // Without a class registry nobody takes the block, and that counts as success. With one, a
    // count or size that would turn negative as int32_t, such as 0x80000000, is refused, as is a
    // start beyond the data.
    if (!classes || count > 0x7FFFFFFFu || bytes > 0x7FFFFFFFu || at > size)
        return classes == nullptr;
    return classes->LevelTriggerBlock(node, static_cast<int32_t>(count), static_cast<int32_t>(bytes), data + at,
                                      size - static_cast<size_t>(at)) != 0;
}

int YLevel::ReadHierarchy(const uint8_t* data, size_t size, const char* path)
{
    using namespace levelfile;
    // The comparison also keeps the string from being assigned to itself when LoadLevelBytes
    // passes its own m_levelPath.
    if (path && m_levelPath != path)
        m_levelPath = path;
    m_loadRoots.clear();
    m_loadedEntries.clear();
    const uint64_t fileSize = size;
    if (fileSize > kMaxFileBytes)
        return Refuse("file too large");
    YByteReader r(data, size);
    Header h;
    h.Read(r);
    if (!r.Ok())
        return Refuse("short header");
    if (!h.Valid())
        return Refuse("not a level file or unknown version");
    // The empty version is a valid level: it succeeds without terrain, objects or helpers.
    if (h.version == kVersionEmpty)
        return 1;
    LevelBlock b;
    b.Read(r);
    if (!r.Ok())
        return Refuse("short level block");
    if (!Finite(b.ambient, 3) || !Finite(b.lightDirection, 3) || !std::isfinite(b.lightAmount))
        return Refuse("level light not finite");
    // Offset and size are added in 64 bits, so a large offset cannot wrap round and pass the
    // check.
    const uint64_t poolOffset = b.poolOffset;
    const uint64_t poolSize = h.poolSize;
    if (poolSize == 0 || poolOffset + poolSize > fileSize)
        return Refuse("string pool outside the file");
    const char* pool = reinterpret_cast<const char*>(data + poolOffset);
    // The terrain's name is the string at offset 0 of the pool.
    const char* terrainName = PoolName(pool, poolSize, 0);
    if (!terrainName)
        return Refuse("terrain name not terminated");

    // Check every record, trigger block and helper visual before a node is
    // made; counts are bounded by the bytes their records need.
    const uint32_t version = h.version;
    const uint64_t objectCount = b.objectCount;
    const uint64_t helperCount = b.helperCount;
    // Checked before the vectors below are sized, so a damaged count cannot ask for more records
    // than the file could hold.
    if (kFirstRecord + objectCount * ObjectRecordBytes(version) > fileSize)
        return Refuse("object count beyond the file");
    if (helperCount * (HelperRecordBytes(version) + objfile::kChunkHeaderBytes) > fileSize)
        return Refuse("helper count beyond the file");
    std::vector<ObjectRecord> objects(static_cast<size_t>(objectCount));
    std::vector<HelperRecord> helpers(static_cast<size_t>(helperCount));
    std::vector<uint64_t> visualAt(static_cast<size_t>(helperCount));
    // Where each record's trigger block starts (0: none).
    std::vector<uint64_t> objectTriggerAt(static_cast<size_t>(objectCount), 0);
    std::vector<uint64_t> helperTriggerAt(static_cast<size_t>(helperCount), 0);
    // Records vary in length with their trigger blocks, and helpers with their visuals, so this
    // pass walks them in order and notes where each variable part starts; the build pass uses
    // those offsets.
    uint64_t pos = kFirstRecord;
    for (uint64_t i = 0; i < objectCount; ++i) {
        if (pos + ObjectRecordBytes(version) > fileSize)
            return Refuse("short object record");
        YByteReader rr(data + pos, ObjectRecordBytes(version));
        ObjectRecord& o = objects[static_cast<size_t>(i)];
        o.Read(rr, version);
        pos += ObjectRecordBytes(version);
        if (!PoolName(pool, poolSize, o.nameOffset))
            return Refuse("object name outside the pool");
        if (!Finite(o.placement, kPlacementFloats))
            return Refuse("object placement not finite");
        // The block's bytes are stepped over just when there are triggers; with a count of 0 the
        // next record follows at once, whatever triggerBytes says.
        if (o.triggerCount != 0) {
            if (pos + o.triggerBytes > fileSize)
                return Refuse("object trigger block beyond the file");
            objectTriggerAt[static_cast<size_t>(i)] = pos;
            pos += o.triggerBytes;
        }
    }
    for (uint64_t i = 0; i < helperCount; ++i) {
        if (pos + HelperRecordBytes(version) > fileSize)
            return Refuse("short helper record");
        YByteReader rr(data + pos, HelperRecordBytes(version));
        HelperRecord& hr = helpers[static_cast<size_t>(i)];
        hr.Read(rr, version);
        pos += HelperRecordBytes(version);
        if (!PoolName(pool, poolSize, hr.nameOffset))
            return Refuse("helper name outside the pool");
        // Parents must come earlier, so the parent's node exists when the child is built and no
        // cycle can form: helper 2 may name 0, 1 or, for none, -1.
        if (hr.parent < -1 || static_cast<int64_t>(hr.parent) >= static_cast<int64_t>(i))
            return Refuse("helper parent not an earlier helper");
        if (!Finite(hr.placement, kPlacementFloats))
            return Refuse("helper placement not finite");
        // Noted for the build pass; VisualRecordEnd just measures the visual here. Its result of 0
        // can mean nothing but failure, since a visual never ends at the file start.
        visualAt[static_cast<size_t>(i)] = pos;
        pos = VisualRecordEnd(data, fileSize, pos);
        if (pos == 0)
            return Refuse("helper visual outside the file");
        if (hr.triggerCount != 0) {
            if (pos + hr.triggerBytes > fileSize)
                return Refuse("helper trigger block beyond the file");
            helperTriggerAt[static_cast<size_t>(i)] = pos;
            pos += hr.triggerBytes;
        }
    }

    // Nothing has been made up to here, so the refusals above and the next one need no UndoLoad.
    YNodePool* nodes = Pool();
    if (!nodes)
        return Refuse("no node pool");
    if (!Progress("Loading terrain physic ... ", 0.0f))
        return Refuse("cancelled");
    m_terrain = LoadObjectByName(terrainName);
    // The terrain gets its own record and stays outside the two trees, so it is listed for undoing
    // by itself.
    if (m_terrain)
        m_loadRoots.push_back(m_terrain);
    if (!Progress("Loading terrain ...", 0.15f)) {
        UndoLoad();
        return Refuse("cancelled");
    }
    if (!m_terrain) {
        UndoLoad();
        return Refuse("the terrain object cannot be made");
    }

    if (m_host) {
        float dir[3] = {b.lightDirection[0], b.lightDirection[1], b.lightDirection[2]};
        const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        // A direction of zero length, or one whose squares overflow, is passed on as it is; (0, 3,
        // 4) becomes (0, 0.6, 0.8).
        if (len > 0.0f && std::isfinite(len)) {
            for (float& d : dir)
                d /= len;
        }
        m_host->SetLevelLight(b.ambient, dir, b.lightAmount > 1.0f ? 1.0f : b.lightAmount);
    }

    std::vector<YSceneNode*> top;
    top.reserve(static_cast<size_t>(objectCount + helperCount));
    for (size_t i = 0; i < objects.size(); ++i) {
        const ObjectRecord& o = objects[i];
        const char* name = PoolName(pool, poolSize, o.nameOffset);
        YObjectFileEntry* entry = FindObjectFile(StripTrailingDigits(name).c_str());
        // Progress is reported just for objects whose file must still be read; further instances
        // are clones and report nothing. With four objects the third reports 0.6 + 0.3 * 2 / 3 =
        // 0.8, and a single object avoids dividing by zero.
        if (m_progress && m_progress->WantsObjectProgress() && entry && !entry->root) {
            char text[320];
            std::snprintf(text, sizeof text, "Loading object: %.256s ...", name);
            const float fraction = objects.size() > 1
                                       ? 0.6f + 0.3f * static_cast<float>(i) / static_cast<float>(objects.size() - 1)
                                       : 0.6f;
            if (!Progress(text, fraction)) {
                UndoLoad();
                return Refuse("cancelled");
            }
        }
        const YMatrix34 placement = MatrixOf(o.placement);
        // Made without a record: the tree root built below gets the one that stands for its nodes.
        YSceneNode* node = LoadLevelObjectInstance(name, o.meshSetup, placement, true);
        if (!node) {
            YLog("level", "%s: object \"%s\" cannot be made; a box stands in", MessagePath(m_levelPath.c_str()).c_str(),
                 name);
            node = nodes->Alloc(false);
            YMatrix34 m;
            m.SetIdentity();
            std::memcpy(&m.m[9], &placement.m[9], 3 * sizeof(float));
            if (YObject* box = m_host ? m_host->MakePlaceholderBox(name, m) : nullptr)
                node->SetVisual(box);
            node->SetName(name);
            node->radius = 1.0f;
            node->SetTransform(m);
            node->UpdateWorldMatrix(nullptr);
        }
        top.push_back(node);
        // Listed before the triggers are read, so a refused block frees this node too.
        m_loadRoots.push_back(node);
        if (o.triggerCount != 0 &&
            !TakeTriggers(*node, o.triggerCount, o.triggerBytes, data, size, objectTriggerAt[i])) {
            UndoLoad();
            return Refuse("object trigger block refused");
        }
    }

    if (!Progress("Initializing helpers...", 0.92f)) {
        UndoLoad();
        return Refuse("cancelled");
    }
    // Helper visuals lie inside the level file itself, so one reader works on the level's bytes
    // through a memory stream, starting at the offsets noted above.
    YObjectReader reader(m_host, *nodes, Links().classes);
    reader.SetFileName(m_levelPath);
    YMemoryStream stream(data, size);
    std::vector<YSceneNode*> helperNodes(helpers.size(), nullptr);
    for (size_t i = 0; i < helpers.size(); ++i) {
        const HelperRecord& hr = helpers[i];
        uint64_t running = visualAt[i];
        YObject* visual = nullptr;
        YNodeAttachment* list = nullptr;
        if (!reader.ReadObjectVisuals(stream, running, visual, list)) {
            UndoLoad();
            return Refuse("helper visual cannot be read");
        }
        const YMatrix34 placement = MatrixOf(hr.placement);
        YSceneNode* node = nodes->Alloc(false);
        while (list) {
            // The link is read before the attachment is appended to the node, since appending may
            // rewrite it.
            YNodeAttachment* next = list->next;
            node->AppendAttachment(list);
            list = next;
        }
        node->SetVisual(visual);
        node->radius = 0.0f;
        node->SetName(PoolName(pool, poolSize, hr.nameOffset));
        node->local = placement;
        node->world = placement;
        node->RecomputeBox();
        helperNodes[i] = node;
        // A child hangs under its parent and is reached through it; just helpers without a parent
        // go into the trees and the undo list.
        if (hr.parent >= 0) {
            helperNodes[static_cast<size_t>(hr.parent)]->AttachChild(node, false);
        } else {
            top.push_back(node);
            m_loadRoots.push_back(node);
        }
        node->SetupMeshes(0, nullptr, true);
        node->InitVisuals();
        node->AddBeamLights();
        if (hr.triggerCount != 0 &&
            !TakeTriggers(*node, hr.triggerCount, hr.triggerBytes, data, size, helperTriggerAt[i])) {
            UndoLoad();
            return Refuse("helper trigger block refused");
        }
    }

    // The answer is not looked at here; a cancel is taken at the reports after the trees are
    // built.
    Progress("Creating hierarchy", 0.94f);
    YRenderRecord* staticChain = nullptr;
    YRenderRecord* helperChain = nullptr;
    for (YSceneNode* node : top) {
        YRenderRecord* rec = AllocRecord();
        rec->node = node;
        // The nodes are sorted into two chains of borrowed records, newest first. BuildNodeTree
        // consumes these records, so they never enter the visible or hidden list. Mission helpers
        // are flagged hidden one by one here, ahead of the ShowSubtree call on their root.
        YRenderRecord*& chain = node->IsMissionHelper() ? helperChain : staticChain;
        if (&chain == &helperChain)
            node->flags |= YSceneNode::kHidden;
        rec->next = chain;
        chain = rec;
    }
    // The nodes now hang in the trees: the trees are what a failure undoes.
    m_loadRoots.clear();
    if (m_terrain)
        m_loadRoots.push_back(m_terrain);
    // Both trees are built before either report so that a cancel finds
    // every node in a tree.
    YNodeRegistry* registry = nodes->Registry();
    for (int helper = 0; helper < 2; ++helper) {
        YRenderRecord* chain = helper ? helperChain : staticChain;
        if (!chain)
            continue;
        // With a single node in the chain the root is that node itself, not a group.
        YSceneNode* root = BuildNodeTree(kTreeDepth, chain);
        (helper ? m_helperRoot : m_staticRoot) = root;
        m_loadRoots.push_back(root);
        root->MakeVisualsUnique();
        AddNodeRecord(root);
        if (registry)
            registry->Register(root);
        // Called after AddNodeRecord, because hiding has to act on a root that already has its
        // record.
        if (helper)
            root->ShowSubtree(false);
    }
    // Each tree reports just when it exists; a cancel at the second also undoes the static tree.
    if ((m_staticRoot && !Progress("Updating data", 0.96f)) || (m_helperRoot && !Progress("Updating data", 0.97f))) {
        UndoLoad();
        return Refuse("cancelled");
    }
    m_terrain->UpdateBoundsUpward();
    return 1;
}

// Builds a tree by halving the widest axis until a part is small or depth runs out. It consumes
// the chain: its records go back to the free list and just the nodes remain. An empty chain gives
// null.
YSceneNode* YLevel::BuildNodeTree(int32_t depth, YRenderRecord* chain)
{
    if (!chain)
        return nullptr;
    // A lone node is returned as it is, which saves a group around a single child.
    if (!chain->next) {
        YSceneNode* n = chain->node;
        FreeRecord(chain);
        return n;
    }
    YSceneNode* group = Pool()->Alloc(false);
    group->flags |= YSceneNode::kGroupNode;
    int32_t count = 0;
    float lo[3] = {1e30f, 1e30f, 1e30f};
    float hi[3] = {-1e30f, -1e30f, -1e30f};
    for (YRenderRecord* r = chain; r; r = r->next) {
        ++count;
        const float* p = r->node->WorldPosition();
        for (int k = 0; k < 3; ++k) {
            lo[k] = p[k] < lo[k] ? p[k] : lo[k];
            hi[k] = p[k] > hi[k] ? p[k] : hi[k];
        }
    }
    // Two nodes gain nothing from a split and become direct children. The depth limit also ends
    // the recursion when nodes share one position and land on the same side each time.
    if (depth > 0 && count >= 3) {
        int axis = 0;
        for (int k = 1; k < 3; ++k) {
            // The strict comparison keeps the earlier axis when two extents are equal.
            if (hi[k] - lo[k] > hi[axis] - lo[axis])
                axis = k;
        }
        const float split = 0.5f * (lo[axis] + hi[axis]);
        YRenderRecord* lower = nullptr;
        YRenderRecord* upper = nullptr;
        for (YRenderRecord* r = chain; r;) {
            YRenderRecord* next = r->next;
            // A node exactly on the split goes up. For x = 0, 10 and 100 the split is 50: the
            // first two form a group below, and the third becomes a direct child. The link is
            // saved first because the record is pushed onto its new chain.
            YRenderRecord*& to = r->node->WorldPosition()[axis] >= split ? upper : lower;
            r->next = to;
            to = r;
            r = next;
        }
        for (YRenderRecord* part : {lower, upper}) {
            // An empty half returns null and adds no child.
            if (YSceneNode* child = BuildNodeTree(depth - 1, part))
                group->AttachChild(child, false);
        }
    } else {
        for (YRenderRecord* r = chain; r;) {
            YRenderRecord* next = r->next;
            group->AttachChild(r->node, false);
            FreeRecord(r);
            r = next;
        }
    }
    return group;
}

void YLevel::CreateGlobalLight()
{
    YNodePool* nodes = Pool();
    if (!nodes)
        return;
    float dir[3] = {0.0f, 0.0f, 1.0f};
    // The host must exist here. The direction is normalised after this call, so the matrix row
    // gets unit length from whatever the array then holds.
    YObject* light = m_host->MakeGlobalLight(dir);
    YSceneNode* node = nodes->Alloc(false);
    if (light)
        node->SetVisual(light);
    // Clear nulls this pointer and frees the node through its record.
    m_lightNode = node;
    node->SetName("GlobalLight");
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    if (len > 0.0f && std::isfinite(len)) {
        for (float& d : dir)
            d /= len;
    }
    YMatrix34 m;
    // The direction becomes the third row and the translation is zero.
    const float rows[12] = {1, 0, 0, 0, 1, 0, dir[0], dir[1], dir[2], 0, 0, 0};
    std::memcpy(m.m, rows, sizeof m.m);
    node->SetTransform(m);
    node->MakeVisualsUnique();
    AddNodeRecord(node);
    if (YNodeRegistry* registry = nodes->Registry())
        registry->Register(node);
}

void YLevel::RefreshNodeVisuals()
{
    // The collision list is left out because its nodes also have a record in one of these two, and
    // a second pass would repeat the work. Objects inside the level trees are reached through
    // their roots.
    for (YRecordList* list : {&m_visible, &m_hidden})
        for (YRenderRecord* r = list->head; r; r = r->next)
            if (r->node)
                r->node->RefreshMaterialsSubtree();
}
