#pragma once
// Stand-ins for the menu screens not built yet: the plane classes the plane
// factory builds and the message boxes. To be replaced screen by screen;
// not to be grown here.

#include <cstdint>

#include "core/YStr.h"
#include "menus/YMenuHost.h"
#include "state/YPlane.h"

/// A stand-in plane class: the plane base with the class's extra
/// construction argument. Tag only tells the classes apart.
template <int Tag>
class YStandInPlane : public YPlane {
public:
    explicit YStandInPlane(YMenuHost* host, int32_t k = 0) : YPlane(host ? host->StateHost() : nullptr) { kind = k; }
    int32_t kind;  ///< the class's extra construction argument
};
using YGameModePlane = YStandInPlane<3>;
using YResultsPlane = YStandInPlane<4>;
using YCarPlane = YStandInPlane<6>;
using YDriverPlane = YStandInPlane<7>;
using YTrackPlane = YStandInPlane<8>;
using YReadyToGoPlane = YStandInPlane<9>;
using YGraphicsPlane = YStandInPlane<10>;
using YSoundPlane = YStandInPlane<11>;
using YControlsPlane = YStandInPlane<12>;
