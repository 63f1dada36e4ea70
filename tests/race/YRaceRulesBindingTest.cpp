// The race state's rules on a plain race host: event 3518 finishes the cars
// of a destroy mission with respawns and starts the end (3284), and 3285
// hands the final records over to the hooks and the results file.
#include "race/YRaceRulesBinding.h"

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/PlatTime.h"
#include "race/YRaceState.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/RootFixture.h"
#include "tests/support/TempDir.h"
#include "vehicles/YCar.h"

namespace {

class RulesBinding : public RootFixture<PlainRaceSession> {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        plat::SetFakeClock(true, 100000);
        race = new YRaceState(app->session);
        car = new YCar(nullptr);
        car->id = 7;
        car->driver.controlMode = 1;
        app->session.raceWorld.AddObject(car);
    }
    void TearDown() override
    {
        delete race;
        race = nullptr;
        RootFixture::TearDown();
        plat::SetFakeClock(false);
    }

    YRaceState* race = nullptr;
    YCar* car = nullptr;
    TempDir out;
};

TEST_F(RulesBinding, NetRaceOverFinishesAndResultsReachHooksAndFile)
{
    YMissionDesc& m = app->session.currentMission;
    m.values[rulesmis::kGameMode] = 3;
    m.values[rulesmis::kCarRespawnTime] = 2.0f;
    m.values[rulesmis::kLapTime] = 0.0f;
    m.values[rulesmis::kReqTime] = 0.0f;
    race->ResetRaceCounters();
    race->OnRaceGo();
    EXPECT_EQ(car->race.state, 2);

    race->HandleEvent(YEvent{YRaceState::kEvNetRaceOver, 0, 0, 0, 0});
    EXPECT_EQ(car->race.state, 3);
    uint32_t fire = 0;
    ASSERT_EQ(app->host.events.NextFireTime(fire), 1) << "3284 waits its 3 s";

    int completed = 0;
    size_t handed = 0;
    race->rules->completeRace = [&] { ++completed; };
    race->rules->resultsHook = [&](const std::vector<YCarFinalRecord>& r) {
        EXPECT_EQ(completed, 1) << "the completion hook runs first";
        handed = r.size();
    };
    race->rules->resultsFile = out.File("results.json");
    race->HandleEvent(YEvent{YRaceState::kEvResults, 0, 0, 0, 0});
    EXPECT_EQ(handed, 1u);
    std::ifstream f(out.File("results.json"));
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"carId\": 7"), std::string::npos) << text;
    EXPECT_NE(text.find("\"status\": 3"), std::string::npos) << text;
    EXPECT_EQ(text.front(), '[');
}

// A race with only a client's car left is not over on its server; the same
// car counts for nobody in a local game or once its player left.
TEST_F(RulesBinding, AServerCountsAClientsCarAsAHumans)
{
    app->session.currentMission.values[rulesmis::kGameMode] = 1;
    race->ResetRaceCounters();
    race->OnRaceGo();
    car->driver.controlMode = 3;
    car->entry.sessionId = 5;
    app->session.net.sessionId = 9;
    const struct {
        int32_t state;
        uint32_t flags;
        uint32_t owner;
        bool over;
    } rows[] = {
        {0, 0, 5, false},   // server: the client's car races on
        {4, 0, 5, true},    // local game: no human car
        {0, 0x8, 5, true},  // that player left the game
        {0, 0, 9, true},    // a network car of this very computer is no client's
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.state);
        app->session.net.state = r.state;
        app->session.net.playState = 4;
        car->flags = (car->flags & ~0x8u) | r.flags;
        car->entry.sessionId = r.owner;
        race->rules->rules.CheckRaceOver();
        EXPECT_EQ(app->session.net.playState == 5, r.over);
    }
}

TEST_F(RulesBinding, AQuickRaceWhoseResultsFileCannotBeWrittenDoesNotEndAsASuccess)
{
    app->session.quickRace.race = true;
    struct Case {
        std::string file;
        int32_t unwritten;
    };
    for (const Case& c : {Case{out.File("results.json"), 0}, Case{out.File("no-such-folder/results.json"), 1}}) {
        SCOPED_TRACE(c.file);
        race->done = 0;
        race->resultsUnwritten = 0;
        race->rules->resultsFile = c.file;
        race->HandleEvent(YEvent{YRaceState::kEvResults, 0, 0, 0, 0});
        EXPECT_EQ(race->done, 1) << "the quick race ends at its results";
        EXPECT_EQ(race->resultsUnwritten, c.unwritten);
    }
    app->session.quickRace.race = false;
}

}  // namespace
