/*
 * Places nodes at known positions in a YLevelGrids, runs one query and checks which nodes it
 * visited. Nodes carry a probe visual that appends to one shared log, so a test reads the outcome
 * from that log and clears it before a query it wants to judge alone. Probes also feed results
 * back: a ray hit, or a yes or no that steers the shadow query. Owners set on nodes decide whether
 * a query treats them as cars, and must be detached before the local entities go out of scope.
 * Cells are 10 units wide over the default bounds unless a test resets them.
 */
#include "scene/YLevelGrids.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/YMath.h"
#include "scene/YNodeOwner.h"
#include "scene/YObject.h"
#include "scene/YRecordList.h"
#include "scene/YSceneQueries.h"
#include "tests/scene/SceneTestKit.h"

namespace {

/// A collision visual that notes every node it is asked about.
class Probe : public YObject {
public:
    // The vector belongs to the fixture and is shared by its probes, so visits to different nodes
    // form one sequence in visit order.
    Probe(YSceneHost* h, std::vector<YSceneNode*>* seen) : YObject(h), m_seen(seen) {}
    void CollideMover(YSceneNode* n, YMoverQuery&) override { m_seen->push_back(n); }
    void HitBySphere(YSceneNode* n, YRayBundleQuery& q) override
    {
        m_seen->push_back(n);
        // The default of -1 gives a probe that notes the visit and hits nothing; the upper bound
        // keeps the write inside the query's rays. A hit overwrites what the ray held before, even
        // a nearer one.
        if (hitRay >= 0 && hitRay < q.rayCount) {
            q.rays[hitRay].hit = 1;
            q.rays[hitRay].bestNum = hitFraction;
            // A denominator of 1 makes the quotient equal to hitFraction, so 0.49 means 49 percent
            // of the way along the ray.
            q.rays[hitRay].bestDen = 1.0f;
        }
    }
    // The return value steers the shadow query: false ends it at this node. The argument is kept
    // so that a test can compare it with the pointer it passed in.
    bool QueryVolume(const YVolumeQuery&, void* argument, YSceneNode* n) override
    {
        m_seen->push_back(n);
        lastArgument = argument;
        return accept;
    }
    int hitRay = -1;
    float hitFraction = 1.0f;  ///< where along the ray the hit lies
    bool accept = true;
    void* lastArgument = nullptr;

private:
    std::vector<YSceneNode*>* m_seen;
};

// An owner whose only variable trait is whether it answers to type 4, by which the queries tell a
// car from another entity.
class Entity : public YNodeOwner {
public:
    explicit Entity(bool car) : m_car(car) {}
    void AttachNode(YSceneNode*) override {}
    void SetPoseMatrix(const YMatrix34&) override {}
    bool IsKindOf(int32_t type) const override { return m_car && type == 4; }
    uint32_t EntityFlags() const override { return 0; }
    bool ShadowClip(float*, float*) const override { return false; }

private:
    bool m_car;
};

// Collects the partner from each reported pair. The body being tested is the first side, so it is
// not recorded.
class Sink : public YCollisionSink {
public:
    void CollideBodies(YContactSide&, YContactSide& second, bool) override { pairs.push_back(second.node); }
    void CollideWithStaticNodes(YContactSide&) override {}
    std::vector<YSceneNode*> pairs;
};

class LevelGridsTest : public SceneTest {
protected:
    LevelGridsTest() { grids.ResetGrids(10.0f); }

