#include "scene/YObjectReader.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <unistd.h>

#include "scene/YByteIO.h"
#include "scene/YNodeAttachment.h"
#include "scene/YObjectFormat.h"
#include "scene/YSwitchAttachment.h"
#include "scene/mesh/YMeshFormat.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/scene/SceneTestKit.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/objects/DemoCockpit.h"
#include "tools/mkdata/objects/ObjectWriter.h"

namespace {

// Hand-written object files, field by field from the format's tables.
struct Chunk {
    uint32_t type;
    std::vector<uint8_t> data;
};

struct HandNode {
    uint32_t flags = 0;
    uint32_t visual = 0;
    int32_t parent = -1;
    float matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::string name = "n";
    std::vector<std::array<float, 5>> items;  // record, values
};

std::vector<uint8_t> File(const std::vector<std::vector<Chunk>>& visuals, const std::vector<HandNode>& nodes,
                          int32_t entryCount = 1)
{
    std::vector<uint8_t> out;
    YByteWriter w(out);
    w.Bytes("svobject", 9);
    w.U8(0);
    w.U32(7);
    w.U32(0);
    w.U32(26);
    w.I32(entryCount);
    const size_t tableBytes = size_t(std::max(entryCount, 1)) * 12;
    const uint32_t base = static_cast<uint32_t>(26 + tableBytes);
    w.U32(0);
    w.U32(base);
    w.U32(0);
    w.Zeros(tableBytes - 12);
    const size_t header = out.size();
    w.Zeros(20);
    const uint32_t firstVisual = static_cast<uint32_t>(out.size() - base);
    for (const auto& record : visuals)
        for (const Chunk& c : record) {
            w.U32(c.type);
            w.U32(static_cast<uint32_t>(8 + c.data.size()));
            w.Bytes(c.data.data(), c.data.size());
        }
    const uint32_t hierarchy = static_cast<uint32_t>(out.size() - base);
    for (const HandNode& n : nodes) {
        w.U32(n.flags);
        w.U32(n.visual);
        w.I32(n.parent);
        for (float f : n.matrix)
            w.F32(f);
        w.F32(1.0f);
        w.U32(0);
        w.U8(static_cast<uint8_t>(n.name.size()));
        w.Bytes(n.name.data(), n.name.size());
        if (n.flags & (objfile::kDistanceSwitch | objfile::kRangeSwitch)) {
            w.U32(static_cast<uint32_t>(n.items.size()));
            for (const auto& it : n.items) {
                w.U32(static_cast<uint32_t>(it[0]));
                w.F32(it[1]);
                w.F32(it[2]);
                if (n.flags & objfile::kRangeSwitch) {
                    w.F32(it[3]);
                    w.F32(it[4]);
                }
            }
        }
    }
    const uint32_t hierarchyBytes = static_cast<uint32_t>(out.size() - base) - hierarchy;
    w.PatchU32(header, firstVisual);
    w.PatchU32(header + 4, static_cast<uint32_t>(visuals.size()));
    w.PatchU32(header + 8, hierarchyBytes);
    w.PatchU32(header + 12, hierarchy);
    w.PatchU32(header + 16, static_cast<uint32_t>(nodes.size()));
    return out;
}

// A hand-written mesh record: one group of one triangle list.
struct HandMesh {
    uint16_t flags = 0;
    uint32_t setCount = 1;
    uint32_t materialCount = 0;
    uint16_t baseVertex = 0;
    uint32_t vertexCount = 3;
    float secondScale = 30.0f;  ///< of every material
    std::vector<uint16_t> tri = {0, 1, 2};
    std::vector<uint8_t> colors;
    std::vector<uint8_t> collision;  // written as given after the materials
    std::vector<uint8_t> tail;

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        YByteWriter w(out);
        const uint16_t f = static_cast<uint16_t>(flags | (colors.empty() ? 0 : 0x0004));
        w.U32(1);
        w.U32(static_cast<uint32_t>(2 + tri.size()));
        w.U32(vertexCount);
        w.U32(materialCount);
        w.U16(f);
        w.U32(setCount);
        // Group: word offset 0, one primitive, vertices from the base on.
        w.U16(0);
        w.U16(1);
        w.U16(static_cast<uint16_t>(vertexCount - baseVertex));
        w.U16(baseVertex);
        w.U16(0);
        w.U16(0);
        w.U16(2);
        w.U16(static_cast<uint16_t>(tri.size()));
        for (uint16_t v : tri)
            w.U16(v);
        for (uint32_t v = 0; v < vertexCount; ++v) {
            w.F32(float(v));
            w.F32(float(v % 2));
            w.F32(0);
        }
        w.Zeros(24);
        w.Bytes(colors.data(), colors.size());
        for (uint32_t m = 0; m < materialCount * setCount; ++m) {
            YMaterialDesc d;
            std::memset(&d, 0, sizeof d);
            d.Init();
            d.secondScale = secondScale;
            meshfile::WriteMaterial(w, d);
        }
        w.Bytes(collision.data(), collision.size());
        w.Bytes(tail.data(), tail.size());
        return out;
    }
};

