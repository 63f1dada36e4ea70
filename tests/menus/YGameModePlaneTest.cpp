// The mission screen on a plain menu host: its rows and status by the local
// players' mission states, the accept checks of free play and campaign,
// and the events of its rows, Back and Enter.
#include "menus/YGameModePlane.h"

#include <algorithm>

#include "menus/YChoicePlane.h"
#include "race/YMissionBriefing.h"
#include "tests/menus/MissionMenuKit.h"
#include "ui2d/YPixmapWidget.h"  // the icons (their frames: the screenshot test)
#include "ui2d/YRichTextBox.h"
#include "ui2d/YRowSelector.h"
#include "ui2d/YTextLabel.h"

namespace {

class GameModePlane : public MissionMenuKit {
protected:
    void SetUp() override
    {
        MissionMenuKit::SetUp();
        // The catalogue has to be filled before a test builds its plane. Delta is a fourth
        // mission, one more than the three rows show.
        Missions({{"a0", "Alpha", 1, ""}, {"a1", "Bravo", 5, ""}, {"a2", "Charlie", 0, ""}, {"a3", "Delta", 1, ""}});
    }
};

// A label without text may give null, which must not reach std::string; it reads as empty here.
std::string Text(YTextLabel* l)
{
    const char* t = l->GetText();
    return t ? t : "";
}

TEST_F(GameModePlane, RowsAndStatusFollowTheLowestStateOfTheLocalPlayers)
{
    // The list holds this player's state for each mission by index: Alpha 1, Bravo 2, Charlie 3,
    // Delta 0.
    YPlayerProfile& first = Player(100, {1, 2, 3, 0});
    first.curMission[0] = 1;
    YGameModePlane plane(&app->host);
    const char* names[3] = {"Alpha", "Bravo", "Charlie"};
    const uint32_t colours[3] = {0xC8FFC8, 0xFFFFFF, 0xB4FFB4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Text(plane.names[i]), names[i]);
        EXPECT_EQ(plane.names[i]->color, colours[i]) << i;
    }
    EXPECT_EQ(plane.rows->selected, 1);
    EXPECT_EQ(Text(plane.statusValue), "Passed");
    EXPECT_STREQ(S().currentMission.name, "a1");

    // A second player who has not opened "Bravo": it shows as unavailable.
    Player(101, {2, 0, 3, 0});
    // The plane is told by hand that the roster changed. Each mission then shows the lower of the
    // two states: Alpha min(1, 2) = 1, Bravo min(2, 0) = 0, Charlie min(3, 3) = 3.
    plane.RefreshMissions();
    EXPECT_EQ(Text(plane.statusValue), "Unavailable");
    EXPECT_EQ(plane.statusValue->color, 0xFFC8C8u);
    EXPECT_EQ(plane.names[0]->color, 0xC8FFC8u) << "the lower of 1 and 2";
    EXPECT_EQ(plane.names[1]->color, 0xFFC8C8u);
    EXPECT_EQ(plane.ShownStatus(2), 3);
}

using ShortCatalogue = MissionMenuKit;

// Uses the kit directly under another suite name, because GameModePlane's SetUp would already have
// filled in four missions.
TEST_F(ShortCatalogue, OnlyMissionsThatExistAreShownAndTheIndexIsClamped)
{
    Missions({{"b0", "Only", 2, ""}, {"b1", "Two", 3, ""}});
    Player(100, {1, 1}).curMission[0] = 40;
    YGameModePlane plane(&app->host);
    EXPECT_EQ(plane.rows->rowCount, 2);
    // The third row's widgets exist even with two missions, so they have to be hidden and emptied.
    EXPECT_EQ(plane.icons[2]->visible, 0);
    EXPECT_EQ(Text(plane.names[2]), "");
    EXPECT_STREQ(S().currentMission.name, "b1") << "index 40 clamped to the last mission";
}

