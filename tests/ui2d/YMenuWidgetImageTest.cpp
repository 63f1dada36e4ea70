// What the option widgets, the stat bar, the edit field, the compass and a
// faded sprite draw through the OpenGL back end on the real driver (Mesa
// under Xvfb), 800 x 600 at 1:1, with the demo menu art and fonts.

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui2d/CanvasImageFixture.h"
#include "tests/ui2d/WidgetFixture.h"
#include "tools/mkdata/banks/BankWriter.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YCheckBox.h"
#include "ui2d/YCompassSource.h"
#include "ui2d/YDialGauge.h"
#include "ui2d/YEditField.h"
#include "ui2d/YOptionSelector.h"
#include "ui2d/YPixmapWidget.h"
#include "ui2d/YStatBar.h"
#include "ui2d/YTextLabel.h"
#include "ui2d/YWidgetList.h"

namespace {

constexpr int32_t kPanel = 3141;  // a 48 x 48 panel of the demo art

class YMenuWidgetImage : public CanvasImageFixture {
protected:
    void SetUp() override
    {
        StartCanvas(SolidSet(100, {{40, 20, 0xFFFF0000}}));
        if (IsSkipped() || HasFatalFailure())
            return;
        // The demo menu bank in place of the test bank: Set 3101 and fonts 320, 321.
        ASSERT_TRUE(WriteMenuBank(f->dir.Path()));
        f->canvas.CloseBanks();
        ASSERT_EQ(f->canvas.OpenGraphicsBank(3100, f->dir.File("sv_menu.bmb").c_str(), 0), 1);
        ASSERT_EQ(f->canvas.LoadSet(3101, 0, 1), 1);
        ASSERT_EQ(f->canvas.LoadFont(320, 1, 0), 1);
        ASSERT_EQ(f->canvas.LoadFont(321, 1, 0), 1);
        host.canvas = &f->canvas;
    }
    GLFrame Draw(const std::vector<YWidget*>& widgets)
    {
        EXPECT_EQ(rend->BeginFrame(), 1);
        rend->Begin2D(1);
        f->canvas.SetTarget(&f->target);
        for (YWidget* w : widgets)
            w->Draw();
        rend->FlushPrimitive();
        return Present();
    }
    /// Columns of a box holding a pixel brighter than the threshold (sum of channels).
    static std::pair<int, int> BrightColumns(const GLFrame& fr, int x0, int y0, int x1, int y1, int threshold)
    {
        int lo = x1, hi = x0 - 1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::vector<int> p = fr.Rgb(x, y);
                if (p[0] + p[1] + p[2] > threshold) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
            }
        return {lo, hi};
    }
    static int Sum(const std::vector<int>& p) { return p[0] + p[1] + p[2]; }

    TestWidgetHost host;
};

struct OneCarRace : YCompassSource {
    float MaxDistance() override { return 2.5f; }
    int32_t GameMode() override { return 0; }
    int32_t LapMode() override { return 0; }
    bool Reference(YCompassCar* out) override { return *out = YCompassCar{}, true; }
    int32_t NextCheckpoint() override { return 0; }
    bool CheckpointTaken(int32_t) override { return false; }
    int32_t CarCount() override { return 1; }
    bool Car(int32_t, YCompassCar* out) override
    {
        *out = YCompassCar{};
        out->pos[1] = 125.0f;  // 125 units ahead: 32.5 px up
        out->state = 2;
        return true;
    }
    int32_t CheckpointCount() override { return 0; }
    bool Checkpoint(int32_t, float*) override { return false; }
    int32_t ItemCount() override { return 0; }
    bool Item(int32_t, float*, bool*) override { return false; }
    int32_t DefenceCount() override { return 0; }
    bool Defence(int32_t, YCompassDefence*) override { return false; }
    int32_t CoursePointCount() override { return 0; }
    bool CoursePoint(int32_t, float*) override { return false; }
};

}  // namespace

