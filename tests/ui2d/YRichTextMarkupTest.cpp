// Rich-text markup: word scanning, attribute names, argument readers, and
// tags against the attribute state and the words left as text.

#include "ui2d/YRichTextMarkup.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/ui2d/WidgetFixture.h"
#include "ui2d/RichText.h"

namespace {

/// The words a text shows, joined as laid out: a space after a word with
/// space-after, nothing otherwise. Tags are parsed as they come.
std::string Shown(YRichTextMarkup& m, const char* text, int32_t drawing = 0)
{
    // NextWord and ParseTag both work on p itself, and apart from the separator skip nothing else
    // here moves it, so the loop ends only because they advance it.
    std::string out;
    const char* p = text;
    while (*p) {
        // The tilde is skipped like white space but adds nothing to the output. In "a~b" the word
        // "a" comes back without space-after, so the result is "ab" and not "a b".
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '~')
            ++p;
        if (!*p)
            break;
        const RichText::Word w = RichText::NextWord(p);
        // A tag adds no text of its own. NextWord leaves p at the start of the tag, which is where
        // ParseTag has to begin, and the effect shows only in m.state.
        if (w.isTag) {
            m.ParseTag(p, drawing);
            continue;
        }
        out.append(w.start, size_t(w.length));
        if (w.spaceAfter)
            out += ' ';
    }
    // The last word may carry space-after too, so trailing spaces are dropped and the expected
    // strings can end at their last letter.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

}  // namespace

TEST(RichText, WordsAndEscapes)
{
    struct Row {
        const char* text;
        const char* shown;
    };
    // A single slash ends a word and shows as a space, while a doubled one shows as one slash
    // inside the word. The backslashes are doubled once more by C++: "a\\\\b" is the text a\\b,
    // which shows as a\b. The closing tag in "5/e(rgb)sec." has nothing to close, yet it still
    // parts the two words.
    const Row rows[] = {
        {"and/or", "and or"},
        {"and//or", "and/or"},
        {"a~b", "ab"},
        {"5/e(rgb)sec.", "5 sec."},
        {"a\\\\b", "a\\b"},
        {"a/\\b", "a\\b"},
        {"x \\b(color,red)", "x b(color,red)"},  // a backslash needs "begin("
        {"one\ttwo\nthree", "one two three"},
    };
    for (const Row& r : rows) {
        YRichTextMarkup m(nullptr);
        EXPECT_EQ(Shown(m, r.text), r.shown) << r.text;
    }
}

