// The demo levels' race content: items, their looks, the level and mission
// configuration and the textures the level start requests.
#include "tools/mkdata/race/DemoItems.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "core/YConfig.h"
#include "platform/PlatFile.h"
#include "race/YItemRecord.h"
#include "race/YLevelEnvParams.h"
#include "race/YMissionParams.h"
#include "scene/YObject.h"
#include "scene/mesh/YMeshFormat.h"
#include "tools/mkdata/banks/DemoFiles.h"
#include "tools/mkdata/objects/LevelWriter.h"
#include "tools/mkdata/objects/MeshBuilder.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/race/DemoWeapons.h"
#include "tools/mkdata/textures/TextureWriter.h"

namespace {

constexpr float kPi = 3.14159265f;
// Height of the loop's road above the ground.
constexpr float kRoadLift = 0.05f;

void AddHelper(LevelFileWriter& w, const std::string& name, float yaw, float x, float y, float z,
               std::vector<uint8_t> visual)
{
    LevelHelper h;
    h.name = name;
    LevelPlacement(h.placement, yaw, x, y, z);
    h.visual = std::move(visual);
    w.helpers.push_back(std::move(h));
}

std::vector<uint8_t> Sphere(int32_t kind, const char* name, uint16_t number, float radius)
{
    const float none[3] = {0, 0, 0};
    return ItemVisual(kind, 0, name, number, radius, none);
}

// A point on the loop at distance s, moved across the road by d (positive
// to the left of the lap direction), on the road.
void LoopPoint(float s, float d, float out[3], float* yaw)
{
    float p[2], t[2];
    DemoLoopAt(std::fmod(s + DemoLoopLength(), DemoLoopLength()), p, t);
    out[0] = p[0] - t[1] * d;
    out[1] = p[1] + t[0] * d;
    out[2] = DemoGroundHeight(out[0], out[1]) + kRoadLift;
    // The item's +y axis along the lap.
    *yaw = std::atan2(-t[0], t[1]);
}

// A small mesh built from boxes and rings, one material.
struct Shape : MeshBuilder {
    explicit Shape(const char* texture) : MeshBuilder(texture) {}
    // A ring of n sides about z between radii r0 < r1 and heights z0 < z1:
    // outer, inner and top faces.
    void Ring(float r0, float r1, float z0, float z1, int n)
    {
        for (int i = 0; i < n; ++i) {
            const float a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
            const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
            const float u0 = float(i) / n, u1 = float(i + 1) / n;
            auto side = [&](float r, float sign) {
                const float p[4][3] = {
                    {r * c0, r * s0, z0}, {r * c1, r * s1, z0}, {r * c1, r * s1, z1}, {r * c0, r * s0, z1}};
                const float n0[3] = {sign * c0, sign * s0, 0}, n1[3] = {sign * c1, sign * s1, 0};
                const uint16_t a = Vertex(p[0], n0, u0, 0), b = Vertex(p[1], n1, u1, 0);
                const uint16_t c = Vertex(p[2], n1, u1, 1), d = Vertex(p[3], n0, u0, 1);
                if (sign > 0)
                    Quad(a, b, c, d);
                else
                    Quad(a, d, c, b);
            };
            side(r1, 1.0f);
            side(r0, -1.0f);
            const float up[3] = {0, 0, 1};
            const float p[4][3] = {
                {r0 * c0, r0 * s0, z1}, {r1 * c0, r1 * s0, z1}, {r1 * c1, r1 * s1, z1}, {r0 * c1, r0 * s1, z1}};
            Quad(Vertex(p[0], up, u0, 0), Vertex(p[1], up, u0, 1), Vertex(p[2], up, u1, 1), Vertex(p[3], up, u1, 0));
        }
    }
    // An axis box centred on (0, 0, zc) with half sizes h.
    void Box(const float h[3], float zc) { MeshBuilder::Box(-h[0], -h[1], zc - h[2], h[0], h[1], zc + h[2]); }
};

std::vector<uint8_t> LookObject(const char* name, const Shape& s)
{
    ObjectFileWriter w;
    ObjectVisual v;
    v.classId = kClassMesh;
    v.classData = BuildMeshRecord(s.m);
    ObjectNode n;
    n.name = name;
    n.visual = w.AddVisual(v);
    n.radius = s.Radius();
    w.AddNode(n);
    return w.Build();
}

// The looks: a chequered gate post for checkpoints, coloured crates for the
// pick-ups (they spin and bob), a low ring of unit radius for the arena
// (scaled to the arena's radius).
std::vector<uint8_t> CheckpointLook()
{
    Shape s("checkpoint");
    const float post[3] = {0.15f, 0.15f, 1.5f};
    s.Box(post, 1.5f);
    const float flag[3] = {0.05f, 1.0f, 0.5f};
    s.Box(flag, 2.6f);
    return LookObject("sv_item_normal", s);
}

std::vector<uint8_t> PickupLook(const char* name, const char* texture, float size)
{
    Shape s(texture);
    const float h[3] = {size, size, size};
    s.Box(h, 1.0f);
    return LookObject(name, s);
}

std::vector<uint8_t> ArenaLook()
{
    Shape s("concrete");
    s.Ring(0.97f, 1.0f, 0.0f, 0.02f, 48);
    return LookObject("sv_item_arena", s);
}

const std::map<std::string, std::vector<uint8_t> (*)()>& LookBuilders()
{
    static const std::map<std::string, std::vector<uint8_t> (*)()> b = {
        {"sv_item_normal", CheckpointLook},
        {"sv_item_turbo", [] { return PickupLook("sv_item_turbo", "car_red", 0.5f); }},
        {"sv_item_health", [] { return PickupLook("sv_item_health", "grass", 0.5f); }},
        {"sv_item_kesh_gun", [] { return PickupLook("sv_item_kesh_gun", "metal", 0.4f); }},
        {"sv_item_arena", ArenaLook},
    };
    return b;
}

void WriteText(YConfig& c, YConfigHandle h, const char* key, const char* value)
{
    std::snprintf(c.Scratch(), YConfig::kScratchSize, "%s", value);
    c.WriteKey(h, key);
}

// Values of the level rows other than the table's defaults, by level.
struct RowValue {
    const char* key;
    float value;
};

void WriteLevelRows(YConfig& c, const char* level, const char* variant, const std::vector<RowValue>& levelRows,
                    const std::vector<RowValue>& detailRows)
{
    static const char* const kDetails[3] = {"low", "normal", "high"};
    auto valueOf = [](const std::vector<RowValue>& rows, const YParamDesc& d) {
        for (const RowValue& r : rows) {
            if (std::strcmp(r.key, d.key) == 0)
                return r.value;
        }
        return d.def;
    };
    for (int i = 0; i < kLevelEnvParamRows; ++i) {
        const YParamDesc& d = kLevelEnvParams[i];
        if (d.kind == kParamHeader)
            continue;
        if (d.sectionSelector == kEnvLevel) {
            c.WriteFloatAt(c.OpenSection2("level", level, 1), d.key, valueOf(levelRows, d));
        } else if (d.sectionSelector == kEnvVariant) {
            c.WriteFloatAt(c.OpenSection3("level", level, variant, 1), d.key, valueOf(levelRows, d));
        } else {
            YConfigHandle v = c.OpenSection3("level", level, variant, 1);
            for (const char* detail : kDetails)
                c.WriteFloatAt(c.OpenChild(v, detail, 1), d.key, valueOf(detailRows, d));
        }
    }
}

void WriteMission(YConfig& c, const char* name, const char* title, const char* levels,
                  const std::vector<RowValue>& rows)
{
    YConfigHandle h = c.OpenSection2("mission", name, 1);
    c.SetString2("mission", name, "name", title);
    c.SetString2("mission", name, "levels", levels);
    for (int i = 0; i < kMissionParamRows; ++i) {
        const YParamDesc& d = kMissionParams[i];
        if (d.kind == kParamHeader)
            continue;
        for (const RowValue& r : rows) {
            if (std::strcmp(r.key, d.key) == 0)
                c.WriteFloatAt(h, d.key, r.value);
        }
    }
}

TextureDbSource Image(const std::string& name, int w, int h, int format)
{
    TextureDbSource s;
    s.name = name;
    s.width = w;
    s.height = h;
    s.format = format;
    s.kind = TextureBlockKind::Zlib;
    s.time = 1700000000;  // fixed, as every demo texture's
    s.pixels.assign(size_t(w) * size_t(h) * size_t(format), 0);
    return s;
}

void Put(TextureDbSource& s, int x, int y, int r, int g, int b, int a)
{
    uint8_t* p = &s.pixels[(size_t(y) * size_t(s.width) + size_t(x)) * size_t(s.format)];
    p[0] = static_cast<uint8_t>(b);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(r);
    if (s.format == 4)
        p[3] = static_cast<uint8_t>(a);
}

}  // namespace

