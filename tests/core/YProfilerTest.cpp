#include "core/YProfiler.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

// The profiler's history is about half a megabyte: keep it off the stack.
std::unique_ptr<YProfiler> MakeProfiler(long nowMs)
{
    auto p = std::make_unique<YProfiler>();
    p->Reset(nowMs);
    return p;
}

TEST(YProfiler, EndAddsTheDurationIn32Bits)
{
    struct Case {
        uint32_t start;
        uint32_t now;
        uint32_t duration;
        uint64_t cycles;  // counter after one section
    };
    const Case cases[] = {
        {100, 350, 250, 250},
        {0xFFFFFFF0u, 0x10u, 0x20u, 0x20u},  // the counter wrapped
        // A duration past 2^31 counts as negative.
        {0x10u, 0x0u, 0xFFFFFFF0u, ~uint64_t{15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        auto p = MakeProfiler(0);
        YProfSection s{c.start, 69};
        p->End(s, c.now);
        EXPECT_EQ(s.start, c.duration);
        EXPECT_EQ(p->Cycles(69), c.cycles);
        EXPECT_EQ(p->Calls(69), 1u);
        EXPECT_EQ(p->Calls(0), 0u);
    }

    // Counters accumulate; a bad index only gets its duration back.
    auto p = MakeProfiler(0);
    for (uint32_t t : {10u, 20u, 30u}) {
        YProfSection s{0, 3};
        p->End(s, t);
    }
    EXPECT_EQ(p->Cycles(3), 60u);
    EXPECT_EQ(p->Calls(3), 3u);
    for (int32_t bad : {-1, YProfiler::kCounters}) {
        YProfSection s{5, bad};
        p->End(s, 8);
        EXPECT_EQ(s.start, 3u);
    }

    // A real section on the time-stamp counter.
    YProfSection real = YProfiler::Begin(1);
    p->End(real);
    EXPECT_EQ(p->Calls(1), 1u);
}

TEST(YProfiler, SnapshotAndHistoryRows)
{
    auto p = MakeProfiler(0);
    YProfSection s{0, 5};
    p->End(s, 40);
    p->Snapshot();
    p->Sample(10);
    EXPECT_EQ(p->NewestRow(), 2);
    EXPECT_EQ(p->SampleTime(2), 10);
    EXPECT_EQ(p->HistoryCycles(2, 5), 40u);
    EXPECT_EQ(p->HistoryCalls(2, 5), 1u);

    YProfSection t{0, 5};
    p->End(t, 2);
    EXPECT_EQ(p->SnapshotCycles(5), 40u);
    EXPECT_EQ(p->SnapshotCalls(5), 1u);
    EXPECT_EQ(p->HistoryCalls(2, 5), 1u);
    p->Sample(20);
    EXPECT_EQ(p->HistoryCycles(3, 5), 42u);
    EXPECT_EQ(p->HistoryCalls(3, 5), 2u);
}

TEST(YProfiler, RingMovesTheOldestRow)
{
    // 1 ms apart, so no row is old enough to drop: only the ring moves the
    // oldest row, once the newest catches up with it.
    auto p = MakeProfiler(0);
    for (int k = 1; k <= 498; ++k)
        p->Sample(k);
    EXPECT_EQ(p->OldestRow(), 0);
    EXPECT_EQ(p->NewestRow(), 499);
    p->Sample(499);
    EXPECT_EQ(p->NewestRow(), 0);
    EXPECT_EQ(p->OldestRow(), 1);
    p->Sample(500);
    p->Sample(501);
    EXPECT_EQ(p->NewestRow(), 2);
    EXPECT_EQ(p->OldestRow(), 3);
    // The oldest row, 3, was sampled at 2 ms.
    EXPECT_FLOAT_EQ(p->Window(), 0.499f);
}

TEST(YProfiler, WindowSettlesNearOneSecond)
{
    struct Case {
        long stepMs;
        int samples;
        float window;  // expected, within stepMs
    };
    const Case cases[] = {
        {10, 50, 0.5f},  // still counted from Reset
        {10, 501, 1.0f},
        {7, 600, 1.0f},
        {30, 200, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stepMs);
        auto p = MakeProfiler(1000);
        long now = 1000;
        for (int k = 0; k < c.samples; ++k) {
            now += c.stepMs;
            p->Sample(now);
        }
        EXPECT_LE(p->Window(), c.window + 1e-6f);
        EXPECT_GT(p->Window(), c.window - 0.001f * c.stepMs);
        EXPECT_NEAR(p->InverseWindow() * p->Window(), 1.0f, 1e-6f);
        EXPECT_EQ(p->SampleTime(p->NewestRow()), now);
        EXPECT_LE(now - p->SampleTime(p->OldestRow()), YProfiler::kWindowMs);
    }
}

TEST(YProfiler, ResetClearsEverything)
{
    // Before the reset every field differs from what Reset gives: samples
    // 1 ms apart wrap the ring (oldest row 102, newest 101) and leave a
    // window of 0.499 s, so a reset that forgets any of them is seen.
    auto p = MakeProfiler(0);
    YProfSection s{0, 7};
    p->End(s, 99);
    p->Snapshot();
    for (int k = 1; k <= 600; ++k)
        p->Sample(k);
    ASSERT_EQ(p->OldestRow(), 102);
    ASSERT_EQ(p->NewestRow(), 101);
    ASSERT_NE(p->Window(), 1.0f);
    ASSERT_NE(p->InverseWindow(), 1.0f);
    ASSERT_NE(p->SampleTime(0), 1234);

    p->Reset(1234);
    EXPECT_EQ(p->OldestRow(), 0);
    EXPECT_EQ(p->NewestRow(), 1);
    EXPECT_EQ(p->Window(), 1.0f);
    EXPECT_EQ(p->InverseWindow(), 1.0f);
    EXPECT_EQ(p->SampleTime(0), 1234);
    for (int row = 1; row < YProfiler::kHistoryRows; ++row)
        ASSERT_EQ(p->SampleTime(row), 0) << row;
    for (int i = 0; i < YProfiler::kCounters; ++i) {
        ASSERT_EQ(p->Cycles(i) | p->Calls(i) | p->SnapshotCycles(i) | p->SnapshotCalls(i), 0u) << i;
        for (int row = 0; row < YProfiler::kHistoryRows; ++row)
            ASSERT_EQ(p->HistoryCycles(row, i) | p->HistoryCalls(row, i), 0u) << row << " " << i;
    }

    // Without an argument, row 0 is stamped with the current clock.
    const long before = plat::ClockMs();
    p->Reset();
    const long after = plat::ClockMs();
    EXPECT_GE(p->SampleTime(0), before);
    EXPECT_LE(p->SampleTime(0), after);

    // A constructed profiler is all zero until its reset.
    auto fresh = std::make_unique<YProfiler>();
    EXPECT_EQ(fresh->Window(), 0.0f);
    EXPECT_EQ(fresh->NewestRow(), 0);
    fresh->Reset(5);
    EXPECT_EQ(fresh->NewestRow(), 1);
    EXPECT_EQ(fresh->Window(), 1.0f);
}

}  // namespace
