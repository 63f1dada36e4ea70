#include "core/YEventQueue.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

/// A queue on a clock the test moves by hand.
struct ClockedQueue {
    std::shared_ptr<std::atomic<uint32_t>> now = std::make_shared<std::atomic<uint32_t>>(1000);
    YEventQueue q{[t = now] { return t->load(); }};

    void Set(uint32_t ms) { now->store(ms); }
};

/// Ids of every event Get hands out now.
std::vector<uint32_t> Drain(YEventQueue& q)
{
    std::vector<uint32_t> ids;
    YEvent ev;
    while (q.Get(ev))
        ids.push_back(ev.id);
    return ids;
}

using Ids = std::vector<uint32_t>;

TEST(YEventQueue, RingKeepsOrderAndGrowsOnlyWhenFull)
{
    YEventQueue q;
    EXPECT_EQ(q.RingCapacity(), 500);
    for (uint32_t i = 0; i < 499; ++i)
        q.Post(3000, i, ~i);
    EXPECT_EQ(q.RingCapacity(), 500);
    EXPECT_EQ(q.RingCount(), 499);
    q.Post(3000, 499, ~499u);
    EXPECT_EQ(q.RingCapacity(), 750);
    EXPECT_EQ(q.RingCount(), 500);

    YEvent ev;
    for (uint32_t i = 0; i < 500; ++i) {
        ASSERT_EQ(q.Get(ev), 1);
        EXPECT_EQ(ev.wParam, i);
        EXPECT_EQ(ev.lParam, ~i);
    }
    EXPECT_EQ(q.Get(ev), 0);
}

TEST(YEventQueue, GrowingAWrappedRingKeepsOrder)
{
    YEventQueue q;
    YEvent ev;
    // Move head and tail to the middle so the ring is full across its end.
    for (uint32_t i = 0; i < 300; ++i)
        q.Post(1, i);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(q.Get(ev), 1);
    for (uint32_t i = 0; i < 600; ++i)
        q.Post(2, i);
    EXPECT_EQ(q.RingCapacity(), 750);
    for (uint32_t i = 0; i < 600; ++i) {
        ASSERT_EQ(q.Get(ev), 1);
        ASSERT_EQ(ev.wParam, i);
    }
    EXPECT_EQ(q.Get(ev), 0);
}

TEST(YEventQueue, RecordFieldsTravelUnchanged)
{
    YEventQueue q;
    YEvent in;
    in.id = 3456;
    in.aux = 0xA5A5A5A5u;
    in.flag = 7;
    in.wParam = 0xFFFFFFFFu;
    in.lParam = 0x80000000u;
    q.PostEvent(in);
    YEvent out;
    ASSERT_EQ(q.Get(out), 1);
    EXPECT_EQ(out.id, in.id);
    EXPECT_EQ(out.aux, in.aux);
    EXPECT_EQ(out.flag, in.flag);
    EXPECT_EQ(out.wParam, in.wParam);
    EXPECT_EQ(out.lParam, in.lParam);

    q.Post(kEventKeyDown, 0x41, kEventModCtrl | kEventModAlt);
    ASSERT_EQ(q.Get(out), 1);
    EXPECT_EQ(out.aux, 0u);
    EXPECT_EQ(out.flag, 0);
    EXPECT_EQ(out.lParam, 5u);
}

TEST(YEventQueue, PointerTakeoverIsOnePendingSlotThatGoesFirst)
{
    ClockedQueue c;
    c.q.Post(kEventLeftButton, 1);
    c.q.PostDelayed(kEventSoundFinished, 10);
    c.Set(2000);  // the timed event is due
    c.q.Post(kEventPointerTakeover, 1);
    c.q.Post(kEventPointerTakeover, 2);
    EXPECT_EQ(c.q.RingCount(), 1);

    YEvent ev;
    ASSERT_EQ(c.q.Peek(ev), 1);
    EXPECT_EQ(ev.id, 108u);
    ASSERT_EQ(c.q.Get(ev), 1);
    EXPECT_EQ(ev.id, 108u);
    EXPECT_EQ(ev.wParam, 2u);  // the second post replaced the first
    EXPECT_EQ(Drain(c.q), (Ids{114, 111}));
}