std::vector<uint8_t> ItemVisual(int32_t kind, int32_t shape, const char* name, uint16_t number, float radius,
                                const float halfExtents[3])
{
    YItemRecord r;
    r.kind = kind;
    r.shape = shape;
    std::snprintf(r.name, sizeof r.name, "%s", name);
    r.number = number;
    r.radius = radius;
    for (int i = 0; i < 3; ++i)
        r.halfExtents[i] = halfExtents[i];
    std::vector<uint8_t> data;
    r.Write(data);
    return ClassChunk(kClassItemNode, data);
}

namespace {

constexpr float kFinishBehindStart = 30.0f;  // m along the loop; the grid's rear row is 14 m behind the line

// Four strips along the edges of the loop's ground (x within 130 m, y
// within 120 m of its middle), 2 m wide and centred on them, so that the
// level's bounds stay the ground's: a car that leaves the ground, or falls
// past its edge, is put back on the route.
void AddLoopEdgeRescueZones(LevelFileWriter& w)
{
    constexpr float kGroundX = 130.0f, kGroundY = 120.0f, kHalfWidth = 1.0f, kHalfHeight = 60.0f;
    const struct {
        float x, y, hx, hy;
    } zones[] = {
        {kGroundX, 0, kHalfWidth, kGroundY + kHalfWidth},
        {-kGroundX, 0, kHalfWidth, kGroundY + kHalfWidth},
        {0, kGroundY, kGroundX + kHalfWidth, kHalfWidth},
        {0, -kGroundY, kGroundX + kHalfWidth, kHalfWidth},
    };
    int n = 1;
    for (const auto& z : zones) {
        const std::string name = "rescue " + std::to_string(++n);
        const float half[3] = {z.hx, z.hy, kHalfHeight};
        AddHelper(w, name, 0, z.x, z.y, 0, ItemVisual(kItemRescue, 1, name.c_str(), 0, 0.0f, half));
    }
}

}  // namespace

