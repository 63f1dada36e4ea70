/*
 * Holds the state common to the widgets: rectangle, size, movement bounds, flags, pixmap and
 * value, with default handlers that do nothing. Moves pass through ClampTopLeft, which keeps the
 * rectangle within bounds, and visible changes call Invalidate, which records the current
 * rectangle in dirtyRect. Canvas, events and sounds are reached through the host, and a widget
 * without one skips them. Derived classes override the virtual methods, so a call qualified with
 * YWidget:: deliberately stays with the base behaviour.
 */
#include "ui2d/YWidget.h"

#include "core/YEventQueue.h"
#include "core/YStr.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YMousePointer.h"
#include "ui2d/YWidgetHost.h"
#include "ui2d/YWidgetState.h"

YWidget::YWidget(YWidgetHost* a) : app(a) {}

YWidget::~YWidget() { FreeOwnedString(&name); }

// Null without a host, so callers have to test the result before drawing or measuring.
YCanvas* YWidget::Canvas() const { return app ? app->WidgetCanvas() : nullptr; }

void YWidget::Post(uint32_t eventId, uint32_t wParam, uint32_t lParam) const
{
    if (app)
        app->PostWidgetEvent(eventId, wParam, lParam);
}

void YWidget::PlayClick() const
{
    if (app)
        app->PlayWidgetSound(318, 0.35f);
}

bool YWidget::PrimaryDown(YMousePointer* pointer, const YEvent* event)
{
    // A left-button event carries the new button state itself and takes precedence over the
    // pointer's; other events fall back to the pointer.
    if (event && event->id == kEventLeftButton)
        return event->wParam != 0;
    return pointer && pointer->IsPrimaryDown();
}

uint32_t YWidget::PixelAlpha(int32_t pixmapNumber, int32_t x, int32_t y) const
{
    const YCanvas* canvas = Canvas();
    uint32_t alphaValue = 0;
    // A failed lookup counts as fully transparent, so a widget with a mask or shape pixmap cannot
    // be hit without a canvas.
    if (!canvas || !canvas->GetPixelAlpha(pixmapNumber, 0, x, y, &alphaValue))
        return 0;
    return alphaValue;
}

bool YWidget::SizeToFrame(int32_t frameNumber)
{
    const YCanvas* canvas = Canvas();
    if (!canvas)
        return false;
    int32_t r[4] = {rect.left, rect.top, rect.right, rect.bottom};
    // The -1 marks a size that was not filled in. If it is still negative after the call, the
    // method fails and leaves rect and size unchanged.
    int32_t s[2] = {-1, -1};
    canvas->GetPixmapFrameRect(r, s, 0, pixmap, frameNumber);
    if (s[0] < 0)
        return false;
    // Only the right and bottom edges are taken over, so the widget keeps its top-left corner.
    rect.right = r[2];
    rect.bottom = r[3];
    size = {s[0], s[1]};
    return true;
}

void YWidget::SetPixmap(int32_t n)
{
    pixmap = n;
    const YCanvas* canvas = Canvas();
    // -1 stands for an unknown count without a canvas. The rectangle is resized only for a
    // positive count, and otherwise keeps its old extent.
    frameCount = canvas ? canvas->GetPixmapFrameCount(n) : -1;
    frame = 0;
    if (frameCount > 0)
        SizeToFrame(0);
}

bool YWidget::IsTabStop()
{
    return IsVisible() && IsEnabled() && (IsKindOf(kWidgetEditField) || IsKindOf(kWidgetRichTextBox));
}

// ---------------------------------------------------------------------------
// Slots 1 to 34

int32_t YWidget::GetId() { return id; }
void YWidget::SetId(int32_t i) { id = i; }
int32_t YWidget::GetAlpha() { return alpha; }
void YWidget::SetAlpha(int32_t a) { alpha = a < 0 ? 0 : (a > 255 ? 255 : a); }

bool YWidget::HitTestRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Strict comparisons: rectangles that merely share an edge, such as 0 to 10 and 10 to 20, do
    // not overlap.
    return rect.left < right && rect.top < bottom && rect.right > left && rect.bottom > top;
}