TEST_F(YMenuWidgetImage, OptionSelectorAndCheckBoxLooks)
{
    static const char* const kNames[3] = {"A", "B", "C"};
    const int32_t two[3] = {1, 0, 1}, one[3] = {1, 0, 0};
    YOptionSelector many(&host, "x", 8, 1, 2, 0), single(&host, "y", 8, 1, 2, 0);
    many.SetOptions(20, 20, 3, kNames, two);
    single.SetOptions(20, 120, 3, kNames, one);
    YCheckBox on(&host, 400, 20, "", 3, 1), off(&host, 400, 120, "", 4, 0);
    const GLFrame fr = Draw({&many, &single, &on, &off});
    // The plates differ: 3128 with two choices, the grey 3129 with one.
    const std::vector<int> plateMany = fr.Rgb(30, 70), plateOne = fr.Rgb(30, 170);
    EXPECT_GT(std::abs(Sum(plateMany) - Sum(plateOne)), 60) << plateMany[0] << " " << plateOne[0];
    // The checked box shows green, the unchecked one none.
    auto green = [&](const YRect& b) {
        int n = 0;
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) {
                const std::vector<int> p = fr.Rgb(x, y);
                n += p[1] > p[0] + 60 && p[1] > p[2] + 60;
            }
        return n;
    };
    EXPECT_GT(green(on.box), 20);
    EXPECT_EQ(green(off.box), 0);
}

TEST_F(YMenuWidgetImage, AStatBarHalfwayThroughItsSlide)
{
    YStatBar bar(&host, 0);
    bar.SetPos(100, 300, 0);
    const GLFrame empty = Draw({&bar});  // at 0: the fill lies left of its clip
    bar.SetTarget(1.0f);
    bar.Update(0.125f);  // s = 0.5: the fill's right edge at 100 + 205 + 120
    const GLFrame half = Draw({&bar});
    bar.Update(0.2f);
    const GLFrame full = Draw({&bar});
    auto differs = [&](const GLFrame& a, const GLFrame& b, int x) {
        return std::abs(Sum(a.Rgb(x, 310)) - Sum(b.Rgb(x, 310))) > 40;
    };
    EXPECT_TRUE(differs(half, empty, 100 + 300));   // filled left of the edge
    EXPECT_FALSE(differs(half, empty, 100 + 345));  // not right of it
    EXPECT_TRUE(differs(full, empty, 100 + 345));   // the finished slide fills it
}

TEST_F(YMenuWidgetImage, AnUnfocusedFieldShowsPolishBytesAndTypingWidensIt)
{
    const YRect r{100, 400, 500, 424};
    YEditField field(&host, &r, "\xB9\xEA", 20);
    field.SetFont(320, 0, 0, 0);
    const GLFrame before = Draw({&field});
    const auto cols = BrightColumns(before, 100, 400, 500, 426, 500);
    ASSERT_LE(cols.first, cols.second) << "the two glyphs are drawn";
    field.SetFocus(1);
    field.OnChar('W');
    field.OnChar(0xB3);
    field.SetFocus(0);
    const GLFrame after = Draw({&field});
    const auto wider = BrightColumns(after, 100, 400, 500, 426, 500);
    EXPECT_GT(wider.second, cols.second + 10);
}

