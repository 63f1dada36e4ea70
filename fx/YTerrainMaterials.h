#pragma once
// YTerrainMaterials: the table of the 26 terrain materials. Every triangle
// of a level's drivable geometry carries a material index; the wheels, the
// collision response, the tyre tracks, the particle effects and the car
// sounds read what that material does here: four particle sets (smoke,
// stones, sparks and dust thrown up under a wheel or in an impact) and a
// block of material parameters (friction, track marks, shake, dust, sounds,
// force feedback), both addressed by the ids of their parameter tables.
//
// The table holds the built-in defaults from construction on. The first
// LoadTerrainMaterials of a run reads configuration section "material"
// (subsection the material's name, the particle sets one level further
// down: "smoke", "stone", "spark", "dust"); later calls do nothing, so
// values edited in the store during the run take effect in the next run.
// ResolveTerrainMaterialTextures requests the sets' textures and registers
// their renderer materials at every level load.
//
// One table per application, handed to its readers; main thread only.

#include <cstdint>

#include "core/YParamDesc.h"
#include "render/YRendQueueTypes.h"

class YConfig;
class YSceneHost;

/// Ids of the particle parameters (YParticleParams::values).
enum YParticleParamId : int32_t {
    kPartColorAR = 0,  ///< colour A; each particle blends f·A + (1 - f)·B, f random
    kPartColorAG = 1,
    kPartColorAB = 2,
    kPartColorAA = 3,
    kPartColorBR = 4,  ///< colour B
    kPartColorBG = 5,
    kPartColorBB = 6,
    kPartColorBA = 7,
    kPartInertia = 8,      ///< air drag: v scaled by 1 - |v|²·INERTIA·dt
    kPartIntensity = 9,    ///< emission rate per unit of the system's rate factor
    kPartMass = 10,        ///< vertical velocity loses MASS·10·dt (negative rises)
    kPartOpac = 11,        ///< initial opacity
    kPartOpacChange = 12,  ///< opacity lost per second
    kPartSize = 13,        ///< initial size of stones and of wheel dust
    kPartSizeChange = 14,  ///< size growth per second
    kPartTime = 15,        ///< stones: seconds at full opacity
    kPartTime2 = 16,       ///< stones: seconds of fading after TIME
    kPartTimeVar = 17,     ///< per-particle variation of opacity loss and lifetime
    kPartSizeMax = 18,     ///< size limit
    kParticleParamCount = 19,
};

/// Ids of the material parameters (YTerrainMaterial::values).
enum YTerrainParamId : int32_t {
    kTerrRollingFriction = 0,
    kTerrFricDynamic = 1,
    kTerrFricStatic = 2,
    kTerrFricViscous = 3,
    kTerrTrackColorR = 4,
    kTerrTrackColorG = 5,
    kTerrTrackColorB = 6,
    kTerrTrackDef = 7,
    kTerrTrackMax = 8,
    kTerrTrackScale = 9,
    kTerrShake = 10,
    kTerrSmokeDef = 11,
    kTerrSmokeSpeedScale = 12,
    kTerrStoneDef = 13,
    kTerrStoneSpeedScale = 14,
    kTerrDustSpeedDef = 15,
    kTerrDustAmount = 16,
    kTerrDustAmountSS = 17,
    kTerrDustBackAmount = 18,
    kTerrDustSpeedFromCar = 19,
    kTerrDustSpeedFromCarMax = 20,
    kTerrDirt = 21,
    kTerrWheelShake = 22,
    kTerrWheelShake2HA = 23,
    kTerrWheelShake2HASS = 24,
    kTerrWheelShake2HF = 25,
    kTerrWheelShake2VA = 26,
    kTerrWheelShake2VASS = 27,
    kTerrWheelShake2VF = 28,
    kTerrSoundRollingType = 29,
    kTerrSoundRollingVolume = 30,
    kTerrSoundRollingVolumeAtSpeed = 31,
    kTerrSoundRollingPriority = 32,
    kTerrSoundBrakingType = 33,
    kTerrSoundBrakingVolume = 34,
    kTerrSoundBrakingFreqChange = 35,
    kTerrSoundBrakingPriority = 36,
    kTerrFFPeriodicAmpMin = 37,
    kTerrFFPeriodicAmpMax = 38,
    kTerrFFPeriodicAmpSS = 39,
    kTerrFFPeriodicFreqMin = 40,
    kTerrFFPeriodicFreqMax = 41,
    kTerrainValueCount = 50,  ///< the array's size; ids 42 to 49 are unused
};

