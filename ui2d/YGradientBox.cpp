/*
 * Hands the canvas a rectangle with four corner colours to shade; the colour setters make all four
 * alike, so a gradient comes from writing cornerColors directly.
 */
#include "ui2d/YGradientBox.h"

#include "ui2d/YCanvas.h"

YGradientBox::YGradientBox(YWidgetHost* a) : YWidget(a) { rect = YRect{0, 0, 1, 1}; }
YGradientBox::YGradientBox(YWidgetHost* a, const YRect* r) : YWidget(a)
{
    if (r)
        rect = *r;
}

void YGradientBox::SetRect(const YRect* r)
{
    if (r)
        rect = *r;
}

int32_t YGradientBox::GetTypeId() { return kWidgetGradientBox; }
bool YGradientBox::IsKindOf(int32_t typeId) { return typeId == kWidgetGradientBox || YWidget::IsKindOf(typeId); }

// Any alpha passed in is replaced: 0x12345678 is stored as 0xFF345678.
void YGradientBox::SetColor(uint32_t rgb) { SetColorARGB(0xFF000000u | (rgb & 0xFFFFFF)); }

void YGradientBox::SetColorARGB(uint32_t argb)
{
    for (uint32_t& c : cornerColors)
        c = argb;
}

int32_t YGradientBox::Draw()
{
    YCanvas* canvas = Canvas();
    if (!visible || !canvas || !canvas->HasRenderer())
        return 1;
    const int32_t r[4] = {rect.left, rect.top, rect.right, rect.bottom};
    canvas->DrawShadedPolygon(r, cornerColors);
    return 1;
}