    /// A collision node of radius r at p, entered into the node grid.
    YSceneNode* At(float x, float y, float z, float r = 1.0f, YSceneNode* parent = nullptr)
    {
        YSceneNode* n = parent ? pool.Alloc(false) : Node();
        if (parent)
            parent->AttachChild(n, false);
        // Elements 9 to 11 hold the position. The identity must come first, as setting it later
        // would move the node back to the origin.
        n->world.SetIdentity();
        n->world.m[9] = x;
        n->world.m[10] = y;
        n->world.m[11] = z;
        n->radius = r;
        // Centre followed by half extents: a node at x 20 with radius 1 covers x 19 to 21.
        const float box[6] = {x, y, z, r, r, r};
        std::copy(box, box + 6, n->box);
        n->flags |= YSceneNode::kBoxValid | YSceneNode::kCollision | YSceneNode::kSubtreeCollision;
        auto* probe = new Probe(&host, &seen);
        n->SetVisual(probe);
        probeOf.push_back({n, probe});
        // Entered last, once position, radius and box are in place. A child gets its own entry
        // beside its parent's, so leaving out a hierarchy has to work for children met directly in
        // a cell.
        grids.NodeGrid().Insert(n);
        return n;
    }
    // Gives null for a node that At did not make. The tests use the result unchecked, so pass only
    // nodes from At.
    Probe* ProbeOf(const YSceneNode* n)
    {
        for (auto& p : probeOf)
            if (p.first == n)
                return p.second;
        return nullptr;
    }
    bool Seen(const YSceneNode* n) const { return std::find(seen.begin(), seen.end(), n) != seen.end(); }
    /// Every node whose cells meet the box, through a shadow query that
    /// accepts everything.
    std::vector<YSceneNode*> Candidates(const float lo[3], const float hi[3])
    {
        // Probes only append, so visits from an earlier query would otherwise count as candidates.
        seen.clear();
        float corners[8][3];
        // Bit a of i picks the high or low side on axis a: corner 5, binary 101, takes high x, low
        // y and high z.
        for (int i = 0; i < 8; ++i)
            for (int a = 0; a < 3; ++a)
                corners[i][a] = (i >> a) & 1 ? hi[a] : lo[a];
        // The null caster leaves no hierarchy out, and probes accept by default, so no refusal
        // cuts the list short.
        grids.QueryShadowReceivers(Wide(), corners, nullptr);
        return seen;
    }
    // Zeroing the struct first leaves unit x, y and z axes. With limits of a billion either way,
    // the corners and not the volume decide which nodes are met.
    static YVolumeQuery Wide()
    {
        YVolumeQuery v{};
        for (int a = 0; a < 3; ++a) {
            v.axes[a].dir[a] = 1.0f;
            v.axes[a].lower = -1e9f;
            v.axes[a].upper = 1e9f;
        }
        return v;
    }
    // A mover path parallel to x. The default y and z of 5 match the height at which the mover
    // tests place their nodes.
    static YMoverQuery Segment(float x0, float x1, float y = 5, float z = 5)
    {
        YMoverQuery q;
        const float a[3] = {x0, y, z}, b[3] = {x1, y, z};
        q.Set(a, b);
        return q;
    }

    YLevelGrids grids;
    std::vector<YSceneNode*> seen;
    std::vector<std::pair<YSceneNode*, Probe*>> probeOf;
};

}  // namespace

// One bad axis discards the whole box: with x running from 10 to 5, y and z fall back to the
// defaults too. Finite values that are merely too large are clamped singly, so -3e9 becomes -1e6
// while y and z stay.
TEST_F(LevelGridsTest, ResetBoundsAndBadBoxes)
{
    const float nan = std::nanf("");
    const struct {
        float box[6];
        float expected[6];
    } cases[] = {
        {{0, 0, 0, 100, 50, 10}, {0, 0, 0, 100, 50, 10}},
        {{10, 0, 0, 5, 50, 10}, {-1000, -1000, -500, 1000, 1000, 500}},   // empty
        {{nan, 0, 0, 5, 50, 10}, {-1000, -1000, -500, 1000, 1000, 500}},  // not finite
        {{0, 0, 0, INFINITY, 1, 1}, {-1000, -1000, -500, 1000, 1000, 500}},
        {{-3e9f, 0, 0, 3e9f, 1, 1}, {-1e6f, 0, 0, 1e6f, 1, 1}},  // clamped
    };
    for (const auto& c : cases) {
        grids.ResetGrids(c.box, 15.0f);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(grids.Bounds()[i], c.expected[i]) << i;
    }
    // Grids over the widest bounds with tiny or unusable cell sizes still
    // enter and find nodes.
    const float wide[6] = {-1e6f, -1e6f, -1e6f, 1e6f, 1e6f, 1e6f};
    for (float size : {1e-3f, 0.0f, -5.0f, nan}) {
        // The reset also drops what the grids held. Each pass puts a node at the same place, so
        // the exact comparison below would fail if one from an earlier pass were still found.
        grids.ResetGrids(wide, size);
        YSceneNode* n = At(5, 5, 5, 1e-4f);
        // The query reaches 2e-4 either side of the centre in x and y, twice the node's radius,
        // and is flat in z.
        const float lo[3] = {5 - 2e-4f, 5 - 2e-4f, 5}, hi[3] = {5 + 2e-4f, 5 + 2e-4f, 5};
        EXPECT_TRUE(Candidates(lo, hi) == std::vector<YSceneNode*>{n}) << size;
    }
    // Without a box the default bounds return, whatever bounds were set before.
    grids.ResetGrids(10.0f);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(grids.Bounds()[i], YLevelGrids::kDefaultBounds[i]);
}

