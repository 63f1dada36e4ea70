// The player view's display on a race: counters, times and the target
// distance from the rules' records, the ammunition line, the last-check
// split, the text and tutor panels with the jump points, the arena's
// opponent markers, the flicker, and the rules' info line and points label.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YClass.h"
#include "core/YConfig.h"
#include "platform/PlatTime.h"
#include "race/YItemNode.h"
#include "race/YPlayerProfile.h"
#include "race/YPlayerView.h"
#include "race/YRaceCompass.h"
#include "race/YRaceRules.h"
#include "race/YRaceRulesBinding.h"
#include "race/YRaceState.h"
#include "race/YWeaponWorld.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/PlainRaceServices.h"
#include "tests/support/RecordingCanvasRend.h"
#include "tests/support/RootFixture.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/banks/BankWriter.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YCaptionLabel.h"
#include "ui2d/YGradientBox.h"
#include "ui2d/YNumberLabel.h"
#include "ui2d/YRichTextBox.h"
#include "ui2d/YSpriteGroup.h"
#include "ui2d/YTextLabel.h"
#include "ui2d/YTimeLabel.h"
#include "vehicles/YCar.h"
#include "vehicles/YDefenceKinds.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Fixture for a two-car race with three laps. A test sets the mission values and items first and
// then calls View(), because the display's rows are chosen when the view is built. After that it
// writes the car's Record() and calls UpdateHud(). A later change of the mission needs another
// View() call.
class HudRace : public RootFixture<PlainRaceSession> {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        // The clock is faked before the race is built, so no result depends on how fast the test
        // runs. TearDown turns the real clock back on for the tests that follow.
        plat::SetFakeClock(true, 100000);
        physics = std::make_unique<PlainPhysicsHost>(*app);
        race = new YRaceState(app->session);
        // Zeroing every value first means a test sees just the mission ids it sets itself, on top
        // of the two below.
        std::fill(std::begin(app->session.currentMission.values), std::end(app->session.currentMission.values), 0.0f);
        Mission(rulesmis::kGameMode, 1);
        Mission(2, 3);  // LAP_COUNT
        app->session.roster.EnsureLocalPlayers(1);
        app->session.roster.aiCount = 1;
        car = AddCar(0, 0, 0);
        AddCar(500, 0, 0);
        camView = new YView(nullptr);
    }
    void TearDown() override
    {
        // The view goes first because it holds bare pointers to the camera view and the car, which
        // are freed further down.
        pv.reset();
        delete camView;
        // The session's lists hold bare pointers to the nodes owned by itemNodes. They and their
        // counts are emptied before those nodes are freed, so the session is not left pointing at
        // dead items.
        for (auto& list : app->session.items.selectedItems)
            list.clear();
        for (auto& list : app->session.items.allItems)
            list.clear();
        for (auto& c : app->session.items.counts)
            c.selected = c.total = 0;
        // Item nodes go before scene nodes, since each item's node field points at one of the
        // scene nodes.
        itemNodes.clear();
        sceneNodes.clear();
        delete race;
        race = nullptr;
        // The cars were handed to the world by AddCar, so they are not deleted here one by one.
        // The physics host they were built with has to outlive this call.
        app->session.raceWorld.Clear();
        physics.reset();
        RootFixture::TearDown();
        plat::SetFakeClock(false);
    }

    void Mission(int32_t id, float v) { app->session.currentMission.values[id] = v; }
    YCar* AddCar(float x, float y, float z)
    {
        auto* c = new YCar(physics.get());
        // Both numbers are taken before AddObject lengthens the list: the first car gets id 1 and
        // race index 0, the second id 2 and index 1.
        c->id = static_cast<uint32_t>(app->session.raceWorld.cars.size() + 1);
        c->raceIndex = static_cast<int32_t>(app->session.raceWorld.cars.size());
        c->driver.controlMode = 1;
        c->state.rot[0] = c->state.rot[4] = c->state.rot[8] = 1.0f;
        c->state.pos[0] = x;
        c->state.pos[1] = y;
        c->state.pos[2] = z;
        app->session.raceWorld.AddObject(c);
        return c;
    }
    /// A selected item of the kind at (x, y, z).
    void AddItem(int32_t kind, float x, float y, float z)
    {
        itemNodes.emplace_back(new YItemNode(nullptr, &app->session.items));
        YItemNode& it = *itemNodes.back();
        sceneNodes.emplace_back(new YSceneNode);
        it.node = sceneNodes.back().get();
        it.rec.kind = kind;
        it.rec.radius = 3.0f;
        it.world.SetIdentity();
        it.world.m[9] = x;
        it.world.m[10] = y;
        it.world.m[11] = z;
        // The inverse is a snapshot of the world matrix, so it has to be computed after the
        // position is written. Moving an item later would need both matrices renewed.
        YMatrix34::Inverse(it.invWorld, it.world);
        it.SetState(1);
        app->session.items.selectedItems[kind].push_back(&it);
        // The count is stored apart from the list and must be kept equal to its size by hand.
        // Readers such as the compass go by the count, not by the length of the list.
        app->session.items.counts[kind].selected = static_cast<int32_t>(app->session.items.selectedItems[kind].size());
        app->session.items.allItems[kind].push_back(&it);
        app->session.items.counts[kind].total = static_cast<int32_t>(app->session.items.allItems[kind].size());
    }
    /// The view, built on the mission as set; the race's records started.
    YPlayerView& View()
    {
        // Without this reset the new view would be built while the old one still existed, since
        // the assignment destroys the old one last. It also means that a reference returned by an
        // earlier View() call is dead from here on.
        pv.reset();
        pv = std::make_unique<YPlayerView>(app->session, 0);
        pv->SetView(camView);
        pv->SetTargetCar(car);
        // The records start after the view has its car, so the go also reaches this display and
        // brings up the target distance. Values written to a record before this point would not
        // survive the reset.
        race->ResetRaceCounters();
        race->OnRaceGo();
        return *pv;
    }
    // The pointer is dereferenced unchecked, so the rules must know the car. A car added after
    // View() has started the records has none.
    YRaceRecord& Record() { return *app->session.raceWorld.rules->Record(*car); }
    static std::string Text(const YTextLabel* l) { return l ? l->text : "(none)"; }
    static int64_t Number(const YNumberLabel* n)
    {
        int64_t v = 0;
        // The digits are stored with the lowest first, so the loop runs from the top down: 2500 is
        // held as 0, 0, 5, 2 and then zeros.
        for (int i = DigitArray::kDigits - 1; i >= 0; --i)
            v = v * 10 + n->digits.digits[i];
        return v;
    }
    // Moves the sprite on by dt before reading it, so calls in a row add up: 0.5 followed by 4.5
    // reads the alpha at 5 s, not at 4.5 s.
    static float Alpha(YAnimSprite* s, float dt)
    {
        s->Update(dt);
        s->Evaluate();
        return s->current.alpha;
    }

    std::unique_ptr<PlainPhysicsHost> physics;
    YRaceState* race = nullptr;
    YCar* car = nullptr;
    YView* camView = nullptr;
    std::unique_ptr<YPlayerView> pv;
    std::vector<std::unique_ptr<YItemNode>> itemNodes;
    std::vector<std::unique_ptr<YSceneNode>> sceneNodes;
};

