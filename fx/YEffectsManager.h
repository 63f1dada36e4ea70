#pragma once
// YEffectsManager: owns every particle that belongs to no particle system:
// the bursts of explosions (smoke, stones, sparks, burning gibs and
// fireballs with their light flashes) and the smoke, dust and gibs thrown
// up where bodies scrape or hit each other. It also owns the particle pool
// that every particle system shares.
//
// Particles live in blast slots: a slot has its own particle list and box,
// so a whole burst is culled at once. Every burst is emitted in the blast
// frame, an orthonormal basis with an origin set up just before it.
//
// Life: constructed with the application; ResetAll and InitExplosionKinds
// at every level start, ClearParticles at a race restart, Reset at race
// shutdown. Contacts live for one physics step: BeginContacts, AddContact,
// EmitContactEffects. Per frame the effects pass calls UpdateView for
// every view before any drawing, then DrawView (YEffectsManager_view.cpp).
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/YMath.h"
#include "fx/YParticle.h"
#include "fx/YTerrainMaterials.h"

class YClipVolume;
class YFxHost;
class YGameParams;
class YRend;
class YSceneHost;
class YTerrainMaterials;
class YView;

/// A burst's particles and their box (empty: ±1e11).
struct YBlastSlot {
    YParticle* first = nullptr;
    YBox box{};
    YBlastSlot* next = nullptr;      ///< next active slot
    YBlastSlot* freeNext = nullptr;  ///< free-list link
    int32_t gibs = 0;                ///< gibs in flight trailing into this slot: it stays while they fly
};

/// One spark contact of a physics step (not the bodies' YContactRecord).
struct YEffectsContact {
    float velocity[3] = {};
    float normal[3] = {};
    float point[3] = {};
    int32_t material = -1;  ///< terrain material; negative: none
    float value = 0.0f;     ///< kept, not used
};

/// Burning debris in flight.
struct YGibRecord {
    float pos[3] = {};
    float vel[3] = {};
    float age = 0.0f;
    float size = 0.0f;
    float remainder = 0.0f;  ///< trail particles carried to the next update
    float reserved = 0.0f;
    float collision = 0.0f;  ///< 0 explosion gib, 1 contact gib
    YBlastSlot* trail = nullptr;
};

/// An explosion's light flash, shown as a flare for 1 s.
struct YFlashRecord {
    float pos[3] = {};
    float start = 0.0f;  ///< application clock
    float size = 0.0f;
};

class YEffectsManager {
public:
    static constexpr int kShapeCount = 16;
    static constexpr int kMaxContacts = 32;
    static constexpr int kUsedContacts = 8;
    static constexpr int kMaxGibs = 100;
    static constexpr int kMaxGibsPerBurst = 10;
    static constexpr int kMaxSmoke = 25;
    static constexpr int kMaxSparks = 50;
    static constexpr int kMaxFireball = 25;
    static constexpr int kMaxFlashes = 15;
    static constexpr int kMaxTrail = 20;
    static constexpr int kSlotPage = 64;
    /// Terrain material of contacts without one.
    static constexpr int kMetal = 5;
    enum { kFlashSet = 0, kFireballSet = 1, kDebrisSet = 2 };

    /// Shapes and sets initialised, storage empty, Reset, last time 0.
    YEffectsManager(YSceneHost* scene, YFxHost* host, YTerrainMaterials* materials, const YGameParams* params);
    ~YEffectsManager();
    YEffectsManager(const YEffectsManager&) = delete;
    YEffectsManager& operator=(const YEffectsManager&) = delete;

    YFxHost& Host() { return *m_host; }
    YSceneHost& Scene() { return *m_scene; }
    YParticlePool& Pool() { return m_pool; }
    YTerrainMaterials& Materials() { return *m_materials; }
    const YGameParams& Params() const { return *m_params; }
    /// "particles"/"amount" of the current renderer (0..3).
    int ParticleLevel();
    /// "rend"/"specialEffects" of the current renderer.
    bool SpecialEffects();

    /// Level start, after the terrain materials: the 16 shapes, the flash,
    /// fireball and debris sets and their textures, the 15 flare ids.
    void InitExplosionKinds();
    /// Race shutdown: gibs, blasts, contacts and flashes gone; the blast
    /// and particle storage released; flare ids 0.
    void Reset();
    /// Level start: Reset and last time 0.
    void ResetAll();
    /// Race restart: every blast's particles back to the pool, every slot free.
    void ClearParticles();
    /// Application destruction: the storage released.
    void ReleasePools();

