#pragma once
// Stand-ins for the content screens between the mode choice and the race
// (driver, vehicle) and the option screens: each names itself and, on
// Enter or the frame's Next arrow, posts the flow event that its screen
// posts when it is done, so the flow runs from the intro into a race and
// back. To be replaced screen by screen; not to be grown here.

#include <cstdint>

#include "menus/YMenuHost.h"
#include "state/YPlane.h"

class YMenuStandIn : public YPlane {
public:
    /// Done: the event posted when the screen is done (0: none).
    YMenuStandIn(YMenuHost* host, const char* name, int32_t done);
    int32_t HandleEvent(const YEvent& event) override;

    int32_t doneEvent;
    YMenuHost* menuHost;
};

/// A stand-in plane class; Tag only tells the classes apart.
template <int Tag>
class YStandInPlane : public YMenuStandIn {
public:
    explicit YStandInPlane(YMenuHost* host) : YMenuStandIn(host, kName, kDone) {}
    static const char* const kName;
    static const int32_t kDone;
};
using YCarPlane = YStandInPlane<10>;
using YDriverPlane = YStandInPlane<11>;
using YGraphicsPlane = YStandInPlane<16>;
using YSoundPlane = YStandInPlane<17>;
using YControlsPlane = YStandInPlane<18>;
