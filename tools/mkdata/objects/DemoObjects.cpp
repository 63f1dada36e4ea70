// The demo objects: the two level grounds, the props and the demo car.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "platform/PlatFile.h"
#include "scene/YObject.h"
#include "scene/mesh/YMeshFormat.h"
#include "tools/mkdata/banks/DemoFiles.h"
#include "tools/mkdata/objects/DemoBeams.h"
#include "tools/mkdata/objects/DemoCarExtras.h"
#include "tools/mkdata/objects/DemoEffects.h"
#include "tools/mkdata/objects/DemoLights.h"
#include "tools/mkdata/objects/DemoSceneExtras.h"
#include "tools/mkdata/objects/DemoShadows.h"
#include "tools/mkdata/objects/MeshBuilder.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/textures/TextureWriter.h"

namespace {

constexpr float kPi = 3.14159265f;

// Terrain materials of the collision faces, by the terrain table's order
// (fx/YTerrainMaterials: None, Sand, Gravel, Grass, Wood, Metal, Asphalt,
// Desert, Rock, Cobblestones, ...): concrete meets cars as rock does, kerbs
// as cobblestones.
constexpr uint8_t kTerrainGravel = 2;
constexpr uint8_t kTerrainGrass = 3;
constexpr uint8_t kTerrainWood = 4;
constexpr uint8_t kTerrainMetal = 5;
constexpr uint8_t kTerrainAsphalt = 6;
constexpr uint8_t kTerrainConcrete = 8;
constexpr uint8_t kTerrainKerb = 9;

// A visual without class data, for nodes that only group others or mark a place.
ObjectVisual PlainVisual()
{
    ObjectVisual v;
    v.classId = kClassObject;
    return v;
}

// Elements 9 to 11 of the matrix are the position; the first nine, the rotation, keep the defaults
// of ObjectNode. A parent of -1 makes a top node, otherwise it is the index AddNode returned for a
// node added before.
ObjectNode Node(const std::string& name, uint32_t visual, int32_t parent, float radius, float x = 0, float y = 0,
                float z = 0)
{
    ObjectNode n;
    n.name = name;
    n.visual = visual;
    n.parent = parent;
    n.radius = radius;
    n.matrix[9] = x;
    n.matrix[10] = y;
    n.matrix[11] = z;
    return n;
}

// ---------------------------------------------------------------------------
// The loop

float Hill(float x, float y) { return 3.0f * std::sin(x / 40.0f) * std::cos(y / 35.0f); }

constexpr float kLoopRadius = 50.0f;
constexpr float kLoopHalfStraight = 60.0f;

// Centre line of the stadium loop, counter-clockwise: point, unit tangent,
// and whether s lies on a curve.
bool LoopAt(float s, float p[2], float t[2])
{
    // The loop runs bottom straight, right curve, top straight, left curve, and each block
    // subtracts the length of the part it has passed. For s = 200 the first straight takes 120,
    // the remaining 80 gives a = -pi/2 + 1.6 = 0.029, and the point is about (109.98, 1.46),
    // heading almost along +y.
    const float straight = 2 * kLoopHalfStraight, curve = kPi * kLoopRadius;
    const float L = 2 * straight + 2 * curve;
    // Values past the end wrap round, but fmod keeps the sign, so s should not be negative: it
    // would take the first branch and run backwards along the bottom straight's line instead of
    // entering the left curve.
    s = std::fmod(s, L);
    if (s < straight) {
        p[0] = -kLoopHalfStraight + s;
        p[1] = -kLoopRadius;
        t[0] = 1;
        t[1] = 0;
        return false;
    }
    s -= straight;
    // A joint belongs to the part that begins there: s = 120 already counts as curve. Point and
    // tangent agree on both sides of a joint, so only the returned flag jumps.
    if (s < curve) {
        const float a = -kPi / 2 + s / kLoopRadius;
        p[0] = kLoopHalfStraight + kLoopRadius * std::cos(a);
        p[1] = kLoopRadius * std::sin(a);
        t[0] = -std::sin(a);
        t[1] = std::cos(a);
        return true;
    }
    s -= curve;
    if (s < straight) {
        p[0] = kLoopHalfStraight - s;
        p[1] = kLoopRadius;
        t[0] = -1;
        t[1] = 0;
        return false;
    }
    s -= straight;
    const float a = kPi / 2 + s / kLoopRadius;
    p[0] = -kLoopHalfStraight + kLoopRadius * std::cos(a);
    p[1] = kLoopRadius * std::sin(a);
    t[0] = -std::sin(a);
    t[1] = std::cos(a);
    return true;
}

// Must equal L in LoopAt, since the samplers divide this length into steps that LoopAt then wraps.
// It is 240 + 314.16 = 554.16.
float LoopLength() { return 4 * kLoopHalfStraight + 2 * kPi * kLoopRadius; }

// A ribbon along the loop between offsets d0 < d1 (positive inward),
// raised by lift; only on the curves when curvesOnly.
void Ribbon(MeshBuilder& b, float d0, float d1, float lift, bool curvesOnly, float uScale)
{
    // 112 samples make steps of about 4.95 m. Half the loop is exactly 56 steps, so the right
    // curve ends on a sample, and the left curve ends on the last one.
    const int samples = 112;
    const float step = LoopLength() / samples;
    for (int i = 0; i < samples; ++i) {
        float p0[2], t0[2], p1[2], t1[2];
        const bool c0 = LoopAt(i * step, p0, t0);
        // The millimetre taken off keeps a segment's end on the part it belongs to. Without it the
        // segments 55 and 111, which end exactly where a curve ends, would read the following
        // straight and be dropped when curvesOnly is set.
        const bool c1 = LoopAt((i + 1) * step - 0.001f, p1, t1);
        // Both ends must lie on a curve, so a segment that starts on a straight is left out. On
        // the right curve the first one kept is i = 25, at s = 123.7, about 3.7 m after the curve
        // begins.
        if (curvesOnly && !(c0 && c1))
            continue;
        // (-t[1], t[0]) points left of the driving direction, which is inward here. The height is
        // taken at the shifted point, not at the centre line, so both edges of the ribbon follow
        // the hill. The normal stays straight up even on a slope.
        auto vert = [&](const float* p, const float* t, float d, float v) {
            const float x = p[0] - t[1] * d, y = p[1] + t[0] * d;
            return b.Vertex(x, y, Hill(x, y) + lift, 0, 0, 1, (d - d0) / uScale, v);
        };
        // The order a, bb, c, d is counter-clockwise seen from above as long as d0 < d1; swapped
        // offsets would turn the faces downward. The next segment makes its own vertices at the
        // shared edge, where v continues by half a texture per segment.
        const uint16_t a = vert(p0, t0, d0, i * 0.5f), bb = vert(p1, t1, d0, (i + 1) * 0.5f);
        const uint16_t c = vert(p1, t1, d1, (i + 1) * 0.5f), d = vert(p0, t0, d1, i * 0.5f);
        b.Quad(a, bb, c, d);
    }
}

// Walls on the curves at offset d, facing inward.
void CurveWalls(MeshBuilder& b, float d, float height)
{
    const int samples = 112;
    const float step = LoopLength() / samples;
    for (int i = 0; i < samples; ++i) {
        float p0[2], t0[2], p1[2], t1[2];
        if (!LoopAt(i * step, p0, t0) || !LoopAt((i + 1) * step - 0.001f, p1, t1))
            continue;
        const float x0 = p0[0] - t0[1] * d, y0 = p0[1] + t0[0] * d;
        const float x1 = p1[0] - t1[1] * d, y1 = p1[1] + t1[0] * d;
        // The inward normal of the segment's start serves both ends, so each wall panel is shaded
        // flat.
        const float nx = -t0[1], ny = t0[0];
        // The foot is sunk 0.5 m below the hill so that no gap shows under the straight lower
        // edge. With a height of 2.5 the wall stands 2 m above the ground.
        const float z0 = Hill(x0, y0) - 0.5f, z1 = Hill(x1, y1) - 0.5f;
        const uint16_t a = b.Vertex(x0, y0, z0, nx, ny, 0, 0, 0);
        const uint16_t bb = b.Vertex(x1, y1, z1, nx, ny, 0, 1, 0);
        const uint16_t c = b.Vertex(x1, y1, z1 + height, nx, ny, 0, 1, 1);
        const uint16_t dd = b.Vertex(x0, y0, z0 + height, nx, ny, 0, 0, 1);
        // This order is counter-clockwise seen from inside the loop and so agrees with the inward
        // normal; the order a, bb, c, dd would face the grass outside.
        b.Quad(a, dd, c, bb);
    }
}

// The loop's grass: cells over 2 x half the extents, this far below the
// ground's surface.
constexpr float kGrassHalfX = 130.0f, kGrassHalfY = 120.0f, kGrassCell = 10.0f, kGrassDrop = 0.15f;

std::vector<uint8_t> LoopGround()
{
    ObjectFileWriter w;
    const int32_t root = w.AddNode(Node("loop_ground", w.AddVisual(PlainVisual()), -1, 0));

    // The grass in blocks of 4 x 4 cells, culled group by group.
    MeshBuilder grass("grass", kTerrainGrass);
    // Replaces the builder's whole mesh. DemoGrassHeight computes the same surface from the same
    // constants, so a change to the extents, the cell or the drop has to go through them.
    grass.m = DemoGroundBlocks("grass", kTerrainGrass, kGrassHalfX, kGrassHalfY, kGrassCell, 4, kGrassDrop);
    MeshBuilder track("asphalt", kTerrainAsphalt);
    // The layers are kept apart by height: the grass lies 0.15 below the hill, the gravel 0.03
    // above it, the asphalt 0.05 and the kerbs 0.07. The flat 10 m grass triangles cut across the
    // hill's curve, and the drop leaves room for that. Across, the gravel ends at -15, half a
    // metre before the wall.
    Ribbon(track, -6, 6, 0.05f, false, 12);
    MeshBuilder kerbs("kerb", kTerrainKerb);
    Ribbon(kerbs, 6, 7, 0.07f, false, 1);
    Ribbon(kerbs, -7, -6, 0.07f, false, 1);
    MeshBuilder gravel("gravel", kTerrainGravel);
    Ribbon(gravel, -15, -7, 0.03f, true, 8);
    MeshBuilder walls("concrete", kTerrainConcrete);
    CurveWalls(walls, -15.5f, 2.5f);

    const struct {
        const char* name;
        MeshBuilder* b;
    } parts[] = {{"grass", &grass}, {"track", &track}, {"kerbs", &kerbs}, {"gravel", &gravel}, {"walls", &walls}};
    for (const auto& p : parts)
        w.AddNode(Node(p.name, w.AddVisual(MeshVisual(p.b->m, true)), root, p.b->Radius()));
    return w.Build();
}

std::vector<uint8_t> ArenaGround()
{
    ObjectFileWriter w;
    const int32_t root = w.AddNode(Node("arena_ground", w.AddVisual(PlainVisual()), -1, 0));
    MeshBuilder floor("asphalt", kTerrainAsphalt);
    const int rings = 8, segs = 24;
    // Flat up to 50 m, then a parabola that starts with slope 0, so there is no crease. The rings
    // at 60, 70 and 80 m lie at about 1.67, 6.67 and 15 m.
    auto bowl = [](float r) { return r <= 50 ? 0.0f : (r - 50) * (r - 50) / 60.0f; };
    // Ring 0 puts 24 vertices on the same centre point. Only the first is used by the triangles,
    // but the full ring keeps the index formula kk * segs + ss valid for every ring. The formula
    // also needs the floor builder to be empty at this point.
    for (int k = 0; k <= rings; ++k)
        for (int s = 0; s < segs; ++s) {
            const float r = 10.0f * k, a = 2 * kPi * s / segs;
            floor.Vertex(r * std::cos(a), r * std::sin(a), bowl(r), 0, 0, 1, r * std::cos(a) / 10,
                         r * std::sin(a) / 10);
        }
    for (int k = 0; k < rings; ++k)
        for (int s = 0; s < segs; ++s) {
            // The modulo closes the ring: for s = 23 the next corner is segment 0 again. No
            // doubled seam vertices are needed, because the texture coordinates come from x and y
            // and do not jump there.
            const auto v = [&](int kk, int ss) { return static_cast<uint16_t>(kk * segs + (ss % segs)); };
            // Around the centre a quad would have two corners in one point, so a single triangle
            // is used.
            if (k == 0)
                floor.Tri(v(0, 0), v(1, s), v(1, s + 1));
            else
                floor.Quad(v(k, s), v(k + 1, s), v(k + 1, s + 1), v(k, s + 1));
        }
    MeshBuilder wall("concrete", kTerrainConcrete);
    for (int s = 0; s < segs; ++s) {
        // The wall uses the same 24 angles and the same radius as the floor's last ring, so the
        // edges meet. It reaches from 14.5 to 18.5 m, which leaves 3.5 m above the rim at 15.
        const float a0 = 2 * kPi * s / segs, a1 = 2 * kPi * (s + 1) / segs, r = 80, z = bowl(r) - 0.5f;
        const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        const uint16_t a = wall.Vertex(r * c0, r * s0, z, -c0, -s0, 0, 0, 0);
        const uint16_t b = wall.Vertex(r * c1, r * s1, z, -c1, -s1, 0, 1, 0);
        const uint16_t c = wall.Vertex(r * c1, r * s1, z + 4, -c1, -s1, 0, 1, 1);
        const uint16_t d = wall.Vertex(r * c0, r * s0, z + 4, -c0, -s0, 0, 0, 1);
        wall.Quad(a, d, c, b);
    }
    w.AddNode(Node("floor", w.AddVisual(MeshVisual(floor.m, true)), root, floor.Radius()));
    w.AddNode(Node("wall", w.AddVisual(MeshVisual(wall.m, true)), root, wall.Radius()));
    return w.Build();
}

// ---------------------------------------------------------------------------
// Props

std::vector<uint8_t> SolidProp(const char* name, MeshBuilder& b, uint32_t paramFlags)
{
    ObjectFileWriter w;
    w.AddNode(Node(name, w.AddVisual(MeshVisual(b.m, true, paramFlags)), -1, b.Radius()));
    return w.Build();
}

std::vector<uint8_t> Barrier()
{
    MeshBuilder b("concrete", kTerrainConcrete);
    b.Box(-2, -0.3f, 0, 2, 0.3f, 1.0f);
    return SolidProp("barrier", b, 0);
}

std::vector<uint8_t> TyreStack()
{
    // Looks like rubber but carries the concrete terrain, so cars meet it as they meet the walls.
    MeshBuilder b("car_tyre", kTerrainConcrete);
    const float c[3] = {0, 0, 0};
    b.Cylinder(2, c, 0.6f, 1.2f, 10);
    return SolidProp("tyre_stack", b, 0);
}

std::vector<uint8_t> Tower()
{
    MeshBuilder b("metal", kTerrainMetal);
    b.Box(-1.5f, -1.5f, 0, 1.5f, 1.5f, 12);
    ObjectVisual v = MeshVisual(b.m, true, 0);
    // The visual is completed before AddVisual receives it; Crate and DemoCar keep the same order.
    AddShadowCaster(v, b.m, "tower_sh");
    ObjectFileWriter w;
    const int32_t root = w.AddNode(Node("tower", w.AddVisual(v), -1, b.Radius()));
    AddTowerGlows(w, root, 12);
    return w.Build();
}

// A loose 1.2 m crate of 80 kg centred on its node, so that it turns
// about its middle; its sphere holds every corner.
std::vector<uint8_t> Crate()
{
    MeshBuilder b("wood", kTerrainWood);
    b.Box(-0.6f, -0.6f, -0.6f, 0.6f, 0.6f, 0.6f);
    ObjectVisual v = MeshVisual(b.m, true, YBodyParams::kFlagBody);
    v.params.mass = 80.0f;
    // The value for a solid cube per kilogram: (1.2² + 1.2²) / 12 = 0.24, equal about all three
    // axes. A crate of another size needs new factors.
    v.params.w1 = v.params.w2 = v.params.w3 = 0.24f;  // inertia factors
    v.params.w4 = 1.0f;
    v.params.w5 = 0.8f;     // friction
    v.params.w6 = 0.2f;     // elasticity
    v.params.w7 = 1.0f;     // damage factor
    v.params.w9 = 1000.0f;  // activation threshold
    v.params.w10 = 1.0f;    // hold rate
    v.params.w11 = 0;       // launch speed 0.0
    AddShadowCaster(v, b.m, "crate_sh");
    ObjectFileWriter w;
    // The half diagonal is 0.6 * sqrt(3) = 1.0392, so 1.04 is a lower bound that covers the
    // corners.
    w.AddNode(Node("crate", w.AddVisual(v), -1, std::max(b.Radius(), 1.04f)));
    return w.Build();
}

std::vector<uint8_t> Tree()
{
    MeshBuilder b("tree");
    // Two upright quads of 4 x 6 m crossing at the trunk, one along x and one along y. Each is
    // wound to match its single normal, -y for the first and +x for the second.
    for (int k = 0; k < 2; ++k) {
        const float dx = k ? 0 : 2, dy = k ? 2 : 0, nx = k ? 1 : 0, ny = k ? 0 : -1;
        const uint16_t a = b.Vertex(-dx, -dy, 0, nx, ny, 0, 0, 0);
        const uint16_t c = b.Vertex(dx, dy, 0, nx, ny, 0, 1, 0);
        const uint16_t d = b.Vertex(dx, dy, 6, nx, ny, 0, 1, 1);
        const uint16_t e = b.Vertex(-dx, -dy, 6, nx, ny, 0, 0, 1);
        b.Quad(a, c, d, e);
    }
    ObjectFileWriter w;
    ObjectNode n = Node("tree", w.AddVisual(MeshVisual(b.m, false)), -1, b.Radius());
    n.flags = objfile::kCameraFacing | objfile::kKeepScale;
    w.AddNode(n);
    return w.Build();
}

std::vector<uint8_t> Sign()
{
    ObjectFileWriter w;
    ObjectNode root = Node("sign", w.AddVisual(PlainVisual()), -1, 3);
    root.distanceSwitch = true;
    // The items carry the numbers 1 and 2, which match near_look and far_look when the nodes are
    // counted from 0 in the order they are added. Keep that order. The ranges meet at 50, so one
    // look takes over where the other ends, and neither covers distances beyond 200.
    root.items = {{1, {0, 50, 0, 0}}, {2, {50, 200, 0, 0}}};
    w.AddNode(root);
    MeshBuilder nearLook("metal");
    nearLook.Box(-0.1f, -0.1f, 0, 0.1f, 0.1f, 2.0f);
    nearLook.NewGroup("kerb", 0);
    nearLook.Box(-1.0f, -0.05f, 2.0f, 1.0f, 0.05f, 3.0f);
    MeshBuilder farLook("kerb");
    farLook.Box(-1.0f, -0.05f, 0.0f, 1.0f, 0.05f, 3.0f);
    w.AddNode(Node("near_look", w.AddVisual(MeshVisual(nearLook.m, false)), -1, nearLook.Radius()));
    w.AddNode(Node("far_look", w.AddVisual(MeshVisual(farLook.m, false)), -1, farLook.Radius()));
    return w.Build();
}

// ---------------------------------------------------------------------------
// The demo car: X lateral, Y forward, Z up.

std::vector<uint8_t> DemoCar()
{
    ObjectFileWriter w;
    const int32_t root = w.AddNode(Node("democar", w.AddVisual(PlainVisual()), -1, 3));

    MeshBuilder body("car_red", kTerrainMetal);
    body.Box(-0.9f, -2.0f, 0.3f, 0.9f, 2.0f, 0.9f);
    body.NewGroup("car_glass", kTerrainMetal);
    body.Box(-0.75f, -0.9f, 0.9f, 0.75f, 0.8f, 1.4f);
    // Two material sets: red and blue paint, the same glass.
    body.m.setCount = 2;
    body.m.materials = {MakeMaterial("car_red"), MakeMaterial("car_glass"), MakeMaterial("car_blue"),
                        MakeMaterial("car_glass")};
    ObjectVisual bodyVisual = MeshVisual(body.m, true, 0);
    AddShadowCaster(bodyVisual, body.m, "democar_sh");
    // Guns, headlights and the pod hang on this node and move with the body; wheels, arms and
    // helper places hang on the root and do not.
    const int32_t bodyNode = w.AddNode(Node("body", w.AddVisual(bodyVisual), root, body.Radius()));

    MeshBuilder wheel("car_tyre");
    const float c[3] = {0, 0, 0};
    wheel.Cylinder(0, c, 0.35f, 0.3f, 12);
    const uint32_t wheelVisual = w.AddVisual(MeshVisual(wheel.m, false));
    const struct {
        const char* name;
        float x, y;
    } wheels[] = {{"LF", -0.85f, 1.3f}, {"RF", 0.85f, 1.3f}, {"LB", -0.85f, -1.3f}, {"RB", 0.85f, -1.3f}};
    // One visual serves all four wheels. The node height of 0.35 equals the tyre's radius, so the
    // wheels touch z = 0.
    for (const auto& wh : wheels)
        w.AddNode(Node(wh.name, wheelVisual, root, wheel.Radius(), wh.x, wh.y, 0.35f));

    const uint32_t plain = w.AddVisual(PlainVisual());
    // Places without a mesh, in the car's coordinates. F and B lie 0.1 m beyond the body's ends at
    // y = 2 and -2. LGUN and RGUN repeat the positions of the gun nodes below, so move them
    // together.
    const struct {
        const char* name;
        float x, y, z;
    } helpers[] = {{"F", 0, 2.1f, 0.5f},           {"B", 0, -2.1f, 0.5f},
                   {"LGUN", -0.5f, 1.2f, 1.0f},    {"RGUN", 0.5f, 1.2f, 1.0f},
                   {"LROCKET", -0.7f, 0, 1.0f},    {"RROCKET", 0.7f, 0, 1.0f},
                   {"BACK", 0, -2.0f, 0.8f},       {"PIPE_A", -0.4f, -2.05f, 0.4f},
                   {"PIPE_B", 0.4f, -2.05f, 0.4f}, {"RIBBON_A", -0.8f, -2.0f, 0.6f},
                   {"RIBBON_B", 0.8f, -2.0f, 0.6f}};
    for (const auto& h : helpers)
        w.AddNode(Node(h.name, plain, root, 0, h.x, h.y, h.z));

    MeshBuilder gun("metal");
    const float gc[3] = {0, 0, 0};
    gun.Cylinder(0, gc, 0.06f, 0.6f, 6);
    // The barrel along Y: the node turns the prism's X axis onto Y.
    const uint32_t gunVisual = w.AddVisual(MeshVisual(gun.m, false));
    for (float x : {-0.5f, 0.5f}) {
        ObjectNode g = Node(x < 0 ? "gun_left" : "gun_right", gunVisual, bodyNode, gun.Radius(), x, 1.2f, 1.0f);
        // Each row is where an axis goes: X to (0, 1, 0), Y to (-1, 0, 0), Z unchanged. The copy
        // writes just these nine values and leaves the position Node has set.
        const float rot[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
        std::copy(rot, rot + 9, g.matrix);
        w.AddNode(g);
    }
    MeshBuilder lamp("car_glass");
    lamp.Box(-0.15f, -0.02f, -0.08f, 0.15f, 0.02f, 0.08f);
    const uint32_t lampVisual = w.AddVisual(MeshVisual(lamp.m, false));
    // The lens is 0.04 m thick and centred at y = 2.01, so it sits partly in the body's front face
    // at y = 2 and shows 0.03 m of itself.
    w.AddNode(Node("headlight_left", lampVisual, bodyNode, lamp.Radius(), -0.6f, 2.01f, 0.7f));
    w.AddNode(Node("headlight_right", lampVisual, bodyNode, lamp.Radius(), 0.6f, 2.01f, 0.7f));
    AddDemoCarBeams(w, bodyNode);
    AddDemoCarEmitters(w, root);

    // Suspension arms from the body's side in to each wheel: the box above
    // z = 0, reaching +x on the left parts and -x on the right (the visual
    // pose shears and squeezes them with the wheel's travel).
    MeshBuilder armLeft("metal"), armRight("metal");
    armLeft.Box(0.0f, -0.05f, 0.0f, 0.45f, 0.05f, 0.08f);
    armRight.Box(-0.45f, -0.05f, 0.0f, 0.0f, 0.05f, 0.08f);
    const uint32_t armL = w.AddVisual(MeshVisual(armLeft.m, false));
    const uint32_t armR = w.AddVisual(MeshVisual(armRight.m, false));
    w.AddNode(Node("SLF", armL, root, armLeft.Radius(), -0.85f, 1.3f, 0.3f));
    w.AddNode(Node("SRF", armR, root, armRight.Radius(), 0.85f, 1.3f, 0.3f));
    w.AddNode(Node("SLB", armL, root, armLeft.Radius(), -0.85f, -1.3f, 0.3f));
    w.AddNode(Node("SRB", armR, root, armRight.Radius(), 0.85f, -1.3f, 0.3f));
    // The gun pod on the roof; the stabilizer's frame with its ten beam
    // places (the car hides the frame until the stabilizer acts).
    MeshBuilder pod("metal");
    // The box is given in the car's coordinates, so its node needs no offset. It rests on the
    // painted box's top at z = 0.9, ahead of the glass box that ends at y = 0.8.
    pod.Box(-0.55f, 0.9f, 0.9f, 0.55f, 1.5f, 1.1f);
    w.AddNode(Node("kesh", w.AddVisual(MeshVisual(pod.m, false)), bodyNode, pod.Radius()));
    const int32_t stab = w.AddNode(Node("stabilize", plain, root, 2.5f));
    for (int k = 1; k <= 10; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "s%02da", k);
        // A tenth of a full turn per step, on an ellipse of 1.2 by 2.0 m. s01a lies at about
        // (0.97, 1.18) and s10a closes the round at (1.2, 0).
        const float a = static_cast<float>(k) * 0.6283185f;
        w.AddNode(Node(name, plain, stab, 0, 1.2f * std::cos(a), 2.0f * std::sin(a), 0.2f));
    }
    return w.Build();
}

const std::map<std::string, std::function<std::vector<uint8_t>()>>& Builders()
{
    static const std::map<std::string, std::function<std::vector<uint8_t>()>> builders = {
        {"loop_ground", LoopGround},
        {"arena_ground", ArenaGround},
        {"barrier", Barrier},
        {"tyre_stack", TyreStack},
        {"tower", Tower},
        {"crate", Crate},
        {"tree", Tree},
        {"sign", Sign},
        {"democar", DemoCar},
        {"lamp", BuildLampObject},
    };
    return builders;
}

}  // namespace

