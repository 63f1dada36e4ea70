// The light list and the light cache: lights entering and leaving the
// list, intensity changes, the sun; caches read onto a small hand-made
// level (matching by name, matrix, count and light place), refused when cut
// or corrupted with nothing attached, the lighting passes and the colour
// rebuild after a change; the demo caches on the demo levels.
#include "scene/YLightManager.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fx/YFxClasses.h"
#include "fx/YLight.h"
#include "scene/YLevel.h"
#include "scene/YLightCacheFormat.h"
#include "scene/YNodeAttachment.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/objects/DemoLights.h"
#include "tools/mkdata/objects/LevelWriter.h"
#include "tools/mkdata/objects/LightCacheWriter.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/race/DemoLevels.h"
#include "tools/mkdata/race/DemoLightCaches.h"

namespace {

// The level lists written out by hand in the tests below hold six entries, one per vertex, so
// changing this number means changing those lists too.
constexpr uint32_t kVertices = 6;

// Fixture with a real level, node pool and light manager on a plain host. The tests add nodes with
// AddLight and AddGround, build a cache in memory with Record and GroundCache, hand it over with
// Read, and then look at the byte colours or the attachments on the nodes. No view exists at
// first, and lighting passes colour nothing without one, so a test that checks lit colours calls
// level.CreateView first.
class LightTest : public ::testing::Test {
protected:
    LightTest() : pool(&host, &registry), level(&host), lights(&host, &level)
    {
        RegisterFxClasses(host.classes, nullptr);
        host.Attach(pool);
        level.SetPool(&pool);
        // The host is wired to the level's own node lists and to the light manager before any node
        // is added, because lights find their list through these links.
        host.links.visible = &level.VisibleList();
        host.links.hidden = &level.HiddenList();
        host.links.lights = &lights;
        // With 1 the red byte comes first in each vertex colour, which is the byte Red() reads.
        // With 0 red is the third byte, as ColoursFollowTheRenderersByteOrder shows.
        host.settings.colorBytesRGB = 1;
    }
    // The body runs before any member is destroyed, so the level closes and lets go of its nodes
    // while the light manager, the pool and the host still exist.
    ~LightTest() override { level.Close(); }

    /// A listed node with a light of the given intensity and colour at p.
    YSceneNode* AddLight(const char* name, const float p[3], float intensity, const float colour[3], int32_t wave = 0)
    {
        auto* light = new YLight(&host);
        light->params.range = 10.0f;
        light->params.intensity = intensity;
        for (int k = 0; k < 3; ++k)
            light->params.color[k] = colour[k];
        light->flicker.kind = wave;
        // Called once the parameters and the wave kind are filled in. The tests that animate the
        // light set its other flicker fields afterwards.
        light->Prepare();
        YSceneNode* n = pool.Alloc(false);
        // The name is set before the node joins the level, since the sun is recognised by its
        // name.
        n->SetName(name);
        n->SetVisual(light);
        n->local.SetIdentity();
        // Elements 9 to 11 of the 3x4 matrix hold the translation.
        for (int k = 0; k < 3; ++k)
            n->local.m[9 + k] = p[k];
        // The world matrix has to be current here, because Record later takes the light's place
        // from WorldPosition(), and the cache is matched against that place.
        n->UpdateWorldMatrix(nullptr);
        level.AddNode(n, false);
        // After this the light has its entry in the manager. Tests address lights by the order of
        // their AddLight calls, so the first one added since the last Clear is entry 0.
        light->GetLightLink(n);
        return n;
    }
    /// A listed mesh node "ground" of kVertices vertices whose instance
    /// holds byte colours all set to c (alpha 255).
    YSceneNode* AddGround(uint8_t c, const char* name = "ground")
    {
        auto* mesh = new YMeshObject(&host);
        mesh->vertexCount = kVertices;
        YSceneNode* n = pool.Alloc(false);
        n->SetName(name);
        n->SetVisual(mesh);
        n->local.SetIdentity();
        n->UpdateWorldMatrix(nullptr);
        auto* inst = new YMeshInstanceAttachment();
        inst->vertexCount = kVertices;
        // Four bytes per vertex, 24 in all. Base colours in a cache have three bytes per vertex
        // and no alpha.
        for (uint32_t v = 0; v < kVertices; ++v)
            inst->colors.insert(inst->colors.end(), {c, c, c, 255});
        n->AppendAttachment(inst);
        level.AddNode(n, false);
        return n;
    }
    // The attachment is not checked for null, so this is only for nodes that carry a mesh
    // instance, such as those from AddGround.
    static std::vector<uint8_t>& Colours(YSceneNode* n)
    {
        return static_cast<YMeshInstanceAttachment*>(n->FindAttachment(kAttachMeshInstance))->colors;
    }
    static uint8_t Red(YSceneNode* n, uint32_t v) { return Colours(n)[v * 4]; }
    // Gives null when no cache matched the node, as the cast keeps a null pointer null. Tests use
    // that to see whether anything was attached.
    static YStaticLightAttachment* Static(YSceneNode* n)
    {
        return static_cast<YStaticLightAttachment*>(n->FindAttachment(kAttachStaticLight));
    }

