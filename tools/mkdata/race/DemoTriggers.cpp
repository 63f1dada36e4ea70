/*
 * Builds the demo levels' interactive pieces: a turning windmill, a gate arm, a ramp, pick-ups and
 * a damage sphere, together with mission and level rows. On the loop, a place starts as a distance
 * along the lap and a sideways offset, which Along turns into a world point and directions. Static
 * shapes become object files through Builders and are placed in a level by name, while moving
 * parts carry their mesh and keyframe block inside the level itself. The gate and rotor meshes are
 * modelled in world directions, so they must be placed without yaw.
 */
#include "tools/mkdata/race/DemoTriggers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "core/YConfig.h"
#include "core/YVec3.h"
#include "platform/PlatFile.h"
#include "race/YItemRecord.h"
#include "race/YLevelEnvParams.h"
#include "race/YMissionParams.h"
#include "scene/YByteIO.h"
#include "scene/YObject.h"
#include "tools/mkdata/banks/DemoFiles.h"
#include "tools/mkdata/objects/LevelWriter.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/race/DemoItems.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegree = kPi / 180.0f;

// Where the moving parts stand along the loop (distance from the start
// line) and across it (left of the lap positive).
constexpr float kWindmillAt = kDemoLapStart + 70.0f;
// Positive is left of the lap, so the tower stands 19 m beyond the left road edge.
constexpr float kWindmillSide = 26.0f;
constexpr float kRotorHeight = 11.0f;
constexpr float kGateAt = kDemoLapStart + 45.0f;
// 9 m before the gate; with the volume's half depth of 4 m it ends 5 m short of the arm.
constexpr float kGateVolumeAt = kDemoLapStart + 36.0f;
constexpr float kRoadHalf = 7.0f;
constexpr float kArmHeight = 1.4f;
constexpr float kRampAt = kDemoLapStart + 110.0f;

// Packs a component from -1..1 into 16 bits: -1 gives 0, 0 gives 32767, 0.5 gives 49151 and 1
// gives 65534. Values outside the range are clamped first.
uint16_t QuatCode(float c)
{
    const float v = std::round(32767.0f + std::clamp(c, -1.0f, 1.0f) * 32767.0f);
    return static_cast<uint16_t>(std::clamp(v, 0.0f, 65535.0f));
}

// The loop's centre line at distance s: point d to the left, the unit
// tangent and the yaw that puts an item's +y along the lap.
void Along(float s, float d, float out[3], float t[3], float* yaw)
{
    // The double fmod brings s into one lap, negative values included: with L = 400, s = -10 stays
    // -10, then becomes 390. The left normal of the tangent (tx, ty) is (-ty, tx), and 0.05 lifts
    // the point just clear of the ground. The yaw is 0 for a tangent along +y and -90 degrees for
    // one along +x.
    float p[2], tt[2];
    const float L = DemoLoopLength();
    DemoLoopAt(std::fmod(std::fmod(s, L) + L, L), p, tt);
    out[0] = p[0] - tt[1] * d;
    out[1] = p[1] + tt[0] * d;
    out[2] = DemoGroundHeight(out[0], out[1]) + 0.05f;
    t[0] = tt[0];
    t[1] = tt[1];
    t[2] = 0.0f;
    if (yaw)
        *yaw = std::atan2(-tt[0], tt[1]);
}

// The direction the cars come from at the start line: the rotor faces it.
void StartTangent(float t[3])
{
    // Only the direction is wanted, so the point is dropped. RotorMesh and the rotor's axis both
    // take it from here, which keeps the blades turning in their own plane.
    float p[3];
    Along(kDemoLapStart, 0.0f, p, t, nullptr);
}

// ---------------------------------------------------------------------------
// Meshes