TEST(YEventQueue, DelayZeroIsAnImmediatePost)
{
    ClockedQueue c;
    c.q.Post(1);
    c.q.PostDelayed(2, 0);
    c.q.Post(3);
    EXPECT_EQ(c.q.TimedCount(), 0);
    EXPECT_EQ(c.q.RingCount(), 3);
    EXPECT_EQ(Drain(c.q), (Ids{1, 2, 3}));
}

TEST(YEventQueue, TimedEventsFireInTimeOrderOnePerGet)
{
    ClockedQueue c;
    c.q.Post(50);  // a ring event posted earlier waits behind due timed ones
    c.q.PostDelayed(300, 300);
    c.q.PostDelayed(100, 100);
    c.q.PostDelayed(200, 200);
    uint32_t next = 0;
    ASSERT_EQ(c.q.NextFireTime(next), 1);
    EXPECT_EQ(next, 1100u);

    struct Step {
        uint32_t now;
        Ids delivered;  // everything Get hands out at that time
    };
    YEvent ev;
    ASSERT_EQ(c.q.Get(ev), 1);  // nothing due: the ring event
    EXPECT_EQ(ev.id, 50u);
    const Step steps[] = {
        {1099, {}}, {1100, {100}}, {1250, {200}}, {1300, {300}}, {5000, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        c.Set(s.now);
        EXPECT_EQ(Drain(c.q), s.delivered);
    }

    // Several due at once: one per call, a ring event only after them all.
    c.q.PostDelayed(12, 20);
    c.q.PostDelayed(11, 10);
    c.q.Post(99);
    c.Set(6000);
    ASSERT_EQ(c.q.Peek(ev), 1);
    EXPECT_EQ(ev.id, 11u);
    EXPECT_EQ(c.q.TimedCount(), 2);
    EXPECT_EQ(Drain(c.q), (Ids{11, 12, 99}));
    EXPECT_EQ(c.q.TimedCount(), 0);
}

TEST(YEventQueue, EqualFireTimesKeepPostingOrderAfterSlotReuse)
{
    ClockedQueue c;
    for (uint32_t id = 1; id <= 4; ++id)
        c.q.PostDelayed(id, 50);
    c.Set(1050);
    YEvent ev;
    ASSERT_EQ(c.q.Get(ev), 1);  // frees slot 0
    EXPECT_EQ(ev.id, 1u);
    ASSERT_EQ(c.q.Get(ev), 1);  // frees slot 1
    EXPECT_EQ(ev.id, 2u);
    // These land in the freed low slots but fire at the same time as 3, 4.
    c.Set(1000);
    c.q.PostDelayed(5, 50);
    c.q.PostDelayed(6, 50);
    c.Set(1050);
    EXPECT_EQ(Drain(c.q), (Ids{3, 4, 5, 6}));
}

TEST(YEventQueue, FireTimesOrderAcrossTheClockWrap)
{
    ClockedQueue c;
    c.Set(0xFFFFFF00u);
    c.q.PostDelayed(2, 0x200);  // fires at 0x100, after the wrap
    c.q.PostDelayed(1, 0x80);   // fires at 0xFFFFFF80
    c.q.PostDelayed(3, 0x100);  // fires at 0 exactly: still a used entry
    uint32_t next = 0;
    ASSERT_EQ(c.q.NextFireTime(next), 1);
    EXPECT_EQ(next, 0xFFFFFF80u);

    struct Step {
        uint32_t now;
        Ids delivered;
    };
    const Step steps[] = {
        {0xFFFFFF7Fu, {}}, {0xFFFFFFF0u, {1}}, {0x0u, {3}}, {0xFFu, {}}, {0x100u, {2}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        c.Set(s.now);
        EXPECT_EQ(Drain(c.q), s.delivered);
    }
}

TEST(YEventQueue, TimedTableGrowsAndReusesFreedEntries)
{
    ClockedQueue c;
    for (uint32_t i = 0; i < 500; ++i)
        c.q.PostDelayed(3000 + i, 1000 - static_cast<int>(i));
    EXPECT_EQ(c.q.TimedCapacity(), 500);
    c.q.PostDelayed(2999, 1001);
    EXPECT_EQ(c.q.TimedCapacity(), 750);
    EXPECT_EQ(c.q.TimedCount(), 501);

    c.Set(1000 + 1001);
    YEvent ev;
    for (uint32_t i = 0; i < 500; ++i) {  // shortest delay first
        ASSERT_EQ(c.q.Get(ev), 1);
        ASSERT_EQ(ev.id, 3499 - i);
    }
    ASSERT_EQ(c.q.Get(ev), 1);
    EXPECT_EQ(ev.id, 2999u);
    EXPECT_EQ(c.q.Get(ev), 0);

    // Freed entries are used again: the table does not grow further.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 700; ++i)
            c.q.PostDelayed(7, 1);
        c.Set(c.now->load() + 1);
        EXPECT_EQ(Drain(c.q).size(), 700u);
    }
    EXPECT_EQ(c.q.TimedCapacity(), 750);
}

TEST(YEventQueue, RemoveAndTakeById)
{
    YEventQueue q;
    for (uint32_t id : {1u, 2u, 1u, 3u})
        q.Post(id);
    q.RemoveById(1);
    EXPECT_EQ(Drain(q), (Ids{2, 3}));

    // TakeById takes the oldest match and closes the gap, also across the
    // ring's end.
    YEvent ev;
    for (int i = 0; i < 496; ++i)
        q.Post(9);
    EXPECT_EQ(Drain(q).size(), 496u);  // head and tail now at 498
    uint32_t n = 0;
    for (uint32_t id : {110u, 4u, 110u, 5u, 110u})
        q.Post(id, n++);
    ASSERT_EQ(q.TakeById(ev, 110), 1);
    EXPECT_EQ(ev.wParam, 0u);
    ASSERT_EQ(q.TakeByIdChecked(ev, 110), 1);
    EXPECT_EQ(ev.wParam, 2u);
    EXPECT_EQ(q.TakeById(ev, 6), 0);
    EXPECT_EQ(q.RingCount(), 3);
    EXPECT_EQ(q.RingCapacity(), 500);
    EXPECT_EQ(Drain(q), (Ids{4, 5, 110}));

    // Id 108 is the pending slot.
    EXPECT_EQ(q.TakeById(ev, 108), 0);
    q.Post(108, 5);
    q.Post(7);
    ASSERT_EQ(q.TakeById(ev, 108), 1);
    EXPECT_EQ(ev.wParam, 5u);
    q.Post(108);
    q.RemoveById(108);
    EXPECT_EQ(Drain(q), (Ids{7}));
}

TEST(YEventQueue, RemoveTimedById)
{
    ClockedQueue c;
    c.q.PostDelayed(1, 10);
    c.q.PostDelayed(2, 20);
    c.q.PostDelayed(1, 30);
    c.q.PostDelayed(3, 40);
    c.q.PostDelayed(1, 50);
    c.q.RemoveTimedById(1);
    EXPECT_EQ(c.q.TimedCount(), 2);
    uint32_t next = 0;
    ASSERT_EQ(c.q.NextFireTime(next), 1);
    EXPECT_EQ(next, 1020u);
    c.q.RemoveTimedById(2);
    c.q.RemoveTimedById(3);
    EXPECT_EQ(c.q.NextFireTime(next), 0);

    // The emptied table takes new entries normally.
    c.q.PostDelayed(4, 5);
    c.Set(1005);
    EXPECT_EQ(Drain(c.q), (Ids{4}));
}

TEST(YEventQueue, ShiftTimesMovesEveryFireTime)
{
    ClockedQueue c;
    c.q.PostDelayed(1, 100);
    c.q.PostDelayed(2, 200);
    c.q.ShiftTimes(0);
    uint32_t next = 0;
    ASSERT_EQ(c.q.NextFireTime(next), 1);
    EXPECT_EQ(next, 1100u);

    c.Set(1100);  // 1 is due now; after the shift it is due a second later
    c.q.ShiftTimes(1000);
    YEvent ev;
    EXPECT_EQ(c.q.Get(ev), 0);
    c.Set(2099);
    EXPECT_EQ(c.q.Get(ev), 0);
    c.Set(2100);
    EXPECT_EQ(Drain(c.q), (Ids{1}));
    c.Set(2200);
    EXPECT_EQ(Drain(c.q), (Ids{2}));

    c.q.PostDelayed(3, 500);  // fires at 2700; a negative shift brings it forward
    c.q.ShiftTimes(-500);
    EXPECT_EQ(Drain(c.q), (Ids{3}));
}

TEST(YEventQueue, AShiftOfTheEntriesPostedBeforeASerialLeavesLaterPostsWhereTheyAre)
{
    ClockedQueue c;  // the clock at 1000
    c.q.PostDelayed(1, 100);
    c.q.PostDelayed(2, 200);
    const uint32_t serial = c.q.NextSerial();
    c.q.PostDelayed(3, 150);
    c.q.ShiftTimesPostedBefore(1000, serial);
    uint32_t next = 0;
    ASSERT_EQ(c.q.NextFireTime(next), 1);
    EXPECT_EQ(next, 1150u) << "the later post is the earliest now";
    c.Set(1150);
    EXPECT_EQ(Drain(c.q), (Ids{3}));
    c.Set(2099);
    EXPECT_EQ(Drain(c.q), (Ids{}));
    c.Set(2200);
    EXPECT_EQ(Drain(c.q), (Ids{1, 2}));
}

TEST(YEventQueue, ClearDropsEverything)
{
    ClockedQueue c;
    c.q.Post(1);
    c.q.Post(108);
    c.q.PostDelayed(2, 10);
    c.q.Clear();
    c.Set(5000);
    YEvent ev;
    EXPECT_EQ(c.q.Peek(ev), 0);
    EXPECT_EQ(c.q.Get(ev), 0);
    EXPECT_EQ(c.q.TimedCount(), 0);
    EXPECT_EQ(c.q.RingCapacity(), 500);

    c.q.Post(3);
    c.q.PostDelayed(4, 1);
    c.Set(5001);
    EXPECT_EQ(Drain(c.q), (Ids{4, 3}));
}

TEST(YEventQueue, AQuitOutlivesAClear)
{
    ClockedQueue c;
    c.q.Post(1);
    c.q.Post(kEventQuit, 7, 8);
    c.q.Post(kEventQuit);
    c.q.PostDelayed(kEventQuit, 10);  // timed entries go
    c.q.Post(2);
    c.q.Clear();
    c.Set(5000);
    YEvent ev;
    ASSERT_EQ(c.q.Get(ev), 1);
    EXPECT_EQ(ev.id, uint32_t(kEventQuit));
    EXPECT_EQ(ev.wParam, 7u);
    EXPECT_EQ(c.q.Get(ev), 0);
    c.q.Post(kEventQuit);
    c.q.Clear();
    c.q.Clear();  // one quit stays, however many clears
    EXPECT_EQ(Drain(c.q), (Ids{kEventQuit}));
}

TEST(YEventQueue, DefaultClockIsTheMonotonicClock)
{
    YEventQueue q;
    q.PostDelayed(1, -1);          // already due on any clock
    q.PostDelayed(2, 0x10000000);  // three days on
    EXPECT_EQ(Drain(q), (Ids{1}));
    EXPECT_EQ(q.TimedCount(), 1);
}

TEST(YEventQueue, AnotherThreadPostsWhileTheMainThreadReads)
{
    ClockedQueue c;
    constexpr uint32_t kPosts = 20000;  // grows the ring many times over
    std::thread worker([&c] {
        for (uint32_t i = 0; i < kPosts; ++i)
            c.q.Post(3100, i);
    });

    uint32_t expect = 0, timed = 0;
    YEvent ev;
    while (expect < kPosts) {
        if (expect % 1000 == 0 && timed < expect / 1000 + 1) {
            c.q.PostDelayed(3200, -1, timed++);
            c.q.Post(108);
        }
        if (!c.q.Get(ev))
            continue;
        if (ev.id == 3100) {
            ASSERT_EQ(ev.wParam, expect);
            ++expect;
        } else {
            ASSERT_TRUE(ev.id == 3200 || ev.id == 108) << ev.id;
        }
    }
    worker.join();
    for (uint32_t id : Drain(c.q))
        EXPECT_TRUE(id == 3200 || id == 108) << id;
    EXPECT_EQ(c.q.RingCount(), 0);
    EXPECT_EQ(c.q.TimedCount(), 0);
}

}  // namespace
