/*
 * Lists, matches and switches the modes of the primary display through SDL. Requests are matched
 * against the sorted list from ListDisplayModes, which a test can replace; EnterFullScreen then
 * looks up SDL's own record for the match, since SDL needs that to switch. The windowed size
 * travels with the window as window data, stored on entering full screen and read back on leaving.
 */
#include "platform/PlatDisplay.h"

#include <algorithm>
#include <tuple>

#include <SDL.h>

namespace plat {

namespace {

// The primary display.
constexpr int kDisplay = 0;

// The mode list a test set (SetDisplayModesForTest), when it set one.
bool g_testModesSet = false;
std::vector<DisplayMode> g_testModes;

// Window data: the window's size before it went full screen, as w << 16 | h.
// Without a window manager nobody else gives it back.
constexpr const char* kWindowedSizeKey = "plat.windowedSize";

int BitsPerPixel(uint32_t format)
{
    // SDL counts only the used bits, so a four-byte format without alpha would give 24; it is
    // reported as 32. Two-byte formats keep their 15 or 16.
    return SDL_BYTESPERPIXEL(format) == 4 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(format));
}

DisplayMode FromSdl(const SDL_DisplayMode& m)
{
    DisplayMode d;
    d.width = m.w;
    d.height = m.h;
    d.bitsPerPixel = BitsPerPixel(m.format);
    d.refresh = m.refresh_rate;
    d.pixelFormat = m.format;
    return d;
}

bool Fits(const DisplayMode& want, const DisplayMode& m)
{
    // Width and height have no wildcard: a 0 there matches only a mode whose size is 0.
    return want.width == m.width && want.height == m.height &&
           (want.bitsPerPixel == 0 || want.bitsPerPixel == m.bitsPerPixel) &&
           (want.refresh == 0 || want.refresh == m.refresh) &&
           (want.pixelFormat == 0 || want.pixelFormat == m.pixelFormat);
}

// The SDL mode record behind an offered mode.
bool FindSdlMode(const DisplayMode& mode, SDL_DisplayMode* out)
{
    // Asks SDL directly, not the test list, so a mode that exists only in a test's list is not
    // found and EnterFullScreen refuses it.
    const int n = SDL_GetNumDisplayModes(kDisplay);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(kDisplay, i, &m) == 0 && FromSdl(m) == mode) {
            *out = m;
            return true;
        }
    }
    return false;
}

}  // namespace

bool GetDesktopDisplayMode(DisplayMode* out)
{
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(kDisplay, &m) != 0)
        return false;
    if (out)
        *out = FromSdl(m);
    return true;
}

void SetDisplayModesForTest(const std::vector<DisplayMode>* modes)
{
    // An empty list still counts as set, and simulates a display with no modes; only null restores
    // SDL's list.
    g_testModesSet = modes != nullptr;
    g_testModes = modes ? *modes : std::vector<DisplayMode>{};
}

std::vector<DisplayMode> ListDisplayModes()
{
    std::vector<DisplayMode> modes;
    if (g_testModesSet) {
        modes = g_testModes;
    } else {
        // A negative count, SDL's error answer, skips the loop and leaves the list empty.
        const int n = SDL_GetNumDisplayModes(kDisplay);
        for (int i = 0; i < n; ++i) {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(kDisplay, i, &m) == 0)
                modes.push_back(FromSdl(m));
        }
    }
    // The pixel format is not part of the key; the stable sort keeps modes that differ only in it
    // in SDL's order.
    std::stable_sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        return std::tie(a.bitsPerPixel, a.width, a.height, a.refresh) <
               std::tie(b.bitsPerPixel, b.width, b.height, b.refresh);
    });
    return modes;
}

bool FindDisplayMode(const DisplayMode& want, DisplayMode* out)
{
    const std::vector<DisplayMode> modes = ListDisplayModes();
    // Searching from the end prefers more bits per pixel before a higher refresh: a request for
    // 800 x 600 with the rest 0, offered 16 bits at 75 Hz and 32 bits at 60 Hz, gets the 32-bit
    // mode.
    for (auto it = modes.rbegin(); it != modes.rend(); ++it) {
        if (Fits(want, *it)) {
            if (out)
                *out = *it;
            return true;
        }
    }
    return false;
}

bool TestDisplayMode(const DisplayMode& want) { return FindDisplayMode(want, nullptr); }

bool EnterFullScreen(SDL_Window* window, const DisplayMode& mode)
{
    if (!window)
        return false;
    DisplayMode found;
    SDL_DisplayMode m;
    if (!FindDisplayMode(mode, &found) || !FindSdlMode(found, &m)) {
        SDL_SetError("the display offers no mode %d x %d x %d", mode.width, mode.height, mode.bitsPerPixel);
        return false;
    }
    // When the window is already full screen, its present size is the full-screen one; saving it
    // would overwrite the windowed size to return to.
    if (!IsFullScreen(window)) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window, &w, &h);
        // Width goes above the low 16 bits and height into them: 1024 x 768 is stored as
        // 0x04000300.
        const intptr_t packed = (static_cast<intptr_t>(w) << 16) | (h & 0xFFFF);
        SDL_SetWindowData(window, kWindowedSizeKey, reinterpret_cast<void*>(packed));
    }
    // The mode must be set first, because SDL_WINDOW_FULLSCREEN switches the display to the mode
    // the window holds at that moment.
    if (SDL_SetWindowDisplayMode(window, &m) != 0)
        return false;
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
}

bool LeaveFullScreen(SDL_Window* window)
{
    if (!window)
        return false;
    // A window that is not full screen counts as success, and its size is left alone.
    if (!IsFullScreen(window))
        return true;
    if (SDL_SetWindowFullscreen(window, 0) != 0)
        return false;
    const intptr_t packed = reinterpret_cast<intptr_t>(SDL_GetWindowData(window, kWindowedSizeKey));
    // 0 means no size was saved, as when the window went full screen without EnterFullScreen; it
    // then keeps the size SDL gives it.
    if (packed != 0)
        SDL_SetWindowSize(window, static_cast<int>(packed >> 16), static_cast<int>(packed & 0xFFFF));
    return true;
}

// SDL's desktop full-screen flag includes this bit, so a borderless desktop-sized window counts as
// full screen too.
bool IsFullScreen(SDL_Window* window) { return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }

bool SetGammaRamp(SDL_Window* window, const GammaRamp& ramp)
{
    return window && SDL_SetWindowGammaRamp(window, ramp.red, ramp.green, ramp.blue) == 0;
}

bool GetGammaRamp(SDL_Window* window, GammaRamp* ramp)
{
    return window && ramp && SDL_GetWindowGammaRamp(window, ramp->red, ramp->green, ramp->blue) == 0;
}

}  // namespace plat
