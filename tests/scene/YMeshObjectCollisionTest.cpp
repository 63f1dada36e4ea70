// The mesh collision queries on a one-quad mesh (two triangles in the plane
// z = 0, front +z): segment blocking, mover and ray crossings, the face
// search and the segment-box overlap.
#include <cmath>

#include <gtest/gtest.h>

#include "core/YMatrix34.h"
#include "scene/YFaceList.h"
#include "scene/YNodePool.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/vehicles/CollisionShapes.h"

namespace {

using namespace physshapes;

/// A quad of half size h at height z, front up, with the given face flags.
void AddFloorQuad(YMeshObject& m, float h, float z, uint8_t flags)
{
    // The corners run counter-clockwise seen from +z, which agrees with the normal handed to
    // AddQuad.
    const float q[4][3] = {{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}};
    const float up[3] = {0, 0, 1};
    AddQuad(m, q, up);
    // AddQuad appends the quad's two triangles last, so the last two flag entries are this quad's
    // and must be set before another quad is added.
    m.faceFlags[m.faceFlags.size() - 1] = flags;
    m.faceFlags[m.faceFlags.size() - 2] = flags;
}

// Each pair is a height and the face flags of one quad. Quads enter the face list in the order
// given, so quad k owns faces 2k and 2k + 1; the tests on face order rely on this.
YMeshObject* Quads(std::initializer_list<std::pair<float, uint8_t>> quads, float h = 2.0f)
{
    auto* m = new YMeshObject(nullptr);
    for (const auto& q : quads)
        AddFloorQuad(*m, h, q.first, q.second);
    Finish(m);
    // Zeros are enough: the expected results need the array to be there, not its values.
    // SegmentQueryTable empties it to see the blocking stop.
    m->normals.assign(m->positions.size(), 0.0f);  // vertex normals present
    return m;
}

class MeshCollisionTest : public testing::Test {
protected:
    YSceneNode* Node(YMeshObject* mesh, const YMatrix34* m = nullptr)
    {
        YSceneNode* n = pool.Alloc(false);
        n->SetVisual(mesh);
        YMatrix34 id;
        id.SetIdentity();
        n->SetTransform(m ? *m : id);
        // Large enough for every mesh built here: the farthest corner, (2, -2, 2) of the tilted
        // grid, is about 3.46 from the node's origin.
        n->radius = 4.0f;
        nodes.push_back(n);
        return n;
    }
    void TearDown() override
    {
        for (YSceneNode* n : nodes)
            pool.Free(n);
    }
    static YSegment Seg(float x0, float y0, float z0, float x1, float y1, float z1)
    {
        YSegment s;
        const float a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
        s.Set(a, b);
        return s;
    }
    static YMoverQuery Mover(float x0, float y0, float z0, float x1, float y1, float z1)
    {
        YMoverQuery q;
        const float a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
        q.Start(a, b);
        return q;
    }
    static YMeshObject* Mesh(YSceneNode* n) { return static_cast<YMeshObject*>(n->visual); }

    YNodePool pool;
    std::vector<YSceneNode*> nodes;
};

}  // namespace

