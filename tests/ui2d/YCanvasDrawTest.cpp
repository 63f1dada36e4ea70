// Drawing through the renderer interface: Sets cut into texture pages,
// pixmaps drawn as textured pieces, lines and fills, on a recording
// renderer.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/CanvasFixture.h"
#include "ui2d/YCanvas.h"

namespace {

/// Area of a convex polygon of x, y pairs.
double Area(const std::vector<float>& p)
{
    // Shoelace sum: the cross products of neighbouring corners add up to twice the signed area.
    // For the corners (0,0), (2,0), (2,1), (0,1) they are 0, 2, 2 and 0, which gives 4 / 2 = 2.
    // The absolute value makes the winding direction irrelevant.
    double a = 0;
    const size_t n = p.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        // The last corner pairs with the first, which closes the outline.
        const size_t j = (i + 1) % n;
        a += double(p[2 * i]) * p[2 * j + 1] - double(p[2 * j]) * p[2 * i + 1];
    }
    return std::fabs(a) / 2;
}

void Bounds(const std::vector<float>& p, float* b)
{
    // Writes least x, least y, greatest x and greatest y to b. The limits start inside out so that
    // the first point replaces them, and an empty list leaves them that way.
    b[0] = b[1] = 1e9f;
    b[2] = b[3] = -1e9f;
    for (size_t i = 0; i < p.size(); i += 2) {
        b[0] = std::min(b[0], p[i]);
        b[1] = std::min(b[1], p[i + 1]);
        b[2] = std::max(b[2], p[i]);
        b[3] = std::max(b[3], p[i + 1]);
    }
}

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

}  // namespace

TEST(YCanvasDraw, ASetOnOnePageKeepsItsPixelsAndRepeatsEachBorder)
{
    CanvasFixture f(SolidSet(100, {{20, 10, kRed}, {7, 30, kGreen}, {16, 16, kBlue}}));
    ASSERT_EQ(f.opened, 1);
    ASSERT_EQ(f.canvas.LoadSet(1, 0, 1), 1);
    const YLoadedSet& set = *f.canvas.LoadedSet(1);
    ASSERT_GE(set.pageCount, 1);
    ASSERT_EQ(set.textures.size(), size_t(set.pageCount));
    const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};  // blue low: FF RR GG BB
    for (int k = 0; k < 3; ++k) {
        // Piece k is the first piece of frame k, and next leads to the rest of the frame until it
        // turns negative.
        for (int32_t i = k; i >= 0; i = set.pieces[size_t(i)].next) {
            const YPiece& p = set.pieces[size_t(i)];
            const RecordedTexture& t = f.rend.textures.at(set.textures[size_t(p.page)]);
            EXPECT_EQ(t.format, 4);
            EXPECT_EQ(t.mipmaps, 1);
            // Texture coordinates are fractions of the page. Adding 0.5 before truncating rounds
            // to the nearest texel, so a product just below a whole number does not lose one.
            const int px = int(p.tx0 * float(t.width) + 0.5f), py = int(p.ty0 * float(t.height) + 0.5f);
            const int pw = int((p.tx1 - p.tx0) * float(t.width) + 0.5f),
                      ph = int((p.ty1 - p.ty0) * float(t.height) + 0.5f);
            // Areas are compared rather than sides because a piece may lie turned on the page,
            // with width and height swapped.
            EXPECT_EQ(pw * ph, (p.x1 - p.x0) * (p.y1 - p.y0));
            for (int y = py; y < py + ph; ++y)
                for (int x = px; x < px + pw; ++x)
                    ASSERT_EQ(t.At(x, y), colours[k]) << "frame " << k << " at " << x << ", " << y;
            // Filtering at a piece's edge can read the texel next to it, so the edge colour is
            // repeated there. The guards skip borders that would fall outside the page.
            if (py > 0) {
                EXPECT_EQ(t.At(px, py - 1), colours[k]);  // the border row above
            }
            if (px > 0) {
                EXPECT_EQ(t.At(px - 1, py), colours[k]);
            }
            if (px + pw < t.width - 1) {
                EXPECT_EQ(t.At(px + pw, py + ph - 1), colours[k]);
            }
        }
    }
    // Loading again only counts; releasing once keeps the texture, the last
    // release frees it through the renderer.
    ASSERT_EQ(f.canvas.LoadSet(1, 0, 1), 1);
    // Slot 1 creates textures. Its call count still equals the page count, so the second load has
    // created none.
    EXPECT_EQ(f.rend.Slot(1).size(), size_t(set.pageCount));
    ASSERT_EQ(f.canvas.ReleaseSet(1), 1);
    EXPECT_FALSE(f.rend.textures.at(1).freed);
    ASSERT_EQ(f.canvas.ReleaseSet(1), 1);
    for (const auto& [handle, t] : f.rend.textures)
        EXPECT_TRUE(t.freed) << handle;
}

