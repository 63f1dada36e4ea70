// Dialog buttons and caption labels.

#include "ui2d/YDialogButton.h"

#include <gtest/gtest.h>

#include "tests/ui2d/WidgetFixture.h"
#include "ui2d/YCaptionLabel.h"

TEST(YDialogButton, ShrinksToItsCaptionInsideTheHomeRectangle)
{
    WidgetFixture f;
    ASSERT_TRUE(f.OpenMenuFonts());
    const YRect home{25, 170, 345, 195};
    YDialogButton built(&f.host, home, "OK", 3300, 2);
    // After construction the rectangle is the whole home rectangle.
    EXPECT_EQ(built.rect.left, 25);
    EXPECT_EQ(built.rect.right, 345);
    EXPECT_EQ(built.align, 2);
    // The expected edges come from the caption's size in font 320, so they follow the font data.
    const YSize s = f.Measure(320, "Cancel");
    struct Row {
        int32_t align, left, right;
    };
    // Align 0 centres on 185, the middle of 25 and 345; 1 keeps the left edge, 2 the right edge
    // and 3 the full width. Halving truncates, so a 41 px caption would span 165 to 205, one pixel
    // less than its width.
    const Row rows[] = {
        {0, 185 - s.w / 2, 185 + s.w / 2},
        {1, 25, 25 + s.w},
        {2, 345 - s.w, 345},
        {3, 25, 345},
    };
    for (const Row& r : rows) {
        YDialogButton b(&f.host, home, "OK", 3300, r.align);
        // This call does the shrinking. The height follows the text in each row, even for align 3,
        // which keeps its width.
        b.SetCaption("Cancel");
        EXPECT_EQ(b.rect.left, r.left) << r.align;
        EXPECT_EQ(b.rect.right, r.right) << r.align;
        EXPECT_EQ(b.rect.bottom, 170 + s.h);
        EXPECT_STREQ(b.GetCaption(), "Cancel");
    }
    EXPECT_EQ(built.GetTypeId(), 55);
    for (int32_t k : {55, 18, 12, 1})
        EXPECT_TRUE(built.IsKindOf(k)) << k;
    EXPECT_FALSE(built.IsKindOf(2));
}

TEST(YDialogButton, DrawsInTheStateColourOrHighlighted)
{
    WidgetFixture f;
    ASSERT_TRUE(f.OpenMenuFonts());
    YDialogButton b(&f.host, YRect{25, 170, 345, 195}, "OK", 3300, 1);
    b.SetCaption("OK");
    // Returns the colour in force at the last glyph, without its top byte. Slot 12 calls set the
    // colour and slot 5 calls draw, so a colour set after the text is ignored; with no glyph drawn
    // the result is 0.
    auto colourOfDraw = [&] {
        f.rend.calls.clear();
        b.Draw();
        uint32_t current = 0, atGlyph = 0;
        for (const CanvasCall& c : f.rend.calls) {
            if (c.slot == 12)
                current = uint32_t(c.args[0]) & 0xFFFFFF;
            if (c.slot == 5)
                atGlyph = current;
        }
        return atGlyph;
    };
    EXPECT_EQ(colourOfDraw(), TestWidgetHost::kStateColours[0]);
    b.SetState(1);
    EXPECT_EQ(colourOfDraw(), TestWidgetHost::kStateColours[1]);
    // The state is still 1 here, so the highlight has to win over it.
    b.SetHighlight(1);
    EXPECT_EQ(colourOfDraw(), TestWidgetHost::kStateColours[2]);
}

TEST(YCaptionLabel, AlignsClipsAndUsesItsOwnFont)
{
    WidgetFixture f;
    const YRect box{100, 50, 200, 70};
    YCaptionLabel label(&f.host, &box, "AB", 10);
    label.font = WidgetFixture::kFont;  // used whatever fontSet says
    // Makes another font current, so the measurements below match only if the label selects its
    // own.
    f.canvas.SelectFont(0);
    label.Draw();
    const YSize s = f.Measure(WidgetFixture::kFont, "AB");
    const auto q = f.Quads();
    ASSERT_EQ(q.size(), 2u);
    // Right-aligned: the first letter starts one text width before the box's right edge at 200.
    EXPECT_EQ(q[0].second, float(200 - s.w));
    EXPECT_EQ(f.QuadTops()[0], 50.0f);
    EXPECT_EQ(label.GetTypeId(), 42);
    EXPECT_TRUE(label.IsKindOf(29));
    EXPECT_FALSE(label.IsKindOf(60));
}
