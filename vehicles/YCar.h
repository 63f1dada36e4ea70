#pragma once
// YCar (type id 4): the entity of one car in a race, a rigid body with
// everything that makes it a car: its controls and controller, the drive
// train, four wheels, the parameter block, the model parts and effects,
// sounds, weapons and ammunition, the race rules' per-car state and the
// rescue state. The race creates one per car for the length of a race.
//
// Groups whose rules live above the vehicles (the race rules' counters,
// the computer driver's state) are held here only as far as this layer
// names their fields; in the net state the rest of their space travels as
// zero bytes in place, so the record keeps its 4271-byte layout.
//
// Another computer's car is marked by its network role: its Step and
// Update do nothing and a net-state read takes it out of play. The entity
// flag 0x8 stays "player left" (YEntity).
//
// Main thread only; no allocation in any per-step operation.

#include <cstddef>
#include <cstdint>

#include "core/YMatrix34.h"
#include "vehicles/YCarControls.h"
#include "vehicles/YCarEntry.h"
#include "vehicles/YCarParams.h"
#include "vehicles/YCarSnapshot.h"
#include "vehicles/YChassis.h"
#include "vehicles/YDriveTrain.h"
#include "vehicles/YRigidBody.h"
#include "vehicles/YWheel.h"
#include "vehicles/YWheelProbe.h"

class YCarController;
class YCarDesc;
class YCarHost;
class YCarViewLink;
struct YCarRules;
struct YDriveContext;
class YEffect;
class YEntity;
class YGameParams;
struct YParticleParams;
class YParticleSystem;
class YProjectile;
class YSceneNode;
class YWeaponHost;
struct YRescuePoint;

/// Unit quaternion (x, y, z, w) of a row-major 3x3 rotation by the trace
/// method: with trace t > 0, w = sqrt(t + 1) / 2 and x, y, z from the
/// off-diagonal differences over 4w; otherwise the branch of the largest
/// diagonal element, next indices in the order 1, 2, 0.
void MatrixToQuaternion(const float r[9], float q[4]);

/// One entry of the car's target list (weapon aiming).
struct YCarTarget {
    float score = 0.0f;
    uint32_t word = 0;
    YEntity* entity = nullptr;
    float firstSeen = 0.0f;
};

/// A weapon hit record (16 bytes); the first 12 bytes are cleared when a
/// net state is read.
struct YCarWeaponHit {
    uint32_t words[4] = {};
};

/// Ammunition of one kind: the count left and the game time of the last
/// shot of any weapon.
struct YCarAmmo {
    int32_t count = 0;
    float lastShot = 0.0f;
};

/// A shot in flight at a target (the computer driver's predicted damage).
struct YPendingShot {
    YEntity* target = nullptr;
    YProjectile* shot = nullptr;
    float time = 0.0f;
    int32_t weapon = 0;
};

/// Ammunition kinds, in record order.
enum YAmmoKind : int32_t { kAmmoGun, kAmmoRocket, kAmmoAutoRocket, kAmmoBomb, kAmmoElectric, kAmmoKinds };

/// Launch points, car frame.
enum YLaunchPoint : int32_t {
    kLaunchLeftGun,
    kLaunchRightGun,
    kLaunchLeftRocket,
    kLaunchRightRocket,
    kLaunchBack,
    kLaunchPoints
};

/// The race rules' per-car block (2976 bytes in the net state): the fields
/// this layer names, the rest zero in place.
struct YCarRaceState {
    static constexpr size_t kNetBytes = 2976;

    int32_t state = 0;             ///< 2 racing, 3 finished, 5 waiting for respawn
    float stateChangeTime = 0.0f;  ///< application clock
    int32_t turbo = 0;             ///< turbo running
    int32_t turboSoundOn = 0;
    float turboSoundTime = 0.0f;
    float turboTimeLeft = 0.0f;
    int32_t score = 0;
    int32_t invisible = 0;
    float invisibilityStart = 0.0f;
    int32_t protection = 0;
    float protectionEnd = 0.0f;
};

