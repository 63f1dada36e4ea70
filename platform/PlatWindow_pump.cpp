// The message queue, the translation of SDL events into window messages,
// character translation and the accelerator tables.

#include "platform/PlatWindow.h"

#include <string_view>

#include "platform/PlatCodePage.h"
#include "platform/PlatInput.h"
#include "platform/PlatProcess.h"
#include "platform/PlatTime.h"
#include "platform/PlatWindowLocal.h"

namespace plat {

// An AccelTable handle is the address of one of these records, so a record must outlive every
// handle given out. entries points at a constant array and count is its length.
struct AccelTableData {
    int id;
    const AccelEntry* entries;
    int count;
};

namespace {

// Menu: Alt+Q, F3, Shift+Tab, Tab, Alt+F4. Race: Esc, F3, Alt+F4.
constexpr AccelEntry kMenuAccel[] = {
    {kFVirtKey | kFAlt, 'Q', 40002}, {kFVirtKey, kVkF3, 40005},         {kFVirtKey | kFShift, kVkTab, 40007},
    {kFVirtKey, kVkTab, 40006},      {kFVirtKey | kFAlt, kVkF4, 40106},
};
constexpr AccelEntry kRaceAccel[] = {
    {kFVirtKey, kVkEscape, 40101},
    {kFVirtKey, kVkF3, 40005},
    {kFVirtKey | kFAlt, kVkF4, 40106},
};
// LoadAccelerators hands out addresses into this array. The counts come from sizeof, so a new row
// in an entry array needs no other edit.
constexpr AccelTableData kAccelTables[] = {
    {kAccelMenu, kMenuAccel, static_cast<int>(sizeof(kMenuAccel) / sizeof(kMenuAccel[0]))},
    {kAccelRace, kRaceAccel, static_cast<int>(sizeof(kRaceAccel) / sizeof(kRaceAccel[0]))},
};

bool IsKeyMessage(uint32_t m) { return m == kWmKeyDown || m == kWmKeyUp || m == kWmSysKeyDown || m == kWmSysKeyUp; }

// Appends input at the back of the queue, stamped with the current time and s.cursor. Mouse
// translation must therefore store the new cursor position first, which MouseTarget does.
void QueueInput(PlatWindow* target, uint32_t message, WParam wParam, LParam lParam)
{
    WindowSystem& s = Sys();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.queue.push_back({target, message, wParam, lParam, TimeMs(), s.cursor});
}

// The oldest window still alive, or null when there is none. It is the last resort for input and
// quit requests that name no usable window.
PlatWindow* FirstWindow()
{
    WindowSystem& s = Sys();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    return s.windows.empty() ? nullptr : s.windows.front().get();
}

// Keyboard messages go to the focus window, else the active one.
PlatWindow* KeyTarget(uint32_t sdlId)
{
    WindowSystem& s = Sys();
    if (s.focus)
        return s.focus;
    if (s.active)
        return s.active;
    // The SDL window id counts only while no window of ours has focus or activation. The result
    // can still be null, and callers then drop the input.
    if (PlatWindow* w = BySdlId(sdlId))
        return w;
    return FirstWindow();
}

// Generic Shift, Ctrl and Alt are down while either side is.
void SetKey(uint8_t* keys, const KeyCode& key, bool down, bool toggle)
{
    const uint8_t vk = key.sideVk;
    // Bit 7 is set afresh and bit 0 carries over, flipped on a toggle. Starting from 0x00, a fresh
    // press gives 0x81, the release 0x01, the next press 0x80 and its release 0x00.
    keys[vk] = static_cast<uint8_t>((down ? 0x80 : 0) | ((keys[vk] & 1) ^ (toggle ? 1 : 0)));
    uint8_t left = 0, right = 0;
    switch (key.vk) {
    case kVkShift:
        left = kVkLShift, right = kVkRShift;
        break;
    case kVkControl:
        left = kVkLControl, right = kVkRControl;
        break;
    case kVkMenu:
        left = kVkLMenu, right = kVkRMenu;
        break;
    default:
        return;
    }
    // Read after the side key was written above. Releasing the left Shift while the right one is
    // held thus leaves the generic Shift down.
    const bool any = (keys[left] & 0x80) || (keys[right] & 0x80);
    keys[key.vk] = static_cast<uint8_t>((any ? 0x80 : 0) | ((keys[key.vk] & 1) ^ (toggle ? 1 : 0)));
}

// Uses asyncKeys because the flags are built while events are translated, before the program has
// taken the matching key messages. syncKeys would lag behind here.
uint32_t MouseFlags()
{
    WindowSystem& s = Sys();
    uint32_t flags = s.mouseButtons;
    if (KeyDown(s.asyncKeys, kVkShift))
        flags |= kMkShift;
    if (KeyDown(s.asyncKeys, kVkControl))
        flags |= kMkControl;
    return flags;
}

// The window that gets a mouse message at (x, y) of the SDL window `sdlId`,
// with the point turned into its client coordinates; also notes the cursor.
PlatWindow* MouseTarget(uint32_t sdlId, int* x, int* y)
{
    WindowSystem& s = Sys();
    PlatWindow* source = BySdlId(sdlId);
    PlatPoint screen{*x, *y};
    if (source)
        ClientToScreen(source, &screen);
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        s.cursor = screen;
    }
    // A capturing window gets the mouse wherever the event came from. Without capture the source
    // window gets it, then the active one, then the oldest.
    PlatWindow* target = s.capture ? s.capture : source;
    if (!target)
        target = s.active ? s.active : FirstWindow();
    // The point is already in client coordinates when target and source agree. Otherwise it goes
    // through screen coordinates: (10, 20) in a source at (100, 50) is (110, 70) on screen, and
    // (-90, 20) for a capturing window at (200, 50). Negative values are normal under capture.
    if (target && target != source) {
        PlatPoint client = screen;
        ScreenToClient(target, &client);
        *x = client.x;
        *y = client.y;
    }
    return target;
}

void TranslateKey(const SDL_KeyboardEvent& k)
{
    WindowSystem& s = Sys();
    KeyCode key;
    const int sc = k.keysym.scancode;
    // The range test comes first because sc indexes scanDown below. Num Lock is passed along since
    // it changes which key a keypad scan code means.
    if (sc < 0 || sc >= SDL_NUM_SCANCODES || !LookupKey(sc, (k.keysym.mod & KMOD_NUM) != 0, &key))
        return;
    const bool down = k.type == SDL_KEYDOWN;
    const bool wasDown = s.scanDown[sc] || k.repeat != 0;
    // Must be read before SetKey. When Alt itself is released, altBefore is true and altNow false,
    // and only altBefore makes that release a system key message.
    const bool altBefore = KeyDown(s.asyncKeys, kVkMenu);
    s.scanDown[sc] = down;
    // No toggle is asked for here; the toggle bit is kept in syncKeys when the message is taken.
    SetKey(s.asyncKeys, key, down, false);
    const bool altNow = KeyDown(s.asyncKeys, kVkMenu);
    const bool ctrl = KeyDown(s.asyncKeys, kVkControl);
    // Alt (and keys pressed with it) and F10 are system keys, unless Ctrl is
    // down too; a release is one while Alt was down before it.
    const bool sys = !ctrl && ((down ? altNow : altBefore) || key.vk == kVkF10);
    const uint32_t message = down ? (sys ? kWmSysKeyDown : kWmKeyDown) : (sys ? kWmSysKeyUp : kWmKeyUp);
    // The previous-state argument is true for auto-repeat, which lets NoteKeyMessageTaken tell a
    // repeat from a new press.
    const uint32_t data = KeyData(key, !down, wasDown, sys && altNow);
    if (down)
        s.lastKey = key;
    // The key state above is updated even when no window can take the message, so a later release
    // still matches its press.
    if (PlatWindow* target = KeyTarget(k.windowID))
        QueueInput(target, message, key.vk, static_cast<LParam>(data));
}

void TranslateText(const SDL_TextInputEvent& t)
{
    WindowSystem& s = Sys();
    // With the left Alt held (and no Ctrl) a key is a system key, not text.
    if (KeyDown(s.asyncKeys, kVkLMenu) && !KeyDown(s.asyncKeys, kVkControl))
        return;
    PlatWindow* target = KeyTarget(t.windowID);
    if (!target)
        return;
    // Text events carry no scan code, so the data word is rebuilt from the last key-down. Every
    // character of one text event shares it.
    const LParam data = static_cast<LParam>(KeyData(s.lastKey, false, false, false));
    const std::string_view text(t.text);
    size_t pos = 0;
    // One event may hold several characters, each queued as its own kWmChar. The loop relies on
    // NextUtf8 moving pos forward even on malformed input, because continue returns straight to
    // this test.
    while (pos < text.size()) {
        uint32_t cp = 0;
        if (!NextUtf8(text, pos, &cp) || cp < 0x20 || cp == 0x7F)
            continue;  // malformed, or a control character (those come from the keys)
        const int b = UnicodeToCp1250(cp);
        if (b < 0)
            continue;  // no byte in the fonts' code page: the character is dropped
        QueueInput(target, kWmChar, static_cast<WParam>(b), data);
    }
}

void TranslateMotion(const SDL_MouseMotionEvent& m)
{
    int x = m.x, y = m.y;
    // MouseTarget rewrites x and y into the target's client coordinates, so it has to run before
    // MakeLParam.
    if (PlatWindow* target = MouseTarget(m.windowID, &x, &y))
        QueueInput(target, kWmMouseMove, MouseFlags(), MakeLParam(x, y));
}

void TranslateButton(const SDL_MouseButtonEvent& b)
{
    WindowSystem& s = Sys();
    uint32_t flag, downMsg, upMsg, dblMsg;
    switch (b.button) {
    case SDL_BUTTON_LEFT:
        flag = kMkLButton, downMsg = kWmLButtonDown, upMsg = kWmLButtonUp, dblMsg = kWmLButtonDblClk;
        break;
    case SDL_BUTTON_RIGHT:
        flag = kMkRButton, downMsg = kWmRButtonDown, upMsg = kWmRButtonUp, dblMsg = kWmRButtonDblClk;
        break;
    case SDL_BUTTON_MIDDLE:
        flag = kMkMButton, downMsg = kWmMButtonDown, upMsg = kWmMButtonUp, dblMsg = kWmMButtonDblClk;
        break;
    default:
        return;
    }
    const bool down = b.type == SDL_MOUSEBUTTONDOWN;
    // The button state changes before MouseFlags is read: a press message includes its own button
    // flag and a release message does not. It also changes when no window takes the message.
    if (down)
        s.mouseButtons |= flag;
    else
        s.mouseButtons &= ~flag;
    int x = b.x, y = b.y;
    PlatWindow* target = MouseTarget(b.windowID, &x, &y);
    if (!target)
        return;
    uint32_t message = upMsg;
    if (down) {
        // Every second click of a run is a double click, for classes that want them.
        const bool dbl = (target->classStyle & kCsDblClks) && b.clicks >= 2 && b.clicks % 2 == 0;
        // For a class with kCsDblClks, clicks 1, 2, 3 and 4 arrive as down, double, down, double.
        // Without that style all four are plain downs. A release is the same message in both
        // cases.
        message = dbl ? dblMsg : downMsg;
    }
    QueueInput(target, message, MouseFlags(), MakeLParam(x, y));
}

void TranslateWheel(const SDL_MouseWheelEvent& e)
{
    WindowSystem& s = Sys();
    // One wheel notch is 120 units, so e.y = 2 gives 240, or -240 when the direction is flipped.
    int delta = e.y * 120;
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED)
        delta = -delta;
    // Purely horizontal scrolling has e.y = 0 and produces no message.
    if (delta == 0)
        return;
    // The wheel follows the keyboard focus, not the window under the cursor or the capture.
    PlatWindow* target = s.focus ? s.focus : BySdlId(e.windowID);
    if (!target)
        return;
    // The cast to uint16_t keeps the sign extension of a negative delta out of the other bits. A
    // delta of -120 becomes 0xFF88 in the high word, with the button and key flags intact in the
    // low word.
    const WParam w = (static_cast<WParam>(static_cast<uint16_t>(delta)) << 16) | MouseFlags();
    // The position is in screen coordinates here, unlike the client coordinates of the move and
    // button messages.
    QueueInput(target, kWmMouseWheel, w, MakeLParam(s.cursor.x, s.cursor.y));
}

