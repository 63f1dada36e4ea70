// The quick race's options and its choice against the demo catalogues.
#include "race/YQuickRace.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YCommandLine.h"
#include "race/YLevelGroup.h"
#include "race/YMissionDesc.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/RootFixture.h"
#include "tests/support/TempDir.h"
#include "vehicles/YCarDesc.h"

namespace {

// Turns a command line text into quick race options and checks what the parser takes, leaves and
// refuses, then applies such options to a session filled from the demo catalogues. Parse serves
// both halves: the option tests read its result directly, while the fixture's Setup hands its
// options to SetupQuickRace and the tests read the session's roster and current mission, or the
// error text. The catalogues must be loaded before Setup is called, because the positions on the
// command line are resolved against them.
struct Parsed {
    bool ok;
    YQuickRaceOptions o;
    std::string error;
    std::string rest;  ///< the tokens left, joined by blanks
};

Parsed Parse(const char* text)
{
    // The splitter takes a writable buffer and the text is const, so it gets a copy; the + 1
    // brings the terminating zero along. The copy lives until Parse returns, and rest holds
    // strings of its own.
    std::vector<char> buf(text, text + std::strlen(text) + 1);
    char* tokens[64];
    int n = 0;
    SplitCommandLine(buf.data(), tokens, &n, 64);
    Parsed p;
    // The parser gets n by address and lowers it to the tokens it did not take, so the join below
    // must come after it. For "-race -autopilot 30 -seed 1" n ends at 0 and rest stays empty.
    p.ok = ParseQuickRaceOptions(tokens, &n, p.o, p.error);
    for (int i = 0; i < n; ++i)
        p.rest += (i ? " " : "") + std::string(tokens[i]);
    return p;
}

TEST(QuickRaceOptions, TakeTheirValuesAndLeaveTheOtherTokens)
{
    // The upper-case -RACE must match too. Its three numbers are level, variant and car in that
    // order, while "-widgets" and "-events x" belong to others and must come through in their
    // order.
    Parsed p =
        Parse("-widgets -RACE 2 1 3 -events x -mission 4 -split 2 -fakeclock 5 -seed 0 -quitafter 900 -results r.json");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.o.race);
    EXPECT_EQ(p.o.numbers, 3);
    EXPECT_EQ(p.o.level, 2);
    EXPECT_EQ(p.o.variant, 1);
    EXPECT_EQ(p.o.car, 3);
    EXPECT_EQ(p.o.mission, 4);
    EXPECT_EQ(p.o.split, 2);
    EXPECT_EQ(p.o.fakeClockMs, 5u);
    // A seed of 0 is a real seed, so a flag of its own tells it from no seed given.
    EXPECT_TRUE(p.o.haveSeed);
    EXPECT_EQ(p.o.seed, 0u);
    EXPECT_EQ(p.o.quitAfter, 900);
    EXPECT_EQ(p.o.resultsFile, "r.json");
    EXPECT_EQ(p.rest, "-widgets -events x");

    // The token after -race is an option here, so no number is taken from it and numbers stays 0.
    p = Parse("-race -fakeclock 5");
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(p.o.race);
    EXPECT_EQ(p.o.numbers, 0);
    EXPECT_EQ(p.o.split, -1);
    EXPECT_FALSE(p.o.haveSeed);

    p = Parse("-events x");
    ASSERT_TRUE(p.ok);
    EXPECT_FALSE(p.o.race);
    // Below zero means that no autopilot was asked for; 0 is taken by the bare option further
    // down.
    EXPECT_LT(p.o.autopilot, 0.0f);

    // The autopilot's seconds are optional.
    p = Parse("-race -autopilot 30 -seed 1");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.o.autopilot, 30.0f);
    EXPECT_EQ(p.rest, "");
    // "-race" is no number, so the autopilot must leave it to be read as an option.
    p = Parse("-autopilot -race");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.o.autopilot, 0.0f);
    EXPECT_TRUE(p.o.race);

    // Step shots, any number, earliest first; a -shot without a step is the
    // end-of-run screenshot, left for the application.
    p = Parse("-shot late.bmp@900 -race -shot end.bmp -shot a@b.bmp -SHOT first.jpg@200 -shot twin.bmp@900");
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.o.shots.size(), 3u);
    EXPECT_EQ(p.o.shots[0].file, "first.jpg");
    EXPECT_EQ(p.o.shots[0].step, 200);
    EXPECT_EQ(p.o.shots[1].file, "late.bmp");
    EXPECT_EQ(p.o.shots[1].step, 900);
    EXPECT_EQ(p.o.shots[2].file, "twin.bmp");
    EXPECT_EQ(p.rest, "-shot end.bmp -shot a@b.bmp");
}

TEST(QuickRaceOptions, ABadNumberIsNamed)
{
    // Each text has one bad value: missing, not a number, zero, negative or too large. "-race 1
    // -mission 0" shows that a good option before it does not hide the bad one.
    for (const char* text : {"-race 0", "-race -3", "-mission", "-mission x", "-split 4", "-fakeclock 0",
                             "-seed 99999999999", "-quitafter -1", "-race 1 -mission 0", "-autopilot -5", "-results",
                             "-shot a.bmp@0", "-shot @5", "-shot a.bmp@99999999999999999999"}) {
        SCOPED_TRACE(text);
        const Parsed p = Parse(text);
        EXPECT_FALSE(p.ok);
        EXPECT_FALSE(p.error.empty());
    }
    // A number after -race that is no position is refused, not skipped.
    const Parsed p = Parse("-race 0");
    // The quotes are part of the search, so the message must show the refused token itself and not
    // merely contain a zero.
    EXPECT_NE(p.error.find("\"0\""), std::string::npos) << p.error;
}

