#include "audio/YSoundVoice.h"

#include <cmath>

#include <gtest/gtest.h>

#include "audio/YSound.h"
#include "tests/audio/SoundTestKit.h"

namespace {

using SoundVoiceTest = SoundTest;

// What the base state handler does with an end-of-sound event: the
// handle is the event's two halves.
void StopByEndEvent(YSound& s, const YEvent& e)
{
    if (YSoundVoice* v = s.FindVoice((e.wParam & 0xFFFF) + ((e.lParam & 0xFFFF) << 16)))
        v->Stop();
}

TEST_F(SoundVoiceTest, ModeOnePansAndAttenuatesByPositionAroundTheListener)
{
    StartLoaded(YSound::kModePositioned);
    struct Case {
        float x, y, z;
        int32_t swap;
        int32_t pan;
        int32_t volume;  // expected buffer volume
        int32_t slack;   // the distance comes from an approximate 1/|L|
    } cases[] = {
        {0, 0, 1, 0, 0, 0, 0},           // ahead at 1: no pan, no attenuation
        {1, 0, 0, 0, 1000, 0, 0},        // to the right
        {-1, 0, 0, 0, -1000, 0, 0},      // to the left keeps its side
        {-1, 0, 0, 1, 1000, 0, 0},       // swapped speakers
        {0.6f, 0, 0.8f, 0, 360, 0, 0},   // lateral 0.6: 0.36 x 1000
        {0.2f, 0, 0, 0, 0, 0, 0},        // within 0.25: never panned
        {0, 0, 100, 0, 0, -7969, 20},    // far: about -7969
        {0, 0, 10000, 0, 0, -10000, 0},  // beyond hearing
    };
    for (const Case& c : cases) {
        Snd().SetSwap(c.swap);
        uint32_t h = 0;
        Snd().Play3DSound(&h, kShort, c.x, c.y, c.z, 1.0f, 0, 0, 0, 0);
        ASSERT_NE(h, YSound::kNoHandle);
        EXPECT_NEAR(PanOf(h), c.pan, 1) << c.x << "," << c.z;
        EXPECT_NEAR(VolumeOf(h), c.volume, c.slack) << c.x << "," << c.z;
        Snd().StopVoice(&h);
    }
    Snd().SetSwap(0);

    // Positions are taken in the listener's space: moved 10 along x, a
    // sound at x = 11 is 1 to its right. The group volume is the ceiling.
    YMatrix34 m;
    m.SetIdentity();
    m.m[9] = 10.0f;
    Snd().SetListener(&m, nullptr);
    Snd().SetGroupVolume(1, 0.0625f);
    uint32_t h = 0;
    Snd().Play3DSound(&h, kShort, 11.0f, 0, 0, 1.0f, 1, 0, 0, 0);
    EXPECT_EQ(PanOf(h), 1000);
    EXPECT_EQ(VolumeOf(h), -5000);
    // The group change leaves a positioned voice to the next update.
    Snd().SetGroupVolume(1, 1.0f);
    EXPECT_EQ(VolumeOf(h), -5000);
    Snd().Commit3D();
    EXPECT_EQ(VolumeOf(h), 0);

    // The output: pan 1000 takes 10 dB off the left side only.
    std::vector<int16_t> out = Render(1);
    EXPECT_EQ(out[0], 3162);
    EXPECT_EQ(out[1], 10000);

    // A flat play of the same voice afterwards is centred again.
    Snd().StopVoice(&h);
    Snd().PlayUISound(&h, kShort, 1.0f, 0);
    EXPECT_EQ(PanOf(h), 0);
}

TEST_F(SoundVoiceTest, DistanceScaleAndPanScaleShapeTheModeOneResult)
{
    StartLoaded(YSound::kModePositioned);
    Snd().SetParams({0.25f, 0.5f, 2.0f});
    uint32_t h = 0;
    Snd().Play3DSound(&h, kShort, 1.0f, 0, 0, 1.0f, 0, 0, 0, 0);
    EXPECT_EQ(PanOf(h), 500);
    Snd().StopVoice(&h);
    // At distance e^2 (7.389) the unscaled loss is 3332 - 2 x 2454 = -1576.
    Snd().Play3DSound(&h, kShort, 0, 0, 7.389056f, 1.0f, 0, 0, 0, 0);
    EXPECT_NEAR(VolumeOf(h), -3152, 40);
}

TEST_F(SoundVoiceTest, ModeTwoDrivesThe3DBufferAndPostsTheEndEvent)
{
    StartLoaded(YSound::kModeHardware3D);
    uint32_t h = 0;
    Snd().Play3DSound(&h, kSecond, 3.0f, 0.0f, 4.0f, 1.0f, 0, 0, 0, 0);
    ASSERT_EQ(h, Handle(kSecond, 0));
    YSoundVoice* v = Snd().FindVoice(h);
    uint32_t mode = 99;
    v->Buffer3D()->GetMode(&mode);
    EXPECT_EQ(mode, plat::kDs3dModeNormal);
    plat::SoundVector p;
    v->Buffer3D()->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 0.0f);  // deferred
    Snd().Commit3D();
    v->Buffer3D()->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.z, 4.0f);

    // 44100 bytes at 44100 bytes per second: 1.05 s as a float, 1049 ms.
    YEvent e;
    nowMs = 1048;
    EXPECT_EQ(app->events.Get(e), 0);
    nowMs = 1049;
    ASSERT_EQ(app->events.Get(e), 1);
    EXPECT_EQ(e.id, 114u);
    EXPECT_EQ(e.wParam, uint32_t(kSecond));
    EXPECT_EQ(e.lParam, 0u);
    EXPECT_EQ(app->events.Get(e), 0);

    // Looping posts no end of sound; a requested end event comes anyway.
    Snd().Play3DSound(&h, kShort, 0, 0, 1, 1.0f, 1, 0, 0, 3100);
    nowMs += 1000;
    ASSERT_EQ(app->events.Get(e), 1);
    EXPECT_EQ(e.id, 3100u);
    EXPECT_EQ(app->events.Get(e), 0);

    // Stopping turns 3D processing off.
    v->Stop();
    v->Buffer3D()->GetMode(&mode);
    EXPECT_EQ(mode, plat::kDs3dModeDisable);
}

