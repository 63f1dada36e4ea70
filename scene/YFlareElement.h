#pragma once
// One element of the level's lens flares: its texture, colour premultiplied
// by its opacity, position, size and strength (the largest unmultiplied
// channel). The flares themselves come with the level.

#include <cstdint>

struct YFlareElement {
    YFlareElement() = default;
    YFlareElement(const YFlareElement&) = delete;
    YFlareElement& operator=(const YFlareElement&) = delete;
    ~YFlareElement();

    int32_t texture = 0;
    char* name = nullptr;  ///< owned copy
    float color[3] = {};
    float position = 0.0f;
    float size = 0.0f;
    float opacity = 0.0f;
    float strength = 0.0f;
};

/// Stores a copy of the name, the colour times the opacity, position, size
/// and opacity; the texture handle becomes 0.
void SetFlareElement(YFlareElement& e, const char* name, float position, float size, float red, float green, float blue,
                     float opacity);
