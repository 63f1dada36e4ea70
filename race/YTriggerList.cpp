/*
 * Turns raw definition blocks into checked variants, draws one variant and its timings for each
 * record on a node, and ties records that wait for a car to trigger volumes. AddDefinitionsA and
 * AddDefinitionsB fill a YTriggerDefinition, have Decode check it unless its data end early, and
 * pass on to AttachRecord, where CreateInstance must run before SetNode because the swept volume
 * depends on the drawn variant. Record and list point at each other, and whichever dies first cuts
 * the link. The draws step one seed, so the order of reading and copying decides what each record
 * gets.
 */
#include "race/YTriggerList.h"

#include <cmath>
#include <cstdio>
#include <strings.h>

#include "core/YLog.h"
#include "race/YItemLists.h"
#include "scene/YByteIO.h"
#include "scene/YSceneNode.h"

namespace {

// More variants than this in one block is taken for a broken block.
constexpr int32_t kMaxVariants = 10000;

bool Finite(const float* v, int n)
{
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(v[i]))
            return false;
    }
    return true;
}

}  // namespace

// Walks the block with one running offset p: past the offset table, then past each variant's two
// fixed records and its four tracks. One variant with two x keys and one rotation key takes 4 +
// 186 + 8 + 8 = 206 bytes. A stored offset is compared with p, never followed.
bool YTriggerDefinition::Decode(const char** why)
{
    auto fail = [&](const char* w) {
        if (why)
            *why = w;
        // Variant and CreateInstance go by the size of variants, so a block refused halfway must
        // leave none behind.
        variants.clear();
        return false;
    };
    const uint64_t size = buffer.size();
    if (variantCount <= 0 || variantCount > kMaxVariants)
        return fail("variant count outside 1..10000");
    if (byteSize < 0 || uint64_t(byteSize) != size)
        return fail("block size differs from its data");
    if (uint64_t(variantCount) * 4 > size)
        return fail("variant offsets beyond the block");
    // Sized once before the loop, so the reference v stays valid while its variant is filled.
    variants.assign(static_cast<size_t>(variantCount), YTriggerVariant{});
    const uint8_t* b = buffer.data();
    uint64_t p = uint64_t(variantCount) * 4;
    for (int32_t i = 0; i < variantCount; ++i) {
        YByteReader off(b + 4 * size_t(i), 4);
        if (off.U32() != p)
            return fail("variant offset disagrees with the layout");
        if (p + YTriggerVariant::kHeaderBytes + YTriggerVariant::kMotionBytes > size)
            return fail("variant beyond the block");
        YTriggerVariant& v = variants[size_t(i)];
        YByteReader r(b + p, YTriggerVariant::kHeaderBytes + YTriggerVariant::kMotionBytes);
        // These 76 bytes, the six floats and the two single bytes make up the 102-byte header; the
        // motion record follows in the same reader.
        r.Skip(76);
        v.durationMin = r.F32();
        v.durationMax = r.F32();
        v.pauseMin = r.F32();
        v.pauseMax = r.F32();
        v.phaseMin = r.F32();
        v.phaseMax = r.F32();
        v.motionMode = r.U8();
        v.trackMask = r.U8();
        for (float& c : v.motionCentre)
            c = r.F32();
        for (float& h : v.motionHalfExtent)
            h = r.F32();
        r.Skip(4);
        for (YKeyTrack& t : v.track) {
            r.U32();  // the stored keys pointer is replaced below
            t.count = r.I32();
            t.offset = r.F32();
            t.scale = r.F32();
        }
        r.U32();
        v.rotationTrack.count = r.I32();
        if (!r.Ok())
            return fail("variant beyond the block");
        // The first check reads six floats on from durationMin to phaseMax, so those members must
        // stay together in YTriggerVariant.
        if (!Finite(&v.durationMin, 6) || !Finite(v.motionCentre, 3) || !Finite(v.motionHalfExtent, 3))
            return fail("variant with a non-finite value");
        // Every drawn duration above 0 and every pause 0 or more, so that a
        // phase divides by a positive duration and a cycle's period is
        // positive.
        if (!(v.durationMin > 0.0f && v.durationMax > 0.0f))
            return fail("variant duration not above 0");
        if (!(v.pauseMin >= 0.0f && v.pauseMax >= 0.0f))
            return fail("variant pause below 0");
        p += YTriggerVariant::kHeaderBytes + YTriggerVariant::kMotionBytes;
        for (int a = 0; a < 3; ++a) {
            YKeyTrack& t = v.track[a];
            if (t.count < 0 || !std::isfinite(t.offset) || !std::isfinite(t.scale))
                return fail("position track with a bad count or scale");
            if ((v.trackMask & (1u << a)) && t.count == 0)
                return fail("used position track without keys");
            // Formed in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass
            // the test.
            if (p + uint64_t(t.count) * YKeyTrack::kKeySize > size)
                return fail("position keys beyond the block");
            // The track points into buffer instead of copying keys, so buffer must not change
            // after Decode. An unused track may have keys too, and their bytes still count in the
            // layout.
            t.keys = b + p;
            p += uint64_t(t.count) * YKeyTrack::kKeySize;
        }
        YRotationTrack& rt = v.rotationTrack;
        if (rt.count < 0)
            return fail("rotation track with a bad count");
        if ((v.trackMask & YTriggerVariant::kTrackRotation) && rt.count == 0)
            return fail("used rotation track without keys");
        if (p + uint64_t(rt.count) * YRotationTrack::kKeySize > size)
            return fail("rotation keys beyond the block");
        rt.keys = b + p;
        p += uint64_t(rt.count) * YRotationTrack::kKeySize;
    }
    return true;
}

