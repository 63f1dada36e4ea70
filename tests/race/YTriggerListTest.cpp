// Level triggers: definition blocks by hand-written bytes (and a table of
// bad ones), the record's draw, the object file's trigger tail, copies of
// triggered nodes, and the links to trigger volumes by name.
#include "race/YTriggerList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "race/YItemLists.h"
#include "race/YRaceClasses.h"
#include "scene/YNodePool.h"
#include "scene/YObjectReader.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "tests/race/RaceLevelKit.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/race/DemoLevels.h"
#include "tools/mkdata/race/DemoTriggers.h"

namespace {

// A little-endian byte builder: each method appends to b and returns the object, so calls chain in
// file order. The wider writers split into halves, low half first, until U8 does the push:
// U16(0x1234) stores 0x34, then 0x12. Nothing is padded, so a field's place follows solely from
// what was written before it.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& U8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    Bytes& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
    Bytes& U32(uint32_t v) { return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16)); }
    Bytes& F32(float f)
    {
        // The float's bits are copied unchanged into an integer, so NaN and negative values reach
        // the block as they are and the list's checks can be tested with them.
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return U32(u);
    }
};

// The source values for one variant of a block. Duration, pause and phase are ranges of minimum
// and maximum; equal ends make the drawn value predictable. Mask bit 4 turns on the z track and
// bit 8 the rotation. With the defaults a cycle takes 2 + 1 seconds and z runs from 10 to 60. The
// stored key counts can be made to disagree with the keys that follow, to build bad blocks.
struct Variant {
    float duration[2] = {2, 2}, pause[2] = {1, 1}, phase[2] = {0, 0};
    uint8_t mode = 1, mask = 4;
    float centre[3] = {0, 0, 0}, half[3] = {0, 0, 0};
    std::vector<std::pair<uint16_t, uint16_t>> z = {{0, 0}, {65535, 100}};  // time, value
    int32_t countX = 0, countZ = -99;                                       // -99: the z keys' count
    std::vector<std::array<uint16_t, 4>> rot;                               // time, qx, qy, qz
};

// A definition block (without the 8-byte head of object files).
std::vector<uint8_t> Block(const std::vector<Variant>& vs, int32_t badOffset = -1)
{
    // Layout: a table of one u32 offset per variant, then the variants one after another, each
    // with its keys directly behind its fixed part. Offsets count from the start of the block,
    // table included. With two default variants the table takes 8 bytes and a variant 186 + 8
    // bytes of keys, so the offsets are 8 and 202.
    Bytes body;
    std::vector<uint32_t> offsets;
    const uint32_t table = static_cast<uint32_t>(4 * vs.size());
    for (const Variant& v : vs) {
        offsets.push_back(table + static_cast<uint32_t>(body.b.size()));
        // 76 bytes of a fixed filler that no test reads back; they keep the fields behind them at
        // their places.
        for (int i = 0; i < 76; ++i)
            body.U8(0xEE);
        body.F32(v.duration[0]).F32(v.duration[1]).F32(v.pause[0]).F32(v.pause[1]).F32(v.phase[0]).F32(v.phase[1]);
        body.U8(v.mode).U8(v.mask);
        for (float c : v.centre)
            body.F32(c);
        for (float h : v.half)
            body.F32(h);
        body.U32(0);
        // Each track head is a filler word, a key count, an offset and a scale; the rotation's
        // head has just the first two. The filler is deliberately not a usable position, so keys
        // have to be found by the counts and the order in which they are stored.
        body.U32(0xDEAD).U32(static_cast<uint32_t>(v.countX)).F32(0).F32(1);  // x
        body.U32(0xDEAD).U32(0).F32(0).F32(1);                                // y
        // -99 means "count what is stored". Other values go in unchanged, so -1 can stand for a
        // negative count and 3 for one key more than the two present.
        const int32_t zc = v.countZ == -99 ? static_cast<int32_t>(v.z.size()) : v.countZ;
        // A stored value of 100 gives 100 * 0.5 + 10 = 60 and a stored 0 gives 10. Phase() in the
        // fixture undoes exactly this mapping, so the two must change together.
        body.U32(0xDEAD).U32(static_cast<uint32_t>(zc)).F32(10).F32(0.5f);  // z: v/2 + 10
        body.U32(0xDEAD).U32(static_cast<uint32_t>(v.rot.size()));          // rotation
        // Keys follow in the order x, z, rotation. The y count is always 0, so there is nothing to
        // write for it.
        for (int i = 0; i < v.countX; ++i)
            body.U16(0).U16(0);
        for (const auto& k : v.z)
            body.U16(k.first).U16(k.second);
        for (const auto& k : v.rot)
            body.U16(k[0]).U16(k[1]).U16(k[2]).U16(k[3]);
    }
    Bytes out;
    // A bad offset is moved by one byte only. It still points inside the block, so a plain range
    // check would let it pass and the exact layout has to be compared.
    for (size_t i = 0; i < offsets.size(); ++i)
        out.U32(static_cast<int32_t>(i) == badOffset ? offsets[i] + 1 : offsets[i]);
    out.b.insert(out.b.end(), body.b.begin(), body.b.end());
    return out.b;
}