TEST_F(HudRace, LapCountersAndTheTargetDistanceComeFromTheRecord)
{
    // The checkpoints stand at x = 30, 130, 230 and 330 with y = 40, and the car is at the origin.
    // The first is sqrt(30² + 40²) = 50 m away, the third sqrt(230² + 40²) = 233.4 m, shown as
    // 233.
    for (int k = 0; k < 4; ++k)
        AddItem(kItemCheckpoint, 30.0f + 100.0f * k, 40.0f, 0.0f);
    app->session.gameParams.value[kGpAmerican] = 0.0f;
    YPlayerView& v = View();
    struct Case {
        int32_t laps, inLap;
        const char *lap, *lapTotal, *check, *checkTotal, *distance;
    };
    // The lap shown is the laps done plus one, held at the lap count. With all 3 laps done it
    // therefore stays at "3", the check counter reads a full 4 instead of 0, and the distance is
    // again that of the first checkpoint.
    for (const Case c : {Case{0, 0, "1", "of 3", "0", "of 4", "50 m"}, Case{1, 2, "2", "of 3", "2", "of 4", "233 m"},
                         Case{3, 0, "3", "of 3", "4", "of 4", "50 m"}}) {
        Record().lapsDone = c.laps;
        Record().checkInLap = c.inLap;
        v.UpdateHud(0.0f);
        EXPECT_EQ(Text(v.hud.slot[0]), c.lap) << c.laps;
        EXPECT_EQ(Text(v.hud.slot[1]), c.lapTotal) << c.laps;
        EXPECT_EQ(Text(v.hud.slot[2]), c.check) << c.laps;
        EXPECT_EQ(Text(v.hud.slot[3]), c.checkTotal) << c.laps;
        EXPECT_EQ(Text(v.hud.distance), c.distance) << c.laps;
    }
    EXPECT_EQ(Text(v.hud.placeTotal), "of 2");
    EXPECT_NE(Text(v.hud.place), "--");
    EXPECT_NEAR(Alpha(v.hud.distanceItem, 1.0f), 1.0f, 1e-4f) << "the go shows the distance";
    // The times: this lap and the total from the record.
    Record().lapTime = 12.5f;
    Record().raceTime = 70.0f;
    v.UpdateHud(0.0f);
    EXPECT_FLOAT_EQ(v.hud.time1->seconds, 12.5f);
    EXPECT_FLOAT_EQ(v.hud.time2->seconds, 70.0f);
    // Feet where the game is American; no target, no text.
    app->session.gameParams.value[kGpAmerican] = 1.0f;
    Record().checkInLap = 0;
    Record().lapsDone = 0;
    v.UpdateHud(0.0f);
    // The same 50 m in feet: 50 x 3.281 = 164.04, shown without the fraction.
    EXPECT_EQ(Text(v.hud.distance), "164 ft");
    car->race.state = 3;
    v.UpdateHud(0.0f);
    EXPECT_EQ(Text(v.hud.distance), "");
}

