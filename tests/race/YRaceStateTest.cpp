// The race loop without a display: the step rule against the fake clock,
// the countdown, pausing, the restart's event purge and the race's texts.
#include "race/YRaceState.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fx/YTerrainMaterials.h"
#include "fx/YTyreTracks.h"
#include "platform/PlatMessageBox.h"
#include "platform/PlatTime.h"
#include "race/YItemNode.h"
#include "race/YPlayerView.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/RootFixture.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YCaptionLabel.h"
#include "vehicles/YCar.h"
#include "vehicles/YEntity.h"

namespace {

// Drives the race loop by hand on a fake clock, so each time in these tests is exact. A test sets
// the race's start, moves the clock, and calls StepLocal, Frame or HandleEvent itself; events the
// race posts wait in app->host.events until DrainFor or a loop takes them out. Results are read
// from the step counters, the message bar, or the captions of player views. Views, cars and items
// made on the stack are registered by plain pointer, so tests take them out of the session's lists
// before they go out of scope.
class RaceState : public RootFixture<PlainRaceSession> {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        plat::SetFakeClock(true, 100000);
        app->session.raceWorld.Set(1.0f);
        race = new YRaceState(app->session);
    }
    void TearDown() override
    {
        delete race;
        race = nullptr;
        RootFixture::TearDown();
        plat::SetFakeClock(false);
    }
    // Every event that comes due until the clock has moved ms further, with
    // the time (from now) at which it came due, in 10 ms steps.
    std::vector<std::pair<uint32_t, int>> DrainFor(int ms)
    {
        std::vector<std::pair<uint32_t, int>> got;
        // Events are taken before the clock moves, so t = 0 catches what is due already. The clock
        // moves once after each pass as well, so DrainFor(2500) makes 251 passes and leaves the
        // clock 2510 ms further.
        for (int t = 0; t <= ms; t += 10) {
            YEvent e;
            while (app->host.events.Get(e))
                got.push_back({e.id, t});
            plat::AdvanceFakeClock(10);
        }
        return got;
    }

    YRaceState* race = nullptr;
};

TEST_F(RaceState, APassRunsTheDueStepsUpTo26AndDropsTheRest)
{
    struct Case {
        int due;
        int run;
        int dropped;
    };
    // Steps due by wall time at 200 per second: 5 ms each.
    for (const Case c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{26, 26, 0}, Case{27, 26, 1}, Case{100, 26, 74}}) {
        SCOPED_TRACE(c.due);
        race->stepCounter = 0;
        race->droppedSteps = 0;
        // The go step is put out of reach, so that no pass here starts the race.
        race->goStep = 1 << 30;
        race->raceStartMs = plat::TimeMs();
        // For 27 steps due the clock moves 135 ms: 26 steps run and 1 is dropped. For 100 due it
        // moves 500 ms, and 74 are dropped.
        plat::AdvanceFakeClock(static_cast<uint32_t>(c.due * 5));
        race->StepLocal();
        EXPECT_EQ(race->stepCounter, c.run);
        EXPECT_EQ(race->droppedSteps, c.dropped);
        // The race clock is the step count x 5 ms: it lags wall time by the
        // dropped steps and never catches up.
        app->host.UpdateClock();
        EXPECT_FLOAT_EQ(app->host.gameTime, c.run * 0.005f);
        // The clock has not moved since. Dropped steps count as dealt with: of 100 due, 26 run and
        // 74 dropped leave 0, so a slow frame causes no backlog.
        race->StepLocal();
        EXPECT_EQ(race->stepCounter, c.run) << "nothing is due after the drop";
    }
}

TEST_F(RaceState, AStartInTheFutureCountsAsNoTimeAndMovesTheStart)
{
    // The start lies one second ahead of the clock. The pass must not treat the difference as
    // elapsed time, and it pulls the start back to now, so later steps count from here.
    race->raceStartMs = plat::TimeMs() + 1000;
    race->StepLocal();
    EXPECT_EQ(race->stepCounter, 0);
    EXPECT_EQ(race->raceStartMs, plat::TimeMs());
}

