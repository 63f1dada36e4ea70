// The level: object-file registry, instances and records, level files read
// by hand-written bytes, refused when cut or corrupted (leaving the level as
// after Clear), and the demo levels through the writer and the reader.
#include "scene/YLevel.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "fx/YFxClasses.h"
#include "fx/YMarkerObjects.h"
#include "platform/PlatFile.h"
#include "scene/YLevelFormat.h"
#include "scene/YNodeAttachment.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YObject.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/objects/DemoEffects.h"
#include "tools/mkdata/objects/LevelWriter.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/race/DemoLevels.h"

namespace {

// Gives each test a level on a plain host, with the demo and effect objects written to a temporary
// directory that the level has scanned. Tests feed level files to the reader as bytes built by
// hand, by the writer or by damaging a good file, then look at the trees, lists and grid that
// result. The node and registry counts taken at the end of set-up are the baseline for an empty
// level, so a load that fails or is cleared must return exactly to them. Files written later need
// another Init before the level can find them.
class LevelTest : public ::testing::Test {
protected:
    LevelTest() : pool(&host, &registry), level(&host)
    {
        RegisterFxClasses(host.classes, nullptr);
        host.Attach(pool);
        level.SetPool(&pool);
        host.links.visible = &level.VisibleList();
        host.links.hidden = &level.HiddenList();
        host.links.nodeGrid = &level.Grids().NodeGrid();
        // The objects have to be on disk before Init, which registers the files it finds in the
        // object directory.
        WriteDemoObjects(dir.Path());
        WriteEffectObjects(dir.Path());
        host.objectDirectory = dir.File("obj");
        level.Init();
        level.ResetGrids();
        // Taken last, so that whatever the set-up itself allocates or registers is not mistaken
        // for something a load left behind.
        baseNodes = pool.LiveCount();
        baseRegistered = Registered();
    }
    // The body runs before any member is destroyed, so the level closes while its pool, registry
    // and host are still there.
    ~LevelTest() override { level.Close(); }

    int32_t Registered() const
    {
        int32_t n = 0;
        // Walks the slots up to the capacity, since free slots may lie between used ones; each
        // occupied slot adds 1.
        for (int32_t i = 0; i < registry.Capacity(); ++i)
            n += registry.At(i) != nullptr;
        return n;
    }
    int32_t GridThings()
    {
        int32_t n = 0;
        // Six floats, the low corner and then the high corner, hence b + 3 for the second
        // argument.
        const float* b = YLevelGrids::kDefaultBounds;
        level.Grids().NodeGrid().ForEachInBox(b, b + 3, [&](void*) { ++n; });
        return n;
    }
    /// The level holds nothing: as after Clear.
    void ExpectEmpty()
    {
        // Nodes and registrations are compared with the baseline, while records, lists, roots and
        // grid must be truly empty.
        EXPECT_EQ(pool.LiveCount(), baseNodes);
        EXPECT_EQ(Registered(), baseRegistered);
        EXPECT_EQ(level.LiveRecordCount(), 0);
        EXPECT_EQ(level.VisibleList().head, nullptr);
        EXPECT_EQ(level.HiddenList().head, nullptr);
        EXPECT_EQ(level.CollisionList().head, nullptr);
        EXPECT_EQ(level.StaticRoot(), nullptr);
        EXPECT_EQ(level.HelperRoot(), nullptr);
        EXPECT_EQ(GridThings(), 0);
    }
    // Returns the reader's own result: 1 for a loaded level, 0 for a refused or cancelled one.
    int Load(const std::vector<uint8_t>& bytes) { return level.LoadLevelBytes(bytes.data(), bytes.size()); }

