#pragma once
// A race host for tests of race/ and menus/ without a whole application:
// it owns the event queue, the canvas, the seed, the clocks and the
// controls; the level, the input, the effects and the other subsystems are
// the test's own objects, given through the pointers (a call that needs one
// the test did not give stops the test). Every other call answers nothing.
// The catalogue descriptors are made on it as on the application.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/YCatalog.h"
#include "core/YClass.h"
#include "core/YEventQueue.h"
#include "core/YUpdateList.h"
#include "input/YBindings.h"
#include "input/YKeyState.h"
#include "race/YRaceHost.h"
#include "race/YRaceSession.h"
#include "state/YModeRequest.h"
#include "ui2d/YCanvas.h"

class PlainRaceHost : public YRaceHost, public YAppLink {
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
    void UpdateClock() override {}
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
    int ShowBox(const char*, const char*, uint32_t) override { return 0; }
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
    YCollisionSounds* CollisionSounds() override { return nullptr; }
    void ApplySoundSettings(int) override {}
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
    plat::EventScript* EventScript() override { return nullptr; }
    void HoldActive() override {}
    void SetFakeClockStep(uint32_t) override {}

    YEventQueue events;
    YCanvas canvas;
    YModeRequest modeRequest;
    YUpdateList updateLists[kUpdateCategories];
    YKeyState keys;
    YBindings bindings{nullptr, &keys};
    uint32_t seed = 0;
    float clock = 0.0f, gameTime = 0.0f, soundFade = 1.0f;
    int32_t displayRect[4] = {0, 0, 800, 600};

    // The test's own objects; null where the test gives none.
    YConfig* config = nullptr;
    YRend* renderer = nullptr;
    YInput* input = nullptr;
    YSound* sound = nullptr;
    YLevel* level = nullptr;
    YTextureManager* textures = nullptr;
    YEffectsManager* effects = nullptr;
    YTyreTracks* tyreTracks = nullptr;
    YTerrainMaterials* terrain = nullptr;
    YStateHost* state = nullptr;
    YPhysicsHost* physics = nullptr;
    YWidgetHost* widgets = nullptr;
    YSceneHost* scene = nullptr;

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

/// A race session on a plain host, with no level and no physics host; the
/// host reads the root object's store.
struct PlainRaceSession {
    PlainRaceSession() { host.config = yc ? &yc->config : nullptr; }
    PlainRaceHost host;
    YRaceSession session{host, nullptr, nullptr, nullptr, host.canvas, &host.gameTime, &host.clock};
};
