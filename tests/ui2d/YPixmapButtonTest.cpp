// Pixmap buttons: the look table, and clicks through a widget list's
// dispatch as the application state drives it.

#include "ui2d/YPixmapButton.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui2d/WidgetFixture.h"
#include "ui2d/YMousePointer.h"
#include "ui2d/YWidgetList.h"

namespace {

constexpr uint32_t kCommand = 3300;

/// A screen of buttons: pointer events go through a widget list, with the
/// pointer's button flag kept as the application state keeps it.
struct ButtonScreen : WidgetFixture {
    YMousePointer pointer{&host};
    YWidgetList list;

    // An image of three frames, so the pointer has a frame 2 to show while it presses a button.
    ButtonScreen() { pointer.SetPixmap(kAnim3); }

    int32_t Send(uint32_t id, uint32_t wParam, float x, float y)
    {
        // The flag changes before the dispatch, so the widgets already see the new button state
        // while they handle the event.
        if (id == kEventLeftButton)
            pointer.SetPrimaryDown(wParam != 0 ? 1 : 0);
        YEvent e;
        e.id = id;
        e.wParam = wParam;
        // One flag for the whole dispatch, starting at 0 for each event: a widget that sets it
        // keeps the widgets after it from taking the same press.
        int32_t handled = 0;
        list.DispatchPointer(&pointer, e, x, y, &handled, nullptr, &host);
        return handled;
    }
    void Move(float x, float y) { Send(kEventPointerMove, 0, x, y); }
    void Down(float x, float y, uint32_t w = 1) { Send(kEventLeftButton, w, x, y); }
    void Up(float x, float y) { Send(kEventLeftButton, 0, x, y); }
};

}  // namespace

TEST(YPixmapButton, LookFrameTable)
{
    // The columns pair the states 0 normal, 1 hover and 2 pressed with the toggle off and on. A
    // pixmap with fewer frames shares them: pressed shows frame 3 of four, but frame 1 of three.
    struct Row {
        int32_t frames;
        int32_t normal, toggled, hover, hoverToggled, pressed, pressedToggled;
    };
    // The last row shows that the looks stop at frame 3, however many frames the pixmap has.
    const Row rows[] = {
        {1, 0, 0, 0, 0, 0, 0}, {2, 0, 1, 1, 1, 1, 1},       {3, 0, 1, 2, 2, 1, 1},
        {4, 0, 1, 2, 3, 3, 3}, {1000001, 0, 1, 2, 3, 3, 3},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(YPixmapButton::LookFrame(0, 0, r.frames), r.normal) << r.frames;
        EXPECT_EQ(YPixmapButton::LookFrame(0, 1, r.frames), r.toggled) << r.frames;
        EXPECT_EQ(YPixmapButton::LookFrame(1, 0, r.frames), r.hover) << r.frames;
        EXPECT_EQ(YPixmapButton::LookFrame(1, 1, r.frames), r.hoverToggled) << r.frames;
        EXPECT_EQ(YPixmapButton::LookFrame(2, 0, r.frames), r.pressed) << r.frames;
        EXPECT_EQ(YPixmapButton::LookFrame(2, 1, r.frames), r.pressedToggled) << r.frames;
    }
    EXPECT_EQ(YPixmapButton::LookFrame(1, 0, -1), 0);  // unknown pixmap
}

TEST(YPixmapButton, DrawsTheLookOfItsStateAtItsStoredPosition)
{
    WidgetFixture f;
    // The four frames are 10 to 13 wide, so the width of the drawn quad tells which frame was
    // chosen.
    YPixmapButton b(&f.host, WidgetFixture::kAnim4, kCommand);
    EXPECT_EQ(b.rect.left, 0);
    struct Row {
        int32_t state, toggled;
        float width;
    };
    // Hover with the toggle on and pressed both use frame 3, hence 13 twice.
    const Row rows[] = {{0, 0, 10}, {0, 1, 11}, {1, 0, 12}, {1, 1, 13}, {2, 0, 13}};
    for (const Row& r : rows) {
        f.rend.calls.clear();
        b.SetState(r.state);
        b.SetToggled(r.toggled);
        b.Draw();
        const auto q = f.Quads();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].first, r.width) << r.state << " " << r.toggled;
    }
    // The constructor takes frame 0's stored position.
    YPixmapButton placed(&f.host, WidgetFixture::kPlaced, kCommand);
    EXPECT_EQ(placed.rect.left, 40);
    EXPECT_EQ(placed.rect.bottom, 58);
}

