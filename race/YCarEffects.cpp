/*
 * Maps an effect class id to a new effect object, handing the manager only to the two particle
 * classes, since the ribbon, beam and flash constructors take just the scene; without a scene
 * nothing is allocated, whatever the id.
 */
#include "race/YCarEffects.h"

#include "fx/YElectricBeam.h"
#include "fx/YFlashEffect.h"
#include "fx/YParticleEmitter.h"
#include "fx/YRibbonTrail.h"
#include "fx/YWheelParticles.h"
#include "scene/YObject.h"

YEffect* NewCarEffect(int32_t classId, YSceneHost* scene, YEffectsManager* effects)
{
    if (!scene)
        return nullptr;
    switch (classId) {
    case kClassWheelParticles:
        return new YWheelParticles(scene, effects);
    case kClassParticleEmitter:
        return new YParticleEmitter(scene, effects);
    case kClassRibbonTrail:
        return new YRibbonTrail(scene);
    case kClassElectricBeam:
        return new YElectricBeam(scene);
    case kClassFlashEffect:
        return new YFlashEffect(scene);
    default:
        return nullptr;
    }
}