TEST_F(HudRace, APlaceWithoutARecordShowsDashes)
{
    YPlayerView& v = View();
    pv->SetTargetCar(AddCar(0, 0, 0));  // a car the rules have no record of
    v.UpdateHud(0.0f);
    EXPECT_EQ(Text(v.hud.place), "--");
    EXPECT_EQ(Text(v.hud.placeTotal), "of --");
}

TEST_F(HudRace, RowsByLapCountAndSplitScreen)
{
    struct Case {
        int32_t laps;
        bool split;
        bool lapRow, thisLap, bests;
        float panelScale;
    };
    // A single lap drops the lap row, this lap's time and the best lap, but keeps the best total.
    // A split screen drops both bests and shrinks the panel from 0.8 to 0.6, while the lap row
    // stays.
    for (const Case c : {Case{3, false, true, true, true, 0.8f}, Case{1, false, false, false, true, 0.8f},
                         Case{3, true, true, true, false, 0.6f}}) {
        Mission(2, static_cast<float>(c.laps));
        app->session.roster.playType = c.split ? 1 : 0;
        app->session.roster.splitLayout = 0;
        YPlayerView& v = View();
        SCOPED_TRACE(std::to_string(c.laps) + (c.split ? " split" : ""));
        EXPECT_EQ(v.hud.slot[0] != nullptr, c.lapRow);
        EXPECT_NE(v.hud.slot[2], nullptr) << "the check row is always there";
        EXPECT_EQ(v.hud.time1 != nullptr, c.thisLap);
        // The best lap needs both conditions: the one-lap case has room for the bests but no lap
        // row, so the label is missing there.
        EXPECT_EQ(v.hud.bestLap != nullptr, c.bests && c.lapRow);
        EXPECT_EQ(v.hud.bestTotal != nullptr, c.bests);
        EXPECT_FLOAT_EQ(v.hud.panelGroup->GetKeyframe(0)->scaleX, c.panelScale);
    }
    // A destroy requirement takes the lap rows away.
    app->session.roster.playType = 0;
    // The last case left three laps in the mission, so it is the destroy requirement and not the
    // lap count that removes the lap time here.
    Mission(rulesmis::kReqDestCars, 2);
    YPlayerView& v = View();
    EXPECT_EQ(v.hud.time1, nullptr);
    EXPECT_NE(v.hud.carsDestroyed, nullptr);
    EXPECT_NE(v.hud.carsLeft, nullptr);
}

TEST_F(HudRace, PickCountersShowTakenLeftAndTotal)
{
    Mission(rulesmis::kGameMode, 0);
    Mission(rulesmis::kReqItems, 5);
    for (int k = 0; k < 6; ++k)
        AddItem(kItemPick, 100.0f * k, 0.0f, 0.0f);
    YPlayerView& v = View();
    Record().itemCount = 2;
    app->session.raceWorld.rules->picksTaken = 3;
    v.UpdateHud(0.0f);
    EXPECT_EQ(Text(v.hud.slot[0]), "2");
    EXPECT_EQ(Text(v.hud.slot[1]), "3");
    // The total is the six items placed in the world, not the five the mission requires.
    EXPECT_EQ(Text(v.hud.slot[2]), "of 6");
}

// The counters' small white texts are drawn over the font's dark shadow
// when the bank gives the font one, and without a shadow when it does not.
TEST_F(HudRace, CounterTextsTakeTheFontsDarkShadow)
{
    EXPECT_EQ(View().hud.place->shadowFont, -1);
    TempDir dir;
    ASSERT_TRUE(WriteMenuBank(dir.Path()));
    // The bank is opened before the second View() because the labels get their fonts when the view
    // is built; the view made above keeps its -1.
    ASSERT_EQ(app->host.canvas.OpenGraphicsBank(3100, dir.File("sv_menu.bmb").c_str(), 0), 1);
    YPlayerView& v = View();
    for (const YTextLabel* l : {v.hud.place, v.hud.placeTotal}) {
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->font, 320);
        EXPECT_EQ(l->shadowFont, 323);
        EXPECT_GT(l->shadowOffset.x, 0);
        EXPECT_GT(l->shadowOffset.y, 0);
    }
    // Closed while the temporary directory that holds the bank file still exists.
    app->host.canvas.CloseBanks();
}

TEST_F(HudRace, CombatCountersCountCarsInTheRaceAndStandingLaunchers)
{
    Mission(rulesmis::kGameMode, 3);
    Mission(rulesmis::kReqDestCars, 2);
    Mission(rulesmis::kReqDestLaunchers, 1);
    AddCar(900, 0, 0);
    YPlayerView& v = View();
    // Destroyed cars are counted on the car itself, destroyed launchers on its race record, so the
    // two counters are fed from different places.
    car->carsDestroyed = 1;
    Record().launchersDestroyed = 1;
    // With this one out, two of the three cars remain in the race, the view's own car among them.
    static_cast<YCar*>(app->session.raceWorld.cars[2])->race.state = 4;  // out
    v.UpdateHud(0.0f);
    EXPECT_EQ(Text(v.hud.carsDestroyed), "1");
    EXPECT_EQ(Text(v.hud.carsLeft), "2");
    EXPECT_EQ(Text(v.hud.launchersDestroyed), "1");
    EXPECT_EQ(Text(v.hud.launchersLeft), "0") << "the world has no defences";
}

