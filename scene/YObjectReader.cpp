/*
 * Turns the bytes of an object file into a template node tree for a file entry. ReadFile loads the
 * bytes and ReadBytes wraps them in a stream; the container step then checks the headers and calls
 * the hierarchy step. That one reads the visual records, checks all node records and only then
 * allocates and links nodes. Failures go through Fail and travel up as 0 or null. Visuals and
 * attachment lists are held by the container step until nodes have taken references to the visuals
 * and copies of the attachments.
 */
#include "scene/YObjectReader.h"

#include <cmath>
#include <cstdio>

#include "core/YLog.h"
#include "core/YStr.h"
#include "platform/PlatFile.h"
#include "scene/YMemoryStream.h"
#include "scene/YNodeAttachment.h"
#include "scene/YNodePool.h"
#include "scene/YObject.h"
#include "scene/YObjectClassRegistry.h"
#include "scene/YObjectFormat.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YShadowManager.h"
#include "scene/YSwitchAttachment.h"
#include "scene/mesh/YMeshObject.h"

namespace {

using namespace objfile;

// The walks over a node tree recurse: deeper trees are refused.
constexpr uint32_t kMaxTreeDepth = 256;

// Classes of later work: a chunk of one of them without a registered class
// becomes a plain object, with a logged line.
bool IsLaterClass(uint32_t type)
{
    switch (type) {
    case 12:
    case 15:
    case 23:
    case 27:
    case 30:
    case 33:
    case 37:
    case 38:
    case 43:
    case 45:
    case 46:
    case 48:
    case 50:
    case 51:
    case 52:
        return true;
    default:
        return false;
    }
}

// Classes whose Load answers 0: their chunks fail the file.
bool IsFailingClass(uint32_t type) { return type == 22 || type == 24 || type == 26 || type == 29; }

// Classes the object file creates (the dispatch table), besides 0 and 4.
bool IsFileClass(uint32_t type)
{
    switch (type) {
    case 11:
    case 53:
    case 32:
    case 42:
        return true;
    default:
        return IsLaterClass(type) || IsFailingClass(type);
    }
}

bool Finite(const float* v, int n)
{
    // Stops at the first NaN or infinity.
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(v[i]))
            return false;
    }
    return true;
}

void ReadAnimationBlock(YByteReader& r, YEffectWave& w)
{
    // The order of these reads is the chunk's layout. The caller has already checked that exactly
    // 100 bytes are there.
    w.kind = r.I32();
    w.gain = r.F32();
    w.frequency = r.F32();
    w.phase = r.F32();
    w.offset[0] = r.F32();
    w.offset[1] = r.F32();
    for (float& f : w.scale)
        f = r.F32();
    for (auto& o : w.overtones) {
        o.factor = r.F32();
        o.phase = r.F32();
    }
}

void ReadParams(YByteReader& r, YBodyParams& p)
{
    // Twelve words of 4 bytes make the 48 bytes the caller demands; flags is word 8, at byte 32,
    // and the last word is an integer too.
    p.mass = r.F32();
    p.w1 = r.F32();
    p.w2 = r.F32();
    p.w3 = r.F32();
    p.w4 = r.F32();
    p.w5 = r.F32();
    p.w6 = r.F32();
    p.w7 = r.F32();
    p.flags = r.U32();
    p.w9 = r.F32();
    p.w10 = r.F32();
    p.w11 = r.U32();
}

// A node record with its switch items, after the checks.
struct ParsedNode {
    NodeRecord rec;
    std::vector<SwitchItem> items;
    bool ranges = false;   ///< items carry four values (tail 0x100)
    size_t triggerAt = 0;  ///< tail 0x80: its offset in the hierarchy block
    // Length of the whole block with its 8 header bytes; 0 without the tail.
    uint32_t triggerBytes = 0;
};

}  // namespace

YObjectReader::YObjectReader(YSceneHost* host, YNodePool& pool, const YObjectClassRegistry* classes)
    : m_host(host), m_pool(pool), m_classes(classes)
{}