struct Mesh {
    // One material and one group with a single primitive. Quad and Tri append to that primitive's
    // indices, so a mesh has one texture throughout.
    explicit Mesh(const char* texture)
    {
        m.materialCount = 1;
        m.materials.push_back(MakeMaterial(texture));
        MeshSource::Group g;
        g.prims.push_back({2, {}});
        m.groups.push_back(g);
    }
    // Returns the new vertex's index. Indices are 16 bits wide, so a mesh must stay within 65536
    // vertices or the cast wraps round to earlier ones.
    uint16_t Vertex(const float p[3], const float n[3], float u, float v)
    {
        m.positions.insert(m.positions.end(), {p[0], p[1], p[2]});
        m.normals.insert(m.normals.end(), {n[0], n[1], n[2]});
        m.uv.insert(m.uv.end(), {u, v});
        return static_cast<uint16_t>(m.positions.size() / 3 - 1);
    }
    // The unit normal of the counter-clockwise corners a, b, c; zero for
    // corners on one line.
    static void FaceNormal(const float a[3], const float b[3], const float c[3], float n[3])
    {
        const float e0[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e1[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        yvec3::Cross(e0, e1, n);
        // A face without area has length 0; the test keeps that division from putting NaN into the
        // normals.
        const float l = yvec3::Length(n);
        for (int k = 0; k < 3; ++k)
            n[k] = l > 0 ? n[k] / l : 0;
    }
    void Quad(const float a[3], const float b[3], const float c[3], const float d[3])
    {
        // The normal comes from a, b and d alone, so the four corners must lie in one plane. Each
        // face adds its own vertices even where faces meet, which keeps the edges hard: a box has
        // 24 vertices and 36 indices.
        float n[3];
        FaceNormal(a, b, d, n);
        const uint16_t i0 = Vertex(a, n, 0, 0), i1 = Vertex(b, n, 1, 0), i2 = Vertex(c, n, 1, 1),
                       i3 = Vertex(d, n, 0, 1);
        auto& idx = m.groups[0].prims[0].indices;
        idx.insert(idx.end(), {i0, i1, i2, i0, i2, i3});
    }
    void Tri(const float a[3], const float b[3], const float c[3])
    {
        float n[3];
        FaceNormal(a, b, c, n);
        const uint16_t i0 = Vertex(a, n, 0, 0), i1 = Vertex(b, n, 1, 0), i2 = Vertex(c, n, 1, 1);
        auto& idx = m.groups[0].prims[0].indices;
        idx.insert(idx.end(), {i0, i1, i2});
    }
    // A box spanned by a corner and three edge vectors (right-handed).
    void Box(const float o[3], const float ex[3], const float ey[3], const float ez[3])
    {
        // Bit 0 of the corner number adds ex, bit 1 ey and bit 2 ez, so corner 5 is o + ex + ez.
        float c[8][3];
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 3; ++k)
                c[i][k] = o[k] + ((i & 1) ? ex[k] : 0) + ((i & 2) ? ey[k] : 0) + ((i & 4) ? ez[k] : 0);
        // The corner orders turn the normals outwards for right-handed edges: at the bottom, ey
        // crossed with ex points along -ez.
        Quad(c[0], c[2], c[3], c[1]);  // bottom
        Quad(c[4], c[5], c[7], c[6]);  // top
        Quad(c[0], c[1], c[5], c[4]);
        Quad(c[2], c[6], c[7], c[3]);
        Quad(c[1], c[3], c[7], c[5]);
        Quad(c[0], c[4], c[6], c[2]);
    }
    void AxisBox(float x0, float y0, float z0, float x1, float y1, float z1)
    {
        // Each second coordinate must exceed its first; a single reversed axis would turn the
        // faces inwards.
        const float o[3] = {x0, y0, z0}, ex[3] = {x1 - x0, 0, 0}, ey[3] = {0, y1 - y0, 0}, ez[3] = {0, 0, z1 - z0};
        Box(o, ex, ey, ez);
    }
    float Radius() const
    {
        // Measured from the mesh's origin, not its middle, because the node's sphere sits there. A
        // 0.4 look box raised by 1 m reaches its farthest corner at about 1.51.
        float r = 0;
        for (size_t i = 0; i < m.positions.size(); i += 3)
            r = std::fmax(r, std::sqrt(m.positions[i] * m.positions[i] + m.positions[i + 1] * m.positions[i + 1] +
                                       m.positions[i + 2] * m.positions[i + 2]));
        return r;
    }
    MeshSource m;
};

std::vector<uint8_t> SingleMesh(const char* name, const Mesh& mesh, bool solid)
{
    ObjectFileWriter w;
    ObjectVisual v;
    v.classId = kClassMesh;
    // The collision flag is set on a copy, so the caller's mesh stays unchanged.
    MeshSource copy = mesh.m;
    copy.collision = solid;
    v.classData = BuildMeshRecord(copy);
    v.hasParams = solid;
    ObjectNode n;
    n.name = name;
    // The visual has to be added first, as the node refers to it by the value AddVisual returns.
    n.visual = w.AddVisual(v);
    n.radius = mesh.Radius();
    w.AddNode(n);
    return w.Build();
}

std::vector<uint8_t> Windmill()
{
    Mesh m("concrete");
    // The tower ends 0.6 m below the hub, which DemoRotorPlace sets at kRotorHeight over the same
    // spot.
    m.AxisBox(-1.2f, -1.2f, 0.0f, 1.2f, 1.2f, kRotorHeight - 0.6f);
    return SingleMesh("windmill", m, true);
}

// Four blades in the plane across the start tangent, around the hub at
// the node's origin.
Mesh RotorMesh()
{
    float t[3];
    StartTangent(t);
    // n points left of the start direction and n crossed with z gives t, so along, side and depth
    // stay right-handed at every blade angle.
    const float n[3] = {-t[1], t[0], 0.0f}, z[3] = {0, 0, 1};
    Mesh m("car_red");
    const float thick = 0.3f, width = 1.2f, length = 8.0f;
    // Blade b is turned b quarter turns from left towards up: left, up, right, down. Its box
    // begins at the hub and is centred on it in width and thickness, so the rotor turns about its
    // origin.
    for (int b = 0; b < 4; ++b) {
        const float a = static_cast<float>(b) * kPi / 2;
        float along[3], side[3];
        for (int k = 0; k < 3; ++k) {
            along[k] = (std::cos(a) * n[k] + std::sin(a) * z[k]) * length;
            side[k] = (-std::sin(a) * n[k] + std::cos(a) * z[k]) * width;
        }
        const float depth[3] = {t[0] * thick, t[1] * thick, 0};
        float o[3];
        for (int k = 0; k < 3; ++k)
            o[k] = -side[k] * 0.5f - depth[k] * 0.5f;
        m.Box(o, along, side, depth);
    }
    return m;
}

std::vector<uint8_t> GatePosts()
{
    float p[3], t[3];
    Along(kGateAt, 0.0f, p, t, nullptr);
    const float n[3] = {-t[1], t[0], 0.0f};
    Mesh m("kerb");
    // The post centres stand 7.6 m either side of the centre line. Their places follow the road's
    // direction, but the boxes themselves stay aligned with the world axes.
    for (float side : {-kRoadHalf - 0.6f, kRoadHalf + 0.6f}) {
        const float o[3] = {n[0] * side - 0.3f, n[1] * side - 0.3f, 0.0f};
        const float ex[3] = {0.6f, 0, 0}, ey[3] = {0, 0.6f, 0}, ez[3] = {0, 0, kArmHeight + 0.3f};
        m.Box(o, ex, ey, ez);
    }
    return SingleMesh("gate", m, true);
}

// The arm from its pivot at the right road edge across the road to the
// left, at rest level.
Mesh ArmMesh()
{
    float p[3], t[3];
    Along(kGateAt, 0.0f, p, t, nullptr);
    const float n[3] = {-t[1], t[0], 0.0f};
    Mesh m("car_red");
    // The pivot is 7 m right of the centre line, so a length of 15.2 m puts the tip 8.2 m left of
    // it, past the left post's centre at 7.6 m.
    const float len = 2 * kRoadHalf + 1.2f;
    const float along[3] = {n[0] * len, n[1] * len, 0}, depth[3] = {t[0] * 0.3f, t[1] * 0.3f, 0}, up[3] = {0, 0, 0.3f};
    const float o[3] = {-depth[0] * 0.5f, -depth[1] * 0.5f, -0.15f};
    m.Box(o, along, depth, up);
    return m;
}

// A wedge rising 1.5 m over 8 m along +y.
std::vector<uint8_t> Ramp()
{
    Mesh m("concrete");
    // The low edge lies at the origin and the drop at y = 8, so with the yaw from Along the cars
    // meet the slope first. It climbs at about 10.6 degrees.
    const float a[3] = {-2, 0, 0}, b[3] = {2, 0, 0}, c[3] = {2, 8, 1.5f}, d[3] = {-2, 8, 1.5f};
    const float e[3] = {2, 8, 0}, f[3] = {-2, 8, 0};
    m.Quad(a, b, c, d);  // the slope
    m.Quad(f, e, b, a);  // bottom
    m.Quad(e, f, d, c);  // back
    m.Tri(b, e, c);      // right side
    m.Tri(f, a, d);      // left side
    return SingleMesh("ramp", m, true);
}

std::vector<uint8_t> Look(const char* name, const char* texture, float size)
{
    Mesh m(texture);
    // The box hovers with its centre 1 m above the item's origin, and it has no collision, so cars
    // pass through it.
    m.AxisBox(-size, -size, 1.0f - size, size, size, 1.0f + size);
    return SingleMesh(name, m, false);
}

// The damage sphere's look is scaled to its radius: a unit box.
std::vector<uint8_t> DamageLook()
{
    Mesh m("car_red");
    // Centred on the origin, unlike the boxes from Look, so scaling grows it evenly about its
    // place instead of also lifting it.
    m.AxisBox(-0.7f, -0.7f, -0.7f, 0.7f, 0.7f, 0.7f);
    return SingleMesh("sv_item_damage", m, false);
}

const std::map<std::string, std::function<std::vector<uint8_t>()>>& Builders()
{
    // The one list of objects made here: both the names to write and the lookup by name come from
    // it, so a new entry needs no other registration. A key must equal the name that places the
    // object in a level.
    static const std::map<std::string, std::function<std::vector<uint8_t>()>> b = {
        {"windmill", Windmill},
        {"gate", GatePosts},
        {"ramp", Ramp},
        {"sv_item_wreck", [] { return Look("sv_item_wreck", "car_tyre", 0.6f); }},
        {"sv_item_damage", DamageLook},
        {"sv_item_kesh_rocket", [] { return Look("sv_item_kesh_rocket", "car_blue", 0.4f); }},
        {"sv_item_kesh_auto_rocket", [] { return Look("sv_item_kesh_auto_rocket", "kerb", 0.4f); }},
        {"sv_item_kesh_bomb", [] { return Look("sv_item_kesh_bomb", "car_tyre", 0.4f); }},
        {"sv_item_kesh_electro", [] { return Look("sv_item_kesh_electro", "grass", 0.4f); }},
        {"sv_item_transparent", [] { return Look("sv_item_transparent", "concrete", 0.5f); }},
    };
    return b;
}

// ---------------------------------------------------------------------------
// Level content

void AddObject(LevelFileWriter& w, const std::string& name, const float p[3], float yaw = 0.0f)
{
    LevelObject o;
    o.name = name;
    LevelPlacement(o.placement, yaw, p[0], p[1], p[2]);
    w.objects.push_back(std::move(o));
}

// A moving part: a helper whose visual is its mesh and whose trigger block
// moves it (world placed).
void AddMover(LevelFileWriter& w, const std::string& name, const float p[3], const Mesh& mesh,
              std::vector<uint8_t> triggers)
{
    // No yaw is applied, so the mesh and the rotation axis must both be given in world directions.
    // The count is fixed at 1 to go with the single-variant blocks the callers pass.
    LevelHelper h;
    h.name = name;
    LevelPlacement(h.placement, 0.0f, p[0], p[1], p[2]);
    h.visual = ClassChunk(kClassMesh, BuildMeshRecord(mesh.m));
    h.triggers = std::move(triggers);
    h.triggerCount = 1;
    w.helpers.push_back(std::move(h));
}

void AddItem(LevelFileWriter& w, const std::string& name, float yaw, const float p[3], int32_t kind, int32_t shape,
             float radius, const float half[3])
{
    // The callers give shape 0 a radius with zero half extents, and shape 1 half extents with
    // radius 0.
    LevelHelper h;
    h.name = name;
    LevelPlacement(h.placement, yaw, p[0], p[1], p[2]);
    h.visual = ItemVisual(kind, shape, name.c_str(), 0, radius, half);
    w.helpers.push_back(std::move(h));
}

void WriteMission(YConfig& c, const char* name, const char* title, const char* levels,
                  const std::vector<std::pair<const char*, float>>& rows)
{
    YConfigHandle h = c.OpenSection2("mission", name, 1);
    c.SetString2("mission", name, "name", title);
    c.SetString2("mission", name, "levels", levels);
    for (const auto& r : rows) {
        // Only keys found in the mission parameter table are written; a misspelt key matches
        // nothing and is dropped without a message. Header rows are ruled out before the keys are
        // compared.
        for (int i = 0; i < kMissionParamRows; ++i) {
            const YParamDesc& d = kMissionParams[i];
            if (d.kind != kParamHeader && std::strcmp(r.first, d.key) == 0)
                c.WriteFloatAt(h, d.key, r.second);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------

std::vector<uint8_t> BuildTriggerBlock(const std::vector<TriggerVariantSource>& variants)
{
    // The block is a table of 32-bit offsets followed by the variants' bodies. Offsets count from
    // the block's start, so the table's size is added: one variant gets offset 4, and two get 8
    // and 8 plus the first body's size.
    std::vector<uint8_t> body;
    std::vector<uint32_t> offsets;
    const uint32_t table = static_cast<uint32_t>(4 * variants.size());
    for (const TriggerVariantSource& v : variants) {
        offsets.push_back(table + static_cast<uint32_t>(body.size()));
        YByteWriter w(body);
        for (int i = 0; i < 76; ++i)
            w.U8(0);
        w.F32(v.duration[0]);
        w.F32(v.duration[1]);
        w.F32(v.pause[0]);
        w.F32(v.pause[1]);
        w.F32(v.phase[0]);
        w.F32(v.phase[1]);
        w.U8(v.mode);
        // Bits 0 to 2 mark the axes that have keys and bit 3 marks rotation keys. Rotation alone
        // gives 8; keys on axes 0 and 2 with rotation give 1 + 4 + 8 = 13.
        uint8_t mask = 0;
        for (int a = 0; a < 3; ++a)
            mask = static_cast<uint8_t>(mask | (v.keys[a].empty() ? 0 : 1 << a));
        if (!v.rotation.empty())
            mask |= 8;
        w.U8(mask);
        for (float c : v.centre)
            w.F32(c);
        for (float h : v.half)
            w.F32(h);
        w.U32(0);
        for (int a = 0; a < 3; ++a) {
            w.U32(0);  // the keys pointer, replaced when read
            w.U32(static_cast<uint32_t>(v.keys[a].size()));
            w.F32(v.offset[a]);
            w.F32(v.scale[a]);
        }
        w.U32(0);
        w.U32(static_cast<uint32_t>(v.rotation.size()));
        // The key data follows in the same order as the counts above, with nothing between the
        // runs, so the counts alone tell where each run starts.
        for (int a = 0; a < 3; ++a) {
            for (const auto& k : v.keys[a]) {
                w.U16(k.first);
                w.U16(k.second);
            }
        }
        for (const auto& k : v.rotation) {
            // The fourth component is not stored. Since q and -q are the same rotation, the sign
            // is flipped to make it non-negative, so it follows from the other three as a positive
            // root. The windmill's 240 degree key has -0.5 there and is stored negated.
            const float s = k.q[3] < 0 ? -1.0f : 1.0f;
            w.U16(k.time);
            for (int c = 0; c < 3; ++c)
                w.U16(QuatCode(s * k.q[c]));
        }
    }
    std::vector<uint8_t> out;
    YByteWriter w(out);
    for (uint32_t o : offsets)
        w.U32(o);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> TriggerChunk(uint32_t variantCount, const std::vector<uint8_t>& block)
{
    std::vector<uint8_t> out;
    YByteWriter w(out);
    w.U32(variantCount);
    // The stored size includes these two header words: a block of 200 bytes is written as 208.
    w.U32(static_cast<uint32_t>(block.size() + 8));
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

TriggerVariantSource::Rotation RotationKey(uint16_t time, const float axis[3], float angle)
{
    // A quaternion from half the angle, with the scalar part last. The axis must have unit length
    // or the result is no pure rotation; 80 degrees gives 0.643 times the axis and 0.766.
    TriggerVariantSource::Rotation r{time, {}};
    const float s = std::sin(angle * 0.5f);
    for (int k = 0; k < 3; ++k)
        r.q[k] = axis[k] * s;
    r.q[3] = std::cos(angle * 0.5f);
    return r;
}

TriggerVariantSource WindmillVariant(const float axis[3])
{
    TriggerVariantSource v;
    v.mode = 1;
    v.duration[0] = 4.0f;
    v.duration[1] = 6.0f;
    v.phase[1] = 1.0f;
    // Times 0, 21845, 43690 and 65535 split the 16-bit range into exact thirds of 120 degrees. The
    // keys between are needed because 0 and 360 degrees are the same orientation, so the two end
    // keys alone would describe no turn.
    for (int i = 0; i < 4; ++i)
        v.rotation.push_back(
            RotationKey(static_cast<uint16_t>(i * 21845), axis, static_cast<float>(i) * 120.0f * kDegree));
    return v;
}

TriggerVariantSource GateArmVariant(const float axis[3])
{
    TriggerVariantSource v;
    v.mode = 0;
    v.duration[0] = v.duration[1] = 1.5f;
    v.pause[0] = 0.5f;
    v.pause[1] = 1.0f;
    // About the lap's direction a positive angle lifts an arm that points left, so the far end
    // swings up to 80 degrees, just short of upright.
    v.rotation.push_back(RotationKey(0, axis, 0.0f));
    v.rotation.push_back(RotationKey(65535, axis, 80.0f * kDegree));
    return v;
}

void DemoRotorPlace(float hub[3])
{
    float t[3];
    Along(kWindmillAt, kWindmillSide, hub, t, nullptr);
    // Along has already put the ground height in hub[2], so this is added to it. The 8 m blades
    // then clear the ground by about 3 m.
    hub[2] += kRotorHeight;
}

void DemoGatePlaces(float pivot[3], float volume[3])
{
    float t[3];
    // The negative offset selects the right road edge, where ArmMesh has its origin.
    Along(kGateAt, -kRoadHalf, pivot, t, nullptr);
    pivot[2] += kArmHeight;
    Along(kGateVolumeAt, 0.0f, volume, t, nullptr);
    volume[2] += 1.0f;
}

void AddLoopRaceSetup(LevelFileWriter& w)
{
    float p[3], t[3], yaw;
    // The windmill beside the straight; its rotor turns about the start's
    // direction, so the cars at the start see it face on.
    Along(kWindmillAt, kWindmillSide, p, t, nullptr);
    AddObject(w, "windmill", p);
    float axis[3];
    StartTangent(axis);
    // Replaces the tower's foot in p with the hub, so it has to come after the tower is placed.
    DemoRotorPlace(p);
    AddMover(w, "rotor", p, RotorMesh(), BuildTriggerBlock({WindmillVariant(axis)}));
    // The gate: posts either side, the arm pivoting at the right edge about
    // the lap's direction, and the volume "arm" across the road before it.
    Along(kGateAt, 0.0f, p, t, nullptr);
    AddObject(w, "gate", p);
    float volume[3];
    DemoGatePlaces(p, volume);
    // t still holds the lap's direction at the gate, because DemoGatePlaces works with a tangent
    // of its own. The next call to Along overwrites it.
    AddMover(w, "arm", p, ArmMesh(), BuildTriggerBlock({GateArmVariant(t)}));
    // Repeated to get the yaw, which DemoGatePlaces does not return. Along resets the height, so
    // the 1 m has to be added again.
    Along(kGateVolumeAt, 0.0f, volume, t, &yaw);
    volume[2] += 1.0f;
    // Half extents in the item's own axes: x runs across the road, reaching 1 m past each edge,
    // and y along the lap.
    const float across[3] = {kRoadHalf + 1.0f, 4.0f, 3.0f};
    AddItem(w, "arm", yaw, volume, kItemTriggerVolume, 1, 0.0f, across);
    // The ramp off the right edge of the road.
    Along(kRampAt, -kRoadHalf - 4.0f, p, t, &yaw);
    // Its centre is 11 m right of the centre line; being 4 m wide, the ramp starts 2 m outside the
    // road edge.
    AddObject(w, "ramp", p, yaw);
    // The pick race's eight items and one of each further pick-up.
    const float none[3] = {0, 0, 0};
    const float L = DemoLoopLength();
    // Spaced an eighth of a lap apart, from 0.35/8 to 7.35/8 of the way round, so none lies on the
    // start line. Even i goes to the right and odd i to the left.
    for (int i = 0; i < 8; ++i) {
        Along(kDemoLapStart + L * (static_cast<float>(i) + 0.35f) / 8.0f, (i % 2) ? 2.5f : -2.5f, p, t, &yaw);
        p[2] += 0.2f;
        AddItem(w, "wreck " + std::to_string(i + 1), yaw, p, kItemPick, 0, 7.0f, none);
    }
    const struct {
        int32_t kind;
        const char* name;
        float s, d;
    } pickups[] = {{kItemRocket, "rocket 1", 0.25f, 3},
                   {kItemAutoRocket, "auto_rocket 1", 0.48f, -3},
                   {kItemBomb, "bomb 1", 0.62f, 0},
                   {kItemElectric, "electric 1", 0.74f, 2},
                   {kItemInvisibility, "invisibility 1", 0.86f, -2}};
    // Here s is a fraction of the lap and d metres to the left. Adding the lap start may carry the
    // distance past the loop's end, which Along wraps.
    for (const auto& k : pickups) {
        Along(kDemoLapStart + L * k.s, k.d, p, t, &yaw);
        p[2] += 0.2f;
        AddItem(w, k.name, yaw, p, k.kind, 0, 2.5f, none);
    }
}

void AddArenaRaceSetup(LevelFileWriter& w)
{
    const float none[3] = {0, 0, 0};
    const float p[3] = {0.0f, 24.0f, 0.5f};
    AddItem(w, "damage 1", 0, p, kItemDamageSphere, 0, 5.0f, none);
}

const std::vector<std::string>& DemoTriggerObjectNames()
{
    // Built once from the map, so the names come in sorted order and the returned reference stays
    // valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& b : Builders())
            n.push_back(b.first);
        return n;
    }();
    return names;
}

std::vector<uint8_t> BuildDemoTriggerObject(const std::string& name)
{
    const auto it = Builders().find(name);
    // An unknown name gives an empty vector instead of an error.
    return it == Builders().end() ? std::vector<uint8_t>() : it->second();
}

bool WriteDemoTriggerObjects(const std::string& dir)
{
    return WriteObjectFiles(dir, DemoTriggerObjectNames(), BuildDemoTriggerObject);
}

void FillDemoRaceSetupMissions(YConfig& c)
{
    // The 5 required items stay below the eight pick items that AddLoopRaceSetup places; keep it
    // so when changing either number.
    WriteMission(c, "scrappick1", "Scrap Pick", "2", {{"GAME_MODE", 0}, {"LAP_COUNT", 8}, {"REQ_ITEMS", 5}});
    WriteMission(c, "skyjump1", "Loop Jumps", "2", {{"GAME_MODE", 2}, {"LAP_TIME", 120}});
    WriteMission(c, "turrets1", "Turret Pit", "1",
                 {{"GAME_MODE", 4}, {"LAUNCHERS_MODE", 1}, {"ENERGY_STATION", 1}, {"CAR_WITH_GUNS", 1}});
}

void FillDemoRaceSetupLevelRows(YConfig& c)
{
    // The loop's own rows (the level's section).
    YConfigHandle loop = c.OpenSection2("level", "loop", 1);
    // Unlike in WriteMission, these keys are not checked against a table, so a misspelt one is
    // written as it stands.
    const std::pair<const char*, float> rows[] = {
        {"TURBO", 2},
        {"COMPASS_MAX_DIST", 2.5f},
        {"WEAPON_GUN", 60},
        {"WEAPON_ROCKET", 4},
        {"WEAPON_AUTO_ROCKET", 2},
        {"WEAPON_BOMB", 2},
        {"WEAPON_ELECTRIC", 2},
        {"ITEM", 8},
        {"ITEM_INV", 1},
        {"ITEM_TURBO", 3},
        {"ITEM_HEALTH", 2},
        {"ITEM_WEAPON_GUN", 2},
        {"ITEM_WEAPON_ROCKET", 1},
        {"ITEM_WEAPON_AUTO_ROCKET", 1},
        {"ITEM_WEAPON_BOMB", 1},
        {"ITEM_WEAPON_ELECTRIC", 1},
    };
    for (const auto& r : rows)
        c.WriteFloatAt(loop, r.first, r.second);
}
