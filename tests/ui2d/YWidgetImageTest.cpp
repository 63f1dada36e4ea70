// What the widgets draw through the OpenGL back end on the real driver
// (Mesa under Xvfb), 800 x 600 at 1:1: a button of four solid frames driven
// by pointer events, the game's pointer drawn last, and a text button's
// caption with its shadow in the hover look.

#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/YEventQueue.h"
#include "tests/ui2d/CanvasImageFixture.h"
#include "tests/ui2d/WidgetFixture.h"
#include "ui2d/YPixmapButton.h"
#include "ui2d/YRichTextBox.h"
#include "ui2d/YTextButton.h"
#include "ui2d/YTextLabel.h"
#include "ui2d/YWidgetList.h"
#include "ui2d/YWinMousePointer.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                   kYellow = 0xFFFFFF00;
constexpr int32_t kButton = 105;   // the animation of frames 100-103
constexpr int32_t kPointer = 104;  // an 8 x 8 yellow image

class YWidgetImage : public CanvasImageFixture {
protected:
    void SetUp() override
    {
        StartCanvas(SolidSet(100,
                             {{40, 20, kRed}, {40, 20, kGreen}, {40, 20, kBlue}, {40, 20, kWhite}, {8, 8, kYellow}},
                             {{0, 1, 2, 3}}));
        if (IsSkipped() || HasFatalFailure())
            return;
        host.canvas = &f->canvas;
    }
    /// Draws the widgets of the list, then the pointer, in one frame.
    GLFrame Draw(YWidgetList& list, YWidget* pointer)
    {
        EXPECT_EQ(rend->BeginFrame(), 1);
        rend->Begin2D(1);
        f->canvas.SetTarget(&f->target);
        list.Draw();
        if (pointer)
            pointer->Draw();
        rend->FlushPrimitive();
        return Present();
    }

    TestWidgetHost host;
};

/// The application state's pointer path: the pointer moves or takes the
/// button, then the screen dispatches at the hot spot.
struct PointerDriver {
    YWinMousePointer& pointer;
    YWidgetList& list;

    void Send(uint32_t id, int32_t w, int32_t l)
    {
        YEvent e;
        e.id = id;
        e.wParam = static_cast<uint32_t>(w);
        e.lParam = static_cast<uint32_t>(l);
        if (id == kEventPointerMove)
            pointer.MoveBy(w, l);
        if (id == kEventLeftButton) {
            pointer.SetPrimaryDown(w != 0 ? 1 : 0);
            pointer.SetFrame(w ? 1 : 0);
        }
        YPoint hot;
        pointer.GetHotSpotPos(&hot);
        int32_t handled = 0;
        list.DispatchPointer(&pointer, e, float(hot.x), float(hot.y), &handled, nullptr, nullptr);
        if (id == kEventPointerMove && pointer.IsPrimaryDown())
            pointer.SetFrame(handled ? 2 : 1);
    }
};

}  // namespace

TEST_F(YWidgetImage, AButtonFollowsThePointerThroughItsLooks)
{
    YPixmapButton button(&host, kButton, 3300);
    button.SetPos(100, 100, 1);
    YWinMousePointer pointer(&host);
    pointer.SetPixmap(kPointer);
    pointer.SetHotSpot(3, 2);
    const YRect display{0, 0, 800, 600};
    pointer.SetBounds(&display);
    pointer.SetPos(50, 50, 1);
    YWidgetList list;
    list.Add(&button);
    PointerDriver drive{pointer, list};

    struct Step {
        uint32_t event;
        int32_t w, l;
        int r, g, b;
    };
    const Step steps[] = {
        {kEventPointerMove, 0, 0, 255, 0, 0},     // normal
        {kEventPointerMove, 85, 65, 0, 0, 255},   // hover: the hot spot at (135, 115)
        {kEventLeftButton, 1, 0, 255, 255, 255},  // pressed
        {kEventLeftButton, 0, 0, 0, 0, 255},      // released: a click, hover again
        {kEventPointerMove, -100, 0, 255, 0, 0},  // out: normal
    };
    for (const Step& s : steps) {
        drive.Send(s.event, s.w, s.l);
        const GLFrame fr = Draw(list, &pointer);
        EXPECT_TRUE(NearColor(fr.Rgb(120, 110), s.r, s.g, s.b, 2)) << s.event << " " << s.w;
    }
    EXPECT_EQ(host.events, (std::vector<RecordedEvent>{{3300, 0, 0}, {kEventPlaneChanged, 0, 0}}));
    button.SetToggled(1);
    const GLFrame fr = Draw(list, &pointer);
    EXPECT_TRUE(NearColor(fr.Rgb(120, 110), 0, 255, 0, 2));
    // The pointer is drawn last, its top left at the hot spot minus (3, 2).
    EXPECT_TRUE(NearColor(fr.Rgb(35 - 3, 115 - 2), 255, 255, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(35 - 4, 115 - 2), 0, 0, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(35 + 4, 115 + 5), 255, 255, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(35 + 5, 115 + 6), 0, 0, 0, 2));
}

