#pragma once
// The demo data's effects: the smoking chimney and the burning barrel
// (placed emitters, class 48) with their object files, the particle and
// explosion textures drawn by code, and the "game" section's blast, gib and
// contact values.

#include <cstdint>
#include <string>
#include <vector>

#include "fx/YParticle.h"
#include "fx/YTerrainMaterials.h"

class TextureDbWriter;
class YConfig;

/// What a class-48 chunk holds.
struct EmitterSource {
    YEmitShape shape;
    bool fade = false;  ///< write the fade distances (sets shape bit 1)
    float fadeNear = 50.0f, fadeFar = 100.0f;
    YParticleParams params;
    std::string texture;  ///< empty: the kind's default
    uint32_t requestFlags = 142;
    int32_t materialKind = 3;
};

/// The class-19 chunk (48 bytes, optional 8) of a shape.
std::vector<uint8_t> BuildShapeChunk(const YEmitShape& shape, bool fade, float fadeNear, float fadeFar);
/// The class-48 chunk: the shape chunk, then the 232 bytes of the own set.
std::vector<uint8_t> BuildEmitterChunk(const EmitterSource& e);
/// The chimney's smoke and the barrel's fire.
EmitterSource ChimneySmoke();
EmitterSource BarrelFire();
/// The object files "chimney" and "fire_barrel".
std::vector<uint8_t> BuildEffectObject(const std::string& name);
const std::vector<std::string>& EffectObjectNames();
/// Writes obj/chimney.y and obj/fire_barrel.y.
bool WriteEffectObjects(const std::string& dir);
/// "smoky", "ww_fire", "booble", "star0000" and the frames "stone0000"…,
/// "fball0000"…, "boom_0000"…, "glass0000"…, "shock0000"….
void AddEffectTextures(TextureDbWriter& db);
/// Section "game": the explosion, gib and contact values and the rates of
/// the cars' smoothed speeds.
void FillGameSection(YConfig& c);
/// Section "material": every terrain material's smoke set fades slowly
/// from grey and grows, so that a blast's smoke outlives its fireball
/// (materials with their own smoke colours keep them).
void FillDemoMaterialSmoke(YConfig& c);