void ReportMove(PlatWindow* w, int x, int y)
{
    if (w->minimized || (x == w->reportedX && y == w->reportedY))
        return;
    // Stored before the message is sent, because the handler may cause another report. The same
    // position then compares equal and is not sent twice.
    w->reportedX = x;
    w->reportedY = y;
    SendWindowMessage(w, kWmMove, 0, MakeLParam(x, y));
}

void ReportSize(PlatWindow* w, int cw, int ch)
{
    // A minimised window sends no ordinary size message; NoteMinimized handles that case. The last
    // reported size stays in place meanwhile.
    if (w->minimized || (cw == w->reportedW && ch == w->reportedH))
        return;
    w->reportedW = cw;
    w->reportedH = ch;
    // The size kind comes from w->maximized, so callers must update that flag before they report.
    SendWindowMessage(w, kWmSize, w->maximized ? kSizeMaximized : kSizeRestored, MakeLParam(cw, ch));
}

void TranslateWindowEvent(const SDL_WindowEvent& e)
{
    WindowSystem& s = Sys();
    // Any window event ends the wait for a quit that belongs to a close. Only the close case below
    // sets the flag again.
    s.lastEventWasClose = false;
    PlatWindow* w = BySdlId(e.windowID);
    if (!w)
        return;
    switch (e.event) {
    case SDL_WINDOWEVENT_SHOWN:
        w->visible = true;
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        w->visible = false;
        break;
    case SDL_WINDOWEVENT_MOVED:
        ReportMove(w, e.data1, e.data2);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        ReportSize(w, e.data1, e.data2);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        NoteMinimized(w);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        w->minimized = false;
        w->maximized = true;
        // No real width is -1, so the size counts as changed and is sent with the maximised kind,
        // even if a size event with the same numbers came first.
        w->reportedW = -1;
        ReportGeometry(w);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        // A restored event for a window that was neither minimised nor maximised is ignored.
        if (w->minimized || w->maximized)
            NoteRestored(w);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        ActivateWindow(w);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // If another window has become active already, a late focus loss of the old one must not
        // take the activation away from it.
        if (s.active == w)
            DeactivateWindow(w);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        SendWindowMessage(w, kWmSysCommand, kScClose, 0);
        // Set after the send, because the handler may pump events itself and clear the flag. The
        // handler may also destroy the window, so w is not used after the send.
        s.lastEventWasClose = true;
        break;
    default:
        break;
    }
}

