#pragma once
// Windows and window messages of the engine, on SDL2 video.
//
// The shell was written against window classes, a window procedure and a
// message pump. This layer gives it that model with the message ids, the
// parameter words and the key codes it relies on; SDL events become window
// messages whenever the pump runs (PeekWindowMessage, GetWindowMessage):
// - window-manager events (activation, focus, move, size, minimise, close)
//   go to the window procedure at once, inside the pump call, the way the
//   system sends them;
// - input (keys, characters, mouse) is queued behind the posted messages,
//   in the order it happened, and comes out of the pump calls.
//
// Keys carry the virtual key in wParam and the key-message data word in
// lParam (PlatKeys.h). The Alt key, keys pressed while Alt is held (without
// Ctrl) and F10 make system-key messages. TranslateWindowMessage makes the
// character messages of the control keys (backspace 8, tab 9, enter 13,
// escape 27, Ctrl+Enter 10, Ctrl+Backspace 127, Ctrl+letter 1..26); typed text
// arrives as character messages in Windows-1250 ('?' for what the code page
// lacks). Mouse messages carry client coordinates (signed 16 bits each,
// x low) and the button flags.
//
// Accelerator tables 100 (menu) and 101 (race) are compiled in.
// TranslateAccelerator matches a key-down message against a table before
// translation; a match sends kWmCommand with the command id and swallows the
// key, which the caller then neither translates nor dispatches.
//
// Activation. A window created visible becomes the active window with the
// keyboard focus at once, so a run with no window manager (no focus events)
// is active from the start. Losing the focus or being minimised deactivates
// it; regaining the focus activates it again and posts kWmInputLost, so that
// the shell re-acquires its input and clears its key state as it does after a
// lost input device.
//
// Not made here: kWmSetCursor and kWmEraseBackground (the cursor keeps the
// arrow shape and nothing is painted through messages) and the system-key
// character messages of Alt+key.
//
// OpenGL: a window made with kWsExOpenGL can take a GL context; the GL layer's
// CreateWindowWithGLFormat retries a CreateWindow call for each pixel format
// (CreateWindow fails before sending any message when SDL refuses one), and
// SdlWindowOf gives it and the display layer the SDL window.
//
// Geometry. The window manager draws its frame outside the client area, so
// the frame and caption metrics are 0 and a window's outer size and position
// are those of its client area.
//
// Threads: PostWindowMessage, FindWindow and RequestActivation may be called
// from any thread; everything else belongs to the main thread.

#include <cstdint>

struct SDL_Window;
union SDL_Event;