// The object file's form: u32 variant count, u32 whole size, the block.
std::vector<uint8_t> Chunk(uint32_t count, const std::vector<uint8_t>& block, int32_t sizeDelta = 0)
{
    Bytes c;
    // The stored size covers the 8-byte head as well as the block. sizeDelta falsifies that field
    // alone; the bytes that follow stay the same.
    c.U32(count).U32(static_cast<uint32_t>(static_cast<int32_t>(block.size() + 8) + sizeDelta));
    c.b.insert(c.b.end(), block.begin(), block.end());
    return c.b;
}

// Holds a list, the volumes' item lists and a node pool for one test. Members are destroyed in
// reverse order of declaration, so seed and items, which the list points to, outlive it, and the
// list outlives the pool and the volumes.
class TriggerTest : public ::testing::Test {
protected:
    // The nodes go first, while the list is still alive, because a dying record empties its slot
    // there. nodes holds roots alone; a child made by Node() belongs to its parent's tree and is
    // not listed for a second release.
    ~TriggerTest() override
    {
        for (YSceneNode*& n : nodes)
            pool.Free(n);
    }
    YSceneNode* Node(const char* name, YSceneNode* parent = nullptr)
    {
        YSceneNode* n = pool.Alloc(false);
        n->SetName(name);
        if (parent)
            parent->AttachChild(n, false);
        else
            nodes.push_back(n);
        return n;
    }
    // Makes a trigger volume without a level file. Kind and name are filled in before the
    // registering call, which files the item by its kind. The scene node is given separately, so a
    // volume's own name and its node's name can differ, as the link test needs.
    YItemNode* Volume(const char* name, YSceneNode* node)
    {
        volumes.emplace_back(new YItemNode(nullptr, &items));
        YItemNode* v = volumes.back().get();
        v->rec.kind = kItemTriggerVolume;
        std::snprintf(v->rec.name, sizeof v->rec.name, "%s", name);
        YMatrix34 m;
        m.SetIdentity();
        v->RegisterNodeByKind(m);
        v->node = node;
        return v;
    }
    static YTriggerAttachment* RecordOf(YSceneNode* n)
    {
        // A node without a trigger record gives null, since casting a null pointer leaves it null;
        // tests rely on this to show that no record was made.
        return static_cast<YTriggerAttachment*>(n->FindAttachment(kAttachTrigger));
    }
    /// A record of one variant on a new node (durations and pauses as the
    /// variant's minimum when its range is a point).
    YTriggerAttachment* Make(const Variant& v, const char* name = "mover")
    {
        YSceneNode* n = Node(name);
        // The chunk lives only until this function returns, while the record is used long after.
        // Tests built on Make therefore depend on the list keeping its own copy of the block.
        const std::vector<uint8_t> c = Chunk(1, Block({v}));
        if (list.AddDefinitionsA(n, c.data(), c.size()) == 0)
            return nullptr;
        return RecordOf(n);
    }
    /// The phase shown by the node: its z runs 10 .. 60 with t.
    static float Phase(const YTriggerAttachment* r) { return (r->node->local.m[11] - 10.0f) / 50.0f; }

    // The list draws through this pointer, so tests can compare seed before and after a call to
    // see whether a draw took place.
    uint32_t seed = 1;
    YItemLists items{nullptr, nullptr, nullptr};
    YTriggerList list{&seed, &items};
    YPlainSceneHost host;
    YNodePool pool{&host, nullptr};
    std::vector<YSceneNode*> nodes;
    std::vector<std::unique_ptr<YItemNode>> volumes;
};

TEST_F(TriggerTest, ABlockMakesOneRecordWithItsDraw)
{
    Variant loop;
    loop.duration[0] = 2;
    loop.duration[1] = 4;
    // A phase range of one point makes the start position known: half of the drawn duration plus
    // pause.
    loop.phase[0] = loop.phase[1] = 0.5f;
    const std::vector<uint8_t> block = Block({loop});
    YSceneNode* n = Node("door");
    const std::vector<uint8_t> chunk = Chunk(1, block);
    ASSERT_EQ(list.AddDefinitionsA(n, chunk.data(), chunk.size()), chunk.size());
    ASSERT_EQ(list.DefinitionCount(), 1);
    YTriggerAttachment* r = RecordOf(n);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->listIndex, 0);
    EXPECT_EQ(list.Slot(0), r);
    EXPECT_EQ(r->node, n);
    EXPECT_EQ(r->triggerFlags & YTriggerAttachment::kWorldPlaced, YTriggerAttachment::kWorldPlaced);
    // Four draws from seed 1: the variant, then duration, pause and phase.
    uint32_t s = 1;
    // Repeats the generator beside the list. From seed 1 the second draw has 35 in bits 16 to 23,
    // so b = 35/255, the duration is about 2.27 and the start cycle time about 1.64. Pause and
    // phase have ranges of one point, yet each still uses up a draw; skipping one would shift the
    // numbers of all later records.
    auto next = [&]() { return s = s * 214013u + 2531011u; };
    next();
    const float b = static_cast<float>((next() >> 16) & 255) / 255.0f;
    EXPECT_FLOAT_EQ(r->duration, 2 + 2 * b);
    EXPECT_FLOAT_EQ(r->pause, 1);
    next();
    next();
    EXPECT_EQ(seed, s);
    EXPECT_FLOAT_EQ(r->cycleTime, (r->duration + r->pause) * 0.5f);
    // The keys point into the kept block: the z track reads 10 .. 60.
    const YTriggerVariant* v = r->Variant();
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->track[2].Evaluate(0.0f), 10.0f);
    EXPECT_FLOAT_EQ(v->track[2].Evaluate(1.0f), 60.0f);
    // No volume given: the node's z path, grown by its radius and 1.0.
    EXPECT_NEAR(r->volumeBounds[2], 35.0f, 0.3f);
    // The path from 10 to 60 has its centre at 35 and a half length of 25; the added 1.0 makes 26.
    EXPECT_NEAR(r->volumeBounds[5], 26.0f, 0.3f);
    // A record that dies empties its slot, which stays.
    n->RemoveAttachments(kAttachTrigger, false);
    // Slots are not closed up, because the listIndex of other records would then point to the
    // wrong place.
    EXPECT_EQ(list.SlotCount(), 1);
    EXPECT_EQ(list.Slot(0), nullptr);
}

