#include "tools/mkdata/routes/DemoAi.h"

#include <cstdio>
#include <vector>

#include "ai/YAiParams.h"
#include "ai/YDriveRecord.h"
#include "core/YConfig.h"
#include "platform/PlatFile.h"
#include "scene/YObject.h"
#include "tools/mkdata/banks/DemoFiles.h"
#include "tools/mkdata/objects/ObjectWriter.h"

namespace {

// A diamond of half size h about the origin, h above the ground.
std::vector<uint8_t> MarkerObject(const char* name, const char* texture, float h)
{
    MeshSource m;
    const float v[6][3] = {{h, 0, h}, {-h, 0, h}, {0, h, h}, {0, -h, h}, {0, 0, 2 * h}, {0, 0, 0}};
    for (const auto& p : v) {
        m.positions.insert(m.positions.end(), {p[0], p[1], p[2]});
        m.normals.insert(m.normals.end(), {p[0] / h, p[1] / h, (p[2] - h) / h});
        m.uv.insert(m.uv.end(), {0.5f, 0.5f});
    }
    m.materialCount = 1;
    m.materials.push_back(MakeMaterial(texture));
    MeshSource::Group g;
    g.prims.push_back({2, {4, 0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 5, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3}});
    m.groups.push_back(g);
    ObjectFileWriter w;
    ObjectVisual vis;
    vis.classId = kClassMesh;
    vis.classData = BuildMeshRecord(m);
    vis.hasParams = true;
    ObjectNode root;
    root.name = name;
    root.visual = w.AddVisual(vis);
    root.radius = 2.0f * h;
    w.AddNode(root);
    return w.Build();
}

}  // namespace

void FillDemoAiConfig(YConfig& c)
{
    for (const YParamDesc& row : kAiParamTable)
        if (row.kind != kParamHeader)
            c.SetFloat("ai", row.key, row.def);
    // A computer car pinned against a barrier on the demo loop crawls but
    // never turns over: it is rescued after 3 s at a standstill (the
    // table's 0 switches that rescue off), and when that happens again
    // within 20 s it is put back on the route.
    c.SetFloat("ai", "RESCUE_TIME_NO_MOVE", 3.0f);
    c.SetFloat("ai", "RESCUE_TIME_LAST_RESCUE", 20.0f);
    // The look-ahead grows with speed: 10 m more at 30 m/s keeps the
    // drivers from weaving across the loop's 14 m road.
    c.SetFloat("ai", "ROUTE_DIST_0_AT_30MPS", 10.0f);
}

bool WriteDemoAi(const std::string& dir)
{
    // One lap of the loop along its centre line, a sample every 20 steps
    // (0.1 s) at 20 m/s, half a metre above the road.
    YDriveRecord run;
    run.header[4] = 20;
    const float step = 2.0f;
    for (float s = 0.0f; s <= DemoLoopLength(); s += step) {
        float p[2], t[2];
        DemoLoopAt(s, p, t);
        YDriveSample sample;
        sample.pos[0] = p[0];
        sample.pos[1] = p[1];
        sample.pos[2] = DemoGroundHeight(p[0], p[1]) + 0.5f;
        run.samples.push_back(sample);
    }
    const std::string sc = dir + "/sc";
    plat::MakeDir(sc);
    // The loop is level 1, variant 0; a record of progress 0 gives way to any finished run.
    const std::vector<uint8_t> bytes = drivefile::Build(run, true, YDriveBest{});
    bool ok = WriteFileBytes(sc + "/tm2_1_0_1.sc", bytes) && WriteFileBytes(sc + "/tm2_1_0_0.sc", bytes);
    // The rainy variant (1) runs on the same road.
    ok = ok && WriteFileBytes(sc + "/tm2_1_1_1.sc", bytes) && WriteFileBytes(sc + "/tm2_1_1_0.sc", bytes);
    const std::string obj = dir + "/obj";
    plat::MakeDir(obj);
    ok = ok && WriteFileBytes(obj + "/sv_aigraph_main.y", MarkerObject("sv_aigraph_main", "kerb", 0.4f));
    ok = ok && WriteFileBytes(obj + "/sv_aigraph.y", MarkerObject("sv_aigraph", "metal", 0.3f));
    return ok;
}