namespace plat {

struct PlatWindow;
/// A window; null is "no window".
using WindowHandle = PlatWindow*;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

/// A window procedure.
using WindowProc = LResult (*)(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

struct PlatPoint {
    int x = 0;
    int y = 0;
};

struct PlatRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

/// A message as the pump hands it out.
struct WindowMessage {
    WindowHandle window = nullptr;  ///< null for a thread message (quit)
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    uint32_t time = 0;  ///< TimeMs when the message was made
    PlatPoint pt;       ///< cursor position in screen coordinates then
};

// Message ids.
constexpr uint32_t kWmCreate = 1;
constexpr uint32_t kWmDestroy = 2;
constexpr uint32_t kWmMove = 3;      ///< lParam: client origin in screen coordinates
constexpr uint32_t kWmSize = 5;      ///< wParam kSize*, lParam: client width, height
constexpr uint32_t kWmActivate = 6;  ///< wParam low word kWa*, high word 1 when minimised
constexpr uint32_t kWmSetFocus = 7;
constexpr uint32_t kWmKillFocus = 8;
constexpr uint32_t kWmClose = 16;
constexpr uint32_t kWmQuit = 18;
constexpr uint32_t kWmEraseBackground = 20;
constexpr uint32_t kWmSetCursor = 32;
constexpr uint32_t kWmNcCreate = 129;  ///< lParam: pointer to the CreateParams
constexpr uint32_t kWmNcDestroy = 130;
constexpr uint32_t kWmKeyDown = 256;
constexpr uint32_t kWmKeyUp = 257;
constexpr uint32_t kWmChar = 258;
constexpr uint32_t kWmSysKeyDown = 260;
constexpr uint32_t kWmSysKeyUp = 261;
constexpr uint32_t kWmCommand = 273;     ///< wParam: command id, high word 1 from an accelerator
constexpr uint32_t kWmSysCommand = 274;  ///< wParam: kSc* command
constexpr uint32_t kWmMouseMove = 512;
constexpr uint32_t kWmLButtonDown = 513;
constexpr uint32_t kWmLButtonUp = 514;
constexpr uint32_t kWmLButtonDblClk = 515;
constexpr uint32_t kWmRButtonDown = 516;
constexpr uint32_t kWmRButtonUp = 517;
constexpr uint32_t kWmRButtonDblClk = 518;
constexpr uint32_t kWmMButtonDown = 519;
constexpr uint32_t kWmMButtonUp = 520;
constexpr uint32_t kWmMButtonDblClk = 521;
constexpr uint32_t kWmMouseWheel = 522;  ///< wParam high word: signed delta, 120 a notch
constexpr uint32_t kWmEnterMenuLoop = 529;
constexpr uint32_t kWmEnterSizeMove = 561;
constexpr uint32_t kWmUser = 1024;
/// Posted when input must be re-acquired (user message 1).
constexpr uint32_t kWmInputLost = kWmUser + 1;

// kWmActivate states.
constexpr uint32_t kWaInactive = 0;
constexpr uint32_t kWaActive = 1;

// kWmSize kinds.
constexpr uint32_t kSizeRestored = 0;
constexpr uint32_t kSizeMinimized = 1;
constexpr uint32_t kSizeMaximized = 2;

// System commands (kWmSysCommand).
constexpr uint32_t kScSize = 0xF000;
constexpr uint32_t kScMove = 0xF010;
constexpr uint32_t kScMinimize = 0xF020;
constexpr uint32_t kScMaximize = 0xF030;
constexpr uint32_t kScClose = 0xF060;
constexpr uint32_t kScKeyMenu = 0xF100;
constexpr uint32_t kScRestore = 0xF120;
constexpr uint32_t kScScreenSave = 0xF140;
constexpr uint32_t kScMonitorPower = 0xF170;

// Mouse-message button flags (wParam).
constexpr uint32_t kMkLButton = 0x01;
constexpr uint32_t kMkRButton = 0x02;
constexpr uint32_t kMkShift = 0x04;
constexpr uint32_t kMkControl = 0x08;
constexpr uint32_t kMkMButton = 0x10;

// Window class styles.
constexpr uint32_t kCsDblClks = 0x0008;  ///< double clicks make the double-click messages

// Window styles.
constexpr uint32_t kWsPopup = 0x80000000u;
constexpr uint32_t kWsVisible = 0x10000000u;
constexpr uint32_t kWsCaption = 0x00C00000u;
constexpr uint32_t kWsSysMenu = 0x00080000u;
// Extended styles.
constexpr uint32_t kWsExTopmost = 0x00000008u;
/// Our own: the window is made for an OpenGL context.
constexpr uint32_t kWsExOpenGL = 0x40000000u;

/// Position or size left to the system.
constexpr int kCwUseDefault = static_cast<int>(0x80000000u);

// ShowWindow commands.
constexpr int kSwHide = 0;
constexpr int kSwShowNormal = 1;
constexpr int kSwShowMinimized = 2;
constexpr int kSwMaximize = 3;
constexpr int kSwShowNoActivate = 4;
constexpr int kSwShow = 5;
constexpr int kSwMinimize = 6;
constexpr int kSwShowNa = 8;
constexpr int kSwRestore = 9;

// SetWindowPos placement and flags.
const WindowHandle kHwndTop = nullptr;
const WindowHandle kHwndBottom = reinterpret_cast<WindowHandle>(1);
const WindowHandle kHwndTopmost = reinterpret_cast<WindowHandle>(-1);
const WindowHandle kHwndNoTopmost = reinterpret_cast<WindowHandle>(-2);
constexpr uint32_t kSwpNoSize = 0x0001;
constexpr uint32_t kSwpNoMove = 0x0002;
constexpr uint32_t kSwpNoZOrder = 0x0004;
constexpr uint32_t kSwpNoActivate = 0x0010;
constexpr uint32_t kSwpShowWindow = 0x0040;
constexpr uint32_t kSwpHideWindow = 0x0080;

/// Window data slot of the user data word.
constexpr int kGwlpUserData = -21;

// PeekWindowMessage flags.
constexpr uint32_t kPmNoRemove = 0;
constexpr uint32_t kPmRemove = 1;

// System metrics.
constexpr int kSmCxScreen = 0;
constexpr int kSmCyScreen = 1;
constexpr int kSmCyCaption = 4;
constexpr int kSmCxDlgFrame = 7;
constexpr int kSmCyDlgFrame = 8;

// Accelerator entries.
constexpr uint8_t kFVirtKey = 0x01;
constexpr uint8_t kFShift = 0x04;
constexpr uint8_t kFControl = 0x08;
constexpr uint8_t kFAlt = 0x10;
/// The compiled-in accelerator tables.
constexpr int kAccelMenu = 100;
constexpr int kAccelRace = 101;

/// Parameter words: low and high 16 bits, signed coordinates.
constexpr LParam MakeLParam(int low, int high)
{
    return static_cast<LParam>(static_cast<uint32_t>(low & 0xFFFF) | (static_cast<uint32_t>(high & 0xFFFF) << 16));
}
constexpr uint32_t LowWord(uint64_t v) { return static_cast<uint32_t>(v & 0xFFFF); }
constexpr uint32_t HighWord(uint64_t v) { return static_cast<uint32_t>((v >> 16) & 0xFFFF); }
constexpr int XFromLParam(LParam v) { return static_cast<int16_t>(v & 0xFFFF); }
constexpr int YFromLParam(LParam v) { return static_cast<int16_t>((v >> 16) & 0xFFFF); }

/// The record that kWmNcCreate and kWmCreate point to in lParam.
struct CreateParams {
    void* createParam = nullptr;  ///< as given to CreateWindow
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    const char* title = nullptr;
    const char* className = nullptr;
};

/// A window class.
struct WindowClassDesc {
    const char* name = nullptr;
    uint32_t style = 0;  ///< kCs* bits
    WindowProc proc = nullptr;
};

/// One entry of an accelerator table.
struct AccelEntry {
    uint8_t flags;     ///< kFVirtKey plus the modifiers that must be down
    uint16_t key;      ///< virtual key
    uint16_t command;  ///< command id sent with kWmCommand
};

struct AccelTableData;
using AccelTable = const AccelTableData*;

// --- Start and end -------------------------------------------------------

/// Starts SDL video once (later calls answer the first result). The other
/// operations call it themselves where they need video.
bool InitWindowSystem();
/// Destroys every window, drops queued messages and stops SDL video.
void ShutdownWindowSystem();

// --- Classes and windows -------------------------------------------------

/// Registers a class; false when the name is taken or the record is empty.
bool RegisterWindowClass(const WindowClassDesc& desc);
/// Removes a class; false when it is unknown or a window of it exists.
bool UnregisterWindowClass(const char* name);

/// Makes a window: sends kWmNcCreate (0 refuses it) and kWmCreate (-1
/// refuses it) with a CreateParams record, then kWmSize and kWmMove; shows
/// and activates it when the style has kWsVisible. Null on failure.
WindowHandle CreateWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                          int width, int height, WindowHandle parent, void* createParam);
/// Sends kWmDestroy and kWmNcDestroy, drops its queued messages and removes
/// it. False for no window.
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);
/// The first window of the class, or null. Any thread.
WindowHandle FindWindow(const char* className);

