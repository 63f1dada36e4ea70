#pragma once
// YWheelParticles (class 40): the smoke, stones, sparks or dust of one car
// wheel. The car picks the kind when it builds its model and, every
// simulation step, copies the wheel's ground contact into wheelContact and
// moves the system with SetTransform; each update takes the particle set
// of the contact's terrain material. Stones and sparks fly only while the
// wheel touches the ground. Not created from object files.

#include "fx/YParticleSystem.h"

class YWheelParticles : public YParticleSystem {
public:
    /// The class-19 fields, the contact zeroed, the smoke set of material 0.
    YWheelParticles(YSceneHost* owner, YEffectsManager* effects);

    int32_t ClassId() const override { return kClassWheelParticles; }
    bool IsA(int32_t id) const override { return id == kClassWheelParticles || YParticleSystem::IsA(id); }
    YObject* Clone() const override;
    /// The class-19 chunk, then failure: wheels come from code only.
    int Load(YFileStream& s) override;
    using YParticleSystem::Update;
    /// Picks the material's set by kind, then the particle system's update.
    int Update(YViewerList& viewers) override;
};
