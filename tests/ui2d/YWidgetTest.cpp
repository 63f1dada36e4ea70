// The widget base: containment, hit-test pixmaps, positioning, flags and
// the owned name.

#include "ui2d/YWidget.h"

#include <cstring>

#include <gtest/gtest.h>

#include "tests/ui2d/WidgetFixture.h"

namespace {

/// A concrete widget that counts Invalidate calls and answers a chosen kind.
class ProbeWidget : public YWidget {
public:
    using YWidget::YWidget;
    // Gives the widget a rectangle at once. The host may stay null for tests that read no pixmaps.
    ProbeWidget(int32_t l, int32_t t, int32_t r, int32_t b, YWidgetHost* host = nullptr) : YWidget(host)
    {
        const YRect rc{l, t, r, b};
        SetRect(&rc);
    }
    int32_t Draw() override { return 1; }
    // Counts the call, then passes it on, so the base class still records the dirty area.
    void Invalidate() override
    {
        ++invalidations;
        YWidget::Invalidate();
    }
    // Lets a test pose as any widget kind by setting a field, while the base class still answers
    // for its own kinds.
    bool IsKindOf(int32_t typeId) override { return typeId == kind || YWidget::IsKindOf(typeId); }
    int invalidations = 0;
    int32_t kind = 1;
};

}  // namespace

// Coordinates are truncated to integers first, then tested as left < x <= right and top < y <=
// bottom. So x = 30.9 becomes 30 and hits, while 10.9 becomes 10, the excluded left edge.
TEST(YWidget, ContainmentLeavesLeftAndTopEdgesOutside)
{
    struct Row {
        float x, y;
        bool hit;
    };
    const Row rows[] = {
        {10, 25, false},      {11, 25, true}, {30, 25, true},  {31, 25, false},    {15, 20, false},
        {15, 21, true},       {15, 40, true}, {15, 41, false}, {10.9f, 25, false},  // truncated to 10
        {30.9f, 40.9f, true},
    };
    ProbeWidget w(nullptr);
    const YRect rc{10, 20, 30, 40};
    w.SetRect(&rc);
    for (const Row& r : rows)
        EXPECT_EQ(w.HitTest(r.x, r.y), r.hit) << r.x << "," << r.y;
    // Truncation toward zero: -0.5 is 0, inside (-1, 0]; -1.0 is on the left edge.
    const YRect around{-1, -1, 1, 1};
    w.SetRect(&around);
    EXPECT_TRUE(w.HitTest(-0.5f, -0.5f));
    EXPECT_FALSE(w.HitTest(-1.0f, 0.0f));
}

TEST(YWidget, MaskAndShapeDifferAtAlpha128)
{
    WidgetFixture f;
    ASSERT_EQ(f.opened, 1);
    struct Row {
        int column;
        bool maskHit, shapeHit;
    };
    // Column alphas 0, 127, 128, 129: the mask needs >= 128, the shape > 128.
    const Row rows[] = {{0, false, false}, {1, false, false}, {2, true, false}, {3, true, true}, {5, true, true}};
    for (const Row& r : rows) {
        // The rectangle starts at -1 because its left and top edges do not count as inside; column
        // 0 and row 1 must pass containment before alpha can decide. The mask is read at the
        // point's own x, not relative to the widget: column 1 misses although it lies 2 right of
        // the left edge.
        ProbeWidget mask(-1, -1, 20, 20, &f.host);
        mask.SetMaskPixmap(WidgetFixture::kShaped, 7, 7);  // the mask's offset is not used
        EXPECT_EQ(mask.HitTest(YPoint{r.column, 1}), r.maskHit) << r.column;
        // The shape is read relative to the widget and its offset.
        ProbeWidget shape(9, -1, 40, 20, &f.host);
        shape.SetShapePixmap(WidgetFixture::kShaped, 2, 0);
        // The 11 is the widget's left edge, 9, plus the shape offset, 2. For column 2 the point is
        // x = 13, and 13 - 9 - 2 reads column 2, whose alpha of 128 is enough for the mask but not
        // for the shape.
        EXPECT_EQ(shape.HitTest(YPoint{r.column + 11, 1}), r.shapeHit) << r.column;
    }
    // Outside the pixmap, or a pixmap the canvas does not hold, reads alpha 0.
    ProbeWidget wide(-1, -1, 50, 50, &f.host);
    wide.SetMaskPixmap(WidgetFixture::kShaped, 0, 0);
    EXPECT_FALSE(wide.HitTest(YPoint{20, 1}));
    wide.SetMaskPixmap(9999, 0, 0);
    EXPECT_FALSE(wide.HitTest(YPoint{5, 1}));
    wide.SetMaskPixmap(-1, 0, 0);
    wide.SetShapePixmap(9999, 0, 0);
    EXPECT_FALSE(wide.HitTest(YPoint{5, 1}));
}