// ---------------------------------------------------------------------------

YTriggerAttachment::~YTriggerAttachment()
{
    // m_list is null once the list has gone, and listIndex stays -1 for a record that
    // CreateInstance refused.
    if (m_list && listIndex != -1)
        m_list->ClearSlot(listIndex);
}

// The copy takes its own slot and fresh draws, so it can move with another variant and other
// timings than its source. Its flags lack kWorldPlaced, which makes UpdateRecord apply the tracks
// relative to the rest pose.
YNodeAttachment* YTriggerAttachment::CopyOne() const
{
    auto* copy = new YTriggerAttachment(m_list);
    if (m_list)
        m_list->CreateInstance(copy, definitionIndex);
    return copy;
}

// The pose itself is read at the first UpdateRecord, so a local transform set between the copy and
// that update is the one taken.
void YTriggerAttachment::BindCopy(YSceneNode* dest)
{
    SetNode(dest);
    triggerFlags |= kTakeRestPose;
}

// drawnVariant can also come from ReadState, so both indexes are checked on each call and callers
// need test only for null.
const YTriggerVariant* YTriggerAttachment::Variant() const
{
    if (!m_list || definitionIndex < 0 || definitionIndex >= m_list->DefinitionCount())
        return nullptr;
    const YTriggerDefinition* d = m_list->Definition(definitionIndex);
    if (drawnVariant < 0 || drawnVariant >= static_cast<int32_t>(d->variants.size()))
        return nullptr;
    return &d->variants[static_cast<size_t>(drawnVariant)];
}

// Needs the variant already drawn and, when the box comes from the tracks, a current world matrix.
// A null node only unbinds; volumeBounds keeps its values.
void YTriggerAttachment::SetNode(YSceneNode* n)
{
    node = n;
    const YTriggerVariant* v = Variant();
    if (!v || !n)
        return;
    if (v->motionHalfExtent[0] != 0.0f) {
        for (int a = 0; a < 3; ++a) {
            volumeBounds[a] = v->motionCentre[a];
            volumeBounds[3 + a] = v->motionHalfExtent[a];
        }
        return;
    }
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 100; ++i) {
        const float t = static_cast<float>(i) * 0.01f;
        // An axis without a track stays at the node's world position. With x at 10 and a radius of
        // 2 the range is 8 to 12, widened below to 7 to 13: centre 10, half extent 3.
        float p[3] = {n->world.m[9], n->world.m[10], n->world.m[11]};
        for (int a = 0; a < 3; ++a) {
            if (v->trackMask & (1u << a))
                p[a] = v->track[a].Evaluate(t);
        }
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::fmin(lo[a], p[a] - n->radius);
            hi[a] = std::fmax(hi[a], p[a] + n->radius);
        }
    }
    for (int a = 0; a < 3; ++a) {
        lo[a] -= 1.0f;
        hi[a] += 1.0f;
        volumeBounds[a] = 0.5f * (lo[a] + hi[a]);
        volumeBounds[3 + a] = 0.5f * (hi[a] - lo[a]);
    }
}

