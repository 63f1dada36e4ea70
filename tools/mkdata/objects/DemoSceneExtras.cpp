/*
 * Builds three static objects as object files, places them on the demo loop, and supplies two
 * weather images and a ground mesh. Each object is assembled the same way: boxes go into a
 * MeshBuilder, the mesh becomes the root node's visual, and child nodes carry hand-packed class
 * data such as occluders or a volume. The placing code and whoever asks for the positions share
 * DemoSceneExtraPlaces, so objects and viewpoints cannot drift apart. The ground mesh and the
 * placements sample the same DemoGroundHeight.
 */
#include "tools/mkdata/objects/DemoSceneExtras.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/PlatFile.h"
#include "scene/YObject.h"
#include "scene/mesh/YMeshFormat.h"
#include "tools/mkdata/banks/DemoFiles.h"
#include "tools/mkdata/objects/LevelWriter.h"
#include "tools/mkdata/objects/MeshBuilder.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/textures/TextureWriter.h"

namespace {

constexpr uint8_t kTerrainMetal = 5;
constexpr uint8_t kTerrainConcrete = 8;

// Pit building: 12 m along x, 6 m deep, 5 m tall, from its centre at the
// ground; the occluder box stands 0.3 m inside its walls.
constexpr float kPitHalf[3] = {6.0f, 3.0f, 5.0f};
constexpr float kPitInset = 0.3f;
// Wall: 10 m wide along x, 4 m tall, 0.4 m thick; the window is 3 m wide
// from 0.3 m to 2.2 m above the ground.
constexpr float kWallHalfWidth = 5.0f, kWallHeight = 4.0f, kWallHalfThick = 0.2f;
constexpr float kWindow[4] = {-1.5f, 0.3f, 1.5f, 2.2f};  // x0, z0, x1, z1
// Gantry: posts 8.5 m either side of the track, the roof 2 m deep along the
// track from 5 m to 5.6 m.
constexpr float kGantryHalfSpan = 8.5f, kRoofHalfDepth = 1.0f, kRoofLow = 5.0f, kRoofHigh = 5.6f;

// Places on the loop (the start straight runs along +x at y = -50).
constexpr float kPitAt[2] = {-20.0f, -78.0f};
constexpr float kWallAt[2] = {30.0f, -30.0f};

// Appends the float's bit pattern low byte first whatever the host's byte order: 1.0f gives 00 00
// 80 3F.
void PutF32(std::vector<uint8_t>& out, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

/// A class-15 chunk: a word, four world corners (filled at registration),
/// the four local corners, the plane (filled at registration).
ObjectVisual QuadPortal(const float corners[4][3])
{
    ObjectVisual v;
    v.classId = kClassQuadPortal;
    for (int i = 0; i < 4; ++i)
        v.classData.push_back(0);
    for (int i = 0; i < 12; ++i)
        PutF32(v.classData, 0.0f);
    // The local corners start at byte 52, after the 4-byte word and twelve zero floats; the whole
    // chunk is 116 bytes. The zeros must stay, since they hold the places filled at registration.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            PutF32(v.classData, corners[i][k]);
    for (int i = 0; i < 4; ++i)
        PutF32(v.classData, 0.0f);
    return v;
}

/// A class-30 chunk for the axis box lo..hi: corners 0..3 the bottom in
/// the order (lo, lo), (lo, hi), (hi, hi), (hi, lo) of x and y, 4..7 above
/// them, so that the faces' normals point inward.
ObjectVisual CompoundPortal(const float lo[3], const float hi[3])
{
    ObjectVisual v;
    v.classId = kClassCompoundPortal;
    for (int i = 0; i < 24; ++i)
        PutF32(v.classData, 0.0f);
    const int xy[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // The upper corners reuse the xy order of the lower ones through i % 4, so corner i + 4 stands
    // right above corner i. Corner 6 takes xy[2], giving (hi x, hi y, hi z).
    for (int i = 0; i < 8; ++i) {
        PutF32(v.classData, xy[i % 4][0] ? hi[0] : lo[0]);
        PutF32(v.classData, xy[i % 4][1] ? hi[1] : lo[1]);
        PutF32(v.classData, i >= 4 ? hi[2] : lo[2]);
    }
    for (int i = 0; i < 15; ++i)
        PutF32(v.classData, 0.0f);
    return v;
}

ObjectNode Node(const char* name, uint32_t visual, int32_t parent, float radius)
{
    ObjectNode n;
    n.name = name;
    n.visual = visual;
    n.parent = parent;
    n.radius = radius;
    return n;
}

// The occluder keeps inside the visible walls, from (-5.7, -2.7, 0.3) to (5.7, 2.7, 4.7), so it
// never hides something the drawn box leaves in view.
std::vector<uint8_t> PitBuilding()
{
    MeshBuilder b("concrete", kTerrainConcrete);
    // Sunk a metre into the ground, which slopes under it.
    b.Box(-kPitHalf[0], -kPitHalf[1], -1.0f, kPitHalf[0], kPitHalf[1], kPitHalf[2]);
    ObjectFileWriter w;
    const int32_t root = w.AddNode(Node("pit_building", w.AddVisual(MeshVisual(b.m, true)), -1, b.Radius()));
    const float lo[3] = {-kPitHalf[0] + kPitInset, -kPitHalf[1] + kPitInset, kPitInset};
    const float hi[3] = {kPitHalf[0] - kPitInset, kPitHalf[1] - kPitInset, kPitHalf[2] - kPitInset};
    w.AddNode(Node("pit_occluder", w.AddVisual(CompoundPortal(lo, hi)), root, b.Radius()));
    return w.Build();
}

// Four boxes leave the window open: left and right of it at full height, the sill from 0 to 0.3 m
// and the lintel from 2.2 to 4 m. They meet at the window's edges without overlapping.
std::vector<uint8_t> Wall()
{
    MeshBuilder b("concrete", kTerrainConcrete);
    const float t = kWallHalfThick;
    b.Box(-kWallHalfWidth, -t, 0, kWindow[0], t, kWallHeight);
    b.Box(kWindow[2], -t, 0, kWallHalfWidth, t, kWallHeight);
    b.Box(kWindow[0], -t, 0, kWindow[2], t, kWindow[1]);
    b.Box(kWindow[0], -t, kWindow[3], kWindow[2], t, kWallHeight);
    ObjectFileWriter w;
    const int32_t root = w.AddNode(Node("wall", w.AddVisual(MeshVisual(b.m, true)), -1, b.Radius()));
    // The quad covers the whole wall, window included, at y = 0 in the middle of the thickness.
    // The window quad below is what opens it again.
    const float whole[4][3] = {{-kWallHalfWidth, 0, 0},
                               {kWallHalfWidth, 0, 0},
                               {kWallHalfWidth, 0, kWallHeight},
                               {-kWallHalfWidth, 0, kWallHeight}};
    const int32_t quad = w.AddNode(Node("wall_occluder", w.AddVisual(QuadPortal(whole)), root, b.Radius()));
    const float window[4][3] = {{kWindow[0], 0, kWindow[1]},
                                {kWindow[2], 0, kWindow[1]},
                                {kWindow[2], 0, kWindow[3]},
                                {kWindow[0], 0, kWindow[3]}};
    // Parented to the occluder quad instead of the root, which ties the opening to the portal it
    // belongs to. The radius of 3 m covers the farthest window corner from the node's origin,
    // sqrt(1.5² + 2.2²) = 2.66 m.
    w.AddNode(Node("wall_window", w.AddVisual(QuadPortal(window)), quad, 3.0f));
    return w.Build();
}

// The object's x axis runs along the track and y across it, so the placement has to turn x onto
// the loop's direction.
std::vector<uint8_t> Gantry()
{
    MeshBuilder b("metal", kTerrainMetal);
    const float post = 0.25f;
    for (float side : {-1.0f, 1.0f}) {
        const float y = side * kGantryHalfSpan;
        b.Box(-post, y - post, 0, post, y + post, kRoofLow);
    }
    b.Box(-kRoofHalfDepth, -kGantryHalfSpan - post, kRoofLow, kRoofHalfDepth, kGantryHalfSpan + post, kRoofHigh);
    ObjectFileWriter w;
    const int32_t root = w.AddNode(Node("gantry", w.AddVisual(MeshVisual(b.m, true)), -1, b.Radius()));
    // The shelter: the space under the roof, from the node's corner, with a
    // margin of 1 m over which the weather fades back in.
    ObjectVisual shelter;
    shelter.classId = kClassVolumeNode;
    // Extents of 2 x 17 x 5 m, then the margin. The volume is measured from its node's corner, not
    // its centre, so the node is moved by half the x and y extents to (-1, -8.5, 0) to lie centred
    // under the roof.
    const float size[4] = {2 * kRoofHalfDepth, 2 * kGantryHalfSpan, kRoofLow, 1.0f};
    for (float f : size)
        PutF32(shelter.classData, f);
    ObjectNode n = Node("gantry_roof", w.AddVisual(shelter), root, b.Radius());
    n.matrix[9] = -kRoofHalfDepth;
    n.matrix[10] = -kGantryHalfSpan;
    w.AddNode(n);
    return w.Build();
}

// The height is sampled only at the object's origin, and the object stays upright on a slope.
void Place(LevelFileWriter& w, const std::string& name, float yaw, float x, float y)
{
    LevelObject o;
    o.name = name;
    LevelPlacement(o.placement, yaw, x, y, DemoGroundHeight(x, y));
    w.objects.push_back(o);
}

}  // namespace

// These strings must match the ones BuildSceneExtraObject compares with, or the files written for
// them would get empty contents.
const std::vector<std::string>& SceneExtraObjectNames()
{
    static const std::vector<std::string> names = {"pit_building", "wall", "gantry"};
    return names;
}

std::vector<uint8_t> BuildSceneExtraObject(const std::string& name)
{
    if (name == "pit_building")
        return PitBuilding();
    if (name == "wall")
        return Wall();
    if (name == "gantry")
        return Gantry();
    return {};
}

bool WriteSceneExtraObjects(const std::string& dir)
{
    return WriteObjectFiles(dir, SceneExtraObjectNames(), BuildSceneExtraObject);
}

SceneExtraPlaces DemoSceneExtraPlaces()
{
    SceneExtraPlaces p{};
    const auto at = [](float out[3], float x, float y, float lift) {
        out[0] = x;
        out[1] = y;
        out[2] = DemoGroundHeight(x, y) + lift;
    };
    at(p.pit, kPitAt[0], kPitAt[1], 0);
    // With the building's centre at y = -78 and its back wall at -81, the stack at -90 stands 9 m
    // behind it as seen from the start straight.
    at(p.pitHidden, kPitAt[0], kPitAt[1] - 12.0f, 0);
    at(p.wall, kWallAt[0], kWallAt[1], 0);
    // Halfway between sill and lintel: 0.5 * (0.3 + 2.2) = 1.25 m above the ground under the
    // wall's centre.
    at(p.window, kWallAt[0], kWallAt[1], 0.5f * (kWindow[1] + kWindow[3]));
    at(p.wallHidden, kWallAt[0], kWallAt[1] + 4.0f, 0);
    float c[2], t[2];
    DemoLoopAt(0.0f, c, t);
    at(p.gantry, c[0], c[1], 0);
    return p;
}

void AddSceneExtras(LevelFileWriter& w)
{
    const SceneExtraPlaces p = DemoSceneExtraPlaces();
    float c[2], t[2];
    DemoLoopAt(0.0f, c, t);
    // The yaw comes from the loop's direction at the start, so the gantry spans the track even if
    // the loop is changed. Only x and y are passed, because Place samples the height again.
    Place(w, "gantry 1", std::atan2(t[1], t[0]), p.gantry[0], p.gantry[1]);
    Place(w, "pit_building 1", 0.0f, p.pit[0], p.pit[1]);
    Place(w, "tyre_stack 6", 0.0f, p.pitHidden[0], p.pitHidden[1]);
    Place(w, "wall 1", 0.0f, p.wall[0], p.wall[1]);
    Place(w, "tyre_stack 5", 0.0f, p.wallHidden[0], p.wallHidden[1]);
}

void AddWeatherTextures(TextureDbWriter& db)
{
    // Rain: a thin bright streak fading along its length; snow: a soft
    // round flake. Alpha images, white.
    const auto image = [](const char* name, int w, int h, auto alpha) {
        TextureDbSource s;
        s.name = name;
        s.width = w;
        s.height = h;
        s.format = 4;
        s.time = 1700000000;  // the demo files' fixed time
        s.pixels.resize(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* px = &s.pixels[(size_t(y) * w + x) * 4];
                px[0] = px[1] = px[2] = 235;
                // The clamp has to come before the cast: the alpha functions can leave 0..255, and
                // converting such a float to a byte is undefined.
                px[3] = static_cast<uint8_t>(std::fmax(0.0f, std::fmin(255.0f, alpha(x, y))));
            }
        return s;
    };
    db.Add(image("rain", 8, 64, [](int x, int y) {
        // Falls off linearly from the middle to both sides: column 0 gives 0.125, columns 3 and 4
        // give 0.875. The half texel offset keeps the streak symmetric.
        const float across = 1.0f - std::fabs((float(x) + 0.5f) / 4.0f - 1.0f);
        const float along = std::sin(3.14159265f * (float(y) + 0.5f) / 64.0f);
        return 255.0f * across * along;
    }));
    db.Add(image("snow", 32, 32, [](int x, int y) {
        const float dx = (float(x) + 0.5f - 16.0f) / 16.0f, dy = (float(y) + 0.5f - 16.0f) / 16.0f;
        // The factor 1.6 saturates the flake's core: alpha is full up to 0.375 of the radius, 6
        // texels, then fades to 0 at the rim. The corners come out negative and are clamped to
        // transparent.
        return 255.0f * (1.0f - std::sqrt(dx * dx + dy * dy)) * 1.6f;
    }));
}

MeshSource DemoGroundBlocks(const char* texture, uint8_t terrain, float halfX, float halfY, float cell, int block,
                            float drop)
{
    MeshSource m;
    m.materialCount = 1;
    m.materials.push_back(MakeMaterial(texture));
    m.extraFlags = meshfile::kGroupCulling;
    // Cut to whole cells, so an extent that is no multiple of the cell ends short of the far edge.
    // Cell and block must be positive, or the loops below would not advance.
    const int nx = static_cast<int>(2 * halfX / cell), ny = static_cast<int>(2 * halfY / cell);
    for (int by = 0; by < ny; by += block)
        for (int bx = 0; bx < nx; bx += block) {
            // Blocks at the far edges take what is left: 10 cells in blocks of 4 give 4, 4 and 2.
            const int cx = std::min(block, nx - bx), cy = std::min(block, ny - by);
            MeshSource::Group g;
            g.terrain = terrain;
            // Both fields are 16 bits wide, so the vertices ahead of the last group, and those
            // within a group, must stay below 65536.
            g.baseVertex = static_cast<uint16_t>(m.positions.size() / 3);
            g.vertexCount = static_cast<uint16_t>((cx + 1) * (cy + 1));
            for (int j = 0; j <= cy; ++j)
                for (int i = 0; i <= cx; ++i) {
                    // Computed from the cell's index in the whole grid, so neighbouring blocks get
                    // identical border vertices and no cracks open between them. The texture
                    // coordinates do the same, which keeps the texture running on across blocks.
                    const float x = -halfX + static_cast<float>(bx + i) * cell;
                    const float y = -halfY + static_cast<float>(by + j) * cell;
                    m.positions.insert(m.positions.end(), {x, y, DemoGroundHeight(x, y) - drop});
                    m.normals.insert(m.normals.end(), {0, 0, 1});
                    m.uv.insert(m.uv.end(), {static_cast<float>(bx + i) * 0.5f, static_cast<float>(by + j) * 0.5f});
                }
            MeshSource::Primitive prim;
            prim.type = meshfile::kTriangleList;
            // Indices count from the group's own first vertex, in rows of cx + 1: with cx = 4,
            // v(1, 2) is 11. The two triangles of a cell turn counter-clockwise seen from above.
            const auto v = [cx](int a, int b) { return static_cast<uint16_t>(b * (cx + 1) + a); };
            for (int j = 0; j < cy; ++j)
                for (int i = 0; i < cx; ++i)
                    prim.indices.insert(prim.indices.end(),
                                        {v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j), v(i + 1, j + 1), v(i, j + 1)});
            g.prims.push_back(prim);
            m.groups.push_back(g);
        }
    return m;
}