TEST_F(YWidgetImage, HoverMovesTheCaptionTwoRightThreeDownOverItsShadow)
{
    YTextButton button(&host);
    const YRect box{200, 200, 400, 240};
    button.Setup(&box, "A", 3301);
    button.align = 9;
    button.SetFont(CanvasFixture::kFont, CanvasFixture::kFont);
    button.SetColor(0x00FF00);
    button.SetDecorations("", "", "", "");
    YWidgetList list;
    list.Add(&button);
    auto litBox = [](const GLFrame& fr, int* box) {
        box[0] = box[1] = 100000;
        box[2] = box[3] = -1;
        for (int y = 150; y < 300; ++y)
            for (int x = 150; x < 450; ++x)
                if (fr.Rgb(x, y)[1] > 128) {
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x + 1);
                    box[3] = std::max(box[3], y + 1);
                }
    };
    const int glyphW = BlockyWidth('A');
    int b[4];
    litBox(Draw(list, nullptr), b);
    // Normal: the shadow at (3, 4) and the caption at (200, 200).
    EXPECT_EQ(b[0], 200);
    EXPECT_EQ(b[1], 200);
    EXPECT_EQ(b[2], 203 + glyphW);
    EXPECT_EQ(b[3], 214);
    button.SetState(YPixmapButton::kHover);
    litBox(Draw(list, nullptr), b);
    EXPECT_EQ(b[0], 202);
    EXPECT_EQ(b[1], 203);
    EXPECT_EQ(b[2], 203 + glyphW);
    EXPECT_EQ(b[3], 214);
}

TEST_F(YWidgetImage, LabelsPlaceClipAndShadowTheirText)
{
    auto litBox = [](const GLFrame& fr, int x0, int y0, int x1, int y1, int channel, int* box) {
        box[0] = box[1] = 100000;
        box[2] = box[3] = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (fr.Rgb(x, y)[size_t(channel)] > 128) {
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x + 1);
                    box[3] = std::max(box[3], y + 1);
                }
    };
    const YRect topLeft{100, 100, 200, 120}, centred{100, 200, 200, 220}, cut{100, 300, 200, 320},
        shadowed{100, 400, 200, 420};
    YTextLabel a(&host, &topLeft, "AB", 9);
    YTextLabel b(&host, &centred, "AB", 0);
    YTextLabel c(&host, &cut, std::string(40, 'M').c_str(), 9);
    YTextLabel d(&host, &shadowed, "AB", 9);
    for (YTextLabel* l : {&a, &b, &c, &d}) {
        l->SetFont(CanvasFixture::kFont, -1);
        l->SetColor(0x00FF00);
    }
    d.SetFont(CanvasFixture::kFont, CanvasFixture::kFont);
    d.SetShadowOffset(4, 5);
    d.SetShadowColor(0xFF0000);  // red shadow under a green text
    YWidgetList list;
    for (YWidget* w :
         {static_cast<YWidget*>(&a), static_cast<YWidget*>(&b), static_cast<YWidget*>(&c), static_cast<YWidget*>(&d)})
        list.Add(w);
    const GLFrame fr = Draw(list, nullptr);
    int32_t w = 0, h = 0;
    f->canvas.SelectFont(CanvasFixture::kFont);
    f->canvas.MeasureTextN("AB", &w, &h, -1);
    int box[4];
    litBox(fr, 50, 80, 250, 140, 1, box);
    EXPECT_EQ(box[0], 100);
    EXPECT_EQ(box[1], 100);
    EXPECT_EQ(box[2], 100 + w);
    EXPECT_EQ(box[3], 110);
    EXPECT_TRUE(NearColor(fr.Rgb(101, 105), 0, 255, 0, 2));
    litBox(fr, 50, 180, 250, 240, 1, box);
    EXPECT_EQ(box[0], 150 - w / 2);
    EXPECT_EQ(box[1], 210 - h / 2);
    litBox(fr, 50, 280, 250, 340, 1, box);
    EXPECT_EQ(box[0], 100);
    EXPECT_LE(box[2], 200);  // cut at the rectangle: glyphs run up to its edge, none beyond
    EXPECT_GE(box[2], 200 - BlockyWidth('M'));
    litBox(fr, 50, 380, 250, 440, 0, box);  // red: the shadow
    EXPECT_EQ(box[0], 104);
    EXPECT_EQ(box[1], 405);
    EXPECT_TRUE(NearColor(fr.Rgb(101, 401), 0, 255, 0, 2));  // the text over it
}

