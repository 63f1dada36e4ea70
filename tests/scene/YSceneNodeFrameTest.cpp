// The frame walks: the cull pass with its plane mask, occluders and the
// subtree shortcut, the update and draw walks, switch entries, and the
// static-lighting walk. The view is the default one: at the origin, looking
// down -z; nodes sit 10 m below the camera.
#include <algorithm>

#include "scene/YNodeOwner.h"
#include "scene/YSwitchAttachment.h"
#include "scene/mesh/YClipVolume.h"
#include "tests/scene/FrameTestKit.h"
#include "tests/scene/SceneTestKit.h"

namespace {

// Runs the frame walks against a renderer that records what is done to each visual, so tests can
// compare the trace by name and order. Only root nodes are kept for freeing, since freeing a node
// frees its children too.
class FrameWalkTest : public ::testing::Test {
protected:
    FrameWalkTest() : rend(&rendHost), pool(&host, &registry), view(&host)
    {
        host.renderer = &rend;
        host.log = &rend;
        host.Attach(pool);
        view.Update(0.0f, 750.0f, nullptr);
        // Clearing the queues after the view update keeps that setup out of what a test sees.
        rend.ClearQueues();
    }
    ~FrameWalkTest() override
    {
        // The nodes go back in the destructor's body, while the pool and the host are still alive.
        for (YSceneNode* n : roots)
            pool.Free(n);
    }

    /// A node with a visual named after it, 10 m in front of the camera.
    YSceneNode* Make(const char* name, YSceneNode* parent = nullptr, bool withSwitch = false)
    {
        YSceneNode* n = pool.Alloc(withSwitch);
        n->SetVisual(new RecVisual(&host, &rend, name));
        n->SetName(name);
        if (parent)
            parent->AttachChild(n, false);
        else
            roots.push_back(n);
        // A child gets offset 0 from its parent, so it also ends up 10 m in front of the camera.
        PlaceNode(*n, 0.0f, 0.0f, parent ? 0.0f : -10.0f, 1.0f);
        return n;
    }
    /// Gives a node a valid world box around its position.
    static void GiveBox(YSceneNode& n, float half)
    {
        // The box is stored as a centre in 0 to 2 and half sizes in 3 to 5. The centre is copied
        // from the world matrix once, so the node must be placed before this is called.
        n.flags |= YSceneNode::kBoxValid;
        for (int k = 0; k < 3; ++k) {
            n.box[k] = n.world.m[9 + k];
            n.box[3 + k] = half;
        }
    }
    std::vector<std::string> Walk() const { return rend.FrameTrace(); }
    bool Logged(const std::string& what) const
    {
        const auto t = Walk();
        return std::find(t.begin(), t.end(), what) != t.end();
    }
    void Cull(YSceneNode* n)
    {
        // The walk puts accepted nodes into the array and raises count, so after culling one root
        // a count of 0 means it was rejected.
        YSceneNode* array[4];
        int32_t count = 0;
        n->CullTopLevel(&view, array, count);
        lastCount = count;
    }

    // The order of these members matters: rend takes the address of rendHost, pool those of host
    // and registry, and view that of host. Members are built in this order and destroyed in
    // reverse.
    TestHost rendHost;
    FrameRend rend;
    FrameHost host;
    YNodeRegistry registry;
    YNodePool pool;
    YView view;
    std::vector<YSceneNode*> roots;
    int32_t lastCount = 0;
};

// An owner that claims type 4 and ignores what it is told, which is all the static-lighting test
// needs.
class Owner : public YNodeOwner {
public:
    void AttachNode(YSceneNode*) override {}
    void SetPoseMatrix(const YMatrix34&) override {}
    bool IsKindOf(int32_t type) const override { return type == 4; }
    uint32_t EntityFlags() const override { return 0; }
    bool ShadowClip(float*, float*) const override { return false; }
};

}  // namespace