TEST_F(RaceState, TheCountdownShows321GoAtItsTimesAndTheRaceStartsAtStep450)
{
    for (const float delay : {0.0f, 1.5f}) {
        SCOPED_TRACE(delay);
        app->session.gameParams.value[kGpStartDelay] = delay;
        // Events left over from the pass before would mix with this countdown, so the queue is
        // emptied before the restart.
        app->host.events.Clear();
        race->Restart();
        // GO comes 2.25 s after the delay, and 2250 ms / 5 ms = 450 steps. A delay of 1.5 s adds
        // 300 steps, which makes 750.
        EXPECT_EQ(race->goStep, delay == 0.0f ? 450 : 750);
        const int d = static_cast<int>(delay * 1000);
        const std::vector<std::pair<uint32_t, int>> want = {
            {3279, d}, {3280, d + 750}, {3281, d + 1500}, {3282, d + 2250}};
        std::vector<std::pair<uint32_t, int>> got;
        // The window runs 250 ms past GO, so a text posted late or twice would show up. Other
        // events the restart may post are filtered out by id.
        for (const auto& e : DrainFor(d + 2500))
            if (e.first >= 3279 && e.first <= 3282)
                got.push_back(e);
        EXPECT_EQ(got, want);
    }
}

TEST_F(RaceState, TheTextsOfTheCountdownReachTheMessageBar)
{
    struct Case {
        uint32_t id;
        const char* text;
    };
    for (const Case c : {Case{3279, "3"}, Case{3280, "2"}, Case{3281, "1"}, Case{3282, "GO!"}}) {
        YEvent e{};
        e.id = c.id;
        race->HandleEvent(e);
        EXPECT_STREQ(race->BottomText(), c.text);
        EXPECT_TRUE(race->BottomShown());
    }
}

TEST_F(RaceState, WithPlayerViewsTheCountdownReachesTheirCaptionsInsteadOfTheBar)
{
    YPlayerView a(app->session, 0), b(app->session, 0);
    // The world gets plain pointers to views on the stack, so the list is emptied again at the end
    // of the test.
    app->session.raceWorld.views = {&a, &b};
    for (const auto& c : {std::pair<uint32_t, const char*>{3279, "3"}, {3281, "1"}, {3282, "GO!"}}) {
        YEvent e{};
        e.id = c.first;
        race->HandleEvent(e);
        for (YPlayerView* v : {&a, &b}) {
            ASSERT_NE(v->hud.messageCaption[0], nullptr);
            EXPECT_STREQ(v->hud.messageCaption[0]->text, c.second);
        }
        EXPECT_FALSE(race->BottomShown()) << "the message bar stays empty";
    }
    app->session.raceWorld.views.clear();
}

TEST_F(RaceState, CarsRaceFromTheGoStepOn)
{
    race->Restart();
    // Restart computes its own go step, so the small one has to be set after it.
    race->goStep = 3;
    race->raceStartMs = plat::TimeMs();
    plat::AdvanceFakeClock(10);  // steps 0 and 1
    race->StepLocal();
    EXPECT_NE(app->session.net.playState, 4);
    plat::AdvanceFakeClock(10);  // steps 2 and 3
    race->StepLocal();
    // The first pass ends with step 1 and the second runs steps 2 and 3. Play state 4 appears once
    // the go step itself has run.
    EXPECT_EQ(app->session.net.playState, 4);
}

TEST_F(RaceState, APauseMovesTheStartByItsLengthAndIsRefusedOutsideALocalGame)
{
    race->raceStartMs = plat::TimeMs();
    race->SetPaused(1);
    plat::AdvanceFakeClock(700);
    // Taking this call as a new pause would lose the first 700 ms, and the start would move by 300
    // instead of 1000.
    race->SetPaused(1);  // no change: the pause keeps its start
    plat::AdvanceFakeClock(300);
    race->SetPaused(0);
    // The clock has moved 1000 ms in total, so this is the start as it was before the pause.
    const uint32_t start = plat::TimeMs() - 1000;
    EXPECT_EQ(race->raceStartMs, start + 1000) << "moved by the pause's 1000 ms";
    EXPECT_EQ(race->paused, 0);

    race->runMode = YRaceState::kRunServer;
    race->SetPaused(1);
    EXPECT_EQ(race->paused, 0) << "a network game does not pause";
}

