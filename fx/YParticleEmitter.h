#pragma once
// YParticleEmitter (class 48): a particle system with a particle set of its
// own. Level designers place it in object files (chimney smoke, burning
// barrels); cars, projectiles, turrets and pick-up items make it in code
// for exhausts, fires and the like and set its shape and parameters. It
// follows its node. ClassId answers 19, IsA knows 48 and 19.

#include "fx/YParticleSystem.h"
#include "fx/YTerrainMaterials.h"

class YParticleEmitter : public YParticleSystem {
public:
    /// Bytes of the own set in the object-file chunk: 19 floats, the
    /// 38-word material description and the material index word.
    static constexpr int kSetBytes = 232;

    /// The class-19 fields; the own set's description initialised and its
    /// parameters at the table defaults.
    YParticleEmitter(YSceneHost* owner, YEffectsManager* effects);

    int32_t ClassId() const override { return kClassParticleSystem; }
    bool IsA(int32_t id) const override { return id == kClassParticleEmitter || YParticleSystem::IsA(id); }
    YObject* Clone() const override;
    /// The class-19 chunk, then the 232 bytes of the own set.
    int Load(YFileStream& s) override;
    /// Binds the node, names the texture by kind when the file gave none,
    /// requests it, registers the material and takes the node's transform.
    int Init(YSceneNode* n) override;
    using YParticleSystem::Update;
    int Update(YViewerList& viewers) override;

    /// The default texture of an emitter kind.
    static const char* DefaultTexture(int kind);

    YParticleSet ownSet;
};
