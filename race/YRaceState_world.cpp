// YRaceState: the race's weapons and defences, its rescue points, the
// level's ambient sounds, the load progress observers and the input
// script.
#include "race/YRaceState.h"

#include <cmath>
#include <string>

#include "audio/YSound.h"
#include "audio/YSoundVoice.h"
#include "core/YLog.h"
#include "platform/PlatEventScript.h"
#include "platform/PlatTime.h"
#include "race/YAmbientSlots.h"
#include "race/YDefencePlaces.h"
#include "race/YLevelEnv.h"
#include "race/YRaceHost.h"
#include "race/YRaceSession.h"
#include "race/YWeaponWorld.h"
#include "render/YTextureManager.h"
#include "state/YPlane.h"
#include "state/YStateHost.h"
#include "vehicles/YCar.h"
#include "vehicles/YDefenceKinds.h"

namespace {

/// The sound id an ambient slot plays, or -1.
int32_t AmbientSound(const YLevelEnv& env, const YAmbientSlot& a)
{
    return YRaceState::AmbientSoundId(env.Value(a.type));
}

}  // namespace

int32_t YRaceState::AmbientSoundId(float value) { return AmbientSlotSound(value); }

// Lets a volume drift between lo and hi on two sine waves. Their sum lies between -2 and 2, which
// the scaling maps to 0 to 1: with hi 1, lo 0.2 and both sines at 0 the result is 0.6 times
// factor. A time of 0 drops its wave instead of dividing by zero.
float YRaceState::AmbientVolume(float hi, float lo, float t0, float t1, float t, float factor)
{
    const float s0 = t0 != 0.0f ? std::sin(t / t0) : 0.0f, s1 = t1 != 0.0f ? std::sin(t / t1) : 0.0f;
    return ((hi - lo) * ((s0 + s1) * 0.25f + 0.5f) + lo) * factor;
}

// Rebuilds the weapon world and the defence places for a new load. LoadLevel calls it before
// reading the level file, and ArmCar and FinishWorld use the result.
void YRaceState::CreateWeapons()
{
    YRaceWorld& world = session.raceWorld;
    // The borrowed pointer is cleared before its object is destroyed, and the defence places go
    // before the weapons they were built with.
    session.items.defencePlaces = nullptr;
    defencePlaces.reset();
    weapons.reset();
    weapons =
        std::make_unique<YWeaponWorld>(world, *host.PhysicsHost(), session.gameParams, &host.Level(), &host.Effects());
    weapons->session = &session.net;
    weapons->appSeed = &host.RandomSeed();
    weapons->platformRand = true;
    weapons->tutor = session.tutor;
    // The cars' effects come from the application's scene and effects.
    world.fx.scene = host.SceneHost();
    world.fx.effects = &host.Effects();
    world.fx.tracks = &host.TyreTracks();
    world.fx.game = &session.gameParams;
    world.fx.seed = &host.RandomSeed();
    world.input = &host.Input();
    const YMissionDesc& mis = session.currentMission;
    weapons->ReadMission(mis);
    defencePlaces = std::make_unique<YDefencePlaces>(host.Level(), world, *host.PhysicsHost(), *weapons);
    YDefenceMission& d = defencePlaces->mission;
    d.launchersMode = YWeaponWorld::MissionValue(mis, "LAUNCHERS_MODE", 0.0f);
    d.energyStation = YWeaponWorld::MissionValue(mis, "ENERGY_STATION", 0.0f);
    d.gunType = YWeaponWorld::MissionValue(mis, "LAUNCH_GUN_TYPE", 0.0f);
    d.rocketType = YWeaponWorld::MissionValue(mis, "LAUNCH_ROCKET_TYPE", 0.0f);
    d.stationType = YWeaponWorld::MissionValue(mis, "ENERGY_STATION_TYPE", 0.0f);
    // The seed's current value is copied, whereas the weapons and car effects hold its address and
    // see later changes.
    defencePlaces->phaseSeed = host.RandomSeed();
    // The level build hands the turret and station places to the defences.
    session.items.defencePlaces = defencePlaces.get();
    // The game's general rules are read first, then the two values set by the mission are written
    // over them.
    ReadGameCarRules(session.gameParams, world.carRules);
    world.carRules.carWithGuns = weapons->mission.carWithGuns;
    world.carRules.launchersMode = d.launchersMode;
}

// Called from CreatePlayerCar before the model is attached. The weapon host is set first so that
// SetupWeapons can use it; without a weapon world the car stays unarmed.
void YRaceState::ArmCar(YCar& car)
{
    if (!weapons)
        return;
    car.weaponHost = weapons.get();
    car.SetupWeapons();
}

