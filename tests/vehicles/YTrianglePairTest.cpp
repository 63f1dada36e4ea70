#include "vehicles/YTrianglePair.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/vehicles/PhysicsTestGeometry.h"

namespace {

using P = std::array<float, 3>;

// The driving triangle of most rows: in the plane z = 0, facing up.
const YTriangle kFloor = Tri({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1});

// A wall in the plane x = 0.5 whose y range is [lo, lo + 4] and whose apex
// at lo + 2 rises to z = 1; it crosses z = 0 over y in [lo + 1, lo + 3].
YTriangle Wall(float lo, float zShift = 0.0f)
{
    return Tri({0.5f, lo, -1 + zShift}, {0.5f, lo + 4, -1 + zShift}, {0.5f, lo + 2, 1 + zShift}, {1, 0, 0});
}

struct Row {
    const char* name;
    YTriangle d;
    YTriangle r;
    int count;
    std::vector<P> points;  // in order
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<Row> Rows()
{
    return {
        // D's interval on y is [0, 1.5], R's [0, 2]: they
        // start together, so R's point starts and D's end closes.
        {"crossing", kFloor, Wall(-1), 2, {{0.5f, 0, 0}, {0.5f, 1.5f, 0}}},
        // R's interval [1.5, 3.5] begins where D's ends: one point twice.
        {"touching intervals", kFloor, Wall(0.5f), 2, {{0.5f, 1.5f, 0}, {0.5f, 1.5f, 0}}},
        {"intervals apart", kFloor, Wall(1), 0, {}},
        {"reached wholly above", kFloor, Wall(-2, 2.5f), 0, {}},
        // One vertex exactly on the driving plane, the others above: a
        // single touch point.
        {"vertex on the plane",
         kFloor,
         Tri({0.5f, 1, 0}, {0.5f, 0, 1}, {0.5f, 2, 1}, {1, 0, 0}),
         2,
         {{0.5f, 1, 0}, {0.5f, 1, 0}}},
        // Driving triangle wholly on one side of the reached plane.
        {"driving wholly behind", kFloor, Tri({3, -1, -1}, {3, 3, -1}, {3, 1, 1}, {1, 0, 0}), 0, {}},
        {"coplanar, D0 inside R",
         kFloor,
         Tri({-1, -1, 0}, {4, -1, 0}, {-1, 4, 0}, {0, 0, -1}),
         3,
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}},
        {"coplanar, R0 inside D",
         Tri({-1, -1, 0}, {4, -1, 0}, {-1, 4, 0}, {0, 0, 1}),
         Tri({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, -1}),
         3,
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}},
        // D0 lies on R's edge (not inside); R0 lies inside D.
        {"coplanar, D0 on an edge of R",
         Tri({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {0, 0, 1}),
         Tri({1, 1, 0}, {-1, -1, 0}, {2, -1, 0}, {0, 0, -1}),
         3,
         {{1, 1, 0}, {-1, -1, 0}, {2, -1, 0}}},
        // Overlap only near D's long edge: neither first vertex is inside.
        {"coplanar, corner overlap only", kFloor, Tri({2, 2, 0}, {0.5f, 0.8f, 0}, {0.8f, 0.5f, 0}, {0, 0, -1}), 0, {}},
        // Coplanar in x = 0.5 (x dominant), D0 inside R.
        {"coplanar across x",
         Tri({0.5f, 0, 0}, {0.5f, 1, 0}, {0.5f, 0, 1}, {1, 0, 0}),
         Tri({0.5f, -1, -1}, {0.5f, 3, -1}, {0.5f, -1, 3}, {-1, 0, 0}),
         3,
         {{0.5f, 0, 0}, {0.5f, 1, 0}, {0.5f, 0, 1}}},
        {"coplanar, apart", kFloor, Tri({5, 5, 0}, {6, 5, 0}, {5, 6, 0}, {0, 0, -1}), 0, {}},
        // Degenerate input yields nothing.
        {"zero driving normal", Tri({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 0}), Wall(-2), 0, {}},
        {"zero reached normal", kFloor, Tri({0.5f, -2, -1}, {0.5f, 2, -1}, {0.5f, 0, 1}, {0, 0, 0}), 0, {}},
        {"driving triangle is a point", Tri({0.5f, 1, 0}, {0.5f, 1, 0}, {0.5f, 1, 0}, {0, 0, 1}), Wall(-2), 0, {}},
        {"reached triangle is a line", kFloor, Tri({0.5f, 0, -1}, {0.5f, 1, 0}, {0.5f, 2, 1}, {1, 0, 0}), 0, {}},
        {"NaN vertex", kFloor, Tri({0.5f, -2, -1}, {0.5f, 2, kNaN}, {0.5f, 0, 1}, {1, 0, 0}), 0, {}},
        // R lies in D's plane but carries a normal that does not fit it.
        {"normal unfit for its vertices",
         kFloor,
         Tri({0.5f, 0.5f, 0}, {1.5f, 0.5f, 0}, {0.5f, 1.5f, 0}, {1, 0, 0}),
         0,
         {}},
    };
}

}  // namespace

