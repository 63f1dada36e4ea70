// Text labels on the blocky font: placement by alignment flags, clipping,
// the shadow copy, spacing and text bookkeeping.

#include "ui2d/YTextLabel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui2d/WidgetFixture.h"

namespace {

// Adds a fixed label box and readers that turn the recorded renderer calls into positions and
// colours. The record keeps growing, so a test clears rend.calls before it looks at a second draw.
struct LabelScreen : WidgetFixture {
    const YRect box{100, 50, 200, 70};  // 100 x 20
    /// Left, top of the first drawn glyph and the right edge of the last.
    struct Span {
        float left = 0, top = 0, right = 0;
        size_t glyphs = 0;
    };
    /// The colour in force (red, green, blue) at each drawn glyph.
    std::vector<uint32_t> GlyphColours() const
    {
        // Replays the calls in order: slot 12 sets the colour and slot 5 draws a glyph, which
        // takes the colour last set. The mask drops the top byte, leaving 24 bits of colour. A
        // glyph drawn before any colour is set counts as 0.
        std::vector<uint32_t> out;
        uint32_t current = 0;
        for (const CanvasCall& c : rend.calls) {
            if (c.slot == 12)
                current = uint32_t(c.args[0]) & 0xFFFFFF;
            else if (c.slot == 5)
                out.push_back(current);
        }
        return out;
    }
    Span Drawn() const
    {
        Span s;
        const auto q = Quads();
        const auto t = QuadTops();
        s.glyphs = q.size();
        // With nothing drawn the span stays all zero, and front and back are not touched on an
        // empty list. Each quad pairs a width with a left edge, so the right edge is their sum.
        if (!q.empty()) {
            s.left = q.front().second;
            s.top = t.front();
            s.right = q.back().second + q.back().first;
        }
        return s;
    }
};

}  // namespace

TEST(YTextLabel, AlignmentFlagsPlaceTheText)
{
    LabelScreen s;
    ASSERT_EQ(s.opened, 1);
    int32_t w = 0, h = 0;
    s.canvas.MeasureTextN("AB", &w, &h, -1);
    ASSERT_GT(w, 0);
    struct Row {
        int32_t flags, x, y;
    };
    // Bit 1 is left, 2 right, 8 top and 16 bottom. An axis with neither of its bits or with both
    // is centred, so 0, 3 and 24 all land in the middle. The expected x halves the width alone:
    // for w = 11 it is 150 - 5 = 145, while 100 + (100 - 11) / 2 would give 144.
    const Row rows[] = {
        {9, 100, 50},
        {0, 150 - w / 2, 60 - h / 2},
        {3, 150 - w / 2, 60 - h / 2},
        {24, 150 - w / 2, 60 - h / 2},
        {10, 200 - w, 50},
        {17, 100, 70 - h},
        {18, 200 - w, 70 - h},
    };
    for (const Row& r : rows) {
        s.rend.calls.clear();
        YTextLabel label(&s.host, &s.box, "AB", r.flags);
        EXPECT_EQ(label.Draw(), 1);
        const auto d = s.Drawn();
        ASSERT_EQ(d.glyphs, 2u) << r.flags;
        EXPECT_EQ(d.left, float(r.x)) << r.flags;
        EXPECT_EQ(d.top, float(r.y)) << r.flags;
    }
}

TEST(YTextLabel, ALongCentredTextIsCutOnBothSides)
{
    LabelScreen s;
    YTextLabel label(&s.host, &s.box, std::string(40, 'M').c_str(), 0);
    // Taken before drawing, so that a clip left on the stack would show as a greater depth.
    const int32_t depth = s.canvas.ClipDepth();
    label.Draw();
    // The limits start inside out, so if no glyph were drawn the checks below would fail. Points
    // are stored as x, y pairs, hence the step of 2.
    float lo = 1e9f, hi = -1e9f;
    for (const CanvasCall& c : s.rend.Slot(5))
        for (size_t i = 0; i < c.points.size(); i += 2) {
            lo = std::min(lo, c.points[i]);
            hi = std::max(hi, c.points[i]);
        }
    EXPECT_NEAR(lo, 100.0f, 0.01f);
    EXPECT_NEAR(hi, 200.0f, 0.01f);
    EXPECT_EQ(s.canvas.ClipDepth(), depth);  // the label's clip is popped again
}