// ---------------------------------------------------------------------------

YTriggerList::~YTriggerList()
{
    // The nodes' attachment lists own the records.
    for (size_t i = m_instances.size(); i-- > 0;) {
        // A record can outlive the list; cutting both links keeps its destructor from calling
        // ClearSlot on a list that is gone.
        if (YTriggerAttachment* r = m_instances[i]) {
            r->listIndex = -1;
            r->m_list = nullptr;
        }
    }
    m_instances.clear();
    m_definitions.clear();
}

// A linear congruential step modulo 2^32. The low bits of such a generator repeat after short
// periods, so callers use the bits from 16 up.
uint32_t YTriggerList::Draw()
{
    uint32_t& s = m_seed ? *m_seed : m_ownSeed;
    s = s * 214013u + 2531011u;
    return s;
}

uint32_t YTriggerList::AddDefinitionsA(YSceneNode* node, const uint8_t* chunk, size_t available)
{
    if (!chunk || available < 8) {
        YLog("trigger", "definition block shorter than its 8-byte head");
        return 0;
    }
    YByteReader r(chunk, 8);
    const uint32_t count = r.U32();
    const uint32_t size = r.U32();
    // size includes the 8-byte head, so a value below 8 would make size - 8 wrap. A count of 0
    // passes here and is refused by Decode.
    if (size < 8 || size > available || count > uint32_t(kMaxVariants)) {
        YLog("trigger", "definition block of %u bytes and %u variants does not fit its %zu bytes", size, count,
             available);
        return 0;
    }
    auto def = std::make_unique<YTriggerDefinition>();
    def->variantCount = static_cast<int32_t>(count);
    def->byteSize = static_cast<int32_t>(size - 8);
    def->buffer.assign(chunk + 8, chunk + size);
    const char* why = "";
    if (!def->Decode(&why)) {
        YLog("trigger", "definition block refused: %s", why);
        return 0;
    }
    // Without a node the checked block is dropped, but its size still lets the caller step past
    // it.
    if (!node)
        return size;
    m_definitions.push_back(std::move(def));
    AttachRecord(node);
    return size;
}

int YTriggerList::AddDefinitionsB(YSceneNode* node, int32_t variantCount, int32_t byteSize, const uint8_t* data,
                                  size_t available)
{
    auto def = std::make_unique<YTriggerDefinition>();
    def->variantCount = variantCount;
    def->byteSize = byteSize;
    if (byteSize < 0 || !data || uint64_t(byteSize) > available) {
        // The short block stays, without a record.
        YLog("trigger", "definition block of %d bytes ends early", byteSize);
        // Its variants stay empty because Decode never ran, so CreateInstance lists no record for
        // this index.
        m_definitions.push_back(std::move(def));
        return 0;
    }
    def->buffer.assign(data, data + byteSize);
    if (!node)
        return 0;
    const char* why = "";
    if (!def->Decode(&why)) {
        YLog("trigger", "definition block refused: %s", why);
        return 0;
    }
    m_definitions.push_back(std::move(def));
    AttachRecord(node);
    return 1;
}

void YTriggerList::AttachRecord(YSceneNode* node)
{
    auto* record = new YTriggerAttachment(this);
    node->AppendAttachment(record);
    // The caller has just pushed the definition, so the last index is the one meant.
    CreateInstance(record, DefinitionCount() - 1);
    record->SetNode(node);
    record->triggerFlags |= YTriggerAttachment::kWorldPlaced;
}

