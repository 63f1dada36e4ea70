// The car's sounds: the ids it registers and, once per sound update, its
// voices: engine, gear change, turbo, stabilizer, electric, rattle, one
// rolling and one braking voice for the four wheels, the one-shot
// requests and the gun.

#include "vehicles/YCar.h"

#include <algorithm>
#include <cmath>

#include "audio/YSound.h"
#include "audio/YSoundVoice.h"
#include "core/YMath.h"
#include "fx/YGameParams.h"
#include "fx/YTerrainMaterials.h"
#include "platform/PlatRand.h"
#include "vehicles/YCarHost.h"
#include "vehicles/YCarParamIds.h"
#include "vehicles/YPhysicsHost.h"
#include "vehicles/YPhysicsMath.h"

namespace {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

/// t of a names parameter when 1 <= t <= last, else 0 (the table's
/// maximum names nothing).
int32_t TypeOf(float value, int32_t last)
{
    // The cast drops the fraction, so 3.9 names type 3.
    const int32_t t = static_cast<int32_t>(value);
    return t >= 1 && t <= last ? t : 0;
}

// Types 1 to 56 give ids 193 to 248; 0 means no sound, here and in the helpers below.
int32_t EngineSound(float v) { return TypeOf(v, 56) ? 192 + TypeOf(v, 56) : 0; }
int32_t GearChangeSound(float v) { return TypeOf(v, 3) ? 248 + TypeOf(v, 3) : 0; }
int32_t TurboLayerSound(float v) { return TypeOf(v, 3) ? 258 + TypeOf(v, 3) : 0; }
int32_t TurboStartSound(float v) { return TypeOf(v, 2) ? 261 + TypeOf(v, 2) : 0; }
int32_t ElectricSound(float v)
{
    static constexpr int32_t kIds[7] = {277, 278, 279, 280, 285, 286, 287};
    const int32_t t = TypeOf(v, 7);
    return t ? kIds[t - 1] : 0;
}
// Two id ranges: types 1 to 4 give 308 to 311, types 5 to 17 give 264 to 276.
int32_t PickSound(float v)
{
    const int32_t t = TypeOf(v, 17);
    return t == 0 ? 0 : t <= 4 ? 307 + t : 259 + t;
}
// Types 1 to 8 give ids 288 to 295, types 9 to 15 give 308 to 314.
int32_t FireSound(float v)
{
    const int32_t t = TypeOf(v, 15);
    return t == 0 ? 0 : t <= 8 ? 287 + t : t <= 12 ? 299 + t : 299 + t;
}
int32_t RollingSound(float v) { return TypeOf(v, 6) ? 168 + TypeOf(v, 6) : 0; }

/// The type and volume parameters of one-shot request i.
struct OneShot {
    // These are indices into the car's parameters; -1 in a random field means no spread. The fire
    // flag selects FireSound over PickSound for the type.
    int32_t type, volume, volumeRand, freqRand;
    bool fire;
};
// The order is that of oneShotRequests and oneShotVoices, so entries can't be moved alone. Entry 0
// is the rescue that ResetAndPlace requests, and entry 11 is the gun, which UpdateSound handles
// separately.
constexpr OneShot kOneShots[YCar::kOneShotSounds] = {
    {carp::kSoundPickAutoRescueType, carp::kSoundPickAutoRescueVolume, -1, -1, false},
    {carp::kSoundPickInvType, carp::kSoundPickInvVolume, -1, -1, false},
    {carp::kSoundPickTurboType, carp::kSoundPickTurboVolume, -1, -1, false},
    {carp::kSoundPickHealthType, carp::kSoundPickHealthVolume, -1, -1, false},
    {carp::kSoundPickLapType, carp::kSoundPickLapVolume, -1, -1, false},
    {carp::kSoundPickPickType, carp::kSoundPickPickVolume, -1, -1, false},
    {carp::kSoundPickWeaponType, carp::kSoundPickWeaponVolume, -1, -1, false},
    {carp::kSoundPickWeaponType, carp::kSoundPickWeaponVolume, -1, -1, false},
    {carp::kSoundPickWeaponType, carp::kSoundPickWeaponVolume, -1, -1, false},
    {carp::kSoundPickWeaponType, carp::kSoundPickWeaponVolume, -1, -1, false},
    {carp::kSoundPickWeaponType, carp::kSoundPickWeaponVolume, -1, -1, false},
    {carp::kSoundFireGunType, carp::kSoundFireGunVolume, -1, -1, true},
    {carp::kSoundFireRocketType, carp::kSoundFireRocketVolume, carp::kSoundFireRocketVolumeRand,
     carp::kSoundFireRocketFreqRand, true},
    {carp::kSoundFireAutoRocketType, carp::kSoundFireAutoRocketVolume, carp::kSoundFireAutoRocketVolumeRand,
     carp::kSoundFireAutoRocketFreqRand, true},
    {carp::kSoundFireBombType, carp::kSoundFireBombVolume, carp::kSoundFireBombVolumeRand, carp::kSoundFireBombFreqRand,
     true},
};

}  // namespace

