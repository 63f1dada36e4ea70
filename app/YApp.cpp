/*
 * Ties the subsystems together: it wires them up on construction, takes the program from command
 * line to mode loop, and tears them down in order. InitAndRun depends on its sequence, with path
 * variables first, then configuration, options, catalogues, roster and data files, and the window
 * class last, so that a bad set-up fails before any window opens. Most of the remaining methods
 * are called while the modes run: clocks, music fade, level loading in a prepare and finish pair,
 * network pumping and the update lists. They share clock, gameTime and the session.
 */
#include "app/YApp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/YEntry.h"
#include "core/YClass.h"
#include "core/YCommandLine.h"
#include "core/YLog.h"
#include "core/YProfiler.h"
#include "fx/YFxClasses.h"
#include "platform/PlatMessageBox.h"
#include "platform/PlatProcess.h"
#include "platform/PlatRand.h"
#include "platform/PlatTime.h"
#include "race/YLevelGroup.h"
#include "race/YRaceClasses.h"
#include "race/YRaceState.h"
#include "render/YRend.h"
#include "state/YAppKeys.h"
#include "state/YAppState.h"
#include "vehicles/YCarDesc.h"

namespace {

// The first user input of the whole run sets the volume groups.
bool g_firstInputSeen = false;

}  // namespace

// ---------------------------------------------------------------------------
// Base part

YAppBase::YAppBase()
{
    // The base part is built before the members of YApp and destroyed after them, so the link made
    // here spans their whole lifetime.
    if (yc)
        yc->LinkApp(this);
}

YAppBase::~YAppBase()
{
    if (yc)
        yc->UnlinkApp(this);
}

// ---------------------------------------------------------------------------
// Construction and destruction

YApp::YApp()
    : YAppBase(), control(this), dirScanner(&pathVars), rendGL(this), rendDX(this), textures(this), input(this),
      sound(this), music(this), collisionSounds(&sound)
{
    // Only a starting value: a seed given with the quick race options replaces it in InitAndRun.
    randomSeed = static_cast<uint32_t>(std::time(nullptr));
    renderers[0] = &rendGL;
    renderers[1] = &rendDX;
    music.SetSound(&sound);
    session.items.effects = &fx.effects;
    // The triggers get the addresses of randomSeed and gameTime, not their present values; both
    // change later.
    session.raceWorld.triggers.SetSources(&randomSeed, &session.items, &gameTime);
    RegisterRaceClasses(scene.objectClasses, &session.items, &session.raceWorld.triggers);
    // Going through ShowBox means a message box hook receives the trigger messages too.
    session.raceWorld.triggers.SetMessageSink([this](const char* text) { ShowBox(text, "", plat::kMbOk); });
    for (int i = 0; i < 4; ++i)
        colors[i] = {appkeys::kMenuColors[i].b, appkeys::kMenuColors[i].g, appkeys::kMenuColors[i].r};

    // The screen saver stays off for the run.
    screenSaverWasActive = plat::IsScreenSaverEnabled() ? 1 : 0;
    // The earlier state has been stored just above; the destructor turns the saver back on only if
    // it was on.
    plat::SetScreenSaverEnabled(false);
}

YApp::~YApp()
{
    // The race's entities go before the level whose views and nodes they hold.
    session.raceWorld.Clear();
    textures.Clear();
    scene.Close();
    if (screenSaverWasActive)
        plat::SetScreenSaverEnabled(true);
    canvas.CloseBanks();
    session.ClearCatalogues();
    // These strings come from GetStringDup and belong to this object.
    for (int i = 0; i < kGameTexts; ++i) {
        FreeOwnedString(&gameNames[i]);
        FreeOwnedString(&gameDescs[i]);
    }
    fx.effects.ReleasePools();
    // InitAndRun closes control as well, so after a complete run this is the second call.
    control.Close();
}

int YApp::ShowBox(const char* text, const char* caption, uint32_t type)
{
    // With a hook set no real box opens, and the hook's answer stands for the button pressed.
    if (messageBoxHook)
        return messageBoxHook(text, caption, type);
    return plat::MessageBox(window, text, caption, type);
}