TEST(YTextLabel, ShadowCopyOnlyWithAShadowFontAndItsColourOnlyWhenSet)
{
    LabelScreen s;
    YTextLabel label(&s.host, &s.box, "A", 9);
    // An offset alone gives no shadow; the first draw still shows one glyph because the shadow
    // font is -1.
    label.SetShadowOffset(2, 3);
    label.SetFont(WidgetFixture::kFont, -1);
    label.Draw();
    EXPECT_EQ(s.Drawn().glyphs, 1u);
    s.rend.calls.clear();
    label.SetFont(WidgetFixture::kFont, WidgetFixture::kFont);
    label.SetColor(0x0000FF);
    label.Draw();
    auto tops = s.QuadTops();
    auto quads = s.Quads();
    ASSERT_EQ(quads.size(), 2u);
    // The shadow is drawn first so that the text lies over it, at 100 + 2 and 50 + 3.
    EXPECT_EQ(quads[0].second, 102.0f);
    EXPECT_EQ(tops[0], 53.0f);
    EXPECT_EQ(quads[1].second, 100.0f);
    // Without SetShadowColor both copies share the label's colour.
    auto colours = s.GlyphColours();
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0], colours[1]);
    s.rend.calls.clear();
    label.SetShadowColor(0x00FF00);
    label.Draw();
    colours = s.GlyphColours();
    ASSERT_EQ(colours.size(), 2u);
    // Only a difference is checked, which leaves the channel order of the recorded colours open.
    EXPECT_NE(colours[0], colours[1]);
}

TEST(YTextLabel, SpacingAppliesOnlyWithTheLabelsOwnFont)
{
    LabelScreen s;
    YTextLabel label(&s.host, &s.box, "AB", 9);
    label.SetValue(5.0f);
    label.SetColor(0xFFFFFF);  // colour only: no spacing
    label.Draw();
    auto q = s.Quads();
    ASSERT_EQ(q.size(), 2u);
    // Measured from left edge to left edge, so the glyph's own width cancels out and just the
    // added 5 remains in the comparison.
    const float plainGap = q[1].second - q[0].second;
    s.rend.calls.clear();
    label.SetFont(WidgetFixture::kFont, -1);
    label.Draw();
    q = s.Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[1].second - q[0].second, plainGap + 5.0f);
}

TEST(YTextLabel, TextBookkeeping)
{
    LabelScreen s;
    YTextLabel label(&s.host, &s.box, nullptr, 9);
    EXPECT_STREQ(label.GetText(), "");
    // The rectangle is emptied by hand so that the next change can be seen: right becomes 200, the
    // box's edge, if the label asks for a redraw and stays 0 if not.
    label.dirtyRect = {};
    // Null counts as the empty text, which is already set, so nothing is recorded.
    label.SetText(nullptr);
    EXPECT_EQ(label.dirtyRect.right, 0);
    label.SetText("Go");
    EXPECT_EQ(label.dirtyRect.right, 200);
    label.dirtyRect = {};
    label.SetText("Go");
    EXPECT_EQ(label.dirtyRect.right, 0);
    // Text is cut at 255 characters.
    label.SetText(std::string(300, 'x').c_str());
    EXPECT_EQ(std::string(label.GetText()), std::string(255, 'x'));
    label.Hide();
    s.rend.calls.clear();
    // A hidden label still reports 1 from Draw, so the return value does not tell whether anything
    // was drawn.
    EXPECT_EQ(label.Draw(), 1);
    EXPECT_TRUE(s.rend.calls.empty());
    EXPECT_EQ(label.GetTypeId(), 29);
    // IsKindOf accepts the label's own type id and also 1, but not an unrelated id such as 2.
    EXPECT_TRUE(label.IsKindOf(29));
    EXPECT_TRUE(label.IsKindOf(1));
    EXPECT_FALSE(label.IsKindOf(2));
}
