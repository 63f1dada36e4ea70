/*
 * Builds the lamp object and bakes the light caches of the demo levels. Baking loads a level from
 * disk and splits its meshes in two: terrain, which receives light, and props, which only throw
 * shade. For each terrain vertex it then works out a sun colour and one level per light, and the
 * results go into a cache that is written once per level and detail. The object, level and
 * configuration files must therefore be on disk before the caches are written.
 */
#include "tools/mkdata/DemoLights.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/YConfig.h"
#include "fx/YFxClasses.h"
#include "fx/YLight.h"
#include "race/YLevelEnvLight.h"
#include "scene/YByteIO.h"
#include "scene/YLevel.h"
#include "scene/YLightManager.h"
#include "scene/YNodeAttachment.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YSwitchAttachment.h"
#include "scene/mesh/YMeshObject.h"
#include "tools/mkdata/DemoBeams.h"
#include "tools/mkdata/DemoFiles.h"
#include "tools/mkdata/LightCacheWriter.h"
#include "tools/mkdata/ObjectWriter.h"

namespace {

// The lamp light: a warm point light fading from 6 m to 28 m.
constexpr float kLampStart = 6.0f;
constexpr float kLampRange = 28.0f;
constexpr float kLampColour[3] = {1.0f, 0.85f, 0.55f};
constexpr float kLampIntensity = 1.0f;

// The post: a square column of side 0.2 m and the lamp's height.
MeshSource Post()
{
    MeshSource m;
    m.materialCount = 1;
    m.materials.push_back(MakeMaterial("metal"));
    MeshSource::Group g;
    g.terrain = 5;  // metal
    g.prims.push_back({2, {}});
    // h is half the side, so the corners lie at plus and minus 0.1 m.
    const float h = 0.1f, top = kDemoLampHeight;
    const float sides[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // Each side gets four vertices of its own, 16 in all, because neighbouring sides need
    // different normals at the shared edge. The edge direction is the facing turned a quarter
    // left, which makes the corners run counter-clockwise seen from outside: for (1, 0) they go
    // from y = -0.1 to y = 0.1 at the foot, then back at the top.
    for (const auto& s : sides) {
        // The side facing (s0, s1): its two edges, bottom and top.
        const float ex = -s[1], ey = s[0];
        // Read before this side's vertices are appended, giving 0, 4, 8 and 12.
        const uint16_t base = static_cast<uint16_t>(m.positions.size() / 3);
        const float corners[4][3] = {{s[0] * h - ex * h, s[1] * h - ey * h, 0},
                                     {s[0] * h + ex * h, s[1] * h + ey * h, 0},
                                     {s[0] * h + ex * h, s[1] * h + ey * h, top},
                                     {s[0] * h - ex * h, s[1] * h - ey * h, top}};
        for (const auto& c : corners) {
            m.positions.insert(m.positions.end(), {c[0], c[1], c[2]});
            m.normals.insert(m.normals.end(), {s[0], s[1], 0.0f});
            m.uv.insert(m.uv.end(), {c[2] > 0 ? 1.0f : 0.0f, c[2] / 2.0f});
        }
        auto& ix = g.prims.back().indices;
        // Two triangles, 0-1-2 and 0-2-3, sharing the diagonal and keeping the corners' winding.
        ix.insert(ix.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), base,
                             static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)});
    }
    m.groups.push_back(g);
    m.collision = true;
    return m;
}

/// Every mesh node of a subtree.
void CollectMeshes(YSceneNode* n, std::vector<YSceneNode*>& out)
{
    if (!n)
        return;
    if (n->visual && n->visual->ClassId() == kClassMesh)
        out.push_back(n);
    for (YSceneNode* c = n->firstChild; c; c = c->nextSibling)
        CollectMeshes(c, out);
    // The nodes a switch chooses between are held in its entries, so they are walked separately
    // from the children. All of them are collected, whichever one is selected.
    if (YSwitchAttachment* sw = n->IsSwitch() ? n->FindSwitch() : nullptr)
        for (int32_t i = 0; i < sw->RealCount(); ++i)
            CollectMeshes(sw->Entry(i).node, out);
}

// Follows the parent links upwards. A node counts as inside itself, and with a null root the
// answer is false for any node.
bool Inside(YSceneNode* n, YSceneNode* root)
{
    for (; n; n = n->parent)
        if (n == root)
            return true;
    return false;
}

