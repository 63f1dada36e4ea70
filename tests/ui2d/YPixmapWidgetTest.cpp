// Pixmap and animated widgets: frame selection, drawing with the global
// alpha, the placing constructor, and the type ids of the toolkit's classes.

#include "ui2d/YPixmapWidget.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui2d/WidgetFixture.h"
#include "ui2d/YAnimWidget.h"
#include "ui2d/YPixmapButton.h"
#include "ui2d/YTextButton.h"
#include "ui2d/YWinMousePointer.h"

TEST(YPixmapWidget, SetFrameClampsToTheAnimationAndResizes)
{
    WidgetFixture f;
    ASSERT_EQ(f.opened, 1);
    struct Row {
        int32_t pixmap, request, frame, width;
    };
    // The three frames are 10, 11 and 12 wide: asking for 7 ends at frame 2 with width 12, and -4
    // at frame 0 with width 10. An unknown pixmap goes to frame 0 with width 0.
    const Row rows[] = {
        {WidgetFixture::kAnim3, 7, 2, 12},
        {WidgetFixture::kAnim3, -4, 0, 10},
        {WidgetFixture::kAnim3, 1, 1, 11},
        {WidgetFixture::kImage, 7, 7, 100},  // a single image keeps any frame number
        {4242, 3, 0, 0},                     // unknown: frame count -1
    };
    for (const Row& r : rows) {
        YPixmapWidget w(&f.host, r.pixmap);
        w.SetFrame(r.request);
        EXPECT_EQ(w.GetFrame(), r.frame) << r.pixmap << " " << r.request;
        EXPECT_EQ(w.size.w, r.width);
        // The rectangle has to follow the new frame along with the size, as the frames differ in
        // width.
        EXPECT_EQ(w.rect.right - w.rect.left, r.width);
    }
}

TEST(YPixmapWidget, SetFrameWithTheCurrentFrameRecordsNothing)
{
    WidgetFixture f;
    YPixmapWidget w(&f.host, WidgetFixture::kAnim3);
    // A value no frame would give. SetFrame(0) asks for the frame already shown and leaves the 1
    // in place; frame 2 records its own width, 12.
    w.dirtyRect = {1, 1, 1, 1};
    w.SetFrame(0);
    EXPECT_EQ(w.dirtyRect.right, 1);
    w.SetFrame(2);
    EXPECT_EQ(w.dirtyRect.right, 12);
}

TEST(YPixmapWidget, DrawsItsFrameUnderItsAlphaAndRestores255)
{
    WidgetFixture f;
    YPixmapWidget w(&f.host, WidgetFixture::kAnim4, 30, 40);
    w.SetFrame(3);
    w.SetAlpha(100);
    // A value the widget itself never sets, so a change to the canvas's alpha by the hidden Draw
    // would show.
    f.canvas.SetGlobalAlpha(7);
    w.Hide();
    // A hidden widget still answers 1; only the missing quads tell that it drew nothing.
    EXPECT_EQ(w.Draw(), 1);
    EXPECT_TRUE(f.rend.Slot(5).empty());
    // GlobalAlpha answers the set value times 256.
    EXPECT_EQ(f.canvas.GlobalAlpha(), 7 * 256);  // untouched while hidden
    w.Show();
    EXPECT_EQ(w.Draw(), 1);
    const auto quads = f.Quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].first, 13.0f);  // frame 3
    EXPECT_EQ(quads[0].second, 30.0f);
    EXPECT_EQ(f.QuadTops()[0], 40.0f);
    // Drawing leaves the canvas at 255, not at the 7 it found, so a caller with an alpha of its
    // own has to set it again afterwards.
    EXPECT_EQ(f.canvas.GlobalAlpha(), 255 * 256);
}

TEST(YPixmapWidget, ThePlacingConstructorClampsIntoTheDefaultBounds)
{
    WidgetFixture f;
    // The image is 100 wide and the default bounds end at 10000, so it is moved back to 9900 and
    // keeps its width.
    YPixmapWidget w(&f.host, WidgetFixture::kImage, 20000, 5);
    EXPECT_EQ(w.rect.right, 10000);
    EXPECT_EQ(w.rect.left, 9900);
    EXPECT_EQ(w.rect.top, 5);
    // Placing alone already records the area to be redrawn.
    EXPECT_EQ(w.dirtyRect.right, 10000);
    YPixmapWidget bare(&f.host);
    EXPECT_EQ(bare.pixmap, 0);
    // Without a pixmap the count is 1, unlike the -1 of an unknown pixmap.
    EXPECT_EQ(bare.frameCount, 1);
}

TEST(YAnimWidget, UpdateForwardsToAnimate)
{
    struct Counting : YAnimWidget {
        using YAnimWidget::YAnimWidget;
        // Adds up the times it is handed, so a call that was lost, doubled or changed would alter
        // the sum.
        void Animate(float dt) override { total += dt; }
        float total = 0;
    };
    Counting w(nullptr);
    // Called through the base class, as a list of widgets would do it, so the virtual Update must
    // reach the override of Animate.
    YWidget& base = w;
    base.Update(0.25f);
    base.Update(0.5f);
    // 0.25, 0.5 and their sum are exact in binary, so the plain comparison holds.
    EXPECT_EQ(w.total, 0.75f);
}

TEST(YWidgetKinds, TypeIdsAndIsKindOf)
{
    struct Row {
        std::unique_ptr<YWidget> widget;
        int32_t type;
        // The widget's own id and those of its bases: a text button is also a pixmap button (12),
        // while a pixmap button is not a pixmap widget (2).
        std::vector<int32_t> kinds;
    };
    std::vector<Row> rows;
    // Pushed one by one, because a row holds a unique_ptr and an initializer list would have to
    // copy it.
    rows.push_back({std::make_unique<YPixmapWidget>(nullptr), 2, {2, 1}});
    rows.push_back({std::make_unique<YAnimWidget>(nullptr), 5, {5, 2, 1}});
    rows.push_back({std::make_unique<YPixmapButton>(nullptr), 12, {12, 1}});
    rows.push_back({std::make_unique<YTextButton>(nullptr), 18, {18, 12, 1}});
    rows.push_back({std::make_unique<YMousePointer>(nullptr), 25, {25, 1}});
    // Answers the same 25 as the plain pointer, so the id cannot tell the two apart.
    rows.push_back({std::make_unique<YWinMousePointer>(nullptr), 25, {25, 1}});
    // Holds ids that none of the rows has, such as 29 and 55, so wrong positive answers are caught
    // too.
    const int32_t all[] = {1, 2, 5, 12, 18, 25, 29, 30, 36, 55};
    for (Row& r : rows) {
        EXPECT_EQ(r.widget->GetTypeId(), r.type);
        for (int32_t id : all) {
            const bool expected = std::find(r.kinds.begin(), r.kinds.end(), id) != r.kinds.end();
            EXPECT_EQ(r.widget->IsKindOf(id), expected) << r.type << " kind " << id;
        }
    }
}
