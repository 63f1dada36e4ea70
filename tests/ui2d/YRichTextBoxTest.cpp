// Rich text boxes on the blocky font: line breaking, bounds, the line cap,
// alignment and the drawing pass's word positions.

#include "ui2d/YRichTextBox.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui2d/WidgetFixture.h"

namespace {

struct BoxScreen : WidgetFixture {
    YRichTextBox box{&host};
    // The space in whole pixels, as the bounds use it, and below it the unrounded size, which
    // shows up in line heights and word gaps.
    int32_t space = 0, spaceH = 0;
    float rawSpace = 0, rawSpaceH = 0;

    BoxScreen()
    {
        box.SetFont(kFont, 0, 0, 0);
        // The canvas measures with its selected font, so the selection has to come before the two
        // measurements.
        canvas.SelectFont(kFont);
        canvas.MeasureChar(' ', &space, &spaceH);
        canvas.MeasureCharRaw(' ', &rawSpace, &rawSpaceH);
    }
    int32_t Width(const char* word)
    {
        int32_t w = 0, h = 0;
        // Selected again on each call, since laying out or drawing a text may have left another
        // font current.
        canvas.SelectFont(kFont);
        canvas.MeasureTextFit(word, &w, &h, -1);
        return w;
    }
    // Neither the margin nor the rectangle marks a layout stale, so the tests set their text after
    // this call; otherwise the old line breaks could stay.
    void Place(int32_t width, int32_t height = 200, int32_t margin = 0)
    {
        box.SetMargin(margin);
        const YRect r{100, 50, 100 + width, 50 + height};
        box.SetRect(&r);
    }
    // The last record is the one after the finished lines and is not counted. Valid only after a
    // layout, because with no records the unsigned subtraction would wrap.
    size_t Finished() const { return box.lines.size() - 1; }
};

}  // namespace

TEST(YRichTextBox, AnEmptyTextIsOneEmptyLine)
{
    BoxScreen s;
    ASSERT_EQ(s.opened, 1);
    s.Place(200, 100, 3);
    s.box.SetSpacing(2.0f);
    // A null text is taken as an empty one.
    s.box.SetText(nullptr);
    YRect b;
    EXPECT_EQ(s.box.GetTextBounds(&b), 1);
    EXPECT_EQ(s.Finished(), 1u);
    EXPECT_EQ(b.left, 103);
    EXPECT_EQ(b.top, 53);
    EXPECT_EQ(b.right, 103);
    // The spacing of 2 counts even under a single line. The sum is rounded up, and 53 is the top
    // of 50 plus the margin of 3.
    EXPECT_EQ(b.bottom, 53 + int32_t(std::ceil(s.rawSpaceH + 2.0f)));
}

TEST(YRichTextBox, AWordOfExactlyTheRemainingWidthWraps)
{
    BoxScreen s;
    const int32_t ab = s.Width("AB"), cd = s.Width("CD");
    struct Row {
        int32_t width;
        size_t lines;
    };
    // A word has to be narrower than the space left, so "CD" needs one pixel more than its exact
    // width. In the last row even "AB" is too wide, yet no empty line is put before it: two lines,
    // not three.
    const Row rows[] = {{ab + s.space + cd, 2}, {ab + s.space + cd + 1, 1}, {ab - 1, 2}};
    for (const Row& r : rows) {
        s.Place(r.width);
        s.box.SetText("AB CD");
        s.box.Layout();
        EXPECT_EQ(s.Finished(), r.lines) << r.width;
    }
    // A single word wider than the box stays on its line and widens the bounds.
    s.Place(5);
    s.box.SetText("ABCDEFG");
    YRect b;
    s.box.GetTextBounds(&b);
    EXPECT_EQ(s.Finished(), 1u);
    // 105 is the box's own right edge, 100 + 5.
    EXPECT_GT(b.right, 105);
}