/// Whether the ray from p along unit d meets the box (min, max).
bool RayHitsBox(const float p[3], const float d[3], const float min[3], const float max[3])
{
    // t0..t1 is the stretch of the ray still inside all slabs tested so far. Starting at 0 leaves
    // out boxes behind p, while a start inside the box counts as a hit. From the origin along x, a
    // box spanning x 2..4 and y, z -1..1 leaves 2..4, a hit.
    float t0 = 0.0f, t1 = 1e6f;
    for (int a = 0; a < 3; ++a) {
        // The ray runs parallel to this pair of faces, so dividing by d[a] is not possible; it can
        // only hit if p already lies between them.
        if (std::fabs(d[a]) < 1e-9f) {
            if (p[a] < min[a] || p[a] > max[a])
                return false;
            continue;
        }
        float u = (min[a] - p[a]) / d[a], v = (max[a] - p[a]) / d[a];
        if (u > v)
            std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1)
            return false;
    }
    return true;
}

// Starts inside out, so the first corner folded in sets both min and max.
struct PropBox {
    float min[3] = {1e30f, 1e30f, 1e30f};
    float max[3] = {-1e30f, -1e30f, -1e30f};
};

// Maps 0..1 to 0..255, rounding to nearest and clamping: 0.5 gives 128, and a sum of 1.2 gives 255
// instead of wrapping round.
uint8_t Byte(float v)
{
    const long n = std::lround(v * 255.0f);
    return static_cast<uint8_t>(n < 0 ? 0 : n > 255 ? 255 : n);
}

/// A loaded demo level with its lights registered.
struct LoadedLevel {
    // The order of these members matters: pool, level and lights take the addresses of members
    // declared above them, and are destroyed before them.
    YPlainSceneHost host;
    YNodeRegistry registry;
    YNodePool pool{&host, &registry};
    YLevel level{&host};
    YLightManager lights{&host, &level};

    // Connects the host to the pool, the level's lists and grid, and the light manager. All of
    // this has to be in place before LoadLevel is called, as loading creates its nodes and lights
    // through the host.
    explicit LoadedLevel(const std::string& dataDir)
    {
        RegisterFxClasses(host.classes, nullptr);
        host.Attach(pool);
        level.SetPool(&pool);
        host.links.visible = &level.VisibleList();
        host.links.hidden = &level.HiddenList();
        host.links.nodeGrid = &level.Grids().NodeGrid();
        host.links.lights = &lights;
        host.objectDirectory = dataDir + "/obj/";
        level.Init();
        level.ResetGrids();
    }
    // Runs while all members are still alive, so the level can close with its host, pool and
    // lights intact.
    ~LoadedLevel() { level.Close(); }
};

}  // namespace

// Packs the parameters with YLightParams itself, so the words have the layout that FromWords reads
// back during baking.
void DemoLampWords(uint32_t out[17])
{
    YLightParams p;
    p.flags = 0;  // a point light without names
    p.start = kLampStart;
    p.range = kLampRange;
    for (int k = 0; k < 3; ++k)
        p.color[k] = kLampColour[k];
    p.intensity = kLampIntensity;
    p.ToWords(out);
}

std::vector<uint8_t> BuildLampObject()
{
    ObjectFileWriter w;
    ObjectVisual post;
    post.classId = kClassMesh;
    post.classData = BuildMeshRecord(Post());
    post.hasParams = true;
    ObjectNode root;
    root.name = "lamp";
    root.visual = w.AddVisual(post);
    root.radius = kDemoLampHeight;
    // The post goes in first because the light node needs its index as parent.
    const int32_t r = w.AddNode(root);

    ObjectVisual light;
    light.classId = kClassLight;
    uint32_t words[17];
    DemoLampWords(words);
    // Writes straight into light.classData, so the words must be complete before AddVisual is
    // given the visual below.
    YByteWriter bw(light.classData);
    for (uint32_t v : words)
        bw.U32(v);
    ObjectNode top;
    top.name = "lamp_light";
    top.visual = w.AddVisual(light);
    top.parent = r;
    // Element 11 is the z translation, which lifts the light to the top of the post.
    top.matrix[11] = kDemoLampHeight;
    w.AddNode(top);
    AddLampBeam(w, r, kDemoLampHeight);
    return w.Build();
}

