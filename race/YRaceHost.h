#pragma once
// YRaceHost: what the race asks of the application above it. The race's
// own objects live in its session (race/YRaceSession.h); this interface
// carries the application's services and the subsystems below the race
// that the application owns: the event queue, the clocks, the display and
// the controls, the sound, the level, the effects. The application
// implements it; a test gives a plain host of its own. Main thread only.
//
// Several calls have the same name and signature as a subsystem host's
// (YRendHost, YPhysicsHost, YFxHost, ...): one override answers both.

#include <cstdint>

#include "platform/PlatWindow.h"

class YBindings;
class YCanvas;
class YCollisionSounds;
class YConfig;
class YEffectsManager;
class YEventQueue;
class YInput;
class YKeyState;
class YLevel;
class YLightManager;
class YModeRequest;
class YPhysicsHost;
class YRend;
class YSceneHost;
class YSound;
class YMusicStream;
class YWeather;
class YStateHost;
class YTerrainMaterials;
class YTextureManager;
class YTyreTracks;
struct YUpdateLink;
struct YUpdateList;
class YWidgetHost;
struct YFxHit;

class YRaceHost {
public:
    /// Update-list categories: -1 none, 0 idle, 1 active, 2..11 background.
    static constexpr int kUpdateCategories = 12;

    virtual ~YRaceHost() = default;

    // The application's services.
    virtual YConfig* Config() = 0;
    virtual YEventQueue* Events() = 0;
    /// The application's generator seed, which the race draws from.
    virtual uint32_t& RandomSeed() = 0;
    /// Seconds since start, and the race time (seconds).
    virtual float AppClock() = 0;
    virtual float GameTime() = 0;
    virtual void UpdateClock() = 0;
    /// The message pump: 0 when the quit message arrived; inactiveMs gets
    /// the time spent waiting while the window was inactive.
    virtual int PumpMessages(int* inactiveMs) = 0;
    virtual void PumpNetwork() = 0;
    /// The quit message arrived: the run is ending.
    virtual bool Quitting() = 0;
    virtual int IsWindowActive() = 0;
    virtual plat::WindowHandle InputWindow() = 0;
    /// Shows a message box; answers the button.
    virtual int ShowBox(const char* text, const char* caption, uint32_t type) = 0;
    virtual YModeRequest& ModeRequest() = 0;
    virtual void SetUpdateCategory(YUpdateLink* link, int category) = 0;
    /// The kUpdateCategories update lists.
    virtual YUpdateList* UpdateLists() = 0;

    // The display, the 2D canvas and the controls.
    virtual int StartDisplay(int menuMode) = 0;
    virtual int StopDisplay() = 0;
    virtual YRend* Renderer() = 0;
    /// Left, top, right, bottom of the display.
    virtual const int32_t* DisplayRect() = 0;
    virtual int LoadGraphicsBanks() = 0;
    virtual YCanvas& Canvas() = 0;
    /// The interface colour i as 0xRRGGBB.
    virtual uint32_t MenuColorRgb(int i) = 0;
    virtual uint32_t MenuColorWhite() = 0;
    virtual YInput& Input() = 0;
    virtual const YKeyState& Keys() = 0;
    virtual YBindings& Bindings() = 0;

    // Sound.
    virtual YSound* Sound() = 0;
    virtual YCollisionSounds* CollisionSounds() = 0;
    virtual void ApplySoundSettings(int noSound) = 0;
    virtual void StopSound() = 0;
    virtual void UpdateMusicFade() = 0;
    /// The music streamer the race's tracks play on (null: no music).
    virtual YMusicStream* RaceMusic() { return nullptr; }
    /// The race sounds' fade factor (1 while no race runs).
    virtual float SoundFade() = 0;
    virtual void SetSoundFade(float factor) = 0;

    // The level and the world below the race.
    virtual YLevel& Level() = 0;
    virtual YTextureManager* Textures() = 0;
    virtual YLightManager* LightManager() = 0;
    virtual YEffectsManager& Effects() = 0;
    /// The rain and snow around the cameras (null: none).
    virtual YWeather* Weather() { return nullptr; }
    virtual YTyreTracks& TyreTracks() = 0;
    virtual YTerrainMaterials& TerrainMaterials() = 0;
    virtual bool MoverQuery(const float from[3], const float to[3], YFxHit& hit) = 0;
    /// Around a level load: the effects, textures and lights made ready,
    /// then taken back.
    virtual void PrepareLevelLoad() = 0;
    virtual void FinishLevelLoad() = 0;
    virtual void ClearLevel() = 0;

    /// The hosts the race's state, entities, widgets and materials are
    /// built with.
    virtual YStateHost* StateHost() = 0;
    virtual YPhysicsHost* PhysicsHost() = 0;
    virtual YWidgetHost* WidgetHost() = 0;
    virtual YSceneHost* SceneHost() = 0;

    // The start options of a scripted run.
    /// The input script to replay ("" none) and the frame to save at the end.
    virtual const char* EventsFile() = 0;
    virtual const char* ShotFile() = 0;
    /// Losing the window system's focus does not pause the run.
    virtual void HoldActive() = 0;
    /// Milliseconds the fake clock moves per message-pump pass.
    virtual void SetFakeClockStep(uint32_t ms) = 0;
};