TEST(YRichTextBox, LineFeedsSpacingAndGlue)
{
    BoxScreen s;
    s.Place(400);
    s.box.SetText("AB\nCD\n");
    s.box.Layout();
    ASSERT_EQ(s.Finished(), 3u);  // an empty last line after the final line feed
    const float h1 = s.box.lines[0].height;
    // The y of a line counts from the top of the text, so the second line starts exactly at the
    // height of the first.
    EXPECT_EQ(s.box.lines[1].y, h1);
    s.box.SetText("/b(par_spacing,10)AB\nCD");
    s.box.SetSpacing(-1.0f);
    s.box.Layout();
    ASSERT_EQ(s.Finished(), 2u);
    // The line spacing of -1 and the paragraph spacing of 10 add up, because this line was ended
    // by a line feed.
    EXPECT_EQ(s.box.lines[1].y, h1 - 1.0f + 10.0f);
    // "A~B" measures as one word; "A B" adds a space.
    YRect glued, spaced;
    s.box.SetSpacing(0);
    s.box.SetText("A~B");
    s.box.GetTextBounds(&glued);
    s.box.SetText("A B");
    s.box.GetTextBounds(&spaced);
    EXPECT_EQ(spaced.right - glued.right, s.space);
}

TEST(YRichTextBox, TheLayoutEndsAtThe99thLineAlsoInABoxNarrowerThanItsMargins)
{
    BoxScreen s;
    // Two margins of 5 need 10 pixels and the box has 4. The width is held at 0 instead of turning
    // negative, and each word gets a line of its own.
    s.Place(4, 20, 5);  // margins cross: the layout width is 0
    std::string text;
    // 300 words on 300 lines would go far past the cap.
    for (int i = 0; i < 300; ++i)
        text += "AB ";
    s.box.SetText(text.c_str());
    s.box.Layout();
    // The cap covers the record after the last finished line too, so there is one line fewer than
    // records.
    EXPECT_EQ(s.box.lines.size(), YRichTextBox::kMaxRecords);
    EXPECT_EQ(s.box.layoutRect.right, s.box.layoutRect.left);
    EXPECT_EQ(s.box.Draw(), 1);
    // A font no bank holds lays out empty lines and draws nothing.
    BoxScreen t;
    t.box.SetFont(77, 0, 0, 0);
    t.Place(200);
    t.box.SetText("AB CD");
    t.rend.calls.clear();
    // The missing font is not reported here: Draw still answers 1.
    EXPECT_EQ(t.box.Draw(), 1);
    EXPECT_TRUE(t.rend.Slot(5).empty());
}

TEST(YRichTextBox, AlignmentsPlaceTheWordsOfALine)
{
    BoxScreen s;
    const int32_t ab = s.Width("AB"), cd = s.Width("CD");
    const int32_t width = 200;
    struct Row {
        int32_t align;
        float firstLeft;
    };
    // The width the line leaves free: alignment 1 puts all of it before the first word, 2 half of
    // it and 0 none.
    const float slack = float(width - (ab + s.space + cd));
    const Row rows[] = {{0, 100.0f}, {1, 100.0f + slack}, {2, 100.0f + slack * 0.5f}};
    for (const Row& r : rows) {
        s.Place(width);
        s.box.SetAlign(r.align);
        s.box.SetText("AB CD");
        s.rend.calls.clear();
        s.box.Draw();
        const auto q = s.Quads();
        // One quad for each of the four letters; the space draws none.
        ASSERT_EQ(q.size(), 4u);
        EXPECT_NEAR(q[0].second, r.firstLeft, 0.01f) << r.align;
    }
    // Justified: the first line reaches the right edge, the last keeps single spaces.
    s.Place(ab + s.space + cd + s.space + 2);
    s.box.SetAlign(3);
    s.box.SetText("AB CD AB CD");
    s.rend.calls.clear();
    s.box.Draw();
    ASSERT_EQ(s.Finished(), 2u);
    const auto q = s.Quads();
    ASSERT_EQ(q.size(), 8u);
    // Quad 3 is the first line's "D": its left edge plus its width has to come close to the right
    // edge of the box.
    EXPECT_NEAR(q[3].second + q[3].first, float(100 + ab + s.space + cd + s.space + 2) - 1.0f, 1.5f);
    // Quads 4 and 6 are the "A" and "C" of the last line. They stand one word and one unstretched
    // space apart.
    EXPECT_NEAR(q[6].second - (q[4].second), float(ab) + s.rawSpace, 0.01f);
    // Draw has run four times, three times in the loop and once for the justified text.
    EXPECT_EQ(s.host.binds, 4);  // once per drawing pass
}

