// Text buttons: caption placement in the six alignments, the shadow and
// pressed offsets, marks, alternative caption and caption bookkeeping, on
// the blocky font (glyph c is (c % 7) + 3 wide, 10 high).

#include "ui2d/YTextButton.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui2d/WidgetFixture.h"

namespace {

struct TextButtonScreen : WidgetFixture {
    YTextButton button{&host};
    const YRect box{100, 50, 300, 90};  // 200 x 40

    TextButtonScreen()
    {
        button.Setup(&box, "AB", 3300);
        button.SetFont(kFont, -1);
    }
    /// Left and top of each drawn glyph.
    std::vector<std::pair<float, float>> Glyphs() const
    {
        std::vector<std::pair<float, float>> out;
        const auto q = Quads();
        const auto t = QuadTops();
        for (size_t i = 0; i < q.size(); ++i)
            out.emplace_back(q[i].second, t[i]);
        return out;
    }
};

}  // namespace

TEST(YTextButton, SetupGivesTheDefaults)
{
    TextButtonScreen s;
    ASSERT_EQ(s.opened, 1);
    const std::string longText(300, 'x');
    s.button.SetCaptions(&s.box, longText.c_str(), "alt", 3301);
    EXPECT_EQ(std::string(s.button.GetCaption()).size(), 255u);
    EXPECT_STREQ(s.button.GetAltCaption(), "alt");
    EXPECT_EQ(s.button.align, 8);
    EXPECT_EQ(s.button.fontSet, 0);
    EXPECT_EQ(s.button.shadowOffset.x, 3);
    EXPECT_EQ(s.button.shadowOffset.y, 4);
    EXPECT_EQ(s.button.pressedOffset.x, 2);
    EXPECT_EQ(s.button.pressedOffset.y, 3);
    EXPECT_STREQ(s.button.decorations[2], "<");
    EXPECT_EQ(s.button.GetCommand(), 3301);
    EXPECT_EQ(s.button.size.w, 200);
}

TEST(YTextButton, SixAlignmentsPlaceTheCaption)
{
    TextButtonScreen s;
    s.button.Draw();  // measures the marks
    const int32_t m = s.button.decorationMargin;
    const int32_t tw = s.button.captionSize.w, th = s.button.captionSize.h;
    ASSERT_GT(m, 0);
    ASSERT_GT(tw, 0);
    struct Row {
        int32_t align, x, y;
    };
    const Row rows[] = {
        {0, 100 + (200 - tw) / 2, 50 + (40 - th) / 2},
        {1, 100 + m, 50 + (40 - th) / 2},
        {2, 300 - m - tw, 50 + (40 - th) / 2},
        {8, 100 + (200 - tw) / 2, 50},
        {9, 100 + m, 50},
        {10, 300 - m - tw, 50},
    };
    for (const Row& r : rows) {
        s.rend.calls.clear();
        s.button.align = r.align;
        s.button.Draw();
        const auto g = s.Glyphs();
        ASSERT_EQ(g.size(), 2u) << r.align;  // "AB", no marks in the normal look
        EXPECT_EQ(g[0].first, float(r.x)) << r.align;
        EXPECT_EQ(g[0].second, float(r.y)) << r.align;
    }
    s.rend.calls.clear();
    s.button.align = 5;
    s.button.Draw();
    EXPECT_TRUE(s.Glyphs().empty());
}

TEST(YTextButton, ShadowPassAndPressedOffset)
{
    TextButtonScreen s;
    s.button.align = 9;
    s.button.SetFont(WidgetFixture::kFont, WidgetFixture::kFont);
    s.button.Draw();
    const int32_t m = s.button.decorationMargin;
    auto g = s.Glyphs();
    ASSERT_EQ(g.size(), 4u);  // shadow, then caption
    EXPECT_EQ(g[0].first, float(100 + m + 3));
    EXPECT_EQ(g[0].second, 54.0f);
    EXPECT_EQ(g[2].first, float(100 + m));
    EXPECT_EQ(g[2].second, 50.0f);
    // Hover: the marks join, and the caption itself moves 2 right and 3 down.
    s.rend.calls.clear();
    s.button.SetState(YPixmapButton::kHover);
    s.button.Draw();
    g = s.Glyphs();
    ASSERT_EQ(g.size(), 8u);  // A B < > twice
    EXPECT_EQ(g[0].first, float(100 + m + 3));
    EXPECT_EQ(g[4].first, float(100 + m + 2));
    EXPECT_EQ(g[4].second, 53.0f);
    EXPECT_EQ(g[6].first, float(100 + m + 2 - s.button.decorationWidths[2]));
    EXPECT_EQ(g[7].first, float(100 + m + 2 + s.button.captionSize.w));
    // Without a shadow font the hover caption stays in place.
    s.rend.calls.clear();
    s.button.SetFont(WidgetFixture::kFont, -1);
    s.button.Draw();
    g = s.Glyphs();
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].first, float(100 + m));
    EXPECT_EQ(g[0].second, 50.0f);
}

TEST(YTextButton, ToggledMarksSitAroundARightAlignedCaption)
{
    TextButtonScreen s;
    s.button.align = 2;
    s.button.SetToggled(1);
    s.button.Draw();
    const int32_t m = s.button.decorationMargin;
    const int32_t tw = s.button.captionSize.w;
    const auto g = s.Glyphs();
    ASSERT_EQ(g.size(), 4u);  // A B - -
    const float x = float(300 - m - tw);
    EXPECT_EQ(g[0].first, x);
    EXPECT_EQ(g[2].first, x - float(s.button.decorationWidths[0]));
    EXPECT_EQ(g[3].first, x + float(tw));
    // With an alternative caption the toggled look shows it, without marks.
    s.rend.calls.clear();
    s.button.SetAltCaption("Z");
    s.button.Draw();
    EXPECT_EQ(s.Glyphs().size(), 1u);
}

TEST(YTextButton, SetCaptionRecordsOnlyAChange)
{
    TextButtonScreen s;
    s.button.dirtyRect = {};
    s.button.SetCaption("AB");
    EXPECT_EQ(s.button.dirtyRect.right, 0);
    const int32_t before = s.button.captionSize.w;
    s.button.SetCaption("ABAB");
    EXPECT_EQ(s.button.dirtyRect.right, 300);
    EXPECT_GT(s.button.captionSize.w, before);
    // Spacing widens the measured caption.
    const int32_t plain = s.button.captionSize.w;
    s.button.SetValue(2.0f);
    EXPECT_EQ(s.button.captionSize.w, plain + 3 * 2);
}
