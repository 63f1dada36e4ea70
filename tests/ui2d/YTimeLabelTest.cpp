// Time labels: the six cells of plain and signed times, and where the
// characters land in their cells.

#include "ui2d/YTimeLabel.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/ui2d/WidgetFixture.h"

TEST(YTimeLabel, CellsOfPlainAndSignedTimes)
{
    struct Row {
        float seconds;
        int32_t signedMode, hasValue;
        const char* cells;
    };
    const Row rows[] = {
        {83.5f, 0, 1, "012350"},  {3599.995f, 0, 1, "595999"}, {3600.0f, 0, 1, " -----"}, {-0.01f, 0, 1, " -----"},
        {0.0f, 0, 1, "000000"},   {-5.25f, 1, 1, "  -525"},    {12.5f, 1, 1, " +1250"},   {61.0f, 1, 1, "> 6000"},
        {-61.0f, 1, 1, "<-6000"}, {60.0f, 1, 1, "  +000"},  // whole seconds modulo 60
        {0.0f, 1, 1, "   000"},   {12.5f, 1, 0, "  ----"},
    };
    for (const Row& r : rows) {
        char cells[6];
        YTimeLabel::Cells(r.seconds, r.signedMode, r.hasValue, cells);
        EXPECT_EQ(std::string(cells, 6), r.cells) << r.seconds << " signed " << r.signedMode;
    }
}

TEST(YTimeLabel, CharactersSitRightAlignedInTheirCellsWithTheMarks)
{
    WidgetFixture f;
    ASSERT_EQ(f.opened, 1);
    const YRect box{100, 50, 300, 70};
    YTimeLabel label(&f.host, &box, 9, 0);
    label.SetFont(WidgetFixture::kFont, -1);
    label.SetTime(83.5f);
    EXPECT_EQ(label.Draw(), 1);
    int32_t cell = 0, h = 0, wA = 0;
    f.canvas.SelectFont(WidgetFixture::kFont);
    f.canvas.MeasureChar('0', &cell, &h);
    f.canvas.MeasureChar('\'', &wA, &h);
    const auto quads = f.Quads();
    ASSERT_EQ(quads.size(), 8u);  // six digits, the apostrophe and the double quote mark
    auto rightEdge = [&](size_t i) { return quads[i].second + quads[i].first; };
    // Cell 0 holds "0" ending where a "0" ends; cell 1 holds "1", right-aligned.
    EXPECT_EQ(quads[0].second, 100.0f);
    int32_t w1 = 0;
    f.canvas.MeasureChar('1', &w1, &h);
    EXPECT_EQ(quads[1].second, float(100 + 2 * cell - w1));
    EXPECT_EQ(quads[2].second, float(100 + 2 * cell));  // the apostrophe after c1
    EXPECT_GT(rightEdge(3), quads[2].second);
    EXPECT_EQ(label.GetTypeId(), 60);
    EXPECT_TRUE(label.IsKindOf(29));
    EXPECT_FALSE(label.IsKindOf(42));
}