void AddLoopItems(LevelFileWriter& w)
{
    const float L = DemoLoopLength();
    float p[3], yaw;
    // Two rows of two behind the start line, 0.7 m above the road.
    const float grid[4][2] = {{-6, 3}, {-6, -3}, {-14, 3}, {-14, -3}};
    for (int i = 0; i < 4; ++i) {
        LoopPoint(kDemoLapStart + grid[i][0], grid[i][1], p, &yaw);
        const std::string name = "start " + std::to_string(i + 1);
        AddHelper(w, name, yaw, p[0], p[1], p[2] + 0.7f, Sphere(kItemStart, name.c_str(), 0, 2.0f));
    }
    // Checkpoints in lap order; the eighth is the finish line, far enough
    // behind the grid that no car starts in its 10 m sphere or drives
    // through it before the first checkpoint.
    for (int k = 1; k <= 8; ++k) {
        const float back = k == 8 ? kFinishBehindStart : 0.0f;
        LoopPoint(kDemoLapStart + L * static_cast<float>(k) / 8.0f - back, 0, p, &yaw);
        const std::string name = "checkpoint " + std::to_string(k);
        AddHelper(w, name, yaw, p[0], p[1], p[2] + 1.0f,
                  Sphere(kItemCheckpoint, name.c_str(), static_cast<uint16_t>(k), 10.0f));
    }
    struct Pickup {
        int32_t kind;
        const char* name;
        float s, d;
    } pickups[] = {
        {kItemTurbo, "turbo", 0.18f, 2},    {kItemTurbo, "turbo", 0.55f, -2},  {kItemTurbo, "turbo", 0.80f, 0},
        {kItemHealth, "health", 0.30f, -3}, {kItemHealth, "health", 0.68f, 3}, {kItemGun, "gun", 0.42f, 0},
        {kItemGun, "gun", 0.90f, -3},
    };
    std::map<std::string, int> counts;
    for (const Pickup& k : pickups) {
        LoopPoint(kDemoLapStart + L * k.s, k.d, p, &yaw);
        const std::string name = std::string(k.name) + " " + std::to_string(++counts[k.name]);
        AddHelper(w, name, yaw, p[0], p[1], p[2] + 0.2f, Sphere(k.kind, name.c_str(), 0, 2.5f));
    }
    // The infield inside the road's inner edges: a car there is rescued.
    const float half[3] = {55.0f, 36.0f, 10.0f};
    AddHelper(w, "rescue 1", 0, 0, 0, 0, ItemVisual(kItemRescue, 1, "rescue 1", 0, 0.0f, half));
    AddLoopEdgeRescueZones(w);
}

