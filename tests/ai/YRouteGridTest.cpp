// The route grid's query walk: a box of cells, then ring after ring, each
// segment answered once.

#include "ai/YRouteGrid.h"

#include <set>

#include <gtest/gtest.h>

#include "ai/YRoute.h"
#include "tests/ai/AiRouteKit.h"
#include "tools/mkdata/routes/RouteWriter.h"

namespace {

// One short segment inside each cell of a w x h grid of 16-unit cells;
// segment index = y * w + x.
std::vector<uint8_t> OnePerCell(int w, int h)
{
    RouteWriter writer;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float px = 16.0f * x + 4, py = 16.0f * y + 4;
            int32_t a = writer.AddLink({px, py, 0}), b = writer.AddLink({px + 4, py + 4, 0});
            writer.AddSegment(RouteSegmentFromPoints({{px, py, 0}, {px + 4, py + 4, 0}}, {1, 1}, a, b));
        }
    return writer.Build();
}

std::set<int> Drain(YRoute& r)
{
    std::set<int> seen;
    while (YRouteSegment* s = r.Grid().Next())
        EXPECT_TRUE(seen.insert(r.IndexOf(s)).second) << "answered twice: " << r.IndexOf(s);
    return seen;
}

TEST(YRouteGrid, RingsAnswerEachNewCellOnce)
{
    struct Case {
        int w, h;
        float x, y;
        std::vector<std::set<int>> rings;  // the box, then each grown ring
    } cases[] = {
        {5,
         5,
         36,
         36,
         {{12}, {6, 7, 8, 11, 13, 16, 17, 18}, {0, 1, 2, 3, 4, 5, 9, 10, 14, 15, 19, 20, 21, 22, 23, 24}}},
        // One column: whole rows of the old box are skipped.
        {1, 7, 4, 52, {{3}, {2, 4}, {1, 5}, {0, 6}}},
        // A corner: rings are clamped to the grid.
        {3, 2, 4, 4, {{0}, {1, 3, 4}, {2, 5}}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> f = OnePerCell(c.w, c.h);
        YRoute r;
        ASSERT_TRUE(r.Parse(f.data(), f.size(), "cells"));
        ASSERT_EQ(r.Grid().CellsX(), c.w);
        r.Grid().BeginQuery(YRoutePoint{c.x + 2, c.y + 2, 0}, 0.0f);
        for (size_t i = 0; i < c.rings.size(); ++i) {
            if (i > 0) {
                ASSERT_TRUE(r.Grid().Grow()) << c.w << "x" << c.h << " ring " << i;
            }
            EXPECT_EQ(Drain(r), c.rings[i]) << c.w << "x" << c.h << " ring " << i;
        }
        EXPECT_FALSE(r.Grid().Grow());
        EXPECT_TRUE(Drain(r).empty());
        r.Grid().ClearVisited();
        for (int i = 0; i < r.SegmentCount(); ++i)
            EXPECT_EQ(r.Segment(i).flags & routefile::kFlagVisited, 0u);
        // After clearing, a new query answers again.
        r.Grid().BeginQuery(YRoutePoint{c.x + 2, c.y + 2, 0}, 0.0f);
        EXPECT_EQ(Drain(r), c.rings[0]);
        r.Grid().ClearVisited();
    }
}

}  // namespace

namespace {

TEST(YRouteGrid, CrowdedRouteListsEachSegmentOnceInEveryCellItCrossesWithOneLookPerEntry)
{
    const int n = 60000;
    std::vector<uint8_t> f = airoute::Crowded(n);
    YRoute r;
    ASSERT_TRUE(r.Parse(f.data(), f.size(), "crowded"));
    const YRouteGrid& g = r.Grid();
    ASSERT_EQ(g.CellsX(), 16);
    ASSERT_EQ(g.CellsY(), 16);
    // Each segment is straight along a row or a column: it belongs to every
    // cell from its start's to its end's.
    std::vector<std::set<int32_t>> want(size_t(g.CellsX()) * g.CellsY());
    size_t wantEntries = 0;
    for (int32_t s = 0; s < n; ++s) {
        const YRoutePoint p0 = r.Segment(s).PointAt(0.0f), p1 = r.Segment(s).PointAt(1.0f);
        const int32_t b0 = g.BucketOf(p0), b1 = g.BucketOf(p1);
        const int32_t step = (s % 2) ? g.CellsX() : 1;
        ASSERT_EQ((b1 - b0) % step, 0) << s;
        for (int32_t b = b0; b <= b1; b += step)
            wantEntries += want[size_t(b)].insert(s).second;
    }
    EXPECT_EQ(g.EntryCount(), wantEntries);
    for (size_t b = 0; b < want.size(); ++b) {
        std::vector<int32_t> got = g.SegmentsIn(int32_t(b));
        std::set<int32_t> unique(got.begin(), got.end());
        EXPECT_EQ(got.size(), unique.size()) << "bucket " << b;
        EXPECT_EQ(unique, want[b]) << "bucket " << b;
    }
    // Building is linear: each chord's cell costs at most one list look,
    // however long the list (a cell here lists about 5,000 segments).
    EXPECT_LE(g.AddLooks(), 3 * g.EntryCount());
}

}  // namespace
