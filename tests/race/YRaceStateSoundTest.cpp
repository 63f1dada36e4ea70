// The race's sounds on the demo data: the in-game screens' set loads with
// the level's entries, and the sound update runs the world's pass with the
// race's fade.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "audio/YSound.h"
#include "core/YDataFiles.h"
#include "core/YStr.h"
#include "fx/YGameParams.h"
#include "platform/PlatSound.h"
#include "platform/PlatTime.h"
#include "race/YLevelGroup.h"
#include "race/YPlayerView.h"
#include "race/YRaceState.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/PlainRaceServices.h"
#include "tests/support/RootFixture.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/banks/BankWriter.h"
#include "vehicles/YCar.h"

namespace {

// Runs the race's sound side against an in-memory effects bank and a fake clock. SetUp writes the
// bank, gives it to the sound host, and then makes the physics host and the race. One test selects
// the level's entries and looks for loaded set entries; the other puts a car and a view into the
// world and calls UpdateSound at two clock values. TearDown goes the other way: the world lets go
// of its objects and sound services before the race and the hosts are destroyed.
class RaceStateSound : public RootFixture<PlainRaceSession> {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        plat::SetFakeClock(true, 100000);
        app->session.raceWorld.Set(1.0f);
        // The demo effects bank, mixed into memory.
        ASSERT_TRUE(WriteEffectsBank(dir.Path()));
        sounds = std::make_unique<PlainSoundHost>(app->host);
        sounds->AddBank(dir.File("sv_effects.wmw").c_str());
        physics = std::make_unique<PlainPhysicsHost>(*app);
        race = new YRaceState(app->session);
    }
    void TearDown() override
    {
        app->session.raceWorld.Clear();
        // The world holds plain pointers to the sound host's parts. They are reset before sounds
        // is destroyed, so none is left dangling.
        app->session.raceWorld.sounds = YRaceWorld::SoundServices{};
        delete race;
        race = nullptr;
        physics.reset();
        sounds.reset();
        RootFixture::TearDown();
        plat::SetFakeClock(false);
    }
    // An entry in the set is not enough; it must also have a voice. An unknown id gives a null
    // record and counts as not loaded.
    static bool Loaded(YSound& s, int32_t id)
    {
        const YSound::Record* r = s.FindSetEntry(id);
        return r && r->voice;
    }

    TempDir dir;
    std::unique_ptr<PlainSoundHost> sounds;
    std::unique_ptr<PlainPhysicsHost> physics;
    YRaceState* race = nullptr;
};

TEST_F(RaceStateSound, TheLevelsEntriesLoadTheInGameScreensSetWithEverySound)
{
    // A second directory keeps the copied demo data apart from the bank written in SetUp.
    TempDir data;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    const char* message = nullptr;
    ASSERT_TRUE(yc->config.LoadForStartup(data.Path().c_str(), &message)) << (message ? message : "");
    app->session.levels.LoadLevels(app->host.DescMakerOf<YLevelGroup>());
    ASSERT_EQ(race->SelectLevelEntries(), 1);
    YSound& s = sounds->sound;
    ASSERT_EQ(s.IsEnabled(), 1);
    for (int32_t id : {300, 308, 314, 318, 339})
        EXPECT_TRUE(Loaded(s, id)) << id;
    EXPECT_EQ(s.FindSetEntry(150), nullptr) << "the race's own set loads later, with its registered ids";
}

TEST_F(RaceStateSound, TheSoundUpdateRunsTheWorldsPassAndHandsItsFadeToTheSounds)
{
    YRaceWorld& world = app->session.raceWorld;
    world.sounds.sound = &sounds->sound;
    world.sounds.game = &app->session.gameParams;
    auto* car = new YCar(physics.get());
    car->carHost = &world;
    car->state.pos[1] = 20.0f;
    world.AddObject(car);
    auto* view = new YPlayerView(app->session, 0);
    view->SetTargetCar(car);
    world.AddObject(view);
    app->session.gameParams.value[kGpSoundPos] = 1.0f;
    app->host.clock = 5.0f;
    race->UpdateSound();
    EXPECT_FLOAT_EQ(app->host.SoundFade(), 0.0f) << "the fade-in starts";
    // The car was moved to y 20, and element 10 of the matrix is the y of its position.
    EXPECT_NEAR(sounds->sound.ListenerMatrix().m[10], 20.0f, 1e-4f) << "the listener at the car";
    app->host.clock = 5.25f;
    race->UpdateSound();
    // A quarter of a second brings the fade to one half, so the whole fade-in takes 0.5 s.
    EXPECT_FLOAT_EQ(app->host.SoundFade(), 0.5f);
    world.Clear();
    delete race;
    // TearDown deletes race again, which is harmless on a null pointer.
    race = nullptr;
    EXPECT_FLOAT_EQ(app->host.SoundFade(), 1.0f) << "no race: full volume";
}

}  // namespace