    /// A cache record of the light on node n.
    static lightcache::LightRecord Record(YSceneNode* n)
    {
        lightcache::LightRecord r;
        // The parameters go in as raw words because a light is matched on them exactly: one
        // differing bit makes it another light. The node's visual must be a YLight.
        static_cast<YLight*>(n->visual)->params.ToWords(r.params);
        std::memcpy(r.position, n->WorldPosition(), sizeof r.position);
        return r;
    }
    /// The cache of "ground" (identity matrix): base colours all b and, for
    /// each light record, one contribution with the given levels.
    static lightcache::Cache GroundCache(uint8_t b, const std::vector<lightcache::LightRecord>& lightRecords,
                                         const std::vector<std::vector<uint8_t>>& levels)
    {
        lightcache::Cache c;
        lightcache::BaseRecord base;
        base.name = "ground";
        base.vertexCount = kVertices;
        // Same bits as the matrix AddGround gives its node. Node matrices are compared bit for
        // bit, so a value that is merely close would not match.
        YMatrix34 id;
        id.SetIdentity();
        std::memcpy(base.matrix, id.m, sizeof base.matrix);
        c.bases.push_back(base);
        // Three bytes for each of the six vertices, 18 in all, which is also the size the offsets
        // in the corruption test count on.
        c.colours.assign(kVertices * 3, b);
        c.lights = lightRecords;
        for (size_t i = 0; i < levels.size(); ++i) {
            lightcache::ContributionRecord r;
            r.name = "ground";
            r.vertexCount = kVertices;
            std::memcpy(r.matrix, id.m, sizeof r.matrix);
            // Contribution i points at light record i, so a valid cache needs at least as many
            // light records as level lists.
            r.light = static_cast<uint32_t>(i);
            r.block = EncodeLightLevels(levels[i]);
            c.contributions.push_back(r);
        }
        return c;
    }
    // Goes through the real byte format rather than handing over the structure, so the parser is
    // exercised too. Returns 1 when the cache is accepted, even if no node matched it, and 0 when
    // it is refused.
    int Read(const lightcache::Cache& c)
    {
        const std::vector<uint8_t> bytes = BuildLightCache(c);
        return lights.ReadLightCacheBytes(bytes.data(), bytes.size());
    }