    TempDir dir;
    // The order of these members matters: pool and level are constructed with the host's address,
    // and destruction runs backwards, so the level goes before the pool, registry and host it
    // uses.
    YPlainSceneHost host;
    YNodeRegistry registry;
    YNodePool pool;
    YLevel level;
    int32_t baseNodes = 0;
    int32_t baseRegistered = 0;
};

// Little-endian fields for hand-written files.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& U32(uint32_t v)
    {
        // Low byte first whatever the machine: 300, which is 0x12C, becomes 2C 01 00 00.
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& F32(float f)
    {
        uint32_t u;
        // Copies the bit pattern, so the file holds the float's exact four bytes and no converted
        // number.
        std::memcpy(&u, &f, 4);
        return U32(u);
    }
    Bytes& Text(const char* s, size_t n)
    {
        // The length is passed in because the texts contain NUL bytes that must reach the file; a
        // string length would stop at the first one.
        b.insert(b.end(), s, s + n);
        return *this;
    }
};

// Version 300: terrain "loop_ground", one object "tower 2" at (5, 6, 7),
// mesh setup 0; ambient (0.1, 0.2, 0.3), light (0, 0, -2), amount 1.5.
std::vector<uint8_t> HandWrittenLevel()
{
    // The first name takes 11 letters and a NUL, so the second starts at offset 12, the value the
    // object record gives.
    static const char pool[] = "loop_ground\0tower 2";  // 20 bytes with the final NUL
    Bytes f;
    f.Text("yt-h\0", 5).Text("\0\0\0\0\0", 5).U32(300).U32(0).U32(sizeof pool).U32(0);
    // The counts start at byte 26 and the light values end at 66. One version 300 record is twelve
    // floats and three words, 60 bytes, which puts the pool at 126.
    f.U32(1).U32(0).U32(66 + 60);  // objects, helpers, pool offset
    f.F32(0.1f).F32(0.2f).F32(0.3f).F32(0).F32(0).F32(-2).F32(1.5f);
    for (float v : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 5.f, 6.f, 7.f})
        f.F32(v);
    f.U32(0).U32(12).U32(0);  // unused, name at 12, mesh setup
    f.Text(pool, sizeof pool);
    return f.b;
}

TEST_F(LevelTest, HandWrittenFileLoadsTerrainObjectAndLight)
{
    ASSERT_EQ(Load(HandWrittenLevel()), 1) << level.LastError();
    ASSERT_NE(level.TerrainNode(), nullptr);
    EXPECT_STREQ(level.TerrainNode()->name, "loop_ground");
    // One placed node: the static tree is that node itself.
    YSceneNode* tower = level.StaticRoot();
    ASSERT_NE(tower, nullptr);
    EXPECT_STREQ(tower->name, "tower 2");
    EXPECT_FLOAT_EQ(tower->WorldPosition()[0], 5.0f);
    EXPECT_FLOAT_EQ(tower->WorldPosition()[1], 6.0f);
    EXPECT_FLOAT_EQ(tower->WorldPosition()[2], 7.0f);
    EXPECT_FLOAT_EQ(host.ambient[2], 0.3f);
    // The direction (0, 0, -2) reaches the host at unit length, and the amount 1.5 reaches it as
    // 1.
    EXPECT_FLOAT_EQ(host.lightDir[2], -1.0f);
    EXPECT_FLOAT_EQ(host.lightAmount, 1.0f);
    EXPECT_EQ(host.placeholders, 0);
    // The terrain carries collision geometry: in the collision list and
    // entered in the node grid.
    EXPECT_NE(level.CollisionList().head, nullptr);
    EXPECT_GT(GridThings(), 0);
}

// Version 400: an object with a 4-byte trigger block, then a helper "spot"
// at (1, 2, 3) with a data-marker visual (chunk 11 of 64 bytes).
TEST_F(LevelTest, HandWrittenVersion400SkipsTriggerBlocksAndReadsHelpers)
{
    static const char pool[] = "arena_ground\0crate 1\0spot";  // 26 bytes
    Bytes f;
    f.Text("yt-h\0", 5).Text("\0\0\0\0\0", 5).U32(400).U32(0).U32(sizeof pool).U32(0);
    // The pool offset adds up the parts before it: 66 bytes of header and light, a 68-byte object
    // record, 4 trigger bytes, a 76-byte helper record and a 64-byte visual, 278 in all.
    f.U32(1).U32(1).U32(26 + 40 + 68 + 4 + 76 + 64);
    f.F32(0.5f).F32(0.5f).F32(0.5f).F32(0).F32(0).F32(-1).F32(0.5f);
    for (float v : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 9.f, 0.f, 0.f})
        f.F32(v);
    f.U32(0).U32(13).U32(0).U32(1).U32(4);  // name "crate 1", one trigger of 4 bytes
    // The content of the trigger block. A reader that did not step over these four bytes would
    // read the helper's placement one word too early.
    f.U32(0xDEADBEEF);
    for (float v : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 1.f, 2.f, 3.f})
        f.F32(v);
    f.U32(0).U32(21).U32(0).U32(0xFFFFFFFFu).U32(0).U32(0).U32(0);  // "spot", parent -1
    // The chunk size counts its own 8-byte header, so 64 leaves the 56 bytes of data that follow.
    f.U32(11).U32(64);
    f.b.insert(f.b.end(), 56, 0);
    f.Text(pool, sizeof pool);
    // Guards the hand-made layout itself, so that a slip in the sums above is not taken for a
    // reader error.
    ASSERT_EQ(f.b.size(), 278u + sizeof pool);
    ASSERT_EQ(Load(f.b), 1) << level.LastError();
    ASSERT_NE(level.StaticRoot(), nullptr);
    EXPECT_STREQ(level.StaticRoot()->name, "crate 1");
    ASSERT_NE(level.HelperRoot(), nullptr);
    EXPECT_STREQ(level.HelperRoot()->name, "spot");
    EXPECT_FLOAT_EQ(level.HelperRoot()->WorldPosition()[2], 3.0f);
}