// Gives a random factor from 1 - R to 1 + R in 1024 steps; R = 0.2 gives 0.8 to 1.2.
float YCar::RandomFactor(float R)
{
    const uint32_t r = (((NextSeed() >> 16) & 0x7FFF) >> 2) & 0x3FF;
    return 1.0f - R + R * static_cast<float>(r) * 2.0f / 1023.0f;
}

// Returns four values: volume at the lowest and highest revs, then pitch at both. Group 0 is
// neutral, 1 to 3 serve gears with direction 0, and 4 to 10 the gears with direction set. Gear 5
// with direction set takes group 8, 32 floats in. Higher gears share the last group of their kind.
const float* YCar::EngineSoundGroup() const
{
    const float* p = carParams.data();
    const int32_t g = drive.gear;
    int32_t group = 0;  // neutral
    if (g > 0)
        group = drive.direction ? 3 + std::min(g, 7) : std::min(g, 3);
    return &p[carp::kSoundGear0VolumeMinRph + 4 * group];
}

// Registers the ids that UpdateSound and PlayImpactSound can ask for, using the same helpers, so a
// change to an id or a condition there belongs here too. Most sounds with zero volume are left
// out.
void YCar::RegisterSounds()
{
    YSound* sound = app ? app->Sound() : nullptr;
    if (!sound)
        return;
    const float* p = carParams.data();
    auto reg = [sound](int32_t id) {
        if (id > 0)
            sound->RegisterSoundId(id);
    };
    if (p[carp::kSoundGearChangeVolume] != 0.0f)
        reg(GearChangeSound(p[carp::kSoundGearChangeType]));
    reg(EngineSound(p[carp::kSoundGearType]));
    const int32_t mode = static_cast<int32_t>(p[carp::kSoundTurboMode]);
    // Turbo modes: 1 replaces the engine sound, 2 adds a layer, 3 plays a start sound, and 4
    // replaces the engine sound and plays the start sound.
    if (mode == 1 || mode == 4)
        reg(EngineSound(p[carp::kSoundTurboReplaceType]));
    if (p[carp::kSoundTurboVolume] != 0.0f) {
        if (mode == 2)
            reg(TurboLayerSound(p[carp::kSoundTurboLayerType]));
        if (mode == 3 || mode == 4)
            reg(TurboStartSound(p[carp::kSoundTurboStartType]));
    }
    if (p[carp::kSoundStabilizeVolume] != 0.0f)
        reg(ElectricSound(p[carp::kSoundStabilizeType]));
    if (p[carp::kSoundElectroVolumeA] != 0.0f)
        reg(ElectricSound(p[carp::kSoundElectroTypeA]));
    if (p[carp::kSoundElectroVolumeB] != 0.0f)
        reg(ElectricSound(p[carp::kSoundElectroTypeB]));
    for (const OneShot& o : kOneShots)
        if (p[o.volume] != 0.0f)
            reg(o.fire ? FireSound(p[o.type]) : PickSound(p[o.type]));
    if (p[carp::kSoundRattleDamage0Volume] != 0.0f || p[carp::kSoundRattleDamage1Volume] != 0.0f ||
        p[carp::kSoundRattleShake0Volume] != 0.0f || p[carp::kSoundRattleShake1Volume] != 0.0f) {
        const int32_t t = TypeOf(p[carp::kSoundRattleType], 2);
        if (t)
            reg(kRattleSoundIds[t - 1]);
    }
    // Each layer holds three values in a row (type, volume, weight), hence the step of 3. A layer
    // with no weight could not be drawn.
    for (int layer = 0; layer < kCollisionSounds; ++layer) {
        const float type = p[carp::kSoundCollisionAType + 3 * layer];
        if (TypeOf(type, 48) && p[carp::kSoundCollisionAVolume + 3 * layer] > 0.01f &&
            p[carp::kSoundCollisionAWeight + 3 * layer] != 0.0f)
            reg(kCollisionSoundBase + TypeOf(type, 48));
    }
    // The braking voice's fixed id, used at the end of the wheel step.
    reg(190);
    const YTerrainMaterials* materials = carHost ? &carHost->TerrainMaterials() : nullptr;
    // The car may drive onto any material, so the rolling sounds of all of them are registered.
    if (materials)
        for (int m = 0; m < YTerrainMaterials::kCount; ++m)
            reg(RollingSound(materials->Material(m).values[kTerrSoundRollingType]));
}

