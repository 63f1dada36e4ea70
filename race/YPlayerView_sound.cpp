// YPlayerView: the damage-zone warning sound, louder the longer the camera
// stays inside a damage sphere.

#include "race/YPlayerView.h"

#include <algorithm>
#include <cmath>

#include "audio/YSound.h"
#include "race/YRaceHost.h"
#include "race/YRaceSession.h"
#include "vehicles/YCar.h"

// Turns the type parameter into a sound id. The fraction is dropped first, so 3.9 counts as 3 and
// gives 279. Anything outside 1 to 7, or not a number, gives -1, which both callers take as no
// sound.
int32_t YPlayerView::ZoneSoundId(float type)
{
    static const int32_t kIds[7] = {277, 278, 279, 280, 285, 286, 287};
    const float t = std::trunc(type);
    return t >= 1.0f && t <= 7.0f ? kIds[static_cast<int>(t) - 1] : -1;
}

void YPlayerView::RegisterSounds()
{
    if (secondary)
        return;
    const YGameParams& g = session.gameParams;
    const int32_t id = ZoneSoundId(g[kGpDamageSoundType]);
    // A volume of zero could never be heard, so the sound is not registered.
    if (id >= 0 && g[kGpDamageSoundVolume] != 0.0f)
        host.Sound()->RegisterSoundId(id);
}

void YPlayerView::UpdateSound(const YMatrix34& listener)
{
    if (secondary)
        return;
    YSound& sound = *host.Sound();
    const YGameParams& g = session.gameParams;
    const int32_t play = session.net.PlayState();
    const bool off =
        (car && car->rescue.outOfPlay) || play == 0 || play == 2 || (flags & kDeparted) || zoneLevel <= 0.0f;
    const int32_t id = ZoneSoundId(g[kGpDamageSoundType]);
    // The voice has to be stopped here, as this path returns before the update below.
    if (off || id < 0) {
        if (zoneVoice != kNoVoice)
            sound.StopVoice(&zoneVoice);
        return;
    }
    float p[3], v[3];
    listener.TransformPoint(&cameraMatrix.m[9], p);
    listener.TransformPoint(camVelocity, v);
    // The volume reaches its full share at a zone level of 0.125; a level of 0.05 gives 0.4 before
    // the fade and the volume setting.
    const float volume = std::min(1.0f, 8.0f * zoneLevel) * host.SoundFade() * g[kGpDamageSoundVolume];
    // The low 16 bits of a voice hold its sound id, so a changed type ends the old sound first.
    if (zoneVoice != kNoVoice && static_cast<int32_t>(zoneVoice & 0xFFFF) != id)
        sound.StopVoice(&zoneVoice);
    sound.PlayOrUpdate3D(&zoneVoice, id, volume, p, v[0], v[1], v[2], 0);
}
