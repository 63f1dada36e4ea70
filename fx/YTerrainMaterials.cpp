/*
 * Holds the table of terrain materials: friction, tracks, sound and force feedback values plus
 * four particle sets for each material. Values are built in layers: the defaults of the parameter
 * rows, then values common to the materials, then those chosen by material index, and finally
 * whatever the configuration holds, clamped to the row's range. The constructor applies the
 * built-in layers, and LoadTerrainMaterials repeats them before it reads the configuration.
 * ResolveTerrainMaterialTextures belongs after loading, because setting the defaults clears the
 * material descriptions it fills in.
 */
#include "fx/YTerrainMaterials.h"

#include <cstring>

#include "core/YConfig.h"
#include "core/YStr.h"
#include "render/YRend.h"
#include "render/YTextureManager.h"
#include "scene/YSceneHost.h"

namespace {

constexpr const char* kColorA = "ColorA for particle - we choose randomly between ColorA and ColorB";
constexpr const char* kColorB = "ColorB for particle - we choose randomly between ColorA and ColorB";

// A float row without links.
constexpr YParamDesc Row(int32_t id, const char* key, float min, float max, float def, const char* description)
{
    return {kParamFloat, id, key, description, min, max, def, -1, -1, nullptr, 0};
}

// A heading for the rows below it. Its id is -1 and must not be used as an index into a value
// array, which is why ReadRows skips this kind.
constexpr YParamDesc Header(const char* title) { return {kParamHeader, -1, title, "", 0, 0, 0, -1, -1, nullptr, 0}; }

// Takes the index of the red value and relies on green, blue and alpha having the next three ids.
void SetColor(YParticleParams& p, int first, float r, float g, float b, float a = 1.0f)
{
    p[first] = r;
    p[first + 1] = g;
    p[first + 2] = b;
    p[first + 3] = a;
}

// Sets both ends of the particle colour range, with alpha 1 for each because SetColor's default is
// used.
void SetColors(YParticleParams& p, const float a[3], const float b[3])
{
    SetColor(p, kPartColorAR, a[0], a[1], a[2]);
    SetColor(p, kPartColorBR, b[0], b[1], b[2]);
}

// Starts from a fresh description and sets just the texture name. The texture itself is requested
// later, in ResolveTerrainMaterialTextures.
void InitDescription(YParticleSet& set, const char* texture)
{
    set.material = YMaterialDesc{};
    set.material.Init();
    StrCopyBounded(set.material.textureName, sizeof set.material.textureName, texture);
}

// Turns byte colours into the 0..1 range of the colour rows: 202 becomes about 0.79.
void Byte255(float out[3], int r, int g, int b)
{
    out[0] = float(r) / 255.0f;
    out[1] = float(g) / 255.0f;
    out[2] = float(b) / 255.0f;
}

/// The smoke strength of materials 13 to 24 (W, M, S: 0.5, 1, 2) and their
/// stone strength (none for 13 to 15).
float BlendStrength(int step) { return step == 0 ? 0.5f : step == 1 ? 1.0f : 2.0f; }

// values[id] = read(key, values[id]) clamped to the row, for every value row.
template <typename Read>
void ReadRows(const YParamDesc* rows, int count, float* values, Read read)
{
    for (int i = 0; i < count; ++i) {
        // Values are stored by id and not by row position, so rows can be reordered or grouped
        // under headings without moving any data.
        const YParamDesc& d = rows[i];
        if (d.kind == kParamHeader)
            continue;
        // The current value goes in as the fallback, so whatever was set before decides the result
        // for a missing key.
        const float v = read(d.key, values[d.id]);
        // A configured FRIC_STATIC of 5 ends up as 3, the row's maximum. Choice rows take the same
        // path, so their number is kept within the row's limits too.
        values[d.id] = v < d.min ? d.min : v > d.max ? d.max : v;
    }
}

}  // namespace

// The position is the material index used by the switch in SetTerrainMaterialDefaults, so the
// order must match its cases. The text is also part of the configuration key, so changing a
// spelling changes which entry is read.
const char* const YTerrainMaterials::kNames[kCount] = {
    "None",           "Sand",          "Gravel",        "Grass",         "Wood",          "Metal",
    "Asphalt",        "Desert",        "Rock",          "Cobblestones",  "Lake",          "Snow",
    "Snowy oad",      "BL0 SmW",       "BL1 SmM",       "BL2 SmS",       "BL3 SmW + StW", "BL4 SmM + StW",
    "BL5 SmS + StW",  "BL6 SmW + StM", "BL7 SmM + StM", "BL8 SmS + StM", "BL9 SmW + StS", "BL10 SmM + StS",
    "BL11 SmS + StS", "Auto rescue",
};