TEST_F(FrameWalkTest, BoxedNodeIsAtBestCrossingAndCullsItsChildrenOneByOne)
{
    YSceneNode* a = Make("A");
    YSceneNode* b = Make("B", a);
    GiveBox(*a, 1.0f);
    Cull(a);
    EXPECT_EQ(lastCount, 1);
    EXPECT_EQ(a->flags & 3u, YSceneNode::kCullCrossing) << "the view planes never clear the bit of value 1";
    // B was given no valid box, so its sphere is tested. It lies wholly inside the view, which
    // leaves both cull bits clear.
    EXPECT_EQ(b->flags & 3u, 0u);
    EXPECT_TRUE(b->flags & YSceneNode::kInView) << "the child was culled, not prepared";
    // Only A is clipped, because it counts as crossing while B is wholly inside.
    EXPECT_EQ(Walk(), (std::vector<std::string>{"Update A", "ClipToView A", "Update B"}));
    EXPECT_EQ(rend.StackDepth(), 0) << "every push is popped";
    // Parent and child each need a matrix slot of their own, and B, handled last, has the newest
    // one.
    EXPECT_NE(a->matrixSlot, b->matrixSlot);
    EXPECT_EQ(static_cast<int>(b->matrixSlot), rend.MatrixCount() - 1);
}

TEST_F(FrameWalkTest, SphereNodeWhollyInsidePreparesItsSubtreeWithoutTests)
{
    YSceneNode* c = Make("C");
    YSceneNode* d = Make("D", c);
    // This is a precondition: C must already be marked as having visuals in its subtree for the
    // walk below to be a fair test of the shortcut.
    ASSERT_TRUE(c->flags & YSceneNode::kSubtreeVisual);
    Cull(c);
    EXPECT_EQ(c->flags & 3u, 0u);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"Update C", "Update D"}));
    EXPECT_FALSE(d->flags & YSceneNode::kInView) << "prepared, not classified";
    EXPECT_EQ(rend.StackDepth(), 0);

    // An occluder among the first four that hides the sphere drops the node;
    // a fifth one is not asked.
    YClipVolume hide;
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; ++i) {
        for (int k = 0; k < 3; ++k)
            hide.planes[i].n[k] = n[i][k];
        // A point is inside where n dot p is above d. With d = -50 the six planes bound a cube
        // from -50 to 50, which contains C at z = -10. With d = 1000 opposite planes exclude each
        // other.
        hide.planes[i].d = -50.0f;
    }
    hide.planeCount = 6;
    // The absolute normals are derived from n, so they must be refreshed after it is written by
    // hand. The copy made next inherits them.
    hide.UpdateAbsNormals();
    YClipVolume none = hide;
    for (auto& p : none.planes)
        p.d = 1000.0f;  // nothing is inside
    host.portals.SetOccluders({&none, &none, &none, &none, &hide});
    rend.Forget();
    Cull(c);
    EXPECT_EQ(lastCount, 1) << "the fifth occluder is not asked";
    // The same hiding volume now stands second, within the first four, so only its position
    // differs from the cull before.
    host.portals.SetOccluders({&none, &hide});
    Cull(c);
    EXPECT_EQ(lastCount, 0);
    EXPECT_EQ(c->flags & 3u, YSceneNode::kCullOutside);
}

TEST_F(FrameWalkTest, NearlyTransparentNodeDrawsNothingBelowItAndAnswersOne)
{
    YSceneNode* e = Make("E");
    Make("F", e);
    Cull(e);
    e->opacity = 0.005f;
    rend.Forget();
    e->UpdateForView(&view, false);
    // The answer is 1 although nothing is drawn, unlike the hidden node in the next test, which
    // answers 0.
    EXPECT_EQ(e->DrawSubtree(&view, false), 1);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"PrepareDraw E", "PrepareDraw F"}));
    // No new cull or update is made, so the opacity is the only input changed between the two
    // draws.
    e->opacity = 1.0f;
    EXPECT_EQ(e->DrawSubtree(&view, false), 1);
    EXPECT_TRUE(Logged("Draw E"));
    EXPECT_TRUE(Logged("Draw F"));
    EXPECT_EQ(e->flags & 0xFFu, 0u) << "the draw walk clears the frame bits";
}

TEST_F(FrameWalkTest, HiddenNodeMarksItsChildrenOutsideAndNothingIsDrawn)
{
    YSceneNode* g = Make("G");
    YSceneNode* h = Make("H", g);
    GiveBox(*g, 1.0f);
    g->flags |= YSceneNode::kHidden;
    Cull(g);
    EXPECT_EQ(h->flags & 3u, YSceneNode::kCullOutside);
    EXPECT_FALSE(Logged("Update H"));
    EXPECT_EQ(g->DrawSubtree(&view, false), 0);
    // The hidden flag is cleared without another cull, so H still carries the outside mark from
    // the earlier one.
    g->flags &= ~YSceneNode::kHidden;
    rend.Forget();
    g->DrawSubtree(&view, false);
    EXPECT_FALSE(Logged("Draw H")) << "a child marked outside is skipped";
}