    /// Explosion kind 0 GUN .. 5 BOMB, or -1: the visuals of 5 without the
    /// push. direction is overwritten with the unit direction towards the
    /// camera (the blast normal without a view).
    void SpawnExplosion(int kind, float direction[3], const float normal[3], const float position[3], int material,
                        float scale);
    /// Before a collision pass: count 0; contacts on from particle level 2.
    void BeginContacts(int isCar = 0);
    /// Appends a contact while enabled and fewer than 32 are stored.
    void AddContact(const float velocity[3], const float normal[3], const float point[3], int material, float value);
    /// The first 8 contacts into smoke, dust and gibs of their material,
    /// scaled by the impulse.
    void EmitContactEffects(const float impulse[3], int dustFlag);
    void EmitContactSparks(const float impulse[3], int dustFlag) { EmitContactEffects(impulse, dustFlag); }

    /// The active slot whose box grown by 1 holds the point (moved to the
    /// front), else a new empty slot at the front.
    YBlastSlot* AllocBlast(const float point[3]);
    /// A new empty slot at the front of the active list.
    YBlastSlot* TakeSlot();
    void SetBlastFrame(const float z[3], const float origin[3]);
    void SetBlastFrameFromImpact(const float direction[3], const float normal[3], const float origin[3]);
    void EmitSmoke(int dustFlag, YBlastSlot* slot, int material, float amount, float size);
    /// A pool particle of the set on the blast frame's ring, moving outward
    /// at the shape's speed times speedScale (stones and sparks).
    YParticle* TakeRingParticle(const YParticleSet& set, const YEmitShape& shape, float speedScale);
    void EmitStones(YBlastSlot* slot, int material, float amount);
    void EmitSparks(YBlastSlot* slot, int material, float amount);
    void EmitGibs(YBlastSlot* slot, int material, float amount, float size, int collision);
    /// Answers the mean fireball diameter (0 when amount < 0.01).
    float EmitFireball(YBlastSlot* slot, float amount, float size);

    // The view pass (YEffectsManager_view.cpp).
    /// Advances gibs and blasts (first view of a frame), marks what the
    /// view sees and sums the smoke coverage.
    void UpdateView(const YView& view, const YClipVolume* const* occluders = nullptr, int occluderCount = 0);
    /// Queues the marked particles (the renderer's current transform is the
    /// camera matrix), then the flashes as flares of the view.
    void DrawView(YRend& rend, YView& view, int keepThreshold, float alphaFactor);
    /// Answers whether particles remain.
    bool UpdateBlast(YBlastSlot& slot, float dt);
    void UpdateGibs(float dt);

    int ActiveBlastCount() const;
    int FreeBlastCount() const { return m_freeBlastCount; }
    YBlastSlot* ActiveBlasts() const { return m_active; }
    int ContactCount() const { return m_contactCount; }
    const YEffectsContact& Contact(int i) const { return m_contacts[i]; }
    int GibCount() const { return m_gibCount; }
    const YGibRecord& Gib(int i) const { return m_gibs[i]; }
    int FlashCount() const { return m_flashCount; }
    const YFlashRecord& Flash(int i) const { return m_flashes[i]; }

    YEmitShape shapes[kShapeCount];
    YParticleSet sets[3];
    float blastFrame[4][3] = {};  ///< x, y, z axes, origin
    float cameraDistance = 1e30f;
    float lastTime = 0.0f;
    int32_t visibleCount = 0;
    float coverage = 0.0f;
    int32_t contactsEnabled = 0;
    uint32_t flareIds[kMaxFlashes] = {};

private:
    void FramePoint(const float p[3], float out[3]) const;
    void FrameVector(const float v[3], float out[3]) const;
    void Push(YBlastSlot* slot, YParticle* p);
    void FreeSlot(YBlastSlot* slot);
    void AddFlash(const float pos[3], float size);
    bool AdvanceBlastParticle(YParticle& p, float dt);

    YSceneHost* m_scene;
    YFxHost* m_host;
    YTerrainMaterials* m_materials;
    const YGameParams* m_params;
    YParticlePool m_pool;
    std::vector<std::unique_ptr<YBlastSlot[]>> m_slotPages;
    int m_slotsUsed = kSlotPage;
    YBlastSlot* m_active = nullptr;
    YBlastSlot* m_freeBlasts = nullptr;
    int m_freeBlastCount = 0;
    YEffectsContact m_contacts[kMaxContacts];
    int m_contactCount = 0;
    YGibRecord m_gibs[kMaxGibs];
    int m_gibCount = 0;
    YFlashRecord m_flashes[kMaxFlashes];
    int m_flashCount = 0;
};
