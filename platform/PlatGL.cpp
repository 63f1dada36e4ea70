/*
 * Offers WGL-shaped surfaces, pixel formats and contexts on top of SDL's OpenGL calls. A window is
 * created from a list of ever more modest format wishes; a GLDC then refers to that window, and
 * the single format number 1 stands for whatever the window really got. That number has to be set
 * before CreateGLContext, and a context has to be current on the window before SwapGLBuffers. The
 * number is kept as data on the SDL window, so all GLDCs of a window share it, while the format
 * read back is cached in each GLDC.
 */
#include "platform/PlatGL.h"

#include <cstdint>
#include <cstring>

#include <SDL.h>

#include "platform/PlatGLTable.h"

namespace plat {

// A surface that borrows its window: releasing it frees only this struct, and the window has to
// outlive its use.
struct GLDC {
    SDL_Window* window = nullptr;
    bool formatKnown = false;  // the format below was read back
    GLPixelFormat format;
};

// Owns its SDL context; DeleteGLContext ends both together.
struct GLRC {
    SDL_GLContext context = nullptr;
};

namespace {

// Window data naming the pixel format number set on a window (0: none yet).
constexpr const char* kPixelFormatKey = "plat.glPixelFormat";

// The WGL-role extension strings this layer can answer: the base, then with
// multisampling, swap control or both.
constexpr const char* kWglBase = "WGL_ARB_extensions_string WGL_EXT_extensions_string WGL_ARB_pixel_format";
// Each combination is spelled out as a constant, so the pointer handed to a caller stays valid and
// needs no freeing.
constexpr const char* kWglMultisample = "WGL_ARB_extensions_string WGL_EXT_extensions_string WGL_ARB_pixel_format "
                                        "WGL_ARB_multisample";
constexpr const char* kWglSwap = "WGL_ARB_extensions_string WGL_EXT_extensions_string WGL_ARB_pixel_format "
                                 "WGL_EXT_swap_control";
constexpr const char* kWglMultisampleSwap = "WGL_ARB_extensions_string WGL_EXT_extensions_string WGL_ARB_pixel_format "
                                            "WGL_ARB_multisample WGL_EXT_swap_control";

// Pixel-format sizes for SDL's window attributes.
void ApplyFormatAttributes(const GLPixelFormat& f)
{
    // A colorBits of 0 or less states no wish, 1 to 16 asks for 5-6-5, and anything above asks for
    // 8 each, so 24 and 32 make the same request.
    const bool any = f.colorBits <= 0;
    const bool sixteen = !any && f.colorBits <= 16;
    // SDL keeps attributes until they are set again, so each one is written, zeros included; a
    // skipped one would carry over from the previous window.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, any ? 0 : (sixteen ? 5 : 8));
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, any ? 0 : (sixteen ? 6 : 8));
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, any ? 0 : (sixteen ? 5 : 8));
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, f.alphaBits > 0 ? f.alphaBits : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, f.depthBits > 0 ? f.depthBits : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, f.stencilBits > 0 ? f.stencilBits : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, f.doubleBuffer ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, f.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, f.samples > 0 ? f.samples : 0);
}

// A version below 3 with no profile and no flags makes SDL create a legacy
// context on the window's own visual, which is a compatibility profile.
void ApplyContextAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    // A new context shares no textures or other objects with the one current at its creation.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
}

// Restores the context that was current before this layer made another one
// current (none when ctx is null).
void RestoreCurrent(SDL_Window* window, SDL_GLContext ctx)
{
    if (ctx)
        SDL_GL_MakeCurrent(window, ctx);
    else
        SDL_GL_MakeCurrent(nullptr, nullptr);
}

// Size queries need a current context; a failed query reads as 0.
int Attribute(SDL_GLattr attr)
{
    int v = 0;
    return SDL_GL_GetAttribute(attr, &v) == 0 ? v : 0;
}

// Reads the window's format on a context current on it.
GLPixelFormat ReadCurrentFormat()
{
    GLPixelFormat f;
    f.redBits = Attribute(SDL_GL_RED_SIZE);
    f.greenBits = Attribute(SDL_GL_GREEN_SIZE);
    f.blueBits = Attribute(SDL_GL_BLUE_SIZE);
    f.alphaBits = Attribute(SDL_GL_ALPHA_SIZE);
    // Alpha is left out of the sum: 8, 8 and 8 give 24 whatever alphaBits is.
    f.colorBits = f.redBits + f.greenBits + f.blueBits;
    f.depthBits = Attribute(SDL_GL_DEPTH_SIZE);
    f.stencilBits = Attribute(SDL_GL_STENCIL_SIZE);
    f.samples = Attribute(SDL_GL_MULTISAMPLEBUFFERS) > 0 ? Attribute(SDL_GL_MULTISAMPLESAMPLES) : 0;
    f.doubleBuffer = Attribute(SDL_GL_DOUBLEBUFFER) != 0;
    return f;
}