int YApp::Fail(const char* text, const char* caption)
{
    // The 0 returned afterwards is the failure result of InitAndRun, which lets its checks report
    // and leave in one statement.
    ShowBox(text, caption, plat::kMbOk);
    return 0;
}

// ---------------------------------------------------------------------------
// What the renderers ask of the application

YConfig* YApp::Config() { return &yc->config; }

void YApp::PumpMessagesOnce()
{
    // The flag has to be passed but its answer is dropped here.
    int inactive = 0;
    PumpMessages(&inactive);
}

int YApp::GetFrameHandle(int request, float phase, float speed)
{
    return textures.GetFrameHandle(request, phase, speed);
}

int YApp::GetFrameHandleAt(int request, int n) { return textures.GetFrameHandleAt(request, n); }

int YApp::GetFrameAt(int request, float t, int* h0, int* h1, float* fraction)
{
    return textures.GetFrameAt(request, t, h0, h1, fraction);
}

void YApp::OnMainMenuReset()
{
    // Runs at most once per start: later returns to the main menu must not open the command line's
    // network game again.
    if (netStart.mode == YNetStartOptions::kNone || netStartDone)
        return;
    netStartDone = 1;
    const bool hosting = netStart.mode == YNetStartOptions::kHost;
    session.roster.playType = 2;
    if (hosting)
        YLog("net", "hosting a game on port %u", unsigned(netStart.port));
    else
        YLog("net", "joining %s:%u", netStart.address.c_str(), unsigned(netStart.port));
    // The settings are read before the session opens; address, port and name come from the command
    // line.
    session.net.ReadConfig(&yc->config);
    session.net.OpenFromCommandLine(hosting, netStart.port, netStart.address, netStart.name);
}

// ---------------------------------------------------------------------------
// Start-up

