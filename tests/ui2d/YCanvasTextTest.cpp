// Fonts and text on the blocky test font: glyph c is a white bar
// (c % 7) + 3 wide that advances one more.

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/CanvasFixture.h"
#include "ui2d/YCanvas.h"

namespace {

// The base fixture opens the bank; this adds a loaded and selected font, so the tests can measure
// and draw at once.
struct TextCanvas : CanvasFixture {
    TextCanvas() : CanvasFixture(SolidSet(100, {{4, 4, 0xFFFF0000}}))
    {
        canvas.LoadFont(kFont, 1, 0);
        canvas.SelectFont(kFont);
    }
    /// The left edges of the drawn glyph quads.
    std::vector<float> GlyphLefts() const
    {
        std::vector<float> out;
        // Slot 5 records the glyph quads in drawing order. Points are stored as x, y pairs, so
        // steps of two visit the x values and the smallest is the left edge, whichever corner
        // comes first.
        for (const CanvasCall& c : rend.Slot(5)) {
            float lo = 1e9f;
            for (size_t i = 0; i < c.points.size(); i += 2)
                lo = std::min(lo, c.points[i]);
            out.push_back(lo);
        }
        return out;
    }
};

// The bar plus one clear column. For a, 97 % 7 = 6 gives a bar of 9 and an advance of 10; for b,
// 98 % 7 = 0 gives 3 and 4.
float Advance(int c) { return float(BlockyWidth(c) + 1); }

}  // namespace

TEST(YCanvasText, MeasurementAddsSpacingBetweenAdvancingCharactersOnly)
{
    TextCanvas t;
    ASSERT_EQ(t.opened, 1);
    float w = 0, h = 0;
    ASSERT_EQ(t.canvas.MeasureTextRaw("ab", &w, &h, -1), 1);
    EXPECT_EQ(w, Advance('a') + Advance('b'));
    EXPECT_EQ(h, 10.0f);
    // One gap between two characters: 10 + 4 + 1 = 15. Spacing after the last one would give 16.
    t.canvas.SetFontSpacing(1.0f, 0);
    t.canvas.MeasureTextRaw("ab", &w, &h, -1);
    EXPECT_EQ(w, Advance('a') + Advance('b') + 1);
    // The literal is split because a hex escape takes in every hex digit after it, and the b would
    // become part of the character code.
    t.canvas.MeasureTextRaw("a\x01"
                            "b",
                            &w, &h, -1);  // advance 0 adds nothing
    EXPECT_EQ(w, Advance('a') + Advance('b') + 1);
    // The count stops the measurement after two characters, and no gap is added for the c that is
    // left out.
    t.canvas.MeasureTextRaw("abc", &w, &h, 2);
    EXPECT_EQ(w, Advance('a') + Advance('b') + 1);
    // The transform's spacing offset joins the font's spacing.
    t.canvas.SetTransformColor(0, 0, 0, 1, 1, 1, 1, 1, 1, 2.0f, 0.0f);
    t.canvas.MeasureTextRaw("ab", &w, &h, -1);
    EXPECT_EQ(w, Advance('a') + Advance('b') + 3);
    t.canvas.PopTransform();
    // The last glyph's image ends one before its advance.
    int wn = 0, hn = 0, wf = 0, hf = 0;
    t.canvas.MeasureTextN("ab", &wn, &hn, -1);
    t.canvas.MeasureTextFit("ab", &wf, &hf, -1);
    EXPECT_EQ(wf - wn, 1);
    // An empty text has no last glyph to trim, so the width must be 0 and not -1.
    t.canvas.MeasureTextN("", &wn, &hn, -1);
    EXPECT_EQ(wn, 0);
    int cw = 0, ch = 0;
    t.canvas.MeasureChar('a', &cw, &ch);
    // A single character is measured with its spacing: 10 + 1 = 11.
    EXPECT_EQ(cw, int(Advance('a')) + 1);
    t.canvas.SelectFont(0);
    EXPECT_EQ(t.canvas.SelectFont(0), 0);
}