// A small version-400 file with an object, a trigger block and two helpers
// (the second a child of the first).
LevelFileWriter SmallWriter()
{
    LevelFileWriter w;
    w.terrain = "arena_ground";
    LevelObject o;
    o.name = "crate 3";
    LevelPlacement(o.placement, 0.5f, 10, 0, 0);
    o.triggerCount = 1;
    // Eight bytes, which the corruption test relies on when it places the first helper 8 bytes
    // after the trigger block.
    o.triggers = {1, 2, 3, 4, 5, 6, 7, 8};
    w.objects.push_back(o);
    LevelHelper h;
    h.name = "marker";
    LevelPlacement(h.placement, 0, 3, 4, 0);
    h.visual = ClassChunk(11, std::vector<uint8_t>(56, 0));  // a data marker
    w.helpers.push_back(h);
    // The second helper reuses h and so keeps the first one's placement and visual; parent 0 is
    // the index of the first helper in the file.
    h.name = "marker child";
    h.parent = 0;
    w.helpers.push_back(h);
    return w;
}

TEST_F(LevelTest, HelpersFormTheHiddenHelperTree)
{
    ASSERT_EQ(Load(SmallWriter().Build()), 1) << level.LastError();
    YSceneNode* helpers = level.HelperRoot();
    ASSERT_NE(helpers, nullptr);
    EXPECT_STREQ(helpers->name, "marker");
    ASSERT_NE(helpers->firstChild, nullptr);
    EXPECT_STREQ(helpers->firstChild->name, "marker child");
    // The single top-level helper is itself the root, and the hidden list's first record points to
    // it; its child is reached through the tree.
    EXPECT_EQ(level.HiddenList().head->node, helpers);
    EXPECT_NE(helpers->flags & YSceneNode::kHidden, 0u);
    ASSERT_NE(level.StaticRoot(), nullptr);
    EXPECT_STREQ(level.StaticRoot()->name, "crate 3");
}

