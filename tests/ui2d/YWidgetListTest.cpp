// The widget list: drawing and update order, and the pointer dispatch with
// click to focus.

#include "ui2d/YWidgetList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YEventQueue.h"
#include "tests/ui2d/WidgetFixture.h"
#include "ui2d/YMousePointer.h"
#include "ui2d/YWidget.h"

namespace {

/// A widget that logs what it receives; `kind` is its focus kind and
/// `answer` what its button handlers return.
class LogWidget : public YWidget {
public:
    LogWidget(std::string* log, char tag, int32_t kind, YRect r)
        : YWidget(nullptr), m_log(log), m_tag(tag), m_kind(kind)
    {
        SetRect(&r);
    }
    int32_t Draw() override { return Log('d'), 1; }
    void Update(float) override { Log('u'); }
    int32_t OnMouseMove(YMousePointer*, const YEvent*, float, float, int32_t*) override { return Log('m'), 1; }
    int32_t OnMouseButton(YMousePointer*, const YEvent*, float, float, int32_t* handled) override
    {
        Log('b');
        if (takes)
            *handled = 1;
        return answer;
    }
    int32_t OnMouseOther(YMousePointer*, const YEvent*, float, float, int32_t*) override { return Log('o'), answer; }
    int32_t OnFocusedClick(const YPoint* at, int32_t down, int32_t flag) override
    {
        Log('f');
        clickAt = *at;
        clickDown = down;
        clickFlag = flag;
        return 0;
    }
    bool IsKindOf(int32_t id) override { return id == m_kind || YWidget::IsKindOf(id); }

    int32_t answer = 0;
    bool takes = false;
    YPoint clickAt;
    int32_t clickDown = -1, clickFlag = -1;

private:
    void Log(char c) const
    {
        *m_log += m_tag;
        *m_log += c;
    }
    std::string* m_log;
    char m_tag;
    int32_t m_kind;
};

YEvent Event(uint32_t id, uint32_t w = 0)
{
    YEvent e;
    e.id = id;
    e.wParam = w;
    return e;
}

}  // namespace

TEST(YWidgetList, MovesReachEveryoneButtonsStopAtTheFirstAnswer)
{
    std::string log;
    LogWidget a(&log, 'a', 1, {0, 0, 10, 10}), b(&log, 'b', 1, {0, 0, 10, 10}), c(&log, 'c', 1, {0, 0, 10, 10});
    YWidgetList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    b.answer = 1;
    int32_t handled = 0;
    list.DispatchPointer(nullptr, Event(kEventPointerMove), 5, 5, &handled, nullptr, nullptr);
    EXPECT_EQ(log, "ambmcm");  // the move's answer does not stop it
    log.clear();
    EXPECT_EQ(list.DispatchPointer(nullptr, Event(kEventLeftButton, 1), 5, 5, &handled, nullptr, nullptr), 1);
    EXPECT_EQ(log, "abbb");
    log.clear();
    list.DispatchPointer(nullptr, Event(kEventRightButton, 1), 5, 5, &handled, nullptr, nullptr);
    EXPECT_EQ(log, "aobo");
    log.clear();
    a.Hide();
    c.SetEnabled(0);
    b.answer = 0;
    list.DispatchPointer(nullptr, Event(kEventLeftButton, 1), 5, 5, &handled, nullptr, nullptr);
    EXPECT_EQ(log, "bb");
    log.clear();
    list.Draw();
    list.Update(0.1f);
    EXPECT_EQ(log, "adbdcdaubucu");  // drawing does not test visibility; each widget does
}

TEST(YWidgetList, ClickToFocus)
{
    WidgetFixture f;
    YMousePointer pointer(&f.host);
    std::string log;
    LogWidget label(&log, 'l', kWidgetTextLabel, {0, 0, 100, 100});
    LogWidget edit(&log, 'e', kWidgetEditField, {0, 0, 50, 50});
    LogWidget box(&log, 'r', kWidgetRichTextBox, {50, 0, 100, 50});
    YWidgetList list;
    list.Add(&label);
    list.Add(&edit);
    list.Add(&box);
    YWidget* focus = nullptr;
    auto press = [&](float x, float y) {
        int32_t handled = 0;
        pointer.SetPrimaryDown(1);
        list.DispatchPointer(&pointer, Event(kEventLeftButton, 1), x, y, &handled, &focus, &f.host);
        return handled;
    };
    // A widget of another kind never takes the focus; the edit field does.
    press(10.7f, 20.2f);
    EXPECT_EQ(focus, &edit);
    EXPECT_EQ(edit.HasFocus(), 1);
    EXPECT_EQ(f.host.events, (std::vector<RecordedEvent>{{kEventPlaneChanged, 0, 0}}));
    // Clicking it again is a focused click with the truncated point.
    EXPECT_EQ(press(10.7f, 20.2f), 1);
    EXPECT_EQ(edit.clickAt.x, 10);
    EXPECT_EQ(edit.clickAt.y, 20);
    EXPECT_EQ(edit.clickDown, 1);
    EXPECT_EQ(edit.clickFlag, 1);
    EXPECT_EQ(f.host.events.size(), 1u);
    // Another focus kind takes it over.
    press(70, 20);
    EXPECT_EQ(focus, &box);
    EXPECT_EQ(edit.HasFocus(), 0);
    EXPECT_EQ(box.HasFocus(), 1);
    EXPECT_EQ(f.host.events.size(), 2u);
    // A widget that took the event first keeps the focus where it was.
    label.takes = true;
    press(10, 20);
    EXPECT_EQ(focus, &box);
    // Outside every focus widget nothing changes.
    label.takes = false;
    press(10, 80);
    EXPECT_EQ(focus, &box);
}