TEST_F(HudRace, TheAmmunitionLineNamesTheWeaponsKindAndCount)
{
    Mission(rulesmis::kCarWithGuns, 1);
    YPlayerView& v = View();
    struct Case {
        int32_t weapon, count;
        bool blocked;
        const char *name, *count_;
    };
    for (const Case c :
         {Case{0, 1, false, "MISSILE", "1"}, Case{1, 5, false, "MISSILES", "5"}, Case{2, 1, false, "ROCKET", "1"},
          Case{3, 3, false, "S.V.M.", "3"}, Case{5, 2, true, "BOMBS", "--"}, Case{6, 0, false, "Energy", "0"}}) {
        car->currentWeapon = c.weapon;
        // Ammunition is stored by kind, not by weapon number, so the index has to go through
        // AmmoKindOfWeapon. The count also picks the singular or plural name: one rocket reads
        // "ROCKET", five missiles "MISSILES". A blocked weapon keeps its name and shows dashes for
        // the count.
        car->ammo[YPlayerView::AmmoKindOfWeapon(c.weapon)].count = c.count;
        car->rescue.actionBlocking = c.blocked ? 1u : 0u;
        v.UpdateHud(0.0f);
        EXPECT_EQ(Text(v.hud.weaponName), c.name) << c.weapon;
        EXPECT_EQ(Text(v.hud.ammoCount), c.count_) << c.weapon;
    }
    // The name is compared without regard to case before it is set.
    v.hud.weaponName->SetText("energy");
    v.UpdateHud(0.0f);
    // Weapon 6 is still selected from the last case, so the update wants "Energy". The label
    // already matches apart from case and is left as it is.
    EXPECT_EQ(Text(v.hud.weaponName), "energy");

    Mission(rulesmis::kCarWithGuns, 0);
    YPlayerView& none = View();
    EXPECT_EQ(none.hud.weaponName, nullptr);
    EXPECT_EQ(none.hud.ammoCount, nullptr);
    // The call itself is the check: the update has to pass over labels that were not built.
    none.UpdateHud(0.0f);
}

TEST(PlayerViewSplit, TheReferenceIsTheSmallestNonZeroTimeOfTheListsReachingIt)
{
    // The count n is one-based, so list entry n - 1 is compared. For n = 1 the times are 5, 4, 0
    // and 6; the zero is skipped and 4 wins. For n = 2 the second list is too short, leaving 11,
    // 12 and 10.5. Just one list reaches n = 3, and none reaches n = 4, which gives 0.
    const std::vector<std::vector<float>> stored = {{5.0f, 11.0f}, {4.0f}, {0.0f, 12.0f, 20.0f}, {6.0f, 10.5f}};
    struct Case {
        int32_t n;
        float want;
    };
    for (const Case c :
         {Case{0, 0.0f}, Case{1, 4.0f}, Case{2, 10.5f}, Case{3, 20.0f}, Case{4, 0.0f}, Case{401, 0.0f}, Case{-3, 0.0f}})
        EXPECT_FLOAT_EQ(YPlayerView::BestSplit(&stored, c.n), c.want) << c.n;
    EXPECT_FLOAT_EQ(YPlayerView::BestSplit(nullptr, 1), 0.0f);
    // Lists beyond the 400 stored times are not read there.
    const std::vector<std::vector<float>> longList = {std::vector<float>(500, 1.0f)};
    EXPECT_FLOAT_EQ(YPlayerView::BestSplit(&longList, 400), 1.0f);
    EXPECT_FLOAT_EQ(YPlayerView::BestSplit(&longList, 401), 0.0f);
}

TEST_F(HudRace, TheLastCheckShowsDashesUntilAStoredResultReachesTheCheckpoint)
{
    // Set before View(), because the switch is read when the label is built.
    yc->config.SetInt("misc", "showCheckTime", 1);
    for (int k = 0; k < 4; ++k)
        AddItem(kItemCheckpoint, 100.0f * k, 0.0f, 0.0f);
    YPlayerView& v = View();
    ASSERT_NE(v.hud.lastCheck, nullptr);
    EXPECT_EQ(v.hud.lastCheck->signedMode, 1);
    Record().checkInLap = 1;
    Record().checkTimes[0] = 10.0f;
    Record().checkTimeCount = 1;
    v.UpdateHud(0.0f);
    EXPECT_EQ(v.hud.lastCheck->hasValue, 0) << "no stored results: dashes";
    // The view remembers the count it last showed a split for. That is why the results stored
    // below do not appear until the count moves to 2.
    EXPECT_EQ(v.lastCheckCount, 1);
    const std::vector<std::vector<float>> stored = {{9.5f}, {12.0f, 20.0f}};
    v.storedCheckTimes = &stored;
    v.UpdateHud(0.0f);
    EXPECT_EQ(v.hud.lastCheck->hasValue, 0) << "refreshed only when the count changes";
    Record().checkInLap = 2;
    Record().checkTimes[1] = 19.0f;
    Record().checkTimeCount = 2;
    v.UpdateHud(0.0f);
    EXPECT_EQ(v.hud.lastCheck->hasValue, 1);
    // The car's second time is 19. Of the stored lists just the second has a second time, 20, so
    // the split is 19 - 20 = -1, negative for a car that is ahead.
    EXPECT_FLOAT_EQ(v.hud.lastCheck->seconds, -1.0f);
    // A count the car has no time for shows dashes.
    Record().checkInLap = 3;
    v.UpdateHud(0.0f);
    EXPECT_EQ(v.hud.lastCheck->hasValue, 0);
}

