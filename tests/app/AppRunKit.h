#pragma once
// What the tests that run the whole program in this process share: the
// window system started afresh on X11, and a closer that ends the run.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/PlatWindow.h"

/// The window system is process-wide and outlives an application object
/// (the entry function shuts it down after the run): earlier tests leave it
/// up on the headless driver, which cannot start OpenGL. This starts it
/// afresh on X11 and leaves it down on the driver the tests run with.
class WindowSystemOnX11 {
public:
    WindowSystemOnX11()
        : m_had(std::getenv("SDL_VIDEODRIVER") != nullptr), m_was(m_had ? std::getenv("SDL_VIDEODRIVER") : "")
    {
        plat::ShutdownWindowSystem();
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    ~WindowSystemOnX11()
    {
        plat::ShutdownWindowSystem();
        if (m_had)
            setenv("SDL_VIDEODRIVER", m_was.c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }
    WindowSystemOnX11(const WindowSystemOnX11&) = delete;
    WindowSystemOnX11& operator=(const WindowSystemOnX11&) = delete;

private:
    bool m_had;
    std::string m_was;
};

/// Until destroyed, activates and closes the program's window every period:
/// other windows on the same display can take the focus, and an inactive
/// window's pump keeps waiting.
class WindowCloser {
public:
    explicit WindowCloser(int periodMs = 200)
        : m_thread([this, periodMs] {
              while (!m_stop) {
                  if (plat::WindowHandle w = plat::FindWindow("Scrapvolt")) {
                      plat::PostWindowMessage(w, plat::kWmActivate, plat::kWaActive, 0);
                      plat::PostWindowMessage(w, plat::kWmClose, 0, 0);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
              }
          })
    {}
    ~WindowCloser()
    {
        m_stop = true;
        m_thread.join();
    }
    WindowCloser(const WindowCloser&) = delete;
    WindowCloser& operator=(const WindowCloser&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