// Takes four draws in a fixed order: variant, duration, pause, phase. Changing their order or
// number changes what later records get from the same seed.
void YTriggerList::CreateInstance(YTriggerAttachment* record, int32_t d)
{
    if (!record)
        return;
    record->definitionIndex = d;
    if (d < 0 || d >= DefinitionCount() || m_definitions[size_t(d)]->variants.empty()) {
        YLog("trigger", "record for definition %d, which has no variants; not listed", d);
        return;
    }
    const YTriggerDefinition& def = *m_definitions[size_t(d)];
    // Fifteen bits reduced by the variant count: a draw of 10 among 3 variants gives index 1.
    record->drawnVariant = static_cast<int32_t>(((Draw() >> 16) & 0x7FFF) % uint32_t(def.variantCount));
    const YTriggerVariant& v = def.variants[size_t(record->drawnVariant)];
    record->listIndex = SlotCount();
    m_instances.push_back(record);
    // A byte scaled to 0..1 with both ends reachable: 51 gives 0.2, so durations of 2 to 4 yield
    // 2.4.
    auto draw = [&]() { return static_cast<float>((Draw() >> 16) & 255) / 255.0f; };
    record->duration = v.durationMin + (v.durationMax - v.durationMin) * draw();
    record->pause = v.pauseMin + (v.pauseMax - v.pauseMin) * draw();
    const float phase = v.phaseMin + (v.phaseMax - v.phaseMin) * draw();
    // Zero tells UpdateRecord to add no time at its first call, which keeps the start phase set
    // below.
    record->lastUpdateClock = 0.0f;
    switch (v.motionMode) {
    case YTriggerVariant::kOneShot:
    case YTriggerVariant::kFollowPresence:
        record->cycleTime = 0.0f;
        record->triggerFlags &= ~(YTriggerAttachment::kTouched | YTriggerAttachment::kRunning);
        break;
    case YTriggerVariant::kLoop:
        // Duration 2, pause 1 and phase 0.5 start the loop 1.5 s into its 3 s cycle.
        record->cycleTime = (record->duration + record->pause) * phase;
        break;
    case YTriggerVariant::kThereAndBack:
        // The way back adds a second duration: the same numbers give 2.5 s of a 5 s cycle.
        record->cycleTime = (2.0f * record->duration + record->pause) * phase;
        break;
    default:
        break;
    }
}

void YTriggerList::ClearSlot(int32_t index)
{
    if (index >= 0 && index < SlotCount())
        m_instances[size_t(index)] = nullptr;
}

// Meant to run once, when nodes and volumes are all there: a record goes to the head of a chain
// without a test for being on one, so a second run could close the chain into a ring.
void YTriggerList::LinkToObjects()
{
    YItemNode* volumes = m_items ? m_items->Head(kItemTriggerVolume) : nullptr;
    for (YTriggerAttachment* r : m_instances) {
        if (!r || !r->node)
            continue;
        const YTriggerVariant* v = r->Variant();
        if (!v || (v->motionMode != YTriggerVariant::kOneShot && v->motionMode != YTriggerVariant::kFollowPresence))
            continue;
        bool linked = false;
        // Climbs towards the root and stops at the first name that matches, ignoring case. Of
        // several volumes with one name, the first in the list gets the records and the others are
        // reported below.
        for (YSceneNode* n = r->node; n && !linked; n = n->parent) {
            if (!n->name)
                continue;
            for (YItemNode* it = volumes; it; it = it->nextInKind) {
                if (strcasecmp(it->rec.name, n->name) == 0) {
                    r->nextLinked = it->linkedTriggers;
                    it->linkedTriggers = r;
                    linked = true;
                    break;
                }
            }
        }
    }
    for (YItemNode* it = volumes; it; it = it->nextInKind) {
        if (it->linkedTriggers)
            continue;
        char text[256];
        std::snprintf(text, sizeof text, "Trigger %s without object triggered %s",
                      it->node && it->node->name ? it->node->name : "", it->rec.name);
        if (m_message)
            m_message(text);
        else
            YLog("trigger", "%s", text);
    }
}