TEST_F(RaceState, APauseDuringTheCountdownHoldsItsTexts)
{
    app->session.gameParams.value[kGpStartDelay] = 0.0f;
    app->host.events.Clear();
    race->Restart();
    // The race's frames, 10 ms apart: each change of the message bar with
    // its time after the restart. A pause from 1000 ms to 6000 ms; a text
    // posted during the pause runs on wall time.
    std::vector<std::pair<std::string, int>> shown;
    std::string last;
    // The pause lasts 5000 ms. "1" was due at 1500 and comes at 6500, and GO moves from 2250 to
    // 7250. The hide event posted at 2000 with a delay of 500 still comes at 2500, because events
    // posted during the pause are not held.
    for (int t = 0; t <= 9000; t += 10) {
        if (t == 1000)
            race->SetPaused(1);
        if (t == 2000)
            app->host.events.PostDelayed(YRaceState::kEvHideBottom, 500);
        if (t == 6000)
            race->SetPaused(0);
        race->Frame();
        const std::string now = race->BottomShown() ? race->BottomText() : "";
        // Just the changes are recorded, so a text that stays for hundreds of frames gives one
        // entry.
        if (now != last)
            shown.push_back({now, t});
        last = now;
        plat::AdvanceFakeClock(10);
    }
    // "3" and "2" before the pause; "1" and "GO!" 5 s late; the bar hidden
    // mid-pause.
    const std::vector<std::pair<std::string, int>> want = {
        {"3", 0}, {"2", 750}, {"", 2500}, {"1", 6500}, {"GO!", 7250}};
    EXPECT_EQ(shown, want);
}

// Esc while paused resumes; Q and R are driving keys, not the race's: the
// in-game menu (its row in the menus' suite) ends and restarts the race.
TEST_F(RaceState, EscOpensTheInGameMenuAndResumesAPause)
{
    YEvent esc{};
    esc.id = kEventEscape;
    race->SetPaused(1);
    race->HandleEvent(esc);
    EXPECT_EQ(race->paused, 0);
    for (uint32_t key : {uint32_t('Q'), uint32_t('R')}) {
        race->SetPaused(1);
        YEvent k{};
        k.id = kEventKeyDown;
        k.wParam = key;
        race->HandleEvent(k);
        EXPECT_EQ(race->done, 0);
        EXPECT_EQ(race->paused, 1);
        YEvent e;
        // Looks into the queue for a restart event. Finding none shows that the key neither
        // restarted the race nor asked for it.
        EXPECT_FALSE(app->host.events.TakeById(e, YRaceState::kEvRestart));
        // Ends the pause, so the next key begins with a fresh one.
        race->SetPaused(0);
    }
}

TEST_F(RaceState, ARestartRemovesItsEighteenIdsFromQueueAndTimedTable)
{
    std::vector<uint32_t> ids(std::begin(YRaceState::kRestartRemoves), std::end(YRaceState::kRestartRemoves));
    ASSERT_EQ(ids.size(), 18u);
    app->host.events.Clear();
    // Each id is put both in the queue and in the timed table, since a restart has to clear it
    // from both. A leftover timed event would otherwise act in the middle of the new race.
    for (uint32_t id : ids) {
        app->host.events.Post(id);
        app->host.events.PostDelayed(id, 5000);
    }
    // Two ids outside the list, one queued and one timed, show that the restart removes by id and
    // does not empty everything.
    app->host.events.Post(3009);
    app->host.events.PostDelayed(3015, 5000);
    race->stepCounter = 77;
    race->droppedSteps = 5;
    race->Restart();
    EXPECT_EQ(race->stepCounter, 0);
    EXPECT_EQ(race->droppedSteps, 0);
    std::vector<uint32_t> left;
    for (const auto& e : DrainFor(6000))
        left.push_back(e.first);
    // What stays: the two others, and the countdown the restart posted.
    EXPECT_EQ(left, (std::vector<uint32_t>{3009, 3279, 3280, 3281, 3282, 3015}));
}

