/*
 * Switches between the drawn pointer and the system cursor, with `cursorShown` recording that the
 * system one is in use. In a window, MoveBy leads to TrackSystemCursor, which hands over once the
 * hot spot leaves the client area and takes back when the system cursor is inside it again.
 * SetActive forces the hand-over on deactivation. SetPos takes the hot spot's position, while
 * `rect` holds the pixmap's corner.
 */
#include "ui2d/YWinMousePointer.h"

#include "core/YEventQueue.h"
#include "ui2d/YWidgetHost.h"

YWinMousePointer::YWinMousePointer(YWidgetHost* a) : YMousePointer(a)
{
    lastActivity = 0.0f;
    tracking = app ? app->IsWindowActive() : 0;
    cursorShown = 0;
    if (app) {
        app->ShowSystemCursor(false);
        if (tracking)
            TrackSystemCursor();
    }
}

void YWinMousePointer::SetPos(int32_t x, int32_t y, int32_t)
{
    rect.left = x - hotSpot.x;
    rect.top = y - hotSpot.y;
    rect.right = rect.left + size.w;
    rect.bottom = rect.top + size.h;
    CommitPosition();
    Invalidate();
}

void YWinMousePointer::MoveBy(int32_t dx, int32_t dy)
{
    rect.left += dx;
    rect.top += dy;
    rect.right = rect.left + size.w;
    rect.bottom = rect.top + size.h;
    if (app && app->IsDisplayWindowed()) {
        // No clamping here: the hot spot must be able to leave the client area, as that triggers
        // the hand-over.
        TrackSystemCursor();
    } else {
        // The hot spot stays on a visible pixel; the lower limit first.
        int32_t hx = rect.left + hotSpot.x;
        // With bounds 0 to 800 and a hot spot of 4, a left of 801 gives hx 805, clamped to 799, so
        // left becomes 795.
        if (hx < bounds.left)
            hx = bounds.left;
        else if (hx > bounds.right - 1)
            hx = bounds.right - 1;
        rect.left = hx - hotSpot.x;
        int32_t hy = rect.top + hotSpot.y;
        if (hy < bounds.top)
            hy = bounds.top;
        else if (hy > bounds.bottom - 1)
            hy = bounds.bottom - 1;
        rect.top = hy - hotSpot.y;
    }
    rect.right = rect.left + size.w;
    rect.bottom = rect.top + size.h;
    CommitPosition();
    Invalidate();
}

void YWinMousePointer::MarkActivity()
{
    if (app)
        lastActivity = app->WidgetClock();
}

void YWinMousePointer::ShowCursorAtHotSpot()
{
    int32_t client[4] = {0, 0, 0, 0};
    // Needs a host; both callers return early without one.
    app->GetClientRectOnScreen(client);
    app->SetSystemCursorPos(client[0] + hotSpot.x + rect.left, client[1] + hotSpot.y + rect.top);
}

void YWinMousePointer::TrackSystemCursor()
{
    if (!app)
        return;
    int32_t client[4] = {0, 0, 0, 0};
    app->GetClientRectOnScreen(client);
    if (cursorShown) {
        int32_t x = 0, y = 0;
        if (!app->GetSystemCursorPos(&x, &y))
            return;
        if (!(client[0] <= x && x < client[2] && client[1] <= y && y < client[3]))
            return;
        cursorShown = 0;
        app->ShowSystemCursor(false);
        // A client left of 100 and an x of 340 give 240; SetPos then subtracts the hot spot.
        SetPos(x - client[0], y - client[1], 1);
        if (IsEnabled())
            Show();
        else
            Hide();
        Post(kEventPointerTakeover);
        app->SetMouseInputEnabled(1);
        app->FlushMouseInput();
        return;
    }
    const int32_t hx = rect.left + hotSpot.x;
    const int32_t hy = rect.top + hotSpot.y;
    if (0 <= hx && hx < client[2] - client[0] && 0 <= hy && hy < client[3] - client[1])
        return;
    app->SetMouseInputEnabled(0);
    cursorShown = 1;
    app->ShowSystemCursor(true);
    Hide();
    ShowCursorAtHotSpot();
}

void YWinMousePointer::SetActive(int32_t flag)
{
    tracking = flag;
    if (flag) {
        TrackSystemCursor();
        return;
    }
    // If the system cursor is already in use, it stays where the user moved it.
    if (cursorShown || !app)
        return;
    cursorShown = 1;
    app->ShowSystemCursor(true);
    ShowCursorAtHotSpot();
}