// Completes the world once the level and cars exist: projectile pools, rescue points and race
// sounds.
void YRaceState::FinishWorld()
{
    YRaceWorld& world = session.raceWorld;
    if (weapons)
        weapons->CreatePools();
    // Energy stations read the race's own step counter through this pointer, so they follow its
    // reset in LoadRace. The type test is what makes the cast valid.
    for (YEntity* e : world.defences)
        if (e->TypeId() == YEnergyStation::kTypeId)
            static_cast<YEnergyStation*>(e)->stepCounter = &stepCounter;
    world.rescuePoints.Rebuild(session.items);
    int32_t armed = 0, pooled = 0;
    for (YEntity* c : world.cars)
        armed += static_cast<YCar*>(c)->weaponHost != nullptr;
    if (weapons)
        for (int32_t kind = 0; kind < YProjectilePools::kKinds; ++kind)
            pooled += weapons->pools.FreeCount(kind);
    YLog("race", "%d of %d cars armed, %d defences, %d rescue points, %d projectiles pooled", armed,
         static_cast<int>(world.cars.size()), static_cast<int>(world.defences.size()),
         static_cast<int>(world.rescuePoints.points.size()), pooled);
    // The sounds of the race: the collision sounds of the level's objects,
    // then every id the race may play, then the race set with only those.
    world.sounds.sound = host.Sound();
    world.sounds.collision = host.CollisionSounds();
    world.sounds.env = &session.levelEnv;
    world.sounds.game = &session.gameParams;
    world.LoadCollisionSounds();
    world.RegisterSounds();
    // Must follow the two calls above, since the 1 restricts the set to the ids they registered.
    host.Sound()->LoadSoundSet(YSound::kRaceSet, 1);
}

// Starts the level's two background sounds, or leaves one running if it is already the right one,
// so a repeated call does not cut it off.
void YRaceState::StartAmbientSounds()
{
    YSound& sound = *host.Sound();
    for (int k = 0; k < 2; ++k) {
        const int32_t id = AmbientSound(session.levelEnv, kAmbientSlots[k]);
        uint32_t& voice = ambientVoice[k];
        // The low 16 bits of a voice handle are compared with the sound id: a handle of 0x0003002A
        // would belong to sound 42.
        if (voice != kNoVoice && id >= 0 && static_cast<int32_t>(voice & 0xFFFF) == id && sound.IsVoicePlaying(voice))
            continue;
        if (voice != kNoVoice) {
            sound.SetVoiceVolumeByHandle(voice, 0.0f);
            sound.StopVoice(&voice);
            voice = kNoVoice;
        }
        if (id < 0)
            continue;
        sound.Play3DSound(&voice, id, 0.0f, 0.0f, 0.0f, 0.0f, 1, 0, 0, 0);
        // Background sound has no place in the level, so 3D is switched off and the zero position
        // does not matter.
        if (YSoundVoice* v = sound.FindVoice(voice))
            v->Set3DEnabled(0);
    }
}

// Sets both ambient volumes for the current game time, with factor scaling the result. Slots whose
// voice was not started or has ended are skipped.
void YRaceState::UpdateAmbientVolumes(float factor)
{
    const YLevelEnv& env = session.levelEnv;
    const float t = host.GameTime();
    for (int k = 0; k < 2; ++k) {
        if (ambientVoice[k] == kNoVoice || !host.Sound()->FindVoice(ambientVoice[k]))
            continue;
        const YAmbientSlot& a = kAmbientSlots[k];
        const float volume = AmbientVolume(env.Value(a.volumeMax), env.Value(a.volumeMin), env.Value(a.time0),
                                           env.Value(a.time1), t, factor);
        host.Sound()->SetVoiceVolumeByHandle(ambientVoice[k], volume);
    }
}

// Prepares the progress observers and puts up the loading plane. secondHalf tells
// ReportLoadProgress which half of the bar a report belongs to.
void YRaceState::OpenLoadingScreen()
{
    textureProgress.race = this;
    textureProgress.secondHalf = 1;
    levelProgress.race = this;
    levelProgress.secondHalf = 0;
    loggedProgress = -1;
    host.Textures()->SetProgressCallback(&textureProgress);
    host.Level().SetProgressCallback(&levelProgress);
    // The loading screen registers itself as loadingScreen.
    DeleteOwned(&plane);
    // Cleared along with the old plane so that it cannot keep pointing at something deleted with
    // it.
    focus = nullptr;
    plane = host.StateHost()->CreatePlane(kLoadingPlane);
}

// LoadRace calls this whether or not the level loaded, so a later load does not report to a
// finished loading screen.
void YRaceState::CloseLoadProgress()
{
    host.Textures()->SetProgressCallback(nullptr);
    host.Level().SetProgressCallback(nullptr);
}

// True when no events file is named or its script is ready; false when one is named but no script
// can be had.
bool YRaceState::StartScript()
{
    if (!host.EventsFile()[0])
        return true;
    script = host.EventScript();
    if (!script)
        return false;
    host.HoldActive();
    return true;
}

// Passes the due input events to the window. The pointer's position and buttons are handed over
// before Feed, which needs them as the starting point.
void YRaceState::FeedScript()
{
    if (!script || script->Finished())
        return;
    // Moves go from where the pointer is now.
    YPoint hot;
    pointer.GetHotSpotPos(&hot);
    script->SetObserved(hot.x, hot.y, pointer.IsPrimaryDown() != 0, pointer.IsSecondaryDown() != 0);
    script->Feed(host.InputWindow(), plat::TimeMs());
}
