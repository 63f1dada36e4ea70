/*
 * Draws one line of text inside the widget's rectangle: Draw pushes the font and colour first so
 * that the measured size fits that font, has Place turn the size into a position, and clips only
 * around the drawing itself.
 */
#include "ui2d/YCaptionLabel.h"

#include "ui2d/YCanvas.h"

YCaptionLabel::YCaptionLabel(YWidgetHost* a, const YRect* r, const char* t, int32_t flags) : YTextLabel(a, r, t, flags)
{
    color = 0xFFFFFF;
}

int32_t YCaptionLabel::GetTypeId() { return kWidgetCaptionLabel; }
bool YCaptionLabel::IsKindOf(int32_t typeId) { return typeId == kWidgetCaptionLabel || YTextLabel::IsKindOf(typeId); }

int32_t YCaptionLabel::Draw()
{
    YCanvas* canvas = Canvas();
    if (!visible || !canvas)
        return 1;
    canvas->PushFontColor(font, color);
    int32_t w = 0, h = 0;
    canvas->MeasureTextN(text, &w, &h, -1);
    const YPoint at = Place(w, h);
    canvas->PushClipRect(rect.left, rect.top, rect.right, rect.bottom, 1);
    canvas->DrawText(text, at.x, at.y, -1);
    canvas->PopTextState();
    canvas->PopClipRect();
    return 1;
}