/// Gauges the view shows and the sounds read.
struct YCarGauges {
    float smoothedNeedle = 0.0f;
    float needle = 0.0f;
    float engineSpeed = 0.0f;
    float load = 0.0f;
    int32_t gear = 0;
    float speed = 0.0f;     ///< gauge speed
    float speed2 = 0.0f;    ///< second smoothed speed
    int32_t direction = 1;  ///< 1 forward
    uint32_t cleared = 0;
};

/// Smoothed motion of the car's position (40 bytes).
struct YCarFollower {
    int32_t first = 1;
    float previous[3] = {};
    float displacement[3] = {};  ///< smoothed per step
    float acceleration[3] = {};  ///< smoothed
};

/// Who drives the car.
struct YCarDriver {
    int32_t controlMode = 0;  ///< 2 computer driver
    uint32_t word = 0;
    int32_t playerIndex = -1;
    int32_t inputDevice = -1;
    char* name = nullptr;  ///< owned
    uint32_t words[2] = {};
    uint8_t byte = 0;  ///< travels in the net state
};

/// Rescue and respawn state. The fields from outOfPlay to words travel in
/// the net state (48 bytes), then the auto-rescue switch and values (32).
struct YCarRescue {
    static constexpr int kAutoValues = 7;

    int32_t outOfPlay = 0;
    float startPosition[3] = {};
    float targetPosition[3] = {};
    float resetTime = 0.0f;
    float rescueDelay = 0.0f;
    float lastRescueTime = 0.0f;
    uint32_t words[2] = {};
    int32_t autoRescue = 0;
    /// RESCUE_MIN_SPEED, RESCUE_MAX_SPEED, RESCUE_ZANGLE, RESCUE_TIME_UPSIDE_DOWN,
    /// RESCUE_TIME_TWO_WHEELS, RESCUE_TIME_NO_MOVE, RESCUE_TIME_LAST_RESCUE.
    float autoRescueValues[kAutoValues] = {};
    uint32_t actionBlocking = 0;
    int32_t modelVisible = 1;
    float timers[3] = {};  ///< upside down, two wheels, slow
    int32_t requests[3] = {};
};

/// The stabilizer and the electric beam.
struct YCarStabilizer {
    YSceneNode* node = nullptr;
    YEffect* beams[10] = {};
    uint32_t words[2] = {};  ///< both travel in the net state
    int32_t on = 0;          ///< the net state carries its low byte
    float strength = 0.0f;
    YEffect* beam = nullptr;
    YSceneNode* beamNode = nullptr;
    YEntity* beamTarget = nullptr;
    float beamTimeLeft = 0.0f;
};

/// A sound of the car's collisions, chosen by cumulative weight.
struct YCarCollisionSound {
    int32_t soundId = 0;
    float volume = 0.0f;
    int32_t cumulativeWeight = 0;
    float lastPlayTime = 0.0f;
};

/// The race's mission values a car's parameters are scaled by; the race
/// sets them from the current mission before it applies a car's block.
struct YCarMissionValues {
    float carMax[kAmmoKinds] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};  ///< CAR_x_MAX, < 0: the car's own
    float damageScale = 1.0f;                                        ///< SCALE_CAR_DAMAGE_AMOUNT
    float collisionDamageScale = 1.0f;                               ///< SCALE_CAR_DAMAGE_COLLISION_AMOUNT
};

/// The model's parts and effects (set when the model is attached).
struct YCarModelParts {
    YEffect* gunFire[2] = {};
    YSceneNode* gunFireNodes[2] = {};
    YEffect* bullets[2] = {};
    YSceneNode* bulletNodes[2] = {};
    YMatrix34 gunMatrices[2] = {};
    YEffect* trails[2] = {};
    YSceneNode* trailNodes[2] = {};
    YMatrix34 trailMatrices[2] = {};
    YEffect* flash = nullptr;
    YSceneNode* flashNode = nullptr;
    YEffect* exhausts[4] = {};
    YSceneNode* exhaustNodes[4] = {};
    YMatrix34 exhaustMatrices[4] = {};
    YSceneNode* wheelParticleNodes[12] = {};
    YEffect* wheelParticles[12] = {};  ///< three per wheel: smoke, stones, sparks
    YMatrix34 wheelVisuals[4] = {};
    YSceneNode* dustNodes[5] = {};  ///< EL, ER, EF, EB, EBU
    YEffect* dust[5] = {};
    YMatrix34 dustRest[5] = {};
    YSceneNode* suspensionNodes[4] = {};  ///< SLF, SRF, SLB, SRB
    float suspensionRest[4][3] = {};
    float suspensionFactors[8] = {};
    float referenceHeights[2] = {};  ///< front, back
    YSceneNode* lightBeamNodes[2] = {};
    YMatrix34 lightBeamMatrices[2] = {};
    YSceneNode* glowNodes[2] = {};
    YMatrix34 glowMatrices[2] = {};
    float wheelBoxes[4][6] = {};  ///< min x, y, z, max x, y, z, car frame
    YEffect* engine = nullptr;
    YSceneNode* engineNode = nullptr;
    YMatrix34 engineMatrix{};
    YSceneNode* bodyNode = nullptr;
    YMatrix34 bodyMatrix{};
};