/// The set index k of a material's particle sets.
enum YParticleSetKind : int32_t {
    kSetSmoke = 0,
    kSetStone = 1,
    kSetSpark = 2,
    kSetDust = 3,
    kParticleSetCount = 4,
};

struct YParticleParams {
    float values[kParticleParamCount] = {};

    float& operator[](int id) { return values[id]; }
    float operator[](int id) const { return values[id]; }
};

/// What the ground (or a placed emitter, or a blast) throws up.
struct YParticleSet {
    YParticleParams params;
    /// The texture name, the texture request (filled at level load), the
    /// material kind and the request flags word of the placed emitter.
    YMaterialDesc material{};
    /// The renderer's material index, filled at level load; -1 before.
    int32_t materialIndex = -1;
};

struct YTerrainMaterial {
    YParticleSet sets[kParticleSetCount];
    float values[kTerrainValueCount] = {};
};

class YTerrainMaterials {
public:
    static constexpr int kCount = 26;
    static constexpr int kMaterialRowCount = 47;
    static constexpr const char* kSection = "material";
    /// Texture request flags of the smoke, spark and dust textures, and of stones.
    static constexpr uint32_t kSmokeTextureFlags = 142;
    static constexpr uint32_t kStoneTextureFlags = 14;

    /// The material names, by index; also the configuration subsections.
    static const char* const kNames[kCount];
    /// The subsections of the four sets, by set index.
    static const char* const kSetNames[kParticleSetCount];
    /// The particle parameter rows (19) and the material parameter rows (47).
    static const YParamDesc kParticleRows[kParticleParamCount];
    static const YParamDesc kMaterialRows[kMaterialRowCount];
    /// The choices of "SOUND_ROLLING_TYPE" (7) and "SOUND_BRAKING_TYPE" (15),
    /// each list ended by null.
    static const char* const kRollingSoundNames[8];
    static const char* const kBrakingSoundNames[16];

    /// Every material at its built-in defaults.
    YTerrainMaterials();

    /// Once per run: the built-in defaults, then the configuration.
    void LoadTerrainMaterials(YConfig& config);
    /// The built-in defaults of material index (0..25; others are ignored).
    /// Wheel particle systems do not call it: the table holds the built-in
    /// defaults from construction, and the configured values after the load.
    void SetTerrainMaterialDefaults(int index);
    /// ReadTerrainMaterial for every material, in index order.
    void ReadAllTerrainMaterials(YConfig& config);
    /// The material rows of "material\name", then each set's particle rows
    /// of "material\name\<set>"; each value clamped to its row. A missing or
    /// unreadable key leaves the record's value (its built-in default after
    /// LoadTerrainMaterials); a missing one is written back with it. The
    /// links of "TRACK_DEF" and "TRACK_MAX" are not applied. Texture names
    /// are not configurable.
    static void ReadTerrainMaterial(YConfig& config, YTerrainMaterial& material, const char* name);
    /// Requests every set's texture (format 0, flags 142 or 14 for stones)
    /// into its description, then registers the description with the
    /// host's renderer. Without a texture manager the requests stay 0;
    /// without a renderer the material indices are left as they are.
    void ResolveTerrainMaterialTextures(YSceneHost& host);

    bool Loaded() const { return m_loaded; }
    /// The record of a material index; indices outside 0..25 (from level
    /// files) answer the nearest material.
    const YTerrainMaterial& Material(int index) const { return m_materials[ClampIndex(index)]; }
    YTerrainMaterial& Material(int index) { return m_materials[ClampIndex(index)]; }

    static int ClampIndex(int index) { return index < 0 ? 0 : index >= kCount ? kCount - 1 : index; }

private:
    YTerrainMaterial m_materials[kCount];
    bool m_loaded = false;
};

/// Float red, green, blue (out of 0..1) to bytes blue, green, red: each
/// component × 255 + 0.5, truncated and clamped to 0..255 (NaN gives 0).
/// Answers out.
uint8_t* PackColor3f(const float rgb[3], uint8_t out[3]);