// The first node spans x -6 to -4; divided by 10 and truncated, that is cell 0, the cell of the
// query at 2 to 4. Rounding down would give cell -1 and miss it. The second node spans -1.6 to
// -1.4 cells, which is cell -1 either way. Both lie outside the bounds of 0 to 100.
TEST_F(LevelGridsTest, BoxQueriesTruncateTowardZeroBelowTheOrigin)
{
    const float box[6] = {0, 0, 0, 100, 100, 100};
    grids.ResetGrids(box, 10.0f);
    YSceneNode* inCellZero = At(-5, 5, 5, 1);  // -0.6 .. -0.4 cells: cell 0
    YSceneNode* inCellMinusOne = At(-15, 5, 5, 1);
    const float lo[3] = {2, 5, 5}, hi[3] = {4, 5, 5};
    const auto found = Candidates(lo, hi);
    EXPECT_TRUE(std::find(found.begin(), found.end(), inCellZero) != found.end());
    EXPECT_TRUE(std::find(found.begin(), found.end(), inCellMinusOne) == found.end());
}

TEST_F(LevelGridsTest, MoverVisitLeavesOutItsOwnHierarchy)
{
    YSceneNode* mover = At(20, 5, 5);
    YSceneNode* moverPart = At(22, 5, 5, 1, mover);
    YSceneNode* wall = At(60, 5, 5);
    // The path runs through the centres of all three nodes, so a missing visit can only come from
    // the skip rule.
    YMoverQuery q = Segment(0, 100);
    q.skip = mover;
    grids.CollideWithGridNodes(q);
    EXPECT_TRUE(Seen(wall));
    EXPECT_FALSE(Seen(mover));
    EXPECT_FALSE(Seen(moverPart));
    // Skipping the part: the mover is a candidate, its part is not visited.
    seen.clear();
    q.skip = moverPart;
    grids.CollideWithGridNodes(q);
    EXPECT_TRUE(Seen(mover));
    EXPECT_FALSE(Seen(moverPart));
    // A second query over the same box answers every node again.
    seen.clear();
    grids.CollideWithGridNodes(q);
    // The wall spans x 59 to 61 and so lies in two cells, yet it is visited once per query. The
    // count also shows that the first query's marks do not hide it from the next.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), wall), 1);
}

