/*
 * Places a line of menu text around an anchor and turns mouse input into a state and a command.
 * SetText measures the text and derives the rectangle that both Draw and the hit test use. The
 * mouse handlers move state between 0 outside, 1 hovered and 2 pressed, and post an event when it
 * changes, while Draw asks the host for the matching colour.
 */
#include "ui2d/YTextMenuItem.h"

#include "core/YEventQueue.h"
#include "core/YStr.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YMousePointer.h"
#include "ui2d/YWidgetHost.h"

YTextMenuItem::YTextMenuItem(YWidgetHost* a, int32_t big, int32_t ax, int32_t ay, const char* t, int32_t cmd,
                             int32_t flags)
    : YWidget(a), bigFont(big), align(flags), command(cmd), anchorX(ax), anchorY(ay)
{
    // SetText reads bigFont, align and the anchor, which the initializer list has already set.
    SetText(t);
    enabled = 1;
}

YTextMenuItem::~YTextMenuItem()
{
    FreeOwnedString(&text);
    FreeOwnedString(&extraA);
    FreeOwnedString(&extraB);
}

void YTextMenuItem::SetText(const char* t)
{
    int32_t w = 0, h = 0;
    if (YCanvas* canvas = Canvas()) {
        canvas->PushFont(bigFont ? kBigFont : kSmallFont);
        canvas->MeasureTextN(t ? t : "", &w, &h, -1);
        canvas->PopTextState();
    }
    // The low two bits choose which part of the text sits on anchorX. With an anchor of 400 and a
    // width of 101, centring gives 350 to 451, value 1 gives 400 to 501 and value 2 gives 299 to
    // 400. Value 3 leaves the horizontal edges as they were.
    switch (align & 3) {
    case 0:
        rect.left = anchorX - w / 2;
        rect.right = rect.left + w;
        break;
    case 1:
        rect.left = anchorX;
        rect.right = anchorX + w;
        break;
    case 2:
        rect.left = anchorX - w;
        rect.right = anchorX;
        break;
    default:
        break;
    }
    switch (align & 24) {
    case 0:
        rect.top = anchorY - h / 2;
        rect.bottom = rect.top + h;
        break;
    case 8:
        rect.top = anchorY;
        rect.bottom = anchorY + h;
        break;
    case 16:
        rect.top = anchorY - h;
        rect.bottom = anchorY;
        break;
    default:
        break;
    }
    // The copy is made before the old text is freed, so t may point at the item's own text.
    char* copy = StrDup(t);
    FreeOwnedString(&text);
    text = copy;
    size = {rect.right - rect.left, rect.bottom - rect.top};
}

void YTextMenuItem::SetExtraTexts(const char* a, const char* b)
{
    char* ca = StrDup(a);
    char* cb = StrDup(b);
    FreeOwnedString(&extraA);
    FreeOwnedString(&extraB);
    extraA = ca;
    extraB = cb;
}

int32_t YTextMenuItem::Draw()
{
    YCanvas* canvas = Canvas();
    if (!visible || !canvas || !text)
        return 1;
    // app needs no check here, since Canvas() returns null without a host. A locked item takes the
    // colour of state 2 whatever its state.
    const uint32_t colour = app->MenuButtonColor(locked ? 2 : state);
    canvas->PushFontColor(bigFont ? kBigFont : kSmallFont, colour);
    canvas->DrawText(text, rect.left, rect.top, -1);
    canvas->PopTextState();
    return 1;
}

bool YTextMenuItem::Inside(float x, float y) const
{
    // The negated test also rejects NaN, and it keeps the casts below within the range of int32_t,
    // outside which their result is undefined.
    if (!(x > -2147483648.0f && x < 2147483648.0f && y > -2147483648.0f && y < 2147483648.0f))
        return false;
    const YRect hit{rect.left, rect.top + 6, rect.right, rect.bottom - 2};
    return hit.Contains(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

void YTextMenuItem::SetStateAndNotify(int32_t s)
{
    if (s == state)
        return;
    state = s;
    Post(kEventItemState);
}

int32_t YTextMenuItem::OnMouseMove(YMousePointer* pointer, const YEvent*, float x, float y, int32_t* handled)
{
    if (!visible || !enabled || locked)
        return 0;
    if (Inside(x, y)) {
        SetStateAndNotify(pointer && pointer->IsPrimaryDown() ? 2 : 1);
        *handled = 1;
    } else {
        // Leaving the item resets it but does not touch *handled, so other widgets can still take
        // the move.
        SetStateAndNotify(0);
    }
    return 0;
}

int32_t YTextMenuItem::OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled)
{
    if (!visible || !enabled || locked)
        return 0;
    // Once another widget has handled the event, this item falls back to state 0 even with the
    // pointer over it.
    if (Inside(x, y) && !*handled) {
        // The event decides when there is one; the pointer's button is consulted only without it.
        const bool down = event ? event->wParam != 0 : (pointer && pointer->IsPrimaryDown());
        if (down) {
            SetStateAndNotify(2);
            *handled = 1;
        } else {
            if (app)
                app->PlayWidgetSound(318, 0.35f);
            Post(static_cast<uint32_t>(command));
            // The state is set directly instead of through SetStateAndNotify, so that the command
            // goes out first, then kEventPlaneChanged, and kEventItemState last and only on a real
            // change.
            const bool changed = state != 1;
            state = 1;
            Post(kEventPlaneChanged);
            if (changed)
                Post(kEventItemState);
        }
    } else {
        SetStateAndNotify(0);
    }
    return 0;
}

int32_t YTextMenuItem::OnMouseOther(YMousePointer*, const YEvent*, float, float, int32_t*) { return 0; }
int32_t YTextMenuItem::GetTypeId() { return kWidgetTextMenuItem; }
bool YTextMenuItem::IsKindOf(int32_t typeId) { return typeId == kWidgetTextMenuItem || YWidget::IsKindOf(typeId); }