// Each cut or corruption of a valid file is refused and leaves nothing.
TEST_F(LevelTest, CutAndCorruptedFilesAreRefusedLeavingTheLevelEmpty)
{
    const std::vector<uint8_t> good = SmallWriter().Build();
    const size_t visualBytes = SmallWriter().helpers[0].visual.size();
    // The untouched file has to load first, otherwise the refusals below would prove nothing about
    // the damage done in each case.
    ASSERT_EQ(Load(good), 1);
    level.Clear();
    ExpectEmpty();

    using levelfile::kFirstRecord;
    // Byte offsets of the fields to damage, following the version 400 layout: a 68-byte object
    // record, its 8 trigger bytes, then a 76-byte helper record with its visual. The second helper
    // begins visualBytes after the first visual.
    const size_t object = kFirstRecord, trigger = object + 68, helper = trigger + 8;
    const size_t visual = helper + 76;
    uint32_t poolAt;
    std::memcpy(&poolAt, &good[34], 4);
    // Overwrites four bytes in place, so the file keeps its length and the fields after the
    // damaged one stay where they were.
    auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
    };
    // Some values aim at arithmetic that wraps: 0x40000000 helpers of 76 bytes come to 19 times
    // 2^32, which is 0 in 32 bits. Among the floats 0x7FC00000 is a NaN and 0xFF800000 is minus
    // infinity. For parents -1 means none, so -2, the helper itself and a later index are all
    // refused. The replacement terrain name has the same 12 letters as the old one, so the NUL
    // after it survives.
    const Case cases[] = {
        {"signature", [](auto& b) { b[2] = 'x'; }},
        {"version 250", [&](auto& b) { put(b, 10, 250); }},
        {"pool size past the end", [&](auto& b) { put(b, 18, 0x7FFFFFFF); }},
        {"pool offset past the end", [&](auto& b) { put(b, 34, 0xFFFFFFF0u); }},
        {"pool size 0", [&](auto& b) { put(b, 18, 0); }},
        {"object count huge", [&](auto& b) { put(b, 26, 0xFFFFFFFFu); }},
        {"helper count huge", [&](auto& b) { put(b, 30, 0x40000000u); }},
        {"object name outside the pool", [&](auto& b) { put(b, object + 52, 4000); }},
        {"pool not terminated", [](auto& b) { b.back() = 'x'; }},
        {"trigger block past the end", [&](auto& b) { put(b, object + 64, 0xFFFFFFF0u); }},
        {"helper parent itself", [&](auto& b) { put(b, helper + 60, 0); }},
        {"helper parent -2", [&](auto& b) { put(b, helper + 60, 0xFFFFFFFEu); }},
        {"helper visual size below a header", [&](auto& b) { put(b, visual + 4, 4); }},
        {"helper visual size past the end", [&](auto& b) { put(b, visual + 4, 0x10000); }},
        {"placement not finite", [&](auto& b) { put(b, object + 36, 0x7FC00000u); }},
        {"ambient not finite", [&](auto& b) { put(b, 42, 0x7FC00000u); }},
        {"light direction infinite", [&](auto& b) { put(b, 54, 0xFF800000u); }},
        {"light amount not finite", [&](auto& b) { put(b, 62, 0x7FC00000u); }},
        {"second helper's parent later", [&](auto& b) { put(b, visual + visualBytes + 60, 5); }},
        {"terrain object missing", [&](auto& b) { std::memcpy(&b[poolAt], "nothing_here", 12); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        c.change(bad);
        EXPECT_EQ(Load(bad), 0);
        // No Clear comes between the cases: the refused load has to clean up by itself, or the
        // next case would start with its leftovers.
        ExpectEmpty();
    }
    // Starts with an empty file. A step of 7 is odd, so the cuts fall at all four positions within
    // a word: 0, 7, 14, 21.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> bad(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(Load(bad), 0);
        ExpectEmpty();
    }
    // Records cut short with the pool kept after them: every cut inside the
    // records is caught by the record checks. (A cut inside the last
    // visual's data would take pool bytes as its data: a consistent file.)
    for (size_t cut = kFirstRecord; cut < poolAt - visualBytes; ++cut) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> bad(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        bad.insert(bad.end(), good.begin() + poolAt, good.end());
        // Moves the pool offset to where the pool now lies, so the pool is whole and only the
        // records are short.
        put(bad, 34, static_cast<uint32_t>(cut));
        EXPECT_EQ(Load(bad), 0);
        ExpectEmpty();
    }
}

// A helper whose chunks are in bounds but whose mesh data is bad fails
// after nodes exist: everything the load made goes again.
TEST_F(LevelTest, FailureAfterNodesExistUndoesTheLoad)
{
    LevelFileWriter w = SmallWriter();
    // The chunk's size is right and passes the bounds checks; only its content, sixteen bytes of
    // 0xFF, cannot be used as a mesh.
    w.helpers[1].visual = ClassChunk(4, std::vector<uint8_t>(16, 0xFF));
    EXPECT_EQ(Load(w.Build()), 0);
    ExpectEmpty();
}

// Records the messages and fractions of a load and answers 0, which cancels it, at the message
// equal to text. The message is stored before the answer, so a cancelled step is in the list too.
class CancelAt : public YProgressSink {
public:
    explicit CancelAt(std::string t) : text(std::move(t)) {}
    int Report(const char* t, float fraction) override
    {
        reports.push_back(t);
        fractions.push_back(fraction);
        return text != t;
    }
    // Asks for a message per object as well; the cancel test needs the one for crate 3.
    bool WantsObjectProgress() override { return true; }
    std::string text;
    std::vector<std::string> reports;
    std::vector<float> fractions;
};

