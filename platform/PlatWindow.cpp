/*
 * Runs SDL windows by messages to window procedures: creation, showing, geometry, activation,
 * focus, capture and destruction. The state hangs off the one WindowSystem from Sys(), whose
 * window list owns the records. A handler may destroy its window, so after sending a message the
 * code asks Live before it uses the record again. State is mostly stored before the message that
 * announces it, so that handlers and nested calls see the new values. The lock is recursive
 * because functions that hold it call others that take it, such as Live and FindWindow.
 */
#include "platform/PlatWindow.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/PlatWindowLocal.h"

namespace plat {

namespace {

// Names match without regard to case. Callers hold the lock, and the result is good only while
// they do, since it points into the class list.
const WindowClassRec* FindClass(const char* name)
{
    for (const WindowClassRec& c : Sys().classes) {
        if (strcasecmp(c.name.c_str(), name) == 0)
            return &c;
    }
    return nullptr;
}

// Drops the record of a window whose SDL window is gone.
void RemoveRecord(PlatWindow* w)
{
    WindowSystem& s = Sys();
    // These are bare pointers and have to be cleared before the record is freed.
    if (s.active == w)
        s.active = nullptr;
    if (s.focus == w)
        s.focus = nullptr;
    if (s.capture == w)
        s.capture = nullptr;
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // Queued messages name the window by pointer, so they go before it does.
    s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(), [w](const WindowMessage& m) { return m.window == w; }),
                  s.queue.end());
    // Erasing the owning pointer frees the record; w must not be used after this.
    s.windows.erase(std::remove_if(s.windows.begin(), s.windows.end(),
                                   [w](const std::unique_ptr<PlatWindow>& p) { return p.get() == w; }),
                    s.windows.end());
}

void SendSize(PlatWindow* w)
{
    // The size sent is the reported one, so ReportGeometry stores the new size before it calls
    // this.
    const uint32_t kind = w->maximized ? kSizeMaximized : kSizeRestored;
    SendWindowMessage(w, kWmSize, kind, MakeLParam(w->reportedW, w->reportedH));
}

}  // namespace

WindowSystem& Sys()
{
    // Built on first use, so it is ready for whichever call comes first.
    static WindowSystem system;
    return system;
}

// Returns the window if it is still in the list, else null. The handle is only compared, never
// dereferenced, so a stale one may be passed.
PlatWindow* Live(WindowHandle window)
{
    if (!window)
        return nullptr;
    WindowSystem& s = Sys();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    for (const auto& p : s.windows) {
        if (p.get() == window)
            return window;
    }
    return nullptr;
}

PlatWindow* BySdlId(uint32_t id)
{
    // 0 is what SDL returns for no window.
    if (id == 0)
        return nullptr;
    WindowSystem& s = Sys();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    for (const auto& p : s.windows) {
        if (p->sdlId == id)
            return p.get();
    }
    return nullptr;
}

// The mask keeps the index within 0 to 255; the high bit of an entry means the key is down.
bool KeyDown(const uint8_t* keys, int vk) { return (keys[vk & 0xFF] & 0x80) != 0; }

bool InitWindowSystem()
{
    WindowSystem& s = Sys();
    // videoState is 0 before the first try, 1 when video is up and -1 after a failure. A failure
    // sticks: later calls return false without trying again until ShutdownWindowSystem sets 0. The
    // hints go in before SDL starts.
    if (s.videoState == 0) {
        // The screen saver stays as the desktop has it until the program
        // switches it (PlatProcess.h).
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // Quit signals are ours (InstallQuitSignals), whenever they come.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
#ifdef SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE
        // Closing a window is a message to the window, not the end of the run.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
#endif
        // A display server can refuse a new connection now and then: a
        // few attempts before giving up.
        bool up = false;
        // Ten tries with 50 ms after each failure wait about half a second in all.
        for (int attempt = 0; attempt < 10 && !up; ++attempt) {
            up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
            if (!up)
                SDL_Delay(50);
        }
        if (up) {
            s.videoState = 1;
            const char* driver = SDL_GetCurrentVideoDriver();
            // These two drivers have no real pointer to ask, so GetCursorPos then answers with the
            // stored position.
            s.globalMouse = driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
        } else {
            s.videoState = -1;
            std::fprintf(stderr, "window: cannot start video: %s\n", SDL_GetError());
        }
    }
    return s.videoState == 1;
}

