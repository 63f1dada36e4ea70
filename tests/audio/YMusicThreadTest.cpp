// The music streamer's worker thread: it refills and posts from its own
// thread, main-thread track changes wait for it to be idle, and Stop joins
// it (or, when it hangs, abandons it).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "audio/YMusicStream.h"
#include "core/YTrackReader.h"
#include "tests/audio/MusicTestKit.h"
#include "ui2d/YCanvas.h"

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

/// A reader that holds the worker's reads on the gate (those of the thread
/// that made it go straight on), then reads through the canvas's reader.
struct HeldReader : YTrackReader {
    HeldReader(std::unique_ptr<YTrackReader> inner, std::shared_ptr<Gate> gate)
        : inner(std::move(inner)), gate(std::move(gate))
    {}
    uint32_t Size() const override { return inner->Size(); }
    int32_t Read(void* dest, uint32_t offset, int32_t count) override
    {
        if (std::this_thread::get_id() != maker)
            gate->Hook();
        return inner->Read(dest, offset, count);
    }
    std::unique_ptr<YTrackReader> inner;
    std::shared_ptr<Gate> gate;
    std::thread::id maker = std::this_thread::get_id();
};

/// A host of its own whose canvas can go before the worker ends: its
/// track readers hold reads on the gate.
struct HeldBanksHost : YSoundHost {
    explicit HeldBanksHost(SoundApp& app) : app(app) {}
    plat::WindowHandle SoundWindow() override { return nullptr; }
    float AppClock() override { return 0.0f; }
    YEventQueue* Events() override { return &app.events; }
    const YDataFiles* DataFiles() override { return &app.dataFiles; }
    YSoundBanks* SoundBanks() override { return &banks; }

    struct Banks : YCanvas {
        std::unique_ptr<YTrackReader> OpenTrackReader(int32_t n) override
        {
            std::unique_ptr<YTrackReader> inner = YCanvas::OpenTrackReader(n);
            return inner ? std::make_unique<HeldReader>(std::move(inner), gate) : nullptr;
        }
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    };
    SoundApp& app;
    Banks banks;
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

// A refill that takes long holds no main-thread call: a volume change sets
// the buffer's volume at once and a track change is refused in bounded
// time, both while the refill is still held.
TEST_F(MusicThreadTest, MainThreadCallsDoNotWaitForAHeldRefill)
{
    OpenBank(200, {Frames(20), Frames(4)});
    gate.hold = true;
    StartThreaded();
    ASSERT_EQ(Music().OpenTrack(200, 0, 1), 1);
    ASSERT_TRUE(gate.WaitHolding());

    Snd().SetGroupVolume(3, 0.0625f);
    auto volume = std::async(std::launch::async, [&] { Music().UpdateVolume(); });
    const bool volumeDone = volume.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    auto change = std::async(std::launch::async, [&] { return Music().OpenTrack(201, 0, 1); });
    const bool changeDone = change.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    bool stillHeld = false;
    {
        std::lock_guard<std::mutex> lock(gate.m);
        stillHeld = gate.holding;
    }
    gate.Release();
    EXPECT_TRUE(volumeDone);
    EXPECT_TRUE(changeDone);
    EXPECT_TRUE(stillHeld);
    int32_t v = 1;
    Music().Buffer()->GetVolume(&v);
    EXPECT_EQ(v, -5000);
    EXPECT_EQ(change.get(), 0);
}

// A streamer that goes while its abandoned worker still runs leaves the
// worker what it touches: the worker ends when it is released, without
// touching the streamer or its owner, and frees what they shared.
TEST_F(MusicThreadTest, WorkerThatOutlivesTheStreamerTouchesNothingFreed)
{
    OpenBank(200, {Frames(20)});
    ASSERT_EQ(Start(0), 1);
    Snd().SetGroupVolume(3, 1.0f);
    auto held = std::make_shared<Gate>();
    held->hold = true;
    std::weak_ptr<Gate> watch = held;
    auto music = std::make_unique<YMusicStream>(app);
    music->SetSound(&Snd());
    music->SetRefillHook([held] { held->Hook(); });
    ASSERT_EQ(music->Start(1, 44100, 1), 1);
    ASSERT_EQ(music->OpenTrack(200, 0, 1), 1);
    ASSERT_TRUE(held->WaitHolding());
    music->SetStopWaitMs(50);
    music->Stop();
    ASSERT_TRUE(music->IsAbandoned());
    held.reset();
    music.reset();
    // The worker still holds what it shared with the streamer (the hook
    // and its gate among it).
    std::shared_ptr<Gate> alive = watch.lock();
    ASSERT_TRUE(alive);
    alive->Release();
    alive.reset();
    for (int i = 0; i < 20000 && !watch.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(watch.expired());
    YEvent e;
    EXPECT_FALSE(app->events.TakeById(e, kEndCode));
}

// The worker is stuck inside a bank read while the streamer stops, is
// destroyed, and the banks and the sound device go too: when the read
// returns, the worker reads on through the track's own reader, touches
// neither the banks nor its owner nor the device, and frees what it held.
TEST_F(MusicThreadTest, WorkerStuckInABankReadTouchesNothingFreed)
{
    OpenBank(200, {Frames(70)});
    ASSERT_EQ(Start(0), 1);
    Snd().SetGroupVolume(3, 1.0f);
    auto host = std::make_unique<HeldBanksHost>(*app);
    ASSERT_EQ(host->banks.OpenMusicBank(musicPath.c_str()), 1);
    std::weak_ptr<Gate> watch = host->banks.gate;
    auto music = std::make_unique<YMusicStream>(host.get());
    music->SetSound(&Snd());
    std::shared_ptr<Gate> gate = host->banks.gate;
    gate->hold = true;
    ASSERT_EQ(music->Start(1, 44100, 1), 1);
    ASSERT_EQ(music->OpenTrack(200, 0, 1), 1);
    // Play on until the worker's refill needs more of the track.
    bool held = false;
    for (int i = 0; i < 2000 && !held; ++i) {
        Render(musickit::kSegmentFrames / 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::lock_guard<std::mutex> lock(gate->m);
        held = gate->holding;
    }
    ASSERT_TRUE(held);

    music->SetStopWaitMs(50);
    music->Stop();
    ASSERT_TRUE(music->IsAbandoned());
    music.reset();
    host.reset();
    Snd().StopAll();
    // Let the read return onto whatever went.
    gate->Release();
    gate.reset();
    for (int i = 0; i < 20000 && !watch.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(watch.expired());
    YEvent e;
    EXPECT_FALSE(app->events.TakeById(e, kEndCode));
}