std::vector<uint8_t> MeshFile(const HandMesh& m) { return File({{{4, m.Bytes()}}}, {HandNode{}}); }

// A collision block of one face over vertices 0, 1, 2 with a tree as given.
std::vector<uint8_t> CollisionBlock(const std::vector<int32_t>& links)
{
    std::vector<uint8_t> out;
    YByteWriter w(out);
    w.U32(static_cast<uint32_t>(28 * links.size()));
    w.U32(1);
    w.Zeros(2072);
    w.U8(6);
    w.F32(0);
    w.F32(0);
    w.F32(1);
    w.U16(0);
    w.U16(1);
    w.U16(2);
    for (int32_t l : links) {
        w.I32(l);
        w.Zeros(24);
    }
    return out;
}

YMeshObject* MeshOf(YSceneNode* n)
{
    return n && n->visual && n->visual->IsA(kClassMesh) ? static_cast<YMeshObject*>(n->visual) : nullptr;
}

}  // namespace

using ReaderTest = SceneTest;

TEST_F(ReaderTest, EntryCounts)
{
    const struct {
        int32_t count;
        bool ok;
    } cases[] = {{0, false}, {1, true}, {10000, true}, {10001, false}};
    for (const auto& c : cases) {
        YSceneNode* root = Read(File({{{0, {}}}}, {HandNode{}}, c.count));
        EXPECT_EQ(root != nullptr, c.ok) << c.count;
    }
    EXPECT_EQ(pool.LiveCount(), 2);
}

TEST_F(ReaderTest, SignatureAndTruncation)
{
    std::vector<uint8_t> good = File({{{0, {}}}}, {HandNode{}});
    std::vector<uint8_t> bad = good;
    bad[0] = 'x';
    EXPECT_EQ(Read(bad), nullptr);
    for (size_t cut : {size_t(10), size_t(40), good.size() - 1}) {
        std::vector<uint8_t> shorter(good.begin(), good.begin() + long(cut));
        EXPECT_EQ(Read(shorter), nullptr) << cut;
    }
    EXPECT_EQ(pool.LiveCount(), 0);
}

TEST_F(ReaderTest, OneTriangleMesh)
{
    YSceneNode* root = Read(MeshFile(HandMesh{}));
    YMeshObject* m = MeshOf(root);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->indexCount, 3u);
    ASSERT_EQ(m->primitives.size(), 1u);
    EXPECT_EQ(m->primitives[0].type, 2);
    EXPECT_EQ(m->primitives[0].count, 3);
    EXPECT_EQ(m->primitives[0].lowest, 0);
    EXPECT_EQ(m->primitives[0].span, 3);
    EXPECT_EQ(m->groups[0].firstIndex, 0u);
    EXPECT_EQ(m->groups[0].firstPrim, 0u);
    EXPECT_FLOAT_EQ(m->box.max[0], 2.0f);
}

TEST_F(ReaderTest, BaseVertexIsAddedToEveryIndex)
{
    HandMesh h;
    h.baseVertex = 10;
    h.vertexCount = 13;
    YMeshObject* m = MeshOf(Read(MeshFile(h)));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->indices, (std::vector<uint16_t>{10, 11, 12}));
    EXPECT_EQ(m->primitives[0].lowest, 10);
    EXPECT_EQ(m->primitives[0].span, 3);
    // An index that leaves the vertices fails the file.
    h.tri = {0, 1, 3};
    EXPECT_EQ(Read(MeshFile(h)), nullptr);
}

