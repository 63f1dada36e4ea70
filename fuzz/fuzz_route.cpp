// The route reader: any bytes read as a route graph file; a route that loads
// answers points located on it, nearest points and motion along every
// segment.
#include <cstdint>

#include "ai/YRoute.h"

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
    return 0;
}
