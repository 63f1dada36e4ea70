/*
 * Shows one of a list of named values with a caption, and lets two arrow boxes step to the
 * previous or next enabled value. SetOptions copies names and flags, lays out the boxes and checks
 * index again. Mouse moves set the arrow states that Draw reads. A button release moves index
 * before the events are posted, so a receiver that calls GetSelection finds the new value. The
 * widget owns caption and valueNames and frees them in the destructor.
 */
#include "ui2d/YOptionSelector.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/YEventQueue.h"
#include "core/YLog.h"
#include "core/YStr.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YWidgetHost.h"

YOptionSelector::YOptionSelector(YWidgetHost* a, const char* text, int32_t styleArg, int32_t prev, int32_t next,
                                 int32_t width)
    : YWidget(a), prevCommand(prev), nextCommand(next ? next : prev), widthMode(width), style(styleArg)
{
    // Copied because the destructor frees it; a null text becomes an empty caption.
    caption = StrDup(text ? text : "");
    rect = YRect{};
}

YOptionSelector::~YOptionSelector()
{
    FreeOwnedString(&caption);
    for (char*& n : valueNames)
        FreeOwnedString(&n);
}

int32_t YOptionSelector::GetTypeId() { return kWidgetOptionSelector; }
bool YOptionSelector::IsKindOf(int32_t typeId) { return typeId == kWidgetOptionSelector || YWidget::IsKindOf(typeId); }

void YOptionSelector::SetOptions(int32_t x, int32_t y, int32_t n, const char* const* names, const int32_t* flags)
{
    if (n > kMaxValues) {
        // The selector by its name; without one, by its caption's first line.
        std::string who = name && *name ? name : caption ? caption : "";
        who = who.substr(0, std::min(who.find('\n'), size_t(40)));
        YLog("widgets", "option selector \"%s\": %d values, the last %d dropped", who.c_str(), n, n - kMaxValues);
        n = kMaxValues;
    }
    if (n < 0 || !names)
        n = 0;
    // The old names are freed before the new ones are copied, so names must not point into
    // valueNames.
    for (char*& name : valueNames)
        FreeOwnedString(&name);
    for (int32_t i = 0; i < n; ++i)
        valueNames[i] = StrDup(names[i] ? names[i] : "");
    count = n;
    // A step of widthMode adds 100 pixels: mode 2 is 463 wide, which leaves room for the extra
    // field pieces in Draw.
    rect = YRect{x, y, x + 263 + 100 * widthMode, y + 60};
    size = {rect.right - rect.left, rect.bottom - rect.top};
    prevBox = YRect{x + 5, y + 2, x + 28, y + 25};
    nextBox = YRect{x + 23, y + 30, x + 46, y + 53};
    for (int32_t i = 0; i < n; ++i)
        valueEnabled[i] = flags ? flags[i] : 0x01010101;
    // index is carried over from the previous list, so it is checked once the new count and flags
    // are both stored.
    SetSelection(index);
}

void YOptionSelector::SetOptionsHere(int32_t n, const char* const* names, const int32_t* flags)
{
    SetOptions(rect.left, rect.top, n, names, flags);
}

// An index outside the list is ignored. A disabled value gives way to the nearest enabled one
// before it, and to one after it when none precedes: with flags 1, 0, 0, 1, asking for 2 selects
// 0, not 3. With no value enabled, the disabled one stays selected.
void YOptionSelector::SetSelection(int32_t i)
{
    if (i < 0 || i >= count)
        return;
    index = i;
    if (Selectable(i))
        return;
    if (HasEnabledBefore())
        SelectPrevEnabled();
    else if (HasEnabledAfter())
        SelectNextEnabled();
    else
        index = i;
}

bool YOptionSelector::HasEnabledBefore() const
{
    // The count test keeps an index beyond the list from reading flags that belong to no value.
    for (int32_t i = 0; i < index && i < count; ++i)
        if (valueEnabled[i])
            return true;
    return false;
}

bool YOptionSelector::HasEnabledAfter() const
{
    for (int32_t i = index + 1; i < count; ++i)
        if (i >= 0 && valueEnabled[i])
            return true;
    return false;
}

// With no enabled value before index this runs down to 0 and stops on a disabled one, so its
// callers here test HasEnabledBefore first.
void YOptionSelector::SelectPrevEnabled()
{
    while (index > 0) {
        --index;
        if (Selectable(index))
            return;
    }
}

// Stops at count - 1 even if that value is disabled; the callers here test HasEnabledAfter first.
void YOptionSelector::SelectNextEnabled()
{
    while (index < count - 1) {
        ++index;
        if (Selectable(index))
            return;
    }
}