int YApp::InitAndRun(void* inst, void*, const char* argumentText, int)
{
    // Answers 1 after a run that went well and 0 after any failure. The state below is reset
    // first, so nothing is left over from an earlier call.
    YProfiler::Global().Reset();
    window = nullptr;
    active = 0;
    gameTime = 0;
    clock = 0;
    topmost = 0;
    YConfig& cfg = yc->config;

    // Command line and path variables.
    char line[1024];
    StrCopyBounded(line, sizeof line, GetProcessCommandLine());
    char* tokens[100];
    int count = 0;
    SplitCommandLine(line, tokens, &count, 100);
    // Must precede the first Expand, since the data folder is derived from $(dir).
    pathVars.Init(&count, tokens);
    StrCopyBounded(dataDir, sizeof dataDir, pathVars.Expand("$(dir)\\"));

    // Configuration.
    const char* message = nullptr;
    if (!cfg.LoadForStartup(dataDir, &message)) {
        // Nothing was read: nothing may be written back into that folder.
        cfg.SetStorageMode(kConfigStoreNothing);
        return Fail(message, "Exit");
    }
    // The player's sound, controller and binding choices are user state as
    // well: kept in the twins and the snapshot, they survive a restart.
    for (const char* section : {"sound", "joy", "car controls"})
        cfg.BindSectionToFile(section);
    Read(cfg, appkeys::kWriteDef);
    // Comes after the configuration has loaded; either slot may be null.
    for (YRend* r : renderers)
        if (r)
            r->Init();

    textures.ReadSettings();
    ReadColors();
    session.gameParams.Load(cfg);
    session.ai.LoadParams(cfg);
    session.cameraSets.LoadCameraParamSet(cfg, 4);

    // "-defs" from the configured command line and the arguments.
    {
        char text[1024];
        cfg.GetStringInto(appkeys::kCommandLine.section, appkeys::kCommandLine.key, text, sizeof text,
                          appkeys::kCommandLine.def);
        size_t used = std::strlen(text);
        // The arguments follow the configured text after one space: behind \"-widgets\", 8
        // characters long, the space goes to index 8 and the arguments start at 9. Configured text
        // that fills the buffer leaves no room, and the arguments are then ignored.
        if (argumentText && used + 1 < sizeof text) {
            text[used] = ' ';
            StrCopyBounded(text + used + 1, sizeof text - used - 1, argumentText);
        }
        char* opts[100];
        int n = 0;
        SplitCommandLine(text, opts, &n, 100);
        // The answer is not used; the call takes the option out of the list before the parsers
        // below see it.
        TakeOption(opts, &n, "-lng");
        // Back to defaults, so options of an earlier start do not linger.
        startOptions = StartOptions{};
        startOptions.widgets = TakeOption(opts, &n, "-widgets");
        TakeOptionValue(opts, &n, "-events", startOptions.eventsFile, sizeof startOptions.eventsFile);
        std::string quickError;
        if (!ParseQuickRaceOptions(opts, &n, session.quickRace, quickError)) {
            // Quick race failures, here and in the set-up further down, also set startStatus to 2;
            // the other failures only return 0.
            startStatus = 2;
            return Fail(quickError.c_str(), "Scrapvolt");
        }
        // Resolved here, before any window opens.
        std::string netError;
        netStartDone = 0;
        if (!netStart.Parse(opts, &n, netError))
            return Fail(netError.c_str(), "Scrapvolt");
        // After the race's "-shot FILE@STEP" list has been taken out.
        TakeOptionValue(opts, &n, "-shot", startOptions.shotFile, sizeof startOptions.shotFile);
        if (!TakeOption(opts, &n, "-defs"))
            cfg.SetRecordDefaults(1);
        else
            cfg.SetRecordDefaults(0);
    }

    useWinForCapturing = Read(cfg, rendkeys::kUseWinForCapturing);
    noAI = Read(cfg, appkeys::kNoAI);
    carPreviewFlag = 1;
    levelRenderScale = 1.0f;
    aiCarWord = 0;

    textures.ScanTextureFolder();
    scene.level.Init();
    scene.shadows.BuildSphereTables();
    UpdateClock();

    // Levels, cars and missions are each required: an empty catalogue ends the start with a
    // message.
    session.levels.LoadLevels(DescMakerOf<YLevelGroup>());
    if (!session.levels.Count())
        return Fail("To small amount of levels", "Exit");
    session.cars.LoadCars(DescMakerOf<YCarDesc>());
    if (!session.cars.Count())
        return Fail("Too small amount of cars", "Exit");
    session.missions.LoadMissions(DescMakerOf<YMissionDesc>());
    if (!session.missions.Count())
        return Fail("Too small amount of missions", "Exit");

    // A fixed seed gives the same profile ids and the same draws of the
    // shared generator (the opponents the menus choose).
    if (session.quickRace.haveSeed) {
        // Set before the roster loads, because profile ids depend on it.
        randomSeed = session.quickRace.seed;
        plat::SRand(session.quickRace.seed);
    }
    session.roster.pathVars = &pathVars;
    session.roster.SetDirectory(pathVars.Expand("$(dir)\\"));
    session.roster.Load();
    session.roster.UpdateMissionProgress();
    session.roster.LogMissionStates();

    // Waits until catalogues and roster are in the session, which is what the set-up works on.
    if (session.quickRace.race) {
        std::string quickError;
        if (!SetupQuickRace(session, session.quickRace, quickError)) {
            startStatus = 2;
            return Fail(quickError.c_str(), "Scrapvolt");
        }
    }

    for (int i = 0; i < kGameTexts; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "name %d", i);
        // Freed before being replaced, so a second start does not leak the first one's copy. The
        // keys run \"name 0\", \"desc 0\", \"name 1\" and so on.
        FreeOwnedString(&gameNames[i]);
        gameNames[i] = cfg.GetStringDup("game", key, "xx");
        std::snprintf(key, sizeof key, "desc %d", i);
        FreeOwnedString(&gameDescs[i]);
        gameDescs[i] = cfg.GetStringDup("game", key, "???");
    }

    // Data banks.
    dataFiles.AddWmw(new YDataFile(pathVars, "data\\sv_effects.wmw", 0, 0, 0));
    dataFiles.AddDmd(new YDataFile(pathVars, "data\\sv_tracks_demo.dmd", 0, 0, 0));
    dataFiles.AddBmb(new YDataFile(pathVars, "data\\sv_menu.bmb", 3102, 3101, 3100));
    dataFiles.AddBmb(new YDataFile(pathVars, "data\\sv_splash.bmb", 2202, 2201, 2200));
    for (int32_t i = 0; i < dataFiles.Music().Count(); ++i)
        canvas.OpenMusicBank(dataFiles.Music()[i]->path);
    char missing[YDataFile::kPathSize] = "";
    if (!dataFiles.CheckFiles(missing, sizeof missing)) {
        // The path as the user gave it, with this system's separators.
        std::string shown = missing;
        std::replace(shown.begin(), shown.end(), '\\', '/');
        char text[400];
        std::snprintf(text, sizeof text, "Cannot find file \"%s\"", shown.c_str());
        return Fail(text, "Scrapvolt");
    }

    // Reached only when the data files were found, so a missing file is reported without a window
    // class being registered.
    if (!RegisterWindowClass(inst))
        return Fail("Main window class initialization error", "Scrapvolt");
    window = nullptr;
    if (Read(cfg, appkeys::kHighPriority))
        plat::SetPriorityClass(plat::kPriorityHigh);

    // A run hook takes the place of the mode loop but still finds control initialised, and the
    // shutdown below follows either way.
    control.Init();
    // A display that cannot start ends the run as a failed start.
    const int ran = runHook ? runHook() : control.RunModes();
    input.Shutdown();
    control.Close();
    return ran ? 1 : 0;
}