TEST_F(RaceState, ARestartClearsTheTyreMarks)
{
    YTerrainMaterials materials;
    YTerrainMaterial& m = materials.Material(1);
    m.values[kTerrTrackScale] = 1.0f;
    m.values[kTerrTrackDef] = 0.0f;
    m.values[kTerrTrackMax] = 1.0f;
    YTyreTracks tracks(nullptr, &materials);
    tracks.LoadTextures(10000);
    const int32_t strip = tracks.AddStrip(0, -0.2f, 0.2f);
    YTrackGround ground;
    ground.normal[2] = 1.0f;
    ground.material = 1;
    const float side[3] = {0.0f, 1.0f, 0.0f};
    // Ten marks, 2 units apart in a straight line on level ground, give the strip segments to
    // lose. The assertions after the loop make sure of that before the restart is tried.
    for (int i = 0; i < 10; ++i) {
        const float p[3] = {2.0f * float(i), 0.0f, 0.0f};
        tracks.AddMark(strip, ground, 1.0f, false, p, side);
    }
    ASSERT_GT(tracks.TotalSegments(), 0);
    ASSERT_GT(tracks.StripAt(strip)->vertexCount, 0);
    app->session.raceWorld.fx.tracks = &tracks;
    race->Restart();
    // tracks is a local object, so the world's pointer to it is taken back before the test can
    // end.
    app->session.raceWorld.fx.tracks = nullptr;
    EXPECT_EQ(tracks.TotalSegments(), 0);
    EXPECT_EQ(tracks.StripAt(strip)->vertexCount, 0);
    EXPECT_EQ(tracks.StripAt(strip)->segmentCount, 0);
    EXPECT_EQ(tracks.StripCount(), 1) << "the wheels keep their strips";
}

TEST_F(RaceState, AtGoEveryCarsSteeringAndBrakeRampsStartFromZero)
{
    // Left and brake held through the countdown.
    auto* car = new YCar(nullptr);
    car->driver.controlMode = 1;
    app->session.raceWorld.AddObject(car);
    YDriveTrain& d = car->drive;
    // Values other than zero in each ramp, so a field the go handler leaves out fails the loop
    // below. The rpm is the counterexample that has to survive.
    d.steerAngle[0] = 12.0f;
    d.steerAngle[1] = -3.0f;
    d.steerRate[0] = 0.4f;
    d.steerRate[1] = 0.2f;
    d.frontWheelAngle = 0.2f;
    d.backWheelAngle = -0.05f;
    d.frontBrake = d.backBrake = 0.8f;
    d.handbrake = d.handbrakeFriction = 0.6f;
    d.rpm = 3000.0f;
    race->OnRaceGo();
    for (const float v : {d.steerAngle[0], d.steerAngle[1], d.steerRate[0], d.steerRate[1], d.frontWheelAngle,
                          d.backWheelAngle, d.frontBrake, d.backBrake, d.handbrake, d.handbrakeFriction})
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(d.rpm, 3000.0f) << "the engine runs on";
    // State 2 is the racing state, so the same call that clears the ramps also releases the car.
    EXPECT_EQ(car->race.state, 2);
}

