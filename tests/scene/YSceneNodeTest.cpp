/*
 * Exercises scene nodes together with their pool, registry and owners: transforms, parenting,
 * bounds, switches, cloning and freeing. A change to one node often shows elsewhere, so many
 * checks read its parent, its owner, a shared visual or the pool's count afterwards. Nodes from
 * Node() are freed by the fixture through its owned list, while those from pool.Alloc must be
 * attached, added to that list or freed by the test. An owner on the stack has to be unset before
 * it goes out of scope if its node lives on.
 */
#include "scene/YSceneNode.h"

#include <cmath>

#include "scene/YNodeAttachment.h"
#include "scene/YNodeOwner.h"
#include "scene/YObject.h"
#include "scene/YSwitchAttachment.h"
#include "tests/scene/SceneTestKit.h"

namespace {

// Counts the calls a node makes to its owner, which shows whether a change was passed on or
// ignored.
class CountingOwner : public YNodeOwner {
public:
    // The last argument is kept even when it is null, which is how a freed node takes leave of its
    // owner.
    void AttachNode(YSceneNode* n) override { attached = n, ++attachCalls; }
    void SetPoseMatrix(const YMatrix34&) override { ++poseCalls; }
    bool IsKindOf(int32_t) const override { return false; }
    uint32_t EntityFlags() const override { return 0; }
    bool ShadowClip(float*, float*) const override { return false; }
    YSceneNode* attached = nullptr;
    int attachCalls = 0;
    int poseCalls = 0;
};

YMatrix34 Translation(float x, float y, float z)
{
    YMatrix34 m;
    m.SetIdentity();
    // Elements 9 to 11 of the matrix hold the translation.
    m.m[9] = x;
    m.m[10] = y;
    m.m[11] = z;
    return m;
}

}  // namespace

using SceneNodeTest = SceneTest;

TEST_F(SceneNodeTest, FreshNodeHasInitialValues)
{
    for (bool sw : {false, true}) {
        YSceneNode* n = Node(sw);
        YMatrix34 id;
        id.SetIdentity();
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(n->local.m[i], id.m[i]);
            EXPECT_EQ(n->world.m[i], id.m[i]);
            EXPECT_EQ(n->invWorld.m[i], id.m[i]);
        }
        EXPECT_EQ(n->radius, 0.0f);
        // An index of -1 means that the node is in no registry slot.
        EXPECT_EQ(n->registryIndex, -1);
        EXPECT_EQ(n->opacity, 1.0f);
        EXPECT_EQ(n->opacityTarget, 1.0f);
        EXPECT_EQ(n->visual, nullptr);
        EXPECT_EQ(n->flags, sw ? YSceneNode::kSwitch : 0u);
        if (sw) {
            ASSERT_NE(n->FindSwitch(), nullptr);
            EXPECT_EQ(n->FindSwitch()->Count(), 0);
        }
    }
}

TEST_F(SceneNodeTest, NullVisualStillMarksTheAncestors)
{
    YSceneNode* root = Node();
    YSceneNode* child = pool.Alloc(false);
    root->AttachChild(child, false);
    EXPECT_EQ(root->flags & YSceneNode::kSubtreeVisual, 0u);
    child->SetVisual(nullptr);
    // The flag records that SetVisual was called, not that a visual exists, and the ancestors are
    // marked on the strength of it.
    EXPECT_NE(child->flags & YSceneNode::kVisualSet, 0u);
    root->UpdateSubtreeFlags();
    EXPECT_NE(root->flags & YSceneNode::kSubtreeVisual, 0u);
}