TEST(YCanvasDraw, AFrameCutOverPagesIsDrawnWhole)
{
    // Pages are limited to 256 here, so a 640 x 480 frame cannot fit on one.
    CanvasFixture f(SolidSet(100, {{640, 480, kRed}}), 256);
    ASSERT_EQ(f.canvas.LoadSet(1, 0, 1), 1);
    const YLoadedSet& set = *f.canvas.LoadedSet(1);
    EXPECT_GT(set.pageCount, 1);
    f.rend.calls.clear();
    ASSERT_EQ(f.canvas.DrawPixmapAt(100, 30, 20, 0, 0), 1);
    double area = 0;
    for (const CanvasCall& c : f.rend.Slot(5)) {
        float b[4];
        Bounds(c.points, b);
        EXPECT_GE(b[0], 30.0f);
        EXPECT_GE(b[1], 20.0f);
        EXPECT_LE(b[2], 30.0f + 640.0f);
        EXPECT_LE(b[3], 20.0f + 480.0f);
        area += Area(c.points);
        // Every piece samples red texels.
        const RecordedTexture& t = f.rend.textures.at(c.texture);
        float u[4];
        Bounds(c.uvs, u);
        EXPECT_EQ(t.At(int((u[0] + u[2]) / 2 * float(t.width)), int((u[1] + u[3]) / 2 * float(t.height))), 0xFFFF0000u);
    }
    // All pieces lie within the frame's bounds, so a gap would make the total too small and an
    // overlap too large.
    EXPECT_NEAR(area, 640.0 * 480.0, 1.0);
    // Batch brackets: the transform, 8 with 16 quads' vertices, the pieces, 7.
    const std::vector<int> slots = f.rend.Slots();
    ASSERT_GE(slots.size(), 3u);
    EXPECT_EQ(slots[0], 15);
    EXPECT_EQ(slots[1], 8);
    EXPECT_EQ(f.rend.calls[1].args[0], 64);
    EXPECT_EQ(slots.back(), 7);
    // The Set was never released, so closing the banks has to free its textures.
    EXPECT_EQ(f.canvas.CloseBanks(), 1);
    for (const auto& [handle, t] : f.rend.textures)
        EXPECT_TRUE(t.freed) << handle;
}

TEST(YCanvasDraw, PremultipliedColoursAreUnmultipliedOnThePage)
{
    // Colour 200 at alpha 128 stored premultiplied: decoded about 100, back to about 199.
    PixmapImage img(4, 4, 0x80C8C8C8);
    PixmapEncodeOptions o;
    o.premultiply = true;
    BankSet s;
    s.firstPixmap = 100;
    s.frames.push_back({EncodePixmap(img, PixmapEncoding::JpegAlpha, o), {}});
    CanvasFixture f(s);
    ASSERT_EQ(f.canvas.LoadSet(1, 0, 1), 1);
    const RecordedTexture& t = f.rend.textures.at(f.canvas.LoadedSet(1)->textures[0]);
    const YPiece& p = f.canvas.LoadedSet(1)->pieces[0];
    // One texel in from the corner is surely image and not border.
    const uint32_t v = t.At(int(p.tx0 * float(t.width)) + 1, int(p.ty0 * float(t.height)) + 1);
    EXPECT_NEAR(int(v >> 24), 128, 2);
    EXPECT_NEAR(int(v & 0xFF), 199, 6);
}