TEST_F(LevelTest, CancelAtAnyStepLeavesNothing)
{
    const std::vector<uint8_t> good = SmallWriter().Build();
    // The texts must match the level's messages letter for letter: with a misspelt one nothing is
    // cancelled, the load returns 1 and the test fails. The last message comes at the very end, so
    // cancelling there has to undo a complete level.
    for (const char* step : {"Loading terrain physic ... ", "Loading terrain ...", "Loading object: crate 3 ...",
                             "Initializing helpers...", "Updating data", "Preparing structures ...", "Level loaded"}) {
        SCOPED_TRACE(step);
        CancelAt sink(step);
        // The sink lives for one pass of the loop, and the next pass sets its own before it loads
        // again.
        level.SetProgressCallback(&sink);
        EXPECT_EQ(Load(good), 0);
        ExpectEmpty();
        level.Clear();
    }
    CancelAt none("");
    level.SetProgressCallback(&none);
    ASSERT_EQ(Load(good), 1);
    EXPECT_EQ(none.reports.back(), "Level loaded");
    EXPECT_FLOAT_EQ(none.fractions.back(), 1.0f);
    // The level is closed after this function has returned, when the local sink no longer exists,
    // so the pointer is taken back here.
    level.SetProgressCallback(nullptr);
}

TEST_F(LevelTest, DemoLoopRoundTripsWithEveryInstanceInPlace)
{
    const LevelFileWriter w = DemoLevel("loop");
    // Keeps the loop over the objects from passing merely because there were none.
    ASSERT_GT(w.objects.size(), 10u);
    ASSERT_EQ(Load(w.Build()), 1) << level.LastError();
    EXPECT_EQ(host.placeholders, 0);
    YSceneNode* root = level.StaticRoot();
    ASSERT_NE(root, nullptr);
    // With several placed nodes the static root is a group above them, unlike the one-object
    // files, where the node itself is the root.
    EXPECT_NE(root->flags & YSceneNode::kGroupNode, 0u);
    for (const LevelObject& o : w.objects) {
        SCOPED_TRACE(o.name);
        YSceneNode* n = root->FindByName(o.name.c_str());
        ASSERT_NE(n, nullptr);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(n->WorldPosition()[k], o.placement[9 + k], 1e-3f);
        // The bounds hold the low corner in 0 to 2 and the high corner in 3 to 5; a placement
        // keeps its position after nine rotation values, from index 9.
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(level.Bounds()[k], o.placement[9 + k]);
            EXPECT_GE(level.Bounds()[k + 3], o.placement[9 + k]);
        }
    }
    // The terrain is in the node grid where the cars start.
    float p[2], t[2];
    DemoLoopAt(0, p, t);
    // A column 2 m wide and 20 m high around the loop's starting point, so the ground is found
    // whatever its height there within 10 m of zero.
    const float lo[3] = {p[0] - 1, p[1] - 1, -10}, hi[3] = {p[0] + 1, p[1] + 1, 10};
    bool ground = false;
    level.Grids().NodeGrid().ForEachInBox(lo, hi, [&](void* n) {
        // The grid may hold a part of the terrain instead of its top node, so the parents are
        // searched up to the root.
        for (auto* s = static_cast<YSceneNode*>(n); s; s = s->parent)
            ground = ground || s == level.TerrainNode();
    });
    EXPECT_TRUE(ground);
    level.Clear();
    ExpectEmpty();
}

TEST_F(LevelTest, DemoArenaLoads)
{
    ASSERT_EQ(Load(DemoLevel("arena").Build()), 1) << level.LastError();
    EXPECT_EQ(host.placeholders, 0);
    EXPECT_NE(level.StaticRoot()->FindByName("crate 8"), nullptr);
}

TEST_F(LevelTest, MissingObjectBecomesPlaceholder)
{
    LevelFileWriter w = SmallWriter();
    // No file has this name once the number is stripped. A missing object does not fail the load,
    // whereas a missing terrain object does.
    w.objects[0].name = "no_such_thing 1";
    ASSERT_EQ(Load(w.Build()), 1);
    EXPECT_EQ(host.placeholders, 1);
    // A placeholder box is a helper: it hangs in the hidden tree.
    YSceneNode* n = level.HelperRoot()->FindByName("no_such_thing 1");
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(n->name, "no_such_thing 1");
    // The placeholder stands where the file put the object, at x = 10.
    EXPECT_FLOAT_EQ(n->WorldPosition()[0], 10.0f);
}

