/*
 * Keeps the menu planes as a tree in which each plane owns its widgets, its first child and its
 * next sibling. Drawing, updating and events start at the root and recurse, with positions
 * relative to the parent plane. Widgets are drawn before the children, so children lie on top, and
 * events are offered to children first to match. All planes of one state share that state's focus
 * pointer, which is cleared before widgets are deleted. CenterOnScreen sets a target, StartSlide
 * puts the plane off screen and Update moves it in.
 */
#include "state/YPlane.h"

#include <algorithm>
#include <cmath>

#include "core/YEventQueue.h"
#include "core/YStr.h"
#include "platform/PlatRand.h"
#include "state/YAppState.h"
#include "state/YStateHost.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YTextLabel.h"
#include "ui2d/YWidget.h"

namespace {

constexpr int32_t kMenuWidth = 800;
// The same number is handled in YAppState::OnEvent, which closes the root plane; here it closes
// children.
constexpr int32_t kCloseEvent = 3192;

// Pointer positions are divided by the scale, so zero, infinity and NaN must be kept out. Negative
// scales pass.
bool UsableScale(float s) { return std::isfinite(s) && s != 0.0f; }

}  // namespace

// The owner is the state current at construction and doesn't follow later changes. Without a host
// there is no owner and so no focus.
YPlane::YPlane(YStateHost* h) : host(h), ownerState(h ? h->CurrentState() : nullptr)
{
    if (h) {
        const int32_t* r = h->DisplayRect();
        bounds = YRect{r[0], r[1], r[2], r[3]};
    }
}

YPlane::~YPlane()
{
    // Cleared first because the focus may point at a widget deleted below.
    if (YWidget** f = Focus())
        *f = nullptr;
    // Deleting a child also deletes its siblings through nextSibling, so this one call frees the
    // whole list. A plane that is to go alone must be unlinked first, as RemoveChild does.
    delete firstChild;
    delete nextSibling;
    for (size_t i = 0; i < widgets.Size(); ++i)
        delete widgets.At(i);
    FreeOwnedString(&name);
}

int32_t YPlane::HandleEvent(const YEvent&) { return 0; }

YWidgetHost* YPlane::WidgetHost() const { return host ? host->WidgetHost() : nullptr; }

// Returns the address of the state's focus so that callers can replace it; null without an owner
// state.
YWidget** YPlane::Focus() { return ownerState ? &ownerState->focus : nullptr; }

void YPlane::PostChanged()
{
    if (host)
        host->Events()->Post(kEventPlaneChanged);
}

bool YPlane::Receives() const { return UsableScale(scaleX) && UsableScale(scaleY); }

// ---------------------------------------------------------------------------
// Tree and widgets

void YPlane::AddWidget(YWidget* widget, int32_t updated)
{
    if (!widget)
        return;
    // The plane takes ownership. updateList holds a second pointer to the same widget, and the
    // destructor deletes through widgets alone.
    widgets.Add(widget);
    if (updated)
        updateList.Add(widget);
}

YTextLabel* YPlane::AddTextLabel(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* text,
                                 int32_t alignment)
{
    const YRect r{left, top, right, bottom};
    YTextLabel* label = new YTextLabel(WidgetHost(), &r, text, alignment);
    label->SetFont(320, 0);
    if (host)
        label->SetColor(host->MenuColorWhite());
    AddWidget(label, 0);
    return label;
}

YAnimSpriteItem* YPlane::AddSpriteItem(YWidget* content, int32_t value)
{
    YAnimSpriteItem* item = new YAnimSpriteItem(WidgetHost(), content);
    item->userValue = value;
    // Registered for updates so that the item receives the time steps; text labels are not.
    AddWidget(item, 1);
    return item;
}

void YPlane::AttachChild(YPlane* child, int32_t isModal)
{
    if (!child)
        return;
    child->parent = this;
    // New children go to the front, so walks meet the newest first. The old nextSibling is
    // overwritten, so the child must not be in another list.
    child->nextSibling = firstChild;
    child->modal = isModal;
    firstChild = child;
}

YPlane* YPlane::OpenChild(int32_t planeId, int32_t isModal)
{
    YPlane* child = host ? host->CreatePlane(planeId) : nullptr;
    if (child)
        AttachChild(child, isModal);
    return child;
}

void YPlane::DeleteChildren()
{
    YPlane* first = firstChild;
    // Emptied before the delete so that nothing run by the destructors can reach the children
    // through this plane.
    firstChild = nullptr;
    delete first;
}

int32_t YPlane::RemoveChild(YPlane* child)
{
    // The focus is dropped even when the child turns out not to be in the list.
    if (YWidget** f = Focus())
        *f = nullptr;
    // Walks the links rather than the planes, so removing the first child needs no special case.
    for (YPlane** link = &firstChild; *link; link = &(*link)->nextSibling) {
        if (*link != child)
            continue;
        *link = child->nextSibling;
        // Without this the child's destructor would delete the siblings after it too.
        child->nextSibling = nullptr;
        child->parent = nullptr;
        delete child;
        return 1;
    }
    return 0;
}