TEST_F(RaceState, TheRaceTextsOfLapsPlacesAndTheMenuCountdown)
{
    struct Case {
        uint32_t id;
        uint32_t wParam;
        uint32_t lParam;
        bool paused;
        const char* text;
    };
    // One car or none in the race: a finish is the mission's.
    const Case cases[] = {
        {3287, 0, 1, false, "Last lap!"},
        {3287, 0, 2, false, "2 laps left"},
        {3288, 0, 0, false, "You finished mission"},
        {3193, 3, 0, true, "Pause 3"},
        {3193, 1, 0, true, "Pause 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The menu countdown is tested with the race paused and the lap texts with it running, so
        // each case sets the pause it needs.
        race->SetPaused(c.paused ? 1 : 0);
        YEvent e{};
        e.id = c.id;
        e.wParam = c.wParam;
        e.lParam = c.lParam;
        race->HandleEvent(e);
        EXPECT_STREQ(race->BottomText(), c.text);
    }
    // A zeroed event has wParam 0, the end of the menu countdown. After "Pause 1" this is the one
    // that lets the race run on.
    YEvent resume{};
    resume.id = 3193;
    race->HandleEvent(resume);
    EXPECT_EQ(race->paused, 0);
}

TEST_F(RaceState, LapFinishAndEndTextsReachOnlyTheViewOfTheirCar)
{
    YCar& c0 = *new YCar(nullptr);
    YCar& c1 = *new YCar(nullptr);
    // wParam of a lap or finish event names a car by its race index, and the text goes to the view
    // whose car has that index.
    c0.raceIndex = 0;
    c1.raceIndex = 1;
    YPlayerView a(app->session, 0), b(app->session, 0);
    a.car = &c0;
    b.car = &c1;
    app->session.raceWorld.views = {&a, &b};
    app->session.raceWorld.cars = {&c0, &c1};
    struct Case {
        uint32_t id, wParam, lParam;
        const char* text;
    };
    const Case cases[] = {{3287, 1, 2, "2 laps left"},
                          {3287, 0, 1, "Last lap!"},
                          {3288, 1, 1, "You finished 2nd"},
                          {3288, 0, 0, "You finished 1st"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (YPlayerView* v : {&a, &b}) {
            ASSERT_NE(v->hud.messageCaption[0], nullptr);
            // Both captions are emptied for each case, so text from the case before cannot pass
            // for a new one in either view.
            v->hud.messageCaption[0]->SetText("");
        }
        YEvent e{};
        e.id = c.id;
        e.wParam = c.wParam;
        e.lParam = c.lParam;
        race->HandleEvent(e);
        YPlayerView& named = c.wParam == 0 ? a : b;
        YPlayerView& other = c.wParam == 0 ? b : a;
        EXPECT_STREQ(named.hud.messageCaption[0]->text, c.text);
        EXPECT_STREQ(other.hud.messageCaption[0]->text, "") << "the other player is still racing";
    }
    app->session.raceWorld.views.clear();
    app->session.raceWorld.cars.clear();
    // The views outlive the two cars, so their pointers are cleared before the cars are deleted.
    a.car = b.car = nullptr;
    delete &c0;
    delete &c1;
}

TEST_F(RaceState, TheRacesEndFadesTheGaugesOutBeforeTheResultsUnlessNoneAreShown)
{
    YPlayerView a(app->session, 0);
    app->session.raceWorld.views = {&a};
    for (const int32_t version : {0, 3}) {
        SCOPED_TRACE(version);
        a.hudVersion = version;
        ASSERT_NE(a.hud.main, nullptr);
        // The gauges are first faded in, so the two keys found afterwards must come from the
        // fade-out that the end of the race starts.
        a.hud.main->FadeIn(0.5f);
        app->host.events.Clear();
        YEvent over{};
        over.id = YRaceState::kEvRaceOver;
        race->HandleEvent(over);
        // Keeps the time of the first results event; -1 would mean that none came within 2
        // seconds.
        int resultsAt = -1;
        for (const auto& e : DrainFor(2000))
            if (e.first == YRaceState::kEvResults && resultsAt < 0)
                resultsAt = e.second;
        if (version == 3) {
            EXPECT_EQ(resultsAt, 0) << "nothing to fade: the results at once";
        } else {
            // The gauges reach alpha 0 after 1.0 s, and the results follow half a second after
            // that.
            EXPECT_EQ(resultsAt, 1500);
            ASSERT_EQ(a.hud.main->keyCount, 2);
            EXPECT_FLOAT_EQ(a.hud.main->keys[1].alpha, 0.0f) << "the gauges fade out";
            EXPECT_FLOAT_EQ(a.hud.main->keys[1].time, 1.0f);
        }
    }
    app->session.raceWorld.views.clear();
}

TEST_F(RaceState, FinishPlacesNameTheFirstThreeAndTheLastThenNothing)
{
    // Two entries in the car list: the race has more than one car. Nothing
    // here reads them.
    YEntity a(nullptr), b(nullptr);
    app->session.raceWorld.cars = {&a, &b};
    const char* const want[5] = {"You finished 1st", "You finished 2nd", "You finished 3rd", "You finished last", ""};
    // Places count from 0: 0 to 2 have names of their own, 3 is called last, and 4 clears the text
    // that the place before it left on the bar.
    for (uint32_t place = 0; place < 5; ++place) {
        YEvent e{};
        e.id = 3288;
        e.lParam = place;
        race->HandleEvent(e);
        EXPECT_STREQ(race->BottomText(), want[place]) << place;
    }
    app->session.raceWorld.cars.clear();
}

TEST_F(RaceState, AnEndedTrackStartsTheNextThreeSecondsLater)
{
    app->host.events.Clear();
    YEvent e{};
    e.id = 3009;
    race->HandleEvent(e);
    std::vector<std::pair<uint32_t, int>> got = DrainFor(3100);
    // The window reaches 100 ms beyond the 3 seconds, and the comparison covers the complete list,
    // so a second or an early start would fail it.
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, int>>{{3010, 3000}}));
}