/// Shows, hides, minimises or restores (kSw*); answers whether the window
/// was visible before.
bool ShowWindow(WindowHandle window, int command);
bool IsWindowVisible(WindowHandle window);
bool IsIconic(WindowHandle window);

/// Places the window; `after` is kHwndTop, kHwndBottom, kHwndTopmost or
/// kHwndNoTopmost (the bottom of the z-order only gives up topmost: SDL
/// cannot lower a window). A change of place or size sends kWmMove or
/// kWmSize. It never activates the window.
bool SetWindowPos(WindowHandle window, WindowHandle after, int x, int y, int width, int height, uint32_t flags);
bool MoveWindow(WindowHandle window, int x, int y, int width, int height);
bool SetWindowTitle(WindowHandle window, const char* title);

/// The client area, (0, 0, width, height).
bool GetClientRect(WindowHandle window, PlatRect* out);
/// The window in screen coordinates.
bool GetWindowRect(WindowHandle window, PlatRect* out);
bool ClientToScreen(WindowHandle window, PlatPoint* point);
bool ScreenToClient(WindowHandle window, PlatPoint* point);

/// Window data words; only kGwlpUserData exists. Set answers the old value.
intptr_t SetWindowLongPtr(WindowHandle window, int index, intptr_t value);
intptr_t GetWindowLongPtr(WindowHandle window, int index);