void YPlane::InvalidateAll()
{
    for (size_t i = 0; i < widgets.Size(); ++i)
        widgets.At(i)->Invalidate();
    for (YPlane* c = firstChild; c; c = c->nextSibling)
        c->InvalidateAll();
}

// ---------------------------------------------------------------------------
// Geometry

void YPlane::ComputeBounds()
{
    // Starts inside out so that the first rectangle replaces every edge. Joining (10, 20, 110, 60)
    // and (50, 0, 90, 40) gives (10, 0, 110, 60), width 100 and height 60. With nothing to join
    // the inverted rectangle remains, so the plane needs content first.
    YRect u{10000, 10000, -10000, -10000};
    auto join = [&u](const YRect& r) {
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    };
    for (YPlane* c = firstChild; c; c = c->nextSibling) {
        c->ComputeBounds();
        join(c->bounds);
    }
    for (size_t i = 0; i < widgets.Size(); ++i) {
        YRect r;
        widgets.At(i)->GetRect(&r);
        join(r);
    }
    bounds = u;
    width = u.right - u.left;
    height = u.bottom - u.top;
}

void YPlane::SyncRect()
{
    auto trunc = [](double v) {
        // Written as a negated test so that NaN also lands here; casting NaN or an out-of-range
        // value to an integer is undefined.
        if (!(v > -2147483648.0))
            return INT32_MIN;
        if (v >= 2147483647.0)
            return INT32_MAX;
        return static_cast<int32_t>(v);
    };
    const YRect r{trunc(posX), trunc(posY), trunc(posX + double(width) * scaleX),
                  trunc(posY + double(height) * scaleY)};
    // Compared in whole units, so a slide step smaller than one redraws nothing. Left 10.7 with
    // width 200 at scale 0.5 spans 10 to 110.
    const bool changed =
        r.left != bounds.left || r.top != bounds.top || r.right != bounds.right || r.bottom != bounds.bottom;
    bounds = r;
    if (changed)
        InvalidateAll();
}

void YPlane::CenterOnScreen(int32_t snap)
{
    // 640, not 600: a centred plane sits 20 units below the middle.
    targetX = std::floor((kMenuWidth - width) * 0.5f);
    targetY = std::floor((640 - height) * 0.5f);
    // Positions are relative to the parent, so the ancestors' targets are taken off. A 300 by 240
    // plane gets (250, 200); under a parent with target (50, 40) it gets (200, 160). Targets are
    // used, not positions, so the result holds while a parent is still sliding.
    for (YPlane* p = parent; p; p = p->parent) {
        targetX -= p->targetX;
        targetY -= p->targetY;
    }
    // A negative snap only sets the target, leaving the plane to slide there.
    if (snap >= 0) {
        posX = targetX;
        posY = targetY;
        SyncRect();
    }
}

void YPlane::StartSlide(int32_t)
{
    if (sliding) {
        posX = targetX;
        posY = targetY;
    }
    const int32_t screenWidth = host ? host->DisplayRect()[2] - host->DisplayRect()[0] : kMenuWidth;
    // One random bit picks the side. On an 800-wide display a 300-wide plane starts at -310 or
    // 810, just out of view. The height is already the target's, so the motion is horizontal; the
    // target must be set beforehand.
    posX = (plat::Rand() & 16) ? static_cast<float>(-width - 10) : static_cast<float>(screenWidth + 10);
    posY = targetY;
    sliding = 1;
    SyncRect();
}

// ---------------------------------------------------------------------------
// Drawing and updating

int32_t YPlane::Draw()
{
    if (!Receives() || !host)
        return 1;
    // The children are drawn inside this transform, which makes their positions relative to this
    // plane. Each push needs its pop before returning.
    host->Canvas().PushTransform(posX, posY, 0.0f, scaleX, scaleY, 1.0f);
    widgets.Draw();
    for (YPlane* c = firstChild; c; c = c->nextSibling)
        c->Draw();
    host->Canvas().PopTransform();
    return 1;
}

void YPlane::Update(float dt)
{
    // sliding stays set after arrival; equality with the target is what stops the motion, and a
    // new target starts it again.
    if (sliding && (posX != targetX || posY != targetY)) {
        const float speed = slideSpeed > 0.0f ? slideSpeed : 800.0f;
        const float dx = targetX - posX, dy = targetY - posY;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const float step = dt * speed;
        if (step >= distance) {
            posX = targetX;  // land exactly on the target
            posY = targetY;
        } else {
            // Moves along the straight line to the target: with dx 60, dy 80 and step 40 the
            // distance is 100, so the plane moves 24 and 32. The distance can't be zero here,
            // since it is greater than the step.
            posX += dx * step / distance;
            posY += dy * step / distance;
        }
        SyncRect();
        PostChanged();
    }
    updateList.Update(dt);
    for (YPlane* c = firstChild; c; c = c->nextSibling)
        c->Update(dt);
}