TEST_F(GameModePlane, AcceptChecksTheFreePlayRulesAndTheCampaignsStatus)
{
    YPlayerProfile& p = Player(100, {1, 1, 2, 0});
    YGameModePlane plane(&app->host);
    // Campaign 0 is free play, which checks the rules and leaves the roster's mission at -1. Mode
    // 5 wants weapons or demolition, and turrets do not help; mode 4 wants a turret or station
    // kind, and weapons do not help. Campaigns look only at the mission's state: mission 3 has
    // state 0, and mission 11 is past the four in the catalogue.
    const struct {
        int32_t campaign, mission, mode, weapons, demolition, gun, rocket, electro;
        int32_t rosterMission;  // after the accept; -2: not accepted
        const char* message;
    } cases[] = {
        {1, 0, 1, 0, 0, 0, 0, 0, 0, nullptr},
        {1, 2, 1, 0, 0, 0, 0, 0, 2, nullptr},
        {1, 3, 1, 0, 0, 0, 0, 0, -2, "You can only select available missions!"},
        {2, 1, 1, 0, 0, 0, 0, 0, -2, "You can only select available missions!"},  // mission 11
        {0, 0, 5, 0, 0, 1, 1, 1, -2, "You need either have weapons or demolition mode set!"},
        {0, 0, 5, 1, 0, 0, 0, 0, -1, nullptr},
        {0, 0, 5, 0, 1, 0, 0, 0, -1, nullptr},
        {0, 0, 4, 1, 0, 0, 0, 0, -2, "You need at least one type of turrets or stations set!"},
        {0, 0, 4, 0, 0, 0, 0, 1, -1, nullptr},
        {0, 0, 1, 0, 0, 0, 0, 0, -1, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "campaign " << k.campaign << " mission " << k.mission << " mode " << k.mode);
        // Removes the last case's box and drops its events; either would pass for this case's
        // result.
        plane.DeleteChildren();
        Posted();
        // A value no case expects, so an accept that fails to write the mission shows up.
        Roster().curMission = 7;
        p.curCampaign = k.campaign;
        // Both entries get the same index, so the case holds whichever campaign's entry is read.
        p.curMission[0] = p.curMission[1] = k.mission;
        p.rules.mode = k.mode;
        p.rules.weapons = k.weapons;
        p.rules.demolition = k.demolition;
        p.rules.gunTurrets = k.gun;
        p.rules.rocketTurrets = k.rocket;
        p.rules.electroTurrets = k.electro;
        // Laps differ by mode, 8 for mode 5 and 4 for mode 1, which marks the rules as this
        // profile's when they are looked for in the roster.
        p.rules.laps = 3 + k.mode;
        // The event returns 0 whether or not the mission is accepted; only event 3311 or the box
        // tells which.
        EXPECT_EQ(plane.HandleEvent(Event(3310)), 0);
        const std::vector<uint32_t> ids = Posted();
        YMessageBoxPlane* box = Box(plane);
        if (k.message) {
            EXPECT_FALSE(Has(ids, 3311));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->messageText, k.message);
            EXPECT_EQ(box->titleText, "Info");
        } else {
            EXPECT_TRUE(Has(ids, 3311));
            EXPECT_EQ(box, nullptr);
            EXPECT_EQ(Roster().curMission, k.rosterMission);
            if (k.rosterMission == -1) {
                EXPECT_EQ(Roster().rules.laps, 3 + k.mode) << "free play takes the profile's rules";
            }
        }
    }
}

TEST_F(GameModePlane, TwoPlayersAcceptOnlyWhatBothHaveOpen)
{
    Player(100, {1, 1, 1});
    Player(101, {1, 0, 1});
    YGameModePlane plane(&app->host);
    // Only the first player's choice is set, and it decides for both. Mission 1 has states 1 and
    // 0, so it is refused; mission 2 has 1 and 1 and passes, even with the first refusal's box
    // still open.
    Roster().GetLocalProfile(0)->curMission[0] = 1;
    EXPECT_EQ(plane.AcceptMission(), 0);
    ASSERT_NE(Box(plane), nullptr);
    EXPECT_EQ(Box(plane)->messageText, "You can only select available missions!");
    Roster().GetLocalProfile(0)->curMission[0] = 2;
    EXPECT_EQ(plane.AcceptMission(), 1);
}