TEST(RichText, AttributeNamesMatchAsPrefixes)
{
    struct Row {
        const char* name;
        int32_t id;
    };
    // Case is ignored and a shortened name is enough, but a longer one such as "colors" gives 0,
    // the result for no match. The empty name is a prefix of everything and yields 1. "font" in
    // full is 8, whereas "fon" and "font_" both give 5, so adding or removing one letter changes
    // the attribute. "back" gives 0 although two names begin with it.
    const Row rows[] = {
        {"c", 1},     {"COL", 1},  {"color", 1},      {"colors", 0},   {"rgb", 2}, {"f", 5},      {"fon", 5},
        {"font_", 5}, {"font", 8}, {"l", 3},          {"line_sp", 3},  {"p", 4},   {"par_sp", 4}, {"u", 9},
        {"a", 10},    {"back", 0}, {"back_color", 6}, {"back_rgb", 7}, {"", 1},    {"bold", 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(RichText::LookupAttribute(r.name, int32_t(std::strlen(r.name))), r.id) << r.name;
}

TEST(RichText, NumbersAreWholeTokensInRange)
{
    struct IntRow {
        const char* text;
        bool ok;
        int32_t value;
    };
    // The whole token must be a number, so "12px" fails instead of reading as 12. INT32_MAX is the
    // last value accepted; one more is refused, not wrapped or clamped.
    const IntRow ints[] = {{"12", true, 12},
                           {"-7", true, -7},
                           {"+3", true, 3},
                           {"12px", false, 0},
                           {"0x10", false, 0},
                           {"", false, 0},
                           {"2147483647", true, INT32_MAX},
                           {"2147483648", false, 0},
                           {"99999999999999999999", false, 0},
                           {"-", false, 0}};
    for (const IntRow& r : ints) {
        const char* p = r.text;
        int32_t v = 0;
        EXPECT_EQ(RichText::ReadInt(p, &v), r.ok) << r.text;
        // The value is compared only after a successful read, so what a failed read leaves in v is
        // not pinned down.
        if (r.ok) {
            EXPECT_EQ(v, r.value);
        }
    }
    struct FloatRow {
        const char* text;
        bool ok;
        float value;
    };
    // "inf" and "nan" are refused although the C library's strtof takes both. "1e99" is well
    // formed but beyond the range of a float, which ends near 3.4e38.
    const FloatRow floats[] = {{"1.5", true, 1.5f}, {"-2", true, -2.0f}, {"1e2", true, 100.0f}, {"1.5x", false, 0},
                               {"inf", false, 0},   {"nan", false, 0},   {"1e99", false, 0},    {"", false, 0}};
    for (const FloatRow& r : floats) {
        const char* p = r.text;
        float v = 0;
        EXPECT_EQ(RichText::ReadFloat(p, &v), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(v, r.value);
        }
    }
}

TEST(RichText, NamedColours)
{
    struct Row {
        const char* name;
        bool found;
        uint32_t rgb;
    };
    // Colours are 0xRRGGBB. Unlike attribute names, these must match in full, so "re" is not
    // found, though case is still ignored. Spelling matters per entry: "grey" exists and "gray"
    // does not, while "darkslategray" exists and "darkslategrey" does not.
    const Row rows[] = {{"black", true, 0x000000},
                        {"grey", true, 0x808080},
                        {"lightgrey", true, 0xD3D3D3},
                        {"darkslategray", true, 0x2F4F4F},
                        {"red", true, 0xFF0000},
                        {"Red", true, 0xFF0000},
                        {"aqua", true, 0x00FFFF},
                        {"cyan", true, 0x00FFFF},
                        {"darkgrey", true, 0x454545},
                        {"gray", false, 0},
                        {"darkslategrey", false, 0},
                        {"re", false, 0},
                        {"", false, 0}};
    for (const Row& r : rows) {
        uint32_t rgb = 0;
        EXPECT_EQ(RichText::FindColor(r.name, int32_t(std::strlen(r.name)), &rgb), r.found) << r.name;
        if (r.found) {
            EXPECT_EQ(rgb, r.rgb) << r.name;
        }
    }
}

TEST(YRichTextMarkup, TagsAgainstStateAndText)
{
    struct Row {
        const char* text;
        const char* shown;
        uint32_t textColor;
        uint32_t backColor;
        int32_t backAlpha;
        int32_t align;
    };
    // Colour components are clamped to a byte: 300, -5, 128 become FF, 00, 80. When an argument
    // cannot be read, the tag changes nothing and whatever follows that argument is shown as text:
    // 1.5 is no integer, so ",0,0)x" remains. An unknown font is different, since its tag is
    // swallowed whole. The two background tags close each other, and closing a colour beneath an
    // open alignment leaves the alignment at 3.
    const Row rows[] = {
        {"/b(color,red)Stabilizer/e(color) go", "Stabilizer go", 0x000001, 0, 0, 0},
        {"/B(COLOR,Red)x", "x", 0xFF0000, 0, 0, 0},
        {"/b(,red)x", "x", 0xFF0000, 0, 0, 0},
        {"/b(rgb,300,-5,128)x", "x", 0xFF0080, 0, 0, 0},
        {"/b(rgb,1.5,0,0)x", ",0,0)x", 0x000001, 0, 0, 0},
        {"/b(allign,Left)x", ")x", 0x000001, 0, 0, 0},
        {"/b(allign,c)x", "x", 0x000001, 0, 0, 2},
        {"/b(bold)x", ")x", 0x000001, 0, 0, 0},
        {"/b(color,nosuch)x", ")x", 0x000001, 0, 0, 0},
        {"/b(back_rgb,10,20,30,128)x", "x", 0x000001, 0x0A141E, 255, 0},
        {"/b(back_rgb,10,20,30,128)x/e(back_color)", "x", 0x000001, 0, 0, 0},
        {"/b(back_color,red,0)x/e(back_rgb)", "x", 0x000001, 0, 0, 0},
        {"\\begin(color,red)x", "x", 0xFF0000, 0, 0, 0},
        {"/b(color", "", 0x000001, 0, 0, 0},
        {"/e(color)x", "x", 0x000001, 0, 0, 0},
        {"/b(color,red)/b(allign,j)/e(color)x", "x", 0x000001, 0, 0, 3},
        {"/b(font,NoSuchFont)x", "x", 0x000001, 0, 0, 0},
    };
    for (const Row& r : rows) {
        YRichTextMarkup m(nullptr);
        // A start colour that is neither 0 nor a colour used in the rows lets a restored or
        // untouched value be told from a cleared one.
        m.state.textColor = 0x000001;
        EXPECT_EQ(Shown(m, r.text), r.shown) << r.text;
        EXPECT_EQ(m.state.textColor, r.textColor) << r.text;
        EXPECT_EQ(m.state.backColor, r.backColor) << r.text;
        EXPECT_EQ(m.state.backAlpha, r.backAlpha) << r.text;
        EXPECT_EQ(m.state.align, r.align) << r.text;
    }
}

TEST(YRichTextMarkup, SpacingUnderlineAndAcceptance)
{
    YRichTextMarkup m(nullptr);
    // ParseTag moves p past what it reads, so p is set anew before each call.
    const char* p = "/b(font_spacing,2)";
    EXPECT_EQ(m.ParseTag(p, 0), 1);
    EXPECT_EQ(m.state.fontSpacing, 2.0f);
    p = "/b(fon,3)";
    m.ParseTag(p, 0);
    EXPECT_EQ(m.state.fontSpacing, 3.0f);
    p = "/b(underline,1,2)";
    EXPECT_EQ(m.ParseTag(p, 0), 1);
    // The arguments are offset, then count. This inner tag sets 4 and 1, and closing it brings
    // back the outer tag's 1 and 2.
    p = "/b(u,4,1)";
    m.ParseTag(p, 0);
    EXPECT_EQ(m.state.underlineCount, 1);
    p = "/e(u)";
    m.ParseTag(p, 0);
    EXPECT_EQ(m.state.underlineOn, 0);  // off though an outer underline is open
    EXPECT_EQ(m.state.underlineCount, 2);
    EXPECT_EQ(m.state.underlineOffset, 1.0f);
    p = "/b(line_sp,1.5";  // applied and pushed, but not accepted without ")"
    EXPECT_EQ(m.ParseTag(p, 0), 0);
    EXPECT_EQ(m.state.lineSpacing, 1.5f);
    p = "/b(par_spacing,\n4 \n)";  // broken over lines, one line feed at each point
    EXPECT_EQ(m.ParseTag(p, 0), 1);
    EXPECT_EQ(m.state.parSpacing, 4.0f);
    // Still open are two font spacings, the outer underline, the line spacing and the paragraph
    // spacing; the inner underline was closed.
    EXPECT_EQ(m.OpenTags(), 5u);
    m.ClearAttrStack();
    EXPECT_EQ(m.OpenTags(), 0u);
}

TEST(YRichTextMarkup, FontTagsSwitchAndRestoreTheFontAndItsColour)
{
    WidgetFixture f;
    ASSERT_EQ(f.opened, 1);
    uint8_t own[4];
    f.canvas.GetFontColor(own, WidgetFixture::kFont);
    // Font tags need a real canvas, unlike the other tests here, which pass null. The drawing
    // argument of 1 below goes with it, as the canvas font is checked as well.
    YRichTextMarkup m(&f.canvas);
    m.state.font = 0;
    m.state.textColor = 0x112233;
    // Colour, then font; the colour closes first from beneath the font.
    EXPECT_EQ(Shown(m, "/b(color,red)/b(font,blocky)x/e(color)y", 1), "x y");  // a tag breaks words
    EXPECT_EQ(m.state.font, WidgetFixture::kFont);
    EXPECT_EQ(f.canvas.CurrentFont(), WidgetFixture::kFont);
    EXPECT_EQ(m.state.textColor, 0x112233u);
    // The markup keeps its stack between calls, so this closes the font tag opened by the earlier
    // text.
    Shown(m, "/e(font)", 1);
    EXPECT_EQ(m.state.font, 0);
    uint8_t after[4];
    f.canvas.GetFontColor(after, WidgetFixture::kFont);
    EXPECT_EQ(std::memcmp(own, after, 3), 0);  // the font's own colour is back
    EXPECT_EQ(m.OpenTags(), 0u);
}