void ShutdownWindowSystem()
{
    WindowSystem& s = Sys();
    // The list is read afresh on each turn, because a handler may destroy or create other windows.
    // The lock is released before DestroyWindow sends its messages.
    for (;;) {
        WindowHandle last = nullptr;
        {
            std::lock_guard<std::recursive_mutex> guard(s.lock);
            if (s.windows.empty())
                break;
            last = s.windows.back().get();
        }
        DestroyWindow(last);
    }
    {
        // Cleared after the windows are gone, so that whatever their last handlers posted goes
        // too.
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        s.queue.clear();
        s.quitPosted = false;
        s.quitCode = 0;
    }
    s.active = s.focus = s.capture = nullptr;
    s.mouseButtons = 0;
    std::fill(std::begin(s.asyncKeys), std::end(s.asyncKeys), 0);
    std::fill(std::begin(s.syncKeys), std::end(s.syncKeys), 0);
    std::fill(std::begin(s.scanDown), std::end(s.scanDown), false);
    if (s.videoState == 1)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Back to 0 even after a failure, so a later InitWindowSystem tries again.
    s.videoState = 0;
}

bool RegisterWindowClass(const WindowClassDesc& desc)
{
    if (!desc.name || !*desc.name || !desc.proc)
        return false;
    WindowSystem& s = Sys();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // A name that differs only in case counts as taken.
    if (FindClass(desc.name))
        return false;
    s.classes.push_back({desc.name, desc.style, desc.proc});
    return true;
}

// False for an unknown name, and for a class that some window still uses.
bool UnregisterWindowClass(const char* name)
{
    if (!name)
        return false;
    WindowSystem& s = Sys();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    for (const auto& w : s.windows) {
        if (strcasecmp(w->className.c_str(), name) == 0)
            return false;
    }
    for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
        if (strcasecmp(it->name.c_str(), name) == 0) {
            s.classes.erase(it);
            return true;
        }
    }
    return false;
}

