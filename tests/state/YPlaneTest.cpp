// The plane base: Tab focus, the slide, the child list, modal planes and
// zero-scale planes.

#include "state/YPlane.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YEventQueue.h"
#include "state/YAppState.h"
#include "tests/support/AppFixture.h"
#include "ui2d/YRichTextBox.h"
#include "ui2d/YTextButton.h"
#include "ui2d/YTextLabel.h"

namespace {

// The smallest state that can be created: it answers commands with 0 and is used for its focus
// field.
struct TestState : YAppState {
    explicit TestState(YApp* a) : YAppState(a) {}
    int HandleCommand(int) override { return 0; }
};

class PlaneTest : public AppFixture {
protected:
    YEvent Event(uint32_t id, uint32_t w = 0)
    {
        YEvent e;
        e.id = id;
        e.wParam = w;
        return e;
    }
    int Taken(uint32_t id)
    {
        // Counting removes the events from the queue, so each call reports what was posted since
        // the previous one.
        int n = 0;
        YEvent e;
        while (app->events.TakeById(e, id))
            ++n;
        return n;
    }
    YRichTextBox* Box(int32_t x)
    {
        YRichTextBox* b = new YRichTextBox(app);
        const YRect r{x, 0, x + 50, 20};
        b->SetRect(&r);
        return b;
    }
};

struct Tagged : YPlane {
    Tagged(YApp* a, int32_t planeId) : YPlane(a) { id = planeId; }
};

}  // namespace

TEST_F(PlaneTest, TabAndShiftTabWalkTheTabStopsAndClearAtTheEnds)
{
    // The plane is not given this state directly; the application object passed to both is their
    // link, and the state's focus field is where the result is read.
    TestState state(app);
    YPlane plane(app);
    YRichTextBox* first = Box(0);
    YRichTextBox* second = Box(100);
    const YRect r{0, 30, 50, 50};
    plane.AddWidget(new YTextLabel(app, &r, "x", 0), 0);
    plane.AddWidget(first, 0);
    plane.AddWidget(new YTextLabel(app, &r, "y", 0), 0);
    plane.AddWidget(second, 0);
    // The steps build on each other, each starting from the focus the last one left. One event is
    // posted for a widget losing the focus and one for a widget gaining it, so first to second
    // gives 2 and clearing gives 1. The labels between the boxes are skipped.
    const struct {
        uint32_t event;
        YWidget* focus;
        int posted;  // events 109
    } steps[] = {
        {kEventPrevWidget, nullptr, 0},  // Shift+Tab with no focus: nothing
        {kEventNextWidget, first, 1},   {kEventNextWidget, second, 2},
        {kEventNextWidget, nullptr, 1},  // past the last: cleared
        {kEventNextWidget, first, 1},    // and from the first again
        {kEventPrevWidget, nullptr, 1},  // on the first: cleared
    };
    for (const auto& s : steps) {
        plane.HandlePlaneEvent(Event(s.event));
        EXPECT_EQ(state.focus, s.focus) << "event " << s.event;
        EXPECT_EQ(Taken(kEventPlaneChanged), s.posted) << "event " << s.event;
    }
    EXPECT_EQ(first->HasFocus(), 0);
    EXPECT_EQ(second->HasFocus(), 0);
}

TEST_F(PlaneTest, TabWithoutTabStopsClearsTheFocus)
{
    TestState state(app);
    YPlane plane(app);
    YRichTextBox* hidden = Box(0);
    plane.AddWidget(hidden, 0);
    // Set directly rather than by Tab, because the case needs a focused widget that then stops
    // being a tab stop.
    state.focus = hidden;
    hidden->SetVisible(0);  // no longer a tab stop
    plane.HandlePlaneEvent(Event(kEventNextWidget));
    EXPECT_EQ(state.focus, nullptr);
    // A focus held by another plane's widget is left alone.
    YRichTextBox other(app);
    state.focus = &other;
    plane.HandlePlaneEvent(Event(kEventNextWidget));
    EXPECT_EQ(state.focus, &other);
    // other is declared last and so destroyed first; without this line the state would still point
    // at it while the plane and the state are torn down.
    state.focus = nullptr;
}

TEST_F(PlaneTest, ASlideMovesBySpeedTimesTimeAndLandsOnTheTarget)
{
    YPlane plane(app);
    plane.sliding = 1;
    plane.posX = 0;
    plane.targetX = 10;
    // 2000 * 0.001 = 2 units in a step. The loop below needs four more steps to go from 2 to 10,
    // and its other six post nothing, hence 4 events.
    plane.Update(0.001f);  // 2000 units per second
    EXPECT_FLOAT_EQ(plane.posX, 2.0f);
    EXPECT_EQ(Taken(kEventPlaneChanged), 1);
    for (int i = 0; i < 10; ++i)
        plane.Update(0.001f);
    // Compared exactly: the last step must set the target itself, neither overshooting nor
    // stopping just short.
    EXPECT_EQ(plane.posX, 10.0f);
    EXPECT_EQ(Taken(kEventPlaneChanged), 4);  // no step once it is there
    // Zero selects the slower speed and does not stop the plane: 800 * 0.005 = 4 takes it from 10
    // to 14. The slide resumes from the new target alone, without sliding being set again.
    plane.slideSpeed = 0;                     // 800 units per second
    plane.targetX = 20;
    plane.Update(0.005f);
    EXPECT_FLOAT_EQ(plane.posX, 14.0f);
}

