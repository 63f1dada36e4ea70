#pragma once
// The demo levels, the loop and the arena, with their race content, and
// every object file they place.

#include <string>
#include <vector>

#include "tools/mkdata/objects/LevelWriter.h"

/// Names of the demo levels ("loop", "arena").
const std::vector<std::string>& DemoLevelNames();
/// The demo level's writer; an empty one (no terrain) for an unknown name.
LevelFileWriter DemoLevel(const std::string& name);
/// Writes every demo level into dir/obj/NAME.hi.
bool WriteDemoLevels(const std::string& dir);
/// Writes every demo object into dir/obj/NAME.y: the props, effects, beams,
/// scene extras and the race's moving parts.
bool WriteDemoObjects(const std::string& dir);