// Paired by index with the sets of a material, and used as the third part of the key for particle
// values.
const char* const YTerrainMaterials::kSetNames[kParticleSetCount] = {"smoke", "stone", "spark", "dust"};

// The position in the list is the number stored in the material, so "MUD" is 4. Inserting a name
// in the middle would change the meaning of stored numbers.
const char* const YTerrainMaterials::kRollingSoundNames[8] = {
    "NONE", "DIRT", "EARTH", "GRASS", "MUD", "SPLASH", "WOOD", nullptr,
};

// Each name blank-padded to 16 characters, as the choice lists store them.
const char* const YTerrainMaterials::kBrakingSoundNames[16] = {
    "NONE            ", "BREAK1          ", "BREAK2          ", "BREAK3          ",
    "BREAK4          ", "BREAK5          ", "SKID1           ", "SKID2           ",
    "SKID3           ", "SKID4           ", "SKID5           ", "SKID6           ",
    "START1          ", "START2          ", "TYRE_SCREECH_1  ", nullptr,
};

// One description of the particle values, shared by the four sets of every material. The defaults
// here are the starting layer, and SetTerrainMaterialDefaults replaces many of them. The limits
// also bind configured values: mass may be negative, which the dust set uses, while OPAC_CHANGE
// cannot go below 0.02.
const YParamDesc YTerrainMaterials::kParticleRows[kParticleParamCount] = {
    Row(kPartColorAR, "COLOR_A_R", 0, 1, 1, "ColorA for particle - we choose randomly between ColorA and ColorB(red)"),
    Row(kPartColorAG, "COLOR_A_G", 0, 1, 1,
        "ColorA for particle - we choose randomly between ColorA and ColorB(green)"),
    Row(kPartColorAB, "COLOR_A_B", 0, 1, 1, "ColorA for particle - we choose randomly between ColorA and ColorB(blue)"),
    Row(kPartColorAA, "COLOR_A_A", 0, 1, 1,
        "ColorA for particle - we choose randomly between ColorA and ColorB(alpha)"),
    Row(kPartColorBR, "COLOR_B_R", 0, 1, 0, "ColorB for particle - we choose randomly between ColorA and ColorB(red)"),
    Row(kPartColorBG, "COLOR_B_G", 0, 1, 0,
        "ColorB for particle - we choose randomly between ColorA and ColorB(green)"),
    Row(kPartColorBB, "COLOR_B_B", 0, 1, 0, "ColorB for particle - we choose randomly between ColorA and ColorB(blue)"),
    Row(kPartColorBA, "COLOR_B_A", 0, 1, 1,
        "ColorB for particle - we choose randomly between ColorA and ColorB(alpha)"),
    Row(kPartInertia, "INERTIA", 0, 10, 0, "Inertia of particle"),
    Row(kPartIntensity, "INTENSITY", 0, 10, 0, "Intensity of emitted particles"),
    Row(kPartMass, "MASS", -10, 10, 0, "Mass of particle"),
    Row(kPartOpac, "OPAC", 0, 1, 0.5f, "Initial particle opacity"),
    Row(kPartOpacChange, "OPAC_CHANGE", 0.02f, 10, 1, "How opacity change (decrease) in time "),
    Row(kPartSize, "SIZE", 0, 100, 0.5f, "Initial particle size"),
    Row(kPartSizeChange, "SIZE_CHANGE", 0, 10, 0.6f, "Change of size (per second)"),
    Row(kPartSizeMax, "SIZE_MAX", 0, 100, 20, "Change of size (per second)"),
    Row(kPartTime, "TIME", 0, 30, 10, "How long particle exist"),
    Row(kPartTime2, "TIME2", 0, 10, 0.5f, "How fast stones disappears (valid only for stones)"),
    Row(kPartTimeVar, "TIME_VAR", 0, 1, 0, "Time lenght variation"),
};

