/*
 * Runs a screen's widgets for drawing, updating and pointer events, first added first. Pointer
 * events skip hidden or disabled widgets, while Draw and Update call all of them. For a
 * primary-button event, a widget's own handler runs before click to focus is tried, so a nonzero
 * answer also prevents a focus change.
 */
#include "ui2d/YWidgetList.h"

#include <algorithm>

#include "core/YEventQueue.h"
#include "ui2d/YMousePointer.h"
#include "ui2d/YWidget.h"
#include "ui2d/YWidgetHost.h"

namespace {

bool TakesFocus(YWidget* w) { return w->IsKindOf(kWidgetEditField) || w->IsKindOf(kWidgetRichTextBox); }

}  // namespace

void YWidgetList::Add(YWidget* widget)
{
    if (widget)
        m_widgets.push_back(widget);
}

void YWidgetList::Remove(YWidget* widget)
{
    // Drops every copy of the pointer, since Add accepts duplicates; an absent widget changes
    // nothing.
    m_widgets.erase(std::remove(m_widgets.begin(), m_widgets.end(), widget), m_widgets.end());
}

void YWidgetList::Draw()
{
    for (YWidget* w : m_widgets)
        w->Draw();
}

void YWidgetList::Update(float dt)
{
    for (YWidget* w : m_widgets)
        w->Update(dt);
}

int32_t YWidgetList::DispatchPointer(YMousePointer* pointer, const YEvent& event, float x, float y, int32_t* handled,
                                     YWidget** focus, YWidgetHost* host)
{
    // Widgets may change the list's membership only through their screen,
    // never from inside a dispatch; indices keep the walk safe regardless.
    for (size_t i = 0; i < m_widgets.size(); ++i) {
        YWidget* w = m_widgets[i];
        if (!w->IsVisible() || !w->IsEnabled())
            continue;
        switch (event.id) {
        case kEventPointerMove:
            // The answer is ignored, so widgets the pointer has just left also see the move.
            w->OnMouseMove(pointer, &event, x, y, handled);
            break;
        case kEventLeftButton: {
            if (w->OnMouseButton(pointer, &event, x, y, handled))
                return 1;
            // `handled` is dereferenced here, so it must be non-null whenever `focus` is given.
            if (!focus || *handled || !TakesFocus(w) || !w->HitTest(x, y))
                break;
            if (*focus == w) {
                *handled = 1;
                const YPoint at{TruncatedCoord(x), TruncatedCoord(y)};
                w->OnFocusedClick(&at, pointer ? pointer->IsPrimaryDown() : 0, 1);
            } else {
                // The old holder is told first, while `*focus` still points to it.
                if (*focus) {
                    (*focus)->SetFocus(0);
                    (*focus)->Invalidate();
                }
                *focus = w;
                w->SetFocus(1);
                w->Invalidate();
                if (host)
                    host->PostWidgetEvent(kEventPlaneChanged, 0, 0);
            }
            break;
        }
        case kEventRightButton:
            if (w->OnMouseOther(pointer, &event, x, y, handled))
                return 1;
            break;
        default:
            return 0;
        }
    }
    return 0;
}
