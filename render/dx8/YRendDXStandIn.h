#pragma once
// Stand-in for the Direct3D 8 back end, to be replaced by it; not to be
// grown here. Without a device layer it finds no adapter, so the display
// start goes on with OpenGL, as on a PC without Direct3D.

#include "render/YRend.h"

class YRendDX : public YRend {
public:
    explicit YRendDX(YRendHost* host) : YRend(host) {}
};