TEST(YRichTextBox, SlotsAndStaleLayout)
{
    BoxScreen s;
    s.Place(300);
    s.box.SetText("AB");
    // The keys depend on a layout: the same key 33 is taken once Layout has run.
    EXPECT_EQ(s.box.OnKeyDown(33, 0), 0);  // not laid out yet
    s.box.Layout();
    for (int32_t key : {33, 34, 35, 36, 38, 40})
        EXPECT_EQ(s.box.OnKeyDown(key, 0), 1) << key;
    EXPECT_EQ(s.box.OnKeyDown(37, 0), 0);
    s.box.SetValue(1.2f);
    EXPECT_EQ(s.box.layoutValid, 0);
    // 1.2 answers as 2, where cutting off or rounding to the nearest would give 1.
    EXPECT_EQ(s.box.GetValueInt(), 2);
    s.box.Layout();
    s.box.SetMargin(10);
    EXPECT_EQ(s.box.layoutValid, 1);  // margin, rect and colour do not mark it stale
    s.box.Hide();
    // A hidden text box answers 0, unlike the pixmap widget, whose Draw answers 1 while hidden.
    EXPECT_EQ(s.box.Draw(), 0);
    EXPECT_TRUE(s.box.IsKindOf(36));
    EXPECT_TRUE(s.box.IsTabStop() == false);  // hidden
    s.box.Show();
    EXPECT_TRUE(s.box.IsTabStop());
}

TEST(YRichTextBox, AnyBytesLayOutAndDrawInNarrowAndWideBoxes)
{
    // Markup comes from configuration files: tag fragments, escapes, glue,
    // huge and malformed numbers, and random bytes must neither fault nor hang.
    const char* pieces[] = {"/b(",
                            "/e(",
                            "\\begin(",
                            "\\end(",
                            "color,red)",
                            "rgb,300,-5,128)",
                            "font,blocky)",
                            "font,",
                            "underline,1,2000000000)",
                            "underline,-3,5)",
                            "back_rgb,1,2,3,4)",
                            "allign,j)",
                            "line_sp,-1e30)",
                            "par_sp,1e38)",
                            "font_spacing,99999)",
                            ")",
                            "~",
                            "//",
                            "\\\\",
                            "\n",
                            " ",
                            "\t",
                            "word",
                            "AB",
                            "2147483648",
                            "nan"};
    // A fixed seed gives the same texts on each run, so a failing text can be produced again.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps, so the lowest eight are
        // dropped before the remainders are taken.
        return seed >> 8;
    };
    // Both screens live through all rounds, so each text also meets whatever the one before it
    // left in the box and the canvas.
    BoxScreen narrow, wide;
    narrow.Place(3, 300, 2);
    wide.Place(400, 300, 2);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int n = int(next() % 24);
        for (int i = 0; i < n; ++i) {
            if (next() % 5 == 0)
                text += char(1 + next() % 255);
            else
                text += pieces[next() % (sizeof pieces / sizeof pieces[0])];
        }
        for (BoxScreen* screen : {&narrow, &wide}) {
            BoxScreen& s = *screen;
            // Drawn anew for each screen, so the two boxes may lay out the same text with
            // different alignments.
            s.box.SetAlign(int32_t(next() % 4));
            s.box.SetText(text.c_str());
            YRect b;
            s.box.GetTextBounds(&b);
            ASSERT_LE(s.box.lines.size(), YRichTextBox::kMaxRecords) << text;
            ASSERT_EQ(s.box.Draw(), 1) << text;
            // Each clip a drawing pushes has to be taken off again, whatever the markup was;
            // otherwise the depth would grow from round to round.
            EXPECT_EQ(s.canvas.ClipDepth(), 0);
        }
    }
}