TEST_F(LevelGridsTest, WheelRaysSkipTheirCarAndMarkEntityHits)
{
    Entity ownCar(true), otherCar(true), crate(false);
    YSceneNode* ground = At(10, 5, 5);
    YSceneNode* other = At(30, 5, 5);
    other->SetOwner(&otherCar);
    YSceneNode* box = At(50, 5, 5);
    box->SetOwner(&crate);
    YSceneNode* own = At(70, 5, 5);
    own->SetOwner(&ownCar);
    YSceneNode* ownWheel = At(72, 5, 5, 1, own);
    ProbeOf(ground)->hitRay = 0;
    ProbeOf(other)->hitRay = 1;
    ProbeOf(box)->hitRay = 2;
    ProbeOf(ownWheel)->hitRay = 3;
    // A hit reads 1 on a node without an owner and 3 on one with an owner. Skipping cars changes
    // only the ray of the other car; the crate is no car and is hit both times, and the query's
    // own car never is.
    const struct {
        bool skipCars;
        bool otherSeen;
        uint32_t hits[4];
    } cases[] = {
        {true, false, {1, 0, 3, 0}},
        {false, true, {1, 3, 3, 0}},
    };
    for (const auto& c : cases) {
        // Fresh rays in each pass, so that a hit from the previous case cannot pass for a new one.
        YWheelRay rays[4];
        for (int i = 0; i < 4; ++i) {
            const float y = 4.0f + 0.5f * i;
            const float s[3] = {0, y, 5}, e[3] = {100, y, 6};
            std::copy(s, s + 3, rays[i].start);
            std::copy(e, e + 3, rays[i].end);
            rays[i].carNode = own;
        }
        YRayBundleQuery q;
        q.carNode = own;
        q.rays = rays;
        q.rayCount = 4;
        seen.clear();
        grids.HitTestGridNodes(q, c.skipCars);
        SCOPED_TRACE(c.skipCars);
        EXPECT_TRUE(Seen(ground));
        EXPECT_TRUE(Seen(box));
        EXPECT_EQ(Seen(other), c.otherSeen);
        EXPECT_FALSE(Seen(own));
        EXPECT_FALSE(Seen(ownWheel));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rays[i].hit, c.hits[i]) << i;
        // The query's box: x 0..100, y 4..5.5, z 5..6.
        EXPECT_NEAR(q.centre[0], 50.0f, 1e-4f);
        EXPECT_NEAR(q.centre[1], 4.75f, 1e-4f);
        EXPECT_NEAR(q.half[2], 0.5f, 1e-4f);
        // Half the box diagonal: the half sizes are 50, 0.75 and 0.5, which gives about 50.008.
        // The one percent tolerance allows an error of about 0.5.
        const float len = std::sqrt(50.0f * 50.0f + 0.75f * 0.75f + 0.25f);
        EXPECT_NEAR(q.radius, len, len * 0.01f);  // the fast estimate
    }
    for (YSceneNode* n : {other, box, own})
        n->SetOwner(nullptr);  // the entities go before the nodes
}

TEST_F(LevelGridsTest, GroundBelowTakesTheHighestOfItsRays)
{
    float z = 7.0f;
    EXPECT_FALSE(grids.GroundBelow(5, 5, z));
    // With nothing below, z keeps the value the caller put in.
    EXPECT_EQ(z, 7.0f);
    // Rays run from z 100 to -100: fraction 0.5 is z 0, 0.49 is z 2.
    YSceneNode* low = At(5, 5, 0);
    ProbeOf(low)->hitRay = 0;
    ProbeOf(low)->hitFraction = 0.5f;
    YSceneNode* high = At(5, 5, 2);
    // A different ray from the low node's, so the two hits do not overwrite each other and the
    // result has to be chosen across rays.
    ProbeOf(high)->hitRay = 3;
    ProbeOf(high)->hitFraction = 0.49f;
    ASSERT_TRUE(grids.GroundBelow(5, 5, z));
    EXPECT_NEAR(z, 2.0f, 1e-3f);
    // With the high hit switched off the answer falls back to z 0, so nothing is carried over from
    // the previous call.
    ProbeOf(high)->hitRay = -1;
    ASSERT_TRUE(grids.GroundBelow(5, 5, z));
    EXPECT_NEAR(z, 0.0f, 1e-3f);
}

