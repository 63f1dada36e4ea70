/*
 * Bakes static light for the terrain meshes of a demo level and writes it as cache files. The
 * level is loaded through the scene classes, its meshes are split into terrain, which receives
 * light, and props, whose world boxes block the sun. The level environment then gives each terrain
 * vertex a base colour, and each registered light gives it a separate level from 0 to 255. Levels,
 * objects and configuration must already be in the data directory, since all three are read from
 * there.
 */
#include "tools/mkdata/race/DemoLightCaches.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/YConfig.h"
#include "fx/YFxClasses.h"
#include "fx/YLight.h"
#include "race/YLevelEnvLight.h"
#include "scene/YLevel.h"
#include "scene/YLightManager.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YSwitchAttachment.h"
#include "scene/mesh/YMeshObject.h"
#include "tools/mkdata/banks/DemoFiles.h"
#include "tools/mkdata/objects/LightCacheWriter.h"

namespace {

/// Every mesh node of a subtree.
void CollectMeshes(YSceneNode* n, std::vector<YSceneNode*>& out)
{
    if (!n)
        return;
    if (n->visual && n->visual->ClassId() == kClassMesh)
        out.push_back(n);
    for (YSceneNode* c = n->firstChild; c; c = c->nextSibling)
        CollectMeshes(c, out);
    // A switch holds its nodes in its attachment, so they need a walk of their own besides the
    // child list. All entries are taken, whichever one is selected.
    if (YSwitchAttachment* sw = n->IsSwitch() ? n->FindSwitch() : nullptr)
        for (int32_t i = 0; i < sw->RealCount(); ++i)
            CollectMeshes(sw->Entry(i).node, out);
}

// A node counts as inside itself. With a null root the answer is false, so every mesh would then
// be sorted as a prop.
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
    // Cuts the ray against the box one axis at a time, keeping the stretch t0 to t1 that lies
    // within all axes so far. Starting at 0 leaves out boxes behind p. If x allows 2 to 5 and y
    // allows 6 to 8, the stretch becomes 6 to 5, which is empty, and the ray misses.
    float t0 = 0.0f, t1 = 1e6f;
    for (int a = 0; a < 3; ++a) {
        // A ray parallel to this axis never crosses its two planes, so it misses unless p already
        // lies between them; this also avoids dividing by zero.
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

// Starts inside out, so the first corner merged in sets both ends.
struct PropBox {
    float min[3] = {1e30f, 1e30f, 1e30f};
    float max[3] = {-1e30f, -1e30f, -1e30f};
};

// Rounds to the nearest step and clamps: 0.5 gives 127.5 and so 128, while 1.2 gives 306 and so
// 255.
uint8_t Byte(float v)
{
    const long n = std::lround(v * 255.0f);
    return static_cast<uint8_t>(n < 0 ? 0 : n > 255 ? 255 : n);
}

/// A loaded demo level with its lights registered.
struct LoadedLevel {
    YPlainSceneHost host;
    YNodeRegistry registry;
    // Members are built in the order they are declared, and the later ones take addresses of the
    // earlier ones, so the host and the registry have to stay in front.
    YNodePool pool{&host, &registry};
    YLevel level{&host};
    YLightManager lights{&host, &level};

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
    // Runs before the members are destroyed, so the level closes while its host, pool and light
    // manager still exist.
    ~LoadedLevel() { level.Close(); }
};

}  // namespace

bool BuildDemoLightCache(const std::string& dataDir, const std::string& name, int detail, lightcache::Cache& out)
{
    LoadedLevel l(dataDir);
    if (!l.level.LoadLevel(name.c_str()))
        return false;
    YSceneNode* terrain = l.level.TerrainNode();
    std::vector<YSceneNode*> meshes;
    // Hidden records are walked too, so the bake does not depend on what is visible just after
    // loading.
    for (YRecordList* list : {&l.level.VisibleList(), &l.level.HiddenList()})
        for (YRenderRecord* r = list->head; r; r = r->next)
            CollectMeshes(r->node, meshes);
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
        // The bits of c choose the corner: c = 5 takes max x, min y and max z. All eight are
        // needed because a turned prop can have any of them outermost; the resulting box is
        // aligned to the world axes and may be larger than the prop.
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
    float values[kLevelEnvValueCount];
    // The name is passed as both level and variant, because a demo level's own variant bears the
    // level's name.
    LoadLevelEnvValues(cfg, name.c_str(), name.c_str(), detail, values);
    float sunColour[3];
    ReadSunColour(cfg, sunColour);
    YLevelEnvLight env;
    DeriveLevelEnvLight(values, l.host.ambient, l.host.lightDir, l.host.lightAmount, sunColour, true, env);
    const float* a = env.ambient;
    const float* b = env.objectLight;
    const float* toSun = env.lightDir;

    out = lightcache::Cache();
    // The position in out.lights is the index that the contribution records store later, so this
    // order must not change after this loop.
    for (int32_t i = 0; i < l.lights.LightCount(); ++i) {
        YLightListEntry& e = l.lights.Entry(i);
        lightcache::LightRecord rec;
        e.light->LightParams().ToWords(rec.params);
        const float* p = e.link->node->WorldPosition();
        std::copy(p, p + 3, rec.position);
        out.lights.push_back(rec);
    }
    for (YSceneNode* n : ground) {
        // Records refer to their mesh by node name, so a nameless one is left out.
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
        // Counts vertices, not bytes: after a first mesh of 100 vertices the colours hold 300
        // bytes, and the next mesh starts at 100.
        base.firstColour = static_cast<uint32_t>(out.colours.size() / 3);
        std::vector<std::vector<uint8_t>> levels(out.lights.size(), std::vector<uint8_t>(count, 0));
        for (uint32_t v = 0; v < count; ++v) {
            float p[3], nn[3] = {0, 0, 1};
            n->world.TransformPoint(&mesh->positions[v * 3], p);
            if (mesh->normals.size() >= count * 3u) {
                const float* m = n->world.m;
                const float* q = &mesh->normals[v * 3];
                // Turns the normal by the matrix's first nine values only, since a direction must
                // not be moved by the translation. A mesh without enough normals keeps straight
                // up.
                for (int c = 0; c < 3; ++c)
                    nn[c] = q[0] * m[c] + q[1] * m[3 + c] + q[2] * m[6 + c];
            }
            // Sun where no prop stands between the vertex and the sun.
            float lit = std::max(0.0f, nn[0] * toSun[0] + nn[1] * toSun[1] + nn[2] * toSun[2]);
            if (lit > 0.0f) {
                // The ray starts slightly above the vertex, so with the sun overhead a box whose
                // top is level with the ground does not shade it.
                const float from[3] = {p[0], p[1], p[2] + 0.05f};
                for (const PropBox& prop : boxes) {
                    if (RayHitsBox(from, toSun, prop.min, prop.max)) {
                        lit = 0.0f;
                        break;
                    }
                }
            }
            // With ambient 0.35, object light 0.8 and lit 0.5 a channel is 0.75, stored as 191; in
            // shade it falls to 0.35, stored as 89.
            const uint8_t red = Byte(a[0] + b[0] * lit), green = Byte(a[1] + b[1] * lit),
                          blue = Byte(a[2] + b[2] * lit);
            out.colours.insert(out.colours.end(), {blue, green, red});
            // Each light: its attenuation over distance, mostly times the
            // facing.
            for (size_t i = 0; i < out.lights.size(); ++i) {
                const float* q = out.lights[i].position;
                const float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
                const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                YLightParams lp;
                lp.FromWords(out.lights[i].params);
                // Out of range the level stays 0. A vertex exactly at the light is skipped as
                // well, because the facing below divides by the distance.
                if (dist >= lp.range || dist <= 0.0f)
                    continue;
                const float fall = dist <= lp.start ? 1.0f : (lp.range - dist) * lp.rangeScale;
                const float facing = std::max(0.0f, (nn[0] * d[0] + nn[1] * d[1] + nn[2] * d[2]) / dist);
                // A vertex turned away still gets 40 percent. At fall 0.5 that is 0.2, stored as
                // 51, against 128 for one facing the light fully. Props do not shade these lights.
                levels[i][v] = Byte(fall * (0.4f + 0.6f * facing));
            }
        }
        out.bases.push_back(base);
        for (size_t i = 0; i < out.lights.size(); ++i) {
            // A light that reaches no vertex of this mesh gets no record; the base record is kept
            // regardless.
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
        for (int detail = 0; detail < 3; ++detail) {
            lightcache::Cache cache;
            // Each detail index starts from an empty cache and a newly loaded level, as the
            // environment values can differ between them.
            if (!BuildDemoLightCache(dataDir, name, detail, cache))
                return false;
            const std::string path = dataDir + "/obj/" + name + "." + std::to_string(detail) + ".lt";
            if (!WriteFileBytes(path, BuildLightCache(cache)))
                return false;
            // The cache is named after the variant: the loop's rainy one
            // has the same lights.
            const std::string rain = dataDir + "/obj/rain." + std::to_string(detail) + ".lt";
            if (std::string(name) == "loop" && !WriteFileBytes(rain, BuildLightCache(cache)))
                return false;
        }
    }
    return true;
}
