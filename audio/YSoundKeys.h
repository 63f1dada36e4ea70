#pragma once
// The configuration keys the sound manager reads.

#include "core/YConfigKey.h"

namespace soundkeys {

constexpr YIntKey kSpeakerConfig{"sound", "speakerConfig", 4, 0, 8, "speaker layout handed to the sound device"};

}  // namespace soundkeys
