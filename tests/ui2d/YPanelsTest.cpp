// Panels and the stat bar: the gradient box's colours, the pixmap strip's
// tile rows and the stat bar's slide.

#include <gtest/gtest.h>

#include "core/YEventQueue.h"
#include "tests/ui2d/WidgetFixture.h"
#include "ui2d/YGradientBox.h"
#include "ui2d/YNumberLabel.h"
#include "ui2d/YPixmapStrip.h"
#include "ui2d/YStatBar.h"

TEST(YGradientBox, ColoursAndTheRendererCondition)
{
    WidgetFixture f;
    YGradientBox box(&f.host);
    // The top byte is 0 here and comes out as 0xFF: SetColor makes the colour opaque, while
    // SetColorARGB below keeps the alpha it is given, 0x64.
    box.SetColor(0x00123456);
    for (uint32_t c : box.cornerColors)
        EXPECT_EQ(c, 0xFF123456u);
    box.SetColorARGB(0x64000000);
    EXPECT_EQ(box.cornerColors[2], 0x64000000u);
    const YRect r{10, 10, 50, 40};
    box.SetRect(&r);
    // The rectangle is 40 wide, yet the size is not derived from it, so code that reads the size
    // must not rely on SetRect.
    EXPECT_EQ(box.size.w, 0);  // the size stays
    f.rend.calls.clear();
    box.Draw();
    EXPECT_FALSE(f.rend.calls.empty());
    f.canvas.SetRenderer(nullptr);  // no renderer current: nothing drawn
    f.rend.calls.clear();
    box.Draw();
    EXPECT_TRUE(f.rend.calls.empty());
}

TEST(YPixmapStrip, TileRowsSideBySideAndOneUnderTheOther)
{
    WidgetFixture f;
    const int32_t p = WidgetFixture::kImage;  // 100 x 20
    f.rend.calls.clear();
    f.canvas.DrawPixmap(p, 0, 0, 0, 0, 0, 0);
    // Measured first, so the cases can count pixmaps and need not know how many quads the canvas
    // uses for one.
    const size_t per = f.Quads().size();  // quads of one drawn pixmap
    ASSERT_GT(per, 0u);
    // A group is the number of rows, then N tiles per row, then the pixmap; -1 closes the group
    // and -2 the list. In the third case one row of 0 tiles adds a height of 20 and three rows of
    // one tile add 60, which makes 80 and three tiles.
    const struct {
        std::vector<int32_t> list;
        size_t quads;
        int32_t height;
    } cases[] = {
        {{1, 2, p, -1, -2}, 2, 20},
        {{2, 1, p, -1, -2}, 2, 40},
        {{1, 0, p, -1, 3, 1, p, -1, -2}, 3, 80},  // N = 0 draws nothing but sets the height
        {{1, 2, p}, 2, 20},                       // cut: what is there
    };
    for (const auto& c : cases) {
        YPixmapStrip strip(&f.host);
        strip.SetPixmaps(c.list.data(), int32_t(c.list.size()));
        EXPECT_EQ(strip.size.h, c.height) << c.list.size();
        f.rend.calls.clear();
        strip.Draw();
        EXPECT_EQ(f.Quads().size(), c.quads * per) << c.list.size();
    }
}

TEST(YStatBar, SlidesWithASmoothStepForAQuarterSecond)
{
    WidgetFixture f;
    YStatBar bar(&f.host, 0);
    EXPECT_EQ(bar.rect.right, 390);
    bar.SetTarget(1.0f);
    // Half of the quarter second: t = 0.5 gives 0.5 x 0.5 x (3 - 2 x 0.5) = 0.5.
    bar.Update(0.125f);
    EXPECT_FLOAT_EQ(bar.ShownValue(), 0.5f);
    EXPECT_EQ(f.host.events.size(), 1u);  // redraws while sliding
    bar.SetTarget(1.0f);                  // the same target does not restart
    EXPECT_FLOAT_EQ(bar.progress, 0.125f);
    // 0.125 + 0.2 runs past 0.25, so the value stops at the target, and this last step posts no
    // further event.
    bar.Update(0.2f);
    EXPECT_FLOAT_EQ(bar.ShownValue(), 1.0f);
    EXPECT_EQ(f.host.events.size(), 1u);
    bar.SetTarget(0.0f);
    // A new target starts from the value shown, so the bar does not jump before its first update.
    EXPECT_FLOAT_EQ(bar.ShownValue(), 1.0f);
    // With 1 as the second argument the bar takes its target at once and its progress stays 0.
    YStatBar instant(&f.host, 1);
    instant.SetTarget(0.7f);
    instant.Update(0.01f);
    EXPECT_FLOAT_EQ(instant.ShownValue(), 0.7f);
    EXPECT_EQ(instant.progress, 0.0f);
}

TEST(YNumberLabel, DigitsRightAlignedInTheirCellsWithSeparators)
{
    WidgetFixture f;
    int32_t zero = 0, h = 0;
    f.canvas.MeasureCharText('0', &zero, &h);
    // A number fills the last of its cells: 1234 in 16 cells starts in cell 12 and draws four
    // digits and one separator. With only 3 cells, 234 is left and starts at the label's left
    // edge.
    const struct {
        int32_t value, spacing, digits;
        size_t quads;  // glyphs drawn, separators included
        float firstLeft;
    } cases[] = {
        {0, 0, 16, 1, float(100 + 15 * zero)},
        {1234, 0, 16, 5, float(100 + 12 * zero)},
        {1234, 2, 3, 3, 100.0f},  // the lowest three digits, no separator
    };
    for (const auto& c : cases) {
        // Only 10 wide: the cells run on from the left edge and are not held in by the right one.
        const YRect r{100, 50, 110, 60};
        YNumberLabel label(&f.host, &r);
        label.SetFont(WidgetFixture::kFont);
        label.SetFormat(c.spacing, c.digits);
        label.SetNumber(c.value);
        f.rend.calls.clear();
        label.Draw();
        const auto quads = f.Quads();
        ASSERT_EQ(quads.size(), c.quads) << c.value;
        // The glyph may sit anywhere in its cell, so the test asks only that its left edge lies
        // between the cell's start and the next cell's.
        EXPECT_GE(quads[0].second, c.firstLeft) << c.value;
        EXPECT_LT(quads[0].second, c.firstLeft + float(zero + c.spacing)) << c.value;
    }
}