// Fills dc->format once and answers later calls from it. The sizes can be read only with a context
// current on the window, so one already current there is used; otherwise a probe context is
// created, read and deleted.
bool ReadFormat(GLDC* dc)
{
    if (dc->formatKnown)
        return true;
    SDL_Window* prevWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext prevContext = SDL_GL_GetCurrentContext();
    if (prevContext && prevWindow == dc->window) {
        dc->format = ReadCurrentFormat();
    } else {
        ApplyContextAttributes();
        SDL_GLContext probe = SDL_GL_CreateContext(dc->window);
        // formatKnown stays false here, so a later call tries again.
        if (!probe)
            return false;
        dc->format = ReadCurrentFormat();
        // Creating the probe made it current, so the caller's context is put back before the probe
        // is deleted.
        RestoreCurrent(prevWindow, prevContext);
        SDL_GL_DeleteContext(probe);
    }
    dc->formatKnown = true;
    return true;
}

const char* GetExtensionsStringEXT() { return GetGLPlatformExtensions(nullptr); }

// Serves both the iv and the fv entry, which here fill a whole GLPixelFormat instead of taking
// WGL's attribute lists.
bool GetPixelFormatAttribs(GLDC* dc, int format, GLPixelFormat* out)
{
    return DescribeGLPixelFormat(dc, format, out) != 0;
}

// Converts one of this layer's functions to an untyped entry, checked
// against the type of the table slot it fills.
template <class Slot>
GlProc Entry(Slot f)
{
    return reinterpret_cast<GlProc>(f);
}

struct WglEntry {
    const char* name;
    GlProc proc;
};

using T = GlEntryPoints;

// The compiler checks each function against the slot named in decltype, but nothing checks the
// string, so name and slot have to be changed together.
const WglEntry kWglEntries[] = {
    {"wglChoosePixelFormat", Entry<decltype(T::wglChoosePixelFormat)>(&ChooseGLPixelFormat)},
    {"wglDescribePixelFormat", Entry<decltype(T::wglDescribePixelFormat)>(&DescribeGLPixelFormat)},
    {"wglGetPixelFormat", Entry<decltype(T::wglGetPixelFormat)>(&GetGLPixelFormat)},
    {"wglSetPixelFormat", Entry<decltype(T::wglSetPixelFormat)>(&SetGLPixelFormat)},
    {"wglSwapBuffers", Entry<decltype(T::wglSwapBuffers)>(&SwapGLBuffers)},
    {"wglCreateContext", Entry<decltype(T::wglCreateContext)>(&CreateGLContext)},
    {"wglDeleteContext", Entry<decltype(T::wglDeleteContext)>(&DeleteGLContext)},
    {"wglMakeCurrent", Entry<decltype(T::wglMakeCurrent)>(&MakeGLCurrent)},
    {"wglGetProcAddress", Entry<decltype(T::wglGetProcAddress)>(&GetGLProcAddress)},
    {"wglGetExtensionsStringARB", Entry<decltype(T::wglGetExtensionsStringARB)>(&GetGLPlatformExtensions)},
    {"wglGetExtensionsStringEXT", Entry<decltype(T::wglGetExtensionsStringEXT)>(&GetExtensionsStringEXT)},
    {"wglSwapIntervalEXT", Entry<decltype(T::wglSwapIntervalEXT)>(&SetGLSwapInterval)},
    {"wglGetSwapIntervalEXT", Entry<decltype(T::wglGetSwapIntervalEXT)>(&GetGLSwapInterval)},
    {"wglChoosePixelFormatARB", Entry<decltype(T::wglChoosePixelFormatARB)>(&ChooseGLPixelFormatExact)},
    {"wglGetPixelFormatAttribivARB", Entry<decltype(T::wglGetPixelFormatAttribivARB)>(&GetPixelFormatAttribs)},
    {"wglGetPixelFormatAttribfvARB", Entry<decltype(T::wglGetPixelFormatAttribfvARB)>(&GetPixelFormatAttribs)},
};

}  // namespace

// ---- Driver ----

bool LoadGLDriver() { return SDL_GL_LoadLibrary(nullptr) == 0; }

void UnloadGLDriver() { SDL_GL_UnloadLibrary(); }

bool GLDriverPresent()
{
    if (!LoadGLDriver())
        return false;
    // SDL counts loads, so this undoes only the one made above; a driver loaded earlier stays
    // loaded.
    UnloadGLDriver();
    return true;
}