int YObjectReader::Fail(const std::string& what)
{
    // Only the first message of a read is kept and logged. The answer is 0 so that callers can
    // return the call itself.
    if (m_error.empty()) {
        m_error = what;
        YLog("object", "%s: %s", MessagePath(m_file.c_str()).c_str(), what.c_str());
    }
    return 0;
}

YSceneNode* YObjectReader::ReadFile(YObjectFileEntry& entry)
{
    // Set before ReadBytes, which picks a name itself only while this one is empty.
    m_file = entry.path.empty() ? entry.name : entry.path;
    m_loggedFallbacks.clear();
    m_error.clear();
    FILE* f = plat::OpenFile(entry.path, "rb");
    if (!f) {
        Fail("cannot open the file");
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes.insert(bytes.end(), buf, buf + n);
        // Bounds the memory for an oversized file: at most 64 MB plus one buffer of 65536 bytes is
        // collected, and the test after the loop reports it.
        if (bytes.size() > kMaxFileBytes)
            break;
    }
    std::fclose(f);
    if (bytes.size() > kMaxFileBytes) {
        Fail("file larger than " + std::to_string(kMaxFileBytes >> 20) + " MB");
        return nullptr;
    }
    return ReadBytes(bytes.data(), bytes.size(), entry);
}

YSceneNode* YObjectReader::ReadBytes(const uint8_t* data, size_t size, YObjectFileEntry& entry)
{
    if (m_file.empty()) {
        m_file = entry.path.empty() ? entry.name : entry.path;
        m_loggedFallbacks.clear();
    }
    // Fail stores a message only while this is empty, so an old one would hide the errors of this
    // read.
    m_error.clear();
    // Bytes can also come in without ReadFile. The limit keeps offsets that were checked against
    // the size within the int32_t that Seek is given.
    if (size > kMaxFileBytes) {
        Fail("file larger than " + std::to_string(kMaxFileBytes >> 20) + " MB");
        return nullptr;
    }
    YMemoryStream s(data, size);
    if (!ReadObjectContainer(s, entry))
        return nullptr;
    return entry.root;
}

int YObjectReader::ReadObjectContainer(YMemoryStream& s, YObjectFileEntry& entry)
{
    m_fallbacks = 0;
    if (m_file.empty())
        m_file = entry.path.empty() ? entry.name : entry.path;
    const uint64_t size = s.Size();
    uint8_t buf[kContainerBytes];
    // A negative offset means the container header has not been read for this entry. With a known
    // offset the read starts at the object header, and neither the signature check nor SetTag
    // runs.
    if (entry.dataOffset < 0) {
        if (!s.Seek(0) || !s.Read(buf, kContainerBytes))
            return Fail("short container header");
        YByteReader r(buf, kContainerBytes);
        ContainerHeader h;
        h.Read(r);
        if (!h.Valid())
            return Fail("not an object file (signature)");
        if (h.entryCount < 1 || h.entryCount > kMaxEntries)
            return Fail("entry count outside 1..10000");
        // The sum is made in 64 bits: a table at 0xFFFFFFF0 with two entries (24 bytes) would wrap
        // to 8 in 32 bits and pass.
        if (uint64_t(h.entryTable) + uint64_t(h.entryCount) * kEntryBytes > size)
            return Fail("entry table beyond the file");
        s.SetTag(static_cast<int32_t>(h.format));
        uint8_t e[kEntryBytes];
        if (!s.Seek(static_cast<int32_t>(h.entryTable)) || !s.Read(e, kEntryBytes))
            return Fail("short entry table");
        YByteReader er(e, kEntryBytes);
        Entry first;
        first.Read(er);
        if (uint64_t(first.objectOffset) + kObjectHeaderBytes > size)
            return Fail("object offset beyond the file");
        // Kept in the entry, so another read of it goes straight to the object header.
        entry.dataOffset = first.objectOffset;
    }
    const uint64_t base = static_cast<uint64_t>(entry.dataOffset);
    uint8_t hb[kObjectHeaderBytes];
    if (base + kObjectHeaderBytes > size || !s.Seek(static_cast<int32_t>(base)) || !s.Read(hb, kObjectHeaderBytes))
        return Fail("short object header");
    YByteReader hr(hb, kObjectHeaderBytes);
    ObjectHeader oh;
    oh.Read(hr);
    const uint64_t firstVisual = base + oh.firstVisual;
    if (firstVisual > size)
        return Fail("first visual beyond the file");
    // The subtraction cannot wrap because firstVisual was checked against size just before. A
    // record takes at least one 8-byte chunk header, so 800 remaining bytes admit at most 100
    // visuals, which also bounds the two vectors below.
    if (oh.visualCount == 0 || uint64_t(oh.visualCount) * kChunkHeaderBytes > size - firstVisual)
        return Fail("visual count does not fit the file");
    if (base + oh.hierarchyOffset + oh.hierarchyBytes > size)
        return Fail("hierarchy block beyond the file");
    // The same bound for nodes: a block of 690 bytes holds at most 10 records of 69 bytes. At
    // least one is required, since record 0 becomes the root.
    if (oh.nodeCount == 0 || uint64_t(oh.nodeCount) * kNodeFixedBytes > oh.hierarchyBytes)
        return Fail("node count does not fit the hierarchy block");

    std::vector<YObject*> visuals(oh.visualCount, nullptr);
    std::vector<YNodeAttachment*> lists(oh.visualCount, nullptr);
    const int ok = ReadObjectHierarchy(s, entry, oh, base, visuals, lists);
    for (YObject*& v : visuals) {
        // After success a count of 0 means that no node shows the visual, and the others stay with
        // their nodes. After a failure all go, whatever their count: the hierarchy step has no
        // failing return once it has made its first node, so no node can hold one.
        if (v && (!ok || v->refCount == 0))
            delete v;
        v = nullptr;
    }
    // Nodes received clones of these lists, so the originals go after success and failure alike.
    for (YNodeAttachment* l : lists)
        DeleteAttachmentList(l);
    return ok;
}

