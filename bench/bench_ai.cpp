// The computer drivers' costs: AI time per computer car per simulation
// step over a race of 7 computer cars on the demo loop (goal: 10 us on
// average; the worst step is printed), how they keep to the loop's road,
// a leg search on a generated graph of 2000 segments (goal: 200 us) and
// locating a point on it (goal: 5 us), and loading a crowded route of
// 300,000 segments, whose grid build is linear in its entries.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ai/YAiManager.h"
#include "core/YConfig.h"
#include "tests/ai/AiRouteKit.h"
#include "tests/support/TempDir.h"
#include "tools/harness/YAiSandbox.h"
#include "tools/mkdata/DemoData.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/routes/RouteWriter.h"
#include "vehicles/YCar.h"

namespace {

const std::string& DemoDir()
{
    static TempDir dir;
    static const bool written = WriteDemoData(dir.Path());
    (void)written;
    return dir.Path();
}

void AiPerCarStep(benchmark::State& state)
{
    YAiSandbox race;
    if (!race.Load(DemoDir()) || !race.AddCars(7)) {
        state.SkipWithError(race.Error().c_str());
        return;
    }
    race.Run(2.0f);
    double worst = 0.0, total = 0.0;
    int64_t steps = 0;
    for (auto _ : state) {
        // The drivers' part of a step: their plans, then their controls.
        const auto t0 = std::chrono::steady_clock::now();
        race.ai.Update();
        for (auto& e : race.cars) {
            YCarControls c = e.car->lastControls;
            e.control->Fill(c);
            benchmark::DoNotOptimize(c);
        }
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        worst = us > worst ? us : worst;
        total += us;
        ++steps;
        state.PauseTiming();
        race.sandbox.Step();
        state.ResumeTiming();
    }
    state.counters["us_per_car_step"] = steps ? total / steps / 7.0 : 0.0;
    state.counters["worst_step_us"] = worst;
    std::printf("AI per car step: %.2f us on average, worst step %.1f us (7 cars)\n", steps ? total / steps / 7.0 : 0.0,
                worst);
}
BENCHMARK(AiPerCarStep)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// How the computer drivers keep to the demo loop: three cars for 90 s of
// race time, each car's distance from the loop's centre line sampled every
// 0.1 s. Off the road = beyond the road's half-width of 7 m (goal: at most
// 2 % of the samples); the mean lap time from the route checkpoints taken.
void AiKeepsToTheDemoLoop(benchmark::State& state)
{
    constexpr float kHalfWidth = 7.0f;
    constexpr int kCars = 3;
    std::vector<std::array<float, 2>> line;
    for (float s = 0.0f; s < DemoLoopLength(); s += 0.5f) {
        float p[2], t[2];
        DemoLoopAt(s, p, t);
        line.push_back({p[0], p[1]});
    }
    auto offCentre = [&line](const float* pos) {
        float best = 1e30f;
        for (const auto& q : line) {
            const float dx = pos[0] - q[0], dy = pos[1] - q[1];
            best = std::min(best, dx * dx + dy * dy);
        }
        return std::sqrt(best);
    };
    for (auto _ : state) {
        YAiSandbox race;
        if (!race.Load(DemoDir()) || !race.AddCars(kCars)) {
            state.SkipWithError(race.Error().c_str());
            return;
        }
        const int64_t rate = race.sandbox.sandbox.physics.world.stepsPerSecond;
        const int64_t steps = 90 * rate, every = rate / 10;
        int64_t samples = 0, off = 0;
        float worst = 0.0f;
        for (int64_t i = 1; i <= steps; ++i) {
            race.Step();
            if (i % every != 0 || i < 3 * rate)
                continue;
            for (const auto& e : race.cars) {
                const float d = offCentre(e.car->state.pos);
                worst = std::max(worst, d);
                off += d > kHalfWidth ? 1 : 0;
                ++samples;
            }
        }
        int64_t taken = 0;
        for (const auto& e : race.cars)
            taken += e.taken;
        const double laps = double(taken) / double(std::max(1, race.CheckpointCount()));
        const double lap = laps > 0.0 ? 90.0 * kCars / laps : 0.0;
        const double share = samples ? 100.0 * double(off) / double(samples) : 0.0;
        state.counters["off_road_percent"] = share;
        state.counters["mean_lap_s"] = lap;
        state.counters["worst_off_centre_m"] = worst;
        std::printf("AI on the demo loop: %.2f %% of %lld samples off the road (goal <= 2 %%), mean lap %.1f s, "
                    "farthest %.1f m off the centre line\n",
                    share, static_cast<long long>(samples), lap, worst);
    }
}
BENCHMARK(AiKeepsToTheDemoLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

// A grid of 32 x 32 links joined by horizontal and vertical segments of 50
// units: 1984 segments.
struct BigGraph {
    BigGraph()
    {
        RouteWriter w;
        const int n = 32;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                w.AddLink({50.0f * x, 50.0f * y, 0});
        auto at = [&](int x, int y) { return y * n + x; };
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float px = 50.0f * x, py = 50.0f * y;
                if (x + 1 < n)
                    w.AddSegment(RouteSegmentFromPoints({{px, py, 0}, {px + 25, py, 0}, {px + 50, py, 0}}, {20, 20, 20},
                                                        at(x, y), at(x + 1, y)));
                if (y + 1 < n)
                    w.AddSegment(RouteSegmentFromPoints({{px, py, 0}, {px, py + 25, 0}, {px, py + 50, 0}}, {20, 20, 20},
                                                        at(x, y), at(x, y + 1)));
            }
        const std::vector<uint8_t> bytes = w.Build();
        FILE* f = std::fopen(YRoute::FileName(dir.Path() + "/", 0, 0, false).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        ai.SetDirectories(dir.Path() + "/", dir.Path() + "/");
        ai.LoadParams(cfg);
        ai.LoadRoute(0, 0, false);
        YCar* cars[1] = {&car};
        ai.CreateDrivers(cars, 1);
    }
    TempDir dir;
    YConfig cfg;
    YCar car{nullptr};
    YAiManager ai;
};

void PlanLegOnBigGraph(benchmark::State& state)
{
    BigGraph g;
    state.counters["segments"] = g.ai.Route().SegmentCount();
    YAiDriver& d = g.ai.Driver(0);
    g.car.state.pos[0] = 10.0f;
    g.car.state.pos[1] = 0.0f;
    for (auto _ : state) {
        d.places[0] = YRoutePlace{};
        d.places[0].x = 10.0f;
        d.places[1] = YRoutePlace{};
        d.places[1].x = 1540.0f;
        d.places[1].y = 1530.0f;
        g.ai.LocateOnRoute(d.places[0]);
        g.ai.LocateOnRoute(d.places[1]);
        d.pathCount = 0;
        g.ai.PlanLeg(d, 0);
        benchmark::DoNotOptimize(d.pathCount);
    }
}
BENCHMARK(PlanLegOnBigGraph)->Unit(benchmark::kMicrosecond);

void LocateOnRouteOnBigGraph(benchmark::State& state)
{
    BigGraph g;
    float k = 0.0f;
    for (auto _ : state) {
        YRoutePlace p;
        p.x = std::fmod(k * 37.3f, 1550.0f);
        p.y = std::fmod(k * 91.7f, 1550.0f);
        k += 1.0f;
        g.ai.LocateOnRoute(p);
        benchmark::DoNotOptimize(p.located);
    }
}
BENCHMARK(LocateOnRouteOnBigGraph)->Unit(benchmark::kMicrosecond);

void LoadCrowdedRoute(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<uint8_t> bytes = airoute::Crowded(n);
    YRoute r;
    double worst = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = r.Parse(bytes.data(), bytes.size(), "crowded");
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        worst = std::max(worst, s);
        if (!ok)
            state.SkipWithError("the crowded route was refused");
    }
    state.counters["segments"] = n;
    state.counters["entries"] = double(r.Grid().EntryCount());
    std::printf("crowded route, %d segments: grid of %zu entries loaded in %.3f s (slowest run)\n", n,
                r.Grid().EntryCount(), worst);
}
BENCHMARK(LoadCrowdedRoute)->Arg(300000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