TEST_F(SoundVoiceTest, ModeTwoLeavesDistanceAndDirectionToThe3DBuffer)
{
    // The device's roll-off (1 / d with the scale 1, 1 / d^2 with 2) and
    // its azimuth (10 dB off the far ear at the side) are all the loss:
    // the buffer keeps the plain volume, however far the source.
    struct Case {
        float x, z;
        float distScale;
        float volume;
        int16_t left, right;
    } cases[] = {
        {0, 10, 1.0f, 1.0f, 1000, 1000},
        {10, 0, 1.0f, 1.0f, 100, 1000},
        {0, 10, 2.0f, 1.0f, 100, 100},
        {0, 2, 1.0f, 0.0625f, 16, 16},  // 10000 x 10^-2.5 / 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z << " scale " << c.distScale);
        Snd().SetParams({0.25f, 1.0f, c.distScale});
        StartLoaded(YSound::kModeHardware3D);
        uint32_t h = 0;
        Snd().Play3DSound(&h, kShort, c.x, 0, c.z, c.volume, 1, 0, 0, 0);
        ASSERT_NE(h, YSound::kNoHandle);
        Snd().Commit3D();
        EXPECT_EQ(VolumeOf(h), c.volume == 1.0f ? 0 : -5000);
        EXPECT_EQ(Render(1), (std::vector<int16_t>{c.left, c.right}));
    }
}

