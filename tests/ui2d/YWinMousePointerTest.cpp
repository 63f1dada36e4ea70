// Mouse pointers: hot-spot placement, frames, the full-screen clamp and the
// windowed hand-over with the system cursor.

#include "ui2d/YWinMousePointer.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/ui2d/WidgetFixture.h"

namespace {

YPoint HotSpot(const YMousePointer& p)
{
    YPoint h;
    p.GetHotSpotPos(&h);
    return h;
}

/// A window pointer set up as the application state sets it up.
struct PointerScreen : WidgetFixture {
    explicit PointerScreen(int windowed) { host.windowed = windowed; }
    void Init(YWinMousePointer& p)
    {
        p.SetPixmap(kAnim3);
        p.SetHotSpot(3, 2);
        const YRect display{0, 0, 800, 600};
        p.SetBounds(&display);
        p.SetPos(400, 300, 1);
    }
};

}  // namespace

TEST(YMousePointer, SetPosPlacesTheHotSpotAndFramesClamp)
{
    WidgetFixture f;
    YMousePointer p(&f.host);
    p.SetPixmap(WidgetFixture::kAnim3);
    p.SetHotSpot(3, 2);
    p.SetPos(-50, 20000, 0);  // no clamping
    EXPECT_EQ(p.rect.left, -53);
    EXPECT_EQ(p.rect.top, 19998);
    EXPECT_EQ(p.rect.right, -43);
    EXPECT_EQ(HotSpot(p).x, -50);
    EXPECT_EQ(HotSpot(p).y, 20000);
    p.MoveBy(10, 10);  // a position here, not a motion
    EXPECT_EQ(HotSpot(p).x, 10);
    EXPECT_EQ(p.GetOrigin()->x, 0);
    struct Row {
        int32_t request, frame;
    };
    const Row rows[] = {{1, 1}, {5, 2}, {-3, 0}, {2, 2}};
    for (const Row& r : rows) {
        p.SetFrame(r.request);
        EXPECT_EQ(p.GetFrame(), r.frame);
        EXPECT_EQ(p.size.w, 10);  // the size stays
    }
    p.dirtyRect = {};
    p.SetFrame(2);
    EXPECT_EQ(p.dirtyRect.right, 0);
}

TEST(YMousePointer, SetEnabledIsTheShowWish)
{
    YMousePointer p(nullptr);
    p.SetEnabled(0);
    EXPECT_EQ(p.IsVisible(), 0);
    EXPECT_EQ(p.IsEnabled(), 0);
    EXPECT_EQ(p.enabled, 1);  // the base flag stays
    p.SetEnabled(1);
    EXPECT_EQ(p.IsVisible(), 1);
}

TEST(YWinMousePointer, FullScreenClampsTheHotSpotToTheDisplay)
{
    struct Row {
        int32_t dx, dy;
        int32_t hx, hy;
    };
    const Row rows[] = {
        {400, 0, 799, 300},  // to x = width: the last column
        {-405, 0, 0, 300},   // to x = -5
        {0, 300, 400, 599}, {0, -302, 400, 0}, {10, -20, 410, 280},
    };
    for (const Row& r : rows) {
        PointerScreen s(0);
        YWinMousePointer p(&s.host);
        s.Init(p);
        p.MoveBy(r.dx, r.dy);
        EXPECT_EQ(HotSpot(p).x, r.hx) << r.dx;
        EXPECT_EQ(HotSpot(p).y, r.hy) << r.dy;
        EXPECT_EQ(p.rect.left, r.hx - 3);
        EXPECT_EQ(p.GetOrigin()->x, 0);
        EXPECT_EQ(p.cursorShown, 0);
    }
}