// Reads one visual record starting at running. Prefix chunks collect in list and block until a
// class chunk makes the visual and ends the record, with running at the next one. On failure the
// attachments read so far stay in list, where the caller frees them.
int YObjectReader::ReadObjectVisuals(YMemoryStream& s, uint64_t& running, YObject*& visual, YNodeAttachment*& list)
{
    const uint64_t size = s.Size();
    YEffectWave block;
    // Fresh for each record, so an effect without an animation chunk gets the values of Init and
    // not those of an earlier record.
    block.Init();
    for (;;) {
        // Each round seeks to an absolute position, so it does not matter how much of the previous
        // chunk was really consumed.
        if (running + kChunkHeaderBytes > size || !s.Seek(static_cast<int32_t>(running)))
            return Fail("chunk header beyond the file");
        uint8_t hb[kChunkHeaderBytes];
        if (!s.Read(hb, kChunkHeaderBytes))
            return Fail("short chunk header");
        YByteReader hr(hb, kChunkHeaderBytes);
        ChunkHeader ch;
        ch.Read(hr);
        // A size below 8 would make the subtraction below wrap. The minimum also guarantees that
        // running advances, so the loop comes to an end.
        if (ch.size < kChunkHeaderBytes || running + ch.size > size)
            return Fail("chunk size outside the file");
        const uint64_t data = ch.size - kChunkHeaderBytes;
        std::vector<uint8_t> bytes;
        auto readData = [&](uint64_t n) {
            bytes.resize(static_cast<size_t>(n));
            return n == 0 || s.Read(bytes.data(), static_cast<int32_t>(n));
        };
        if (ch.type == kChunkAnimation) {
            if (data != kAnimationBytes || !readData(data))
                return Fail("animation chunk not 100 bytes");
            YByteReader r(bytes.data(), bytes.size());
            ReadAnimationBlock(r, block);
        } else if (ch.type == kChunkCaster) {
            if (data < kCasterHeaderBytes || !readData(data))
                return Fail("short shadow-caster chunk");
            YByteReader r(bytes.data(), bytes.size());
            auto* caster = new YShadowCasterAttachment();
            r.Bytes(caster->header, kCasterHeaderBytes);
            const uint32_t n = caster->RectCountFromHeader();
            // The rectangle count comes from the header and must match the chunk exactly: 3
            // rectangles need 48 + 3 * 16 = 96 bytes. This is tested before the resize, so a wrong
            // count cannot ask for a huge array.
            if (data != kCasterHeaderBytes + uint64_t(n) * kCasterRectBytes ||
                caster->SphereLevel() > YShadowCasterAttachment::kMaxLevel) {
                // Not in the list yet, so the caller's cleanup would miss it.
                delete caster;
                return Fail("shadow-caster chunk inconsistent");
            }
            caster->rects.resize(size_t(n) * 4);
            for (float& f : caster->rects)
                f = r.F32();
            if (YShadowManager* shadows = m_pool.Links().shadows)
                caster->Register(shadows);
            // Each new attachment goes in front, so the list ends up in the reverse of file order.
            caster->next = list;
            list = caster;
        } else if (ch.type == kChunkParams) {
            if (data != kParamsBytes || !readData(data))
                return Fail("parameter chunk not 48 bytes");
            YByteReader r(bytes.data(), bytes.size());
            auto* p = new YParamAttachment();
            ReadParams(r, p->params);
            p->next = list;
            list = p;
        } else {
            // The class chunk ends the record.
            const uint32_t type = ch.type;
            YObject* obj = nullptr;
            bool skip = false;
            if (type == kClassObject) {
                obj = new YObject(m_host);
            } else if (type == kClassMesh) {
                auto* mesh = new YMeshObject(m_host);
                // The stream stands right behind the chunk header here, because readData runs for
                // prefix chunks only. The mesh is told the data size instead of getting a stream
                // limit as the classes below do.
                if (!mesh->LoadChunk(s, data)) {
                    // Taken before the mesh that reports it is deleted.
                    const std::string why = mesh->Error();
                    delete mesh;
                    return Fail("mesh: " + why);
                }
                obj = mesh;
            } else if (IsFailingClass(type)) {
                return Fail("class " + std::to_string(type) + " cannot be loaded from a file");
            } else if ((type == kClassBeam || type == kClassDirectionalGlow) &&
                       !(m_host && m_host->LightBeamsEnabled())) {
                // With light beams off, or without a host, these two classes become plain objects
                // with no log line and no count in m_fallbacks.
                skip = true;
            } else if (IsFileClass(type)) {
                obj = m_classes ? m_classes->Create(static_cast<int32_t>(type), m_host) : nullptr;
                if (!obj) {
                    if (m_loggedFallbacks.insert(type).second)  // once per class and file
                        YLog("object", "%s: class %u is not built yet; a plain object stands in",
                             MessagePath(m_file.c_str()).c_str(), type);
                    // Counts chunks, not classes: three chunks of one unregistered class log one
                    // line but add 3.
                    ++m_fallbacks;
                    skip = true;
                }
            } else {
                YLog("object", "%s: unknown chunk type %u; a plain object stands in",
                     MessagePath(m_file.c_str()).c_str(), type);
                skip = true;
            }
            if (skip) {
                // Node records name visuals by position, so each visual record must yield an
                // object even when its class is passed over. The chunk's data stay unread; the
                // advance by ch.size steps over them.
                obj = new YObject(m_host);
            } else if (type != kClassMesh && type != kClassObject) {
                const uint64_t start = running + kChunkHeaderBytes;
                // The limit is the chunk's end in the stream: running 200 and size 108 give start
                // 208 and limit 308. It must be lifted again before the next header is read.
                s.SetLimit(static_cast<size_t>(start + data));
                const int loaded = obj->Load(s);
                s.ClearLimit();
                s.Restore();
                if (!loaded) {
                    // The caller does not know the object yet, as visual is set only at the end.
                    delete obj;
                    return Fail("class " + std::to_string(type) + " chunk cannot be read");
                }
            }
            if (m_classes && obj->IsA(kClassEffect))
                m_classes->SetAnimation(*obj, block);
            visual = obj;
            running += ch.size;
            return 1;
        }
        running += ch.size;
    }
}

