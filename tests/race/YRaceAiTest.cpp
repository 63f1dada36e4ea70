// The race's side of the computer drivers: every car takes the drivers'
// automatic rescue switch and values at level load; the computer cars'
// drivers take the set-up's skill, their standing and a restart's reset.
#include "race/YRaceAi.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/YAiManager.h"
#include "core/YConfig.h"
#include "race/YRaceSession.h"
#include "race/YRaceState.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/RootFixture.h"
#include "tests/support/TempDir.h"
#include "vehicles/YCar.h"

// Checks what the race hands to cars and computer drivers, with cars built by hand and no level
// loaded. The first test copies rescue values from a configuration straight into cars; the
// fixture's tests put one human and two computer cars into the session's world and let YRaceAi
// work on them. BeginLevel gives the computer cars their drivers, Standing reports a car's place
// in the race, and Clear undoes the set-up. The tests call Clear while the cars still exist, since
// the fixture frees them in its teardown.
TEST(YRaceAiTest, EveryCarTakesTheAutomaticRescueValues)
{
    YConfig cfg;
    cfg.SetFloat("ai", "RESCUE_MIN_SPEED", 0.25f);
    cfg.SetFloat("ai", "RESCUE_TIME_NO_MOVE", 4.0f);
    cfg.SetFloat("ai", "RESCUE_TIME_LAST_RESCUE", 6.0f);
    YAiManager ai;
    // LoadParams must run before the copy to the cars, and again after each change of the
    // configuration. Only three keys are set here, at places 0, 5 and 6 of the expected values;
    // the other four show the defaults.
    ai.LoadParams(cfg);
    YCar a(nullptr), b(nullptr);
    LoadCarRescueParams(ai, {&a, &b});
    // RESCUE_MIN_SPEED, RESCUE_MAX_SPEED, RESCUE_ZANGLE, RESCUE_TIME_UPSIDE_DOWN,
    // RESCUE_TIME_TWO_WHEELS, RESCUE_TIME_NO_MOVE, RESCUE_TIME_LAST_RESCUE.
    const float expected[YCarRescue::kAutoValues] = {0.25f, 1.0f, -0.1f, 0.75f, 1.2f, 4.0f, 6.0f};
    for (const YCar* car : {&a, &b}) {
        // RESCUE was not set, so the switch is on by default.
        EXPECT_EQ(car->rescue.autoRescue, 1);
        for (int i = 0; i < YCarRescue::kAutoValues; ++i)
            EXPECT_FLOAT_EQ(car->rescue.autoRescueValues[i], expected[i]) << i;
    }
    // RESCUE off: the switch follows, the values are still copied.
    cfg.SetFloat("ai", "RESCUE", 0.0f);
    ai.LoadParams(cfg);
    // Place 5 is RESCUE_TIME_NO_MOVE, still 4.0 from the first set-up, which shows that the switch
    // does not empty the values.
    LoadCarRescueParams(ai, {&a});
    EXPECT_EQ(a.rescue.autoRescue, 0);
    EXPECT_FLOAT_EQ(a.rescue.autoRescueValues[5], 4.0f);
}

namespace {

class RaceAi : public RootFixture<PlainRaceSession> {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        for (auto* c : {&humanCar, &opponentCar, &otherCar}) {
            *c = std::make_unique<YCar>(nullptr);
            // The world holds plain pointers; the fixture's unique_ptr members own the cars.
            app->session.raceWorld.cars.push_back(c->get());
        }
        human = humanCar.get();
        opponent = opponentCar.get();
        other = otherCar.get();
        // The control modes must be set before BeginLevel, which goes by them when it hands out
        // drivers.
        human->driver.controlMode = 1;
        opponent->driver.controlMode = YCar::kComputerDriver;
        other->driver.controlMode = YCar::kComputerDriver;
        // The two skills differ, so a driver that took the other car's value would show.
        opponent->entry.skill = 1.0f / 3.0f;
        other->entry.skill = 2.0f / 3.0f;
    }
    void TearDown() override
    {
        // The world's list is emptied before the cars are freed, so it is not left with dangling
        // pointers for the base teardown.
        app->session.raceWorld.cars.clear();
        humanCar.reset();
        opponentCar.reset();
        otherCar.reset();
        RootFixture::TearDown();
    }
    // The cast is unchecked: it holds only for a car that has been given a computer driver, so
    // BeginLevel must come first.
    static YAiController& Driver(YCar& c) { return *static_cast<YAiController*>(c.controller); }