void AddArenaItems(LevelFileWriter& w)
{
    for (int i = 0; i < 6; ++i) {
        const float a = 2 * kPi * (static_cast<float>(i) + 0.5f) / 6.0f;
        const std::string name = "start " + std::to_string(i + 1);
        // On the floor facing the centre; the race raises a random start
        // place by 3.5.
        AddHelper(w, name, a + kPi / 2, 18.0f * std::cos(a), 18.0f * std::sin(a), 0.0f,
                  Sphere(kItemRandomStart, name.c_str(), 0, 2.0f));
    }
    AddHelper(w, "arena 1", 0, 0, 0, 0, Sphere(kItemArena, "arena 1", 0, 45.0f));
    AddArenaDefencePlaces(w);
}

const std::vector<std::string>& DemoItemObjectNames()
{
    static const std::vector<std::string> names = {"sv_item_normal", "sv_item_turbo", "sv_item_health",
                                                   "sv_item_kesh_gun", "sv_item_arena"};
    return names;
}

std::vector<uint8_t> BuildDemoItemObject(const std::string& name)
{
    const auto& b = LookBuilders();
    const auto it = b.find(name);
    return it == b.end() ? std::vector<uint8_t>() : it->second();
}

bool WriteDemoItemObjects(const std::string& dir)
{
    return WriteObjectFiles(dir, DemoItemObjectNames(), BuildDemoItemObject);
}

