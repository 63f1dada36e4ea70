#pragma once
// YStaticDefence (type id 11): the base of the fixed emplacements that
// shoot at the cars: the gun turret (12), the rocket turret (13) and the
// energy station (14), in YDefenceKinds.h. It keeps the think-rate gate
// that spreads target searches over the steps by a random phase, the rule
// that picks the nearest eligible car, the turrets' aim angles and head
// slewing, the restoration of a destroyed defence and the fire sound.
//
// A defence never moves; the race world steps it once per step (Update
// with the step number) and files it in its second grid. Damage reaches it
// through the race's DamageObject, which stamps its last hit while
// restoration is on. Turrets act only in play state 4 (the race in play).
// Network states: the game entity's 12 bytes, then each kind's fields,
// little-endian; a short, non-finite or out-of-range state is refused and
// changes nothing. Main thread only.

#include <cstdint>

#include "vehicles/YGameEntity.h"
#include "vehicles/YWeaponHost.h"

class YCar;
struct YMatrix34;
class YParticleEmitter;

/// A turret's head angles (radians) and the keys that slew it.
struct YTurretAim {
    float yaw = 0.0f, pitch = 0.0f, targetYaw = 0.0f, targetPitch = 0.0f;

    /// One step: yaw limited to S*H*pi/36000 per step (ANGLE 180: the short
    /// way round, wrapped into [-pi, pi]; else clamped to +-ANGLE), pitch to
    /// S*V*pi/36000 and +-30 degrees. True when found and both errors are
    /// below the tolerance (degrees).
    bool Slew(float S, float H, float V, float angle, float tolerance, bool found);
    /// Target angles from the aim vector D (world) seen in the frame of the
    /// root's world rotation (rows = its axes, row-vector convention).
    void SetTarget(const float D[3], const float rootRotation[9]);
};

class YStaticDefence : public YGameEntity {
public:
    static constexpr int32_t kTypeId = 11;
    static constexpr uint32_t kNoSound = 0xFFFFFFFFu;
    /// Steps an active defence keeps thinking faster after it fired.
    static constexpr int32_t kActiveSteps = 200;

    /// phase: the think phase 0..199 (the runtime random number mod 200).
    YStaticDefence(YPhysicsHost* app, YWeaponHost* weapons, int32_t phase);

    bool IsKindOf(int32_t type) const override { return type == kTypeId || type == 1 || type == TypeId(); }
    int32_t TypeId() const override { return kTypeId; }
    size_t SizeOf() const override { return sizeof(YStaticDefence); }

    /// The think-rate gate: every 4th step (by phase) while active, every
    /// 16th otherwise; the active flag clears more than 200 steps after the
    /// last shot.
    bool ThinkDue(int32_t step);
    /// The eligible car nearest to p (squared distance strictly below
    /// reach^2; with maxAbove, car z - p z below it), earlier cars winning
    /// ties; null when none.
    YCar* ChooseTarget(const float p[3], float reach, const float* maxAbove = nullptr) const;
    /// Restores a destroyed defence LAUNCHERS_RESPAWN_TIME after its last
    /// hit and tells every player view.
    void CheckRestore();
    /// "Gun Turret", "Rocket Turret" or "Energy Station".
    const char* DisplayName() const;
    /// Fire sound of a turret: plays sound type t (0 none) at volume v.
    void PlayFireSound(const YMatrix34& listener, float type, float volume);
    void RegisterFireSound(float type, float volume);
    /// Sound id of launcher sound type 0..16 (0 and 16 play nothing).
    static int32_t LauncherSoundId(int32_t type);

    /// A muzzle flame (kind 3, not burning) with the ten flame keys from
    /// game id firstKey on (emit size, emit speed, variation, intensity,
    /// opacity, opacity change, size, size change, mass, inertia), on a
    /// node under parent at local; null when the host draws nothing.
    YParticleEmitter* CreateFlame(int32_t firstKey, YSceneNode& parent, const YMatrix34& local);
    /// A shot's flash: the flame keys again and intensity 10.
    void FlashFlame(YParticleEmitter* flame, int32_t firstKey);
    /// A flash dies away: intensity x 0.9 per step, 0 below 0.02.
    static void DecayFlame(YParticleEmitter* flame);
    /// The damage smoke at point (the model root's frame), under the root.
    void CreateDamageSmoke(const float point[3]);
    /// One step of the damage smoke for damage d: it settles at 2 d^2.
    void UpdateDamageSmoke(float d);

    YWeaponHost* weapons;
    YParticleEmitter* smoke = nullptr;
    YSceneNode* smokeNode = nullptr;
    int32_t lastActiveStep = 0;
    int32_t active = 0;
    int32_t thinkPhase = 0;
    int32_t lastVisualStep = 0;
    float lastHitTime = 0.0f;
    uint32_t fireSound = kNoSound;
    int32_t soundPending = 0;
};