// The values of the material itself, with heading rows in between, so a row's position differs
// from its value id. TRACK_DEF and TRACK_MAX are written out in full because each names the other
// as its link; ReadRows does not look at links and clamps each to its own limits.
const YParamDesc YTerrainMaterials::kMaterialRows[kMaterialRowCount] = {
    Header("misc"),
    Row(kTerrRollingFriction, "ROLLING_FRICTION", 0, 10, 0,
        "Force that is applied on wheel and diretced against the speed of movement"),
    Row(kTerrFricDynamic, "FRIC_DYNAMIC", 0, 3, 1, "Dynamic friction (multiplied by wheel dynamic friction)"),
    Row(kTerrFricStatic, "FRIC_STATIC", 0, 3, 1, "Static friction (multiplied by wheel static friction)"),
    Row(kTerrFricViscous, "FRIC_VISCOUS", -1, 1, 0, "Viscous friction (added to wheel viscous friction)"),
    Row(kTerrTrackColorR, "TRACK_COLOR_R", 0, 1, 0, "Color for tracks(red)"),
    Row(kTerrTrackColorG, "TRACK_COLOR_G", 0, 1, 0, "Color for tracks(green)"),
    Row(kTerrTrackColorB, "TRACK_COLOR_B", 0, 1, 0, "Color for tracks(blue)"),
    {kParamFloat, kTerrTrackDef, "TRACK_DEF", "Default amount of tracks left behind car", 0, 1, 0, -1, kTerrTrackMax,
     nullptr, 0},
    {kParamFloat, kTerrTrackMax, "TRACK_MAX", "Maximum amount of tracks left behind car", 0, 1, 0.5f, kTerrTrackDef, -1,
     nullptr, 0},
    Row(kTerrTrackScale, "TRACK_SCALE", 0.1f, 2, 0.55f, "Scale for amount of track marks behind the car"),
    Row(kTerrShake, "SHAKE", 0, 2, 0, "How much camera shake when you drive over given material"),
    Row(kTerrSmokeDef, "SMOKE_DEF", 0, 1, 0,
        "Default amount of smokes left behind car when speed >= SMOKE_SPEED_SCALE"),
    Row(kTerrSmokeSpeedScale, "SMOKE_SPEED_SCALE", 1, 100, 5, "Speed at which there is SMOKE_DEF smoke behind car"),
    Row(kTerrStoneDef, "STONE_DEF", 0, 1, 0,
        "Default amount of stones left behind car when speed >= STONE_SPEED_SCALE"),
    Row(kTerrStoneSpeedScale, "STONE_SPEED_SCALE", 1, 100, 5, "Speed at which there is STONE_DEF smoke behind car"),
    Header("dust"),
    Row(kTerrDustSpeedDef, "DUST_SPEED_DEF", 0, 20, 1, ""),
    Row(kTerrDustAmount, "DUST_AMOUNT", 0, 10, 0, ""),
    Row(kTerrDustAmountSS, "DUST_AMOUNT_SS", 0.1f, 30, 10, ""),
    Row(kTerrDustBackAmount, "DUST_BACK_AMOUNT", 0, 10, 0, ""),
    Row(kTerrDustSpeedFromCar, "DUST_SPEED_FROM_CAR", 0, 1, 0.5f, ""),
    Row(kTerrDustSpeedFromCarMax, "DUST_SPEED_FROM_CAR_MAX", 0, 100, 5, ""),
    Row(kTerrDirt, "DIRT", 0, 1, 0.5f, ""),
    Header("wheel"),
    Row(kTerrWheelShake, "WHEEL_SHAKE", 0, 10, 1, "Scale for wheel shaking"),
    Row(kTerrWheelShake2HA, "WHEEL_SHAKE2_H_A", 0, 1, 0.1f, ""),
    Row(kTerrWheelShake2HASS, "WHEEL_SHAKE2_H_A_SS", 0, 40, 30, ""),
    Row(kTerrWheelShake2HF, "WHEEL_SHAKE2_H_F", 0, 1, 0.1f, ""),
    Row(kTerrWheelShake2VA, "WHEEL_SHAKE2_V_A", 0, 1, 0.3f, ""),
    Row(kTerrWheelShake2VASS, "WHEEL_SHAKE2_V_A_SS", 0, 40, 30, ""),
    Row(kTerrWheelShake2VF, "WHEEL_SHAKE2_V_F", 0, 1, 0.2f, ""),
    Header("Sound"),
    {kParamChoice, kTerrSoundRollingType, "SOUND_ROLLING_TYPE", "Type of sound used when car drive over terrain", 0, 7,
     0, -1, -1, kRollingSoundNames, 0},
    Row(kTerrSoundRollingVolume, "SOUND_ROLLING_VOLUME", 0, 10, 0.8f, "Maximum volume of sound"),
    Row(kTerrSoundRollingVolumeAtSpeed, "SOUND_ROLLING_VOLUME_AT_SPEED", 0.01f, 100, 15,
        "At what speed (m/s) wheel gets maximum sound volume"),
    Row(kTerrSoundRollingPriority, "SOUND_ROLLING_PRIORITY", 0, 100, 0, "Priority for rolling sound"),
    {kParamChoice, kTerrSoundBrakingType, "SOUND_BRAKING_TYPE", "Type of sound used when car drive over terrain", 0, 15,
     0, -1, -1, kBrakingSoundNames, 0},
    Row(kTerrSoundBrakingVolume, "SOUND_BRAKING_VOLUME", 0, 10, 1, "Maximum volume for sound of braking"),
    Row(kTerrSoundBrakingFreqChange, "SOUND_BRAKING_FREQ_CHANGE", 0, 0.7f, 0.2f,
        "How much frequency change when braking"),
    Row(kTerrSoundBrakingPriority, "SOUND_BRAKING_PRIORITY", 0, 100, 0, "Priority for braking sound"),
    Header("Force feedback"),
    Row(kTerrFFPeriodicAmpMin, "FF_PERIODIC_AMP_MIN", 0, 1, 0,
        "Amplitude of periodic FF when speed is FF_PERIODIC_AMP_SS"),
    Row(kTerrFFPeriodicAmpMax, "FF_PERIODIC_AMP_MAX", 0, 1, 0.35f,
        "Amplitude of periodic FF when speed is FF_PERIODIC_AMP_SS"),
    Row(kTerrFFPeriodicAmpSS, "FF_PERIODIC_AMP_SS", 1, 100, 25, "Speed at which there is FF_PERIODIC amplitude of FF"),
    Row(kTerrFFPeriodicFreqMin, "FF_PERIODIC_FREQ_MIN", 0, 1, 0.2f, "Frequency of periodic FF at speed 10m/s"),
    Row(kTerrFFPeriodicFreqMax, "FF_PERIODIC_FREQ_MAX", 0, 1, 0.06f, "Frequency of periodic FF at speed 10m/s"),
};