TEST_F(ReaderTest, ColoursByTheRenderersForm)
{
    HandMesh h;
    h.colors = {10, 20, 30, 0, 0, 0, 255, 255, 255};
    host.settings.floatColor = 1;
    YMeshObject* m = MeshOf(Read(MeshFile(h)));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->byteColors.empty());
    EXPECT_FLOAT_EQ(m->floatColors[0], 30 / 255.0f);
    EXPECT_FLOAT_EQ(m->floatColors[1], 20 / 255.0f);
    EXPECT_FLOAT_EQ(m->floatColors[2], 10 / 255.0f);
    host.settings.floatColor = 0;
    m = MeshOf(Read(MeshFile(h)));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->floatColors.empty());
    EXPECT_EQ(m->byteColors[0], 30);
    EXPECT_EQ(m->byteColors[1], 20);
    EXPECT_EQ(m->byteColors[2], 10);
}

TEST_F(ReaderTest, MaterialSets)
{
    const struct {
        uint32_t sets, materials;
        bool ok;
    } cases[] = {{100, 1, true}, {101, 1, false}, {0, 1, false}, {0, 0, true}};
    for (const auto& c : cases) {
        HandMesh h;
        h.setCount = c.sets;
        h.materialCount = c.materials;
        EXPECT_EQ(Read(MeshFile(h)) != nullptr, c.ok) << c.sets << " " << c.materials;
    }
}

TEST_F(ReaderTest, GroupBeyondTheMaterialsUsesTheDefault)
{
    HandMesh h;
    h.materialCount = 0;
    YMeshObject* m = MeshOf(Read(MeshFile(h)));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->MaterialFor(m->groups[0], 0).kind, 3);
    EXPECT_FLOAT_EQ(m->MaterialFor(m->groups[0], 0).secondScale, 30.0f);
}

TEST_F(ReaderTest, ANonFiniteSecondCoordinateScaleIsRefused)
{
    HandMesh h;
    h.materialCount = 1;
    ASSERT_NE(Read(MeshFile(h)), nullptr);
    for (float scale : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        h.secondScale = scale;
        EXPECT_EQ(Read(MeshFile(h)), nullptr) << scale;
        EXPECT_EQ(reader.Error(), "mesh: second-coordinate scale not finite");
    }
}

TEST_F(ReaderTest, FaceTreeLinksAreChecked)
{
    const int32_t leaf = static_cast<int32_t>(0x80000000u);
    const struct {
        std::vector<int32_t> links;
        bool ok;
    } cases[] = {
        {{leaf}, true},
        {{28, leaf, leaf}, true},
        {{0, leaf, leaf}, false},       // second child on the first
        {{56, leaf, leaf}, false},      // second child beyond the tree
        {{28, leaf, leaf + 1}, false},  // leaf beyond the faces
        {{28, leaf}, false},            // internal node with one child
        {{}, false},                    // no root
    };
    for (const auto& c : cases) {
        HandMesh h;
        h.flags = meshfile::kCollision;
        h.collision = CollisionBlock(c.links);
        YSceneNode* root = Read(MeshFile(h));
        EXPECT_EQ(root != nullptr, c.ok) << c.links.size() << " " << (c.links.empty() ? 0 : c.links[0]);
        if (root) {
            EXPECT_TRUE(MeshOf(root)->IsCollisionGeometry());
            EXPECT_EQ(MeshOf(root)->faceCount, 1u);
        }
    }
    EXPECT_EQ(pool.LiveCount(), 2);
}

TEST_F(ReaderTest, PartNamesCountFromTheTableStart)
{
    HandMesh h;
    h.flags = meshfile::kExtension;
    std::vector<uint8_t> ext;
    // The extension follows the header: rebuild the record with it.
    std::vector<uint8_t> bytes = h.Bytes();
    YByteWriter e(ext);
    e.U32(0);
    e.U32(2);
    e.U32(8 + 6);
    bytes.insert(bytes.begin() + 22, ext.begin(), ext.end());
    YByteWriter t(bytes);
    t.U8(2);  // the group is part 1 ("b")
    t.U32(8);
    t.U32(10);
    t.Bytes("a\0b\0c\0", 6);
    YMeshObject* m = MeshOf(Read(File({{{4, bytes}}}, {HandNode{}})));
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->PartName(0), "a");
    EXPECT_STREQ(m->PartName(1), "b");
    EXPECT_EQ(m->groupParts[0], 2);
    // An offset past the table fails.
    bytes[bytes.size() - 10] = 40;
    EXPECT_EQ(Read(File({{{4, bytes}}}, {HandNode{}})), nullptr);
}

