// The option widgets: the option selector's selectable values and arrows,
// the check box's toggle, the row selector's rows and the arrow button's
// capitals and clicks.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YEventQueue.h"
#include "tests/ui2d/WidgetFixture.h"
#include "ui2d/YCheckBox.h"
#include "ui2d/YOptionSelector.h"
#include "ui2d/YRowSelector.h"
#include "ui2d/YScrollArrow.h"

namespace {

// The two button values: a press carries 0x80 in wParam, a release 0. The pointer's position is
// not part of the event; the handlers take it as separate x and y arguments.
YEvent Button(bool down)
{
    YEvent e;
    e.id = kEventLeftButton;
    e.wParam = down ? 0x80 : 0;
    return e;
}

YEvent Move()
{
    YEvent e;
    e.id = kEventPointerMove;
    return e;
}

/// Presses and releases at (x, y); answers the events posted.
template <class W>
std::vector<RecordedEvent> Click(WidgetFixture& f, W& w, float x, float y)
{
    // Clears what earlier clicks posted, so the answer holds this click alone. The sounds are not
    // cleared: a test that counts them counts over all its clicks.
    f.host.events.clear();
    const YEvent down = Button(true), up = Button(false);
    int32_t handled = 0;
    w.OnMouseButton(nullptr, &down, x, y, &handled);
    // The press may have set the flag, and a release that arrives already handled would count as
    // taken by another widget.
    handled = 0;
    w.OnMouseButton(nullptr, &up, x, y, &handled);
    return f.host.events;
}

const char* const kNames[3] = {"Low", "Mid", "High"};

}  // namespace

TEST(YOptionSelector, StepsSkipValuesThatAreNotSelectable)
{
    WidgetFixture f;
    // 4001 is the previous arrow's command and 4002 the next arrow's.
    YOptionSelector s(&f.host, "Detail", 8, 4001, 4002, 0);
    // Only 0 and 2 can be selected, so asking for 1 falls back to 0 and a step from 0 has to pass
    // over 1.
    const int32_t flags[3] = {1, 0, 1};
    s.SetOptions(100, 200, 3, kNames, flags);
    s.SetSelection(1);
    EXPECT_EQ(s.GetSelection(), 0);  // the nearest selectable value before
    // The next arrow from 0 jumps to 2, posting its command and 109 after the click.
    const float nx = float(s.nextBox.left + 5), ny = float(s.nextBox.top + 5);
    EXPECT_EQ(Click(f, s, nx, ny), (std::vector<RecordedEvent>{{4002, 0, 0}, {kEventPlaneChanged, 0, 0}}));
    EXPECT_EQ(s.GetSelection(), 2);
    ASSERT_EQ(f.host.sounds.size(), 1u);
    EXPECT_EQ(f.host.sounds[0].first, 318);
    // Nothing after the last: no sound, nothing posted.
    EXPECT_TRUE(Click(f, s, nx, ny).empty());
    // Still the one sound of the first step: a click that finds no further value is silent.
    EXPECT_EQ(f.host.sounds.size(), 1u);
    // Back to 0 with the previous arrow.
    Click(f, s, float(s.prevBox.left + 5), float(s.prevBox.top + 5));
    EXPECT_EQ(s.GetSelection(), 0);
    // At the first value the previous arrow has nowhere to go, and the selection does not wrap
    // round to the last one.
    EXPECT_TRUE(Click(f, s, float(s.prevBox.left + 5), float(s.prevBox.top + 5)).empty());
}

TEST(YOptionSelector, LayoutFlagsAndLimits)
{
    WidgetFixture f;
    // A second command of 0 makes the next arrow post the first one, 4001.
    YOptionSelector one(&f.host, "x", 8, 4001, 0, 2);
    EXPECT_EQ(one.nextCommand, 4001);  // one command for both arrows
    one.SetOptions(10, 20, 3, kNames, nullptr);
    EXPECT_EQ(one.rect.right - one.rect.left, 463);
    EXPECT_EQ(one.rect.bottom - one.rect.top, 60);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(one.valueEnabled[i], 0) << i;  // null flags: all selectable
    // The arrows are laid out from the given position: left 10 puts the previous arrow at 15, and
    // top 20 with a height of 60 ends at 80, 7 below the next arrow's bottom of 73.
    EXPECT_EQ(one.prevBox.left, 15);
    EXPECT_EQ(one.nextBox.bottom, 73);
    // More values than the selector holds: the count stops at kMaxValues and the rest are dropped
    // without failing the call.
    std::vector<const char*> many(150, "v");
    one.SetOptionsHere(150, many.data(), nullptr);
    EXPECT_EQ(one.count, YOptionSelector::kMaxValues);
    // The log line names the selector: its name, else its caption's first line.
    YOptionSelector named(&f.host, "Detail\nHow much of the level is drawn, from the nearest to the farthest", 8, 4001,
                          0, 0);
    // The empty name comes first, so the log must fall back to the caption and use only "Detail",
    // the part before its line feed. The second pass shows that a name set later wins over the
    // caption.
    for (const char* widgetName : {"", "detail"}) {
        named.SetName(widgetName);
        // The capture has to start before SetOptions writes its line. Reading it also ends it, so
        // each pass starts its own.
        testing::internal::CaptureStderr();
        named.SetOptions(0, 0, 150, many.data(), nullptr);
        const std::string log = testing::internal::GetCapturedStderr();
        const std::string who = *widgetName ? widgetName : "Detail";
        EXPECT_NE(log.find("option selector \"" + who + "\": 150 values, the last 50 dropped"), std::string::npos)
            << log;
    }
    // SetOptionsHere replaced the values of this selector but left it where SetOptions had put it.
    EXPECT_EQ(one.rect.left, 10);
    // The pointer over an arrow lights it and claims the move.
    const YEvent move = Move();
    int32_t handled = 0;
    one.OnMouseMove(nullptr, &move, float(one.prevBox.left + 3), float(one.prevBox.top + 3), &handled);
    EXPECT_EQ(one.prevState, 1);
    EXPECT_EQ(one.nextState, 0);
    EXPECT_EQ(handled, 1);
}

