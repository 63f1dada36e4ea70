// What the canvas draws through the OpenGL back end on the real driver
// (Mesa under Xvfb), read back pixel by pixel: 800 x 600, canvas textures
// without mipmaps, a bank of solid frames and the blocky font.

#include <memory>

#include <gtest/gtest.h>

#include "tests/ui2d/CanvasImageFixture.h"
#include "ui2d/YCanvas.h"

namespace {

constexpr float kPi = 3.14159265f;

// Each test starts inside an open 2D frame with the canvas aimed at the fixture's target. It
// draws, calls Frame() once and checks the returned pixels.
class YCanvasImage : public CanvasImageFixture {
protected:
    void SetUp() override
    {
        // Frames are numbered from 100, so the tests draw Pixmap 100 as the red 20 x 10 frame and
        // 101 as the white 30 x 30 one.
        StartCanvas(SolidSet(100, {{20, 10, 0xFFFF0000}, {30, 30, 0xFFFFFFFF}}));
        // A skip or fatal failure inside StartCanvas only leaves that function, so it is tested
        // here before rend and f are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(rend->BeginFrame(), 1);
        rend->Begin2D(1);
        f->canvas.SetTarget(&f->target);
    }
    // The flush comes before Present so that primitives still waiting in the renderer are part of
    // the picture read back.
    GLFrame Frame()
    {
        rend->FlushPrimitive();
        return Present();
    }
    /// The box of pixels whose green is above 128, inside the search box.
    static void LitBox(const GLFrame& fr, int x0, int y0, int x1, int y1, int* box)
    {
        // The box starts inverted. With no lit pixel it stays at 100000 and -1, which matches no
        // expected edge.
        box[0] = box[1] = 100000;
        box[2] = box[3] = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (fr.Rgb(x, y)[1] > 128) {
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], y);
                    // The right and bottom edges are exclusive: a lit column 19 gives 20, the same
                    // convention as the FillRect arguments.
                    box[2] = std::max(box[2], x + 1);
                    box[3] = std::max(box[3], y + 1);
                }
    }
};

}  // namespace

TEST_F(YCanvasImage, PixmapCornersClipsAndBlends)
{
    YCanvas& c = f->canvas;
    // Covers x 100 to 119 and y 50 to 59. The checks below probe its corner pixels and the black
    // ones just outside.
    c.DrawPixmapAt(100, 100, 50, 0, 0);
    c.PushClipRect(0, 0, 210, 600, 0);
    // Unclipped it would reach x 219; the clip's exclusive right edge at 210 leaves x 200 to 209.
    c.DrawPixmapAt(100, 200, 50, 0, 0);
    c.PopClipRect();
    c.PushTransform(0, 0, 0, 1, 1, 0.5f);
    c.DrawPixmapAt(101, 300, 50, 0, 0);
    c.PopTransform();
    const GLFrame fr = Frame();
    EXPECT_TRUE(NearColor(fr.Rgb(100, 50), 255, 0, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(119, 59), 255, 0, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(120, 50), 0, 0, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(99, 50), 0, 0, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(100, 60), 0, 0, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(100, 49), 0, 0, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(209, 55), 255, 0, 0, 2));  // cut at the clip rectangle
    EXPECT_TRUE(NearColor(fr.Rgb(210, 55), 0, 0, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(315, 65), 128, 128, 128, 3));  // white at alpha 0.5 over black
}

TEST_F(YCanvasImage, RotatedAndMirroredTransforms)
{
    YCanvas& c = f->canvas;
    c.PushTransform(300, 100, kPi / 2, 1, 1, 1);  // local (x, y) lands at (300 + y, 100 - x)
    // The 20 x 10 frame turns into a 10 x 20 one: x runs from 300 to 309 and y from 80 to 99.
    c.DrawPixmapAt(100, 0, 0, 0, 0);
    c.PopTransform();
    c.PushTransform(500, 100, 0, -1, 1, 1);  // local x lands at 500 - x
    // Local x 0 to 20 becomes target x 500 down to 480, so pixels 480 to 499 are lit. A mirrored
    // quad must not be culled.
    c.DrawPixmapAt(100, 0, 0, 0, 0);
    c.PopTransform();
    const GLFrame fr = Frame();
    EXPECT_TRUE(NearColor(fr.Rgb(305, 90), 255, 0, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(300, 81), 255, 0, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(309, 99), 255, 0, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(310, 90), 0, 0, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(305, 79), 0, 0, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(305, 100), 0, 0, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(480, 105), 255, 0, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(499, 100), 255, 0, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(500, 105), 0, 0, 0, 2));
    EXPECT_TRUE(NearColor(fr.Rgb(479, 105), 0, 0, 0, 2));
}

TEST_F(YCanvasImage, FillsLinesAndTextLightTheirPixels)
{
    YCanvas& c = f->canvas;
    c.SetColor(0x00FF00);
    c.FillRect(10, 10, 20, 20);
    // The horizontal line takes x, y, end x and the vertical one x, y, end y. The end is exclusive
    // in both, so each lights 20 or 10 pixels in a strip one pixel thick.
    c.DrawHLine(30, 40, 50);
    c.DrawVLine(60, 40, 50);
    c.DrawRectOutline(100, 100, 110, 105);
    c.SelectFont(CanvasFixture::kFont);
    c.SetFontColorPacked(0x00FF00, 0);
    c.DrawText("ab", 200, 300, -1);
    const GLFrame fr = Frame();
    int box[4];
    LitBox(fr, 0, 0, 30, 30, box);
    EXPECT_EQ(box[0], 10);
    EXPECT_EQ(box[1], 10);
    EXPECT_EQ(box[2], 20);
    EXPECT_EQ(box[3], 20);
    LitBox(fr, 25, 35, 55, 45, box);
    EXPECT_EQ(box[0], 30);
    EXPECT_EQ(box[2], 50);
    EXPECT_EQ(box[1], 40);
    EXPECT_EQ(box[3], 41);
    LitBox(fr, 55, 35, 65, 55, box);
    EXPECT_EQ(box[0], 60);
    EXPECT_EQ(box[2], 61);
    EXPECT_EQ(box[1], 40);
    EXPECT_EQ(box[3], 50);
    LitBox(fr, 95, 95, 115, 110, box);
    EXPECT_EQ(box[0], 100);
    EXPECT_EQ(box[1], 100);
    EXPECT_EQ(box[2], 110);
    EXPECT_EQ(box[3], 105);
    EXPECT_TRUE(NearColor(fr.Rgb(104, 102), 0, 0, 0, 2));  // an outline, not a fill
    // The right side of the outline lies at x 109, the last column inside the exclusive edge 110.
    EXPECT_TRUE(NearColor(fr.Rgb(109, 102), 0, 255, 0, 2));
    int w = 0, h = 0;
    // MeasureTextN leaves out the gap after the last glyph, so its width is that of the lit
    // pixels: 10 for the advance of a plus 3 for the bar of b gives 13, and the box ends at x 213.
    ASSERT_EQ(c.MeasureTextN("ab", &w, &h, -1), 1);
    LitBox(fr, 150, 250, 300, 350, box);
    EXPECT_EQ(box[0], 200);
    EXPECT_EQ(box[1], 300);
    EXPECT_EQ(box[2], 200 + w);
    EXPECT_EQ(box[3], 300 + h);
    EXPECT_TRUE(NearColor(fr.Rgb(201, 305), 0, 255, 0, 2));  // in the font colour
}