TEST_F(HudRace, JumpNumbersShowTheFirstCountLabelsAndFailedShowsThePoints)
{
    Mission(rulesmis::kGameMode, 2);
    YPlayerView& v = View();
    for (YNumberLabel* n : v.hud.points)
        ASSERT_NE(n, nullptr);
    int32_t values[15];
    for (int i = 0; i < 15; ++i)
        values[i] = 500 * (i + 1);
    v.SetJumpNumbers(values, 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(v.hud.points[i]->visible, 1) << i;
        EXPECT_EQ(Number(v.hud.points[i]), 500 * (i + 1)) << i;
    }
    // A shorter call has to hide the five labels the longer call left visible, not just fill the
    // first ten.
    v.SetJumpNumbers(values, 10);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(v.hud.points[i]->visible, i < 10 ? 1 : 0) << i;

    v.ShowFailed();
    EXPECT_STREQ(v.hud.panelText->markup, "Failed");
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(v.hud.points[i]->visible, i < 2 ? 1 : 0) << i;
    EXPECT_NEAR(Alpha(v.hud.panelGroup, 0.5f), 1.0f, 1e-4f);
    EXPECT_NEAR(Alpha(v.hud.panelGroup, 4.5f), 0.0f, 1e-4f) << "gone after 5 s";
    // Showing it again restarts the panel. One second in, it would stay up for about four more, so
    // the zero read after 0.12 s comes from HideFailed cutting it short.
    v.ShowFailed();
    Alpha(v.hud.panelGroup, 1.0f);
    v.HideFailed();
    EXPECT_NEAR(Alpha(v.hud.panelGroup, 0.12f), 0.0f, 1e-4f);

    // The rules' points label.
    race->rules->display.ShowPoints(*car, 2500);
    // In a jump mission the rules' points go to the first of the fifteen labels.
    EXPECT_EQ(Number(v.hud.points[0]), 2500);
}

TEST_F(HudRace, OutsideJumpMissionsThePanelHasNoPointsAndTheCallsChangeNothing)
{
    YPlayerView& v = View();
    ASSERT_NE(v.hud.panelGroup, nullptr);
    EXPECT_EQ(v.hud.points[0], nullptr);
    const int32_t values[3] = {1, 2, 3};
    // All the point labels are null here, so this call and the next have to return without
    // touching them.
    v.SetJumpNumbers(values, 3);
    v.ShowFailed();
    EXPECT_NEAR(Alpha(v.hud.panelGroup, 1.0f), 0.0f, 1e-4f) << "Failed needs the point labels";
    // The demolition points have their own label.
    Mission(rulesmis::kCarDemolitionAmount, 1);
    Mission(rulesmis::kReqPoints, 100);
    YPlayerView& d = View();
    ASSERT_NE(d.hud.demolitionPoints, nullptr);
    race->rules->display.ShowPoints(*car, 740);
    EXPECT_EQ(Number(d.hud.demolitionPoints), 740);
}

TEST_F(HudRace, PanelTextsFadeInStayAndOutOverTheirTime)
{
    YPlayerView& v = View();
    v.ShowPanelText("Jump 1500", 2.0f);
    EXPECT_STREQ(v.hud.panelText->markup, "Jump 1500");
    EXPECT_EQ(v.hud.panelBox->rect.right, 350);
    // The right edge is fixed at 350, and the left edge follows the width of the text with a
    // margin of 5.
    EXPECT_EQ(v.hud.panelBox->rect.left, v.hud.panelText->textBounds.left - 5);
    // The fade in takes 0.12 s, so 0.06 s is halfway. The next two reads fall at 1 s, in the
    // steady part, and at 2 s, the end of the time asked for.
    EXPECT_NEAR(Alpha(v.hud.panelGroup, 0.06f), 0.5f, 1e-3f);
    EXPECT_NEAR(Alpha(v.hud.panelGroup, 0.94f), 1.0f, 1e-4f);
    EXPECT_NEAR(Alpha(v.hud.panelGroup, 1.0f), 0.0f, 1e-4f);

    // The tutor panel only with tutor hints; centred on its anchor.
    EXPECT_EQ(v.hud.tutor, nullptr);
    // This first call comes before the panel exists and has to do nothing; the same call after
    // CreateTutorPanel fills the text.
    v.ShowTutor("Fire with the space bar", 3.0f);
    v.CreateTutorPanel();
    ASSERT_NE(v.hud.tutor, nullptr);
    v.ShowTutor("Fire with the space bar", 3.0f);
    EXPECT_STREQ(v.hud.tutorText->markup, "Fire with the space bar");
    // Moving the text up by half its height puts its middle on the anchor, however many lines it
    // has.
    EXPECT_FLOAT_EQ(v.hud.tutorInner->GetKeyframe(0)->y, -0.5f * v.hud.tutorText->textBounds.bottom);
    EXPECT_NEAR(Alpha(v.hud.tutorGroup, 1.0f), 1.0f, 1e-4f);
    float w, h, s, s2;
    v.HudFrame(w, h, s, s2);
    EXPECT_FLOAT_EQ(v.hud.tutorGroup->GetKeyframe(0)->y, 0.6f * h);
}