TEST_F(TriggerTest, BadBlocksAreRefusedAndKeepNothing)
{
    Variant good;
    Variant usedWithoutKeys;
    usedWithoutKeys.z.clear();
    Variant keysBeyond;
    keysBeyond.countZ = 3;  // two keys stored
    Variant negative;
    negative.countX = 0;
    negative.countZ = -1;
    negative.z.clear();
    Variant notFinite;
    notFinite.duration[1] = std::nanf("");
    Variant noDuration;
    noDuration.duration[0] = 0;
    Variant shrinking;
    shrinking.duration[1] = -1;
    Variant negativePause;
    negativePause.pause[0] = -0.5f;
    const std::vector<uint8_t> one = Block({good});
    // The missing byte belongs to the last z key. Chunk takes its size from the shortened block,
    // so the stored size and the data agree and only the key count shows the loss.
    std::vector<uint8_t> cut = one;
    cut.pop_back();
    // Each row breaks one rule and leaves the rest of the chunk well formed, so a failure names
    // the check that is missing. Where available is not 0, it tells the list that fewer bytes are
    // present than the chunk's size field claims.
    const struct {
        const char* what;
        std::vector<uint8_t> chunk;
        size_t available;  ///< 0: the chunk's size
    } cases[] = {
        {"no variants", Chunk(0, one), 0},
        {"size below its head", Chunk(1, one, -static_cast<int32_t>(one.size()) - 1), 0},
        {"size beyond the data", Chunk(1, one), one.size() + 7},
        {"block cut inside the keys", Chunk(1, cut), 0},
        {"offset off the layout", Chunk(2, Block({good, good}, 1)), 0},
        {"more variants than offsets fit", Chunk(100000, one), 0},
        {"used track without keys", Chunk(1, Block({usedWithoutKeys})), 0},
        {"keys beyond the block", Chunk(1, Block({keysBeyond})), 0},
        {"negative key count", Chunk(1, Block({negative})), 0},
        {"duration not a number", Chunk(1, Block({notFinite})), 0},
        {"duration minimum 0", Chunk(1, Block({noDuration})), 0},
        {"duration maximum below 0", Chunk(1, Block({shrinking})), 0},
        {"pause below 0", Chunk(1, Block({negativePause})), 0},
        {"head cut", {1, 0, 0}, 0},
    };
    // A fresh node per row keeps a record wrongly made by one row from showing up in the next.
    for (const auto& c : cases) {
        YSceneNode* n = Node("n");
        const size_t available = c.available ? c.available : c.chunk.size();
        EXPECT_EQ(list.AddDefinitionsA(n, c.chunk.data(), available), 0u) << c.what;
        EXPECT_EQ(RecordOf(n), nullptr) << c.what;
    }
    EXPECT_EQ(list.DefinitionCount(), 0);
    EXPECT_EQ(list.SlotCount(), 0);
    // The level file's form: a short block stays without a record.
    YSceneNode* n = Node("n");
    // The stated size is right but one byte less is available. Unlike the object file's form, this
    // one counts the definition even though no record comes of it, so the following good block
    // becomes the second definition.
    EXPECT_EQ(list.AddDefinitionsB(n, 1, static_cast<int32_t>(one.size()), one.data(), one.size() - 1), 0);
    EXPECT_EQ(list.DefinitionCount(), 1);
    EXPECT_EQ(RecordOf(n), nullptr);
    EXPECT_EQ(list.AddDefinitionsB(n, 1, static_cast<int32_t>(one.size()), one.data(), one.size()), 1);
    EXPECT_NE(RecordOf(n), nullptr);
}

