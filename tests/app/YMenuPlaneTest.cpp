// The menu frame's flow: each step's content plane, title, arrows and
// history; Back through the history; the exit question; the loading bar;
// the choice planes' layout.

#include "menus/YMenuPlane.h"

#include <string>

#include <gtest/gtest.h>

#include "app/YPlaneFactory.h"
#include "menus/YChoicePlane.h"
#include "menus/YMessageBoxPlane.h"
#include "tests/app/MenuStateKit.h"

namespace {

// Drives the menu frame with numeric events and checks what it then shows and remembers. The flow
// tests open the main menu as the state's plane, queue an event and pump, so each event takes the
// same way through queue, state and frame as in the running menu. The frame answers by swapping
// its single content child and updating title, arrows and history, which the tests read straight
// from its fields. Other tests build planes directly and check what construction or one call
// leaves behind, with no pumping.
class MenuFlow : public MenuKit {
protected:
    YMenuPlane* OpenMain(KitState& s)
    {
        s.plane = CreatePlane(3, app);
        Pump(s);
        return static_cast<YMenuPlane*>(s.plane);
    }
    void Post(KitState& s, uint32_t id)
    {
        app->events.Post(id);
        Pump(s);
    }
};

}  // namespace

TEST_F(MenuFlow, EveryStepOpensItsScreenWithItsTitleArrowsAndHistory)
{
    // The rows run in order on one frame, so each depth builds on the rows before it: the driver
    // step raises it to 2, the course step brings it back to 1, and the options screens share
    // depth 3. Moving a row changes the depths expected after it.
    const struct {
        uint32_t event;
        int32_t content;
        const char* title;
        int32_t next, back, depth;
    } steps[] = {
        {3327, 4, "Select Mode", 0, 0, 1},         {3386, 11, "Select Driver", 0, 1, 2},
        {3333, 5, "Select Course", 1, 1, 1},       {3367, 10, "Select Vehicle", 1, 1, 1},
        {3376, 12, "Select Battle Camp", 1, 1, 1}, {3385, 13, "Ready To Go!", 1, 1, 2},
        {3503, 14, "Configure Options", 0, 1, 3},  {3400, 16, "Options - Graphics", 0, 1, 3},
        {3402, 18, "Configure Controls", 0, 1, 3}, {3330, 9, "Credits", 0, 1, 3},
        {3513, 23, "In-game Menu", 0, 0, 4},       {3512, 7, "Results", 1, 0, 5},
    };
    KitState s(app);
    YMenuPlane* m = OpenMain(s);
    ASSERT_NE(m, nullptr);
    for (const auto& st : steps) {
        Post(s, st.event);
        ASSERT_NE(m->FirstChild(), nullptr) << st.event;
        EXPECT_EQ(m->FirstChild()->id, st.content) << st.event;
        // A second child would mean that the previous step's screen was left open under the new
        // one.
        EXPECT_EQ(m->FirstChild()->NextSibling(), nullptr) << st.event;
        EXPECT_STREQ(m->Title(), st.title) << st.event;
        EXPECT_EQ(m->nextShown, st.next) << st.event;
        EXPECT_EQ(m->backShown, st.back) << st.event;
        EXPECT_EQ(m->historyDepth, st.depth) << st.event;
    }
}

TEST_F(MenuFlow, TheMainMenuOpensTheModeChoiceAndBackReturnsThroughTheHistory)
{
    KitState s(app);
    YMenuPlane* m = OpenMain(s);
    ASSERT_NE(m->FirstChild(), nullptr);
    EXPECT_EQ(m->FirstChild()->id, 4);
    EXPECT_EQ(app->mainMenuFlag, 2);
    Post(s, 3386);  // the driver step pushes
    Post(s, 3330);  // the credits overlay it
    EXPECT_EQ(m->selectedEntry, 4);
    // Back drops the credits and lands on the driver step, still at depth 2, and the entry
    // selected for the credits is cleared to -1.
    Post(s, kEventEscape);  // the credits' Esc: back
    EXPECT_EQ(m->FirstChild()->id, 11);
    EXPECT_EQ(m->historyDepth, 2);
    EXPECT_EQ(m->selectedEntry, -1);
}

