#pragma once
// YTextureHost: what the texture manager asks of the application: the
// configuration store, the current renderer, the clock, the graphics detail
// level, the race and level state that limit texture sizes, the current
// screen, path expansion and the directory scanner. The application object
// answers through an adapter (YTextureManager_app.cpp); tests give their
// own. Main thread only.

#include <string>

class YConfig;
class YDirScanner;
class YRend;

class YTextureHost {
public:
    virtual ~YTextureHost() = default;

    /// The configuration store (never null).
    virtual YConfig* Config() = 0;
    /// The current renderer, or null.
    virtual YRend* Renderer() = 0;
    /// The application clock in seconds.
    virtual float AppClock() = 0;
    /// Graphics detail level of the player roster's settings (0, 1, 2).
    virtual int DetailLevel() = 0;
    /// True while a race state exists.
    virtual bool IsRaceRunning() = 0;
    /// The level environment's "MAX_TEXT_SIZE" (exponent of the largest edge).
    virtual float MaxTextSize() = 0;
    /// True when the current application state shows a screen.
    virtual bool HasCurrentScreen() = 0;
    /// path with its path variables expanded.
    virtual std::string ExpandPath(const char* path) = 0;
    /// The application's directory scanner (never null).
    virtual YDirScanner* DirScanner() = 0;
};
