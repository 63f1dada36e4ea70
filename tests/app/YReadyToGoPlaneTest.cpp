// The ready-to-go screen: its player table, the rows it offers by play
// type and mission, the start of a race, and the controls check before it
// (devices through virtual controllers).

#include "menus/YReadyToGoPlane.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "menus/YControlsCheck.h"
#include "menus/YMessageBoxPlane.h"
#include "platform/PlatInputJoystick.h"
#include "tests/app/InputTestApp.h"
#include "tests/app/MenuStateKit.h"
#include "tests/render/RecordingRend.h"
#include "ui2d/YCheckBox.h"
#include "ui2d/YOptionSelector.h"
#include "ui2d/YTextLabel.h"
#include "vehicles/YCarDesc.h"

namespace {

/// Profiles in the roster without folders: humans from id 40, the
/// built-in drivers by their ids; one car with two variants.
void FillRoster(YApp* app, int32_t localPlayers)
{
    YPlayerRoster& r = app->session.roster;
    auto add = [&r](const char* name, int32_t id, int32_t ai) {
        auto p = std::make_unique<YPlayerProfile>(&r);
        p->SetName(name);
        p->id = id;
        p->ai = ai;
        r.profiles.push_back(std::move(p));
        return r.profiles.back().get();
    };
    // The built-in drivers take ids 0 to 7, well clear of the humans' 40 and 41.
    for (int32_t id = 0; id < 8; ++id)
        add(YPlayerRoster::BuiltInName(id), id, 1);
    add("Ann", 40, 0);
    add("Bob", 41, 0);
    // Both slots are filled even for one local player, so a test can reach Bob's profile and raise
    // localCount later.
    r.slotProfileIds[0] = 40;
    r.slotProfileIds[1] = 41;
    r.localCount = localPlayers;
    r.playType = localPlayers == 2 ? 1 : 0;
    yc->config.SetString2("car", "rover", "name", "Rover");
    // The order sets the variant numbers: blue is 0 and red is 1.
    YConfigHandle list = yc->config.OpenSection3("car", "rover", "var", 1);
    yc->config.AddChild(list, "blue");
    yc->config.AddChild(list, "red");
    // Comes after the config entries above, from which the car list is built.
    app->session.cars.LoadCars(app->DescMakerOf<YCarDesc>());
}

std::string Row(const YReadyToGoPlane& p, int i)
{
    // Gives number, name and car in one string, such as "1.|Ann|Rover/red".
    return std::string(p.table[i][0]->text) + "|" + p.table[i][1]->text + "|" + p.table[i][2]->text;
}

class ReadyToGo : public MenuKit {};

}  // namespace

