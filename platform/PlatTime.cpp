/*
 * Answers time and sleep calls from the monotonic clock, or from a hand-moved counter while the
 * fake clock is on. ReadTimeStamp ignores the fake clock.
 */
#include "platform/PlatTime.h"

#include <atomic>
#include <sched.h>
#include <time.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace plat {

namespace {

uint64_t MonotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// Taken when the program image is initialised, so both clocks start near 0.
const uint64_t g_startNs = MonotonicNs();

// The fake clock, like the real one, is one per process.
std::atomic<bool> g_fake{false};
std::atomic<uint32_t> g_fakeMs{0};

}  // namespace

void SetFakeClock(bool on, uint32_t startMs)
{
    // The start value goes in before the switch, so a thread that sees the fake clock on does not
    // read an older count.
    g_fakeMs = startMs;
    g_fake = on;
}

void AdvanceFakeClock(uint32_t ms) { g_fakeMs += ms; }
bool FakeClockOn() { return g_fake; }

int64_t CalendarSeconds()
{
    if (g_fake)
        return 1700000000 + static_cast<int64_t>(g_fakeMs / 1000u);
    return static_cast<int64_t>(::time(nullptr));
}

uint32_t TimeMs()
{
    if (g_fake)
        return g_fakeMs;
    return static_cast<uint32_t>((MonotonicNs() - g_startNs) / 1000000ull);
}

long ClockMs()
{
    if (g_fake)
        return static_cast<long>(g_fakeMs.load());
    return static_cast<long>((MonotonicNs() - g_startNs) / 1000000ull);
}

void SleepMs(uint32_t ms)
{
    // Under the fake clock a wait loop still gives other threads a turn.
    if (ms == 0 || g_fake) {
        sched_yield();
        return;
    }
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // A signal that interrupts the sleep leaves the remaining time in ts, and the loop sleeps for
    // that.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

uint64_t ReadTimeStamp()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return MonotonicNs();
#endif
}

}  // namespace plat