// Called once per sound update. It turns the car's state and the queued requests into voice
// changes, and clears most requests as it goes. Fades and smoothing are kept in members between
// calls.
void YCar::UpdateSound(const YMatrix34& listener)
{
    YSound* sound = app ? app->Sound() : nullptr;
    if (!sound)
        return;
    const float* p = carParams.data();
    const YCarRules rules = carHost ? carHost->CarRules() : YCarRules{};
    const float F = app->SoundFade();
    const float clock = app->AppClock();
    const float now = app->GameTime();
    // A stopped voice keeps its instance bits; its sound part is all ones.
    auto noVoice = [](uint32_t h) { return (h & 0xFFFF) == 0xFFFF; };
    // A handle holds the sound id in its low 16 bits and the instance in its high 16, so the id
    // being played can be read back from it.
    auto voiceSound = [&noVoice](uint32_t h) { return noVoice(h) ? -1 : static_cast<int32_t>(h & 0xFFFF); };
    auto toListener = [&listener](const float w[3], float out[3]) { listener.TransformPoint(w, out); };

    // 1. Listener space.
    float P[3], V[3];
    toListener(state.pos, P);
    // A velocity is a direction, so it gets the listener's rotation without the translation.
    for (int i = 0; i < 3; ++i)
        V[i] = state.vel[0] * listener.m[i] + state.vel[1] * listener.m[3 + i] + state.vel[2] * listener.m[6 + i];
    // The impact voice is stored as two halves. They are joined for the call and split again,
    // because UpdateVoice takes the handle by pointer and may change it.
    uint32_t impact = static_cast<uint32_t>(damage.voiceSample) | static_cast<uint32_t>(damage.voiceInstance) << 16;
    if (impact != kNoVoice) {
        sound->UpdateVoice(&impact, -1.0f, P, V[0], V[1], V[2]);
        damage.voiceSample = static_cast<uint16_t>(impact & 0xFFFF);
        damage.voiceInstance = static_cast<uint16_t>(impact >> 16);
    }

    // 2. Silence.
    const bool quiet = rules.racePhase == 0 || rules.racePhase == 2 || IsRemote();
    // Quiet silences the whole car, muted also covers a car out of play. The rescue sound needs
    // the difference.
    const bool muted = quiet || rescue.outOfPlay;

    // 3. Gear change, once its voice is free.
    uint32_t& gearVoice = voices[kVoiceGear];
    const int32_t gearSound = GearChangeSound(p[carp::kSoundGearChangeType]);
    // A voice that has finished keeps its handle, so it is released here to let the next gear
    // change sound.
    if (!noVoice(gearVoice) && !sound->IsVoicePlaying(gearVoice))
        sound->StopVoice(&gearVoice);
    // The request stays set while the previous sound is still playing, so it is delayed rather
    // than lost.
    if (drive.gearSoundRequest && gearSound && p[carp::kSoundGearChangeVolume] != 0.0f && noVoice(gearVoice)) {
        sound->Play3DSound(&gearVoice, gearSound, P[0], P[1], P[2],
                           Clamp(p[carp::kSoundGearChangeVolume] * 10.0f, 0.0f, 1.0f) * F, 0, 0, 0, 0);
        drive.gearSoundRequest = 0;
    } else if (!noVoice(gearVoice)) {
        sound->UpdateVoice(&gearVoice, -1.0f, P, V[0], V[1], V[2]);
    }

    // 4-6. The engine.
    uint32_t& engineVoice = voices[kVoiceEngine];
    const int32_t mode = static_cast<int32_t>(p[carp::kSoundTurboMode]);
    const bool replace = race.turbo && (mode == 1 || mode == 4);
    // By default the target is the sound already playing, at volume 0. A muted engine therefore
    // fades out instead of being cut off.
    int32_t target = voiceSound(engineVoice);
    float targetVolume = 0.0f, targetPitch = 1.0f;
    const int32_t baseSound = EngineSound(p[carp::kSoundGearType]);
    const int32_t turboSound = EngineSound(p[carp::kSoundTurboReplaceType]);
    if (baseSound && !muted && !(replace && !turboSound)) {
        const float minR = p[carp::kEngineMinRph], maxR = p[carp::kEngineMaxRph];
        // Position within the rev range, 0 to 1. The 0.001 avoids a division by zero when both
        // limits are equal.
        const float r = Clamp((gauges.smoothedNeedle - minR) / (maxR - minR + 0.001f), 0.0f, 1.0f);
        // Maps a load of -15 to 15 onto 0 to 1; no load gives 0.5.
        const float L = Clamp((gauges.load + 15.0f) / 30.0f, 0.0f, 1.0f);
        const float* g = EngineSoundGroup();
        target = replace ? turboSound : baseSound;
        const float amVol = p[carp::kSoundGearAmVolRpm], amFreq = p[carp::kSoundGearAmFreqRpm];
        // Volume follows the revs between the group's two values and is then scaled by load. amVol
        // is the share that remains at the lowest load: with 0.4 and L = 0.5 the factor is 0.7.
        // Pitch works the same way.
        targetVolume = (g[0] + (g[1] - g[0]) * r) * p[carp::kSoundGearVolume] * p[carp::kSoundGearAmVolThrotle] *
                       ((1.0f - amVol) * L + amVol);
        targetPitch = (g[2] + (g[3] - g[2]) * r) * p[carp::kSoundGearFreq] * p[carp::kSoundGearAmFreqThrotle] *
                      ((1.0f - amFreq) * L + amFreq);
    }
    // Inertia 0 to 1 gives k from 0.8 to 0.9999, the part of the gap that remains after one
    // update. At inertia 0 a fifth of the gap closes each time.
    const float k = p[carp::kSoundGearInertia] * 0.1999f + 0.8f;
    engineVolume = (engineVolume - targetVolume) * k + targetVolume;
    enginePitch = (enginePitch - targetPitch) * k + targetPitch;
    // The voice is restarted when its sound changes, as when the turbo replaces the engine sound.
    // The smoothed volume carries over, so the switch does not jump in level.
    if (target > 0 && voiceSound(engineVoice) != target) {
        if (engineVoice != kNoVoice)
            sound->StopVoice(&engineVoice);
        sound->Play3DSound(&engineVoice, target, P[0], P[1], P[2], F * engineVolume, 1, 0, 0, 0);
    }
    if (YSoundVoice* v = engineVoice != kNoVoice ? sound->FindVoice(engineVoice) : nullptr) {
        v->SetPitch(enginePitch);
        v->SetVolume(F * engineVolume);
        v->SetPosition(P);
        v->SetVelocity(V);
    }

    // 7. Turbo.
    uint32_t& turboVoice = voices[kVoiceTurbo];
    const float turboVolume = p[carp::kSoundTurboVolume];
    const float turboDelay = p[carp::kSoundTurboDelay];
    // Mode 1 plays nothing on the turbo voice, since the engine voice already carries the
    // replacement. Its id just lets the block below keep the turbo's on and off times.
    int32_t modeSound = 0;
    if (mode == 1)
        modeSound = turboSound;
    else if (mode == 2)
        modeSound = TurboLayerSound(p[carp::kSoundTurboLayerType]);
    else if (mode == 3 || mode == 4)
        modeSound = TurboStartSound(p[carp::kSoundTurboStartType]);
    if (muted || turboVolume < 0.01f || mode == 0 || modeSound == 0) {
        if (turboVoice != kNoVoice)
            sound->StopVoice(&turboVoice);
    } else if (race.turbo) {
        const bool first = !race.turboSoundOn;
        // The switch-on time is stamped once and starts the fade-in.
        if (first)
            race.turboSoundTime = clock;
        if (mode == 2) {
            // Fades in linearly: 0.25 after the start with a delay of 0.5 gives half volume. A
            // delay of 0 gives full volume at once and avoids the division.
            const float vol = turboDelay > 0.0f ? std::min((clock - race.turboSoundTime) / turboDelay, 1.0f) : 1.0f;
            if (voiceSound(turboVoice) != modeSound && turboVoice != kNoVoice)
                sound->StopVoice(&turboVoice);
            sound->PlayOrUpdate3D(&turboVoice, modeSound, vol * turboVolume * F, P, V[0], V[1], V[2], 0);
        } else if (mode == 3 || mode == 4) {
            // The start sound is played once per activation; later updates just move it.
            if (first) {
                if (turboVoice != kNoVoice)
                    sound->StopVoice(&turboVoice);
                sound->Play3DSound(&turboVoice, modeSound, P[0], P[1], P[2], F * turboVolume, 0, 0, 0, 0);
            } else if (turboVoice != kNoVoice) {
                sound->UpdateVoice(&turboVoice, -1.0f, P, V[0], V[1], V[2]);
            }
        }
        race.turboSoundOn = 1;
    } else {
        // The time is stamped again at switch-off, so it now measures the fade-out.
        if (race.turboSoundOn)
            race.turboSoundTime = clock;
        race.turboSoundOn = 0;
        if (turboVoice != kNoVoice) {
            const float d = clock - race.turboSoundTime;
            // With a delay of 0 this test fails and the voice stops, so the division is not
            // reached.
            if (d < turboDelay)
                sound->UpdateVoice(&turboVoice, (1.0f - d / turboDelay) * turboVolume * F, P, V[0], V[1], V[2]);
            else
                sound->StopVoice(&turboVoice);
        }
    }

    // 8. Stabilizer hum with the drift marker.
    uint32_t& stabVoice = voices[kVoiceStabilizer];
    const int32_t stabSound = ElectricSound(p[carp::kSoundStabilizeType]);
    const float stabVolume = p[carp::kSoundStabilizeVolume];
    if (muted || stabVolume < 0.01f || !stabSound) {
        if (stabVoice != kNoVoice)
            sound->StopVoice(&stabVoice);
    } else if (drive.driftMarker) {
        // Works like the turbo fade, but is timed by game time from driftTime and has separate
        // delays for start and end.
        const float delay = p[carp::kSoundStabilizeDelay];
        const float vol = delay > 0.0f ? std::min((now - drive.driftTime) / delay, 1.0f) : 1.0f;
        if (voiceSound(stabVoice) != stabSound && stabVoice != kNoVoice)
            sound->StopVoice(&stabVoice);
        sound->PlayOrUpdate3D(&stabVoice, stabSound, vol * stabVolume * F, P, V[0], V[1], V[2], 0);
    } else if (stabVoice != kNoVoice) {
        const float d = now - drive.driftTime, end = p[carp::kSoundStabilizeDelayEnd];
        if (d < end)
            sound->UpdateVoice(&stabVoice, (1.0f - d / end) * stabVolume * F, P, V[0], V[1], V[2]);
        else
            sound->StopVoice(&stabVoice);
    }

    // 9. Electric voices: A the beam, B a station's shock.
    const int32_t flags[2] = {drive.electricFiring, stationShock};
    for (int s = 0; s < 2; ++s) {
        uint32_t& v = voices[kVoiceElectricA + s];
        // The A and B parameters alternate type and volume, hence the step of 2.
        const float vol = p[carp::kSoundElectroVolumeA + 2 * s];
        const int32_t id = ElectricSound(p[carp::kSoundElectroTypeA + 2 * s]);
        if (!muted && vol > 0.01f && id && flags[s])
            sound->PlayOrUpdate3D(&v, id, vol * F, P, V[0], V[1], V[2], 0);
        else if (v != kNoVoice)
            sound->StopVoice(&v);
    }
    // Both flags last for one update and must be set again to keep the sound going.
    drive.electricFiring = 0;
    stationShock = 0;

    // 10. Rattle.
    uint32_t& rattleVoice = voices[kVoiceRattle];
    if (rattleVoice != kNoVoice) {
        // The level is capped before the random factor is applied, so the spread can go above the
        // maximum volume.
        const float level = std::min(muted ? 0.0f : rattle * 5.0f, p[carp::kSoundRattleMaxVolume]);
        float vol = level * RandomFactor(p[carp::kSoundRattleVolumeRand]);
        if (vol > 1e-20f && !muted) {
            vol *= F;
            const float pitch = RandomFactor(p[carp::kSoundRattleFreqRand]);
            // Volume and pitch are drawn anew each update, which makes the rattle irregular.
            if (YSoundVoice* v = sound->FindVoice(rattleVoice)) {
                v->SetVolume(vol);
                v->StartBuffer();
                v->SetPosition(P);
                v->SetVelocity(V);
                v->SetPitch(pitch);
            }
        } else if (YSoundVoice* v = sound->FindVoice(rattleVoice)) {
            // Stop on the voice itself leaves the handle in place, so StartBuffer can resume it.
            // StopVoice would give the handle up.
            v->Stop();
        }
    }

    // 11. Wheels.
    const YGameParams& game = Game();
    // The ceiling for the braking level rises with the brakes in use, up to kGpSoundBrakeB.
    const float Bmax = std::min(game[kGpSoundBrakeA] + drive.handbrake * p[carp::kBrakeHandScale] + drive.frontBrake,
                                game[kGpSoundBrakeB]);
    const YTerrainMaterials* materials = carHost ? &carHost->TerrainMaterials() : nullptr;
    int32_t chosen = 0;
    float chosenPriority = 0.0f, chosenLevel = 0.0f;
    float rollSum = 0.0f, brakeSum = 0.0f, rollAt[3] = {}, brakeAt[3] = {};
    const float speed = FastVectorLength(state.vel);
    for (int w = 0; w < kWheels && materials; ++w) {
        YWheelState& s = wheels[w];
        const float* mv = materials->Material(s.contact.Material()).values;
        const YWheelMount& m = mounts[w];
        float local[3], ground[3];
        // The wheel's lowest point along its suspension axis, in car space; the next lines bring
        // it into the world.
        for (int i = 0; i < 3; ++i)
            local[i] = m.restPoint[i] + m.Axis()[i] * (s.travel - m.radius);
        Mul3x3Vec(state.rot, local, ground);
        for (int i = 0; i < 3; ++i)
            ground[i] += state.pos[i];
        const int32_t rollId = RollingSound(mv[kTerrSoundRollingType]);
        float a = 0.0f;
        if (s.contact.contact && rollId && !muted) {
            const float atSpeed = mv[kTerrSoundRollingVolumeAtSpeed];
            // Louder with load and speed, reaching its full value a little above atSpeed. At half
            // that speed the factor is 0.495; the 0.005 keeps a nearly standing car silent. An
            // atSpeed of 0 means speed does not matter.
            a = mv[kTerrSoundRollingVolume] * s.loadFactor * 2.0f *
                Clamp((atSpeed != 0.0f ? speed / atSpeed : 1.0f) - 0.005f, 0.0f, 1.0f);
        }
        a = Clamp(a * F * 5.0f, 0.0f, 1.0f);
        // Moves 7% of the way each update, so rolling swells and fades softly, while braking below
        // moves 50% and reacts quickly.
        s.rollingLevel += (a - s.rollingLevel) * 0.07f;
        if (rollId) {
            const float prio = mv[kTerrSoundRollingPriority];
            // The four wheels share one voice, so the material with the highest priority wins, and
            // at equal priority the louder wheel. Ground contact is not asked for, so the sound
            // keeps its id while its level fades after a jump.
            if (!chosen || prio > chosenPriority || (prio == chosenPriority && s.rollingLevel > chosenLevel)) {
                chosen = rollId;
                chosenPriority = prio;
                chosenLevel = s.rollingLevel;
            }
        }
        float b = 0.0f;
        if (s.contact.contact && mv[kTerrSoundBrakingType] != 0.0f && !muted)
            b = s.skid * 5.0f;
        // The upper limit is kept at or above zero, so Clamp gets a valid range.
        b = Clamp(b * F * mv[kTerrSoundBrakingVolume], 0.0f, std::max(Bmax, 0.0f));
        s.brakingLevel += (b - s.brakingLevel) * 0.5f;
        rollSum += s.rollingLevel;
        brakeSum += s.brakingLevel;
        for (int i = 0; i < 3; ++i) {
            // Positions are summed with their levels as weights; groundVoice divides by the sum to
            // get the centre of the noise.
            rollAt[i] += ground[i] * s.rollingLevel;
            brakeAt[i] += ground[i] * s.brakingLevel;
        }
    }

    // 12-13. The rolling and the braking voice.
    auto groundVoice = [&](uint32_t& v, int32_t id, float sum, float at[3], bool atCar) {
        float wpos[3], lpos[3];
        // atCar is set when the sum is zero or too small to divide by, and the car's own position
        // is used instead.
        for (int i = 0; i < 3; ++i)
            wpos[i] = atCar ? state.pos[i] : at[i] / sum;
        toListener(wpos, lpos);
        // A quarter of the sum is the mean of the four wheels: four levels of 0.5 give 0.5. A
        // silent voice keeps running at volume 0 and needs no restart.
        const float vol = muted ? 0.0f : std::min(sum * 0.25f, 1.0f) * F;
        if (!id) {
            if (v != kNoVoice)
                sound->StopVoice(&v);
            return;
        }
        if (voiceSound(v) == id) {
            sound->UpdateVoice(&v, vol, lpos, V[0], V[1], V[2]);
        } else {
            if (v != kNoVoice) {
                // The volume is set to 0 before the stop, so the old sound is silent when the new
                // one starts.
                sound->SetVoiceVolumeByHandle(v, 0.0f);
                sound->StopVoice(&v);
            }
            sound->Play3DSound(&v, id, lpos[0], lpos[1], lpos[2], vol, 1, 0, 0, 0);
        }
    };
    groundVoice(voices[kVoiceRolling], chosen, rollSum, rollAt, rollSum <= 0.01f);
    groundVoice(voices[kVoiceBraking], 190, brakeSum, brakeAt, brakeSum == 0.0f);

    // 14. One-shot requests.
    for (int i = 0; i < kOneShotSounds; ++i) {
        // The gun repeats while firing, so it has its own step below.
        if (i == 11)
            continue;
        uint32_t& v = oneShotVoices[i];
        if (!oneShotRequests[i]) {
            if (v != kNoVoice)
                sound->UpdateVoice(&v, -1.0f, P, V[0], V[1], V[2]);
            continue;
        }
        const OneShot& o = kOneShots[i];
        // ResetAndPlace requests the rescue sound right after taking the car out of play, so muted
        // would suppress it every time.
        const bool silent = i == 0 ? quiet : muted;
        const int32_t id = o.fire ? FireSound(p[o.type]) : PickSound(p[o.type]);
        if (!silent && id && p[o.volume] != 0.0f) {
            if (v != kNoVoice) {
                sound->SetVoiceVolumeByHandle(v, 0.0f);
                sound->StopVoice(&v);
            }
            float vol = p[o.volume] * F;
            if (o.volumeRand >= 0)
                vol *= RandomFactor(p[o.volumeRand]);
            sound->Play3DSound(&v, id, P[0], P[1], P[2], vol, 0, 0, 0, 0);
            if (o.freqRand >= 0) {
                const float pitch = RandomFactor(p[o.freqRand]);
                // Pitch can be set just after the start, and FindVoice may return null if the
                // voice did not start.
                if (YSoundVoice* sv = v != kNoVoice ? sound->FindVoice(v) : nullptr)
                    sv->SetPitch(pitch);
            }
        }
        // A request that could not be played is dropped too, so it does not sound late once the
        // car is heard again.
        oneShotRequests[i] = 0;
    }

    // 15. The gun.
    uint32_t& gun = oneShotVoices[11];
    if (oneShotRequests[11]) {
        const int32_t id = FireSound(p[carp::kSoundFireGunType]);
        if (id && p[carp::kSoundFireGunVolume] != 0.0f) {
            if (voiceSound(gun) != id && gun != kNoVoice)
                sound->StopVoice(&gun);
            // Further shots keep the same voice going instead of starting a new one.
            sound->PlayOrUpdate3D(&gun, id, F * p[carp::kSoundFireGunVolume], P, V[0], V[1], V[2], 0);
            lastGunSoundTime = clock;
        }
        oneShotRequests[11] = 0;
    } else if (gun != kNoVoice && clock - lastGunSoundTime >= p[carp::kSoundFireTimeEnd]) {
        sound->StopVoice(&gun);
    }
}

