#pragma once
// CullBoxInView: the box test of the effects, the particle systems and the
// tyre tracks against one camera view: the view's four side planes (left,
// right, top, bottom; neither near nor far), then the clip volumes of the
// level's current occluder list, which the frame render gathers per view.

#include "core/YMath.h"

class YClipVolume;
class YView;

/// Results of CullBoxInView.
enum YBoxCull : int {
    kBoxVisible = 0,  ///< wholly inside the side planes, no occluder crossing it
    kBoxPartly = 1,   ///< crossing a side plane or an occluder
    kBoxHidden = 2,   ///< wholly outside a side plane or wholly inside an occluder
};

/// The view planes CullBoxInView tests, by index into the view's planes.
constexpr int kViewSidePlanes[4] = {1, 2, 4, 5};

/// Classifies the box (min, max) for the view; the occluders are count
/// clip volumes (null entries are skipped).
int CullBoxInView(const YView& view, const YBox& box, const YClipVolume* const* occluders = nullptr,
                  int occluderCount = 0);
