// The edit field: typing in insert and overwrite mode against the limit,
// the editing keys, the hooks, the click-to-caret walk, the focus event and
// the scroll and caret blink of the drawing pass.

#include "ui2d/YEditField.h"

#include <string>

#include <gtest/gtest.h>

#include "core/YEventQueue.h"
#include "platform/PlatTime.h"
#include "tests/ui2d/WidgetFixture.h"

namespace {

struct Field {
    WidgetFixture f;
    YRect r{100, 50, 300, 70};
    YEditField field{&f.host, &r, "", 4};

    Field()
    {
        field.SetFont(WidgetFixture::kFont, 0, 0, 0);
        field.focused = 1;
    }
    std::string Text() { return field.GetText(); }
};

}  // namespace

TEST(YEditField, TypingAgainstTheLimitInBothModes)
{
    struct Row {
        const char* start;
        int32_t caret, insert;
        const char* typed;
        const char* after;
        int32_t caretAfter;
    };
    const Row rows[] = {
        {"abcd", 3, 1, "x", "abcx", 3},         // full, caret on the last: replaced
        {"abcd", 1, 1, "x", "axbc", 2},         // full, caret inside: the last falls off
        {"abcd", 4, 1, "x", "abcd", 4},         // full, caret behind the end: nothing
        {"ab", 2, 1, "xy", "abxy", 3},          // appended up to the limit, caret clamped
        {"ab", 2, 0, "x", "abx", 3},            // overwrite at the end appends
        {"abc", 1, 0, "x", "axc", 2},           // overwrite in the middle replaces
        {"abcd", 4, 0, "x", "abcd", 4},         // overwrite behind a full text appends nothing
        {"ab", 1, 1, "\b\t\n\r\x1b", "ab", 1},  // control codes are refused
    };
    for (const Row& row : rows) {
        Field t;
        t.field.SetText(row.start, 4);
        t.field.caret = row.caret;
        t.f.host.editInsertMode = row.insert;
        for (const char* c = row.typed; *c; ++c)
            t.field.OnChar(static_cast<uint8_t>(*c));
        EXPECT_EQ(t.Text(), row.after) << row.start << " at " << row.caret << " typing " << row.typed;
        EXPECT_EQ(t.field.caret, row.caretAfter) << row.start << " at " << row.caret;
        EXPECT_LE(t.field.Length(), t.field.maxLength);
    }
}

TEST(YEditField, KeysMoveTheCaretAndEditWithinTheText)
{
    Field t;
    t.field.SetText("abc", 8);
    const struct {
        int32_t key;
        const char* after;
        int32_t caret;
    } steps[] = {
        {46, "abc", 3},                                             // Delete at the end
        {37, "abc", 2}, {8, "ac", 1}, {36, "ac", 0}, {8, "ac", 0},  // Backspace at 0
        {37, "ac", 0},  {46, "c", 0}, {35, "c", 1},  {39, "c", 1},  // Right at the end
        {38, "c", 1},                                               // Up changes nothing
    };
    for (const auto& s : steps) {
        t.field.OnKeyDown(s.key, 0);
        EXPECT_EQ(t.Text(), s.after) << "key " << s.key;
        EXPECT_EQ(t.field.caret, s.caret) << "key " << s.key;
    }
    // Insert switches every field of the host; a new field switches back.
    t.field.OnKeyDown(45, 0);
    EXPECT_EQ(t.f.host.editInsertMode, 0);
    YEditField other(&t.f.host, &t.r, "", 4);
    EXPECT_EQ(t.f.host.editInsertMode, 1);
    // Unfocused, nothing reaches the text.
    t.field.focused = 0;
    EXPECT_EQ(t.field.OnKeyDown(8, 0), 0);
    EXPECT_EQ(t.field.OnChar('z'), 0);
    EXPECT_EQ(t.Text(), "c");
}

