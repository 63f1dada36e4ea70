#include "tools/mkdata/objects/DemoCockpit.h"

#include <cmath>
#include <cstdio>

#include "core/YConfig.h"
#include "platform/PlatFile.h"
#include "scene/YObject.h"
#include "scene/mesh/YMeshFormat.h"
#include "tools/mkdata/objects/MeshBuilder.h"
#include "tools/mkdata/objects/ObjectWriter.h"

namespace {

constexpr float kPi = 3.14159265358979f;

constexpr DemoCockpitLayout kLayout = {0.70f, 0.35f, {-0.35f, 0.28f, 0.56f}, 0.13f};

using Mesh = MeshBuilder;

ObjectNode Node(const char* name, uint32_t visual, int32_t parent, float radius, const float at[3])
{
    ObjectNode n;
    n.name = name;
    n.visual = visual;
    n.parent = parent;
    n.radius = radius;
    for (int k = 0; k < 3; ++k)
        n.matrix[9 + k] = at[k];
    return n;
}

// A flat arrow in the xy plane pointing along +y, both faces drawn. The
// overlay pass draws it 1000 units ahead, so it is sized in those units.
std::vector<uint8_t> Arrow()
{
    Mesh b("kerb");
    const float up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    const float outline[7][2] = {{0, 60}, {-40, 10}, {-15, 10}, {-15, -50}, {15, -50}, {15, 10}, {40, 10}};
    const int tris[5][3] = {{0, 1, 6}, {2, 3, 4}, {2, 4, 5}, {1, 2, 5}, {1, 5, 6}};
    for (int side = 0; side < 2; ++side) {
        uint16_t v[7];
        for (int i = 0; i < 7; ++i) {
            const float p[3] = {outline[i][0], outline[i][1], 0.0f};
            v[i] = b.Vertex(p, side == 0 ? up : down, 0.5f + outline[i][0] / 80.0f, 0.5f + outline[i][1] / 110.0f);
        }
        for (const auto& t : tris) {
            // Counter-clockwise from above for the top face; reversed below.
            if (side == 0)
                b.Tri(v[t[0]], v[t[2]], v[t[1]]);
            else
                b.Tri(v[t[0]], v[t[1]], v[t[2]]);
        }
    }
    ObjectFileWriter w;
    const float origin[3] = {0, 0, 0};
    w.AddNode(Node("mm_arrow", w.AddVisual(MeshVisual(b.m, false)), -1, b.Radius(), origin));
    return w.Build();
}

// The dashboard across the car in front of the driver's seat, the wheel on
// the driver's side turning about its column (its local z axis, pointing
// at the driver), the right hand on the wheel's rim.
std::vector<uint8_t> Cockpit()
{
    const DemoCockpitLayout& l = kLayout;
    ObjectFileWriter w;
    ObjectVisual plain;
    plain.classId = kClassObject;
    const float origin[3] = {0, 0, 0};
    const int32_t root = w.AddNode(Node("democar_cockpit", w.AddVisual(plain), -1, 1.5f, origin));

    Mesh dash("car_blue");
    dash.Box(-0.85f, l.dashNear, l.dashTop - 0.30f, 0.85f, l.dashNear + 0.45f, l.dashTop);
    // The hood's rim ahead of the dashboard, a little lower.
    dash.Box(-0.85f, l.dashNear + 0.45f, l.dashTop - 0.12f, 0.85f, l.dashNear + 0.60f, l.dashTop - 0.04f);
    w.AddNode(Node("dashboard", w.AddVisual(MeshVisual(dash.m, false)), root, dash.Radius(), origin));

    // The wheel in its own frame: rim and spoke in the xy plane, the column
    // along z. Its rest matrix turns local z to the car's -y (the driver).
    Mesh wheel("car_tyre");
    const int segments = 12;
    const float r = l.wheelRadius, t = 0.015f;
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / segments;
        const float cx = r * std::cos(a), cy = r * std::sin(a);
        wheel.Box(cx - t, cy - t, -t, cx + t, cy + t, t);
    }
    wheel.Box(-r, -0.015f, -0.012f, r, 0.015f, 0.012f);
    ObjectNode wn = Node("wheel", w.AddVisual(MeshVisual(wheel.m, false)), root, r + t, l.wheel);
    const float rest[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    for (int k = 0; k < 9; ++k)
        wn.matrix[k] = rest[k];
    w.AddNode(wn);

    Mesh hand("metal");
    hand.Box(-0.035f, -0.045f, -0.03f, 0.035f, 0.045f, 0.03f);
    const float at[3] = {l.wheel[0] + r, l.wheel[1] - 0.01f, l.wheel[2]};
    ObjectNode hn = Node("right_hand", w.AddVisual(MeshVisual(hand.m, false)), root, hand.Radius(), at);
    for (int k = 0; k < 9; ++k)
        hn.matrix[k] = rest[k];
    w.AddNode(hn);
    return w.Build();
}

}  // namespace

DemoCockpitLayout DemoCockpitPlaces() { return kLayout; }

std::vector<uint8_t> BuildDemoViewObject(const std::string& name)
{
    if (name == "mm_arrow")
        return Arrow();
    if (name == "democar_cockpit")
        return Cockpit();
    return {};
}

bool WriteDemoViewObjects(const std::string& dir)
{
    const std::string obj = dir + "/obj";
    plat::MakeDir(obj);
    for (const char* name : {"mm_arrow", "democar_cockpit"}) {
        const std::vector<uint8_t> bytes = BuildDemoViewObject(name);
        const std::string path = obj + "/" + name + ".y";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (std::fclose(f) != 0 || !ok)
            return false;
    }
    return true;
}

void FillDemoCockpit(YConfig& c)
{
    // Both demo cars are built on the demo car's model.
    for (const char* car : {"volt", "brick"})
        c.SetString2("car", car, "inside", "democar_cockpit");
}
