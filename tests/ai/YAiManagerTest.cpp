// The path search and path following of the AI manager on chains of 3 to 5
// straight segments (and a long one): the leg plans, the plan's cost, the
// look-ahead points and the targets handed to the car; the planning step
// that drops a passed entry.
#include "ai/YAiManager.h"

#include <gtest/gtest.h>

#include "tests/ai/AiRouteKit.h"

namespace {

using airoute::Chain;
using airoute::Fixture;

TEST(YAiManager, PlansAlongTheChainSegmentBySegment)
{
    Fixture f(Chain(4));
    ASSERT_TRUE(f.loaded);
    f.CarAt(30, 2);
    f.Plan(400, 0);  // at link 4
    YAiDriver& d = f.D();
    ASSERT_EQ(d.pathCount, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.path[i].kind, i);
        EXPECT_EQ(d.path[i].tTo, 1.0f);
    }
    EXPECT_NEAR(d.path[0].tFrom, 0.3f, 0.01f);
    EXPECT_EQ(d.path[1].tFrom, 0.0f);
    EXPECT_EQ(d.places[0].pathIndex, 4);
    EXPECT_EQ(d.legsPlanned, 1);
}

TEST(YAiManager, PlansBackwardsAndRefusesAOneWaySegmentThatWay)
{
    Fixture f(Chain(4));
    f.CarAt(350, 0);
    f.Plan(50, 0);
    ASSERT_EQ(f.D().pathCount, 5);  // segments 3, 2, 1, 0 and the line to the goal
    EXPECT_EQ(f.D().path[0].kind, 3);
    EXPECT_EQ(f.D().path[0].tTo, 0.0f);
    EXPECT_EQ(f.D().path[4].kind, YPathEntry::kGoalLine);

    Fixture g(Chain(4, {0, routefile::kFlagOneWay}));
    g.CarAt(350, 0);
    g.Plan(50, 0);
    ASSERT_EQ(g.D().pathCount, 1);
    EXPECT_EQ(g.D().path[0].kind, YPathEntry::kLine);
    EXPECT_NEAR(g.D().path[0].length, 300.0f, 2.0f);
}

TEST(YAiManager, ShortPlansOfTheSpecialPlaces)
{
    struct Case {
        const char* what;
        float car[2];
        float goal[2];
        int32_t hint;
        std::vector<int32_t> kinds;
    };
    const Case cases[] = {
        // The goal is nearer the car than the car's own point on the route.
        {"goal nearer than the route", {150, 40}, {150, 45}, -1, {YPathEntry::kGoalLine}},
        {"same segment", {120, 0}, {180, 0}, -1, {1, YPathEntry::kGoalLine}},
        {"same link", {200, 0}, {200, 3}, 2, {YPathEntry::kLine}},
    };
    for (const Case& c : cases) {
        Fixture f(Chain(3));
        f.CarAt(c.car[0], c.car[1]);
        f.Plan(c.goal[0], c.goal[1], c.hint);
        YAiDriver& d = f.D();
        ASSERT_EQ(d.pathCount, static_cast<int32_t>(c.kinds.size())) << c.what;
        for (size_t i = 0; i < c.kinds.size(); ++i)
            EXPECT_EQ(d.path[i].kind, c.kinds[i]) << c.what;
        EXPECT_EQ(d.places[0].pathIndex, d.pathCount) << c.what;
    }
    // The zero-cost stop reads its link's point.
    Fixture f(Chain(3));
    f.CarAt(200, 0);
    f.Plan(200, 3, 2);
    EXPECT_EQ(f.D().path[0].cost, 0.0f);
    EXPECT_EQ(f.D().path[0].start[0], 200.0f);
}

TEST(YAiManager, AnUnreachableGoalGivesOneFallbackLine)
{
    // Two chains with no segment between them.
    RouteWriter w;
    int32_t a = w.AddLink({0, 0, 0}), b = w.AddLink({100, 0, 0});
    int32_t c = w.AddLink({0, 300, 0}), e = w.AddLink({100, 300, 0});
    w.AddSegment(RouteSegmentFromPoints({{0, 0, 0}, {100, 0, 0}}, {20, 20}, a, b));
    w.AddSegment(RouteSegmentFromPoints({{0, 300, 0}, {100, 300, 0}}, {20, 20}, c, e));
    Fixture f(w.Build());
    f.CarAt(40, 0);
    f.Plan(60, 300);
    ASSERT_EQ(f.D().pathCount, 1);
    EXPECT_EQ(f.D().path[0].kind, YPathEntry::kLine);
    EXPECT_EQ(f.D().path[0].end[1], 300.0f);
}