// ---------------------------------------------------------------------------
// Event routing

int32_t YPlane::FocusStep(bool forward)
{
    YWidget** focus = Focus();
    if (!focus)
        return 0;
    const size_t n = widgets.Size();
    size_t at = n;  // the focus's index, n when there is none
    if (*focus) {
        for (size_t i = 0; i < n; ++i)
            if (widgets.At(i) == *focus)
                at = i;
        if (at == n)
            return 0;  // the focus belongs to another plane
    } else if (!forward) {
        return 0;  // Shift+Tab with no focus changes nothing
    }
    YWidget* found = nullptr;
    if (forward) {
        // Starts after the focus, or at the first widget without one, and doesn't wrap.
        for (size_t i = at == n ? 0 : at + 1; i < n && !found; ++i)
            if (widgets.At(i)->IsTabStop())
                found = widgets.At(i);
    } else {
        // The index drops before use, so a focus at 2 tries 1 then 0, and one at 0 finds nothing.
        for (size_t i = at; i-- > 0 && !found;)
            if (widgets.At(i)->IsTabStop())
                found = widgets.At(i);
    }
    // The old focus is released even when no further tab stop was found. With stops at 1 and 3,
    // Tab from 3 leaves no focus and the next Tab returns to 1.
    if (*focus) {
        (*focus)->SetFocus(0);
        (*focus)->Invalidate();
        *focus = nullptr;
        PostChanged();
    }
    if (found) {
        *focus = found;
        found->SetFocus(1);
        found->Invalidate();
        PostChanged();
    }
    return 0;
}

int32_t YPlane::HandlePlaneEvent(const YEvent& event)
{
    // Children come first and a consumed event goes no further. Focus steps aren't consumed here,
    // so when a child's last stop gives up the focus, the same event can move it to this plane's
    // first stop.
    for (YPlane* c = firstChild; c; c = c->nextSibling)
        if (c->HandlePlaneEvent(event))
            return 1;
    switch (event.id) {
    case kEventNextWidget:
        FocusStep(true);
        break;
    case kEventPrevWidget:
        FocusStep(false);
        break;
    case kCloseEvent: {
        YPlane* match = nullptr;
        for (YPlane* c = firstChild; c; c = c->nextSibling) {
            if (c->id != static_cast<int32_t>(event.wParam))
                continue;
            // Two children can share an id when one is reopened while the old one is closing. The
            // closing one is preferred; otherwise the newest match goes.
            if (c->closing) {
                match = c;
                break;
            }
            if (!match)
                match = c;
        }
        if (match)
            return RemoveChild(match);
        break;
    }
    default:
        break;
    }
    return HandleEvent(event);
}

int32_t YPlane::DispatchPointerMove(YMousePointer* pointer, const YEvent& event, float x, float y, int32_t* handled)
{
    if (!Receives())
        return 0;
    // Undoes the transform used by Draw: x 300 with posX 100 and scale 2 is 100 inside the plane.
    const float lx = (x - posX) / scaleX, ly = (y - posY) / scaleY;
    for (YPlane* c = firstChild; c; c = c->nextSibling)
        c->DispatchPointerMove(pointer, event, lx, ly, handled);
    // Only the handled flag holds back this plane's widgets during a move; a modal child's return
    // value is ignored here, unlike for buttons.
    if (!*handled)
        widgets.DispatchPointer(pointer, event, lx, ly, handled, nullptr, nullptr);
    return *handled || modal ? 1 : 0;
}

int32_t YPlane::DispatchButton(YMousePointer* pointer, const YEvent& event, float x, float y, int32_t* handled,
                               bool primary)
{
    if (!Receives())
        return 0;
    const float lx = (x - posX) / scaleX, ly = (y - posY) / scaleY;
    // Uses the children's return values, so a modal child keeps a click from the widgets below
    // even if none of its own took it. The remaining siblings are still offered the click.
    int32_t childTook = 0;
    for (YPlane* c = firstChild; c; c = c->nextSibling)
        if (primary ? c->DispatchPrimaryButton(pointer, event, lx, ly, handled)
                    : c->DispatchSecondaryButton(pointer, event, lx, ly, handled))
            childTook = 1;
    if (childTook)
        return 1;
    // Only the primary button passes the focus pointer on, so a secondary click gives the widgets
    // no means here to move the focus.
    widgets.DispatchPointer(pointer, event, lx, ly, handled, primary ? Focus() : nullptr,
                            primary ? WidgetHost() : nullptr);
    return *handled || modal ? 1 : 0;
}

int32_t YPlane::DispatchPrimaryButton(YMousePointer* pointer, const YEvent& event, float x, float y, int32_t* handled)
{
    return DispatchButton(pointer, event, x, y, handled, true);
}

int32_t YPlane::DispatchSecondaryButton(YMousePointer* pointer, const YEvent& event, float x, float y, int32_t* handled)
{
    return DispatchButton(pointer, event, x, y, handled, false);
}