void TranslateSdlEvent(const SDL_Event& e)
{
    WindowSystem& s = Sys();
    if (e.type == SDL_WINDOWEVENT) {
        TranslateWindowEvent(e.window);
        return;
    }
    // Read and cleared in one step, so only the event directly after a close sees it set.
    const bool afterClose = s.lastEventWasClose;
    s.lastEventWasClose = false;
    switch (e.type) {
    case SDL_QUIT:
        // A quit right after a window's close event is that close again; any
        // other (a signal) closes the first window, or ends the run without one.
        if (afterClose)
            break;
        if (PlatWindow* w = FirstWindow())
            SendWindowMessage(w, kWmSysCommand, kScClose, 0);
        else
            PostQuitMessage(0);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(e.key);
        break;
    case SDL_TEXTINPUT:
        TranslateText(e.text);
        break;
    case SDL_MOUSEMOTION:
        if (!IgnoredMouseEvent(e.motion.which))
            TranslateMotion(e.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (!IgnoredMouseEvent(e.button.which))
            TranslateButton(e.button);
        break;
    case SDL_MOUSEWHEEL:
        if (!IgnoredMouseEvent(e.wheel.which))
            TranslateWheel(e.wheel);
        break;
    // These two end here and are not passed on to the listeners.
    case SDL_TEXTEDITING:
    case SDL_KEYMAPCHANGED:
        break;
    default: {
        // Only event types without a case above reach the listeners. Changes to the list during
        // this round take effect with the next event.
        const auto listeners = s.listeners;  // a listener may remove itself
        for (const auto& l : listeners)
            l.fn(e, l.context);
        break;
    }
    }
}

void PumpSdlEvents()
{
    // Tested before the video check, so a quit signal also ends a run in which video never
    // started.
    if (TakeQuitSignal()) {
        if (PlatWindow* w = FirstWindow())
            SendWindowMessage(w, kWmSysCommand, kScClose, 0);
        else
            PostQuitMessage(0);
    }
    if (Sys().videoState != 1)
        return;
    SDL_Event e;
    // Window events call the window procedure straight away, while keys and mouse go into the
    // queue. A size message can thus arrive before a key that was pressed earlier.
    while (SDL_PollEvent(&e))
        TranslateSdlEvent(e);
}

// Restores a minimised window and brings it to the foreground.
void CarryOutActivation(WindowHandle window)
{
    // The request waited in the queue, so the window may have been destroyed since.
    if (!IsWindow(window))
        return;
    if (IsIconic(window))
        ShowWindow(window, kSwRestore);
    SetForegroundWindow(window);
}

}  // namespace

