#pragma once
// YParticleSystem (class 19): an emitter of one particle kind that hangs
// on a scene node or is moved by its owner. Each frame it emits at a rate
// that fades with the distance to the nearest camera, moves its particles
// by their kind's rule, keeps their box, and per view marks and queues
// them as sprites. Its particles come from the effects manager's pool.
// The concrete classes are YWheelParticles (40) and YParticleEmitter (48);
// plain class-19 objects arise only as clones.
//
// The frame render drives it: ScheduleUpdates calls Update with the viewer
// list for systems in update category 1 (YEffectsPass), the effects pass
// calls TestVisible for every system, then DrawParticles. Main thread only.

#include <cstdint>

#include "core/YMatrix34.h"
#include "core/YUpdateList.h"
#include "fx/YEffect.h"
#include "fx/YParticle.h"

class YClipVolume;
class YEffectsManager;
class YFileStream;
class YRend;
struct YParticleSet;

/// The cameras a particle system fades its emission by: per camera its
/// position and a weight on the squared distance. Update writes allFar.
struct YViewerList {
    static constexpr int kMax = 10;
    struct Viewer {
        float pos[3];
        float weight;
    };
    int32_t count = 0;
    int32_t allFar = 0;
    Viewer v[kMax] = {};
};

/// A copy of the wheel's ground contact (wheel particles).
struct YWheelContactCopy {
    float normal[3] = {};
    float value = 0.0f;
    uint8_t onGround = 0;  ///< 0: the wheel is off the ground
    uint8_t material = 0;  ///< terrain material index
    uint8_t spare[2] = {};
    uint32_t spare2 = 0;
};

class YParticleSystem : public YEffect, public YUpdateLink {
public:
    static constexpr int kMaxPuffs = 25;
    static constexpr int kMaxStones = 5;
    static constexpr int kMaxSparks = 30;
    /// Live particles one system keeps at most.
    static constexpr int kMaxLive = 2000;
    /// Bytes of the class-19 chunk and of its optional fade distances.
    static constexpr int kShapeBytes = 48;
    static constexpr int kFadeBytes = 8;

    YParticleSystem(YSceneHost* owner, YEffectsManager* effects);
    /// Leaves the update lists; the particles go back to the pool.
    ~YParticleSystem() override;

    int32_t ClassId() const override { return kClassParticleSystem; }
    bool IsA(int32_t id) const override { return id == kClassParticleSystem || YEffect::IsA(id); }
    /// A class-19 system with no particles and the default fade distances.
    YObject* Clone() const override;
    /// The 48-byte shape, then (with shape bit 1) the fade distances.
    int Load(YFileStream& s) override;
    using YEffect::Update;
    /// Slot 22, once per frame in update category 1: 1 busy, 0 idle.
    virtual int Update(YViewerList& viewers);

    /// Animation, transforms, box and shape from source; own particles
    /// released; last time the source's; a fresh seed.
    void CopyFrom(const YParticleSystem& source);
    /// previous ← transform, transform ← m.
    void SetTransform(const YMatrix34& m);
    void SetTransform(const float m[12]);
    void ReleaseParticles();
    /// Update category 1 of the application.
    void MoveToUpdateList();
    /// The distance fade of the emission rate.
    void ComputeRate(YViewerList& viewers);
    /// Moves every particle to clock time t; the dead go back to the pool.
    void UpdateParticles(float t);
    /// Marks the particles the view can see; answers the coverage.
    float TestVisible(const YView& view, const YClipVolume* const* occluders = nullptr, int occluderCount = 0);
    /// Queues the marked particles as sprites in camera space (the
    /// renderer's current transform is the camera matrix).
    void DrawParticles(YRend& rend, int keepThreshold, float alphaFactor);
    /// Sets the fade distances and their slope.
    void SetFadeDistances(float nearDist, float farDist);

    int ParticleCount() const;
    YParticle* FirstParticle() const { return m_first; }

    YMatrix34 transform{};
    YMatrix34 emissionFrame{};
    YMatrix34 previousTransform{};
    YEmitShape shape;
    float fadeNear = 50.0f;
    float fadeFar = 100.0f;
    float fadeSlope = 0.02f;
    int32_t keepAlive = 0;
    float largestSize = 0.0f;
    float meanColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    YBox particleBox{};
    float lastTime = 0.0f;
    uint32_t seed = 0;
    YSceneNode* node = nullptr;
    const YParticleSet* set = nullptr;
    YWheelContactCopy wheelContact;
    float emissionRate = 0.0f;
    int32_t stick = 0;
    int32_t visibleCount = 0;
    float coverage = 0.0f;
    float distanceFade = 1.0f;

protected:
    /// The class-19 fields of the table's initial values.
    void InitSystem();
    YEffectsManager* m_effects;

private:
    void Emit(float t);
    bool AdvanceOne(YParticle& p, float dt);

    /// Forgets a list taken before the pool was last released.
    void DropStale();

    YParticle* m_first = nullptr;
    YParticle* m_last = nullptr;
    uint32_t m_generation = 0;  ///< the pool's generation of the list
};