TEST(YCanvasText, DrawnGlyphsSitAtTheMeasuredPlacesInOneBatch)
{
    TextCanvas t;
    t.canvas.SetFontSpacing(2.0f, 0);
    t.canvas.SetFontColorPacked(0x00FF00, 0);
    // Drops the calls made while setting up, so the indexes into calls and slots below start at
    // the text.
    t.rend.calls.clear();
    ASSERT_EQ(t.canvas.DrawText("a b", 100, 50, -1), 1);
    const std::vector<float> lefts = t.GlyphLefts();
    ASSERT_EQ(lefts.size(), 3u);  // the space's glyph is the blank frame, advancing 4
    EXPECT_EQ(lefts[0], 100.0f);
    // With a at 100 the space starts at 112 and b at 118. The pen ends at 122, since no spacing
    // follows the last character.
    EXPECT_EQ(lefts[1], 100.0f + Advance('a') + 2);
    EXPECT_EQ(lefts[2], lefts[1] + 4 + 2);
    EXPECT_EQ(t.canvas.PenX(), lefts[2] + Advance('b'));
    const std::vector<int> slots = t.rend.Slots();
    EXPECT_EQ(slots[0], 15);
    EXPECT_EQ(slots[1], 8);
    EXPECT_EQ(t.rend.calls[1].args[0], 12);  // 4 vertices for each of 3 characters
    // Glyphs are drawn in the font colour; after the text the colour is white.
    const std::vector<CanvasCall> colours = t.rend.Slot(12);
    ASSERT_GE(colours.size(), 2u);
    // Skips the last colour call, which sets the white checked after the loop.
    for (size_t i = 0; i + 1 < colours.size(); ++i)
        EXPECT_EQ(uint32_t(colours[i].args[0]), 0xFF00FF00u);
    EXPECT_EQ(uint32_t(colours.back().args[0]), 0xFFFFFFFFu);
    EXPECT_EQ(slots[slots.size() - 2], 7);
    // Outside mode 2 only the pen moves.
    t.canvas.SetMode(YCanvas::kModeSoftware);
    t.rend.calls.clear();
    ASSERT_EQ(t.canvas.DrawText("ab", 10, 5, -1), 1);
    EXPECT_TRUE(t.rend.calls.empty());
    // The pen moves just as when drawing: 10 + 10 + 2 + 4 = 26.
    EXPECT_EQ(t.canvas.PenX(), 10 + Advance('a') + 2 + Advance('b'));
}

TEST(YCanvasText, DrawNumberCentresDigitsInCellsWithSeparators)
{
    TextCanvas t;
    DigitArray d;
    d.SetNumber(1234567);
    t.rend.calls.clear();
    // Eight cells of 20 pixels for seven digits, so the number is aligned right and cell 0 is left
    // over.
    ASSERT_EQ(t.canvas.DrawNumber(d, 0, 0, 20, 8, CanvasFixture::kFont, 0xFFFFFF, 1), 1);
    const std::vector<float> lefts = t.GlyphLefts();
    // The separators first (before the digits at index 5 and 2), then the
    // seven digits; the first cell stays empty.
    ASSERT_EQ(lefts.size(), 2u + 7u);
    int cw = 0, ch = 0;
    t.canvas.MeasureChar(',', &cw, &ch);
    // The digit at index i sits in cell 7 - i, so index 5 begins at x 40. The comma measures 6: 40
    // - (6 + 4) / 2 + 2 = 37, and the second one lands at 97 in the same way.
    EXPECT_EQ(lefts[0], float(2 * 20 - (cw + 4) / 2 + 2));  // before the 2, the digit at index 5
    EXPECT_EQ(lefts[1], float(5 * 20 - (cw + 4) / 2 + 2));  // before the 5, index 2
    for (int k = 0; k < 7; ++k) {
        const char digit = char('1' + k);
        t.canvas.MeasureChar(digit, &cw, &ch);
        // The digit 1 measures 4, so it starts (20 - 4) / 2 = 8 into its cell, at x 28.
        EXPECT_EQ(lefts[2 + size_t(k)], float((k + 1) * 20 + (20 - cw) / 2)) << digit;
    }
    // DrawNumber must undo its own change of font and colour.
    EXPECT_EQ(t.canvas.TextStackDepth(), 0);

    DigitArray e;
    e.SetNumber(1203);
    // Digits are stored lowest first, and the unused places up to 20 are zero.
    const int want[20] = {3, 0, 2, 1};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(e.digits[i], want[i]);
}