/// One car of a ramming: its position, the velocity u of the mean contact
/// point and that point's offset r from the car, its DESTRUCTION_AMOUNT
/// and damage scale.
struct YRamSide {
    float pos[3] = {};
    float u[3] = {};
    float r[3] = {};
    float destruction = 0.0f;
    float damageScale = 1.0f;
};

/// The signed ramming damage of two racing cars A and B: positive when A
/// rammed B, negative when B rammed A, 0 when they are not closing.
float RammingDamage(const YRamSide& A, const YRamSide& B, bool guns);

/// Points rounded up to whole 500s, at least 500 (501 gives 1000).
int32_t RoundUpPoints(int32_t value);

class YCar : public YRigidBody {
public:
    static constexpr int32_t kTypeId = 4;
    static constexpr size_t kNetStateBytes = 4271;
    static constexpr int kWheels = 4;
    static constexpr int kTargets = 10;
    static constexpr int kWeaponHits = 20;
    static constexpr int kOneShotSounds = 15;
    static constexpr int kCollisionSounds = 4;
    static constexpr int kVoices = 9;
    /// Bytes of the race rules' groups that travel as zeros.
    static constexpr size_t kRulesWordBytes = 108;
    static constexpr int kRulesTailWords = 5;

    enum NetRole : int32_t { kLocal = 0, kRemote = 1 };
    /// Voice handle slots.
    enum Voice : int32_t {
        kVoiceEngine,
        kVoiceTurbo,
        kVoiceStabilizer,
        kVoiceGear,
        kVoiceRattle,
        kVoiceRolling,
        kVoiceBraking,
        kVoiceElectricA,
        kVoiceElectricB
    };
    static constexpr uint32_t kNoVoice = 0xFFFFFFFFu;
    /// Sound ids of SOUND_RATTLE_TYPE 1 and 2.
    static constexpr int32_t kRattleSoundIds[2] = {175, 176};
    /// Sound id of collision sound type t is kCollisionSoundBase + t.
    static constexpr int32_t kCollisionSoundBase = 120;

    /// Mass 1200, inertia (1.0, 0.8, 1.6), everything else cleared; not
    /// ready until a model with four wheels is attached.
    explicit YCar(YPhysicsHost* app);
    /// Frees the owned strings; the node loses its owner.
    ~YCar() override;

    // Entity slots.
    bool IsKindOf(int32_t type) const override { return type == kTypeId || type == 2 || type == 1; }
    int32_t TypeId() const override { return kTypeId; }
    /// A node and all four wheel nodes.
    bool IsReady() const override;
    size_t NetStateSize() const override { return kNetStateBytes; }
    void WriteNetState(uint8_t*& cursor) const override;
    /// Refuses (false, nothing changed) fewer than 4271 bytes, a float that
    /// is not finite or a gear or weapon out of range.
    bool ReadNetState(const uint8_t*& cursor, size_t& left) override;
    size_t SizeOf() const override { return sizeof(YCar); }
    bool ShadowClip(float* min, float* max) const override;
    /// Kept by the level's visibility pass; read by the computer drivers.
    YCarSight sight;
    YCarSight* Sight() override { return &sight; }

    /// Slot 31: copies the descriptor's block (null: applies the current
    /// block again), then derives the body, ammunition, centre of mass and
    /// sounds from it.
    virtual void ApplyParams(const YCarDesc* desc);
    /// The same with a block (null: the current one).
    void ApplyParamBlock(const YCarParams* block);

