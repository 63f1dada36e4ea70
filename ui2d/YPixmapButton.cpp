/*
 * Turns pointer events over a pixmap into hover and pressed looks and into clicks. Move and button
 * events go through SetState, which invalidates on a change, and Draw maps state, toggled and the
 * frame count to a frame with LookFrame. A click plays a sound, then posts the command followed by
 * kEventPlaneChanged. It leaves toggled alone, so a button that should flip needs a call to
 * Toggle.
 */
#include "ui2d/YPixmapButton.h"

#include "core/YEventQueue.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YMousePointer.h"
#include "ui2d/YWidgetHost.h"

namespace {

constexpr int32_t kClickSound = 318;
constexpr float kClickVolume = 0.35f;

}  // namespace

YPixmapButton::YPixmapButton(YWidgetHost* a) : YWidget(a) {}

YPixmapButton::YPixmapButton(YWidgetHost* a, int32_t n, int32_t cmd) : YWidget(a), command(cmd)
{
    rect = {0, 0, 0, 0};
    SetPixmap(n);
    FitToPixmap();
}

int32_t YPixmapButton::LookFrame(int32_t s, int32_t t, int32_t n)
{
    int32_t f = 0;
    switch (s) {
    case kNormal:
        f = t ? 1 : 0;
        break;
    case kHover:
        f = n > 2 ? (t ? 3 : 2) : 1;
        break;
    default:
        f = n > 3 ? 3 : 1;
        break;
    }
    // Covers pixmaps with too few frames: toggled hover with 3 frames picks 3 and gets 2. With no
    // frames, -1 becomes 0.
    if (f > n - 1)
        f = n - 1;
    return f < 0 ? 0 : f;
}

int32_t YPixmapButton::Draw()
{
    if (!visible)
        return 1;
    if (YCanvas* canvas = Canvas()) {
        // The alpha applies to the canvas as a whole, so it is put back to 255 for whatever is
        // drawn next.
        canvas->SetGlobalAlpha(alpha);
        canvas->DrawPixmap(pixmap, rect.left, rect.top, rect.right, rect.bottom, LookFrame(state, toggled, frameCount),
                           0);
        canvas->SetGlobalAlpha(255);
    }
    return 1;
}

int32_t YPixmapButton::OnMouseMove(YMousePointer* pointer, const YEvent*, float x, float y, int32_t* handled)
{
    if (HitTest(x, y)) {
        *handled = 1;
        SetState(kHover);
        if (pointer && pointer->IsPrimaryDown())
            SetState(kPressed);
    } else {
        SetState(kNormal);
    }
    return 0;
}

int32_t YPixmapButton::OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled)
{
    // An event that is already handled drops the button to its normal look. Without an event the
    // pointer's stored button state decides between press and release; without either, the call
    // counts as a release.
    if (HitTest(x, y) && !*handled) {
        // Any nonzero wParam is a press (the buffered mouse sends 0x80).
        const bool down = event ? event->wParam != 0 : (pointer && pointer->IsPrimaryDown());
        if (down) {
            *handled = 1;
            SetState(kPressed);
            if (pointer)
                pointer->SetFrame(2);
            return 0;
        }
        if (app)
            app->PlayWidgetSound(kClickSound, kClickVolume);
        SetState(kHover);
        Post(static_cast<uint32_t>(command));
        Post(kEventPlaneChanged);
        // A click is reported by this 1 while handled stays as it was; a press does the reverse.
        return 1;
    }
    SetState(kNormal);
    return 0;
}

int32_t YPixmapButton::OnMouseOther(YMousePointer*, const YEvent*, float, float, int32_t*) { return 0; }
int32_t YPixmapButton::GetTypeId() { return kWidgetPixmapButton; }
bool YPixmapButton::IsKindOf(int32_t typeId) { return typeId == kWidgetPixmapButton || YWidget::IsKindOf(typeId); }

void YPixmapButton::SetState(int32_t s)
{
    if (s == state)
        return;
    Invalidate();
    state = s;
}

int32_t YPixmapButton::GetState() { return state; }
// Selection has no state here: the setter ignores its argument and IsSelected answers 0.
void YPixmapButton::SetSelected(int32_t) {}
int32_t YPixmapButton::IsSelected() { return 0; }

void YPixmapButton::SetToggled(int32_t flag)
{
    if (flag == toggled)
        return;
    Invalidate();
    toggled = flag;
}

int32_t YPixmapButton::IsToggled() { return toggled; }
void YPixmapButton::Toggle() { SetToggled(!IsToggled()); }
int32_t YPixmapButton::GetCommand() { return command; }