TEST_F(TriggerTest, AGivenVolumeIsCopiedAndModesSetTheirStart)
{
    Variant oneShot;
    oneShot.mode = 0;
    // A half extent other than zero marks the volume as given, so centre and half are taken over
    // as they stand. With all zeros, as in the first test, the volume comes from the node's path.
    oneShot.half[0] = 2;
    oneShot.half[1] = 3;
    oneShot.half[2] = 4;
    oneShot.centre[0] = 7;
    const std::vector<uint8_t> c = Chunk(1, Block({oneShot}));
    YSceneNode* n = Node("gate");
    ASSERT_GT(list.AddDefinitionsA(n, c.data(), c.size()), 0u);
    const YTriggerAttachment* r = RecordOf(n);
    const float want[6] = {7, 0, 0, 2, 3, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(r->volumeBounds[i], want[i]);
    EXPECT_FLOAT_EQ(r->cycleTime, 0.0f);
    EXPECT_EQ(r->triggerFlags & (YTriggerAttachment::kTouched | YTriggerAttachment::kRunning), 0u);
}

TEST_F(TriggerTest, ObjectFileTailsReachTheListAndCopiesDrawTheirOwn)
{
    // A host and pool of its own, so that the trigger class can be registered with the fixture's
    // list before the file is read. Both die before the fixture's list does.
    YPlainSceneHost h;
    RegisterRaceClasses(h.classes, &items, &list);
    YNodePool p(&h, nullptr);
    ObjectFileWriter w;
    ObjectVisual plain;
    ObjectNode root;
    root.name = "lift";
    root.visual = w.AddVisual(plain);
    w.AddNode(root);
    std::vector<uint8_t> bytes = w.Build();
    // Hand-patch the root record: flag 0x80 and the tail at the block's end.
    // The writer puts the hierarchy last; the record starts with its flags.
    YObjectFileEntry entry;
    entry.name = "lift";
    // Two variants still make one record: the variant is picked by a draw, and SlotCount below
    // stays at 1.
    const std::vector<uint8_t> tail = Chunk(2, Block({Variant{}, Variant{}}));
    {
        // Locate the hierarchy through the headers.
        auto u32 = [&](size_t at) {
            return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                   uint32_t(bytes[at + 3]) << 24;
        };
        auto put = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        // The word at 18 leads to the entry table, and the entry's second word to the object's
        // base. Size and offset of the hierarchy stand at base + 8 and base + 12, the offset
        // counting from the base.
        const size_t table = u32(18);
        const size_t base = u32(table + 4);
        const size_t hierBytesAt = base + 8, hierOffAt = base + 12;
        const size_t hier = base + u32(hierOffAt);
        // The hierarchy must end the file. Otherwise the appended tail would not belong to it, and
        // bytes put in between would move the blocks behind.
        ASSERT_EQ(hier + u32(hierBytesAt), bytes.size());
        put(hier, u32(hier) | 0x80);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        // The block's size has to grow with the tail, or the reader would see the flag but no
        // bytes for it.
        put(hierBytesAt, u32(hierBytesAt) + static_cast<uint32_t>(tail.size()));
    }
    YObjectReader reader(&h, p, &h.classes);
    YSceneNode* node = reader.ReadBytes(bytes.data(), bytes.size(), entry);
    ASSERT_NE(node, nullptr) << reader.Error();
    YTriggerAttachment* r = RecordOf(node);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(list.SlotCount(), 1);
    // A copy of the node gets a record of its own for the same block,
    // marked to take its rest pose.
    YSceneNode* copy = node->CloneTree();
    ASSERT_NE(copy, nullptr);
    YTriggerAttachment* rc = RecordOf(copy);
    ASSERT_NE(rc, nullptr);
    EXPECT_NE(rc, r);
    EXPECT_EQ(rc->definitionIndex, r->definitionIndex);
    // The copy shares the definition index but takes the next free place at the end, so it runs
    // independently of the original. It lacks the world-placed flag that records made from a file
    // carry.
    EXPECT_EQ(rc->listIndex, 1);
    EXPECT_EQ(rc->node, copy);
    EXPECT_EQ(rc->triggerFlags & YTriggerAttachment::kTakeRestPose, YTriggerAttachment::kTakeRestPose);
    EXPECT_EQ(rc->triggerFlags & YTriggerAttachment::kWorldPlaced, 0u);
    p.Free(copy);
    EXPECT_EQ(list.Slot(1), nullptr);
    // A tail whose block the list refuses fails the file.
    std::vector<uint8_t> bad = bytes;
    // The tail starts with its count, 2 in little-endian order, so clearing this one byte makes
    // the whole count 0.
    bad[bad.size() - tail.size()] = 0;  // variant count 0
    YObjectFileEntry e2;
    e2.name = "lift2";
    EXPECT_EQ(reader.ReadBytes(bad.data(), bad.size(), e2), nullptr);
    EXPECT_EQ(list.SlotCount(), 2);  // no new slot; the copy's stays empty
    p.Free(node);
}

TEST_F(TriggerTest, RecordsLinkToTheVolumeNamedLikeTheirNodeOrAnAncestor)
{
    Variant oneShot;
    oneShot.mode = 0;
    Variant loop;
    loop.mode = 1;
    const std::vector<uint8_t> shot = Chunk(1, Block({oneShot})), cycling = Chunk(1, Block({loop}));
    // The names differ in case from each other and from the volume's "BRIDGE", so matching has to
    // ignore case. The cycling record also has the right name but must stay unlinked, since its
    // mode runs without a car.
    YSceneNode* a = Node("Bridge");
    YSceneNode* b = Node("bridge");
    YSceneNode* parent = Node("gate_group");
    YSceneNode* child = Node("gate_leaf", parent);
    YSceneNode* lone = Node("nobody");
    YSceneNode* looping = Node("bridge");
    for (YSceneNode* n : {a, b, child, lone})
        ASSERT_GT(list.AddDefinitionsA(n, shot.data(), shot.size()), 0u);
    ASSERT_GT(list.AddDefinitionsA(looping, cycling.data(), cycling.size()), 0u);
    // The volumes' nodes have names unlike any record's node, so a link can come only from the
    // volume's own name.
    YItemNode* bridgeVolume = Volume("BRIDGE", Node("vol_a"));
    YItemNode* gateVolume = Volume("gate_group", Node("vol_b"));
    YItemNode* idle = Volume("nothing_here", Node("vol_c"));
    std::vector<std::string> shown;
    list.SetMessageSink([&](const char* t) { shown.push_back(t); });
    list.LinkToObjects();
    std::vector<YTriggerAttachment*> chain;
    for (YTriggerAttachment* r = bridgeVolume->linkedTriggers; r; r = r->nextLinked)
        chain.push_back(r);
    // a was added before b but comes second: each newly linked record goes to the front of the
    // chain.
    EXPECT_EQ(chain, (std::vector<YTriggerAttachment*>{RecordOf(b), RecordOf(a)}));
    ASSERT_NE(gateVolume->linkedTriggers, nullptr);
    EXPECT_EQ(gateVolume->linkedTriggers, RecordOf(child));
    EXPECT_EQ(gateVolume->linkedTriggers->nextLinked, nullptr);
    EXPECT_EQ(idle->linkedTriggers, nullptr);
    // A volume without a record is reported with its node's name and its own. The record on
    // "nobody", which finds no volume, gives no message.
    EXPECT_EQ(shown, (std::vector<std::string>{"Trigger vol_c without object triggered nothing_here"}));
}

TEST_F(RaceLevelTest, LevelFileBlocksBindToTheirHelpersAndLinkToTheirVolume)
{
    Variant shot;
    shot.mode = 0;
    const std::vector<uint8_t> block = Block({shot});
    LevelFileWriter w = DemoLevel("arena");
    LevelHelper lift;
    lift.name = "lift";
    lift.visual = ClassChunk(0, {});
    lift.triggerCount = 1;
    // The level file stores the count in a field of its own, so the bare block goes in here
    // without the 8-byte head that Chunk would add.
    lift.triggers = block;
    w.helpers.push_back(lift);
    const float none[3] = {0, 0, 0};
    LevelHelper volume;
    volume.name = "lift_zone";
    volume.visual = ItemVisual(kItemTriggerVolume, 0, "LIFT", 0, 5.0f, none);
    w.helpers.push_back(volume);
    const std::vector<uint8_t> good = w.Build();
    ASSERT_EQ(level.LoadLevelBytes(good.data(), good.size()), 1) << level.LastError();
    YSceneNode* node = nullptr;
    // The helper may end up under either root, so both are searched and the first find is kept.
    for (YSceneNode* root : {level.StaticRoot(), level.HelperRoot()})
        node = node ? node : (root ? root->FindByName("lift") : nullptr);
    ASSERT_NE(node, nullptr);
    auto* r = static_cast<YTriggerAttachment*>(node->FindAttachment(kAttachTrigger));
    ASSERT_NE(r, nullptr);
    ASSERT_NE(items.Head(kItemTriggerVolume), nullptr);
    EXPECT_EQ(items.Head(kItemTriggerVolume)->linkedTriggers, r);
    EXPECT_EQ(host.messages, 0);
    // Clearing takes the node and its record away, so node and r must not be used from here on.
    // The slots stay in number and are checked for being empty.
    level.Clear();
    for (int i = 0; i < triggers.SlotCount(); ++i)
        EXPECT_EQ(triggers.Slot(i), nullptr);
    // A block the list refuses fails the load and leaves no record.
    w.helpers[w.helpers.size() - 2].triggers[0] = 9;  // an offset off the layout
    const std::vector<uint8_t> bad = w.Build();
    EXPECT_EQ(level.LoadLevelBytes(bad.data(), bad.size()), 0);
    for (int i = 0; i < triggers.SlotCount(); ++i)
        EXPECT_EQ(triggers.Slot(i), nullptr);
    EXPECT_EQ(level.HelperRoot(), nullptr);
    EXPECT_EQ(level.StaticRoot(), nullptr);
}

TEST_F(RaceLevelTest, TheDemoGateLiftsWithACarInItsVolumeAndTheRotorTurns)
{
    // Puts the list on the test's raceTime, so time passes only where the loops below advance it.
    triggers.SetSources(&randomSeed, &items, &raceTime);
    ASSERT_EQ(LoadDemo("race1", "loop"), 1) << level.LastError();
    EXPECT_EQ(host.messages, 0) << host.lastMessage;
    // The moving parts are the nodes that carry the records.
    YSceneNode* arm = nullptr;
    YSceneNode* rotor = nullptr;
    for (int i = 0; i < triggers.SlotCount(); ++i) {
        YTriggerAttachment* r = triggers.Slot(i);
        if (r && r->node && r->node->name) {
            if (std::strcmp(r->node->name, "arm") == 0)
                arm = r->node;
            if (std::strcmp(r->node->name, "rotor") == 0)
                rotor = r->node;
        }
    }
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(rotor, nullptr);
    const auto* rec = static_cast<YTriggerAttachment*>(arm->FindAttachment(kAttachTrigger));
    ASSERT_NE(rec, nullptr);
    const YItemNode* volume = items.Head(kItemTriggerVolume);
    ASSERT_NE(volume, nullptr);
    EXPECT_STREQ(volume->rec.name, "arm");
    EXPECT_EQ(volume->linkedTriggers, rec);
    float pivot[3], inside[3];
    DemoGatePlaces(pivot, inside);
    EXPECT_TRUE(volume->Contains(inside, 0.0f));
    // The arm's far end: its mesh runs 15 m from the pivot across the road.
    auto tipHeight = [&]() {
        float best = -1e9f;
        // The arm's box reaches 15 m along the node's x or y axis: the
        // higher end of the two.
        for (int axis : {0, 3}) {
            for (float sgn : {-1.0f, 1.0f})
                best = std::max(best, arm->world.m[11] + sgn * 15.0f * arm->world.m[axis + 2]);
        }
        return best;
    };
    const float rest = tipHeight();
    const YMatrix34 rotorStart = rotor->world;
    // A record's first update only sets its clock. It is done once before the loop so that the 20
    // frames after it pass a full 2 seconds.
    raceTime = 1.0f;
    triggers.Update();
    for (int i = 0; i < 20; ++i) {
        triggers.ClearTouched();
        raceTime += 0.1f;
        triggers.Update();
    }
    EXPECT_NEAR(tipHeight(), rest, 0.05f) << "no car: the arm stays down";
    bool turned = false;
    for (int k = 0; k < 9; ++k)
        turned = turned || std::fabs(rotor->world.m[k] - rotorStart.m[k]) > 0.05f;
    EXPECT_TRUE(turned) << "the rotor turns by itself";
    EXPECT_NEAR(rotor->world.m[11], rotorStart.m[11], 1e-3f) << "about its hub";
    // The order within a frame matters: marks are cleared, the car touches the volume, then the
    // update reads the marks. Clearing after the touch would leave the gate without a car in all
    // 30 frames.
    for (int i = 0; i < 30; ++i) {
        triggers.ClearTouched();
        triggers.TouchVolumesAt(inside);
        raceTime += 0.1f;
        triggers.Update();
    }
    EXPECT_GT(tipHeight(), rest + 10.0f) << "an 80 degree lift of the 15 m arm";
}

}  // namespace