TEST_F(MeshCollisionTest, SegmentQueryTable)
{
    // The low bits hold the material, 4 here, which the mover tests read back; 0x40 and 0x80 are
    // separate bits on top of it.
    YSceneNode* quad = Node(Quads({{0.0f, 4}}));
    YSceneNode* skipped = Node(Quads({{0.0f, 4 | 0x40}}));
    YSceneNode* noCollision = Node(Quads({{0.0f, 4 | 0x80}}));
    struct {
        const char* name;
        YSceneNode* node;
        YSegment seg;
        // Blocking needs a crossing from behind the face to its front, strictly between the end
        // points and strictly inside one triangle. The shared edge is the diagonal x = y, so (0.5,
        // 0.5) counts for neither triangle; the slanted segment meets z = 0 at (0, 0.25), off that
        // diagonal.
        bool blocked;
    } rows[] = {
        {"back to front", quad, Seg(0.3f, 0.7f, -1, 0.3f, 0.7f, 1), true},
        {"front to back", quad, Seg(0.3f, 0.7f, 1, 0.3f, 0.7f, -1), false},
        {"ends on the plane", quad, Seg(0.3f, 0.7f, -1, 0.3f, 0.7f, 0), false},
        {"starts on the plane", quad, Seg(0.3f, 0.7f, 0, 0.3f, 0.7f, 1), false},
        {"through the shared edge", quad, Seg(0.5f, 0.5f, -1, 0.5f, 0.5f, 1), false},
        {"beside the quad", quad, Seg(3, 0, -1, 3, 0, 1), false},
        {"slanted through", quad, Seg(-1, -1, -1, 1, 1.5f, 1), true},
        {"flag 0x40 never blocks", skipped, Seg(0.3f, 0.7f, -1, 0.3f, 0.7f, 1), false},
        {"flag 0x80 still blocks", noCollision, Seg(0.3f, 0.7f, -1, 0.3f, 0.7f, 1), true},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        // QuerySegment returns true for a free path, hence the negation.
        EXPECT_EQ(Mesh(r.node)->QuerySegment(r.node, r.seg), !r.blocked);
        // The walk stops at the blocking face.
        EXPECT_EQ(r.node->QuerySegment(r.seg), !r.blocked);
    }
    // Without vertex normals or without a collision block nothing blocks.
    YSegment s = Seg(0.3f, 0.7f, -1, 0.3f, 0.7f, 1);
    Mesh(quad)->normals.clear();
    EXPECT_TRUE(Mesh(quad)->QuerySegment(quad, s));
    Mesh(skipped)->flags = 0;
    // The 0x40 bits are cleared as well, so that they cannot be what lets the segment pass.
    Mesh(skipped)->faceFlags[0] = Mesh(skipped)->faceFlags[1] = 4;
    EXPECT_TRUE(Mesh(skipped)->QuerySegment(skipped, s));
}