TEST_F(ReadyToGo, TheTableShowsTheLocalPlayersThenTheOpponentsAtMostSix)
{
    // The row count is local players plus opponents, cut at six: 2 + 3 gives 5, but 2 + 6 still
    // gives 6.
    const struct {
        int32_t local, opponents, rows;
    } cases[] = {{1, 0, 1}, {1, 3, 4}, {2, 2, 4}, {2, 3, 5}, {2, 4, 6}, {2, 6, 6}};
    for (const auto& c : cases) {
        // FillRoster appends to the roster, so each case starts from a fresh app.
        TearDown();
        SetUp();
        FillRoster(app, c.local);
        YPlayerRoster& r = app->session.roster;
        // Ann drives red while Bob keeps variant 0, blue, which shows that each row reads its own
        // player's variant.
        r.GetLocalProfile(0)->curCarVariant = 1;
        // Built before the opponents are set, so their rows can only come from the RefreshPlayers
        // call below.
        YReadyToGoPlane p(app);
        r.aiCount = c.opponents;
        for (int32_t k = 0; k < c.opponents; ++k) {
            // Ids run down from 7, so a row that showed the opponent's index instead of the
            // driver's id would carry the wrong name.
            r.aiDriverIds[k] = 7 - k;
            r.aiCars[k] = 0;
            r.aiVariants[k] = 9;  // clamped to the last variant
        }
        // A marker that shows which rows the refresh wrote.
        for (int i = 0; i < YReadyToGoPlane::kRows; ++i)
            p.table[i][1]->SetText("old");
        p.RefreshPlayers();
        const std::string who = std::to_string(c.local) + "+" + std::to_string(c.opponents);
        EXPECT_EQ(Row(p, 0), "1.|Ann|Rover/red") << who;
        if (c.local == 2) {
            EXPECT_EQ(Row(p, 1), "2.|Bob|Rover/blue") << who;
        }
        // Opponents follow the local players without a gap: with two locals, row 2 shows driver 7
        // as "3." and row 3 shows driver 6 as "4.".
        for (int i = c.local; i < c.rows; ++i)
            EXPECT_EQ(Row(p, i),
                      std::to_string(i + 1) + ".|" + YPlayerRoster::BuiltInName(7 - (i - c.local)) + "|Rover/red")
                << who << " row " << i;
        for (int i = c.rows; i < YReadyToGoPlane::kRows; ++i)
            EXPECT_STREQ(p.table[i][1]->text, "old") << who << " row " << i << " is left as it was";
    }
}

TEST_F(ReadyToGo, RowsByPlayTypeAndMission)
{
    FillRoster(app, 1);
    YPlayerRoster& r = app->session.roster;
    r.GetLocalProfile(0)->startControls = 9;  // clamped into the six sets
    {
        r.curMission = -1;  // free play: the tutor box
        YReadyToGoPlane p(app);
        EXPECT_EQ(p.layoutRow, nullptr);
        EXPECT_EQ(p.controlsRow2, nullptr);
        ASSERT_NE(p.tutorBox, nullptr);
        EXPECT_EQ(p.tutorBox->checked, 1);
        ASSERT_NE(p.controlsRow1, nullptr);
        EXPECT_STREQ(p.controlsRow1->caption, "Ann");
        EXPECT_EQ(p.controlsRow1->count, 6);
        EXPECT_EQ(p.controlsRow1->GetSelection(), 5);
    }
    {
        // A mission of this number gets no tutor box, while free play above does.
        r.curMission = 20;
        YReadyToGoPlane p(app);
        EXPECT_EQ(p.tutorBox, nullptr);
        EXPECT_EQ(p.controlsRow2, nullptr);
    }
    // The old app goes away here and r with it, so the rest of the test works through r2.
    TearDown();
    SetUp();
    FillRoster(app, 2);
    YPlayerRoster& r2 = app->session.roster;
    // One past the three layouts offered here; the plane lowers it to 2 and writes that back to
    // the roster.
    r2.splitLayout = 3;
    r2.curMission = 0;
    // In split screen each player's set comes from the field for that player's half, not from
    // startControls.
    r2.GetLocalProfile(0)->startControlsSplitscreen0 = 4;
    r2.GetLocalProfile(1)->startControlsSplitscreen1 = 5;
    YReadyToGoPlane p(app);
    EXPECT_EQ(p.tutorBox, nullptr);
    ASSERT_NE(p.layoutRow, nullptr);
    EXPECT_EQ(p.layoutRow->count, 3) << "no display of twice the size";
    EXPECT_EQ(r2.splitLayout, 2);
    EXPECT_EQ(p.layoutRow->GetSelection(), 2);
    EXPECT_EQ(p.controlsRow1->GetSelection(), 4);
    ASSERT_NE(p.controlsRow2, nullptr);
    EXPECT_STREQ(p.controlsRow2->caption, "Bob");
    EXPECT_EQ(p.controlsRow2->GetSelection(), 5) << "a stored Gamepad 2 is shown";
    EXPECT_FALSE(p.controlsRow2->HasEnabledAfter()) << "but not offered";
    // Steps from set 5 to 4; the profile changes when the plane handles 3382.
    p.controlsRow2->SelectPrevEnabled();
    YEvent e;
    e.id = 3382;
    p.HandleEvent(e);
    EXPECT_EQ(r2.GetLocalProfile(1)->startControlsSplitscreen1, 4);
}