// Fills the table at once, so the materials have usable built-in values even before a
// configuration is loaded.
YTerrainMaterials::YTerrainMaterials()
{
    for (int i = 0; i < kCount; ++i)
        SetTerrainMaterialDefaults(i);
}

void YTerrainMaterials::LoadTerrainMaterials(YConfig& config)
{
    // Loads once: later calls return here and keep the values, including changes made since.
    if (m_loaded)
        return;
    // Repeated although the constructor did it, because the values present become the fallbacks
    // for the read. Anything changed in the meantime would otherwise pass for a default.
    for (int i = 0; i < kCount; ++i)
        SetTerrainMaterialDefaults(i);
    ReadAllTerrainMaterials(config);
    m_loaded = true;
}

// Applies the built-in layers for one material, each overwriting the one before, so the order of
// the blocks matters. An index outside the table is ignored.
void YTerrainMaterials::SetTerrainMaterialDefaults(int index)
{
    if (index < 0 || index >= kCount)
        return;
    YTerrainMaterial& m = m_materials[index];
    // Gives every described value a start before the more specific code runs, so the blocks below
    // need to name just what differs.
    YParamDesc::SetDefaults(m.values, kTerrainValueCount, kMaterialRows, kMaterialRowCount);
    for (YParticleSet& set : m.sets)
        YParamDesc::SetDefaults(set.params.values, kParticleParamCount, kParticleRows, kParticleParamCount);

    // Common smoke: colours between white and black at a low intensity of 0.05. A material without
    // a case of its own keeps these.
    YParticleParams& smoke = m.sets[kSetSmoke].params;
    SetColor(smoke, kPartColorAR, 1, 1, 1);
    SetColor(smoke, kPartColorBR, 0, 0, 0);
    smoke[kPartInertia] = 0.0f;
    smoke[kPartMass] = 0.0f;
    smoke[kPartOpac] = 0.5f;
    smoke[kPartOpacChange] = 1.0f;
    smoke[kPartSize] = 0.2f;
    smoke[kPartSizeChange] = 0.6f;
    smoke[kPartIntensity] = 0.05f;
    InitDescription(m.sets[kSetSmoke], "smoke");

    // Common stones are plain white with intensity 0, so they stay off unless the material or the
    // configuration raises it.
    YParticleParams& stone = m.sets[kSetStone].params;
    SetColor(stone, kPartColorAR, 1, 1, 1);
    SetColor(stone, kPartColorBR, 1, 1, 1);
    stone[kPartIntensity] = 0.0f;
    stone[kPartSize] = 0.1f;
    stone[kPartTime] = 10.0f;
    stone[kPartTime2] = 0.5f;
    stone[kPartInertia] = 1.0f;
    InitDescription(m.sets[kSetStone], "stone#30");

    // Sparks get a texture name here and otherwise keep the row defaults, whose intensity is 0.
    InitDescription(m.sets[kSetSpark], "spark");

    float* v = m.values;
    v[kTerrTrackColorR] = v[kTerrTrackColorG] = v[kTerrTrackColorB] = 0.0f;
    v[kTerrTrackDef] = 0.0f;

    const float white[3] = {1, 1, 1};
    const float black[3] = {0, 0, 0};
    float a[3], b[3];
    // The case numbers are positions in kNames. A case changes a few values and inherits the rest
    // from the common blocks above.
    switch (index) {
    case 1:  // Sand
        Byte255(a, 202, 160, 115);
        Byte255(b, 143, 101, 57);
        // Smoke and stones share the two ground colours, so both match the surface. Grass does the
        // same.
        SetColors(smoke, a, b);
        SetColors(stone, a, b);
        smoke[kPartIntensity] = 1.0f;
        stone[kPartIntensity] = 1.0f;
        v[kTerrTrackDef] = 0.1f;
        v[kTerrTrackColorR] = 0.3f;
        v[kTerrTrackColorG] = 0.3f;
        v[kTerrTrackColorB] = 0.0f;
        break;
    case 2:  // Gravel
        smoke[kPartIntensity] = 0.5f;
        stone[kPartIntensity] = 2.0f;
        v[kTerrTrackDef] = 0.1f;
        break;
    case 3:  // Grass
        Byte255(a, 48, 48, 27);
        Byte255(b, 73, 74, 43);
        SetColors(smoke, a, b);
        SetColors(stone, a, b);
        smoke[kPartIntensity] = 0.1f;
        stone[kPartIntensity] = 1.0f;
        break;
    case 4:  // Wood
    case 5:  // Metal
        // Turns off the common smoke of 0.05. The stone and track values are already 0 at this
        // point and are repeated for clarity of the result.
        smoke[kPartIntensity] = 0.0f;
        stone[kPartIntensity] = 0.0f;
        v[kTerrTrackDef] = 0.0f;
        break;
    case 7: {  // Desert
        // The second end of the smoke's colour range; the first is white, so particles fall
        // between the two.
        const float yellowish[3] = {0.25f, 0.25f, 0.0f};
        SetColors(smoke, white, yellowish);
        smoke[kPartOpacChange] = 0.7f;
        smoke[kPartIntensity] = 1.5f;
        SetColors(stone, white, black);
        stone[kPartIntensity] = 0.1f;
        stone[kPartSize] = 0.05f;
        v[kTerrTrackDef] = 0.5f;
        break;
    }
    case 8:  // Rock
        smoke[kPartIntensity] = 0.3f;
        // Gives the stones a range from white to black in place of the common plain white.
        SetColors(stone, white, black);
        stone[kPartIntensity] = 0.6f;
        stone[kPartSize] = 0.2f;
        v[kTerrTrackDef] = 0.0f;
        break;
    case 9:  // Cobblestones
        smoke[kPartIntensity] = 0.1f;
        break;
    case 10: {  // Lake
        const float light[3] = {0.8f, 0.8f, 0.8f};
        const float mid[3] = {0.5f, 0.5f, 0.5f};
        SetColors(smoke, light, mid);
        smoke[kPartIntensity] = 0.4f;
        stone[kPartIntensity] = 0.01f;
        break;
    }
    case 11:    // Snow
    case 12: {  // Snowy road
        const float snow[3] = {0.9f, 0.9f, 0.9f};
        SetColors(smoke, white, snow);
        smoke[kPartSizeChange] = 0.7f;
        smoke[kPartOpacChange] = 0.8f;
        // The two snow materials share colours and fading but not amounts. Index 11 gets 1.2
        // smoke, 0.1 stones and 0.5 tracks; index 12 gets 0.3, none and 0.1.
        smoke[kPartIntensity] = index == 11 ? 1.2f : 0.3f;
        stone[kPartIntensity] = index == 11 ? 0.1f : 0.0f;
        v[kTerrTrackDef] = index == 11 ? 0.5f : 0.1f;
        v[kTerrTrackColorR] = v[kTerrTrackColorG] = v[kTerrTrackColorB] = 0.0f;
        break;
    }
    default:
        if (index >= 13 && index <= 24) {
            // 13 + 3·stone step + smoke step; stone step 0 is none.
            const int step = index - 13;
            Byte255(a, 160, 160, 160);
            Byte255(b, 100, 100, 100);
            SetColors(smoke, a, b);
            smoke[kPartIntensity] = BlendStrength(step % 3);
            // Steps 0 to 2 have no stones and keep the common intensity of 0. Subtracting 1 makes
            // the first group with stones start at the weakest strength, 0.5.
            if (step >= 3)
                stone[kPartIntensity] = BlendStrength(step / 3 - 1);
        }
        break;  // 0, 6 and 25 keep the common values
    }

    YParticleSet& dust = m.sets[kSetDust];
    // Copied after the switch so that dust inherits this material's smoke colours and texture
    // name. The values below must follow the copy, which would otherwise overwrite them.
    dust = m.sets[kSetSmoke];
    dust.params[kPartTimeVar] = 1.0f;
    // The copy brings the smoke's intensity along, so it is set back to 0: built-in dust emits
    // nothing until the configuration raises it.
    dust.params[kPartIntensity] = 0.0f;
    dust.params[kPartMass] = -0.13f;
    dust.params[kPartOpacChange] = 0.919f;
    dust.params[kPartSize] = 0.47f;
    dust.params[kPartSizeChange] = 0.921f;
    dust.params[kPartOpac] = 0.567f;
}