TEST(YCanvasDraw, PixmapsTakeTheTransformColourAndClipExactly)
{
    CanvasFixture f(SolidSet(100, {{32, 16, kRed}}));  // one piece on a 32 x 16 page
    ASSERT_EQ(f.canvas.LoadSet(1, 0, 1), 1);
    // The last argument is the alpha that the drawing has to take on.
    f.canvas.PushTransform(0, 0, 0, 1, 1, 0.5f);
    f.rend.calls.clear();
    f.canvas.DrawPixmapAt(100, 0, 0, 0, 0);
    for (const CanvasCall& c : f.rend.Slot(12))
        EXPECT_EQ(uint32_t(c.args[0]) >> 24, 128u);  // 0.5 x 255 + 0.5, truncated
    f.canvas.PopTransform();

    // Half of the pixmap outside a clip rectangle: cut at it, texture
    // coordinates following.
    f.canvas.PushClipRect(0, 0, 16, 600, 0);
    f.rend.calls.clear();
    f.canvas.DrawPixmapAt(100, 0, 0, 0, 0);
    const auto polys = f.rend.Slot(5);
    ASSERT_EQ(polys.size(), 1u);
    float b[4];
    Bounds(polys[0].points, b);
    EXPECT_NEAR(b[2], 16.0f, 0.02f);
    const YPiece& p = f.canvas.LoadedSet(1)->pieces[0];
    float u[4];
    Bounds(polys[0].uvs, u);
    // In a turned piece the screen's x runs along the texture's y, so the cut shows in the second
    // texture coordinate instead of the first.
    const float half = p.rotated ? (p.ty0 + p.ty1) / 2 : (p.tx0 + p.tx1) / 2;
    EXPECT_NEAR(p.rotated ? u[3] : u[2], half, 1e-3f);
    f.canvas.PopClipRect();

    // An empty clip polygon draws nothing.
    f.canvas.PushClipRect(0, 0, 10, 10, 0);
    f.canvas.PushClipRect(50, 50, 60, 60, 0);
    f.rend.calls.clear();
    f.canvas.DrawPixmapAt(100, 0, 0, 0, 0);
    f.canvas.FillRect(0, 0, 100, 100);
    EXPECT_TRUE(f.rend.Slot(5).empty());
    EXPECT_TRUE(f.rend.Slot(10).empty());
}

TEST(YCanvasDraw, AnimationFramesAreClampedAndUnknownNumbersRefused)
{
    std::vector<SolidFrame> frames;
    std::vector<uint16_t> anim;
    // Frame k is 4 + k pixels wide, so the drawn area tells which frame was picked.
    for (int k = 0; k < 12; ++k) {
        frames.push_back({4 + k, 4, kRed});
        anim.push_back(uint16_t(k));
    }
    BankSet s = SolidSet(100, frames, {anim});
    // Numbers 100 to 111 name the twelve frames one by one, and the animation over them follows as
    // 112.
    s.numberedFrames = 12;
    CanvasFixture f(s);
    ASSERT_EQ(f.canvas.LoadSet(1, 0, 1), 1);
    EXPECT_EQ(f.canvas.GetPixmapFrameCount(112), 12);
    EXPECT_EQ(f.canvas.GetPixmapFrameCount(100), 1000001);
    EXPECT_EQ(f.canvas.GetPixmapFrameCount(999), -1);
    int frame = -1;
    const uint8_t* img = nullptr;
    ASSERT_EQ(f.canvas.GetFrameImages(112, &frame, &img, nullptr), 1);
    // The frame went in as -1 and is written back as 11, the last one, so out-of-range values are
    // corrected in the caller's variable.
    EXPECT_EQ(frame, 11);
    f.rend.calls.clear();
    ASSERT_EQ(f.canvas.DrawPixmapAt(112, 0, 0, 99, 0), 1);
    const auto polys = f.rend.Slot(5);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_NEAR(Area(polys[0].points), 15.0 * 4.0, 1e-3);  // frame 11 is 15 wide
    EXPECT_EQ(f.canvas.DrawPixmapAt(999, 0, 0, 0, 0), 0);
    f.canvas.SetMode(YCanvas::kModeSoftware);
    f.rend.calls.clear();
    EXPECT_EQ(f.canvas.DrawPixmapAt(100, 0, 0, 0, 0), 1);  // nothing drawn outside mode 2
    EXPECT_TRUE(f.rend.calls.empty());
}