TEST_F(MeshCollisionTest, MoverRecordsTheNearestCrossingInWorldSpace)
{
    // The quad placed 2 up and turned 90 degrees about z: the normal stays up.
    YMatrix34 m;
    m.SetIdentity();
    // Entries 0 to 2 are the image of object x and 3 to 5 that of object y, so object x becomes
    // world y and object y becomes world -x: world (0.3, 0.7) is object (0.7, -0.3). Entries 9 to
    // 11 are the translation.
    const float r[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        m.m[i] = r[i];
    m.m[11] = 2.0f;
    YSceneNode* quad = Node(Quads({{0.0f, 4}}), &m);
    YMoverQuery q = Mover(0.3f, 0.7f, 3, 0.3f, 0.7f, 1);
    Mesh(quad)->CollideMover(quad, q);
    EXPECT_EQ(q.hit, 1u);
    EXPECT_EQ(q.material, 4);
    EXPECT_EQ(q.hitNode, quad);
    // The segment drops from 3 to 1 and the plane is at 2: (3 - 2) / (3 - 1) = 0.5.
    EXPECT_NEAR(q.Fraction(), 0.5f, 1e-6f);
    EXPECT_NEAR(q.normal[0], 0.0f, 1e-6f);
    EXPECT_NEAR(q.normal[2], 1.0f, 1e-6f);
    // In object space the plane's distance would be 0; 2 shows that the recorded plane was carried
    // into the world.
    EXPECT_NEAR(q.planeDistance, 2.0f, 1e-5f);

    // Movers hit a face from its front, the reverse of the segment query, and touching the plane
    // with an end point is no crossing.
    struct {
        const char* name;
        YMoverQuery q;
    } misses[] = {
        {"start on the plane", Mover(0.3f, 0.7f, 2, 0.3f, 0.7f, 1)},
        {"end on the plane", Mover(0.3f, 0.7f, 3, 0.3f, 0.7f, 2)},
        {"from the back", Mover(0.3f, 0.7f, 1, 0.3f, 0.7f, 3)},
    };
    for (auto& row : misses) {
        SCOPED_TRACE(row.name);
        Mesh(quad)->CollideMover(quad, row.q);
        EXPECT_EQ(row.q.hit, 0u);
    }
    // Through the two triangles' shared edge the quad is still crossed.
    YMoverQuery edge = Mover(0.5f, -0.5f, 3, 0.5f, -0.5f, 1);
    // World (0.5, -0.5) is object (-0.5, -0.5), on the diagonal. Unlike the segment query, the
    // mover test has to count that edge, or a mover could slip through the seam between two
    // triangles.
    Mesh(quad)->CollideMover(quad, edge);
    EXPECT_EQ(edge.hit, 1u);
    EXPECT_NEAR(edge.Fraction(), 0.5f, 1e-6f);
}

TEST_F(MeshCollisionTest, MoversFindGroundOnEveryEdgeAndCornerOfATiltedGrid)
{
    // Four by four quads of one tilted plane, each with its own vertices,
    // as a terrain's blocks are; segments straight down through corners,
    // along edges and diagonals and a hair beside them.
    auto* grid = new YMeshObject(nullptr);
    const auto height = [](float x, float y) { return 0.3f * x - 0.2f * y + 1.0f; };
    const float len = std::sqrt(0.09f + 0.04f + 1.0f);
    const float up[3] = {-0.3f / len, 0.2f / len, 1.0f / len};
    for (int i = -2; i < 2; ++i)
        for (int j = -2; j < 2; ++j) {
            const float x0 = float(i), x1 = float(i + 1), y0 = float(j), y1 = float(j + 1);
            const float q[4][3] = {
                {x0, y0, height(x0, y0)}, {x1, y0, height(x1, y0)}, {x1, y1, height(x1, y1)}, {x0, y1, height(x0, y1)}};
            AddQuad(*grid, q, up);
        }
    Finish(grid);
    grid->normals.assign(grid->positions.size(), 0.0f);
    YSceneNode* n = Node(grid);
    int rays = 0, found = 0;
    // Two whole coordinates fall on a corner of four quads, one whole and one half on an edge, two
    // halves on a quad's centre and so on its diagonal. The samples stay within 1.5 of the middle
    // while the grid reaches 2, so each of the 7 x 7 x 3 = 147 segments must find ground.
    for (float x : {-1.5f, -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 1.5f})
        for (float y : {-1.5f, -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 1.5f})
            for (float nudge : {0.0f, 1e-6f, -1e-6f}) {
                // Opposite signs move the point across the x = y diagonals rather than along them.
                const float px = x + nudge, py = y - nudge;
                YMoverQuery q = Mover(px, py, 10, px, py, -10);
                Mesh(n)->CollideMover(n, q);
                ++rays;
                if (q.hit) {
                    ++found;
                    // The segment spans 20 units down from 10: over (0, 0) the height is 1, so the
                    // fraction is 0.45.
                    EXPECT_NEAR(10.0f - 20.0f * q.Fraction(), height(px, py), 1e-4f) << px << ", " << py;
                }
            }
    EXPECT_EQ(found, rays);
}

TEST_F(MeshCollisionTest, NearerCrossingWinsAndAnEqualOneDoesNotReplace)
{
    // The lower quad comes first in the face list, the upper one second:
    // whichever order, the crossing nearer the start is kept.
    for (float first : {-0.5f, 0.5f}) {
        SCOPED_TRACE(first);
        YSceneNode* n = Node(Quads({{first, 4}, {-first, 7}}));
        YMoverQuery q = Mover(0.3f, 0.7f, 1, 0.3f, 0.7f, -1);
        Mesh(n)->CollideMover(n, q);
        EXPECT_EQ(q.hit, 1u);
        EXPECT_NEAR(q.Fraction(), 0.25f, 1e-6f);
        // The quad at 0.5 is met after 0.5 of 2 units, fraction 0.25, in both passes; its material
        // is 4 when it is listed first and 7 when it is listed second.
        EXPECT_EQ(q.material, first > 0 ? 4 : 7);
    }
    // A recorded crossing at exactly the quad's fraction stays.
    YSceneNode* n = Node(Quads({{0.0f, 4}}));
    YMoverQuery q = Mover(0.3f, 0.7f, 1, 0.3f, 0.7f, -1);
    // The best fraction is kept as numerator over denominator. The quad lies at 1/2, so a stored
    // 1/2 is a tie and is left alone, with hit staying 0; 1.0001/2 is farther and gives way.
    q.bestNum = 1.0f;
    q.bestDen = 2.0f;
    Mesh(n)->CollideMover(n, q);
    EXPECT_EQ(q.hit, 0u);
    q.bestNum = 1.0001f;
    Mesh(n)->CollideMover(n, q);
    EXPECT_EQ(q.hit, 1u);
    // Flag 0x40 is hit by movers, flag 0x80 is not.
    YSceneNode* skipped = Node(Quads({{0.0f, 4 | 0x40}}));
    YSceneNode* passed = Node(Quads({{0.0f, 4 | 0x80}}));
    YMoverQuery a = Mover(0.3f, 0.7f, 1, 0.3f, 0.7f, -1), b = a;
    Mesh(skipped)->CollideMover(skipped, a);
    Mesh(passed)->CollideMover(passed, b);
    EXPECT_EQ(a.hit, 1u);
    EXPECT_EQ(b.hit, 0u);
}

TEST_F(MeshCollisionTest, EightRaysGetTheirNearestFaces)
{
    YSceneNode* n = Node(Quads({{0.0f, 4}, {-0.5f, 9}, {0.0f, 4 | 0x80}}));
    YWheelRay rays[8];
    for (int i = 0; i < 8; ++i) {
        // x runs from -1.5 to 1.3 with y = 0.3, inside the quads and off their diagonal.
        const float x = -1.5f + 0.4f * i;
        const float a[3] = {x, 0.3f, 1.0f};
        // Every other ray stops short of the upper quad.
        const float b[3] = {x, 0.3f, i % 2 ? 0.5f : -1.0f};
        rays[i].Start(a, b);
    }
    YRayBundleQuery q;
    q.rays = rays;
    q.rayCount = 8;
    Mesh(n)->HitBySphere(n, q);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        if (i % 2) {
            EXPECT_EQ(rays[i].hit, 0u);
        } else {
            EXPECT_EQ(rays[i].hit, 1u);
            // Even rays go from 1 to -1, meeting the quad at 0 at fraction 0.5 and the one at -0.5
            // at 0.75; the nearer one's material, 4, must win over 9.
            EXPECT_NEAR(rays[i].Fraction(), 0.5f, 1e-6f);
            EXPECT_EQ(rays[i].material, 4);
        }
    }
}

