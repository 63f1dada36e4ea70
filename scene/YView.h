#pragma once
// YView: a camera view of the level as the scene walks and the visuals see
// it. Holds what the renderer reads (YRendView: camera matrix, position,
// planes); the camera views add their modes and set-up.

#include "render/YRendTypes.h"

class YView : public YRendView {
public:
    /// Distance factor of the level-of-detail switches (1 / zoom).
    float inverseZoom = 1.0f;
};
