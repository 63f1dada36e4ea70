// Group culling of meshes: the group tree, the walk against the view's
// planes and the occluders, and the per-group fade.

#include <cstring>
#include <set>

#include "render/YRend.h"
#include "scene/YMemoryStream.h"
#include "scene/YNodeAttachment.h"
#include "scene/YPortals.h"
#include "scene/YView.h"
#include "scene/mesh/YClipVolume.h"
#include "scene/mesh/YMeshFormat.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/render/TestHost.h"
#include "tests/scene/SceneTestKit.h"
#include "tools/mkdata/objects/ObjectWriter.h"

namespace {

// Checks how ClipToView culls and fades a mesh group by group, using small meshes built in memory
// instead of data files. Quads makes the source, Load turns it into record bytes and reads them
// back as a mesh, and Show puts that mesh on a node ten units down the view axis. Each test then
// calls ClipToView and reads the group tree, visible bits and fade values from the node's
// attachments. The host's fade settings, its occluder list and the view's planes are shared state,
// to be set before that call.
class FadeHost : public YPlainSceneHost {
public:
    float AlphaDistanceParam() override { return alphaDistance; }
    float DrawDistance() override { return drawDistance; }
    float InverseFadeDistance() override { return inverseFade; }
    // Runs after the base class and the members are built, so the address stored in the base's
    // links is that of a finished list.
    FadeHost() { links.portals = &portals; }
    float alphaDistance = 1.0f;
    float drawDistance = 100.0f;
    float inverseFade = 0.1f;
    YPortalList portals;  ///< the occluders the mesh reads
};

/// n quads of one group each along x: group g spans x in [2g, 2g + 1].
MeshSource Quads(int n, uint16_t extraFlags)
{
    MeshSource m;
    for (int g = 0; g < n; ++g) {
        const float x = 2.0f * static_cast<float>(g);
        const float p[12] = {x, 0, 0, x + 1, 0, 0, x + 1, 1, 0, x, 1, 0};
        m.positions.insert(m.positions.end(), p, p + 12);
        for (int v = 0; v < 4; ++v)
            m.normals.insert(m.normals.end(), {0.0f, 0.0f, 1.0f});
        m.uv.insert(m.uv.end(), {0, 0, 1, 0, 1, 1, 0, 1});
        MeshSource::Group grp;
        grp.material = 0;
        // The indices below are relative to this base: group 2 starts at vertex 8, so its index 3
        // is vertex 11. The 16-bit type limits n to 16384 groups.
        grp.baseVertex = static_cast<uint16_t>(4 * g);
        grp.vertexCount = 4;
        grp.prims.push_back({meshfile::kTriangleList, {0, 1, 2, 0, 2, 3}});
        m.groups.push_back(grp);
    }
    m.materialCount = 1;
    m.setCount = 1;
    m.materials.push_back(MakeMaterial("tex", 3));
    m.extraFlags = extraFlags;
    return m;
}

// A tree node holds six floats, then a little-endian 16-bit link at byte 24. Bytes FE FF read as
// -2, the leaf of group 1: a leaf stores -(group + 1), so group 0 still differs from an inner
// node's link.
int16_t Link(const YGroupCullAttachment& a, int i)
{
    const uint8_t* p = &a.groupTree[size_t(i) * YMeshObject::kTreeNodeBytes + 24];
    return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8);
}

// One bit per group, lowest bit first: group 10 is bit 2 of byte 1.
bool Visible(const YGroupCullAttachment& a, uint32_t g) { return (a.visibleBits[g >> 3] >> (g & 7)) & 1; }

struct MeshGroupsTest : ::testing::Test {
    // Members are built in declaration order, so the host and registry must stay declared above
    // the pool and view that take their addresses.
    MeshGroupsTest() : rend(&rendHost), pool(&host, &registry), view(&host)
    {
        host.renderer = &rend;
        host.Attach(pool);
    }
    ~MeshGroupsTest() override
    {
        // The body runs before the members are destroyed, so the pool and host still exist while
        // the nodes are freed.
        for (YSceneNode* n : nodes)
            pool.Free(n);
    }
    YMeshObject* Load(const MeshSource& m)
    {
        const std::vector<uint8_t> bytes = BuildMeshRecord(m);
        YMemoryStream s(bytes.data(), bytes.size());
        auto* mesh = new YMeshObject(&host);
        // ASSERT_EQ cannot be used in a function that returns a value, so a failed load is
        // reported but the mesh is still returned.
        EXPECT_EQ(mesh->LoadChunk(s, bytes.size()), 1) << mesh->Error();
        return mesh;
    }
    YSceneNode* Show(YMeshObject* mesh)
    {
        YSceneNode* n = pool.Alloc(false);
        nodes.push_back(n);
        n->SetVisual(mesh);
        // With both world matrices at identity, planes and occluders can be written in the mesh's
        // own coordinates.
        n->world.SetIdentity();
        n->invWorld.SetIdentity();
        YMatrix34 t;
        t.SetIdentity();
        // Element 11 is the z translation, which gives the depth of 10 used in the fade sums.
        t.m[11] = -10.0f;
        rend.SetStackDepth(0);
        rend.SetModelMatrix(t, 0);
        n->matrixSlot = static_cast<uint32_t>(rend.StoreCurrentMatrix());
        return n;
    }
    static YGroupCullAttachment* Cull(YSceneNode* n)
    {
        // Null passes through the cast, and the tests use it to tell that a mesh is not culled by
        // group.
        return static_cast<YGroupCullAttachment*>(n->FindAttachment(kAttachGroupCull));
    }

