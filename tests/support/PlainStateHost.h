#pragma once
// The state and widget host of a plain race host (tests/support/
// PlainRaceHost.h): the race state and its widgets are built on it as on the
// application. It answers from the race host's own event queue, canvas and
// display; it makes no planes and opens no notices, and the widgets' events
// go to the race host's queue.

#include <cstdint>
#include <string>

#include "core/YEventQueue.h"
#include "race/YRaceHost.h"
#include "state/YStateHost.h"
#include "ui2d/YWidgetHost.h"

class PlainStateHost : public YStateHost, public YWidgetHost {
public:
    PlainStateHost(YRaceHost& race, YNetSession& net) : race(race), net(net) {}

    YEventQueue* Events() override { return race.Events(); }
    YCanvas& Canvas() override { return race.Canvas(); }
    YWidgetHost* WidgetHost() override { return this; }
    const int32_t* DisplayRect() override { return race.DisplayRect(); }
    uint32_t MenuColorWhite() override { return race.MenuColorWhite(); }
    YRend* Renderer() override { return race.Renderer(); }
    int IsWindowActive() override { return race.IsWindowActive(); }
    std::string ExpandPath(const char* path) override { return path ? path : ""; }
    YModeRequest& ModeRequest() override { return race.ModeRequest(); }
    YAppState* CurrentState() override { return current; }
    void SetCurrentState(YAppState* state) override { current = state; }
    bool IsRaceRunning() override { return false; }
    void EndTopLoop() override {}
    YPlane* CreatePlane(int32_t) override { return nullptr; }
    YPlane* ShowNotice(YPlane*, int, int, const char*, const char*, uint32_t, uint32_t) override { return nullptr; }
    YNetSession& NetSession() override { return net; }
    YSound* Sound() override { return race.Sound(); }
    bool MusicAllowed() override { return false; }
    void UpdateMusicVolume() override {}

    YCanvas* WidgetCanvas() override { return &race.Canvas(); }
    void PostWidgetEvent(uint32_t id, uint32_t wParam, uint32_t lParam) override
    {
        race.Events()->Post(id, wParam, lParam);
    }
    void PlayWidgetSound(int32_t, float) override {}
    float WidgetClock() override { return race.AppClock(); }
    void BindAnimatedTexture(int32_t, int32_t, float) override {}
    uint32_t MenuButtonColor(int32_t) override { return 0xFFFFFF; }
    int IsDisplayWindowed() override { return 1; }
    void GetClientRectOnScreen(int32_t* rect) override
    {
        for (int k = 0; k < 4; ++k)
            rect[k] = race.DisplayRect()[k];
    }
    void SetMouseInputEnabled(int) override {}
    void FlushMouseInput() override {}
    // The system cursor is left alone.
    void ShowSystemCursor(bool) override {}
    bool GetSystemCursorPos(int32_t*, int32_t*) override { return false; }
    void SetSystemCursorPos(int32_t, int32_t) override {}

    YRaceHost& race;
    YNetSession& net;
    YAppState* current = nullptr;
};
