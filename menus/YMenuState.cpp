/*
 * Runs one menu visit as a loop around the current plane. Run calls Enter to load resources and
 * choose the first plane, then repeats script input, message pump, queued events, clock, plane
 * update and drawing until done is set or the pump fails. Leave then stores the pointer position,
 * frees the resources and stops the sound. The event queue ties the steps together: screens,
 * script and screenshot code end the visit through events, not by direct calls.
 */
#include "menus/YMenuState.h"

#include <string>

#include "audio/YMusicStream.h"
#include "audio/YSound.h"
#include "core/YClass.h"
#include "core/YEventQueue.h"
#include "core/YLog.h"
#include "input/YInput.h"
#include "menus/YIntroPlane.h"
#include "menus/YWidgetGallery.h"
#include "platform/PlatTime.h"
#include "platform/PlatWindow.h"
#include "race/YRaceSession.h"
#include "render/YRend.h"
#include "state/YAppKeys.h"
#include "state/YModeRequest.h"
#include "state/YStateHost.h"
#include "ui2d/YCanvas.h"

namespace {

constexpr int32_t kMenuSet = 3101;
constexpr int32_t kTextFont = 320;
constexpr int32_t kTitleFont = 321;
constexpr int32_t kMenuMusic = 201;
/// The engine render state the menu switches off before its 2D pass.
constexpr int kMenuRenderStateOff = 8;

}  // namespace

YMenuState::YMenuState(YMenuHost* h) : YAppState(h->StateHost()), menuHost(h)
{
    menuHost->SetMenuState(this);
    menuHost->SetSoundFade(1.0f);
    menuHost->SetSoundPause(1.0f);
}

YMenuState::~YMenuState()
{
    menuHost->Session().roster.SaveAll();
    resources.ReleaseAll(-1);
    // Another menu state may have registered itself since, and its registration has to survive
    // this destructor.
    if (menuHost->MenuState() == this)
        menuHost->SetMenuState(nullptr);
}

int YMenuState::Enter()
{
    YConfig& cfg = yc->config;
    const bool firstVisit = menuHost->MainMenuFlag() == 0;
    if (firstVisit) {
        // A count of 3 adds sets 2202, 2203 and 2204, followed by 2201. Later visits skip these,
        // as they start at the main menu.
        const int32_t count = appkeys::ReadBounded(cfg, appkeys::kSplashCount);
        for (int32_t i = 0; i < count; ++i)
            resources.AddSet(2202 + i);
        resources.AddSet(2201);
    }
    resources.AddSet(kMenuSet);
    resources.AddFont(kTextFont, 1);
    resources.AddFont(kTitleFont, 0);
    // On failure Run returns without calling Leave, so the destructor's ReleaseAll frees whatever
    // was loaded.
    if (!resources.LoadAll())
        return 0;
    InitPointer();
    menuHost->ApplySoundSettings(1);
    menuHost->Sound()->LoadSoundSet(YSound::kMenuSet, 0);
    menuHost->Sound()->SetGroupVolume(1, 0.0f);
    menuHost->Sound()->SetGroupVolume(3, 0.0f);
    menuHost->Music().OpenTrack(kMenuMusic, 0, 0);
    menuHost->Music().UpdateVolume();
    if (menuHost->ShowWidgetGallery()) {
        // The widget gallery replaces the menu's screens.
        plane = new YWidgetGallery(menuHost);
        pointer.SetEnabled(1);
        pointer.Show();
        menuHost->SetMusicAudible(1);
    } else if (firstVisit) {
        menuHost->SetMusicAudible(0);
        pointer.SetEnabled(0);
        plane = new YIntroPlane(menuHost, 0);
        plane->id = kIntroPlane;
        YLog("menu", "plane %d PLANE_MM_INTRO", static_cast<int>(kIntroPlane));
    } else {
        menuHost->SetMusicAudible(1);
        menuHost->Events()->PostDelayed(3008, 500);
        menuHost->MainMenuFlag() = 1;
        plane = host->CreatePlane(kMainMenuPlane);
        pointer.SetEnabled(1);
    }
    if (!StartScript())
        return 0;
    menuHost->Events()->Post(kEventWindowMoved);
    return 1;
}

int YMenuState::Leave()
{
    YPoint hot;
    pointer.GetHotSpotPos(&hot);
    Write(yc->config, appkeys::kMouseX, hot.x);
    Write(yc->config, appkeys::kMouseY, hot.y);
    resources.ReleaseAll(-1);
    menuHost->Music().StopPlayback();
    menuHost->StopSound();
    return YAppState::Leave();
}

int YMenuState::OnFrameEvent(const YEvent& e)
{
    if (OnEvent(e))
        return 1;
    return YAppState::OnFrameEvent(e);
}

bool YMenuState::StartScript()
{
    passesAfterScript = 0;
    shotRequested = 0;
    script = nullptr;
    // No events file is a normal start: script stays null and the visit runs on live input. A
    // named file without a script makes Enter fail, and with it Run.
    if (!menuHost->EventsFile()[0])
        return true;
    script = menuHost->EventScript();
    if (!script)
        return false;
    menuHost->HoldActive();
    return true;
}