TEST_F(YMenuWidgetImage, TheCompassBlipAndAHalfFadedSprite)
{
    OneCarRace race;
    YDialGauge compass(&host);
    compass.source = &race;
    YAnimSpriteItem dial(&host, nullptr);
    YAnimSpriteItem full(&host, new YPixmapWidget(&host, kPanel, 500, 400));
    YAnimSpriteItem faded(&host, new YPixmapWidget(&host, kPanel, 600, 400));
    faded.GetKeyframe(0)->alpha = 0.5f;
    EXPECT_EQ(rend->BeginFrame(), 1);
    rend->Begin2D(1);
    f->canvas.SetTarget(&f->target);
    f->canvas.PushTransform(200.0f, 200.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    compass.Draw();
    f->canvas.PopTransform();
    full.Draw();
    faded.Draw();
    rend->FlushPrimitive();
    const GLFrame fr = Present();
    // The white car blip centred 32.5 px above the disc centre, nothing as
    // bright as it below the centre.
    auto brightest = [&](int cx, int cy) {
        int best = 0;
        for (int y = cy - 6; y <= cy + 6; ++y)
            for (int x = cx - 6; x <= cx + 6; ++x)
                best = std::max(best, Sum(fr.Rgb(x, y)));
        return best;
    };
    EXPECT_GT(brightest(200, 200 - 32), brightest(200, 200 + 32) + 150);
    // The same panel at half strength over black.
    const std::vector<int> a = fr.Rgb(520, 420), b = fr.Rgb(620, 420);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(b[size_t(c)], a[size_t(c)] / 2, 8) << c;
    EXPECT_GT(Sum(a), 60);
}

// The demo art as a player reads it: letters with descenders reach below
// the baseline, the pointer's three frames differ, and a wide option field
// shows no seam where its pieces meet.
TEST_F(YMenuWidgetImage, DescendersPointerFramesAndASeamlessOptionField)
{
    YOptionSelector wide(&host, "x", 8, 1, 2, 2);
    static const char* const kNames[2] = {"A", "B"};
    wide.SetOptions(20, 300, 2, kNames, nullptr);
    EXPECT_EQ(rend->BeginFrame(), 1);
    rend->Begin2D(1);
    f->canvas.SetTarget(&f->target);
    f->canvas.SelectFont(320);
    f->canvas.DrawText("aceou", 20, 20, -1);
    f->canvas.DrawText("gjpqy", 220, 20, -1);
    for (int k = 0; k < 3; ++k)
        f->canvas.DrawPixmapAt(3150, 420 + 40 * k, 20, k, 0);
    wide.Draw();
    rend->FlushPrimitive();
    const GLFrame fr = Present();
    // The lowest bright row of each word.
    auto lowest = [&](int x0, int x1) {
        int low = -1;
        for (int y = 0; y < 80; ++y)
            for (int x = x0; x < x1; ++x)
                if (Sum(fr.Rgb(x, y)) > 300)
                    low = y;
        return low;
    };
    const int plain = lowest(20, 200), descending = lowest(220, 400);
    ASSERT_GT(plain, 20);
    EXPECT_GE(descending, plain + 2) << plain << " " << descending;
    // Inside the pointer's body, one place in each frame.
    const std::vector<int> p0 = fr.Rgb(420 + 6, 20 + 12), p1 = fr.Rgb(460 + 6, 20 + 12), p2 = fr.Rgb(500 + 6, 20 + 12);
    EXPECT_GT(std::abs(p0[0] - p1[0]) + std::abs(p0[1] - p1[1]) + std::abs(p0[2] - p1[2]), 60);
    EXPECT_GT(std::abs(p1[0] - p2[0]) + std::abs(p1[1] - p2[1]) + std::abs(p1[2] - p2[2]), 60);
    EXPECT_GT(std::abs(p0[0] - p2[0]) + std::abs(p0[1] - p2[1]) + std::abs(p0[2] - p2[2]), 60);
    // Where the field's second piece begins (x = left + 151), half way down.
    const int mid = 300 + 15, join = 20 + 151;
    EXPECT_LT(std::abs(Sum(fr.Rgb(join, mid)) - Sum(fr.Rgb(join - 3, mid))), 40)
        << Sum(fr.Rgb(join, mid)) << " " << Sum(fr.Rgb(join - 3, mid));
}

// A white caption with the text font's shadow font over a bright sky: the
// shadow is dark (the bank's black glyphs), one offset below and right of
// the white letters, not a second white caption.
TEST_F(YMenuWidgetImage, ACaptionsShadowFontDrawsADarkShadow)
{
    ASSERT_EQ(f->canvas.LoadFont(323, 1, 0), 1);
    ASSERT_EQ(f->canvas.FontRecord(320)->shadowFont, 323);
    const YRect r{100, 100, 300, 140};
    YTextLabel label(&host, &r, "HIH", YTextLabel::kLeft | YTextLabel::kTop);
    label.SetFont(320, 323);
    label.SetShadowOffset(3, 3);
    label.SetColor(0xFFFFFF);
    EXPECT_EQ(rend->BeginFrame(), 1);
    rend->Begin2D(1);
    f->canvas.SetTarget(&f->target);
    f->canvas.PushColor(0xA0C8F0);
    f->canvas.FillRect(80, 80, 320, 160);
    f->canvas.PopTextState();
    label.Draw();
    rend->FlushPrimitive();
    const GLFrame fr = Present();
    int white = 0, dark = 0, shifted = 0;
    for (int y = 95; y < 145; ++y)
        for (int x = 95; x < 305; ++x) {
            const int s = Sum(fr.Rgb(x, y));
            white += s > 700;
            dark += s < 150;
            shifted += s < 150 && Sum(fr.Rgb(x - 3, y - 3)) > 600;
        }
    EXPECT_GT(white, 40);
    EXPECT_GT(dark, 20);
    // The dark pixels are the letters' copy one offset away.
    EXPECT_GT(shifted, dark / 2) << shifted << " of " << dark;
}
