#pragma once
// The demo data's texture database: the textures drawn by code here and
// those of every demo object, level and effect.

#include <string>

/// The demo textures: dir/text/db.ytx (ground, track, car paint, checkpoint,
/// the sky box "sky_01_" frames 0-4, clouds, smoke, shadow, spark and the
/// animated flame) and the detail-size lists dir/text/detail.ds0 .. ds2.
/// False, with a message on stderr, when a file cannot be written.
bool WriteDemoTextures(const std::string& dir);