TEST_F(SoundVoiceTest, FullChainReusesItsOldestOneShotUnderANewNumber)
{
    StartLoaded(YSound::kModeFlat);
    constexpr int32_t kMax = YSoundVoice::kMaxChainVoices;
    // A looping copy first: it is the oldest, and it is spared.
    uint32_t loop = 0;
    Snd().Play3DSound(&loop, kSecond, 0, 0, 1, 1.0f, 1, 0, 0, 0);
    std::vector<uint32_t> shots;
    for (int32_t i = 1; i < kMax; ++i) {
        app->clock = 0.001f * float(i);
        uint32_t h = 0;
        Snd().PlayUISound(&h, kSecond, 1.0f, 0);
        shots.push_back(h);
    }
    ASSERT_EQ(shots.back(), Handle(kSecond, uint32_t(kMax - 1)));

    // A burst beyond the bound: the chain stays at its bound, each play
    // takes the oldest one-shot, and the cut play's handle finds nothing.
    YSoundVoice* first = Snd().FindSetEntry(kSecond)->voice;
    for (int32_t i = 0; i < 3 * kMax; ++i) {
        app->clock = 0.1f + 0.001f * float(i);
        const uint32_t oldest = shots[size_t(i) % shots.size()];
        YSoundVoice* reused = Snd().FindVoice(oldest);
        ASSERT_NE(reused, nullptr) << i;
        uint32_t h = 0;
        Snd().PlayUISound(&h, kSecond, 1.0f, 0);
        EXPECT_EQ(Snd().FindVoice(h), reused) << i;
        EXPECT_NE(h, oldest);
        EXPECT_EQ(Snd().FindVoice(oldest), nullptr) << i;
        shots[size_t(i) % shots.size()] = h;
    }
    int32_t length = 0;
    for (YSoundVoice* v = first; v; v = v->Next())
        ++length;
    EXPECT_EQ(length, kMax);
    EXPECT_EQ(Snd().IsVoicePlaying(loop), 1);
    EXPECT_EQ(Snd().FindVoice(loop)->Flags(), YSoundVoice::kPlayLooping);

    // Every copy looping: the oldest loop gives way.
    StartLoaded(YSound::kModeFlat);
    std::vector<uint32_t> loops(static_cast<size_t>(kMax));
    for (int32_t i = 0; i < kMax; ++i) {
        app->clock = 0.001f * float(i);
        Snd().Play3DSound(&loops[size_t(i)], kSecond, 0, 0, 1, 1.0f, 1, 0, 0, 0);
    }
    uint32_t h = 0;
    Snd().Play3DSound(&h, kSecond, 0, 0, 1, 1.0f, 1, 0, 0, 0);
    EXPECT_EQ(Snd().FindVoice(loops[0]), nullptr);
    EXPECT_EQ(Snd().FindVoice(h), Snd().FindSetEntry(kSecond)->voice);
    EXPECT_NE(Snd().FindVoice(loops[1]), nullptr);
    // The next cut copy holds number 1 itself: even when the record's
    // numbers come round to it, it takes a number no copy holds.
    ASSERT_EQ(loops[1], Handle(kSecond, 1));
    Snd().FindSetEntry(kSecond)->nextInstance = 1;
    Snd().Play3DSound(&h, kSecond, 0, 0, 1, 1.0f, 1, 0, 0, 0);
    EXPECT_EQ(h, Handle(kSecond, uint32_t(kMax) + 1));
    EXPECT_EQ(Snd().FindVoice(loops[1]), nullptr);
}

TEST_F(SoundVoiceTest, InstanceNumbersWrapPastTheLiveOnes)
{
    StartLoaded(YSound::kModeFlat);
    uint32_t h[5] = {};
    for (int i = 0; i < 3; ++i)
        Snd().PlayUISound(&h[i], kSecond, 1.0f, 0);
    ASSERT_EQ(h[2], Handle(kSecond, 2));
    // Many copies were made and cut since: the 16-bit number is about to
    // wrap while instances 0, 1 and 2 still play.
    Snd().FindSetEntry(kSecond)->nextInstance = 0xFFFF;
    Snd().PlayUISound(&h[3], kSecond, 1.0f, 0);
    Snd().PlayUISound(&h[4], kSecond, 1.0f, 0);
    EXPECT_EQ(h[3], Handle(kSecond, 0xFFFF));
    EXPECT_EQ(h[4], Handle(kSecond, 3));
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(Snd().FindVoice(h[i]), nullptr) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_NE(Snd().FindVoice(h[i]), Snd().FindVoice(h[j])) << i << " " << j;
    }
    EXPECT_EQ(Snd().FindSetEntry(kSecond)->nextInstance, 4);
}