TEST(YCanvasDraw, FillsAndLinesNamePixels)
{
    CanvasFixture f(SolidSet(100, {{4, 4, kRed}}));
    f.canvas.SetColor(0x102030);
    f.rend.calls.clear();
    f.canvas.FillRect(10, 10, 20, 20);
    auto fills = f.rend.Slot(10);
    ASSERT_EQ(fills.size(), 1u);
    // The colour was set without alpha, and the fill adds full alpha. The line further down passes
    // the plain 0x102030 instead.
    EXPECT_EQ(fills[0].colours[0], 0xFF102030u);
    float b[4];
    Bounds(fills[0].points, b);
    EXPECT_NEAR(b[0], 10, 0.02);
    EXPECT_NEAR(b[1], 10, 0.02);
    EXPECT_NEAR(b[2], 20, 0.02);
    EXPECT_NEAR(b[3], 20, 0.02);
    f.rend.calls.clear();
    f.canvas.FillRect(0, 0, 0, 10);  // empty
    f.canvas.FillRect(5, 5, 3, 8);   // reversed
    EXPECT_TRUE(f.rend.Slot(10).empty());

    f.rend.calls.clear();
    f.canvas.DrawHLine(10, 5, 20);
    auto lines = f.rend.Slot(9);
    ASSERT_EQ(lines.size(), 1u);
    // The ends are moved by 0.25 in x and 0.5 in y, so row 5 is drawn along y 5.5, through the
    // middle of its pixels.
    EXPECT_EQ(lines[0].args, (std::vector<double>{10.25, 5.5, 20.25, 5.5, double(0x102030)}));

    // Mode 1 writes 32-bit pixels: columns 10 to 19 of row 5.
    std::vector<uint32_t> pixels(64 * 16, 0);
    YSurfaceDesc soft;
    soft.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    soft.width = 64;
    soft.height = 16;
    // The pitch is in bytes, not pixels: 64 pixels of 4 bytes.
    soft.pitch = 64 * 4;
    soft.clipX1 = 64;
    soft.clipY1 = 16;
    f.canvas.SetTarget(&soft);
    f.canvas.SetMode(YCanvas::kModeSoftware);
    f.canvas.DrawHLine(10, 5, 20);
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(pixels[5 * 64 + size_t(x)], x >= 10 && x < 20 ? 0xFF102030u : 0u) << x;
    EXPECT_EQ(f.canvas.FillRect(0, 0, 0, 10), 0);
    EXPECT_EQ(f.canvas.FillRect(60, 14, 100, 100), 1);  // cut at the clip rectangle
    // The rectangle is cut to columns 60 to 63 and rows 14 and 15. Index 15 x 64 + 63 = 1023 is
    // the last element of the buffer, so an uncut fill would write past its end.
    EXPECT_EQ(pixels[15 * 64 + 63], 0xFF102030u);
    // Sloping lines are not drawn in this mode: the call returns 0, and pixel 0 is still clear at
    // the end.
    EXPECT_EQ(f.canvas.DrawLine(0, 0, 5, 5), 0);
    // The change takes effect without another SetTarget, so the canvas goes on reading the
    // caller's descriptor, which must outlive its use as the target.
    soft.bitsPerPixel = 16;  // other depths draw nothing
    EXPECT_EQ(f.canvas.FillRect(0, 0, 4, 4), 0);
    EXPECT_EQ(pixels[0], 0u);
}

TEST(YCanvasDraw, TheNullRendererGivesNoTextureAndDrawsNothing)
{
    CanvasFixture f(SolidSet(100, {{20, 10, kRed}, {64, 64, kGreen}}));
    // The renderer is removed before the Set is loaded. Each page still gets an entry in textures,
    // holding kNoTexture, and drawing reports 1 without reaching any renderer.
    f.canvas.SetRenderer(nullptr);
    ASSERT_EQ(f.canvas.LoadSet(1, 0, 1), 1);
    const YLoadedSet& set = *f.canvas.LoadedSet(1);
    ASSERT_GE(set.pageCount, 1);  // packed for a 16-pixel device
    for (int32_t handle : set.textures)
        EXPECT_EQ(handle, kNoTexture);
    EXPECT_EQ(f.canvas.DrawPixmapAt(101, 0, 0, 0, 0), 1);
    EXPECT_TRUE(f.rend.calls.empty());
}

