/*
 * Leads from texture names to records, from records to requests and from requests to renderer
 * handles, and picks the handle for a moment of an animation. ScanTextureFolder collects the
 * records first. Callers then put their Request calls between BeginBatch and EndBatch, and the
 * outermost EndBatch allocates the handles and loads what was requested. Each request owns a run
 * of frame slots, which hold record indices, and a run of handles. m_loadedRequests divides the
 * finished requests from the pending ones, and ids are positions in m_requests, so they end with
 * ReleaseAll.
 */
#include "render/YTextureManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/YConfig.h"
#include "core/YDirScanner.h"
#include "core/YLog.h"
#include "core/YStr.h"
#include "platform/PlatFile.h"
#include "render/YRend.h"
#include "render/YRendKeys.h"

namespace {

// Frames per second: the rate of a sequence whose name gives none, then the limits for a rate that
// is given. The lowest shows one frame for 50 seconds.
constexpr float kDefaultFps = 30.0f;
constexpr float kMinFps = 0.02f;
constexpr float kMaxFps = 50.0f;
constexpr int kMaxBaseName = 255;
constexpr int kDetailLineSize = 512;  // lines of up to 511 characters
constexpr uint32_t kNewerBy = 20;     // seconds a source image must be newer than what is known
constexpr int kAllocTag = 4000;       // the unused argument of AllocTexture

// The name index holds a pointer per name, and the record number travels as the pointer value
// itself. It points at nothing and must not be dereferenced; FindTexture casts it back.
void* IndexValue(int index) { return reinterpret_cast<void*>(static_cast<intptr_t>(index)); }

// The scanner's callback object: carries the manager.
class TextureFileSink : public YDirScanCallback {
public:
    explicit TextureFileSink(YTextureManager* manager) : m_manager(manager) {}
    int OnFile(const char* path, const char* name, const char* extension, const YFindData& find) override
    {
        return m_manager->RegisterTextureFile(path, name, extension, find);
    }

private:
    YTextureManager* m_manager;
};

// Frame f of a sequence of count frames, wrapped (or reflected for ping-pong).
int WrapFrame(double f, int count, int pingPong)
{
    // NaN and infinity have no remainder, and converting them to int is undefined.
    if (!std::isfinite(f))
        return 0;
    if (!pingPong) {
        // fmod keeps the sign of f, so negative results are moved up by count: frame -1 of 5
        // becomes 4.
        double m = std::fmod(f, static_cast<double>(count));
        if (m < 0)
            m += count;
        // A tiny negative remainder plus count can round to count itself, which the min brings
        // back to the last frame.
        return std::min(static_cast<int>(m), count - 1);
    }
    // Ping-pong has a period of twice the count with the second half mirrored: 4 frames run 0 1 2
    // 3 3 2 1 0, so the end frames show twice in a row.
    double m = std::fmod(f, 2.0 * count);
    if (m < 0)
        m += 2.0 * count;
    int i = std::min(static_cast<int>(m), 2 * count - 1);
    return i < count ? i : 2 * count - i - 1;
}

}  // namespace

YTextureManager::YTextureManager(YTextureHost* host) : m_host(host) {}

// Does not give textures back to the renderer; ReleaseAll does that and has to be called while the
// renderer still exists.
YTextureManager::~YTextureManager()
{
    Clear();
    FreeScratch();
    for (YStrRecordMap<YDetailSize>& m : m_detailSizes)
        m.Clear();
}

// The pointer goes into a vector that Request may grow, so don't keep it across further requests
// or a ReleaseAll.
const YTextureRequest* YTextureManager::GetRequest(int id) const
{
    return id >= 0 && id < RequestCount() ? &m_requests[static_cast<size_t>(id)] : nullptr;
}

YTextureRequest* YTextureManager::RequestAt(int id)
{
    return id >= 0 && id < RequestCount() ? &m_requests[static_cast<size_t>(id)] : nullptr;
}

