/*
 * Tests quad portals as occluders: the clip volume built for an eye, openings in a wall, loading
 * from a stream, and the links that cloning and deletion must keep right. A quad needs its corners
 * first, then Register for the world corners and normal, then UpdateForEye for the volume that
 * TestSphere queries. The hiding test compares that volume with a separate calculation, which
 * intersects the line of sight with the wall's plane.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "scene/YMemoryStream.h"
#include "scene/YPortals.h"
#include "tests/scene/PortalTestKit.h"

using namespace portaltest;

namespace {

/// A quad of w x h in its node's x-y plane, corners counter-clockwise.
void SetRect(YQuadPortal& q, float x0, float y0, float x1, float y1)
{
    const float c[4][3] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    std::memcpy(q.localCorners, c, sizeof c);
}

/// Where the segment from eye to p crosses the local plane z = 0, in local
/// coordinates; false when both ends lie on one side.
bool Crossing(const YMatrix34& inverse, const float eye[3], const float p[3], float at[2], float& depth)
{
    float e[3], q[3];
    inverse.TransformPoint(eye, e);
    inverse.TransformPoint(p, q);
    // Depth is the smaller distance of the two ends from the plane, and it is written even when
    // the function returns false.
    depth = std::min(std::fabs(q[2]), std::fabs(e[2]));
    // Ends that pass this test have different z values, so the division below cannot be by zero.
    if ((e[2] > 0) == (q[2] > 0))
        return false;
    // An eye at z = 8 and a point at z = -2 give t = 8 / 10 = 0.8, the fraction of the way from
    // the eye to the point.
    const float t = e[2] / (e[2] - q[2]);
    at[0] = e[0] + (q[0] - e[0]) * t;
    at[1] = e[1] + (q[1] - e[1]) * t;
    return true;
}

/// Distance of (x, y) inside the rectangle from its edges: negative outside.
float Inside(const float at[2], float x0, float y0, float x1, float y1)
{
    // The nearest edge decides: in the rectangle 2,1 to 4,3 the point (3, 2) gives 1, and (5, 2)
    // gives -1.
    return std::min(std::min(at[0] - x0, x1 - at[0]), std::min(at[1] - y0, y1 - at[1]));
}

}  // namespace

TEST(QuadPortalTest, PlaneZeroFacesAwayFromTheEye)
{
    // The eye on the plane counts as in front.
    struct Case {
        float eyeZ;
        float n2, d;
    } cases[] = {{5.0f, -1.0f, -2.0f}, {2.0f, -1.0f, -2.0f}, {-3.0f, 1.0f, 2.0f}};
    for (const Case& c : cases) {
        YPortalList list;
        YQuadPortal q(nullptr, &list);
        SetRect(q, 0, 0, 4, 3);
        q.Register(Placement(0, 0, 0, 2));
        const float eye[3] = {1, 1, c.eyeZ};
        EXPECT_EQ(q.UpdateForEye(eye), 1);
        // One plane is the quad's own and the other four belong to the edges of its outline.
        EXPECT_EQ(q.volume.planeCount, 5);
        EXPECT_EQ(q.volume.outlineCount, 4);
        // On the plane, n dot p equals d. The quad lies at z = 2, so a normal of -1 gives d = -2
        // and a normal of 1 gives d = 2.
        EXPECT_FLOAT_EQ(q.volume.planes[0].n[2], c.n2) << c.eyeZ;
        EXPECT_FLOAT_EQ(q.volume.planes[0].d, c.d) << c.eyeZ;
        EXPECT_FLOAT_EQ(q.volume.planes[0].absN[2], 1.0f);
    }
}

TEST(QuadPortalTest, HidesWhatLiesBehindItExceptThroughAnOpening)
{
    const YMatrix34 m = Placement(30, 5, -2, 1);
    YMatrix34 inverse;
    YMatrix34::Inverse(inverse, m);
    // Eyes in the wall's frame: in front, behind, far to the side, close.
    const float eyes[][3] = {{4, 2, 8}, {1, -3, -6}, {12, 6, 3}, {4, 2, 0.7f}};
    for (const auto& local : eyes) {
        float eye[3];
        m.TransformPoint(local, eye);
        YPortalList list;
        YQuadPortal wall(nullptr, &list), window(nullptr, &list);
        SetRect(wall, 0, 0, 8, 4);
        SetRect(window, 2, 1, 4, 3);
        // Both quads use the same matrix, so the window lies exactly in the wall's plane.
        wall.Register(m);
        window.Register(m);
        wall.AddChild(&window);
        wall.AddChild(&window);  // a second time keeps one entry
        ASSERT_EQ(wall.firstOpening, &window);
        EXPECT_EQ(window.nextOpening, nullptr);
        // AddChild links the volumes as well as the quads. The sphere test below is asked of the
        // wall's volume alone, so the window has to be reachable from there.
        EXPECT_EQ(wall.volume.firstChild, &window.volume);
        EXPECT_EQ(window.volume.nextSibling, nullptr);
        // Only the wall is given the eye, so this call must also bring the window's volume up to
        // date.
        wall.UpdateForEye(eye);
        float centre[3];
        const float middle[3] = {4, 2, 0};
        m.TransformPoint(middle, centre);
        int hidden = 0, seen = 0;
        for (const auto& p : PointCloud(centre, 14.0f, 3000)) {
            float at[2], depth;
            const bool crosses = Crossing(inverse, eye, p.data(), at, depth);
            // The array at is left unset when there is no crossing, so -1 stands for outside.
            const float inWall = crosses ? Inside(at, 0, 0, 8, 4) : -1.0f;
            const float inWindow = crosses ? Inside(at, 2, 1, 4, 3) : -1.0f;
            // The margin of 0.05 is well above the sphere's radius of 0.001, so each point that
            // remains has one clear answer.
            if (crosses && (std::fabs(inWall) < 0.05f || std::fabs(inWindow) < 0.05f || depth < 0.05f))
                continue;  // too near an edge to call
            // A line of sight through local (1, 2) meets solid wall and is blocked, while one
            // through (3, 2) passes the window and is not.
            const bool expected = crosses && inWall > 0 && inWindow < 0;
            const int r = wall.volume.TestSphere(p.data(), 0.001f);
            EXPECT_EQ(r == YClipVolume::kHidden, expected) << p[0] << "," << p[1] << "," << p[2];
            (expected ? hidden : seen)++;
        }
        // Both counts are checked because a cloud lying all on one side would let the comparison
        // pass without testing much.
        EXPECT_GT(hidden, 20);
        EXPECT_GT(seen, 20);
    }
}

TEST(QuadPortalTest, LoadReadsTheChunkAndFailsShort)
{
    // The chunk has 4 leading bytes, 12 floats of world corners, 12 of local corners and 4 for the
    // plane: 4 + 48 + 48 + 16 = 116 bytes.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(0xEE);
    // The value 99 differs from all local corners, so reading the wrong block would show.
    for (int i = 0; i < 12; ++i)
        PutF32(bytes, 99.0f);
    const float local[12] = {-1, 0, 0, 3, 0, 0, 3, 0, 2, -1, 0, 2};
    for (float f : local)
        PutF32(bytes, f);
    for (int i = 0; i < 4; ++i)
        PutF32(bytes, 0.0f);
    ASSERT_EQ(bytes.size(), size_t(YQuadPortal::kChunkBytes));
    YQuadPortal q(nullptr, nullptr);
    YMemoryStream s(bytes.data(), bytes.size());
    ASSERT_EQ(q.Load(s), 1);
    EXPECT_FLOAT_EQ(q.localCorners[1][0], 3.0f);
    // Load also derives the box from the local corners, here x from -1 to 3 and z from 0 to 2.
    EXPECT_FLOAT_EQ(q.box.min[0], -1.0f);
    EXPECT_FLOAT_EQ(q.box.max[2], 2.0f);
    // Registration replaces the stored world corners and plane.
    q.Register(Placement(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(q.worldCorners[0][0], -1.0f);
    // The first edge runs along +x and the next along +z, and their cross product points along -y.
    EXPECT_FLOAT_EQ(q.normal[1], -1.0f);

    YQuadPortal shortOne(nullptr, nullptr);
    YMemoryStream cut(bytes.data(), bytes.size() - 1);
    EXPECT_EQ(shortOne.Load(cut), 0);
}

TEST(QuadPortalTest, CollinearCornersLeaveAZeroNormal)
{
    YQuadPortal q(nullptr, nullptr);
    const float c[4][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    std::memcpy(q.localCorners, c, sizeof c);
    q.Register(Placement(0, 0, 0, 0));
    // Parallel edges have a zero cross product, and dividing it by its length would give NaN,
    // which fails these comparisons.
    EXPECT_EQ(q.normal[0], 0.0f);
    EXPECT_EQ(q.normal[1], 0.0f);
    EXPECT_EQ(q.normal[2], 0.0f);
}

TEST(QuadPortalTest, CloneAndDeleteKeepTheChainsSound)
{
    YPortalList list;
    auto* wall = new YQuadPortal(nullptr, &list);
    SetRect(*wall, 0, 0, 8, 4);
    auto* a = new YQuadPortal(nullptr, &list);
    auto* b = new YQuadPortal(nullptr, &list);
    for (YQuadPortal* q : {wall, a, b})
        q->Register(Placement(0, 0, 0, 0));
    wall->Register(Placement(0, 0, 0, 0));  // again: still one entry
    wall->AddChild(a);
    wall->AddChild(b);
    // The quad registered first stays at the head, and registering it again does not move it.
    EXPECT_EQ(list.quadHead, wall);
    int n = 0;
    for (YQuadPortal* q = list.quadHead; q; q = q->next)
        ++n;
    EXPECT_EQ(n, 3);

    YObject* copy = wall->Clone();
    auto* c = static_cast<YQuadPortal*>(copy);
    EXPECT_EQ(c->ClassId(), kClassQuadPortal);
    EXPECT_FLOAT_EQ(c->localCorners[2][0], 8.0f);
    EXPECT_EQ(c->volume.planeCount, 0);
    // An opening has one parent and one nextOpening link, so it cannot sit in the chains of both
    // the wall and its copy.
    EXPECT_EQ(c->firstOpening, nullptr);
    delete copy;

    delete b;  // an opening goes: the parent's chains drop it
    EXPECT_EQ(wall->firstOpening, a);
    // Quads and volumes are chained separately, and a link left to b in either chain would dangle
    // after the delete.
    EXPECT_EQ(wall->volume.firstChild, &a->volume);
    EXPECT_EQ(a->volume.nextSibling, nullptr);
    delete wall;  // the parent goes: its opening is a root again
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(list.quadHead, a);
    EXPECT_EQ(a->next, nullptr);
    // Deleting the wall did not delete its opening, so a still has to be deleted here.
    delete a;
    EXPECT_EQ(list.quadHead, nullptr);
}
