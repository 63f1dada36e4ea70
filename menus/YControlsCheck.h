#pragma once
// The check before a race starts: every local player's chosen control set
// must be usable (a chosen wheel or gamepad installed and attached) and two
// split-screen players must not share one set. A failed check shows its
// warning box over the calling screen. Main thread only.

#include <cstdint>

class YMenuHost;
class YPlane;

/// Control sets of the profiles.
enum : int32_t { kControlsWheel = 3, kControlsGamepad1 = 4, kControlsGamepad2 = 5, kControlSets = 6 };

/// 1 when every check passes; 0 after the warning box was shown over plane
/// (later players are not looked at). Changes nothing else.
int32_t CheckControls(YMenuHost& host, YPlane* plane);