    int32_t GetControlMode() const { return driver.controlMode; }
    bool IsRemote() const { return netRole == kRemote; }
    void ResetGauges();
    /// The drive train to its start (neutral, forward, engine at
    /// ENGINE_MIN_RPH, every ramp released); hit times far in the past.
    void ResetRaceState();
    /// At the start signal: the digital steering of both axles, the wheel
    /// angles and the brake and handbrake ramps back to 0, so that what was
    /// held during the countdown does not carry into the race.
    void ClearSteeringAndBrakeRamps();

    // Record groups, in the record's order.
    int32_t jumpWords[2] = {};
    uint8_t jumpBytes[28] = {};
    int32_t jumpWord = 0;
    float stabilizerFactor = 1.0f;
    float stabilizerCompanions[2] = {0.1f, 0.5f};
    uint8_t landingBytes[12] = {};
    int32_t landingWord = 0;
    YCarTarget targets[kTargets];
    int32_t targetCount = 0;
    YCarWeaponHit weaponHits[kWeaponHits];
    YCarAmmo ammo[kAmmoKinds];
    float launchPoints[kLaunchPoints][3] = {};
    float weaponFloat = 0.0f;
    int32_t weaponInt = 0;
    int32_t currentWeapon = 0;
    YCarStabilizer stabilizer;
    YCarModelParts model;
    YSceneNode* wheelNodes[kWheels] = {};
    YWheelMount mounts[kWheels];
    YWheelState wheels[kWheels];
    float lastGroundContactTime = -1000.0f;
    int32_t dominantMaterial = 0;
    int32_t wheelMaterials[kWheels] = {};
    float massCentreOffset[3] = {};  ///< the offset the last ApplyParams applied
    int32_t carKind = 0;             ///< the catalogue's WHEELS_TYPE
    float stepDisplacement[3] = {};
    int32_t raceIndex = 0;
    float rattle = 0.0f;
    YCarParams carParams;  ///< the parameter block (the body's own are `params`)
    YDriveTrain drive;
    YCarRaceState race;
    YCarGauges gauges;
    YCarControls controls;
    YCarDriver driver;
    YCarRescue rescue;
    float keptMatrix[12] = {};
    YCarControls lastControls;
    float engineVolume = 0.0f;
    float enginePitch = 1.0f;
    uint32_t voices[kVoices];
    int32_t oneShotRequests[kOneShotSounds] = {};
    uint32_t oneShotVoices[kOneShotSounds];
    float lastGunSoundTime = 0.0f;
    uint32_t extraVoice = kNoVoice;
    float collisionVolume = 0.0f;
    /// The voice of the last collision sound.
    uint32_t collisionVoice = kNoVoice;
    YCarCollisionSound collisionSounds[kCollisionSounds];
    int32_t collisionSoundCount = 0;
    char* rulesName = nullptr;  ///< owned
    float lastImpactTime = 0.0f;
    int32_t hold = 0;
    float weight = 1.0f;
    YCarFollower follower;
    /// BODY_FRIC_STATIC (the body's friction is BODY_FRIC_DYNAMIC).
    float staticFriction = 1.0f;
    YCarMissionValues mission;
    NetRole netRole = kLocal;

    // Driving (YCar_drive.cpp): controls, step and update, the wheels'
    // set-up and probe, gauges, rattle and contacts.
    static constexpr int32_t kComputerDriver = 2;   ///< control mode of a computer driver
    static constexpr int32_t kWheelControlSet = 3;  ///< the wheel's binding set: analogue steering