bool YWidget::HitTest(float x, float y)
{
    // Truncation toward zero; values beyond 32 bits miss.
    if (!(x > -2147483648.0f && x < 2147483648.0f && y > -2147483648.0f && y < 2147483648.0f))
        return false;
    return HitTest(YPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)});
}

bool YWidget::HitTest(YPoint p)
{
    if (!rect.Contains(p))
        return false;
    // The mask is read at the point's own coordinates and passes from an alpha of 128 upward.
    if (maskPixmap != -1 && PixelAlpha(maskPixmap, p.x, p.y) < 128)
        return false;
    // The shape is read relative to the widget and needs more than 128. With rect.left 100, an
    // offset of 5 and p.x 130, the column is 25.
    if (shapePixmap != -1)
        return PixelAlpha(shapePixmap, p.x - shapeOffset.x - rect.left, p.y - shapeOffset.y - rect.top) > 128;
    return true;
}

bool YWidget::HitTestBox(YPoint p, int32_t, int32_t, int32_t w, int32_t h)
{
    // The box starts at the origin and not at rect, so p has to be relative to it; w and h are
    // half extents, and w = 10 spans 0 to 20.
    const YRect box{0, 0, 2 * w, 2 * h};
    return box.Contains(p);
}

bool YWidget::HitTestMargin(YPoint p, int32_t dx, int32_t dy)
{
    YRect r{rect.left - dx, rect.top - dy, rect.right + dx, rect.bottom + dy};
    // Negative margins shrink the rectangle and may cross its edges. A width of 10 with dx = -8
    // gives left + 8 and left + 2, which is collapsed to zero width at left + 8.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r.Contains(p);
}

void YWidget::ClampTopLeft(int32_t w, int32_t h)
{
    // The lower bound is tested first: a widget wider than its bounds ends
    // at bounds.right - w unless it lies left of bounds.left.
    if (rect.left < bounds.left)
        rect.left = bounds.left;
    else if (rect.left > bounds.right - w)
        rect.left = bounds.right - w;
    if (rect.top < bounds.top)
        rect.top = bounds.top;
    else if (rect.top > bounds.bottom - h)
        rect.top = bounds.bottom - h;
    // The far edges are derived last, from the clamped corner, so the rectangle always ends up
    // exactly w by h.
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
}

void YWidget::SetPos(int32_t x, int32_t y, int32_t redraw)
{
    // The extent has to be read before the corner moves, because right and bottom still belong to
    // the old position.
    const int32_t w = rect.right - rect.left;
    const int32_t h = rect.bottom - rect.top;
    rect.left = x;
    rect.top = y;
    ClampTopLeft(w, h);
    if (redraw)
        Invalidate();
}

void YWidget::SetPos(YPoint p, int32_t redraw) { SetPos(p.x, p.y, redraw); }

void YWidget::MoveNextTo(YWidget* other, int32_t dx, int32_t dy, int32_t redraw)
{
    YPoint p;
    // The position comes from the other widget's virtual GetPos, so an override there decides what
    // this one is placed against. other must not be null.
    other->GetPos(&p);
    SetPos(YPoint{p.x + dx, p.y + dy}, redraw);
}

void YWidget::MoveNextToB(YWidget* other, int32_t dx, int32_t dy, int32_t redraw)
{
    // The qualified call keeps this slot on the base version even where a derived class overrides
    // MoveNextTo.
    YWidget::MoveNextTo(other, dx, dy, redraw);
}
void YWidget::MoveNextToC(YWidget* other, int32_t dx, int32_t dy, int32_t redraw)
{
    YWidget::MoveNextTo(other, dx, dy, redraw);
}
void YWidget::MoveNextToD(YWidget* other, int32_t dx, int32_t dy, int32_t redraw)
{
    YWidget::MoveNextTo(other, dx, dy, redraw);
}

YPoint* YWidget::GetPos(YPoint* out)
{
    *out = {rect.left, rect.top};
    return out;
}

int32_t YWidget::GetTopLeft(YPoint* out)
{
    *out = {rect.left, rect.top};
    return rect.left;
}

