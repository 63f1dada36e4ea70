// The mission briefing: the demo missions' briefings at every brevity
// level, word for word, and the rules of its sections on small missions of
// the test's own.
#include "race/YMissionBriefing.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YConfig.h"
#include "race/YLevelGroup.h"
#include "race/YMissionDesc.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/RootFixture.h"
#include "tests/support/TempDir.h"

namespace {

// Compares the text from BuildMissionBriefing with text put together from small helpers, which
// pins down the wording, the markup and the brevity levels that show each part. The demo test
// loads a copy of the demo data, makes each mission current in the session and takes its facts
// from there. The Briefing tests write small mission sections, read descriptors from them and set
// the facts by hand. Both end in the same call, whose last two arguments are the brevity level,
// from 0 for the fullest text to 9, and the switch for the designer checks.
const std::string kGap = "/b(line_spacing,-6)\n/e(line_spacing)";
// The colon sits inside the colour marks and the line break outside them; the comparisons are
// exact, so both matter.
std::string Title(const char* t) { return std::string("/b(rgb,200,200,255)") + t + ":/e(rgb)\n"; }
// The colour of numbers and mode names. The marks close right behind the text, so the spaces
// around it belong to the caller.
std::string Hi(const char* n) { return std::string("/b(rgb,200,255,255)") + n + "/e(rgb)"; }
// The gap comes before the title. The objectives open the briefing and have none, so their
// expected text uses Title alone, and Objectives can cut at the first gap.
std::string Section(const char* t, const std::string& body) { return kGap + Title(t) + body; }

// Appears only when a second goal follows the main one; a single goal stands straight under the
// title. The space at the end is part of the text.
const std::string kPrimary = "/b(rgb,220,220,220)PRIMARY:/e(rgb) ";
const std::string kSecondary = "/b(rgb,220,220,220)SECONDARY:/e(rgb) ";
// The weapons by name, shown at levels 0 to 3; from level 4 the section says "All." instead.
const std::string kFive = "Chaingun, Rockets, S.V.M. Rockets, Jumpy Bombs, Electric Bolts.\n";
// The threats with their type names, for levels 0 and 1. From level 2 the plain names in kThreats
// take over.
const std::string kTypedThreats =
    "'Glimmer Death' Gun Turrets, 'Nitrogen Comet' Rocket Turrets, 'Electron Nightmare' Energy Stations, "
    "Neutron Zones.\n";
const std::string kThreats = "Gun Turrets, Rocket Turrets, Energy Stations, Neutron Zones.\n";

// A part of a briefing and the brevity levels that show it.
struct Part {
    std::string text;
    // Both ends count: 0 and 3 show the part at levels 0, 1, 2 and 3.
    int from, to;
};

class DemoBriefing : public RootFixture<PlainRaceSession> {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        // The configuration is loaded from a copy in a temporary directory, so the demo data
        // itself is not what the test works on.
        ASSERT_TRUE(CopyDemoData(data.Path()));
        const char* message = nullptr;
        ASSERT_TRUE(yc->config.LoadForStartup(data.Path().c_str(), &message)) << (message ? message : "");
        // Levels and missions are read from the configuration, so it has to be loaded first.
        app->session.levels.LoadLevels(app->host.DescMakerOf<YLevelGroup>());
        app->session.missions.LoadMissions(app->host.DescMakerOf<YMissionDesc>());
        app->session.roster.localCount = 1;
    }
    // A member rather than a local of SetUp, so that the directory outlasts the test body.
    TempDir data;
};

