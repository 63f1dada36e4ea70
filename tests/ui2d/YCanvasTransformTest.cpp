// The transform stack and the clip polygons.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RecordingCanvasRend.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YMatrix4x4.h"

namespace {

constexpr float kPi = 3.14159265f;

struct Canvas {
    // The renderer is declared before the canvas that points to it, so it is destroyed after it.
    RecordingCanvasRend rend;
    YCanvas canvas;
    YSurfaceDesc target;
    Canvas()
    {
        canvas.SetRenderer(&rend);
        canvas.SetMode(YCanvas::kModeRenderer);
        target.width = 800;
        target.height = 600;
        target.pitch = 3200;
        // The clip is smaller than the 800 x 600 surface and has a different margin on each side,
        // so a swapped axis or a clip against the whole surface would be noticed.
        target.clipX0 = 10;
        target.clipY0 = 20;
        target.clipX1 = 300;
        target.clipY1 = 200;
        // The canvas keeps using this object: PushClipRect changes its clip fields and PopClipRect
        // puts them back.
        canvas.SetTarget(&target);
    }
    /// The top level's polygon taken through its matrix back to target coordinates.
    std::vector<float> PolygonInTarget() const
    {
        int32_t n = 0;
        // The polygon is kept in the local coordinates of the top transform, so it must go through
        // that matrix before it can be compared with the target's clip.
        const float* p = canvas.ClipPolygon(&n);
        const float* m = canvas.TopTransform().matrix;
        std::vector<float> out;
        for (int32_t i = 0; i < n; ++i) {
            // The matrix is stored by rows, with the translation in elements 3 and 7.
            out.push_back(m[0] * p[2 * i] + m[1] * p[2 * i + 1] + m[3]);
            out.push_back(m[4] * p[2 * i] + m[5] * p[2 * i + 1] + m[7]);
        }
        return out;
    }
};

}  // namespace

