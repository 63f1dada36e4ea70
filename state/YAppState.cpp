/*
 * Handles the events common to the application states and owns the current plane, the pointer and
 * the focus. OnEvent offers an event to the focused widget and the plane tree, then turns mouse
 * events into plane dispatches. OnFrameEvent holds the default actions, among them ending the
 * state, volumes, screenshots and the network steps. Most work is chained through the host's event
 * queue: a handler posts the next id, or posts its own id with a delay to keep polling. The state
 * must be the host's current one before it creates planes, because a plane finds its focus slot
 * through it.
 */
#include "state/YAppState.h"

#include <cstdio>
#include <string>

#include "audio/YSound.h"
#include "audio/YSoundVoice.h"
#include "core/YClass.h"
#include "core/YEventQueue.h"
#include "core/YLog.h"
#include "core/YStr.h"
#include "net/YNetPlayerInfo.h"
#include "net/YNetSession.h"
#include "platform/PlatFile.h"
#include "platform/PlatTime.h"
#include "render/YRend.h"
#include "state/YAppKeys.h"
#include "state/YModeRequest.h"
#include "state/YPlane.h"
#include "state/YStateHost.h"

// The initialisers use h, not host, because members are built in declaration order and pointer
// comes before host. lastTick starts at the present time so that the first Tick doesn't measure
// from zero.
YAppState::YAppState(YStateHost* h)
    : modeRequest(&h->ModeRequest()), pointer(h->WidgetHost()), host(h), resources(&h->Canvas()),
      lastTick(plat::TimeMs())
{
    host->SetCurrentState(this);
}

YAppState::~YAppState()
{
    // Another state may already have registered itself, so the host is cleared only while it still
    // points here.
    if (host->CurrentState() == this)
        host->SetCurrentState(nullptr);
    resources.ReleaseAll(-1);
    // Must happen while this object is alive: the plane's destructor writes null into this state's
    // focus.
    DeleteOwned(&plane);
}

int YAppState::Leave()
{
    // Deleting the plane also clears focus, so no pointer to a deleted widget stays behind.
    DeleteOwned(&plane);
    return 1;
}

int YAppState::Run()
{
    host->Events()->Clear();
    return 1;
}

void YAppState::Tick()
{
    // Unsigned subtraction keeps the interval right when the millisecond counter wraps. Planes get
    // seconds: 250 ms becomes 0.25.
    uint32_t now = plat::TimeMs();
    if (plane)
        plane->Update(static_cast<float>(now - lastTick) * 0.001f);
    // Stored even without a plane, so one created later isn't handed all the time that passed
    // before it.
    lastTick = now;
}

void YAppState::ShiftEventTimes(int deltaMs)
{
    if (deltaMs)
        host->Events()->ShiftTimes(deltaMs);
}

void YAppState::InitPointer()
{
    // Needs the display rectangle from the host, ordered left, top, right, bottom.
    pointer.SetPixmap(3150);
    pointer.SetHotSpot(3, 2);
    const int32_t* r = host->DisplayRect();
    const YRect bounds{r[0], r[1], r[2], r[3]};
    pointer.SetBounds(&bounds);
    pointer.SetPos(Read(yc->config, appkeys::kMouseX), Read(yc->config, appkeys::kMouseY), 1);
}

// ---------------------------------------------------------------------------
// Common event handling

