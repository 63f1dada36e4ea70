/*
 * Runs the shared part of an application state: a tree of menu planes with its pointer, and the
 * handling of queued events. OnEvent offers an event to the plane first and then to the pointer
 * code, while OnFrameEvent is the base handler for quitting, redraws, volumes, network polling and
 * notices. Most steps do not call each other but post numbered events to the application's queue,
 * some with a delay, and pollers keep going by posting themselves again. The state owns its root
 * plane, and CreatePlane builds planes from their number.
 */
#include "app/YAppState.h"
#include "app/YAppKeys.h"

#include <cstdio>
#include <string>

#include "app/YApp.h"
#include "audio/YSoundVoice.h"
#include "core/YClass.h"
#include "core/YStr.h"
#include "menus/YMenuStandIn.h"
#include "platform/PlatFile.h"
#include "platform/PlatTime.h"
#include "race/YRaceState.h"
#include "render/YRend.h"

// The clock is read here so that the first Tick measures from the state's creation and not from
// zero.
YAppState::YAppState(YApp* a)
    : modeRequest(&a->modeRequest), pointer(a), app(a), resources(&a->canvas), lastTick(plat::TimeMs())
{
    app->currentState = this;
}

YAppState::~YAppState()
{
    // A newer state may have registered itself before this one is destroyed; its entry must then
    // stay.
    if (app->currentState == this)
        app->currentState = nullptr;
    resources.ReleaseAll(-1);
    DeleteOwned(&plane);
}

int YAppState::Leave()
{
    DeleteOwned(&plane);
    return 1;
}

int YAppState::Run()
{
    // Events queued before the state starts running are dropped, so it does not react to input
    // meant for its predecessor.
    app->events.Clear();
    return 1;
}

void YAppState::Tick()
{
    uint32_t now = plat::TimeMs();
    // Planes are updated in seconds. The unsigned subtraction survives a wrap of the millisecond
    // clock: from 0xFFFFFFFB to 5 is still 10 ms, passed on as 0.01.
    if (plane)
        plane->Update(static_cast<float>(now - lastTick) * 0.001f);
    // Advanced even without a plane; otherwise a plane opened later would get all the idle time as
    // its first step.
    lastTick = now;
}

void YAppState::ShiftEventTimes(int deltaMs)
{
    if (deltaMs)
        app->events.ShiftTimes(deltaMs);
}

void YAppState::InitPointer()
{
    pointer.SetPixmap(3150);
    pointer.SetHotSpot(3, 2);
    Read(yc->config, appkeys::kMouseX);
    Read(yc->config, appkeys::kMouseY);
    // StartDisplay stores this rectangle as 0, 0, width, height, so the display has to be up
    // before the pointer's bounds are taken from it.
    const int32_t* r = app->control.displayRect;
    const YRect bounds{r[0], r[1], r[2], r[3]};
    pointer.SetBounds(&bounds);
}

// ---------------------------------------------------------------------------
// Common event handling