void YWidget::SetSize(int32_t w, int32_t h)
{
    // Neither bounds nor dirtyRect is considered here; a caller that wants a redraw calls
    // Invalidate itself.
    size = {w, h};
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
}

void YWidget::SetSize(const YSize* s) { SetSize(s->w, s->h); }

void YWidget::SetRect(const YRect* r)
{
    // The rectangle is taken as given, without clamping to bounds or invalidating. size is kept in
    // step because MoveBy rebuilds the rectangle from it.
    rect = *r;
    size = {r->right - r->left, r->bottom - r->top};
}

YRect* YWidget::GetRect(YRect* out)
{
    *out = rect;
    return out;
}

YRect* YWidget::CopyRect(YRect* out) { return YWidget::GetRect(out); }

YPoint* YWidget::GetCenter(YPoint* out)
{
    // Sums in 64 bits: the halves of wide rectangles stay exact.
    *out = {static_cast<int32_t>((int64_t(rect.left) + rect.right) / 2),
            static_cast<int32_t>((int64_t(rect.top) + rect.bottom) / 2)};
    return out;
}

int32_t YWidget::GetCenterPoint(YPoint* out)
{
    YWidget::GetCenter(out);
    return out->y;
}

void YWidget::MoveByB(int32_t dx, int32_t dy) { YWidget::MoveBy(dx, dy); }

void YWidget::MoveBy(int32_t dx, int32_t dy)
{
    rect.left += dx;
    rect.top += dy;
    rect.right += dx;
    rect.bottom += dy;
    // Clamping uses size and not the rectangle's own extent, so right and bottom are recomputed
    // from size after a move.
    ClampTopLeft(size.w, size.h);
    Invalidate();
}

void YWidget::SetBounds(const YRect* r) { bounds = *r; }

void YWidget::FitToPixmap()
{
    // The current corner is the starting value, so without a canvas the widget stays where it is,
    // apart from clamping.
    int32_t x = rect.left, y = rect.top;
    if (const YCanvas* canvas = Canvas())
        canvas->GetPixmapPosition(pixmap, &x, &y, frame);
    SetPos(x, y, 1);
    Invalidate();
}

YSize* YWidget::GetSize(YSize* out)
{
    *out = size;
    return out;
}

YSize* YWidget::GetSizeB(YSize* out) { return YWidget::GetSize(out); }
void YWidget::SetFocus(int32_t flag) { focused = flag; }
int32_t YWidget::HasFocus() { return focused; }
int32_t YWidget::GetTag() { return tag; }
int32_t YWidget::SetTag(int32_t t) { return tag = t; }

// ---------------------------------------------------------------------------
// Slots 36 to 75

void YWidget::Invalidate() { dirtyRect = rect; }
int32_t YWidget::GetFrame() { return frame; }
int32_t YWidget::GetFrameCount() { return frameCount; }
int32_t YWidget::IsVisible() { return visible; }

void YWidget::Show()
{
    if (!visible) {
        visible = 1;
        Invalidate();
    }
}

void YWidget::Hide()
{
    if (visible) {
        // Show sets the flag before invalidating and Hide clears it afterwards, so Invalidate runs
        // in both cases while the widget counts as visible.
        Invalidate();
        visible = 0;
    }
}

void YWidget::SetVisible(int32_t flag)
{
    // The raw values are compared, so going from 1 to 2 counts as a change and invalidates both
    // before and after the assignment.
    if (flag == visible)
        return;
    if (visible)
        Invalidate();
    visible = flag;
    if (flag)
        Invalidate();
}

void YWidget::SetShown(int32_t flag) { SetVisible(flag); }
int32_t YWidget::IsEnabled() { return enabled; }

void YWidget::SetEnabled(int32_t flag)
{
    if (flag == enabled)
        return;
    // Same order as in SetVisible: invalidate under the old flag if it was set, and under the new
    // one if it is.
    if (enabled)
        Invalidate();
    enabled = flag;
    if (flag)
        Invalidate();
}

int32_t YWidget::SetShapePixmap(int32_t n, int32_t dx, int32_t dy)
{
    shapePixmap = n;
    shapeOffset = {dx, dy};
    return n;
}

