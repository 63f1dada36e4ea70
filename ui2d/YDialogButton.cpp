/*
 * Fits a text-only button to its caption: SetCaption measures the text and rebuilds rect from
 * homeRect, and Draw writes the caption at that rectangle's corner in the state colour. SetCaption
 * leaves homeRect alone, so repeated caption changes start from the full space.
 */
#include "ui2d/YDialogButton.h"

#include "ui2d/YCanvas.h"
#include "ui2d/YWidgetHost.h"

YDialogButton::YDialogButton(YWidgetHost* a, YRect r, const char* text, int32_t cmd, int32_t flags)
    : YTextButton(a), homeRect(r)
{
    // SetCaption places the rectangle by align, so it is set first; it is set again after Setup so
    // that the passed value stays.
    align = flags;
    SetCaption(text);
    highlight = 0;
    Setup(&r, text, cmd);
    align = flags;
}

int32_t YDialogButton::GetTypeId() { return kWidgetDialogButton; }
bool YDialogButton::IsKindOf(int32_t typeId) { return typeId == kWidgetDialogButton || YTextButton::IsKindOf(typeId); }
void YDialogButton::SetHighlight(int32_t flag) { highlight = flag; }

void YDialogButton::SetCaption(const char* text)
{
    YTextButton::SetCaption(text);
    int32_t m[2] = {0, 0};
    if (YCanvas* canvas = Canvas()) {
        canvas->PushFont(kFont);
        canvas->MeasureText(caption, m);
        canvas->PopTextState();
    }
    const int32_t w = m[0], h = m[1];
    rect = homeRect;
    const int32_t mid = static_cast<int32_t>((int64_t(homeRect.left) + homeRect.right) / 2);
    switch (align) {
    case 0:
        // For a home of 100 to 200 and a caption 41 wide, mid is 150 and the button spans 130 to
        // 170.
        rect.left = mid - w / 2;
        rect.right = mid + w / 2;
        break;
    case 1:
        rect.right = homeRect.left + w;
        break;
    case 2:
        rect.left = homeRect.right - w;
        break;
    default:
        break;
    }
    rect.bottom = rect.top + h;
    size = {rect.right - rect.left, rect.bottom - rect.top};
}

int32_t YDialogButton::Draw()
{
    YCanvas* canvas = Canvas();
    if (!visible || !canvas)
        return 1;
    canvas->PushFontColor(kFont, app->MenuButtonColor(highlight ? 2 : state));
    canvas->DrawText(caption, rect.left, rect.top, -1);
    canvas->PopTextState();
    return 1;
}
