/*
 * Builds and answers the modal box, which has a message layout and an input layout sharing one
 * frame and one set of buttons. Widgets are created on first use, then hidden, shown and refilled,
 * so a box can be set up again. Clicks, Esc, Enter and the automatic answer all become button
 * events 3194 to 3196, and HandleEvent turns those into a close event plus the caller's command. A
 * non-null result together with a field means the input layout is active. ShowMessageBox creates,
 * attaches and fills a box in the message layout.
 */
#include "menus/YMessageBoxPlane.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/YEventQueue.h"
#include "core/YStr.h"
#include "menus/YMenuHost.h"
#include "menus/YMenuUi.h"
#include "platform/PlatMessageBox.h"
#include "state/YAppState.h"
#include "state/YStateHost.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YDialogButton.h"
#include "ui2d/YEditField.h"
#include "ui2d/YPixmapButton.h"
#include "ui2d/YPixmapWidget.h"
#include "ui2d/YRichTextBox.h"
#include "ui2d/YTextLabel.h"

namespace {

constexpr int32_t kBackground = 3127;
constexpr int32_t kOkPixmap = 3146;
constexpr int32_t kCancelPixmap = 3147;
constexpr int32_t kButtonY = 167;
constexpr uint32_t kCloseEvent = 3192;

/// Buttons of a layout: bit i set when image button i shows.
int32_t ImageButtons(int32_t kind)
{
    // Bit 0 is OK and bit 1 is Cancel, so 3 shows both.
    switch (kind) {
    case 0:
        return 1;
    case 1:
    case 4:
        return 3;
    default:
        return 0;
    }
}

/// Caption buttons of a layout: bit i set when caption button i shows.
int32_t CaptionButtons(int32_t kind)
{
    // 6 is binary 110, Continue and Exit without Apply; 7 adds Apply as bit 0.
    switch (kind) {
    case 6:
        return 6;
    case 7:
        return 7;
    default:
        return 0;
    }
}

std::string FormatV(const char* format, va_list args)
{
    if (!format)
        return {};
    // The measuring call uses up the list it is given, so it gets a copy and args stays fresh for
    // the call that writes.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    // The extra byte holds the terminator: "Lap 3" measures 5, is written into 6 bytes and is then
    // cut back to 5 characters.
    std::string out(size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(size_t(n));
    return out;
}

}  // namespace

YMessageBoxPlane::YMessageBoxPlane(YMenuHost* h, int32_t big) : YPlane(h ? h->StateHost() : nullptr), menuHost(h)
{
    id = big ? kBigId : kSmallId;
    if (host) {
        if (YAppState* s = host->CurrentState()) {
            // Without a host or current state this keeps its default of 1, and the destructor then
            // leaves the pointer alone.
            pointerWasEnabled = s->pointer.IsEnabled() && s->pointer.IsVisible();
            if (!pointerWasEnabled) {
                s->pointer.SetEnabled(1);
                s->pointer.Show();
            }
        }
    }
}

YMessageBoxPlane::~YMessageBoxPlane()
{
    // Called first, while the box's members still exist.
    if (onClose)
        onClose();
    if (host && !pointerWasEnabled)
        if (YAppState* s = host->CurrentState())
            s->pointer.SetEnabled(0);
}

uint32_t YMessageBoxPlane::EscEvent(int32_t k)
{
    // Esc picks the mildest way out of the layout: OK when it is the sole button, Exit (3196) for
    // the caption layouts, otherwise Cancel (3195).
    switch (k) {
    case 0:
        return kEventButton0;
    case 6:
    case 7:
        return kEventButton0 + 2;
    default:
        return kEventButton0 + 1;
    }
}

// Kind 6 has no button 0, so Enter falls to Continue, 3195.
uint32_t YMessageBoxPlane::EnterEvent(int32_t k) { return k == 6 ? kEventButton0 + 1 : kEventButton0; }

const char* YMessageBoxPlane::Text() const { return messageText.c_str(); }

bool YMessageBoxPlane::HasButton(int index) const
{
    if (index < 0 || index > 2)
        return false;
    // The input layout shows OK and Cancel whatever kind says, since SetUpInput leaves kind
    // untouched.
    if (field && result)
        return index < 2;
    return ((ImageButtons(kind) | CaptionButtons(kind)) >> index) & 1;
}

void YMessageBoxPlane::SetButtonCommand(int index, uint32_t eventId, uint32_t arg)
{
    if (index < 0 || index > 2)
        return;
    buttonEvent[index] = eventId;
    buttonArg[index] = arg;
}

void YMessageBoxPlane::MakeFrame()
{
    YWidgetHost* w = WidgetHost();
    if (!background) {
        background = new YPixmapWidget(w, kBackground, -3, -3);
        AddWidget(background, 0);
    }
    if (!title) {
        title = AddTextLabel(28, 15, 349, 71, "", 8);
        title->SetFont(321, 0);
        title->SetColor(0xFFFFFF);
    }
}

void YMessageBoxPlane::HideButtons()
{
    for (int i = 0; i < 3; ++i) {
        if (images[i])
            images[i]->Hide();
        if (captions[i])
            captions[i]->Hide();
    }
}

YPixmapButton* YMessageBoxPlane::ImageButton(int index, int32_t pixmap, int32_t x)
{
    // The button's event id depends on its index, not its picture, so a reused button keeps
    // posting the same event while pixmap and place are renewed below.
    if (!images[index]) {
        images[index] = new YPixmapButton(WidgetHost(), pixmap, static_cast<int32_t>(kEventButton0 + index));
        AddWidget(images[index], 0);
    }
    images[index]->SetPixmap(pixmap);
    images[index]->FitToPixmap();
    images[index]->SetPos(x, kButtonY, 1);
    images[index]->Show();
    return images[index];
}

void YMessageBoxPlane::SetUp(int32_t k, const char* titleArg, const char* text)
{
    kind = k;
    MakeFrame();
    titleText = titleArg ? titleArg : "";
    title->SetText(titleText.c_str());
    if (!message) {
        message = new YRichTextBox(WidgetHost());
        const YRect r{0, 0, 401, 122};
        message->SetRect(&r);
        message->SetAlign(2);
        message->SetColor(0xFFFFFF);
        message->SetFont(320, 0, 0, 0);
        message->SetMargin(1);
        messageItem = AddSpriteItem(message, 0);
        messageItem->SetKeyframes(1, 0.0f, 1, YAnimSprite::kLinear);
        YKeyframe* k0 = messageItem->GetKeyframe(0);
        k0->x = 28.0f;
        k0->y = 71.0f;
        // At this scale the 401 wide text box takes up about 321 pixels, which fits it inside the
        // frame.
        k0->scaleX = k0->scaleY = 0.8f;
        messageItem->Evaluate();
    }
    messageItem->Show();
    messageText = text ? text : "";
    message->SetText(messageText.c_str());
    // The text has to be laid out before its bounds are asked for, as the box's height is taken
    // from them.
    message->Layout();
    message->Invalidate();
    YRect laid;
    message->GetTextBounds(&laid);
    message->SetSize(300, laid.bottom - laid.top);
    HideButtons();
    const int32_t imageMask = ImageButtons(kind);
    const int32_t n = (imageMask & 1) + ((imageMask >> 1) & 1);
    // Buttons are set from the right in steps of 59: a lone OK stands at 335, while a pair puts OK
    // at 276 and Cancel at 335.
    for (int i = 0; i < n; ++i)
        ImageButton(i, i == 0 ? kOkPixmap : kCancelPixmap, 394 - 59 * (n - i));
    const int32_t captionMask = CaptionButtons(kind);
    if (captionMask) {
        static const char* const kCaptions[3] = {"Apply", "Continue", "Exit"};
        for (int i = 0; i < 3; ++i) {
            // With mask 6 Apply is skipped and Continue takes the left place; with mask 7 Continue
            // stands in the middle.
            if (!((captionMask >> i) & 1))
                continue;
            // Left, centred or right on the strip.
            const int32_t align = i == 0 ? 1 : (i == 2 ? 2 : (kind == 7 ? 0 : 1));
            if (!captions[i]) {
                captions[i] =
                    new YDialogButton(WidgetHost(), YRect{25, 170, 345, 195}, menuui::Text("message box", kCaptions[i]),
                                      static_cast<int32_t>(kEventButton0 + i), align);
                AddWidget(captions[i], 0);
            }
            // The button's rectangle shrinks to its caption at its place on
            // the strip, so the three stand apart and each takes its own
            // clicks.
            captions[i]->align = align;
            captions[i]->SetCaption(captions[i]->GetCaption());
            captions[i]->Show();
        }
    }
    if (field)
        field->Hide();
    ComputeBounds();
    CenterOnScreen(1);
    // A field left from an earlier input layout still exists, so clearing result is what tells
    // HandleEvent and HasButton that this is a message.
    result = nullptr;
}

void YMessageBoxPlane::SetUpInput(const char* titleArg, char* resultBuffer, const char* initial)
{
    // Only the pointer is kept, so the caller's buffer must have room for 15 bytes and outlive the
    // box's answer.
    result = resultBuffer;
    MakeFrame();
    titleText = titleArg ? titleArg : "";
    title->SetText(titleText.c_str());
    const YRect titleRect{37, 30, 303, 101};
    title->SetRect(&titleRect);
    YWidget** focus = ownerState ? &ownerState->focus : nullptr;
    if (initial) {
        if (!field) {
            const YRect r{28, 71, 349, 169};
            field = new YEditField(WidgetHost(), &r, "", kInputLength);
            AddWidget(field, 0);
        }
        field->Show();
        field->SetFont(320, 0, 0, 0);
        field->SetText(initial, kInputLength);
        field->SetPadding(2, 3, 3, 2.0f);
        field->Invalidate();
        if (focus) {
            *focus = field;
            field->SetFocus(1);
        }
        PostChanged();
    } else if (field) {
        field->Hide();
    }
    if (messageItem)
        messageItem->Hide();
    // Clears buttons left by an earlier layout before OK and Cancel are placed where a two-button
    // message has them.
    HideButtons();
    ImageButton(0, kOkPixmap, 276);
    ImageButton(1, kCancelPixmap, 335);
    if (field && field->IsVisible() && focus) {
        *focus = field;
        field->SetFocus(1);
    }
    ComputeBounds();
    CenterOnScreen(1);
    // The slide starts here, whereas SetUp leaves it to ShowMessageBox.
    StartSlide(0);
}

void YMessageBoxPlane::Update(float dt)
{
    YPlane::Update(dt);
    // The counter is 0 on the first update and 1 on the second, so the automatic answer is
    // considered once, after the box has had a frame.
    if (framesShown++ != 1 || !host)
        return;
    const int answer = plat::PlaneBoxAnswer();
    if (answer < 0)
        return;
    // Posting the button's event sends the answer down the same path as a click, including the
    // close and the caller's command.
    host->Events()->Post(HasButton(answer) ? kEventButton0 + uint32_t(answer) : EscEvent(kind));
}

int32_t YMessageBoxPlane::HandleEvent(const YEvent& event)
{
    YEventQueue* q = host ? host->Events() : nullptr;
    switch (event.id) {
    case kEventEscape:
        menuui::Click(menuHost);
        // Esc and Enter post a button event and leave the closing to the button cases below, so
        // the result is the same as for a click.
        if (q)
            q->Post(field && result ? kEventButton0 + 1 : EscEvent(kind));
        return 1;
    case kEventEnter:
        menuui::Click(menuHost);
        if (q)
            q->Post(field && result ? kEventButton0 : EnterEvent(kind));
        return 1;
    case kEventButton0:
    case kEventButton0 + 1:
    case kEventButton0 + 2: {
        const int i = static_cast<int>(event.id - kEventButton0);
        closing = 1;
        if (field && result) {
            // The close event is queued ahead of the answer. Cancel posts nothing more and leaves
            // the caller's buffer as it was.
            if (q)
                q->Post(kCloseEvent, static_cast<uint32_t>(id));
            if (i == 0) {
                // Copied before 3188 is posted, so the text is in place when that event is
                // handled. The bound is 14 characters plus the terminator.
                StrCopyBounded(result, size_t(kInputLength) + 1, field->GetText());
                if (q)
                    q->Post(kEventInputDone);
            }
            return 1;
        }
        pressed = i;
        if (q) {
            // Closing is queued before the caller's command, which may itself open another screen
            // or box.
            q->Post(kCloseEvent, static_cast<uint32_t>(id));
            q->Post(buttonEvent[i], 0, buttonArg[i]);
        }
        return 1;
    }
    default:
        return 0;
    }
}

YMessageBoxPlane* ShowMessageBox(YMenuHost* host, YPlane* plane, int big, int kind, const char* title,
                                 const char* format, ...)
{
    YPlane* parent = plane;
    auto isBox = [](const YPlane* p) {
        return p->id == YMessageBoxPlane::kSmallId || p->id == YMessageBoxPlane::kBigId;
    };
    // Follows first children down and stops above an existing box. With menu, options and an open
    // box in a chain, the new box is attached to options, not to the open box.
    while (parent && parent->FirstChild() && !isBox(parent->FirstChild()))
        parent = parent->FirstChild();
    YMessageBoxPlane* box = nullptr;
    if (host) {
        YPlane* made = host->StateHost()->CreatePlane(big ? YMessageBoxPlane::kBigId : YMessageBoxPlane::kSmallId);
        // The cast relies on the host making a YMessageBoxPlane for ids 20 and 21.
        box = static_cast<YMessageBoxPlane*>(made);
    } else {
        box = new YMessageBoxPlane(nullptr, big);
    }
    if (!box)
        return nullptr;
    if (parent) {
        // The screen below gives up its focused widget, so a text field there does not go on
        // taking keys while the box is open.
        if (parent->ownerState && parent->ownerState->focus) {
            parent->ownerState->focus->SetFocus(0);
            parent->ownerState->focus->Invalidate();
            parent->ownerState->focus = nullptr;
        }
        parent->AttachChild(box, 1);
    }
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    // SetUp copies the text into messageText, so the local string may end with this function.
    box->SetUp(kind, title, text.c_str());
    box->ComputeBounds();
    box->CenterOnScreen(-1);
    box->StartSlide(0);
    box->InvalidateAll();
    return box;
}
