/*
 * A caret-based line editor over a bounded buffer: OnChar and OnKeyDown copy the text to backup,
 * edit in place and ask AcceptEdit, whose refusal leads to Restore. SetCaret brings a moved caret
 * back into range, and accepted edits end in Invalidate, which also posts the change event. Draw
 * works out the scroll offset from caret and alignment and leaves it in scrollX, which
 * OnFocusedClick uses to map a click to a character, so clicks follow the last drawn layout.
 */
#include "ui2d/YEditField.h"

#include <cstring>

#include "core/YEventQueue.h"
#include "platform/PlatTime.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YWidgetHost.h"

YEditField::YEditField(YWidgetHost* a, const YRect* r, const char* t, int32_t maxLen) : YWidget(a)
{
    // With a host this reference is the shared mode, so creating a field puts all of the host's
    // fields back into insert mode.
    InsertMode() = 1;
    if (r) {
        rect = *r;
        size = {r->right - r->left, r->bottom - r->top};
    }
    SetText(t, maxLen);
}

int32_t& YEditField::InsertMode() { return app ? app->editInsertMode : ownInsertMode; }

int32_t YEditField::GetTypeId() { return kWidgetEditField; }
bool YEditField::IsKindOf(int32_t typeId) { return typeId == kWidgetEditField || YWidget::IsKindOf(typeId); }

int32_t YEditField::SetText(const char* t, int32_t maxLen)
{
    if (maxLen < 0)
        maxLen = maxLength > 0 ? maxLength : kDefaultLength;
    maxLength = maxLen;
    // Both buffers must keep the same size, as edits and Restore copy them whole. The zero fill
    // also terminates the text copied below, which is cut at maxLength.
    text.assign(size_t(maxLength) + 2, '\0');
    backup.assign(size_t(maxLength) + 2, '\0');
    const size_t n = t ? strnlen(t, size_t(maxLength)) : 0;
    if (n)
        std::memcpy(text.data(), t, n);
    length = static_cast<int32_t>(n);
    caret = length;
    Invalidate();
    return 1;
}

char* YEditField::GetText() { return text.data(); }
int32_t YEditField::AcceptEdit(const char*, const char*) { return 1; }
int32_t YEditField::FilterChar(int32_t code) { return code; }
int32_t YEditField::OnFocusChanged() { return 1; }

void YEditField::Invalidate()
{
    YWidget::Invalidate();
    Post(kEventPlaneChanged);
}

void YEditField::SetFocus(int32_t flag)
{
    // Set before the hook and the redraw request, so both already see the new focus.
    focused = flag;
    OnFocusChanged();
    Invalidate();
    if (!flag)
        Post(kEventFocusLost, static_cast<uint32_t>(id), 0);
}

int32_t YEditField::SetFont(int32_t f, int32_t shadow, int32_t dx, int32_t dy)
{
    const bool changed = f != font || shadow != shadowOn;
    if (changed) {
        font = f;
        shadowOn = shadow;
        YCanvas* canvas = Canvas();
        shadowFont = shadow && canvas ? canvas->SelectFontGetShadow(f) : 0;
    }
    shadowOffset = {dx, dy};
    if (changed)
        Invalidate();
    return 1;
}

void YEditField::SetPadding(int32_t param, int32_t offset, int32_t slant, float rate)
{
    caretParam = param;
    caretOffset = offset;
    caretSlant = slant;
    blinkRate = rate;
}

void YEditField::SetCaret(int32_t pos)
{
    const int32_t before = caret;
    caret = pos < 0 ? 0 : pos > length ? length : pos;
    // In a full field the caret stops on the last character, not after it: with limit 8 and 8
    // characters it goes no further than 7, where typing in insert mode replaces that character.
    if (caret >= maxLength)
        caret = maxLength - 1 < 0 ? 0 : maxLength - 1;
    if (caret != before)
        Invalidate();
}

int32_t YEditField::CharWidth(int32_t c) const
{
    YCanvas* canvas = Canvas();
    if (!canvas)
        return 0;
    canvas->PushFontSpacing(font, textColor, value);
    int32_t w = 0, h = 0;
    canvas->MeasureChar(c, &w, &h);
    canvas->PopTextState();
    return w;
}

