#pragma once
// YRoutePlace: a point located on the route graph (also the layout of a
// computer driver's goals). Route space.

#include <cstdint>

struct YRoutePlace {
    int32_t linkHint = -1;  ///< a link to locate at without geometry, -1 none
    int32_t located = -1;   ///< link index when >= 0, else ~segment index
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int32_t pathIndex = 0;
    float t = 0.0f;  ///< parameter on the located segment
    int32_t candidate = 0;
};
