#pragma once
// The three static defences: the gun turret YGunTurret (12: a turning
// head, an optional pitching arm, two or four barrels firing gun shots in
// turn, recoil; restored after destruction), the rocket turret
// YRocketTurret (13: a head and a pitching four-tube launcher firing
// homing rockets in turn) and the energy station YEnergyStation (14:
// strikes the nearest car in reach with random impulses and damage on
// every step while it stays there). The shared gate, targeting and slewing
// are YStaticDefence's. A model without the required parts is refused by
// AttachNode (0, logged), and such a defence must not join the world.
// Main thread only.

#include <cstdint>

#include "vehicles/YStaticDefence.h"

class YElectricBeam;

class YGunTurret : public YStaticDefence {
public:
    static constexpr int32_t kTypeId = 12;
    static constexpr size_t kOwnStateBytes = 41;

    YGunTurret(YPhysicsHost* app, YWeaponHost* weapons, int32_t phase);
    bool IsKindOf(int32_t type) const override { return type == kTypeId || YStaticDefence::IsKindOf(type); }
    int32_t TypeId() const override { return kTypeId; }
    size_t SizeOf() const override { return sizeof(YGunTurret); }
    void Reset() override;
    /// Parts "head", "arm", barrels "left", "right" (and the pair "left_a",
    /// "right_a"), muzzle helpers; false (nothing kept) without head, left
    /// or right.
    bool Attach(YSceneNode* root);
    void AttachNode(YSceneNode* root) override { Attach(root); }
    void Update(int32_t step, int32_t first, int32_t last, int32_t mode) override;
    void UpdateVisual() override;
    void UpdateSound(const YMatrix34& listener) override;
    void RegisterSounds() override;
    size_t NetStateSize() const override { return 12 + kOwnStateBytes; }
    void WriteNetState(uint8_t*& cursor) const override;
    bool ReadNetState(const uint8_t*& cursor, size_t& left) override;

    /// The lead of a gun shot at speed 1/u from P at a car at p moving at
    /// v: the raised aim vector D and the lead distance L.
    static void Lead(const float P[3], const float p[3], const float v[3], float u, float z, float D[3], float& L);

    YSceneNode* head = nullptr;
    YSceneNode* arm = nullptr;
    YSceneNode* barrels[4] = {};
    float headRest[3] = {}, armRest[3] = {};
    float barrelRest[4][3] = {};
    YTurretAim aim;
    float recoil[2] = {};
    float muzzle[4][3] = {};
    float fireOrigin[3] = {};
    float lastFireTime = 0.0f;
    int32_t side = 0;
    int32_t recoiling = 0;
    bool fourBarrels = false;
    /// Muzzle flames of left, right, left_a, right_a (null where absent).
    YParticleEmitter* flames[4] = {};
};

class YRocketTurret : public YStaticDefence {
public:
    static constexpr int32_t kTypeId = 13;
    static constexpr size_t kOwnStateBytes = 20;

    YRocketTurret(YPhysicsHost* app, YWeaponHost* weapons, int32_t phase);
    bool IsKindOf(int32_t type) const override { return type == kTypeId || YStaticDefence::IsKindOf(type); }
    int32_t TypeId() const override { return kTypeId; }
    size_t SizeOf() const override { return sizeof(YRocketTurret); }
    void Reset() override;
    /// Parts "head" and "launcher", tube helpers "fa".."fd"; false without
    /// head or launcher.
    bool Attach(YSceneNode* root);
    void AttachNode(YSceneNode* root) override { Attach(root); }
    void Update(int32_t step, int32_t first, int32_t last, int32_t mode) override;
    void UpdateVisual() override;
    void UpdateSound(const YMatrix34& listener) override;
    void RegisterSounds() override;
    size_t NetStateSize() const override { return 12 + kOwnStateBytes; }
    void WriteNetState(uint8_t*& cursor) const override;
    bool ReadNetState(const uint8_t*& cursor, size_t& left) override;

    /// The flight time of an accelerating rocket (speed w, acceleration
    /// 2h) over distance s: (sqrt(w^2 + 4hs) - w) / 2h.
    static float FlightTime(float s, float w, float h);

    YSceneNode* head = nullptr;
    YSceneNode* launcher = nullptr;
    float headRest[3] = {}, launcherRest[3] = {};
    YTurretAim aim;
    float tubes[4][3] = {};
    float lastFireTime = 0.0f;
    int32_t tube = 0;
    uint32_t reserved = 0;
    /// Back-blast flames at the tube backs.
    YParticleEmitter* flames[4] = {};
};

class YEnergyStation : public YStaticDefence {
public:
    static constexpr int32_t kTypeId = 14;
    static constexpr size_t kOwnStateBytes = 5;
    /// A car this high above the centre or higher is out of reach.
    static constexpr float kMaxHeight = 15.0f;

    YEnergyStation(YPhysicsHost* app, YWeaponHost* weapons, int32_t phase);
    bool IsKindOf(int32_t type) const override { return type == kTypeId || YStaticDefence::IsKindOf(type); }
    int32_t TypeId() const override { return kTypeId; }
    size_t SizeOf() const override { return sizeof(YEnergyStation); }
    void Reset() override;
    /// Part "head", helpers "c", "l", "r", "d", "g"; false without head.
    bool Attach(YSceneNode* root);
    void AttachNode(YSceneNode* root) override { Attach(root); }
    void Update(int32_t step, int32_t first, int32_t last, int32_t mode) override;
    /// The head turns by 0.1 degree per step since the last frame.
    void UpdateVisual() override;
    size_t NetStateSize() const override { return 12 + kOwnStateBytes; }
    void WriteNetState(uint8_t*& cursor) const override;
    bool ReadNetState(const uint8_t*& cursor, size_t& left) override;
    /// The centre in world space.
    void Centre(float out[3]) const;
    /// Index of the beam whose far end reaches out to a car at q: beam 1
    /// when not farther than beam 0, beams 2 and 3 when strictly nearer.
    static int32_t NearestBeam(const float ends[4][3], int32_t count, const float q[3]);
    /// The frame of a beam from m to p (rows x, y, z = the unit direction
    /// u, origin m) and its length: x = u x (0, 0, 1) normalised, within
    /// 1e-3 of vertical (1, 0, 0); a beam shorter than 1e-3 takes u =
    /// (0, 0, 1).
    static float BeamFrame(const float m[3], const float p[3], YMatrix34& frame);

    YSceneNode* head = nullptr;
    float headAngle = 0.0f;
    float centre[3] = {};
    int32_t fourBeams = 0;
    float beamPoints[4][3] = {};
    int32_t hidden = 0;
    YCar* target = nullptr;
    YSceneNode* beamNodes[4] = {};
    YElectricBeam* beams[4] = {};
    /// The step counter the visual reads (the race state's), set by the race.
    const int32_t* stepCounter = nullptr;
};
