/*
 * Builds five box-made object trees in memory and serves them by name, puts three defence helpers
 * on a circle in the arena and writes a table of numbers into one config section. Each model
 * function adds its root first, because a child names its parent by the index an earlier Add
 * returned, and finishes with Build(). Builders() maps names to these functions,
 * BuildDemoWeaponObject looks a name up there, and WriteDemoWeaponObjects passes the name list and
 * that lookup to WriteObjectFiles. The list and the map are kept by hand, so a new model has to be
 * entered in both.
 */
#include "tools/mkdata/race/DemoWeapons.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "core/YConfig.h"
#include "fx/YGameParams.h"
#include "platform/PlatFile.h"
#include "scene/YObject.h"
#include "tools/mkdata/banks/DemoFiles.h"
#include "tools/mkdata/objects/LevelWriter.h"
#include "tools/mkdata/objects/MeshBuilder.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/race/DemoItems.h"

namespace {

constexpr float kPi = 3.14159265f;

/// One box mesh of a texture.
MeshSource BoxMesh(const char* texture, float x0, float y0, float z0, float x1, float y1, float z1)
{
    MeshBuilder b(texture);
    b.Box(x0, y0, z0, x1, y1, z1);
    return b.m;
}

// Returns the visual's index, which several nodes may use: the rocket's fins and the gun's two
// barrels each share one mesh this way.
uint32_t Mesh(ObjectFileWriter& w, const MeshSource& m, bool solid)
{
    return w.AddVisual(MeshVisual(m, solid));  // a solid block: parameter flags 0
}

// A visual with a class but no mesh data, for nodes that only mark a point. Each model that needs
// it makes one and shares it among its markers.
uint32_t Plain(ObjectFileWriter& w)
{
    ObjectVisual v;
    v.classId = kClassObject;
    return w.AddVisual(v);
}

// Places a node by translation alone: x, y, z go into matrix elements 9 to 11 and the first nine
// stay as ObjectNode sets them. The position is relative to the parent, and parent -1 makes a
// root. A node that needs turning has to be filled in by hand, as the rocket's second fin pair is.
int32_t Add(ObjectFileWriter& w, const char* name, uint32_t visual, int32_t parent, float radius, float x, float y,
            float z)
{
    ObjectNode n;
    n.name = name;
    n.visual = visual;
    n.parent = parent;
    n.radius = radius;
    n.matrix[9] = x, n.matrix[10] = y, n.matrix[11] = z;
    return w.AddNode(n);
}

std::vector<uint8_t> Rocket()
{
    ObjectFileWriter w;
    // 0.8 m along local +z with four fins at the tail.
    MeshSource body = BoxMesh("metal", -0.06f, -0.06f, -0.4f, 0.06f, 0.06f, 0.4f);
    const int32_t root = Add(w, "sv_rocket", Mesh(w, body, false), -1, MeshRadius(body), 0, 0, 0);
    // One flat plate 0.36 m wide crosses the whole body, so each node that shows it gives two
    // fins, one on either side.
    MeshSource fins = BoxMesh("car_red", -0.18f, -0.01f, -0.4f, 0.18f, 0.01f, -0.25f);
    const uint32_t fv = Mesh(w, fins, false);
    Add(w, "fin_a", fv, root, MeshRadius(fins), 0, 0, 0);
    ObjectNode b;
    b.name = "fin_b";
    b.visual = fv;
    b.parent = root;
    b.radius = MeshRadius(fins);
    // A quarter turn about z, which brings the plate's width from x to y and so completes the
    // cross. The plate is symmetric, so the sense of the turn does not matter. Only these nine
    // elements are copied; the translation keeps its default.
    const float rot[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::copy(rot, rot + 9, b.matrix);
    w.AddNode(b);
    return w.Build();
}

std::vector<uint8_t> Bomb()
{
    ObjectFileWriter w;
    MeshSource ball = BoxMesh("car_tyre", -0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.25f);
    // The radius is set by hand; the cube's corners lie about 0.43 m from its centre, so 0.5
    // encloses it.
    Add(w, "sv_bomb", Mesh(w, ball, false), -1, 0.5f, 0, 0, 0);
    return w.Build();
}

std::vector<uint8_t> GunLauncher()
{
    ObjectFileWriter w;
    MeshSource base = BoxMesh("concrete", -1.2f, -1.2f, 0.0f, 1.2f, 1.2f, 1.5f);
    // The root's radius is larger than the base box needs (its farthest corner is about 2.27 m
    // from the origin), as the head, arm and barrels stand above it.
    const int32_t root = Add(w, "gun_launcher_a", Mesh(w, base, true), -1, 3.0f, 0, 0, 0);
    MeshSource headMesh = BoxMesh("car_red", -0.8f, -0.8f, 0.0f, 0.8f, 0.8f, 0.6f);
    const int32_t head = Add(w, "head", Mesh(w, headMesh, false), root, MeshRadius(headMesh), 0, 0, 1.5f);
    MeshSource armMesh = BoxMesh("metal", -0.6f, -0.3f, -0.2f, 0.6f, 0.3f, 0.2f);
    // Heights add up along the chain: the head stands at 1.5 m, on top of the base, and the arm at
    // 1.5 + 0.8 = 2.3 m. The arm box reaches 0.2 m down, so it rests on the head's top at 2.1 m.
    const int32_t arm = Add(w, "arm", Mesh(w, armMesh, false), head, MeshRadius(armMesh), 0, 0, 0.8f);
    // The box starts at y = 0, not centred, so a barrel node's origin is its rear end and the
    // front end lies at y = 1.6. The markers below use the same 1.6; change both together.
    MeshSource barrel = BoxMesh("metal", -0.08f, 0.0f, -0.08f, 0.08f, 1.6f, 0.08f);
    const uint32_t bv = Mesh(w, barrel, false);
    const int32_t left = Add(w, "left", bv, arm, MeshRadius(barrel), -0.45f, 0.2f, 0);
    const int32_t right = Add(w, "right", bv, arm, MeshRadius(barrel), 0.45f, 0.2f, 0);
    const uint32_t plain = Plain(w);
    Add(w, "lp", plain, left, 0, 0, 1.6f, 0);
    Add(w, "rp", plain, right, 0, 0, 1.6f, 0);
    // Hangs on the root, not on the head, so its place does not depend on how the head or the arm
    // is turned.
    Add(w, "emiter", plain, root, 0, 0, 0, 1.0f);
    return w.Build();
}

std::vector<uint8_t> RocketLauncher()
{
    ObjectFileWriter w;
    MeshSource base = BoxMesh("concrete", -1.2f, -1.2f, 0.0f, 1.2f, 1.2f, 1.5f);
    const int32_t root = Add(w, "rocket_launcher_a", Mesh(w, base, true), -1, 3.0f, 0, 0, 0);
    MeshSource headMesh = BoxMesh("car_blue", -0.8f, -0.8f, 0.0f, 0.8f, 0.8f, 0.6f);
    const int32_t head = Add(w, "head", Mesh(w, headMesh, false), root, MeshRadius(headMesh), 0, 0, 1.5f);
    MeshSource pod = BoxMesh("metal", -0.7f, -0.9f, -0.35f, 0.7f, 0.9f, 0.35f);
    // The pod is 0.35 m deep below its origin, so at 1.0 m it clears the head's 0.6 m top by 5 cm.
    const int32_t launcher = Add(w, "launcher", Mesh(w, pod, false), head, MeshRadius(pod), 0, 0, 1.0f);
    const uint32_t plain = Plain(w);
    const char* fronts[4] = {"fa", "fb", "fc", "fd"};
    const char* backs[4] = {"ba", "bb", "bc", "bd"};
    // Offsets in x and z of four lines through the pod. Front and back markers take the same
    // entry, so "fa" and "ba" lie on one line along y, at +0.95 and -0.95, each 5 cm outside the
    // pod's ends at 0.9.
    const float at[4][2] = {{-0.35f, 0.18f}, {0.35f, 0.18f}, {-0.35f, -0.18f}, {0.35f, -0.18f}};
    for (int i = 0; i < 4; ++i) {
        Add(w, fronts[i], plain, launcher, 0, at[i][0], 0.95f, at[i][1]);
        Add(w, backs[i], plain, launcher, 0, at[i][0], -0.95f, at[i][1]);
    }
    Add(w, "emiter", plain, root, 0, 0, 0, 1.0f);
    return w.Build();
}

std::vector<uint8_t> EnergyStation()
{
    ObjectFileWriter w;
    MeshSource base = BoxMesh("concrete", -1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 3.0f);
    const int32_t root = Add(w, "sv_energy_station_a", Mesh(w, base, true), -1, 4.0f, 0, 0, 0);
    MeshSource ring = BoxMesh("kerb", -1.6f, -0.2f, 0.0f, 1.6f, 0.2f, 0.3f);
    // The base ends at 3.0 m, so the head floats half a metre above it.
    const int32_t head = Add(w, "head", Mesh(w, ring, false), root, MeshRadius(ring), 0, 0, 3.5f);
    const uint32_t plain = Plain(w);
    // Four points 1.5 m from the axis, at half the head box's height of 0.3 m. The two on x lie
    // within the box; the two on y lie outside it, since it reaches only 0.2 m that way.
    Add(w, "l", plain, head, 0, -1.5f, 0, 0.15f);
    Add(w, "r", plain, head, 0, 1.5f, 0, 0.15f);
    Add(w, "d", plain, head, 0, 0, -1.5f, 0.15f);
    Add(w, "g", plain, head, 0, 0, 1.5f, 0.15f);
    Add(w, "c", plain, root, 0, 0, 0, 3.0f);
    return w.Build();
}

// The map is built on the first call and kept for the whole run, so the reference stays valid.
// Each key equals the name its function gives the root node.
const std::map<std::string, std::function<std::vector<uint8_t>()>>& Builders()
{
    static const std::map<std::string, std::function<std::vector<uint8_t>()>> b = {
        {"sv_rocket", Rocket},
        {"sv_bomb", Bomb},
        {"gun_launcher_a", GunLauncher},
        {"rocket_launcher_a", RocketLauncher},
        {"sv_energy_station_a", EnergyStation},
    };
    return b;
}

}  // namespace

const std::vector<std::string>& DemoWeaponObjectNames()
{
    static const std::vector<std::string> names = {"sv_rocket", "sv_bomb", "gun_launcher_a", "rocket_launcher_a",
                                                   "sv_energy_station_a"};
    return names;
}

// An unknown name gives an empty vector and no other sign of failure, so a caller has to test for
// empty bytes.
std::vector<uint8_t> BuildDemoWeaponObject(const std::string& name)
{
    const auto it = Builders().find(name);
    return it == Builders().end() ? std::vector<uint8_t>() : it->second();
}

bool WriteDemoWeaponObjects(const std::string& dir)
{
    return WriteObjectFiles(dir, DemoWeaponObjectNames(), BuildDemoWeaponObject);
}

void AddArenaDefencePlaces(LevelFileWriter& w)
{
    const float none[3] = {0, 0, 0};
    struct Place {
        int32_t kind;
        const char* name;
        // Radians about the arena's centre, 120 degrees apart.
        float angle;
    } places[] = {{16, "gun turret 1", 0.0f},
                  {17, "rocket turret 1", 2.0f * kPi / 3.0f},
                  {18, "energy station 1", 4.0f * kPi / 3.0f}};
    for (const Place& p : places) {
        LevelHelper h;
        h.name = p.name;
        // A circle of radius 38 about the origin. At angle 0 the place is (38, 0), and the heading
        // of angle + 90 degrees turns +y towards -x, back to the centre; the 120 degree place
        // comes out near (-19, 32.9).
        const float x = 38.0f * std::cos(p.angle), y = 38.0f * std::sin(p.angle);
        // Facing the centre: the head looks along +y.
        LevelPlacement(h.placement, p.angle + kPi / 2.0f, x, y, 0.0f);
        h.visual = ItemVisual(p.kind, 0, p.name, 0, 3.0f, none);
        w.helpers.push_back(std::move(h));
    }
}

void FillWeaponGameRows(YConfig& c)
{
    // Whole numbers can stand in the table because they are constants a float holds exactly; an
    // int variable there would be a narrowing error.
    struct Row {
        const char* key;
        float value;
    } rows[] = {
        {"GUN_SPEED", 178},
        {"LAUNCH_GUN_SPEED", 178},
        {"ROCKET_SPEED", 100},
        {"AUTO_ROCKET_SPEED", 20},
        {"LAUNCH_ROCKET_SPEED", 20},
        {"BOMB_SPEED", 20},
        {"ROCKET_MAX_SPEED", 100},
        {"ROCKET_ACCELERATION", 300},
        {"AUTO_ROCKET_MAX_SPEED", 100},
        {"AUTO_ROCKET_ACCELERATION", 25},
        {"AUTO_ROCKET_SPEED_FROM_CAR", 0.7f},
        {"GUN_TIME", 3.5f},
        {"LAUNCH_GUN_TIME", 3.5f},
        {"ROCKET_TIME", 5},
        {"AUTO_ROCKET_TIME", 5},
        {"LAUNCH_ROCKET_TIME", 5},
        {"BOMB_TIME", 5},
        {"GUN_RAD_MIN", 1},
        {"GUN_RAD_MAX", 1},
        {"ROCKET_RAD_MIN", 1},
        {"ROCKET_RAD_MAX", 5},
        {"AUTO_ROCKET_RAD_MIN", 1},
        {"AUTO_ROCKET_RAD_MAX", 5},
        {"BOMB_RAD_MIN", 5},
        {"BOMB_RAD_MAX", 10},
        {"BOMB_FRICTION", 0.1f},
        {"BOMB_ANGLE", 45},
        {"BOMB_ANGLE2", 10},
        {"ELECTRIC_TIME", 2},
        {"GUN_HIT_SOUND_TYPE", 13},
        {"LAUNCH_GUN_HIT_SOUND_TYPE", 16},
        {"ROCKET_HIT_SOUND_TYPE", 1},
        {"AUTO_ROCKET_HIT_SOUND_TYPE", 2},
        {"LAUNCH_ROCKET_HIT_SOUND_TYPE", 3},
        {"BOMB_HIT_SOUND_TYPE", 19},
        {"LAUNCHER_GUN_DIST0", 100},
        {"LAUNCHER_GUN_DIST1", 400},
        {"LAUNCHER_GUN_SPEED_HORZ", 30},
        {"LAUNCHER_GUN_SPEED_VERT", 30},
        {"LAUNCHER_GUN_CPS", 5},
        {"LAUNCHER_GUN_ANGLE", 180},
        {"LAUNCHER_GUN_TARGET_ANGLE", 5},
        {"LAUNCHER_GUN_SOUND_TYPE", 6},
        {"LAUNCHER_GUN_SOUND_VOLUME", 1},
        {"LAUNCHER_ROCKET_DIST0", 100},
        {"LAUNCHER_ROCKET_DIST1", 400},
        {"LAUNCHER_ROCKET_CPS", 1},
        {"LAUNCHER_ROCKET_ANGLE", 180},
        {"LAUNCHER_ROCKET_TARGET_ANGLE", 5},
        {"LAUNCHER_ROCKET_SOUND_TYPE", 13},
        {"LAUNCHER_ROCKET_SOUND_VOLUME", 1},
        {"GUN_RIBBON_SIZE", 0.25f},
        {"LAUNCH_GUN_RIBBON_SIZE", 0.25f},
        {"GUN_LIGHT", 0.5f},
        {"ENERGY_STATION_DIST", 30},
        {"ENERGY_STATION_FORCE_AMOUNT", 1},
        {"ENERGY_STATION_DAMAGE_AMOUNT", 0.5f},
    };
    // Rows go in as floats, the sound types too. Keys with similar names are separate values:
    // changing GUN_SPEED leaves LAUNCH_GUN_SPEED as it was.
    for (const Row& r : rows)
        c.SetFloat(YGameParams::kSection, r.key, r.value);
}