// ReadColors indexes the key table up to kColorCount; unequal counts would read past its end or
// leave keys out.
static_assert(YApp::kColorCount == appkeys::kMenuColorCount, "one colour a key");

void YApp::ReadColors()
{
    YConfig& cfg = yc->config;
    for (int i = 0; i < kColorCount; ++i) {
        // The fallback is the built-in colour, not the one currently held, so calling this again
        // does not keep an old choice alive. Components are copied by name because the order is
        // blue, green, red.
        YColor3 def = {appkeys::kMenuColors[i].b, appkeys::kMenuColors[i].g, appkeys::kMenuColors[i].r};
        YColor3 c = cfg.GetColor("menu", appkeys::kMenuColors[i].key, def);
        colors[i] = {c.b, c.g, c.r};
    }
}

// ---------------------------------------------------------------------------
// Clocks, input, music fade, sound

void YApp::UpdateClock()
{
    // Milliseconds to seconds. A float has 24 significant bits, so counts above 16777216 ms, about
    // 4.7 hours, lose single milliseconds.
    clock = static_cast<float>(plat::TimeMs()) * 0.001f;
    // Race time comes from the session and is independent of clock.
    gameTime = session.RaceClock();
}

void YApp::OnUserInput()
{
    // Uses the clock of the last UpdateClock, the same time base UpdateMusicFade compares with.
    lastInputTime = clock;
    // Input during a fade brings the music back to full at once, without fading in.
    if (musicFading) {
        musicFading = 0;
        sound.SetMusicFade(1.0f);
        music.UpdateVolume();
    }
    // The mark is global to the process, not a member, so it also holds for a later YApp object.
    if (!g_firstInputSeen) {
        g_firstInputSeen = true;
        YConfig& cfg = yc->config;
        active = 1;
        events.RemoveTimedById(3008);
        sound.SetGroupVolume(1, Read(cfg, appkeys::kVolumeEffects));
        // Without musicAllowed the music group stays silent whatever the configuration says.
        sound.SetGroupVolume(3, musicAllowed ? Read(cfg, appkeys::kVolumeMusic) : 0.0f);
        music.UpdateVolume();
    }
}

void YApp::UpdateMusicFade()
{
    float elapsed = clock - lastInputTime;
    if (!musicFading && elapsed > 30.0f)
        musicFading = 1;
    if (!musicFading)
        return;
    // The fade starts after 30 s without input and takes 4 s: at 32 s v is 0.5, at 34 s it is 0.
    // Updates go on until v reaches -1 at 38 s, clamped to 0, so frames less than 4 s apart still
    // deliver the final silence.
    float v = 1.0f - (elapsed - 30.0f) * 0.25f;
    if (v <= -1.0f)
        return;
    sound.SetMusicFade(std::clamp(v, 0.0f, 1.0f));
    music.UpdateVolume();
}