TEST_F(PlaneTest, RemovingTheMiddleChildKeepsTheOthersInOrder)
{
    YPlane root(app);
    Tagged* a = new Tagged(app, 20);
    Tagged* b = new Tagged(app, 21);
    Tagged* c = new Tagged(app, 22);
    // The second argument becomes the child's modal flag, which is why b is checked for 0 below.
    root.AttachChild(a, 1);
    root.AttachChild(b, 0);
    root.AttachChild(c, 1);  // the newest is first
    auto ids = [&] {
        std::string s;
        for (YPlane* p = root.FirstChild(); p; p = p->NextSibling())
            s += std::to_string(p->id) + " ";
        return s;
    };
    EXPECT_EQ(ids(), "22 21 20 ");
    EXPECT_EQ(b->modal, 0);
    // Never attached, so removal has to return 0 and leave the list as it is.
    Tagged stranger(app, 23);
    EXPECT_EQ(root.RemoveChild(&stranger), 0);
    EXPECT_EQ(root.RemoveChild(b), 1);
    EXPECT_EQ(ids(), "22 20 ");
    // A child that closed itself is removed by its id.
    EXPECT_EQ(root.HandlePlaneEvent(Event(3192, 20)), 1);
    EXPECT_EQ(ids(), "22 ");
    // A failed open returns null and must not leave an entry in the child list.
    EXPECT_EQ(root.OpenChild(15, 1), nullptr);  // an id without a plane
    EXPECT_EQ(ids(), "22 ");
}

TEST_F(PlaneTest, AModalChildKeepsClicksFromThePlaneBehind)
{
    YPlane root(app);
    YTextButton* button = new YTextButton(app);
    const YRect r{0, 0, 100, 40};
    button->Setup(&r, "Go", 5001);
    root.AddWidget(button, 0);
    YPlane* box = new YPlane(app);
    root.AttachChild(box, 1);
    YEvent press = Event(kEventLeftButton, 0x80);
    int32_t handled = 0;
    // The point (50, 20) is the middle of the button, yet the press counts as taken although the
    // box has no widgets of its own. Being modal is enough to stop it.
    EXPECT_EQ(root.DispatchPrimaryButton(nullptr, press, 50, 20, &handled), 1);
    EXPECT_EQ(button->GetState(), 0);
    // Without the box the button takes the press.
    root.RemoveChild(box);
    root.modal = 0;
    // Reset so that the second press does not start out marked as handled by the first.
    handled = 0;
    root.DispatchPrimaryButton(nullptr, press, 50, 20, &handled);
    EXPECT_NE(button->GetState(), 0);
}

TEST_F(PlaneTest, APlaneWithAZeroScaleGetsNoPointerEventsAndDrawsNothing)
{
    YPlane plane(app);
    YTextButton* button = new YTextButton(app);
    const YRect r{0, 0, 100, 40};
    button->Setup(&r, "Go", 5001);
    plane.AddWidget(button, 0);
    // One zero axis is enough: scaleY is left alone, and the point used below would otherwise hit
    // the middle of the button.
    plane.scaleX = 0.0f;
    int32_t handled = 0;
    EXPECT_EQ(plane.DispatchPrimaryButton(nullptr, Event(kEventLeftButton, 0x80), 50, 20, &handled), 0);
    EXPECT_EQ(plane.DispatchPointerMove(nullptr, Event(kEventPointerMove), 50, 20, &handled), 0);
    EXPECT_EQ(button->GetState(), 0);
    // Drawing nothing still returns 1.
    EXPECT_EQ(plane.Draw(), 1);
}

TEST_F(PlaneTest, ACentredChildIsPlacedRelativeToItsParentsTarget)
{
    YPlane root(app);
    root.targetX = 100;
    root.targetY = 50;
    YPlane* child = new YPlane(app);
    root.AttachChild(child, 1);
    child->width = 200;
    child->height = 100;
    child->CenterOnScreen(0);
    // The parent's target is subtracted because the child's position is relative to it. In x, 300
    // plus half the width of 200 puts the child's centre at 400, and the parent's 100 comes off.
    // The parent's target is used, not its current position, so the result also holds once a
    // sliding parent has arrived.
    EXPECT_EQ(child->targetX, 300.0f - 100.0f);
    EXPECT_EQ(child->targetY, 270.0f - 50.0f);
    // With argument 0 the child jumps to its place at once; with -1 below, posX keeps its old
    // value and differs from the target.
    EXPECT_EQ(child->posX, child->targetX);
    child->posX = 0;
    child->CenterOnScreen(-1);  // only the target
    EXPECT_EQ(child->posX, 0.0f);
}
