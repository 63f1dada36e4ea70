// YRaceWorld: the effects its cars make.
#include "race/YRaceWorld.h"

#include "fx/YElectricBeam.h"
#include "fx/YFlashEffect.h"
#include "fx/YParticleEmitter.h"
#include "fx/YRibbonTrail.h"
#include "fx/YWheelParticles.h"
#include "scene/YObject.h"

YEffect* YRaceWorld::NewEffect(int32_t classId)
{
    if (!fx.scene)
        return nullptr;
    switch (classId) {
    case kClassWheelParticles: return new YWheelParticles(fx.scene, fx.effects);
    case kClassParticleEmitter: return new YParticleEmitter(fx.scene, fx.effects);
    case kClassRibbonTrail: return new YRibbonTrail(fx.scene);
    case kClassElectricBeam: return new YElectricBeam(fx.scene);
    case kClassFlashEffect: return new YFlashEffect(fx.scene);
    default: return nullptr;
    }
}