    std::unique_ptr<YCar> humanCar, opponentCar, otherCar;
    YCar* human = nullptr;
    YCar* opponent = nullptr;
    YCar* other = nullptr;
};

TEST_F(RaceAi, EachOpponentsDriverTakesItsSkillAndNoCatchUpFloor)
{
    YCarController* own = human->controller;
    YRaceAi ai(app->session);
    ai.BeginLevel(0, 0);
    EXPECT_EQ(human->controller, own) << "the human keeps their own controls";
    ASSERT_NE(opponent->controller, nullptr);
    EXPECT_FLOAT_EQ(Driver(*opponent).state.aiSkill, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Driver(*other).state.aiSkill, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(Driver(*opponent).state.catchUpBase, 0.0f);
    ai.Clear();
}

// "misc"/"noAI" 1: the opponents get no driver, keep what they last did and
// are not rescued automatically; the human keeps their own controls.
TEST_F(RaceAi, WithNoAITheOpponentsGetNoDriver)
{
    YCarController* own = human->controller;
    // One pointer serves for both opponents, as the two cars were built alike and have no driver
    // yet.
    YCarController* before = opponent->controller;
    // The setting must be in place before BeginLevel. The second half sets it back to 0 and begins
    // again with a new YRaceAi, which shows that carRules.noAI is written both ways and does not
    // stay set.
    yc->config.SetInt("misc", "noAI", 1);
    YRaceAi ai(app->session);
    ai.BeginLevel(0, 0);
    EXPECT_EQ(opponent->controller, before);
    EXPECT_EQ(other->controller, before);
    EXPECT_EQ(human->controller, own);
    EXPECT_TRUE(app->session.raceWorld.carRules.noAI);
    ai.Clear();
    yc->config.SetInt("misc", "noAI", 0);
    YRaceAi again(app->session);
    again.BeginLevel(0, 0);
    EXPECT_NE(opponent->controller, before);
    EXPECT_FALSE(app->session.raceWorld.carRules.noAI);
    again.Clear();
}

TEST_F(RaceAi, TheStandingCarriesOwnKillsAndTheBestHumansKills)
{
    YRaceAi ai(app->session);
    ai.BeginLevel(0, 0);
    // The 7 would win if computer cars were counted, so the best human score must be the 1.
    opponent->carsDestroyed = 3;
    other->carsDestroyed = 7;  // a computer car: not a human's score
    human->carsDestroyed = 1;
    const YAiCarStanding s = ai.Standing(*opponent);
    EXPECT_FALSE(s.pointsRace);
    EXPECT_EQ(s.ownScore, 3);
    EXPECT_EQ(s.bestHumanScore, 1);
    // -1 keeps "no human" apart from a human with 0 kills. The mode changes after BeginLevel, so
    // Standing must look at it on each call.
    human->driver.controlMode = YCar::kComputerDriver;
    EXPECT_EQ(ai.Standing(*opponent).bestHumanScore, -1) << "no human car";
    ai.Clear();
}

TEST_F(RaceAi, TheStandingCarriesTheLevelsVisibilityValues)
{
    YRaceAi ai(app->session);
    ai.BeginLevel(0, 0);
    // The first sight value is a time, and the standing gives its age: 10.0 - 2.5 = 7.5. The two
    // squared distances pass through unchanged.
    app->host.clock = 10.0f;
    opponent->sight = YCarSight{2.5f, 50000.0f, 1200.0f};
    const YAiCarStanding s = ai.Standing(*opponent);
    EXPECT_FLOAT_EQ(s.sinceVisible, 7.5f);
    EXPECT_FLOAT_EQ(s.cameraDist2, 50000.0f);
    EXPECT_FLOAT_EQ(s.viewedCarDist2, 1200.0f);
    ai.Clear();
}

TEST_F(RaceAi, ABadRouteFileIsLoggedOnce)
{
    TempDir dir;
    const std::string ai = dir.Path() + "/";
    app->session.ai.SetDirectories(ai, ai);
    // The first round has no route files at all; the second has both the lap and the other file
    // with unreadable content, so it does not matter which one is opened. Both rounds must log
    // once.
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present);
        if (present)
            for (const bool lapRace : {false, true})
                std::ofstream(YRoute::FileName(ai, 0, 0, lapRace), std::ios::binary) << "not a route";
        YRaceAi race(app->session);
        testing::internal::CaptureStderr();
        race.BeginLevel(0, 0);
        const std::string log = testing::internal::GetCapturedStderr();
        int lines = 0;
        // This counts how often the directory appears in the log, not the line breaks, so a
        // message that names the path twice would count as two.
        for (size_t at = log.find(ai); at != std::string::npos; at = log.find(ai, at + 1))
            ++lines;
        EXPECT_EQ(lines, 1) << log;
        race.Clear();
    }
}