    TestHost rendHost;
    YRend rend;
    FadeHost host;
    YNodeRegistry registry;
    YNodePool pool;
    YView view;
    std::vector<YSceneNode*> nodes;
};

TEST_F(MeshGroupsTest, OnlyFlaggedMeshesOfTwoOrMoreGroupsAreCulledByGroup)
{
    const struct {
        int groups;
        uint16_t flags;
        bool culled;
    } cases[] = {{1, meshfile::kGroupCulling, false}, {4, 0, false}, {2, meshfile::kGroupCulling, true}};
    for (const auto& c : cases) {
        YMeshObject* mesh = Load(Quads(c.groups, c.flags));
        YSceneNode* n = Show(mesh);
        mesh->ClipToView(&view, 0, n);
        EXPECT_EQ(Cull(n) != nullptr, c.culled) << c.groups << " groups, flags " << c.flags;
    }
}

TEST_F(MeshGroupsTest, FourGroupsMakeASevenNodeTreeWithTheLeavesAsLinks)
{
    YMeshObject* mesh = Load(Quads(4, meshfile::kGroupCulling));
    YSceneNode* n = Show(mesh);
    mesh->ClipToView(&view, 0, n);
    YGroupCullAttachment* a = Cull(n);
    ASSERT_NE(a, nullptr);
    // Four leaves and three inner nodes.
    EXPECT_EQ(a->treeNodeCount, 7);
    ASSERT_EQ(a->groupTree.size(), 7 * YMeshObject::kTreeNodeBytes);
    // The root is an inner node; its first child follows it and its link
    // names its second child.
    EXPECT_GE(Link(*a, 0), 2);
    std::set<int> leaves;
    int inner = 0;
    for (int i = 0; i < 7; ++i) {
        if (Link(*a, i) < 0)
            leaves.insert(Link(*a, i));
        else
            ++inner;
    }
    EXPECT_EQ(leaves, (std::set<int>{-1, -2, -3, -4}));
    EXPECT_EQ(inner, 3);
    // The neighbours pair up first: groups 0 and 1 under one node, 2 and 3
    // under the other; the root's box spans x 0..7.
    float c[3], e[3];
    // The tree is raw bytes, so the box's centre and half extents are copied out as floats.
    std::memcpy(c, &a->groupTree[0], 12);
    std::memcpy(e, &a->groupTree[12], 12);
    EXPECT_FLOAT_EQ(c[0], 3.5f);
    EXPECT_FLOAT_EQ(e[0], 3.5f);
    // Adding the links accepts either order of the two siblings.
    EXPECT_EQ(Link(*a, 2) + Link(*a, 3), -1 + -2) << "nodes 2 and 3 are the leaves of groups 0 and 1";
    for (uint32_t g = 0; g < 4; ++g)
        EXPECT_TRUE(Visible(*a, g));
    EXPECT_EQ(a->fades, std::vector<float>(4, -1.0f));
}

TEST_F(MeshGroupsTest, PlanesDropOrKeepGroups)
{
    // Far plane 3 keeps x <= 3: groups 0 and 1 (group 1 touches it).
    YClipPlane far;
    // A plane keeps points where normal · p >= d, so -x >= -3 means x <= 3. Group 2 starts at x =
    // 4, where -4 is below -3, and is dropped. The absolute normal is filled by hand and must
    // match the normal.
    far.normal[0] = -1.0f;
    far.absNormal[0] = 1.0f;
    far.d = -3.0f;
    // A plane keeping nothing: y >= 100.
    YClipPlane none;
    none.normal[1] = 1.0f;
    none.absNormal[1] = 1.0f;
    none.d = 100.0f;
    const struct {
        int plane;
        YClipPlane p;
        uint32_t mask;
        std::vector<bool> visible;
    } cases[] = {
        {YView::kFar, far, 1u << YView::kFar, {true, true, false, false}},
        {YView::kFar, far, 0, {true, true, true, true}},  // the plane's bit is clear
        {YView::kLeft, none, 1u << YView::kLeft, {false, false, false, false}},
        {YView::kNear, none, 0x1F, {true, true, true, true}},    // the near plane is not tested
        {YView::kBottom, none, 0x3F, {true, true, true, true}},  // nor the bottom plane
    };
    for (const auto& c : cases) {
        // The view is shared by all cases, so the last case's plane has to be cleared. The cases
        // with wide masks also count on a default plane dropping nothing.
        for (YClipPlane& p : view.clip)
            p = YClipPlane{};
        view.clip[c.plane] = c.p;
        YMeshObject* mesh = Load(Quads(4, meshfile::kGroupCulling));
        YSceneNode* n = Show(mesh);
        mesh->ClipToView(&view, c.mask, n);
        YGroupCullAttachment* a = Cull(n);
        ASSERT_NE(a, nullptr);
        for (uint32_t g = 0; g < 4; ++g)
            EXPECT_EQ(Visible(*a, g), c.visible[g]) << "plane " << c.plane << " mask " << c.mask << " group " << g;
    }
}