// Returns null when the class is unknown, when video or the SDL window cannot be had, when the
// procedure refuses creation, or when the window is destroyed by one of its own handlers on the
// way.
WindowHandle CreateWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                          int width, int height, WindowHandle parent, void* createParam)
{
    (void)parent;  // every window is top-level
    WindowSystem& s = Sys();
    WindowClassRec cls;
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        const WindowClassRec* found = className ? FindClass(className) : nullptr;
        if (!found)
            return nullptr;
        // Copied so that the lock can be released before SDL and the window procedure run.
        cls = *found;
    }
    if (!InitWindowSystem())
        return nullptr;

    // Created hidden, so the creation messages are handled before anything appears; ShowWindow
    // reveals it at the end if the style asks for that.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!(style & kWsCaption))
        flags |= SDL_WINDOW_BORDERLESS;
    if (exStyle & kWsExOpenGL)
        flags |= SDL_WINDOW_OPENGL;
    if (exStyle & kWsExTopmost)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    const int sx = x == kCwUseDefault ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x;
    const int sy = y == kCwUseDefault ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y;
    // A width of 0 or less becomes 1.
    const int w = width == kCwUseDefault ? 640 : std::max(1, width);
    const int h = height == kCwUseDefault ? 480 : std::max(1, height);
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", sx, sy, w, h, flags);
    if (!sdl) {
        std::fprintf(stderr, "window: cannot create window \"%s\": %s\n", title ? title : "", SDL_GetError());
        return nullptr;
    }

    auto rec = std::make_unique<PlatWindow>();
    rec->sdl = sdl;
    rec->sdlId = SDL_GetWindowID(sdl);
    rec->className = cls.name;
    rec->classStyle = cls.style;
    rec->proc = cls.proc;
    rec->style = style;
    rec->exStyle = exStyle;
    rec->topmost = (exStyle & kWsExTopmost) != 0;
    // No real size is -1, so the first ReportGeometry is sure to send a size message; the position
    // starts at an equally unlikely value.
    rec->reportedX = rec->reportedY = INT_MIN;
    rec->reportedW = rec->reportedH = -1;
    PlatWindow* win = rec.get();
    {
        // The record has to be in the list before the first message, or Live would not know the
        // window.
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        s.windows.push_back(std::move(rec));
    }

    CreateParams params;
    params.createParam = createParam;
    // The procedure sees x and y as the caller gave them, kCwUseDefault included, but the size
    // with defaults and minimum applied.
    params.x = x;
    params.y = y;
    params.width = w;
    params.height = h;
    params.style = style;
    params.exStyle = exStyle;
    params.title = title;
    params.className = className;
    // A refusal here removes the window without any destroy messages; a -1 from kWmCreate below
    // goes through DestroyWindow, which sends them.
    if (SendWindowMessage(win, kWmNcCreate, 0, reinterpret_cast<LParam>(&params)) == 0) {
        if (Live(win)) {
            // The SDL window goes first, since its pointer is read from the record that
            // RemoveRecord frees.
            SDL_DestroyWindow(win->sdl);
            RemoveRecord(win);
        }
        return nullptr;
    }
    if (!Live(win))
        return nullptr;
    if (SendWindowMessage(win, kWmCreate, 0, reinterpret_cast<LParam>(&params)) == -1) {
        DestroyWindow(win);
        return nullptr;
    }
    if (!Live(win))
        return nullptr;
    // The procedure learns its starting size and position before the window is shown.
    ReportGeometry(win);
    if ((style & kWsVisible) && Live(win))
        ShowWindow(win, kSwShow);
    // Showing the window sends messages too, so the handle is checked once more.
    return Live(win);
}

bool DestroyWindow(WindowHandle window)
{
    PlatWindow* w = Live(window);
    if (!w)
        return false;
    WindowSystem& s = Sys();
    // Capture ends before the destroy messages, so their handlers already find it free.
    if (s.capture == w)
        ReleaseCapture();
    SendWindowMessage(w, kWmDestroy, 0, 0);
    if (!Live(w))
        return true;  // destroyed while it handled the message
    SendWindowMessage(w, kWmNcDestroy, 0, 0);
    if (!Live(w))
        return true;
    // Kept aside because RemoveRecord frees w. With the record gone first, no lookup by SDL id can
    // find a window that SDL is tearing down.
    SDL_Window* sdl = w->sdl;
    RemoveRecord(w);
    SDL_DestroyWindow(sdl);
    return true;
}

bool IsWindow(WindowHandle window) { return Live(window) != nullptr; }

// With several windows of the class, the one created first is returned.
WindowHandle FindWindow(const char* className)
{
    if (!className)
        return nullptr;
    WindowSystem& s = Sys();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    for (const auto& w : s.windows) {
        if (strcasecmp(w->className.c_str(), className) == 0)
            return w.get();
    }
    return nullptr;
}

