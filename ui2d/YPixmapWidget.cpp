/*
 * Shows one frame of a pixmap at the widget's own alpha and sets the canvas back to full alpha for
 * whatever is drawn next. A change of frame goes through SetFrame, which resizes the rectangle and
 * asks for a redraw.
 */
#include "ui2d/YPixmapWidget.h"

#include "ui2d/YCanvas.h"

YPixmapWidget::YPixmapWidget(YWidgetHost* a) : YWidget(a)
{
    frame = 0;
    frameCount = 1;
}

YPixmapWidget::YPixmapWidget(YWidgetHost* a, int32_t n) : YWidget(a) { SetPixmap(n); }

YPixmapWidget::YPixmapWidget(YWidgetHost* a, int32_t n, int32_t x, int32_t y) : YWidget(a)
{
    SetPixmap(n);
    YWidget::SetPos(x, y, 1);
}

int32_t YPixmapWidget::Draw()
{
    if (!visible)
        return 1;
    if (YCanvas* canvas = Canvas()) {
        canvas->SetGlobalAlpha(alpha);
        canvas->DrawPixmap(pixmap, rect.left, rect.top, rect.right, rect.bottom, frame, 0);
        canvas->SetGlobalAlpha(255);
    }
    return 1;
}

int32_t YPixmapWidget::GetFrame() { return frame; }
int32_t YPixmapWidget::GetTypeId() { return kWidgetPixmap; }
bool YPixmapWidget::IsKindOf(int32_t typeId) { return typeId == kWidgetPixmap || YWidget::IsKindOf(typeId); }

void YPixmapWidget::SetFrame(int32_t i)
{
    if (i == frame)
        return;
    frame = i;
    // Upper bound first: with a frameCount of 0 this gives -1, which the next test lifts to 0.
    if (frame >= frameCount)
        frame = frameCount - 1;
    if (frame < 0)
        frame = 0;
    SizeToFrame(frame);
    Invalidate();
}