GlProc GetGLProcAddress(const char* name)
{
    if (!name)
        return nullptr;
    // Names starting with wgl are answered from the table alone; an unknown one gives null and is
    // not passed on to SDL.
    if (std::strncmp(name, "wgl", 3) == 0) {
        for (const WglEntry& e : kWglEntries)
            if (std::strcmp(name, e.name) == 0)
                return e.proc;
        return nullptr;
    }
    // A non-null answer does not prove that the driver supports the function, as some drivers hand
    // out stubs; the extension string has to be checked too.
    return reinterpret_cast<GlProc>(SDL_GL_GetProcAddress(name));
}

// This layer's own refusals are also stored with SDL_SetError. Success does not clear the text, so
// it means something only right after a failure.
const char* LastGLError() { return SDL_GetError(); }

// ---- Windows for GL ----

std::vector<GLPixelFormat> GLPixelFormatCandidates(const GLPixelFormat& want)
{
    // The wish comes first, followed by the lower steps. For 4 samples and 24 depth bits the lists
    // are 4, 2, 0 and 24, 16, which makes six candidates: 4/24, 4/16, 2/24, 2/16, 0/24 and 0/16.
    std::vector<int> samples{want.samples > 0 ? want.samples : 0};
    for (int s : {4, 2, 0})
        if (s < samples.front())
            samples.push_back(s);
    std::vector<int> depths{want.depthBits > 0 ? want.depthBits : 0};
    for (int d : {32, 24, 16})
        if (d < depths.front())
            depths.push_back(d);

    std::vector<GLPixelFormat> out;
    // Samples form the outer loop, so depth is lowered before multisampling is reduced.
    for (int s : samples) {
        for (int d : depths) {
            // Colour, alpha, stencil and double buffering are copied from the wish and never
            // lowered.
            GLPixelFormat c = want;
            c.samples = s;
            c.depthBits = d;
            out.push_back(c);
        }
    }
    return out;
}

// Returns the first window that create manages to make. The attributes are set before each try
// because SDL reads them while creating the window. On success asked receives the candidate
// requested, which may differ from the format the window got; on failure it is left untouched.
SDL_Window* CreateWindowWithGLFormat(const GLPixelFormat& want, const std::function<SDL_Window*()>& create,
                                     GLPixelFormat* asked)
{
    if (!create)
        return nullptr;
    for (const GLPixelFormat& c : GLPixelFormatCandidates(want)) {
        ApplyFormatAttributes(c);
        ApplyContextAttributes();
        if (SDL_Window* window = create()) {
            if (asked)
                *asked = c;
            return window;
        }
    }
    return nullptr;
}

SDL_Window* CreateGLWindow(const char* title, int x, int y, int w, int h, uint32_t flags, const GLPixelFormat& want,
                           GLPixelFormat* asked)
{
    if (w <= 0 || h <= 0) {
        SDL_SetError("window size %d x %d", w, h);
        return nullptr;
    }
    Uint32 sdlFlags = SDL_WINDOW_OPENGL;
    sdlFlags |= (flags & kGLWindowHidden) ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (flags & kGLWindowBorderless)
        sdlFlags |= SDL_WINDOW_BORDERLESS;
    // The lambda captures by reference, which holds because create is called only while this call
    // is running.
    return CreateWindowWithGLFormat(
        want, [&]() { return SDL_CreateWindow(title ? title : "", x, y, w, h, sdlFlags); }, asked);
}

void DestroyGLWindow(SDL_Window* window)
{
    if (window)
        SDL_DestroyWindow(window);
}

bool GetGLDrawableSize(SDL_Window* window, int* w, int* h)
{
    if (!window)
        return false;
    int dw = 0;
    int dh = 0;
    // This size is in pixels and can exceed the window's own size on a high-density display.
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    if (w)
        *w = dw;
    if (h)
        *h = dh;
    // w and h have been written even when the answer is false, as for a drawable with no area.
    return dw > 0 && dh > 0;
}

// ---- Surfaces and pixel formats ----

GLDC* GetGLDC(SDL_Window* window)
{
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
        SDL_SetError("not a window for OpenGL");
        return nullptr;
    }
    GLDC* dc = new GLDC;
    dc->window = window;
    return dc;
}

// Pairs with GetGLDC, which allocates a new surface at each call, even for the same window. Null
// is accepted, since deleting it does nothing.
void ReleaseGLDC(GLDC* dc) { delete dc; }

SDL_Window* GetGLDCWindow(const GLDC* dc) { return dc ? dc->window : nullptr; }

// The wish is ignored: the window's format was fixed when it was created, so 1 is the only choice.
int ChooseGLPixelFormat(GLDC* dc, const GLPixelFormat*) { return dc ? 1 : 0; }