// Returns whether the window was visible before, not whether the command worked; false also stands
// for a dead handle.
bool ShowWindow(WindowHandle window, int command)
{
    PlatWindow* w = Live(window);
    if (!w)
        return false;
    WindowSystem& s = Sys();
    const bool wasVisible = w->visible;
    switch (command) {
    case kSwHide:
        SDL_HideWindow(w->sdl);
        w->visible = false;
        // A hidden window does not stay active.
        if (s.active == w)
            DeactivateWindow(w);
        break;
    case kSwMinimize:
    case kSwShowMinimized:
        if (!w->visible)
            SDL_ShowWindow(w->sdl);
        // A minimised window still counts as visible; IsIconic tells the two states apart.
        w->visible = true;
        SDL_MinimizeWindow(w->sdl);
        NoteMinimized(w);
        break;
    case kSwMaximize:
        if (!w->visible)
            SDL_ShowWindow(w->sdl);
        w->visible = true;
        SDL_MaximizeWindow(w->sdl);
        // Both flags are set before ReportGeometry, which returns early for a minimised window and
        // reports the size kind from maximized.
        w->minimized = false;
        w->maximized = true;
        w->reportedW = -1;  // report the size again, as maximised
        ReportGeometry(w);
        if (Live(w))
            ActivateWindow(w);
        break;
    default: {
        if (!w->visible)
            SDL_ShowWindow(w->sdl);
        w->visible = true;
        // Other show commands leave a minimised window minimised, and it is then not activated
        // either.
        if (w->minimized && (command == kSwRestore || command == kSwShowNormal)) {
            SDL_RestoreWindow(w->sdl);
            NoteRestored(w);
        }
        const bool activate = command != kSwShowNoActivate && command != kSwShowNa;
        if (activate && Live(w) && !w->minimized)
            ActivateWindow(w);
        break;
    }
    }
    return wasVisible;
}

bool IsWindowVisible(WindowHandle window)
{
    PlatWindow* w = Live(window);
    return w && w->visible;
}

bool IsIconic(WindowHandle window)
{
    PlatWindow* w = Live(window);
    return w && w->minimized;
}

bool SetWindowPos(WindowHandle window, WindowHandle after, int x, int y, int width, int height, uint32_t flags)
{
    PlatWindow* w = Live(window);
    if (!w)
        return false;
    // Only the topmost, not-topmost and bottom values have an effect; another window passed as
    // after does not change the order.
    if (!(flags & kSwpNoZOrder)) {
        if (after == kHwndTopmost) {
            SDL_SetWindowAlwaysOnTop(w->sdl, SDL_TRUE);
            w->topmost = true;
        } else if (after == kHwndNoTopmost || after == kHwndBottom) {
            if (w->topmost)
                SDL_SetWindowAlwaysOnTop(w->sdl, SDL_FALSE);
            w->topmost = false;
        }
    }
    if (!(flags & kSwpNoSize))
        SDL_SetWindowSize(w->sdl, std::max(1, width), std::max(1, height));
    if (!(flags & kSwpNoMove))
        SDL_SetWindowPosition(w->sdl, x, y);
    // Unlike ShowWindow, showing through this flag does not activate the window.
    if (flags & kSwpShowWindow) {
        if (!w->visible)
            SDL_ShowWindow(w->sdl);
        w->visible = true;
    }
    if (flags & kSwpHideWindow) {
        SDL_HideWindow(w->sdl);
        w->visible = false;
        if (Sys().active == w)
            DeactivateWindow(w);
    }
    // Reported once at the end, so a joint move and resize sends one size message and then one
    // move message. The deactivation above may have destroyed the window.
    if (Live(w))
        ReportGeometry(w);
    return true;
}

bool MoveWindow(WindowHandle window, int x, int y, int width, int height)
{
    return SetWindowPos(window, nullptr, x, y, width, height, kSwpNoZOrder);
}

bool SetWindowTitle(WindowHandle window, const char* title)
{
    PlatWindow* w = Live(window);
    if (!w)
        return false;
    SDL_SetWindowTitle(w->sdl, title ? title : "");
    return true;
}

bool GetClientRect(WindowHandle window, PlatRect* out)
{
    PlatWindow* w = Live(window);
    if (!w || !out)
        return false;
    int cw = 0, ch = 0;
    SDL_GetWindowSize(w->sdl, &cw, &ch);
    *out = {0, 0, cw, ch};
    return true;
}

