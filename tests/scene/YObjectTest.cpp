/*
 * Checks a scene object's starting state, its destruction when the last reference is released, and
 * its box test against a unit volume. That last test also needs a node, whose world matrix moves
 * the box before it is compared.
 */
#include "scene/YObject.h"

#include "tests/scene/SceneTestKit.h"

namespace {
int g_destroyed = 0;
class Counted : public YObject {
public:
    using YObject::YObject;
    ~Counted() override { ++g_destroyed; }
};
}  // namespace

using ObjectTest = SceneTest;

TEST_F(ObjectTest, FreshObjectHasAnEmptyBox)
{
    YObject o(&host);
    // An empty box is inverted, with min above max on the axes.
    EXPECT_EQ(o.box.min[0], 1e10f);
    EXPECT_EQ(o.box.max[2], -1e10f);
    EXPECT_TRUE(o.BoxEmpty());
    EXPECT_EQ(o.refCount, 0);
    EXPECT_TRUE(o.IsA(0));
    EXPECT_FALSE(o.IsA(4));
}

TEST_F(ObjectTest, ReleaseDestroysAtZero)
{
    g_destroyed = 0;
    auto* o = new Counted(&host);
    o->AddRef();
    o->AddRef();
    EXPECT_EQ(o->Release(), 1);
    EXPECT_EQ(g_destroyed, 0);
    // Release returns the count that is left, so this 0 means o is already deleted and must not be
    // touched again.
    EXPECT_EQ(o->Release(), 0);
    EXPECT_EQ(g_destroyed, 1);
}

TEST_F(ObjectTest, BoxInUnitVolume)
{
    YObject o(&host);
    const float pts[6] = {0.2f, 0.2f, 0.2f, 0.8f, 0.8f, 0.8f};
    o.SetBoundsFromPoints(pts, 2);
    YSceneNode* n = Node();
    const float inside[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    EXPECT_EQ(o.BoxInUnitVolume(inside, *n), 1);
    // Row 0 maps every corner to exactly 1.0 or more.
    const float atOne[3][4] = {{0, 0, 0, 1.0f}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    EXPECT_EQ(o.BoxInUnitVolume(atOne, *n), 0);
    // x runs from 0.2 - 1 = -0.8 to 0.8 - 1 = -0.2, wholly below 0.
    const float below[3][4] = {{1, 0, 0, -1.0f}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    EXPECT_EQ(o.BoxInUnitVolume(below, *n), 0);
    // Moved by the node's world matrix out of the volume.
    n->world.m[9] = 5;
    EXPECT_EQ(o.BoxInUnitVolume(inside, *n), 0);
}
