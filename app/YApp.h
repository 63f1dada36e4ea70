#pragma once
// YApp: the application object. One aggregate holding every subsystem
// object at a fixed place, built in a fixed order and destroyed in reverse;
// it runs the start-up sequence and the top loop (InitAndRun).
//
// Subsystems not built yet are held through their stand-ins (the
// *StandIn.h headers of their folders), each to be replaced by its own
// subsystem.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/YAppControl.h"
#include "app/YNetStartOptions.h"
#include "audio/YCollisionSounds.h"
#include "audio/YMusicStream.h"
#include "audio/YSound.h"
#include "audio/YSoundHost.h"
#include "core/YCatalog.h"
#include "core/YClass.h"
#include "core/YConfig.h"
#include "core/YDataFiles.h"
#include "core/YDirScanner.h"
#include "core/YEventQueue.h"
#include "core/YPathVars.h"
#include "core/YSysInfo.h"
#include "core/YUpdateList.h"
#include "fx/YEffectsWorld.h"
#include "fx/YFxHost.h"
#include "fx/YGameParams.h"
#include "input/YInput.h"
#include "input/YInputHost.h"
#include "menus/YMenuHost.h"
#include "net/YNetHost.h"
#include "platform/PlatEventScript.h"
#include "platform/PlatWindow.h"
#include "race/YRaceSession.h"
#include "render/YRendEnvironment.h"
#include "render/YRendHost.h"
#include "render/YTextureHost.h"
#include "render/YTextureManager.h"
#include "render/dx8/YRendDX.h"
#include "render/gl/YRendGL.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneWorld.h"
#include "state/YModeRequest.h"
#include "state/YStateHost.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YWidgetHost.h"
#include "vehicles/YLevelCollision.h"
#include "vehicles/YPhysicsHost.h"

class YAppState;
class YMenuState;
class YRaceState;
class YRend;

/// What every application object holds: the event queue, the 2D canvas,
/// the window, the active flag and the clocks.
class YAppBase : public YAppLink {
public:
    YAppBase();
    ~YAppBase() override;
    YAppBase(const YAppBase&) = delete;
    YAppBase& operator=(const YAppBase&) = delete;

    /// Network hook of each race frame.
    virtual void PumpNetwork() {}

    YEventQueue events;
    YCanvas canvas;
    plat::WindowHandle window = nullptr;
    void* instance = nullptr;
    plat::AccelTable accelerators = nullptr;
    int32_t active = 1;
    int32_t exitCode = 0;
    float clock = 0.0f;     ///< application clock, seconds
    float gameTime = 0.0f;  ///< race time, seconds
};

/// Interface colour record: blue, green, red.
struct YAppColor {
    uint8_t b, g, r;
};

