#pragma once
// YWidgetList: a screen's widgets in drawing order, with the per-frame
// update and the pointer dispatch that screens share. The list does not own
// its widgets; their screen deletes them.
//
// Pointer dispatch (events 110, 111, 112) offers the event, in plane
// coordinates, to every visible and enabled widget in list order: moves
// reach all of them, a nonzero answer to a button ends the dispatch. A
// primary-button event that no widget answered gives the focus to a widget
// of a focusable kind under the point (click to focus).

#include <cstddef>
#include <cstdint>
#include <vector>

class YMousePointer;
class YWidget;
class YWidgetHost;
struct YEvent;

class YWidgetList {
public:
    void Add(YWidget* widget);
    /// Removes the widget if present (it is not deleted).
    void Remove(YWidget* widget);
    size_t Size() const { return m_widgets.size(); }
    YWidget* At(size_t i) const { return m_widgets[i]; }

    /// Draws every widget in list order; hidden ones return at once.
    void Draw();
    /// Updates every widget with the elapsed time in seconds.
    void Update(float dt);
    /// Dispatches a pointer event at (x, y) in plane coordinates. `handled`
    /// is shared by the whole dispatch. `focus` is the keyboard focus holder
    /// (may be null: no click to focus); `host` posts event 109 on a focus
    /// change. Answers 1 when a widget ended the dispatch.
    int32_t DispatchPointer(YMousePointer* pointer, const YEvent& event, float x, float y, int32_t* handled,
                            YWidget** focus, YWidgetHost* host);

private:
    std::vector<YWidget*> m_widgets;
};
