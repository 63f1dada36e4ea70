// The stand-in menu state's loop and message boxes.
#include "menus/YMenuStandIn.h"

#include <cstdarg>
#include <cstdio>

#include "app/YApp.h"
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
        while (parent->child)
            parent = parent->child;
        parent->child = box;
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

// No screens yet: the main menu's frame.
int YMenuState::Render()
{
    YRend* r = app->currentRenderer;
    if (!r || !r->IsStarted() || !r->BeginFrame())
        return 1;
    r->Begin2D(1);
    frame.Draw(app->canvas, app->control.displayRect[2], app->control.displayRect[3], "Select Mode", 0xFFFFFF, 3);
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
    if (app->menuState == this)
        app->menuState = nullptr;
    return 1;
}