// Works in strict order: visual records, then checks over the whole hierarchy block, then two
// passes that build nodes. Whatever can fail must stay ahead of the first Alloc, because no path
// here gives nodes back and the caller deletes the visuals on failure.
int YObjectReader::ReadObjectHierarchy(YMemoryStream& s, YObjectFileEntry& entry, const ObjectHeader& header,
                                       uint64_t base, std::vector<YObject*>& visuals,
                                       std::vector<YNodeAttachment*>& lists)
{
    const uint32_t V = header.visualCount;
    const uint32_t N = header.nodeCount;
    // Visual records lie back to back without an offset table, so each one starts where the
    // reading of the previous one ended.
    uint64_t running = base + header.firstVisual;
    for (uint32_t v = 0; v < V; ++v) {
        if (!ReadObjectVisuals(s, running, visuals[v], lists[v]))
            return 0;
    }

    std::vector<uint8_t> block(header.hierarchyBytes);
    if (!s.Seek(static_cast<int32_t>(base + header.hierarchyOffset)) ||
        (!block.empty() && !s.Read(block.data(), static_cast<int32_t>(block.size()))))
        return Fail("short hierarchy block");

    // Check every record before any node is made.
    YByteReader r(block.data(), block.size());
    std::vector<ParsedNode> nodes(N);
    std::vector<int32_t> entryOf(N, -1);  // the switch record whose entry a record is
    for (uint32_t i = 0; i < N; ++i) {
        ParsedNode& p = nodes[i];
        if (!p.rec.ReadFixed(r))
            return Fail("node record beyond the hierarchy block");
        const uint32_t f = p.rec.flags;
        // ParsedNode can describe only one item layout.
        if ((f & kDistanceSwitch) && (f & kRangeSwitch))
            return Fail("node record with two switch tails");
        if (p.rec.visual >= V)
            return Fail("visual index outside the visuals");
        // Pass 1 looks up the parent's node while making the child, so a parent must come earlier.
        // Later records may carry -1 here; whether they are switch entries is known only after the
        // loop.
        if (i == 0 ? p.rec.parent != -1 : (p.rec.parent < -1 || p.rec.parent >= int32_t(i)))
            return Fail("parent index not an earlier record");
        if (!Finite(p.rec.matrix, 12) || !std::isfinite(p.rec.radius))
            return Fail("node record with a non-finite value");
        if (f & (kDistanceSwitch | kRangeSwitch)) {
            p.ranges = (f & kRangeSwitch) != 0;
            const uint32_t count = r.U32();
            const size_t itemBytes = p.ranges ? kRangeItemBytes : kDistanceItemBytes;
            // Tested before the resize: 60 remaining bytes admit 5 distance items or 3 range
            // items.
            if (!r.Ok() || uint64_t(count) * itemBytes > r.Remaining())
                return Fail("switch items beyond the hierarchy block");
            p.items.resize(count);
            for (SwitchItem& item : p.items) {
                if (p.ranges)
                    ReadRangeItem(r, item);
                else
                    ReadDistanceItem(r, item);
                // Distance items leave the last two values at 0, so testing all four suits both
                // layouts.
                if (!Finite(item.values, 4))
                    return Fail("switch item with a non-finite value");
                // The root cannot be an entry, nor can a switch be its own. Entries may lie before
                // or after their switch.
                if (item.record == 0 || item.record >= N || item.record == i)
                    return Fail("switch entry outside the records");
                if (entryOf[item.record] != -1)
                    return Fail("record is the entry of two switches");
                entryOf[item.record] = int32_t(i);
            }
        }
        // The tails follow one another without markers, so even this ignored one must be stepped
        // over or the next would be read from the wrong place.
        if (f & kUnusedTail)
            r.Skip(4);
        if (f & kTrigger) {
            // u32 variant count, u32 length of the whole block.
            if (!r.Ok() || r.Remaining() < 8)
                return Fail("trigger block beyond the hierarchy block");
            // The offset follows from what is left: 120 of 500 bytes remaining gives 380. The
            // second reader looks at the two header words without moving r.
            p.triggerAt = block.size() - r.Remaining();
            YByteReader head(block.data() + p.triggerAt, 8);
            head.U32();
            p.triggerBytes = head.U32();
            if (p.triggerBytes < 8 || p.triggerBytes > r.Remaining())
                return Fail("trigger block beyond the hierarchy block");
            // A trial run with a null node only checks the block. It must use exactly the stated
            // length, which is why pass 2 can ignore the answer.
            if (m_classes && m_classes->TakesTriggers() &&
                m_classes->ObjectTriggerBlock(nullptr, block.data() + p.triggerAt, p.triggerBytes) != p.triggerBytes)
                return Fail("trigger block refused by the trigger list");
            r.Skip(p.triggerBytes);
        }
        if (!r.Ok())
            return Fail("node record beyond the hierarchy block");
    }
    for (uint32_t i = 1; i < N; ++i) {
        const bool isEntry = entryOf[i] != -1;
        // Having no parent and being an entry must go together. A record with neither would hang
        // nowhere, and one with both would have two places in the tree.
        if (isEntry != (nodes[i].rec.parent == -1))
            return Fail("record without parent that is not a switch entry, or an entry with a parent");
    }
    // Every record reached once from the root.
    {
        std::vector<std::vector<uint32_t>> children(N);
        for (uint32_t i = 1; i < N; ++i) {
            if (nodes[i].rec.parent >= 0)
                children[size_t(nodes[i].rec.parent)].push_back(i);
        }
        std::vector<uint8_t> seen(N, 0);
        std::vector<std::pair<uint32_t, uint32_t>> todo{{0, 1}};  // record, depth
        uint32_t reached = 0;
        while (!todo.empty()) {
            const auto [i, depth] = todo.back();
            todo.pop_back();
            if (seen[i])
                return Fail("node records form a cycle");
            // The root counts as depth 1, so 256 levels pass and a 257th is refused.
            if (depth > kMaxTreeDepth)
                return Fail("node tree deeper than " + std::to_string(kMaxTreeDepth));
            seen[i] = 1;
            ++reached;
            for (uint32_t c : children[i])
                todo.push_back({c, depth + 1});
            for (const SwitchItem& item : nodes[i].items)
                todo.push_back({item.record, depth + 1});
        }
        // Catches loops cut off from the root. If record 1 is the entry of switch 2 and record 2
        // is a child of 1, both pass the tests above, but the walk reaches only record 0: 1 of 3.
        if (reached != N)
            return Fail("switch entries not reached from the root");
    }

    // Pass 1: the nodes. Children are appended in record order (what
    // AttachChild without keep world does); the template's world matrices
    // are left for the instances, and the subtree flags are made once below.
    std::vector<YSceneNode*> made(N, nullptr);
    // The last child per parent lets a node be appended without walking the sibling chain.
    std::vector<YSceneNode*> lastChild(N, nullptr);
    for (uint32_t i = 0; i < N; ++i) {
        const NodeRecord& rec = nodes[i].rec;
        const bool isSwitch = (rec.flags & (kDistanceSwitch | kRangeSwitch)) != 0;
        YSceneNode* n = m_pool.Alloc(isSwitch);
        if (isSwitch && (rec.flags & kThreshold))
            n->flags |= YSceneNode::kThresholdSwitch;
        // Several records may name the same visual. The node's reference is what keeps the object
        // when the container step clears up.
        n->SetVisual(visuals[rec.visual]);
        n->radius = rec.radius;
        n->SetName(rec.name);
        if (rec.parent >= 0) {
            const size_t p = size_t(rec.parent);
            // Set already, because parents precede their children. Switch entries have no parent
            // record and are tied in by SetEntry in pass 2.
            n->parent = made[p];
            if (lastChild[p])
                lastChild[p]->nextSibling = n;
            else
                made[p]->firstChild = n;
            lastChild[p] = n;
        }
        std::copy(rec.matrix, rec.matrix + 12, n->local.m);
        made[i] = n;
    }

    // Pass 2: switches, flags and attachments.
    for (uint32_t i = 0; i < N; ++i) {
        const ParsedNode& p = nodes[i];
        YSceneNode* n = made[i];
        if (YSwitchAttachment* sw = n->FindSwitch()) {
            const int32_t count = static_cast<int32_t>(p.items.size());
            sw->SetEntryCount(count);
            for (int32_t j = 0; j < count; ++j) {
                const SwitchItem& item = p.items[size_t(j)];
                // An entry may be a later record than its switch, so it can be looked up only now
                // that all nodes exist.
                YSceneNode* e = made[item.record];
                if (p.ranges) {
                    sw->SetEntry(n, j, e, item.values[0], item.values[1], item.values[2], item.values[3]);
                } else {
                    const float nearV = item.values[0], farV = item.values[1];
                    // Distance items fill the second pair from the first, with the last far value
                    // doubled: (0, 50) and (50, 200) become (0, 50, 0, 50) and (50, 200, 50, 400).
                    sw->SetEntry(n, j, e, nearV, farV, nearV, j == count - 1 ? 2.0f * farV : farV);
                }
            }
            if (count == 0) {
                // A switch without items gets a single entry that has no node; its last value
                // depends on the kind of switch.
                sw->SetEntry(n, 0, nullptr, 0.0f, 100000.0f, 0.0f, p.ranges ? 100000.0f : 10000.0f);
            } else {
                const SwitchItem& last = p.items.back();
                const float from = last.values[1];  // far, or full until
                // One more entry without a node follows the items and takes over where the last
                // one ends: a far value of 200 gives (200, 100000, 200, 100000).
                sw->SetEntry(n, count, nullptr, from, 100000.0f, from, 100000.0f);
            }
        }
        if (p.rec.flags & kTrigger) {
            // Without a taker the block is logged and dropped, and the file still loads.
            if (!m_classes || !m_classes->TakesTriggers()) {
                YLog("object", "%s: no trigger list takes the trigger block of \"%s\"",
                     MessagePath(m_file.c_str()).c_str(), p.rec.name);
            } else {
                // Checked in the first pass.
                m_classes->ObjectTriggerBlock(n, block.data() + p.triggerAt, p.triggerBytes);
            }
        }
        // Must come before the parameter step below, which reads this flag to decide on collision.
        if (p.rec.flags & kCameraFacing)
            n->flags |= YSceneNode::kCameraFacing;
        if (p.rec.flags & kKeepScale)
            n->flags |= YSceneNode::kKeepScale;
        if (YNodeAttachment* list = lists[p.rec.visual]) {
            // Nodes can share a visual and therefore its list, so each node gets copies of its
            // own.
            if (YNodeAttachment* copies = list->Clone()) {
                while (copies) {
                    // Read first, since appending puts the copy into the node's own chain.
                    YNodeAttachment* next = copies->next;
                    n->AppendAttachment(copies);
                    copies = next;
                }
            }
            if (auto* params = static_cast<YParamAttachment*>(n->FindAttachment(kAttachParams))) {
                YObject* v = n->visual;
                // The collision flag needs a parameter chunk as well as a mesh that reports
                // collision geometry. The IsA test has to precede the cast, as a visual can be of
                // another class.
                if (!(n->flags & YSceneNode::kCameraFacing) && v && v->IsA(kClassMesh) &&
                    static_cast<YMeshObject*>(v)->IsCollisionGeometry())
                    n->flags |= YSceneNode::kCollision;
                if (params->params.flags & YBodyParams::kFlagNotDrawn)
                    n->flags |= YSceneNode::kNotDrawn;
                if (params->params.flags & YBodyParams::kFlagBody)
                    n->flags |= YSceneNode::kHasBody;
            }
            // Independent of the parameters: a caster chunk alone is enough.
            if (n->FindAttachment(kAttachShadowCaster))
                n->flags |= YSceneNode::kShadowCaster;
        }
    }
    // Written only on success; a failed read leaves the entry's root as it was.
    entry.root = made[0];
    // Has to follow pass 2, which is still setting flags on the nodes. One call on the root serves
    // the whole tree.
    entry.root->UpdateSubtreeFlags();
    entry.root->AddBeamLights();
    return 1;
}
