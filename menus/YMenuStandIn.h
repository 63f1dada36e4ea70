#pragma once
// Stand-ins for the front-end menus as the application shell uses them: the
// menu state, the plane classes the plane factory builds and the message
// boxes. To be replaced by the menus subsystem; not to be grown here.
//
// The menu state runs the menu loop (messages, events, clock, music fade,
// plane update, render); with no screens yet, Esc or closing the window
// ends it through the base state handler.

#include <cstdint>

#include "core/YStr.h"
#include "menus/YMenuFrame.h"
#include "menus/YMenuHost.h"
#include "platform/PlatEventScript.h"
#include "state/YAppState.h"
#include "state/YPlane.h"

/// A stand-in plane class: the plane base with the class's extra
/// construction argument. Tag only tells the classes apart.
template <int Tag>
class YStandInPlane : public YPlane {
public:
    explicit YStandInPlane(YMenuHost* host, int32_t k = 0) : YPlane(host ? host->StateHost() : nullptr) { kind = k; }
    int32_t kind;  ///< the class's extra construction argument
};
using YIntroPlane = YStandInPlane<0>;
using YMenuPlane = YStandInPlane<1>;
using YChoicePlane = YStandInPlane<2>;
using YGameModePlane = YStandInPlane<3>;
using YResultsPlane = YStandInPlane<4>;
using YCreditsPlane = YStandInPlane<5>;
using YCarPlane = YStandInPlane<6>;
using YDriverPlane = YStandInPlane<7>;
using YTrackPlane = YStandInPlane<8>;
using YReadyToGoPlane = YStandInPlane<9>;
using YGraphicsPlane = YStandInPlane<10>;
using YSoundPlane = YStandInPlane<11>;
using YControlsPlane = YStandInPlane<12>;

class YMessageBoxPlane : public YPlane {
public:
    YMessageBoxPlane(YMenuHost* host, int32_t big) : YPlane(host ? host->StateHost() : nullptr), kind(big) {}
    void SetButtonCommand(int button, uint32_t eventId, uint32_t arg)
    {
        if (button >= 0 && button < 3) {
            buttonEvent[button] = eventId;
            buttonArg[button] = arg;
        }
    }
    int32_t kind;  ///< 1 for the big box
    uint32_t buttonEvent[3] = {0, 0, 0};
    uint32_t buttonArg[3] = {0, 0, 0};
    char title[128] = "";
    char text[512] = "";
};

/// Opens a message-box plane under the deepest plane below parent (or as a
/// free plane when parent is null) and answers it.
YMessageBoxPlane* ShowMessageBox(YMenuHost* host, YPlane* parent, int big, int kind, const char* title,
                                 const char* format, ...);

class YMenuState : public YAppState {
public:
    explicit YMenuState(YMenuHost* host);
    /// The application forgets the state however its run ended.
    ~YMenuState();
    int HandleCommand(int command) override { return OnMenuCommand(command); }
    int OnFrameEvent(const YEvent& e) override;
    int Enter() override;
    int Run() override;
    int Render() override;

    YMenuFrame frame;
    YMenuHost* menuHost;

private:
    /// The test screens' script and screenshot (the application's start
    /// options); false when the script cannot be read.
    bool StartScript();
    void AdvanceScript();

    plat::EventScript script;
    int32_t scripted = 0;
    int32_t passesAfterScript = 0;
    int32_t shotRequested = 0;
};
