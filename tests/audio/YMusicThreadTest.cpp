// The music streamer's worker thread: it refills and posts from its own
// thread, main-thread track changes wait for it to be idle, and Stop joins
// it (or, when it hangs, abandons it).

#include "audio/YMusicStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/audio/MusicTestKit.h"

using musickit::Frames;
using musickit::kEndCode;

namespace {

/// A refill hook that can hold the worker inside one refill until released.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool hold = false;     ///< hold the next refill
    bool holding = false;  ///< a refill is being held
    bool release = false;
    int refills = 0;

    void Hook()
    {
        std::unique_lock<std::mutex> lock(m);
        ++refills;
        cv.notify_all();
        if (!hold)
            return;
        hold = false;
        holding = true;
        cv.notify_all();
        cv.wait(lock, [this] { return release; });
        holding = false;
    }
    bool WaitHolding()
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(20), [this] { return holding; });
    }
    bool WaitRefills(int n)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(20), [&] { return refills >= n; });
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m);
            release = true;
        }
        cv.notify_all();
    }
};

class MusicThreadTest : public MusicTest {
protected:
    void StartThreaded()
    {
        Music().SetRefillHook([this] { gate.Hook(); });
        StartMusic(true);
        ASSERT_TRUE(Music().HasWorker());
    }
    void TearDown() override
    {
        gate.Release();
        MusicTest::TearDown();
    }
    /// Waits for an event from the worker; false when none came.
    bool WaitEvent(uint32_t id)
    {
        for (int i = 0; i < 20000; ++i) {
            YEvent e;
            if (app->events.TakeById(e, id))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    Gate gate;
};

}  // namespace

// The worker refills on its own and posts the end code through the queue;
// Stop joins it, and the streamer starts again afterwards.
TEST_F(MusicThreadTest, WorkerPostsTheEndCodeAndStopJoinsIt)
{
    OpenBank(200, {Frames(1)});
    StartThreaded();
    ASSERT_EQ(Music().PlayTrack(200, kEndCode), 1);
    EXPECT_TRUE(WaitEvent(kEndCode));
    EXPECT_TRUE(gate.WaitRefills(2));

    Music().Stop();
    EXPECT_FALSE(Music().HasWorker());
    EXPECT_FALSE(Music().IsAbandoned());
    EXPECT_EQ(Music().Buffer(), nullptr);
    EXPECT_TRUE(Music().WaitWorkerEnded(0));

    ASSERT_EQ(Music().Start(1, 44100, 1), 1);
    EXPECT_TRUE(Music().HasWorker());
    EXPECT_EQ(Music().OpenTrack(200, 0, 1), 1);
    Music().Stop();
    EXPECT_FALSE(Music().HasWorker());
}

// A track change from the main thread waits while the worker is inside a
// refill, and goes through once the worker is idle.
TEST_F(MusicThreadTest, TrackChangeWaitsForTheWorkerToBeIdle)
{
    OpenBank(200, {Frames(20), Frames(4)});
    gate.hold = true;
    StartThreaded();
    ASSERT_EQ(Music().OpenTrack(200, 0, 1), 1);
    ASSERT_TRUE(gate.WaitHolding());

    std::atomic<bool> opened{false};
    int32_t result = -1;
    std::thread change([&] {
        result = Music().OpenTrack(201, 0, 1);
        opened = true;
    });
    // Whatever the scheduling, the change cannot finish while the refill is held.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(opened);
    gate.Release();
    change.join();
    EXPECT_TRUE(opened);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Music().CurrentTrack(), 201);
}

// A worker that does not end in time is abandoned: Stop returns, the music
// stays off, and nothing waits on the hung worker.
TEST_F(MusicThreadTest, HungWorkerIsAbandoned)
{
    OpenBank(200, {Frames(20)});
    gate.hold = true;
    StartThreaded();
    Music().SetStopWaitMs(50);
    ASSERT_EQ(Music().OpenTrack(200, 0, 1), 1);
    ASSERT_TRUE(gate.WaitHolding());

    Music().Stop();
    EXPECT_TRUE(Music().IsAbandoned());
    EXPECT_FALSE(Music().HasWorker());
    EXPECT_EQ(Music().IsEnabled(), 0);
    EXPECT_EQ(Music().Start(1, 44100, 1), 0);
    EXPECT_EQ(Music().OpenTrack(200, 0, 1), 1);
    EXPECT_EQ(Music().StopPlayback(), 1);
    Music().UpdateVolume();
    Music().Stop();

    gate.Release();
    EXPECT_TRUE(Music().WaitWorkerEnded(20000));
}