TEST(YCanvasText, PushAndPopRestoreFontSpacingAndColour)
{
    TextCanvas t;
    t.canvas.SetFontColorPacked(0x336699, 0);
    t.canvas.SetFontSpacing(1.5f, 0);
    // Font 0 stands for the current font here: the new spacing and colour show up in the state of
    // kFont.
    t.canvas.PushFontSpacing(0, 0xFF0000, 4.0f);
    EXPECT_EQ(t.canvas.FontState(CanvasFixture::kFont)->spacing, 4.0f);
    EXPECT_EQ(t.canvas.FontState(CanvasFixture::kFont)->colour[2], 0xFF);
    t.canvas.PushColor(0x00FF00);
    t.canvas.PopTextState();
    t.canvas.PopTextState();
    const YFontState* s = t.canvas.FontState(CanvasFixture::kFont);
    EXPECT_EQ(s->spacing, 1.5f);
    // Colours are packed red first but stored blue first, so 0x336699 reads back as 0x99, 0x66,
    // 0x33.
    EXPECT_EQ(s->colour[0], 0x99);  // the coloured font stays coloured
    EXPECT_EQ(s->colour[1], 0x66);
    EXPECT_EQ(s->colour[2], 0x33);
    EXPECT_EQ(t.canvas.CurrentFont(), CanvasFixture::kFont);
    t.canvas.PopTextState();  // an empty stack: nothing
    EXPECT_EQ(t.canvas.CurrentFont(), CanvasFixture::kFont);

    uint8_t grey[3];
    // Here font 0 is not the current font, whose first byte is 0x99; it gives a middle value of
    // 128.
    t.canvas.GetFontColor(grey, 0);
    EXPECT_EQ(grey[0], 128);
    // Filled with ones so that the zero below proves the call wrote to it.
    uint8_t unknown[3] = {1, 1, 1};
    t.canvas.GetFontColor(unknown, 99);
    EXPECT_EQ(unknown[0], 0);
    EXPECT_EQ(t.canvas.FindFontByName("bLoCkY"), CanvasFixture::kFont);
    EXPECT_EQ(t.canvas.FindFontByName("none"), 0);
    YCanvas empty;
    EXPECT_EQ(empty.SetFontColorPacked(0xFFFFFF, 0), 0);  // no current font
}

TEST(YCanvasText, FormattedTextIsCutAndReadsLongsAs32Bits)
{
    TextCanvas t;
    t.canvas.SetMode(YCanvas::kModeSoftware);  // the pen tells the width
    // The argument is passed as int32_t on purpose, to match the 32-bit reading of %ld. A wider
    // read could disturb the value or the string after it.
    ASSERT_EQ(t.canvas.DrawTextFormat(0, 0, "%ld%s", int32_t(7), "a"), 1);
    EXPECT_EQ(t.canvas.PenX(), Advance('7') + Advance('a'));
    const std::string longText(3000, 'a');
    ASSERT_EQ(t.canvas.DrawTextFormat(0, 0, "%s", longText.c_str()), 1);
    // Of the 3000 characters 1023 are left, which puts the pen at 10230.
    EXPECT_EQ(t.canvas.PenX(), 1023 * Advance('a'));
}

TEST(YCanvasText, MeasurementsSaturateAtTheIntegerRange)
{
    TextCanvas t;
    struct Row {
        float spacing;
        int32_t height;
        int32_t width, measuredHeight;
    };
    // The spacing of 3e9 lies beyond INT32_MAX, about 2.147e9, on either side of zero. In the last
    // row the height is the extreme: INT32_MAX rounds up to 2147483648 as a float, so a plain
    // conversion back would overflow.
    const Row rows[] = {
        {3e9f, 10, INT32_MAX, 10},
        {-3e9f, 10, INT32_MIN, 10},
        {0.0f, INT32_MAX, int32_t(Advance('a') + Advance('b')), INT32_MAX},
    };
    for (const Row& r : rows) {
        // Written straight into the loaded record, which the measuring calls read on each use.
        t.canvas.FontRecord(CanvasFixture::kFont)->height = r.height;
        t.canvas.SetFontSpacing(r.spacing, 0);
        int32_t w = 0, h = 0;
        ASSERT_EQ(t.canvas.MeasureTextFit("ab", &w, &h, -1), 1);
        EXPECT_EQ(w, r.width) << r.spacing;
        EXPECT_EQ(h, r.measuredHeight) << r.spacing;
        ASSERT_EQ(t.canvas.MeasureChar('a', &w, &h), 1);
        EXPECT_EQ(h, r.measuredHeight) << r.spacing;
    }
}
