// Text menu items: placement around the anchor, state colours, and the
// event sequence of pointer input.

#include "ui2d/YTextMenuItem.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/ui2d/WidgetFixture.h"
#include "ui2d/YMousePointer.h"
#include "ui2d/YWidgetList.h"

// Builds menu items on a fixture with its menu fonts opened and checks where they land, what they
// post and how they are drawn. Expected rectangles are worked out from the measured caption, so
// they follow the font. The pointer test sends events through a widget list as one continuous
// sequence: the item's state and the host's recorded events carry over from step to step, so the
// steps depend on their order.
TEST(YTextMenuItem, PlacementAroundTheAnchor)
{
    WidgetFixture f;
    ASSERT_TRUE(f.OpenMenuFonts());
    const YSize s = f.Measure(320, "Options");
    ASSERT_GT(s.w, 0);
    struct Row {
        int32_t align;
        YRect r;
    };
    // With the anchor at (495, 200), 8 centres the caption horizontally with its top on the
    // anchor, 1 starts it there and centres it vertically, and 18 ends it there in both
    // directions.
    const Row rows[] = {
        {8, {495 - s.w / 2, 200, 495 - s.w / 2 + s.w, 200 + s.h}},
        {1, {495, 200 - s.h / 2, 495 + s.w, 200 - s.h / 2 + s.h}},
        {18, {495 - s.w, 200 - s.h, 495, 200}},
        {27, {0, 0, 0, 0}},  // 3 and 24 leave the edges as they were
    };
    for (const Row& r : rows) {
        YTextMenuItem item(&f.host, 0, 495, 200, "Options", 3300, r.align);
        EXPECT_EQ(item.rect.left, r.r.left) << r.align;
        EXPECT_EQ(item.rect.top, r.r.top) << r.align;
        EXPECT_EQ(item.rect.right, r.r.right) << r.align;
        EXPECT_EQ(item.rect.bottom, r.r.bottom) << r.align;
        EXPECT_EQ(item.size.w, r.r.right - r.r.left);
        EXPECT_STREQ(item.text, "Options");
    }
    const YSize big = f.Measure(321, "Options");
    YTextMenuItem large(&f.host, 1, 495, 200, "Options", 3300, 8);
    EXPECT_EQ(large.size.w, big.w);
}

TEST(YTextMenuItem, The3308Sequence)
{
    WidgetFixture f;
    ASSERT_TRUE(f.OpenMenuFonts());
    YTextMenuItem item(&f.host, 0, 400, 100, "Start", 3300, 9);
    // The pointer is aimed at top + 7, so the item must be tall enough to contain that row.
    ASSERT_GT(item.size.h, 8);
    YMousePointer pointer(&f.host);
    YWidgetList list;
    list.Add(&item);
    const float inX = 405, inY = float(item.rect.top + 7), outX = 10;
    auto send = [&](uint32_t id, uint32_t w, float x, float y) {
        // Set before dispatching, so a handler that asks the pointer sees the new button state.
        if (id == kEventLeftButton)
            pointer.SetPrimaryDown(w ? 1 : 0);
        YEvent e;
        e.id = id;
        e.wParam = w;
        int32_t handled = 0;
        list.DispatchPointer(&pointer, e, x, y, &handled, nullptr, &f.host);
    };
    using E = std::vector<RecordedEvent>;
    const RecordedEvent s3308{3308, 0, 0};
    send(kEventPointerMove, 0, inX, inY);  // enters: 0 -> 1
    EXPECT_EQ(f.host.events, E{s3308});
    send(kEventPointerMove, 0, inX + 1, inY);  // no change
    EXPECT_EQ(f.host.events.size(), 1u);
    send(kEventLeftButton, 1, inX, inY);  // 1 -> 2
    EXPECT_EQ(f.host.events.size(), 2u);
    send(kEventLeftButton, 0, inX, inY);  // the click, then 2 -> 1 after 109
    EXPECT_EQ(f.host.events, (E{s3308, s3308, {3300, 0, 0}, {kEventPlaneChanged, 0, 0}, s3308}));
    EXPECT_EQ(f.host.sounds.size(), 1u);
    send(kEventPointerMove, 0, outX, inY);  // leaves
    EXPECT_EQ(f.host.events.size(), 6u);
    EXPECT_EQ(item.state, 0);
    // The hit rectangle starts 6 below the top: a point at top + 6 misses.
    send(kEventPointerMove, 0, inX, float(item.rect.top + 6));
    EXPECT_EQ(item.state, 0);
    // A locked item is deaf to the pointer and drawn in the clicked colour.
    item.locked = 1;
    send(kEventPointerMove, 0, inX, inY);
    EXPECT_EQ(item.state, 0);
    // Drops the calls recorded earlier, so a match can only come from the Draw below.
    f.rend.calls.clear();
    item.Draw();
    bool clicked = false;
    // The mask removes the top byte, leaving the low 24 bits to compare; one matching call is
    // enough.
    for (const CanvasCall& c : f.rend.Slot(12))
        clicked = clicked || (uint32_t(c.args[0]) & 0xFFFFFF) == TestWidgetHost::kStateColours[2];
    EXPECT_TRUE(clicked);
    EXPECT_EQ(item.GetTypeId(), 57);
    EXPECT_TRUE(item.IsKindOf(1));
}