// Uses the material's name as its key, so entries in the configuration do not depend on the order
// of the table.
void YTerrainMaterials::ReadAllTerrainMaterials(YConfig& config)
{
    for (int i = 0; i < kCount; ++i)
        ReadTerrainMaterial(config, m_materials[i], kNames[i]);
}

void YTerrainMaterials::ReadTerrainMaterial(YConfig& config, YTerrainMaterial& material, const char* name)
{
    // Each key is read with the value the record holds as its default, so a
    // material keeps its own built-in values where the configuration has
    // none (the row defaults are the common ones), and the store gets them.
    ReadRows(kMaterialRows, kMaterialRowCount, material.values,
             [&](const char* key, float current) { return config.GetFloat2(kSection, name, key, current); });
    // Particle values need one more key level than the material's own, because the four sets use
    // the same row keys. The smoke size of sand is looked up under "Sand", "smoke" and "SIZE",
    // with 0.2 as the fallback.
    for (int k = 0; k < kParticleSetCount; ++k) {
        ReadRows(kParticleRows, kParticleParamCount, material.sets[k].params.values,
                 [&](const char* key, float current) {
                     return config.GetFloat3(kSection, name, kSetNames[k], key, current);
                 });
    }
}

// Works without either service: with no texture manager the textures become 0, and with no
// renderer the material indices stay as they were.
void YTerrainMaterials::ResolveTerrainMaterialTextures(YSceneHost& host)
{
    YTextureManager* textures = host.Textures();
    YRend* rend = host.Renderer();
    // The requests are grouped into one batch. No path leaves the function between here and
    // EndBatch, so a batch that was begun is also ended.
    if (textures)
        textures->BeginBatch();
    for (YTerrainMaterial& m : m_materials) {
        for (int k = 0; k < kParticleSetCount; ++k) {
            YParticleSet& set = m.sets[k];
            // Stones have their own texture flags; smoke, sparks and dust share the other ones.
            const uint32_t flags = k == kSetStone ? kStoneTextureFlags : kSmokeTextureFlags;
            // Must come before the material lookup below, which is handed the description with the
            // texture in it.
            set.material.texture = textures ? textures->Request(set.material.textureName, 0, flags) : 0;
            if (rend)
                set.materialIndex = rend->FindOrAddMaterial(set.material);
        }
    }
    if (textures)
        textures->EndBatch(1);
}

// Writes the three channels in reverse order, so the first input lands in the last byte: {1, 0.5,
// 0} becomes {0, 128, 255}. Returns out, so the call can be used directly as an argument.
uint8_t* PackColor3f(const float rgb[3], uint8_t out[3])
{
    for (int i = 0; i < 3; ++i) {
        // Adding 0.5 makes the later truncation round to the nearest byte: 0.5 gives 128.0 and is
        // stored as 128.
        const float v = rgb[i] * 255.0f + 0.5f;
        // Clamped before the truncation: a float outside int's range (or NaN)
        // has no integer value.
        const uint8_t byte = v >= 255.0f ? 255 : v >= 0.0f ? uint8_t(v) : 0;
        out[2 - i] = byte;
    }
    return out;
}
