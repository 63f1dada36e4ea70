// YRaceWorld: the effects its cars make.
#include "race/YRaceWorld.h"

#include "race/YCarEffects.h"

YEffect* YRaceWorld::NewEffect(int32_t classId) { return NewCarEffect(classId, fx.scene, fx.effects); }
