#pragma once
// The quick race timed frame by frame, shared by the benchmarks that draw it.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/YApp.h"
#include "app/YEntry.h"
#include "bench/BenchFrames.h"
#include "core/YClass.h"
#include "core/YConfig.h"
#include "platform/PlatTime.h"
#include "race/YQuickRace.h"
#include "race/YRaceState.h"
#include "tools/mkdata/DemoData.h"

namespace benchframes {

/// Frames per second of the quick race with one player (two in split
/// layout 0 when split) and computer drivers up to eight cars, on the fake
/// clock at 16 ms a pass, timed over the benchmark's iterations after a
/// warm-up past the countdown; 0 with the error set when it does not start.
/// beforeWarmUp() runs once the race has entered; counters(race, fps) adds
/// the caller's figures when the timing ends.
template <class BeforeWarmUp, class Counters>
double TimeQuickRace(YApp& app, benchmark::State& state, bool split, BeforeWarmUp&& beforeWarmUp, Counters&& counters)
{
    YQuickRaceOptions o;
    o.race = true;
    o.split = split ? 0 : -1;
    std::string error;
    if (!SetupQuickRace(app.session, o, error)) {
        state.SkipWithError(error.c_str());
        return 0.0;
    }
    YPlayerRoster& r = app.session.roster;
    r.aiCount = 8 - r.GetLocalPlayerCount();
    const YPlayerProfile* first = r.GetLocalProfile(0);
    for (int32_t k = 0; k < r.aiCount; ++k) {
        r.aiDriverIds[k] = k;
        r.aiCars[k] = first ? first->curCar : 0;
        r.aiVariants[k] = 0;
    }
    plat::SetFakeClock(true, 0);
    app.fakeClockStepMs = 16;
    app.holdActive = 1;
    app.events.Clear();
    double fps = 0.0;
    {
        YRaceState race(app.session);
        race.autopilotAfter = 0.0f;
        race.runMode = YRaceState::kRunLocal;
        if (!race.Enter()) {
            state.SkipWithError("the race does not start");
            return 0.0;
        }
        app.modeRequest.Set(0);
        beforeWarmUp();
        int inactive = 0;
        for (int i = 0; i < 260 && !race.done; ++i) {
            app.PumpMessages(&inactive);
            race.Frame();
        }
        int64_t frames = 0;
        const auto f0 = std::chrono::steady_clock::now();
        for (auto _ : state) {
            app.PumpMessages(&inactive);
            race.Frame();
            ++frames;
        }
        fps = static_cast<double>(frames) / Seconds(f0, std::chrono::steady_clock::now());
        state.counters["fps"] = fps;
        counters(race, fps);
        race.Leave();
    }
    plat::SetFakeClock(false);
    app.fakeClockStepMs = 0;
    return fps;
}

/// Writes the demo data into $TMPDIR/scrapvolt-NAME, starts the
/// application on it in an 800x600 window and runs body on it; then the
/// benchmark library and the display stop. The process's exit status.
inline int RunOnDemoApp(const char* name, const std::function<void(YApp&)>& body)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/scrapvolt-" + name;
    if (!WriteDemoData(dir)) {
        std::fprintf(stderr, "%s: cannot write the demo data into %s\n", name, dir.c_str());
        return 1;
    }
    std::string program = name, def = "-def", dirDef = "dir=" + dir;
    std::vector<char*> args = {program.data(), def.data(), dirDef.data(), nullptr};
    const int result = AppMain(3, args.data(), [&](YApp& app) {
        yc->config.SetInt("display", "width", 800);
        yc->config.SetInt("display", "height", 600);
        yc->config.SetInt("display", "inWindow", 1);
        body(app);
        benchmark::Shutdown();
        app.StopDisplay();
        return 1;
    });
    return result == kAppRunEnded ? 0 : 1;
}

}  // namespace benchframes
