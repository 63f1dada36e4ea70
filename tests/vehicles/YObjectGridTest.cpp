// The race world's object grid: the bucket hash, the query cursor and its
// visited marks, filing once and moves.
#include "vehicles/YObjectGrid.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/YMatrix34.h"
#include "scene/YNodePool.h"
#include "scene/YSceneNode.h"
#include "vehicles/YEntity.h"

namespace {

class ObjectGridTest : public testing::Test {
protected:
    void SetUp() override
    {
        const float bounds[6] = {-100, -100, -50, 100, 100, 50};
        const float cell[3] = {8, 8, 1000};
        grid.Setup(bounds, cell);
    }
    void TearDown() override
    {
        for (auto& e : entities) {
            YSceneNode* n = e->node;
            e.reset();
            pool.Free(n);
        }
    }
    YEntity* At(float x, float y, float z, float radius)
    {
        YSceneNode* n = pool.Alloc(false);
        YMatrix34 m;
        m.SetIdentity();
        m.m[9] = x;
        m.m[10] = y;
        m.m[11] = z;
        n->SetTransform(m);
        n->radius = radius;
        entities.push_back(std::make_unique<YEntity>(nullptr));
        entities.back()->AttachNode(n);
        return entities.back().get();
    }
    std::vector<YEntity*> Query(float x, float y, float z, float r, bool end = true)
    {
        std::vector<YEntity*> out;
        const float p[3] = {x, y, z};
        grid.BeginQuery(p, r);
        while (YEntity* e = grid.NextObject())
            out.push_back(e);
        EXPECT_FALSE(grid.QueryActive());
        if (end)
            grid.EndQuery();
        return out;
    }
    static bool Has(const std::vector<YEntity*>& v, YEntity* e) { return std::find(v.begin(), v.end(), e) != v.end(); }

    YNodePool pool;
    YObjectGrid grid;
    std::vector<std::unique_ptr<YEntity>> entities;
};

}  // namespace

TEST_F(ObjectGridTest, CountsCellsAndBuckets)
{
    // 200 across in cells of 8: trunc(25) + 1.
    EXPECT_EQ(grid.Counts()[0], 26);
    EXPECT_EQ(grid.Counts()[1], 26);
    EXPECT_EQ(grid.Counts()[2], 1);
    struct {
        float p[3];
        int32_t cell[3];
    } rows[] = {
        {{-100, -100, -50}, {0, 0, 0}},
        {{-100.5f, -92, -50}, {0, 1, 0}},  // trunc of -0.0625 is 0
        {{-109, -100, -50}, {-1, 0, 0}},
        {{100, 100, 50}, {25, 25, 0}},
    };
    for (const auto& r : rows) {
        int32_t c[3];
        ASSERT_TRUE(grid.CellOf(r.p, c));
        EXPECT_EQ(c[0], r.cell[0]);
        EXPECT_EQ(c[1], r.cell[1]);
        EXPECT_EQ(c[2], r.cell[2]);
    }
    // (((z * ny + y) * nx + x) * 1021 + 7875) & 0x3FFF, wrapping.
    EXPECT_EQ(grid.Bucket(0, 0, 0), 7875);
    EXPECT_EQ(grid.Bucket(1, 0, 0), 7875 + 1021);
    EXPECT_EQ(grid.Bucket(0, 1, 0), (26 * 1021 + 7875) & 0x3FFF);
    EXPECT_EQ(grid.Bucket(-1, 0, 0), 7875 - 1021);
    EXPECT_EQ(grid.Bucket(0, 0, -1), static_cast<int32_t>((uint32_t(-26 * 26) * 1021u + 7875u) & 0x3FFFu));
    const float nan[3] = {0, std::nanf(""), 0};
    int32_t c[3];
    EXPECT_FALSE(grid.CellOf(nan, c));
}