TEST_F(YWidgetImage, RichTextColourUnderlineJustificationAndBackground)
{
    YCanvas& c = f->canvas;
    c.SelectFont(CanvasFixture::kFont);
    auto width = [&](const char* t) {
        int32_t w = 0, h = 0;
        c.MeasureTextFit(t, &w, &h, -1);
        return w;
    };
    int32_t space = 0, sh = 0;
    c.MeasureChar(' ', &space, &sh);
    const int32_t margin = 4;
    const int32_t line1 = width("Use") + space + width("Turbo") + space + width("now");
    const YRect r{100, 100, 100 + 2 * margin + line1 + 3, 200};  // "fast" does not fit after "now"
    YRichTextBox box(&host);
    box.SetRect(&r);
    box.SetMargin(margin);
    box.SetFont(CanvasFixture::kFont, 0, 0, 0);
    box.SetColor(0xFFFFFF);
    box.SetAlign(3);
    box.SetText("Use /b(color,red)Turbo/e(color) now /b(underline,1,2)fast/e(underline)");
    const YRect r2{100, 300, 400, 340};
    YRichTextBox boxed(&host);
    boxed.SetRect(&r2);
    boxed.SetMargin(margin);
    boxed.SetFont(CanvasFixture::kFont, 0, 0, 0);
    boxed.SetColor(0xFFFFFF);
    boxed.SetText("/b(back_color,blue,255)Boxed/e(back_color) plain");
    YWidgetList list;
    list.Add(&box);
    list.Add(&boxed);
    const GLFrame fr = Draw(list, nullptr);
    ASSERT_EQ(box.lines.size(), 3u);  // wraps once: "fast" on line 2

    auto isRed = [&](int x, int y) {
        const auto p = fr.Rgb(x, y);
        return p[0] > 128 && p[1] < 64 && p[2] < 64;
    };
    auto isWhite = [&](int x, int y) {
        const auto p = fr.Rgb(x, y);
        return p[0] > 128 && p[1] > 128 && p[2] > 128;
    };
    const int top1 = r.top + margin, bottom1 = top1 + int(box.lines[0].height);
    int redLo = 100000, redHi = -1, whiteHi = -1;
    for (int y = top1; y < bottom1; ++y)
        for (int x = r.left; x < r.right + 5; ++x) {
            if (isRed(x, y)) {
                redLo = std::min(redLo, x);
                redHi = std::max(redHi, x + 1);
            }
            if (isWhite(x, y))
                whiteHi = std::max(whiteHi, x + 1);
        }
    // Red only in the second word's box: as wide as "Turbo", words on both sides.
    EXPECT_NEAR(redHi - redLo, width("Turbo"), 1);
    EXPECT_GT(redLo, r.left + margin + width("Use"));
    EXPECT_GT(whiteHi, redHi + space);
    // The justified first line reaches the right edge of the layout rectangle.
    EXPECT_NEAR(whiteHi, r.right - margin, 1);

    // Line 2: "fast" at the left, its underline two rows one below its box.
    const int top2 = top1 + int(box.lines[1].y);
    int glyphTop = -1, glyphBottom = -1, lineRight = -1;
    for (int y = top2; y < top2 + 20; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (isWhite(x, y)) {
                if (glyphTop < 0)
                    glyphTop = y;
                glyphBottom = y + 1;
                lineRight = std::max(lineRight, x + 1);
            }
    ASSERT_GE(glyphTop, 0);
    EXPECT_EQ(glyphBottom, glyphTop + 10 + 1 + 2);  // glyphs, one clear row, two underline rows
    const int wordLeft = r.left + margin;
    EXPECT_FALSE(isWhite(wordLeft + 1, glyphTop + 10));
    EXPECT_TRUE(isWhite(wordLeft + 1, glyphTop + 11));
    EXPECT_TRUE(isWhite(wordLeft + 1, glyphTop + 12));
    EXPECT_LT(lineRight, r.right - margin - 3);  // the last line is not stretched

    // The background box starts `margin` px left of its word.
    int blueLo = 100000;
    for (int x = r2.left - 5; x < r2.right; ++x) {
        const auto p = fr.Rgb(x, r2.top + margin + 5);
        if (p[2] > 128 && p[0] < 64 && p[1] < 64)
            blueLo = std::min(blueLo, x);
    }
    EXPECT_EQ(blueLo, r2.left);
}
