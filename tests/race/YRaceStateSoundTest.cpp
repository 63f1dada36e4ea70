// The race's sounds on the demo data: the in-game screens' set loads with
// the level's entries, and the sound update runs the world's pass with the
// race's fade.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/YApp.h"
#include "audio/YMusicStream.h"
#include "audio/YSound.h"
#include "core/YDataFiles.h"
#include "core/YStr.h"
#include "fx/YGameParams.h"
#include "fx/YWeather.h"
#include "platform/PlatSound.h"
#include "platform/PlatTime.h"
#include "race/YLevelGroup.h"
#include "race/YPlayerView.h"
#include "race/YRaceState.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/banks/BankWriter.h"
#include "vehicles/YCar.h"

namespace {

class RaceStateSound : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        plat::SetFakeClock(true, 100000);
        app->session.raceWorld.Set(1.0f);
        // The demo effects bank, mixed into memory.
        ASSERT_TRUE(WriteEffectsBank(dir.Path()));
        auto* f = new YDataFile(app->pathVars, "bank", 0, 0, 0);
        StrCopyBounded(f->path, sizeof f->path, dir.File("sv_effects.wmw").c_str());
        app->dataFiles.AddWmw(f);
        plat::SoundDeviceOptions o;
        o.openOutput = false;
        app->sound.SetDeviceOptions(o);
        race = new YRaceState(app->session);
    }
    void TearDown() override
    {
        app->session.raceWorld.Clear();
        app->session.raceWorld.sounds = YRaceWorld::SoundServices{};
        delete race;
        race = nullptr;
        AppFixture::TearDown();
        plat::SetFakeClock(false);
    }
    static bool Loaded(YSound& s, int32_t id)
    {
        const YSound::Record* r = s.FindSetEntry(id);
        return r && r->voice;
    }

    TempDir dir;
    YRaceState* race = nullptr;
};

TEST_F(RaceStateSound, TheLevelsEntriesLoadTheInGameScreensSetWithEverySound)
{
    TempDir data;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    const char* message = nullptr;
    ASSERT_TRUE(yc->config.LoadForStartup(data.Path().c_str(), &message)) << (message ? message : "");
    app->session.levels.LoadLevels(app->DescMakerOf<YLevelGroup>());
    ASSERT_EQ(race->SelectLevelEntries(), 1);
    YSound& s = app->sound;
    ASSERT_EQ(s.IsEnabled(), 1);
    for (int32_t id : {300, 308, 314, 318, 339})
        EXPECT_TRUE(Loaded(s, id)) << id;
    EXPECT_EQ(s.FindSetEntry(150), nullptr) << "the race's own set loads later, with its registered ids";
}

TEST_F(RaceStateSound, TheSoundUpdateRunsTheWorldsPassAndHandsItsFadeToTheSounds)
{
    YRaceWorld& world = app->session.raceWorld;
    world.sounds.sound = &app->sound;
    world.sounds.game = &app->session.gameParams;
    auto* car = new YCar(app);
    car->carHost = &world;
    car->state.pos[1] = 20.0f;
    world.AddObject(car);
    auto* view = new YPlayerView(app->session, 0);
    view->SetTargetCar(car);
    world.AddObject(view);
    app->session.gameParams.value[kGpSoundPos] = 1.0f;
    app->clock = 5.0f;
    race->UpdateSound();
    EXPECT_FLOAT_EQ(app->SoundFade(), 0.0f) << "the fade-in starts";
    EXPECT_NEAR(app->sound.ListenerMatrix().m[10], 20.0f, 1e-4f) << "the listener at the car";
    app->clock = 5.25f;
    race->UpdateSound();
    EXPECT_FLOAT_EQ(app->SoundFade(), 0.5f);
    world.Clear();
    delete race;
    race = nullptr;
    EXPECT_FLOAT_EQ(app->SoundFade(), 1.0f) << "no race: full volume";
}

TEST_F(RaceStateSound, TheRacePlaysItsTrackAtTheMusicVolumeAndStartsTheNextWhenItEnds)
{
    ASSERT_TRUE(WriteMusicBank(dir.Path()));
    ASSERT_EQ(app->canvas.OpenMusicBank(dir.File("sv_tracks_demo.dmd").c_str()), 1);
    ASSERT_EQ(app->sound.Start(0, 44100), 1);
    app->music.SetManualWorker(true);
    ASSERT_EQ(app->music.Start(1, 44100, 1), 1);
    yc->config.SetFloat("sound", "volumeMusic", 0.7f);
    race->nextTrack = 1;
    race->StartMusic();
    EXPECT_EQ(app->music.CurrentTrack(), 201);
    EXPECT_FLOAT_EQ(app->sound.GetGroupVolume(3), 0.7f);
    // Heard: the mixer's output carries the tune.
    int32_t loudest = 0;
    for (int pass = 0; pass < 8; ++pass) {
        app->music.RunPass();
        std::vector<int16_t> out(2 * YMusicStream::kSegmentBytes / 2);
        app->sound.Device()->RenderFrames(out.data(), YMusicStream::kSegmentBytes / 2);
        for (int16_t v : out)
            loudest = std::max(loudest, std::abs(static_cast<int32_t>(v)));
    }
    EXPECT_GT(loudest, 500);
    // The next track is another one.
    const int32_t next = race->nextTrack;
    EXPECT_NE(next, 1);
    race->StartMusic();
    EXPECT_EQ(app->music.CurrentTrack(), 200 + next);
    app->music.Stop();
}

TEST_F(RaceStateSound, TheLevelLoadSetsTheWeatherUpAndTheRainyLoopRains)
{
    TempDir data;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    const char* message = nullptr;
    ASSERT_TRUE(yc->config.LoadForStartup(data.Path().c_str(), &message)) << (message ? message : "");
    for (const char* variant : {"loop", "rain"}) {
        SCOPED_TRACE(variant);
        app->session.levelEnv.Create("loop", variant, 1);
        race->SetupWeather();
        const YWeather& w = app->fx.weather;
        EXPECT_EQ(w.Capacity(), 3125);
        EXPECT_EQ(w.SnowCount(), 0);
        if (std::string(variant) == "rain")
            EXPECT_GT(w.Count(), 1000) << "rain on the rainy loop";
        else
            EXPECT_EQ(w.Count(), 0) << "a dry loop";
    }
}

}  // namespace