TEST_F(DemoBriefing, EveryMissionAtEveryLevel)
{
    // The two ranges meet without overlapping, so one form of the section is shown at any level
    // from 0 to 9.
    const std::vector<Part> weapons = {{Section("WEAPONS", kFive), 0, 3}, {Section("WEAPONS", "All.\n"), 4, 9}};
    const std::vector<Part> threats = {{Section("ADDITIONAL THREATS", kTypedThreats), 0, 1},
                                       {Section("ADDITIONAL THREATS", kThreats), 2, 9}};
    auto arena = [](const char* text) { return Part{Section("BATTLE ARENA", text), 0, 4}; };
    // Takes its first list by value and appends to that copy, so the shared weapons and threats
    // can be used again for the next mission.
    auto join = [](std::vector<Part> a, const std::vector<Part>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The parts stand in the order in which the briefing prints them, since the expected text is
    // made by plain appending. The missions stand in the catalogue's order, because the loop pairs
    // them by index.
    const struct {
        const char* mission;
        std::vector<Part> parts;
    } demo[] = {
        {"race1", join(join({{Title("OBJECTIVES") + "You have to complete " + Hi("2") + " laps in less than " +
                                  Hi("3") + " minutes and " + Hi("20") + " seconds. \n",
                              0, 9},
                             arena(" Scrap Loop - Clear.\n")},
                            weapons),
                       {{Section("AI OPPONENTS", Hi("2") + "  AI drivers.\n"), 0, 9},
                        {Section("TIPS", "Passing a mission opens the two after it."), 0, 0}})},
        {"race2",
         join(join({{Title("OBJECTIVES") + kPrimary + "You have to complete " + Hi("2") + " laps in less than " +
                         Hi("30") + " seconds. \n" + kSecondary + "Destroy " + Hi("1") + " cars. \n",
                     0, 9},
                    arena(" Scrap Loop - Rain.\n")},
                   weapons),
              {{Section("AI OPPONENTS", Hi("2") + "  AI drivers.\n"), 0, 9},
               {Section("TIPS", "Only the loop in the rain counts for this mission."), 0, 0}})},
        {"rustpit1",
         join(join(join({{Title("OBJECTIVES"), 0, 9},
                         {Section("MISSION TIME", " " + Hi("1") + " minute available.\n"), 0, 9},
                         arena(" Rust Pit - Dusk.\n")},
                        weapons),
                   join({{Section("AI OPPONENTS", Hi("3") + "  AI drivers.\n"), 0, 9}}, threats)),
              {{Section("MISCELLANEOUS", Hi("Arena") + " - you fight with other drivers in closed arena.\n"), 0, 9},
               {Section("TIPS", "Stations and Turrets are automatically respawned after " + Hi("10") +
                                    "sec. Free play's arena mode is raced on arena levels only."),
                0, 0}})},
        {"scrappick1", join(join(join({{Title("OBJECTIVES") + "Pick " + Hi("5") + " \"Euro\" items.\n", 0, 9},
                                       {Section("MISSION TIME", " " + Hi("1") + " minute available.\n"), 0, 9},
                                       arena(" Scrap Loop - Clear.\n")},
                                      weapons),
                                 {{Section("AI OPPONENTS", "NONE.\n"), 0, 9}}),
                            threats)},
        {"skyjump1",
         join(join(join(join({{Title("OBJECTIVES") + "Get " + Hi("0") + " points for air tricks.\n", 0, 9},
                              {Section("MISSION TIME", " " + Hi("2") + " minutes available.\n"), 0, 9},
                              arena(" Scrap Loop - Clear.\n")},
                             weapons),
                        {{Section("AI OPPONENTS", "NONE.\n"), 0, 9}}),
                   threats),
              {{Section("MISCELLANEOUS", Hi("Jump") + " mode - you get points for jumping in the air and for any trick "
                                                      "you perform when you are flying.\n"),
                0, 9},
               {Section("TIPS", "Use turbo to accelerate car, try to make car spinning in the air, and do not press "
                                "stabilizer!\n"),
                0, 0}})},
        {"turrets1",
         join(join({{Title("OBJECTIVES") + "Destroy all Turrets and Stations.\n", 0, 9},
                    {Section("MISSION TIME", " " + Hi("1") + " minute available.\n"), 0, 9},
                    arena(" Rust Pit - Dusk.\n")},
                   weapons),
              {{Section("AI OPPONENTS", "NONE.\n"), 0, 9}, {Section("ADDITIONAL THREATS", "Neutron Zones.\n"), 0, 9}})},
    };
    YRaceSession& s = app->session;
    // Stops the test on a different count, since the loop would otherwise read past the end of
    // demo.
    ASSERT_EQ(s.missions.Count(), 6);
    for (int i = 0; i < s.missions.Count(); ++i) {
        const auto& m = *static_cast<const YMissionDesc*>(s.missions.At(i));
        ASSERT_STREQ(m.name, demo[i].mission) << "the catalogue's order";
        s.roster.curMission = i;
        // The session must hold both the mission's index and its copy before BriefingFacts reads
        // it, or the facts would belong to the mission before.
        s.currentMission.CopyFrom(m);
        const YBriefingFacts facts = BriefingFacts(s, false);
        for (int b = 0; b <= 9; ++b) {
            // For race1 at level 4 this gives the objectives, the arena, "All." for the weapons
            // and the opponents. At level 5 the arena drops out as well; the tips are there at
            // level 0 only.
            std::string want;
            for (const Part& p : demo[i].parts)
                if (b >= p.from && b <= p.to)
                    want += p.text;
            EXPECT_EQ(BuildMissionBriefing(m, facts, b, 0), want) << m.name << " at level " << b;
        }
    }
}

// Missions of the test's own: the descriptor's defaults under the rows.
class Briefing : public RootFixture<PlainRaceSession> {
protected:
    // Writes the rows into a new section and reads a descriptor from it. Keys that are not given
    // keep the descriptor's defaults, so a case names only what it is about.
    const YMissionDesc& Mission(std::initializer_list<std::pair<const char*, float>> rows)
    {
        YConfig& c = yc->config;
        // A new name for each call (t1, t2 and so on) keeps the rows of one case from showing up
        // in the next.
        const std::string name = "t" + std::to_string(++count);
        YConfigHandle h = c.OpenSection2("mission", name.c_str(), 1);
        for (const auto& r : rows)
            c.WriteFloatAt(h, r.first, r.second);
        missions.push_back(std::make_unique<YMissionDesc>(nullptr, name.c_str()));
        missions.back()->ReadFrom(c, h);
        // The descriptor lives on the heap, so the reference stays good when a later call makes
        // the vector grow.
        return *missions.back();
    }
    /// The objectives block: the text up to the first section after it.
    static std::string Objectives(const std::string& text) { return text.substr(0, text.find(kGap)); }

    // Used by several tests as constructed; the expected texts show that this means 3 laps.
    YBriefingFacts facts;
    std::vector<std::unique_ptr<YMissionDesc>> missions;
    // Numbers the section names and also tells in a failure message which case it was.
    int count = 0;
};

TEST_F(Briefing, TimesReadInMinutesAndSeconds)
{
    // A part that is zero is left out (120 gives minutes alone, 59 seconds alone), 1 takes the
    // singular, and a fraction is cut off, not rounded: 90.9 reads as 1 minute and 30 seconds.
    const struct {
        float seconds;
        std::string text;
    } cases[] = {
        {90, Hi("1") + " minute and " + Hi("30") + " seconds"},
        {120, Hi("2") + " minutes"},
        {59, Hi("59") + " seconds"},
        {61, Hi("1") + " minute and " + Hi("1") + " second"},
        {1, Hi("1") + " second"},
        {90.9f, Hi("1") + " minute and " + Hi("30") + " seconds"},
    };
    facts.laps = 3;
    for (const auto& k : cases) {
        const YMissionDesc& m = Mission({{"GAME_MODE", 1}, {"REQ_TIME", k.seconds}, {"LAP_TIME", 0}});
        EXPECT_EQ(Objectives(BuildMissionBriefing(m, facts, 0, 0)),
                  Title("OBJECTIVES") + "You have to complete " + Hi("3") + " laps in less than " + k.text + ". \n")
            << k.seconds;
    }
    // The mission time section words its time in the same way: 150 s is 2 minutes and 30 seconds.
    const YMissionDesc& m = Mission({{"GAME_MODE", 2}, {"LAP_TIME", 150}});
    EXPECT_NE(BuildMissionBriefing(m, facts, 0, 0)
                  .find(Section("MISSION TIME", " " + Hi("2") + " minutes and " + Hi("30") + " seconds available.\n")),
              std::string::npos);
}

TEST_F(Briefing, ObjectivesByModeAndFacts)
{
    YBriefingFacts inFreeRace = facts;
    // A running race and a roster mission of -1 together make a free-play race, in which the
    // mission's required time, points and car count are left out of the text.
    inFreeRace.raceRunning = true;
    inFreeRace.rosterMission = -1;
    YBriefingFacts oneLap = facts;
    oneLap.laps = 1;
    YBriefingFacts elimination = facts;
    // Elimination comes from the facts and not from the mission's rows. It replaces the lap goal,
    // but a required number of checkpoints still comes before it.
    elimination.currentElimination = 1;
    elimination.currentAiPlayers = 2;
    const struct {
        std::initializer_list<std::pair<const char*, float>> rows;
        // Points at the locals above, so one set of facts can serve many cases.
        const YBriefingFacts* facts;
        std::string objectives;
    } cases[] = {
        // A free-play race ignores the time and the points.
        {{{"GAME_MODE", 1}, {"REQ_TIME", 90}}, &inFreeRace, "You have to complete " + Hi("3") + " laps.\n"},
        {{{"GAME_MODE", 1}, {"LAP_MODE", 2}}, &facts, "Drive through all checkpoints in any order.\n"},
        {{{"GAME_MODE", 1}}, &oneLap, "You have to drive through all checkpoints.\n"},
        {{{"GAME_MODE", 1}}, &elimination, "Car in last place is eliminated after each lap.\n"},
        {{{"GAME_MODE", 1}, {"REQ_LAP_CHECK", 7}},
         &elimination,
         "Drive through at least " + Hi("7") + " checkpoints. \n"},
        {{{"GAME_MODE", 1}, {"REQ_DEST_LAUNCHERS", 2}, {"LAUNCHERS_MODE", 2}, {"ENERGY_STATION", 0}},
         &facts,
         kPrimary + "You have to complete " + Hi("3") + " laps.\n" + kSecondary + "Destroy " + Hi("2") +
             " turrets. \n"},
        // Without opponents the cars goal is not named, its heading is.
        {{{"GAME_MODE", 1}, {"REQ_DEST_CARS", 2}, {"NUM_AI_PLAYERS", 0}},
         &facts,
         kPrimary + "You have to complete " + Hi("3") + " laps.\n"},
        {{{"GAME_MODE", 0}}, &facts, "\n"},
        {{{"GAME_MODE", 0}}, &inFreeRace, "Pick all \"Euro\" items.\n"},
        {{{"GAME_MODE", 0}, {"REQ_TIME", 30}, {"NUM_AI_PLAYERS", 0}},
         &facts,
         "Pick all \"Euro\" items in less than " + Hi("30") + " seconds.\n"},
        {{{"GAME_MODE", 0}, {"REQ_ITEMS", 4}, {"REQ_TIME", 30}, {"NUM_AI_PLAYERS", 2}},
         &facts,
         "Pick at least " + Hi("4") + " \"Euro\" items in less than " + Hi("30") + " seconds.\n"},
        {{{"GAME_MODE", 0}, {"REQ_ITEMS", 4}, {"REQ_DEST_LAUNCHERS", 1}, {"LAUNCHERS_MODE", 0}},
         &facts,
         kPrimary + "Pick " + Hi("4") + " \"Euro\" items.\n" + kSecondary + "Destroy " + Hi("1") + " Stations. \n"},
        {{{"GAME_MODE", 2}, {"REQ_POINTS", 800}}, &facts, "Get " + Hi("800") + " points for air tricks.\n"},
        {{{"GAME_MODE", 2}, {"REQ_POINTS", 800}}, &inFreeRace, "Get points for air tricks.\n"},
        {{{"GAME_MODE", 3}, {"REQ_DEST_CARS", 2}, {"NUM_AI_PLAYERS", 3}}, &facts, "Destroy " + Hi("2") + " cars.\n"},
        {{{"GAME_MODE", 3}, {"REQ_DEST_CARS", 2}}, &inFreeRace, "Destroy cars\n"},
        {{{"GAME_MODE", 5}, {"REQ_POINTS", 250}, {"NUM_AI_PLAYERS", 3}, {"REQ_DEST_LAUNCHERS", 3}},
         &facts,
         kPrimary + "Get " + Hi("250") + " points for smashing other cars.\n" + kSecondary + "Destroy " + Hi("3") +
             " Turrets and Stations. \n"},
        {{{"GAME_MODE", 4}, {"LAUNCHERS_MODE", 3}, {"ENERGY_STATION", 1}, {"REQ_DEST_LAUNCHERS", 4}},
         &facts,
         "Destroy " + Hi("4") + " Rocket Turrets and Energy Stations.\n"},
        {{{"GAME_MODE", 4}, {"LAUNCHERS_MODE", 2}, {"ENERGY_STATION", 0}, {"REQ_DEST_CARS", 1}, {"NUM_AI_PLAYERS", 1}},
         &facts,
         kPrimary + "Destroy all Gun Turrets.\n" + kSecondary + "Destroy " + Hi("1") + " cars. \n"},
        {{{"GAME_MODE", 6}}, &facts, ""},
    };
    for (const auto& k : cases) {
        const YMissionDesc& m = Mission(k.rows);
        // Only the objectives block is compared, so what the other sections say about these rows
        // does not matter here. Mode 6 has no goal text and leaves the title alone.
        EXPECT_EQ(Objectives(BuildMissionBriefing(m, *k.facts, 0, 0)), Title("OBJECTIVES") + k.objectives)
            << "case " << count;
    }
}

TEST_F(Briefing, DesignerChecksOnlyWithTheSwitch)
{
    // Rows that do not fit together or lack something the mode needs: the third, for one, asks for
    // 9 destroyed cars with 2 opponents.
    const std::initializer_list<std::pair<const char*, float>> faulty[] = {
        {{"GAME_MODE", 2}, {"NUM_AI_PLAYERS", 2}},
        {{"GAME_MODE", 0}, {"NUM_AI_PLAYERS", 2}},
        {{"GAME_MODE", 3}, {"REQ_DEST_CARS", 9}, {"NUM_AI_PLAYERS", 2}},
        {{"GAME_MODE", 5}, {"REQ_POINTS", 900}, {"NUM_AI_PLAYERS", 2}},
        {{"GAME_MODE", 4}, {"CAR_WITH_GUNS", 0}},
        {{"GAME_MODE", 1}, {"CAR_RESPAWN_TIME", 5}, {"LAP_TIME", 0}},
    };
    for (const auto& rows : faulty) {
        const YMissionDesc& m = Mission(rows);
        // Without the switch no brevity level may show the red of the designer checks, since
        // players read this text.
        for (int b = 0; b <= 9; ++b)
            EXPECT_EQ(BuildMissionBriefing(m, facts, b, 0).find("255,0,0"), std::string::npos) << count;
        // Looks for the colour and not for the wording, so the messages can be reworded without
        // touching this test.
        EXPECT_NE(BuildMissionBriefing(m, facts, 0, 1).find("/b(rgb,255,0,0)"), std::string::npos) << count;
    }
}

TEST_F(Briefing, OpponentsFitBesideTheLocalPlayers)
{
    // Up to four cars fit, local players included: 5 opponents beside one player become 3, and 3
    // beside two players become 2. In mode 5 a second local player leaves no opponents at all.
    const struct {
        float mode, ai;
        int local;
        std::string text;
    } cases[] = {
        {1, 3, 1, Hi("3") + "  AI drivers.\n"}, {1, 5, 1, Hi("3") + "  AI drivers.\n"},
        {1, 3, 2, Hi("2") + "  AI drivers.\n"}, {5, 3, 2, "NONE.\n"},
        {5, 3, 1, Hi("3") + "  AI drivers.\n"}, {1, 0, 2, "NONE.\n"},
    };
    for (const auto& k : cases) {
        const YMissionDesc& m = Mission({{"GAME_MODE", k.mode}, {"NUM_AI_PLAYERS", k.ai}});
        // A copy, so the player count of one case does not reach the next.
        YBriefingFacts f = facts;
        f.localPlayers = k.local;
        EXPECT_NE(BuildMissionBriefing(m, f, 0, 0).find(Section("AI OPPONENTS", k.text)), std::string::npos)
            << k.mode << " " << k.ai << " " << k.local;
    }
}

TEST_F(Briefing, TranslationsKeepTheEnglishConversions)
{
    const YMissionDesc& m = Mission({{"GAME_MODE", 2}, {"REQ_POINTS", 40}});
    // The English format itself is the key. It is set after the mission was read, so the
    // translation must be looked up while the briefing is built.
    yc->config.SetString2("menu", "desc", "Get /b(rgb,200,255,255)%d/e(rgb) points for air tricks.\n",
                          "Hol dir %d Punkte.\n");
    EXPECT_EQ(Objectives(BuildMissionBriefing(m, facts, 0, 0)), Title("OBJECTIVES") + "Hol dir 40 Punkte.\n");
    // A translation asking for a text where the English has a number is not
    // used as the format.
    yc->config.SetString2("menu", "desc", "Get /b(rgb,200,255,255)%d/e(rgb) points for air tricks.\n",
                          "Hol dir %s Punkte.\n");
    // Back to the English text: with %s the formatting would take the number 40 for the address of
    // a string.
    EXPECT_EQ(Objectives(BuildMissionBriefing(m, facts, 0, 0)),
              Title("OBJECTIVES") + "Get " + Hi("40") + " points for air tricks.\n");
}

}  // namespace
