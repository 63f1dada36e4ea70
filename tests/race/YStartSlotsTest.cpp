// The start-slot choice: the draws of a fixed seed, distinct points, the
// damage-sphere and arena tests, the scatter's far points.
#include "race/YStartSlots.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "race/YItemNode.h"

namespace {

class StartSlots : public ::testing::Test {
protected:
    const YItemNode* Item(float x, float y, float radius = 1.0f)
    {
        owned.emplace_back(new YItemNode(nullptr, nullptr));
        YItemNode* it = owned.back().get();
        it->rec.radius = radius;
        YMatrix34 m;
        m.SetIdentity();
        m.m[9] = x;
        m.m[10] = y;
        it->RegisterNodeByKind(m);
        return it;
    }
    YStartSlotInput Line(int n)
    {
        YStartSlotInput in;
        for (int i = 0; i < n; ++i)
            in.points.push_back(Item(10.0f * static_cast<float>(i), 0.0f));
        return in;
    }
    std::vector<std::unique_ptr<YItemNode>> owned;
};

TEST_F(StartSlots, AFixedSeedGivesItsDistinctPoints)
{
    // Every computer of a network race computes these from the seed.
    const struct {
        uint32_t seed;
        int points, cars;
        std::vector<int32_t> slots;
    } rows[] = {
        {12345, 5, 3, {3, 2, 4}},
        {7, 3, 2, {0, 2}},
        {0, 4, 9, {2, 0, 1, 3}},  // at most four and at most the points
        {0, 0, 2, {}},
    };
    for (const auto& r : rows) {
        YStartSlotInput in = Line(r.points);
        in.cars = r.cars;
        in.seed = r.seed;
        int32_t out[4] = {-7, -7, -7, -7};
        const int32_t n = ChooseStartSlots(in, out);
        ASSERT_EQ(n, static_cast<int32_t>(r.slots.size())) << r.seed;
        EXPECT_EQ(std::vector<int32_t>(out, out + n), r.slots) << r.seed;
        if (n < 4) {
            EXPECT_EQ(out[n], -7) << "the rest is left alone";
        }
    }
}

TEST_F(StartSlots, DamageSpheresAndTheArenaKeepCarsOffTheirPoints)
{
    for (uint32_t seed = 0; seed < 30; ++seed) {
        YStartSlotInput in = Line(4);
        // Radius 5 grown by 2 reaches the points at 0, 10 and 20 from 10,
        // not the one at 30.
        in.spheres.push_back(Item(10.0f, 0.0f, 11.0f));
        in.cars = 1;
        in.seed = seed;
        int32_t out[4];
        ASSERT_EQ(ChooseStartSlots(in, out), 1);
        EXPECT_EQ(out[0], 3) << seed;
        // An arena of radius 15 at 0 shrunk by 4 holds the points at 0
        // and 10 only.
        YStartSlotInput a = Line(4);
        a.arena = Item(0.0f, 0.0f, 15.0f);
        a.cars = 2;
        a.seed = seed;
        ASSERT_EQ(ChooseStartSlots(a, out), 2);
        std::vector<int32_t> got(out, out + 2);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, (std::vector<int32_t>{0, 1})) << seed;
    }
}

TEST_F(StartSlots, ScatterTakesTheFarthestFreePoints)
{
    for (uint32_t seed = 0; seed < 30; ++seed) {
        YStartSlotInput in;
        for (float x : {0.0f, 1.0f, 2.0f, 3.0f, 100.0f})
            in.points.push_back(Item(x, 0.0f));
        in.randomStart = 2;
        in.cars = 2;
        in.seed = seed;
        int32_t out[4];
        ASSERT_EQ(ChooseStartSlots(in, out), 2);
        ASSERT_NE(out[0], out[1]);
        // One of the two is the lone far point (the farthest from any
        // first draw, or the first draw itself).
        EXPECT_TRUE(out[0] == 4 || out[1] == 4) << seed;
        // With no free point left the first unchosen one is taken.
        YStartSlotInput blocked = in;
        blocked.spheres.push_back(Item(50.0f, 0.0f, 100.0f));
        ASSERT_EQ(ChooseStartSlots(blocked, out), 2);
        EXPECT_NE(out[0], out[1]);
        EXPECT_TRUE(out[0] == 0 || out[1] == 0 || out[0] == 1 || out[1] == 1) << seed;
    }
}

}  // namespace
