// The stand-in menu state's loop and message boxes.
#include "menus/YMenuStandIn.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "app/YApp.h"
#include "core/YLog.h"
#include "menus/YWidgetGallery.h"
#include "platform/PlatTime.h"
#include "render/YRend.h"

YMessageBoxPlane* ShowMessageBox(YApp* app, YPlane* parent, int big, int /*kind*/, const char* title,
                                        const char* format, ...)
{
    YMessageBoxPlane* box = new YMessageBoxPlane(app, big);
    box->id = big ? 21 : 20;
    StrCopyBounded(box->title, sizeof box->title, title ? title : "");
    va_list args;
    va_start(args, format);
    std::vsnprintf(box->text, sizeof box->text, format ? format : "", args);
    va_end(args);
    if (parent) {
        while (parent->FirstChild())
            parent = parent->FirstChild();
        parent->AttachChild(box, 1);
    }
    return box;
}

YMenuState::YMenuState(YApp* a) : YAppState(a)
{
    app->menuState = this;
    app->soundPause = 1.0f;
}

YMenuState::~YMenuState()
{
    if (app->menuState == this)
        app->menuState = nullptr;
}

int YMenuState::Enter()
{
    resources.AddSet(3101);
    resources.AddFont(320, 1);
    resources.AddFont(321, 0);
    if (!resources.LoadAll())
        return 0;
    InitPointer();
    app->ApplySoundSettings(1);
    app->sound.LoadSoundSet(YSound::kMenuSet, 0);
    app->sound.SetGroupVolume(1, 0.0f);
    app->sound.SetGroupVolume(3, 0.0f);
    app->music.OpenTrack(201, 0, 0);
    app->music.UpdateVolume();
    if (app->startOptions.widgets) {
        plane = new YWidgetGallery(app);
        pointer.SetEnabled(1);
        pointer.Show();
        if (!StartScript())
            return 0;
    }
    // No intro plane yet: the main menu's way in, whose volumes come back
    // half a second after it opens.
    app->musicAllowed = 1;
    app->events.PostDelayed(3008, 500);
    app->events.Post(kEventWindowMoved);
    return 1;
}

int YMenuState::OnFrameEvent(const YEvent& e)
{
    if (OnEvent(e))
        return 1;
    return YAppState::OnFrameEvent(e);
}

bool YMenuState::StartScript()
{
    const YApp::StartOptions& o = app->startOptions;
    scripted = 0;
    passesAfterScript = 0;
    shotRequested = 0;
    if (!o.eventsFile[0])
        return true;
    std::string error;
    if (!script.Load(o.eventsFile, &error)) {
        YLog("menu", "%s", error.c_str());
        return false;
    }
    scripted = 1;
    app->holdActive = 1;
    return true;
}

// The script's due input before the pump; once it is done and its events
// have passed, the screenshot and the end of the run.
void YMenuState::AdvanceScript()
{
    const YApp::StartOptions& o = app->startOptions;
    if (scripted && !script.Finished()) {
        // Moves go from where the pointer is now (the window system may
        // have placed it when the window took the mouse).
        YPoint hot;
        pointer.GetHotSpotPos(&hot);
        script.SetObserved(hot.x, hot.y, pointer.IsPrimaryDown() != 0, pointer.IsSecondaryDown() != 0);
        script.Feed(app->window, plat::TimeMs());
        return;
    }
    if (!o.widgets || (!scripted && !o.shotFile[0]))
        return;
    // A few passes let the last events reach the screen and show.
    if (++passesAfterScript < 5 || !o.shotFile[0] || done)
        return;
    YRend* r = app->currentRenderer;
    if (!shotRequested && r) {
        r->PrepareScreenshot(0);
        r->Settings().screenshotSamples = 1;
        r->RequestScreenshot(o.shotFile, YRend::kShotBmp, 1);
        shotRequested = 1;
    } else if (shotRequested && (!r || !r->ScreenshotPending())) {
        app->events.Post(kEventQuit);
        shotRequested = 2;
    }
}

// No screens yet: the main menu's frame, or the test screen with the
// pointer drawn last.
int YMenuState::Render()
{
    YRend* r = app->currentRenderer;
    if (!r || !r->IsStarted() || !r->BeginFrame())
        return 1;
    r->Begin2D(1);
    if (plane) {
        const int32_t w = app->control.displayRect[2], h = app->control.displayRect[3];
        frame.Begin(app->canvas, w, h);
        frame.DrawBackground(app->canvas, w, h, "", 0xFFFFFF);
        plane->Draw();
        frame.DrawMark(app->canvas, plane->id);
        pointer.Draw();
        frame.End(app->canvas);
    } else {
        frame.Draw(app->canvas, app->control.displayRect[2], app->control.displayRect[3], "Select Mode", 0xFFFFFF,
                   3);
    }
    r->Finish(0);
    r->EndFrame();
    if (r->ScreenshotPending())
        r->SaveScreenshot(0);
    return 1;
}

int YMenuState::Run()
{
    YAppState::Run();
    if (!Enter())
        return 0;
    while (!done) {
        if (shotRequested < 2)
            AdvanceScript();
        int inactive = 0;
        if (!app->PumpMessages(&inactive))
            break;
        ShiftEventTimes(inactive);
        app->input.Poll();
        YEvent e;
        while (app->events.TakeById(e, kEventPointerMove))
            OnFrameEvent(e);
        while (!done && app->events.Get(e))
            OnFrameEvent(e);
        app->UpdateClock();
        app->UpdateMusicFade();
        Tick();
        Render();
        plat::SleepMs(0);
    }
    Leave();
    app->holdActive = 0;
    if (app->menuState == this)
        app->menuState = nullptr;
    return 1;
}
