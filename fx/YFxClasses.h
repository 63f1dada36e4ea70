#pragma once
// The effect and marker classes of this folder, entered into the scene's
// class registry at start-up: the object-file reader creates them from
// their chunks, volumes enter the application's volume list when their
// nodes enter the world, and every effect takes the animation block of its
// object-file record.

class YObjectClassRegistry;
struct YVolumeList;

/// Registers classes 11, 24, 26, 32, 37, 42 and 53, the animation hook and
/// the beam classes;
/// volumes go into volumes (may be null: they are then not listed).
void RegisterFxClasses(YObjectClassRegistry& registry, YVolumeList* volumes);

/// Registers the strip effects (23, 43, 45, 46), beams (12, 38), flare
/// lights (33), glow points (50), streaks (51) and directional glows (52),
/// and the beam-light hook. RegisterFxClasses calls it.
void RegisterBeamClasses(YObjectClassRegistry& registry);
class YObject;
/// The light a beam (flag 0x200) or an electric beam (block B bit 3) asks
/// for at its node, not yet set up in a light list; null for other visuals.
YObject* MakeBeamLight(YObject& visual);

class YEffectsManager;

/// Registers the placed particle emitter (class 48); every particle system
/// (ids 19, 40) enters update category 1 when its node enters the world.
void RegisterParticleClasses(YObjectClassRegistry& registry, YEffectsManager* effects);
