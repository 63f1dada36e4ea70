// The per-node side of meshes: material sets, instances and their colours,
// what a node queues into the renderer, and the vertex update.

#include <cmath>
#include <cstring>

#include "render/YRend.h"
#include "scene/YMemoryStream.h"
#include "scene/YNodeAttachment.h"
#include "scene/YNodeOwner.h"
#include "scene/YView.h"
#include "scene/mesh/YMeshFormat.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/render/TestHost.h"
#include "tests/scene/SceneTestKit.h"
#include "tools/mkdata/objects/ObjectWriter.h"

namespace {

/// A scene host with a level environment's light and fade values.
class LitHost : public YPlainSceneHost {
public:
    // The ambient array comes from the base class and is handed out writable; tests copy their own
    // colours into it. The fixture's member of the same name is a separate array.
    float* AmbientColorRef() override { return ambient; }
    const float* LightColor() override { return light; }
    float AlphaDistanceParam() override { return alphaDistance; }
    float DrawDistance() override { return drawDistance; }
    float InverseFadeDistance() override { return inverseFade; }
    float WheelBlurSpinRate() override { return wheelBlur; }

    float light[3] = {0.5f, 0.5f, 0.5f};
    // At 1 no distance fade is in use; tests set a smaller value to switch it on.
    float alphaDistance = 1.0f;
    float drawDistance = 100.0f;
    float inverseFade = 0.0f;
    // The spin rate at which a blur layer reaches full alpha; slower rates scale down from it.
    float wheelBlur = 30.0f;
};

/// A rigid body or car owning a node.
class Owner : public YNodeOwner {
public:
    void AttachNode(YSceneNode*) override {}
    void SetPoseMatrix(const YMatrix34&) override {}
    bool IsKindOf(int32_t type) const override { return type == 2 || (car && type == 4); }
    uint32_t EntityFlags() const override { return 0; }
    bool ShadowClip(float*, float*) const override { return false; }
    float DamageAmount() const override { return damage; }
    bool WheelSpinRate(const YSceneNode* node, float* rate) const override
    {
        // On false the rate is left unwritten. Only the one node stored in wheel counts as a
        // wheel, compared by address.
        if (!car || node != wheel)
            return false;
        *rate = spin;
        return true;
    }
    bool car = false;
    float damage = 0.0f;
    const YSceneNode* wheel = nullptr;
    float spin = 0.0f;
};

YMaterialDesc Material(const char* texture, int32_t kind, int32_t flags = 0)
{
    YMaterialDesc d = MakeMaterial(texture, kind);
    d.sortKey = flags;
    return d;
}

/// Groups of one quad each (four vertices, two triangles) side by side
/// along x, group g over vertices 4g..4g+3 with material index mats[g].
MeshSource Strip(const std::vector<uint16_t>& mats, uint32_t materialCount, uint32_t setCount)
{
    MeshSource m;
    for (size_t g = 0; g < mats.size(); ++g) {
        const float x = 2.0f * static_cast<float>(g);
        const float p[12] = {x, 0, 0, x + 1, 0, 0, x + 1, 1, 0, x, 1, 0};
        m.positions.insert(m.positions.end(), p, p + 12);
        for (int v = 0; v < 4; ++v)
            m.normals.insert(m.normals.end(), {0.0f, 0.0f, 1.0f});
        m.uv.insert(m.uv.end(), {0, 0, 1, 0, 1, 1, 0, 1});
        MeshSource::Group grp;
        grp.material = mats[g];
        // Primitive indices count from the group's base vertex, which is why all groups can use
        // the same 0 to 3.
        grp.baseVertex = static_cast<uint16_t>(4 * g);
        grp.vertexCount = 4;
        grp.prims.push_back({meshfile::kTriangleList, {0, 1, 2, 0, 2, 3}});
        m.groups.push_back(grp);
    }
    m.materialCount = materialCount;
    m.setCount = setCount;
    // Materials lie set after set: material i of set s is entry s x materialCount + i. That is why
    // choosing set s adds s x materialCount to a group's index.
    for (uint32_t s = 0; s < setCount; ++s)
        for (uint32_t i = 0; i < materialCount; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "tex_%u_%u", s, i);
            m.materials.push_back(Material(name, 3));
        }
    return m;
}

// Wires a renderer, a scene host and a node pool together. A test loads a mesh, shows it on a
// node, then calls Init for the material handles and GetInstance for the colours before Draw;
// tests of the vertex update can go straight to UpdateVertices, which makes the instance when it
// is lacking.
struct MeshDrawTest : ::testing::Test {
    MeshDrawTest() : rend(&rendHost), pool(&host, &registry)
    {
        host.renderer = &rend;
        host.settings.env = 1;
        host.settings.damage = 1;
        for (int k = 0; k < 3; ++k)
            ambient[k] = 0.25f;
        std::memcpy(host.AmbientColorRef(), ambient, sizeof ambient);
    }
    ~MeshDrawTest() override
    {
        // Only nodes still in the list are freed here; a test that frees one itself takes it out
        // first.
        for (YSceneNode* n : nodes)
            pool.Free(n);
    }