TEST_F(ReadyToGo, TheDualMonitorLayoutNeedsADisplayOfTwiceTheSize)
{
    TestHost rendHost;
    RecordingRend rend(&rendHost);
    app->currentRenderer = &rend;
    yc->config.SetInt("display", "BPP", 8);  // counts as 16
    // A mode counts if it doubles one side of 640 x 480, as 1280 x 480 or 640 x 960 do; 1280 x 960
    // doubles both and does not. Its windowed flag must also suit inWindow, and in full screen its
    // depth must match. A fitting mode brings the fourth layout.
    const struct {
        int32_t inWindow;
        std::vector<std::vector<int>> modes;  // {w, h, bpp, refresh, windowed}
        int32_t values;
    } cases[] = {
        {1, {{320, 200, 16, 0, 1}, {640, 480, 16, 0, 1}, {1280, 480, 16, 0, 1}}, 4},
        {1, {{320, 200, 16, 0, 1}, {640, 960, 16, 0, 1}}, 4},
        {1, {{320, 200, 16, 0, 1}, {1280, 480, 16, 0, 0}}, 3},  // not in a window
        {1, {{320, 200, 16, 0, 1}, {1280, 960, 16, 0, 1}}, 3},
        {0, {{320, 200, 16, 0, 1}, {1280, 480, 16, 0, 0}}, 4},  // full screen at 16 bits
        {0, {{320, 200, 16, 0, 1}, {1280, 480, 32, 0, 0}}, 3},
    };
    for (const auto& c : cases) {
        yc->config.SetInt("display", "inWindow", c.inWindow);
        rend.modeList = c.modes;
        // The renderer has to list its modes again after modeList changes and before the plane is
        // built, since the plane settles its layouts while being built.
        rend.EnumModes(1, 0);
        FillRoster(app, 2);
        app->session.roster.splitLayout = 3;
        YReadyToGoPlane p(app);
        ASSERT_NE(p.layoutRow, nullptr);
        EXPECT_EQ(p.layoutRow->count, c.values) << c.modes.back()[0] << "x" << c.modes.back()[1];
        // Layout 3 survives when four are offered and drops to 2 when there are three.
        EXPECT_EQ(app->session.roster.splitLayout, c.values - 1);
        // The app is kept between the cases, so the profiles are cleared here or the next
        // FillRoster would add a second set.
        app->session.roster.profiles.clear();
    }
    // The renderer is a local of this test and the app outlives it, so the pointer must not stay
    // behind.
    app->currentRenderer = nullptr;
}

TEST_F(ReadyToGo, NextStartsTheRaceWithTheTutorOfTheFirstPlayer)
{
    FillRoster(app, 1);
    YPlayerRoster& r = app->session.roster;
    r.curMission = 3;
    KitState s(app);
    YReadyToGoPlane* p = new YReadyToGoPlane(app);
    s.plane = p;
    YEvent next;
    next.id = 3310;
    EXPECT_EQ(p->HandleEvent(next), 1);
    EXPECT_EQ(s.done, 1);
    EXPECT_EQ(app->modeRequest.Get(), 4);
    // The session points at the tutor inside the profile and holds no copy, so that profile has to
    // stay in the roster while the tutor is in use.
    EXPECT_EQ(app->session.tutor, &r.GetLocalProfile(0)->tutor);

    // Reset so that the second Next has to set it again.
    s.done = 0;
    // Changing the field sends no event, so 3457 is handed over by hand to make the plane store
    // the box's state in the profile.
    p->tutorBox->checked = 0;
    YEvent tutor;
    tutor.id = 3457;
    EXPECT_EQ(p->HandleEvent(tutor), 0);
    EXPECT_EQ(r.GetLocalProfile(0)->tutor.active, 0);
    p->HandleEvent(next);
    EXPECT_EQ(s.done, 1);
    EXPECT_EQ(app->session.tutor, nullptr);
}

