/*
 * Fills the scene's class registry with factories, with callbacks for nodes entering the world and
 * with a hook for animation blocks. Registering builds no objects; the lambdas create or set them
 * up when the registry calls them later.
 */
#include "fx/YFxClasses.h"

#include "fx/YEffect.h"
#include "fx/YLight.h"
#include "fx/YMarkerObjects.h"
#include "fx/YParticleEmitter.h"
#include "scene/YObjectClassRegistry.h"

void RegisterFxClasses(YObjectClassRegistry& registry, YVolumeList* volumes)
{
    registry.Register(kClassDataMarker, [](YSceneHost* h) { return new YDataMarker(h); });
    registry.Register(kClassParamObject, [](YSceneHost* h) { return new YParamObject(h); });
    registry.Register(kClassValueObject, [](YSceneHost* h) { return new YValueObject(h); });
    // The factory keeps the volumes pointer itself, so the list has to live as long as volume
    // nodes can be created. The entry callback's cast relies on this id standing for YVolumeNode
    // objects.
    registry.Register(
        kClassVolumeNode, [volumes](YSceneHost* h) { return new YVolumeNode(h, volumes); },
        [](YObject& v, YSceneNode&, const YMatrix34& placement) { static_cast<YVolumeNode&>(v).Register(placement); });
    registry.Register(kClassFlickerEffect, [](YSceneHost* h) { return new YFlickerEffect(h); });
    RegisterLightClass(registry);
    registry.Register(kClassImagePanel, [](YSceneHost* h) { return new YImagePanel(h); });
    RegisterBeamClasses(registry);
    // The cast is unchecked, so the hook may only be given objects derived from YEffect.
    registry.SetAnimationHook(
        [](YObject& effect, const YEffectWave& block) { static_cast<YEffect&>(effect).flicker = block; });
}

void RegisterParticleClasses(YObjectClassRegistry& registry, YEffectsManager* effects)
{
    // Emitters answer class 19 (and wheels 40): those ids take the world
    // entry; only 48 is made from files.
    const auto enter = [](YObject& v, YSceneNode&, const YMatrix34&) {
        static_cast<YParticleSystem&>(v).MoveToUpdateList();
    };
    registry.Register(
        kClassParticleEmitter, [effects](YSceneHost* h) { return new YParticleEmitter(h, effects); }, enter);
    registry.Register(kClassParticleSystem, {}, enter);
    registry.Register(kClassWheelParticles, {}, enter);
}
