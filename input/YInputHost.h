#pragma once
// YInputHost: what the input manager asks of the application.
//
// The input manager sits below the application object: it reaches the
// main window, the platform kind, the clock, the event queue and the
// user-activity notices through this interface. The application object
// implements it; tests give their own. Main thread only.

#include "platform/PlatWindow.h"

class YEventQueue;

class YInputHost {
public:
    virtual ~YInputHost() = default;

    /// The main window, or null before the display starts.
    virtual plat::WindowHandle InputWindow() = 0;
    /// True on the NT platform kind (the buffered mouse is used there only).
    virtual bool IsNT() = 0;
    /// The application clock in seconds.
    virtual float AppClock() = 0;
    /// The application event queue (never null).
    virtual YEventQueue* Events() = 0;
    /// The mouse moved or a button changed: the current state's pointer
    /// wakes up.
    virtual void OnPointerActivity() = 0;
    /// The user did something (resets the idle timer, wakes the music).
    virtual void OnUserInput() = 0;
};
