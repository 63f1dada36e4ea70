// The weapon services' explosions and visuals, apart from the vehicles'
// headers: the effects manager's contact record shares a name with the
// bodies' one.

#include "race/YWeaponWorld.h"

#include "core/YMatrix34.h"
#include "fx/YEffectsManager.h"
#include "fx/YElectricBeam.h"
#include "fx/YGlowEffects.h"
#include "fx/YParticleEmitter.h"
#include "fx/YRibbonTrail.h"
#include "scene/YLevel.h"
#include "scene/YNodePool.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"

void YWeaponWorld::SpawnExplosion(int32_t kind, const float velocity[3], const float normal[3], const float position[3],
                                  int32_t material, float scale)
{
    if (!effects)
        return;
    // The manager gets its own copy of the velocity, so the caller's const array stays as it was.
    // The velocity must not be null once there is a manager.
    float dir[3] = {velocity[0], velocity[1], velocity[2]};
    effects->SpawnExplosion(kind, dir, normal, position, material, scale);
}

// The scene pointer is a copy taken at the time of the call, so a later change of effects needs
// this called again.
void YWeaponWorld::SetSceneFromEffects() { scene = effects ? &effects->Scene() : nullptr; }

YEffect* YWeaponWorld::NewEffect(int32_t classId)
{
    // Visuals are made only where there is a scene to draw them.
    if (!scene)
        return nullptr;
    // The caller receives a bare new object and owns it until it is handed to NewEffectNode. An
    // unlisted class id answers null.
    switch (classId) {
    case kClassElectricBeam:
        return new YElectricBeam(scene);
    case kClassRibbonTrail:
        return new YRibbonTrail(scene);
    case kClassParticleEmitter:
        return new YParticleEmitter(scene, effects);
    case kClassGlowPoint:
        return new YGlowPoint(scene);
    case kClassStreakEffect:
        return new YStreakEffect(scene);
    default:
        return nullptr;
    }
}

YSceneNode* YWeaponWorld::NewEffectNode(YEffect* effect, float radius, const YMatrix34& local, YSceneNode* parent)
{
    YNodePool* pool = scene && level ? level->Pool() : nullptr;
    YSceneNode* n = effect && pool ? pool->Alloc(false) : nullptr;
    // The effect belongs to this method from the call on: without a scene, level, pool or free
    // node it is deleted here, so the caller must not use it after a null answer. A null effect
    // also ends here, as deleting null does nothing.
    if (!n) {
        delete effect;
        return nullptr;
    }
    n->SetVisual(effect);
    if (effect->IsA(kClassParticleSystem))
        static_cast<YParticleSystem*>(effect)->node = n;
    n->SetTransform(local);
    // Level is known to be non-null here, since the node came from its pool.
    if (parent)
        parent->AttachChild(n, false);
    else
        level->AddNode(n, false);
    n->radius = radius;
    n->InitVisuals();
    n->AddToWorld(parent ? &parent->world : nullptr, nullptr, true);
    return n;
}