TEST_F(SceneNodeTest, TransformWithinToleranceChangesNothing)
{
    YSceneNode* n = Node();
    CountingOwner owner;
    n->SetOwner(&owner);
    YMatrix34 m = Translation(1, 2, 3);
    n->SetTransform(m);
    EXPECT_EQ(owner.poseCalls, 1);
    EXPECT_FLOAT_EQ(n->world.m[10], 2.0f);
    // The flag is cleared so that the check below sees only what the next call does.
    n->flags &= ~YSceneNode::kMoved;
    YMatrix34 near = m;
    // Two elements differ by 0.0009, each within the tolerance, so the call is dropped: the owner
    // hears nothing and the node does not count as moved.
    near.m[9] += 0.0009f;
    near.m[0] -= 0.0009f;
    n->SetTransform(near);
    EXPECT_EQ(owner.poseCalls, 1);
    EXPECT_EQ(n->flags & YSceneNode::kMoved, 0u);
    // A difference of 0.002 in one element is beyond the tolerance, and that alone makes the whole
    // matrix count as changed.
    near.m[4] += 0.002f;
    n->SetTransform(near);
    EXPECT_EQ(owner.poseCalls, 2);
    n->SetOwner(nullptr);
}

TEST_F(SceneNodeTest, WorldMatricesFollowTheParentAndKeepWorld)
{
    YSceneNode* root = Node();
    root->SetTransform(Translation(10, 0, 0));
    YSceneNode* child = pool.Alloc(false);
    child->local = Translation(10, 5, 0);
    // The child has no parent yet, so its world matrix is simply its local one.
    child->world = child->local;
    root->AttachChild(child, true);  // stays at (10, 5, 0)
    EXPECT_FLOAT_EQ(child->world.m[9], 10.0f);
    // Keeping the world position means solving for the local one: 10 - 10 = 0 in x.
    EXPECT_FLOAT_EQ(child->local.m[9], 0.0f);
    root->SetTransform(Translation(20, 0, 0));
    // The local offset is still 0, so the child follows its parent to 20, and its inverse moves to
    // -20 in the same call.
    EXPECT_FLOAT_EQ(child->world.m[9], 20.0f);
    EXPECT_FLOAT_EQ(child->invWorld.m[9], -20.0f);
    EXPECT_EQ(child->Detach(true), 1);
    EXPECT_FLOAT_EQ(child->world.m[9], 20.0f);
    // A node without a parent has nothing to detach from, which is reported as 0.
    EXPECT_EQ(child->Detach(true), 0);
    // Once detached, the child is no longer freed with the root, so the test must do it.
    pool.Free(child);
}

TEST_F(SceneNodeTest, NodeWithOwnerHasTheCubeOfItsRadius)
{
    YSceneNode* n = Node();
    auto* visual = new YObject(&host);
    const float pts[6] = {-1, -2, -3, 1, 2, 3};
    visual->SetBoundsFromPoints(pts, 2);
    n->SetVisual(visual);
    n->SetTransform(Translation(5, 0, 0));
    n->RecomputeBox();
    EXPECT_NE(n->flags & YSceneNode::kBoxValid, 0u);
    // The points span -2 to 2 in y, so the half size is 2. Elements 3 to 5 hold half sizes and 0
    // to 2 the centre.
    EXPECT_FLOAT_EQ(n->box[4], 2.0f);
    CountingOwner owner;
    n->SetOwner(&owner);
    // Setting the owner alone is not relied on to change the box, so it is computed again. The
    // visual's extents of 1, 2 and 3 then give way to the radius on all axes.
    n->RecomputeBox();
    EXPECT_EQ(n->flags & YSceneNode::kBoxValid, 0u);
    for (int a = 0; a < 3; ++a)
        EXPECT_FLOAT_EQ(n->box[3 + a], n->radius);
    EXPECT_FLOAT_EQ(n->box[0], 5.0f);
    n->SetOwner(nullptr);
}

TEST_F(SceneNodeTest, FreeReleasesVisualChildrenAndTellsTheOwner)
{
    auto* shared = new YObject(&host);
    YSceneNode* root = pool.Alloc(false);
    YSceneNode* child = pool.Alloc(false);
    root->AttachChild(child, false);
    root->SetVisual(shared);
    child->SetVisual(shared);
    // A new object starts with no references and each SetVisual adds one, so two nodes sharing it
    // make 2.
    EXPECT_EQ(shared->refCount, 2);
    shared->AddRef();  // a third holder keeps it alive
    CountingOwner owner;
    root->SetOwner(&owner);
    const int live = pool.LiveCount();
    pool.Free(root);
    // Free takes the pointer by reference and sets it to null, but other copies, such as child,
    // are left dangling.
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(pool.LiveCount(), live - 2);
    // Freeing the root frees the child too, and each gives up its reference: 3 - 2 = 1.
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(owner.attachCalls, 1);
    EXPECT_EQ(owner.attached, nullptr);
    shared->Release();
    // Freed records come back newest first.
    YSceneNode* again = pool.Alloc(false);
    EXPECT_EQ(pool.LiveCount(), live - 1);
    pool.Free(again);
}