TEST(YRichTextBox, HugeSpacingsAndFontHeightsSaturateTheBounds)
{
    // Spacings come from configuration texts and heights from banks: the
    // bounds saturate and never turn negative.
    struct Row {
        const char* text;
        int32_t height;
        bool wide, tall;
    };
    // Each row pushes one edge past INT32_MAX: 3e9 is above 2147483647 by itself, and a line of
    // height INT32_MAX goes over it once the top of 50 is added.
    const Row rows[] = {
        {"/b(font_spacing,3e9)AB CD", 10, true, false},
        {"/b(line_spacing,1e30)AB\nCD\nEF", 10, false, true},
        {"AB CD\nEF", INT32_MAX, false, true},
    };
    for (const Row& r : rows) {
        BoxScreen s;
        // Changed in the font's record before the text is set, so the layout already reads the
        // huge height.
        s.canvas.FontRecord(CanvasFixture::kFont)->height = r.height;
        s.Place(400, 300);
        s.box.SetText(r.text);
        YRect b;
        s.box.GetTextBounds(&b);
        // A sum that wrapped round would put the right or bottom edge before the left or top one.
        EXPECT_GE(b.right, b.left) << r.text;
        EXPECT_GE(b.bottom, b.top) << r.text;
        if (r.wide) {
            EXPECT_EQ(b.right, INT32_MAX) << r.text;
        }
        if (r.tall) {
            EXPECT_EQ(b.bottom, INT32_MAX) << r.text;
        }
        EXPECT_EQ(s.box.Draw(), 1) << r.text;
    }
}

TEST(YRichTextBox, AnUnderlineIsOneFilledRectanglePerWord)
{
    BoxScreen s;
    s.Place(400);
    // The first number is the distance below the line, 1, and the second the thickness, 64.
    s.box.SetText("/b(underline,1,64)AB CD EF/e(underline)");
    s.box.Layout();
    s.rend.calls.clear();
    ASSERT_EQ(s.box.Draw(), 1);
    const std::vector<CanvasCall> fills = s.rend.Slot(10);
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_TRUE(s.rend.Slot(9).empty());  // no lines
    // The box's top, the line's height and the distance of 1.
    const float top = float(50) + s.box.lines[0].height + 1.0f;
    float right = 0.0f;
    for (const CanvasCall& c : fills) {
        float lo = 1e9f, hi = -1e9f, l = 1e9f, r = -1e9f;
        // The points alternate x and y. Taking the extremes of both gives the rectangle whatever
        // order its corners come in.
        for (size_t i = 0; i < c.points.size(); i += 2) {
            l = std::min(l, c.points[i]);
            r = std::max(r, c.points[i]);
            lo = std::min(lo, c.points[i + 1]);
            hi = std::max(hi, c.points[i + 1]);
        }
        EXPECT_EQ(lo, top);
        EXPECT_EQ(hi, top + 64.0f);
        // Skipped for the first word, which has no word before it; right is still 0 then.
        if (right > 0.0f) {
            // Each rectangle starts one pixel before the last one ended, so the underline runs on
            // across the spaces.
            EXPECT_EQ(l, right - 1.0f);  // from the last word's end: no gap
        }
        right = r;
    }
    // The line ends one pixel past the three words and the two spaces between them.
    EXPECT_EQ(right, float(100 + s.Width("AB") + s.space + s.Width("CD") + s.space + s.Width("EF") + 1));
}