// Kept by hand in step with Builders. A name added only here would make BuildDemoObject return no
// bytes, and one added only there would not be listed.
const std::vector<std::string>& DemoObjectNames()
{
    static const std::vector<std::string> names = {"loop_ground", "arena_ground", "barrier", "tyre_stack", "tower",
                                                   "crate",       "tree",         "sign",    "democar",    "lamp"};
    return names;
}

std::vector<uint8_t> BuildDemoObject(const std::string& name)
{
    const auto& b = Builders();
    const auto it = b.find(name);
    // An unknown name gives an empty vector, so callers can tell it by its size. A known one is
    // built anew on each call.
    return it == b.end() ? std::vector<uint8_t>() : it->second();
}

// Every name here needs an entry in the looks table of AddMaterialTextures, whose at() throws for
// a missing one.
const std::vector<std::string>& DemoMaterialNames()
{
    static const std::vector<std::string> names = {"asphalt", "kerb", "grass",   "gravel",   "concrete", "metal",
                                                   "wood",    "tree", "car_red", "car_blue", "car_tyre", "car_glass"};
    return names;
}

void AddMaterialTextures(TextureDbWriter& db)
{
    // Small procedural images: a base colour per material with a pattern.
    struct Look {
        // Blue comes first, in the order the three bytes of a pixel are written.
        uint8_t b, g, r;
        int pattern;  // 0 noise, 1 stripes, 2 planks, 3 foliage
    };
    static const std::map<std::string, Look> looks = {
        {"asphalt", {60, 60, 64, 0}},   {"kerb", {40, 40, 200, 1}},       {"grass", {40, 140, 60, 0}},
        {"gravel", {120, 150, 170, 0}}, {"concrete", {150, 155, 160, 0}}, {"metal", {170, 165, 160, 1}},
        {"wood", {60, 110, 150, 2}},    {"tree", {30, 110, 40, 3}},       {"car_red", {30, 30, 200, 0}},
        {"car_blue", {200, 60, 30, 0}}, {"car_tyre", {25, 25, 25, 1}},    {"car_glass", {90, 70, 50, 0}},
    };
    for (const std::string& name : DemoMaterialNames()) {
        const Look& l = looks.at(name);
        TextureDbSource t;
        t.name = name;
        t.width = t.height = 64;
        t.format = 3;
        t.kind = TextureBlockKind::Zlib;
        t.pixels.resize(64 * 64 * 3);
        // The seed depends on the name alone, so a texture comes out the same on each run, while
        // different names get different noise. The unsigned arithmetic may wrap.
        uint32_t seed = 0x1234u;
        for (char ch : name)
            seed = seed * 31 + static_cast<uint8_t>(ch);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                seed = seed * 214013u + 2531011u;
                // Ranges from -16 to 15. There is one draw per pixel, shared by the three
                // channels, so the noise changes the brightness and not each channel on its own.
                const int noise = int((seed >> 16) & 31) - 16;
                int shade = noise;
                if (l.pattern == 1)
                    shade += ((x / 8) % 2) ? 40 : -20;
                else if (l.pattern == 2)
                    shade += ((y / 16) % 2) ? 25 : -10;
                else if (l.pattern == 3)
                    shade += ((x - 32) * (x - 32) + (y - 24) * (y - 24) < 500) ? 30 : -30;
                const uint8_t base[3] = {l.b, l.g, l.r};
                // The sum is limited before the cast, which would otherwise wrap: car_tyre can
                // reach 25 - 20 - 16 = -11, which becomes 0 and not 245.
                for (int c = 0; c < 3; ++c)
                    t.pixels[size_t((y * 64 + x) * 3 + c)] =
                        static_cast<uint8_t>(std::max(0, std::min(255, int(base[c]) + shade)));
            }
        db.Add(std::move(t));
    }
}