    /// Control mode, player slot and binding set (3 wheel: analogue steering).
    void SetController(int32_t mode, int32_t slot, int32_t controlSet);
    /// Applies a record that differs from the last applied one; false
    /// (nothing changed) for the same record.
    bool ReadControls(const YCarControls& record);
    /// Latched actions set bit 0 on a new press; the others and the four
    /// amounts are copied.
    void ApplyControls(const YCarControls& record);
    /// The controller's record for this step, then HandleActions.
    void UpdateControl(int32_t step);
    /// Steering, the drive train and the turbo request from the controls.
    void HandleActions(int32_t step);
    void SetPhysicsHold(int32_t flag);
    void FollowMotion(const float position[3]);
    /// A held racing car goes where its driver's route places it: the
    /// position at once, the orientation 1 % of the way, the velocity from
    /// the move (at most 20), no spin. oldPosition is the pose before the
    /// step's integration.
    void FollowHeldPlacement(const float oldPosition[3]);
    void UpdateGauges();
    void UpdateRattle();
    /// Each wheel's terrain material from its contact (-1 without one); the
    /// race world refreshes them after every step.
    void UpdateWheelSurfaces();
    /// Each wheel's tyre mark (YCar_tracks.cpp), then the engine smoke by
    /// the damage and the speed.
    void UpdateTracksAndEngineSmoke();
    /// Ends every wheel's tyre mark with a last segment.
    void BreakTyreMarks();
    /// Hidden or held: the marks end, the wheels' particles stop and every
    /// car emitter's rate is 0.
    void StopGroundEffects();
    /// Shown or released again: the wheels' particles emit again (their
    /// rates follow the ground).
    void ResumeGroundEffects();
    /// A wheel's mark point (its matrix's position) and side axis, world.
    void WheelMarkFrame(int32_t wheel, float point[3], float side[3]) const;

    // Entity, body and car slots.
    void AttachNode(YSceneNode* node) override;
    /// The model: body, engine smoke, light beams and glows (through the
    /// car host; without one they are left out), the wheel parts with the
    /// wheel records and probe offsets, the launch points. 0 (the body not
    /// attached) without all four wheels.
    int32_t AttachModel(YSceneNode* node);
    void Step(int32_t step, int32_t first, int32_t last, int32_t mode) override;
    void Update(int32_t step, int32_t first, int32_t last, int32_t mode) override;
    void UpdateNodeTransform() override;
    int32_t ImpactResponse(float partnerImpact, float ownImpact) override;
    virtual void SimulateChassis(int32_t last);

    /// The wheel ground probe of one step (UpdateWheelContacts is its name
    /// in the contact code).
    void ProbeWheels();
    void UpdateWheelContacts() { ProbeWheels(); }
    /// After the integration from before: when the wheels' centre crossed a
    /// face of the level on the way down, the car is put back on it and its
    /// velocity into it removed.
    void KeepAboveGround(const float before[3]);
    /// Moves the car by the probe's step displacement (its lift out of the
    /// ground) and, when that lifts it off a face that bears it (normal's
    /// up component at least kBearingNormalZ), removes the velocity
    /// component into that face.
    void RemoveProbeVelocity();
    static constexpr float kBearingNormalZ = 0.3f;
    /// Moves a wheel's travel down toward the target by SUSP_REACT_TYPE;
    /// true once it is there (LowerWheel is its name in the contact code).
    bool ExtendSuspension(int32_t wheel, float target);
    bool LowerWheel(int32_t wheel, float target) { return ExtendSuspension(wheel, target); }
    /// The car against nearby objects of the body grid; ramming damage.
    void ContactObjects();
    YDriveContext DriveContext() const;

    YCarHost* carHost = nullptr;           ///< the race's services; not owned
    YCarViewLink* viewLink = nullptr;      ///< the player view following the car; not owned
    YCarController* controller = nullptr;  ///< fills the controls each step; not owned
    int32_t controlSet = -1;
    YWheelProbe probe;
    YChassisResult chassis;  ///< loads and offsets of the last chassis step
    float previousVel[3] = {};
    float previousOmega[3] = {};
    float impactBoxMin[3] = {1e11f, 1e11f, 1e11f};
    float impactBoxMax[3] = {-1e11f, -1e11f, -1e11f};
    float impactBoxStart = 0.0f;
    float firstImpactTime = 0.0f;
    float lastTerrainImpactTime = 0.0f;
    int32_t invincible = 0;
    float catchUp = 1.0f;  ///< the computer driver's catch-up factor
    YCarEntry entry;       ///< set by the race set-up
    int32_t carsDestroyed = 0;
    float damageDealt = 0.0f;
    float lastDamageDealtTime = 0.0f;

