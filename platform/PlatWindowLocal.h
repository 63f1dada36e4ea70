#pragma once
// State shared by the window sources (PlatWindow.cpp: windows, focus,
// cursor; PlatWindow_pump.cpp: the message queue and the SDL translation).
// Only those two include this.

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/PlatKeys.h"
#include "platform/PlatWindow.h"

namespace plat {

struct PlatWindow {
    SDL_Window* sdl = nullptr;
    uint32_t sdlId = 0;
    std::string className;
    uint32_t classStyle = 0;
    WindowProc proc = nullptr;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    intptr_t userData = 0;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool topmost = false;
    bool lostFocus = false;  ///< deactivated since its last activation; the next one posts kWmInputLost
    // Client origin and size last reported through kWmMove / kWmSize.
    int reportedX = 0;
    int reportedY = 0;
    int reportedW = 0;
    int reportedH = 0;
};

struct WindowClassRec {
    std::string name;
    uint32_t style = 0;
    WindowProc proc = nullptr;
};

/// Private message: restore and raise the window (RequestActivation).
constexpr uint32_t kWmPrivateActivate = 0xC0DE;

struct WindowSystem {
    // Guards windows, classes and queue; taken only for short looks, never
    // while a window procedure runs.
    std::recursive_mutex lock;
    std::vector<std::unique_ptr<PlatWindow>> windows;  // creation order
    std::vector<WindowClassRec> classes;
    std::deque<WindowMessage> queue;
    bool quitPosted = false;
    int quitCode = 0;

    // Main thread only from here on.
    int videoState = 0;        // 0 not tried, 1 running, -1 failed
    bool globalMouse = false;  // the video driver reports the cursor outside our windows
    WindowHandle active = nullptr;
    WindowHandle focus = nullptr;
    WindowHandle capture = nullptr;
    int cursorCount = 0;
    PlatPoint cursor;             // last known cursor position, screen coordinates
    uint32_t mouseButtons = 0;    // kMk*Button bits
    uint8_t asyncKeys[256] = {};  // bit 7 down, by virtual key, as the keyboard reports
    uint8_t syncKeys[256] = {};   // bit 7 down, bit 0 toggled, as of the messages taken
    bool scanDown[SDL_NUM_SCANCODES] = {};
    KeyCode lastKey;  // key of the last key-down, for the data word of text
    bool lastEventWasClose = false;
    struct Listener {
        SdlEventListener fn;
        void* context;
    };
    std::vector<Listener> listeners;
};

WindowSystem& Sys();

/// The window record behind a handle, or null when it is not a live window.
PlatWindow* Live(WindowHandle window);
/// The window of an SDL window id, or null.
PlatWindow* BySdlId(uint32_t id);

/// Activation as the system does it: the old active window gets
/// kWmActivate (inactive), the new one kWmActivate (active) and the focus.
void ActivateWindow(PlatWindow* w);
/// Takes activation and focus from the window (kWmActivate inactive, with
/// the minimised flag in the high word).
void DeactivateWindow(PlatWindow* w);
/// Sends kWmMove / kWmSize when the client origin or size changed since the
/// last report.
void ReportGeometry(PlatWindow* w);
/// The window went to the task bar: one size message, then it loses the
/// activation. w may be destroyed by the message's handler.
void NoteMinimized(PlatWindow* w);
/// The window came back from the task bar or a maximised state: its size
/// is reported again.
void NoteRestored(PlatWindow* w);

/// Updates the key state with a key message taken from the queue.
void NoteKeyMessageTaken(const WindowMessage& m);

bool KeyDown(const uint8_t* keys, int vk);

}  // namespace plat