TEST(YTrianglePair, TableOfPairs)
{
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        const YTrianglePair::Result got = YTrianglePair::Intersect(row.d, row.r);
        ASSERT_EQ(got.count, row.count);
        for (int i = 0; i < got.count; ++i) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got.points[i][k], row.points[i][k], 1e-6f) << "point " << i << " axis " << k;
        }
    }
}

TEST(YTrianglePair, CrossingPointsLieOnBothPlanesWhateverTheWinding)
{
    // The crossing row with the reached triangle's vertices in every order:
    // the normals stay, so the same two points come out (in either order).
    const YTriangle base = Wall(-1);
    int order[3] = {0, 1, 2};
    do {
        YTriangle r = base;
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                r.v[i][k] = base.v[order[i]][k];
        const YTrianglePair::Result got = YTrianglePair::Intersect(kFloor, r);
        ASSERT_EQ(got.count, 2);
        std::vector<P> pts;
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(got.points[i][2], 0.0f, 1e-6f);  // on z = 0
            EXPECT_NEAR(got.points[i][0], 0.5f, 1e-6f);  // on x = 0.5
            pts.push_back({got.points[i][0], got.points[i][1], got.points[i][2]});
        }
        std::sort(pts.begin(), pts.end(), [](const P& a, const P& b) { return a[1] < b[1]; });
        EXPECT_NEAR(pts[0][1], 0.0f, 1e-6f);
        EXPECT_NEAR(pts[1][1], 1.5f, 1e-6f);
    } while (std::next_permutation(order, order + 3));
}

TEST(YTrianglePair, TiltedCrossingGivesTheCommonSegment)
{
    // D in z = 0; R in the plane x + z = 1 (normal (1, 0, 1)/sqrt 2) reaching
    // far on both sides: the common line is x = 1 on z = 0, cut by D at y in
    // [0, 1] (D's hypotenuse x + y = 2).
    const float s = 1.0f / std::sqrt(2.0f);
    const YTriangle r = Tri({2, -5, -1}, {2, 5, -1}, {-1, 0, 2}, {s, 0, s});
    const YTrianglePair::Result got = YTrianglePair::Intersect(kFloor, r);
    ASSERT_EQ(got.count, 2);
    std::vector<P> pts = {{got.points[0][0], got.points[0][1], got.points[0][2]},
                          {got.points[1][0], got.points[1][1], got.points[1][2]}};
    for (const P& p : pts) {
        EXPECT_NEAR(p[2], 0.0f, 1e-5f);
        EXPECT_NEAR(p[0] + p[2], 1.0f, 1e-5f);
    }
    std::sort(pts.begin(), pts.end(), [](const P& a, const P& b) { return a[1] < b[1]; });
    EXPECT_NEAR(pts[0][1], 0.0f, 1e-5f);
    EXPECT_NEAR(pts[1][1], 1.0f, 1e-5f);
}