void YEditField::Restore(int32_t oldLength, int32_t oldCaret)
{
    // The backup holds characters only, so the caller has to pass the length and caret it saved
    // before the edit.
    std::memcpy(text.data(), backup.data(), text.size());
    length = oldLength;
    caret = oldCaret;
}

int32_t YEditField::OnChar(int32_t code)
{
    if (!focused || code < 0 || code > 255)
        return 0;
    if (code == 8 || code == 9 || code == 10 || code == 13 || code == 27)
        return 0;
    // A typed code without width in the current font is refused, and so is all typing while there
    // is no canvas, since CharWidth then answers 0. The test is on the typed code, before the
    // filter changes it.
    if (CharWidth(code) <= 0)
        return 0;
    const int32_t c = FilterChar(code);
    if (c < 0)
        return 0;
    std::memcpy(backup.data(), text.data(), text.size());
    const int32_t oldLength = length, oldCaret = caret;
    char* t = text.data();
    const char ch = static_cast<char>(c);
    if (InsertMode()) {
        if (length < maxLength) {
            // The count includes the terminator. Typing b into "ace" at caret 1 moves "ce" and its
            // terminator one place up and gives "abce".
            std::memmove(t + caret + 1, t + caret, size_t(length - caret) + 1);
            t[caret] = ch;
            ++length;
            ++caret;
        } else if (caret == length - 1) {
            t[caret] = ch;
        } else if (caret < length - 1) {
            // A full field keeps its length by losing its last character: "abcd" with limit 4 and
            // X typed at caret 1 becomes "aXbc".
            std::memmove(t + caret + 1, t + caret, size_t(length - 1 - caret));
            t[caret] = ch;
            ++caret;
        }
    } else if (caret < length || length < maxLength) {
        // Overwriting at the end of a full field appends nothing.
        t[caret] = ch;
        if (caret == length)
            ++length;
        if (caret < maxLength - 1)
            ++caret;
    }
    // Appending in overwrite mode has just replaced the old terminator.
    t[length] = '\0';
    if (!AcceptEdit(backup.data(), t)) {
        Restore(oldLength, oldCaret);
        return 0;
    }
    if (caret != oldCaret)
        SetCaret(caret);
    Invalidate();
    return 1;
}

int32_t YEditField::OnKeyDown(int32_t key, int32_t)
{
    if (!focused)
        return 0;
    std::memcpy(backup.data(), text.data(), text.size());
    const int32_t oldLength = length, oldCaret = caret;
    char* t = text.data();
    // Windows virtual key codes. The arrows may push the caret one step out of range, which
    // SetCaret corrects after the switch; keys not listed still pass through the hook and answer
    // 1.
    switch (key) {
    case 8:
        if (caret > 0) {
            std::memmove(t + caret - 1, t + caret, size_t(length - caret) + 1);
            --length;
            --caret;
        }
        break;
    case 46:
        if (caret < length) {
            std::memmove(t + caret, t + caret + 1, size_t(length - caret));
            --length;
        }
        break;
    case 33:
    case 36:
        caret = 0;
        break;
    case 34:
    case 35:
        caret = length;
        break;
    case 37:
        --caret;
        break;
    case 39:
        ++caret;
        break;
    case 45:
        // The mode is not part of the saved edit, so a refusal by the hook does not switch it
        // back.
        InsertMode() = 1 - InsertMode();
        break;
    default:
        break;
    }
    SetCaret(caret);
    if (!AcceptEdit(backup.data(), t)) {
        Restore(oldLength, oldCaret);
        return 0;
    }
    Invalidate();
    return 1;
}