    // The declaration order is the construction order and matters: the pool takes the host and the
    // registry, and the light manager takes the host and the level.
    YPlainSceneHost host;
    YNodeRegistry registry;
    YNodePool pool;
    YLevel level;
    YLightManager lights;
};

// White at intensity 1 makes a level count directly in colour bytes: level 128 adds 128 to each
// channel.
const float kWhite[3] = {1, 1, 1};
const float kAt[3] = {1, 2, 3};

// ---------------------------------------------------------------------------
// The light list

TEST_F(LightTest, IntensityChangesBelowOneHundredthAreDropped)
{
    AddLight("a", kAt, 1.0f, kWhite);
    lights.SetLightIntensity(0, 0.5f);
    ASSERT_EQ(lights.ChangedLights().size(), 1u);
    // Applying empties the list of changed lights and makes 0.5 the intensity the colours are
    // based on. The next step of 0.005 is measured from there and is too small to count.
    lights.ApplyLightChanges();
    lights.SetLightIntensity(0, 0.5f + 0.005f);
    EXPECT_FLOAT_EQ(lights.Entry(0).intensity, 0.5f);
    EXPECT_TRUE(lights.ChangedLights().empty());
    lights.SetLightIntensity(0, 0.6f);
    EXPECT_FLOAT_EQ(lights.Entry(0).intensity, 0.6f);
    // The previous value stays at the intensity the colours were last made with, so that applying
    // the change can take exactly that share off again.
    EXPECT_FLOAT_EQ(lights.Entry(0).previous, 0.5f);
    EXPECT_EQ(lights.ChangedLights(), std::vector<int32_t>{0});
    // A second change before the colours follow keeps one place on the
    // list and the factor they were made with.
    lights.SetLightIntensity(0, 0.9f);
    EXPECT_EQ(lights.ChangedLights(), std::vector<int32_t>{0});
    EXPECT_FLOAT_EQ(lights.Entry(0).previous, 0.5f);
    lights.SetLightIntensity(7, 0.1f);  // outside the list: ignored
    lights.SetLightIntensity(-1, 0.1f);
    EXPECT_EQ(lights.ChangedLights().size(), 1u);
}

TEST_F(LightTest, RemovingTheFirstOfThreeRenumbersTheOthers)
{
    YSceneNode* a = AddLight("a", kAt, 1.0f, kWhite);
    YSceneNode* b = AddLight("b", kAt, 1.0f, kWhite);
    YSceneNode* c = AddLight("c", kAt, 1.0f, kWhite);
    // Left unapplied on purpose: the pending change names index 2, which becomes wrong once the
    // first light goes, so the manager has to renumber it as well as the links.
    lights.SetLightIntensity(2, 0.2f);
    auto link = [](YSceneNode* n) { return static_cast<YLightLinkAttachment*>(n->FindAttachment(kAttachLightLink)); };
    EXPECT_EQ(link(c)->lightIndex, 2);
    level.RemoveNode(a);  // the link releases its resources with the node
    ASSERT_EQ(lights.LightCount(), 2);
    EXPECT_EQ(link(b)->lightIndex, 0);
    EXPECT_EQ(link(c)->lightIndex, 1);
    EXPECT_EQ(lights.Entry(1).link, link(c));
    EXPECT_EQ(lights.ChangedLights(), std::vector<int32_t>{1});  // the change moved with c
}

TEST_F(LightTest, TheSunPlacesTheLevelLightAndGivesItsColour)
{
    // The global light node must exist before the sun is added, as the sun then moves it to its
    // own place.
    level.CreateGlobalLight();
    YSceneNode* global = level.LightNode();
    ASSERT_NE(global, nullptr);
    const float warm[3] = {1.0f, 0.8f, 0.6f};
    const float p[3] = {5, 6, 40};
    // The name is matched without regard to case. The intensity of 3 reaches the host as 1, while
    // the colour arrives unchanged.
    YSceneNode* sun = AddLight("SUN", p, 3.0f, warm);
    EXPECT_EQ(level.LightNode(), sun);
    EXPECT_FLOAT_EQ(global->local.m[11], 40.0f);
    EXPECT_FLOAT_EQ(host.sunIntensity, 1.0f);
    EXPECT_FLOAT_EQ(host.sunColor[1], 0.8f);
    EXPECT_EQ(host.sunUpdates, 1);
    AddLight("sunny", p, 0.5f, warm);  // only the name "sun" counts
    EXPECT_EQ(host.sunUpdates, 1);
}

TEST_F(LightTest, UpdateHandsTheAnimatedLevelToTheList)
{
    YSceneNode* n = AddLight("a", kAt, 1.0f, kWhite, 5);  // square wave
    auto* light = static_cast<YLight*>(n->visual);
    light->flicker.frequency = 1.0f;
    light->flicker.phase = 0.0f;
    light->flicker.gain = 1.0f;
    YView* view = level.CreateView(nullptr);
    // With frequency 1 and phase 0, a clock of 0.25 lies a quarter of the way into the period. The
    // light was listed at intensity 1, so level 0 is a real change and puts it on the changed
    // list.
    host.clock = 0.25f;  // first half of the square: level 0
    light->Update(view, n);
    EXPECT_FLOAT_EQ(lights.Entry(0).intensity, 0.0f);
    EXPECT_EQ(lights.ChangedLights(), std::vector<int32_t>{0});
}

// ---------------------------------------------------------------------------
// Reading caches

TEST_F(LightTest, ACacheAttachesColoursAndLightsToMatchingNodes)
{
    YSceneNode* lamp = AddLight("lamp", kAt, 1.0f, kWhite);
    YSceneNode* ground = AddGround(0);
    // Same mesh, same matrix and same vertex count as the ground, so only the name can keep the
    // cache away from it.
    YSceneNode* other = AddGround(0, "other");
    ASSERT_EQ(Read(GroundCache(40, {Record(lamp)}, {{255, 255, 0, 0, 128, 1}})), 1) << lights.LastError();
    EXPECT_EQ(lights.MappedLight(0), 0);
    YStaticLightAttachment* s = Static(ground);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->vertexCount, kVertices);
    EXPECT_EQ(s->baseColors, std::vector<uint8_t>(kVertices * 3, 40));
    ASSERT_EQ(s->links.size(), 1u);
    // The link holds the address of the manager's entry, and the entry in turn leads back to the
    // node through its reached list. Both directions have to be kept in step when a node or a
    // light goes away.
    EXPECT_EQ(s->links[0].lightEntry, &lights.Entry(0));
    ASSERT_NE(lights.Entry(0).reached, nullptr);
    EXPECT_EQ(lights.Entry(0).reached->node, ground);
    EXPECT_EQ(Static(other), nullptr);  // another name gets nothing
}