TEST(YCanvasTransform, AQuarterTurnMapsPointsAndKeepsTheClipOnTheTarget)
{
    Canvas c;
    ASSERT_EQ(c.canvas.PushTransform(100, 50, kPi / 2, 1, 1, 1), 1);
    const float* m = c.canvas.TopTransform().matrix;
    EXPECT_NEAR(m[0] * 10 + m[1] * 0 + m[3], 100.0f, 1e-4f);  // local (10, 0) lands at (x, y - 10)
    EXPECT_NEAR(m[4] * 10 + m[5] * 0 + m[7], 40.0f, 1e-4f);
    const std::vector<float> back = c.PolygonInTarget();
    // The corners of the target's clip rectangle in the order the canvas keeps them; the
    // comparison depends on that order too.
    const float want[8] = {10, 20, 10, 200, 300, 200, 300, 20};
    ASSERT_EQ(back.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(back[size_t(i)], want[i], 1e-3f) << i;
    // The renderer gets the matrix once, when something is drawn.
    c.canvas.SetColor(0xFFFFFF);
    c.canvas.FillRect(0, 0, 5, 5);
    c.canvas.FillRect(0, 0, 5, 5);
    EXPECT_EQ(c.rend.Slot(15).size(), 1u);
    c.canvas.PopTransform();
    // The pop changes the top matrix, so the next draw has to send it again, the second call in
    // slot 15.
    c.canvas.FillRect(20, 30, 40, 40);
    EXPECT_EQ(c.rend.Slot(15).size(), 2u);
}

TEST(YCanvasTransform, AMirroredPushStillClipsToTheTarget)
{
    Canvas c;
    // Mirroring reverses the winding of the clip polygon. A clipper that assumed one winding would
    // take the inside for the outside and drop the whole fill.
    c.canvas.PushTransform(400, 0, 0, -1, 1, 1);
    // Local x 0..200 is target x 400..200: only target x 200..300 is inside.
    c.canvas.SetColor(0xFFFFFF);
    c.canvas.FillRect(0, 30, 200, 40);
    // Slot 10 records filled polygons after clipping, still in local coordinates.
    const auto fills = c.rend.Slot(10);
    ASSERT_EQ(fills.size(), 1u);
    float lo = 1e9f, hi = -1e9f;
    for (size_t i = 0; i < fills[0].points.size(); i += 2) {
        lo = std::min(lo, fills[0].points[i]);
        hi = std::max(hi, fills[0].points[i]);
    }
    EXPECT_NEAR(lo, 100.0f, 0.02f);  // local 100 = target 300
    EXPECT_NEAR(hi, 200.0f, 0.02f);
}

TEST(YCanvasTransform, RefusedPushesChangeNothingAndTheirPopsDoNothing)
{
    Canvas c;
    // The base level counts as one, so 19 pushes fill the stack to its limit of 20.
    for (int i = 0; i < 19; ++i)
        ASSERT_EQ(c.canvas.PushMatrix(c.canvas.TopTransform().matrix), 1) << i;
    EXPECT_EQ(c.canvas.TransformDepth(), 20);
    float m[16];
    MakeTransformMatrix(m, 5, 5, 0, 2, 2);
    const YTransformEntry before = c.canvas.TopTransform();
    EXPECT_EQ(c.canvas.PushMatrix(m), 0);
    // Unlike PushMatrix, it returns 1 even when the stack is full, so its result does not tell a
    // caller that the push was refused.
    EXPECT_EQ(c.canvas.PushTransform(1, 1, 0, 1, 1, 0.5f), 1);  // refused too, the alpha untouched
    EXPECT_EQ(c.canvas.TopTransform().colour[3], before.colour[3]);
    EXPECT_EQ(std::memcmp(c.canvas.TopTransform().matrix, before.matrix, sizeof before.matrix), 0);
    // Refused pushes are counted and their pops are used up first. Callers can therefore pair each
    // push with a pop without looking at the result.
    c.canvas.PopTransform();
    c.canvas.PopTransform();
    EXPECT_EQ(c.canvas.TransformDepth(), 20);  // the two refused pushes popped
    c.canvas.PopTransform();
    EXPECT_EQ(c.canvas.TransformDepth(), 19);
    for (int i = 0; i < 30; ++i)
        c.canvas.PopTransform();
    EXPECT_EQ(c.canvas.TransformDepth(), 1);  // nothing below the base

    for (int i = 0; i < 20; ++i)
        c.canvas.PushClipRect(10 + i, 20, 300, 200, 1);
    EXPECT_EQ(c.canvas.ClipDepth(), 20);
    c.canvas.PushClipRect(100, 100, 110, 110, 0);  // the 21st is ignored
    EXPECT_EQ(c.canvas.ClipDepth(), 20);
    // The 20th push began at 10 + 19 = 29, and the ignored one, which asked for 100, left that in
    // place.
    EXPECT_EQ(c.target.clipX0, 29);
    c.canvas.PopClipRect();  // the ignored one's pop
    EXPECT_EQ(c.canvas.ClipDepth(), 20);
    for (int i = 0; i < 25; ++i)
        c.canvas.PopClipRect();
    EXPECT_EQ(c.canvas.ClipDepth(), 0);
    // Surplus pops stop at the original clip of the target.
    EXPECT_EQ(c.target.clipX0, 10);
}

TEST(YCanvasTransform, ZeroScaleAndDisjointClipsLeaveAnEmptyPolygon)
{
    Canvas c;
    // A zero scale gives a matrix without an inverse, so the clip cannot be taken into local
    // coordinates and the polygon is empty.
    c.canvas.PushTransform(0, 0, 0, 0, 1, 1);
    int32_t n = -1;
    c.canvas.ClipPolygon(&n);
    EXPECT_EQ(n, 0);
    c.canvas.SetColor(0xFFFFFF);
    c.canvas.FillRect(0, 0, 50, 50);
    c.canvas.DrawHLine(0, 5, 50);
    // An empty polygon stops both fills (slot 10) and lines (slot 9) before they reach the
    // renderer.
    EXPECT_TRUE(c.rend.Slot(10).empty());
    EXPECT_TRUE(c.rend.Slot(9).empty());
    c.canvas.PopTransform();

    c.canvas.PushClipRect(10, 20, 50, 60, 1);
    c.canvas.PushClipRect(100, 100, 150, 150, 1);
    c.canvas.ClipPolygon(&n);
    EXPECT_EQ(n, 0);
    c.canvas.FillRect(0, 0, 300, 300);
    EXPECT_TRUE(c.rend.Slot(10).empty());
    // Back to the first rectangle alone, which does overlap the fill, so drawing resumes.
    c.canvas.PopClipRect();
    c.canvas.FillRect(0, 0, 300, 300);
    EXPECT_EQ(c.rend.Slot(10).size(), 1u);
}

TEST(YCanvasTransform, MatrixHelpers)
{
    float m[16], inv[16], id[16];
    MakeTransformMatrix(m, 3, 4, 0.7f, 2, 3);
    const float det = InvertMatrix4x4(inv, m);
    // A rotation does not change the determinant, so only the scales count: 2 x 3 = 6.
    EXPECT_NEAR(det, 6.0f, 1e-4f);
    Multiply4x4(id, m, inv);
    // Elements 0, 5, 10 and 15 are the diagonal of the identity.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(id[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << i;
    float singular[16];
    MakeTransformMatrix(singular, 0, 0, 0, 0, 1);
    // The determinant doubles as the error result: exactly 0 means there is no inverse.
    EXPECT_EQ(InvertMatrix4x4(inv, singular), 0.0f);
    const float half[4] = {1.0f, 0.0f, 0.2f, 0.5f};
    // Floats come as red, green, blue, alpha and are packed with alpha on top. The 0.5 rounds to
    // nearest: 0.5 x 255 + 0.5 = 128, or 0x80, while 51.5 is cut to 51, or 0x33.
    EXPECT_EQ(ColorFloatsToBytes(half), 0x80FF0033u);  // 0.2 x 255 + 0.5 = 51.5
    const float over[4] = {2.0f, -1.0f, 0.0f, 1.0f};
    // Each channel is clamped to 0 to 1 first, so 2.0 gives 255 and -1.0 gives 0 without spilling
    // into a neighbouring byte.
    EXPECT_EQ(ColorFloatsToBytes(over), 0xFFFF0000u);
}