TEST(YWinMousePointer, WindowedHandOverAtTheClientEdgeAndBack)
{
    PointerScreen s(1);
    YWinMousePointer p(&s.host);
    EXPECT_EQ(s.host.cursorShows, std::vector<bool>{false});  // hidden once at construction
    s.Init(p);
    p.MoveBy(399, 0);  // hot spot at 799: still inside
    EXPECT_EQ(p.cursorShown, 0);
    EXPECT_EQ(p.IsVisible(), 1);
    p.MoveBy(1, 0);  // x = client width: the system takes the mouse
    EXPECT_EQ(p.cursorShown, 1);
    EXPECT_EQ(p.IsVisible(), 0);
    EXPECT_EQ(s.host.mouseEnabled, std::vector<int>{0});
    EXPECT_EQ(s.host.cursorShows, (std::vector<bool>{false, true}));
    ASSERT_EQ(s.host.cursorSets.size(), 1u);
    EXPECT_EQ(s.host.cursorSets[0].first, 100 + 800);
    EXPECT_EQ(s.host.cursorSets[0].second, 50 + 300);
    // The cursor moves about outside: nothing happens.
    s.host.cursorX = 950;
    p.TrackSystemCursor();
    EXPECT_EQ(p.cursorShown, 1);
    EXPECT_TRUE(s.host.events.empty());
    // Back inside: the pointer shows exactly there and 108 is posted once.
    s.host.cursorX = 600;
    s.host.cursorY = 250;
    p.TrackSystemCursor();
    p.TrackSystemCursor();
    EXPECT_EQ(p.cursorShown, 0);
    EXPECT_EQ(p.IsVisible(), 1);
    EXPECT_EQ(HotSpot(p).x, 500);
    EXPECT_EQ(HotSpot(p).y, 200);
    EXPECT_EQ(s.host.events, (std::vector<RecordedEvent>{{kEventPointerTakeover, 0, 0}}));
    EXPECT_EQ(s.host.mouseEnabled, (std::vector<int>{0, 1}));
    EXPECT_EQ(s.host.flushes, 1);
    EXPECT_EQ(s.host.cursorShows, (std::vector<bool>{false, true, false}));
}

TEST(YWinMousePointer, ReentryKeepsAPointerHiddenThatIsNotWanted)
{
    PointerScreen s(1);
    YWinMousePointer p(&s.host);
    s.Init(p);
    p.SetEnabled(0);
    p.MoveBy(500, 0);
    ASSERT_EQ(p.cursorShown, 1);
    s.host.cursorX = 300;
    s.host.cursorY = 300;
    p.TrackSystemCursor();
    EXPECT_EQ(p.cursorShown, 0);
    EXPECT_EQ(p.IsVisible(), 0);
}

TEST(YWinMousePointer, DeactivationShowsTheCursorAtTheHotSpotOnce)
{
    PointerScreen s(1);
    YWinMousePointer p(&s.host);
    s.Init(p);
    p.SetActive(0);
    EXPECT_EQ(p.tracking, 0);
    EXPECT_EQ(p.cursorShown, 1);
    ASSERT_EQ(s.host.cursorSets.size(), 1u);
    EXPECT_EQ(s.host.cursorSets[0].first, 100 + 400);
    EXPECT_EQ(s.host.cursorSets[0].second, 50 + 300);
    p.SetActive(0);  // already shown: nothing
    EXPECT_EQ(s.host.cursorSets.size(), 1u);
    EXPECT_EQ(s.host.cursorShows, (std::vector<bool>{false, true}));
    // Activation with the cursor inside takes the mouse back.
    p.SetActive(1);
    EXPECT_EQ(p.cursorShown, 0);
    EXPECT_EQ(s.host.events.size(), 1u);
}

TEST(YWinMousePointer, ActivityTakesTheApplicationClock)
{
    PointerScreen s(0);
    YWinMousePointer p(&s.host);
    s.host.clock = 12.5f;
    p.MarkActivity();
    EXPECT_EQ(p.lastActivity, 12.5f);
    // Without a host the pointer keeps its state and calls nothing.
    YWinMousePointer bare(nullptr);
    bare.MoveBy(5, 5);
    bare.TrackSystemCursor();
    bare.SetActive(0);
    EXPECT_EQ(bare.cursorShown, 0);
}
