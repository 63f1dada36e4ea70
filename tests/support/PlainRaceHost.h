#pragma once
// A race host for tests of race/ and menus/ without a whole application:
// it owns the event queue, the canvas, the seed, the clocks and the
// controls; the level, the input, the effects and the other subsystems are
// the test's own objects, given through the pointers (a call that needs one
// the test did not give stops the test; a plain session below gives the
// state host, the effects and the input). Every other call answers nothing.
// The catalogue descriptors are made on it as on the application. The
// sound and physics hosts for the test's cars: tests/support/
// PlainRaceServices.h.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "audio/YSound.h"
#include "core/YCatalog.h"
#include "core/YClass.h"
#include "core/YEventQueue.h"
#include "core/YUpdateList.h"
#include "fx/YEffectsManager.h"
#include "input/YBindings.h"
#include "input/YInput.h"
#include "input/YKeyState.h"
#include "race/YRaceHost.h"
#include "race/YRaceSession.h"
#include "state/YModeRequest.h"
#include "tests/support/PlainStateHost.h"
#include "ui2d/YCanvas.h"

/// The plain host over the race's host interface or one derived from it
/// (the menus' host adds its own calls on top: tests/support/PlainMenuHost.h).
template <class Host>
class PlainHostOf : public Host, public YAppLink {
public:
    /// Makes the catalogue descriptors of class Desc on this host.
    template <class Desc>
    YCatalog::DescMaker DescMakerOf()
    {
        return [this](const char* name) { return std::unique_ptr<YCatalogDesc>(new Desc(this, name)); };
    }

    YConfig* Config() override { return config; }
    YEventQueue* Events() override { return &events; }
    uint32_t& RandomSeed() override { return seed; }
    float AppClock() override { return clock; }
    float GameTime() override { return gameTime; }
    /// While a race runs, the race time is the session's race clock;
    /// otherwise the clocks stay as the test set them.
    void UpdateClock() override
    {
        if (session && session->currentRace)
            gameTime = session->RaceClock();
    }
    int PumpMessages(int* inactiveMs) override
    {
        if (inactiveMs)
            *inactiveMs = 0;
        return 1;
    }
    void PumpNetwork() override {}
    bool Quitting() override { return false; }
    int IsWindowActive() override { return 1; }
    plat::WindowHandle InputWindow() override { return nullptr; }
    int ShowBox(const char* text, const char* caption, uint32_t type) override
    {
        return messageBoxHook ? messageBoxHook(text, caption, type) : 0;
    }
    YModeRequest& ModeRequest() override { return modeRequest; }
    void SetUpdateCategory(YUpdateLink*, int) override {}
    YUpdateList* UpdateLists() override { return updateLists; }

    int StartDisplay(int) override { return 1; }
    int StopDisplay() override { return 1; }
    YRend* Renderer() override { return renderer; }
    const int32_t* DisplayRect() override { return displayRect; }
    int LoadGraphicsBanks() override { return 1; }
    YCanvas& Canvas() override { return canvas; }
    uint32_t MenuColorRgb(int) override { return 0; }
    uint32_t MenuColorWhite() override { return 0xFFFFFF; }
    YInput& Input() override { return Need(input, "input"); }
    const YKeyState& Keys() override { return keys; }
    YBindings& Bindings() override { return bindings; }

    YSound* Sound() override { return sound; }
    YCollisionSounds* CollisionSounds() override { return collisionSounds; }
    /// Starts the test's sound manager, if any, in the plain mode (none
    /// when noSound); the volumes and the music stay as they are.
    void ApplySoundSettings(int noSound) override
    {
        if (sound)
            sound->Start(noSound ? 0 : 1, 44100);
    }
    void StopSound() override {}
    void UpdateMusicFade() override {}
    float SoundFade() override { return soundFade; }
    void SetSoundFade(float factor) override { soundFade = factor; }

    YLevel& Level() override { return Need(level, "level"); }
    YTextureManager* Textures() override { return textures; }
    YLightManager* LightManager() override { return nullptr; }
    YEffectsManager& Effects() override { return Need(effects, "effects"); }
    YTyreTracks& TyreTracks() override { return Need(tyreTracks, "tyre tracks"); }
    YTerrainMaterials& TerrainMaterials() override { return Need(terrain, "terrain materials"); }
    bool MoverQuery(const float*, const float*, YFxHit&) override { return false; }
    void PrepareLevelLoad() override {}
    void FinishLevelLoad() override {}
    void ClearLevel() override {}

    YStateHost* StateHost() override { return state; }
    YPhysicsHost* PhysicsHost() override { return physics; }
    YWidgetHost* WidgetHost() override { return widgets; }
    YSceneHost* SceneHost() override { return scene; }

    const char* EventsFile() override { return ""; }
    const char* ShotFile() override { return ""; }
    void HoldActive() override {}
    void SetFakeClockStep(uint32_t) override {}

    YEventQueue events;
    YCanvas canvas;
    YModeRequest modeRequest;
    YUpdateList updateLists[YRaceHost::kUpdateCategories];
    YKeyState keys;
    YBindings bindings{nullptr, &keys};
    uint32_t seed = 0;
    float clock = 0.0f, gameTime = 0.0f, soundFade = 1.0f;
    int32_t displayRect[4] = {0, 0, 800, 600};
    /// Answers the message boxes when set (else each answers 0).
    std::function<int(const char*, const char*, uint32_t)> messageBoxHook;

    // The test's own objects; null where the test gives none.
    YConfig* config = nullptr;
    YRend* renderer = nullptr;
    YInput* input = nullptr;
    YSound* sound = nullptr;
    YCollisionSounds* collisionSounds = nullptr;
    YLevel* level = nullptr;
    YTextureManager* textures = nullptr;
    YEffectsManager* effects = nullptr;
    YTyreTracks* tyreTracks = nullptr;
    YTerrainMaterials* terrain = nullptr;
    YStateHost* state = nullptr;
    YPhysicsHost* physics = nullptr;
    YWidgetHost* widgets = nullptr;
    YSceneHost* scene = nullptr;
    /// The session whose race clock UpdateClock reads.
    YRaceSession* session = nullptr;

private:
    template <class T>
    static T& Need(T* p, const char* what)
    {
        if (!p) {
            std::fprintf(stderr, "PlainRaceHost: the test gave no %s\n", what);
            std::abort();
        }
        return *p;
    }
};

using PlainRaceHost = PlainHostOf<YRaceHost>;

/// A race session on a plain host, with no level and no physics host; the
/// host reads the root object's store, the race's states and widgets are
/// built on a plain state host, and it has an effects manager that draws
/// nothing and an input manager with no device open.
template <class PlainHost>
struct PlainSessionOf {
    PlainSessionOf()
    {
        host.config = yc ? &yc->config : nullptr;
        host.state = &states;
        host.widgets = &states;
        host.session = &session;
        host.effects = &effects;
        host.input = &input;
    }
    PlainHost host;
    YRaceSession session{host, nullptr, nullptr, nullptr, host.canvas, &host.gameTime, &host.clock};
    PlainStateHost states{host, session.net};
    YEffectsManager effects{nullptr, nullptr, nullptr, &session.gameParams};
    YInput input{nullptr};
};

using PlainRaceSession = PlainSessionOf<PlainRaceHost>;