TEST_F(SceneNodeTest, PoolGrowsByPagesOf256)
{
    std::vector<YSceneNode*> nodes;
    for (int i = 0; i < 300; ++i)
        nodes.push_back(pool.Alloc(false));
    // 300 nodes do not fit in one page of 256, so a second is added and the capacity becomes 2 *
    // 256 = 512.
    EXPECT_EQ(pool.PageCount(), 2);
    EXPECT_EQ(pool.Capacity(), 512);
    // The loop variable is a reference because Free needs a pointer it can set to null.
    for (YSceneNode*& n : nodes)
        pool.Free(n);
    EXPECT_EQ(pool.LiveCount(), 0);
}

TEST_F(SceneNodeTest, RegistryReusesFreedSlots)
{
    YSceneNode* n[4] = {Node(), Node(), Node(), Node()};
    EXPECT_EQ(registry.Register(n[0]), 0);
    EXPECT_EQ(registry.Register(n[1]), 1);
    EXPECT_EQ(registry.Register(n[2]), 2);
    EXPECT_EQ(registry.Register(n[2]), 2);  // keeps its index
    registry.Unregister(n[1]);
    EXPECT_EQ(n[1]->registryIndex, -1);
    // The freed index 1 is used again before a new index 3 would be handed out.
    EXPECT_EQ(registry.Register(n[3]), 1);
    EXPECT_EQ(registry.At(1), n[3]);
    // Freeing a node gives its slot back.
    YSceneNode* gone = n[0];
    // The first entry in the owned list is n[0]. It is removed so that the fixture does not free
    // the node a second time.
    owned.erase(owned.begin());
    pool.Free(gone);
    // Nothing unregistered this node by hand, so freeing it must have cleared the slot, or the
    // registry would point at a freed record.
    EXPECT_EQ(registry.At(0), nullptr);
    YSceneNode* next = Node();
    EXPECT_EQ(registry.Register(next), 0);
}

TEST_F(SceneNodeTest, CloningASwitchCopiesEntriesAndChoice)
{
    YSceneNode* sw = Node(true);
    sw->flags |= YSceneNode::kThresholdSwitch;
    YSwitchAttachment* a = sw->FindSwitch();
    a->SetEntryCount(2);
    YSceneNode* e0 = pool.Alloc(false);
    YSceneNode* e1 = pool.Alloc(false);
    e0->SetName("low");
    e1->SetName("high");
    a->SetEntry(sw, 0, e0, 0, 10, 0, 10);
    a->SetEntry(sw, 1, e1, 10, 20, 10, 20);
    // Index 2 is past the count of 2 set above, so the switch grows to 3 entries. An entry may
    // have no node.
    a->SetEntry(sw, 2, nullptr, 20, 100000, 20, 100000);
    sw->SetSwitchValue(15);
    // The value 15 lies in the second range, from 10 to 20, so index 1 is chosen.
    EXPECT_EQ(a->currentIndex, 1);
    YSceneNode* copy = sw->CloneTree();
    owned.push_back(copy);
    YSwitchAttachment* b = copy->FindSwitch();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Count(), 3);
    EXPECT_EQ(b->currentIndex, 1);
    // The loop covers only the entries that have nodes. These must be separate copies parented to
    // the new switch, or the two trees would share children.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(b->Entry(i).node, a->Entry(i).node);
        EXPECT_STREQ(b->Entry(i).node->name, a->Entry(i).node->name);
        EXPECT_EQ(b->Entry(i).node->parent, copy);
        EXPECT_EQ(b->Entry(i).weight, a->Entry(i).weight);
        EXPECT_EQ(b->Entry(i).fullUntil, a->Entry(i).fullUntil);
    }
    EXPECT_EQ(b->Entry(2).node, nullptr);
}