void DemoLampPlaces(float out[2][3])
{
    // Beside the two straights, 9 m outside the road's centre line.
    const float at[2] = {0.12f, 0.62f};
    // (t1, -t0) is the road's direction turned a quarter right. Where the road runs along +x, t is
    // (1, 0), so the lamp stands 9 m towards -y with yaw 0.
    for (int i = 0; i < 2; ++i) {
        float p[2], t[2];
        DemoLoopAt(DemoLoopLength() * at[i], p, t);
        out[i][0] = p[0] + 9.0f * t[1];
        out[i][1] = p[1] - 9.0f * t[0];
        out[i][2] = std::atan2(t[1], t[0]);
    }
}

bool BuildDemoLightCache(const std::string& dataDir, const std::string& name, int detail, lightcache::Cache& out)
{
    LoadedLevel l(dataDir);
    if (!l.level.LoadLevel(name.c_str()))
        return false;
    YSceneNode* terrain = l.level.TerrainNode();
    std::vector<YSceneNode*> meshes;
    // Both lists are walked so that the result does not depend on which objects are visible just
    // after loading.
    for (YRecordList* list : {&l.level.VisibleList(), &l.level.HiddenList()})
        for (YRenderRecord* r = list->head; r; r = r->next)
            CollectMeshes(r->node, meshes);
    // Only ground meshes get records in the cache. Props serve as shade casters, and terrain does
    // not shade itself.
    std::vector<YSceneNode*> ground, props;
    for (YSceneNode* n : meshes)
        (Inside(n, terrain) ? ground : props).push_back(n);

    // The props' meshes as world boxes: what throws shade.
    std::vector<PropBox> boxes;
    for (YSceneNode* prop : props) {
        const YBox& b = prop->visual->box;
        if (prop->visual->BoxEmpty())
            continue;
        PropBox w;
        // The bits of c choose min or max per axis: c = 5 takes max x, min y, max z. All eight
        // corners are needed because a turned prop can have its world extremes at any of them; the
        // resulting box is then larger than the prop.
        for (int c = 0; c < 8; ++c) {
            const float corner[3] = {(c & 1) ? b.max[0] : b.min[0], (c & 2) ? b.max[1] : b.min[1],
                                     (c & 4) ? b.max[2] : b.min[2]};
            float p[3];
            prop->world.TransformPoint(corner, p);
            for (int a = 0; a < 3; ++a) {
                w.min[a] = std::min(w.min[a], p[a]);
                w.max[a] = std::max(w.max[a], p[a]);
            }
        }
        boxes.push_back(w);
    }

    // The sun as the game lights the level: the level environment's
    // ambient colour, object light and light direction (toward the light)
    // from the level file's light and the level's configuration at this
    // detail.
    YConfig cfg;
    const bool read = cfg.LoadTextDir((dataDir + "/").c_str(), 1) == 1;
    cfg.SetStorageMode(kConfigStoreNothing);  // read only: nothing is written back
    if (!read)
        return false;
    float values[YLevelEnv::kValueCount];
    LoadLevelEnvValues(cfg, name.c_str(), name.c_str(), detail, values);
    float sunColour[3];
    ReadSunColour(cfg, sunColour);
    YLevelEnvLight env;
    DeriveLevelEnvLight(values, l.host.ambient, l.host.lightDir, l.host.lightAmount, sunColour, true, env);
    const float* a = env.ambient;
    const float* b = env.objectLight;
    const float* toSun = env.lightDir;

    // Clears what the caller passed in. The failure returns above come earlier and leave out
    // untouched.
    out = lightcache::Cache();
    // The position in out.lights is the number by which contributions refer to a light, so this
    // order must not change afterwards.
    for (int32_t i = 0; i < l.lights.LightCount(); ++i) {
        YLightListEntry& e = l.lights.Entry(i);
        lightcache::LightRecord rec;
        e.light->LightParams().ToWords(rec.params);
        const float* p = e.link->node->WorldPosition();
        std::copy(p, p + 3, rec.position);
        out.lights.push_back(rec);
    }
    for (YSceneNode* n : ground) {
        // The records identify a mesh by its node name, so a node without one cannot be stored.
        if (!n->name)
            continue;
        const auto* mesh = static_cast<const YMeshObject*>(n->visual);
        const uint32_t count = mesh->vertexCount;
        if (count == 0 || mesh->positions.size() < count * 3u)
            continue;
        lightcache::BaseRecord base;
        base.name = n->name;
        base.vertexCount = count;
        std::copy(n->world.m, n->world.m + 12, base.matrix);
        // Counted in vertices, not bytes, and taken before this mesh adds its colours: after a
        // first mesh of 100 vertices the second starts at 100.
        base.firstColour = static_cast<uint32_t>(out.colours.size() / 3);
        std::vector<std::vector<uint8_t>> levels(out.lights.size(), std::vector<uint8_t>(count, 0));
        for (uint32_t v = 0; v < count; ++v) {
            // Straight up is the normal used when the mesh has no complete set of its own.
            float p[3], nn[3] = {0, 0, 1};
            n->world.TransformPoint(&mesh->positions[v * 3], p);
            if (mesh->normals.size() >= count * 3u) {
                const float* m = n->world.m;
                const float* q = &mesh->normals[v * 3];
                // Applies the matrix without its translation, since a normal is a direction. The
                // result is not normalised again, so unit length relies on a node without scale.
                for (int c = 0; c < 3; ++c)
                    nn[c] = q[0] * m[c] + q[1] * m[3 + c] + q[2] * m[6 + c];
            }
            // Sun where no prop stands between the vertex and the sun.
            float lit = std::max(0.0f, nn[0] * toSun[0] + nn[1] * toSun[1] + nn[2] * toSun[2]);
            if (lit > 0.0f) {
                // Starts 5 cm above the vertex, so a box whose top is level with the ground does
                // not shade it.
                const float from[3] = {p[0], p[1], p[2] + 0.05f};
                for (const PropBox& prop : boxes) {
                    if (RayHitsBox(from, toSun, prop.min, prop.max)) {
                        lit = 0.0f;
                        break;
                    }
                }
            }
            // Ambient light stays in the shade; only the object light is scaled by lit. With
            // ambient 0.2, object light 0.8 and lit 0.5 the channel is 0.6, stored as 153. The
            // bytes are appended blue first.
            const uint8_t red = Byte(a[0] + b[0] * lit), green = Byte(a[1] + b[1] * lit), blue = Byte(a[2] + b[2] * lit);
            out.colours.insert(out.colours.end(), {blue, green, red});
            // Each light: its attenuation over distance, mostly times the
            // facing.
            for (size_t i = 0; i < out.lights.size(); ++i) {
                const float* q = out.lights[i].position;
                const float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
                const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                YLightParams lp;
                lp.FromWords(out.lights[i].params);
                // A vertex at or beyond the range keeps its level of 0. Distance 0 is left out
                // too, as the facing below divides by it.
                if (dist >= lp.range || dist <= 0.0f)
                    continue;
                // Full strength up to start, then a straight fall to 0 at range. A rangeScale of 1
                // / (range - start) makes the two parts meet; for the lamp that is 1/22, which
                // gives 0.5 at 17 m.
                const float fall = dist <= lp.start ? 1.0f : (lp.range - dist) * lp.rangeScale;
                const float facing = std::max(0.0f, (nn[0] * d[0] + nn[1] * d[1] + nn[2] * d[2]) / dist);
                // 40 % of the light ignores the facing, so a vertex turned away inside start still
                // gets 102 of 255. Props are not tested here, and the light's colour and intensity
                // are not included; they stay in its parameter words.
                levels[i][v] = Byte(fall * (0.4f + 0.6f * facing));
            }
        }
        out.bases.push_back(base);
        for (size_t i = 0; i < out.lights.size(); ++i) {
            // A light that reaches no vertex of this mesh gets no record, whereas the base record
            // is stored in any case.
            if (std::all_of(levels[i].begin(), levels[i].end(), [](uint8_t x) { return x == 0; }))
                continue;
            lightcache::ContributionRecord c;
            c.name = base.name;
            c.vertexCount = count;
            std::copy(base.matrix, base.matrix + 12, c.matrix);
            c.light = static_cast<uint32_t>(i);
            c.block = EncodeLightLevels(levels[i]);
            out.contributions.push_back(c);
        }
    }
    return true;
}

bool WriteDemoLightCaches(const std::string& dataDir)
{
    for (const char* name : {"loop", "arena"}) {
        // The level is loaded afresh for each detail, because the environment values depend on it.
        // The names come out as loop.0.lt to arena.2.lt, and the first failure ends the run with
        // earlier files left in place.
        for (int detail = 0; detail < 3; ++detail) {
            lightcache::Cache cache;
            if (!BuildDemoLightCache(dataDir, name, detail, cache))
                return false;
            const std::string path = dataDir + "/obj/" + name + "." + std::to_string(detail) + ".lt";
            if (!WriteFileBytes(path, BuildLightCache(cache)))
                return false;
        }
    }
    return true;
}
