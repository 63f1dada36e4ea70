#pragma once
// YRendHost: what the renderer asks of the application.
//
// The renderer sits below the application object, so it reaches the
// application's services through this interface: the configuration store,
// the event queue, the application's random seed and clock, the race and
// split-screen state, the main window and message pump, the texture
// manager's frame lookups and the current level's environment. The
// application object implements it (or holds an adapter that does) and
// hands it to both renderers' constructors. Main thread only.

#include <cstdint>

#include "platform/PlatWindow.h"

class YConfig;
class YEventQueue;
class YRend;
struct YRendEnvironment;

/// The shadow geometry built for the view being drawn (the shadow manager's).
struct YRendShadows {
    uint32_t mode = 0;                 ///< bit 0: shadows on ("shadow"/"active")
    int32_t vertexCount = 0;           ///< vertices of positions, uvs and colors
    const float* positions = nullptr;  ///< 3 floats per vertex
    const float* uvs = nullptr;        ///< 2 floats per vertex
    const float* colors = nullptr;     ///< 4 floats per vertex, red, green, blue, alpha
    /// Runs of {renderer texture handle, vertex count}, two u16 each;
    /// runWords counts the u16 entries.
    const uint16_t* runs = nullptr;
    int32_t runWords = 0;
};

class YRendHost {
public:
    virtual ~YRendHost() = default;

    /// The configuration store (never null).
    virtual YConfig* Config() = 0;
    /// The application event queue, or null.
    virtual YEventQueue* Events() = 0;
    /// The application's random seed (state of the runtime generator's step).
    virtual uint32_t& RandomSeed() = 0;
    /// The application clock in seconds.
    virtual float AppClock() = 0;
    /// The current view distance ("VIEW_DIST", or "VIEW_DIST_REAR" for a
    /// rear view), set by the level render per view.
    virtual float ViewDistance() = 0;
    /// True while a race state exists.
    virtual bool IsRaceRunning() = 0;
    /// True in a race split over two monitors (roster split flag 1, layout 3).
    virtual bool IsTwoMonitorSplit() = 0;
    /// True when rend is the application's Direct3D renderer.
    virtual bool IsDirect3DRenderer(const YRend* rend) = 0;
    /// During a network race: processes queued packets or sends local input.
    virtual void PumpNetwork() = 0;

    // The render window.
    /// The creation parameter of the render window (the application object).
    virtual void* WindowCreateParam() = 0;
    /// Records the application's main window (null: none).
    virtual void SetMainWindow(plat::WindowHandle window) = 0;
    /// Records whether the main window is a topmost full-screen window.
    virtual void SetTopmostWindow(int topmost) = 0;
    /// Lets the message pump process the pending messages once.
    virtual void PumpMessagesOnce() = 0;

    // The texture manager.
    /// Renderer handle of the frame of an animated request to show now.
    virtual int GetFrameHandle(int request, float phase, float speed) = 0;
    /// Renderer handle of frame n of a request (clamped to its frames).
    virtual int GetFrameHandleAt(int request, int n) = 0;
    /// The two frames and the blend fraction at position t (0..1) through
    /// the request's frames; answers h0.
    virtual int GetFrameAt(int request, float t, int* h0, int* h1, float* fraction) = 0;

    /// The current level's environment, or null without a level.
    virtual const YRendEnvironment* Environment() = 0;

    // Services the back ends' batch drawing reads; the defaults stand for an
    // application without those subsystems (textures on, nothing else).
    /// The two frames of a cross-fading animated request and the fraction
    /// between them at the current clock; answers h0.
    virtual int GetFrameBlend(int request, int* h0, int* h1, float* fraction)
    {
        *h0 = *h1 = GetFrameHandle(request, 0.0f, 0.0f);
        *fraction = 0.0f;
        return *h0;
    }
    /// The texture manager's "active" setting: 0 draws everything untextured.
    virtual bool TexturesActive() { return true; }
    /// True while the texture manager holds any request.
    virtual bool HasTextureRequests() { return true; }
    /// The tyre tracks' texture request.
    virtual int TyreTrackTexture() { return 0; }
    /// The shadow geometry of the view being drawn, or null.
    virtual const YRendShadows* Shadows() { return nullptr; }
    /// Draws a queued widget item through the 2D canvas: the canvas transform
    /// (translation dx, dy, scale sx, sy, alpha factor) is pushed, the widget
    /// draws itself, the transform is popped.
    virtual void DrawWidgetItem(const void* /*widget*/, float /*dx*/, float /*dy*/, float /*sx*/, float /*sy*/,
                                float /*alpha*/)
    {}
};