TEST_F(GameModePlane, RowsEnterAcceptAndBack)
{
    YPlayerProfile& p = Player(100, {1, 1, 1});
    Player(101, {1, 1, 1});
    YGameModePlane plane(&app->host);
    Posted();
    // A new row selects, the same row again accepts as Enter does.
    plane.rows->SetSelectedRow(2);
    EXPECT_EQ(plane.HandleEvent(Event(YGameModePlane::kRowCommand)), 1);
    EXPECT_EQ(p.curMission[0], 2);
    EXPECT_STREQ(S().currentMission.name, "a2");
    EXPECT_TRUE(Posted().empty());
    // The first command stored row 2 as the mission, so the same row now counts as a confirmation.
    // It only posts Enter, and the test delivers that itself on the next step.
    EXPECT_EQ(plane.HandleEvent(Event(YGameModePlane::kRowCommand)), 1);
    EXPECT_EQ(Posted(), std::vector<uint32_t>{kEventEnter});
    EXPECT_EQ(plane.HandleEvent(Event(kEventEnter)), 0);
    EXPECT_EQ(Posted(), std::vector<uint32_t>{3311});
    EXPECT_EQ(Roster().curMission, 2);
    // The accepted mission's settings: the catalogue's copy, slot 0.
    Roster().curSlot = 1;
    S().currentMission.CopyFrom(*static_cast<YMissionDesc*>(S().missions.At(0)));
    EXPECT_EQ(plane.HandleEvent(Event(3311)), 1);
    EXPECT_EQ(Posted(), std::vector<uint32_t>{3375});
    EXPECT_STREQ(S().currentMission.name, "a2");
    EXPECT_EQ(Roster().curSlot, 0);

    const struct {
        int32_t playType;
        std::vector<uint32_t> posted;
        int32_t slot;
    } back[] = {{0, {3386}, 0}, {1, {3387}, 1}, {2, {}, 0}};
    for (const auto& k : back) {
        Roster().playType = k.playType;
        Roster().curSlot = 0;
        EXPECT_EQ(plane.HandleEvent(Event(3340)), 1);
        EXPECT_EQ(Posted(), k.posted) << "play type " << k.playType;
        EXPECT_EQ(Roster().curSlot, k.slot);
        // Esc starts from the slot Back left, which for play type 1 is already slot 1, and must
        // still post the same event.
        plane.HandleEvent(Event(kEventEscape));
        EXPECT_EQ(Posted(), k.posted) << "Esc, play type " << k.playType;
    }
}

TEST_F(GameModePlane, ANetworkGameGetsOneNoticeHalfASecondAfterTheLastChange)
{
    Player(100, {1, 1, 1});
    // Set before the plane is built, because building it already schedules a notice.
    Roster().playType = 2;
    YGameModePlane plane(&app->host);
    // The clock counts milliseconds. The first notice was due at 500; the refresh at 300 replaces
    // it with one due at 800. Nothing may have come by 700, and exactly one by 800.
    now += 300;
    plane.RefreshMissions();
    now += 400;
    EXPECT_FALSE(Has(Posted(), 3260)) << "the first notice was taken back";
    now += 100;
    const std::vector<uint32_t> ids = Posted();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 3260u), 1);
    // Outside a network game a refresh schedules nothing, so even a full second brings no notice.
    Roster().playType = 0;
    plane.RefreshMissions();
    now += 1000;
    EXPECT_FALSE(Has(Posted(), 3260));
}

}  // namespace

namespace {

// The screens that show the current mission's briefing beside the mission
// screen: the in-game menu and the end-of-race menu.
TEST_F(GameModePlane, TheInGameAndEndMenusShowTheCurrentMissionsBriefing)
{
    Player(100, {1, 1, 1});
    // The mission's data and its index in the roster are set to the same mission, as they are
    // after an accept.
    S().currentMission.CopyFrom(*static_cast<YMissionDesc*>(S().missions.At(1)));
    Roster().curMission = 1;
    const std::string want = BuildMissionBriefing(S().currentMission, BriefingFacts(S(), false), 0, 0);
    // Makes sure the expected text has real content; two empty briefings would otherwise compare
    // as equal.
    ASSERT_NE(want.find("OBJECTIVES"), std::string::npos);
    for (int32_t id : {23, 24}) {
        YChoicePlane plane(&app->host, id);
        ASSERT_NE(plane.briefing, nullptr);
        ASSERT_NE(plane.briefing->markup, nullptr);
        EXPECT_EQ(std::string(plane.briefing->markup), want) << id;
    }
}

}  // namespace
