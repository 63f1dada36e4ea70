/*
 * Draws a caption beside a bar and slides the bar from its old value to a new one. SetTarget
 * stores both ends and zeroes progress, Animate adds the elapsed time, and ShownValue blends the
 * ends into the value from which Draw places the fill.
 */
#include "ui2d/YStatBar.h"

#include "core/YEventQueue.h"
#include "core/YStr.h"
#include "ui2d/YCanvas.h"

YStatBar::YStatBar(YWidgetHost* a, int32_t isInstant) : YAnimWidget(a), instant(isInstant)
{
    caption = StrDup("");
    rect = YRect{0, 0, 390, 25};
}

YStatBar::~YStatBar() { FreeOwnedString(&caption); }

int32_t YStatBar::GetTypeId() { return kWidgetStatBar; }
bool YStatBar::IsKindOf(int32_t typeId) { return typeId == kWidgetStatBar || YAnimWidget::IsKindOf(typeId); }

void YStatBar::SetTarget(float v)
{
    if (v == toValue)
        return;
    // The slide begins at the previous target, even when an earlier slide has not finished.
    fromValue = toValue;
    progress = 0.0f;
    toValue = v;
    Invalidate();
}

void YStatBar::SetCaption(const char* text)
{
    FreeOwnedString(&caption);
    caption = StrDup(text ? text : "");
}

float YStatBar::ShownValue() const
{
    // The factor 4 completes the slide at a progress of 0.25; 0.125 gives p = 0.5 and s = 0.5, the
    // midpoint.
    float p = progress * 4.0f;
    p = p < 0.0f ? 0.0f : p > 1.0f ? 1.0f : p;
    const float s = instant ? 1.0f : p * p * (3.0f - 2.0f * p);
    return (1.0f - s) * fromValue + s * toValue;
}

int32_t YStatBar::Draw()
{
    YCanvas* canvas = Canvas();
    if (!visible || !canvas)
        return 1;
    const float v = ShownValue();
    canvas->DrawPixmapAt(3121, rect.left + 230, rect.top, 0, 0);
    canvas->PushClipRect(rect.left + 265, rect.top, rect.left + 390, rect.top + 50, 1);
    // The fill is shifted, not scaled, and the clip cuts off its left part: v = 1 puts it at
    // rect.left + 265, v = 0.5 at rect.left + 205.
    canvas->DrawPixmapAt(3122, TruncatedCoord((v - 1.0f) * 120.0f + float(rect.left + 265)), rect.top + 5, 0, 0);
    canvas->PopClipRect();
    canvas->PushFont(320);
    canvas->DrawText(caption, rect.left, rect.top, -1);
    canvas->PopTextState();
    return 1;
}

void YStatBar::Animate(float dt)
{
    if (instant)
        return;
    progress += dt;
    if (progress <= 0.25f) {
        Invalidate();
        Post(kEventPlaneChanged);
    }
}
