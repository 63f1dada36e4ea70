/*
 * Builds the emitter nodes of a car model and writes the car and road material settings that
 * differ from the table defaults. The emitter path goes from a source description through
 * BuildEmitterChunk to a visual and a node in the caller's ObjectFileWriter. The settings path
 * goes from a list of rows, built once and shared, through a lookup in the car parameter table
 * that picks the section for each key. FillDemoCars writes every table default first and calls
 * FillDemoCarSounds afterwards; in the reverse order the defaults would overwrite these rows.
 */
#include "tools/mkdata/objects/DemoCarExtras.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/YConfig.h"
#include "fx/YParticle.h"
#include "fx/YTerrainMaterials.h"
#include "scene/YObject.h"
#include "tools/mkdata/objects/DemoEffects.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "vehicles/YCarParams.h"

namespace {

// ---- Emitters ---------------------------------------------------------------

ObjectNode Place(const char* name, uint32_t visual, int32_t parent, float x, float y, float z)
{
    ObjectNode n;
    n.name = name;
    n.visual = visual;
    n.parent = parent;
    n.radius = 1.0f;
    n.matrix[9] = x;
    n.matrix[10] = y;
    n.matrix[11] = z;
    return n;
}

EmitterSource EngineSmoke()
{
    EmitterSource e;
    e.shape.kind = kEmitSmoke;
    e.shape.spreadX = e.shape.spreadY = 0.25f;
    e.shape.speed = 0.3f;
    e.shape.size = 0.4f;
    e.shape.rate = 0.0f;  // the car's damage drives it
    e.shape.baseVel[2] = 1.0f;
    // The values follow the index order of the particle parameters. A smaller kParticleParamCount
    // would not compile with these 19 numbers, while a larger one would leave the added entries at
    // zero.
    const float p[kParticleParamCount] = {0.3f,   0.3f, 0.3f, 0.8f, 0.15f, 0.15f, 0.15f, 0.6f, 0.05f, 10.0f,
                                          -0.05f, 0.7f, 0.3f, 0.5f, 0.8f,  1.0f,  1.0f,  0.3f, 2.0f};
    std::copy(p, p + kParticleParamCount, e.params.values);
    e.texture = "smoky";
    return e;
}

// Sets only the shape; the particle parameters and the texture keep the defaults of EmitterSource.
EmitterSource BodyDust()
{
    EmitterSource e;
    e.shape.kind = kEmitDust;
    e.shape.spreadX = 0.8f;
    e.shape.spreadY = 0.3f;
    e.shape.speed = 0.5f;
    e.shape.size = 0.5f;
    e.shape.rate = 1.0f;
    e.shape.baseVel[2] = 0.5f;
    return e;
}

// ---- Rows -------------------------------------------------------------------

/// A car parameter in the section its row names: the common "car" or the
/// car's own.
void SetCar(YConfig& c, const char* key, float value)
{
    // The table decides where a key belongs, so a key without a row in it is dropped silently.
    // Header rows are passed over because they carry no value.
    for (const YParamDesc& d : carp::kTable) {
        if (d.kind == kParamHeader || std::strcmp(d.key, key) != 0)
            continue;
        if (d.sectionSelector == 0)
            c.SetFloat("car", key, value);
        else
            c.SetFloat2("car", "volt", key, value);
        // The first matching row settles it, so a key is written to one section only. Rows outside
        // the common section go to "volt"; "brick" does not get them.
        return;
    }
}

/// Volume and pitch at ENGINE_MIN_RPH and ENGINE_MAX_RPH of one gear group.
void AddGearGroup(std::vector<DemoCarRow>& rows, const std::string& prefix, float v0, float v1, float f0, float f1)
{
    // Hundredths, so that the text files read back the very floats.
    auto r = [](float x) { return std::round(x * 100.0f) / 100.0f; };
    rows.push_back({prefix + "_VOLUME_MIN_RPH", r(v0)});
    rows.push_back({prefix + "_VOLUME_MAX_RPH", r(v1)});
    rows.push_back({prefix + "_FREQ_MIN_RPH", r(f0)});
    rows.push_back({prefix + "_FREQ_MAX_RPH", r(f1)});
}

std::vector<DemoCarRow> MakeSoundRows()
{
    std::vector<DemoCarRow> rows = {
        {"SOUND_GEAR_TYPE", 1.0f},  // sound id 193
        {"SOUND_GEAR_CHANGE_TYPE", 1.0f},
        {"SOUND_GEAR_CHANGE_VOLUME", 0.05f},
        {"SOUND_RATTLE_TYPE", 1.0f},
        // Collision layers A (a hard knock) and B (a metal crash).
        {"SOUND_COLLISION_A_TYPE", 1.0f},
        {"SOUND_COLLISION_A_VOLUME", 0.8f},
        {"SOUND_COLLISION_A_WEIGHT", 2.0f},
        {"SOUND_COLLISION_B_TYPE", 9.0f},
        {"SOUND_COLLISION_B_VOLUME", 0.6f},
        {"SOUND_COLLISION_B_WEIGHT", 1.0f},
        // A little wheel and body shake and tilt.
        {"WHEEL_SHAKE_H_MAX", 0.02f},
        {"WHEEL_SHAKE_V_MAX", 0.02f},
        {"WHEEL_SHAKE_BODY_SCALE", 0.5f},
        {"WHEEL_SHAKE_BODY_MAX", 0.03f},
        {"WHEEL_SHAKE_BODY_X_SCALE", 0.5f},
        {"WHEEL_SHAKE_BODY_X_MAX", 0.02f},
        {"WHEEL_SHAKE_BODY_Y_SCALE", 0.5f},
        {"WHEEL_SHAKE_BODY_Y_MAX", 0.02f},
        {"TILT", 0.5f},
        {"TILT_MAX", 4.0f},
        {"TILT_FB", 0.5f},
        {"TILT_FB_MAX", 3.0f},
    };
    // Pitch rises from the bottom to the top of each gear's revs.
    AddGearGroup(rows, "SOUND_GEAR_0", 0.35f, 0.6f, 0.7f, 1.5f);
    for (int n = 1; n <= 3; ++n)
        AddGearGroup(rows, "SOUND_GEAR_BACK_" + std::to_string(n), 0.45f, 0.8f, 0.75f, 1.6f);
    // Each higher forward gear sounds a little higher: gear 1 runs from pitch 0.73 to 1.75, gear 7
    // from 0.91 to 2.05. The three reverse groups above share one range.
    for (int n = 1; n <= 7; ++n)
        AddGearGroup(rows, "SOUND_GEAR_FRONT_" + std::to_string(n), 0.45f, 0.9f, 0.7f + 0.03f * static_cast<float>(n),
                     1.7f + 0.05f * static_cast<float>(n));
    return rows;
}

}  // namespace