// Plays one weighted random variant of the impact sound, with a volume built from the two
// strengths and the push depth.
void YCar::PlayImpactSound(float partner, float own)
{
    YSound* sound = app ? app->Sound() : nullptr;
    if (!sound || collisionSoundCount <= 0)
        return;
    const YGameParams& g = Game();
    const float* P = carParams.data();
    float vol =
        (g[kGpSoundCollisionBias] + g[kGpSoundCollisionScaleObject] * partner +
         g[kGpSoundCollisionScaleTerrain] * own * 50.0f + g[kGpSoundCollisionScaleDisp] * contact.pushDepth * 2.0f) *
        P[carp::kSoundCollisionVolume];
    // A variant by its weight, taken when its repeat delay has passed; the
    // last one taken of four tries wins.
    const float clock = app->AppClock();
    const int32_t n = std::min(collisionSoundCount, kCollisionSounds);
    int32_t chosen = -1;
    for (int t = 0; t < 4; ++t) {
        // x runs from 0 to 8191 and the first cumulative weight above it wins, so the weights must
        // ascend. With weights of 4096 and 8192, x = 5000 picks the second variant.
        const int32_t x = plat::Rand() & 0x1FFF;
        for (int32_t i = 0; i < n; ++i)
            if (collisionSounds[i].cumulativeWeight > x) {
                if (clock - collisionSounds[i].lastPlayTime > g[kGpSoundRepeatDelay])
                    chosen = i;
                break;
            }
    }
    // If all four tries fail, the last variant with a sound that was not played at this very
    // moment is taken, regardless of the repeat delay.
    for (int32_t i = n - 1; chosen < 0 && i >= 0; --i)
        if (collisionSounds[i].soundId != -1 && collisionSounds[i].lastPlayTime < clock)
            chosen = i;
    if (chosen < 0)
        return;
    YCarCollisionSound& v = collisionSounds[chosen];
    // The same spread as RandomFactor, drawn from the same bits of the seed.
    auto spread = [this](float r) {
        return 1.0f - r + r * static_cast<float>((NextSeed() >> 18) & 1023) * 2.0f / 1023.0f;
    };
    vol *= v.volume * spread(P[carp::kSoundCollisionVolumeRand]);
    vol = std::min(vol, 1.0f) * app->SoundFade();
    // Impacts at or below 0.1 are dropped without updating lastPlayTime, so a faint one does not
    // block a louder one after it.
    if (v.soundId == -1 || !(vol > 0.1f))
        return;
    // A quieter impact that is still sounding is raised to the new volume first.
    if (collisionVoice != kNoVoice && sound->IsVoicePlaying(collisionVoice) &&
        sound->GetVoiceVolume(collisionVoice) < vol)
        sound->SetVoiceVolumeByHandle(collisionVoice, vol);
    // The position is passed in world space, whereas UpdateSound passes its voices in listener
    // space; the second flag after the volume differs as well.
    sound->Play3DSound(&collisionVoice, v.soundId, state.pos[0], state.pos[1], state.pos[2], vol, 0, 1, 0, 0);
    v.lastPlayTime = clock;
    if (YSoundVoice* voice = sound->FindVoice(collisionVoice))
        voice->SetPitch(spread(P[carp::kSoundCollisionFreqRand]));
}
