#include "audio/YSound.h"

#include <gtest/gtest.h>

#include "audio/YSoundVoice.h"
#include "tests/audio/SoundTestKit.h"
#include "tests/support/BankFixtures.h"
#include "tools/mkdata/banks/BankWriter.h"

namespace {

using SoundManagerTest = SoundTest;

TEST_F(SoundManagerTest, DemoBankSetsLoadOnceAndTheMenuClickPlaysById)
{
    ASSERT_TRUE(WriteEffectsBank(dir.Path()));
    AddBank(dir.File("sv_effects.wmw"));
    ASSERT_EQ(Start(YSound::kModeFlat), 1);

    Snd().LoadSoundSet(YSound::kMenuSet, 0);
    Snd().LoadSoundSet(YSound::kMenuSet, 0);
    ASSERT_EQ(Snd().SetCount(), 1);
    EXPECT_EQ(Snd().SetAt(0).first, 300);
    EXPECT_EQ(Snd().SetAt(0).end, 340);
    EXPECT_EQ(Snd().SetAt(0).index, 0);
    ASSERT_EQ(Snd().RecordCount(), 40);
    for (int32_t i = 0; i < 40; ++i)
        EXPECT_NE(Snd().RecordAt(i).voice, nullptr) << i;

    // The race set with two registered ids: the others get no voice.
    Snd().RegisterSoundId(104);
    Snd().RegisterSoundId(100);
    Snd().LoadSoundSet(YSound::kRaceSet, 1);
    ASSERT_EQ(Snd().SetCount(), 2);
    EXPECT_EQ(Snd().SetAt(1).index, 40);
    ASSERT_EQ(Snd().RecordCount(), 240);
    EXPECT_NE(Snd().FindSetEntry(100)->voice, nullptr);
    EXPECT_NE(Snd().FindSetEntry(104)->voice, nullptr);
    EXPECT_EQ(Snd().FindSetEntry(101)->voice, nullptr);
    EXPECT_EQ(Snd().FindSetEntry(299)->voice, nullptr);

    uint32_t h = 0;
    EXPECT_EQ(*Snd().PlayUISound(&h, 318, 0.35f, 0), 318u);
    EXPECT_EQ(Snd().IsVoicePlaying(h), 1);
    EXPECT_FLOAT_EQ(Snd().GetVoiceVolume(h), 0.35f);
    EXPECT_EQ(VolumeOf(h), -2308);  // (0.35^0.25 - 1) * 10000, truncated
    Snd().StopVoice(&h);
    EXPECT_EQ(h & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(Snd().IsVoicePlaying(Handle(318, 0)), 0);

    EXPECT_EQ(*Snd().PlayUISound(&h, 150, 1.0f, 0), YSound::kNoHandle);  // not registered
    EXPECT_EQ(*Snd().PlayUISound(&h, 99, 1.0f, 0), YSound::kNoHandle);   // in no set
    EXPECT_EQ(*Snd().Play3DSound(&h, 150, 0, 0, 0, 1, 0, 0, 0, 0), YSound::kNoHandle);
}

TEST_F(SoundManagerTest, HandFixtureSetsShareSamplesAndFillTheBuffers)
{
    const std::string path = dir.File("tiny.wmw");
    dir.Write("tiny.wmw", TinyWaveBank());
    AddBank(path);
    ASSERT_EQ(Start(YSound::kModeFlat), 1);
    Snd().LoadSoundSet(6, 0);  // ids 7 and 8
    Snd().LoadSoundSet(5, 0);  // id 7 again, in a set of its own
    ASSERT_EQ(Snd().RecordCount(), 3);
    EXPECT_EQ(Snd().LoadedBytes(), 150u + 8u + 150u);

    // Set 6 was loaded first, so its record answers for id 7.
    YSoundVoice* v7 = Snd().FindSetEntry(7)->voice;
    ASSERT_NE(v7, nullptr);
    EXPECT_EQ(v7, Snd().RecordAt(0).voice);
    EXPECT_EQ(v7->SampleSize(), 150u);
    EXPECT_FLOAT_EQ(v7->BaseFrequency(), 22050.0f);
    EXPECT_FLOAT_EQ(v7->Length(), 150.0f / 22050.0f + 0.05f);
    void* p = nullptr;
    uint32_t n = 0;
    ASSERT_EQ(v7->Buffer()->Lock(0, 150, &p, &n, nullptr, nullptr, 0), plat::kDsOk);
    ASSERT_EQ(n, 150u);
    for (uint32_t i = 0; i < n; ++i)
        ASSERT_EQ(static_cast<uint8_t*>(p)[i], i) << i;
    v7->Buffer()->Unlock(p, 0, nullptr, 0);

    // Sample 8: 16-bit stereo frames (1000, -1000), (2000, -2000) at 44100 Hz.
    uint32_t h = 0;
    Snd().PlayUISound(&h, 8, 1.0f, 0);
    ASSERT_EQ(h, 8u);
    std::vector<int16_t> out = Render(3);
    EXPECT_EQ(out, (std::vector<int16_t>{1000, -1000, 2000, -2000, 0, 0}));

    // Pitch: 2 x pitch x the sample's own rate.
    uint32_t hz = 0;
    v7->SetPitch(1.0f);
    v7->Buffer()->GetFrequency(&hz);
    EXPECT_EQ(hz, 44100u);
    v7->SetPitch(0.5f);
    v7->Buffer()->GetFrequency(&hz);
    EXPECT_EQ(hz, 22050u);
}

TEST_F(SoundManagerTest, BadSetRangesAndBrokenSamplesLoadNothingThatPlays)
{
    // A set whose ids are not 16-bit sound ids is refused as a whole.
    WaveBankWriter w;
    w.firstSample = 1;
    w.firstSet = 1;
    w.sets = {{1, 2}, {-5, 70000}};
    w.samples.push_back(ConstantSample(44100, 100, 1));
    ASSERT_TRUE(w.Write(dir.File("odd.wmw")));
    AddBank(dir.File("odd.wmw"));
    AddBank(bankPath);
    ASSERT_EQ(Start(YSound::kModeFlat), 1);
    testing::internal::CaptureStderr();
    Snd().LoadSoundSet(2, 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("sound set 2"), std::string::npos);
    EXPECT_EQ(Snd().SetCount(), 0);
    EXPECT_EQ(Snd().RecordCount(), 0);
    Snd().LoadSoundSet(1, 0);
    EXPECT_EQ(Snd().RecordCount(), 1);
    Snd().LoadSoundSet(99, 0);  // no bank holds it
    EXPECT_EQ(Snd().SetCount(), 1);

    // A sample whose format the device refuses keeps a record without voice.
    Snd().LoadSoundSet(kSetMain, 0);
    EXPECT_EQ(Snd().LoadSound(kBroken, 1), 0);
    EXPECT_EQ(Snd().FindSetEntry(kBroken)->voice, nullptr);
    uint32_t h = 0;
    EXPECT_EQ(*Snd().PlayUISound(&h, kBroken, 1.0f, 0), YSound::kNoHandle);
    EXPECT_EQ(Snd().FindVoice(Handle(kBroken, 0)), nullptr);
}

TEST_F(SoundManagerTest, RegisteredIdsStaySortedUntilStopAll)
{
    struct Case {
        int32_t id;
        int32_t index;
    } cases[] = {{50, 0}, {20, 0}, {90, 2}, {50, 1}, {20, 0}, {60, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(Snd().RegisterSoundId(c.id), c.index) << c.id;
    ASSERT_EQ(Snd().RegisteredCount(), 4);
    const int32_t sorted[] = {20, 50, 60, 90};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Snd().RegisteredAt(i), sorted[i]);
    EXPECT_EQ(Snd().IsIdRegistered(60), 1);
    EXPECT_EQ(Snd().IsIdRegistered(61), 0);
    // Every start begins with StopAll, which forgets them.
    ASSERT_EQ(Start(YSound::kModePositioned), 1);
    EXPECT_EQ(Snd().RegisteredCount(), 0);
}

TEST_F(SoundManagerTest, HandlesCarryInstanceNumbersAndStaleOnesFindNothing)
{
    StartLoaded(YSound::kModeFlat);
    uint32_t h[4] = {};
    for (int i = 0; i < 3; ++i)
        Snd().PlayUISound(&h[i], kSecond, 1.0f, 0);
    EXPECT_EQ(h[0], Handle(kSecond, 0));
    EXPECT_EQ(h[1], Handle(kSecond, 1));
    EXPECT_EQ(h[2], Handle(kSecond, 2));
    YSoundVoice* first = Snd().FindVoice(h[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Snd().FindVoice(h[1]), first->Next());
    EXPECT_EQ(Snd().FindVoice(h[2])->Source(), first->Next());
    EXPECT_EQ(Snd().FindSetEntry(kSecond)->nextInstance, 3);

    // An instance the chain does not have is refused everywhere.
    uint32_t stale = Handle(kSecond, 3);
    EXPECT_EQ(Snd().FindVoice(stale), nullptr);
    EXPECT_EQ(Snd().IsVoicePlaying(stale), 0);
    EXPECT_FLOAT_EQ(Snd().GetVoiceVolume(stale), 1.0f);
    Snd().StopVoice(&stale);
    EXPECT_EQ(stale & 0xFFFF, 0xFFFFu);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Snd().IsVoicePlaying(h[i]), 1) << i;
    EXPECT_EQ(Snd().FindVoice(YSound::kNoHandle), nullptr);

    // All three ended: the loaded voice plays again, no new duplicate.
    app->clock = 2.0f;
    Snd().PlayUISound(&h[3], kSecond, 1.0f, 0);
    EXPECT_EQ(h[3], Handle(kSecond, 0));
    EXPECT_EQ(Snd().FindSetEntry(kSecond)->nextInstance, 3);

    // A new start makes new records: the old duplicates are gone.
    StartLoaded(YSound::kModeFlat);
    EXPECT_EQ(Snd().FindVoice(h[2]), nullptr);
    EXPECT_NE(Snd().FindVoice(h[0]), nullptr);
}

TEST_F(SoundManagerTest, ReplayIntervalHoldsBackQuickNonLoopingRepeats)
{
    StartLoaded(YSound::kModePositioned);
    EXPECT_FLOAT_EQ(Snd().MinReplayInterval(), 0.1f);
    struct Step {
        float clock;
        int32_t loop;
        int32_t check;
        bool plays;
    } steps[] = {
        {1.00f, 0, 1, true},   // first start
        {1.05f, 0, 1, false},  // 0.05 s later
        {1.05f, 0, 0, true},   // no check asked
        {1.06f, 1, 1, true},   // looping plays are never held back
        {1.30f, 0, 1, true},
    };
    for (const Step& s : steps) {
        app->clock = s.clock;
        uint32_t h = 0;
        Snd().Play3DSound(&h, kShort, 0, 0, 1, 1.0f, s.loop, s.check, 0, 0);
        EXPECT_EQ(h != YSound::kNoHandle, s.plays) << s.clock << " loop " << s.loop;
    }
}

TEST_F(SoundManagerTest, GroupVolumesReachTheBuffersInHundredthsOfADecibel)
{
    // Disabled: nothing is stored and every group reads 1.
    Snd().SetGroupVolume(3, 0.0f);
    EXPECT_FLOAT_EQ(Snd().groupVolume[3], 1.0f);
    Snd().SetMusicFade(0.5f);
    EXPECT_FLOAT_EQ(Snd().GetGroupVolume(3), 1.0f);

    StartLoaded(YSound::kModeFlat);
    uint32_t h = 0;
    Snd().PlayUISound(&h, kShort, 1.0f, 0);
    struct Case {
        float group;
        float voice;
        int32_t volume;
    } cases[] = {{1.0f, 1.0f, 0},      {0.0625f, 1.0f, -5000}, {0.25f, 0.25f, -5000}, {0.0f, 1.0f, -10000},
                 {1.0f, 0.0f, -10000}, {2.0f, 1.0f, 0},        {1.0f, -1.0f, -10000}};
    for (const Case& c : cases) {
        Snd().SetGroupVolume(1, c.group);
        Snd().SetVoiceVolumeByHandle(h, c.voice);
        EXPECT_EQ(VolumeOf(h), c.volume) << c.group << " x " << c.voice;
    }

    // The output follows: -5000 is 10^-2.5 of the amplitude.
    Snd().SetGroupVolume(1, 1.0f);
    Snd().SetVoiceVolumeByHandle(h, 0.0625f);
    EXPECT_EQ(VolumeOf(h), -5000);
    std::vector<int16_t> out = Render(2);
    EXPECT_EQ(out[0], 32);  // 10000 x 0.00316
    EXPECT_EQ(out[1], 32);

    // A sound moved to group 2 follows that group only.
    Snd().SetVoiceVolumeByHandle(h, 1.0f);
    Snd().SetSetGroup(kShort, 2);
    Snd().SetGroupVolume(1, 0.0f);
    EXPECT_EQ(VolumeOf(h), 0);
    Snd().SetGroupVolume(2, 0.0625f);
    EXPECT_EQ(VolumeOf(h), -5000);
    EXPECT_FLOAT_EQ(Snd().GetIdGroupVolume(kShort), 0.0625f);
    Snd().SetSetGroup(99, 3);  // no set holds 99: the first record keeps its group
    EXPECT_EQ(Snd().RecordAt(0).group, 2);

    // The music group reads with the fade.
    Snd().SetGroupVolume(3, 0.4f);
    EXPECT_FLOAT_EQ(Snd().GetGroupVolume(3), 0.2f);
}

TEST_F(SoundManagerTest, AnIdNoSetHoldsFindsNoRecord)
{
    StartLoaded(YSound::kModeFlat);
    ASSERT_EQ(Snd().RecordAt(0).voice, Snd().FindSetEntry(kShort)->voice);
    Snd().SetSetGroup(kShort, 2);  // the first record
    Snd().SetGroupVolume(2, 0.25f);
    for (int32_t id : {0, 99, kShort - 1, kOtherSet + 1, 0xFFFF}) {
        EXPECT_EQ(Snd().FindSetEntry(id), nullptr) << id;
        // Such an id reads the effects group, not the first record's.
        EXPECT_FLOAT_EQ(Snd().GetIdGroupVolume(id), 1.0f) << id;
    }
    EXPECT_FLOAT_EQ(Snd().GetIdGroupVolume(kShort), 0.25f);
    EXPECT_EQ(Snd().FindSetEntry(kOtherSet), &Snd().RecordAt(4));
}

TEST_F(SoundManagerTest, ExponentZeroStillSilencesAMutedGroup)
{
    StartLoaded(YSound::kModeFlat);
    Snd().SetParams({0.0f, 1.0f, 1.0f});
    uint32_t h = 0;
    Snd().PlayUISound(&h, kShort, 0.3f, 0);
    EXPECT_EQ(VolumeOf(h), 0);
    Snd().SetGroupVolume(1, 0.0f);
    EXPECT_EQ(VolumeOf(h), -10000);

    // Parameters are held to their ranges.
    Snd().SetParams({5.0f, -1.0f, 100.0f});
    EXPECT_FLOAT_EQ(Snd().Params().pow, 1.0f);
    EXPECT_FLOAT_EQ(Snd().Params().panScale, 0.0f);
    EXPECT_FLOAT_EQ(Snd().Params().distScale, 10.0f);
}

TEST_F(SoundManagerTest, FailedStartsLeaveTheManagerSilent)
{
    // No device factory: the start fails and nothing plays.
    Snd().Unload();
    EXPECT_EQ(Start(YSound::kModePositioned), 0);
    EXPECT_EQ(Snd().IsEnabled(), 0);
    Snd().LoadSoundSet(kSetMain, 0);
    uint32_t h = 0;
    EXPECT_EQ(*Snd().PlayUISound(&h, kShort, 1.0f, 0), YSound::kNoHandle);

    // A bank of the list that cannot be opened fails the start as a whole.
    EXPECT_EQ(Snd().LoadLibrary(), 1);
    AddBank(dir.File("missing.wmw"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Start(YSound::kModePositioned), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.wmw"), std::string::npos);
    EXPECT_EQ(Snd().IsEnabled(), 0);
    EXPECT_EQ(Snd().Device(), nullptr);
    EXPECT_EQ(app->canvas.WaveBankCount(), 0);
}

TEST_F(SoundManagerTest, PrimaryBufferFollowsTheDeviceAndTheMode)
{
    struct Case {
        int32_t mode;
        uint32_t maxRate;
        uint32_t rate;
        bool listener;
    } cases[] = {{0, 100000, 44100, false}, {1, 44100, 44100, false}, {2, 22050, 22050, true}};
    for (const Case& c : cases) {
        ASSERT_EQ(Start(c.mode, c.maxRate), 1);
        EXPECT_EQ(Snd().Mode(), c.mode);
        plat::WaveFormat f = Snd().Device()->OutputFormat();
        EXPECT_EQ(f.samplesPerSec, c.rate) << c.mode;
        EXPECT_EQ(f.channels, 2);
        uint32_t status = 0;
        Snd().PrimaryBuffer()->GetStatus(&status);
        EXPECT_TRUE(status & plat::kDsbStatusPlaying);
        EXPECT_EQ(Snd().Listener() != nullptr, c.listener);
        uint32_t speakers = 0;
        Snd().Device()->GetSpeakerConfig(&speakers);
        EXPECT_EQ(speakers, 4u);
    }
    yc->config.SetInt("sound", "speakerConfig", 42);
    ASSERT_EQ(Start(YSound::kModeHardware3D), 1);
    float rolloff = 0, doppler = 0;
    Snd().Listener()->CommitDeferredSettings();
    Snd().Listener()->GetRolloffFactor(&rolloff);
    Snd().Listener()->GetDopplerFactor(&doppler);
    EXPECT_FLOAT_EQ(rolloff, 1.0f);
    EXPECT_FLOAT_EQ(doppler, 10.0f);
    uint32_t speakers = 0;
    Snd().Device()->GetSpeakerConfig(&speakers);
    EXPECT_EQ(speakers, 9u);
}

TEST_F(SoundManagerTest, ListenerTakesOnlyRealMovesAndModeTwoCommitsThem)
{
    StartLoaded(YSound::kModeHardware3D);
    YMatrix34 m;
    m.SetIdentity();
    m.m[9] = 1.0f;
    m.m[10] = 2.0f;
    m.m[11] = 3.0f;
    const float velocity[3] = {0.5f, 0.0f, 0.0f};
    EXPECT_EQ(Snd().SetListener(&m, velocity), 1);
    plat::SoundVector pos;
    Snd().Listener()->GetPosition(&pos);
    EXPECT_FLOAT_EQ(pos.x, 0.0f);  // deferred until the commit
    Snd().Commit3D();
    Snd().Listener()->GetPosition(&pos);
    EXPECT_FLOAT_EQ(pos.x, 1.0f);
    EXPECT_FLOAT_EQ(pos.z, 3.0f);
    plat::SoundVector v;
    Snd().Listener()->GetVelocity(&v);
    EXPECT_FLOAT_EQ(v.x, 0.5f);

    YMatrix34 near = m;
    for (float& f : near.m)
        f += 0.0005f;
    EXPECT_EQ(Snd().SetListener(&near, velocity), 0);

    // Turned a quarter about y: front = third row, top = second row.
    YMatrix34 turned;
    turned.FromEuler(0.0f, 1.5707964f, 0.0f);
    EXPECT_EQ(Snd().SetListener(&turned, velocity), 1);
    Snd().Commit3D();
    plat::SoundVector front, top;
    Snd().Listener()->GetOrientation(&front, &top);
    EXPECT_NEAR(front.x, turned.m[6], 1e-5);
    EXPECT_NEAR(front.z, turned.m[8], 1e-5);
    EXPECT_NEAR(top.y, 1.0f, 1e-5);
    // Mode 2 leaves the program's own inverse alone.
    EXPECT_FLOAT_EQ(Snd().InverseListener().m[9], 0.0f);

    // Mode 1 keeps the inverse; a new start takes the same matrix again.
    StartLoaded(YSound::kModePositioned);
    EXPECT_EQ(Snd().SetListener(&m, velocity), 1);
    EXPECT_FLOAT_EQ(Snd().InverseListener().m[9], -1.0f);
    EXPECT_FLOAT_EQ(Snd().InverseListener().m[11], -3.0f);
}

TEST_F(SoundManagerTest, ContinuousSoundsStartOnceAndFollowTheirSource)
{
    StartLoaded(YSound::kModeHardware3D);
    uint32_t h = YSound::kNoHandle;
    const float p1[3] = {0.0f, 0.0f, 5.0f};
    Snd().PlayOrUpdate3D(&h, kShort, 0.5f, p1, 1.0f, 2.0f, 3.0f, 1);
    ASSERT_EQ(h, Handle(kShort, 0));
    YSoundVoice* v = Snd().FindVoice(h);
    EXPECT_EQ(v->Flags(), YSoundVoice::kPlayLooping);
    Snd().Commit3D();
    plat::SoundVector got;
    v->Buffer3D()->GetVelocity(&got);
    EXPECT_FLOAT_EQ(got.z, 3.0f);
    v->Buffer3D()->GetPosition(&got);
    EXPECT_FLOAT_EQ(got.z, 5.0f);

    // Later calls move it; volume -1 keeps the volume.
    app->clock = 10.0f;  // long past its length: a looping play goes on
    const float p2[3] = {4.0f, 0.0f, 0.0f};
    Snd().PlayOrUpdate3D(&h, kShort, -1.0f, p2, 0.0f, 0.0f, 0.0f, 1);
    EXPECT_EQ(h, Handle(kShort, 0));
    EXPECT_FLOAT_EQ(v->Volume(), 0.5f);
    Snd().Commit3D();
    v->Buffer3D()->GetPosition(&got);
    EXPECT_FLOAT_EQ(got.x, 4.0f);
    Snd().UpdateVoice(&h, 0.25f, p2, 0, 0, 0);
    EXPECT_FLOAT_EQ(v->Volume(), 0.25f);

    // Once the voice stopped, the update gives the handle up.
    v->Stop();
    Snd().UpdateVoice(&h, 1.0f, p1, 0, 0, 0);
    EXPECT_EQ(h & 0xFFFF, 0xFFFFu);
    Snd().PlayOrUpdate3D(&h, kShort, 1.0f, p1, 0, 0, 0, 1);
    EXPECT_EQ(h, Handle(kShort, 0));
}

TEST_F(SoundManagerTest, ReleasingVoicesKeepsTheRecordsSilent)
{
    StartLoaded(YSound::kModeFlat);
    uint32_t h = 0;
    Snd().PlayUISound(&h, kShort, 1.0f, 0);
    const int32_t records = Snd().RecordCount();
    Snd().ReleaseVoices();
    EXPECT_EQ(Snd().RecordCount(), records);
    EXPECT_EQ(Snd().FindVoice(h), nullptr);
    EXPECT_EQ(*Snd().PlayUISound(&h, kShort, 1.0f, 0), YSound::kNoHandle);
    EXPECT_EQ(Render(4), std::vector<int16_t>(8, 0));

    Snd().StopAll();
    EXPECT_EQ(Snd().IsEnabled(), 0);
    EXPECT_EQ(Snd().RecordCount(), 0);
    EXPECT_EQ(Snd().SetCount(), 0);
    EXPECT_EQ(app->canvas.WaveBankCount(), 0);
}

TEST_F(SoundManagerTest, MemoryOutputMovesVoicesByTheCallersClock)
{
    // kShort lasts 4410 frames (100 ms at 44100 Hz); the output runs at
    // 44100 Hz, 44.1 frames a millisecond.
    StartLoaded(YSound::kModeFlat);
    uint32_t h = 0;
    Snd().PlayUISound(&h, kShort, 1.0f, 0);
    plat::SoundBuffer* b = BufferOf(h);
    ASSERT_NE(b, nullptr);
    auto position = [b] {
        uint32_t play = 0, write = 0;
        b->GetCurrentPosition(&play, &write);
        return play;
    };
    auto playing = [b] {
        uint32_t status = 0;
        b->GetStatus(&status);
        return (status & plat::kDsbStatusPlaying) != 0;
    };
    // Ten single milliseconds carry their fractions: 441 frames, not 440.
    for (int i = 0; i < 10; ++i)
        Snd().AdvanceMemoryOutput(1);
    EXPECT_EQ(position(), 441u * 2);
    Snd().AdvanceMemoryOutput(80);
    EXPECT_TRUE(playing());
    EXPECT_EQ(position(), 3969u * 2);
    // The rest of the sample and beyond: the voice has ended.
    Snd().AdvanceMemoryOutput(11);
    EXPECT_FALSE(playing());
    EXPECT_EQ(Snd().IsVoicePlaying(h), 0);
}

}  // namespace