TEST(YCanvasDraw, ASetBeyondThePackersLimitsIsRefusedWhole)
{
    // Each frame is a single pixel, so it is their number and not their area that the packer turns
    // down.
    std::vector<SolidFrame> frames(2001, SolidFrame{1, 1, kRed});
    CanvasFixture f(SolidSet(100, frames));
    ASSERT_EQ(f.opened, 1);
    // Whatever the refusal prints is captured and dropped to keep it out of the test log.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(f.canvas.LoadSet(1, 0, 1), 0);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    const YLoadedSet& set = *f.canvas.LoadedSet(1);
    // The Set's entry still exists after the failure but must hold nothing half loaded: no
    // reference, no data, no pieces.
    EXPECT_EQ(set.refCount, 0);
    EXPECT_TRUE(set.block.empty());
    EXPECT_TRUE(set.pieces.empty());
    EXPECT_TRUE(f.rend.Slot(1).empty());
    EXPECT_EQ(f.canvas.DrawPixmapAt(100, 0, 0, 0, 0), 1);  // a Set without pieces draws nothing
    EXPECT_TRUE(f.rend.Slot(5).empty());
}

TEST(YCanvasDraw, TurnedAndCutPiecesSampleTheImageWhereTheyAreDrawn)
{
    // Pixel (x, y) of each frame is red x, green y: every drawn point must
    // sample the texel of the image pixel under it.
    BankSet s;
    s.firstPixmap = 100;
    const int sizes[][2] = {{7, 30}, {40, 9}, {100, 70}};
    for (const auto& wh : sizes) {
        PixmapImage img(wh[0], wh[1]);
        for (int y = 0; y < wh[1]; ++y)
            for (int x = 0; x < wh[0]; ++x)
                img.At(x, y) = 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8;
        // Bgr24 stores the colours without loss, so the texels can be compared exactly.
        s.frames.push_back({EncodePixmap(img, PixmapEncoding::Bgr24), {}});
    }
    // With 64-pixel pages the 100 x 70 frame has to be cut.
    CanvasFixture f(s, 64);
    ASSERT_EQ(f.canvas.LoadSet(1, 0, 1), 1);
    bool sawRotated = false;
    for (int k = 0; k < 3; ++k) {
        f.rend.calls.clear();
        ASSERT_EQ(f.canvas.DrawPixmapAt(100 + k, 200, 100, 0, 0), 1);
        int64_t covered = 0;
        for (const CanvasCall& c : f.rend.Slot(5)) {
            ASSERT_EQ(c.points.size(), 8u);  // unclipped quads
            // Corner 0 is top left, corner 1 lies below it and corner 3 to its right, so index 3
            // holds the bottom y and index 6 the right x.
            const float x0 = c.points[0], y0 = c.points[1], x1 = c.points[6], y1 = c.points[3];
            const float u0 = c.uvs[0], v0 = c.uvs[1];
            // These are the changes of the texture coordinates per screen pixel, first along x and
            // then along y. For an upright piece dvx is 0, and a turned piece moves along the
            // texture's y as the screen's x grows.
            const float dux = (c.uvs[6] - u0) / (x1 - x0), dvx = (c.uvs[7] - v0) / (x1 - x0);
            const float duy = (c.uvs[2] - u0) / (y1 - y0), dvy = (c.uvs[3] - v0) / (y1 - y0);
            sawRotated = sawRotated || dvx != 0.0f;
            const RecordedTexture& t = f.rend.textures.at(c.texture);
            // Sampling at pixel centres, half a pixel in, keeps rounding away from the texel
            // borders.
            for (float py = y0 + 0.5f; py < y1; py += 1.0f)
                for (float px = x0 + 0.5f; px < x1; px += 1.0f) {
                    const float u = u0 + (px - x0) * dux + (py - y0) * duy;
                    const float v = v0 + (px - x0) * dvx + (py - y0) * dvy;
                    const uint32_t texel = t.At(int(u * float(t.width)), int(v * float(t.height)));
                    // The frame is drawn at (200, 100), so the centre 203.5 belongs to image
                    // column 3 and must carry red 3.
                    const uint32_t want = 0xFF000000u | uint32_t(px - 200) << 16 | uint32_t(py - 100) << 8;
                    ASSERT_EQ(texel, want) << "frame " << k << " at " << px << ", " << py;
                    ++covered;
                }
        }
        // Every sampled point matched its own pixel, so an exact total shows that the pieces
        // together make up the whole frame.
        EXPECT_EQ(covered, sizes[k][0] * sizes[k][1]) << k;
    }
    // Without a turned piece the test would pass and leave the swapped texture axes untried.
    EXPECT_TRUE(sawRotated);
}