    YMeshObject* Load(const MeshSource& m)
    {
        // The source goes through the record writer and the loader, so the tests see what the
        // loader derives, such as the mesh flags and the joined index array, and not hand-set
        // fields.
        const std::vector<uint8_t> bytes = BuildMeshRecord(m);
        YMemoryStream s(bytes.data(), bytes.size());
        auto* mesh = new YMeshObject(&host);
        EXPECT_EQ(mesh->LoadChunk(s, bytes.size()), 1) << mesh->Error();
        return mesh;
    }
    /// A node showing the mesh, with a pool matrix whose z translation is depth.
    YSceneNode* Show(YMeshObject* mesh, float depth = -10.0f)
    {
        YSceneNode* n = pool.Alloc(false);
        nodes.push_back(n);
        n->SetVisual(mesh);
        n->world.SetIdentity();
        n->invWorld.SetIdentity();
        YMatrix34 t;
        t.SetIdentity();
        t.m[11] = depth;
        rend.SetStackDepth(0);
        rend.SetModelMatrix(t, 0);
        // StoreCurrentMatrix keeps whatever is current, so the matrix has to be set before it.
        // Draw items carry the slot it returns, and the matrix's z translation becomes the depth
        // of bucket entries.
        n->matrixSlot = static_cast<uint32_t>(rend.StoreCurrentMatrix());
        return n;
    }
    /// Draw items of a material's chain, newest first.
    std::vector<int> Chain(int material)
    {
        std::vector<int> out;
        for (int i = rend.Material(material).firstItem; i >= 0; i = rend.DrawItems()[i].next)
            out.push_back(i);
        return out;
    }
    int BucketEntries() const
    {
        int n = 0;
        for (int b = 0; b < 4; ++b)
            n += const_cast<YRend&>(static_cast<const YRend&>(rend)).Bucket(b).Count();
        return n;
    }
    static YMeshInstanceAttachment* Instance(YSceneNode* n)
    {
        return static_cast<YMeshInstanceAttachment*>(n->FindAttachment(kAttachMeshInstance));
    }
    static std::vector<uint16_t> Offsets(YSceneNode* n)
    {
        auto* a = static_cast<YIndexListAttachment*>(n->FindAttachment(kAttachIndexList));
        return a ? a->indices : std::vector<uint16_t>{};
    }

    float ambient[3];
    // Members are built in this order and destroyed in reverse: the renderer needs its host, and
    // the pool needs the scene host and the registry, so the pool goes before them.
    TestHost rendHost;
    YRend rend;
    LitHost host;
    YNodeRegistry registry;
    YNodePool pool;
    std::vector<YSceneNode*> nodes;
};

}  // namespace

