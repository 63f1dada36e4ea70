/*
 * A check box with a caption, whose state field follows the pointer: 0 away, 1 over the box, 2
 * pressed. Mouse movement and presses set it, Draw picks the image from it, and a release toggles
 * the box only if state is still 2.
 */
#include "ui2d/YCheckBox.h"

#include "core/YEventQueue.h"
#include "core/YStr.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YMousePointer.h"
#include "ui2d/YWidgetHost.h"

// The whole widget is 265 by 44, but only the 21-pixel square at its right reacts to the mouse.
YCheckBox::YCheckBox(YWidgetHost* a, int32_t x, int32_t y, const char* text, int32_t cmd, int32_t isChecked)
    : YWidget(a), command(cmd), box{x + 237, y + 5, x + 258, y + 26}, checked(isChecked)
{
    rect = YRect{x, y, x + 265, y + 44};
    size = {265, 44};
    caption = StrDup(text ? text : "");
}

YCheckBox::~YCheckBox() { FreeOwnedString(&caption); }

int32_t YCheckBox::GetTypeId() { return kWidgetCheckBox; }
bool YCheckBox::IsKindOf(int32_t typeId) { return typeId == kWidgetCheckBox || YWidget::IsKindOf(typeId); }

int32_t YCheckBox::Draw()
{
    YCanvas* canvas = Canvas();
    if (!visible || !canvas)
        return 1;
    canvas->DrawPixmapAt(3106, rect.left, rect.top, 0, 0);
    const int32_t look = state == 0 ? (checked ? 3107 : 3108) : (checked ? 3109 : 3110);
    canvas->DrawPixmapAt(look, box.left, box.top, 0, 0);
    canvas->PushFont(320);
    int32_t m[2] = {0, 0};
    canvas->MeasureText(caption, m);
    canvas->SetFontColorPacked(app ? app->MenuButtonColor(0) : 0xFFFFFF, 320);
    // Centres the caption: a width of 100 in 265 starts 82 pixels from the left.
    canvas->DrawText(caption, static_cast<int32_t>(rect.left + (int64_t(rect.right) - rect.left - m[0]) / 2),
                     rect.top + 10, -1);
    canvas->PopTextState();
    return 1;
}

int32_t YCheckBox::OnMouseMove(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled)
{
    if (box.ContainsPoint(x, y)) {
        *handled = 1;
        state = PrimaryDown(pointer, event) ? 2 : 1;
    } else {
        state = 0;
    }
    return 0;
}

int32_t YCheckBox::OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled)
{
    // Leaving the box or a click taken by another widget cancels a press in progress.
    if (*handled || !box.ContainsPoint(x, y)) {
        state = 0;
        return 0;
    }
    if (PrimaryDown(pointer, event)) {
        *handled = 1;
        state = 2;
        if (pointer)
            pointer->SetFrame(2);
        return 0;
    }
    if (state != 2)
        return 0;
    PlayClick();
    state = 1;
    // Both events are posted before checked changes.
    Post(static_cast<uint32_t>(command));
    Post(kEventPlaneChanged);
    checked = !checked;
    return 1;
}