TEST_F(ObjectGridTest, QueriesAnswerEachEntityOnce)
{
    YEntity* big = At(0, 0, 0, 20);  // covers 6 x 6 cells
    YEntity* far = At(60, 60, 0, 1);
    ASSERT_TRUE(grid.InsertObject(big));
    ASSERT_TRUE(grid.InsertObject(far));
    EXPECT_FALSE(grid.InsertObject(big));  // filed once
    std::vector<YEntity*> seen = Query(0, 0, 0, 30);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), big), 1);
    EXPECT_FALSE(Has(seen, far));
    // An empty region opens every cell and answers nothing.
    EXPECT_TRUE(Query(-80, 80, 0, 3).empty());
    // Without EndQuery the next query skips what the first answered.
    Query(0, 0, 0, 1, false);
    EXPECT_TRUE(Query(0, 0, 0, 1).empty());
    EXPECT_TRUE(Query(0, 0, 0, 1).empty());  // the first query's marks stay
}

TEST_F(ObjectGridTest, CellsSharingABucketAnswerBoth)
{
    // 26 * 26 * 16384 cells apart in z hash alike (1021 is odd).
    YEntity* a = At(4, 4, 0, 1);
    YEntity* b = At(4, 4, 1000.0f * 26 * 26 * 16384, 1);
    ASSERT_TRUE(grid.InsertObject(a));
    ASSERT_TRUE(grid.InsertObject(b));
    const std::vector<YEntity*> seen = Query(4, 4, 0, 0.5f);
    EXPECT_TRUE(Has(seen, a));
    EXPECT_TRUE(Has(seen, b));
}

TEST_F(ObjectGridTest, MovesRefileOnlyAcrossCells)
{
    YEntity* e = At(8, 8, 0, 1);  // one cell: [4, 12) on x and y
    ASSERT_TRUE(grid.InsertObject(e));
    const int32_t links = grid.LinkCount();
    const float inside[3] = {9, 9, 0};
    grid.MoveObject(e, inside);
    EXPECT_EQ(grid.LinkCount(), links);
    EXPECT_EQ(grid.FreeLinkCount(), 0);
    const float away[3] = {48, 48, 0};
    grid.MoveObject(e, away);
    EXPECT_TRUE(Query(8, 8, 0, 0.5f).empty());
    EXPECT_TRUE(Has(Query(48, 48, 0, 0.5f), e));
    EXPECT_EQ(grid.LinkCount(), links);
    EXPECT_EQ(grid.FreeRecordCount(), 0);  // the record stays with its entity
    // An entity that is not filed is not moved into the grid.
    YEntity* loose = At(0, 0, 0, 1);
    grid.MoveObject(loose, away);
    EXPECT_FALSE(grid.IsFiled(loose));
    // Removal takes it out of the range it was filed under.
    EXPECT_TRUE(grid.RemoveObject(e));
    EXPECT_EQ(grid.LinkCount(), 0);
    EXPECT_EQ(grid.FreeLinkCount(), links);
    EXPECT_EQ(grid.FreeRecordCount(), 1);
    EXPECT_FALSE(Has(Query(48, 48, 0, 30), e));
    EXPECT_FALSE(grid.RemoveObject(e));
    // Filing it again takes the freed links and record back.
    ASSERT_TRUE(grid.InsertObject(e));
    EXPECT_EQ(grid.LinkCount(), links);
    EXPECT_EQ(grid.FreeLinkCount(), 0);
    EXPECT_EQ(grid.FreeRecordCount(), 0);
}

TEST_F(ObjectGridTest, HugeOrNonFiniteRangesAreNotFiled)
{
    YEntity* huge = At(0, 0, 0, 1e6f);
    EXPECT_FALSE(grid.InsertObject(huge));
    YEntity* bad = At(0, 0, 0, 1);
    bad->node->world.m[9] = std::nanf("");
    EXPECT_FALSE(grid.InsertObject(bad));
    EXPECT_EQ(grid.FiledCount(), 0);
    // Ranges clamped to 2^30 cells a side: their count must not overflow
    // into a small one that a query or a move would then walk.
    const float o[3] = {0, 0, 0};
    grid.BeginQuery(o, 1e30f);
    EXPECT_FALSE(grid.QueryActive());
    YEntity* e = At(8, 8, 0, 1);
    ASSERT_TRUE(grid.InsertObject(e));
    const int32_t links = grid.LinkCount();
    e->node->radius = 1e30f;
    grid.MoveObject(e, o);
    EXPECT_EQ(grid.LinkCount(), links);  // the old filing stays
}
