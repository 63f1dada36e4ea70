/*
 * Turns a mouse point into a row number and paints the hovered and selected rows. Row geometry is
 * worked out from the widget's rectangle whenever it is needed, so moving the rectangle moves all
 * rows. Both mouse handlers find their row through RowAt, and Draw reads the two row numbers they
 * leave behind, where a negative value means no row.
 */
#include "ui2d/YRowSelector.h"

#include "core/YEventQueue.h"
#include "ui2d/YCanvas.h"

YRowSelector::YRowSelector(YWidgetHost* a, int32_t l, int32_t t, int32_t r, int32_t b) : YWidget(a)
{
    rect = YRect{l, t, r, b};
}

int32_t YRowSelector::GetTypeId() { return kWidgetRowSelector; }
bool YRowSelector::IsKindOf(int32_t typeId) { return typeId == kWidgetRowSelector || YWidget::IsKindOf(typeId); }

int32_t YRowSelector::SetSelectedRow(int32_t row)
{
    selected = row;
    return row;
}

void YRowSelector::SetEnabled(int32_t row) { SetSelectedRow(row); }

YRect YRowSelector::Row(int32_t r) const
{
    // The arithmetic is 64-bit and clamped at the end, so a large row number saturates instead of
    // overflowing. With top 10 and bottom 30, h is 20 and row 2 spans 50 to 70.
    const int64_t h = int64_t(rect.bottom) - rect.top;
    auto clamp = [](int64_t v) {
        return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    };
    return YRect{rect.left, clamp(rect.top + h * r), rect.right, clamp(rect.bottom + h * r)};
}

int32_t YRowSelector::RowAt(float x, float y) const
{
    // Rows are tried from the top, so the lowest number wins; a rowCount of 0 always gives -1.
    for (int32_t r = 0; r < rowCount; ++r)
        if (Row(r).ContainsPoint(x, y))
            return r;
    return -1;
}

int32_t YRowSelector::Draw()
{
    YCanvas* canvas = Canvas();
    if (!canvas)
        return 1;
    if (selected >= 0) {
        const YRect r = Row(selected);
        const int32_t corners[4] = {r.left, r.top, r.right, r.bottom};
        const uint32_t yellow = 100u << 24 | 0xFFFF00u;
        const uint32_t colours[4] = {yellow, yellow, yellow, yellow};
        canvas->DrawShadedPolygon(corners, colours);
    }
    if (hovered >= 0) {
        const YRect r = Row(hovered);
        canvas->SetColor(0xFFFF00);
        canvas->DrawRectOutline(r.left, r.top, r.right, r.bottom);
    }
    return 1;
}

int32_t YRowSelector::OnMouseMove(YMousePointer*, const YEvent*, float x, float y, int32_t* handled)
{
    // Stored even when it is -1, so leaving the rows removes the outline.
    hovered = RowAt(x, y);
    if (hovered < 0)
        return 0;
    *handled = 1;
    return 1;
}

int32_t YRowSelector::OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled)
{
    if (*handled)
        return 0;
    const int32_t row = RowAt(x, y);
    if (row < 0)
        return 0;
    // A press only selects; with the primary button up the event counts as a release and posts as
    // well.
    if (!PrimaryDown(pointer, event)) {
        PlayClick();
        Post(static_cast<uint32_t>(command));
        Post(kEventPlaneChanged);
    }
    selected = row;
    *handled = 1;
    return 0;
}

int32_t YRowSelector::OnMouseOther(YMousePointer*, const YEvent*, float, float, int32_t*) { return 0; }