TEST_F(LevelGridsTest, ShadowQueryStopsAtTheFirstRefusal)
{
    YSceneNode* caster = At(50, 50, 5);
    YSceneNode* casterPart = At(51, 50, 5, 1, caster);
    YSceneNode* a = At(10, 10, 5);
    YSceneNode* b = At(90, 90, 5);
    float corners[8][3];
    for (int i = 0; i < 8; ++i) {
        corners[i][0] = (i & 1) ? 100.0f : 0.0f;
        corners[i][1] = (i & 2) ? 100.0f : 0.0f;
        corners[i][2] = (i & 4) ? 10.0f : 0.0f;
    }
    const YVolumeQuery v = Wide();
    EXPECT_EQ(grids.QueryShadowReceivers(v, corners, caster), 1);
    EXPECT_TRUE(Seen(a) && Seen(b));
    EXPECT_FALSE(Seen(caster) || Seen(casterPart));
    // The probe receives the caller's own corner array as its argument, not a copy.
    EXPECT_EQ(ProbeOf(a)->lastArgument, static_cast<void*>(corners));

    // Both refuse because the visit order is not fixed: whichever comes first has to end the
    // query.
    ProbeOf(a)->accept = ProbeOf(b)->accept = false;
    seen.clear();
    EXPECT_EQ(grids.QueryShadowReceivers(v, corners, caster), 0);
    EXPECT_EQ(seen.size(), 1u);  // stopped at once
    // The marks are cleared: the next query meets both again.
    ProbeOf(a)->accept = ProbeOf(b)->accept = true;
    seen.clear();
    EXPECT_EQ(grids.QueryShadowReceivers(v, corners, caster), 1);
    EXPECT_EQ(seen.size(), 2u);
}

// The body at the origin has radius 2. The level node and the turret lie 3 away, within the summed
// radii of 4, and are the only pairs expected; the node at 40 is out of reach.
TEST_F(LevelGridsTest, StaticCollisionLeavesOutBodiesAndItsOwnNode)
{
    YSceneNode* body = At(0, 0, 0, 2);
    YSceneNode* level = At(3, 0, 0, 2);
    YSceneNode* rigid = At(-3, 0, 0, 2);
    rigid->flags |= YSceneNode::kHasBody;
    YSceneNode* rigidRoot = At(0, 3, 0, 2);
    rigidRoot->flags |= YSceneNode::kHasBody;
    YSceneNode* rigidPart = At(0, 3.5f, 0, 1, rigidRoot);
    YSceneNode* far = At(40, 0, 0, 2);
    // A car's model in the grid (for the shots) meets bodies in their own
    // pass, as does a part of it; an entity that is no car stays static.
    Entity car(true), turret(false);
    YSceneNode* carRoot = At(0, -3, 0, 2);
    carRoot->SetOwner(&car);
    YSceneNode* carPart = At(0, -3.5f, 0, 1, carRoot);
    YSceneNode* turretRoot = At(0, 0, 3, 2);
    turretRoot->SetOwner(&turret);
    YContactSide record, scratch;
    record.node = body;
    Sink sink;
    grids.CollideWithStaticNodes(record, scratch, sink);
    // Either order passes, but the exact lists rule out duplicates and a pair of the body with
    // itself.
    EXPECT_TRUE((sink.pairs == std::vector<YSceneNode*>{level, turretRoot}) ||
                (sink.pairs == std::vector<YSceneNode*>{turretRoot, level}));
    carRoot->SetOwner(nullptr);
    turretRoot->SetOwner(nullptr);
    (void)rigidPart;
    (void)carPart;
    (void)far;
}

TEST_F(LevelGridsTest, DynamicListVisitsCollisionSubtreesButTheMover)
{
    YSceneNode* mover = At(20, 5, 5);
    YSceneNode* door = At(40, 5, 5);
    YSceneNode* plain = At(60, 5, 5);
    // The node keeps kCollision and loses only the subtree flag, so that flag alone decides
    // whether the list pass visits it.
    plain->flags &= ~YSceneNode::kSubtreeCollision;
    YRenderRecord r[3];
    YRecordList list;
    YSceneNode* nodes[3] = {mover, door, plain};
    for (int i = 0; i < 3; ++i) {
        r[i].node = nodes[i];
        list.PushFront(&r[i]);
    }
    YMoverQuery q = Segment(0, 100);
    q.skip = mover;
    // A static call that works from the list alone; the nodes' entries in the grid play no part.
    YLevelGrids::CollideWithDynamicNodes(list, q);
    EXPECT_TRUE(seen == std::vector<YSceneNode*>{door});
}