TEST_F(ReaderTest, ChunkDispatch)
{
    // 36: no class, a plain object; 24: its Load fails the file; 12 with
    // "LIGHT_BEAMS" 0 is skipped like an unknown type, with beams on its
    // class reads it (a short block fails the file).
    YSceneNode* root = Read(File({{{36, {1, 2, 3}}}, {{0, {}}}}, {HandNode{}}));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->visual->ClassId(), 0);
    EXPECT_EQ(reader.FallbackCount(), 0);
    EXPECT_EQ(Read(File({{{24, {}}}}, {HandNode{}})), nullptr);
    EXPECT_EQ(Read(File({{{26, {}}}}, {HandNode{}})), nullptr);
    EXPECT_EQ(Read(File({{{22, {}}}}, {HandNode{}})), nullptr);
    host.lightBeams = false;
    ASSERT_NE(Read(File({{{12, {0}}}}, {HandNode{}})), nullptr);
    EXPECT_EQ(reader.FallbackCount(), 0);
    host.lightBeams = true;
    EXPECT_EQ(Read(File({{{12, {0}}}}, {HandNode{}})), nullptr);
    YSceneNode* beam = Read(File({{{12, std::vector<uint8_t>(128, 0)}}}, {HandNode{}}));
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->visual->ClassId(), 12);
    EXPECT_EQ(reader.FallbackCount(), 0);
}

TEST_F(ReaderTest, AnUnknownChunkTypeIsLoggedAndAPlainObjectStandsIn)
{
    testing::internal::CaptureStderr();
    YSceneNode* root = Read(File({{{36, {1, 2, 3}}}}, {HandNode{}}));
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->visual->ClassId(), 0);
    EXPECT_NE(log.find("object: test: unknown chunk type 36; a plain object stands in"), std::string::npos) << log;
}

TEST_F(ReaderTest, AClassNotBuiltIsToldOncePerFile)
{
    testing::internal::CaptureStderr();
    YSceneNode* root = Read(File({{{27, {}}}, {{27, {}}}, {{27, {}}}}, {HandNode{}}));
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(root, nullptr) << log;
    EXPECT_EQ(reader.FallbackCount(), 3);
    const std::string line = "object: test: class 27 is not built yet; a plain object stands in";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
}

TEST_F(ReaderTest, AFileLargerThanAnyObjectIsRefusedWithAMessage)
{
    TempDir dir;
    const std::string path = dir.File("huge.y");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ftruncate(fileno(f), off_t(objfile::kMaxFileBytes) + 1), 0);  // sparse: no disk
    std::fclose(f);
    for (const char* file : {path.c_str(), "/dev/zero"}) {
        YObjectFileEntry entry;
        entry.path = file;
        EXPECT_EQ(reader.ReadFile(entry), nullptr) << file;
        EXPECT_EQ(reader.Error(), "file larger than 64 MB") << file;
    }
}

TEST_F(ReaderTest, PrefixChunksAreChecked)
{
    std::vector<uint8_t> params(48, 0);
    params[32] = 1;  // flags: a body
    std::vector<uint8_t> caster(48 + 16, 0);
    caster[44] = 1;  // one rectangle
    YSceneNode* root = Read(File({{{2, params}, {1, caster}, {0, {}}}}, {HandNode{}}));
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->FindAttachment(kAttachParams), nullptr);
    EXPECT_NE(root->FindAttachment(kAttachShadowCaster), nullptr);
    EXPECT_NE(root->flags & YSceneNode::kHasBody, 0u);
    EXPECT_NE(root->flags & YSceneNode::kShadowCaster, 0u);
    std::vector<uint8_t> wrongCount = caster;
    wrongCount[44] = 2;
    std::vector<uint8_t> deep = caster;
    deep[36] = 10;
    for (const auto& bad : {std::vector<Chunk>{{2, std::vector<uint8_t>(40)}, {0, {}}},
                            std::vector<Chunk>{{39, std::vector<uint8_t>(99)}, {0, {}}},
                            std::vector<Chunk>{{1, wrongCount}, {0, {}}}, std::vector<Chunk>{{1, deep}, {0, {}}}})
        EXPECT_EQ(Read(File({bad}, {HandNode{}})), nullptr);
    EXPECT_EQ(pool.LiveCount(), 1);
}