int YAppState::OnEvent(const YEvent& e)
{
    // Enter goes to the focused widget as character 13 and then ends its focus. The plane doesn't
    // see this event; with no focus, it does.
    if (e.id == kEventEnter && focus) {
        focus->OnChar(13);
        focus->SetFocus(0);
        focus->Invalidate();
        host->Events()->Post(kEventPlaneChanged);
        focus = nullptr;
        return 1;
    }
    if (plane) {
        // A plane asked for through pendingPlane replaces the old one here, at the start of a
        // later event, so code running inside the old plane never has it deleted beneath it.
        // Without a current plane the request stays waiting.
        if (pendingPlane) {
            focus = nullptr;
            plane->InvalidateAll();
            DeleteOwned(&plane);
            // Key presses still queued were meant for the old plane; left in, they could dismiss
            // the new one at once.
            host->Events()->RemoveById(kEventEnter);
            host->Events()->RemoveById(kEventEscape);
            plane = host->CreatePlane(pendingPlane);
            pendingPlane = 0;
            focus = nullptr;
            host->Events()->Post(kEventPlaneChanged);
        }
        // Tested again because CreatePlane may have given null. After a swap, the event in hand
        // goes to the new plane.
        if (plane && plane->HandlePlaneEvent(e))
            return 1;
    }
    if (!plane && pointer.IsVisible())
        pointer.Hide();

    float x = 0, y = 0;
    // Gives the hot spot relative to the pointer's origin, the coordinates a root plane expects:
    // hot x 410 with origin x 10 gives 400. Call it after MoveBy, or the plane is tested at the
    // old place.
    auto position = [&] {
        YPoint hot;
        pointer.GetHotSpotPos(&hot);
        const YPoint* origin = pointer.GetOrigin();
        x = static_cast<float>(hot.x - origin->x);
        y = static_cast<float>(hot.y - origin->y);
    };
    switch (e.id) {
    case kEventPointerMove: {
        // The parameters carry signed steps, so the casts bring back negative movement: 0xFFFFFFFF
        // is one unit left or up.
        pointer.MoveBy(static_cast<int32_t>(e.wParam), static_cast<int32_t>(e.lParam));
        int took = 0;
        if (plane) {
            position();
            plane->DispatchPointerMove(&pointer, e, x, y, &took);
        }
        // Frame 2 shows a held button over something that took the move, frame 1 a held button
        // elsewhere. With the button up the frame is left alone.
        if (pointer.IsPrimaryDown())
            pointer.SetFrame(took ? 2 : 1);
        if (pointer.IsVisible())
            host->Events()->Post(kEventPlaneChanged);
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
            host->Events()->Post(kEventPlaneChanged);
        // Reports the click as not consumed even when a widget took it; took only decides whether
        // a redraw is posted.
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
    // Closes the root plane when wParam is its id. Children are closed earlier by their parent in
    // HandlePlaneEvent, which consumes the event. The focus is dropped even when the id doesn't
    // match.
    case 3192:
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
    // Known commands are mostly posted as events, so a menu choice takes the same path as the
    // matching key or button.
    switch (command) {
    case 40002:
        host->Events()->Post(kEventQuit);
        return 1;
    case 40005:
        host->Events()->Post(kEventScreenshot);
        return 1;
    case 40006:
        host->Events()->Post(kEventNextWidget);
        return 1;
    case 40007:
        host->Events()->Post(kEventPrevWidget);
        return 1;
    case 40101:
        host->Events()->Post(kEventEscape);
        return 1;
    case 40106:
        // Plane 2 is the one EndSplash opens. If it is already showing, the command leaves it
        // through Escape instead of opening it again.
        if (plane && plane->id == 2)
            host->Events()->Post(kEventEscape);
        else
            EndSplash();
        return 1;
    default:
        return 0;
    }
}

void YAppState::EndSplash()
{
    // With closing pictures configured, an open plane is replaced through pendingPlane, since this
    // call may come from within it. With none open during a race, plane 2 is created directly.
    if (Read(yc->config, appkeys::kSplashEndCount)) {
        if (plane)
            pendingPlane = 2;
        else if (host->IsRaceRunning())
            plane = host->CreatePlane(2);
        return;
    }
    host->Events()->Post(kEventEndState);
    // Mode 0 means nothing runs next, so the top loop is ended as well as this state.
    modeRequest->Set(0);
    done = 1;
    host->EndTopLoop();
}

// ---------------------------------------------------------------------------
// Network steps and notices

void YAppState::NetworkTick()
{
    host->NetSession().Update();
    // Event 3014 calls this method again, so one post starts a poll that keeps itself going.
    host->Events()->PostDelayed(3014, 100);
}

void YAppState::RestartNetworkPolling()
{
    // Delayed copies of both polls are removed first, otherwise a restart would leave two chains
    // running side by side. Event 3034 follows Connect because its handler sends the connect
    // request and then repeats itself.
    host->Events()->RemoveTimedById(3034);
    host->Events()->RemoveTimedById(3044);
    host->Events()->RemoveById(3044);
    host->NetSession().Connect();
    host->Events()->Post(3034);
}

YPlane* YAppState::DeepestPlane() const
{
    // AttachChild puts new children first, so this walks down to the most recently opened plane at
    // each level. Gives null when there is no plane.
    YPlane* p = plane;
    while (p && p->FirstChild())
        p = p->FirstChild();
    return p;
}

void YAppState::NetNotice(int big, int kind, const char* titleKey, const char* text, uint32_t button0, uint32_t button1,
                          bool translated)
{
    YConfig& cfg = yc->config;
    // The English wording serves as both lookup key and fallback. A text with details already
    // filled in would match no key, hence the translated switch for the body.
    std::string title = cfg.GetString2("menu", "message box", titleKey, titleKey);
    std::string body = translated ? std::string(text) : cfg.GetString2("menu", "net", text, text);
    YLog("net", "box \"%s\": %s", title.c_str(), body.c_str());
    YPlane* parent = DeepestPlane();
    YPlane* box = host->ShowNotice(parent, big, kind, title.c_str(), body.c_str(), button0, button1);
    if (!box)
        return;
    // With no plane open the box had no parent, so it becomes the root plane and this state
    // deletes it.
    if (!plane)
        plane = box;
}

void YAppState::ShowPlaneOrBox(int32_t planeId, uint32_t fallbackEvent)
{
    // Only a race with no plane open gets the full plane. Otherwise the fallback runs at once, not
    // through the queue: event 3017 opens plane 32 or, failing that, acts as 3018 and shows a box.
    if (host->IsRaceRunning() && !plane) {
        plane = host->CreatePlane(planeId);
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
    YRend* rend = host->Renderer();
    if (!rend)
        return;
    YConfig& cfg = yc->config;
    rend->PrepareScreenshot(0);
    char path[260];
    cfg.GetStringInto(rendkeys::kScreenshotPath.section, rendkeys::kScreenshotPath.key, path, sizeof path,
                      rendkeys::kScreenshotPath.def);
    rend->Settings().screenshotSamples = Read(cfg, rendkeys::kScreenshotSamples);
    std::string dir = host->ExpandPath(path);
    // Drops one trailing separator, so "shots/" becomes "shots" before the folder is made.
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/'))
        dir.pop_back();
    // The folder is created before the request so that the renderer has somewhere to write.
    plat::MakeDir(plat::ResolvePath(dir));
    // The renderer takes the first free number and stores the next one
    // once the file is written.
    rend->RequestNumberedScreenshot(dir.c_str(), Read(cfg, rendkeys::kScreenshotJpeg));
}

// ---------------------------------------------------------------------------
// The base state handler

int YAppState::OnFrameEvent(const YEvent& e)
{
    // Ids 3017 to 3042 largely come in pairs: the first asks for a plane through ShowPlaneOrBox,
    // the next number shows the matching message box. Keep both halves in step when adding a
    // notice.
    YEventQueue& q = *host->Events();
    YNetSession& net = host->NetSession();
    const bool race = host->IsRaceRunning();
    switch (e.id) {
    case kEventQuit:
    case kEventEscape:
        // Mode 1 is quit. The state itself ends only when the posted end event sets done.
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
        // Several changes in one frame each post this event; handling the first drops the rest.
        q.RemoveById(kEventPlaneChanged);
        break;
    case kEventWindowMoved:
        Render();
        break;
    case kEventSoundFinished:
        // The voice number travels as two 16-bit halves, low half in wParam: 0x5678 and 0x1234
        // give 0x12345678. The voice may already be gone, hence the null test.
        if (YSoundVoice* v = host->Sound()->FindVoice((e.wParam & 0xFFFF) + ((e.lParam & 0xFFFF) << 16)))
            v->Stop();
        break;
    case kEventScreenshot:
        Screenshot();
        break;
    case 3008:
        // While the window is inactive nothing is applied and the timed copies stay queued.
        if (host->IsWindowActive()) {
            YConfig& cfg = yc->config;
            q.RemoveTimedById(3008);
            host->Sound()->SetGroupVolume(1, Read(cfg, appkeys::kVolumeEffects));
            host->Sound()->SetGroupVolume(2, Read(cfg, appkeys::kVolumeCodriver));
            host->Sound()->SetGroupVolume(3, host->MusicAllowed() ? Read(cfg, appkeys::kVolumeMusic) : 0.0f);
            host->UpdateMusicVolume();
        }
        break;
    case 3014:
        NetworkTick();
        break;
    case 3017:
        ShowPlaneOrBox(32, 3018);
        break;
    case 3018:
        NetNotice(0, 4, "Error", "Cannot connect to server. Do you want to connect again?", 3269, 3266);
        break;
    case 3020: {
        q.RemoveById(3020);
        q.Post(3045);
        std::string names;
        for (int i = 0; i < net.PlayerCount(); ++i)
            names += (i ? ", \"" : "\"") + net.PlayerAt(i)->playerName + "\"";
        YLog("net", "players: %s", names.c_str());
        break;
    }
    case 3024:
        // Mode 4 starts a race, so this is ignored when one is already running.
        if (!race) {
            modeRequest->Set(4);
            done = 1;
        }
        break;
    case 3025:
        ShowPlaneOrBox(25, 3026);
        break;
    case 3026: {
        q.Post(3015);
        // The English format is looked up, then filled in.
        const char* english = "Player cannot connect to server.\n %s";
        const std::string format = yc->config.GetString2("menu", "net", english, english);
        char text[512];
        // The translated format is passed with the English one because a translation with other
        // placeholders would make snprintf read arguments that aren't there. Longer texts are cut
        // to 511 characters.
        std::snprintf(text, sizeof text, CheckedFormat(format.c_str(), english), net.notice.c_str());
        NetNotice(0, 0, "Error", text, 3266, 0, true);
        break;
    }
    case 3027:
        ShowPlaneOrBox(26, 3028);
        break;
    case 3028:
        q.Post(3015);
        NetNotice(0, 4, "Error", "Player cannot connect to server. Do you want to reconnect?", 3269, 3266);
        break;
    case 3029:
        ShowPlaneOrBox(28, 3030);
        break;
    case 3030:
        NetNotice(0, 0, "Info", "Server closed down!", 3266, 0);
        break;
    case 3031:
        ShowPlaneOrBox(27, 3032);
        break;
    case 3032:
        NetNotice(0, 0, "Error", "Server cannot initialize level...", 3266, 0);
        break;
    case 3034:
        // Without a chosen server the request isn't repeated and the chain stops.
        if (net.chosenServer) {
            q.RemoveTimedById(3034);
            net.SendConnectRequest();
            q.PostDelayed(3034, 100);
        }
        break;
    case 3035:
        // The client notices matter only once play has begun; before that they are dropped.
        if (net.playState >= 1)
            ShowPlaneOrBox(29, 3036);
        break;
    case 3036:
        NetNotice(0, 4, "Info", "Client disconnected. No other players - do you want to wait for re-connection?", 3263,
                  3266);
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
    case 3040:
        NetNotice(0, 0, "Info", "Client exited. No other players - network game finished.", 3266, 0);
        break;
    case 3041:
        if (net.playState >= 1)
            ShowPlaneOrBox(31, 3042);
        break;
    case 3042:
        NetNotice(0, 0, "Error", "Client cannot start game. No other players - network game finished.", 3266, 0);
        break;
    case 3044:
        // Removing the delayed copy before posting a new one keeps a single browse chain. Event
        // 3045 is posted only when something was received.
        q.RemoveTimedById(3044);
        if (net.BrowseReceive())
            q.Post(3045);
        q.PostDelayed(3044, 100);
        break;
    case 3052:
        // Until the session reaches state 3 the event just postpones itself.
        if (net.state == 3)
            net.ResendPlayState();
        else
            q.PostDelayed(3052, 200);
        break;
    case 3263:
        // Starts one waiting period: repeated requests are cleared, then 3264 checks the result
        // after the delay. If there is still no client it asks again, and its first button carries
        // 3263, which begins another wait.
        q.Post(3265);
        q.RemoveById(3263);
        q.RemoveTimedById(3263);
        q.PostDelayed(3264, 6000);
        break;
    case 3264:
        q.RemoveById(3263);
        q.RemoveTimedById(3263);
        q.RemoveById(3264);
        q.RemoveTimedById(3264);
        if (net.ClientCount() == 0)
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
    return 1;
}
