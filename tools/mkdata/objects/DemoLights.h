#pragma once
// The demo lights: the lamp object (a post with a point light on top) and
// the places of the loop's two lamps. Used by scrapvolt-mkdata and the
// tests.

#include <cstdint>
#include <vector>

/// The object file "lamp": node "lamp" (the post, solid) with the child
/// "lamp_light" (class 37) at the post's top.
std::vector<uint8_t> BuildLampObject();
/// The lamp light's 17 words as the object file stores them.
void DemoLampWords(uint32_t out[17]);
/// Height of the lamp light above the post's foot.
constexpr float kDemoLampHeight = 5.2f;
/// Where the loop's lamps stand: x, y and yaw, lamp i at out[i].
void DemoLampPlaces(float out[2][3]);