// ---------------------------------------------------------------------------
// Motion

TEST_F(TriggerTest, CyclingModesFollowTheirPeriods)
{
    // Rows of one mode are in rising order of time, because the record keeps its clock from row to
    // row. The loop's period is 2 + 1 = 3: at 3.0 it still shows the end pose, and at 3.5 it is
    // 0.5 s into the next round, so t = 0.5 / 2 = 0.25. There and back takes 2 + 2 + 1 = 5.
    const struct {
        uint8_t mode;
        float at;  ///< seconds after the first update
        float t;
    } rows[] = {
        // Loop, duration 2, pause 1: the end pose is held for the pause.
        {1, 0.0f, 0.0f},
        {1, 1.0f, 0.5f},
        {1, 2.0f, 1.0f},
        {1, 2.5f, 1.0f},
        {1, 3.0f, 1.0f},
        {1, 3.5f, 0.25f},
        // There and back: out over 2 s, back over 2 s, 1 s at rest.
        {2, 1.0f, 0.5f},
        {2, 2.0f, 1.0f},
        {2, 3.0f, 0.5f},
        {2, 4.0f, 0.0f},
        {2, 4.5f, 0.0f},
        {2, 5.5f, 0.25f},
    };
    // Indexed by the mode itself, so element 0 stays unused.
    YTriggerAttachment* rec[3] = {};
    for (uint8_t mode : {1, 2}) {
        Variant v;
        v.mode = mode;
        rec[mode] = Make(v);
        ASSERT_NE(rec[mode], nullptr);
        list.UpdateRecord(*rec[mode], 10.0f);  // the first update passes no time
        EXPECT_FLOAT_EQ(rec[mode]->cycleTime, 0.0f);
    }
    for (const auto& r : rows) {
        list.UpdateRecord(*rec[r.mode], 10.0f + r.at);
        EXPECT_NEAR(Phase(rec[r.mode]), r.t, 2e-3f) << "mode " << int(r.mode) << " at " << r.at;
    }
    // A frame that skips periods lands by the remainder in (0, P] and
    // restarts the visuals once.
    Variant v;
    YTriggerAttachment* r = Make(v);
    bool restart = false;
    // Called directly with a time step, so no clock is involved. From 0, a step of 6 is two whole
    // periods and gives 3, not 0. Then 3 + 9.5 = 12.5 leaves 0.5 after four periods. The last step
    // stays inside the period and has to set restart back to false.
    YTriggerList::AdvancePhase(*r, *r->Variant(), 6.0f, &restart);
    EXPECT_TRUE(restart);
    EXPECT_FLOAT_EQ(r->cycleTime, 3.0f);
    EXPECT_FLOAT_EQ(YTriggerList::AdvancePhase(*r, *r->Variant(), 9.5f, &restart), 0.25f);
    EXPECT_TRUE(restart);
    EXPECT_FLOAT_EQ(r->cycleTime, 0.5f);
    EXPECT_FLOAT_EQ(YTriggerList::AdvancePhase(*r, *r->Variant(), 0.5f, &restart), 0.5f);
    EXPECT_FALSE(restart);
    // Start phase 0.5 of a loop of 2 + 2 starts at its end pose.
    Variant late;
    late.pause[0] = late.pause[1] = 2;
    late.phase[0] = late.phase[1] = 0.5f;
    YTriggerAttachment* h = Make(late);
    EXPECT_FLOAT_EQ(h->cycleTime, 2.0f);
    list.UpdateRecord(*h, 1.0f);
    EXPECT_NEAR(Phase(h), 1.0f, 2e-3f);
    // The clock going back passes no time.
    list.UpdateRecord(*h, 0.5f);
    EXPECT_FLOAT_EQ(h->cycleTime, 2.0f);
    // The clock is taken over even when it ran backwards, so the next step counts from 0.5.
    // Keeping the old clock would hold the motion still until time had caught up again.
    EXPECT_FLOAT_EQ(h->lastUpdateClock, 0.5f);
}

