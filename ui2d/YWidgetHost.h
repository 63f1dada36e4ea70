#pragma once
// YWidgetHost: what the widgets need of the application that owns them.
// The application implements it; widgets reach the canvas, the event queue,
// the interface sounds, the window and the input manager only through it.
// A widget built with a null host keeps its state but draws, posts and
// plays nothing.

#include <cstdint>

class YCanvas;

class YWidgetHost {
public:
    virtual ~YWidgetHost() = default;

    /// The edit fields' shared mode: 1 insert, 0 overwrite. Every new field
    /// sets it to 1; the Insert key of any field toggles it for all.
    int32_t editInsertMode = 1;

    /// The application's canvas, or null while there is none.
    virtual YCanvas* WidgetCanvas() = 0;
    /// Posts an application event (YEventQueue::Post).
    virtual void PostWidgetEvent(uint32_t id, uint32_t wParam, uint32_t lParam) = 0;
    /// Plays an interface sound of the loaded interface set at a volume 0..1
    /// (YSound::PlayUISound with end event 0).
    virtual void PlayWidgetSound(int32_t id, float volume) = 0;
    /// The application clock, seconds.
    virtual float WidgetClock() = 0;
    /// The clock the sprites blink by: the race's game time while a race
    /// runs with no in-game screen, else the application clock.
    virtual float SpriteClock() { return WidgetClock(); }
    /// The game parameter BLINK_BIN: nonzero makes blinking on or off.
    virtual int32_t BlinkBinary() { return 0; }
    /// Binds the current frame of an animated texture request on the
    /// application's current renderer (YRend::BindAnimatedTexture).
    virtual void BindAnimatedTexture(int32_t request, int32_t phase, float speed) = 0;
    /// The menu colour of a button state, packed as the canvas takes it:
    /// 0 "colorButtonNormal", 1 "colorButtonMouseUnder", 2 "colorButtonClicked".
    virtual uint32_t MenuButtonColor(int32_t state) = 0;
    /// The menu colour "colorWhite" (0x00RRGGBB).
    virtual uint32_t MenuColorWhite() { return 0xFFFFFF; }

    // ---- The window pointer's hand-over with the system cursor ------------

    /// Nonzero when the display runs in a window (not full screen).
    virtual int IsDisplayWindowed() = 0;
    /// Nonzero while the application's window is active.
    virtual int IsWindowActive() = 0;
    /// The window's client area in screen coordinates: left, top, right, bottom.
    virtual void GetClientRectOnScreen(int32_t* rect) = 0;
    /// Enables (the game reads the mouse) or disables the input manager's mouse.
    virtual void SetMouseInputEnabled(int enabled) = 0;
    /// Drops the input manager's queued mouse motion.
    virtual void FlushMouseInput() = 0;

    /// The system cursor; the defaults call the platform's cursor functions.
    virtual void ShowSystemCursor(bool show);
    virtual bool GetSystemCursorPos(int32_t* x, int32_t* y);
    virtual void SetSystemCursorPos(int32_t x, int32_t y);
};