// The same area as GetClientRect but in screen coordinates, without borders: 800 by 600 at (100,
// 50) gives 100, 50, 900, 650.
bool GetWindowRect(WindowHandle window, PlatRect* out)
{
    PlatWindow* w = Live(window);
    if (!w || !out)
        return false;
    int x = 0, y = 0, cw = 0, ch = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    SDL_GetWindowSize(w->sdl, &cw, &ch);
    *out = {x, y, x + cw, y + ch};
    return true;
}

// Adds the window's position: in a window at (100, 50), the point (10, 10) becomes (110, 60).
// ScreenToClient is the reverse.
bool ClientToScreen(WindowHandle window, PlatPoint* point)
{
    PlatWindow* w = Live(window);
    if (!w || !point)
        return false;
    int x = 0, y = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    point->x += x;
    point->y += y;
    return true;
}

bool ScreenToClient(WindowHandle window, PlatPoint* point)
{
    PlatWindow* w = Live(window);
    if (!w || !point)
        return false;
    int x = 0, y = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    point->x -= x;
    point->y -= y;
    return true;
}

// Only the user-data slot exists. 0 is returned for another index or a dead window, but it may
// also be the old value.
intptr_t SetWindowLongPtr(WindowHandle window, int index, intptr_t value)
{
    PlatWindow* w = Live(window);
    if (!w || index != kGwlpUserData)
        return 0;
    const intptr_t old = w->userData;
    w->userData = value;
    return old;
}

intptr_t GetWindowLongPtr(WindowHandle window, int index)
{
    PlatWindow* w = Live(window);
    if (!w || index != kGwlpUserData)
        return 0;
    return w->userData;
}

// Nothing is marked for repainting; this and UpdateWindow only tell whether the window is alive.
bool InvalidateRect(WindowHandle window) { return IsWindow(window); }

bool UpdateWindow(WindowHandle window) { return IsWindow(window); }

int GetSystemMetrics(int index)
{
    switch (index) {
    case kSmCxScreen:
    case kSmCyScreen: {
        if (!InitWindowSystem())
            return 0;
        SDL_DisplayMode mode;
        // Both sizes are those of display 0, whichever display a window is on.
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return 0;
        return index == kSmCxScreen ? mode.w : mode.h;
    }
    default:
        return 0;  // frames and captions lie outside the client area
    }
}

