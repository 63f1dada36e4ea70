#pragma once
// The demo levels' light caches, baked from the levels as the game loads
// them and lit by the level environment as the game derives it. Used by
// scrapvolt-mkdata and the tests.

#include <string>

#include "scene/YLightCacheFormat.h"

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