void YApp::ApplySoundSettings(int noSound)
{
    YConfig& cfg = yc->config;
    // Music is stopped before the sound output is started anew, and comes back below only if that
    // start succeeded.
    music.Stop();
    int mode = noSound ? 0 : (Read(cfg, appkeys::kHardware3D) ? 2 : 1);
    int started = sound.Start(mode, 44100);
    // Volumes and swap are set even when the start failed.
    sound.SetGroupVolume(1, Read(cfg, appkeys::kVolumeEffects));
    sound.SetGroupVolume(3, Read(cfg, appkeys::kVolumeMusic));
    sound.SetSwap(Read(cfg, appkeys::kSwap));
    if (started)
        music.Start(1, 44100, 1);
}

void YApp::StopSound()
{
    if (!sound.IsEnabled())
        return;
    // The music goes first, the voices of the sound last; without enabled sound nothing is
    // touched.
    music.StopPlayback();
    music.Stop();
    sound.ReleaseVoices();
}

// ---------------------------------------------------------------------------
// Level wrappers and settings

void YApp::PrepareLevelLoad()
{
    // First half of a level load. The texture batch opened here is closed by FinishLevelLoad, so
    // the two calls belong in a pair around the loading itself.
    session.levelEnv.Reset();
    PrepareLevelEffects();
    textures.ReadSettings();
    textures.OpenBatch();
    scene.level.ResetGrids();
    scene.level.LoadLensFlares();
    scene.shadows.Reset();
    soundPause = 0.0f;
}

void YApp::FinishLevelLoad()
{
    // Done before CloseBatch, so the shadow textures are still loaded inside the batch.
    scene.shadows.LoadTextures();
    scene.level.ResetRegisteredObjects();
    textures.CloseBatch();
    FinishLevelEffects();
}

void YApp::ClearLevel()
{
    // The level's bodies go with the level's nodes.
    session.raceWorld.Clear();
    scene.level.Clear();
    scene.shadows.ClearCasters();
    // Last, after the level and the shadow casters have been cleared.
    textures.ReleaseAll();
}

void YApp::ApplyGraphicsSettings(int flag)
{
    // No renderer may be chosen yet; shadows, weather and tyre tracks read their settings
    // regardless.
    if (currentRenderer)
        currentRenderer->ReadSettings(flag);
    scene.shadows.ReadSettings();
    fx.weather.ReadSettings();
    fx.tyreTracks.ReadSettings();
    if (yc)
        session.ai.SetupDirectories(yc->config, pathVars);
}

void YApp::PumpNetwork()
{
    if (!session.currentRace || session.net.playState == 0)
        return;
    // State 0 pumps the race's network, states 1 to 3 send input when it is due, and any other
    // state does nothing.
    if (session.net.state == 0)
        session.currentRace->PumpNetwork();
    else if (session.net.state >= 1 && session.net.state <= 3)
        session.currentRace->SendInputIfDue();
}

// ---------------------------------------------------------------------------
// Scene-node pool

YSceneNode* YApp::AllocNode(int flag) { return scene.nodePool.Alloc(flag != 0); }

void YApp::FreeNode(YSceneNode** node)
{
    // Only the outer pointer is checked; what it points to goes to the pool as it is.
    if (node)
        scene.nodePool.Free(*node);
}

// ---------------------------------------------------------------------------
// Update lists

void YApp::SetUpdateCategory(YUpdateLink* obj, int category)
{
    // Category -1 is valid and takes the object off its list without adding it to another. A
    // category out of range changes nothing.
    if (!obj || category < -1 || category >= kUpdateCategories)
        return;
    int old = obj->category;
    // The object leaves its old list before it joins the new one. Naming its current category
    // again therefore moves it to the end of that list.
    if (old >= 0 && old < kUpdateCategories) {
        UpdateListRemove(updateLists[old], obj);
        // Only categories from 2 up are counted: moving from 1 to 2 raises one count and lowers
        // none, while 2 to 3 does both.
        if (old >= 2)
            --updateCounts[old];
    }
    // Must match the list the object is on, since the next call uses it to find where to remove
    // it.
    obj->category = category;
    if (category >= 0) {
        UpdateListAppend(updateLists[category], obj);
        if (category >= 2)
            ++updateCounts[category];
    }
}
