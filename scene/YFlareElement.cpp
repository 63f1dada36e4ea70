/*
 * Fills one flare element from plain values and frees its owned name on destruction.
 */
#include "scene/YFlareElement.h"

#include <algorithm>

#include "core/YStr.h"

YFlareElement::~YFlareElement() { FreeOwnedString(&name); }

void SetFlareElement(YFlareElement& e, const char* text, float position, float size, float red, float green, float blue,
                     float opacity)
{
    // Copied before the old name is freed, so text may be e.name itself.
    char* copy = StrDup(text);
    FreeOwnedString(&e.name);
    e.name = copy;
    e.color[0] = red * opacity;
    e.color[1] = green * opacity;
    e.color[2] = blue * opacity;
    e.position = position;
    e.size = size;
    e.opacity = opacity;
    e.texture = 0;
    // Taken before opacity applies.
    e.strength = std::max(red, std::max(green, blue));
}