void NoteKeyMessageTaken(const WindowMessage& m)
{
    if (!IsKeyMessage(m.message))
        return;
    KeyCode key;
    // The message holds only the generic key; the side is worked out again below, because SetKey
    // stores left and right separately.
    key.vk = static_cast<uint8_t>(m.wParam & 0xFF);
    const uint32_t data = static_cast<uint32_t>(m.lParam);
    const bool extended = (data & kKeyDataExtended) != 0;
    const uint8_t scan = static_cast<uint8_t>((data >> 16) & 0xFF);
    switch (key.vk) {
    case kVkShift:
        // The two Shift keys are told apart by scan code, while Ctrl and Alt use the extended bit.
        key.sideVk = scan == 0x36 ? kVkRShift : kVkLShift;
        break;
    case kVkControl:
        key.sideVk = extended ? kVkRControl : kVkLControl;
        break;
    case kVkMenu:
        key.sideVk = extended ? kVkRMenu : kVkLMenu;
        break;
    default:
        key.sideVk = key.vk;
        break;
    }
    const bool down = !(data & kKeyDataRelease);
    // Only the first key-down of a hold is fresh. Holding Caps Lock through ten repeats therefore
    // flips its toggle once.
    const bool fresh = down && !(data & kKeyDataPrevious);
    SetKey(Sys().syncKeys, key, down, fresh);
}