TEST_F(FrameWalkTest, VisualBoxOutsideDropsTheVisualUnlessCameraFacing)
{
    for (const bool facing : {false, true}) {
        rend.Forget();
        YSceneNode* i = Make(facing ? "J" : "I");
        i->radius = 100.0f;  // the sphere crosses the view
        YBox& b = i->visual->box;
        // The box lies about 1000 m off in x and y while the node stays in front of the camera, so
        // the node and its visual get different answers.
        b.min[0] = b.min[1] = 1000.0f;
        b.max[0] = b.max[1] = 1001.0f;
        if (facing)
            i->flags |= YSceneNode::kCameraFacing;
        Cull(i);
        // The node itself is accepted in both rounds. Only the in-view flag, and with it the
        // visual's update and draw, depends on the far-off box.
        EXPECT_EQ(lastCount, 1);
        EXPECT_EQ((i->flags & YSceneNode::kInView) != 0, facing);
        i->UpdateForView(&view, false);
        i->DrawSubtree(&view, false);
        const std::string n = facing ? "J" : "I";
        EXPECT_EQ(Logged("Update " + n), facing);
        EXPECT_EQ(Logged("Draw " + n), facing);
    }
}

TEST_F(FrameWalkTest, SwitchEntryOfWeightZeroIsMarkedAndNeitherCulledNorDrawn)
{
    YSceneNode* k = pool.Alloc(true);
    // This node is not built by Make, because it should have no visual of its own, so it is added
    // to the roots by hand to be freed.
    roots.push_back(k);
    PlaceNode(*k, 0.0f, 0.0f, -10.0f, 1.0f);
    YSwitchAttachment* sw = k->FindSwitch();
    ASSERT_NE(sw, nullptr);
    sw->SetEntryCount(2);
    YSceneNode* near = pool.Alloc(false);
    YSceneNode* far = pool.Alloc(false);
    near->SetVisual(new RecVisual(&host, &rend, "L"));
    far->SetVisual(new RecVisual(&host, &rend, "M"));
    // The switch is 10 m from the camera, within the first entry's range of 0 to 1000 and short of
    // the second's start at 2000, so the second gets weight 0.
    sw->SetEntry(k, 0, near, 0.0f, 1000.0f, 0.0f, 1000.0f);
    sw->SetEntry(k, 1, far, 2000.0f, 3000.0f, 2000.0f, 3000.0f);
    // The switch was placed before it had entries, so their world matrices have to be brought up
    // to date here.
    for (YSceneNode* e : {near, far})
        e->UpdateWorldMatrix(&k->world);
    // The visuals were set before the entries had a parent, so the switch's subtree flags are
    // worked out again.
    k->UpdateSubtreeFlags();
    // The moved flag is cleared first, so finding it set later proves that the walk marked the
    // skipped entry.
    far->flags &= ~YSceneNode::kMoved;
    Cull(k);
    EXPECT_EQ(sw->Entry(1).weight, 0.0f);
    k->UpdateForView(&view, false);
    k->DrawSubtree(&view, false);
    EXPECT_TRUE(far->flags & YSceneNode::kMoved);
    EXPECT_TRUE(Logged("Update L"));
    EXPECT_TRUE(Logged("Draw L"));
    for (const char* op : {"Update M", "PrepareDraw M", "Draw M"})
        EXPECT_FALSE(Logged(op)) << op;
}

TEST_F(FrameWalkTest, StaticLightingSkipsSubtreesOwnedByEntities)
{
    Owner car;
    YSceneNode* p = Make("P");
    YSceneNode* n = Make("N", p);
    Make("O", n);
    Make("Q", p);
    n->SetOwner(&car);
    p->ComputeStaticLightingSubtree();
    // O has no owner itself but is left out with N above it, while N's sibling Q is still lit.
    EXPECT_EQ(Walk(), (std::vector<std::string>{"Light P", "Light Q"}));
    // The owner is a local and dies before the fixture frees the nodes. Freeing a node tells its
    // owner, so the link must be cut first.
    n->SetOwner(nullptr);
}