TEST_F(LevelGridsTest, ItemsEnterTheCellsOfTheirSphere)
{
    int item = 0, far = 0;
    const float p[3] = {25, 25, 5}, q[3] = {500, 500, 5};
    // The sphere spans 19 to 31 on x and y, which is 1.9 to 3.1 cells.
    EXPECT_TRUE(grids.InsertItem(&item, p, 6.0f));  // x and y cells 1..3 of 10
    EXPECT_TRUE(grids.InsertItem(&far, q, 1.0f));
    const float nan[3] = {std::nanf(""), 0, 0};
    EXPECT_FALSE(grids.InsertItem(&item, nan, 1.0f));
    std::vector<void*> found;
    // This box lies within cell 2 on both axes, so the item is met once and the one at 500 is not.
    const float a[3] = {20.5f, 20.5f, 5}, b[3] = {20.6f, 20.6f, 5};
    grids.ItemGrid().ForEachInBox(a, b, [&](void* t) { found.push_back(t); });
    EXPECT_TRUE(found == std::vector<void*>{&item});
    found.clear();
    // A single point in x cell 4 and y cell 1: the item covers that y cell but not the x cell, so
    // one matching axis is not enough.
    const float c[3] = {40.5f, 10.5f, 5};
    grids.ItemGrid().ForEachInBox(c, c, [&](void* t) { found.push_back(t); });
    EXPECT_TRUE(found.empty());
}

namespace {

// A node entered into the node grid as the level does it leaves the grid
// when it is freed, with its children: no query meets it again.
TEST_F(LevelGridsTest, AFreedNodeAndItsChildrenLeaveTheNodeGrid)
{
    host.links.nodeGrid = &grids.NodeGrid();
    // Unlike At, this leaves the entry to AddToWorld, which reaches the grid through the host's
    // link and sets kInGrid.
    auto entered = [&](float x, YSceneNode* parent) {
        YSceneNode* n = pool.Alloc(false);
        if (parent)
            parent->AttachChild(n, false);
        n->world.SetIdentity();
        n->world.m[9] = x;
        n->radius = 3.0f;
        const float box[6] = {x, 0, 0, 3, 3, 3};
        std::copy(box, box + 6, n->box);
        n->flags |= YSceneNode::kBoxValid | YSceneNode::kCollision | YSceneNode::kSubtreeCollision;
        n->SetVisual(new Probe(&host, &seen));
        n->AddToWorld(nullptr, nullptr, true);
        EXPECT_TRUE(n->flags & YSceneNode::kInGrid);
        return n;
    };
    YSceneNode* stays = entered(0.0f, nullptr);
    YSceneNode* goes = entered(4.0f, nullptr);
    YSceneNode* child = entered(25.0f, goes);
    const YCellGrid& g = grids.NodeGrid();
    // Freed records stay in the total and are counted as free as well, so the difference is the
    // number in use: one for each of the three nodes.
    const int32_t records = g.RecordCount() - g.FreeRecordCount();
    const int32_t entries = g.EntryCount() - g.FreeEntryCount();
    const float lo[3] = {-50, -50, -50}, hi[3] = {50, 50, 50};
    ASSERT_EQ(records, 3);
    std::vector<YSceneNode*> before = Candidates(lo, hi);
    ASSERT_NE(std::find(before.begin(), before.end(), goes), before.end());
    // Kept only to compare addresses. After the free they must not be dereferenced.
    const YSceneNode* goneParent = goes;
    const YSceneNode* goneChild = child;
    pool.Free(goes);
    const std::vector<YSceneNode*> after = Candidates(lo, hi);
    EXPECT_EQ(std::count(after.begin(), after.end(), goneParent), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), goneChild), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), stays), 1);
    EXPECT_EQ(g.RecordCount() - g.FreeRecordCount(), records - 2);
    // Only a decrease is checked, because the number of entries depends on how many cells each
    // node covers.
    EXPECT_LT(g.EntryCount() - g.FreeEntryCount(), entries);
    pool.Free(stays);
    EXPECT_EQ(g.RecordCount(), g.FreeRecordCount()) << "the grid is empty";
    EXPECT_EQ(g.EntryCount(), g.FreeEntryCount());
    // The grids belong to this fixture and are destroyed before the inherited host, so the link
    // must not outlive the test.
    host.links.nodeGrid = nullptr;
}

}  // namespace
