/*
 * Draws the pointer pixmap with its hot spot on the mouse position and keeps the held state of
 * four buttons for others to query. SetPos turns the mouse position into rect, then CommitPosition
 * copies the corner to anchor, from which GetHotSpotPos recovers the position. The button, mark
 * and frame setters store their state and call Invalidate.
 */
#include "ui2d/YMousePointer.h"

#include "ui2d/YCanvas.h"

YMousePointer::YMousePointer(YWidgetHost* a) : YWidget(a) { frameCount = 1; }

void YMousePointer::SetPos(int32_t x, int32_t y, int32_t redraw)
{
    rect.left = x - hotSpot.x;
    rect.top = y - hotSpot.y;
    rect.right = rect.left + size.w;
    rect.bottom = rect.top + size.h;
    if (redraw)
        Invalidate();
    // Runs after rect is set: with the hot spot at (3, 2), SetPos(100, 50) gives corner and anchor
    // (97, 48), and GetHotSpotPos adds the hot spot back to reach (100, 50).
    CommitPosition();
}

void YMousePointer::MoveBy(int32_t x, int32_t y)
{
    SetPos(x, y, 1);
    Invalidate();
}

int32_t YMousePointer::Draw()
{
    if (!visible)
        return 1;
    if (YCanvas* canvas = Canvas())
        canvas->DrawPixmap(pixmap, rect.left, rect.top, rect.right, rect.bottom, frame, 0);
    return 1;
}

int32_t YMousePointer::IsEnabled() { return showWanted; }

void YMousePointer::SetEnabled(int32_t flag)
{
    // Kept apart from visible, which Draw tests, so IsEnabled reports the wish and not the present
    // visibility.
    showWanted = flag;
    if (flag)
        Show();
    else
        Hide();
}

int32_t YMousePointer::GetTypeId() { return kWidgetMousePointer; }
bool YMousePointer::IsKindOf(int32_t typeId) { return typeId == kWidgetMousePointer || YWidget::IsKindOf(typeId); }

void YMousePointer::SetPrimaryDown(int32_t flag)
{
    primaryDown = flag;
    Invalidate();
}

void YMousePointer::SetSecondaryDown(int32_t flag)
{
    secondaryDown = flag;
    Invalidate();
}

void YMousePointer::SetButtonThreeDown(int32_t flag)
{
    buttonThreeDown = flag;
    Invalidate();
}

void YMousePointer::SetButtonFourDown(int32_t flag)
{
    buttonFourDown = flag;
    Invalidate();
}

int32_t YMousePointer::IsPrimaryDown() { return primaryDown; }
int32_t YMousePointer::IsSecondaryDown() { return secondaryDown; }
int32_t YMousePointer::IsButtonThreeDown() { return buttonThreeDown; }
int32_t YMousePointer::IsButtonFourDown() { return buttonFourDown; }
void YMousePointer::CommitPosition() { anchor = {rect.left, rect.top}; }

void YMousePointer::SetMarked()
{
    marked = 1;
    Invalidate();
}

void YMousePointer::ClearMarked()
{
    marked = 0;
    Invalidate();
}

void YMousePointer::SetFrameTime(int32_t ms) { frameTime = ms; }

void YMousePointer::SetPixmap(int32_t n)
{
    YWidget::SetPixmap(n);
    frame = 0;
    marked = 0;
    frameTime = 300;
    origin = {0, 0};
}

void YMousePointer::SetFrame(int32_t i)
{
    if (i == frame)
        return;
    frame = i;
    // The upper clamp comes first, so a frameCount of 0 gives -1 here and the lower clamp then
    // brings it to 0.
    if (frame > frameCount - 1)
        frame = frameCount - 1;
    if (frame < 0)
        frame = 0;
    Invalidate();
}
