// The race's music and weather on the application: the race plays its
// tracks on the application's streamer, mixed into memory, and the level
// load sets the application's weather up from the level environment.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/YApp.h"
#include "audio/YMusicStream.h"
#include "audio/YSound.h"
#include "fx/YWeather.h"
#include "platform/PlatSound.h"
#include "platform/PlatTime.h"
#include "race/YRaceState.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/banks/BankWriter.h"

namespace {

class AppRaceMusic : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The clock is replaced for the whole process, which is why TearDown switches it back.
        plat::SetFakeClock(true, 100000);
        plat::SoundDeviceOptions o;
        o.openOutput = false;
        app->sound.SetDeviceOptions(o);
        race = new YRaceState(app->session);
    }
    void TearDown() override
    {
        // The race was built on the application's session, so it goes before the fixture's own
        // teardown.
        delete race;
        race = nullptr;
        app->music.Stop();
        AppFixture::TearDown();
        plat::SetFakeClock(false);
    }

    TempDir dir;
    YRaceState* race = nullptr;
};

TEST_F(AppRaceMusic, TheRacePlaysItsTrackAtTheMusicVolumeAndStartsAnotherNext)
{
    ASSERT_TRUE(WriteMusicBank(dir.Path()));
    ASSERT_EQ(app->canvas.OpenMusicBank(dir.File("sv_tracks_demo.dmd").c_str()), 1);
    ASSERT_EQ(app->sound.Start(0, 44100), 1);
    // Set before Start, so that the stream advances only when the test calls RunPass and the
    // result does not depend on thread timing.
    app->music.SetManualWorker(true);
    ASSERT_EQ(app->music.Start(1, 44100, 1), 1);
    yc->config.SetFloat("sound", "volumeMusic", 0.7f);
    // Track numbers are 200 plus this index, so 1 plays as 201.
    race->nextTrack = 1;
    race->StartMusic();
    EXPECT_EQ(app->music.CurrentTrack(), 201);
    EXPECT_FLOAT_EQ(app->sound.GetGroupVolume(3), 0.7f);
    // Heard: the mixer's output carries the tune.
    int32_t loudest = 0;
    // Each pass streams first and renders after, so the mixer has something to play. A frame is
    // two 16-bit samples: kSegmentBytes / 2 frames fill exactly the kSegmentBytes samples of the
    // buffer.
    for (int pass = 0; pass < 8; ++pass) {
        app->music.RunPass();
        std::vector<int16_t> out(YMusicStream::kSegmentBytes);
        app->sound.Device()->RenderFrames(out.data(), YMusicStream::kSegmentBytes / 2);
        // Widening before abs matters for -32768, whose positive value does not fit in 16 bits.
        for (int16_t v : out)
            loudest = std::max(loudest, std::abs(static_cast<int32_t>(v)));
    }
    EXPECT_GT(loudest, 500);
    // The next track is another one.
    const int32_t next = race->nextTrack;
    // StartMusic has already chosen the following track, and it must differ from the one now
    // playing.
    EXPECT_NE(next, 1);
    race->StartMusic();
    EXPECT_EQ(app->music.CurrentTrack(), 200 + next);
}

TEST_F(AppRaceMusic, TheLevelLoadSetsTheWeatherUpAndTheRainyLoopRains)
{
    TempDir data;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    const char* message = nullptr;
    // The message may still be null here, and a null string must not be streamed into the failure
    // text.
    ASSERT_TRUE(yc->config.LoadForStartup(data.Path().c_str(), &message)) << (message ? message : "");
    for (const char* variant : {"loop", "rain"}) {
        SCOPED_TRACE(variant);
        // The environment is created before SetupWeather, which takes the weather from it. The
        // second pass reuses the same weather object, so it also shows that a dry level can be
        // followed by a rainy one.
        app->session.levelEnv.Create("loop", variant, 1);
        race->SetupWeather();
        const YWeather& w = app->fx.weather;
        // The capacity is the same for both variants; a dry level differs only in having no drops
        // in use.
        EXPECT_EQ(w.Capacity(), 3125);
        EXPECT_EQ(w.SnowCount(), 0);
        if (std::string(variant) == "rain")
            EXPECT_GT(w.Count(), 1000) << "rain on the rainy loop";
        else
            EXPECT_EQ(w.Count(), 0) << "a dry loop";
    }
}

}  // namespace