namespace {

// Runs the controls check against a bare plane and reads back the warning box it may open.
class ControlsCheck : public InputAppTest {
protected:
    /// The check's answer; the box's text in box ("" for none).
    int32_t Check(std::string& box)
    {
        // A new screen for each call, so a box from an earlier check cannot be taken for this
        // one's.
        YPlane screen(app->StateHost());
        const int32_t ok = CheckControls(*app, &screen);
        const YMessageBoxPlane* b = static_cast<const YMessageBoxPlane*>(screen.FirstChild());
        // Copied while the screen and its box still exist.
        box = b ? b->Text() : "";
        return ok;
    }
};

}  // namespace

TEST_F(ControlsCheck, DevicesMustBeThereAndTwoPlayersNeedTwoSets)
{
    ASSERT_EQ(app->input.Start(YInput::kBackendModern), 1);
    ASSERT_EQ(app->input.EnumerateControllers(), 1);
    // A real wheel or gamepad would satisfy the check and hide the warnings expected below.
    if (app->input.DeviceCount() != 0)
        GTEST_SKIP() << "the machine has controllers of its own";
    FillRoster(app, 1);
    YPlayerRoster& r = app->session.roster;
    YPlayerProfile& ann = *r.GetLocalProfile(0);
    YPlayerProfile& bob = *r.GetLocalProfile(1);
    std::string box;
    // Sets 0 and 2 pass with no controller, 3 wants a wheel, and 4 and 5 want a gamepad.
    const struct {
        int32_t set;
        const char* warning;
    } alone[] = {{0, ""},
                 {2, ""},
                 {3, "There are no wheel device installed on that computer!"},
                 {4, "There are no gamepad device installed on that computer!"},
                 {5, "There are no gamepad device installed on that computer!"}};
    for (const auto& c : alone) {
        ann.startControls = c.set;
        // An empty warning stands for a pass, so the expected answer follows from the text.
        EXPECT_EQ(Check(box), *c.warning ? 0 : 1) << c.set;
        EXPECT_EQ(box, c.warning) << c.set;
    }

    plat::VirtualJoystick::Desc d;
    d.kind = plat::kDevType8Gamepad;
    d.name = "Pad";
    auto pad = plat::VirtualJoystick::Attach(d);
    ASSERT_NE(pad, nullptr);
    ann.startControls = 4;
    // The test does not enumerate again after attaching the pad, so the check has to notice the
    // new device without that.
    EXPECT_EQ(Check(box), 1) << box;
    // A gamepad does not stand in for a wheel.
    ann.startControls = 3;
    EXPECT_EQ(Check(box), 0);
    EXPECT_EQ(box, "There are no wheel device installed on that computer!");

    // With two players the check reads the split-screen fields, and startControls no longer
    // matters.
    r.localCount = 2;
    ann.startControlsSplitscreen0 = 4;
    bob.startControlsSplitscreen1 = 4;
    EXPECT_EQ(Check(box), 0);
    EXPECT_EQ(box, "Both player cannot use the same controls!") << "even on an attached pad";
    ann.startControlsSplitscreen0 = 3;
    EXPECT_EQ(Check(box), 0);
    EXPECT_EQ(box, "There are no wheel device installed on that computer!") << "only the first fault";
    // Two different sets that need no device, so neither rule objects.
    ann.startControlsSplitscreen0 = 0;
    bob.startControlsSplitscreen1 = 1;
    EXPECT_EQ(Check(box), 1);
    EXPECT_EQ(ann.startControls, 3) << "the check changes nothing";
}
