#pragma once
// YStateHost: what the application states' base (state/YAppState.h) and
// the planes (state/YPlane.h) ask of the application above them: the event
// queue, the canvas and the display, the current state, the plane factory
// and the message boxes, the network session, the sound and the music. The
// application implements it. Main thread only.
//
// Several calls have the same name and signature as another host's: one
// override answers both.

#include <cstdint>
#include <string>

#include "net/YNetSession.h"

class YAppState;
class YCanvas;
class YEventQueue;
class YModeRequest;
class YPlane;
class YRend;
class YSound;
class YWidgetHost;

class YStateHost {
public:
    virtual ~YStateHost() = default;

    virtual YEventQueue* Events() = 0;
    virtual YCanvas& Canvas() = 0;
    /// The host the planes' widgets are built with.
    virtual YWidgetHost* WidgetHost() = 0;
    /// Left, top, right, bottom of the display.
    virtual const int32_t* DisplayRect() = 0;
    virtual uint32_t MenuColorWhite() = 0;
    virtual YRend* Renderer() = 0;
    virtual int IsWindowActive() = 0;
    /// "$(dir)" and the other path variables expanded.
    virtual std::string ExpandPath(const char* path) = 0;

    /// What the top loop runs next.
    virtual YModeRequest& ModeRequest() = 0;
    /// The state that was built last and still exists (null: none).
    virtual YAppState* CurrentState() = 0;
    virtual void SetCurrentState(YAppState* state) = 0;
    /// A race state exists.
    virtual bool IsRaceRunning() = 0;
    /// The top loop ends after this state.
    virtual void EndTopLoop() = 0;

    /// The plane factory: the menu screen with the id (1..33 but 15), or
    /// null.
    virtual YPlane* CreatePlane(int32_t id) = 0;
    /// A message box under the deepest plane below parent (a free plane
    /// when parent is null) with the button events (button1 only for kind
    /// 4); null when none could be opened.
    virtual YPlane* ShowNotice(YPlane* parent, int big, int kind, const char* title, const char* text, uint32_t button0,
                               uint32_t button1) = 0;

    virtual YNetSession& NetSession() = 0;
    virtual YSound* Sound() = 0;
    /// Music may play (the menu has started it once).
    virtual bool MusicAllowed() = 0;
    /// The music stream takes the music group's volume.
    virtual void UpdateMusicVolume() = 0;
};
