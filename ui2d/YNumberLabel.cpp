/*
 * Draws a number from stored digits in cells of one width, that of "0" in the label's font plus
 * spacing. The setters store and invalidate; Draw measures the cell anew, so a font change needs
 * no further step.
 */
#include "ui2d/YNumberLabel.h"

#include "ui2d/YCanvas.h"

YNumberLabel::YNumberLabel(YWidgetHost* a, const YRect* r) : YWidget(a)
{
    digits.Clear();
    if (r) {
        rect = *r;
        size = {r->right - r->left, r->bottom - r->top};
    }
}

int32_t YNumberLabel::GetTypeId() { return kWidgetNumberLabel; }
bool YNumberLabel::IsKindOf(int32_t typeId) { return typeId == kWidgetNumberLabel || YWidget::IsKindOf(typeId); }

void YNumberLabel::SetColor(uint32_t rgb)
{
    // Drops the top byte, so 0xFF102030 is kept as 0x102030.
    color = rgb & 0xFFFFFF;
    Invalidate();
}

void YNumberLabel::SetFont(int32_t f)
{
    font = f;
    Invalidate();
}

void YNumberLabel::SetNumber(int32_t n)
{
    // The digits of a negative number are those of 0: the label shows
    // counts and amounts.
    digits.SetNumber(n < 0 ? 0 : n);
    Invalidate();
}

void YNumberLabel::SetFormat(int32_t s, int32_t count)
{
    spacing = s;
    digitCount = count;
    Invalidate();
}

int32_t YNumberLabel::Draw()
{
    YCanvas* canvas = Canvas();
    if (!visible || !canvas)
        return 1;
    // The font must be pushed before "0" is measured. The pop pairs with this push ahead of
    // DrawNumber, which is given font and colour itself.
    canvas->PushFontColor(font, color);
    int32_t w = 0, h = 0;
    canvas->MeasureCharText('0', &w, &h);
    canvas->PopTextState();
    canvas->DrawNumber(digits, rect.left, rect.top, w + spacing, digitCount, font, color, 1);
    return 1;
}