    // Model effects, the visual pose and the chassis stages beside the tyre
    // forces (YCar_pose.cpp, YCar_chassis.cpp).
    float bodyShake[3] = {};                ///< vertical, roll, pitch
    float tiltAngles[2] = {};               ///< left-right, front-back (radians)
    float wheelDisplacement[kWheels] = {};  ///< visual z offset of each wheel from its rest
    float stabilizerScale = 1.0f;           ///< 0.9..1.2, a random walk
    int32_t stabilizerDrift = 0;
    float touchDownTimes[kWheels] = {};
    float allDownTime = 0.0f;
    int32_t stabilizerUsed = 0;
    int32_t steeringFlag = 0;
    float stabilizerHintTime = 0.0f;
    float rotateHintTime = 0.0f;
    int32_t stationShock = 0;  ///< set by an energy station hitting the car
    uint32_t ownSeed = 1;      ///< the seed stepped without a host's
    /// Force-feedback sums of the last chassis step: amplitude, frequency,
    /// spring coefficient, spring offset, and the front wheels counted.
    float forceFeedback[4] = {};
    int32_t forceFeedbackWheels = 0;
    bool forceFeedbackOn = false;  ///< the car's driver has a force-feedback device

    /// The wheel shake (before the tyre forces) and the body shake.
    void ShakeWheels();
    void ShakeBody();
    /// After the tyre forces: the wheel outputs, the stabilizer, the air
    /// and ground rotations, the touch-down times and force feedback.
    void WheelOutputs();
    void Stabilize();
    /// Slot 30: every effect node the set-up put into the level leaves it
    /// and is freed with its effect; the car keeps no pointer to them.
    void ReleaseEffects();
    /// Slot 32: wheel spin, the electric beam, turbo and exhaust fire,
    /// invisibility, protection, decay.
    void UpdateEffects();
    /// One step of the application's generator; answers the new seed.
    uint32_t NextSeed();
    const YGameParams& Game() const;

    // Rescue and respawn (YCar_rescue.cpp).
    void LoadAutoRescueParams(int32_t on, const float values[YCarRescue::kAutoValues]);
    void CheckAutoRescue();
    int32_t TriggerAutoRescue();
    /// Kind 0 in place, kind 1 on the route; others do nothing.
    void Rescue(int32_t kind, bool respawn);
    void RescueInPlace();
    /// False when no point was found (the car then was rescued in place).
    bool RescueOnRoute(bool respawn);
    bool IsRescuePointFree(const YRescuePoint& point) const;
    void ScheduleRespawn();
    void Respawn();
    void Deactivate() override;
    void Activate() override;
    void ResetBody();
    void ResetAndPlace();
    void SetModelVisible(int32_t flag);
    /// Shows or hides the model for one camera view: the view's own car
    /// while its model is shown, another car only while it is in play and
    /// not in its invisibility's first INV_TIME seconds; the "stabilize"
    /// part while the car is shown and the stabilizer works.
    void ShowForView(bool ownCar);
    /// The last automatic rescue's requests: A (0), B (1) and the rules' (2).
    bool AnyRescueRequest() const { return rescue.requests[0] || rescue.requests[1] || rescue.requests[2]; }

    // Sounds (YCar_sound.cpp).
    /// Slot 16: the sound ids the car may play.
    void RegisterSounds();
    /// Slot 15: every voice for a listener matrix that takes world space
    /// into listener space.
    void UpdateSound(const YMatrix34& listener);
    /// The collision sound of an impact (partner and own measures after the
    /// damage weighting): a variant by weight and repeat delay, its volume
    /// from the impact, a random spread of volume and pitch.
    void PlayImpactSound(float partner, float own);
    /// The engine's four sound values (volume and pitch at ENGINE_MIN_RPH
    /// and ENGINE_MAX_RPH) of the gear engaged.
    const float* EngineSoundGroup() const;
    /// 1 - R + R * r * 2 / 1023 with r the next 10-bit draw.
    float RandomFactor(float R);

    // Weapon targets (YCar_targets.cpp).
    static constexpr int32_t kWeaponElectric = 6;
    /// The ammunition kind of weapon w.
    static int32_t AmmoKindOf(int32_t weapon);
    /// The score of point p for the current weapon (lower is better), -1
    /// when it cannot be targeted.
    float TargetScore(const float p[3], float maxDist) const;
    void SelectTargets();