int GetDesktopBitsPerPixel()
{
    SDL_DisplayMode mode;
    if (!InitWindowSystem() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return 0;
    // Counted from whole bytes, so a format with 24 colour bits stored in 4 bytes gives 32.
    return SDL_BYTESPERPIXEL(mode.format) * 8;
}

SDL_Window* SdlWindowOf(WindowHandle window)
{
    PlatWindow* w = Live(window);
    return w ? w->sdl : nullptr;
}

WindowHandle WindowFromSdl(SDL_Window* window) { return window ? BySdlId(SDL_GetWindowID(window)) : nullptr; }

// Compares SDL's geometry with what was last reported and sends only the differences, size before
// position.
void ReportGeometry(PlatWindow* w)
{
    // The last reported values stay untouched while the window is minimised.
    if (w->minimized)
        return;
    int x = 0, y = 0, cw = 0, ch = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    SDL_GetWindowSize(w->sdl, &cw, &ch);
    if (cw != w->reportedW || ch != w->reportedH) {
        // Stored before the message, so a nested call from the handler does not report the same
        // size again.
        w->reportedW = cw;
        w->reportedH = ch;
        SendSize(w);
        if (!Live(w))
            return;
    }
    if (x != w->reportedX || y != w->reportedY) {
        w->reportedX = x;
        w->reportedY = y;
        SendWindowMessage(w, kWmMove, 0, MakeLParam(x, y));
    }
}

void NoteMinimized(PlatWindow* w)
{
    // A repeated call sends no second size message.
    if (!w->minimized) {
        w->minimized = true;
        SendWindowMessage(w, kWmSize, kSizeMinimized, 0);
    }
    // Deactivation comes after the flag is set, so its message carries the minimised bit.
    if (Live(w) && Sys().active == w)
        DeactivateWindow(w);
}

void NoteRestored(PlatWindow* w)
{
    // ReportGeometry would do nothing while minimized is set, and a cleared maximized makes the
    // size go out as kSizeRestored.
    w->minimized = false;
    w->maximized = false;
    w->reportedW = -1;  // report the size again
    ReportGeometry(w);
}

// Switches activation in a fixed order: the old window is deactivated, this one becomes active and
// is told so, then it gets the focus unless its handler already arranged that.
void ActivateWindow(PlatWindow* w)
{
    WindowSystem& s = Sys();
    if (s.active == w) {
        // An active window can be without focus, for instance after SetFocus with null; activating
        // it again gives the focus back.
        if (s.focus != w)
            SetFocus(w);
        return;
    }
    PlatWindow* old = s.active;
    if (old)
        DeactivateWindow(old);
    // The old window's handler may have destroyed the one being activated.
    if (!Live(w))
        return;
    s.active = w;
    // Taken and cleared before the message, so a nested activation does not report the same loss
    // twice.
    const bool inputLost = w->lostFocus;
    w->lostFocus = false;
    // The low word holds the state and bit 16 tells that the window is minimised.
    const WParam state = kWaActive | (w->minimized ? (1u << 16) : 0u);
    // Live turns the old window into null if it died during its deactivation.
    SendWindowMessage(w, kWmActivate, state, reinterpret_cast<LParam>(Live(old)));
    // If the handler activated another window, the focus now belongs there.
    if (!Live(w) || s.active != w)
        return;
    if (s.focus != w) {
        PlatWindow* prev = s.focus;
        s.focus = w;
        SendWindowMessage(w, kWmSetFocus, reinterpret_cast<WParam>(prev), 0);
    }
    // Posted rather than sent, so it waits in the queue while the activation finishes.
    if (inputLost && Live(w))
        PostWindowMessage(w, kWmInputLost, 0, 0);
}

// Does nothing unless the window is the active one, so callers may repeat it.
void DeactivateWindow(PlatWindow* w)
{
    WindowSystem& s = Sys();
    if (s.active != w)
        return;
    // Cleared first, so a handler that asks sees no active window and a nested call returns at
    // once.
    s.active = nullptr;
    w->lostFocus = true;
    const WParam state = kWaInactive | (w->minimized ? (1u << 16) : 0u);
    SendWindowMessage(w, kWmActivate, state, 0);
    // The focus is taken only if the handler has not already moved it.
    if (Live(w) && s.focus == w) {
        s.focus = nullptr;
        SendWindowMessage(w, kWmKillFocus, 0, 0);
    }
}

bool SetForegroundWindow(WindowHandle window)
{
    PlatWindow* w = Live(window);
    if (!w)
        return false;
    SDL_RaiseWindow(w->sdl);
    ActivateWindow(w);
    return true;
}

// SetForegroundWindow without the SDL_RaiseWindow call.
bool ActivateWithoutRaising(WindowHandle window)
{
    PlatWindow* w = Live(window);
    if (!w)
        return false;
    ActivateWindow(w);
    return true;
}

// Answers only for this program's windows: null when none of them is active, whatever else is in
// front.
WindowHandle GetForegroundWindow() { return Sys().active; }

WindowHandle GetActiveWindow() { return Sys().active; }

// Returns the window that had the focus before. Null takes the focus away from everyone; a dead
// handle changes nothing and returns null.
WindowHandle SetFocus(WindowHandle window)
{
    WindowSystem& s = Sys();
    PlatWindow* prev = s.focus;
    if (!window) {
        if (prev) {
            s.focus = nullptr;
            SendWindowMessage(prev, kWmKillFocus, 0, 0);
        }
        return prev;
    }
    PlatWindow* w = Live(window);
    if (!w)
        return nullptr;
    // ActivateWindow gives the focus itself. It calls back here only when the window is already
    // active, so the two do not chase each other.
    if (s.active != w) {
        ActivateWindow(w);
        return prev;
    }
    if (prev != w) {
        if (prev) {
            // The old holder is told while nobody has the focus, and its handler may destroy the
            // new one, hence the check that follows.
            s.focus = nullptr;
            SendWindowMessage(prev, kWmKillFocus, reinterpret_cast<WParam>(w), 0);
        }
        if (Live(w)) {
            s.focus = w;
            SendWindowMessage(w, kWmSetFocus, reinterpret_cast<WParam>(prev), 0);
        }
    }
    return prev;
}

WindowHandle GetFocus() { return Sys().focus; }

bool RequestActivation(const char* className)
{
    WindowSystem& s = Sys();
    // Held over both the search and the push, so the window cannot leave the list in between.
    // Nothing is activated here; the request only joins the queue.
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    WindowHandle w = FindWindow(className);
    if (!w)
        return false;
    s.queue.push_back({w, kWmPrivateActivate, 0, 0, 0, {}});
    return true;
}

int ShowCursor(bool show)
{
    WindowSystem& s = Sys();
    // A counter, not a switch: from 0, two hides give -2, and it takes two shows to bring the
    // cursor back.
    s.cursorCount += show ? 1 : -1;
    if (InitWindowSystem())
        SDL_ShowCursor(s.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return s.cursorCount;
}

bool GetCursorPos(PlatPoint* out)
{
    if (!out)
        return false;
    WindowSystem& s = Sys();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // Without a global pointer, the last stored position is the answer.
    if (s.videoState == 1 && s.globalMouse) {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        s.cursor = {x, y};
    }
    *out = s.cursor;
    return true;
}

bool SetCursorPos(int x, int y)
{
    WindowSystem& s = Sys();
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        // Stored first, so the position is remembered even when video is not up.
        s.cursor = {x, y};
    }
    if (s.videoState != 1)
        return true;
    // Warp inside the window that holds the point (the active one first).
    PlatWindow* target = nullptr;
    // Right and bottom are exclusive: a window from 0 to 640 holds 639 but not 640.
    auto holds = [x, y](PlatWindow* w) {
        PlatRect r;
        return w && w->visible && GetWindowRect(w, &r) && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    if (holds(s.active)) {
        target = s.active;
    } else {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        for (const auto& w : s.windows) {
            if (holds(w.get())) {
                target = w.get();
                break;
            }
        }
    }
    if (target) {
        // The warp takes window coordinates: screen x 150 in a window at 100 is 50.
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(target->sdl, &wx, &wy);
        SDL_WarpMouseInWindow(target->sdl, x - wx, y - wy);
    } else if (s.globalMouse) {
        SDL_WarpMouseGlobal(x, y);
    }
    return true;
}

WindowHandle SetCapture(WindowHandle window)
{
    WindowSystem& s = Sys();
    PlatWindow* prev = s.capture;
    PlatWindow* w = Live(window);
    // A null or dead window leaves nobody with the capture.
    s.capture = w;
    if (w && s.videoState == 1)
        SDL_CaptureMouse(SDL_TRUE);  // may be refused (no display); messages still follow the capture
    return prev;
}

bool ReleaseCapture()
{
    WindowSystem& s = Sys();
    if (s.capture && s.videoState == 1)
        SDL_CaptureMouse(SDL_FALSE);
    s.capture = nullptr;
    return true;
}

WindowHandle GetCapture() { return Sys().capture; }

int16_t GetKeyState(int vk)
{
    const uint8_t v = Sys().syncKeys[vk & 0xFF];
    // Bit 15 tells that the key is down and bit 0 carries the low bit of the table entry: 0x81
    // gives 0x8001.
    return static_cast<int16_t>(((v & 0x80) ? 0x8000u : 0u) | (v & 0x01u));
}

// Reads the other key table and reports only the down bit; bit 0 is always clear.
int16_t GetAsyncKeyState(int vk) { return KeyDown(Sys().asyncKeys, vk) ? static_cast<int16_t>(0x8000u) : int16_t{0}; }

}  // namespace plat
