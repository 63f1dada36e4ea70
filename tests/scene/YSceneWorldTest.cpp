// The scene world: the nodes of its pool reach its own level, grid, lists,
// classes, lights, shadows and portals without the host, and closing it
// frees every node its level holds.
#include "scene/YSceneWorld.h"

#include <gtest/gtest.h>

#include "scene/YObject.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YRecordList.h"
#include "scene/YSceneNode.h"

namespace {

// Walks the linked records and compares node pointers, not names. An empty list has a null head
// and gives false.
bool Holds(const YRecordList& list, const YSceneNode* node)
{
    for (const YRenderRecord* r = list.head; r; r = r->next)
        if (r->node == node)
            return true;
    return false;
}

struct SceneWorldTest : ::testing::Test {
    // Must stay declared before the world: members are built in this order and destroyed in
    // reverse, so the host exists for as long as the world that was constructed from it.
    YPlainSceneHost host;
    YSceneWorld world{host};
};

TEST_F(SceneWorldTest, ThePoolLinksTheWorldsOwnParts)
{
    ASSERT_EQ(world.level.Pool(), &world.nodePool);
    YSceneNode* n = world.nodePool.Alloc(false);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Host(), &host);
    const YSceneLinks& links = n->Links();
    // The links have different pointer types, so both sides are held as const void* and compared
    // by address. A failure prints the row's index, which counts from 0 in the order below.
    const struct {
        const void* linked;
        const void* own;
    } cases[] = {
        {links.nodeGrid, &world.level.Grids().NodeGrid()},
        {links.visible, &world.level.VisibleList()},
        {links.hidden, &world.level.HiddenList()},
        {links.classes, &world.objectClasses},
        {links.lights, &world.lights},
        {links.shadows, &world.shadows},
        {links.faceList, world.faceList.get()},
        {links.portals, &world.portals},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].linked, cases[i].own) << "link " << i;
    // The node was never added to the level, so the test returns it to the pool itself.
    world.nodePool.Free(n);
    EXPECT_TRUE(world.objectClasses.Has(kClassQuadPortal));
}

TEST_F(SceneWorldTest, HidingALevelNodeMovesItsRecordToTheHiddenList)
{
    YSceneNode* n = world.nodePool.Alloc(false);
    world.level.AddNode(n, false);
    ASSERT_TRUE(Holds(world.level.VisibleList(), n));
    n->ShowSubtree(false);
    EXPECT_FALSE(Holds(world.level.VisibleList(), n));
    EXPECT_TRUE(Holds(world.level.HiddenList(), n));
    n->ShowSubtree(true);
    EXPECT_TRUE(Holds(world.level.VisibleList(), n));
}

TEST_F(SceneWorldTest, ACollisionNodeEntersTheLevelsGrid)
{
    world.level.ResetGrids();
    YSceneNode* n = world.nodePool.Alloc(false);
    n->flags |= YSceneNode::kCollision;
    world.level.AddNode(n, false);
    n->AddToWorld(nullptr, nullptr, true);
    // The test does not look into the grid; it reads the flag that marks the node as entered.
    EXPECT_NE(n->flags & YSceneNode::kInGrid, 0u);
}

TEST_F(SceneWorldTest, CloseFreesEveryNodeOfTheLevel)
{
    // The middle node is hidden, which leaves two records in the visible list and one in the
    // hidden list. Close must therefore empty both lists to bring the live count to 0.
    for (int i = 0; i < 3; ++i) {
        YSceneNode* n = world.nodePool.Alloc(false);
        world.level.AddNode(n, false);
        if (i == 1)
            n->ShowSubtree(false);
    }
    ASSERT_EQ(world.nodePool.LiveCount(), 3);
    world.Close();
    EXPECT_EQ(world.nodePool.LiveCount(), 0);
    EXPECT_EQ(world.level.VisibleList().head, nullptr);
    EXPECT_EQ(world.level.HiddenList().head, nullptr);
}

}  // namespace