TEST_F(RaceState, MusicNeverRepeatsTheTrackJustStarted)
{
    // Fifty starts in a row, because a single one could differ from its predecessor by chance. The
    // tracks are numbered 0 to 2.
    for (int i = 0; i < 50; ++i) {
        race->StartMusic();
        EXPECT_NE(race->nextTrack, race->lastTrack);
        EXPECT_GE(race->nextTrack, 0);
        EXPECT_LE(race->nextTrack, 2);
    }
}

}  // namespace

namespace {

TEST_F(RaceState, SplitViewportsFollowTheLayoutAndTheScreensShape)
{
    const struct {
        int32_t gameType, layout, right, bottom;
        int32_t p0[4], p1[4];
    } rows[] = {
        {0, 1, 800, 600, {0, 0, 800, 600}, {0, 0, 800, 600}},        // no split screen
        {1, 0, 800, 600, {0, 0, 400, 600}, {400, 0, 800, 600}},      // vertical
        {1, 1, 800, 600, {0, 0, 800, 300}, {0, 300, 800, 600}},      // horizontal
        {1, 2, 800, 600, {0, 150, 400, 450}, {400, 150, 800, 450}},  // bars top and bottom
        {1, 3, 1601, 600, {0, 0, 800, 600}, {800, 0, 1601, 600}},    // two monitors side by side
        {1, 3, 600, 801, {0, 0, 600, 400}, {0, 400, 600, 801}},      // one above the other
        {1, 3, 800, 600, {0, 150, 400, 450}, {400, 150, 800, 450}},  // neither: as layout 2
    };
    for (const auto& r : rows) {
        app->session.roster.playType = r.gameType;
        app->session.roster.splitLayout = r.layout;
        // Rectangles are left, top, right, bottom. In layout 2 each player gets half the width and
        // half the height, 400 x 300, which keeps the screen's shape; centring it leaves (600 -
        // 300) / 2 = 150 above and below.
        int32_t* s = app->host.displayRect;
        s[0] = 0;
        s[1] = 0;
        s[2] = r.right;
        s[3] = r.bottom;
        int32_t got[2][4];
        race->SplitViewport(0, got[0]);
        race->SplitViewport(1, got[1]);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(got[0][k], r.p0[k]) << "layout " << r.layout << " " << r.right << "x" << r.bottom;
            // With an odd size the halving rounds down and the second player gets the spare pixel:
            // 1601 splits into 800 and 801, and a height of 801 into 400 and 401.
            EXPECT_EQ(got[1][k], r.p1[k]) << "layout " << r.layout << " " << r.right << "x" << r.bottom;
        }
    }
}

