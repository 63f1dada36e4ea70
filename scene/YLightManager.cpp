/*
 * Keeps the level's lights in a list and adds their baked per-vertex contributions to the colours
 * of mesh nodes. Loading a cache matches its light records to listed lights, offers it to the
 * level's nodes and relights. LinkContribution ties a light, a node and a block together in a
 * reach record, which both the light and the node's static light hold, so either side must unlink
 * it before it is freed. Relight resets the colours and adds the lights in three passes, while
 * ApplyLightChanges updates only nodes reached by lights whose factor changed. Lights are known by
 * their list index, which removal has to renumber.
 */
#include "scene/YLightManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "core/YFileStream.h"
#include "core/YLog.h"
#include "core/YMath.h"
#include "core/YMatrix34.h"
#include "render/YRend.h"
#include "render/YRendTypes.h"
#include "scene/YLevel.h"
#include "scene/YNodeAttachment.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/mesh/YMeshObject.h"

namespace {

// Reach records are allocated in pages of 16. A page keeps its address when the list of pages
// grows, so pointers to records stay valid.
constexpr size_t kReachPage = 16;

// Rounds to nearest and clamps before narrowing; a plain cast would turn 256 into 0.
uint8_t ClampByte(float v)
{
    const long n = std::lround(v);
    return static_cast<uint8_t>(n < 0 ? 0 : n > 255 ? 255 : n);
}

/// One light's colour for every contribution level, as floats (red,
/// green, blue) and as bytes in the renderer's order.
struct LevelTable {
    float f[256][3];
    uint8_t b[256][3];
};

void FillTable(LevelTable& t, const float colour[3], float scale, bool redFirst)
{
    for (int level = 0; level < 256; ++level) {
        for (int k = 0; k < 3; ++k)
            t.f[level][k] = colour[k] * (scale * static_cast<float>(level) / 255.0f);
        const uint8_t r = ClampByte(t.f[level][0] * 255.0f), g = ClampByte(t.f[level][1] * 255.0f),
                      b = ClampByte(t.f[level][2] * 255.0f);
        t.b[level][0] = redFirst ? r : b;
        t.b[level][1] = g;
        t.b[level][2] = redFirst ? b : r;
    }
}

bool SameKey(const char* name, const YMatrix34& world, uint32_t count, const std::string& recName,
             const float matrix[12], uint32_t recCount)
{
    // The matrices are compared bit for bit, so a node moved by the smallest step, or holding -0
    // where the record has 0, does not match. A null name matches nothing.
    return name && count == recCount && std::strncmp(name, recName.c_str(), lightcache::kNameBytes) == 0 &&
           std::memcmp(world.m, matrix, sizeof world.m) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Parameter block

void YLightParams::ToWords(uint32_t out[kWords]) const
{
    // The order of this list is the order of the words in the cache's light records and must stay
    // the same as in FromWords. It needs exactly kWords - 1 entries, because word 0 holds the
    // flags.
    const float* f[] = {&start,     &range,     &rangeScale,  &angleA[0], &angleA[1], &angleAScale,
                        &angleB[0], &angleB[1], &angleBScale, &color[0],  &color[1],  &color[2],
                        &intensity, &extra[0],  &extra[1],    &extra[2]};
    out[0] = flags;
    for (int i = 0; i < kWords - 1; ++i)
        out[i + 1] = FloatBits(*f[i]);
}

void YLightParams::FromWords(const uint32_t in[kWords])
{
    // Same order as in ToWords. Values travel as raw bits, so words read here and written back
    // compare equal.
    float* f[] = {&start,       &range,    &rangeScale, &angleA[0], &angleA[1], &angleAScale, &angleB[0], &angleB[1],
                  &angleBScale, &color[0], &color[1],   &color[2],  &intensity, &extra[0],    &extra[1],  &extra[2]};
    flags = in[0];
    for (int i = 0; i < kWords - 1; ++i)
        *f[i] = FloatFromBits(in[i + 1]);
}

// ---------------------------------------------------------------------------
// Construction

struct YLightManager::Colours {
    // Points into a locked vertex array or into the instance's own colour vector, so it may be
    // used only between OpenColours and CloseColours.
    uint8_t* data = nullptr;
    // Bytes from one vertex to the next.
    int32_t stride = 4;
    uint32_t count = 0;
    bool floats = false;
    bool locked = false;
    int32_t meshHandle = -1;
    int32_t instanceHandle = -1;
};

YLightManager::YLightManager(YSceneHost* host, YLevel* level) : m_host(host), m_level(level) {}

YLightManager::~YLightManager()
{
    // Has to run first: it walks the level's nodes and takes reach records off the entries, which
    // must still exist.
    ClearCache();
    // Static lights still listed are not deleted here; only their back pointer is cleared, so that
    // it does not dangle.
    for (YStaticLightAttachment* s : m_statics)
        s->manager = nullptr;
    m_statics.clear();
    for (auto& e : m_entries) {
        e->link->manager = nullptr;
        e->link->lightIndex = -1;
    }
    m_entries.clear();
}

// Without a host the colours are bytes with blue first.
bool YLightManager::FloatColours() const { return m_host && m_host->RendSettings().floatColor != 0; }

bool YLightManager::RedFirst() const { return m_host && m_host->RendSettings().colorBytesRGB != 0; }

// ---------------------------------------------------------------------------
// The light list

void YLightManager::AddLight(YLightSource* light, YLightLinkAttachment* link)
{
    auto e = std::make_unique<YLightListEntry>();
    e->light = light;
    e->link = link;
    // Taken before the entry is appended, so it equals the entry's slot: the third light gets 2.
    link->lightIndex = LightCount();
    link->manager = this;
    m_entries.push_back(std::move(e));

    YSceneNode* node = link->node;
    YSceneNode* levelLight = m_level ? m_level->LightNode() : nullptr;
    // A node named "sun" in any letter case takes over as the level's light node. The old light
    // node is first moved to the sun's transform, and the host gets the sun's colour with its
    // intensity capped at 1. If the level has no light node yet, none of this happens.
    if (node && node->name && strcasecmp(node->name, "sun") == 0 && levelLight) {
        levelLight->SetTransform(node->world);
        const YLightParams& p = light->LightParams();
        if (m_host)
            m_host->SetSunLight(p.color, std::min(p.intensity, 1.0f));
        m_level->SetLightNode(node);
    }
}

void YLightManager::RemoveLight(YLightLinkAttachment* link)
{
    // Read before the link is reset, since the index is needed below.
    const int32_t index = link->lightIndex;
    link->lightIndex = -1;
    link->manager = nullptr;
    // The entry must point back at this link; a link with an outdated index would otherwise remove
    // another light.
    if (index < 0 || index >= LightCount() || m_entries[static_cast<size_t>(index)]->link != link)
        return;
    YLightListEntry* entry = m_entries[static_cast<size_t>(index)].get();
    // The nodes it reached forget it.
    while (YLightReach* r = entry->reached) {
        // The head moves on before the record is freed, because freeing reuses its next pointer
        // for the free list.
        entry->reached = r->next;
        if (YStaticLightAttachment* s = r->record) {
            auto& links = s->links;
            // The static light's links point at both the entry and the reach record, and both are
            // about to go. Vertex colours are not touched: what the light added stays until they
            // are next rebuilt.
            links.erase(
                std::remove_if(links.begin(), links.end(),
                               [entry](const YStaticLightAttachment::Link& l) { return l.lightEntry == entry; }),
                links.end());
            s->linksUsed = static_cast<int32_t>(links.size());
        }
        FreeLinkRecord(r);
    }
    m_entries.erase(m_entries.begin() + index);
    // Later lights move down one slot: with light 1 of four removed, lights 2 and 3 become 1 and
    // 2.
    for (size_t i = static_cast<size_t>(index); i < m_entries.size(); ++i)
        m_entries[i]->link->lightIndex = static_cast<int32_t>(i);
    // Pending changes follow their entries.
    m_changed.erase(std::remove(m_changed.begin(), m_changed.end(), index), m_changed.end());
    // Pending indices 3, 1, 2 become 2, 1 when light 1 is removed.
    for (int32_t& c : m_changed)
        if (c > index)
            --c;
}

void YLightManager::SetLightIntensity(int32_t index, float value)
{
    if (index < 0 || index >= LightCount())
        return;
    YLightListEntry& e = *m_entries[static_cast<size_t>(index)];
    // Steps under 0.01 are ignored, measured from the last accepted value, so a slow drift still
    // gets through: from 0.5, a call with 0.505 is dropped and one with 0.512 is taken. Written as
    // a negation so that NaN is dropped too.
    if (!(std::fabs(value - e.intensity) >= 0.01f))
        return;
    // The colours hold the factor of the first change since they were
    // last brought up to date.
    if (!e.changed) {
        // Going from 1.0 to 0.5 to 0.2 before an update keeps 1.0 here and lists the index once.
        e.previous = e.intensity;
        e.changed = true;
        m_changed.push_back(index);
    }
    e.intensity = value;
}

// ---------------------------------------------------------------------------
// Reached-node records

YLightReach* YLightManager::AllocLinkRecord()
{
    // An empty free list is refilled by threading a whole new page onto it.
    if (!m_freeReach) {
        m_reachPages.push_back(std::make_unique<YLightReach[]>(kReachPage));
        YLightReach* page = m_reachPages.back().get();
        for (size_t i = 0; i < kReachPage; ++i) {
            page[i].next = m_freeReach;
            m_freeReach = &page[i];
        }
    }
    YLightReach* r = m_freeReach;
    // The successor is taken before the record is reset, which overwrites next.
    m_freeReach = r->next;
    *r = YLightReach();
    return r;
}

// Drops the record's hold on its block and returns it to the free list. The caller must already
// have taken it off its light's list, because next is overwritten here.
void YLightManager::FreeLinkRecord(YLightReach* r)
{
    r->block.reset();
    r->node = nullptr;
    r->record = nullptr;
    r->next = m_freeReach;
    m_freeReach = r;
}

void YLightManager::UnlinkRecord(YLightListEntry* entry, YLightReach* r)
{
    // Walks the address of each next pointer, so the head and later records are removed the same
    // way. A record that is not on this light's list is left alone and not freed.
    for (YLightReach** link = &entry->reached; *link; link = &(*link)->next) {
        if (*link == r) {
            *link = r->next;
            FreeLinkRecord(r);
            return;
        }
    }
}

// The manager lists the new record but never deletes it; ForgetStaticLight takes it off the list
// again.
YStaticLightAttachment* YLightManager::MakeStaticLight(YSceneNode& node)
{
    auto* s = new YStaticLightAttachment();
    s->node = &node;
    s->manager = this;
    m_statics.push_back(s);
    return s;
}

void YLightManager::ForgetStaticLight(YStaticLightAttachment* record)
{
    // Reach records go first, while the links still tell which light holds them; afterwards no
    // light points at this static light. The static light itself is not deleted.
    for (const YStaticLightAttachment::Link& l : record->links)
        UnlinkRecord(l.lightEntry, l.linkRecord);
    record->links.clear();
    record->linksUsed = 0;
    record->manager = nullptr;
    m_statics.erase(std::remove(m_statics.begin(), m_statics.end(), record), m_statics.end());
}

// ---------------------------------------------------------------------------
// Reading the cache

int YLightManager::LoadLightCache(const char* path, const char* name, int32_t index)
{
    // With neither path nor name given, asking for the index stored last returns 1 without opening
    // a file.
    if (!path && !name && index == m_index)
        return 1;
    // Path and name are remembered, so a later call can pass null for both and change only the
    // index.
    if (path)
        m_path = path;
    if (name)
        m_name = name;
    m_index = index;
    if (m_name.empty())
        return 0;
    // Path "levels/", name "a" and index 2 give "levels/a.2.lt". The path must bring its own
    // separator, which CacheDirectory keeps.
    m_fileName = m_path + m_name + "." + std::to_string(index) + ".lt";
    YStdFileStream file;
    // A file that does not open gives 0 without a log line; only a file that opens but is refused
    // is logged.
    if (!file.Open(m_fileName, true))
        return 0;
    const int result = ReadLightCache(file);
    file.Close();
    if (!result)
        YLog("lights", "%s: %s", MessagePath(m_fileName.c_str()).c_str(), m_error.c_str());
    // Done after success and failure alike. Linked blocks live on through the reach records, but
    // pointers got from FindVertexColours end here.
    FreeCacheRecords();
    return result;
}

std::string YLightManager::CacheDirectory(const std::string& levelFile)
{
    // "levels/a/b.dat" gives "levels/a/", and a bare file name gives an empty string. Both kinds
    // of slash count.
    const size_t cut = levelFile.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : levelFile.substr(0, cut + 1);
}

int YLightManager::ReadLightCache(YFileStream& file)
{
    // The header says how much follows; the blocks' sizes are in the
    // contribution records. Nothing is allocated beyond the size limit.
    std::vector<uint8_t> bytes(lightcache::kHeaderBytes);
    if (!file.Read(bytes.data(), static_cast<int32_t>(bytes.size()))) {
        m_error = "short header";
        return 0;
    }
    // Reads a little-endian u32. It refers to the vector itself, so it stays usable after the
    // resizes below.
    auto word = [&](size_t at) {
        return static_cast<uint64_t>(bytes[at]) | (static_cast<uint64_t>(bytes[at + 1]) << 8) |
               (static_cast<uint64_t>(bytes[at + 2]) << 16) | (static_cast<uint64_t>(bytes[at + 3]) << 24);
    };
    // The four counts follow word0, word1 and flags, three words of 4 bytes each.
    const uint64_t nA = word(12), nB = word(16), nC = word(20), nD = word(24);
    const uint64_t recordsAt = lightcache::kHeaderBytes;
    const uint64_t contributionsAt = recordsAt + nA * lightcache::kBaseBytes + nB * 3 + nC * lightcache::kLightBytes;
    const uint64_t blocksAt = contributionsAt + nD * lightcache::kContributionBytes;
    // Tested before the resize, so a false count cannot ask for a huge buffer. The limit also
    // keeps the sizes below within the int32_t that Read takes.
    if (blocksAt > lightcache::kMaxFileBytes) {
        m_error = "records too large";
        return 0;
    }
    bytes.resize(static_cast<size_t>(blocksAt));
    if (blocksAt > recordsAt && !file.Read(bytes.data() + recordsAt, static_cast<int32_t>(blocksAt - recordsAt))) {
        m_error = "short records";
        return 0;
    }
    uint64_t blockBytes = 0;
    // A record's block size sits at byte 36, after the 32-byte name and the 4-byte vertex count.
    // The limit above keeps the number of records small enough for this sum to fit in 64 bits.
    for (uint64_t i = 0; i < nD; ++i)
        blockBytes += word(static_cast<size_t>(contributionsAt + i * lightcache::kContributionBytes + 36));
    if (blocksAt + blockBytes > lightcache::kMaxFileBytes) {
        m_error = "contribution blocks too large";
        return 0;
    }
    bytes.resize(static_cast<size_t>(blocksAt + blockBytes));
    if (blockBytes > 0 && !file.Read(bytes.data() + blocksAt, static_cast<int32_t>(blockBytes))) {
        m_error = "short contribution blocks";
        return 0;
    }
    return ReadLightCacheBytes(bytes.data(), bytes.size());
}

int YLightManager::ReadLightCacheBytes(const uint8_t* data, size_t size)
{
    // Parsed into a local, so a refused file leaves m_cache as it was.
    lightcache::Cache cache;
    if (!lightcache::Parse(data, size, cache, m_error))
        return 0;
    m_cache = std::move(cache);

    // Each light record names the first listed light at its place (within
    // 0.01) with the same parameter block.
    m_lightMap.assign(m_cache.lights.size(), -1);
    // A record keeps -1 when no listed light fits it. The search stops at the first fit, so of two
    // identical lights at one place only the earlier is used.
    for (size_t i = 0; i < m_cache.lights.size(); ++i) {
        const lightcache::LightRecord& rec = m_cache.lights[i];
        for (size_t e = 0; e < m_entries.size(); ++e) {
            const YSceneNode* node = m_entries[e]->link->node;
            const float origin[3] = {0, 0, 0};
            // A light without a node counts as standing at the origin.
            const float* p = node ? node->WorldPosition() : origin;
            const float dx = p[0] - rec.position[0], dy = p[1] - rec.position[1], dz = p[2] - rec.position[2];
            // Squared distance against squared tolerance saves the root; the negated test also
            // rejects NaN.
            if (!(dx * dx + dy * dy + dz * dz <= 0.01f * 0.01f))
                continue;
            uint32_t words[YLightParams::kWords];
            m_entries[e]->light->LightParams().ToWords(words);
            // A bit comparison: a light whose parameters differ in a single bit from the baked
            // ones gets no match.
            if (std::memcmp(words, rec.params, sizeof words) == 0) {
                m_lightMap[i] = static_cast<int32_t>(e);
                break;
            }
        }
    }
    // Blocks move out of the records into shared storage, so that reach records can keep them
    // after the cache is dropped. Entries for contributions without a block stay null.
    m_blocks.assign(m_cache.contributions.size(), nullptr);
    for (size_t i = 0; i < m_cache.contributions.size(); ++i) {
        std::vector<uint8_t>& b = m_cache.contributions[i].block;
        if (!b.empty())
            m_blocks[i] = std::make_shared<const std::vector<uint8_t>>(std::move(b));
    }
    // The light map and the blocks must be complete by now, because linking a contribution looks
    // into both. Relighting waits until the nodes have had their turn.
    ForEachLevelNode([](YSceneNode& n, YLightManager& m) { n.ApplyLightCache(m); });
    Relight();
    return 1;
}

void YLightManager::FreeCacheRecords()
{
    m_cache = lightcache::Cache();
    m_blocks.clear();
    m_lightMap.clear();
}

// Returns 3 bytes per vertex in blue, green, red order, pointing into the cache. Null means no
// match or a match with no vertices; in the latter case the first colour may lie just past the end
// of the array, so it is not addressed.
const uint8_t* YLightManager::FindVertexColours(const char* name, const YMatrix34& world, uint32_t vertexCount) const
{
    for (const lightcache::BaseRecord& b : m_cache.bases) {
        if (SameKey(name, world, vertexCount, b.name, b.matrix, b.vertexCount))
            return vertexCount ? &m_cache.colours[static_cast<size_t>(b.firstColour) * 3] : nullptr;
    }
    return nullptr;
}

int32_t YLightManager::FindContribution(const char* name, const YMatrix34& world, uint32_t vertexCount,
                                        int32_t from) const
{
    const size_t n = m_cache.contributions.size();
    // Lets a caller step through all matches, since a node has one contribution per light: -1
    // starts at record 0, and passing back a result of 4 resumes at 5.
    for (size_t i = from < 0 ? 0 : static_cast<size_t>(from) + 1; i < n; ++i) {
        const lightcache::ContributionRecord& c = m_cache.contributions[i];
        if (SameKey(name, world, vertexCount, c.name, c.matrix, c.vertexCount))
            return static_cast<int32_t>(i);
    }
    return -1;
}

void YLightManager::LinkContribution(int32_t index, YSceneNode& node, YStaticLightAttachment& record)
{
    if (index < 0 || static_cast<size_t>(index) >= m_cache.contributions.size())
        return;
    const int32_t light = MappedLight(m_cache.contributions[static_cast<size_t>(index)].light);
    // A contribution whose light has no match in the list is dropped without notice.
    if (light < 0 || light >= LightCount())
        return;
    YLightListEntry* entry = m_entries[static_cast<size_t>(light)].get();
    YLightReach* r = AllocLinkRecord();
    r->node = &node;
    r->record = &record;
    // May be null when the contribution has no block; the lighting loops skip such records.
    r->block = m_blocks[static_cast<size_t>(index)];
    r->next = entry->reached;
    entry->reached = r;
    // The second half of the tie: the light lists the reach record, and the static light remembers
    // which light and which record, so either can undo it.
    record.links.push_back({entry, r});
    record.linksUsed = static_cast<int32_t>(record.links.size());
}

void YLightManager::ForEachLevelNode(void (*f)(YSceneNode&, YLightManager&))
{
    if (!m_level)
        return;
    for (YRecordList* list : {&m_level->VisibleList(), &m_level->HiddenList()}) {
        for (YRenderRecord* r = list->head; r;) {
            // Read before the call, so f may take the current record off its list.
            YRenderRecord* next = r->next;
            if (r->node)
                f(*r->node, *this);
            r = next;
        }
    }
}

void YLightManager::ClearCache()
{
    ForEachLevelNode([](YSceneNode& n, YLightManager&) { n.RemoveAttachments(kAttachStaticLight, true); });
    // Static lights elsewhere keep their colours but reach no light.
    for (YStaticLightAttachment* s : std::vector<YStaticLightAttachment*>(m_statics)) {
        // Unlinking needs the links, so they are cleared only afterwards.
        for (const YStaticLightAttachment::Link& l : s->links)
            UnlinkRecord(l.lightEntry, l.linkRecord);
        s->links.clear();
        s->linksUsed = 0;
    }
    for (auto& e : m_entries) {
        // Frees whatever reach records are still listed, so that no light points into the pages
        // released below.
        while (YLightReach* r = e->reached) {
            e->reached = r->next;
            FreeLinkRecord(r);
        }
        // Nothing is pending any more: the current factor counts as the one applied.
        e->changed = false;
        e->previous = e->intensity;
    }
    m_changed.clear();
    // The free list runs through the pages, so it is dropped together with them. By now no light
    // or static light holds a reach record.
    m_freeReach = nullptr;
    m_reachPages.clear();
    FreeCacheRecords();
}

// ---------------------------------------------------------------------------
// Vertex lighting

bool YLightManager::OpenColours(YSceneNode* node, Colours& c)
{
    // Only nodes with a mesh instance have colours to light.
    auto* inst = static_cast<YMeshInstanceAttachment*>(node->FindAttachment(kAttachMeshInstance));
    if (!inst)
        return false;
    c = Colours();
    c.floats = FloatColours();
    YRend* rend = m_host ? m_host->Renderer() : nullptr;
    YObject* visual = node->GetActiveVisual();
    // The renderer's vertex array is used only when the setting is on, the instance has an array
    // and the active visual is a mesh, which the cast below relies on.
    if (rend && m_host->RendSettings().meshVertexArrays && inst->arrayHandle >= 0 && visual &&
        visual->ClassId() == kClassMesh) {
        void* p = nullptr;
        int32_t stride = 0;
        c.meshHandle = static_cast<YMeshObject*>(visual)->arrayHandle;
        c.instanceHandle = inst->arrayHandle;
        // When the lock fails, the instance's own colour vector below is used instead.
        if (rend->LockVertexArray(c.meshHandle, c.instanceHandle, 2, 0, 0, &p, &stride) && p && stride > 0) {
            c.data = static_cast<uint8_t*>(p);
            c.stride = stride;
            c.count = inst->vertexCount;
            c.locked = true;
            return c.count > 0;
        }
    }
    if (c.floats) {
        c.stride = 16;
        c.data = reinterpret_cast<uint8_t*>(inst->floatColors.data());
        // Four components per vertex. The smaller count wins, so a colour vector shorter than the
        // mesh is not overrun.
        c.count = std::min<uint32_t>(inst->vertexCount, static_cast<uint32_t>(inst->floatColors.size() / 4));
    } else {
        c.stride = 4;
        c.data = inst->colors.data();
        c.count = std::min<uint32_t>(inst->vertexCount, static_cast<uint32_t>(inst->colors.size() / 4));
    }
    return c.count > 0;
}

// Does nothing for colours that were not locked, and clearing the flag makes a second call
// harmless.
void YLightManager::CloseColours(Colours& c)
{
    if (c.locked && m_host && m_host->Renderer()) {
        void* p = c.data;
        m_host->Renderer()->UnlockVertexArray(c.meshHandle, c.instanceHandle, 2, &p);
    }
    c.locked = false;
}

namespace {

/// Adds (sign 1) or subtracts (sign -1) a level's colour at vertex v.
void ApplyLevel(uint8_t* data, int32_t stride, bool floats, uint32_t v, const LevelTable& t, int level, int sign)
{
    // Only the first three components change; a fourth is left as it is. Floats are not clamped,
    // so an addition can be taken back later. Bytes are: 250 plus 20 gives 255, and minus 20 then
    // gives 235.
    uint8_t* at = data + static_cast<size_t>(v) * static_cast<size_t>(stride);
    for (int k = 0; k < 3; ++k) {
        if (floats) {
            float f;
            std::memcpy(&f, at + 4 * k, 4);
            f += static_cast<float>(sign) * t.f[level][k];
            std::memcpy(at + 4 * k, &f, 4);
        } else {
            const int n = at[k] + sign * t.b[level][k];
            at[k] = static_cast<uint8_t>(n < 0 ? 0 : n > 255 ? 255 : n);
        }
    }
}

}  // namespace

void YLightManager::ResetLighting()
{
    ForEachLevelNode([](YSceneNode& n, YLightManager&) { n.ComputeStaticLightingSubtree(); });
}

void YLightManager::Relight()
{
    // With no view on the level nothing is done, and pending changes stay pending.
    if (!m_level || m_level->ViewCount() == 0)
        return;
    // The passes add to whatever colours they find, so without the reset a second Relight would
    // count every light twice.
    ResetLighting();
    for (int pass = 0; pass < 3; ++pass)
        ApplyLightPass(pass);
    // The passes already used the current factors. Left pending, the changes would be applied a
    // second time.
    for (int32_t i : m_changed) {
        m_entries[static_cast<size_t>(i)]->changed = false;
        m_entries[static_cast<size_t>(i)]->previous = m_entries[static_cast<size_t>(i)]->intensity;
    }
    m_changed.clear();
}

void YLightManager::ApplyLightPass(int pass)
{
    const bool redFirst = RedFirst();
    LevelTable table;
    for (auto& e : m_entries) {
        const YLightParams& p = e->light->LightParams();
        const bool constant = e->light->WaveKind() == 0;
        // Pass 0 adds constant lights, pass 1 subtracts constant ones with zero or negative
        // intensity, pass 2 adds lights with a wave. The order shows once bytes saturate: 200 plus
        // 100 minus 50 ends at 205, but 200 minus 50 plus 100 at 250. A wave light without
        // positive intensity is in no pass.
        const bool takes = pass == 0   ? constant && p.intensity > 0.0f
                           : pass == 1 ? constant && p.intensity <= 0.0f
                                       : !constant && p.intensity > 0.0f;
        if (!takes || !e->reached)
            continue;
        const int sign = pass == 1 ? -1 : 1;
        // The table is built from the absolute intensity and the sign is applied per vertex,
        // because negative values would be clamped to 0 in the bytes.
        FillTable(table, p.color, std::fabs(p.intensity) * e->intensity, redFirst);
        for (YLightReach* r = e->reached; r; r = r->next) {
            Colours c;
            if (!r->block || !OpenColours(r->node, c))
                continue;
            // Runs are cut at the number of colours opened, so a block made for more vertices does
            // not write past them.
            lightcache::ForEachRun(r->block->data(), r->block->size(), c.count,
                                   [&](uint32_t first, uint32_t n, const uint8_t* levels, bool shared) {
                                       // A shared run whose single level rounds to black is
                                       // skipped at once instead of vertex by vertex.
                                       if (shared && table.b[levels[0]][0] == 0 && table.b[levels[0]][1] == 0 &&
                                           table.b[levels[0]][2] == 0)
                                           return;
                                       for (uint32_t v = 0; v < n; ++v)
                                           ApplyLevel(c.data, c.stride, c.floats, first + v, table,
                                                      levels[shared ? 0 : v], sign);
                                   });
            CloseColours(c);
        }
        // Records which factor the colours now contain; ApplyLightChanges subtracts with it.
        e->previous = e->intensity;
    }
}

void YLightManager::ApplyLightChanges()
{
    if (m_changed.empty())
        return;
    const bool redFirst = RedFirst();
    if (FloatColours()) {
        LevelTable now, before;
        for (int32_t i : m_changed) {
            YLightListEntry& e = *m_entries[static_cast<size_t>(i)];
            const YLightParams& p = e.light->LightParams();
            // The signed intensity goes into the table here, so a negative light needs no separate
            // case. For a full level of a white light at intensity 1, a factor going from 1.0 to
            // 0.4 turns 1.3 into 0.7.
            FillTable(now, p.color, p.intensity * e.intensity, redFirst);
            FillTable(before, p.color, p.intensity * e.previous, redFirst);
            for (YLightReach* r = e.reached; r; r = r->next) {
                Colours c;
                if (!r->block || !OpenColours(r->node, c))
                    continue;
                lightcache::ForEachRun(r->block->data(), r->block->size(), c.count,
                                       [&](uint32_t first, uint32_t n, const uint8_t* levels, bool shared) {
                                           for (uint32_t v = 0; v < n; ++v) {
                                               const int level = levels[shared ? 0 : v];
                                               if (level == 0)
                                                   continue;
                                               ApplyLevel(c.data, c.stride, true, first + v, before, level, -1);
                                               ApplyLevel(c.data, c.stride, true, first + v, now, level, 1);
                                           }
                                       });
                CloseColours(c);
            }
        }
    } else {
        // Byte colours cannot take a subtraction back after saturating:
        // every node a changed light reaches is rebuilt from its base.
        std::vector<YStaticLightAttachment*> records;
        for (int32_t i : m_changed) {
            for (YLightReach* r = m_entries[static_cast<size_t>(i)]->reached; r; r = r->next) {
                // A node reached by several changed lights is listed once and so rebuilt once.
                if (r->record && std::find(records.begin(), records.end(), r->record) == records.end())
                    records.push_back(r->record);
            }
        }
        float ambient[3] = {0, 0, 0};
        // Stays black without a host or an ambient colour.
        if (const float* a = m_host ? m_host->AmbientColorRef() : nullptr)
            std::copy(a, a + 3, ambient);
        const uint8_t ar = ClampByte(ambient[0] * 255.0f), ag = ClampByte(ambient[1] * 255.0f),
                      ab = ClampByte(ambient[2] * 255.0f);
        LevelTable table;
        for (YStaticLightAttachment* s : records) {
            Colours c;
            if (!s->node || !OpenColours(s->node, c))
                continue;
            // Vertices beyond the stored base colours start from the ambient colour instead.
            const uint32_t baseCount =
                std::min<uint32_t>(s->vertexCount, static_cast<uint32_t>(s->baseColors.size() / 3));
            for (uint32_t v = 0; v < c.count; ++v) {
                uint8_t* at = c.data + static_cast<size_t>(v) * static_cast<size_t>(c.stride);
                if (v < baseCount) {
                    const uint8_t* b = &s->baseColors[static_cast<size_t>(v) * 3];  // blue, green, red
                    at[0] = redFirst ? b[2] : b[0];
                    at[1] = b[1];
                    at[2] = redFirst ? b[0] : b[2];
                } else {
                    at[0] = redFirst ? ar : ab;
                    at[1] = ag;
                    at[2] = redFirst ? ab : ar;
                }
            }
            // All links are applied, not just those of changed lights, because going back to the
            // base wiped every light's share.
            for (const YStaticLightAttachment::Link& l : s->links) {
                const YLightReach* r = l.linkRecord;
                if (!r->block)
                    continue;
                const YLightParams& p = l.lightEntry->light->LightParams();
                const float I = p.intensity * l.lightEntry->intensity;
                // A light that is off adds nothing, so its table need not be built.
                if (I == 0.0f)
                    continue;
                // round(level x channel x |I|): the level's full byte range.
                for (int level = 0; level < 256; ++level) {
                    // Level 128 with channel 0.5 and intensity 0.8 gives 51.2, stored as 51. Only
                    // the byte half of the table is filled, so ApplyLevel must be called with
                    // floats false below.
                    const uint8_t rr = ClampByte(static_cast<float>(level) * p.color[0] * std::fabs(I));
                    const uint8_t gg = ClampByte(static_cast<float>(level) * p.color[1] * std::fabs(I));
                    const uint8_t bb = ClampByte(static_cast<float>(level) * p.color[2] * std::fabs(I));
                    table.b[level][0] = redFirst ? rr : bb;
                    table.b[level][1] = gg;
                    table.b[level][2] = redFirst ? bb : rr;
                }
                const int sign = I > 0.0f ? 1 : -1;
                lightcache::ForEachRun(r->block->data(), r->block->size(), c.count,
                                       [&](uint32_t first, uint32_t n, const uint8_t* levels, bool shared) {
                                           for (uint32_t v = 0; v < n; ++v)
                                               ApplyLevel(c.data, c.stride, false, first + v, table,
                                                          levels[shared ? 0 : v], sign);
                                       });
            }
            CloseColours(c);
        }
    }
    for (int32_t i : m_changed) {
        // Must be cleared together with the list: SetLightIntensity queues a light only while this
        // is false, so a flag left set would keep the light from ever being updated here again.
        m_entries[static_cast<size_t>(i)]->changed = false;
        m_entries[static_cast<size_t>(i)]->previous = m_entries[static_cast<size_t>(i)]->intensity;
    }
    m_changed.clear();
}
