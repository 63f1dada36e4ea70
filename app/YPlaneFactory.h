#pragma once
// The plane factory: every menu screen by its plane id, built on the
// application. The states reach it through their host.

#include <cstdint>

class YApp;
class YPlane;

/// Builds the menu screen with the given id (1..33 but 15); null otherwise.
YPlane* CreatePlane(int32_t id, YApp* app);
