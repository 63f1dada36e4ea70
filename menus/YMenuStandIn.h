#pragma once
// Stand-ins for the front-end menus as the application shell uses them: the
// menu state, the plane classes the plane factory builds and the message
// boxes. To be replaced by the menus subsystem; not to be grown here.
//
// The menu state runs the menu loop (messages, events, clock, music fade,
// plane update, render); with no screens yet, Esc or closing the window
// ends it through the base state handler.

#include <cstdint>

#include "core/YAppState.h"
#include "core/YStr.h"
#include "menus/YMenuFrame.h"

class YApp;

class YPlane {
public:
    explicit YPlane(YApp* a) : app(a) {}
    virtual ~YPlane()
    {
        delete child;
        FreeOwnedString(&name);
    }
    void InvalidateAll() {}
    virtual int HandlePlaneEvent(const YEvent&) { return 0; }
    int DispatchPointerMove(YMousePointer*, const YEvent&, float, float, int* took)
    {
        *took = 0;
        return 0;
    }
    int DispatchPointerPress(YMousePointer* p, const YEvent& e, float x, float y, int* took)
    {
        return DispatchPointerMove(p, e, x, y, took);
    }
    int DispatchPointerRelease(YMousePointer* p, const YEvent& e, float x, float y, int* took)
    {
        return DispatchPointerMove(p, e, x, y, took);
    }
    virtual void Update(float) {}

    YApp* app;
    int32_t id = 0;
    char* name = nullptr;
    YPlane* child = nullptr;
    int32_t kind = 0;  ///< the class's extra construction argument
};

#define SV_STAND_IN_PLANE(Name)                                  \
    class Name : public YPlane {                                 \
    public:                                                      \
        explicit Name(YApp* a, int32_t k = 0) : YPlane(a) { kind = k; } \
    };
SV_STAND_IN_PLANE(YIntroPlane)
SV_STAND_IN_PLANE(YMenuPlane)
SV_STAND_IN_PLANE(YChoicePlane)
SV_STAND_IN_PLANE(YGameModePlane)
SV_STAND_IN_PLANE(YResultsPlane)
SV_STAND_IN_PLANE(YCreditsPlane)
SV_STAND_IN_PLANE(YCarPlane)
SV_STAND_IN_PLANE(YDriverPlane)
SV_STAND_IN_PLANE(YTrackPlane)
SV_STAND_IN_PLANE(YReadyToGoPlane)
SV_STAND_IN_PLANE(YGraphicsPlane)
SV_STAND_IN_PLANE(YSoundPlane)
SV_STAND_IN_PLANE(YControlsPlane)
#undef SV_STAND_IN_PLANE

class YMessageBoxPlane : public YPlane {
public:
    YMessageBoxPlane(YApp* a, int32_t big) : YPlane(a) { kind = big; }
    void SetButtonCommand(int button, uint32_t eventId, uint32_t arg)
    {
        if (button >= 0 && button < 3) {
            buttonEvent[button] = eventId;
            buttonArg[button] = arg;
        }
    }
    uint32_t buttonEvent[3] = {0, 0, 0};
    uint32_t buttonArg[3] = {0, 0, 0};
    char title[128] = "";
    char text[512] = "";
};

/// Opens a message-box plane under the deepest plane below parent (or as a
/// free plane when parent is null) and answers it.
YMessageBoxPlane* ShowMessageBox(YApp* app, YPlane* parent, int big, int kind, const char* title,
                                 const char* format, ...);

class YMenuState : public YAppState {
public:
    explicit YMenuState(YApp* app);
    int HandleCommand(int command) override { return OnMenuCommand(command); }
    int OnFrameEvent(const YEvent& e) override;
    int Enter() override;
    int Run() override;
    int Render() override;

    YMenuFrame frame;
};

// ---------------------------------------------------------------------------

#include <cstdarg>
#include <cstdio>

#include "core/YApp.h"
#include "platform/PlatTime.h"
#include "render/YRend.h"

inline YMessageBoxPlane* ShowMessageBox(YApp* app, YPlane* parent, int big, int /*kind*/, const char* title,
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

inline YMenuState::YMenuState(YApp* a) : YAppState(a)
{
    app->menuState = this;
    app->soundPause = 1.0f;
}

inline int YMenuState::Enter()
{
    resources.AddSet(3101);
    resources.AddFont(320, 1);
    resources.AddFont(321, 0);
    if (!resources.LoadAll())
        return 0;
    app->sound.SetGroupVolume(3, 0.0f);
    app->music.OpenTrack(201, 0, 0);
    app->music.UpdateVolume();
    InitPointer();
    return 1;
}

inline int YMenuState::OnFrameEvent(const YEvent& e)
{
    if (OnEvent(e))
        return 1;
    return YAppState::OnFrameEvent(e);
}

// No screens yet: the main menu's frame.
inline int YMenuState::Render()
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

inline int YMenuState::Run()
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