void AddDemoCarEmitters(ObjectFileWriter& w, int32_t root)
{
    // The parent index must come from a node already added to w, since it is stored in the new
    // nodes as it stands.
    ObjectVisual smoke;
    smoke.classId = kClassParticleEmitter;
    smoke.classData = BuildEmitterChunk(EngineSmoke());
    w.AddNode(Place("engine", w.AddVisual(smoke), root, 0.0f, 1.6f, 0.95f));
    const struct {
        const char* name;
        float x, y, z;
    } dust[] = {{"EL", -0.9f, 0, 0.1f},
                {"ER", 0.9f, 0, 0.1f},
                {"EF", 0, 2.0f, 0.1f},
                {"EB", 0, -2.0f, 0.1f},
                {"EBU", 0, -2.0f, 0.6f}};
    // The five dust places share one chunk, built once, but each gets a visual of its own.
    ObjectVisual d;
    d.classId = kClassParticleEmitter;
    d.classData = BuildEmitterChunk(BodyDust());
    for (const auto& p : dust)
        w.AddNode(Place(p.name, w.AddVisual(d), root, p.x, p.y, p.z));
}

const std::vector<DemoCarRow>& DemoCarSoundRows()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<DemoCarRow> rows = MakeSoundRows();
    return rows;
}

void FillDemoCarSounds(YConfig& c)
{
    for (const DemoCarRow& r : DemoCarSoundRows())
        SetCar(c, r.key.c_str(), r.value);
}

void FillDemoMaterialSounds(YConfig& c)
{
    // Rolling types 1..6 are sound ids 169..174; the highest priority wins.
    const struct {
        const char* name;
        float rolling, priority;
    } rows[] = {{"Asphalt", 1, 10}, {"Grass", 3, 30}, {"Gravel", 2, 20}, {"Wood", 6, 15}, {"Metal", 5, 5}};
    // Where grass and asphalt meet, priority 30 beats 10 and the grass sound plays: type 3, which
    // is sound id 171. The braking type is the same for all five.
    for (const auto& r : rows) {
        c.SetFloat2(YTerrainMaterials::kSection, r.name, "SOUND_ROLLING_TYPE", r.rolling);
        c.SetFloat2(YTerrainMaterials::kSection, r.name, "SOUND_ROLLING_PRIORITY", r.priority);
        c.SetFloat2(YTerrainMaterials::kSection, r.name, "SOUND_BRAKING_TYPE", 1.0f);
    }
}