class QuickRace : public RootFixture<PlainRaceSession> {
protected:
    // The order matters: the configuration is read from the copied data, and the three catalogues
    // are loaded after it.
    void SetUp() override
    {
        RootFixture::SetUp();
        ASSERT_TRUE(CopyDemoData(data.Path()));
        const char* message = nullptr;
        ASSERT_TRUE(yc->config.LoadForStartup(data.Path().c_str(), &message)) << (message ? message : "");
        app->session.levels.LoadLevels(app->host.DescMakerOf<YLevelGroup>());
        app->session.cars.LoadCars(app->host.DescMakerOf<YCarDesc>());
        app->session.missions.LoadMissions(app->host.DescMakerOf<YMissionDesc>());
        // The tests use level 2 and entry At(1), so a smaller catalogue would break them.
        ASSERT_GE(app->session.levels.Count(), 2);
    }
    // EXPECT is used because ASSERT needs a void function; after a parse failure the set-up still
    // runs, but the test is already marked as failed.
    bool Setup(const char* text, std::string& error)
    {
        const Parsed p = Parse(text);
        EXPECT_TRUE(p.ok) << p.error;
        return SetupQuickRace(app->session, p.o, error);
    }

    TempDir data;
};

TEST_F(QuickRace, WithoutNumbersTheFirstLapMissionAndItsFirstPair)
{
    std::string error;
    ASSERT_TRUE(Setup("-race", error)) << error;
    const YLevelGroup* level = static_cast<const YLevelGroup*>(app->session.levels.At(app->session.roster.level));
    EXPECT_STREQ(level->SectionName(), "loop");
    EXPECT_EQ(app->session.roster.levelVariant, 0);
    EXPECT_EQ(app->session.currentMission.IntValue(kMisGameMode), kModeLap);
    // The roster's index and the mission copied into the session must name the same mission.
    EXPECT_STREQ(app->session.currentMission.name, app->session.missions.At(app->session.roster.curMission)->name);
    EXPECT_EQ(app->session.roster.playType, 0);
    EXPECT_EQ(app->session.roster.GetLocalPlayerCount(), 1);
}

TEST_F(QuickRace, ALevelPicksTheFirstMissionAllowingItAndSplitGivesTwoPlayers)
{
    std::string error;
    // The sorted catalogue: "arena" is level 1.
    ASSERT_TRUE(Setup("-race 1 1 1 -split 1", error)) << error;
    // Positions on the command line start at 1 and the roster's at 0, so "-race 1" becomes 0.
    EXPECT_EQ(app->session.roster.level, 0);
    EXPECT_EQ(app->session.currentMission.IntValue(kMisGameMode), kModeArena);
    EXPECT_EQ(app->session.roster.playType, 1);
    EXPECT_EQ(app->session.roster.splitLayout, 1);
    EXPECT_EQ(app->session.roster.GetLocalPlayerCount(), 2);
}

TEST_F(QuickRace, ANumberBeyondItsCatalogueOrAPairNoMissionAllowsIsNamed)
{
    struct Case {
        const char* args;
        const char* named;
    };
    // The other numbers in each text are valid, so the error can only be about the one it must
    // name.
    for (const Case c : {Case{"-race 9", "level 9"}, Case{"-race 1 7", "variant 7"}, Case{"-race 1 1 40", "car 40"},
                         Case{"-race -mission 99", "mission 99"}}) {
        SCOPED_TRACE(c.args);
        std::string error;
        EXPECT_FALSE(Setup(c.args, error));
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
    // The lap mission does not allow the arena.
    int lap = -1;
    // The mission is found by its mode, so the test does not hang on the catalogue's order; the
    // loop ends at the first match.
    for (int i = 0; i < app->session.missions.Count() && lap < 0; ++i)
        if (static_cast<const YMissionDesc*>(app->session.missions.At(i))->IntValue(kMisGameMode) == kModeLap)
            lap = i;
    ASSERT_GE(lap, 0);
    std::string error;
    const std::string args = "-race 1 1 -mission " + std::to_string(lap + 1);
    EXPECT_FALSE(Setup(args.c_str(), error));
    EXPECT_NE(error.find("does not allow level 1 variant 1"), std::string::npos) << error;
}

// A level group whose variants are all gone is refused at the options, as
// an absent variant is, not left to fail at its load.
TEST_F(QuickRace, ALevelWithoutVariantsIsRefused)
{
    // Entry 1 is level 2 of the command line. Only its variants go, so the level number itself
    // stays within the catalogue.
    auto* level = static_cast<YLevelGroup*>(app->session.levels.At(1));
    ASSERT_NE(level, nullptr);
    level->variants.clear();
    std::string error;
    EXPECT_FALSE(Setup("-race 2", error));
    EXPECT_NE(error.find("level 2 has no variants"), std::string::npos) << error;
}

}  // namespace
