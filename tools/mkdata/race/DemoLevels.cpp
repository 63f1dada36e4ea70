/*
 * Builds the two demo levels as lists of placed objects over a named terrain and writes them, and
 * the demo object files, under dir/obj. Each level's builder fills a LevelFileWriter with its
 * light, appends objects by name, yaw and position, then passes the writer to the item and race
 * helpers, which work on the same writer. DemoLevel picks the builder by name and runs it anew on
 * each call, so no built level is kept.
 */
#include "tools/mkdata/race/DemoLevels.h"

#include <cmath>
#include <string>

#include "platform/PlatFile.h"
#include "tools/mkdata/banks/DemoFiles.h"
#include "tools/mkdata/objects/DemoBeams.h"
#include "tools/mkdata/objects/DemoEffects.h"
#include "tools/mkdata/objects/DemoLights.h"
#include "tools/mkdata/objects/DemoSceneExtras.h"
#include "tools/mkdata/objects/LevelWriter.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/race/DemoItems.h"
#include "tools/mkdata/race/DemoTriggers.h"

// The demo levels

namespace {

constexpr float kPi = 3.14159265f;

// Yaw is in radians and comes before the position. The objects keep the order of the calls.
void Add(LevelFileWriter& w, const std::string& name, float yaw, float x, float y, float z)
{
    LevelObject o;
    o.name = name;
    LevelPlacement(o.placement, yaw, x, y, z);
    w.objects.push_back(o);
}

// The loop: barriers outside the curves, tyre stacks at the inner apexes,
// the tower in the infield, trees around, a sign before the first curve.
LevelFileWriter Loop()
{
    LevelFileWriter w;
    w.terrain = "loop_ground";
    w.ambient[0] = 0.35f;
    w.ambient[1] = 0.35f;
    w.ambient[2] = 0.4f;
    w.lightDirection[0] = 0.0f;
    w.lightDirection[1] = 0.0f;
    w.lightDirection[2] = 1.0f;
    w.lightAmount = 0.8f;
    const float length = DemoLoopLength();
    int barrier = 0;
    // The samples run from 0 to 47/48 of the length, so the point where the loop closes gets one
    // barrier, not two.
    for (int i = 0; i < 48; ++i) {
        float p[2], t[2];
        if (!DemoLoopAt(length * static_cast<float>(i) / 48.0f, p, t))
            continue;
        // Outward is right of the counter-clockwise tangent.
        const float x = p[0] + 17.0f * t[1], y = p[1] - 17.0f * t[0];
        // The counter advances only for a placed barrier, so a skipped sample leaves no gap in the
        // numbers. With the tangent (0, 1) the barrier stands 17 units toward +x with yaw pi/2,
        // along the track.
        Add(w, "barrier " + std::to_string(++barrier), std::atan2(t[1], t[0]), x, y, DemoGroundHeight(x, y));
    }
    const float apexes[4][2] = {{100, 0}, {-100, 0}, {95, 15}, {-95, -15}};
    for (int i = 0; i < 4; ++i) {
        const float x = apexes[i][0], y = apexes[i][1];
        Add(w, "tyre_stack " + std::to_string(i + 1), 0, x, y, DemoGroundHeight(x, y));
    }
    Add(w, "tower 1", 0, 0, 0, DemoGroundHeight(0, 0));
    const float trees[8][2] = {{-110, -95}, {-40, -100}, {30, -98}, {115, -90},
                               {112, 95},   {40, 100},   {-35, 96}, {-118, 88}};
    for (int i = 0; i < 8; ++i) {
        const float x = trees[i][0], y = trees[i][1];
        Add(w, "tree " + std::to_string(i + 1), 0, x, y, DemoGroundHeight(x, y));
    }
    Add(w, "sign 1", kPi / 2, 40, -62, DemoGroundHeight(40, -62));
    float lamps[2][3];
    DemoLampPlaces(lamps);
    for (int i = 0; i < 2; ++i)
        Add(w, "lamp " + std::to_string(i + 1), lamps[i][2], lamps[i][0], lamps[i][1],
            DemoGroundHeight(lamps[i][0], lamps[i][1]));
    Add(w, "chimney 1", 0, 12, 18, DemoGroundHeight(12, 18));
    Add(w, "fire_barrel 1", 0, -10, 16, DemoGroundHeight(-10, 16));
    Add(w, "sparker 1", 0, -14, 24, DemoGroundHeight(-14, 24));
    AddStartCrates(w);
    AddSceneExtras(w);
    AddLoopItems(w);
    AddLoopRaceSetup(w);
    return w;
}

// The arena: a ring of crates standing on the bowl's flat floor.
LevelFileWriter Arena()
{
    LevelFileWriter w;
    w.terrain = "arena_ground";
    w.ambient[0] = w.ambient[1] = w.ambient[2] = 0.4f;
    w.lightDirection[0] = 0.0f;
    w.lightDirection[1] = 0.0f;
    w.lightDirection[2] = 1.0f;
    w.lightAmount = 0.9f;
    // One crate every 45 degrees, turned by its own angle: i = 2 gives yaw pi/2 at (0, 30). The
    // height is a fixed 0.6, not a ground lookup.
    for (int i = 0; i < 8; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 8.0f;
        Add(w, "crate " + std::to_string(i + 1), a, 30.0f * std::cos(a), 30.0f * std::sin(a), 0.6f);
    }
    AddArenaItems(w);
    AddArenaRaceSetup(w);
    return w;
}

}  // namespace

const std::vector<std::string>& DemoLevelNames()
{
    static const std::vector<std::string> names = {"loop", "arena"};
    return names;
}

LevelFileWriter DemoLevel(const std::string& name)
{
    if (name == "loop")
        return Loop();
    if (name == "arena")
        return Arena();
    return LevelFileWriter();
}

bool WriteDemoLevels(const std::string& dir)
{
    const std::string obj = dir + "/obj";
    plat::MakeDir(obj);
    // The first level that fails ends the run; files written before it stay.
    for (const std::string& name : DemoLevelNames()) {
        if (!DemoLevel(name).Write(obj + "/" + name + ".hi"))
            return false;
    }
    return true;
}

bool WriteDemoObjects(const std::string& dir)
{
    // The groups are written left to right, and the first failure skips those after it.
    return WriteObjectFiles(dir, DemoObjectNames(), BuildDemoObject) && WriteEffectObjects(dir) &&
           WriteBeamObjects(dir) && WriteDemoTriggerObjects(dir) && WriteSceneExtraObjects(dir);
}