TEST_F(ReaderTest, HierarchyChecks)
{
    HandNode root, child;
    child.parent = 0;
    child.name = "child";
    ASSERT_NE(Read(File({{{0, {}}}}, {root, child})), nullptr);
    HandNode later = child;
    later.parent = 1;  // its own index
    HandNode orphan = child;
    orphan.parent = -1;  // no parent and no switch
    HandNode badVisual = child;
    badVisual.visual = 1;
    HandNode nan = child;
    nan.matrix[9] = std::numeric_limits<float>::infinity();
    HandNode trigger = child;
    trigger.flags = objfile::kTrigger;
    for (const HandNode& bad : {later, orphan, badVisual, nan, trigger})
        EXPECT_EQ(Read(File({{{0, {}}}}, {root, bad})), nullptr);
    // Two switches naming each other's entries, cut off from the root.
    HandNode a, b;
    a.flags = b.flags = objfile::kDistanceSwitch;
    a.items = {{{2, 0, 10, 0, 0}}};
    b.items = {{{1, 0, 10, 0, 0}}};
    EXPECT_EQ(Read(File({{{0, {}}}}, {root, a, b})), nullptr);
    EXPECT_EQ(pool.LiveCount(), 2);
}

TEST_F(ReaderTest, SwitchTerminators)
{
    for (uint32_t kind : {objfile::kDistanceSwitch, objfile::kRangeSwitch}) {
        HandNode root;
        root.flags = kind;
        YSceneNode* n = Read(File({{{0, {}}}}, {root}));
        ASSERT_NE(n, nullptr);
        YSwitchAttachment* sw = n->FindSwitch();
        ASSERT_EQ(sw->Count(), 1);
        EXPECT_EQ(sw->Entry(0).node, nullptr);
        EXPECT_EQ(sw->Entry(0).fullUntil, 100000.0f);
        EXPECT_EQ(sw->Entry(0).fadeOutEnd, kind == objfile::kDistanceSwitch ? 10000.0f : 100000.0f);
    }
    HandNode root, e1, e2;
    root.flags = objfile::kRangeSwitch | objfile::kThreshold;
    root.items = {{{1, 1, 2, 3, 4}}, {{2, 5, 6, 7, 8}}};
    YSceneNode* n = Read(File({{{0, {}}}}, {root, e1, e2}));
    ASSERT_NE(n, nullptr);
    EXPECT_NE(n->flags & YSceneNode::kThresholdSwitch, 0u);
    YSwitchAttachment* sw = n->FindSwitch();
    ASSERT_EQ(sw->Count(), 3);
    EXPECT_EQ(sw->Entry(1).fadeInStart, 7.0f);
    EXPECT_EQ(sw->Entry(2).fullFrom, 6.0f);
    EXPECT_EQ(sw->Entry(2).fadeInStart, 6.0f);
    EXPECT_EQ(sw->Entry(1).node->parent, n);
}

TEST_F(ReaderTest, SharedAndUnusedVisuals)
{
    HandNode root, child;
    child.parent = 0;
    root.visual = child.visual = 1;
    YSceneNode* n = Read(File({{{11, std::vector<uint8_t>(56)}}, {{0, {}}}}, {root, child}));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->visual->refCount, 2);
    EXPECT_EQ(n->visual, n->firstChild->visual);
    // A class chunk that reads beyond its chunk fails (11 reads 56 bytes).
    EXPECT_EQ(Read(File({{{11, std::vector<uint8_t>(55)}}}, {HandNode{}})), nullptr);
}

