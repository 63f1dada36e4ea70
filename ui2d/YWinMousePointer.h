#pragma once
// YWinMousePointer: the application state's pointer, which shares the mouse
// with the window system. While its hot spot is inside the client area the
// system cursor is hidden and the game reads the mouse; when it leaves the
// client area of a windowed display the game hands the mouse back and shows
// the system cursor at the same spot, and takes it again when the cursor
// comes back (event 108). In full screen the hot spot is clamped to the
// bounds (the display rectangle). Main thread only.

#include "ui2d/YMousePointer.h"

class YWinMousePointer : public YMousePointer {
public:
    /// Hides the system cursor once; follows the mouse when the window is active.
    explicit YWinMousePointer(YWidgetHost* app);

    /// Places the hot spot at (x, y), always invalidating; no clamping.
    void SetPos(int32_t x, int32_t y, int32_t redraw) override;  // 10
    using YMousePointer::SetPos;
    /// A relative move by the motion (dx, dy).
    void MoveBy(int32_t dx, int32_t dy) override;  // 26

    /// Records the application clock as the time of the last mouse input.
    void MarkActivity();
    /// The hand-over with the system cursor; called after mouse-move messages.
    void TrackSystemCursor();
    /// The window was activated (1) or deactivated (0).
    void SetActive(int32_t flag);

    int32_t tracking = 0;
    int32_t cursorShown = 0;
    float lastActivity = 0.0f;

private:
    void ShowCursorAtHotSpot();
};
