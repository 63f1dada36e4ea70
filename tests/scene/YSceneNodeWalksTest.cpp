/*
 * Checks the recursive walks over a small scene tree: name search, show and hide, helper
 * extraction, collision marks, opacity, and the segment, ray bundle, volume and tree-against-tree
 * queries. The WalkTest fixture builds a fresh tree with one switch child for each test, which
 * then sets flags, radii and transforms by hand. Collision walks depend on order: leaf nodes get
 * kCollision first, then MarkCollisionSubtree carries kSubtreeCollision up to the root, and only
 * then is the tree walked. Probe objects and a recording sink capture which nodes a walk reached.
 */
#include "core/YMath.h"
#include "scene/YNodeAttachment.h"
#include "scene/YObject.h"
#include "scene/YScaledValueNode.h"
#include "scene/YSceneNode.h"
#include "scene/YSwitchAttachment.h"
#include "tests/scene/SceneTestKit.h"

namespace {

struct WalkTest : SceneTest {
    // root "car" -> "body" -> "gun"; a switch child "damage" whose entry 0 is "ok".
    WalkTest()
    {
        root = Node();
        root->SetName("car");
        body = Child(root, "body");
        gun = Child(body, "gun");
        // m[9] to m[11] hold the translation. The gun sits 1 along x from the body and the body 2
        // along y from the root, so the update below, which must follow both writes, puts the gun
        // at (1, 2, 0).
        gun->local.m[9] = 1;
        body->local.m[10] = 2;
        body->UpdateWorldMatrix(&root->world);
        sw = pool.Alloc(true);
        sw->SetName("damage");
        root->AttachChild(sw, false);
        YSwitchAttachment* a = sw->FindSwitch();
        a->SetEntryCount(1);
        ok = pool.Alloc(false);
        ok->SetName("ok");
        // The node ok is never attached as a child. A walk reaches it only through this entry,
        // which is how the tests see that a walk also goes into switch entries.
        a->SetEntry(sw, 0, ok, 0, 1, 0, 1);
    }
    YSceneNode* Child(YSceneNode* parent, const char* name)
    {
        YSceneNode* c = pool.Alloc(false);
        c->SetName(name);
        parent->AttachChild(c, false);
        return c;
    }
    YSceneNode *root, *body, *gun, *sw, *ok;
};

}  // namespace

TEST_F(WalkTest, FindByNameIgnoresCaseAndSearchesEntries)
{
    EXPECT_EQ(root->FindByName("BODY"), body);
    EXPECT_EQ(root->FindByName("ok"), ok);
    EXPECT_EQ(root->FindByName("missing"), nullptr);
}

TEST_F(WalkTest, ShowOnAShownRootDoesNothing)
{
    // Only the gun is hidden while the root stays shown, so the first check proves that showing an
    // already visible root does not go down the tree.
    gun->flags |= YSceneNode::kHidden;
    root->ShowSubtree(true);
    EXPECT_NE(gun->flags & YSceneNode::kHidden, 0u);
    root->ShowSubtree(false);
    EXPECT_NE(ok->flags & YSceneNode::kHidden, 0u);
    EXPECT_NE(body->flags & YSceneNode::kHidden, 0u);
}

TEST_F(WalkTest, HelperPositions)
{
    // The non-zero start values give the zero below its meaning: a failed search still clears the
    // output position.
    float p[3] = {9, 9, 9};
    EXPECT_FALSE(root->ExtractHelperPosition("nothing", p, true));
    EXPECT_EQ(p[0], 0.0f);
    const int live = pool.LiveCount();
    EXPECT_TRUE(root->ExtractHelperPosition("gun", p, true));
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], 2.0f);
    EXPECT_EQ(pool.LiveCount(), live - 1);
    EXPECT_EQ(root->FindByName("gun"), nullptr);
    EXPECT_TRUE(root->ExtractHelperPosition("car", p, true));
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[1], 0.0f);
    EXPECT_EQ(pool.LiveCount(), live - 1);  // the root is not freed
}

