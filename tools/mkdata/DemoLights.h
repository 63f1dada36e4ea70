#pragma once
// The demo lights: the lamp object (a post with a point light on top), the
// places of the loop's two lamps, and the demo levels' light caches,
// baked from the levels as the game loads them. Used by scrapvolt-mkdata
// and the tests.

#include <cstdint>
#include <string>
#include <vector>

#include "scene/YLightCacheFormat.h"

/// The object file "lamp": node "lamp" (the post, solid) with the child
/// "lamp_light" (class 37) at the post's top.
std::vector<uint8_t> BuildLampObject();
/// The lamp light's 17 words as the object file stores them.
void DemoLampWords(uint32_t out[17]);
/// Height of the lamp light above the post's foot.
constexpr float kDemoLampHeight = 5.2f;
/// Where the loop's lamps stand: x, y and yaw, lamp i at out[i].
void DemoLampPlaces(float out[2][3]);

/// The light cache of a demo level at a detail index, baked from the
/// level loaded out of dataDir/obj as the game loads it: each terrain mesh
/// node's base colours (the level environment's ambient colour, plus its
/// object light times the facing where the sun reaches the vertex, from the
/// level file's light and the level's configuration at that detail, as the
/// game derives them) and every light's contribution levels. False when
/// the level or the configuration of dataDir cannot be read.
bool BuildDemoLightCache(const std::string& dataDir, const std::string& level, int detail, lightcache::Cache& out);
/// Writes obj/loop.D.lt and obj/arena.D.lt, D = 0, 1, 2.
bool WriteDemoLightCaches(const std::string& dataDir);