/// The application object implements the host interface of every
/// subsystem below it.
class YApp : public YAppBase,
             public YRendHost,
             public YTextureHost,
             public YInputHost,
             public YSoundHost,
             public YSceneHost,
             public YFxHost,
             public YWidgetHost,
             public YPhysicsHost,
             public YMenuHost,
             public YStateHost,
             public YNetHost {
public:
    static constexpr int kNodesPerPage = 256;
    static constexpr int kUpdateCategories = YRaceHost::kUpdateCategories;
    static constexpr int kGameTexts = 6;
    static constexpr int kColorCount = 9;  ///< appkeys::kMenuColors

    YApp();
    ~YApp() override;

    /// The start-up sequence and the top loop: 1 after the loop, 0 when
    /// start-up failed (a message box has told why).
    int InitAndRun(void* instance, void* previous, const char* argumentText, int showCommand);
    void PumpNetwork() override;
    void UpdateClock() override;
    void OnUserInput() override;
    void UpdateMusicFade() override;
    void ApplySoundSettings(int noSound) override;
    void StopSound() override;
    void PrepareLevelLoad() override;
    void FinishLevelLoad() override;
    void ClearLevel() override;
    void ApplyGraphicsSettings(int flag) override;
    YRend* RendererOf(int type) override { return renderers[type & 1]; }

    YSceneNode* AllocNode(int flag);
    void FreeNode(YSceneNode** node);
    void SetUpdateCategory(YUpdateLink* obj, int category) override;

    // Window (the window procedure and the pump).
    int RegisterWindowClass(void* instance);
    static plat::LResult StaticWindowProc(plat::WindowHandle w, uint32_t msg, plat::WParam wp, plat::LParam lp);
    plat::LResult WindowProc(plat::WindowHandle w, uint32_t msg, plat::WParam wp, plat::LParam lp);
    /// 0 when the quit message arrived, else 1; inactiveMs receives the
    /// time spent waiting while the window was inactive.
    int PumpMessages(int* inactiveMs) override;

    // Display start and stop (the renderer's window).
    int StartDisplay(int menuMode) override;
    int StopDisplay() override;
    /// A renderer that found no adapter at start-up (or is missing).
    bool RendererFailed(int type) const;

    // What the renderers ask of the application.
    YConfig* Config() override;
    YEventQueue* Events() override { return &events; }
    uint32_t& RandomSeed() override { return randomSeed; }
    float AppClock() override { return clock; }
    float ViewDistance() override { return viewDistance; }
    bool IsRaceRunning() override { return session.currentRace != nullptr; }

    // What the network session asks of the application (YApp_net.cpp).
    std::string NetText(const char* english) override;
    int LocalPlayerCount() override;
    YNetLocalPlayer LocalPlayer(int slot) override;
    bool RaceRunning() override { return session.currentRace != nullptr; }
    void CreateNetworkPlayerCars() override;
    int32_t GameMode() override;
    int PickItemCount() override;
    int RaceCarCount() override { return static_cast<int>(session.raceWorld.cars.size()); }
    bool FillLevelUpdate(YNetLevelUpdate& out) override;
    void ApplyLevelUpdate(const YNetLevelUpdate& update) override;
    void TakeCarOutOfGame(YCar* car) override;
    void ApplyClientControls(uint32_t sessionId, int localIndex, int32_t clientStep, const uint8_t* record) override;
    void RequestPositions(uint32_t sessionId, int32_t value) override;
    bool IsTwoMonitorSplit() override { return session.roster.playType == 1 && session.roster.splitLayout == 3; }
    bool IsDirect3DRenderer(const YRend* rend) override { return rend && rend == renderers[1]; }
    void* WindowCreateParam() override { return this; }
    void SetMainWindow(plat::WindowHandle w) override { window = w; }
    void SetTopmostWindow(int on) override { topmost = on; }
    void PumpMessagesOnce() override;
    int GetFrameHandle(int request, float phase, float speed) override;
    int GetFrameHandleAt(int request, int n) override;
    int GetFrameAt(int request, float t, int* h0, int* h1, float* fraction) override;
    /// The level environment's record, refreshed at every call (YAppRace.cpp).
    const YRendEnvironment* Environment() override;

    // What the texture manager asks (YAppTextures.cpp); the scene host asks
    // for the renderer too.
    YRend* Renderer() override { return currentRenderer; }
    int DetailLevel() override { return session.roster.envDetail; }
    float MaxTextSize() override;
    bool HasCurrentScreen() override;
    std::string ExpandPath(const char* path) override { return pathVars.Expand(path); }
    YDirScanner* DirScanner() override { return &dirScanner; }

    // What the input manager asks.
    plat::WindowHandle InputWindow() override { return window; }
    bool IsNT() override { return sysInfo.IsNT(); }
    void OnPointerActivity() override;

    // What the sound code asks.
    plat::WindowHandle SoundWindow() override { return window; }
    const YDataFiles* DataFiles() override { return &dataFiles; }
    YSoundBanks* SoundBanks() override { return &canvas; }

    // What the scene graph, the object files and the effects ask
    // (YAppScene.cpp).
    const YRendSettings& RendSettings() override;
    YTextureManager* Textures() override { return &textures; }
    bool LightBeamsEnabled() override;
    void LightDirection(float out[3]) override;
    void ReserveVertexScratch(uint32_t n) override { scene.level.ReserveVertexScratch(n); }
    void ShowMessage(const char* text, const char* caption) override;
    void RemoveFromRaceWorld(YNodeOwner* owner) override { session.raceWorld.RemoveOwner(owner); }
    int PlayerCarOrigins(float (*out)[3], int max) override;
    void RaceCarNodes(std::vector<YSceneNode*>& out) override;
    int SplitScreenLayout() override;
    float ArrowAngle() override;
    std::string ObjectDirectory() override;
    float NodeCellSize() override;
    void SetLevelLight(const float ambient[3], const float direction[3], float amount) override;
    YObject* MakePlaceholderBox(const char* name, const YMatrix34& placement) override;
    YObject* MakeGlobalLight(float direction[3]) override;
    void SetDrawDistances(float drawDistance, float inverseFade) override
    {
        viewDistance = drawDistance;
        inverseFadeDistance = inverseFade;
    }
    float DrawDistance() override { return viewDistance; }
    float InverseFadeDistance() override { return inverseFadeDistance; }
    void ShowCarsForView(const YSceneNode* ownCar) override { session.raceWorld.ShowCarsForView(ownCar); }
    // (YAppLights.cpp)
    void SetSunLight(const float colour[3], float intensity) override;

    bool CreateBody(YSceneNode& node, const YBodyParams& params) override;

    // What the bodies ask (YAppPhysics.cpp).
    const YPhysicsConstants& Physics() override { return session.raceWorld; }
    void DetachBodyNode(YRigidBody& body) override { session.raceWorld.DetachBodyNode(body); }
    void MoveObject(YRigidBody& body, const float from[3], const float to[3]) override
    {
        session.raceWorld.MoveObject(body, from, to);
    }
    YRigidBody*& ContactedHead() override { return session.raceWorld.ContactedHead(); }
    YObjectGrid* BodyGrid() override { return session.raceWorld.BodyGrid(); }
    float GameTime() override { return gameTime; }
    YCollisionSink* CollisionSink() override { return &levelCollision; }
    void BeginContacts(bool isCar) override;
    void EmitContactSparks(const float linearAverage[3], int32_t flag) override;
    void AddContact(const float velocity[3], const float normal[3], const float point[3], int32_t material,
                    float strength) override;
    float TerrainFriction(int32_t material) override;
    float DamageObjectTerrainAmount() override;
    float DamageObjectTerrainMin() override;
    float SoundRepeatDelay() override;
    YSound* Sound() override { return &sound; }
    YCollisionSounds* CollisionSounds() override { return &collisionSounds; }
    float SoundFade() override { return raceSoundFade; }

    // What the particle systems and the effects manager ask (YAppEffects.cpp).
    float FxClock() override { return clock; }
    uint32_t TimeStampSeed() override;
    float Gravity() override;
    void SceneLightColor(float out[3]) override;
    bool MoverQuery(const float from[3], const float to[3], YFxHit& hit) override;
    int CarCount() override;
    void CarPosition(int car, float out[3]) override;
    void PushCar(int car, const float force[3]) override;
    bool FirstViewCamera(float out[3]) override;
    int CameraPositions(float (*out)[3], int max) override;
    uint32_t NextUniqueId() override;
    /// Before a level loads: the terrain materials (once per run), the
    /// effects manager reset.
    void PrepareLevelEffects();
    /// After the level's textures: the materials' particle textures and
    /// the explosion kinds.
    void FinishLevelEffects();

    // What the widgets ask (YAppWidgets.cpp).
    YCanvas* WidgetCanvas() override { return &canvas; }
    void PostWidgetEvent(uint32_t id, uint32_t wParam, uint32_t lParam) override { events.Post(id, wParam, lParam); }
    void PlayWidgetSound(int32_t id, float volume) override;
    float WidgetClock() override { return clock; }
    void BindAnimatedTexture(int32_t request, int32_t phase, float speed) override;
    uint32_t MenuButtonColor(int32_t state) override;
    uint32_t MenuColorWhite() override;
    int IsDisplayWindowed() override { return control.windowed; }
    int IsWindowActive() override { return active; }
    void GetClientRectOnScreen(int32_t* rect) override;
    void SetMouseInputEnabled(int enabled) override { input.SetEnabled(enabled); }
    void FlushMouseInput() override { input.FlushMouse(); }

    /// Makes the catalogue descriptors of class Desc for this application.
    template <class Desc>
    YCatalog::DescMaker DescMakerOf()
    {
        return [this](const char* name) { return std::unique_ptr<YCatalogDesc>(new Desc(this, name)); };
    }

    /// Shows a message box owned by the window (or none); answers the
    /// button. Through messageBoxHook when one is set.
    int ShowBox(const char* text, const char* caption, uint32_t type) override;
    std::function<int(const char* text, const char* caption, uint32_t type)> messageBoxHook;
    /// Runs instead of the top loop when set: 1 when it ran, 0 as a failed
    /// start.
    std::function<int()> runHook;

    // Members, in construction order.
    YDataFiles dataFiles;
    YSysInfo sysInfo;
    YAppControl control;
    YModeRequest modeRequest;
    uint32_t renderRecord[4] = {0, 0, 0, 0};
    YDirScanner dirScanner;
    YRendGL rendGL;
    YRendDX rendDX;
    YTextureManager textures;
    /// The scene's own objects: level, node pool and registry, object
    /// classes, portals, shadows, lights, face list.
    YSceneWorld scene{*this};
    YUpdateList updateLists[kUpdateCategories];
    int32_t updateCounts[kUpdateCategories] = {};  ///< kept for categories 2 to 11
    /// The effects' own objects: volumes, weather, terrain materials, tyre
    /// tracks, effects manager, effects pass; over the scene world.
    YEffectsWorld fx{*this, *this, scene, &session.gameParams, updateLists, updateCounts};
    /// The race's own objects; after the scene world, whose level's views
    /// and nodes its entities hold.
    YRaceSession session{*this, this, this, &scene.level, canvas, &gameTime, &clock};
    YPathVars pathVars;
    YInput input;
    YSound sound;
    YMusicStream music;
    YCollisionSounds collisionSounds;
    /// The bodies' collision walk over the level's grids.
    YLevelCollision levelCollision{*this, &scene.level.Grids()};

    YRend* currentRenderer = nullptr;
    YAppState* currentState = nullptr;
    YMenuState* menuState = nullptr;
    /// The race sounds' fade factor, written by the race's sound update;
    /// 1 while no race runs. Scales the cars', views' and defences' sounds.
    float raceSoundFade = 1.0f;

    YRendEnvironment rendEnvironment;
    /// The network session's game seed; 0 until there is a network game.
    uint32_t GameSeed() const { return 0; }

    // The level load's race steps (YAppRace.cpp).
    void ClearLevelLists() override;
    void SetupMissionItems() override;
    void PruneArenaStartPlaces() override;
    void LinkTriggers() override;
    float ViewDistanceParam() override { return session.levelEnv.Value(kEnvViewDist); }
    float ViewDistanceRearParam() override { return session.levelEnv.Value(kEnvViewDistRear); }
    float AlphaDistanceParam() override { return session.levelEnv.Value(kEnvAlphaDistance); }
    // What the beams and glows ask (their distance fade, the bolts' seeds).
    float LightDistStartParam() override { return session.levelEnv.Value(kEnvLightDistStart); }
    float LightDistEndParam() override { return session.levelEnv.Value(kEnvLightDistEnd); }
    int64_t CalendarSeconds() override;
    YSceneNode* SkyNode() override { return session.levelEnv.skyNode; }
    float* AmbientColorRef() override { return session.levelEnv.ambient; }
    const float* LightColor() override { return session.levelEnv.objectLight; }
    float WheelBlurSpinRate() override { return session.gameParams[kGpWheelBlurSs]; }
    // The shadows (YAppShadows.cpp).
    const YRendShadows* Shadows() override { return scene.shadows.Shadows(); }
    void ShadowParams(float* direction, float* value) override;
    int RequestShadowTexture(const char* name) override;
    int TyreTrackTexture() override { return fx.tyreTracks.TextureRequest(); }
    void DrawTyreTracks(YView* view) override { fx.tyreTracks.Draw(view); }
    void PlaceGraphViews() override { session.ai.PlaceGraphViews(); }
    void DrawGraphs(YView* view) override { session.ai.DrawGraphs(view); }
    void UpdateWeather() override { fx.weather.Update(); }
    void DrawWeather(YView* view) override { fx.weather.Draw(view); }
    void WeatherEnvironment(YWeatherEnv& out) override;
    // The weather's drift (YAppShadows.cpp).
    void WindDrift(float out[3]) override;
    int ShadowFrameHandle(int request, int image) override { return textures.GetFrameHandleAt(request, image); }
    // The lens flares and name tags (YAppFlares.cpp).
    bool SunDirection(float out[3]) override;
    float FogDensityParam() override { return session.levelEnv.Value(kEnvFogDensity); }
    YNameTagSource* NameTags() override;

    // What the race asks besides the calls above (YAppRace.cpp).
    bool Quitting() override { return quitting != 0; }
    YModeRequest& ModeRequest() override { return modeRequest; }
    YUpdateList* UpdateLists() override { return updateLists; }
    const int32_t* DisplayRect() override { return control.displayRect; }
    int LoadGraphicsBanks() override { return control.LoadGraphicsBanks(); }
    YCanvas& Canvas() override { return canvas; }
    uint32_t MenuColorRgb(int i) override;
    YInput& Input() override { return input; }
    const YKeyState& Keys() override { return control.keys; }
    YBindings& Bindings() override { return control.bindings; }
    void SetSoundFade(float factor) override { raceSoundFade = factor; }
    YLevel& Level() override { return scene.level; }
    YLightManager* LightManager() override { return &scene.lights; }
    YEffectsManager& Effects() override { return fx.effects; }
    YWeather* Weather() override { return &fx.weather; }
    YTyreTracks& TyreTracks() override { return fx.tyreTracks; }
    YTerrainMaterials& TerrainMaterials() override { return fx.terrainMaterials; }
    YStateHost* StateHost() override { return this; }
    YPhysicsHost* PhysicsHost() override { return this; }
    YWidgetHost* WidgetHost() override { return this; }
    YSceneHost* SceneHost() override { return this; }
    const char* EventsFile() override { return startOptions.eventsFile; }
    const char* ShotFile() override { return startOptions.shotFile; }
    plat::EventScript* EventScript() override;
    void HoldActive() override { holdActive = 1; }
    void SetFakeClockStep(uint32_t ms) override;

    // What the menus ask besides the race's calls.
    YRaceSession& Session() override { return session; }
    YMusicStream& Music() override { return music; }
    YMusicStream* RaceMusic() override { return &music; }
    bool ShowWidgetGallery() override { return startOptions.widgets != 0; }
    void SetMenuState(YMenuState* state) override { menuState = state; }
    YMenuState* MenuState() override { return menuState; }
    void SetSoundPause(float seconds) override { soundPause = seconds; }
    void SetMusicAudible(int flag) override { musicAllowed = flag ? 1 : 0; }
    int32_t& MainMenuFlag() override { return mainMenuFlag; }
    void ClearCarPreviewFlag() override { carPreviewFlag = 0; }
    int TopmostWindow() override { return topmost; }
    void ReleaseActive() override { holdActive = 0; }
    /// The first reset opens the network game of -host or -join (play type 2).
    void OnMainMenuReset() override;
    void CaptureKeys() override { control.keys.ClearHoldingBack(); }

    // What the states and the planes ask besides the calls above
    // (YAppRace.cpp).
    YAppState* CurrentState() override { return currentState; }
    void SetCurrentState(YAppState* state) override { currentState = state; }
    void EndTopLoop() override { control.done = 1; }
    YPlane* CreatePlane(int32_t id) override;
    YPlane* ShowNotice(YPlane* parent, int big, int kind, const char* title, const char* text, uint32_t button0,
                       uint32_t button1) override;
    YNetSession& NetSession() override { return session.net; }
    bool MusicAllowed() override { return musicAllowed != 0; }
    void UpdateMusicVolume() override { music.UpdateVolume(); }

    // Shell settings read at start-up.
    int32_t noAI = 0;
    /// Start options of the test screens: "-widgets" opens the widget
    /// gallery as the menu's screen, "-events FILE" replays an input script
    /// into it, "-shot FILE" saves the frame after the script and quits.
    struct StartOptions {
        int32_t widgets = 0;
        char eventsFile[512] = "";
        char shotFile[512] = "";
    } startOptions;
    /// "-host [PORT]", "-join ADDRESS[:PORT]", "-name NAME"; opened once.
    YNetStartOptions netStart;
    int32_t netStartDone = 0;
    /// The "-events" script, loaded on first use (tried once).
    std::unique_ptr<plat::EventScript> eventScript;
    int32_t eventScriptTried = 0;
    /// Set while an input script replays: losing the window system's focus
    /// does not pause the run (the pump activates the window again).
    int32_t holdActive = 0;
    /// Milliseconds the fake clock moves per message-pump pass (0: the
    /// real clock runs).
    uint32_t fakeClockStepMs = 0;
    /// Exit status asked for by a refused start (2: a bad quick-race
    /// choice); 0 none.
    int32_t startStatus = 0;
    int32_t useWinForCapturing = 1;
    int32_t carPreviewFlag = 1;
    float levelRenderScale = 1.0f;
    int32_t levelRenderWord = 1;
    int32_t aiCarWord = 0;

    char* gameNames[kGameTexts] = {};
    char* gameDescs[kGameTexts] = {};

    uint32_t randomSeed = 0;
    int32_t rendererType = 0;
    int32_t savedScreenSaverRunning = 0;
    YAppColor colors[kColorCount] = {};
    int32_t topmost = 0;
    int32_t closeAsked = 0;  ///< the window was asked to close since the last pump
    int32_t quitting = 0;    ///< the quit message arrived: the run is ending
    int32_t musicFading = 0;
    float lastInputTime = 0.0f;
    int32_t screenSaverWasActive = 0;
    float soundPause = 0.0f;
    int32_t musicAllowed = 0;
    /// 0 until the main menu was built in this run (YMenuHost::MainMenuFlag).
    int32_t mainMenuFlag = 0;

    char dataDir[256] = "";
    float viewDistance = 0.0f;         ///< set by the level render per view
    float inverseFadeDistance = 0.0f;  ///< 1 / fade distance, set by the level render per view

    /// The two renderers by type (0 OpenGL, 1 Direct3D); tests may replace them.
    YRend* renderers[2] = {nullptr, nullptr};

private:
    int Fail(const char* text, const char* caption);
    int Ask(const std::string& text, const char* caption);
    /// Stores the window's frame and client rectangles in screen coordinates.
    void RecordWindowRects(plat::WindowHandle w);
    int StartInput();
    int StartPlainWindow();
    int StopPlainWindow();
    void ReadColors();
};