TEST_F(WalkTest, CollisionMarksReachTheRoot)
{
    gun->flags |= YSceneNode::kCollision;
    EXPECT_TRUE(root->MarkCollisionSubtree());
    for (YSceneNode* n : {gun, body, root})
        EXPECT_NE(n->flags & YSceneNode::kSubtreeCollision, 0u);
    EXPECT_EQ(sw->flags & YSceneNode::kSubtreeCollision, 0u);
}

TEST_F(WalkTest, OpacityReachesEntriesAndDamageRecordDrivesSwitches)
{
    root->SetOpacity(0.25f);
    EXPECT_EQ(ok->opacity, 0.25f);
    EXPECT_EQ(gun->opacityTarget, 0.25f);

    sw->flags |= YSceneNode::kThresholdSwitch;
    YSwitchAttachment* a = sw->FindSwitch();
    a->SetEntryCount(2);
    YSceneNode* wreck = pool.Alloc(false);
    a->SetEntry(sw, 0, ok, 0, 50, 0, 50);
    a->SetEntry(sw, 1, wreck, 50, 100, 50, 100);
    YScaledValue v;
    // Taken as it is, 0.7 would fall under entry 0's end of 50. The expected index 1 therefore
    // means that ApplyToNode scales the value up before the switch sees it.
    v.value = 0.7f;
    ApplyToNode(v);  // no node: nothing
    EXPECT_EQ(a->currentIndex, 0);
    v.node = root;
    ApplyToNode(v);
    EXPECT_EQ(a->currentIndex, 1);
}

