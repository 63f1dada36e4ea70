// Route segment geometry: points, nearest points and motion by distance.

#include "ai/YRouteSegment.h"

#include <gtest/gtest.h>

#include "ai/YAiMath.h"
#include "ai/YRoute.h"
#include "tools/mkdata/routes/RouteWriter.h"

namespace {

// One segment (0,0,0) -> (100,0,0) -> (100,100,50), keys at the corners.
class Bent : public testing::Test {
protected:
    void SetUp() override
    {
        RouteWriter w;
        int32_t a = w.AddLink({0, 0, 0}), b = w.AddLink({100, 100, 50});
        w.AddSegment(RouteSegmentFromPoints({{0, 0, 0}, {100, 0, 0}, {100, 100, 50}}, {5, 20, 5}, a, b));
        bytes = w.Build();
        ASSERT_TRUE(route.Parse(bytes.data(), bytes.size(), "bent"));
    }
    const YRouteSegment& Seg() { return route.Segment(0); }
    std::vector<uint8_t> bytes;
    YRoute route;
};

// Parameter of the corner: 100 of 100 + sqrt(100^2 + 50^2).
const float kCornerT = 100.0f / (100.0f + 111.803f);

TEST_F(Bent, PointsAtParametersAndEnds)
{
    YRoutePoint p = Seg().PointAt(-2.0f);
    EXPECT_NEAR(p.x, 0.0f, 0.01f);
    p = Seg().PointAt(kCornerT / 2);
    EXPECT_NEAR(p.x, 50.0f, 0.05f);
    EXPECT_NEAR(p.y, 0.0f, 0.01f);
    p = Seg().PointAt(5.0f);
    EXPECT_NEAR(p.y, 100.0f, 0.01f);
    EXPECT_NEAR(p.z, 50.0f, 0.01f);
    YRoutePoint e = Seg().EndPoint(1);
    EXPECT_NEAR(e.x, 100.0f, 0.01f);
    EXPECT_NEAR(e.z, 50.0f, 0.01f);
    e = Seg().EndPoint(0);
    EXPECT_NEAR(e.x, 0.0f, 0.01f);
}

TEST_F(Bent, ClosestPointTakesOnlyWhatBeatsTheBest)
{
    struct Case {
        YRoutePoint p;
        float t;
        float d2;
    } cases[] = {
        {{-10, 0, 0}, 0.0f, 100.0f},                           // before the start: the start
        {{50, 7, 0}, kCornerT / 2, 49.0f},                     // beside the first chord
        {{100, 50, 25}, kCornerT + (1 - kCornerT) / 2, 0.0f},  // on the second chord
        {{100, 110, 50}, 1.0f, 100.0f},                        // past the end: the end
        {{100, 100, 50}, 1.0f, 0.0f},                          // at the end
    };
    for (const Case& c : cases) {
        float t = -1.0f, best = 1e11f;
        Seg().ClosestPoint(c.p, t, best);
        EXPECT_NEAR(t, c.t, 0.002f) << c.p.x;
        EXPECT_NEAR(best, c.d2, 0.1f) << c.p.x;
        // A best already nearer is kept.
        float t2 = -1.0f, small = c.d2 - 0.5f;
        Seg().ClosestPoint(c.p, t2, small);
        if (c.d2 > 0.5f) {
            EXPECT_EQ(t2, -1.0f);
        }
    }
}

TEST_F(Bent, AdvanceWalksTheChordsEitherWay)
{
    // Chord lengths are the drivers' approximate ones, not exact.
    const float first = AiSqrt(100.0f * 100.0f), second = AiSqrt(100.0f * 100.0f + 50.0f * 50.0f);
    ASSERT_NE(first, 100.0f);
    float t0 = 0.0f;
    EXPECT_EQ(Seg().Advance(t0, 1.0f, 0.0f), 0.0f);  // no distance: no move
    EXPECT_EQ(t0, 0.0f);
    // 30 along the first chord.
    EXPECT_EQ(Seg().Advance(t0, 1.0f, 30.0f), 0.0f);
    EXPECT_NEAR(Seg().PointAt(t0).x, 100.0f * 30.0f / first, 0.01f);
    // Past the corner: the rest of the first chord, then half the second.
    float rest = AiSqrt((100.0f - Seg().PointAt(t0).x) * (100.0f - Seg().PointAt(t0).x));
    EXPECT_EQ(Seg().Advance(t0, 1.0f, rest + second / 2), 0.0f);
    EXPECT_NEAR(Seg().PointAt(t0).y, 50.0f, 0.1f);
    // Beyond the end: t0 = t1 and the rest comes back.
    float left = Seg().Advance(t0, 1.0f, 100.0f);
    EXPECT_EQ(t0, 1.0f);
    EXPECT_NEAR(left, 100.0f - second / 2, 0.1f);
    // Backwards from the end, stopping at t1 = the corner.
    t0 = 1.0f;
    left = Seg().Advance(t0, kCornerT, 200.0f);
    EXPECT_FLOAT_EQ(t0, kCornerT);
    EXPECT_NEAR(left, 200.0f - second, 0.05f);
    t0 = kCornerT;
    EXPECT_EQ(Seg().Advance(t0, 0.0f, 25.0f), 0.0f);
    EXPECT_NEAR(Seg().PointAt(t0).x, 100.0f - 100.0f * 25.0f / first, 0.02f);
}

}  // namespace