TEST(MeshMaterialKindsTest, TextureRequestKindsAndKindFamilies)
{
    // Environment mapping and the damage layer are independent: kinds 27 and 30 have both, 32 only
    // damage, 34 only the environment. The request kind does not follow from them either, 27 and
    // 30 giving 0 and 7 with the same families.
    const struct {
        int32_t kind, request;
        bool env, damage;
    } cases[] = {{0, 0, true, false},   {3, 0, false, false},  {4, 4, false, false}, {14, 4, false, false},
                 {21, 7, true, false},  {23, 0, false, false}, {27, 0, true, true},  {30, 7, true, true},
                 {31, 4, false, false}, {32, 0, false, true},  {34, 0, true, false}, {35, 0, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(TextureKindForMaterial(c.kind), c.request) << c.kind;
        EXPECT_EQ(KindIsEnvironmentMapped(c.kind), c.env) << c.kind;
        EXPECT_EQ(KindIsDamageLayer(c.kind), c.damage) << c.kind;
    }
}

TEST_F(MeshDrawTest, MaterialSetWrapsIntoRange)
{
    YMeshObject* mesh = Load(Strip({0, 1}, 2, 3));
    YSceneNode* n = Show(mesh);
    const struct {
        // The index wraps as a true modulo over three sets, also below zero: -1 and -4 both become
        // 2, where the C++ remainder would give -1.
        int32_t set, chosen;
    } cases[] = {{-1, 2}, {3, 0}, {5, 2}, {-3, 0}, {1, 1}, {-4, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(mesh->SelectMaterialSet(n, c.set, nullptr), c.chosen) << c.set;
        // Two materials per set make the offset twice the set: set 5 wraps to 2 and both groups
        // get 4.
        EXPECT_EQ(Offsets(n), (std::vector<uint16_t>{uint16_t(2 * c.chosen), uint16_t(2 * c.chosen)})) << c.set;
    }
}

TEST_F(MeshDrawTest, MaterialSetOfAPart)
{
    MeshSource src = Strip({0, 0, 0}, 1, 2);
    src.partNames = {"body", "glass"};
    // Part numbers count from 1 into partNames; 0 means the group is of no part.
    src.groupParts = {1, 2, 0};
    YMeshObject* mesh = Load(src);
    ASSERT_EQ(mesh->groupParts.size(), 3u);

    const struct {
        const char* name;
        // With one material per set, set 1 is offset 1. Names match without regard to case. A name
        // that no part has acts like null and selects the groups of no part, here the third.
        std::vector<uint16_t> offsets;
    } cases[] = {{"GLASS", {0, 1, 0}}, {"body", {1, 0, 0}}, {"wheels", {0, 0, 1}}, {nullptr, {0, 0, 1}}};
    for (const auto& c : cases) {
        YSceneNode* n = Show(mesh);
        EXPECT_EQ(mesh->SelectMaterialSet(n, 1, c.name), 1);
        EXPECT_EQ(Offsets(n), c.offsets) << (c.name ? c.name : "null");
    }

    // Without parts every group changes, whatever the name.
    YMeshObject* plain = Load(Strip({0, 0}, 1, 2));
    YSceneNode* n = Show(plain);
    plain->SelectMaterialSet(n, 1, "glass");
    EXPECT_EQ(Offsets(n), (std::vector<uint16_t>{1, 1}));
}

TEST_F(MeshDrawTest, SetupMeshesNamesThePartOnlyAtTheTop)
{
    MeshSource src = Strip({0}, 1, 2);
    src.partNames = {"glass"};
    src.groupParts = {1};
    YMeshObject* mesh = Load(src);
    YSceneNode* top = Show(mesh);
    YSceneNode* child = pool.Alloc(false);
    child->SetVisual(mesh);
    top->AttachChild(child, false);
    // The name reaches the top node only. The child is set up without one, which on a mesh with
    // parts picks the groups of no part; its one group is of part 1, so it keeps offset 0.
    top->SetupMeshes(1, "glass", true);
    EXPECT_EQ(Offsets(top), std::vector<uint16_t>{1});
    EXPECT_EQ(Offsets(child), std::vector<uint16_t>{0});  // the child's groups are not of "no part"
}

TEST_F(MeshDrawTest, SameIndexWithOtherOffsetsGetsOtherMaterials)
{
    YMeshObject* mesh = Load(Strip({0, 0}, 1, 2));
    mesh->materials[0].texture = 5;  // no texture manager: Init keeps the requests
    mesh->materials[1].texture = 6;
    YSceneNode* n = Show(mesh);
    auto* offsets = new YIndexListAttachment();
    offsets->indices = {0, 1};
    n->AppendAttachment(offsets);
    EXPECT_EQ(mesh->Init(n), 1);
    ASSERT_EQ(mesh->materialHandles.size(), 2u);
    // Handles are kept per material over all sets and looked up by group index plus offset, so the
    // two groups, both of index 0, use handles 0 and 1.
    EXPECT_NE(mesh->materialHandles[0], mesh->materialHandles[1]);
    EXPECT_EQ(rend.Material(mesh->materialHandles[0]).desc.texture, 5);
    EXPECT_EQ(rend.Material(mesh->materialHandles[1]).desc.texture, 6);
}

// One mesh shown by two nodes in different material sets (two cars of
// one model in two colours): the later node's Init leaves the earlier
// node's handles alone.
TEST_F(MeshDrawTest, NodesOnOtherSetsKeepTheirHandlesWhateverTheOrderOfInit)
{
    YMeshObject* mesh = Load(Strip({0}, 1, 2));
    mesh->materials[0].texture = 5;
    mesh->materials[1].texture = 6;
    YMaterialDesc other = mesh->materials[0];
    other.texture = 9;
    // Taking handle 0 for an unrelated texture makes an entry left at 0 show up as texture 9
    // instead of passing by chance.
    rend.FindOrAddMaterial(other);  // renderer material 0 is another one
    YSceneNode* first = Show(mesh);
    YSceneNode* second = Show(mesh);
    first->SetupMeshes(0, nullptr, true);
    second->SetupMeshes(1, nullptr, true);
    EXPECT_EQ(mesh->Init(first), 1);
    EXPECT_EQ(mesh->Init(second), 1);
    ASSERT_EQ(mesh->materialHandles.size(), 2u);
    EXPECT_EQ(rend.Material(mesh->materialHandles[0]).desc.texture, 5) << "the first node's set";
    EXPECT_EQ(rend.Material(mesh->materialHandles[1]).desc.texture, 6);
}

TEST_F(MeshDrawTest, DefaultColourOfANewInstance)
{
    const float a[3] = {0.4f, 0.4f, 0.4f}, b[3] = {0.8f, 0.2f, 0.0f};
    std::memcpy(host.AmbientColorRef(), a, sizeof a);
    std::memcpy(host.light, b, sizeof b);
    YMeshObject* mesh = Load(Strip({0}, 1, 1));
    float c[3];
    mesh->DefaultColour(c);
    // The light adds 0.3, 0.1 and 0 to the ambient 0.4 for strengths 0.8, 0.2 and 0, so the
    // addition is not proportional: four times the light gives three times as much.
    EXPECT_NEAR(c[0], 0.7f, 1e-6f);
    EXPECT_NEAR(c[1], 0.5f, 1e-6f);
    EXPECT_NEAR(c[2], 0.4f, 1e-6f);

    host.settings.colorBytesRGB = 0;
    YMeshInstanceAttachment* inst = mesh->GetInstance(Show(mesh));
    // Bits 2 and 4 mark pending work: bit 2 is cleared once colours are lit or static ones are
    // copied in, bit 4 once the alphas have been written as opaque.
    EXPECT_EQ(inst->flags, 6u);
    EXPECT_EQ(inst->arrayHandle, -1);
    ASSERT_EQ(inst->colors.size(), 16u);
    // Four bytes per vertex, rounded to nearest: 0.4 x 255 = 102, 0.5 x 255 = 127.5 gives 128, 0.7
    // x 255 = 178.5 gives 179.
    EXPECT_EQ(inst->colors[0], 102);  // blue first
    EXPECT_EQ(inst->colors[1], 128);
    EXPECT_EQ(inst->colors[2], 179);
    EXPECT_EQ(inst->colors[3], 0);  // alpha left for the update

    // The storage is chosen when an instance is made, so the change is tried on a new node. Float
    // colours run red, green, blue, alpha; entry 4 is the red of vertex 1.
    host.settings.floatColor = 1;
    YMeshInstanceAttachment* fi = mesh->GetInstance(Show(mesh));
    ASSERT_EQ(fi->floatColors.size(), 16u);
    EXPECT_NEAR(fi->floatColors[4], 0.7f, 1e-6f);
    EXPECT_NEAR(fi->floatColors[6], 0.4f, 1e-6f);
    EXPECT_TRUE(fi->colors.empty());
}

TEST_F(MeshDrawTest, EnvironmentCoordinatesOnlyWithEnvironmentMapping)
{
    MeshSource src = Strip({0}, 1, 1);
    src.materials[0].kind = 0;  // environment-mapped
    for (int env : {0, 1}) {
        // Set before loading, so that the mesh flag, the instance flag and the coordinates all
        // follow it; a change after loading needs RefreshMaterials.
        host.settings.env = env;
        YMeshObject* mesh = Load(src);
        YMeshInstanceAttachment* inst = mesh->GetInstance(Show(mesh));
        EXPECT_EQ(!inst->envCoords.empty(), env == 1);
        EXPECT_EQ((inst->flags & 1) != 0, env == 1);
        EXPECT_EQ((mesh->flags & meshfile::kEnvMapped) != 0, env == 1);
    }
}

TEST_F(MeshDrawTest, StaticColoursAndUnlitGroups)
{
    MeshSource src = Strip({0, 1}, 2, 1);
    src.materials[1].sortKey = meshfile::kMaterialUnlit;
    YMeshObject* mesh = Load(src);
    YSceneNode* n = Show(mesh);
    auto* light = new YStaticLightAttachment();
    for (int v = 0; v < 8; ++v)
        light->baseColors.insert(light->baseColors.end(), {10, 20, uint8_t(30 + v)});  // blue, green, red
    n->AppendAttachment(light);
    // Set by hand so that its clearing can be seen; the static colours take the place of a
    // lighting update.
    n->flags |= YSceneNode::kMoved;
    host.settings.colorBytesRGB = 1;
    mesh->ApplyStaticColours(n);
    YMeshInstanceAttachment* inst = Instance(n);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->flags & 2u, 0u);
    EXPECT_EQ(n->flags & YSceneNode::kMoved, 0u);
    // The source is blue first and the instance red first, so the copy has to swap the ends as
    // well as go from three bytes per vertex to four.
    EXPECT_EQ(inst->colors[4 * 2 + 0], 32);  // red first on this renderer
    EXPECT_EQ(inst->colors[4 * 2 + 1], 20);
    EXPECT_EQ(inst->colors[4 * 2 + 2], 10);
    float c[3];
    mesh->DefaultColour(c);
    EXPECT_EQ(inst->colors[4 * 5], std::lround(c[0] * 255.0f));  // the unlit group keeps the default
}

TEST_F(MeshDrawTest, NothingQueuedWithoutAnInstance)
{
    YMeshObject* mesh = Load(Strip({0}, 1, 1));
    YSceneNode* n = Show(mesh);
    mesh->Init(n);
    // Init fills the material handles but makes no instance, so Draw has no colours to point at
    // and returns 0.
    EXPECT_EQ(mesh->Draw(nullptr, n), 0);
    EXPECT_EQ(rend.DrawItems().Count(), 0);
}

TEST_F(MeshDrawTest, RunsOfOneMaterialIndexBecomeOneItem)
{
    MeshSource src = Strip({0, 0, 1, 0}, 2, 1);
    // Different textures keep the two descriptions apart; the renderer reuses a material of equal
    // description, and both would then share one handle and one chain.
    src.materials[0].texture = 1;
    src.materials[1].texture = 2;
    YMeshObject* mesh = Load(src);
    YSceneNode* n = Show(mesh, -7.0f);
    mesh->Init(n);
    mesh->GetInstance(n);
    EXPECT_EQ(mesh->Draw(nullptr, n), 1);
    // Groups 0 and 1 join; group 2 has another index; group 3 has the first index again but is not
    // adjacent to that run, so it starts a third item.
    ASSERT_EQ(rend.DrawItems().Count(), 3);
    const YDrawItem& first = rend.DrawItems()[0];
    EXPECT_EQ(first.range.groupCount, 2);  // two primitives, one per group
    EXPECT_EQ(first.range.vertexCount, 8);
    EXPECT_EQ(first.range.firstVertex, 0);
    EXPECT_EQ(first.indices, mesh->indices.data());
    EXPECT_EQ(rend.DrawItems()[1].range.firstVertex, 8);
    EXPECT_EQ(rend.DrawItems()[1].indices, mesh->indices.data() + 12);
    EXPECT_EQ(rend.DrawItems()[2].range.firstVertex, 12);
    EXPECT_EQ(first.colors, Instance(n)->ColorData());
    EXPECT_EQ(first.matrix, static_cast<int>(n->matrixSlot));
    EXPECT_EQ(Chain(mesh->materialHandles[0]), (std::vector<int>{2, 0}));
    EXPECT_EQ(Chain(mesh->materialHandles[1]), std::vector<int>{1});
    EXPECT_EQ(BucketEntries(), 0);
    EXPECT_EQ(rend.PassListCount(1), 2);  // no pass-0 flag on the node
}

TEST_F(MeshDrawTest, ARunKeepsItsFirstGroupsMaterialAcrossOffsets)
{
    MeshSource src = Strip({0, 0}, 1, 2);
    src.materials[0].texture = 1;
    src.materials[1].texture = 2;
    YMeshObject* mesh = Load(src);
    YSceneNode* n = Show(mesh);
    auto* offsets = new YIndexListAttachment();
    offsets->indices = {1, 0};
    n->AppendAttachment(offsets);
    mesh->Init(n);
    mesh->GetInstance(n);
    mesh->Draw(nullptr, n);
    ASSERT_EQ(rend.DrawItems().Count(), 1);
    // Alone, the second group would use material 0. Runs are joined by the group's own index,
    // before offsets are added, so it is drawn with the first group's material 1.
    EXPECT_EQ(rend.DrawItems()[0].material, mesh->materialHandles[1]);
    EXPECT_EQ(rend.DrawItems()[0].range.groupCount, 2);
}

TEST_F(MeshDrawTest, AnInvisibleGroupBreaksARun)
{
    MeshSource src = Strip({0, 0, 0}, 1, 1);
    src.extraFlags = meshfile::kGroupCulling;
    YMeshObject* mesh = Load(src);
    YSceneNode* n = Show(mesh);
    // Group culling is set up in three places: the mesh flag above, these node flags and the
    // attachment.
    n->flags |= YSceneNode::kBoxValid | YSceneNode::kCullCrossing;
    auto* cull = new YGroupCullAttachment();
    cull->visibleBits = {0x5};  // groups 0 and 2
    cull->preTransformBits = {0x4};
    // Fades are stored negative here and come out as positive opacity: -0.25 becomes 0.25.
    cull->fades = {-1.0f, -1.0f, -0.25f};
    n->AppendAttachment(cull);
    mesh->Init(n);
    mesh->GetInstance(n);
    mesh->Draw(nullptr, n);
    ASSERT_EQ(rend.DrawItems().Count(), 2);
    EXPECT_EQ(rend.DrawItems()[0].range.firstVertex, 0);
    EXPECT_EQ(rend.DrawItems()[0].range.vertexCount, 4);
    EXPECT_EQ(rend.DrawItems()[1].range.firstVertex, 8);
    EXPECT_EQ(rend.DrawItems()[0].flags & 0x4000u, 0u);
    EXPECT_EQ(rend.DrawItems()[1].flags & 0x4000u, 0x4000u);
    // No fade in use: the items carry the node's effective alpha.
    EXPECT_EQ(rend.DrawItems()[1].opacity, 1.0f);

    // With fade, each group's item takes its fade value times the opacity.
    host.alphaDistance = 0.5f;
    // Without this the new items would follow the old ones, and items 0 and 1 would still be those
    // of the first draw.
    rend.ClearQueues();
    mesh->Draw(nullptr, n);
    ASSERT_EQ(rend.DrawItems().Count(), 2);
    EXPECT_EQ(rend.DrawItems()[0].opacity, 1.0f);
    EXPECT_EQ(rend.DrawItems()[0].flags & 0x80000u, 0u);
    EXPECT_EQ(rend.DrawItems()[1].opacity, 0.25f);
    EXPECT_EQ(rend.DrawItems()[1].flags & 0x80000u, 0x80000u);
}

TEST_F(MeshDrawTest, PlacementByKindAndOpacity)
{
    const struct {
        int32_t kind;
        float opacity;
        // Kind 3 moves from the chain to a bucket when opacity drops below 1. Kind 31 is placed in
        // both at full opacity and only in the bucket below it; kind 10 is the one here that goes
        // to bucket 1.
        bool chain, bucket;
        int bucketIndex;
    } cases[] = {
        {3, 1.0f, true, false, -1}, {3, 0.5f, false, true, 0},  {4, 1.0f, false, true, 0},
        {31, 1.0f, true, true, 0},  {10, 1.0f, false, true, 1}, {31, 0.5f, false, true, 0},
    };
    for (const auto& c : cases) {
        rend.ClearQueues();
        MeshSource src = Strip({0}, 1, 1);
        src.materials[0].kind = c.kind;
        // Adding the kind gives each kind its own renderer material, so one kind's items do not
        // appear in another's chain.
        src.materials[0].texture = 40 + c.kind;
        YMeshObject* mesh = Load(src);
        YSceneNode* n = Show(mesh, -3.0f);
        n->opacity = c.opacity;
        n->flags |= YRend::kPass0Flag;
        mesh->Init(n);
        mesh->GetInstance(n);
        mesh->Draw(nullptr, n);
        const int material = mesh->materialHandles[0];
        EXPECT_EQ(!Chain(material).empty(), c.chain) << c.kind << " " << c.opacity;
        EXPECT_EQ(BucketEntries() == 1, c.bucket) << c.kind << " " << c.opacity;
        if (c.bucket) {
            ASSERT_EQ(rend.Bucket(c.bucketIndex).Count(), 1) << c.kind;
            // The entry refers to the draw item, number 0 after ClearQueues, and takes its depth
            // from the z translation of the node's matrix.
            EXPECT_EQ(rend.Bucket(c.bucketIndex)[0].ref, 0);
            EXPECT_EQ(rend.Bucket(c.bucketIndex)[0].depth, -3.0f);
        }
    }
}

namespace {

/// One vertex per depth on the view axis: node-space z = -depth with an
/// identity view matrix.
MeshSource Column(const std::vector<float>& depths)
{
    MeshSource m;
    MeshSource::Group g;
    for (size_t i = 0; i < depths.size(); ++i) {
        m.positions.insert(m.positions.end(), {0.0f, 0.0f, -depths[i]});
        m.normals.insert(m.normals.end(), {0.0f, 0.0f, 1.0f});
    }
    std::vector<uint16_t> idx;
    for (size_t i = 0; i < depths.size(); ++i)
        idx.push_back(static_cast<uint16_t>(i));
    g.prims.push_back({meshfile::kPoints, idx});
    m.groups.push_back(g);
    m.materialCount = 1;
    m.materials.push_back(Material("a", 3));
    return m;
}

}  // namespace

TEST_F(MeshDrawTest, DistanceFadeAlpha)
{
    host.alphaDistance = 0.5f;
    host.drawDistance = 100.0f;
    // The fade runs from 50 to 100: alpha is (100 - depth) / 50, limited to 0..1. Depth 40 gives
    // 1.2, cut to 1; 75 gives 0.5 and 100 gives 0.
    host.inverseFade = 1.0f / 50.0f;
    host.settings.floatColor = 1;
    YMeshObject* mesh = Load(Column({40, 75, 100}));
    YSceneNode* n = Show(mesh, 0.0f);
    n->radius = 100.0f;  // reaches the far end of the fade
    mesh->UpdateVertices(nullptr, n);
    YMeshInstanceAttachment* inst = Instance(n);
    ASSERT_EQ(inst->floatColors.size(), 12u);
    EXPECT_FLOAT_EQ(inst->floatColors[3], 1.0f);
    EXPECT_FLOAT_EQ(inst->floatColors[7], 0.5f);
    EXPECT_FLOAT_EQ(inst->floatColors[11], 0.0f);
    EXPECT_NE(inst->flags & 4u, 0u);
    EXPECT_NE(n->flags & YSceneNode::kBlended, 0u);
    EXPECT_FLOAT_EQ(n->opacityTarget, 0.5f);

    // Bytes: round(255 x (n . p + d)).
    host.settings.floatColor = 0;
    YMeshObject* bytes = Load(Column({40, 75, 100}));
    YSceneNode* b = Show(bytes, 0.0f);
    b->radius = 100.0f;
    bytes->UpdateVertices(nullptr, b);
    EXPECT_EQ(Instance(b)->colors[3], 255);
    // 0.5 x 255 = 127.5 is rounded up here, while a uniform opacity of 0.5 gives 127 in
    // OpacityAlphaAndItsRestore.
    EXPECT_EQ(Instance(b)->colors[7], 128);
    EXPECT_EQ(Instance(b)->colors[11], 0);

    // A node that is never faded stays opaque.
    YSceneNode* never = Show(Load(Column({100})), 0.0f);
    never->radius = 100.0f;
    never->flags |= YSceneNode::kNoDistanceFade;
    static_cast<YMeshObject*>(never->visual)->UpdateVertices(nullptr, never);
    EXPECT_EQ(never->flags & YSceneNode::kBlended, 0u);
}

TEST_F(MeshDrawTest, OpacityAlphaAndItsRestore)
{
    YMeshObject* mesh = Load(Strip({0}, 1, 1));
    YSceneNode* n = Show(mesh);
    n->opacity = 0.5f;
    mesh->UpdateVertices(nullptr, n);
    YMeshInstanceAttachment* inst = Instance(n);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(inst->colors[4 * v + 3], 127) << v;
    EXPECT_NE(n->flags & YSceneNode::kBlended, 0u);
    EXPECT_FLOAT_EQ(n->opacityTarget, 0.5f);

    // Going back to 1 has to rewrite the alpha bytes once more, for they still hold 127. Only
    // after that is bit 4 of the instance clear, and a further update can leave the vertices
    // alone.
    n->opacity = 1.0f;
    mesh->UpdateVertices(nullptr, n);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(inst->colors[4 * v + 3], 255) << v;
    EXPECT_EQ(n->flags & YSceneNode::kBlended, 0u);
    EXPECT_EQ(inst->flags & 4u, 0u);
    EXPECT_FLOAT_EQ(n->opacityTarget, 1.0f);

    // Opaque, clean and unmapped: nothing is touched.
    inst->colors[3] = 9;
    mesh->UpdateVertices(nullptr, n);
    EXPECT_EQ(inst->colors[3], 9);
}

TEST_F(MeshDrawTest, LitColoursOfAFullUpdate)
{
    host.settings.floatColor = 1;
    const float a[3] = {0.2f, 0.1f, 0.0f}, b[3] = {0.5f, 0.5f, 1.0f};
    std::memcpy(host.AmbientColorRef(), a, sizeof a);
    std::memcpy(host.light, b, sizeof b);
    host.lightDir[0] = 0.0f;
    host.lightDir[1] = 0.6f;
    host.lightDir[2] = 0.8f;
    MeshSource src = Strip({0}, 1, 1);
    src.normals = {0, 0, 1, 0, 0, -1, 0, 1, 0, 0, 0, 1};
    YMeshObject* mesh = Load(src);
    YSceneNode* n = Show(mesh);
    // The node turned a quarter about x: object y is world z.
    n->world.m[3] = 0;
    n->world.m[4] = 0;
    n->world.m[5] = 1;
    n->world.m[6] = 0;
    n->world.m[7] = -1;
    n->world.m[8] = 0;
    mesh->UpdateVertices(nullptr, n);
    const float* c = Instance(n)->floatColors.data();
    // Vertex 0: object z is world -y, t = -0.6: ambient only.
    EXPECT_NEAR(c[0], 0.2f, 1e-5f);
    EXPECT_NEAR(c[2], 0.0f, 1e-5f);
    // Vertex 2: object y is world z, t = 0.8: no limit on the sum.
    EXPECT_NEAR(c[8], 0.2f + 0.4f, 1e-5f);
    // Blue is ambient 0 + light 1 x 0.8; red above is 0.2 + 0.5 x 0.8 = 0.6.
    EXPECT_NEAR(c[10], 0.8f, 1e-5f);
    EXPECT_EQ(Instance(n)->flags & 2u, 0u);

    // A camera-facing node keeps its colours when dirty.
    YSceneNode* facing = Show(Load(src));
    facing->flags |= YSceneNode::kCameraFacing;
    auto* fm = static_cast<YMeshObject*>(facing->visual);
    // Planted before the update; relighting would replace it, giving 0.6 for this vertex with the
    // node unturned.
    fm->GetInstance(facing)->floatColors[0] = 0.9f;
    fm->UpdateVertices(nullptr, facing);
    EXPECT_FLOAT_EQ(Instance(facing)->floatColors[0], 0.9f);
}

TEST_F(MeshDrawTest, EnvironmentMapCoordinates)
{
    // One vertex at the origin facing +z; the camera decides the reflection.
    MeshSource src = Column({0});
    src.materials[0].kind = 0;
    const struct {
        float camera[3];
        // 15/32 is 0.46875, so the last v is 0.96875; the opacity check below uses v > 0.9 to
        // recognise the mapping from that same camera position.
        float u, v;
    } cases[] = {
        {{0, 0, 10}, 0.5f, 0.5f},               // reflected along +z
        {{0, 0, -10}, 0.0f, 0.0f},              // along -z
        {{10, 0, 0}, 0.5f, 0.5f + 15.0f / 32},  // 90 degrees from z: 15/32 from the centre
    };
    for (const auto& c : cases) {
        YMeshObject* mesh = Load(src);
        YSceneNode* n = Show(mesh);
        n->flags |= YSceneNode::kCameraFacing;  // keeps colours: only the coordinates are computed
        YView view(&host);
        view.camera.SetIdentity();
        for (int k = 0; k < 3; ++k)
            view.camera.m[9 + k] = c.camera[k];
        mesh->UpdateVertices(&view, n);
        const std::vector<float>& e = Instance(n)->envCoords;
        ASSERT_EQ(e.size(), 2u);
        EXPECT_NEAR(e[0], c.u, 2e-3f) << c.camera[0] << " " << c.camera[2];
        EXPECT_NEAR(e[1], c.v, 2e-3f) << c.camera[0] << " " << c.camera[2];
    }

    // At opacity 0.5 there is no mapping; at 0.6 there is.
    for (float opacity : {0.5f, 0.6f}) {
        YMeshObject* mesh = Load(src);
        YSceneNode* n = Show(mesh);
        n->opacity = opacity;
        YView view(&host);
        view.camera.SetIdentity();
        view.camera.m[9] = 10;
        mesh->UpdateVertices(&view, n);
        // Opacity must be above 0.5, not equal to it. Coordinates left unmapped stay below 0.9.
        EXPECT_EQ(Instance(n)->envCoords[1] > 0.9f, opacity > 0.5f) << opacity;
    }
}

TEST_F(MeshDrawTest, WheelBlurLayerFollowsTheSpin)
{
    MeshSource src = Strip({0, 1}, 2, 1);
    src.materials[1].kind = 27;  // the blur layer, with its second texture
    std::snprintf(src.materials[1].textureName2, sizeof src.materials[1].textureName2, "blur");
    Owner car;
    car.car = true;
    car.damage = 0.3f;
    YSceneNode* body = pool.Alloc(false);
    nodes.push_back(body);
    // Only the body has an owner. The car answers the spin query for the wheel node, while the
    // mesh hangs one level below it, so the update has to look up through the parents.
    body->SetOwner(&car);
    YSceneNode* wheel = pool.Alloc(false);
    body->AttachChild(wheel, false);
    car.wheel = wheel;

    const struct {
        // Alpha is the magnitude of the spin over the host's 30, limited to 1: 60 gives 2, cut to
        // 1, and -15 gives 0.5.
        float spin, alpha;
    } cases[] = {{60.0f, 1.0f}, {0.0f, 0.0f}, {-15.0f, 0.5f}};
    for (const auto& c : cases) {
        car.spin = c.spin;
        host.settings.floatColor = 1;
        YMeshObject* mesh = Load(src);
        YSceneNode* n = Show(mesh);
        // Show listed the node for the fixture to free. It is freed at the end of this pass
        // instead, so it leaves the list, where it is the last entry; otherwise it would be freed
        // twice.
        n->Detach(false);
        nodes.pop_back();
        wheel->AttachChild(n, false);
        mesh->UpdateVertices(nullptr, n);
        const std::vector<float>& col = Instance(n)->floatColors;
        EXPECT_FLOAT_EQ(col[4 * 5 + 3], c.alpha) << c.spin;
        EXPECT_FLOAT_EQ(col[4 * 0 + 3], 1.0f) << c.spin;  // the plain group is made opaque
        n->Detach(false);
        pool.Free(n);
    }

    // On the body itself the layer shows the damage.
    YMeshObject* mesh = Load(src);
    YSceneNode* n = Show(mesh);
    n->Detach(false);
    nodes.pop_back();
    // Here the parent is not the wheel, so WheelSpinRate returns false and the layer takes its
    // alpha from DamageAmount.
    body->AttachChild(n, false);
    mesh->UpdateVertices(nullptr, n);
    EXPECT_FLOAT_EQ(Instance(n)->floatColors[4 * 5 + 3], 0.3f);
    // The car is a local and dies before the fixture frees the body, so the body must not keep a
    // pointer to it.
    body->SetOwner(nullptr);
}

TEST_F(MeshDrawTest, RefreshedMaterialsGiveInstancesEnvironmentCoordinates)
{
    MeshSource src = Strip({0}, 1, 1);
    src.materials[0].kind = 0;
    // Mesh and instance are both made with mapping off, so neither is prepared for coordinates
    // until the refresh.
    host.settings.env = 0;
    YMeshObject* mesh = Load(src);
    YSceneNode* n = Show(mesh);
    YMeshInstanceAttachment* inst = mesh->GetInstance(n);
    EXPECT_TRUE(inst->envCoords.empty());
    n->flags &= ~YSceneNode::kMoved;

    host.settings.env = 1;
    mesh->RefreshMaterials(n);
    // Two values for each of the four vertices, added to the instance that already exists.
    EXPECT_EQ(inst->envCoords.size(), 8u);
    EXPECT_NE(mesh->flags & meshfile::kEnvMapped, 0u);
    EXPECT_NE(n->flags & YSceneNode::kMoved, 0u);  // the next update refreshes the vertices
}

// A group whose material index equals the material count draws with the
// default description in every set, never with another set's material.
TEST_F(MeshDrawTest, AGroupPastTheMaterialsDrawsWithTheDefaultDescription)
{
    // With one material per set, index 1 is just past the end. Added to the offset unchecked, it
    // would name entry 1, set 1's own material, in set 0, and entry 2, outside the table, in set
    // 1.
    MeshSource src = Strip({0, 1}, 1, 2);
    src.materials[0].texture = 1;
    src.materials[1].texture = 2;
    YMeshObject* mesh = Load(src);
    YMaterialDesc other = src.materials[0];
    other.texture = 9;
    rend.FindOrAddMaterial(other);  // renderer material 0 is another one
    // FindOrAddMaterial gives the existing handle for an equal description, so the test and the
    // mesh's draw items arrive at the same number.
    const int32_t fallback = rend.FindOrAddMaterial(YMeshObject::DefaultMaterial());
    for (int32_t set : {0, 1}) {
        SCOPED_TRACE(set);
        rend.ClearQueues();
        YSceneNode* n = Show(mesh);
        n->SetupMeshes(set, nullptr, true);
        ASSERT_EQ(mesh->Init(n), 1);
        mesh->GetInstance(n);
        ASSERT_EQ(mesh->Draw(nullptr, n), 1);
        ASSERT_EQ(rend.DrawItems().Count(), 2);
        EXPECT_EQ(rend.Material(rend.DrawItems()[0].material).desc.texture, 1 + set);
        EXPECT_EQ(rend.DrawItems()[1].material, fallback);
        EXPECT_EQ(rend.Material(fallback).desc.kind, 3);
    }
    EXPECT_EQ(mesh->groups[1].material, 1);  // the mesh's own record is unchanged
    EXPECT_EQ(mesh->MaterialFor(mesh->groups[1], 1).kind, 3);
}
