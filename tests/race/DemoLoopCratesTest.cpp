// The crate stack by the demo loop's start line, as the level loads it:
// the bottom crate stands on the ground and each crate on the one below.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/TempDir.h"
#include "tools/harness/YCarSandbox.h"
#include "vehicles/YRigidBody.h"

namespace {

constexpr float kHalf = 0.6f;  // the demo crate is 1.2 m on each side

TEST(DemoLoopCrates, TheStartStackStandsOnTheGround)
{
    TempDir dir;
    ASSERT_TRUE(CopyDemoData(dir.Path()));
    YCarSandbox s;
    ASSERT_TRUE(s.Load(dir.Path(), "loop")) << s.Error();
    std::vector<YRigidBody*> stack;
    for (YRigidBody* b : s.sandbox.Bodies())
        if (b->node && b->node->name && std::strncmp(b->node->name, "crate ", 6) == 0)
            stack.push_back(b);
    ASSERT_EQ(stack.size(), 3u);
    std::sort(stack.begin(), stack.end(),
              [](const YRigidBody* a, const YRigidBody* b) { return a->state.pos[2] < b->state.pos[2]; });
    // The heights kept: removing a crate from the level frees its body.
    std::vector<float> z;
    for (const YRigidBody* b : stack)
        z.push_back(b->state.pos[2]);
    const float x = stack[0]->state.pos[0], y = stack[0]->state.pos[1];
    // The ground under the bottom crate's corners and centre, once the
    // crates have left the level: it touches the highest, sinks nowhere.
    for (YRigidBody* b : stack)
        s.RemoveFromLevel(*b->node);
    const float at[5][2] = {{0, 0}, {-kHalf, -kHalf}, {kHalf, -kHalf}, {-kHalf, kHalf}, {kHalf, kHalf}};
    YWheelRay rays[5];
    for (int i = 0; i < 5; ++i) {
        const float from[3] = {x + at[i][0], y + at[i][1], 100.0f}, to[3] = {x + at[i][0], y + at[i][1], -100.0f};
        rays[i].Start(from, to);
    }
    YRayBundleQuery q;
    q.rayCount = 5;
    q.rays = rays;
    s.HitTestGridNodes(q);
    float highest = -1e9f;
    for (const YWheelRay& r : rays) {
        ASSERT_TRUE(r.hit);
        highest = std::max(highest, 100.0f - 200.0f * r.Fraction());
    }
    EXPECT_NEAR(z[0] - kHalf, highest, 0.01f);
    for (size_t i = 1; i < z.size(); ++i)
        EXPECT_NEAR(z[i] - z[i - 1], 2 * kHalf, 0.01f) << i;
}

}  // namespace