const YTextureRecord* YTextureManager::GetRecord(int index) const
{
    return index >= 0 && index < RecordCount() ? &m_records[static_cast<size_t>(index)] : nullptr;
}

const YDetailSize* YTextureManager::FindDetailSize(int level, const char* name)
{
    if (level < 0 || level >= kDetailLevels || !name)
        return nullptr;
    void** v = m_detailSizes[level].Find(name);
    return v ? static_cast<const YDetailSize*>(*v) : nullptr;
}

// ---------------------------------------------------------------------------
// Names

void YTextureManager::ScanTextureFolder()
{
    // The old records go before the scan, because AddTextureFile compares each file with the
    // records already present.
    Clear();
    OpenDatabase();
    const std::string folder = Read(*m_host->Config(), rendkeys::kTextureFolder);
    TextureFileSink sink(this);
    m_host->DirScanner()->Scan(YDirScanner::kTextures, folder.c_str(), &sink, 1);
}

// Sorts a scanned file by its extension, ignoring case: ds0, ds1 and ds2 are size lists for that
// detail level, and everything else becomes a texture record.
int YTextureManager::RegisterTextureFile(const char* path, const char* baseName, const char* extension,
                                         const YFindData& find)
{
    static const char* const kLists[kDetailLevels] = {"ds0", "ds1", "ds2"};
    for (int level = 0; level < kDetailLevels; ++level) {
        if (CompareNoCase(extension, kLists[level]) == 0) {
            ReadDetailSizeFile(level, path);
            return 1;
        }
    }
    AddTextureFile(path, -1, baseName, find.writeTime);
    return 1;
}

// Adds a record, or refreshes the one that has this name while keeping its index. With a known
// time of 1000, a file from 1020 is ignored and one from 1021 replaces path, time and request.
void YTextureManager::AddTextureFile(const char* path, int request, const char* name, uint32_t time)
{
    if (!name)
        return;
    const int index = FindTexture(name);
    if (index >= 0) {
        YTextureRecord& rec = m_records[static_cast<size_t>(index)];
        if (uint64_t(rec.time) + kNewerBy < time) {
            rec.sourcePath = path ? path : "";
            rec.time = time;
            rec.request = request;
        }
        return;
    }
    // Inserted before the push_back, while RecordCount() still equals the position the new record
    // will get.
    m_nameIndex.Insert(name, IndexValue(RecordCount()));
    YTextureRecord rec;
    rec.sourcePath = path ? path : "";
    rec.name = name;
    rec.request = request;
    rec.time = time;
    m_records.push_back(std::move(rec));
}

// A line holds an optional '*', a name and up to three numbers. "*sky 256" sets noCompression and
// limits both sides to 256, because a missing height takes the width; other missing numbers become
// -1.
void YTextureManager::ReadDetailSizeFile(int level, const char* path)
{
    if (level < 0 || level >= kDetailLevels || !path)
        return;
    FILE* f = plat::OpenFile(path, "r");
    if (!f)
        return;
    char line[kDetailLineSize];
    while (std::fgets(line, sizeof line, f)) {
        const char* p = line;
        YDetailSize ds;
        if (*p == '*') {
            ds.noCompression = 1;
            ++p;
        }
        char name[100];
        int w = -1, h = -1, third = -1;
        const int fields = std::sscanf(p, "%99s %d %d %d", name, &w, &h, &third);
        // Blank lines end here, as sscanf then returns EOF, which is negative.
        if (fields < 1)
            continue;
        ds.maxWidth = fields >= 2 ? w : -1;
        ds.maxHeight = fields >= 3 ? h : ds.maxWidth;
        ds.third = fields >= 4 ? third : -1;
        m_detailSizes[level].Insert(name, &ds);
    }
    std::fclose(f);
}