void FillDemoLevelConfig(YConfig& c)
{
    c.SetString2("level", "loop", "checkDesc", "1,2,3,4,5,6,7,8");
    c.SetString2("level", "loop", "name", "Scrap Loop");
    c.SetString2("level", "arena", "name", "Rust Pit");
    for (const char* level : {"loop", "arena"})
        WriteText(c, c.OpenSection3("level", level, level, 1), "file", level);
    WriteLevelRows(c, "loop", "loop", {{"ITEM_TURBO", 3}, {"ITEM_HEALTH", 2}, {"ITEM_WEAPON_GUN", 2}},
                   {{"SUN_POS_ANG", 70},
                    {"SUN_LIGHT_ANG", 70},
                    {"FOG_DENSITY", 0.002f},
                    // The sky box reaches below the eye, past the far hills.
                    {"SKY_POS", 0.35f}});
    WriteLevelRows(c, "arena", "arena", {{"CLOUD_COUNT", 6}},
                   {{"ALPHA_DISTANCE", 0.7f}, {"VIEW_DIST", 300}, {"VIEW_DIST_REAR", 300}, {"SKY_POS", 0.35f}});
    for (const char* level : {"loop", "arena"}) {
        YConfigHandle v = c.OpenSection3("level", level, level, 1);
        const char* const cloudLayers[4] = {"cloud_cirrus", "", "", ""};
        const char* const clouds[4] = {"cloud_puff", "", "", ""};
        char key[40];
        for (int i = 0; i < 4; ++i) {
            std::snprintf(key, sizeof key, "CLOUD_LAYER_%c_TEXTURE", 'A' + i);
            WriteText(c, v, key, cloudLayers[i]);
            std::snprintf(key, sizeof key, "CLOUD_%c_TEXTURE", 'A' + i);
            WriteText(c, v, key, clouds[i]);
        }
    }
}

void FillDemoMissionConfig(YConfig& c)
{
    // Levels are numbered in catalogue order: "arena" 1, "loop" 2.
    WriteMission(c, "race1", "Loop Race", "2",
                 {{"GAME_MODE", 1}, {"LAP_COUNT", 3}, {"LAP_TIME", 0}, {"NUM_AI_PLAYERS", 3}});
    WriteMission(c, "rustpit1", "Rust Pit Brawl", "1",
                 {{"GAME_MODE", 5},
                  {"NUM_AI_PLAYERS", 3},
                  {"CAR_WITH_GUNS", 1},
                  {"LAUNCHERS_MODE", 1},
                  {"ENERGY_STATION", 1},
                  {"LAUNCHERS_RESPAWN_TIME", 10},
                  {"CAR_GUN_START", 100},
                  {"CAR_ROCKET_START", 20},
                  {"CAR_AUTO_ROCKET_START", 10},
                  {"CAR_BOMB_START", 10},
                  {"CAR_ELECTRIC_START", 5}});
}

void AddLevelTextures(TextureDbWriter& db)
{
    // The aiming cross and the direction arrow of the head-up display.
    TextureDbSource aim = Image("hud_aim", 32, 32, 4);
    TextureDbSource arrow = Image("hud_arrow2", 32, 32, 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float dx = x - 15.5f, dy = y - 15.5f, r = std::sqrt(dx * dx + dy * dy);
            const bool ring = r > 11 && r < 14, cross = (std::fabs(dx) < 1.5f || std::fabs(dy) < 1.5f) && r < 9;
            Put(aim, x, y, 255, 240, 60, ring || cross ? 255 : 0);
            const bool head = y < 16 && std::fabs(dx) < (16 - y) * 0.9f, tail = y >= 16 && std::fabs(dx) < 4;
            Put(arrow, x, y, 80, 255, 80, head || tail ? 230 : 0);
        }
    db.Add(aim);
    db.Add(arrow);
    // The environment maps: a sky gradient over a ground tone, warm, mid
    // and cool.
    const int tints[3][3] = {{255, 230, 200}, {220, 230, 240}, {190, 210, 255}};
    const char* const names[3] = {"sky_01_env_w", "sky_01_env_m", "sky_01_env_s"};
    for (int k = 0; k < 3; ++k) {
        TextureDbSource e = Image(names[k], 64, 64, 3);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const float t = y / 63.0f;
                const float sky = t < 0.55f ? 1.0f : 0.35f;
                Put(e, x, y, int(tints[k][0] * sky * (0.6f + 0.4f * t)), int(tints[k][1] * sky * (0.6f + 0.4f * t)),
                    int(tints[k][2] * sky), 255);
            }
        db.Add(e);
    }
}