// The bare hill, without the 0.05 m by which the asphalt lies above it.
float DemoGroundHeight(float x, float y) { return Hill(x, y); }

float DemoGrassHeight(float x, float y)
{
    // The cell's two triangles share the diagonal from its low corner.
    const float gx = std::clamp((x + kGrassHalfX) / kGrassCell, 0.0f, 2 * kGrassHalfX / kGrassCell - 1e-3f);
    const float gy = std::clamp((y + kGrassHalfY) / kGrassCell, 0.0f, 2 * kGrassHalfY / kGrassCell - 1e-3f);
    const float i = std::floor(gx), j = std::floor(gy), u = gx - i, v = gy - j;
    const auto h = [&](float a, float b) {
        return Hill(-kGrassHalfX + (i + a) * kGrassCell, -kGrassHalfY + (j + b) * kGrassCell);
    };
    // Walks along the two cell edges of the triangle that holds the point. For (3, 8) the cell is
    // 13, 12 with u = 0.3 and v = 0.8, so the second form applies. On the diagonal both give the
    // same height.
    const float z = u >= v ? h(0, 0) + u * (h(1, 0) - h(0, 0)) + v * (h(1, 1) - h(1, 0))
                           : h(0, 0) + v * (h(0, 1) - h(0, 0)) + u * (h(1, 1) - h(0, 1));
    return z - kGrassDrop;
}

bool DemoLoopAt(float s, float p[2], float t[2]) { return LoopAt(s, p, t); }

float DemoLoopLength() { return LoopLength(); }
