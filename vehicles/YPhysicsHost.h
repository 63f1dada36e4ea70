#pragma once
// YPhysicsHost: what the entities of the vehicles layer ask of the
// application and of the race world above them: the race world's body
// services (YBodyWorld, which the host passes on to the race world), the
// clocks, the level's collision walk, the effects manager's spark
// contacts, the game parameters the bodies read and the sound services.
// The application implements it; tests and tools implement it with plain
// values.
// Main thread only.

#include <cstdint>

#include "vehicles/YBodyWorld.h"

class YCollisionSink;
class YCollisionSounds;
class YRigidBody;
class YSound;
struct YPhysicsConstants;

class YPhysicsHost : public YBodyWorld {
public:
    /// Game time, seconds: step count * 1000 / steps per second, truncated
    /// to whole milliseconds; 0 outside a race.
    virtual float GameTime() = 0;
    /// Application clock, seconds (sound repeat checks).
    virtual float AppClock() = 0;

    /// The collision code the scene walks call (narrow phase and the
    /// level's static nodes), or null where nothing collides.
    virtual YCollisionSink* CollisionSink() = 0;
    /// The effects manager's spark contacts of one collision pass.
    virtual void BeginContacts(bool isCar) = 0;
    virtual void EmitContactSparks(const float linearAverage[3], int32_t flag) = 0;
    /// One spark contact: the point's velocity, the surface normal, the
    /// point, the terrain material (0-25) and the strength.
    virtual void AddContact(const float velocity[3], const float normal[3], const float point[3], int32_t material,
                            float strength) = 0;
    /// FRIC_DYNAMIC of terrain material 0-25.
    virtual float TerrainFriction(int32_t material) = 0;

    /// Game parameters DAMAGE_OBJECT_TERRAIN_AMOUNT, DAMAGE_OBJECT_TERRAIN_MIN
    /// and SOUND_REPEAT_DELAY (seconds).
    virtual float DamageObjectTerrainAmount() = 0;
    virtual float DamageObjectTerrainMin() = 0;
    virtual float SoundRepeatDelay() = 0;
    /// The sound manager and the collision sounds, or null without sound.
    virtual YSound* Sound() = 0;
    virtual YCollisionSounds* CollisionSounds() = 0;
    /// The race's sound fade factor (1 when not fading).
    virtual float SoundFade() = 0;

protected:
    ~YPhysicsHost() = default;
};