TEST_F(LightTest, NodesThatDifferFromTheCacheGetNothing)
{
    // Each case changes the base record and the contribution record alike, leaving the file well
    // formed. The smallest float above zero, written as 1e-45f, differs from 0 in a single bit and
    // is still enough to lose the match.
    struct Case {
        const char* what;
        std::function<void(lightcache::Cache&)> change;
    } cases[] = {
        {"name", [](lightcache::Cache& c) { c.bases[0].name = c.contributions[0].name = "grounds"; }},
        {"vertex count",
         [](lightcache::Cache& c) {
             // Five vertices need 15 colour bytes and 18 are there, and the block is encoded anew
             // for five levels, so the cache is still accepted and only the match fails.
             c.bases[0].vertexCount = c.contributions[0].vertexCount = 5;
             c.contributions[0].block = EncodeLightLevels({9, 9, 9, 9, 9});
         }},
        {"matrix by one bit",
         [](lightcache::Cache& c) { c.bases[0].matrix[9] = c.contributions[0].matrix[9] = 1e-45f; }},
    };
    for (const Case& k : cases) {
        // Drops the nodes and lights of the previous case, so that entry 0 is the lamp added next.
        level.Clear();
        YSceneNode* lamp = AddLight("lamp", kAt, 1.0f, kWhite);
        YSceneNode* ground = AddGround(0);
        lightcache::Cache c = GroundCache(40, {Record(lamp)}, {{9, 9, 9, 9, 9, 9}});
        k.change(c);
        // A cache that matches nothing is not an error, hence 1 here in contrast to the corrupted
        // files.
        ASSERT_EQ(Read(c), 1) << k.what;
        EXPECT_EQ(Static(ground), nullptr) << k.what;
        EXPECT_EQ(lights.Entry(0).reached, nullptr) << k.what;
    }
}

TEST_F(LightTest, ALightMovedByTwoHundredthsLosesItsContributions)
{
    // Positions are matched with a tolerance that lies between these two distances, unlike
    // parameters and node matrices, which must agree exactly.
    const struct {
        float moved;
        bool kept;
    } cases[] = {{0.005f, true}, {0.02f, false}};
    for (const auto& k : cases) {
        level.Clear();
        YSceneNode* lamp = AddLight("lamp", kAt, 1.0f, kWhite);
        YSceneNode* ground = AddGround(0);
        lightcache::LightRecord rec = Record(lamp);
        rec.position[0] += k.moved;
        ASSERT_EQ(Read(GroundCache(40, {rec}, {{9, 9, 9, 9, 9, 9}})), 1);
        EXPECT_EQ(lights.MappedLight(0), k.kept ? 0 : -1) << k.moved;
        // Base colours depend on the mesh alone, so they attach even when the light is not
        // recognised; only the link to the light is missing.
        ASSERT_NE(Static(ground), nullptr);
        EXPECT_EQ(Static(ground)->links.size(), k.kept ? 1u : 0u) << k.moved;
    }
    // Another parameter block is another light.
    level.Clear();
    YSceneNode* lamp = AddLight("lamp", kAt, 1.0f, kWhite);
    lightcache::LightRecord rec = Record(lamp);
    rec.params[13] ^= 1;  // intensity, one bit
    AddGround(0);
    ASSERT_EQ(Read(GroundCache(40, {rec}, {{9, 9, 9, 9, 9, 9}})), 1);
    EXPECT_EQ(lights.MappedLight(0), -1);
}