TEST_F(TriggerTest, AOneShotWaitsPlaysHoldsAndEndsByItsVolume)
{
    Variant v;
    v.mode = 0;
    v.pause[0] = v.pause[1] = 1;  // the start delay
    YTriggerAttachment* r = Make(v, "gate");
    YItemNode* volume = Volume("gate", Node("gate_volume"));
    list.LinkToObjects();
    ASSERT_EQ(volume->linkedTriggers, r);
    const float inside[3] = {1, 2, 3}, outside[3] = {0, 0, 50};
    // step: the race world clears the marks, the cars touch; then a frame.
    auto frame = [&](float at, const float* car) {
        list.ClearTouched();
        if (car)
            list.TouchVolumesAt(car);
        list.UpdateRecord(*r, at);
        return Phase(r);
    };
    EXPECT_EQ(frame(10.0f, nullptr), 0.0f);
    EXPECT_EQ(frame(11.0f, outside), 0.0f) << "untouched stays at its start";
    const uint32_t before = seed;
    EXPECT_EQ(frame(11.5f, inside), 0.0f);
    EXPECT_NE(seed, before) << "a start draws its delay";
    EXPECT_EQ(r->triggerFlags & YTriggerAttachment::kRunning, YTriggerAttachment::kRunning);
    // A start sets the cycle time to minus the delay, and the half second of the same frame is
    // already counted: -1 + 0.5. Negative times show the start pose, and the motion begins at 0.
    EXPECT_NEAR(r->cycleTime, -0.5f, 1e-4f);
    EXPECT_NEAR(frame(12.0f, nullptr), 0.0f, 1e-4f) << "the delay runs out";
    EXPECT_NEAR(frame(13.0f, nullptr), 0.5f, 2e-3f);
    // The cycle time is now 2.5, beyond the duration of 2, so t is held at 1. Running is cleared
    // in this same frame, and the start pose follows one frame later.
    EXPECT_NEAR(frame(14.5f, nullptr), 1.0f, 2e-3f) << "the end pose shows in the frame it ends";
    EXPECT_EQ(r->triggerFlags & YTriggerAttachment::kRunning, 0u);
    EXPECT_EQ(frame(15.0f, nullptr), 0.0f) << "then the start pose until a car comes";
    // A car that stays holds the end pose; touches of a running shot draw
    // nothing.
    EXPECT_EQ(frame(15.5f, inside), 0.0f);
    const uint32_t started = seed;
    // The restart at 15.5 left the cycle time at -0.5, so it passes 0 at 16.0 and reaches the end
    // pose at 18.0. From there the car's touches alone keep it there; at 19.0 the time is 3.0.
    for (float at = 16.0f; at <= 19.0f; at += 0.5f)
        EXPECT_NEAR(frame(at, inside), std::min((at - 16.0f) / 2.0f, 1.0f), 2e-3f) << at;
    EXPECT_EQ(seed, started);
    EXPECT_NEAR(r->cycleTime, 3.0f, 1e-4f) << "the cycle time grows while held";
    EXPECT_NEAR(frame(19.5f, nullptr), 1.0f, 2e-3f);
    EXPECT_EQ(frame(20.0f, nullptr), 0.0f);
}

