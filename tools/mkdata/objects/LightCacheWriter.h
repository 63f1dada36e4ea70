#pragma once
// Writer of light caches (scene/YLightCacheFormat.h): the records the
// reader parses, back into bytes. Used by scrapvolt-mkdata, the tests and
// the fuzz seeds. Pure functions.

#include <cstdint>
#include <vector>

#include "scene/YLightCacheFormat.h"

/// The file's bytes; names are cut to 31 characters.
std::vector<uint8_t> BuildLightCache(const lightcache::Cache& cache);

/// A contribution block with one level per vertex: runs of three or more
/// equal levels share one level byte.
std::vector<uint8_t> EncodeLightLevels(const std::vector<uint8_t>& levels);