/// Nothing is painted through messages; these exist for callers that ask.
bool InvalidateRect(WindowHandle window);
bool UpdateWindow(WindowHandle window);

/// Screen size of the first display; the frame and caption metrics are 0.
int GetSystemMetrics(int index);
/// Bits per pixel of the desktop's display mode (32 for 8-bit colour
/// channels in 32-bit pixels); 0 without video.
int GetDesktopBitsPerPixel();

/// The SDL window behind a window (for the display and OpenGL layers).
SDL_Window* SdlWindowOf(WindowHandle window);
WindowHandle WindowFromSdl(SDL_Window* window);

// --- Activation and focus ------------------------------------------------

/// Raises and activates the window (kWmActivate to the window losing and to
/// the one gaining activation, then the focus messages).
bool SetForegroundWindow(WindowHandle window);
/// Activates the window within this process without raising it: the window
/// system's focus stays where it is. For a scripted user, whose input needs
/// no real focus; two scripted processes on one display that raised their
/// windows would take the focus from each other on every pass.
bool ActivateWithoutRaising(WindowHandle window);
WindowHandle GetForegroundWindow();
WindowHandle GetActiveWindow();
/// Gives the keyboard focus (activating the window first); answers the
/// previous focus window.
WindowHandle SetFocus(WindowHandle window);
WindowHandle GetFocus();
/// Asks the first window of the class to restore itself (when minimised)
/// and come to the foreground; the pump carries it out on the main thread.
/// False when no window of the class exists. Any thread.
bool RequestActivation(const char* className);

// --- Cursor and capture --------------------------------------------------

/// Display counter of the system cursor: shown while it is 0 or more.
/// Answers the new count.
int ShowCursor(bool show);
/// Cursor position in screen coordinates.
bool GetCursorPos(PlatPoint* out);
/// Moves the cursor (a move message follows, as on the system).
bool SetCursorPos(int x, int y);
/// Mouse messages go to this window, also from outside its client area.
WindowHandle SetCapture(WindowHandle window);
bool ReleaseCapture();
WindowHandle GetCapture();

// --- Key state ------------------------------------------------------------

/// Key state as of the key messages taken from the queue so far: bit 15
/// (negative result) down, bit 0 toggled.
int16_t GetKeyState(int vk);
/// Key state as the keyboard reports it now: negative when down. Shift,
/// Ctrl and Alt answer for the generic and for the left/right keys.
int16_t GetAsyncKeyState(int vk);

// --- Messages -------------------------------------------------------------

/// Runs the pump and looks at the first message for `window` (null: any).
/// With kPmRemove the message is taken. kWmQuit comes when nothing else
/// waits. False when no message waits.
bool PeekWindowMessage(WindowMessage* out, WindowHandle window, uint32_t flags);
/// Waits for a message and takes it; 0 for kWmQuit, else 1.
int GetWindowMessage(WindowMessage* out, WindowHandle window);
/// Makes the character message of a control key for a key-down message;
/// true for any key message.
bool TranslateWindowMessage(const WindowMessage& message);
/// Calls the window procedure of the message's window.
LResult DispatchWindowMessage(const WindowMessage& message);
/// Calls the window procedure at once. 0 for no window.
LResult SendWindowMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
/// Queues a message (null window: a thread message). Any thread.
bool PostWindowMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
/// Queues kWmQuit with the exit code.
void PostQuitMessage(int exitCode);
/// The default window procedure: accepts kWmNcCreate; turns a close command
/// (and Alt+F4) into kWmClose; destroys the window on kWmClose; minimises
/// and restores on those commands; everything else answers 0.
LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

/// One of the compiled-in tables (kAccelMenu, kAccelRace), else null.
AccelTable LoadAccelerators(int id);
/// The entries of a table and their number.
const AccelEntry* AccelEntries(AccelTable table, int* count);
/// Matches a key-down message against the table: a match sends kWmCommand
/// (command id, high word 1) to the window and answers 1.
int TranslateAccelerator(WindowHandle window, AccelTable table, const WindowMessage& message);

/// SDL events that are not window messages (controllers, audio devices)
/// reach the listeners as the pump meets them; the rest are dropped.
using SdlEventListener = void (*)(const SDL_Event& event, void* context);
void AddSdlEventListener(SdlEventListener listener, void* context);
void RemoveSdlEventListener(SdlEventListener listener, void* context);

}  // namespace plat
