#pragma once
// Stand-in for what the application shell calls of the player view (the
// camera parameter sets), to be replaced by the player view's own code; not
// to be grown here.

#include <cstdint>

#include "core/YCatalog.h"
#include "core/YConfig.h"
#include "core/YStr.h"
#include "race/YLevelEnv.h"
#include "race/YLevelGroup.h"
#include "race/YMissionDesc.h"
#include "race/YPlayerRoster.h"
#include "race/YRaceWorld.h"
#include "vehicles/YCarDesc.h"

inline void LoadCameraParamSets(int) {}