TEST_F(ReaderTest, DemoObjectsRoundTrip)
{
    const std::map<std::string, std::vector<std::string>> collision = {
        {"loop_ground", {"grass", "track", "kerbs", "gravel", "walls"}},
        {"arena_ground", {"floor", "wall"}},
        {"barrier", {"barrier"}},
        {"tyre_stack", {"tyre_stack"}},
        {"tower", {"tower"}},
        {"crate", {"crate"}},
        {"tree", {}},
        {"sign", {}},
        {"democar", {"body"}},
        {"lamp", {"lamp"}},
    };
    for (const std::string& name : DemoObjectNames()) {
        YSceneNode* root = Read(BuildDemoObject(name));
        ASSERT_NE(root, nullptr) << name << ": " << reader.Error();
        EXPECT_EQ(reader.FallbackCount(), 0) << name;
        EXPECT_STREQ(root->name, name.c_str());
        std::vector<std::string> found;
        std::function<void(YSceneNode*)> walk = [&](YSceneNode* n) {
            if (n->flags & YSceneNode::kCollision)
                found.push_back(n->name);
            for (YSceneNode* c = n->firstChild; c; c = c->nextSibling)
                walk(c);
            if (YSwitchAttachment* sw = n->FindSwitch())
                for (int i = 0; i < sw->RealCount(); ++i)
                    walk(sw->Entry(i).node);
        };
        walk(root);
        EXPECT_EQ(found, collision.at(name)) << name;
    }
    YSceneNode* car = Read(BuildDemoObject("democar"));
    ASSERT_NE(car, nullptr);
    for (const char* part : {"body", "LF", "RF", "LB", "RB"}) {
        YSceneNode* n = car->FindByName(part);
        ASSERT_NE(n, nullptr) << part;
        EXPECT_EQ(n->parent, car) << part;
    }
    EXPECT_FLOAT_EQ(car->FindByName("LF")->local.m[8], 1.0f);
    YMeshObject* body = MeshOf(car->FindByName("body"));
    EXPECT_EQ(body->setCount, 2u);
    EXPECT_STREQ(body->materials[0].textureName, "car_red");
    EXPECT_STREQ(body->materials[2].textureName, "car_blue");
    EXPECT_LE(body->TreeDepth(), 40);
    YSceneNode* tree = Read(BuildDemoObject("tree"));
    EXPECT_EQ(tree->flags & (YSceneNode::kCameraFacing | YSceneNode::kKeepScale),
              YSceneNode::kCameraFacing | YSceneNode::kKeepScale);
    YSceneNode* crate = Read(BuildDemoObject("crate"));
    EXPECT_NE(crate->flags & YSceneNode::kHasBody, 0u);
    // Without a race world no body is made; with one the crate's node asks once.
    EXPECT_EQ(crate->CreatePhysicsBodies(), 0);
    int asked = 0;
    host.createBody = [&](YSceneNode& n, const YBodyParams& p) {
        ++asked;
        EXPECT_EQ(&n, crate);
        EXPECT_FLOAT_EQ(p.mass, 80.0f);
        return true;
    };
    EXPECT_EQ(crate->CreatePhysicsBodies(), 1);
    EXPECT_EQ(asked, 1);
    host.createBody = nullptr;
}

// The view's models: the arrow a flat mesh, the cockpit a root over the
// dashboard, the wheel and the hand, the wheel's column (its local z) toward
// the driver (the car's -y) so that a turn about z steers it.
TEST_F(ReaderTest, TheArrowAndTheCockpitReadBackWithTheirParts)
{
    YSceneNode* arrow = Read(BuildDemoViewObject("mm_arrow"));
    ASSERT_NE(arrow, nullptr) << reader.Error();
    EXPECT_STREQ(arrow->name, "mm_arrow");
    ASSERT_NE(MeshOf(arrow), nullptr);
    EXPECT_EQ(reader.FallbackCount(), 0);

    YSceneNode* cockpit = Read(BuildDemoViewObject("democar_cockpit"));
    ASSERT_NE(cockpit, nullptr) << reader.Error();
    EXPECT_EQ(reader.FallbackCount(), 0);
    const DemoCockpitLayout l = DemoCockpitPlaces();
    for (const char* part : {"dashboard", "wheel", "right_hand"}) {
        YSceneNode* n = cockpit->FindByName(part);
        ASSERT_NE(n, nullptr) << part;
        EXPECT_EQ(n->parent, cockpit) << part;
        ASSERT_NE(MeshOf(n), nullptr) << part;
    }
    const YSceneNode* wheel = cockpit->FindByName("wheel");
    EXPECT_FLOAT_EQ(wheel->local.m[7], -1.0f) << "the column toward the driver";
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(wheel->local.m[9 + k], l.wheel[k]);
    EXPECT_LT(l.wheel[2] + l.wheelRadius, l.dashTop) << "the wheel stays below the dashboard's top";
    EXPECT_TRUE(BuildDemoViewObject("other").empty());
}