TEST_F(HudRace, ArenaMarkersFollowTheFirstThreeOpponents)
{
    Mission(rulesmis::kGameMode, 5);
    // The second car is at (500, 0, 0); three more.
    AddCar(10, 0, 10);
    AddCar(0, 0, 100);
    // The fourth opponent gets no marker although it is nearer than the one at 500 m: the markers
    // go by the order of the cars, not by distance.
    AddCar(0, 0, 30);
    app->session.roster.aiCount = 4;
    app->session.gameParams.value[kGpAmerican] = 0.0f;
    YPlayerView& v = View();
    v.cameraMatrix.SetIdentity();
    for (int i = 0; i < YHudWidgets::kMarkers; ++i)
        ASSERT_NE(v.hud.markers[i].group, nullptr) << i;
    EXPECT_EQ(v.hud.distance, nullptr) << "no target distance in the arena";
    app->host.gameTime = 0.0f;
    v.UpdateHud(0.0f);
    struct Want {
        float d, theta, alpha, arrowScale;
    };
    // With the identity camera the angle is atan2(x, z): (500, 0) gives a quarter turn, (10, 10)
    // an eighth and (0, 100) none. The arrow fades with distance, from 1 at 14 m through 0.46 at
    // 100 m to 0.1 at 500 m, and is larger for the close car, 1.68 against 0.96.
    const Want want[3] = {{500.0f, kPi / 2, 0.1f, -0.96f},
                          {std::sqrt(200.0f), kPi / 4, 1.0f, -1.2f * 1.4f},
                          {100.0f, 0.0f, 1.0f - 0.9f * 0.6f, -0.96f}};
    for (int i = 0; i < 3; ++i) {
        const YHudWidgets::Marker& mk = v.hud.markers[i];
        SCOPED_TRACE(i);
        // The distance through the fast reciprocal square root, truncated.
        const std::string text = Text(mk.caption);
        ASSERT_EQ(text.substr(text.size() - 2), " m");
        // One percent covers the approximate root and the extra metre the cut-off fraction, so 500
        // m may read anywhere within 6 m of it.
        EXPECT_NEAR(std::stof(text), want[i].d, 0.01f * want[i].d + 1.0f);
        EXPECT_NEAR(mk.group->GetKeyframe(0)->angle, want[i].theta, 1e-3f);
        EXPECT_NEAR(mk.captionItem->GetKeyframe(0)->angle, -want[i].theta, 1e-3f) << "the text stays upright";
        EXPECT_NEAR(mk.arrow->GetKeyframe(0)->alpha, want[i].alpha, 0.01f);
        EXPECT_NEAR(mk.arrow->GetKeyframe(0)->scaleX, want[i].arrowScale, 0.01f);
        EXPECT_NEAR(mk.arrow->GetKeyframe(0)->scaleY, want[i].arrowScale * 0.5f, 0.01f);
    }
}

TEST_F(HudRace, AFlickerRequestDimsTheDisplayForOneFrame)
{
    YPlayerView& v = View();
    YEffectWave flat{};
    flat.frequency = 1.0f;
    for (auto& o : flat.overtones)
        o.factor = 1.0f;
    // At frequency 1 a quarter and three quarters of a period give the two ends of the range, 0.6
    // and 0. The same limits bound the frames below.
    EXPECT_NEAR(YPlayerView::FlickerAlpha(flat, 0.25f), 0.6f, 1e-5f);
    EXPECT_NEAR(YPlayerView::FlickerAlpha(flat, 0.75f), 0.0f, 1e-5f);
    for (int frame = 0; frame < 20; ++frame) {
        app->host.clock = 0.37f * frame;
        // Raised anew for every frame because UpdateHud clears it. The clock moves by 0.37 each
        // time, so the frames sample different points of the wave.
        v.hudFlicker = 1.0f;
        v.UpdateHud(0.0f);
        const float a = v.hud.root->GetKeyframe(0)->alpha;
        EXPECT_GE(a, 0.0f);
        EXPECT_LE(a, 0.6f);
        EXPECT_EQ(v.hudFlicker, 0.0f) << "the request is cleared";
    }
    // With no request pending the root goes back to full alpha, so the dimming does not linger.
    v.UpdateHud(0.0f);
    EXPECT_FLOAT_EQ(v.hud.root->GetKeyframe(0)->alpha, 1.0f);
}