TEST_F(RaceAi, TheAutopilotDrivesAndThePlayerKeepsTheCameraAndDisplayKeys)
{
    // The player holds every key.
    YCarControls held;
    for (uint8_t& a : held.actions)
        a = 1;
    for (float& x : held.axes)
        x = 1.0f;
    // The recording holds four equal steps, and its position tells how many have been read.
    YRecordedController own(std::vector<YCarControls>(4, held));
    human->controller = &own;
    YRaceState race(app->session);
    race.raceAi = std::make_unique<YRaceAi>(app->session);
    race.raceAi->BeginLevel(0, 0);
    race.raceAi->SetAutopilot(0.0f);
    // No start sequence runs here, so the go step is set by hand. With the step counter equal to
    // it and 0 seconds to wait, the computer takes over at the first Update.
    race.goStep = 0;
    race.stepCounter = 0;
    race.raceAi->Update();
    ASSERT_NE(human->controller, &own) << "the computer drives";
    YCarControls got;
    // The result is a mix: the computer's driving with the player's camera and display keys. Every
    // key is held in the recording, so a driving key that leaked through would read 1.
    human->controller->Fill(got);
    using A = YCarControls;
    for (const int a : {int(A::kHudToggle), int(A::kReverseCamera), int(A::kPrevCamera), int(A::kNextCamera)})
        EXPECT_EQ(got.actions[a], 1) << "the player's key " << a;
    for (const int a : {int(A::kFire), int(A::kRescueA), int(A::kRescueB), int(A::kWeaponNext), int(A::kGearUp)})
        EXPECT_EQ(got.actions[a], 0) << "not the player's driving key " << a;
    EXPECT_EQ(own.Position(), 1u) << "the player's controller is read once a step";
    race.raceAi->Clear();
    EXPECT_EQ(human->controller, &own) << "the player's own controls come back";
    // The recorded controller is a local of this test, so the car must let go of it before it is
    // destroyed.
    human->controller = nullptr;
}

TEST_F(RaceAi, ARestartResetsTheDriversRaceState)
{
    YRaceState race(app->session);
    race.raceAi = std::make_unique<YRaceAi>(app->session);
    race.raceAi->BeginLevel(0, 0);
    // This is a reference into the driver itself, so the checks below also need Restart to keep
    // the same driver object.
    YAiCarState& st = Driver(*opponent).state;
    // The three values differ from their reset ones, so each reset shows; the factor goes back to
    // 1, not to 0.
    st.weaponFired = 1;
    st.catchUpFactor = 0.2f;
    st.smoothedTargetSet = 1;
    race.Restart();
    EXPECT_EQ(st.weaponFired, 0);
    EXPECT_FLOAT_EQ(st.catchUpFactor, 1.0f);
    EXPECT_EQ(st.smoothedTargetSet, 0);
    race.raceAi->Clear();
}

}  // namespace