TEST(SegmentHitsBoxTest, Cases)
{
    const float mn[3] = {0, 0, 0}, mx[3] = {1, 1, 1};
    // A hit needs one stretch of the segment to lie inside the x, y and z slabs at once. In the
    // last case x allows t from 1/3 to 2/3 and y from 0 to 2/3, so they overlap. In the fourth the
    // extended line would reach the box, but the segment ends at x = -2.
    const struct {
        float from[3], to[3];
        bool hit;
    } cases[] = {
        {{0.5f, 0.5f, 0.5f}, {5, 5, 5}, true},        // starts inside
        {{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true},    // crosses
        {{-1, 2, 0.5f}, {2, 2, 0.5f}, false},         // parallel outside the y slab
        {{-3, 0.5f, 0.5f}, {-2, 0.5f, 0.5f}, false},  // stops short
        {{-1, 0, 0.5f}, {2, 1.5f, 0.5f}, true},
    };
    for (const auto& c : cases) {
        YSegment s;
        s.Set(c.from, c.to);
        EXPECT_EQ(SegmentHitsBox(mn, mx, s), c.hit) << c.from[0] << "," << c.from[1];
    }
}

TEST_F(WalkTest, SegmentQuerySkipNodeVisitsNothing)
{
    YSegment s;
    const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    s.Set(a, b);
    s.skip = root;
    EXPECT_TRUE(root->QuerySegment(s));
}

TEST_F(WalkTest, RayBundleMissesAFarBox)
{
    struct Probe : YObject {
        using YObject::YObject;
        void HitBySphere(YSceneNode*, YRayBundleQuery&) override { ++hits; }
        int hits = 0;
    };
    auto* probe = new Probe(&host);
    YSceneNode* n = Node();
    n->SetVisual(probe);
    n->flags |= YSceneNode::kCollision | YSceneNode::kBoxValid;
    const float box[6] = {0, 0, 0, 1, 1, 1};
    std::copy(box, box + 6, n->box);
    YRayBundleQuery q;
    // The bundle's bounds reach 0.5 from the centre. With y at 10 they are far from the node's
    // box; with y at 0 they span x from 0.7 to 1.7 and overlap 0 to 1, although the centre itself
    // lies outside.
    q.half[0] = q.half[1] = q.half[2] = 0.5f;
    q.centre[0] = 1.2f;
    q.centre[1] = 10;
    n->HitBySphere(q);
    EXPECT_EQ(probe->hits, 0);
    q.centre[1] = 0;
    n->HitBySphere(q);
    EXPECT_EQ(probe->hits, 1);
}

namespace {
struct RecordingSink : YCollisionSink {
    void CollideBodies(YContactSide& a, YContactSide& b, bool tree) override
    {
        pairs.push_back({a.node, b.node});
        trees += tree;
    }
    void CollideWithStaticNodes(YContactSide& r) override { statics.push_back(r.node); }
    std::vector<std::pair<YSceneNode*, YSceneNode*>> pairs;
    std::vector<YSceneNode*> statics;
    int trees = 0;
};
}  // namespace

TEST_F(WalkTest, CollisionWalksFollowTheSubtreeFlags)
{
    body->radius = 5;
    gun->radius = 1;
    gun->flags |= YSceneNode::kCollision;
    root->MarkCollisionSubtree();
    RecordingSink sink;
    YContactSide record;
    root->CollectCollisionNodes(record, sink);
    ASSERT_EQ(sink.statics.size(), 1u);
    EXPECT_EQ(sink.statics[0], gun);

    // Another tree: one collision node near the gun, one far away.
    YSceneNode* other = Node();
    // This radius encloses both children, so the far node has to be rejected by its own sphere.
    // The near node's centre is 0.5 from the gun's, less than the radius sum of 1.5, while the far
    // one is 49 away.
    other->radius = 100;
    YSceneNode* nearNode = pool.Alloc(false);
    YSceneNode* farNode = pool.Alloc(false);
    other->AttachChild(nearNode, false);
    other->AttachChild(farNode, false);
    nearNode->radius = farNode->radius = 0.5f;
    YMatrix34 m = nearNode->local;
    m.m[9] = 1.5f;
    m.m[10] = 2;
    nearNode->SetTransform(m);
    m.m[9] = 50;
    farNode->SetTransform(m);
    nearNode->flags |= YSceneNode::kCollision;
    farNode->flags |= YSceneNode::kCollision;
    other->MarkCollisionSubtree();
    YContactSide first, second;
    second.mode = 1;
    root->CollideSubtree(first, second, other, sink);
    ASSERT_EQ(sink.pairs.size(), 1u);
    EXPECT_EQ(sink.pairs[0].first, gun);
    EXPECT_EQ(sink.pairs[0].second, nearNode);
    EXPECT_EQ(sink.trees, 1);
}

TEST_F(WalkTest, VolumeQuerySkipsHiddenAndFarNodes)
{
    struct Probe : YObject {
        using YObject::YObject;
        bool QueryVolume(const YVolumeQuery&, void*, YSceneNode*) override
        {
            ++visits;
            return true;
        }
        int visits = 0;
    };
    auto* probe = new Probe(&host);
    YSceneNode* n = Node();
    n->SetVisual(probe);
    n->radius = 1;
    n->flags |= YSceneNode::kBoxValid;
    YVolumeQuery v{};
    for (int a = 0; a < 3; ++a) {
        v.axes[a].dir[a] = 1;
        v.axes[a].lower = -2;
        v.axes[a].upper = 2;
    }
    EXPECT_TRUE(n->QueryVolume(v, nullptr, false));
    EXPECT_EQ(probe->visits, 1);
    v.axes[0].lower = 5;  // the sphere lies wholly below
    v.axes[0].upper = 9;
    n->QueryVolume(v, nullptr, false);
    EXPECT_EQ(probe->visits, 1);
    // The slab is now -2 to 9 and holds the sphere again, so the hidden flag alone explains why
    // the count stays at 1.
    v.axes[0].lower = -2;
    n->flags |= YSceneNode::kHidden;
    n->QueryVolume(v, nullptr, false);
    EXPECT_EQ(probe->visits, 1);
}