TEST_F(SoundVoiceTest, EndEventCarriesBothHalvesAndStopsThatCopy)
{
    StartLoaded(YSound::kModeHardware3D);
    uint32_t a = 0, b = 0;
    Snd().Play3DSound(&a, kSecond, 0, 0, 1, 1.0f, 0, 0, 0, 0);
    nowMs = 500;
    Snd().Play3DSound(&b, kSecond, 0, 0, 1, 1.0f, 0, 0, 0, 0);
    ASSERT_EQ(b, Handle(kSecond, 1));

    // The event's halves name the voice.
    YEvent e;
    nowMs = 1049;
    ASSERT_EQ(app->events.Get(e), 1);
    EXPECT_EQ(e.lParam, 0u);
    StopByEndEvent(Snd(), e);
    EXPECT_EQ(Snd().FindVoice(a)->IsPlayingFlag(), 0);
    EXPECT_EQ(Snd().FindVoice(b)->IsPlayingFlag(), 1);
    nowMs = 1549;
    ASSERT_EQ(app->events.Get(e), 1);
    EXPECT_EQ(e.wParam, uint32_t(kSecond));
    EXPECT_EQ(e.lParam, 1u);
    StopByEndEvent(Snd(), e);
    EXPECT_EQ(Snd().FindVoice(b)->IsPlayingFlag(), 0);
}

TEST_F(SoundVoiceTest, ModeOnePostsOnlyARequestedEndEvent)
{
    StartLoaded(YSound::kModePositioned);
    uint32_t h = 0;
    Snd().Play3DSound(&h, kSecond, 0, 0, 1, 1.0f, 0, 0, 0, 0);
    nowMs = 5000;
    YEvent e;
    EXPECT_EQ(app->events.Get(e), 0);
    Snd().PlayUISound(&h, kShort, 1.0f, 3007);
    nowMs += 1000;
    ASSERT_EQ(app->events.Get(e), 1);
    EXPECT_EQ(e.id, 3007u);
    EXPECT_EQ(e.wParam, uint32_t(kShort));
}

TEST_F(SoundVoiceTest, ChainReusesItsFirstIdleVoiceAndKeepsLoopsRunning)
{
    StartLoaded(YSound::kModeFlat);
    uint32_t h[3] = {};
    for (uint32_t& x : h)
        Snd().PlayUISound(&x, kSecond, 1.0f, 0);
    Snd().StopVoice(&h[1]);
    uint32_t again = 0;
    Snd().PlayUISound(&again, kSecond, 1.0f, 0);
    EXPECT_EQ(again, Handle(kSecond, 1));
    EXPECT_EQ(Snd().FindSetEntry(kSecond)->nextInstance, 3);

    // A copy that ran to its end is idle too, though its buffer was never
    // mixed: the length decides.
    app->clock = 1.2f;
    Snd().PlayUISound(&again, kSecond, 1.0f, 0);
    EXPECT_EQ(again, Handle(kSecond, 0));

    // A looping voice stays busy long after its length; a one-shot of the
    // same sound gets the next copy and the loop goes on.
    StartLoaded(YSound::kModePositioned);
    uint32_t loop = 0, shot = 0;
    app->clock = 0.0f;
    Snd().Play3DSound(&loop, kShort, 0, 0, 1, 1.0f, 1, 0, 0, 0);
    app->clock = 30.0f;
    Snd().Play3DSound(&shot, kShort, 0, 0, 1, 1.0f, 0, 0, 0, 0);
    EXPECT_EQ(shot, Handle(kShort, 1));
    YSoundVoice* lv = Snd().FindVoice(loop);
    EXPECT_EQ(lv->Flags(), YSoundVoice::kPlayLooping);
    uint32_t status = 0;
    lv->Buffer()->GetStatus(&status);
    EXPECT_TRUE(status & plat::kDsbStatusLooping);
    EXPECT_EQ(Snd().IsVoicePlaying(loop), 1);

    // StartBuffer restarts a stopped loop with its own flags.
    lv->Stop();
    EXPECT_EQ(Snd().IsVoicePlaying(loop), 0);
    lv->StartBuffer();
    lv->Buffer()->GetStatus(&status);
    EXPECT_TRUE(status & plat::kDsbStatusLooping);
    EXPECT_EQ(Snd().IsVoicePlaying(loop), 1);
}

