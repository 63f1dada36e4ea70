/*
 * Draws one line of text inside a clipped rectangle, with an optional shadow beneath it. The
 * setters only store text, fonts and colours. Draw pushes that state, measures the text in it and
 * lets Place turn the size into a corner, so a changed font or text needs no cached size to be
 * refreshed.
 */
#include "ui2d/YTextLabel.h"

#include <cstring>

#include "core/YStr.h"
#include "ui2d/YCanvas.h"

YTextLabel::YTextLabel(YWidgetHost* a, const YRect* r, const char* t, int32_t flags) : YWidget(a)
{
    StrCopyBounded(text, sizeof text, t ? t : "");
    SetRect(r);
    // Invalidate copies rect, so the rectangle has to be set before it.
    Invalidate();
    align = flags;
}

int32_t YTextLabel::GetTypeId() { return kWidgetTextLabel; }
bool YTextLabel::IsKindOf(int32_t typeId) { return typeId == kWidgetTextLabel || YWidget::IsKindOf(typeId); }

void YTextLabel::SetColor(uint32_t rgb)
{
    color = rgb;
    colorSet = 1;
}

void YTextLabel::SetFont(int32_t f, int32_t shadow)
{
    fontSet = 1;
    font = f;
    shadowFont = shadow;
}

void YTextLabel::SetText(const char* t)
{
    if (!t)
        t = "";
    if (std::strcmp(t, text) == 0)
        return;
    StrCopyBounded(text, sizeof text, t);
    Invalidate();
}

char* YTextLabel::GetText() { return text; }
void YTextLabel::SetShadowOffset(int32_t dx, int32_t dy) { shadowOffset = {dx, dy}; }

void YTextLabel::SetShadowColor(uint32_t rgb)
{
    shadowColor = rgb;
    shadowColorSet = 1;
}

// The result tells Draw whether it has a state to pop; a label with neither font nor colour pushes
// nothing and uses the canvas's current state.
bool YTextLabel::PushTextState(YCanvas& canvas)
{
    if (fontSet) {
        if (colorSet)
            canvas.PushFontColor(font, color);
        else
            canvas.PushFont(font);
        if (value != 0.0f)
            canvas.SetFontSpacing(value, 0);
        return true;
    }
    if (colorSet) {
        canvas.PushColor(color);
        return true;
    }
    return false;
}

YPoint YTextLabel::Place(int32_t w, int32_t h) const
{
    YPoint p;
    const int32_t vertical = align & (kTop | kBottom);
    if (vertical == kTop)
        p.y = rect.top;
    else if (vertical == kBottom)
        p.y = rect.bottom - h;
    else
        p.y = static_cast<int32_t>((int64_t(rect.top) + rect.bottom) / 2) - h / 2;
    // Values 0 and 3 both centre: edges at 10 and 110 with a width of 41 give 60 - 20 = 40. The
    // 64-bit sum keeps large coordinates from overflowing.
    switch (align & 3) {
    case kLeft:
        p.x = rect.left;
        break;
    case kRight:
        p.x = rect.right - w;
        break;
    default:
        p.x = static_cast<int32_t>((int64_t(rect.left) + rect.right) / 2) - w / 2;
        break;
    }
    return p;
}

int32_t YTextLabel::Draw()
{
    YCanvas* canvas = Canvas();
    if (!visible || !canvas)
        return 1;
    const bool pushed = PushTextState(*canvas);
    canvas->PushClipRect(rect.left, rect.top, rect.right, rect.bottom, 1);
    int32_t w = 0, h = 0;
    canvas->MeasureTextN(text, &w, &h, -1);
    const YPoint at = Place(w, h);
    // The shadow goes first so that the text covers it. Its colour sits in a nested text state,
    // popped before the label's own font is selected again, so the main pass gets the label's
    // colour back.
    if (fontSet && shadowFont != -1) {
        canvas->SelectFont(shadowFont);
        if (shadowColorSet)
            canvas->PushColor(shadowColor);
        canvas->DrawText(text, at.x + shadowOffset.x, at.y + shadowOffset.y, -1);
        if (shadowColorSet)
            canvas->PopTextState();
        canvas->SelectFont(font);
    }
    canvas->DrawText(text, at.x, at.y, -1);
    canvas->PopClipRect();
    if (pushed)
        canvas->PopTextState();
    return 1;
}