TEST_F(LightTest, CutAndCorruptedCachesAreRefusedWithNothingAttached)
{
    YSceneNode* lamp = AddLight("lamp", kAt, 1.0f, kWhite);
    YSceneNode* ground = AddGround(7);
    // Without a view the colours would stay at 7 whatever happened, and the check on them below
    // would prove nothing.
    level.CreateView(nullptr);
    const std::vector<uint8_t> good = BuildLightCache(GroundCache(40, {Record(lamp)}, {{1, 2, 3, 4, 5, 6}}));
    // Offsets in the good file: header 28, one base record (88), 18 colour
    // bytes, one light record (80), one contribution record (96), block.
    const size_t base = 28, colours = base + 88, light = colours + 18, contribution = light + 80,
                 block = contribution + 96;
    // Writes a 32-bit value in little-endian order, lowest byte first, as the file stores it.
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Some cases are wrong by the least amount. A colour offset of 1 needs 1 + 18 bytes out of 18,
    // a base of 7 vertices needs 21, light index 1 follows the single record 0, and a run code of
    // 6 stands for seven vertices on a node of six.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
    } cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"cut in the header", [](std::vector<uint8_t>& b) { b.resize(20); }},
        {"flag 2 missing", [&](std::vector<uint8_t>& b) { put32(b, 8, 1); }},
        {"cut in the base records", [&](std::vector<uint8_t>& b) { b.resize(base + 40); }},
        {"cut in the colours", [&](std::vector<uint8_t>& b) { b.resize(colours + 5); }},
        {"cut in the light records", [&](std::vector<uint8_t>& b) { b.resize(light + 79); }},
        {"cut in the contribution records", [&](std::vector<uint8_t>& b) { b.resize(contribution + 95); }},
        {"cut in the block", [&](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"huge base count", [&](std::vector<uint8_t>& b) { put32(b, 12, 0xFFFFFFFFu); }},
        {"huge contribution count", [&](std::vector<uint8_t>& b) { put32(b, 24, 0x40000000u); }},
        {"colours past the block", [&](std::vector<uint8_t>& b) { put32(b, base + 84, 1); }},
        {"base vertex count past the block", [&](std::vector<uint8_t>& b) { put32(b, base + 32, 7); }},
        {"light record that is not there", [&](std::vector<uint8_t>& b) { put32(b, contribution + 88, 1); }},
        {"block size past the end", [&](std::vector<uint8_t>& b) { put32(b, contribution + 36, 4000); }},
        {"block of 3 bytes", [&](std::vector<uint8_t>& b) { put32(b, contribution + 36, 3); }},
        {"level offset below 4", [&](std::vector<uint8_t>& b) { b[block + 2] = 3; }},
        {"level offset past the block", [&](std::vector<uint8_t>& b) { b[block + 2] = 200; }},
        {"runs over more vertices than the node has", [&](std::vector<uint8_t>& b) { b[block + 4] = 6; }},
        {"runs over more levels than the block has",
         [&](std::vector<uint8_t>& b) {
             put32(b, contribution + 32, 9);  // vertex count 9: the vertices fit, the levels do not
             // Code 8 means nine vertices with a level of their own, more levels than a block made
             // for six vertices holds.
             b[block + 4] = 8;
         }},
    };
    // Every case starts from a fresh copy of the good bytes but on the same level. As each refusal
    // must leave nothing attached, the null checks stay valid from one case to the next.
    for (const Case& k : cases) {
        std::vector<uint8_t> bytes = good;
        k.change(bytes);
        EXPECT_EQ(lights.ReadLightCacheBytes(bytes.data(), bytes.size()), 0) << k.what;
        EXPECT_EQ(Static(ground), nullptr) << k.what;
        EXPECT_EQ(lights.Entry(0).reached, nullptr) << k.what;
        EXPECT_EQ(Colours(ground)[0], 7) << k.what;
    }
    // The same refusals through a file, read part by part.
    TempDir dir;
    for (const Case& k : cases) {
        std::vector<uint8_t> bytes = good;
        k.change(bytes);
        // The file name is built from the level name, the cache index and the ending .lt, which is
        // what LoadLightCache puts together from "bad" and 0.
        FILE* f = std::fopen(dir.File("bad.0.lt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        EXPECT_EQ(lights.LoadLightCache((dir.Path() + "/").c_str(), "bad", 0), 0) << k.what;
        // Asking for another index in between keeps the next load of index 0 from being a repeat,
        // which could be answered without opening the new file.
        lights.LoadLightCache(nullptr, nullptr, -1);
        EXPECT_EQ(Static(ground), nullptr) << k.what;
    }
    // The unchanged bytes are still accepted at the end, so the refusals came from the changes
    // made and left the manager usable.
    EXPECT_EQ(lights.ReadLightCacheBytes(good.data(), good.size()), 1);
    EXPECT_NE(Static(ground), nullptr);
}

TEST_F(LightTest, LoadingTheSameIndexAgainDoesNotOpenTheFile)
{
    TempDir dir;
    YSceneNode* lamp = AddLight("lamp", kAt, 1.0f, kWhite);
    AddGround(0);
    for (int i = 1; i <= 2; ++i) {
        const std::vector<uint8_t> bytes = BuildLightCache(GroundCache(40, {Record(lamp)}, {{1, 1, 1, 1, 1, 1}}));
        FILE* f = std::fopen(dir.File("lvl." + std::to_string(i) + ".lt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // The slash belongs to the path: the file name is appended to it directly.
    const std::string path = dir.Path() + "/";
    EXPECT_EQ(lights.LoadLightCache(path.c_str(), "lvl", 1), 1);
    EXPECT_EQ(lights.FileName(), path + "lvl.1.lt");
    std::remove(dir.File("lvl.1.lt").c_str());
    // Null for path and name means the ones from the last call. The file has just been deleted, so
    // the 1 can only come from the cache already loaded.
    EXPECT_EQ(lights.LoadLightCache(nullptr, nullptr, 1), 1);  // not opened again
    EXPECT_EQ(lights.LoadLightCache(nullptr, nullptr, 2), 1);
    EXPECT_EQ(lights.FileName(), path + "lvl.2.lt");
    EXPECT_EQ(lights.LoadLightCache(nullptr, nullptr, 3), 0);  // no such file
}

// ---------------------------------------------------------------------------
// Vertex lighting

TEST_F(LightTest, WithoutAViewTheCacheAttachesButColoursNothing)
{
    YSceneNode* lamp = AddLight("lamp", kAt, 1.0f, kWhite);
    YSceneNode* ground = AddGround(10);
    ASSERT_EQ(Read(GroundCache(40, {Record(lamp)}, {{255, 255, 255, 255, 255, 255}})), 1);
    EXPECT_NE(Static(ground), nullptr);
    EXPECT_EQ(Red(ground, 0), 10);
}

TEST_F(LightTest, TheLampMakesTheGroundBrighterWithTheCache)
{
    YSceneNode* lamp = AddLight("lamp", kAt, 1.0f, kWhite);
    YSceneNode* ground = AddGround(100);
    level.CreateView(nullptr);
    // A lighting pass with no cache read must leave the instance colours as they were.
    lights.Relight();  // no cache: nothing added
    const std::vector<uint8_t> without = Colours(ground);
    EXPECT_EQ(without[0], 100);
    ASSERT_EQ(Read(GroundCache(100, {Record(lamp)}, {{255, 128, 0, 0, 0, 51}})), 1);
    EXPECT_EQ(Red(ground, 0), 255);  // 100 + 255, saturated
    EXPECT_EQ(Red(ground, 1), 228);  // 100 + 128
    EXPECT_EQ(Red(ground, 2), 100);
    EXPECT_EQ(Red(ground, 5), 151);
    EXPECT_EQ(Colours(ground)[3], 255);  // alpha untouched
}

TEST_F(LightTest, ColoursFollowTheRenderersByteOrder)
{
    const float red[3] = {1.0f, 0.0f, 0.0f};
    for (int rgb = 0; rgb < 2; ++rgb) {
        level.Clear();
        host.settings.colorBytesRGB = rgb;
        YSceneNode* lamp = AddLight("lamp", kAt, 1.0f, red);
        YSceneNode* ground = AddGround(0);
        level.CreateView(nullptr);
        ASSERT_EQ(Read(GroundCache(0, {Record(lamp)}, {{255, 0, 0, 0, 0, 0}})), 1);
        // Only the red channel of the lamp is set, so the lit byte moves from index 2 to index 0
        // with the setting while the other one stays at 0.
        EXPECT_EQ(Colours(ground)[rgb ? 0 : 2], 255) << rgb;
        EXPECT_EQ(Colours(ground)[rgb ? 2 : 0], 0) << rgb;
    }
}

TEST_F(LightTest, NegativeLightsSubtractAfterEveryConstantLightWasAdded)
{
    // Twenty 255ths at intensity 1 make a full level of 255 worth 20 colour steps.
    const float grey[3] = {20.0f / 255.0f, 20.0f / 255.0f, 20.0f / 255.0f};
    // Listed first, applied second: 250 + 20 saturates at 255, then - 20.
    YSceneNode* dark = AddLight("dark", kAt, -1.0f, grey);
    YSceneNode* bright = AddLight("bright", kAt, 1.0f, grey);
    YSceneNode* ground = AddGround(250);
    level.CreateView(nullptr);
    ASSERT_EQ(Read(GroundCache(0, {Record(dark), Record(bright)}, {{255, 0, 0, 0, 0, 0}, {255, 0, 0, 0, 0, 0}})), 1);
    // The result shows the order. Adding first gives 250 + 20, cut to 255, then 235; subtracting
    // first would give 230 and then 250 again.
    EXPECT_EQ(Red(ground, 0), 235);
    EXPECT_EQ(Red(ground, 1), 250);
}

TEST_F(LightTest, SubtractingSaturatesAtZero)
{
    const float grey[3] = {20.0f / 255.0f, 20.0f / 255.0f, 20.0f / 255.0f};
    YSceneNode* dark = AddLight("dark", kAt, -1.0f, grey);
    YSceneNode* ground = AddGround(10);
    level.CreateView(nullptr);
    ASSERT_EQ(Read(GroundCache(0, {Record(dark)}, {{255, 0, 0, 0, 0, 0}})), 1);
    // 10 - 20 has to stop at 0; wrapping around in a byte would give 246.
    EXPECT_EQ(Red(ground, 0), 0);
}

TEST_F(LightTest, ASharedRunOfLevelZeroSkipsItsVertices)
{
    YSceneNode* lamp = AddLight("lamp", kAt, 1.0f, kWhite);
    YSceneNode* ground = AddGround(7);
    level.CreateView(nullptr);
    // The single level only fills the record for the moment. The block is replaced below, while
    // the vertex count of six stays.
    lightcache::Cache c = GroundCache(0, {Record(lamp)}, {{0}});
    // Code 130: three vertices share level 0; code 1: two own levels.
    c.contributions[0].block = {0, 0, 6, 0, 130, 1, 0, 10, 20};
    ASSERT_EQ(Read(c), 1);
    // Vertices 0 to 2 share level 0, vertex 3 gets 7 + 10 and vertex 4 gets 7 + 20. The runs end
    // there, so vertex 5 keeps its colour.
    const uint8_t expected[kVertices] = {7, 7, 7, 17, 27, 7};
    for (uint32_t v = 0; v < kVertices; ++v)
        EXPECT_EQ(Red(ground, v), expected[v]) << v;
}

TEST_F(LightTest, AnIntensityChangeRebuildsByteColoursFromTheBase)
{
    YSceneNode* lamp = AddLight("lamp", kAt, 1.0f, kWhite);
    YSceneNode* ground = AddGround(100);
    YSceneNode* bare = AddGround(33, "bare");  // reached by no light
    level.CreateView(nullptr);
    // The base of 40 differs from the instance's 100 on purpose: reading adds light to the
    // instance colours, while a later change starts again from the base, and the two numbers tell
    // the paths apart.
    ASSERT_EQ(Read(GroundCache(40, {Record(lamp)}, {{200, 100, 0, 0, 0, 0}})), 1);
    EXPECT_EQ(Red(ground, 0), 255);  // the instance's 100 + 200, saturated
    lights.SetLightIntensity(0, 0.5f);
    lights.ApplyLightChanges();
    EXPECT_EQ(Red(ground, 0), 40 + 100);  // base 40 + round(200 x 0.5)
    EXPECT_EQ(Red(ground, 1), 40 + 50);
    EXPECT_EQ(Red(ground, 2), 40);
    // This node has no base colours and no link to a light, so the rebuild must pass it by.
    EXPECT_EQ(Red(bare, 0), 33);
    EXPECT_TRUE(lights.ChangedLights().empty());
    lights.ApplyLightChanges();  // nothing changed: nothing happens
    EXPECT_EQ(Red(ground, 0), 140);
}

TEST_F(LightTest, FloatColoursTakeTheOldLevelOffAndTheNewOneOn)
{
    host.settings.floatColor = 1;
    YSceneNode* lamp = AddLight("lamp", kAt, 1.0f, kWhite);
    YSceneNode* ground = AddGround(0);
    // A reference into the attachment, so the lambda below sees what the lighting passes write.
    // The floats must be sized before the cache is read, as AddGround fills only the byte colours.
    auto& floats = static_cast<YMeshInstanceAttachment*>(ground->FindAttachment(kAttachMeshInstance))->floatColors;
    floats.assign(kVertices * 4, 0.0f);
    auto at = [&](uint32_t v) { return floats[v * 4]; };
    level.CreateView(nullptr);
    ASSERT_EQ(Read(GroundCache(0, {Record(lamp)}, {{255, 51, 0, 0, 0, 0}})), 1);
    EXPECT_NEAR(at(0), 1.0f, 1e-6f);
    EXPECT_NEAR(at(1), 0.2f, 1e-6f);
    // Level 255 counts as 1.0 and 51 as 0.2. Going from intensity 1 to 0.25 turns 1.0 into 1.0 -
    // 1.0 + 0.25, and 0.2 into 0.2 - 0.2 + 0.05. Rounding in these sums is why the checks allow a
    // small difference.
    lights.SetLightIntensity(0, 0.25f);
    lights.ApplyLightChanges();
    EXPECT_NEAR(at(0), 0.25f, 1e-6f);
    EXPECT_NEAR(at(1), 0.05f, 1e-6f);
    EXPECT_FLOAT_EQ(at(2), 0.0f);
}

TEST_F(LightTest, RemovedNodesAndLightsLeaveNothingBehind)
{
    YSceneNode* lamp = AddLight("lamp", kAt, 1.0f, kWhite);
    YSceneNode* ground = AddGround(0);
    level.CreateView(nullptr);
    ASSERT_EQ(Read(GroundCache(0, {Record(lamp)}, {{9, 9, 9, 9, 9, 9}})), 1);
    // Removing a node takes it off the reached list of each light linked to it; otherwise the
    // intensity change below would write to a node that is gone.
    level.RemoveNode(ground);
    EXPECT_EQ(lights.Entry(0).reached, nullptr);
    lights.SetLightIntensity(0, 0.3f);
    lights.ApplyLightChanges();  // reaches no freed node

    ground = AddGround(0);
    ASSERT_EQ(Read(GroundCache(0, {Record(lamp)}, {{9, 9, 9, 9, 9, 9}})), 1);
    // Now the other direction: the light goes first. The ground keeps its base colours but loses
    // the link, and only ClearCache takes the whole attachment off.
    level.RemoveNode(lamp);
    EXPECT_EQ(lights.LightCount(), 0);
    EXPECT_TRUE(Static(ground)->links.empty());
    lights.ClearCache();
    EXPECT_EQ(Static(ground), nullptr);
}

// ---------------------------------------------------------------------------
// The demo levels

class DemoLightTest : public LightTest {
protected:
    DemoLightTest()
    {
        // Objects, levels and configuration are all written before the level is initialised, and
        // the host is pointed at the object directory. The light caches are left to the test
        // itself.
        WriteDemoObjects(dir.Path());
        WriteDemoLevels(dir.Path());
        CopyDemoConfig(dir.Path());  // the levels' light values
        host.objectDirectory = dir.File("obj") + "/";
        level.Init();
        level.ResetGrids();
    }
    // As a member of the derived class it is destroyed before ~LightTest closes the level, so
    // closing must not depend on these files.
    TempDir dir;
};

TEST_F(DemoLightTest, TheDemoCachesMatchTheirLevels)
{
    ASSERT_TRUE(WriteDemoLightCaches(dir.Path()));
    for (const char* name : {"loop", "arena"}) {
        level.Clear();
        ASSERT_EQ(level.LoadLevel(name), 1) << name;
        // Each of the loop's two lamps: its bulb and the light of its beam.
        const int32_t lamps = std::string(name) == "loop" ? 4 : 0;
        EXPECT_EQ(lights.LightCount(), lamps) << name;
        // Each level has three caches, 0 to 2, loaded one after another onto the same nodes. Each
        // must match on its own, and the index differs every time, so each file is really read.
        for (int d = 0; d < 3; ++d) {
            ASSERT_EQ(lights.LoadLightCache((dir.File("obj") + "/").c_str(), name, d), 1) << name << d;
            // Every terrain mesh node got its base colours.
            int meshes = 0, lit = 0;
            // Walks the direct children of the terrain node and skips those without a mesh as
            // their visual.
            for (YSceneNode* c = level.TerrainNode()->firstChild; c; c = c->nextSibling) {
                if (!c->visual || c->visual->ClassId() != kClassMesh)
                    continue;
                ++meshes;
                YStaticLightAttachment* s = Static(c);
                ASSERT_NE(s, nullptr) << c->name;
                EXPECT_EQ(s->vertexCount, static_cast<YMeshObject*>(c->visual)->vertexCount) << c->name;
                lit += !s->links.empty();
            }
            EXPECT_GT(meshes, 0);
            // In the loop at least one mesh must be linked to a lamp under each cache; in the
            // arena, which has no lamps, none may be.
            EXPECT_EQ(lit > 0, lamps > 0) << name;
        }
        for (int32_t i = 0; i < lamps; ++i)
            EXPECT_NE(lights.Entry(i).reached, nullptr) << "lamp " << i + 1;
    }
}

}  // namespace

TEST_F(LightTest, AContributionRecordWithoutABlockIsReadAndAddsNothing)
{
    YSceneNode* lamp = AddLight("lamp", kAt, 1.0f, kWhite);
    YSceneNode* ground = AddGround(7);
    level.CreateView(nullptr);
    lightcache::Cache c = GroundCache(7, {Record(lamp)}, {{0}});
    // A block size of 0 is valid and means no light, whereas the sizes 1 to 3 cannot hold the four
    // bytes in front of the run codes.
    c.contributions[0].block.clear();  // block size 0: none
    ASSERT_EQ(Read(c), 1);
    for (uint32_t v = 0; v < kVertices; ++v)
        EXPECT_EQ(Red(ground, v), 7) << v;
    // A file with a header and no records parses, in contrast to an input of no bytes at all,
    // which is refused.
    lightcache::Cache empty;  // no records at all
    const std::vector<uint8_t> bytes = BuildLightCache(empty);
    lightcache::Cache parsed;
    std::string error;
    EXPECT_TRUE(lightcache::Parse(bytes.data(), bytes.size(), parsed, error)) << error;
}