TEST_F(SoundVoiceTest, PositionsAreSentOnlyWhenTheyChange)
{
    StartLoaded(YSound::kModeHardware3D);
    uint32_t h = 0;
    Snd().Play3DSound(&h, kShort, 1.0f, 2.0f, 3.0f, 1.0f, 1, 0, 0, 0);
    YSoundVoice* v = Snd().FindVoice(h);
    Snd().Commit3D();
    // Moved behind the voice's back: the same position is not sent again.
    v->Buffer3D()->SetPosition(9.0f, 9.0f, 9.0f, plat::kDs3dImmediate);
    const float same[3] = {1.0f, 2.0f, 3.0f};
    v->SetPosition(same);
    Snd().Commit3D();
    plat::SoundVector p;
    v->Buffer3D()->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 9.0f);
    const float moved[3] = {1.0f, 2.0f, 4.0f};
    v->SetPosition(moved);
    Snd().Commit3D();
    v->Buffer3D()->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.z, 4.0f);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
}

TEST_F(SoundVoiceTest, LostBuffersAreRestoredWhenTheyPlayAgain)
{
    StartLoaded(YSound::kModeFlat);
    uint32_t a = 0, b = 0;
    Snd().PlayUISound(&a, kShort, 1.0f, 0);
    Snd().PlayUISound(&b, kShort, 1.0f, 0);
    ASSERT_EQ(b, Handle(kShort, 1));
    YSoundVoice* first = Snd().FindVoice(a);
    YSoundVoice* dup = Snd().FindVoice(b);

    // Focus came back: the buffers are restored and refilled in place.
    Snd().Device()->SetBuffersLost(true);
    Snd().Device()->SetBuffersLost(false);
    uint32_t status = 0;
    first->Buffer()->GetStatus(&status);
    EXPECT_EQ(status, plat::kDsbStatusBufferLost);
    const uint32_t loaded = Snd().LoadedBytes();
    plat::SoundBuffer* before = first->Buffer();
    uint32_t h = 0;
    Snd().PlayUISound(&h, kShort, 1.0f, 0);
    EXPECT_EQ(h, Handle(kShort, 0));
    EXPECT_EQ(first->Buffer(), before);
    EXPECT_EQ(Snd().LoadedBytes(), loaded + 2 * 8820);  // both copies refilled
    first->Buffer()->GetStatus(&status);
    EXPECT_EQ(status, plat::kDsbStatusPlaying);
    dup->Buffer()->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(Render(1), (std::vector<int16_t>{10000, 10000}));

    // Still lost: restoring fails, so both copies are rebuilt, the
    // duplicate from its source, and the play goes ahead on the new buffer.
    Snd().Device()->SetBuffersLost(true);
    Snd().PlayUISound(&h, kShort, 0.0625f, 0);
    EXPECT_EQ(h, Handle(kShort, 0));
    ASSERT_NE(first->Buffer(), nullptr);
    ASSERT_NE(dup->Buffer(), nullptr);
    first->Buffer()->GetStatus(&status);
    EXPECT_EQ(status, plat::kDsbStatusPlaying);
    EXPECT_EQ(VolumeOf(h), -5000);
    dup->Buffer()->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    int32_t dupVolume = 0;
    dup->Buffer()->GetVolume(&dupVolume);
    EXPECT_EQ(dupVolume, 0);  // its own volume, 1.0, applied again
    EXPECT_EQ(Render(1), (std::vector<int16_t>{32, 32}));
}

TEST_F(SoundVoiceTest, RestoreLeavesAPlayingCopyAlone)
{
    StartLoaded(YSound::kModeFlat);
    uint32_t a = 0, b = 0;
    Snd().PlayUISound(&a, kShort, 1.0f, 0);
    Snd().PlayUISound(&b, kShort, 1.0f, 0);
    YSoundVoice* first = Snd().FindVoice(a);
    YSoundVoice* dup = Snd().FindVoice(b);
    plat::SoundBuffer* dupBuffer = dup->Buffer();
    EXPECT_EQ(first->Restore(), 1);
    EXPECT_EQ(dup->Buffer(), dupBuffer);
    uint32_t status = 0;
    dup->Buffer()->GetStatus(&status);
    EXPECT_EQ(status, plat::kDsbStatusPlaying);
}

}  // namespace
