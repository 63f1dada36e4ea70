/*
 * Builds the demo data's particle effects from code: binary emitter chunks, two props that carry
 * an emitter, the particle textures, and the settings for blasts and material smoke. An
 * EmitterSource is flattened word by word into a chunk, which Prop hangs on a child node above a
 * solid box. The textures are computed pixel by pixel through Image and Put, with grain from a
 * fixed hash instead of a random generator, so that each run gives the same pixels. The settings
 * functions read the program's own default tables and write selected values into the YConfig they
 * are given.
 */
#include "tools/mkdata/objects/DemoEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/YConfig.h"
#include "fx/YGameParams.h"
#include "platform/PlatFile.h"
#include "scene/YObject.h"
#include "scene/mesh/YMeshFormat.h"
#include "tools/mkdata/banks/DemoFiles.h"
#include "tools/mkdata/objects/MeshBuilder.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/textures/TextureWriter.h"

namespace {

// Appends the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutF32(std::vector<uint8_t>& out, float f)
{
    uint32_t v;
    // Copies the bit pattern instead of converting the number, so 1.0f is stored as 0x3F800000.
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}

// A box mesh of one material, bottom at z0.
MeshSource BoxMesh(const char* texture, uint8_t terrain, float hx, float hy, float z0, float z1)
{
    MeshBuilder b(texture, terrain);
    b.Box(-hx, -hy, z0, hx, hy, z1);
    return b.m;
}

ObjectNode Node(const std::string& name, uint32_t visual, int32_t parent, float radius, float z = 0.0f)
{
    ObjectNode n;
    n.name = name;
    n.visual = visual;
    n.parent = parent;
    n.radius = radius;
    n.matrix[11] = z;
    return n;
}

std::vector<uint8_t> Prop(const char* name, const MeshSource& mesh, float top, const EmitterSource& e)
{
    ObjectFileWriter w;
    ObjectVisual body;
    body.classId = kClassMesh;
    // The caller's mesh is const, so a copy takes the collision flag; it has to be set before
    // BuildMeshRecord turns the mesh into bytes.
    MeshSource solid = mesh;
    solid.collision = true;
    body.classData = BuildMeshRecord(solid);
    body.hasParams = true;
    const int32_t root = w.AddNode(Node(name, w.AddVisual(body), -1, top));
    ObjectVisual emitter;
    emitter.classId = kClassParticleEmitter;
    emitter.classData = BuildEmitterChunk(e);
    // The root went in first because its index is the parent here. The emitter sits at height top,
    // the upper face of the box.
    w.AddNode(Node(std::string(name) + "_emitter", w.AddVisual(emitter), root, 1.0f, top));
    return w.Build();
}

TextureDbSource Image(const std::string& name, int size, int format)
{
    TextureDbSource s;
    s.name = name;
    s.width = s.height = size;
    s.format = format;
    s.kind = TextureBlockKind::Zlib;
    s.time = 1700000000u;
    // The format doubles as the number of bytes per pixel: a 32 x 32 image of format 4 takes 4096
    // bytes. The zero fill makes every pixel that is never drawn fully transparent.
    s.pixels.assign(static_cast<size_t>(size * size * format), 0);
    return s;
}

void Put(TextureDbSource& s, int x, int y, float r, float g, float b, float a)
{
    // There is no range check, so x and y must lie inside the image.
    uint8_t* p = &s.pixels[static_cast<size_t>((y * s.width + x) * s.format)];
    // Pixels are stored blue first. With a format of 3 the loop below stops before alpha.
    const float c[4] = {b, g, r, a};
    // Clamping comes before the cast because a float outside the byte's range has no defined
    // conversion. Burst relies on it for slightly negative blue values.
    for (int i = 0; i < s.format; ++i)
        p[i] = static_cast<uint8_t>(std::clamp(c[i], 0.0f, 255.0f));
}

float Hash(int x, int y, int seed)
{
    // Unsigned arithmetic wraps by definition, so the result is the same on every platform. It
    // lies in 0..1: all-zero arguments give 2531011, whose bits 16 to 23 are 38, hence about 0.15.
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(seed) * 83492791u;
    h = h * 214013u + 2531011u;
    return static_cast<float>((h >> 16) & 255) / 255.0f;
}

// A soft round puff; tint and grain by argument, alpha in the fourth byte.
TextureDbSource Puff(const std::string& name, int size, float r, float g, float b, float edge, int seed)
{
    TextureDbSource s = Image(name, size, 4);
    const float h = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x - h) / h, dy = (y - h) / h;
            const float d = std::sqrt(dx * dx + dy * dy);
            // A larger edge gives a harder rim: alpha stays full out to d = 1 - 1/edge, so 4 keeps
            // it to 0.75 of the radius and 1.2 only to about 0.17. Corners have d above 1 and
            // clamp to zero. Dividing x and y by 4 makes the grain 4 pixels coarse.
            const float v = std::clamp((1.0f - d) * edge, 0.0f, 1.0f) * (0.75f + 0.25f * Hash(x / 4, y / 4, seed));
            Put(s, x, y, r, g, b, 255 * v);
        }
    return s;
}