TEST_F(TriggerTest, FollowPresenceTurnsBackInTheFirstFrameWithoutACar)
{
    Variant v;
    v.mode = 3;
    YTriggerAttachment* r = Make(v, "lift");
    Volume("lift", Node("lift_volume"));
    list.LinkToObjects();
    const float inside[3] = {0, 0, 0};
    // Here the cycle time moves forward with a car and back without one, kept between 0 and the
    // duration. Up to 11.5 it reaches 1.5; the next half second without a car takes it to 1.0, so
    // t falls from 0.75 to 0.5 at once and no pause is waited for.
    auto frame = [&](float at, bool car) {
        list.ClearTouched();
        if (car)
            list.TouchVolumesAt(inside);
        list.UpdateRecord(*r, at);
        return Phase(r);
    };
    frame(10.0f, true);
    EXPECT_NEAR(frame(11.0f, true), 0.5f, 2e-3f);
    EXPECT_NEAR(frame(11.5f, true), 0.75f, 2e-3f);
    EXPECT_NEAR(frame(12.0f, false), 0.5f, 2e-3f);
    EXPECT_NEAR(frame(15.0f, false), 0.0f, 2e-3f);
    // A single step of 15 s runs far past the end and is cut to the duration. Without the limit,
    // the way back would first have to use up the surplus.
    EXPECT_NEAR(frame(30.0f, true), 1.0f, 2e-3f);
    EXPECT_FLOAT_EQ(r->cycleTime, 2.0f);
}