void YOptionSelector::DrawCentred(YCanvas& canvas, int32_t font, const char* text, int32_t y)
{
    // Pushed before measuring, since the width depends on the font.
    canvas.PushFont(font);
    int32_t m[2] = {0, 0};
    canvas.MeasureText(text, m);
    canvas.SetFontColorPacked(app ? app->MenuButtonColor(0) : 0xFFFFFF, font);
    // Text 63 wide in a rect from 10 to 273 starts at 10 + (263 - 63) / 2 = 110. The 64-bit step
    // keeps the subtraction from overflowing.
    canvas.DrawText(text, static_cast<int32_t>(rect.left + (int64_t(rect.right) - rect.left - m[0]) / 2), y, -1);
    canvas.PopTextState();
}

int32_t YOptionSelector::Draw()
{
    YCanvas* canvas = Canvas();
    if (!visible || !canvas)
        return 1;
    int32_t selectable = 0;
    for (int32_t i = 0; i < count; ++i)
        selectable += valueEnabled[i] != 0;
    canvas->DrawPixmapAt(selectable >= 2 ? 3128 : 3129, rect.left, rect.top, 0, 0);
    const int32_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    // Draws one copy of the field pixmap clipped to its own strip. Copies sit 100 pixels apart; in
    // mode 1 the strips run from l to l + 151 and from l + 151 to r, so neither copy paints over
    // the other.
    auto piece = [&](int32_t x, int32_t clipLeft, int32_t clipRight) {
        canvas->PushClipRect(clipLeft, t, clipRight, b, 1);
        canvas->DrawPixmapAt(3130, x, t, 0, 0);
        canvas->PopClipRect();
    };
    if (widthMode == 1) {
        piece(l + 51, l, l + 151);
        piece(l + 151, l + 151, r);
    } else if (widthMode == 2) {
        piece(l + 51, l, l + 151);
        piece(l + 151, l + 151, l + 251);
        piece(l + 251, l + 251, r);
    } else {
        canvas->DrawPixmapAt(3130, l + 51, t, 0, 0);
    }
    if (count > 1) {
        // An arrow needs a nonzero state, which the mouse handlers set over its box, and an
        // enabled value in its direction.
        if (prevState && HasEnabledBefore())
            canvas->DrawPixmapAt(3132, prevBox.left, prevBox.top, 0, 0);
        if (nextState && HasEnabledAfter())
            canvas->DrawPixmapAt(3131, nextBox.left, nextBox.top, 0, 0);
    }
    DrawCentred(*canvas, 321, index >= 0 && index < count ? valueNames[index] : "", t);
    DrawCentred(*canvas, 320, caption, t + 37);
    return 1;
}

int32_t YOptionSelector::OnMouseMove(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled)
{
    if (!visible)
        return 0;
    const bool down = PrimaryDown(pointer, event);
    for (auto [box, state] : {std::pair<YRect*, int32_t*>{&prevBox, &prevState}, {&nextBox, &nextState}}) {
        if (box->ContainsPoint(x, y)) {
            *state = down ? 2 : 1;
            *handled = 1;
        } else {
            *state = 0;
        }
    }
    return 0;
}

// A press only marks the arrow and claims the event; the step happens on release. A release with
// nothing to step to changes nothing and posts nothing.
void YOptionSelector::ArrowButton(const YRect& box, int32_t* state, bool possible, bool forward, int32_t command,
                                  bool down, float x, float y, int32_t* handled)
{
    if (*handled || !box.ContainsPoint(x, y)) {
        *state = 0;
        return;
    }
    if (down) {
        *state = 2;
        *handled = 1;
        return;
    }
    if (!possible)
        return;
    if (forward)
        SelectNextEnabled();
    else
        SelectPrevEnabled();
    PlayClick();
    *state = 1;
    Post(static_cast<uint32_t>(command));
    Post(kEventPlaneChanged);
}

int32_t YOptionSelector::OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled)
{
    if (!visible)
        return 0;
    const bool down = PrimaryDown(pointer, event);
    ArrowButton(prevBox, &prevState, HasEnabledBefore(), false, prevCommand, down, x, y, handled);
    // The two boxes do not overlap, so a release steps at most once although ArrowButton leaves
    // handled unset for it.
    ArrowButton(nextBox, &nextState, HasEnabledAfter(), true, nextCommand, down, x, y, handled);
    return 0;
}

int32_t YOptionSelector::OnMouseOther(YMousePointer*, const YEvent*, float, float, int32_t*) { return 0; }
