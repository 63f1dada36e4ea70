// The menus' message boxes: the layouts' Esc and Enter, the buttons'
// commands after the close, where a box lands, the input box and the
// pointer shown for the box's life.

#include "menus/YMessageBoxPlane.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "app/YPlaneFactory.h"
#include "tests/app/MenuStateKit.h"
#include "ui2d/YEditField.h"

namespace {

// Opens message boxes and follows a button press from the key to the command it sends. Esc and
// Enter only post a button's id; the box turns that id into a close request, 3192, followed by the
// button's own command, and the state then removes the box. The tests either drain the queue to
// compare the exact events and their order, or feed the drained events back to the state to finish
// the close. Boxes shown without a parent belong to the test, which deletes them.
class MessageBox : public MenuKit {};

struct Taken {
    uint32_t id, wParam, lParam;
    bool operator==(const Taken& o) const { return id == o.id && wParam == o.wParam && lParam == o.lParam; }
};

// Empties the queue in order, so a second call sees only what was posted in between.
std::vector<Taken> Drain(YEventQueue& q)
{
    std::vector<Taken> out;
    YEvent e;
    while (q.Get(e))
        out.push_back({e.id, e.wParam, e.lParam});
    return out;
}

}  // namespace

TEST_F(MessageBox, EachLayoutAnswersEscAndEnterWithItsButtons)
{
    // The ids 3194, 3195 and 3196 stand for buttons 0, 1 and 2. Enter picks the first button a
    // kind has and Esc the last: kind 6 lacks button 0, so Enter gives 3195 and Esc 3196.
    const struct {
        int kind;
        uint32_t esc, enter;
        bool buttons[3];
    } kinds[] = {
        {0, 3194, 3194, {true, false, false}}, {1, 3195, 3194, {true, true, false}},
        {4, 3195, 3194, {true, true, false}},  {6, 3196, 3195, {false, true, true}},
        {7, 3196, 3194, {true, true, true}},
    };
    KitState s(app);
    for (const auto& k : kinds) {
        YMessageBoxPlane* box = ShowMessageBox(app, nullptr, 0, k.kind, "T", "%s", "text");
        ASSERT_NE(box, nullptr);
        app->events.Clear();
        YEvent e{};
        e.id = kEventEscape;
        EXPECT_EQ(box->HandleEvent(e), 1);
        e.id = kEventEnter;
        EXPECT_EQ(box->HandleEvent(e), 1);
        const std::vector<Taken> want{{k.esc, 0, 0}, {k.enter, 0, 0}};
        EXPECT_EQ(Drain(app->events), want) << "kind " << k.kind;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(box->HasButton(i), k.buttons[i]) << "kind " << k.kind << " button " << i;
        delete box;
    }
}

TEST_F(MessageBox, AButtonClosesTheBoxBeforeItsCommandArrives)
{
    KitState s(app);
    // Without a pump the frame has no content plane yet, so the box becomes its direct child.
    s.plane = CreatePlane(3, app);
    ASSERT_NE(s.plane, nullptr);
    YMessageBoxPlane* box = ShowMessageBox(app, s.plane, 1, 4, "Warning", "%s", "Sure?");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->id, 21);
    box->SetButtonCommand(0, 5001, 7);
    box->SetButtonCommand(1, 5002, 8);
    app->events.Clear();
    YEvent e{};
    e.id = 3195;
    s.OnFrameEvent(e);
    EXPECT_EQ(box->pressed, 1);
    const auto got = Drain(app->events);
    // The close comes first and carries the box's id in wParam; the command follows with the value
    // given to SetButtonCommand in lParam. Button 0's 5001 must not show up.
    EXPECT_EQ(got, (std::vector<Taken>{{3192, 21, 0}, {5002, 0, 8}}));
    // Drain took the events off the queue, so they are handed to the state by hand. The box is
    // removed on the way and must not be touched afterwards.
    for (const Taken& t : got) {
        YEvent again{};
        again.id = t.id;
        again.wParam = t.wParam;
        again.lParam = t.lParam;
        s.OnFrameEvent(again);
    }
    EXPECT_EQ(s.plane->FirstChild(), nullptr);  // the box has gone
    // The close removes the box itself, even beside another box of its id.
    YMessageBoxPlane* first = ShowMessageBox(app, s.plane, 1, 0, "A", "%s", "a");
    YMessageBoxPlane* second = ShowMessageBox(app, s.plane, 1, 0, "B", "%s", "b");
    app->events.Clear();
    e.id = 3194;
    // Pressing the button marks this box as the one to go; the id 21 in the close event fits both
    // boxes.
    first->HandleEvent(e);
    e.id = 3192;
    e.wParam = 21;
    s.OnFrameEvent(e);
    std::vector<YPlane*> left;
    for (YPlane* c = s.plane->FirstChild(); c; c = c->NextSibling())
        if (c->id == 21)
            left.push_back(c);
    EXPECT_EQ(left, std::vector<YPlane*>{second});
}