TEST_F(RaceState, CarsBeyondTheChosenSlotsGoToTheGrid)
{
    race->chosenSlots = 2;
    race->startSlots[0] = 3;
    race->startSlots[1] = 0;
    // Records 0 and 1 take the chosen slots. From record 2 on the slot counts down from -1, so no
    // two cars share a place and a negative slot marks the grid.
    const int32_t want[] = {3, 0, -1, -2, -3};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(race->SlotFor(i), want[i]) << i;
    // A negative slot stands on the 10 m grid, unturned.
    YMatrix34 m;
    race->PlaceCar(m, -2);
    // Elements 9 and 10 are x and y of the position. Slot -2 gives x 10 and y 20, and the ones on
    // the diagonal show that the car is not turned.
    EXPECT_FLOAT_EQ(m.m[9], 10.0f);
    EXPECT_FLOAT_EQ(m.m[10], 20.0f);
    EXPECT_FLOAT_EQ(m.m[0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[4], 1.0f);
}

TEST_F(RaceState, ACarFacingAwayFromItsFirstCheckpointIsTurnedHalfRound)
{
    YItemNode start(nullptr, &app->session.items), check(nullptr, &app->session.items);
    start.rec.kind = kItemStart;
    check.rec.kind = kItemCheckpoint;
    YMatrix34 m;
    m.SetIdentity();  // forward is +y
    // The start stands at the origin facing +y. The same matrix is used again below for the
    // checkpoint, with its y changed.
    start.RegisterNodeByKind(m);
    app->session.items.counts[kItemCheckpoint] = {1, 1};
    app->session.items.selectedItems[kItemCheckpoint] = {&check};
    for (float y : {-50.0f, 50.0f}) {
        m.m[10] = y;
        check.RegisterNodeByKind(m);
        YMatrix34 pose;
        race->PlaceCar(pose, 0);
        // A checkpoint at y -50 lies behind the start, so the forward axis flips to -1; at 50 it
        // stays 1. The turn is about the up axis, so element 8 remains 1 and the car does not land
        // on its roof.
        EXPECT_NEAR(pose.m[4], y < 0 ? -1.0f : 1.0f, 1e-5f) << "checkpoint at y " << y;
        EXPECT_NEAR(pose.m[8], 1.0f, 1e-5f) << "up stays up";
    }
    // Both items are local objects, so the item lists forget them before they are destroyed.
    app->session.items.ClearHeads();
    app->session.items.selectedItems[kItemCheckpoint].clear();
}

TEST_F(RaceState, TheCautionBoxsSecondButtonAbortsTheLoadAndItsFirstOnlyCloses)
{
    const struct {
        int twoButtons, answer;
        int32_t aborted;
    } rows[] = {{1, plat::kIdNo, 1}, {1, plat::kIdYes, 0}, {0, plat::kIdOk, 0}};
    for (const auto& r : rows) {
        std::string caption;
        // The hook stands in for the player's click: it keeps the caption and returns the row's
        // answer. It refers to locals of this loop, so it is removed once the rows are through.
        app->host.messageBoxHook = [&](const char*, const char* c, uint32_t) {
            caption = c;
            return r.answer;
        };
        race->loading = 1;
        // The first row leaves this flag set, so it is cleared for each row.
        race->abortLoading = 0;
        race->ShowCautionBox("Cannot read hierarchy file ...\nExiting...", r.twoButtons);
        // The answer's event, whether the box's frames handled it or not.
        YEvent e;
        // The box passes its answer on as an event, so the queue is drained into the race before
        // the flag is looked at.
        while (app->host.events.Get(e))
            race->HandleEvent(e);
        EXPECT_EQ(caption, "Caution!");
        EXPECT_EQ(race->abortLoading, r.aborted) << r.twoButtons << " " << r.answer;
        EXPECT_EQ(race->messageBoxOpen, 0);
    }
    app->host.messageBoxHook = nullptr;
}

}  // namespace
