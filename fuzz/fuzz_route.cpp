// The route reader: any bytes read as a route graph file; a route that loads
// answers points located on it, nearest points, motion along every segment
// and path searches between its links and points.
#include <cstdint>

#include "ai/YAiManager.h"
#include "ai/YRoute.h"
#include "core/YConfig.h"
#include "vehicles/YCar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YRoute route;
    if (!route.Parse(data, size, "fuzz"))
        return route.IsEmpty() ? 0 : (__builtin_trap(), 0);
    const float probes[][3] = {{0, 0, 0}, {100, -50, 5}, {-1e6f, 3e5f, 0}, {17.5f, 33.25f, -2}};
    for (const auto& q : probes) {
        YRoutePlace place;
        place.x = q[0];
        place.y = q[1];
        place.z = q[2];
        route.LocateOnRoute(place);
        bool onLink = place.located >= 0 && place.located < route.LinkCount();
        bool onSegment = place.located < 0 && ~place.located < route.SegmentCount();
        if (!onLink && !onSegment)
            __builtin_trap();
    }
    for (int32_t i = 0; i < route.SegmentCount(); ++i) {
        const YRouteSegment& s = route.Segment(i);
        float t = 0.0f, best = 1e11f;
        s.ClosestPoint(YRoutePoint{1, 2, 3}, t, best);
        float t0 = 0.0f;
        s.Advance(t0, 1.0f, 40.0f);
        float t1 = 1.0f;
        s.Advance(t1, 0.0f, 40.0f);
        s.EndPoint(i & 1);
    }

    // The path search on what was loaded: from every probe to every other,
    // and from the first link to the last.
    YAiManager m;
    if (!m.ParseRoute(data, size, "fuzz"))
        __builtin_trap();
    YConfig cfg;
    m.LoadParams(cfg);
    YCar car(nullptr);
    YCar* cars[1] = {&car};
    m.CreateDrivers(cars, 1);
    YAiDriver& d = m.Driver(0);
    auto plan = [&](const float* a, const float* b, int32_t hintA, int32_t hintB) {
        d.places[0] = YRoutePlace{};
        d.places[0].x = a[0];
        d.places[0].y = a[1];
        d.places[0].z = a[2];
        d.places[0].linkHint = hintA;
        d.places[1] = YRoutePlace{};
        d.places[1].x = b[0];
        d.places[1].y = b[1];
        d.places[1].z = b[2];
        d.places[1].linkHint = hintB;
        d.planGoalCount = 2;
        m.LocateOnRoute(d.places[0]);
        m.LocateOnRoute(d.places[1]);
        d.pathCount = 0;
        m.PlanLeg(d, 0);
        if (d.pathCount < 0 || d.pathCount > YAiDriver::kMaxPath)
            __builtin_trap();
        m.PathCost(d.path, d.pathCount);
    };
    for (const auto& a : probes)
        for (const auto& b : probes)
            if (&a != &b)
                plan(a, b, -1, -1);
    if (route.LinkCount() > 0)
        plan(probes[0], probes[1], 0, route.LinkCount() - 1);
    return 0;
}
