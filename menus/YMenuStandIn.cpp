// The stand-in menu state's loop and message boxes.
#include "menus/YMenuStandIn.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "audio/YMusicStream.h"
#include "audio/YSound.h"
#include "core/YEventQueue.h"
#include "core/YLog.h"
#include "input/YInput.h"
#include "menus/YWidgetGallery.h"
#include "platform/PlatTime.h"
#include "render/YRend.h"
#include "ui2d/YCanvas.h"

YMessageBoxPlane* ShowMessageBox(YMenuHost* menuHost, YPlane* parent, int big, int /*kind*/, const char* title,
                                 const char* format, ...)
{
    YMessageBoxPlane* box = new YMessageBoxPlane(menuHost, big);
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

YMenuState::YMenuState(YMenuHost* h) : YAppState(h->StateHost()), menuHost(h)
{
    menuHost->SetMenuState(this);
    menuHost->SetSoundPause(1.0f);
}

YMenuState::~YMenuState()
{
    if (menuHost->MenuState() == this)
        menuHost->SetMenuState(nullptr);
}

int YMenuState::Enter()
{
    resources.AddSet(3101);
    resources.AddFont(320, 1);
    resources.AddFont(321, 0);
    if (!resources.LoadAll())
        return 0;
    InitPointer();
    menuHost->ApplySoundSettings(1);
    menuHost->Sound()->LoadSoundSet(YSound::kMenuSet, 0);
    menuHost->Sound()->SetGroupVolume(1, 0.0f);
    menuHost->Sound()->SetGroupVolume(3, 0.0f);
    menuHost->Music().OpenTrack(201, 0, 0);
    menuHost->Music().UpdateVolume();
    if (menuHost->ShowWidgetGallery()) {
        plane = new YWidgetGallery(menuHost);
        pointer.SetEnabled(1);
        pointer.Show();
        if (!StartScript())
            return 0;
    }
    // No intro plane yet: the main menu's way in, whose volumes come back
    // half a second after it opens.
    menuHost->AllowMusic();
    menuHost->Events()->PostDelayed(3008, 500);
    menuHost->Events()->Post(kEventWindowMoved);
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
    const char* eventsFile = menuHost->EventsFile();
    scripted = 0;
    passesAfterScript = 0;
    shotRequested = 0;
    if (!eventsFile[0])
        return true;
    std::string error;
    if (!script.Load(eventsFile, &error)) {
        YLog("menu", "%s", error.c_str());
        return false;
    }
    scripted = 1;
    menuHost->HoldActive();
    return true;
}

// The script's due input before the pump; once it is done and its events
// have passed, the screenshot and the end of the run.
void YMenuState::AdvanceScript()
{
    const char* shotFile = menuHost->ShotFile();
    if (scripted && !script.Finished()) {
        // Moves go from where the pointer is now (the window system may
        // have placed it when the window took the mouse).
        YPoint hot;
        pointer.GetHotSpotPos(&hot);
        script.SetObserved(hot.x, hot.y, pointer.IsPrimaryDown() != 0, pointer.IsSecondaryDown() != 0);
        script.Feed(menuHost->InputWindow(), plat::TimeMs());
        return;
    }
    if (!menuHost->ShowWidgetGallery() || (!scripted && !shotFile[0]))
        return;
    // A few passes let the last events reach the screen and show.
    if (++passesAfterScript < 5 || !shotFile[0] || done)
        return;
    YRend* r = menuHost->Renderer();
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

// No screens yet: the main menu's frame, or the test screen with the
// pointer drawn last.
int YMenuState::Render()
{
    YRend* r = menuHost->Renderer();
    if (!r || !r->IsStarted() || !r->BeginFrame())
        return 1;
    r->Begin2D(1);
    if (plane) {
        const int32_t w = menuHost->DisplayRect()[2], h = menuHost->DisplayRect()[3];
        frame.Begin(menuHost->Canvas(), w, h);
        frame.DrawBackground(menuHost->Canvas(), w, h, "", 0xFFFFFF);
        plane->Draw();
        frame.DrawMark(menuHost->Canvas(), plane->id);
        pointer.Draw();
        frame.End(menuHost->Canvas());
    } else {
        frame.Draw(menuHost->Canvas(), menuHost->DisplayRect()[2], menuHost->DisplayRect()[3], "Select Mode", 0xFFFFFF,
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
        if (!menuHost->PumpMessages(&inactive))
            break;
        ShiftEventTimes(inactive);
        menuHost->Input().Poll();
        YEvent e;
        while (menuHost->Events()->TakeById(e, kEventPointerMove))
            OnFrameEvent(e);
        while (!done && menuHost->Events()->Get(e))
            OnFrameEvent(e);
        menuHost->UpdateClock();
        menuHost->UpdateMusicFade();
        Tick();
        Render();
        plat::SleepMs(0);
    }
    Leave();
    menuHost->ReleaseActive();
    if (menuHost->MenuState() == this)
        menuHost->SetMenuState(nullptr);
    return 1;
}