TEST_F(MeshGroupsTest, AnOccluderHidesTheGroupsWhollyInsideIt)
{
    // A box volume over x 3.5..8: groups 2 and 3 lie wholly inside.
    YClipVolume box;
    // Each row is a normal and d, with the inside at normal · p >= d: x 3.5..8, y -1..2, z -1..1.
    // Group 1 ends at x = 3 and stays outside.
    const float planes[6][4] = {{1, 0, 0, 3.5f}, {-1, 0, 0, -8}, {0, 1, 0, -1},
                                {0, -1, 0, -2},  {0, 0, 1, -1},  {0, 0, -1, -1}};
    box.planeCount = 6;
    for (int i = 0; i < 6; ++i) {
        std::memcpy(box.planes[i].n, planes[i], 12);
        box.planes[i].d = planes[i][3];
    }
    // Has to follow the loop, since it derives the absolute values from the normals just copied.
    box.UpdateAbsNormals();
    host.portals.SetOccluders({&box});
    YMeshObject* mesh = Load(Quads(4, meshfile::kGroupCulling));
    YSceneNode* n = Show(mesh);
    // A zero mask leaves the view's planes out, so only the occluder can hide a group.
    mesh->ClipToView(&view, 0, n);
    YGroupCullAttachment* a = Cull(n);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(Visible(*a, 0));
    EXPECT_TRUE(Visible(*a, 1));
    EXPECT_FALSE(Visible(*a, 2));
    EXPECT_FALSE(Visible(*a, 3));
}

TEST_F(MeshGroupsTest, FadeSetsOpaqueGroupsOnceAndFadesFarOnes)
{
    // The fade plane from the node's matrix (depth 10): alpha = 0.1 z + d,
    // d = (draw distance - 10) * 0.1.
    const struct {
        // At 100, d is 9 and alpha is held at 1, stored as 255. At 15, d is 0.5, stored as 128; a
        // group's four vertices averaged over all 16 give 32, so its fade value is -32/255,
        // negative because it is faded.
        float drawDistance;
        uint8_t alpha;
        float fadeValue;
    } cases[] = {
        {100.0f, 255, 1.0f},                     // wholly nearer than the fade: opaque
        {15.0f, 128, -(4.0f * 128 / 16) / 255},  // faded; the mean is over all 16 vertices
    };
    for (const auto& c : cases) {
        host.alphaDistance = 0.5f;
        host.drawDistance = c.drawDistance;
        YMeshObject* mesh = Load(Quads(4, meshfile::kGroupCulling));
        YSceneNode* n = Show(mesh);
        // Around a node at depth 10 this radius reaches depth 210, beyond both draw distances.
        n->radius = 200.0f;
        mesh->ClipToView(&view, 0, n);
        YGroupCullAttachment* a = Cull(n);
        auto* inst = static_cast<YMeshInstanceAttachment*>(n->FindAttachment(kAttachMeshInstance));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(inst, nullptr);
        ASSERT_EQ(inst->colors.size(), 16u * 4);
        for (uint32_t g = 0; g < 4; ++g)
            EXPECT_FLOAT_EQ(a->fades[g], c.fadeValue) << "draw distance " << c.drawDistance;
        // Colours take four bytes per vertex, with alpha in the last.
        for (uint32_t v = 0; v < 16; ++v)
            EXPECT_EQ(inst->colors[4 * v + 3], c.alpha);
        EXPECT_EQ(inst->flags & 2u, 0u);
        EXPECT_NE(inst->flags & 4u, 0u);
    }
    // An opaque group whose fade value stays 1 is left alone on later views.
    host.drawDistance = 100.0f;
    YMeshObject* mesh = Load(Quads(4, meshfile::kGroupCulling));
    YSceneNode* n = Show(mesh);
    n->radius = 200.0f;
    mesh->ClipToView(&view, 0, n);
    auto* inst = static_cast<YMeshInstanceAttachment*>(n->FindAttachment(kAttachMeshInstance));
    // Marks the alpha of group 0's first vertex. If the second call wrote the group again, the 7
    // would turn back into 255.
    inst->colors[3] = 7;
    mesh->ClipToView(&view, 0, n);
    EXPECT_EQ(inst->colors[3], 7);
}

}  // namespace