int32_t YWidget::SetMaskPixmap(int32_t n, int32_t dx, int32_t dy)
{
    maskPixmap = n;
    maskOffset = {dx, dy};
    return n;
}

int32_t YWidget::OnChar(int32_t) { return 0; }
int32_t YWidget::OnKeyDown(int32_t, int32_t) { return 0; }
int32_t YWidget::OnFocusedClick(const YPoint*, int32_t, int32_t) { return 0; }
int32_t YWidget::OnFocusedClickB(const YPoint*, int32_t, int32_t) { return 0; }
// The default mouse handlers leave *handled untouched, so the event stays open for other widgets.
int32_t YWidget::OnMouseMove(YMousePointer*, const YEvent*, float, float, int32_t*) { return 0; }
int32_t YWidget::OnMouseButton(YMousePointer*, const YEvent*, float, float, int32_t*) { return 0; }
int32_t YWidget::OnMouseOther(YMousePointer*, const YEvent*, float, float, int32_t*) { return 0; }
int32_t YWidget::GetStateSize() { return 0; }
void YWidget::WriteState(YStateWriter&) {}
void YWidget::ReadState(YStateReader&) {}

bool ReadWidgetState(YWidget& widget, const uint8_t* data, size_t size)
{
    // The data is read twice, each time by a fresh reader from the start, and the second pass runs
    // only if the first one succeeded. An override of ReadState must therefore tolerate being
    // called twice for one state.
    YStateReader check(data, size, true);
    widget.ReadState(check);
    if (!check.ok)
        return false;
    YStateReader apply(data, size, false);
    widget.ReadState(apply);
    return apply.ok;
}

bool WriteWidgetState(YWidget& widget, uint8_t* data, size_t size)
{
    YStateWriter w(data, size);
    widget.WriteState(w);
    return w.ok;
}
void YWidget::Update(float) {}

void YWidget::SetName(const char* text)
{
    // The copy is made before the old name goes: SetName (GetName ()) keeps it.
    char* copy = StrDup(text);
    // Equal pointers leave nothing to replace, and freeing name then would also destroy the copy.
    if (copy != name) {
        FreeOwnedString(&name);
        name = copy;
    }
}

// Hiding affects only what the getters return; the stored name survives and comes back with
// ShowName.
const char* YWidget::GetName(int32_t, int32_t) { return nameHidden ? nullptr : name; }
const char* YWidget::GetName() { return nameHidden ? nullptr : name; }
void YWidget::HideName() { nameHidden = 1; }
void YWidget::ShowName() { nameHidden = 0; }
void YWidget::SetUserFlag(int32_t f) { userFlag = f; }
int32_t YWidget::GetUserFlag() { return userFlag; }
void YWidget::ReservedA(int32_t, int32_t) {}
void YWidget::ReservedB(int32_t) {}
void YWidget::ReservedC(int32_t) {}
int32_t YWidget::ReservedD() { return 0; }

void YWidget::SetValue(float v)
{
    value = v;
    Invalidate();
}

// Goes through the virtual SetValue, so a derived class's extra work, such as measuring a caption
// again, happens here too. Integers beyond 24 bits can be rounded: 16777217 becomes 16777216.
void YWidget::SetValueInt(int32_t v) { SetValue(static_cast<float>(v)); }

// Reads through the virtual GetValue. 2.9 gives 2 and -2.9 gives -2; NaN fails the first
// comparison and therefore returns INT32_MIN.
int32_t YWidget::GetValueInt()
{
    const float v = GetValue();
    // Truncation toward zero, saturated where the float leaves 32 bits.
    if (!(v > -2147483648.0f))
        return INT32_MIN;
    if (!(v < 2147483648.0f))
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

float YWidget::GetValue() { return value; }
int32_t YWidget::GetTypeId() { return kWidgetBase; }
// End of the chain: each derived IsKindOf tests its own type and then asks its base, until this
// one settles the answer.
bool YWidget::IsKindOf(int32_t typeId) { return typeId == kWidgetBase; }