// Frame f of n of a growing burst: a bright core, a ring that widens.
TextureDbSource Burst(const char* base, int f, int n, float r, float g, float b, bool ring)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%04d", base, f);
    TextureDbSource s = Image(name, 32, 4);
    // Takes the middle of the frame's time slot, so t never reaches 0 or 1: four frames give
    // 0.125, 0.375, 0.625 and 0.875.
    const float t = (f + 0.5f) / n;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float dx = (x - 15.5f) / 16, dy = (y - 15.5f) / 16;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The ring peaks at distance t and is gone a sixth of the radius to either side. The
            // filled burst reaches out to 0.4 + 0.6t, from 0.475 to 0.925 over four frames, while
            // the last factor dims it from about 0.94 to 0.56.
            float v = ring ? std::clamp(1.0f - std::fabs(d - t) * 6.0f, 0.0f, 1.0f)
                           : std::clamp((1.0f - d / (0.4f + 0.6f * t)) * 2.0f, 0.0f, 1.0f) * (1.0f - 0.5f * t);
            v *= 0.8f + 0.2f * Hash(x / 2 + f, y / 2, 7);
            // Green falls off with distance and blue faster still, so the burst reddens toward its
            // rim. Colour is scaled by v as well as alpha.
            Put(s, x, y, r * v, g * (1.0f - 0.5f * d) * v, b * (1.0f - d) * v, 255 * v);
        }
    return s;
}

// Frame f of a tumbling chip (stones and glass): a rotated quad.
TextureDbSource Chip(const char* base, int f, float r, float g, float b, float alpha)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%04d", base, f);
    TextureDbSource s = Image(name, 16, 4);
    // An eighth of a turn per frame. The chip looks the same after half a turn, so four frames
    // close the cycle.
    const float a = f * 0.7853982f;
    const float c = std::cos(a), sn = std::sin(a);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float dx = (x - 7.5f) / 8, dy = (y - 7.5f) / 8;
            // Turns the pixel back into the chip's own frame, where the outline test is a plain
            // comparison with the half sizes 0.7 and 0.45.
            const float u = c * dx + sn * dy, v = -sn * dx + c * dy;
            const bool in = std::fabs(u) < 0.7f && std::fabs(v) < 0.45f;
            const float shade = 0.7f + 0.3f * Hash(x, y, f);
            if (in)
                Put(s, x, y, r * shade, g * shade, b * shade, alpha);
        }
    return s;
}

}  // namespace

std::vector<uint8_t> BuildShapeChunk(const YEmitShape& e, bool fade, float fadeNear, float fadeFar)
{
    std::vector<uint8_t> out;
    // The fade argument overrides bit 2 of the flags in both directions, because that bit must
    // agree with the presence of the two distances at the end of the chunk.
    PutU32(out, fade ? (e.flags | 2u) : (e.flags & ~2u));
    PutU32(out, static_cast<uint32_t>(e.kind));
    PutF32(out, e.spreadX);
    PutF32(out, e.spreadY);
    PutU32(out, static_cast<uint32_t>(e.disc));
    PutF32(out, e.speed);
    PutF32(out, e.size);
    PutF32(out, e.rate);
    PutF32(out, e.reserved);
    for (float v : e.baseVel)
        PutF32(out, v);
    if (fade) {
        PutF32(out, fadeNear);
        PutF32(out, fadeFar);
    }
    return out;
}