TEST_F(TriggerTest, RotationKeysDecodeAndBlendTheShortWay)
{
    // Maps -1..1 to 0..65534 with 0 at 32767, so 0.6 becomes 52427. Only x, y and z are stored; w
    // follows from the unit length, here sqrt(1 - 0.36) = 0.8.
    auto raw = [](float c) { return static_cast<uint16_t>(std::lround(32767.0f + c * 32767.0f)); };
    auto key = [&](uint16_t time, float x, float y, float z) {
        return std::array<uint16_t, 4>{time, raw(x), raw(y), raw(z)};
    };
    Variant v;
    v.mask = 8;
    // The first pair has a negative dot product, -0.54 + 0.8 * 0.44, or about -0.19, and tests the
    // change of sign. The last pair is almost equal and tests the linear blend.
    v.rot = {key(0, 0, 0, 0.6f), key(32768, 0, 0, -0.9f), key(40000, 0, 0, 0.05f), key(50000, 0, 0, 0.06f)};
    YTriggerAttachment* r = Make(v);
    ASSERT_NE(r, nullptr);
    const YRotationTrack& track = r->Variant()->rotationTrack;
    float q0[4], q1[4], q[4];
    track.DecodeKey(0, q0);
    EXPECT_NEAR(q0[3], 0.8f, 1e-2f) << "w rebuilt";
    track.DecodeKey(1, q1);
    // Opposite signs: the midpoint lies between q0 and -q1.
    track.Evaluate(0.25f, q);
    float mid[4], lq = 0, lm = 0;
    for (int k = 0; k < 4; ++k) {
        mid[k] = q0[k] - q1[k];
        lq += q[k] * q[k];
        lm += mid[k] * mid[k];
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(q[k] / std::sqrt(lq), mid[k] / std::sqrt(lm), 1e-3f) << k;
    // Keys closer than 0.01 blend linearly; past the last key it holds.
    float a[4], b[4];
    track.DecodeKey(2, a);
    track.DecodeKey(3, b);
    const float t = (40000.0f + 0.25f * 10000.0f) / 65535.0f;
    track.Evaluate(t, q);
    // The part of the way from key 2 to key 3. It comes to 0.25, worked out from t as a reader of
    // the track would do it.
    const float f = (t - 40000.0f / 65535.0f) / (10000.0f / 65535.0f);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(q[k], a[k] * (1 - f) + b[k] * f, 1e-6f);
    track.Evaluate(1.0f, q);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(q[k], b[k]);
    // The middle code on every axis is the identity.
    Variant one;
    one.mask = 8;
    one.rot = {{0, 32767, 32767, 32767}};
    YTriggerAttachment* id = Make(one);
    id->Variant()->rotationTrack.Evaluate(0.7f, q);
    EXPECT_EQ(q[0], 0.0f);
    EXPECT_EQ(q[2], 0.0f);
    EXPECT_FLOAT_EQ(q[3], 1.0f);
    // A quarter turn about z moves the node's x axis onto y.
    Variant turn;
    turn.mask = 8;
    // With z and w both sqrt(0.5) the angle is 90 degrees. Elements 0 to 2 of the matrix hold the
    // turned x axis, (0, 1, 0), and 3 to 5 the turned y axis, (-1, 0, 0).
    turn.rot = {key(0, 0, 0, std::sqrt(0.5f))};
    YTriggerAttachment* tr = Make(turn);
    list.UpdateRecord(*tr, 1.0f);
    EXPECT_NEAR(tr->node->local.m[0], 0.0f, 2e-3f);
    EXPECT_NEAR(tr->node->local.m[1], 1.0f, 2e-3f);
    EXPECT_NEAR(tr->node->local.m[3], -1.0f, 2e-3f);
}

TEST_F(TriggerTest, StateRoundTripsTheSixValuesOfEveryListedRecord)
{
    Variant a, b;
    b.mode = 0;
    YTriggerAttachment* ra = Make(a);
    YTriggerAttachment* gone = Make(a);
    YTriggerAttachment* rb = Make(b);
    // Leaves an empty slot between two live records. It must take no room in the state: two
    // records of six 4-byte values make 48 bytes.
    gone->node->RemoveAttachments(kAttachTrigger, false);
    ASSERT_EQ(list.StateSize(), 48);
    list.UpdateRecord(*ra, 3.0f);
    rb->triggerFlags |= YTriggerAttachment::kRunning;
    rb->cycleTime = -0.25f;
    std::vector<uint8_t> saved(48);
    uint8_t* w = saved.data();
    // The call moves w past what it wrote, so the next part of a saved state can follow on
    // directly.
    list.WriteState(w);
    EXPECT_EQ(w, saved.data() + 48);
    list.UpdateRecord(*ra, 4.0f);
    rb->triggerFlags = 0;
    rb->cycleTime = 7;
    const uint8_t* p = saved.data();
    // One byte short is refused as a whole: neither the read position nor a record may change, so
    // a failed load leaves no half-restored state.
    EXPECT_FALSE(list.ReadState(p, 47));
    EXPECT_EQ(p, saved.data());
    EXPECT_EQ(rb->cycleTime, 7);
    ASSERT_TRUE(list.ReadState(p, saved.size()));
    EXPECT_EQ(p, saved.data() + 48);
    EXPECT_FLOAT_EQ(ra->lastUpdateClock, 3.0f);
    EXPECT_FLOAT_EQ(rb->cycleTime, -0.25f);
    EXPECT_EQ(rb->triggerFlags & YTriggerAttachment::kRunning, YTriggerAttachment::kRunning);
    // Bytes: flags, variant, then four floats (little-endian).
    EXPECT_EQ(saved[0], ra->triggerFlags & 0xFF);
    float clock;
    std::memcpy(&clock, &saved[8], 4);
    EXPECT_EQ(clock, 3.0f);
}
