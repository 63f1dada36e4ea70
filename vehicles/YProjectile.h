#pragma once
// YProjectile (type id 6, abstract): the entity behind every gun shot,
// rocket, homing rocket and bomb. It keeps the flight state, the visuals
// that fly with it, the shot's small state machine (0 idle, 1 flying, 2
// hit, 3 hit and sounded), the lifetime, the step's segment test against
// the level, the explosion with its direct hit and splash, the push on
// bodies and the hit sound. The kinds (YProjectileKinds.h) add the motion.
//
// Projectiles live in the race's pools (200 per kind), are launched by
// YProjectile::Launch and go back to their pool when, idle, they request
// rest (entity flag 0x2) and the race world retires them. A projectile is
// on the active list at most once: only the change to flying lists it, and
// a take-over in flight changes nothing (SetState of the same state).
//
// Times are game time in seconds; one step moves a projectile by velocity
// x 0.005 (200 steps per second). Main thread only; nothing allocates in
// flight.

#include <cstdint>

#include "vehicles/YEntity.h"
#include "vehicles/YRigidBody.h"
#include "vehicles/YWeaponHost.h"

class YGameEntity;
class YGlowPoint;
class YParticleEmitter;
class YRibbonTrail;
class YSceneNode;
class YStreakEffect;

class YProjectile : public YEntity {
public:
    static constexpr int32_t kTypeId = 6;
    enum FlightState : int32_t { kIdle = 0, kFlying = 1, kHit = 2, kSounded = 3 };
    /// Seconds a hit projectile stays before it goes idle.
    static constexpr float kHitTime = 0.25f;
    /// Sound id of hit-sound type 1 (types 1..20 are ids 288..307).
    static constexpr int32_t kHitSoundBase = 287;

    YProjectile(YPhysicsHost* app, YWeaponHost* weapons);

    bool IsKindOf(int32_t type) const override { return type == kTypeId || type == TypeId(); }
    int32_t TypeId() const override { return kTypeId; }
    /// Lifetime and the end of the hit phase; the kinds call it first.
    void Update(int32_t step, int32_t first, int32_t last, int32_t mode) override;
    /// Plays the hit sound once after a hit or the end of the lifetime.
    void UpdateSound(const YMatrix34& listener) override;
    void RegisterSounds() override;
    size_t SizeOf() const override { return sizeof(YProjectile); }

    virtual void SetState(int32_t s);
    /// Weapon id 0..5 of the shot.
    virtual int32_t WeaponKind() const = 0;

    /// A projectile of the weapon's pool launched from position along the
    /// launch rotation's second column, within a cone of half-angle spread
    /// (degrees); null when the pool has none.
    static YProjectile* Launch(YWeaponHost& host, int32_t weapon, const float rotation[9], const float position[3],
                               const float* launcherVelocity, float spread, const float colourA[4],
                               const float colourB[4]);

    /// The segment of one step against the level; explodes on a hit that
    /// counts. True when it exploded.
    bool CollideSegment(const float start[3], const float end[3]);
    /// Damage, push and splash at point h; e is the entity hit, or null.
    void Explode(const float h[3], YGameEntity* e);
    /// The visuals that fly with the model: a trail ribbon, a glow, a
    /// smoke emitter, each on a node of its own at the tail offset behind
    /// the model, all hidden. Made once by the kind's constructor; a host
    /// without visuals leaves them null.
    void CreateVisuals(bool withRibbon, bool withGlow, bool withSmoke);
    /// The ribbon's per-frame update (it samples its node's position).
    void UpdateRibbon();

    /// The game entity that owns the node or one of its parents, or null.
    static YGameEntity* FindOwnerGameEntity(YSceneNode* node);
    /// The splash share at distance dist for radii r0 (full) and r1, in
    /// [0, 1]; 0 from r1 on.
    static float SplashShare(float dist, float r0, float r1);
    /// Rotation columns (x, y, d) from the velocity; false (unchanged)
    /// within 1e-4 of vertical or at rest.
    static bool RotationFromVelocity(const float v[3], float rot[9]);

    YWeaponHost* weapons;
    YBodyState body{};
    YBodyState previous{};
    YProjectile* nextFree = nullptr;
    bool inPool = false;  ///< on its pool's free list
    float stateTime = 0.0f;
    float rollAngle = 0.0f;
    float rollRate = 0.0f;
    float tailOffset = 0.0f;
    int32_t flightState = kIdle;
    YSceneNode* modelNode = nullptr;
    YSceneNode* ribbonNode = nullptr;
    YSceneNode* smokeNode = nullptr;
    YSceneNode* glowNode = nullptr;
    YParticleEmitter* smoke = nullptr;
    YRibbonTrail* ribbon = nullptr;
    YGlowPoint* glow = nullptr;
    /// Streak of a gun shot (length, width), read by its visual.
    float streak[2] = {};

    /// The node group placed at the position with rotation rot (the tail
    /// nodes moved by the tail offset along its third column, unless
    /// atTail is false).
    void PlaceModel(const float rot[9], bool atTail = true);

protected:
    void ShowNodes(bool on);
    /// A kind's model: an instance of the named object and, when it loads,
    /// the visuals CreateVisuals makes; every node starts hidden.
    void LoadModel(const char* objectName, bool withRibbon, bool withGlow, bool withSmoke);
    /// Weapon's game value from a by-weapon id table.
    float ByWeapon(const int32_t (&ids)[6]) const;
};

/// Game parameter ids by weapon 0..5.
namespace weaponids {
extern const int32_t kTime[6], kDamage[6], kForce[6], kRadMin[6], kRadMax[6], kSpeed[6], kSpeedFromCar[6],
    kHitSoundType[6], kHitSoundVolume[6], kHitSoundVolumeRand[6], kHitSoundFreqRand[6];
}
