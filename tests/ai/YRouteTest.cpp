// The route reader: whole files or nothing, the fix-up, the speed range and
// locating points. Fixtures come from the route writer; the refused files
// are good files with single words changed by hand at offsets of the layout.

#include "ai/YRoute.h"

#include <fstream>

#include <gtest/gtest.h>

#include "../support/TempDir.h"
#include "tools/mkdata/routes/RouteWriter.h"

namespace {

using Pt = std::array<float, 3>;

// Two straight segments a -> b -> c along x (100 units each), one key per
// 50 units, speeds 10 and 30.
std::vector<uint8_t> TwoSegments(uint32_t flags0 = 0)
{
    RouteWriter w;
    int32_t a = w.AddLink({0, 0, 0}), b = w.AddLink({100, 0, 0}), c = w.AddLink({200, 0, 0});
    RouteSegmentSource s0 = RouteSegmentFromPoints({{0, 0, 0}, {50, 0, 0}, {100, 0, 0}}, {10, 10, 10}, a, b);
    s0.flags = flags0;
    w.AddSegment(s0);
    w.AddSegment(RouteSegmentFromPoints({{100, 0, 0}, {150, 0, 0}, {200, 0, 0}}, {20, 30, 20}, b, c));
    return w.Build();
}

uint32_t BlobSize(const std::vector<uint8_t>& f) { return routefile::GetU32(f.data() + 12); }
size_t SegmentAt(const std::vector<uint8_t>& f, int i) { return 20 + BlobSize(f) + 80 * size_t(i); }
size_t LinkAt(const std::vector<uint8_t>& f, int i) { return SegmentAt(f, 2) + 24 * size_t(i); }

struct Poke {
    const char* what;
    size_t (*where)(const std::vector<uint8_t>&);
    uint32_t value;
};

TEST(YRoute, GoodFileIsTakenWithReferencesForIndices)
{
    std::vector<uint8_t> f = TwoSegments(routefile::kFlagVisited);
    YRoute r;
    ASSERT_TRUE(r.Parse(f.data(), f.size(), "good"));
    ASSERT_EQ(r.SegmentCount(), 2);
    ASSERT_EQ(r.LinkCount(), 3);
    YRouteSegment& s0 = r.Segment(0);
    YRouteSegment& s1 = r.Segment(1);
    EXPECT_EQ(s0.startLink, &r.Link(0));
    EXPECT_EQ(s0.endLink, &r.Link(1));
    EXPECT_EQ(s1.startLink, &r.Link(1));
    // Chain 0 of link 1 lists the segments starting there, chain 1 those ending.
    EXPECT_EQ(r.Link(1).head[0], &s1);
    EXPECT_EQ(r.Link(1).head[1], &s0);
    EXPECT_EQ(r.Link(0).head[1], nullptr);
    EXPECT_EQ(s0.next[0], nullptr);
    // The visited mark is cleared at load.
    EXPECT_EQ(s0.flags & routefile::kFlagVisited, 0u);
    EXPECT_EQ(r.Link(2).point.x, 200.0f);
    YRoutePoint mid = s1.PointAt(0.5f);
    EXPECT_NEAR(mid.x, 150.0f, 0.01f);
    EXPECT_NEAR(r.MaxSpeed(), 30.0f, 0.01f);
    EXPECT_FLOAT_EQ(r.SpeedScale(), 0.05f);
}

TEST(YRoute, SegmentsLeftOutOfTheSpeedScanGiveNoMaximum)
{
    // Segment 1 (up to 30) left out: the maximum is segment 0's 10.
    RouteWriter w;
    int32_t a = w.AddLink({0, 0, 0}), b = w.AddLink({100, 0, 0});
    w.AddSegment(RouteSegmentFromPoints({{0, 0, 0}, {100, 0, 0}}, {10, 10}, a, b));
    RouteSegmentSource fast = RouteSegmentFromPoints({{100, 0, 0}, {0, 0, 0}}, {30, 30}, b, a);
    fast.flags = routefile::kFlagNoSpeedScan;
    w.AddSegment(fast);
    std::vector<uint8_t> f = w.Build();
    YRoute r;
    ASSERT_TRUE(r.Parse(f.data(), f.size(), "scan"));
    EXPECT_NEAR(r.MaxSpeed(), 10.0f, 0.01f);
}

TEST(YRoute, BadFilesAreRefusedWholeWithOneLogLine)
{
    const Poke pokes[] = {
        {"version 2", [](const std::vector<uint8_t>&) { return size_t(0); }, 2},
        {"no segments", [](const std::vector<uint8_t>&) { return size_t(4); }, 0},
        {"segment count beyond the file", [](const std::vector<uint8_t>&) { return size_t(4); }, 0x10000000},
        {"link count beyond the file", [](const std::vector<uint8_t>&) { return size_t(8); }, 0x7fffffff},
        {"blob size beyond the file", [](const std::vector<uint8_t>&) { return size_t(12); }, 0xfffffff0},
        {"next segment out of range", [](const std::vector<uint8_t>& f) { return SegmentAt(f, 0); }, 2},
        {"next segment below -1", [](const std::vector<uint8_t>& f) { return SegmentAt(f, 1) + 4; }, uint32_t(-2)},
        {"start link out of range", [](const std::vector<uint8_t>& f) { return SegmentAt(f, 0) + 12; }, 3},
        {"end link out of range", [](const std::vector<uint8_t>& f) { return SegmentAt(f, 1) + 16; }, 3},
        {"planar keys past the blob", [](const std::vector<uint8_t>& f) { return SegmentAt(f, 1) + 24; },
         0},  // offset set below to blobSize - 2
        {"planar key count past the blob", [](const std::vector<uint8_t>& f) { return SegmentAt(f, 0) + 28; }, 1000},
        {"height offset negative", [](const std::vector<uint8_t>& f) { return SegmentAt(f, 0) + 48; }, uint32_t(-5)},
        {"speed count negative", [](const std::vector<uint8_t>& f) { return SegmentAt(f, 1) + 68; }, uint32_t(-1)},
        {"link chain head out of range", [](const std::vector<uint8_t>& f) { return LinkAt(f, 2) + 4; }, 7},
        {"segment cost -1", [](const std::vector<uint8_t>& f) { return SegmentAt(f, 0) + 20; }, 0xbf800000},
        {"segment cost NaN", [](const std::vector<uint8_t>& f) { return SegmentAt(f, 1) + 20; }, 0x7fc00000},
        {"segment cost infinite", [](const std::vector<uint8_t>& f) { return SegmentAt(f, 1) + 20; }, 0x7f800000},
        {"start chain loops on itself", [](const std::vector<uint8_t>& f) { return SegmentAt(f, 0); }, 0},
        {"end chain loops on itself", [](const std::vector<uint8_t>& f) { return SegmentAt(f, 1) + 4; }, 1},
    };
    for (const Poke& p : pokes) {
        std::vector<uint8_t> f = TwoSegments();
        uint32_t value = p.value;
        if (std::string(p.what) == "planar keys past the blob")
            value = BlobSize(f) - 2;
        routefile::PutU32(f.data() + p.where(f), value);
        YRoute r;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(r.Parse(f.data(), f.size(), "bad.ro1")) << p.what;
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(r.IsEmpty()) << p.what;
        EXPECT_EQ(r.LinkCount(), 0) << p.what;
        EXPECT_EQ(r.FileHeader().segmentCount, 0u) << p.what;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << p.what << ": " << log;
        EXPECT_NE(log.find("bad.ro1"), std::string::npos) << p.what;
    }
}

TEST(YRoute, FileCutAnywhereIsRefusedWhole)
{
    std::vector<uint8_t> f = TwoSegments();
    // Inside the link extras (the last bytes), the segment extras, the links,
    // the header.
    for (size_t cut : {f.size() - 1, f.size() - 24, f.size() - 24 * 3 - 1, size_t(19)}) {
        YRoute r;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(r.Parse(f.data(), cut, "cut")) << cut;
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(r.IsEmpty()) << cut;
    }
}

TEST(YRoute, RefusedFileEmptiesARouteLoadedBefore)
{
    std::vector<uint8_t> good = TwoSegments();
    std::vector<uint8_t> bad = good;
    routefile::PutU32(bad.data(), 2);
    YRoute r;
    ASSERT_TRUE(r.Parse(good.data(), good.size(), "good"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.Parse(bad.data(), bad.size(), "bad"));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r.IsEmpty());
    YRoutePlace place;
    place.x = 50;
    r.LocateOnRoute(place);
    EXPECT_EQ(place.located, -1);  // never located on an empty route
}

TEST(YRoute, LoadReadsTheFileAndLogsAMissingOneOnce)
{
    TempDir dir;
    EXPECT_EQ(YRoute::FileName(dir.Path() + "/", 1, 0, true), dir.Path() + "/route_1_0l.ro1");
    EXPECT_EQ(YRoute::FileName("ai\\", 0, 2, false), "ai\\route_0_2.ro1");
    std::vector<uint8_t> f = TwoSegments();
    std::ofstream(dir.File("route_1_0l.ro1"), std::ios::binary)
        .write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
    YRoute r;
    EXPECT_TRUE(r.Load(YRoute::FileName(dir.Path() + "/", 1, 0, true)));
    EXPECT_EQ(r.SegmentCount(), 2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.Load(YRoute::FileName(dir.Path() + "/", 1, 0, false)));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_TRUE(r.IsEmpty());
}

TEST(YRoute, LocatesAtLinksOnSegmentsAndByHint)
{
    std::vector<uint8_t> f = TwoSegments();
    YRoute r;
    ASSERT_TRUE(r.Parse(f.data(), f.size(), "good"));
    struct Case {
        float x, y;
        int32_t hint;
        int32_t located;
        float t;
    } cases[] = {
        {0, 0, -1, 0, 0},          // exactly at segment 0's start: its start link
        {-30, 5, -1, 0, 0},        // before the start: still the start link
        {100, 0, -1, 1, 0},        // the shared link (end of 0 at t = 1 or start of 1)
        {50, 3, -1, ~0, 0.5f},     // on segment 0
        {175, -6, -1, ~1, 0.75f},  // on segment 1
        {175, -6, 2, 2, 0},        // a hint wins without any geometry
    };
    for (const Case& c : cases) {
        YRoutePlace p;
        p.x = c.x;
        p.y = c.y;
        p.linkHint = c.hint;
        p.t = -1.0f;
        r.LocateOnRoute(p);
        EXPECT_EQ(p.located, c.located) << c.x << "," << c.y;
        if (c.located < 0 || c.hint >= 0) {
            EXPECT_NEAR(p.t, c.t, 0.002f) << c.x << "," << c.y;
        }
    }
}

TEST(YRoute, LocatingWidensRingsUntilTheRingPassesTheBest)
{
    // Box from (0, 0). Segment A lies in the point's own cell but about 19.4
    // away; B in the next ring is 16 away; C is far. The first box holds only
    // A; 16 * 16 < 19.4^2, so one more ring is searched and B wins.
    RouteWriter w;
    int32_t l[6];
    for (int i = 0; i < 6; ++i)
        l[i] = w.AddLink({float(i), 0, 0});
    w.AddSegment(RouteSegmentFromPoints({{14, 15.5f, 0}, {15.5f, 14, 0}}, {1, 1}, l[0], l[1]));
    w.AddSegment(RouteSegmentFromPoints({{17, 0, 0}, {17, 14, 0}}, {1, 1}, l[2], l[3]));
    w.AddSegment(RouteSegmentFromPoints({{0, 200, 0}, {200, 200, 0}}, {1, 1}, l[4], l[5]));
    std::vector<uint8_t> f = w.Build();
    YRoute r;
    ASSERT_TRUE(r.Parse(f.data(), f.size(), "rings"));
    YRoutePlace p;
    p.x = 1;
    p.y = 1;
    r.LocateOnRoute(p);
    EXPECT_EQ(p.located, ~1);
    EXPECT_NEAR(p.t, 1.0f / 14.0f, 0.002f);

    // A point far from everything is found ring after ring (C, 60 above it).
    YRoutePlace far;
    far.x = 100;
    far.y = 140;
    r.LocateOnRoute(far);
    EXPECT_EQ(far.located, ~2);
    EXPECT_NEAR(far.t, 0.5f, 0.002f);

    // Every query leaves the marks cleared.
    for (int i = 0; i < r.SegmentCount(); ++i)
        EXPECT_EQ(r.Segment(i).flags & routefile::kFlagVisited, 0u) << i;
}

TEST(YRoute, DiagonalChordIsFoundFromEveryCellItCrosses)
{
    RouteWriter w;
    int32_t a = w.AddLink({3, 5, 0}), b = w.AddLink({203, 101, 0});
    w.AddSegment(RouteSegmentFromPoints({{3, 5, 0}, {203, 101, 0}}, {1, 1}, a, b));
    std::vector<uint8_t> f = w.Build();
    YRoute r;
    ASSERT_TRUE(r.Parse(f.data(), f.size(), "diagonal"));
    for (int i = 0; i <= 1000; ++i) {
        float s = i / 1000.0f;
        YRoutePoint p{3 + 200 * s, 5 + 96 * s, 0};
        EXPECT_TRUE(r.Grid().Holds(r.Grid().BucketOf(p), 0)) << p.x << "," << p.y;
        // From the point itself the first box already answers the segment.
        r.Grid().BeginQuery(p, 0.0f);
        EXPECT_EQ(r.Grid().Next(), &r.Segment(0)) << p.x << "," << p.y;
        r.Grid().ClearVisited();
    }
}

TEST(YRoute, GridDoublesItsCellsPastTheBucketLimit)
{
    // 6400 x 6400 units needs 401 x 401 cells of 16: doubled to 32 units.
    RouteWriter w;
    int32_t a = w.AddLink({0, 0, 0}), b = w.AddLink({6400, 6400, 0});
    w.AddSegment(RouteSegmentFromPoints({{0, 0, 0}, {6400, 0, 0}, {6400, 6400, 0}}, {1, 1, 1}, a, b));
    std::vector<uint8_t> f = w.Build();
    YRoute r;
    ASSERT_TRUE(r.Parse(f.data(), f.size(), "wide"));
    EXPECT_EQ(r.Grid().CellSizeX(), 32.0f);
    EXPECT_EQ(r.Grid().CellsX(), 201);
    EXPECT_LE(int64_t(r.Grid().CellsX()) * r.Grid().CellsY(), YRouteGrid::kMaxBuckets);
    YRoutePlace p;
    p.x = 6390;
    p.y = 3200;
    r.LocateOnRoute(p);
    EXPECT_EQ(p.located, ~0);
    EXPECT_NEAR(p.t, 0.75f, 0.002f);

    // A box of 16 * 362 squared fits (131044 cells) and keeps 16-unit cells.
    RouteWriter w2;
    a = w2.AddLink({0, 0, 0});
    b = w2.AddLink({5776, 5776, 0});
    w2.AddSegment(RouteSegmentFromPoints({{0, 0, 0}, {5776, 5776, 0}}, {1, 1}, a, b));
    f = w2.Build();
    ASSERT_TRUE(r.Parse(f.data(), f.size(), "fits"));
    EXPECT_EQ(r.Grid().CellSizeX(), 16.0f);
    EXPECT_EQ(r.Grid().CellsX(), 362);
}

TEST(YRoute, HugeScalesAreRefusedNotGridded)
{
    // Keys scaled to infinity: the points are not finite.
    std::vector<uint8_t> f = TwoSegments();
    routefile::PutF32(f.data() + SegmentAt(f, 0) + 40, 3e38f);
    YRoute r;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.Parse(f.data(), f.size(), "huge"));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r.IsEmpty());
}