int YTextureManager::FindTexture(const char* name)
{
    if (!name)
        return -1;
    void** v = m_nameIndex.Find(name);
    // The test is on the slot and not on its content: record 0 is stored as a null pointer value
    // and is still a valid result.
    return v ? static_cast<int>(reinterpret_cast<intptr_t>(*v)) : -1;
}

// ---------------------------------------------------------------------------
// Requests and batches

void YTextureManager::AppendFrame(int record, int request)
{
    // Handle and slot are added together so both vectors stay in step; -1 marks a handle not
    // allocated yet. The link from the record back to the request is how Request recognises a name
    // it has seen.
    m_handles.push_back(-1);
    m_frameSlots.push_back(record);
    if (record >= 0 && record < RecordCount())
        m_records[static_cast<size_t>(record)].request = request;
}

void YTextureManager::BeginBatch()
{
    // Batches nest, and a negative depth counts as none.
    m_batchDepth = std::max(m_batchDepth, 0) + 1;
    // While nothing is loaded, the outermost batch first creates request 0, one frame without a
    // record. Request returns 0 for an unknown name, so that id must belong to an entry of its own
    // and never to a real texture.
    if (m_batchDepth == 1 && m_loadedRequests == 0) {
        YTextureRequest r;
        r.firstSlot = FrameSlotCount();
        r.frameCount = 1;
        m_requests.push_back(r);
        m_handles.push_back(-1);
        m_frameSlots.push_back(-1);
    }
}

// Returns the id for a name, or 0 when no batch is open, the name is empty or no such texture is
// known. "fire#f12#0.5" means the frames fire0000, fire0001 and so on at 12 per second, in
// ping-pong, shifted by half a sequence. Loading waits for EndBatch.
int YTextureManager::Request(const char* name, int kind, uint32_t flags)
{
    if (m_batchDepth < 1 || !name || !*name)
        return 0;
    int existing = -1;
    const char* hash = std::strchr(name, '#');
    if (hash) {
        // base '#' ['f'|'F'] [rate] ['#' phase]
        const size_t baseLen = std::min(static_cast<size_t>(hash - name), static_cast<size_t>(kMaxBaseName));
        const std::string base(name, baseLen);
        const char* p = hash + 1;
        int pingPong = 0;
        if (*p == 'f' || *p == 'F') {
            pingPong = 1;
            ++p;
        }
        float rate = kDefaultFps;
        float phase = 0.0f;
        char* end = nullptr;
        const float read = std::strtof(p, &end);
        if (end != p) {
            // A rate of 0 becomes 0.02 and one of 200 becomes 50. NaN needs its own test, since it
            // compares false with everything.
            rate = std::isnan(read) || read < kMinFps ? kMinFps : std::min(read, kMaxFps);
            if (*end == '#') {
                char* phaseEnd = nullptr;
                const float ph = std::strtof(end + 1, &phaseEnd);
                phase = phaseEnd != end + 1 ? ph : 0.0f;
            }
        }
        char frameName[kMaxBaseName + 16];
        std::snprintf(frameName, sizeof frameName, "%s%04d", base.c_str(), 0);
        // Frame 0000 stands for the whole sequence: its record shows whether the sequence exists
        // and whether it was requested before.
        const int first = FindTexture(frameName);
        if (first < 0) {
            LogMissing(name);
            return 0;
        }
        if (m_records[static_cast<size_t>(first)].request >= 0) {
            existing = m_records[static_cast<size_t>(first)].request;
        } else {
            const int id = RequestCount();
            YTextureRequest r;
            r.kind = kind;
            r.flags = flags;
            r.fps = rate;
            r.startTime = 0.0f;
            r.phase = phase;
            r.pingPong = pingPong;
            r.useCount = 1;
            r.firstRecord = first;
            r.firstSlot = FrameSlotCount();
            r.frameCount = 0;
            m_requests.push_back(r);
            // The first missing number ends the sequence, so files 0000, 0001 and 0003 give two
            // frames. The limit keeps the numbers to four digits.
            for (int n = 0; n < 10000; ++n) {
                std::snprintf(frameName, sizeof frameName, "%s%04d", base.c_str(), n);
                const int rec = FindTexture(frameName);
                if (rec < 0)
                    break;
                // Each frame's record gets this id, so a later plain request for "fire0003"
                // returns the whole sequence.
                AppendFrame(rec, id);
                // r was copied into the vector, so the count has to grow in the stored element.
                ++m_requests.back().frameCount;
            }
            return id;
        }
    } else {
        const int rec = FindTexture(name);
        if (rec < 0) {
            LogMissing(name);
            return 0;
        }
        if (m_records[static_cast<size_t>(rec)].request >= 0) {
            existing = m_records[static_cast<size_t>(rec)].request;
        } else {
            const int id = RequestCount();
            YTextureRequest r;
            r.kind = kind;
            r.flags = flags;
            r.firstSlot = FrameSlotCount();
            r.frameCount = 1;
            r.firstRecord = rec;
            r.fps = kDefaultFps;
            r.useCount = 1;
            m_requests.push_back(r);
            AppendFrame(rec, id);
            return id;
        }
    }

    // A name already requested: the same id, its kind merged.
    YTextureRequest* r = RequestAt(existing);
    if (!r)
        return 0;
    // Only the use count and perhaps the kind change; flags, rate, phase and direction stay as the
    // first request set them.
    ++r->useCount;
    // Kind 4 gives way to 0, and 0 to 6 or 7. Any other pair keeps the old kind: 6 asked for on
    // top of 4 leaves 4.
    if (r->kind == 4 && kind == 0)
        r->kind = 0;
    else if (r->kind == 0 && (kind == 6 || kind == 7))
        r->kind = kind;
    return existing;
}

