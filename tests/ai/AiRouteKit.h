// Route fixtures for the AI manager's tests: straight chains of segments
// along x built with the route writer, loaded into a manager through a
// file, and a car standing where a test puts it.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ai/YAiManager.h"
#include "core/YConfig.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/routes/RouteWriter.h"
#include "vehicles/YCar.h"

namespace airoute {

/// n segments of length 100 along x from x = 0, link i at x = 100 i; flags
/// per segment (missing ones 0); gap shortens each segment's end by that
/// much, so that consecutive segments do not meet at their link.
inline std::vector<uint8_t> Chain(int n, const std::vector<uint32_t>& flags = {}, float gap = 0.0f)
{
    RouteWriter w;
    std::vector<int32_t> links;
    for (int i = 0; i <= n; ++i)
        links.push_back(w.AddLink({100.0f * i, 0, 0}));
    for (int i = 0; i < n; ++i) {
        const float x0 = 100.0f * i, x1 = 100.0f * (i + 1) - gap;
        RouteSegmentSource s = RouteSegmentFromPoints({{x0, 0, 0}, {(x0 + x1) / 2, 0, 0}, {x1, 0, 0}}, {20, 20, 20},
                                                      links[i], links[i + 1]);
        if (i < static_cast<int>(flags.size()))
            s.flags = flags[i];
        w.AddSegment(s);
    }
    return w.Build();
}

/// n straight segments crowded over 16 x 16 cells of 16 units (the
/// points lie between 9 and 253 on both axes): even ones along x, odd along
/// y, each on the centre line of a row or column and 1 to 8 cells long, so
/// every cell lists thousands of segments when n is large.
inline std::vector<uint8_t> Crowded(int n)
{
    RouteWriter w;
    for (int i = 0; i < n; ++i) {
        const float line = 16.0f * float((i / 2 * 7919) % 16) + 13.0f;
        const int a = (i * 31) % 8, len = 1 + (i * 13) % 8;
        const float s0 = 16.0f * float(a) + 9.0f, s1 = 16.0f * float(a + len) + 4.0f;
        std::array<float, 3> p0{s0, line, 0}, p1{s1, line, 0};
        if (i % 2) {
            p0 = {line, s0, 0};
            p1 = {line, s1, 0};
        }
        w.AddSegment(RouteSegmentFromPoints({p0, p1}, {20, 20}, w.AddLink(p0), w.AddLink(p1)));
    }
    return w.Build();
}

/// A manager with the route of bytes (level 0, variant 0) and one driver
/// for a car at the origin.
class Fixture {
public:
    explicit Fixture(const std::vector<uint8_t>& route) : car(nullptr)
    {
        const std::string ai = dir.Path() + "/";
        FILE* f = std::fopen(YRoute::FileName(ai, 0, 0, false).c_str(), "wb");
        std::fwrite(route.data(), 1, route.size(), f);
        std::fclose(f);
        m.SetDirectories(ai, ai);
        m.LoadParams(cfg);
        loaded = m.LoadRoute(0, 0, false);
        YCar* cars[1] = {&car};
        m.CreateDrivers(cars, 1);
    }
    YAiDriver& D() { return m.Driver(0); }
    void CarAt(float x, float y, float z = 0.0f)
    {
        car.state.pos[0] = x;
        car.state.pos[1] = y;
        car.state.pos[2] = z;
    }
    /// Places 0 (the car) and 1 (a goal at q, route space) located; leg 0 planned.
    void Plan(float qx, float qy, int32_t goalHint = -1)
    {
        YAiDriver& d = D();
        d.places[0] = YRoutePlace{};
        d.places[0].x = car.state.pos[0];
        d.places[0].y = car.state.pos[1];
        d.places[0].z = car.state.pos[2] * 5.0f;
        d.places[1] = YRoutePlace{};
        d.places[1].x = qx;
        d.places[1].y = qy;
        d.places[1].linkHint = goalHint;
        d.planGoalCount = 2;
        m.LocateOnRoute(d.places[0]);
        m.LocateOnRoute(d.places[1]);
        d.pathCount = 0;
        m.PlanLeg(d, 0);
    }

    TempDir dir;
    YConfig cfg;
    YCar car;
    YAiManager m;
    bool loaded = false;
};

}  // namespace airoute