TEST_F(LevelTest, Version200IsAnEmptyLevel)
{
    LevelFileWriter w;
    // Loads with result 1 but brings neither terrain nor objects, while the version 250 of the
    // corruption test is refused.
    w.version = 200;
    ASSERT_EQ(Load(w.Build()), 1);
    EXPECT_EQ(level.TerrainNode(), nullptr);
    EXPECT_EQ(level.StaticRoot(), nullptr);
}

TEST_F(LevelTest, LevelFilesAreFoundByName)
{
    WriteDemoLevels(dir.Path());
    // The set-up scanned the directory before these files were written, so it has to be scanned
    // again.
    level.Init();
    ASSERT_NE(level.FindLevelFile("LOOP"), nullptr);
    EXPECT_EQ(level.FindLevelFile("nowhere"), nullptr);
    ASSERT_EQ(level.LoadLevel("loop"), 1);
    EXPECT_NE(level.LevelPath().find("loop.hi"), std::string::npos);
    EXPECT_NE(level.StaticRoot(), nullptr);
}

TEST_F(LevelTest, MessagesOfHelperVisualsNameTheLevelFile)
{
    WriteDemoLevels(dir.Path());
    level.Init();
    // Capture starts after Init, so the log holds only what the load itself prints.
    testing::internal::CaptureStderr();
    ASSERT_EQ(level.LoadLevel("loop"), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    // This text would appear if a message were printed with an empty file name.
    EXPECT_EQ(log.find("object: :"), std::string::npos) << log;
    const std::string line = "/obj/loop.hi: class 27 is not built yet";  // a class this suite lacks
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // Searches again from one character past the first hit: the message may be printed once per
    // load, not once per helper.
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
}

TEST_F(LevelTest, AFileLargerThanAnyLevelIsRefusedWithAMessage)
{
    WriteDemoLevels(dir.Path());
    level.Init();
    const std::string path = dir.File("obj/huge.hi");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // One byte over the limit.
    ASSERT_EQ(ftruncate(fileno(f), off_t(levelfile::kMaxFileBytes) + 1), 0);  // sparse: no disk
    std::fclose(f);
    level.Init();
    // The file is known to the level, so the 0 below comes from its size and not from an unknown
    // name.
    ASSERT_NE(level.FindLevelFile("huge"), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(level.LoadLevel("huge"), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("huge.hi: file larger than 64 MB"), std::string::npos) << log;
    ExpectEmpty();
    std::remove(path.c_str());
}

TEST_F(LevelTest, InstancesShareOneTemplateAndKeepTheirNames)
{
    // The number is stripped to find the file of the template, but the instance keeps the full
    // name it was asked for.
    YSceneNode* a = level.LoadObjectInstance("tree 12", 0, false);
    const int32_t afterFirst = pool.LiveCount();  // the template and a clone
    YSceneNode* b = level.LoadObjectInstance("tree  3", 0, false);
    YSceneNode* c = level.LoadObjectInstance("tree", 0, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(a->name, "tree 12");
    EXPECT_STREQ(b->name, "tree  3");
    // Later instances did not read the file again: only clones came.
    const int32_t perClone = (afterFirst - baseNodes) / 2;
    EXPECT_GT(perClone, 0);
    EXPECT_EQ(pool.LiveCount(), afterFirst + 2 * perClone);
    // After Clear the next instance reads the file again.
    level.Clear();
    EXPECT_EQ(pool.LiveCount(), baseNodes);
    ASSERT_NE(level.LoadObjectInstance("tree 1", 0, false), nullptr);
    EXPECT_EQ(pool.LiveCount(), afterFirst);
    // An unknown or null name gives null here; no placeholder takes its place at this level.
    EXPECT_EQ(level.LoadObjectInstance("tower_x", 0, false), nullptr);
    EXPECT_EQ(level.LoadObjectInstance(nullptr, 0, false), nullptr);
    // Blanks are stripped together with the digits, which is why a name made of nothing else ends
    // up empty.
    EXPECT_EQ(YLevel::StripTrailingDigits("barrier 12"), "barrier");
    EXPECT_EQ(YLevel::StripTrailingDigits("12 3"), "");
}

TEST_F(LevelTest, FirstOfTwoSameNamedObjectFilesIsRegistered)
{
    // A second level with a directory of its own, so the demo objects of the set-up do not enter
    // the count.
    YLevel other(&host);
    TempDir two;
    const std::vector<uint8_t> tower = BuildDemoObject("tower");
    const std::vector<uint8_t> tree = BuildDemoObject("tree");
    two.Write("a.y", std::string(tower.begin(), tower.end()));
    plat::MakeDir(two.File("sub"));
    two.Write("sub/a.y", std::string(tree.begin(), tree.end()));
    other.ScanDirectory(two.Path().c_str());
    // Both files are counted, yet a lookup by name returns the one in the upper directory; the
    // capital A shows that case is ignored.
    EXPECT_EQ(other.ObjectFileCount(), 2);
    YObjectFileEntry* e = other.FindObjectFile("A");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->path.find("sub"), std::string::npos) << e->path;
    other.Close();
}

TEST_F(LevelTest, HiddenNodeRecordMovesAndRemoveNodeFreesIt)
{
    YSceneNode* n = pool.Alloc(false);
    // The flag is set before the node is added, because it decides which of the two lists receives
    // the record.
    n->flags |= YSceneNode::kHidden;
    level.AddNode(n, false);
    EXPECT_EQ(level.HiddenList().head->node, n);
    // Called on the node and not on the level, and still the record changes lists.
    n->ShowSubtree(true);
    EXPECT_EQ(level.HiddenList().head, nullptr);
    EXPECT_EQ(level.VisibleList().head->node, n);
    n->ShowSubtree(false);
    // Frees the node as well as its record, as the pool count below shows; n must not be used
    // after this.
    level.RemoveNode(n);
    EXPECT_EQ(level.VisibleList().head, nullptr);
    EXPECT_EQ(level.HiddenList().head, nullptr);
    EXPECT_EQ(level.LiveRecordCount(), 0);
    EXPECT_EQ(pool.LiveCount(), baseNodes);
}

// Node trees over records: two nodes under one group; nodes at one place
// degenerate into a chain of 20 groups with a flat group at the bottom.
TEST_F(LevelTest, NodeTreeShapes)
{
    // Makes a chain of n records with one new node each, put at the front so the last node comes
    // first. The nodes stand at x = 0, 1, 2 and so on, or all at x = 1 when not spread.
    auto chainOf = [&](int n, bool spread) {
        YRenderRecord* chain = nullptr;
        for (int i = 0; i < n; ++i) {
            YSceneNode* node = pool.Alloc(false);
            node->world.SetIdentity();
            node->world.m[9] = spread ? static_cast<float>(i) : 1.0f;
            YRenderRecord* r = level.AllocRecord();
            r->node = node;
            r->next = chain;
            chain = r;
        }
        return chain;
    };
    YSceneNode* two = level.BuildNodeTree(20, chainOf(2, true));
    ASSERT_NE(two->firstChild, nullptr);
    ASSERT_NE(two->firstChild->nextSibling, nullptr);
    EXPECT_EQ(two->firstChild->nextSibling->nextSibling, nullptr);
    pool.Free(two);

    YSceneNode* same = level.BuildNodeTree(20, chainOf(5, false));
    int depth = 0;
    YSceneNode* g = same;
    // Follows the groups downwards. Nodes at one place cannot be divided, so each group on the way
    // has a single child, until the depth limit of 20 given to the build is used up.
    while (g->firstChild && (g->firstChild->flags & YSceneNode::kGroupNode)) {
        EXPECT_EQ(g->firstChild->nextSibling, nullptr);
        g = g->firstChild;
        ++depth;
    }
    EXPECT_EQ(depth, 20);
    int leaves = 0;
    for (YSceneNode* c = g->firstChild; c; c = c->nextSibling)
        ++leaves;
    EXPECT_EQ(leaves, 5);
    pool.Free(same);
    // Building the trees used up the records of both chains; only nodes were left to free.
    EXPECT_EQ(level.LiveRecordCount(), 0);
}

TEST_F(LevelTest, GlobalLightFacesTheSun)
{
    // Registers the maker for class 10 that CreateGlobalLight needs to give the node its visual.
    host.classes.Register(10, [](YSceneHost* h) -> YObject* { return new YGlobalLight(h); });
    host.sunDir[0] = 0.0f;
    host.sunDir[1] = 3.0f;
    host.sunDir[2] = 4.0f;
    level.CreateGlobalLight();
    YSceneNode* n = level.LightNode();
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(n->name, "GlobalLight");
    ASSERT_NE(n->visual, nullptr);
    EXPECT_TRUE(n->visual->IsA(10));
    // The sun direction (0, 3, 4) has length 5, so the last row of the rotation becomes (0, 0.6,
    // 0.8).
    EXPECT_FLOAT_EQ(n->local.m[7], 0.6f);
    EXPECT_FLOAT_EQ(n->local.m[8], 0.8f);
    EXPECT_EQ(level.VisibleList().head->node, n);
    EXPECT_GE(n->GetRegistryIndex(), 0);
    level.Clear();
    EXPECT_EQ(level.LightNode(), nullptr);
    ExpectEmpty();
}

TEST(LevelNames, HashStaysInRangeAndIgnoresCase)
{
    EXPECT_EQ(YLevel::ObjectNameHash("Tower"), YLevel::ObjectNameHash("TOWER"));
    // Where char is signed, these bytes are negative. A negative remainder would turn into a huge
    // number in the comparison with 100u and fail.
    EXPECT_LT(YLevel::ObjectNameHash("\xff\xfe\xfd long name with high bytes") % YLevel::kBuckets, 100u);
}

}  // namespace

TEST_F(LevelTest, AnInstanceChoosesTheMaterialSetOfItsVariant)
{
    // One mesh, groups of the parts "body" and "glass", two material sets.
    MeshSource m;
    m.positions = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    m.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    // Both groups draw the same triangle; they differ only in the part each belongs to.
    for (int g = 0; g < 2; ++g) {
        MeshSource::Group grp;
        grp.prims.push_back({2, {0, 1, 2}});
        m.groups.push_back(grp);
    }
    m.materialCount = 1;
    m.setCount = 2;
    m.materials = {MakeMaterial("a"), MakeMaterial("b")};
    m.partNames = {"body", "glass"};
    // Part numbers count from 1, so group 0 is the body and group 1 the glass.
    m.groupParts = {1, 2};
    ObjectFileWriter w;
    ObjectVisual v;
    v.classId = kClassMesh;
    v.classData = BuildMeshRecord(m);
    ObjectNode root;
    root.name = "painted";
    root.visual = w.AddVisual(v);
    w.AddNode(root);
    ASSERT_TRUE(w.Write(dir.File("obj/painted.y")));
    level.Init();

    const auto offsets = [](YSceneNode* n) {
        auto* a = n ? static_cast<YIndexListAttachment*>(n->FindAttachment(kAttachIndexList)) : nullptr;
        // A missing node or attachment gives an empty list, so the comparison fails instead of
        // reading through a null pointer.
        return a ? a->indices : std::vector<uint16_t>{};
    };
    // Set 1 is asked for, but only the group of the named part moves to it: the glass, group 1,
    // gets 1 and the body stays at 0. The capital G shows that case does not matter.
    EXPECT_EQ(offsets(level.LoadObjectInstance("painted 1", 1, false, "Glass")), (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(offsets(level.LoadObjectInstance("painted 2", 1, false, "body")), (std::vector<uint16_t>{1, 0}));
    // Without a variant name only groups of no part would change.
    EXPECT_EQ(offsets(level.LoadObjectInstance("painted 3", 1, false)), (std::vector<uint16_t>{0, 0}));
}

// Every listed node's subtree is refreshed, visible and hidden; a node not
// in the level is not.
TEST_F(LevelTest, RefreshNodeVisualsRefreshesEveryListedSubtree)
{
    // A visual that only counts how often it is refreshed.
    struct Probe : YObject {
        using YObject::YObject;
        void RefreshMaterials(YSceneNode*) override { ++refreshed; }
        int refreshed = 0;
    };
    Probe* probes[4] = {};
    YSceneNode* nodes[4] = {};
    for (int i = 0; i < 4; ++i) {
        probes[i] = new Probe(&host);
        nodes[i] = pool.Alloc(false);
        nodes[i]->SetVisual(probes[i]);
    }
    // Four situations: node 0 is listed and visible, node 1 is reached only as its child, node 2
    // is listed as hidden, and node 3 is never added to the level.
    nodes[0]->AttachChild(nodes[1], false);
    nodes[2]->flags |= YSceneNode::kHidden;
    level.AddNode(nodes[0], false);
    level.AddNode(nodes[2], false);
    level.RefreshNodeVisuals();
    const int want[4] = {1, 1, 1, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(probes[i]->refreshed, want[i]) << i;
    level.RemoveNode(nodes[0]);
    level.RemoveNode(nodes[2]);
    // This node has no record in the level, so it goes straight back to the pool.
    pool.Free(nodes[3]);
}