TEST(YPixmapButton, ClickNeedsTheReleaseOverTheButton)
{
    struct Step {
        char op;  // m move, d down, u up
        float x, y;
        int32_t state;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        bool clicked;
    };
    // The button covers (0, 0, 10, 10]: (5, 5) inside, (50, 50) outside.
    const Row rows[] = {
        {"press outside, release inside", {{'d', 50, 50, 0}, {'m', 5, 5, 2}, {'u', 5, 5, 1}}, true},
        {"press inside, release outside", {{'d', 5, 5, 2}, {'m', 50, 50, 0}, {'u', 50, 50, 0}}, false},
        {"press inside, out and back", {{'d', 5, 5, 2}, {'m', 50, 50, 0}, {'m', 5, 5, 2}, {'u', 5, 5, 1}}, true},
        {"hover only", {{'m', 5, 5, 1}, {'m', 50, 50, 0}}, false},
    };
    for (const Row& r : rows) {
        // A new screen for each row, so no held button flag, state or posted event carries over
        // from the row before.
        ButtonScreen s;
        YPixmapButton b(&s.host, WidgetFixture::kAnim4, kCommand);
        s.list.Add(&b);
        for (const Step& st : r.steps) {
            if (st.op == 'm')
                s.Move(st.x, st.y);
            else if (st.op == 'd')
                s.Down(st.x, st.y);
            else
                s.Up(st.x, st.y);
            // Checked after each step, so a wrong state in the middle is seen even when the click
            // comes out right.
            EXPECT_EQ(b.GetState(), st.state) << r.name << " " << st.op;
        }
        const bool clicked = !s.host.events.empty();
        EXPECT_EQ(clicked, r.clicked) << r.name;
    }
}

TEST(YPixmapButton, AClickPlaysTheClickOnceThenPostsTheCommandAnd109)
{
    ButtonScreen s;
    YPixmapButton b(&s.host, WidgetFixture::kAnim4, kCommand);
    s.list.Add(&b);
    s.Down(5, 5, 0x80);  // the buffered mouse's pressed value
    EXPECT_EQ(b.GetState(), YPixmapButton::kPressed);
    // The press on the button also switches the pointer to its pressed look.
    EXPECT_EQ(s.pointer.GetFrame(), 2);
    // The press itself posts nothing; a command sent here could no longer be cancelled by moving
    // off the button.
    EXPECT_TRUE(s.host.events.empty());
    s.Up(5, 5);
    // The order matters to the comparison: the command first, then the plane change.
    const std::vector<RecordedEvent> expected = {{kCommand, 0, 0}, {kEventPlaneChanged, 0, 0}};
    EXPECT_EQ(s.host.events, expected);
    // One sound for the press and the release together.
    ASSERT_EQ(s.host.sounds.size(), 1u);
    EXPECT_EQ(s.host.sounds[0].first, 318);
    EXPECT_FLOAT_EQ(s.host.sounds[0].second, 0.35f);
}

TEST(YPixmapButton, OverlappingButtonsBothHoverButOnlyTheFirstClicks)
{
    ButtonScreen s;
    // Both buttons lie at the same place, so the order in the list alone decides which one gets
    // the click.
    YPixmapButton first(&s.host, WidgetFixture::kAnim4, 3301);
    YPixmapButton second(&s.host, WidgetFixture::kAnim4, 3302);
    s.list.Add(&first);
    s.list.Add(&second);
    s.Move(5, 5);
    EXPECT_EQ(first.GetState(), YPixmapButton::kHover);
    EXPECT_EQ(second.GetState(), YPixmapButton::kHover);
    s.Down(5, 5);
    // The first took the press: the second saw the handled flag set.
    EXPECT_EQ(first.GetState(), YPixmapButton::kPressed);
    // It does not keep its hover either: a press taken by another widget puts it back to normal.
    EXPECT_EQ(second.GetState(), YPixmapButton::kNormal);
    s.Up(5, 5);
    ASSERT_FALSE(s.host.events.empty());
    EXPECT_EQ(s.host.events[0].id, 3301u);
    // The command and the plane change of the first button; the second adds neither an event nor a
    // sound.
    EXPECT_EQ(s.host.events.size(), 2u);
    EXPECT_EQ(s.host.sounds.size(), 1u);
}

TEST(YPixmapButton, HiddenOrDisabledButtonsGetNoPointerEvents)
{
    ButtonScreen s;
    YPixmapButton hidden(&s.host, WidgetFixture::kAnim4, 3301);
    YPixmapButton disabled(&s.host, WidgetFixture::kAnim4, 3302);
    hidden.Hide();
    disabled.SetEnabled(0);
    // Both are hidden or disabled before any event is sent, so neither has a hover or press left
    // over from earlier.
    s.list.Add(&hidden);
    s.list.Add(&disabled);
    s.Move(5, 5);
    s.Down(5, 5);
    s.Up(5, 5);
    EXPECT_TRUE(s.host.events.empty());
    EXPECT_EQ(hidden.GetState(), 0);
    EXPECT_EQ(disabled.GetState(), 0);
    // A disabled visible widget is still drawn.
    s.list.Draw();
    // The one quad is the disabled button's; the hidden one draws none.
    EXPECT_EQ(s.Quads().size(), 1u);
}

TEST(YPixmapButton, ToggleFlipsAndRecordsOnChange)
{
    WidgetFixture f;
    YPixmapButton b(&f.host, WidgetFixture::kAnim4, kCommand);
    // Emptied by hand, so that only a later change can fill it.
    b.dirtyRect = {};
    b.SetToggled(0);
    // The button was not toggled, so setting 0 changes nothing and records no area.
    EXPECT_EQ(b.dirtyRect.right, 0);
    b.Toggle();
    EXPECT_EQ(b.IsToggled(), 1);
    // A real change records the button over its full width of 10.
    EXPECT_EQ(b.dirtyRect.right, 10);
    b.Toggle();
    EXPECT_EQ(b.IsToggled(), 0);
    EXPECT_EQ(b.GetCommand(), int32_t(kCommand));
}
