#pragma once
// Adapter and display-mode records as the renderer base sees them.
//
// The back ends make them (EnumAdapters, EnumModes) and derive from them to
// keep the platform's own description; the renderer's lists own them.

#include <cstdint>

#include "core/YStr.h"

/// One adapter (display device) a back end can start on.
class YRendAdapter {
public:
    explicit YRendAdapter(const char* displayName = nullptr) : name(StrDup(displayName)) {}
    virtual ~YRendAdapter() { FreeOwnedString(&name); }
    YRendAdapter(const YRendAdapter&) = delete;
    YRendAdapter& operator=(const YRendAdapter&) = delete;

    char* name = nullptr;  ///< owned; shown in the graphics menu
};

/// One display mode of the selected adapter. The back ends list the
/// windowed modes first, then the full-screen ones.
class YDisplayMode {
public:
    YDisplayMode() = default;
    YDisplayMode(int32_t w, int32_t h, int32_t bpp, int32_t hz, int32_t inWindow)
        : width(w), height(h), bitsPerPixel(bpp), refresh(hz), windowed(inWindow)
    {}
    virtual ~YDisplayMode() = default;
    YDisplayMode(const YDisplayMode&) = delete;
    YDisplayMode& operator=(const YDisplayMode&) = delete;

    int32_t width = 0;         ///< pixels
    int32_t height = 0;        ///< pixels
    int32_t bitsPerPixel = 0;  ///< 15, 16, 24 or 32; 0 when the back end did not test depths
    int32_t refresh = 0;       ///< Hz; 0 for a windowed mode
    int32_t windowed = 0;      ///< 1 a window on the desktop, 0 full screen
};