    // Weapons (YCar_weapons.cpp): armament, firing and launch. The turbo
    // amount is race.turboTimeLeft (turbo units left).
    static constexpr int32_t kNoWeaponHints = -1;
    /// Hint indices of the tutor table.
    enum WeaponHint : int32_t { kHintWeaponChange = 0, kHintRefusedShot = 1, kHintTurbo = 2 };
    /// Singular and plural names of the ammunition kinds.
    static const char* const kAmmoNames[kAmmoKinds][2];

    /// Turbo and ammunition for a race start; the first weapon selected.
    void SetupWeapons();
    void SelectFirstWeapon();
    /// Effective limit of ammunition kind k (the mission's, else the car's).
    float AmmoLimit(int32_t k) const;
    void ChangeWeapon(uint8_t* previous, uint8_t* next);
    int32_t CanFire(int32_t weapon);
    void FireCurrentWeapon(const uint8_t* fire);
    void FireWeapon(int32_t weapon);
    void RequestTurbo(const uint8_t* turbo);
    void ShowWeaponName();
    void FireGun();
    void FireRocket();
    void FireAutoRocket();
    void FireBomb();
    void FireElectric();
    void LaunchWeapon(int32_t weapon, YProjectile* out[2]);
    /// The flame keys into the gun mounts' flame and shell emitters, after
    /// every launch.
    void SetGunFlames();
    YProjectile* LaunchFromPoint(int32_t weapon, const float mount[3]);
    void AddPendingShot(int32_t weapon, YProjectile* shot, YEntity* target);
    void RemovePendingShot(YProjectile* shot);
    float RateTarget(YGameEntity* target) const;
    /// The car's target (first of the target list), or null.
    YEntity* Target() const { return targetCount > 0 ? targets[0].entity : nullptr; }

    // Network snapshots (YCar_snapshot.cpp). The history is stored and
    // blended on clients; the outgoing record is filled on both sides.
    /// The outgoing record from the car's present (shown) state.
    void PackNetSnapshot();
    /// Adds a received record at the server's step; false when its time is
    /// already held, it is older than a full history, or it is refused by
    /// snapshot::Sanitize. A full history gives up its second-oldest entry.
    bool StoreNetSnapshot(const uint8_t* record, int32_t time);
    /// Moves the shown state towards the history's state at step T: 0 no
    /// history, 1 a snapshot taken directly, 2 interpolated, 3 extrapolated.
    int32_t ApplyNetSnapshots(int32_t T, const YNetSmoothing& smoothing);
    /// Moves the shown state from a by the fraction t towards b.
    void ApplyNetState(float t, const uint8_t* a, const uint8_t* b);

    YCarSnapshots snapshots;
    float serverDamage = 0.0f;  ///< the damage fraction the server last sent

    YWeaponHost* weaponHost = nullptr;  ///< the race's weapon services; not owned
    YPendingShot pendingShots[kWeaponHits];
    int32_t alternate = 0;     ///< homing rocket and bomb mount: 1 right
    int32_t gunFireSound = 0;  ///< set by a gun shot, cleared by the sound update
    /// Set by the race rules when the car is outside the arena; the action
    /// handling then deals ARENA_DAMAGE and rescues the car.
    int32_t leftArena = 0;

private:
    void Ram(YCar& other, const YCarRules& rules);
    void PlaceAt(const float target[3], const float rot[9]);
    /// The seven particle parameters of a flame emitter (intensity, opacity
    /// and its change, size and its change, inertia, mass) from the game
    /// values: the gun flames' group, or the exhausts'.
    static void SetFlameParams(YParticleParams& q, const float* game, bool exhaust);
    /// A particle emitter of the host's, shaped; null without one.
    YParticleSystem* NewEmitter(int32_t kind, int32_t disc, float size, float spread, float speed, float emitSpeed);
    /// A pool node (the model's) carrying the effect, taken into the level
    /// hidden; frees the effect and answers null without a node.
    YSceneNode* NewEffectNode(YSceneNode& model, YEffect* effect, float radius, const YMatrix34* local);
    /// A model part out of the car's subtree into the level: its local
    /// matrix kept as its rest matrix, detached without its world placement.
    void TakeIntoLevel(YSceneNode& part, YMatrix34& rest, bool hide);
};
