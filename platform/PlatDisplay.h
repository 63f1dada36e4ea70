#pragma once
// Display modes, full screen and the gamma ramp of the primary display, on SDL2.
//
// The display-settings role: the desktop's mode, the display's own list of
// modes, testing a candidate mode without changing anything, and switching.
// Under SDL the display changes mode only for a full-screen window:
// EnterFullScreen puts a window full screen in a mode, and the desktop's mode
// comes back when the window leaves full screen or is destroyed.
//
// Bits per pixel count as the display-settings records count them: 15 or 16
// for two-byte pixels, 24 for packed three-byte ones and 32 for four-byte ones
// (SDL calls the four-byte X8R8G8B8 desktop 24-bit).
//
// Main thread only; SDL's video subsystem must be started (calls fail
// cleanly otherwise).

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace plat {

/// One mode of the display (the display-settings record's role).
struct DisplayMode {
    int width = 0;             ///< pixels
    int height = 0;            ///< pixels
    int bitsPerPixel = 0;      ///< 15, 16, 24 or 32; 0 in a request: any
    int refresh = 0;           ///< Hz; 0 unknown, or in a request: any
    uint32_t pixelFormat = 0;  ///< the platform's pixel format code; 0 in a request: any

    bool operator==(const DisplayMode& o) const
    {
        return width == o.width && height == o.height && bitsPerPixel == o.bitsPerPixel && refresh == o.refresh &&
               pixelFormat == o.pixelFormat;
    }
    bool operator!=(const DisplayMode& o) const { return !(*this == o); }
};

/// The desktop's mode of the primary display.
bool GetDesktopDisplayMode(DisplayMode* out);

/// Every full-screen mode the primary display offers, in ascending order of
/// bits per pixel, width, height and refresh (the order the display-settings
/// walk gives, so a search from the end meets the best refresh first). Empty
/// when the display cannot be asked.
std::vector<DisplayMode> ListDisplayModes();

/// Test hook: the display offers exactly these modes from now on
/// (ListDisplayModes and the finds and tests built on it); null gives the
/// display's own list back. Switching still needs a mode SDL offers.
void SetDisplayModesForTest(const std::vector<DisplayMode>* modes);

/// Finds the offered mode that want asks for: width and height equal, bits
/// per pixel, refresh and pixel format equal where want gives them (not 0).
/// When several fit, the one last in ListDisplayModes order. False when none
/// does; *out is filled when not null.
bool FindDisplayMode(const DisplayMode& want, DisplayMode* out);

/// Whether switching to want would succeed (FindDisplayMode finds it). Changes
/// nothing.
bool TestDisplayMode(const DisplayMode& want);

/// Switches the display to mode (found as FindDisplayMode finds it) with
/// window full screen on it. False, leaving the window as it was, when the
/// display refuses.
bool EnterFullScreen(SDL_Window* window, const DisplayMode& mode);

/// Returns window to a window on the desktop, restoring the desktop's mode.
bool LeaveFullScreen(SDL_Window* window);

/// True while window is full screen.
bool IsFullScreen(SDL_Window* window);

/// The display's gamma ramp as the window sees it: 256 entries per channel,
/// 0 .. 65535.
struct GammaRamp {
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
};

/// Sets or reads the window's ramp. It takes effect while the window has the
/// input focus (SDL puts it back when the focus returns and the desktop's
/// ramp when it goes). False when the display has no adjustable ramp.
bool SetGammaRamp(SDL_Window* window, const GammaRamp& ramp);
bool GetGammaRamp(SDL_Window* window, GammaRamp* ramp);

}  // namespace plat