// Compares the wish with what the window really has. A wish for 4 samples on a window with 2 gives
// 0. Larger sizes are accepted, and so is a double-buffered window when single buffering was asked
// for. The format may have to be read first, through a probe context.
int ChooseGLPixelFormatExact(GLDC* dc, const GLPixelFormat* want)
{
    GLPixelFormat have;
    if (!want || !DescribeGLPixelFormat(dc, 1, &have))
        return 0;
    const bool meets = have.colorBits >= want->colorBits && have.alphaBits >= want->alphaBits &&
                       have.depthBits >= want->depthBits && have.stencilBits >= want->stencilBits &&
                       have.samples >= want->samples && (!want->doubleBuffer || have.doubleBuffer);
    return meets ? 1 : 0;
}

bool SetGLPixelFormat(GLDC* dc, int format)
{
    if (!dc || format != 1) {
        SDL_SetError("pixel format %d does not exist", format);
        return false;
    }
    const int set = GetGLPixelFormat(dc);
    // Setting the same number again succeeds.
    if (set != 0 && set != format) {
        SDL_SetError("the window already has pixel format %d", set);
        return false;
    }
    // The number itself is stored in the pointer value, so there is nothing to free. A window
    // without this data reads back as null, which GetGLPixelFormat turns into 0.
    SDL_SetWindowData(dc->window, kPixelFormatKey, reinterpret_cast<void*>(static_cast<intptr_t>(format)));
    return true;
}

int GetGLPixelFormat(GLDC* dc)
{
    if (!dc)
        return 0;
    return static_cast<int>(reinterpret_cast<intptr_t>(SDL_GetWindowData(dc->window, kPixelFormatKey)));
}

int DescribeGLPixelFormat(GLDC* dc, int format, GLPixelFormat* out)
{
    if (!dc || format != 1) {
        SDL_SetError("pixel format %d does not exist", format);
        return 0;
    }
    if (!ReadFormat(dc))
        return 0;
    // out may be null when the caller only wants to know whether the format can be read.
    if (out)
        *out = dc->format;
    return 1;
}

// ---- Contexts and frames ----

GLRC* CreateGLContext(GLDC* dc)
{
    if (!dc)
        return nullptr;
    if (GetGLPixelFormat(dc) == 0) {
        SDL_SetError("the window has no pixel format");
        return nullptr;
    }
    SDL_Window* prevWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext prevContext = SDL_GL_GetCurrentContext();
    // Attributes are global to SDL and may have been changed since the window was made, so they
    // are set again right before use.
    ApplyContextAttributes();
    SDL_GLContext ctx = SDL_GL_CreateContext(dc->window);
    if (!ctx)
        return nullptr;
    // SDL makes a new context current, which wglCreateContext does not; the former one is restored
    // so that only MakeGLCurrent switches.
    RestoreCurrent(prevWindow, prevContext);
    GLRC* rc = new GLRC;
    rc->context = ctx;
    return rc;
}

bool MakeGLCurrent(GLDC* dc, GLRC* rc)
{
    // A null rc releases whatever is current, and dc is then not looked at.
    if (!rc)
        return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
    if (!dc)
        return false;
    return SDL_GL_MakeCurrent(dc->window, rc->context) == 0;
}

GLCurrent SaveGLCurrent()
{
    GLCurrent c;
    c.context = SDL_GL_GetCurrentContext();
    // The window is kept only along with a context. A save made with nothing current therefore
    // holds two nulls, and restoring it releases the current context.
    c.window = c.context ? SDL_GL_GetCurrentWindow() : nullptr;
    return c;
}

bool RestoreGLCurrent(const GLCurrent& saved) { return SDL_GL_MakeCurrent(saved.window, saved.context) == 0; }

bool DeleteGLContext(GLRC* rc)
{
    if (!rc)
        return false;
    SDL_GL_DeleteContext(rc->context);
    delete rc;
    return true;
}

bool SwapGLBuffers(GLDC* dc)
{
    // SDL_GL_SwapWindow returns no result, so its conditions are tested first to give the caller
    // an answer.
    if (!dc || SDL_GL_GetCurrentWindow() != dc->window || !SDL_GL_GetCurrentContext()) {
        SDL_SetError("no context is current on the window");
        return false;
    }
    SDL_GL_SwapWindow(dc->window);
    return true;
}

bool SetGLSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

int GetGLSwapInterval() { return SDL_GL_GetSwapInterval(); }

const char* GetGLPlatformExtensions(GLDC*)
{
    // Without a current context the driver cannot be asked, so only the base list is given; the
    // answer can grow once a context is current.
    if (!SDL_GL_GetCurrentContext())
        return kWglBase;
    const bool multisample = SDL_GL_ExtensionSupported("GL_ARB_multisample") == SDL_TRUE;
    // Setting the interval it already has tells whether the driver can.
    const bool swap = SDL_GL_SetSwapInterval(SDL_GL_GetSwapInterval()) == 0;
    if (multisample && swap)
        return kWglMultisampleSwap;
    if (multisample)
        return kWglMultisample;
    return swap ? kWglSwap : kWglBase;
}

}  // namespace plat