bool PeekWindowMessage(WindowMessage* out, WindowHandle window, uint32_t flags)
{
    PumpSdlEvents();
    WindowSystem& s = Sys();
    for (;;) {
        WindowMessage m;
        bool found = false;
        {
            std::lock_guard<std::recursive_mutex> guard(s.lock);
            for (auto it = s.queue.begin(); it != s.queue.end();) {
                // Messages of destroyed windows are removed during the scan. Those without a
                // window stay, since they belong to none that could die.
                if (it->window && !Live(it->window)) {
                    it = s.queue.erase(it);
                    continue;
                }
                if (it->message == kWmPrivateActivate) {
                    // Carried out here, whatever the caller filters.
                    m = *it;
                    s.queue.erase(it);
                    found = true;
                    break;
                }
                // With a filter, messages for other windows and messages without a window are left
                // in the queue in their order.
                if (window && it->window != window) {
                    ++it;
                    continue;
                }
                m = *it;
                if (flags & kPmRemove)
                    s.queue.erase(it);
                found = true;
                break;
            }
        }
        if (!found)
            break;
        // Done after the lock is released, because activation runs window procedures. The scan
        // then starts again from the front, since those may have changed the queue or destroyed
        // windows.
        if (m.message == kWmPrivateActivate) {
            CarryOutActivation(m.window);
            continue;
        }
        // syncKeys follows only messages really taken. A look without kPmRemove leaves it alone,
        // otherwise the same press would flip the toggle twice.
        if (flags & kPmRemove)
            NoteKeyMessageTaken(m);
        if (out)
            *out = m;
        return true;
    }
    // Quit is reported only when no queued message fits, so messages posted before it are
    // delivered first. It ignores the window filter, and stays pending when kPmRemove is not
    // given.
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!s.quitPosted)
        return false;
    if (out)
        *out = {nullptr, kWmQuit, static_cast<WParam>(s.quitCode), 0, TimeMs(), s.cursor};
    if (flags & kPmRemove)
        s.quitPosted = false;
    return true;
}