int32_t YEditField::OnFocusedClick(const YPoint* at, int32_t, int32_t)
{
    YCanvas* canvas = Canvas();
    if (!focused || !at || !canvas)
        return 0;
    if (!(rect.left <= at->x && at->x < rect.right && rect.top <= at->y && at->y < rect.bottom))
        return 0;
    canvas->PushFontSpacing(font, textColor, value);
    const int64_t x0 = int64_t(rect.left) + scrollX;
    int64_t acc = 0;
    int32_t i = 0;
    for (; i < length; ++i) {
        int32_t w = 0, h = 0;
        canvas->MeasureChar(static_cast<uint8_t>(text[size_t(i)]), &w, &h);
        // A click left of a character's middle puts the caret before it. With characters 10 wide
        // starting at 100, a click at 114 gives caret 1 and one at 116 gives caret 2.
        if (x0 + acc + w / 2 > at->x)
            break;
        acc += w;
    }
    SetCaret(i);
    canvas->PopTextState();
    return 1;
}

int32_t YEditField::Draw()
{
    YCanvas* canvas = Canvas();
    if (!visible || !canvas)
        return 1;
    canvas->PushFontSpacing(font, textColor, value);
    if (value != 0.0f)
        canvas->SetFontSpacing(value, 0);
    canvas->PushClipRect(rect.left, rect.top, rect.right, rect.bottom + 2, 1);
    const char* t = text.data();
    int32_t tw = 0, th = 0, sw = 0, sh = 0, cw = 0, ch = 0;
    canvas->MeasureTextN(t, &tw, &th, -1);
    canvas->MeasureChar(' ', &sw, &sh);
    const int32_t h = sh > th ? sh : th;
    if (focused)
        canvas->MeasureTextFit(t, &cw, &ch, caret);
    // Leaves room after the text for a caret as wide as a space.
    const int32_t full = tw + sw + 1;
    const int32_t w = rect.right - rect.left;
    if (full <= w) {
        switch (align & 3) {
        case 1:
            scrollX = 0;
            break;
        case 2:
            scrollX = w - full;
            break;
        case 0:
            scrollX = (w - full) / 2;
            break;
        default:
            break;  // 3 keeps the last offset
        }
    } else {
        // Centres the caret, then limits the scroll so that no gap opens at either end. For w =
        // 100 and full = 300, a caret at 150 scrolls by -100, one at 20 by 0 and one at 290 by
        // -200. Without focus cw is 0, so the start of the text shows.
        scrollX = w / 2 - cw;
        if (scrollX > 0)
            scrollX = 0;
        if (scrollX + full < w)
            scrollX = w - full;
    }
    int32_t y;
    if (align & 8)
        y = rect.top;
    else if (align & 16)
        y = rect.bottom - h;
    else
        y = (rect.top + rect.bottom) / 2 - h / 2;
    const int32_t x = rect.left + scrollX;
    canvas->DrawPixmapAt(pixmap, rect.left, rect.top, 0, 0);
    if (shadowOn && shadowFont) {
        canvas->SelectFont(shadowFont);
        canvas->DrawText(t, x + shadowOffset.x, y + shadowOffset.y, -1);
    }
    if (focused) {
        const uint32_t ms = plat::TimeMs();
        // The caret shows in odd phases; at a blinkRate of 2 a phase lasts 250 ms.
        const auto phase = static_cast<uint64_t>(double(ms) * double(blinkRate) * 0.002);
        if (phase & 1) {
            const int32_t cx = rect.left + scrollX + cw + 2 * caretOffset;
            int32_t box[4] = {cx, y, cx + 1, y + h - 1};
            // Overwrite mode widens the one-pixel bar to the character it would replace, or to a
            // space at the end.
            if (!InsertMode()) {
                int32_t cwid = 0, chh = 0;
                canvas->MeasureChar(caret < length ? static_cast<uint8_t>(t[caret]) : ' ', &cwid, &chh);
                box[2] = cx + cwid;
                box[3] = y + h;
            }
            canvas->DrawSlantedOutline(box, InsertMode(), caretParam, caretSlant, caretColor,
                                       static_cast<int32_t>(caretColor2));
        }
    }
    // The shadow may have left its own font selected. The text is drawn last, over shadow and
    // caret.
    canvas->SelectFont(font);
    canvas->DrawText(t, x + 2, y, -1);
    canvas->PopClipRect();
    canvas->PopTextState();
    return 1;
}