TEST_F(MenuFlow, AFullHistoryDropsItsOldestStep)
{
    KitState s(app);
    YMenuPlane m(app, 0);
    // Twelve pushes of 100 to 111 overflow the history by two, so 100 and 101 fall out and 102
    // moves to the front.
    for (uint32_t i = 0; i < 12; ++i)
        m.PushHistory(100 + i);
    EXPECT_EQ(m.historyDepth, YMenuPlane::kHistorySize);
    EXPECT_EQ(m.history[0], 102u);
    EXPECT_EQ(m.history[YMenuPlane::kHistorySize - 1], 111u);
}

TEST_F(MenuFlow, EscAsksTheExitQuestionAndItsFirstButtonEndsThroughTheExitPictures)
{
    KitState s(app);
    YMenuPlane* m = OpenMain(s);
    // Esc in the mode choice reaches the frame.
    Post(s, kEventEscape);
    // The question hangs under the content plane, not directly under the frame, hence the two
    // FirstChild steps.
    YPlane* box = m->FirstChild()->FirstChild();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->id, 21);
    EXPECT_EQ(static_cast<YMessageBoxPlane*>(box)->kind, 4);
    // The second button only closes it.
    Post(s, 3195);
    EXPECT_EQ(m->FirstChild()->FirstChild(), nullptr);
    EXPECT_EQ(app->modeRequest.Get(), 0);
    Post(s, 3331);
    Post(s, 3194);
    Post(s, kEventPlaneChanged);  // the exit pictures replace it at the next event
    ASSERT_NE(s.plane, nullptr);
    EXPECT_EQ(s.plane->id, 2);  // the exit pictures
}

TEST_F(MenuFlow, TheLoadingBarShowsTheClampedFraction)
{
    KitState s(app);
    YMenuPlane loading(app, -2);
    // The full bar is 780 wide: 0.5 gives 390, and fractions outside 0 to 1 stop at either end.
    const struct {
        float fraction, width;
    } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 390.0f}, {2.0f, 780.0f}};
    for (const auto& c : cases) {
        loading.SetProgress("x", c.fraction);
        EXPECT_FLOAT_EQ(loading.ProgressWidth(), c.width) << c.fraction;
    }
}

TEST_F(MenuFlow, NoticeFramesPostTheirNotices)
{
    const struct {
        int32_t plane;
        uint32_t posted;
    } cases[] = {{26, 3028}, {27, 3032}, {28, 3030}, {29, 3036}, {30, 3040}, {31, 3042},
                 {32, 3018}, {33, 3038}, {25, 3026}, {22, 3513}, {6, 3512}};
    KitState s(app);
    for (const auto& c : cases) {
        // Emptied for each case, so that a notice found below can only come from creating this
        // plane.
        app->events.Clear();
        YPlane* p = CreatePlane(c.plane, app);
        YEvent e;
        EXPECT_TRUE(app->events.TakeById(e, c.posted)) << c.plane;
        delete p;
    }
}

TEST_F(MenuFlow, ChoiceEntriesFollowTheLayoutFormula)
{
    // Entries stand 53 apart: with three on plane 4 the first is at y 264 and the last at 264 + 2
    // * 53 = 370. Plane 23 has its column at x 30, the other planes here at 434.
    const struct {
        int32_t plane, n, i, x, y;
    } cases[] = {
        {4, 3, 0, 434, 264}, {4, 3, 2, 434, 370}, {14, 4, 0, 434, 238}, {23, 5, 0, 30, 210},
        {23, 5, 4, 30, 422}, {23, 4, 0, 30, 273}, {24, 4, 3, 434, 397}, {4, 6, 0, 434, 148},
    };
    for (const auto& c : cases) {
        int32_t x = 0, y = 0;
        YChoicePlane::EntryPlace(c.plane, c.n, c.i, &x, &y);
        EXPECT_EQ(x, c.x) << c.plane << " " << c.n << " " << c.i;
        EXPECT_EQ(y, c.y) << c.plane << " " << c.n << " " << c.i;
    }
    KitState s(app);
    YChoicePlane inGame(app, 23);
    EXPECT_EQ(inGame.entryCount, 5);
    EXPECT_EQ(inGame.entryEvents[0], 3505u);
    EXPECT_EQ(inGame.entryEvents[4], 3511u);
    // Set before the plane is built, because the entry list is already complete after
    // construction. The list then starts at 3507 instead of 3505.
    app->session.net.state = 3;  // a network client: no restart entry
    YChoicePlane client(app, 23);
    EXPECT_EQ(client.entryCount, 4);
    EXPECT_EQ(client.entryEvents[0], 3507u);
    app->session.net.state = 4;
}