int GetWindowMessage(WindowMessage* out, WindowHandle window)
{
    WindowMessage m;
    for (;;) {
        if (PeekWindowMessage(&m, window, kPmRemove))
            break;
        // With a null event SDL only waits and leaves the event for the next pump. The 10 ms limit
        // matters because messages posted by other threads and quit signals do not wake SDL.
        if (Sys().videoState == 1)
            SDL_WaitEventTimeout(nullptr, 10);
        else
            SleepMs(10);
    }
    if (out)
        *out = m;
    return m.message == kWmQuit ? 0 : 1;
}

bool TranslateWindowMessage(const WindowMessage& m)
{
    if (!IsKeyMessage(m.message))
        return false;
    // The result says that m was a key message, not that a character was made. Key-ups and system
    // keys return true and queue nothing.
    if (m.message != kWmKeyDown)
        return true;
    WindowSystem& s = Sys();
    const int vk = static_cast<int>(m.wParam & 0xFF);
    // Reads syncKeys, so m must have been taken with kPmRemove for the modifiers to match it.
    // Printable text does not come from here but from TranslateText.
    const bool ctrl = KeyDown(s.syncKeys, kVkControl);
    const bool alt = KeyDown(s.syncKeys, kVkMenu);
    int ch = -1;
    switch (vk) {
    case kVkBack:
        ch = ctrl ? 127 : 8;
        break;
    case kVkTab:
        ch = ctrl ? -1 : 9;
        break;
    case kVkReturn:
        ch = ctrl ? 10 : 13;
        break;
    case kVkEscape:
        ch = 27;
        break;
    default:
        // Ctrl+C gives 'C' - 'A' + 1 = 3. With Alt down as well nothing is made, which leaves
        // Ctrl+Alt combinations to text input.
        if (ctrl && !alt && vk >= 'A' && vk <= 'Z')
            ch = vk - 'A' + 1;
        break;
    }
    if (ch >= 0) {
        // The character comes next, before anything queued after the key.
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        s.queue.push_front({m.window, kWmChar, static_cast<WParam>(ch), m.lParam, m.time, m.pt});
    }
    return true;
}

LResult DispatchWindowMessage(const WindowMessage& m)
{
    return m.window ? SendWindowMessage(m.window, m.message, m.wParam, m.lParam) : 0;
}

// Runs the procedure at once on the calling thread, past the queue and without holding the lock.
// The handle is looked up on each call, so a dead window gives 0, which a procedure may return
// too.
LResult SendWindowMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    PlatWindow* w = Live(window);
    if (!w || !w->proc)
        return 0;
    return w->proc(w, message, wParam, lParam);
}

bool PostWindowMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    WindowSystem& s = Sys();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // A null window is accepted and the message then belongs to no window. The check and the push
    // share one lock; a window destroyed later has its messages dropped by PeekWindowMessage.
    if (window && !Live(window))
        return false;
    s.queue.push_back({window, message, wParam, lParam, TimeMs(), s.cursor});
    return true;
}