// A position below the lower bound goes to that bound and the upper bound is then not applied.
// Otherwise a widget that would pass the upper bound is moved back by its size. With bounds 0 to
// 50 and width 100, x = -5 gives 0, but x = 10 gives 50 - 100 = -50.
TEST(YWidget, SetPosClampsTheTopLeftCornerLowerBoundFirst)
{
    struct Row {
        YRect bounds;
        int32_t w, x, y;
        int32_t left, top;
    };
    const Row rows[] = {
        {{-10000, -10000, 10000, 10000}, 100, -20000, 0, -10000, 0},
        {{-10000, -10000, 10000, 10000}, 100, 20000, 0, 9900, 0},
        {{0, 0, 50, 50}, 100, 10, 60, -50, 40},  // wider than its bounds: ends at right - w
        {{0, 0, 50, 50}, 100, -5, -5, 0, 0},     // unless left of bounds.left
        {{0, 0, 50, 50}, 10, 20, 20, 20, 20},
    };
    for (const Row& r : rows) {
        ProbeWidget w(0, 0, r.w, 10);
        w.SetBounds(&r.bounds);
        // Clears what the setup may have counted, so the checks below see SetPos alone.
        w.invalidations = 0;
        w.SetPos(r.x, r.y, 0);
        EXPECT_EQ(w.rect.left, r.left);
        EXPECT_EQ(w.rect.top, r.top);
        EXPECT_EQ(w.rect.right, r.left + r.w);
        EXPECT_EQ(w.rect.bottom, r.top + 10);
        EXPECT_EQ(w.invalidations, 0);
        // The same request lands in the same place, yet a third argument of 1 still invalidates.
        w.SetPos(YPoint{r.x, r.y}, 1);
        EXPECT_EQ(w.invalidations, 1);
    }
}

TEST(YWidget, MoveByClampsWithItsSizeAndAlwaysInvalidates)
{
    ProbeWidget w(0, 0, 30, 10);
    const YRect b{0, 0, 100, 100};
    w.SetBounds(&b);
    // x = 90 would put the right edge at 120, so the left edge goes back to 100 - 30 = 70; y = -5
    // rises to 0.
    w.MoveBy(90, -5);
    EXPECT_EQ(w.rect.left, 70);
    EXPECT_EQ(w.rect.top, 0);
    EXPECT_EQ(w.rect.right, 100);
    EXPECT_EQ(w.invalidations, 1);
    w.MoveByB(0, 0);
    EXPECT_EQ(w.invalidations, 2);  // through the table
    // Bounds are not re-applied until the next move.
    const YRect tight{0, 0, 10, 10};
    w.SetBounds(&tight);
    EXPECT_EQ(w.rect.left, 70);
}

TEST(YWidget, AlphaCentreAndMarginRules)
{
    ProbeWidget w(nullptr);
    const std::pair<int32_t, int32_t> alphas[] = {{300, 255}, {-1, 0}, {128, 128}};
    for (auto [in, out] : alphas) {
        w.SetAlpha(in);
        EXPECT_EQ(w.GetAlpha(), out);
    }
    // The sum of the edges is -3, and halving it rounds toward zero to -1, not down to -2.
    const YRect r{-3, 0, 0, 0};
    w.SetRect(&r);
    YPoint c;
    w.GetCenter(&c);
    EXPECT_EQ(c.x, -1);
    EXPECT_EQ(w.GetCenterPoint(&c), 0);
    // A shrunk rectangle never turns inside out: (10, 10, 20, 20) shrunk by 8
    // becomes (18, 18, 18, 18), which holds no point.
    const YRect m{10, 10, 20, 20};
    w.SetRect(&m);
    // The margin of 2 moves the left edge from 10 to 8, so x = 9 is now inside.
    EXPECT_TRUE(w.HitTestMargin(YPoint{9, 15}, 2, 0));
    EXPECT_FALSE(w.HitTestMargin(YPoint{18, 18}, -8, -8));
    EXPECT_FALSE(w.HitTestMargin(YPoint{12, 15}, -8, 0));
    EXPECT_TRUE(w.HitTestBox(YPoint{4, 6}, 99, 99, 2, 3));
    EXPECT_FALSE(w.HitTestBox(YPoint{5, 6}, 0, 0, 2, 3));
}

