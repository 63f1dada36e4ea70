// The route writer's closed line, read back through the reader.

#include "tools/mkdata/routes/RouteWriter.h"

#include <cmath>

#include <gtest/gtest.h>

#include "ai/YRoute.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/objects/ObjectWriter.h"

namespace {

constexpr float kTwoPi = 6.2831853f;

TEST(RouteWriter, ClosedLineIsAChainOfLinkedSegments)
{
    struct Case {
        float radius;
        float speed;  // expected everywhere on the circle
    } cases[] = {{50.0f, 20.0f}, {2000.0f, 30.0f}};
    for (const Case& c : cases) {
        const float r = c.radius;
        RouteWriter w;
        AddClosedLine(
            w,
            [r](float s) {
                return std::array<float, 3>{r * std::cos(s / r), r * std::sin(s / r), 1.0f};
            },
            kTwoPi * r, 12);
        std::vector<uint8_t> f = w.Build();
        YRoute route;
        ASSERT_TRUE(route.Parse(f.data(), f.size(), "circle"));
        ASSERT_EQ(route.SegmentCount(), 12);
        ASSERT_EQ(route.LinkCount(), 12);
        for (int i = 0; i < 12; ++i) {
            YRouteSegment& s = route.Segment(i);
            EXPECT_EQ(s.startLink, &route.Link(i));
            EXPECT_EQ(s.endLink, &route.Link((i + 1) % 12));
            EXPECT_EQ(route.Link(i).head[0], &s);
            EXPECT_EQ(route.Link((i + 1) % 12).head[1], &s);
            // Keys every 5 units or less; heights times 5.
            EXPECT_GE(s.planar.count, int(std::ceil(kTwoPi * r / 12 / 5)) + 1);
            YRoutePoint mid = s.PointAt(0.5f);
            EXPECT_NEAR(std::hypot(mid.x, mid.y), r, r * 0.002f + 0.05f) << i;
            EXPECT_NEAR(mid.z, 5.0f, 0.01f);
            EXPECT_NEAR(s.speed.Evaluate(0.5f), c.speed, 0.3f) << r;
            EXPECT_NEAR(s.cost, kTwoPi * r / 12 * 0.05f, 0.01f * r / 50);
        }
        // A point beside the line is located on the segment it is beside.
        YRoutePlace p;
        float a = kTwoPi * 7.5f / 12;
        p.x = (r + 2) * std::cos(a);
        p.y = (r + 2) * std::sin(a);
        p.z = 5;
        route.LocateOnRoute(p);
        EXPECT_EQ(p.located, ~7) << r;
        EXPECT_NEAR(p.t, 0.5f, 0.01f) << r;
    }
}

}  // namespace

// The demo data's routes: the loop's centre line as 12 linked segments, for
// lap races and the other modes, and a point of the road found on them.
TEST(RouteWriter, TheDemoLoopRoutesLoadAndFindTheRoad)
{
    TempDir d;
    ASSERT_TRUE(WriteDemoRoutes(d.Path()));
    for (bool lapRace : {true, false}) {
        YRoute route;
        ASSERT_TRUE(route.Load(YRoute::FileName(d.Path() + "/ai/", 1, 0, lapRace))) << lapRace;
        EXPECT_EQ(route.SegmentCount(), 12);
        EXPECT_EQ(route.LinkCount(), 12);
        float p[2], t[2];
        ASSERT_TRUE(DemoLoopAt(DemoLoopLength() * 0.3f, p, t));
        YRoutePlace place;
        place.x = p[0];
        place.y = p[1];
        place.z = DemoGroundHeight(p[0], p[1]);
        route.LocateOnRoute(place);
        // Mid-segment: on a segment, at a point of the road within a metre.
        ASSERT_LT(place.located, 0);
        const int32_t segment = ~place.located;
        ASSERT_LT(segment, route.SegmentCount());
        const YRoutePoint on = route.Segment(segment).PointAt(place.t);
        EXPECT_LT(std::hypot(on.x - p[0], on.y - p[1]), 1.0f) << on.x << "," << on.y;
    }
}