TEST_F(HudRace, TheRulesInfoLineReachesTheCarsView)
{
    YPlayerView& v = View();
    Record().raceTime = 42.0f;
    race->rules->display.ShowInfo(*car, "YOU HAVE GOT", "10 ROCKETS");
    // The two parts are joined with one space, and the time beside them is the race time of the
    // car's record. A null second part, as in the next call, leaves the first alone with no space
    // after it.
    EXPECT_STREQ(v.hud.infoText->text, "YOU HAVE GOT 10 ROCKETS");
    EXPECT_FLOAT_EQ(v.hud.infoTime->seconds, 42.0f);
    race->rules->display.ShowInfo(*car, "TURBO", nullptr);
    EXPECT_STREQ(v.hud.infoText->text, "TURBO");
    EXPECT_GT(Alpha(v.hud.infoGroup, 1.0f), 0.0f);
}

TEST_F(HudRace, ARestoredDefenceIsOnEveryViewsInfoLineAndAHintOnTheCarsTutor)
{
    YPlayerView& v = View();
    v.CreateTutorPanel();
    // The weapon world finds the displays through this list, which holds a bare pointer to a view
    // owned by the fixture. The list is therefore cleared at the end, before TearDown deletes the
    // view.
    app->session.raceWorld.views.push_back(&v);
    {
        YWeaponWorld weapons(app->session.raceWorld, *physics, app->session.gameParams, nullptr, nullptr);
        weapons.ShowInfo("Gun Turret has been restored");
        EXPECT_STREQ(v.hud.infoText->text, "Gun Turret has been restored");
        weapons.ShowTutorHint(*car, 0, "Press Fire");
        EXPECT_STREQ(v.hud.tutorText->markup, "Press Fire");
        EXPECT_FLOAT_EQ(v.hud.tutorGroup->duration, 4.0f);
    }
    app->session.raceWorld.views.clear();
}

// The display's layout space goes onto the screen by its width and height,
// but a screen more than twice as wide as high (two monitors side by side)
// halves the horizontal scale and one higher than wide the vertical one:
// 1600 x 600 draws as 800 x 600 does, 600 x 800 as 600 x 400.
TEST_F(HudRace, DrawHudHalvesTheScaleOnWideAndTallScreens)
{
    YPlayerView& v = View();
    v.ShowPanelText("Jump 1500", 10.0f);
    // One second is past the fade in and well inside the ten seconds of the text, so the box is
    // visible. Nothing is advanced between the draws, so the screen size is all that differs.
    v.hud.panel->Update(1.0f);
    // Sets both the display and the viewport to the size, draws once into a recorder and returns
    // the points of all its calls in order, so two screens can be compared as plain lists.
    auto drawn = [&](int w, int h) {
        int32_t* r = app->host.displayRect;
        r[0] = r[1] = 0;
        r[2] = w;
        r[3] = h;
        camView->SetViewport(0, 0, w, h);
        RecordingCanvasRend rend;
        app->host.canvas.SetRenderer(&rend);
        app->host.canvas.SetMode(YCanvas::kModeRenderer);
        float origin[2];
        v.DrawHud(origin);
        // The recorder lives on this function's stack, so the canvas has to let go of it before
        // the return.
        app->host.canvas.SetRenderer(nullptr);
        std::vector<float> points;
        for (const CanvasCall& c : rend.calls)
            points.insert(points.end(), c.points.begin(), c.points.end());
        return points;
    };
    const std::vector<float> plain = drawn(800, 600);
    // Two empty lists would compare equal, so without this check the equalities below could pass
    // with nothing drawn.
    ASSERT_FALSE(plain.empty()) << "the panel's box is drawn";
    EXPECT_EQ(drawn(1600, 600), plain);
    // This pair and the last one must differ: 1600 x 1200 is not more than twice as wide as high,
    // so its scale is not halved. They show that the equal results do not come from ignoring the
    // size.
    EXPECT_NE(drawn(1600, 1200), plain);
    EXPECT_EQ(drawn(600, 800), drawn(600, 400));
    EXPECT_NE(drawn(600, 800), drawn(600, 600));
}

}  // namespace

