#pragma once
// The level's two ambient sound slots A and B: the level environment
// values that choose and shape each slot's looping sound.

#include <cstdint>

#include "race/YLevelEnv.h"

struct YAmbientSlot {
    int32_t type, volumeMax, volumeMin, time0, time1;
};

inline constexpr YAmbientSlot kAmbientSlots[2] = {
    {kEnvSoundAmbientAType, kEnvSoundAmbientAVolumeMax, kEnvSoundAmbientAVolumeMin, kEnvSoundAmbientATime0,
     kEnvSoundAmbientATime1},
    {kEnvSoundAmbientBType, kEnvSoundAmbientBVolumeMax, kEnvSoundAmbientBVolumeMin, kEnvSoundAmbientBTime0,
     kEnvSoundAmbientBTime1},
};

/// The sound a slot of this type plays: 99 + type for types 1..21
/// (truncated), -1 for any other value.
inline int32_t AmbientSlotSound(float type)
{
    if (!(type >= 1.0f && type < 22.0f))
        return -1;
    return 99 + static_cast<int32_t>(type);
}