TEST(YAiManager, APlanOfMoreThanAHundredEntriesIsCut)
{
    Fixture f(Chain(150));
    f.CarAt(50, 0);
    f.Plan(14950, 0);
    YAiDriver& d = f.D();
    ASSERT_EQ(d.pathCount, YAiDriver::kMaxPath);
    for (int i = 0; i < d.pathCount; ++i)
        ASSERT_EQ(d.path[i].kind, i);
    EXPECT_EQ(d.places[0].pathIndex, YAiDriver::kMaxPath);
}

TEST(YAiManager, PathCostEndsAtALineWithAHundred)
{
    Fixture f(Chain(3));
    YPathEntry e[3];
    e[0].kind = 0;
    e[0].tFrom = 0.5f;
    e[0].tTo = 1.0f;
    e[1].kind = 1;
    e[1].tFrom = 0.0f;
    e[1].tTo = 1.0f;
    e[2].kind = YPathEntry::kLine;
    const float segCost = f.m.Route().Segment(0).cost;
    EXPECT_FLOAT_EQ(f.m.PathCost(e, 2), 1.5f * segCost);
    EXPECT_FLOAT_EQ(f.m.PathCost(e, 3), 1.5f * segCost + 100.0f);
}

TEST(YAiManager, ALookAheadEndingInAGapHasANegativeParameter)
{
    // Each segment ends 10 units before its link, so 10 units of gap follow.
    Fixture f(Chain(3, {}, 10.0f));
    f.CarAt(0, 0);
    f.Plan(290, 0);
    YAiDriver& d = f.D();
    ASSERT_GE(d.pathCount, 2);
    ASSERT_EQ(d.path[1].kind, 1);
    YAiLookAhead la;
    f.m.PlaceLookAhead(d, 0, 0.0f, la, 95.0f, false);  // 90 along segment 0, 5 into the gap
    EXPECT_EQ(la.index, 1);
    EXPECT_NEAR(la.t, -0.5f, 0.02f);
    // The car's target there lies in the gap, halfway.
    d.lookAhead[0] = la;
    d.lookAhead[1] = la;
    float pts[2][3], vel[3];
    ASSERT_TRUE(f.m.GetRouteTargets(f.car, pts, vel));
    EXPECT_NEAR(pts[0][0], 95.0f, 0.5f);
    // A held car gets no targets.
    f.car.weight = 0.0f;
    EXPECT_FALSE(f.m.GetRouteTargets(f.car, pts, vel));
}

TEST(YAiManager, ALookAheadAlongTheSegmentsGivesTheRouteSpeedForward)
{
    Fixture f(Chain(3));
    f.CarAt(10, 0);
    f.Plan(300, 0);
    YAiDriver& d = f.D();
    f.m.PlaceLookAhead(d, 0, d.path[0].tFrom, d.lookAhead[0], 20.0f, true);
    f.m.PlaceLookAhead(d, d.lookAhead[0].index, d.lookAhead[0].t, d.lookAhead[1], 120.0f, false);
    EXPECT_EQ(d.lookAhead[0].index, 0);
    EXPECT_NEAR(d.lookAhead[0].t, 0.3f, 0.01f);
    EXPECT_EQ(d.lookAhead[1].index, 1);
    float pts[2][3], vel[3];
    ASSERT_TRUE(f.m.GetRouteTargets(f.car, pts, vel));
    EXPECT_NEAR(pts[0][0], 30.0f, 0.5f);
    EXPECT_NEAR(pts[1][0], 150.0f, 1.5f);
    EXPECT_NEAR(vel[0], 20.0f, 0.2f);  // the drivers' approximate root
    EXPECT_NEAR(vel[1], 0.0f, 0.01f);
}

TEST(YAiManager, TheTableOfPhasesRepeatsBeyondTen)
{
    const int32_t want[12] = {0, 2, 1, 3, 9, 10, 9, 10, 9, 10, 0, 2};
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(YAiManager::Phase(i), want[i]) << i;
}

}  // namespace
