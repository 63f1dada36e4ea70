#pragma once
// Stand-ins for the content screens between the mode choice and the race
// (driver, vehicle, ready to go, results) and the option
// screens: each names itself and, on Enter or the frame's Next arrow,
// posts the flow event that its screen posts when it is done, so the flow
// runs from the intro into a race and back. The ready-to-go stand-in ends
// the visit to the menus with a race of the roster's current mission,
// level and car. To be replaced screen by screen; not to be grown here.

#include <cstdint>

#include "menus/YMenuHost.h"
#include "state/YPlane.h"

class YMenuStandIn : public YPlane {
public:
    /// Done: the event posted when the screen is done (0: none; -1: the
    /// race starts).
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
using YResultsPlane = YStandInPlane<7>;
using YReadyToGoPlane = YStandInPlane<13>;
