#pragma once
// The sound classes the application object holds: the sound manager, its
// voices and the collision sounds, and a stand-in for the music streamer
// as the application shell calls it, to be replaced by the music
// subsystem; the stand-in is not to be grown here.

#include <cstdint>

#include "audio/YCollisionSounds.h"
#include "audio/YSound.h"
#include "audio/YSoundVoice.h"

class YApp;

class YMusicStream {
public:
    explicit YMusicStream(YApp*) {}
    void SetSound(YSound* s) { m_sound = s; }
    int Start(int, int, int) { return 1; }
    void Stop() {}
    void StopPlayback() {}
    void UpdateVolume() {}

private:
    YSound* m_sound = nullptr;
};