void YTextureManager::LogMissing(const char* name)
{
    // insert tells whether the name is new, so a name is logged once. After 256 names the logging
    // stops, which bounds both the set and the log.
    if (m_missingLogged.size() < 256 && m_missingLogged.insert(name).second)
        YLog("textures", "no texture \"%s\"; the placeholder stands in", name);
}

// Inner levels just count down; the outermost one drops or loads the pending requests. Returns 1
// when they were loaded or none were pending, and 0 for an inner or unmatched call, a dropped
// batch or a stop by the progress report.
int YTextureManager::EndBatch(int load)
{
    if (m_batchDepth <= 0)
        return 0;
    if (--m_batchDepth > 0)
        return 0;
    const int count = RequestCount();
    if (m_loadedRequests >= count)
        return 1;

    // Dropping a batch clears the records' links first, while the slots still tell which records
    // are concerned. A link left behind would make Request hand out an id that no longer exists.
    if (!load) {
        for (int id = m_loadedRequests; id < count; ++id) {
            const YTextureRequest& r = m_requests[static_cast<size_t>(id)];
            for (int i = 0; i < r.frameCount; ++i) {
                const int rec = m_frameSlots[static_cast<size_t>(r.firstSlot + i)];
                if (rec >= 0 && rec < RecordCount())
                    m_records[static_cast<size_t>(rec)].request = -1;
            }
        }
        // The first pending request's firstSlot is the length the slot vector had before the
        // batch, so cutting there removes exactly the new frames.
        const size_t cut = static_cast<size_t>(m_requests[static_cast<size_t>(m_loadedRequests)].firstSlot);
        m_frameSlots.resize(std::min(cut, m_frameSlots.size()));
        m_handles.resize(std::min(cut, m_handles.size()));
        m_requests.resize(static_cast<size_t>(m_loadedRequests));
        return 0;
    }

    int total = 0;
    for (int id = m_loadedRequests; id < count; ++id)
        total += m_requests[static_cast<size_t>(id)].frameCount;
    if (m_handles.size() < static_cast<size_t>(m_allocatedHandles + total))
        m_handles.resize(static_cast<size_t>(m_allocatedHandles + total), -1);
    // One call covers the handles of all pending requests. Without a renderer they stay -1.
    YRend* rend = m_host->Renderer();
    if (rend && total > 0)
        rend->AllocTexture(&m_handles[static_cast<size_t>(m_allocatedHandles)], kAllocTag, total);

    FreeScratch();
    m_batchList.clear();
    // Hands out the handles in request order: with 10 allocated, requests of 1 and 4 frames start
    // at 10 and 11, and the count ends at 15.
    for (int id = m_loadedRequests; id < count; ++id) {
        YTextureRequest& r = m_requests[static_cast<size_t>(id)];
        m_batchList.push_back({id, m_allocatedHandles});
        r.firstHandle = m_allocatedHandles;
        m_allocatedHandles += r.frameCount;
    }

    OpenDatabaseForUpdate();
    const int n = count - m_loadedRequests;
    bool aborted = false;
    for (int k = 0; k < n; ++k) {
        const YTextureRequest& r = m_requests[static_cast<size_t>(m_batchList[static_cast<size_t>(k)].request)];
        // A request is named by its first frame. Request 0 has no record, so it is passed on with
        // an empty name.
        const int rec = r.frameCount > 0 ? m_frameSlots[static_cast<size_t>(r.firstSlot)] : -1;
        std::string loadName;
        if (rec >= 0 && rec < RecordCount()) {
            loadName = m_records[static_cast<size_t>(rec)].name;
            // Without a current screen, progress is reported for every fourth request only.
            if (m_progress && (m_host->HasCurrentScreen() || k % 4 == 0)) {
                char text[kTextSize + 16];
                std::snprintf(text, sizeof text, "texture: %s", loadName.c_str());
                // A batch of one request has no second point to measure against.
                const float fraction = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
                // A report of 0 stops the loop, but the steps after it still run: the tables are
                // written and the scratch buffers freed.
                if (m_progress->Report(text, fraction) == 0) {
                    aborted = true;
                    break;
                }
            }
        }
        LoadTexture(k, loadName.c_str());
    }
    WriteDatabaseTables();
    m_batchList.clear();
    FreeScratch();
    if (!aborted && m_progress)
        m_progress->Report("Everyting loaded", -1.0f);
    // The batch counts as done even after a stop, so the next EndBatch does not take these
    // requests up again.
    m_loadedRequests = count;
    return aborted ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Frames

int YTextureManager::GetFrameHandleAt(int request, int n)
{
    const YTextureRequest* r = GetRequest(request);
    if (!r || r->frameCount < 1)
        return -1;
    // A number outside the run gives the first or last frame; wrapping is the caller's task.
    const int frame = n < 0 ? 0 : std::min(n, r->frameCount - 1);
    const size_t i = static_cast<size_t>(r->firstHandle) + static_cast<size_t>(frame);
    return r->firstHandle >= 0 && i < m_handles.size() ? m_handles[i] : -1;
}

int YTextureManager::GetFrameHandle(int request, float phase, float speed)
{
    const YTextureRequest* r = GetRequest(request);
    if (!r)
        return -1;
    if (r->frameCount <= 1)
        return GetFrameHandleAt(request, 0);
    // Time counts in frames and phase in whole sequences. With 8 frames at 10 per second, 0.5
    // seconds, speed 1 and a total phase of 0.25, the sum is 5 + 2, so frame 7.
    const double t = static_cast<double>(m_host->AppClock()) - r->startTime;
    const double f = std::trunc(t * r->fps * speed + (static_cast<double>(phase) + r->phase) * r->frameCount);
    return GetFrameHandleAt(request, WrapFrame(f, r->frameCount, r->pingPong));
}

int YTextureManager::GetFrameCount(int request)
{
    const YTextureRequest* r = GetRequest(request);
    return r ? r->frameCount : 0;
}

// Gives two neighbouring frames and the weight between them, for callers that mix them. With 4
// frames at position 3.25 these are frames 3 and 0 with fraction 0.25. The order is plain
// wrapping, even for a ping-pong request, and phase plays no part. Each output pointer may be
// null.
int YTextureManager::GetFrameBlend(int request, int* h0, int* h1, float* fraction)
{
    const YTextureRequest* r = GetRequest(request);
    int a = -1, b = -1;
    float f = 0.0f;
    if (r && r->frameCount <= 1) {
        a = b = GetFrameHandleAt(request, 0);
    } else if (r) {
        const double t = (static_cast<double>(m_host->AppClock()) - r->startTime) * r->fps;
        const double i = std::isfinite(t) ? std::trunc(t) : 0.0;
        f = std::isfinite(t) ? static_cast<float>(t - i) : 0.0f;
        a = GetFrameHandleAt(request, WrapFrame(i, r->frameCount, 0));
        b = GetFrameHandleAt(request, WrapFrame(i + 1, r->frameCount, 0));
    }
    if (h0)
        *h0 = a;
    if (h1)
        *h1 = b;
    if (fraction)
        *fraction = f;
    return a;
}

// Here t is the place in the sequence, from 0 to 1, and the clock is not used. With 4 frames,
// 0.625 gives 2.5, so frames 2 and 3 with fraction 0.5. The end is held and not wrapped: t = 1
// returns the last frame twice.
int YTextureManager::GetFrameAt(int request, float t, int* h0, int* h1, float* fraction)
{
    const YTextureRequest* r = GetRequest(request);
    int a = -1, b = -1;
    float f = 0.0f;
    if (r && r->frameCount < 1) {
        a = b = GetFrameHandleAt(request, 0);
    } else if (r) {
        const double x = static_cast<double>(r->frameCount) * t;
        const double whole = std::isfinite(x) ? std::trunc(x) : 0.0;
        f = static_cast<float>(x - whole);
        // Clamped while still a double, because converting a value beyond the range of int is
        // undefined.
        const int i = static_cast<int>(std::clamp(whole, 0.0, static_cast<double>(r->frameCount - 1)));
        a = GetFrameHandleAt(request, i);
        b = GetFrameHandleAt(request, std::min(i + 1, r->frameCount - 1));
    }
    if (h0)
        *h0 = a;
    if (h1)
        *h1 = b;
    if (fraction)
        *fraction = std::isfinite(f) ? f : 0.0f;
    return a;
}

// ---------------------------------------------------------------------------
// Release

void YTextureManager::ReleaseAll()
{
    // The renderer must get the handles before the vector holding them is emptied.
    YRend* rend = m_host->Renderer();
    if (rend && !m_handles.empty())
        rend->DeleteTextures(m_handles.data(), static_cast<int>(m_handles.size()));
    m_allocatedHandles = 0;
    // Swapping with an empty vector gives the memory back, which clear would keep.
    std::vector<int32_t>().swap(m_frameSlots);
    std::vector<int32_t>().swap(m_handles);
    std::vector<YTextureRequest>().swap(m_requests);
    m_loadedRequests = 0;
    std::vector<BatchEntry>().swap(m_batchList);
    // The records survive, so the same names can be requested in a new batch. Their links must go,
    // since the ids they hold no longer exist.
    for (YTextureRecord& rec : m_records)
        rec.request = -1;
    ReadSettings();
}

// Records and name index are emptied together, because the index holds positions in m_records.
void YTextureManager::Clear()
{
    std::vector<YTextureRecord>().swap(m_records);
    m_nameIndex.Clear();
    DropDatabase();
}

// Each size is zeroed with its buffer, so it never describes freed memory. EndBatch calls this
// before and after loading, so the buffers are not held between batches.
void YTextureManager::FreeScratch()
{
    m_pixels.reset();
    m_pixelBytes = 0;
    m_stored.reset();
    m_storedBytes = 0;
}
