#pragma once
// YMenuHost: what the menus ask of the application above them. The menus
// run on the race's session (the catalogues, the roster, the current
// mission and the level environment the car preview lights with), so the
// menu host is a race host that also hands out the session, the music and
// the menu state's own settings. The application implements it. Main
// thread only.

#include "race/YRaceHost.h"

class YMenuState;
class YMusicStream;
class YRaceSession;
class YRend;

class YMenuHost : public YRaceHost {
public:
    /// The race's objects, which the menus choose and show.
    virtual YRaceSession& Session() = 0;
    virtual YMusicStream& Music() = 0;
    /// "-widgets": the menu's screen is the widget gallery.
    virtual bool ShowWidgetGallery() = 0;
    /// The menu state while one exists (null: none).
    virtual void SetMenuState(YMenuState* state) = 0;
    virtual YMenuState* MenuState() = 0;
    /// Pause before the sound starts again, seconds.
    virtual void SetSoundPause(float seconds) = 0;
    /// The music may be heard (0 while the intro runs).
    virtual void SetMusicAudible(int flag) = 0;
    /// 0 until the main menu was built in this run, then 1 (a visit's first
    /// main menu) or 2 (built again in the same visit).
    virtual int32_t& MainMenuFlag() = 0;
    /// The window stays on top of the others.
    virtual int TopmostWindow() = 0;
    /// Losing the window system's focus pauses the run again.
    virtual void ReleaseActive() = 0;
    /// The renderer of a type (0 OpenGL, 1 Direct3D), current or not; the
    /// graphics screen lists both renderers' adapters.
    virtual YRend* RendererOf(int /*type*/) { return nullptr; }
    /// Re-reads the graphics settings (the renderer's, shadows, weather,
    /// tyre marks, the computer drivers' folders); refreshOnly as the
    /// renderer's ReadSettings takes it.
    virtual void ApplyGraphicsSettings(int /*refreshOnly*/) {}
    /// After the main menu's reset (3325): a network game asked for on the
    /// command line starts on the first.
    virtual void OnMainMenuReset() {}
    /// Clears the keyboard state for a capture of the next key pressed: the
    /// keys held now read up until their release.
    virtual void CaptureKeys() = 0;
    /// The car preview is gone: clears the application's preview flag.
    virtual void ClearCarPreviewFlag() {}
};
