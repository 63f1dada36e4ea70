#pragma once
// The effects a car asks its host for (wheel particles, exhaust fire,
// ribbon trails, beams, flashes), made one way for every host that holds
// cars: the race world, the car sandbox and the level viewer's drive.

#include <cstdint>

class YEffect;
class YEffectsManager;
class YSceneHost;

/// A new effect of the class for a car, drawn in scene; effects may be
/// null (the particle systems then run without the manager). Null for
/// another class or without a scene. The caller owns the effect.
YEffect* NewCarEffect(int32_t classId, YSceneHost* scene, YEffectsManager* effects);
