#pragma once
// The sound classes the application object holds: the sound manager, its
// voices, the collision sounds and the music streamer.

#include "audio/YCollisionSounds.h"
#include "audio/YMusicStream.h"
#include "audio/YSound.h"
#include "audio/YSoundVoice.h"