std::vector<uint8_t> BuildEmitterChunk(const EmitterSource& e)
{
    std::vector<uint8_t> out = BuildShapeChunk(e.shape, e.fade, e.fadeNear, e.fadeFar);
    for (float v : e.params.values)
        PutF32(out, v);
    // The 38-word material description.
    for (int i = 0; i < 12; ++i)
        PutF32(out, 0.0f);
    // The zeroed buffer and the limit of 31 characters guarantee a terminator; a longer name is
    // cut.
    char name[32] = {};
    std::strncpy(name, e.texture.c_str(), sizeof name - 1);
    out.insert(out.end(), name, name + 32);
    out.insert(out.end(), 32, 0);  // second texture name
    PutU32(out, 0);                // texture request, filled at load
    PutU32(out, 0);
    PutF32(out, 1.0f);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutF32(out, 30.0f);
    // Counted from 0, the two names fill words 12 to 27 and the texture request is word 28, which
    // puts these flags at 35. Adding or removing a word above would shift every later one.
    PutU32(out, e.requestFlags);  // word 35
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(e.materialKind));
    PutU32(out, 0);  // the renderer material index, recomputed at load
    return out;
}

EmitterSource ChimneySmoke()
{
    EmitterSource e;
    e.shape.kind = kEmitSmoke;
    e.shape.spreadX = e.shape.spreadY = 0.3f;
    e.shape.speed = 0.4f;
    e.shape.size = 0.6f;
    e.shape.baseVel[2] = 1.5f;
    // Makes BuildShapeChunk set the fade bit and append both distances.
    e.fade = true;
    e.fadeNear = 80.0f;
    e.fadeFar = 200.0f;
    const float p[kParticleParamCount] = {0.55f,  0.55f, 0.55f, 0.85f, 0.3f, 0.3f, 0.32f, 0.7f, 0.05f, 12.0f,
                                          -0.04f, 0.8f,  0.15f, 0.6f,  0.7f, 1.0f, 1.0f,  0.3f, 4.0f};
    std::copy(p, p + kParticleParamCount, e.params.values);
    e.texture = "smoky";
    return e;
}

EmitterSource BarrelFire()
{
    EmitterSource e;
    e.shape.kind = kEmitFire;
    e.shape.spreadX = e.shape.spreadY = 0.25f;
    e.shape.speed = 0.3f;
    e.shape.size = 0.45f;
    e.shape.baseVel[2] = 1.2f;
    const float p[kParticleParamCount] = {1.0f,  0.85f, 0.4f, 1.0f,  1.0f, 0.45f, 0.1f, 1.0f, 0.1f, 30.0f,
                                          -0.1f, 0.95f, 1.8f, 0.45f, 0.3f, 1.0f,  1.0f, 0.4f, 1.2f};
    std::copy(p, p + kParticleParamCount, e.params.values);
    e.texture = "";  // the kind's default, "ww_fire"
    return e;
}

const std::vector<std::string>& EffectObjectNames()
{
    static const std::vector<std::string> names = {"chimney", "fire_barrel"};
    return names;
}

// Every name in EffectObjectNames needs a branch here, since an unknown name yields no bytes. The
// height is given twice, as the box's top and as the emitter's place, and the two must match.
std::vector<uint8_t> BuildEffectObject(const std::string& name)
{
    if (name == "chimney")
        return Prop("chimney", BoxMesh("concrete", 4, 0.6f, 0.6f, 0.0f, 8.0f), 8.0f, ChimneySmoke());
    if (name == "fire_barrel")
        return Prop("fire_barrel", BoxMesh("metal", 5, 0.4f, 0.4f, 0.0f, 1.0f), 1.0f, BarrelFire());
    return {};
}

bool WriteEffectObjects(const std::string& dir)
{
    return WriteObjectFiles(dir, EffectObjectNames(), BuildEffectObject);
}

void AddEffectTextures(TextureDbWriter& db)
{
    db.Add(Puff("smoky", 64, 200, 200, 200, 1.2f, 11));
    db.Add(Puff("ww_fire", 32, 255, 170, 60, 2.0f, 13));
    db.Add(Puff("booble", 16, 180, 220, 255, 3.0f, 17));
    db.Add(Puff("star0000", 16, 255, 255, 230, 4.0f, 19));
    // The frame count passed to Burst equals the loop's bound, so the growth spans the whole
    // sequence. Frames are numbered from zero with four digits, as in "stone0003".
    for (int f = 0; f < 4; ++f) {
        db.Add(Chip("stone", f, 120, 105, 90, 255));
        db.Add(Chip("glass", f, 170, 210, 230, 150));
        db.Add(Burst("fball", f, 4, 255, 230, 170, false));
        db.Add(Burst("shock", f, 4, 255, 255, 255, true));
    }
    for (int f = 0; f < 8; ++f)
        db.Add(Burst("boom_", f, 8, 255, 190, 90, false));
}