TEST_F(MeshCollisionTest, FaceSearchTable)
{
    YSceneNode* n = Node(Quads({{0.0f, 4}, {1.0f, 4 | 0x40}}));
    YFaceList list;
    struct {
        const char* name;
        float min[3];
        float max[3];
        bool all;
        uint32_t count;
    } rows[] = {
        {"everything", {-3, -3, -1}, {3, 3, 2}, true, 4},
        {"flag 0x40 left out", {-3, -3, -1}, {3, 3, 2}, false, 2},
        {"the lower quad's plane", {-3, -3, -0.1f}, {3, 3, 0.1f}, true, 2},
        {"touching counts", {-3, -3, 1.0f}, {3, 3, 1.0f}, true, 2},
        {"above everything", {-3, -3, 1.5f}, {3, 3, 2}, true, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // A stale count shows that CollectFaces starts its result afresh, even when it finds
        // nothing.
        list.count = 77;
        Mesh(n)->CollectFaces(r.min, r.max, r.all, list);
        // A leaf whose parent box is reached is taken even when its own box is not.
        if (r.count == 2 && r.all) {
            EXPECT_GE(list.count, 2u);
        } else {
            EXPECT_EQ(list.count, r.count);
        }
        for (uint32_t i = 0; i < list.count; ++i)
            EXPECT_LT(list.faces[i], 4u);
    }
}

TEST(SegmentOverlapsBox, Table)
{
    const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    auto seg = [](float x0, float y0, float z0, float x1, float y1, float z1) {
        YSegment s;
        const float a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
        s.Set(a, b);
        return s;
    };
    struct {
        const char* name;
        YSegment s;
        // Touching counts as overlap. The diagonal miss runs along x + z = 2.5 while the box
        // reaches only 2: its extent overlaps the box on every axis, so comparing bounding boxes
        // alone would report a hit.
        int expect;
    } rows[] = {
        {"starts inside", seg(0.5f, 0.5f, 0.5f, 5, 5, 5), 1},
        {"ends inside", seg(-3, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f), 1},
        {"crosses", seg(-1, 0.5f, 0.5f, 2, 0.5f, 0.5f), 1},
        {"parallel outside the extent", seg(-1, 1.5f, 0.5f, 2, 1.5f, 0.5f), 0},
        {"box beyond the end", seg(-3, 0.5f, 0.5f, -1, 0.5f, 0.5f), 0},
        {"box behind the start", seg(2, 0.5f, 0.5f, 3, 0.5f, 0.5f), 0},
        {"touches a face", seg(-1, 1.0f, 0.5f, 2, 1.0f, 0.5f), 1},
        {"diagonal miss", seg(-1, 0.5f, 3.5f, 3.5f, 0.5f, -1), 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(SegmentOverlapsBox(lo, hi, r.s), r.expect);
    }
}