int YAppState::OnEvent(const YEvent& e)
{
    // Enter finishes the focused widget's input: it gets the character 13, loses the focus and is
    // redrawn. The pointer is cleared last because the calls before it still need it, and the
    // plane never sees this Enter.
    if (e.id == kEventEnter && focus) {
        focus->OnChar(13);
        focus->SetFocus(0);
        focus->Invalidate();
        app->events.Post(kEventPlaneChanged);
        focus = nullptr;
        return 1;
    }
    if (plane) {
        // A requested plane change is carried out here, before the old plane is handed the event.
        // The focus is cleared because it may point into the plane being deleted, and waiting
        // Enter and Escape events are removed so that they do not act on the new plane. The
        // current event still goes on to the new plane.
        if (pendingPlane) {
            focus = nullptr;
            plane->InvalidateAll();
            DeleteOwned(&plane);
            app->events.RemoveById(kEventEnter);
            app->events.RemoveById(kEventEscape);
            plane = CreatePlane(pendingPlane, app);
            pendingPlane = 0;
            focus = nullptr;
            app->events.Post(kEventPlaneChanged);
        }
        // Tested again because CreatePlane returns null for a number without a maker.
        if (plane && plane->HandlePlaneEvent(e))
            return 1;
    }
    if (!plane && pointer.IsVisible())
        pointer.Hide();

    float x = 0, y = 0;
    // Computes the hot spot relative to the pointer's origin: a hot spot at 410, 300 with origin
    // 10, 20 gives 400, 280. It is called after MoveBy, so that the plane gets the position after
    // the move.
    auto position = [&] {
        YPoint hot;
        pointer.GetHotSpotPos(&hot);
        const YPoint* origin = pointer.GetOrigin();
        x = static_cast<float>(hot.x - origin->x);
        y = static_cast<float>(hot.y - origin->y);
    };
    switch (e.id) {
    case kEventPointerMove: {
        pointer.MoveBy(static_cast<int32_t>(e.wParam), static_cast<int32_t>(e.lParam));
        int took = 0;
        if (plane) {
            position();
            plane->DispatchPointerMove(&pointer, e, x, y, &took);
        }
        // While the primary button is held, frame 2 shows that a widget took the move and frame 1
        // that none did; releasing the button sets frame 0 below.
        if (pointer.IsPrimaryDown())
            pointer.SetFrame(took ? 2 : 1);
        if (pointer.IsVisible())
            app->events.Post(kEventPlaneChanged);
        return took;
    }
    case kEventLeftButton: {
        pointer.SetPrimaryDown(e.wParam != 0 ? 1 : 0);
        pointer.SetFrame(pointer.IsPrimaryDown() ? 1 : 0);
        int took = 0;
        if (plane) {
            position();
            plane->DispatchPrimaryButton(&pointer, e, x, y, &took);
        }
        if (pointer.IsVisible() && took)
            app->events.Post(kEventPlaneChanged);
        // Unlike the pointer move, a button is reported as not consumed even if a widget took it;
        // took only decides whether a redraw is posted.
        return 0;
    }
    case kEventRightButton: {
        pointer.SetSecondaryDown(e.wParam != 0 ? 1 : 0);
        int took = 0;
        if (plane) {
            position();
            plane->DispatchSecondaryButton(&pointer, e, x, y, &took);
        }
        return 0;
    }
    case 3192:
        // The event carries the number of the plane to close, so a late request for a plane that
        // has since been replaced deletes nothing. The focus is dropped either way.
        if (plane && plane->id == static_cast<int32_t>(e.wParam))
            DeleteOwned(&plane);
        focus = nullptr;
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Menu commands and the end of the splash sequence

int YAppState::OnMenuCommand(int command)
{
    switch (command) {
    case 40002: app->events.Post(kEventQuit); return 1;
    case 40005: app->events.Post(kEventScreenshot); return 1;
    case 40006: app->events.Post(kEventNextWidget); return 1;
    case 40007: app->events.Post(kEventPrevWidget); return 1;
    case 40101: app->events.Post(kEventEscape); return 1;
    case 40106:
        // Plane 2 is the one EndSplash opens. If it is already up, the command turns into Escape
        // instead of asking for it again.
        if (plane && plane->id == 2)
            app->events.Post(kEventEscape);
        else
            EndSplash();
        return 1;
    default:
        return 0;
    }
}

void YAppState::EndSplash()
{
    // A non-zero count leads to plane 2 instead of ending the state. If a plane is up, the change
    // waits in pendingPlane for the next OnEvent; if none is up, plane 2 is opened directly, but
    // only during a race.
    if (Read(yc->config, appkeys::kSplashEndCount)) {
        if (plane)
            pendingPlane = 2;
        else if (app->session.currentRace)
            plane = CreatePlane(2, app);
        return;
    }
    // With a count of zero both the state and the application's control block are marked done at
    // once, with mode 0 requested, without waiting for the posted event to be handled.
    app->events.Post(kEventEndState);
    modeRequest->Set(0);
    done = 1;
    app->control.done = 1;
}

// ---------------------------------------------------------------------------
// Network steps and notices

void YAppState::NetworkTick()
{
    app->session.net.Update();
    // Event 3014 leads back to this method, so a single one keeps the session updated about ten
    // times a second.
    app->events.PostDelayed(3014, 100);
}

void YAppState::RestartNetworkPolling()
{
    // The handlers of 3034 and 3044 queue themselves again, so waiting ones must go first;
    // otherwise each restart would add another chain of polls beside the old one.
    app->events.RemoveTimedById(3034);
    app->events.RemoveTimedById(3044);
    app->events.RemoveById(3044);
    app->session.net.Connect();
    app->events.Post(3034);
}

// Follows the first child at each level and returns null if the state has no plane. NetNotice uses
// the result as the parent of its box.
YPlane* YAppState::DeepestPlane() const
{
    YPlane* p = plane;
    while (p && p->FirstChild())
        p = p->FirstChild();
    return p;
}

void YAppState::NetNotice(int big, int kind, const char* titleKey, const char* text, uint32_t button0,
                          uint32_t button1, bool translated)
{
    YConfig& cfg = yc->config;
    // The English title serves both as the key and as the fallback, so a missing translation shows
    // the English words. The body works the same way unless the caller has already translated it.
    std::string title = cfg.GetString2("menu", "message box", titleKey, titleKey);
    std::string body = translated ? std::string(text) : cfg.GetString2("menu", "net", text, text);
    YPlane* parent = DeepestPlane();
    // The body goes through "%s" so that a percent sign in it is printed and not read as a format.
    YMessageBoxPlane* box = ShowMessageBox(app, parent, big, kind, title.c_str(), "%s", body.c_str());
    if (!box)
        return;
    box->SetButtonCommand(0, button0, 0);
    // Only boxes of kind 4 get a second command; callers of other kinds pass 0 for button1.
    if (kind == 4)
        box->SetButtonCommand(1, button1, 0);
    // Without a plane the box becomes the root itself, so that OnEvent reaches it and the state
    // deletes it.
    if (!plane)
        plane = box;
}

void YAppState::ShowPlaneOrBox(int32_t planeId, uint32_t fallbackEvent)
{
    // The plane is used only in a race with nothing else open. Event 3017, for instance, then
    // opens plane 32; in the other cases event 3018 is handled on the spot, without the queue, and
    // puts up a message box.
    if (app->session.currentRace && !plane) {
        plane = CreatePlane(planeId, app);
        return;
    }
    // The base handler's own action, whatever the state adds to it.
    YEvent e{};
    e.id = fallbackEvent;
    YAppState::OnFrameEvent(e);
}

// ---------------------------------------------------------------------------
// Screenshots

void YAppState::Screenshot()
{
    YRend* rend = app->currentRenderer;
    if (!rend)
        return;
    YConfig& cfg = yc->config;
    rend->PrepareScreenshot(0);
    char path[260];
    cfg.GetStringInto(rendkeys::kScreenshotPath.section, rendkeys::kScreenshotPath.key, path, sizeof path,
                      rendkeys::kScreenshotPath.def);
    rend->Settings().screenshotSamples = Read(cfg, rendkeys::kScreenshotSamples);
    std::string dir = app->pathVars.Expand(path);
    // One trailing separator is cut, so "shots/" becomes "shots". The test for an empty string
    // comes first because back() needs at least one character.
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/'))
        dir.pop_back();
    plat::MakeDir(plat::ResolvePath(dir));
    // The renderer takes the first free number and stores the next one
    // once the file is written.
    rend->RequestNumberedScreenshot(dir.c_str(), Read(cfg, rendkeys::kScreenshotJpeg));
}

// ---------------------------------------------------------------------------
// The base state handler

int YAppState::OnFrameEvent(const YEvent& e)
{
    // The network notices come in pairs: an odd number such as 3025 tries a plane, and the next
    // even number, 3026, is the message box it falls back to. The boxes' button commands include
    // 3269, which reconnects, and 3263, which waits for a client; both are handled below.
    YEventQueue& q = app->events;
    YNetSession& net = app->session.net;
    const bool race = app->session.currentRace != nullptr;
    switch (e.id) {
    case kEventQuit:
    case kEventEscape:
        // The mode is requested before the end is posted, so it is already set when kEventEndState
        // marks the state done.
        modeRequest->Set(1);
        q.Post(kEventEndState);
        break;
    case kEventKeyDown:
        if (focus && (focus->IsKindOf(30) || focus->IsKindOf(36)))
            focus->OnKeyDown(static_cast<int32_t>(e.wParam), static_cast<int32_t>(e.lParam));
        break;
    case kEventChar:
        if (focus && (focus->IsKindOf(30) || focus->IsKindOf(36)))
            focus->OnChar(static_cast<int32_t>(e.wParam));
        break;
    case kEventEndState:
        done = 1;
        break;
    case kEventPlaneChanged:
        // Several changes can be posted before this one is handled; the copies still waiting are
        // dropped and count as one.
        q.RemoveById(kEventPlaneChanged);
        break;
    case kEventWindowMoved:
        Render();
        break;
    case kEventSoundFinished:
        // The voice number arrives in two 16-bit halves: wParam 0x5678 and lParam 0x1234 give
        // 0x12345678. The voice may no longer exist, hence the test.
        if (YSoundVoice* v = app->sound.FindVoice((e.wParam & 0xFFFF) + ((e.lParam & 0xFFFF) << 16)))
            v->Stop();
        break;
    case kEventScreenshot:
        Screenshot();
        break;
    case 3008:
        // Volumes are set only while the application is active. Timed copies of the event are
        // removed first, so one pass serves them all.
        if (app->active) {
            YConfig& cfg = yc->config;
            q.RemoveTimedById(3008);
            app->sound.SetGroupVolume(1, Read(cfg, appkeys::kVolumeEffects));
            app->sound.SetGroupVolume(2, Read(cfg, appkeys::kVolumeCodriver));
            app->sound.SetGroupVolume(3, app->musicAllowed ? Read(cfg, appkeys::kVolumeMusic) : 0.0f);
            app->music.UpdateVolume();
        }
        break;
    case 3014: NetworkTick(); break;
    case 3017: ShowPlaneOrBox(32, 3018); break;
    case 3018:
        NetNotice(0, 4, "Error", "Cannot connect to server. Do you want to connect again?", 3269, 3266);
        break;
    case 3020:
        q.RemoveById(3020);
        q.Post(3045);
        break;
    case 3024:
        // Ignored during a race; elsewhere the state ends at once with mode 4 requested.
        if (!race) {
            modeRequest->Set(4);
            done = 1;
        }
        break;
    case 3025: ShowPlaneOrBox(25, 3026); break;
    case 3026: {
        q.Post(3015);
        // The English format is looked up, then filled in.
        const char* english = "Player cannot connect to server.\n %s";
        const std::string format = yc->config.GetString2("menu", "net", english, english);
        char text[512];
        std::snprintf(text, sizeof text, CheckedFormat(format.c_str(), english), net.errorText ? net.errorText : "");
        // The last argument says the text is already translated. Otherwise NetNotice would use the
        // filled-in message, error text included, as a lookup key.
        NetNotice(0, 0, "Error", text, 3266, 0, true);
        break;
    }
    case 3027: ShowPlaneOrBox(26, 3028); break;
    case 3028:
        q.Post(3015);
        NetNotice(0, 4, "Error", "Player cannot connect to server. Do you want to reconnect?", 3269, 3266);
        break;
    case 3029: ShowPlaneOrBox(28, 3030); break;
    case 3030: NetNotice(0, 0, "Info", "Server closed down!", 3266, 0); break;
    case 3031: ShowPlaneOrBox(27, 3032); break;
    case 3032: NetNotice(0, 0, "Error", "Server cannot initialize level...", 3266, 0); break;
    case 3034:
        // The connect request is repeated every 100 ms while there is a server connection; once
        // that is gone, the chain stops by not posting itself again.
        if (net.serverConnection) {
            q.RemoveTimedById(3034);
            net.SendConnectRequest();
            q.PostDelayed(3034, 100);
        }
        break;
    case 3035:
        // This notice and the three pairs after it are ignored while playState is below 1.
        if (net.playState >= 1)
            ShowPlaneOrBox(29, 3036);
        break;
    case 3036:
        NetNotice(0, 4, "Info", "Client disconnected. No other players - do you want to wait for re-connection?",
                  3263, 3266);
        break;
    case 3037:
        if (net.playState >= 1)
            ShowPlaneOrBox(33, 3038);
        break;
    case 3038:
        NetNotice(0, 4, "Info", "Client timeout. No other players - do you want to wait for re-connection?", 3263,
                  3266);
        break;
    case 3039:
        if (net.playState >= 1)
            ShowPlaneOrBox(30, 3040);
        break;
    case 3040: NetNotice(0, 0, "Info", "Client exited. No other players - network game finished.", 3266, 0); break;
    case 3041:
        if (net.playState >= 1)
            ShowPlaneOrBox(31, 3042);
        break;
    case 3042:
        NetNotice(0, 0, "Error", "Client cannot start game. No other players - network game finished.", 3266, 0);
        break;
    case 3044:
        // Timed copies are removed before the next one is queued, which keeps a single poll
        // running. Event 3045 follows only when BrowseReceive reports something.
        q.RemoveTimedById(3044);
        if (net.BrowseReceive())
            q.Post(3045);
        q.PostDelayed(3044, 100);
        break;
    case 3052:
        // Outside state 3 nothing is sent; the event tries again every 200 ms until that state is
        // reached.
        if (net.state == 3)
            net.ResendPlayState();
        else
            q.PostDelayed(3052, 200);
        break;
    case 3263:
        q.Post(3265);
        q.RemoveById(3263);
        q.RemoveTimedById(3263);
        // Gives clients six seconds to return. Event 3264 then asks again if clientCount is still
        // 0, and the first button of that box carries 3263, which starts another wait.
        q.PostDelayed(3264, 6000);
        break;
    case 3264:
        q.RemoveById(3263);
        q.RemoveTimedById(3263);
        q.RemoveById(3264);
        q.RemoveTimedById(3264);
        if (net.clientCount == 0)
            NetNotice(0, 4, "Error", "No other players - do you want to wait for re-connection?", 3263, 3266);
        break;
    case 3269:
        q.RemoveTimedById(3269);
        q.Post(3265);
        RestartNetworkPolling();
        break;
    case 3518:
        // Every car still racing finishes: the race subsystem's part.
        break;
    default:
        break;
    }
    // Unknown events return 1 as well, so the result does not tell whether anything was done.
    return 1;
}

// ---------------------------------------------------------------------------
// The plane factory

namespace {

// Two overloads share this name: MakePlane<YCarPlane> picks this one, MakePlane<YMenuPlane, 1> the
// one with a kind. Both have the same signature, so one table can hold pointers to either. The
// caller owns the new plane.
template <class Plane>
YPlane* MakePlane(YApp* app)
{
    return new Plane(app);
}

template <class Plane, int32_t Kind>
YPlane* MakePlane(YApp* app)
{
    return new Plane(app, Kind);
}

}  // namespace

YPlane* CreatePlane(int32_t id, YApp* app)
{
    struct Entry {
        const char* name;
        YPlane* (*make)(YApp*);
    };
    // The index is the plane's number, so the order must not change and the gaps at 0 and 15 must
    // stay. Names repeat, as at 6 and 22 or at 25, 32 and 33; only the number tells such planes
    // apart. For YChoicePlane the kind equals the index.
    static const Entry kPlanes[34] = {
        {nullptr, nullptr},
        {"PLANE_MM_INTRO", MakePlane<YIntroPlane, 0>},
        {"PLANE_MM_EXIT", MakePlane<YIntroPlane, 1>},
        {"PLANE_MM_MAIN_MENU", MakePlane<YMenuPlane, -1>},
        {"PLANE_MM_MODE", MakePlane<YChoicePlane, 4>},
        {"PLANE_MM_GAME_MODE", MakePlane<YGameModePlane>},
        {"PLANE_MM_IG", MakePlane<YMenuPlane, 1>},
        {"PLANE_IG_MM_RESULTS1", MakePlane<YResultsPlane>},
        {"PLANE_MM_MULTI_GAME_MODE", MakePlane<YChoicePlane, 8>},
        {"PLANE_MM_CREDITS", MakePlane<YCreditsPlane>},
        {"PLANE_MM_CAR", MakePlane<YCarPlane>},
        {"PLANE_MM_DRIVER", MakePlane<YDriverPlane>},
        {"PLANE_MM_TRACK", MakePlane<YTrackPlane>},
        {"PLANE_MM_READY_TO_GO", MakePlane<YReadyToGoPlane>},
        {"PLANE_MM_OPTIONS", MakePlane<YChoicePlane, 14>},
        {nullptr, nullptr},
        {"PLANE_MM_GRAPHICS", MakePlane<YGraphicsPlane>},
        {"PLANE_MM_SOUND", MakePlane<YSoundPlane>},
        {"PLANE_MM_CONTROLS", MakePlane<YControlsPlane>},
        {"PLANE_MM_LOADING", MakePlane<YMenuPlane, -2>},
        {"PLANE_MM_MESSAGEBOX_SMALL", MakePlane<YMessageBoxPlane, 0>},
        {"PLANE_MM_MESSAGEBOX_BIG", MakePlane<YMessageBoxPlane, 1>},
        {"PLANE_MM_IG", MakePlane<YMenuPlane, 0>},
        {"PLANE_MM_MAIN1", MakePlane<YChoicePlane, 23>},
        {"PLANE_MM_END", MakePlane<YChoicePlane, 24>},
        {"PLANE_MM_IG_SCOREBOARD", MakePlane<YMenuPlane, 11>},
        {"PLANE_NET_DISCONNECT", MakePlane<YMenuPlane, 3>},
        {"PLANE_NET_SERVER_CANNOT_START", MakePlane<YMenuPlane, 4>},
        {"PLANE_NET_SERVER_DESTROY", MakePlane<YMenuPlane, 5>},
        {"PLANE_NET_CLIENT_DISCONNECTED", MakePlane<YMenuPlane, 6>},
        {"PLANE_NET_CLIENT_EXIT", MakePlane<YMenuPlane, 7>},
        {"PLANE_NET_CLIENT_CANNOT_START", MakePlane<YMenuPlane, 8>},
        {"PLANE_MM_IG_SCOREBOARD", MakePlane<YMenuPlane, 9>},
        {"PLANE_MM_IG_SCOREBOARD", MakePlane<YMenuPlane, 10>},
    };
    if (id < 1 || id > 33 || !kPlanes[id].make)
        return nullptr;
    YPlane* p = kPlanes[id].make(app);
    p->id = id;
    // A name set by the constructor is released before it is replaced. The plane gets its own
    // copy, since it frees its name and the table's literals must not be freed.
    FreeOwnedString(&p->name);
    p->name = StrDup(kPlanes[id].name);
    return p;
}