TEST_F(MessageBox, ABoxLandsUnderTheDeepestScreenAndBesideAnOpenBox)
{
    KitState s(app);
    s.plane = CreatePlane(3, app);
    YPlane* sub = s.plane->OpenChild(4, 0);
    ASSERT_NE(sub, nullptr);
    YPlane* first = ShowMessageBox(app, s.plane, 0, 0, "A", "%s", "a");
    EXPECT_EQ(first->Parent(), sub);
    // The open box does not count as a screen, so the second one becomes its sibling, placed in
    // front of it, and not its child.
    YPlane* second = ShowMessageBox(app, s.plane, 0, 0, "B", "%s", "b");
    EXPECT_EQ(second->Parent(), sub);
    EXPECT_EQ(second->NextSibling(), first);
}

TEST_F(MessageBox, TheTextIsAnArgumentNeverTheFormat)
{
    KitState s(app);
    // Longer than a typical fixed buffer and ending in format specifiers: all 3004 characters must
    // come back unchanged.
    std::string longText(3000, 'x');
    longText += "%s%n";
    YMessageBoxPlane* box = ShowMessageBox(app, nullptr, 0, 0, "T", "%s", longText.c_str());
    EXPECT_EQ(std::string(box->Text()), longText);
    delete box;
}

TEST_F(MessageBox, TheInputBoxKeepsFourteenCharactersAndOkCopiesThem)
{
    KitState s(app);
    s.plane = CreatePlane(3, app);
    for (int ok = 0; ok < 2; ++ok) {
        // Fourteen characters and the terminator, the most that the box copies back.
        char result[15] = "old";
        YMessageBoxPlane* box = static_cast<YMessageBoxPlane*>(s.plane->OpenChild(21, 1));
        box->SetUpInput("Name", result, "abcdefghijklmnopqrstuvwxyz");
        ASSERT_NE(box->field, nullptr);
        EXPECT_EQ(s.focus, box->field);
        app->events.Clear();
        YEvent e{};
        e.id = ok ? 3194 : 3195;
        box->HandleEvent(e);
        const auto got = Drain(app->events);
        if (ok) {
            EXPECT_STREQ(result, "abcdefghijklmn");
            // OK closes the box first and then reports 3188; the other button only closes it and
            // leaves the buffer alone.
            EXPECT_EQ(got, (std::vector<Taken>{{3192, 21, 0}, {3188, 0, 0}}));
        } else {
            EXPECT_STREQ(result, "old");
            EXPECT_EQ(got, (std::vector<Taken>{{3192, 21, 0}}));
        }
        // The close event was drained and never reached the state, so the box is removed here
        // before the next round.
        s.plane->RemoveChild(box);
    }
}

TEST_F(MessageBox, AHiddenPointerShowsForTheBoxsLife)
{
    KitState s(app);
    // The box must put back the state it found, so both a hidden and a visible pointer are tried.
    s.pointer.SetEnabled(0);
    YMessageBoxPlane* box = ShowMessageBox(app, nullptr, 0, 0, "T", "%s", "x");
    EXPECT_EQ(s.pointer.IsEnabled(), 1);
    delete box;
    EXPECT_EQ(s.pointer.IsEnabled(), 0);
    s.pointer.SetEnabled(1);
    box = ShowMessageBox(app, nullptr, 0, 0, "T", "%s", "x");
    delete box;
    EXPECT_EQ(s.pointer.IsEnabled(), 1);
}

TEST_F(MessageBox, ThePlaneBoxSettingAnswersAfterOneFrame)
{
    KitState s(app);
    // The value is a button index from 0. If the kind lacks that button, the answer is the one Esc
    // gives: "2" on kind 4 posts 3195, and "0" on kind 6 posts 3196, not Enter's 3195.
    const struct {
        const char* value;
        int kind;
        uint32_t posted;
    } cases[] = {{"1", 4, 3195}, {"2", 4, 3195}, {"2", 7, 3196}, {"0", 6, 3196}};
    for (const auto& c : cases) {
        setenv("SCRAPVOLT_PLANEBOX", c.value, 1);
        YMessageBoxPlane* box = ShowMessageBox(app, nullptr, 0, c.kind, "T", "%s", "x");
        app->events.Clear();
        auto posted = [&] {
            bool found = false;
            for (const Taken& t : Drain(app->events))
                found |= t.id == c.posted;
            return found;
        };
        box->Update(0.01f);
        EXPECT_FALSE(posted());
        box->Update(0.01f);
        EXPECT_TRUE(posted()) << c.value << " on kind " << c.kind;
        delete box;
    }
    // The environment belongs to the whole process; left set, it would make boxes in later tests
    // answer by themselves.
    unsetenv("SCRAPVOLT_PLANEBOX");
}