// The steps run in order on one widget, and the last column is a running total: a call that leaves
// the flag as it was adds nothing, as the second Hide shows.
TEST(YWidget, VisibilityAndEnablingRecordTheAreaOnlyOnChange)
{
    struct Step {
        void (*op)(ProbeWidget&);
        int visible, enabled, invalidations;
    };
    const Step steps[] = {
        {[](ProbeWidget& w) { w.Show(); }, 1, 1, 0},        {[](ProbeWidget& w) { w.Hide(); }, 0, 1, 1},
        {[](ProbeWidget& w) { w.Hide(); }, 0, 1, 1},        {[](ProbeWidget& w) { w.SetVisible(1); }, 1, 1, 2},
        {[](ProbeWidget& w) { w.SetVisible(0); }, 0, 1, 3}, {[](ProbeWidget& w) { w.SetShown(0); }, 0, 1, 3},
        {[](ProbeWidget& w) { w.Show(); }, 1, 1, 4},        {[](ProbeWidget& w) { w.SetEnabled(0); }, 1, 0, 5},
        {[](ProbeWidget& w) { w.SetEnabled(0); }, 1, 0, 5}, {[](ProbeWidget& w) { w.SetEnabled(1); }, 1, 1, 6},
    };
    ProbeWidget w(1, 2, 3, 4);
    for (const Step& s : steps) {
        s.op(w);
        EXPECT_EQ(w.IsVisible(), s.visible);
        EXPECT_EQ(w.IsEnabled(), s.enabled);
        EXPECT_EQ(w.invalidations, s.invalidations);
    }
    // The recorded area is the widget's own rectangle, whose right edge is 3.
    EXPECT_EQ(w.dirtyRect.right, 3);
}

TEST(YWidget, NameIsAnOwnedCopy)
{
    ProbeWidget w(nullptr);
    char text[] = "Start";
    w.SetName(text);
    text[0] = 'X';
    ASSERT_NE(w.GetName(), nullptr);
    EXPECT_STREQ(w.GetName(), "Start");
    w.SetName(w.GetName());  // copied before the old one goes
    EXPECT_STREQ(w.GetName(), "Start");
    // Hiding keeps the stored string: both forms of GetName return null until ShowName brings it
    // back.
    w.HideName();
    EXPECT_EQ(w.GetName(), nullptr);
    EXPECT_EQ(w.GetName(1, 2), nullptr);
    w.ShowName();
    EXPECT_STREQ(w.GetName(0, 0), "Start");
    // A null name clears the stored one.
    w.SetName(nullptr);
    EXPECT_EQ(w.GetName(), nullptr);
}

TEST(YWidget, SetPixmapSizesToFrameZeroAndFitPlacesAtTheStoredPosition)
{
    WidgetFixture f;
    ProbeWidget w(5, 6, 7, 8, &f.host);
    w.SetPixmap(WidgetFixture::kImage);
    EXPECT_EQ(w.frameCount, 1000001);
    // The top left corner stays and the right edge follows from the width: 5 + 100 = 105.
    EXPECT_EQ(w.rect.left, 5);
    EXPECT_EQ(w.rect.right, 105);
    EXPECT_EQ(w.size.h, 20);
    EXPECT_EQ(w.invalidations, 0);
    w.SetPixmap(WidgetFixture::kAnim3);
    EXPECT_EQ(w.frameCount, 3);
    EXPECT_EQ(w.size.w, 10);
    // An unknown pixmap keeps the rectangle.
    w.SetPixmap(4242);
    // The frame count tells that the lookup failed; the right edge is still 5 + 10 from the pixmap
    // before.
    EXPECT_EQ(w.frameCount, -1);
    EXPECT_EQ(w.frame, 0);
    EXPECT_EQ(w.rect.right, 15);
    w.SetPixmap(WidgetFixture::kPlaced);
    // Unlike SetPixmap, this also moves the corner, here to the pixmap's stored position (40, 50),
    // with a size of 16 x 8.
    w.FitToPixmap();
    EXPECT_EQ(w.rect.left, 40);
    EXPECT_EQ(w.rect.top, 50);
    EXPECT_EQ(w.rect.right, 56);
    EXPECT_EQ(w.rect.bottom, 58);
    EXPECT_EQ(w.invalidations, 2);
}

// Each row that expects false breaks one condition: the kind, the visibility or the enabled flag.
TEST(YWidget, TabStopsAreVisibleEnabledFocusKinds)
{
    struct Row {
        int32_t kind;
        int visible, enabled;
        bool stop;
    };
    const Row rows[] = {{30, 1, 1, true},  {36, 1, 1, true},  {29, 1, 1, false},
                        {30, 0, 1, false}, {36, 1, 0, false}, {1, 1, 1, false}};
    for (const Row& r : rows) {
        ProbeWidget w(nullptr);
        // Only the overridden IsKindOf reads this field, so the answer shows that IsTabStop asks
        // through the virtual call.
        w.kind = r.kind;
        w.SetVisible(r.visible);
        w.SetEnabled(r.enabled);
        EXPECT_EQ(w.IsTabStop(), r.stop) << r.kind;
    }
}

TEST(YWidget, ValueConversions)
{
    ProbeWidget w(nullptr);
    w.SetValueInt(-7);
    EXPECT_EQ(w.GetValue(), -7.0f);
    EXPECT_EQ(w.invalidations, 1);
    w.SetValue(-2.75f);
    EXPECT_EQ(w.GetValueInt(), -2);
    // Far beyond the integer range, where a plain cast would be undefined; the getter returns the
    // largest integer instead.
    w.SetValue(1e20f);
    EXPECT_EQ(w.GetValueInt(), INT32_MAX);
}