void FillGameSection(YConfig& c)
{
    // The blast kinds' smoke, stones, sparks, gibs, fireball and push, then
    // the gibs and the contact effects, as the table defaults give them.
    const char* const prefixes[6] = {"GUN_", "LAUNCH_GUN_", "ROCKET_", "AUTO_ROCKET_", "LAUNCH_ROCKET_", "BOMB_"};
    const char* const suffixes[9] = {"DAMAGE_SMOKE_INTENSITY",     "DAMAGE_SMOKE_SIZE",     "DAMAGE_STONE_INTENSITY",
                                     "DAMAGE_SPARK_INTENSITY",     "DAMAGE_GIBS_INTENSITY", "DAMAGE_GIBS_SIZE",
                                     "DAMAGE_EXPLOSION_INTENSITY", "DAMAGE_EXPLOSION_SIZE", "FORCE_AMOUNT"};
    YGameParams defaults;
    for (const YParamDesc& row : YGameParams::kRows) {
        if (row.kind == kParamHeader)
            continue;
        const std::string key = row.key;
        // A match at position 0 means the key starts with that text. The blast keys below are
        // compared whole, so "LAUNCH_GUN_FORCE_AMOUNT" is not taken for a "GUN_" key.
        bool wanted = key.rfind("GIB_", 0) == 0 || key.rfind("PART_", 0) == 0;
        for (const char* p : prefixes)
            for (const char* s : suffixes)
                wanted = wanted || key == std::string(p) + s;
        if (wanted)
            c.SetFloat(YGameParams::kSection, row.key, defaults[row.id]);
    }
    // The speedometer's and the rescue check's smoothed speeds keep 98.9 %
    // of their last value each step (about 0.45 s to settle); the table's
    // 50 leaves them unsmoothed.
    c.SetFloat(YGameParams::kSection, "GAUGE_SPEED", 0.1f);
    c.SetFloat(YGameParams::kSection, "OTHER_SPEED", 0.1f);
}

void FillDemoMaterialSmoke(YConfig& c)
{
    const YTerrainMaterials defaults;
    for (int i = 0; i < YTerrainMaterials::kCount; ++i) {
        const char* name = YTerrainMaterials::kNames[i];
        // Table entries without a name are skipped; the null test has to come before the character
        // is read.
        if (!name || !*name)
            continue;
        const YParticleParams& own = defaults.Material(i).sets[kSetSmoke].params;
        YConfigHandle h = c.OpenSection3(YTerrainMaterials::kSection, name, YTerrainMaterials::kSetNames[kSetSmoke], 1);
        // Opacity 0.6 lost at 0.15 a second: about 3.7 s of grey puff.
        c.WriteFloatAt(h, "OPAC", 0.6f);
        c.WriteFloatAt(h, "OPAC_CHANGE", 0.15f);
        c.WriteFloatAt(h, "SIZE_CHANGE", 0.9f);
        c.WriteFloatAt(h, "MASS", -0.05f);
        // Only a material whose smoke still has the white to black default colours is made grey.
        // One with colours of its own keeps them and takes just the four values above. The exact
        // comparison works because 0 and 1 have exact float forms.
        const bool plain = own[kPartColorAR] == 1.0f && own[kPartColorAG] == 1.0f && own[kPartColorAB] == 1.0f &&
                           own[kPartColorBR] == 0.0f && own[kPartColorBG] == 0.0f && own[kPartColorBB] == 0.0f;
        if (!plain)
            continue;
        const struct {
            const char* key;
            float v;
        } grey[] = {{"COLOR_A_R", 0.62f}, {"COLOR_A_G", 0.62f}, {"COLOR_A_B", 0.6f},
                    {"COLOR_B_R", 0.36f}, {"COLOR_B_G", 0.36f}, {"COLOR_B_B", 0.35f}};
        for (const auto& g : grey)
            c.WriteFloatAt(h, g.key, g.v);
    }
}