void PostQuitMessage(int exitCode)
{
    WindowSystem& s = Sys();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // A flag rather than a queue entry: several calls before it is taken give one quit message,
    // with the last exit code.
    s.quitPosted = true;
    s.quitCode = exitCode;
}

LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    switch (message) {
    case kWmNcCreate:
        return 1;
    case kWmClose:
        DestroyWindow(window);
        return 0;
    case kWmSysCommand:
        // The low four bits of the command are masked off before comparing, so 0xF063 is treated
        // as 0xF060.
        switch (wParam & 0xFFF0) {
        case kScClose:
            SendWindowMessage(window, kWmClose, 0, 0);
            break;
        case kScMinimize:
            ShowWindow(window, kSwMinimize);
            break;
        case kScMaximize:
            ShowWindow(window, kSwMaximize);
            break;
        case kScRestore:
            ShowWindow(window, kSwRestore);
            break;
        default:
            break;
        }
        return 0;
    case kWmSysKeyDown:
        // Alt+F4 goes through kWmSysCommand to kWmClose and then DestroyWindow. Each message is
        // sent to the window's own procedure, which can stop the chain at any step.
        if ((wParam & 0xFF) == kVkF4 && (static_cast<uint32_t>(lParam) & kKeyDataContext))
            SendWindowMessage(window, kWmSysCommand, kScClose, 0);
        return 0;
    default:
        return 0;
    }
}

// The handle points at constant data and needs no release. An unknown id gives null, which
// AccelEntries and TranslateAccelerator both accept.
AccelTable LoadAccelerators(int id)
{
    for (const AccelTableData& t : kAccelTables) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

const AccelEntry* AccelEntries(AccelTable table, int* count)
{
    if (count)
        *count = table ? table->count : 0;
    return table ? table->entries : nullptr;
}

int TranslateAccelerator(WindowHandle window, AccelTable table, const WindowMessage& m)
{
    if (!table || !IsWindow(window))
        return 0;
    if (m.message != kWmKeyDown && m.message != kWmSysKeyDown)
        return 0;
    const WindowSystem& s = Sys();
    // The modifiers come from syncKeys, so the key message must have been taken with kPmRemove
    // before this call.
    uint8_t mods = 0;
    if (KeyDown(s.syncKeys, kVkShift))
        mods |= kFShift;
    if (KeyDown(s.syncKeys, kVkControl))
        mods |= kFControl;
    if (KeyDown(s.syncKeys, kVkMenu))
        mods |= kFAlt;
    const uint32_t key = static_cast<uint32_t>(m.wParam & 0xFFFF);
    for (int i = 0; i < table->count; ++i) {
        const AccelEntry& e = table->entries[i];
        // The modifiers must match exactly: Shift+Tab finds 40007 and never 40006, and Ctrl+Tab
        // finds neither. The order of entries that differ in modifiers does not matter.
        if (e.key != key || (e.flags & (kFShift | kFControl | kFAlt)) != mods)
            continue;
        // The 1 in the high word marks the command as coming from an accelerator: for Alt+Q the
        // value is 0x10000 | 40002 = 105538.
        SendWindowMessage(window, kWmCommand, (WParam{1} << 16) | e.command, 0);
        // Returns 1 whatever the handler answered. The caller should then not translate or
        // dispatch the key, or it would act twice.
        return 1;
    }
    return 0;
}

// The same pair can be added twice and is then called twice per event; each removal takes out one
// entry.
void AddSdlEventListener(SdlEventListener listener, void* context)
{
    if (listener)
        Sys().listeners.push_back({listener, context});
}

void RemoveSdlEventListener(SdlEventListener listener, void* context)
{
    auto& l = Sys().listeners;
    for (auto it = l.begin(); it != l.end(); ++it) {
        if (it->fn == listener && it->context == context) {
            // The erase invalidates the iterator, so the loop must end here.
            l.erase(it);
            return;
        }
    }
}

}  // namespace plat
