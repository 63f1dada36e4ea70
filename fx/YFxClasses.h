#pragma once
// The effect and marker classes of this folder, entered into the scene's
// class registry at start-up: the object-file reader creates them from
// their chunks, volumes enter the application's volume list when their
// nodes enter the world, and every effect takes the animation block of its
// object-file record.

class YObjectClassRegistry;
struct YVolumeList;

/// Registers classes 11, 24, 26, 32, 37, 42 and 53 and the animation hook;
/// volumes go into volumes (may be null: they are then not listed).
void RegisterFxClasses(YObjectClassRegistry& registry, YVolumeList* volumes);

class YEffectsManager;

/// Registers the placed particle emitter (class 48); every particle system
/// (ids 19, 40) enters update category 1 when its node enters the world.
void RegisterParticleClasses(YObjectClassRegistry& registry, YEffectsManager* effects);
