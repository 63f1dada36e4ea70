/*
 * Ties the effects objects to the scene world: the constructor registers their classes and hands
 * the level a pointer to effectsPass.
 */
#include "fx/YEffectsWorld.h"

#include "fx/YFxClasses.h"
#include "scene/YSceneWorld.h"

YEffectsWorld::YEffectsWorld(YSceneHost& scene, YFxHost& host, YSceneWorld& world, const YGameParams* params,
                             YUpdateList* lists, int32_t* counts)
    : weather(&scene, &host), tyreTracks(&scene, &terrainMaterials), effects(&scene, &host, &terrainMaterials, params),
      effectsPass(effects, lists, counts), m_world(world)
{
    weather.SetShelterVolumes(&volumes);
    RegisterFxClasses(world.objectClasses, &volumes);
    RegisterParticleClasses(world.objectClasses, &effects);
    world.level.SetEffects(&effectsPass);
}

// The body runs before the members are destroyed, so the level lets go while effectsPass still
// exists.
YEffectsWorld::~YEffectsWorld() { m_world.level.SetEffects(nullptr); }