TEST(YEditField, LimitsHooksAndTheFocusEvent)
{
    Field t;
    t.field.SetText("abc", -1);
    EXPECT_EQ(t.field.maxLength, 4);  // -1 keeps the field's limit
    WidgetFixture g;
    YRect r{0, 0, 10, 10};
    YEditField fresh(&g.host, &r, "abc", -1);
    EXPECT_EQ(fresh.maxLength, 128);
    EXPECT_EQ(fresh.caret, 3);
    EXPECT_EQ(std::string(fresh.GetText()), "abc");
    fresh.SetText("too long for four", 4);
    EXPECT_EQ(std::string(fresh.GetText()), "too ");
    EXPECT_EQ(fresh.OnChar(300), 0);  // above 255

    struct Picky : YEditField {
        using YEditField::YEditField;
        int32_t AcceptEdit(const char*, const char* after) override { return after[0] != 'z'; }
        int32_t FilterChar(int32_t c) override { return c == '#' ? -1 : c == 'q' ? 'Q' : c; }
    };
    Picky picky(&g.host, &r, "", 8);
    picky.SetFont(WidgetFixture::kFont, 0, 0, 0);
    picky.focused = 1;
    picky.OnChar('q');
    picky.OnChar('#');
    EXPECT_EQ(std::string(picky.GetText()), "Q");
    picky.OnKeyDown(36, 0);
    EXPECT_EQ(picky.OnChar('z'), 0);  // refused edit: text and caret as before
    EXPECT_EQ(std::string(picky.GetText()), "Q");
    EXPECT_EQ(picky.caret, 0);

    g.host.events.clear();
    picky.id = 77;
    picky.SetFocus(0);
    ASSERT_FALSE(g.host.events.empty());
    EXPECT_EQ(g.host.events.back(), (RecordedEvent{YEditField::kEventFocusLost, 77, 0}));
}

TEST(YEditField, AClickPlacesTheCaretByCharacterMiddles)
{
    Field t;
    t.field.SetText("ABCD", 8);
    int32_t wA = 0, wB = 0, h = 0;
    t.f.canvas.SelectFont(WidgetFixture::kFont);
    t.f.canvas.MeasureChar('A', &wA, &h);
    t.f.canvas.MeasureChar('B', &wB, &h);
    t.field.scrollX = 0;
    const struct {
        int32_t x, y, result, caret;
    } clicks[] = {
        {100, 55, 1, 0},
        {100 + wA / 2 + 1, 55, 1, 1},  // past A's middle
        {100 + wA + wB / 2 + 1, 55, 1, 2},
        {299, 60, 1, 4},  // past every character
        {300, 60, 0, 4},  // the right edge is outside
        {150, 70, 0, 4},  // and the bottom edge
    };
    for (const auto& c : clicks) {
        const YPoint at{c.x, c.y};
        EXPECT_EQ(t.field.OnFocusedClick(&at, 1, 1), c.result) << c.x;
        EXPECT_EQ(t.field.caret, c.caret) << c.x;
    }
}

TEST(YEditField, ALongTextScrollsAroundTheCaretWhichBlinksOnTheClock)
{
    Field t;
    t.field.SetText("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ", 64);
    t.field.SetCaret(0);
    t.field.Draw();
    EXPECT_EQ(t.field.scrollX, 0);  // the caret at the start: the text from the left edge
    t.field.SetCaret(t.field.Length());
    t.field.Draw();
    int32_t tw = 0, th = 0, sw = 0;
    t.f.canvas.SelectFont(WidgetFixture::kFont);
    t.f.canvas.MeasureTextN(t.field.GetText(), &tw, &th, -1);
    t.f.canvas.MeasureChar(' ', &sw, &th);
    EXPECT_EQ(t.field.scrollX, 200 - (tw + sw + 1));  // the end at the right edge

    // The caret shows for 250 ms and hides for 250 ms with the default rate.
    plat::SetFakeClock(true, 250);
    t.f.rend.calls.clear();
    t.field.Draw();
    const size_t shown = t.f.rend.calls.size();
    plat::SetFakeClock(true, 500);
    t.f.rend.calls.clear();
    t.field.Draw();
    const size_t hidden = t.f.rend.calls.size();
    plat::SetFakeClock(false);
    EXPECT_GT(shown, hidden);
    t.field.focused = 0;
    t.f.rend.calls.clear();
    t.field.Draw();
    EXPECT_EQ(t.field.scrollX, 0);  // unfocused: placed as if the caret stood at the start
}
