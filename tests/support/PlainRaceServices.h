#pragma once
// The sound and the physics host a plain race session's tests build on
// (tests/support/PlainRaceHost.h): a sound manager that mixes into memory
// on the host's event queue, canvas banks and clock, and a physics host for
// the test's cars and entities that answers from the session's race world,
// its game parameters and the host's sound and clocks. Neither holds a
// level: nothing static is collided with.

#include <cstdint>

#include "audio/YCollisionSounds.h"
#include "audio/YSound.h"
#include "audio/YSoundHost.h"
#include "core/YDataFiles.h"
#include "core/YPathVars.h"
#include "core/YStr.h"
#include "fx/YGameParams.h"
#include "platform/PlatSound.h"
#include "race/YRaceSession.h"
#include "tests/support/PlainRaceHost.h"
#include "vehicles/YLevelCollision.h"
#include "vehicles/YPhysicsHost.h"

class PlainSoundHost : public YSoundHost {
public:
    /// The sound manager becomes the host's; it opens no output device.
    explicit PlainSoundHost(PlainRaceHost& race) : race(race)
    {
        plat::SoundDeviceOptions o;
        o.openOutput = false;
        sound.SetDeviceOptions(o);
        race.sound = &sound;
        race.collisionSounds = &collisionSounds;
    }
    ~PlainSoundHost() override
    {
        race.sound = nullptr;
        race.collisionSounds = nullptr;
    }

    /// Adds the sound-effect bank at path to the data-file list.
    void AddBank(const char* path)
    {
        auto* f = new YDataFile(pathVars, "bank", 0, 0, 0);
        StrCopyBounded(f->path, sizeof f->path, path);
        dataFiles.AddWmw(f);
    }

    plat::WindowHandle SoundWindow() override { return nullptr; }
    float AppClock() override { return race.clock; }
    YEventQueue* Events() override { return &race.events; }
    const YDataFiles* DataFiles() override { return &dataFiles; }
    YSoundBanks* SoundBanks() override { return &race.canvas; }

    PlainRaceHost& race;
    YDataFiles dataFiles;
    YPathVars pathVars;
    YSound sound{this};
    YCollisionSounds collisionSounds{&sound};
};

class PlainPhysicsHost : public YPhysicsHost {
public:
    /// On a plain session (tests/support/PlainRaceHost.h) of either host.
    template <class Plain>
    explicit PlainPhysicsHost(Plain& plain) : host(plain.host), session(plain.session)
    {}

    const YPhysicsConstants& Physics() override { return World(); }
    void DetachBodyNode(YRigidBody& body) override { World().DetachBodyNode(body); }
    void MoveObject(YRigidBody& body, const float from[3], const float to[3]) override
    {
        World().MoveObject(body, from, to);
    }
    YRigidBody*& ContactedHead() override { return World().ContactedHead(); }
    YObjectGrid* BodyGrid() override { return World().BodyGrid(); }
    float GameTime() override { return host.GameTime(); }
    float AppClock() override { return host.AppClock(); }
    YCollisionSink* CollisionSink() override { return &collision; }
    void BeginContacts(bool) override {}
    void EmitContactSparks(const float*, int32_t) override {}
    void AddContact(const float*, const float*, const float*, int32_t, float) override {}
    float TerrainFriction(int32_t) override { return 1.0f; }
    float DamageObjectTerrainAmount() override { return Game()[kGpDamageObjectTerrainAmount]; }
    float DamageObjectTerrainMin() override { return Game()[kGpDamageObjectTerrainMin]; }
    float SoundRepeatDelay() override { return Game()[kGpSoundRepeatDelay]; }
    YSound* Sound() override { return host.Sound(); }
    YCollisionSounds* CollisionSounds() override { return host.CollisionSounds(); }
    float SoundFade() override { return host.SoundFade(); }

    YRaceHost& host;
    YRaceSession& session;
    YLevelCollision collision{*this, nullptr};

private:
    YRaceWorld& World() { return session.raceWorld; }
    YGameParams& Game() { return session.gameParams; }
};