// The script's due input before the pump; once it is done and its events
// have passed, the screenshot and the end of the run.
void YMenuState::AdvanceScript()
{
    const char* shotFile = menuHost->ShotFile();
    if (script && !script->Finished()) {
        // Moves go from where the pointer is now (the window system may
        // have placed it when the window took the mouse).
        YPoint hot;
        pointer.GetHotSpotPos(&hot);
        script->SetObserved(hot.x, hot.y, pointer.IsPrimaryDown() != 0, pointer.IsSecondaryDown() != 0);
        script->Feed(menuHost->InputWindow(), plat::TimeMs());
        return;
    }
    // A few passes let the last events reach the screen and show.
    if (!shotFile[0] || ++passesAfterScript < 5 || done)
        return;
    YRend* r = menuHost->Renderer();
    // shotRequested goes from 0 to 1 when the shot is asked for, and to 2 once it is no longer
    // pending and the quit event is posted. Render saves the picture in between, so the quit waits
    // for a later pass. At 2, Run stops calling this method.
    if (!shotRequested && r) {
        r->PrepareScreenshot(0);
        r->Settings().screenshotSamples = 1;
        r->RequestScreenshot(shotFile, YRend::kShotBmp, 1);
        shotRequested = 1;
    } else if (shotRequested && (!r || !r->ScreenshotPending())) {
        menuHost->Events()->Post(kEventQuit);
        shotRequested = 2;
    }
}

int YMenuState::Render()
{
    YRend* r = menuHost->Renderer();
    // A missing or stopped renderer counts as success with nothing drawn; a frame that cannot
    // begin returns 0.
    if (!r || !r->IsStarted())
        return 1;
    if (!r->BeginFrame())
        return 0;
    r->SetRenderState(kMenuRenderStateOff, 0);
    r->Begin2D(0);
    YCanvas& canvas = menuHost->Canvas();
    const int32_t* display = menuHost->DisplayRect();
    // The size follows the display while the clip stays at the menu's 800 x 600. Pitch is in bytes
    // at four per pixel, so a display 1024 wide gives 4096.
    YSurfaceDesc target{};
    target.width = display[2] - display[0];
    target.height = display[3] - display[1];
    target.bitsPerPixel = 32;
    target.pitch = target.width * 4;
    target.clipX1 = 800;
    target.clipY1 = 600;
    canvas.SetTarget(&target);
    if (plane)
        plane->Draw();
    canvas.SelectFont(kTextFont);
    canvas.SetFontColorPacked(0xFFFFFF, kTextFont);
    if (plane && plane->id != kIntroPlane && plane->id != kExitPlane)
        canvas.DrawText("DEMO", 700, 10, -1);
    // Drawn last so that the pointer lies over the plane and the text.
    pointer.Draw();
    // The target is a local variable, so the canvas must let go of it before this method returns.
    canvas.SetTarget(nullptr);
    r->Finish(0);
    r->EndFrame();
    if (r->ScreenshotPending())
        r->SaveScreenshot(0);
    return 1;
}

void YMenuState::PreparePreviewLevel()
{
    menuHost->PrepareLevelLoad();
    YLevelEnv& env = menuHost->Session().levelEnv;
    env.Reset();
    env.Create(nullptr, nullptr, 2);
    menuHost->FinishLevelLoad();
    previewLevel = 1;
}

void YMenuState::ClearPreviewLevel()
{
    // The flag makes a second call harmless and keeps a level from being cleared when none was
    // prepared here.
    if (previewLevel)
        menuHost->ClearLevel();
    previewLevel = 0;
}

int YMenuState::Run()
{
    YAppState::Run();
    if (!Enter())
        return 0;
    if (plat::WindowHandle w = menuHost->InputWindow()) {
        plat::SetForegroundWindow(w);
        plat::SetFocus(w);
        plat::SetWindowPos(w, menuHost->TopmostWindow() ? plat::kHwndTopmost : plat::kHwndTop, 0, 0, 0, 0,
                           plat::kSwpNoMove | plat::kSwpNoSize | plat::kSwpShowWindow);
    }
    // Reset before the loop, so what the request holds afterwards was decided during this visit.
    modeRequest->Set(0);
    PreparePreviewLevel();
    // The clock is read again after the level is prepared, which keeps that time out of the first
    // dt.
    menuHost->UpdateClock();
    float lastClock = menuHost->AppClock();
    while (!done) {
        // Fed before the pump, so the script's input can be picked up in the same pass.
        if (shotRequested < 2)
            AdvanceScript();
        int inactive = 0;
        if (!menuHost->PumpMessages(&inactive))
            break;
        ShiftEventTimes(inactive);
        menuHost->Input().Poll();
        YEvent e;
        // Pointer moves are taken out ahead of the other events, so a click in the same pass meets
        // the pointer at its latest place.
        while (menuHost->Events()->TakeById(e, kEventPointerMove))
            OnFrameEvent(e);
        // Checking done before each Get stops delivery as soon as a handler ends the visit; the
        // rest stays queued until the Clear below.
        while (!done && menuHost->Events()->Get(e))
            OnFrameEvent(e);
        menuHost->UpdateClock();
        menuHost->UpdateMusicFade();
        const float clock = menuHost->AppClock();
        const float dt = clock - lastClock;
        lastClock = clock;
        // The plane is skipped when the clock has not advanced. The pointer is tested on each pass
        // because event handlers may have changed the plane.
        if (dt != 0.0f && plane)
            plane->Update(dt);
        Render();
        plat::SleepMs(0);
    }
    ClearPreviewLevel();
    Leave();
    // Leftover menu events are dropped so that the next state does not receive them.
    menuHost->Events()->Clear();
    menuHost->ReleaseActive();
    return 1;
}