TEST_F(SceneNodeTest, CloneKeepsTheGridFlagOff)
{
    YSceneNode* n = Node();
    n->flags |= YSceneNode::kInGrid | YSceneNode::kCollision;
    YSceneNode* copy = n->CloneTree();
    owned.push_back(copy);
    // The flag tells that a node has been entered in the grid, which is not true of a fresh copy.
    EXPECT_EQ(copy->flags & YSceneNode::kInGrid, 0u);
    EXPECT_NE(copy->flags & YSceneNode::kCollision, 0u);
}

TEST_F(SceneNodeTest, BoundsInOwnSpaceAndUpward)
{
    YSceneNode* root = Node();
    YSceneNode* child = pool.Alloc(false);
    root->AttachChild(child, false);
    auto* visual = new YObject(&host);
    const float pts[6] = {-1, -1, -1, 1, 1, 1};
    visual->SetBoundsFromPoints(pts, 2);
    child->SetVisual(visual);
    child->SetTransform(Translation(10, 0, 0));
    YBox b;
    root->ComputeBoundingSphere(b);
    // The box is given in the root's own space: the child's -1 to 1 shifted by 10 gives 9 to 11.
    EXPECT_FLOAT_EQ(b.min[0], 9.0f);
    EXPECT_FLOAT_EQ(b.max[0], 11.0f);
    // The radius is measured from the root's origin to the farthest corner, (11, 1, 1): the root
    // of 121 + 1 + 1, about 11.09.
    EXPECT_NEAR(root->radius, std::sqrt(11.0f * 11.0f + 2.0f), 1e-4f);
    // A shadow caster reaches at least the clip range (-2, 15).
    root->flags |= YSceneNode::kShadowCaster;
    host.raceRunning = true;
    root->ComputeBoundingSphere(b);
    // The clip range's far end of 15 is larger than the 11.09 found before, so it becomes the
    // radius.
    EXPECT_FLOAT_EQ(root->radius, 15.0f);

    root->UpdateBoundsUpward();
    EXPECT_NE(root->flags & YSceneNode::kBoxValid, 0u);
    // Bounds of 9 to 11 put the centre at 10.
    EXPECT_FLOAT_EQ(root->box[0], 10.0f);
    child->SetTransform(Translation(20, 0, 0));
    // The call is made on the child, yet the root's box must follow: 19 to 21 gives a centre of
    // 20.
    child->UpdateBoundsUpward();
    EXPECT_FLOAT_EQ(root->box[0], 20.0f);
}

TEST_F(SceneNodeTest, CameraFacingBoxesWithKeptScaleBecomeCircles)
{
    YSceneNode* n = Node();
    auto* visual = new YObject(&host);
    const float pts[6] = {-3, -1, 0, 3, 1, 2};
    visual->SetBoundsFromPoints(pts, 2);
    n->SetVisual(visual);
    n->flags |= YSceneNode::kCameraFacing | YSceneNode::kKeepScale;
    n->RecomputeBox();
    EXPECT_NE(n->flags & YSceneNode::kBoxValid, 0u);
    // The half sizes 3 and 1 are replaced by the circle around them, the root of 9 + 1, so the box
    // still holds the visual when it turns in that plane. The z half size stays 1.
    EXPECT_NEAR(n->box[3], std::sqrt(10.0f), 1e-5f);
    EXPECT_NEAR(n->box[4], std::sqrt(10.0f), 1e-5f);
    EXPECT_FLOAT_EQ(n->box[5], 1.0f);
    n->flags &= ~YSceneNode::kKeepScale;  // camera-facing alone: the sphere's cube
    n->RecomputeBox();
    EXPECT_EQ(n->flags & YSceneNode::kBoxValid, 0u);
    // The z half size is no longer 1 but the radius, which shows that the cube replaced the
    // flatter box.
    EXPECT_FLOAT_EQ(n->box[5], n->radius);
}