namespace {

// The compass's race side: the view car's checkpoint progress, the taken
// pick items, the defences with their kind and damage, and the course of
// the track map at the car's height.
TEST_F(HudRace, TheCompassReadsTheProgressTheItemsTheDefencesAndTheCourse)
{
    for (int i = 0; i < 3; ++i)
        AddItem(kItemCheckpoint, 100.0f * i, 10.0f, 0.0f);
    AddItem(kItemPick, 5.0f, 6.0f, 7.0f);
    AddItem(kItemPick, 8.0f, 9.0f, 1.0f);
    // A capacity larger than the count in use: only the selected count shows.
    app->session.items.selectedItems[kItemPick].push_back(nullptr);
    car->state.pos[2] = 4.0f;
    YPlayerView& v = View();
    YRaceCompass compass(app->session, &v);
    // Written after View(), which resets the records.
    Record().checkInLap = 2;
    Record().checkPassed[0] = Record().checkPassed[1] = 1;
    EXPECT_EQ(compass.NextCheckpoint(), 2);
    EXPECT_TRUE(compass.CheckpointTaken(1));
    EXPECT_FALSE(compass.CheckpointTaken(2));
    EXPECT_FALSE(compass.CheckpointTaken(-1));
    EXPECT_FALSE(compass.CheckpointTaken(YRaceRecord::kMaxChecks));
    ASSERT_EQ(compass.CheckpointCount(), 3);
    float p[3];
    ASSERT_TRUE(compass.Checkpoint(2, p));
    EXPECT_EQ(p[0], 200.0f);

    ASSERT_EQ(compass.ItemCount(), 2);
    // The holders are indexed by the item's place in the selected list, so this marks the second
    // item as taken and leaves the first free.
    app->session.currentRace->rules->rules.pickHolders[1] = 1;
    bool taken = true;
    ASSERT_TRUE(compass.Item(0, p, &taken));
    EXPECT_FALSE(taken);
    EXPECT_EQ(p[2], 7.0f);
    ASSERT_TRUE(compass.Item(1, p, &taken));
    EXPECT_TRUE(taken);

    YRocketTurret rocket(nullptr, nullptr, 0);
    YSceneNode node;
    node.world.SetIdentity();
    node.world.m[9] = 30.0f;
    node.world.m[10] = -40.0f;
    rocket.node = &node;
    rocket.damage.damage = 0.25f;
    app->session.raceWorld.defences.push_back(&rocket);
    ASSERT_EQ(compass.DefenceCount(), 1);
    YCompassDefence d;
    ASSERT_TRUE(compass.Defence(0, &d));
    EXPECT_EQ(d.kind, 13);
    EXPECT_EQ(d.damage, 0.25f);
    EXPECT_EQ(d.pos[1], -40.0f);
    app->session.raceWorld.defences.clear();
    // The node is declared after the turret and so is destroyed before it. Clearing the pointer,
    // like emptying the defence list above, keeps the turret and the world from referring to a
    // dead local.
    rocket.node = nullptr;

    app->session.ai.mapPoints = {{1.0f, 2.0f}, {3.0f, 4.0f}, {5.0f, 6.0f}};
    ASSERT_EQ(compass.CoursePointCount(), 3);
    ASSERT_TRUE(compass.CoursePoint(2, p));
    EXPECT_EQ(p[0], 5.0f);
    EXPECT_EQ(p[1], 6.0f);
    // The course points have just two coordinates; the third is the view car's height, set to 4
    // above.
    EXPECT_EQ(p[2], 4.0f);
    EXPECT_FALSE(compass.CoursePoint(3, p));
    app->session.ai.mapPoints.clear();
}

}  // namespace

namespace {

// The weapons' hints: due only for a car with a view while the race has a
// tutor record and the hint's shortest interval has passed since it was
// last shown; a weapon change shows the name as a centred message.
TEST_F(HudRace, TutorHintsWaitTheirIntervalAndTheWeaponNameIsACentredMessage)
{
    YPlayerView& v = View();
    v.CreateTutorPanel();
    YWeaponWorld w(app->session.raceWorld, *physics, app->session.gameParams, nullptr, nullptr);
    YCar& other = *static_cast<YCar*>(app->session.raceWorld.cars[1]);
    app->host.clock = 200.0f;
    EXPECT_FALSE(w.TutorHintDue(*car, 0)) << "no tutor record";
    YTutorRecord tutor;
    tutor.events[0].repeat = 120.0f;
    w.tutor = &tutor;
    // The hint has not been shown yet, so at 200 s its 120 s interval has already passed.
    EXPECT_TRUE(w.TutorHintDue(*car, 0));
    EXPECT_FALSE(w.TutorHintDue(other, 0)) << "no view";
    EXPECT_FALSE(w.TutorHintDue(*car, YTutorRecord::kEvents)) << "past the table";
    w.ShowTutorHint(*car, 0, "Pick items");
    EXPECT_EQ(tutor.events[0].usageTime, 200.0f);
    EXPECT_STREQ(v.hud.tutorText->markup, "Pick items");
    // Exactly 120 s after the showing at 200 s is still too early: the wait must be longer than
    // the interval, so the hint becomes due at 320.5.
    app->host.clock = 320.0f;
    EXPECT_FALSE(w.TutorHintDue(*car, 0));
    app->host.clock = 320.5f;
    EXPECT_TRUE(w.TutorHintDue(*car, 0));
    w.ShowTutorHint(*car, YTutorRecord::kEvents, "No entry");  // shown, nothing stamped

    w.ShowWeaponName(*car, "ROCKETS");
    EXPECT_EQ(v.LastText(), "ROCKETS");
}

}  // namespace