TEST(YRoute, ItemsTakeTheNearestContainedLinkWithinTenUnits)
{
    // Links at 9.9 and 10.1 units from items at the origin, heights in route
    // space (5 stands for 1).
    RouteWriter w;
    int32_t a = w.AddLink({9.9f, 0, 5}), b = w.AddLink({0, 10.1f, 5}), c = w.AddLink({-3, 0, 5});
    w.AddSegment(RouteSegmentFromPoints({{9.9f, 0, 5}, {0, 10.1f, 5}}, {1, 1}, a, b));
    w.AddSegment(RouteSegmentFromPoints({{0, 10.1f, 5}, {-3, 0, 5}}, {1, 1}, b, c));
    std::vector<uint8_t> f = w.Build();
    YRoute r;
    ASSERT_TRUE(r.Parse(f.data(), f.size(), "items"));
    const YRoutePoint item{0, 0, 1};
    auto all = [](const YRoutePoint& p) { return p.z == 1.0f; };  // the height came back as level space
    auto notC = [](const YRoutePoint& p) { return p.x > -1.0f; };
    auto onlyB = [](const YRoutePoint& p) { return p.y > 5.0f; };
    EXPECT_EQ(r.ItemLink(item, all), 2);     // the nearest contained
    EXPECT_EQ(r.ItemLink(item, notC), 0);    // 9.9 away
    EXPECT_EQ(r.ItemLink(item, onlyB), -1);  // 10.1 away: too far
    EXPECT_EQ(r.ItemLink(item, [](const YRoutePoint&) { return false; }), -1);
}

}  // namespace
