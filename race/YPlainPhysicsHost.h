#pragma once
// YPlainPhysicsHost: a physics host without an application, for the
// headless physics tool, the tests and the benchmarks: the race world's
// body services, the level's collision walk, a game time that the caller
// advances with the steps, no effects and no sound; the game parameters
// keep their defaults unless the caller loads or sets them.

#include "fx/YGameParams.h"
#include "race/YRaceWorld.h"
#include "vehicles/YLevelCollision.h"
#include "vehicles/YPhysicsHost.h"

class YLevelGrids;

class YPlainPhysicsHost : public YPhysicsHost {
public:
    /// The world's bodies get this host; grids may be null (nothing static).
    explicit YPlainPhysicsHost(YLevelGrids* grids = nullptr, YLevel* level = nullptr)
        : world(this, level), collision(*this, grids)
    {}
    virtual ~YPlainPhysicsHost() { world.Clear(); }

    /// Game time after the given number of steps: steps * 1000 / steps per
    /// second, whole milliseconds.
    void SetStepCount(int64_t steps)
    {
        const int32_t rate = world.stepsPerSecond > 0 ? world.stepsPerSecond : 200;
        gameTime = static_cast<float>(steps * 1000 / rate) * 0.001f;
    }

    const YPhysicsConstants& Physics() override { return world; }
    void DetachBodyNode(YRigidBody& body) override { world.DetachBodyNode(body); }
    void MoveObject(YRigidBody& body, const float from[3], const float to[3]) override
    {
        world.MoveObject(body, from, to);
    }
    YRigidBody*& ContactedHead() override { return world.ContactedHead(); }
    YObjectGrid* BodyGrid() override { return world.BodyGrid(); }
    float GameTime() override { return gameTime; }
    float AppClock() override { return appClock; }
    YCollisionSink* CollisionSink() override { return &collision; }
    void BeginContacts(bool) override {}
    void EmitContactSparks(const float*, int32_t) override {}
    void AddContact(const float*, const float*, const float*, int32_t, float) override {}
    float TerrainFriction(int32_t) override { return 1.0f; }
    float DamageObjectTerrainAmount() override { return gameParams[kGpDamageObjectTerrainAmount]; }
    float DamageObjectTerrainMin() override { return gameParams[kGpDamageObjectTerrainMin]; }
    float SoundRepeatDelay() override { return gameParams[kGpSoundRepeatDelay]; }
    YSound* Sound() override { return nullptr; }
    YCollisionSounds* CollisionSounds() override { return nullptr; }
    float SoundFade() override { return 1.0f; }

    YRaceWorld world;
    YLevelCollision collision;
    YGameParams gameParams;
    float gameTime = 0.0f;
    float appClock = 0.0f;
};