TEST(YCheckBox, TogglesOnAReleaseThatFollowsAPressInsideItsBox)
{
    WidgetFixture f;
    YCheckBox box(&f.host, 100, 100, "Music", 4100, 0);
    EXPECT_EQ(box.box.right - box.box.left, 21);
    // The middle of the 21 pixel box, 10 in from its left and top edges.
    const float bx = float(box.box.left + 10), by = float(box.box.top + 10);
    EXPECT_EQ(Click(f, box, bx, by), (std::vector<RecordedEvent>{{4100, 0, 0}, {kEventPlaneChanged, 0, 0}}));
    EXPECT_EQ(box.checked, 1);
    // A release alone, or a press outside the box, does nothing.
    f.host.events.clear();
    const YEvent up = Button(false);
    int32_t handled = 0;
    // The earlier click ended with its own release, so this one has no press to complete and is
    // not taken.
    EXPECT_EQ(box.OnMouseButton(nullptr, &up, bx, by, &handled), 0);
    // This point is inside the widget's rectangle but not in its box: only the box reacts to a
    // press.
    EXPECT_TRUE(Click(f, box, float(box.rect.left + 5), float(box.rect.top + 5)).empty());
    // Still 1 from the first click; a toggle by either of the two attempts would have made it 0.
    EXPECT_EQ(box.checked, 1);
    EXPECT_EQ(box.state, 0);
}

TEST(YRowSelector, APressSelectsARowAndTheReleasePosts)
{
    WidgetFixture f;
    YRowSelector rows(&f.host, 0, 100, 300, 120);
    const YEvent move = Move(), down = Button(true), up = Button(false);
    int32_t handled = 0;
    EXPECT_EQ(rows.OnMouseMove(nullptr, &move, 10, 110, &handled), 0);  // no rows yet
    EXPECT_EQ(rows.hovered, -1);
    // Rows count from 0 downwards from the top at 100: y 150 falls in row 2 and y 190 in row 4,
    // which a count of 4 leaves out.
    rows.SetRowParam(4);
    EXPECT_EQ(rows.OnMouseMove(nullptr, &move, 10, 150, &handled), 1);
    EXPECT_EQ(rows.hovered, 2);
    handled = 0;
    rows.OnMouseButton(nullptr, &down, 10, 150, &handled);
    EXPECT_EQ(rows.selected, 2);
    // The selection changes on the press already, but nobody is told until the release.
    EXPECT_TRUE(f.host.events.empty());
    handled = 0;
    rows.OnMouseButton(nullptr, &up, 10, 150, &handled);
    // The constructor is given no command: 3497 is the selector's own.
    EXPECT_EQ(f.host.events, (std::vector<RecordedEvent>{{3497, 0, 0}, {kEventPlaneChanged, 0, 0}}));
    // Row 4 lies past the count.
    handled = 0;
    EXPECT_EQ(rows.OnMouseMove(nullptr, &move, 10, 190, &handled), 0);
    // Besides storing 1 in enabled, the call moves the selection from row 2 to row 1. Calling it
    // merely to enable the widget would change the selected row.
    rows.SetEnabled(1);  // slot 45 selects
    EXPECT_EQ(rows.selected, 1);
    EXPECT_EQ(rows.enabled, 1);
}

TEST(YScrollArrow, CaptionsAreCapitalsOfEveryByte)
{
    // The distance between the two bytes varies, 20 for 0xB9 and 0xA5 but 32 for 0xE6 and 0xC6, so
    // one offset as for a to z cannot serve them.
    const std::vector<std::pair<int, int>> pairs = {{0xB9, 0xA5}, {0xE6, 0xC6}, {0xEA, 0xCA},
                                                    {0xB3, 0xA3}, {0xF1, 0xD1}, {0xF3, 0xD3},
                                                    {0x9C, 0x8C}, {0x9F, 0x8F}, {0xBF, 0xAF}};
    // Runs over all 256 values, so a byte that has no capital is also shown to come back
    // unchanged.
    for (int c = 0; c < 256; ++c) {
        int want = c >= 'a' && c <= 'z' ? c - 32 : c;
        for (const auto& [lower, upper] : pairs)
            if (c == lower)
                want = upper;
        EXPECT_EQ(YScrollArrow::UpperCase(uint8_t(c)), want) << "byte " << c;
    }
    WidgetFixture f;
    // The constructor converts the caption: 0xB9 has a pair and becomes 0xA5, while 0xFC has none
    // and stays.
    YScrollArrow arrow(&f.host, 1, 10, 20, "dalej \xB9\xFC", 4200);
    EXPECT_EQ(std::string(arrow.caption), "DALEJ \xA5\xFC");
}

TEST(YScrollArrow, AClickPostsItsCommandUnlessLocked)
{
    WidgetFixture f;
    YScrollArrow arrow(&f.host, 0, 10, 20, "x", 4200);
    // Set by hand, so that the point (30, 30) is inside whatever size the caption would give the
    // arrow.
    arrow.rect = YRect{10, 20, 60, 50};
    EXPECT_EQ(Click(f, arrow, 30, 30), (std::vector<RecordedEvent>{{4200, 0, 0}, {kEventPlaneChanged, 0, 0}}));
    EXPECT_EQ(arrow.state, 1);
    arrow.locked = 1;
    // The same click at the same point as before; only the lock differs.
    EXPECT_TRUE(Click(f, arrow, 30, 30).empty());
}
