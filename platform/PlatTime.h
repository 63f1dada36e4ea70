#pragma once
// Clocks of the engine.

#include <cstdint>

namespace plat {

/// Milliseconds of the monotonic clock since the process started (the
/// multimedia timer's role). Wraps after about 49 days.
uint32_t TimeMs();

/// The runtime library's processor-time clock as the engine knows it:
/// wall-clock milliseconds since the process started.
long ClockMs();

/// Sleeps for ms milliseconds; 0 only yields.
void SleepMs(uint32_t ms);

/// Repeatable runs and tests: while the fake clock is on, TimeMs and
/// ClockMs answer it, it moves only by AdvanceFakeClock, and SleepMs
/// returns at once. Off, the real clock answers again.
void SetFakeClock(bool on, uint32_t startMs = 0);
void AdvanceFakeClock(uint32_t ms);
bool FakeClockOn();

/// The processor's time-stamp counter.
uint64_t ReadTimeStamp();

/// Whole seconds of calendar time (Unix time); while the fake clock is on,
/// 1700000000 plus its whole seconds.
int64_t CalendarSeconds();

}  // namespace plat