TEST_F(ReaderTest, DistanceSwitchOfTheSign)
{
    YSceneNode* sign = Read(BuildDemoObject("sign"));
    ASSERT_NE(sign, nullptr);
    YSwitchAttachment* sw = sign->FindSwitch();
    ASSERT_EQ(sw->Count(), 3);
    const float expect[3][4] = {{0, 50, 0, 50}, {50, 200, 50, 400}, {200, 100000, 200, 100000}};
    for (int i = 0; i < 3; ++i) {
        const YSwitchEntry& e = sw->Entry(i);
        EXPECT_EQ(e.fullFrom, expect[i][0]);
        EXPECT_EQ(e.fullUntil, expect[i][1]);
        EXPECT_EQ(e.fadeInStart, expect[i][2]);
        EXPECT_EQ(e.fadeOutEnd, expect[i][3]);
    }
    EXPECT_EQ(sw->Entry(2).node, nullptr);
    EXPECT_EQ(sw->Entry(0).weight, 1.0f);
    EXPECT_EQ(sw->Entry(1).node->opacity, 0.0f);
}

TEST_F(ReaderTest, DemoCollisionFacesAreUnitCounterClockwiseAndTagged)
{
    // Terrain material of every collision mesh of the loop, and whether its
    // faces look up (ground) or sideways toward the loop (walls).
    const std::map<std::string, uint8_t> material = {
        {"grass", 3}, {"track", 6}, {"kerbs", 9}, {"gravel", 2}, {"walls", 8}};
    for (const std::string& name : DemoObjectNames()) {
        YSceneNode* root = Read(BuildDemoObject(name));
        ASSERT_NE(root, nullptr);
        std::function<void(YSceneNode*)> walk = [&](YSceneNode* n) {
            for (YSceneNode* c = n->firstChild; c; c = c->nextSibling)
                walk(c);
            YMeshObject* m = MeshOf(n);
            if (!m || !m->IsCollisionGeometry())
                return;
            EXPECT_LE(m->TreeDepth(), 40) << n->name;
            for (uint32_t f = 0; f < m->faceCount; ++f) {
                const float* nrm = &m->faceNormals[3 * f];
                const float* a = &m->positions[3 * size_t(m->faceVertices[3 * f])];
                const float* b = &m->positions[3 * size_t(m->faceVertices[3 * f + 1])];
                const float* c = &m->positions[3 * size_t(m->faceVertices[3 * f + 2])];
                const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
                const float x[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                    e1[0] * e2[1] - e1[1] * e2[0]};
                EXPECT_NEAR(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2], 1.0f, 1e-4f);
                EXPECT_GT(x[0] * nrm[0] + x[1] * nrm[1] + x[2] * nrm[2], 0.0f) << n->name << " face " << f;
                if (name == "loop_ground") {
                    EXPECT_EQ(m->faceFlags[f] & 0x1F, material.at(n->name)) << n->name;
                    const std::string part = n->name;
                    if (part == "walls") {
                        // Inward: toward the centre of the curve the wall stands on.
                        const float cx = a[0] > 0 ? 60.0f : -60.0f;
                        EXPECT_GT((cx - a[0]) * nrm[0] + (0 - a[1]) * nrm[1], 0.0f);
                    } else {
                        EXPECT_GT(nrm[2], 0.5f) << part;
                    }
                }
            }
        };
        walk(root);
    }
}

namespace {
int g_markersGone = 0;
class CountedMarker : public YObject {
public:
    using YObject::YObject;
    ~CountedMarker() override { ++g_markersGone; }
    int32_t ClassId() const override { return kClassDataMarker; }
    bool IsA(int32_t id) const override { return id == kClassDataMarker || YObject::IsA(id); }
};
}  // namespace

TEST_F(ReaderTest, VisualsNoNodeTakesAreDeleted)
{
    host.classes.Register(kClassDataMarker, [](YSceneHost* h) { return new CountedMarker(h); });
    g_markersGone = 0;
    HandNode root;
    root.visual = 1;
    YSceneNode* n = Read(File({{{11, {}}}, {{11, {}}}}, {root}));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(g_markersGone, 1);  // visual 0 had no node
    // A failed file deletes every visual it made.
    HandNode bad;
    bad.visual = 5;
    EXPECT_EQ(Read(File({{{11, {}}}, {{11, {}}}}, {bad})), nullptr);
    EXPECT_EQ(g_markersGone, 3);
}

TEST_F(ReaderTest, TreesDeeperThan256AreRefused)
{
    for (int depth : {256, 257}) {
        std::vector<HandNode> chain(static_cast<size_t>(depth));
        for (int i = 1; i < depth; ++i)
            chain[size_t(i)].parent = i - 1;
        EXPECT_EQ(Read(File({{{0, {}}}}, chain)) != nullptr, depth == 256) << depth;
    }
}
