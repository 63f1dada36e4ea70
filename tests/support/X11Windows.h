#pragma once
// The window system started on the X display for a drawing test, with the
// game's window class registered; StopX11Windows undoes both.

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/PlatWindow.h"

/// False when the X display cannot be reached. Xvfb now and then drops a
/// new connection while earlier ones close, so the start is tried again.
inline bool StartX11Windows()
{
    setenv("SDL_VIDEODRIVER", "x11", 1);
    bool up = false;
    for (int attempt = 0; attempt < 20 && !(up = plat::InitWindowSystem()); ++attempt) {
        plat::ShutdownWindowSystem();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!up)
        return false;
    plat::WindowClassDesc cls;
    cls.name = "Scrapvolt";
    cls.proc = &plat::DefWindowProc;
    plat::RegisterWindowClass(cls);
    return true;
}

inline void StopX11Windows()
{
    plat::UnregisterWindowClass("Scrapvolt");
    plat::ShutdownWindowSystem();
}
