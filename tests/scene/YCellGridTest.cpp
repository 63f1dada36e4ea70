/*
 * Fills a small cell grid by node, by world position and by raw cell ranges, then checks which
 * things a box query meets and how many list entries remain linked. The fixture hands its grid to
 * the host's links, so a node flagged as being in the grid is moved there by its own SetTransform.
 * The range tests use the addresses of local ints as things. Linked entries are counted apart from
 * freed ones, which the grid keeps and takes again.
 */
#include "scene/YCellGrid.h"

#include <limits>

#include "tests/scene/SceneTestKit.h"

namespace {

struct GridTest : SceneTest {
    GridTest()
    {
        const float origin[3] = {0, 0, 0}, cell[3] = {10, 10, 10};
        const int32_t counts[3] = {16, 16, 4};
        grid.Setup(origin, cell, counts);
        host.links.nodeGrid = &grid;
    }
    int Entries() const
    {
        // Walks each bucket's chain, so the result holds linked entries alone and does not depend
        // on the grid's own counters.
        int n = 0;
        for (int b = 0; b < YCellGrid::kBuckets; ++b)
            for (const YCellGrid::Entry* e = grid.BucketHead(b); e; e = e->next)
                ++n;
        return n;
    }
    YCellGrid grid;
};

}  // namespace

TEST_F(GridTest, BucketAndCellsOfPoints)
{
    EXPECT_EQ(grid.Bucket(0, 0, 0), 8192 - 317);
    const struct {
        float p;
        int32_t cell;
    } cases[] = {{-5, 0}, {5, 0}, {15, 1}, {-15, -1}, {1e20f, YCellGrid::kCellLimit}, {-1e20f, -YCellGrid::kCellLimit}};
    // Cells are 10 units wide and the division truncates toward zero: -5 / 10 gives 0 and -15 / 10
    // gives -1, so cell 0 spans both sides of the origin.
    for (const auto& c : cases) {
        const float p[3] = {c.p, 0, 0};
        int32_t cell[3];
        ASSERT_TRUE(grid.CellOf(p, cell));
        EXPECT_EQ(cell[0], c.cell) << c.p;
    }
    const float bad[3] = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
    int32_t cell[3];
    EXPECT_FALSE(grid.CellOf(bad, cell));
}

TEST_F(GridTest, MoveWithinTheRangeChangesNothingAndAcrossReusesEntries)
{
    YSceneNode* n = Node();
    n->radius = 2;
    n->SetTransform([] {
        YMatrix34 m;
        m.SetIdentity();
        m.m[9] = m.m[10] = m.m[11] = 5;
        return m;
    }());
    grid.Insert(n);
    // Set only after the first SetTransform and Insert, so that placing the node does not already
    // move it in the grid.
    n->flags |= YSceneNode::kInGrid;
    EXPECT_EQ(Entries(), 1);
    const int records = grid.RecordCount(), entries = grid.EntryCount();
    const float from[3] = {5, 5, 5}, within[3] = {6, 6, 6}, across[3] = {15, 5, 5}, back[3] = {5, 5, 5};
    grid.Move(n, from, within);
    EXPECT_EQ(grid.FreeEntryCount(), 0);
    grid.Move(n, within, across);
    EXPECT_EQ(Entries(), 1);              // x 13..17 lies in cell 1 alone
    EXPECT_EQ(grid.FreeEntryCount(), 0);  // the freed entry was taken again
    int seen = 0;
    const float nearNew[3] = {15, 5, 5};
    grid.ForEachInBox(nearNew, nearNew, [&](void* t) { seen += t == n; });
    EXPECT_EQ(seen, 1);
    grid.ForEachInBox(from, from, [&](void* t) { seen += t == n; });
    EXPECT_EQ(seen, 1);
    // Ends at the node's own position again, so the SetTransform below starts from the cells that
    // really hold it.
    grid.Move(n, across, back);
    EXPECT_EQ(Entries(), 1);
    EXPECT_EQ(grid.RecordCount(), records);  // freed records are taken again
    EXPECT_LE(grid.EntryCount(), entries + 2);
    // The walk moves the cells when the node's world matrix changes.
    YMatrix34 m = n->local;
    m.m[9] = 45;
    n->SetTransform(m);
    int found = 0;
    const float lo[3] = {44, 4, 4}, hi[3] = {46, 6, 6};
    grid.ForEachInBox(lo, hi, [&](void* t) { found += t == n; });
    EXPECT_EQ(found, 1);
    // The grid belongs to the derived fixture and is destroyed before ~SceneTest frees the node,
    // so the flag must not outlive it.
    n->flags &= ~YSceneNode::kInGrid;
}

TEST_F(GridTest, RemoveAnAbsentThingFreesNothing)
{
    int thing = 0, other = 0;
    const int32_t lo[3] = {0, 0, 0}, hi[3] = {1, 0, 0};
    ASSERT_TRUE(grid.InsertRange(&thing, lo, hi));
    EXPECT_EQ(grid.RemoveRange(&other, lo, hi), 0);
    EXPECT_EQ(grid.FreeEntryCount(), 0);
    EXPECT_EQ(grid.FreeRecordCount(), 0);
    EXPECT_EQ(grid.RemoveRange(&thing, lo, hi), 1);
    // Two cells in x gave two entries but one record.
    EXPECT_EQ(grid.FreeEntryCount(), 2);
    EXPECT_EQ(grid.FreeRecordCount(), 1);
}

TEST_F(GridTest, TooLargeARangeIsNotEntered)
{
    int thing = 0;
    const int32_t lo[3] = {0, 0, 0}, hi[3] = {1000, 1000, 0};
    EXPECT_FALSE(grid.InsertRange(&thing, lo, hi));
    EXPECT_EQ(Entries(), 0);
    // Nor is a query over a box clamped to 2^30 cells a side walked: its
    // cell count must not overflow into a small one.
    const int32_t near[3] = {0, 0, 0};
    // This thing lies within the queried box, so a count of zero shows that no walk took place.
    ASSERT_TRUE(grid.InsertRange(&thing, near, near));
    const float min[3] = {-1e30f, -1e30f, -1e30f}, max[3] = {1e30f, 1e30f, 1e30f};
    int met = 0;
    grid.ForEachInBox(min, max, [&](void*) { ++met; });
    EXPECT_EQ(met, 0);
}

TEST_F(GridTest, SharedBucketsUnlinkOnlyTheFirstEntry)
{
    // Cells 8192 apart along x share a bucket (1021 is odd, nx = 16).
    int thing = 0;
    const int32_t a[3] = {0, 0, 0}, b[3] = {8192, 0, 0};
    ASSERT_EQ(grid.Bucket(0, 0, 0), grid.Bucket(8192, 0, 0));
    grid.InsertRange(&thing, a, a);
    grid.InsertRange(&thing, b, b);
    EXPECT_EQ(grid.RemoveRange(&thing, a, a), 1);
    EXPECT_EQ(Entries(), 1);
}
