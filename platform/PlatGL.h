#pragma once
// OpenGL driver, pixel formats, contexts and frames: the WGL role, on SDL2.
//
// The driver is the system's libGL, loaded at run time through SDL; every
// function is looked up by name (GetGLProcAddress). Contexts are legacy ones,
// which GLX makes compatibility-profile contexts: the back end is
// fixed-function.
//
// Pixel formats. Under X11 a window's pixel format (its visual) is fixed when
// the window is created, so the search for the nearest format happens there:
// CreateWindowWithGLFormat tries the wanted depth and sample count, then
// smaller ones (samples 4, 2, 0 outermost; depth 32, 24, 16 inside), until the
// display accepts one. Afterwards a window's surface (GLDC, the device
// context's role) offers exactly one pixel format, number 1: the one the
// window got. The WGL-role calls keep WGL's meaning on top of that:
// choosing by descriptor answers the nearest format (always that one), the
// strict choice answers 0 when it does not meet the minimums asked, and
// describing reports the format as obtained, read back from the driver.
//
// Main thread only, like the window the surface belongs to. The functions
// need SDL's video subsystem started (the window layer starts it) and fail
// cleanly when it is not; LastGLError tells why.

#include <cstdint>
#include <functional>
#include <vector>

struct SDL_Window;

namespace plat {

/// A pixel format, asked for or obtained (the pixel-format descriptor's role).
/// As a request, 0 means "any" for every size; colorBits 16 asks for 5-6-5,
/// anything above 16 for 8-8-8.
struct GLPixelFormat {
    int colorBits = 0;  ///< red + green + blue bits
    int redBits = 0;    ///< obtained only
    int greenBits = 0;  ///< obtained only
    int blueBits = 0;   ///< obtained only
    int alphaBits = 0;
    int depthBits = 0;
    int stencilBits = 0;
    int samples = 0;  ///< multisample samples; 0 without a multisample buffer
    bool doubleBuffer = true;
};

struct GLDC;  ///< a GL window's drawing surface (the device context's role)
struct GLRC;  ///< a rendering context

// ---- Driver ----

/// Loads the system OpenGL library (reference counted: pair with
/// UnloadGLDriver). True when it is loaded afterwards.
bool LoadGLDriver();
void UnloadGLDriver();

/// True when an OpenGL library can be loaded (it is unloaded again).
bool GLDriverPresent();

/// A looked-up function of unknown type; cast it to its own type to call it.
using GlProc = void (*)();

/// Looks a function up by name: the WGL-role names this layer answers
/// ("wglCreateContext", "wglSwapIntervalEXT", ...) from its own functions, every
/// other name from the driver. Null for other names without a loaded driver.
/// The driver answers an address for names it does not know too: test the
/// extension string, not the address.
GlProc GetGLProcAddress(const char* name);

/// The reason of the last failure of this layer (SDL's message).
const char* LastGLError();

// ---- Windows for GL ----

/// The nearest-match order for want: every (samples, depth) pair, samples
/// outermost, with samples want.samples and then each of 4, 2, 0 below it, and
/// depth want.depthBits and then each of 32, 24, 16 below it (a depth of 0,
/// "any", has no others). Colour, alpha, stencil and double buffering as in
/// want.
std::vector<GLPixelFormat> GLPixelFormatCandidates(const GLPixelFormat& want);

/// Creates a window able to take a GL context with the nearest pixel format to
/// want: for each candidate in turn, sets SDL's GL attributes and calls create,
/// which must create the window with SDL_WINDOW_OPENGL among its flags; the
/// first window made is returned, with the candidate that made it in *asked
/// (when not null). Null when no candidate gives a window.
SDL_Window* CreateWindowWithGLFormat(const GLPixelFormat& want, const std::function<SDL_Window*()>& create,
                                     GLPixelFormat* asked = nullptr);

/// Window kinds for CreateGLWindow.
enum GLWindowFlags : uint32_t {
    kGLWindowHidden = 1u << 0,      ///< not shown (the bootstrap window's role)
    kGLWindowBorderless = 1u << 1,  ///< no frame or caption
};

/// A plain GL window of client size w x h at (x, y) titled title, through
/// CreateWindowWithGLFormat. For tests and the hidden bootstrap window; the
/// game's window comes from the window layer. Full screen: EnterFullScreen
/// (PlatDisplay.h).
SDL_Window* CreateGLWindow(const char* title, int x, int y, int w, int h, uint32_t flags, const GLPixelFormat& want,
                           GLPixelFormat* asked = nullptr);

/// Destroys a window made by CreateGLWindow (release its surface first).
void DestroyGLWindow(SDL_Window* window);

/// The window's drawable size in pixels (its client rectangle).
bool GetGLDrawableSize(SDL_Window* window, int* w, int* h);

// ---- Surfaces and pixel formats (the WGL role) ----

/// The drawing surface of a window made for GL; null when the window was not
/// made with SDL_WINDOW_OPENGL. Release it before the window goes.
GLDC* GetGLDC(SDL_Window* window);
void ReleaseGLDC(GLDC* dc);
SDL_Window* GetGLDCWindow(const GLDC* dc);

/// The format nearest to want: always the window's own (1); 0 for a null dc.
int ChooseGLPixelFormat(GLDC* dc, const GLPixelFormat* want);

/// The strict choice: 1 when the window's format meets every non-zero size of
/// want as a minimum (samples included) and its double buffering when asked,
/// else 0.
int ChooseGLPixelFormatExact(GLDC* dc, const GLPixelFormat* want);

/// Sets the window's pixel format (once; setting the same one again is
/// accepted). Only format 1 exists.
bool SetGLPixelFormat(GLDC* dc, int format);

/// The window's pixel format number once set, else 0.
int GetGLPixelFormat(GLDC* dc);

/// Describes format (1) as obtained: the sizes are read from the driver, on
/// the context current on this window or, when there is none, on a short-lived
/// one (the current context is restored). Answers the number of formats (1)
/// and fills *out when not null; 0 on failure.
int DescribeGLPixelFormat(GLDC* dc, int format, GLPixelFormat* out);

// ---- Contexts and frames ----

/// Creates a compatibility context for the surface, whose pixel format must
/// be set. The context current before stays current. Null on failure.
GLRC* CreateGLContext(GLDC* dc);

/// Makes rc current on dc's window; a null rc releases the current context.
bool MakeGLCurrent(GLDC* dc, GLRC* rc);

/// The context current on this thread with its window, kept to be put back
/// after a short-lived context of one's own.
struct GLCurrent {
    SDL_Window* window = nullptr;
    void* context = nullptr;
};
GLCurrent SaveGLCurrent();
/// Makes the saved context current again (none when none was).
bool RestoreGLCurrent(const GLCurrent& saved);

/// Deletes the context (released first when current).
bool DeleteGLContext(GLRC* rc);

/// Shows the back buffer of dc's window.
bool SwapGLBuffers(GLDC* dc);

/// The swap interval (0 immediate, 1 synchronised with the display) of the
/// current context. False when the driver cannot set it.
bool SetGLSwapInterval(int interval);
int GetGLSwapInterval();

/// The WGL-role extension string of this layer for the current context:
/// "WGL_ARB_extensions_string WGL_EXT_extensions_string WGL_ARB_pixel_format",
/// then "WGL_ARB_multisample" when the context offers multisampling and
/// "WGL_EXT_swap_control" when the driver can set the swap interval. Only the
/// first three without a current context. The text stays valid for the run.
const char* GetGLPlatformExtensions(GLDC* dc);

}  // namespace plat
