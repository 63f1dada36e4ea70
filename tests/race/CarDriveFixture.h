#pragma once
// A data directory for the car tests, from the writers: the demo car, a
// 200 x 200 m plane of terrain material 6 with collision, and four levels:
// "flat" (the plane at height 0), "slope" (the plane rising by 10 degrees
// along +y), "strip" (a flat plane 200 m wide and 3 km long along y) and
// "wall" (the flat plane with a wall 10 m high across it at y = kWallY).
// Cars drive in a YCarSandbox on them with fixed inputs.

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/PlatFile.h"
#include "scene/YObject.h"
#include "tests/support/TempDir.h"
#include "tools/harness/YCarSandbox.h"
#include "tools/mkdata/objects/LevelWriter.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "vehicles/YCar.h"
#include "vehicles/YPhysicsMath.h"

namespace cardrive {

constexpr float kSlopeDegrees = 10.0f;
/// "strip": a flat plane 200 m wide and 2 x this long along y.
constexpr float kStripHalfLength = 1500.0f;
/// "wall": where its wall stands across the plane, facing -y.
constexpr float kWallY = -70.0f;

/// The plane, turned about x by degrees (rising along +y), 2 x half wide
/// and 2 x halfLength long; with a wall, also a wall 10 m high across it
/// at y = kWallY, facing -y.
inline std::vector<uint8_t> PlaneObject(const char* name, float degrees, float halfLength = 100.0f, bool wall = false)
{
    MeshSource m;
    const float h = 100.0f, l = halfLength;
    const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    const float corners[4][2] = {{-h, -l}, {h, -l}, {h, l}, {-h, l}};
    for (const auto& p : corners)
        m.positions.insert(m.positions.end(), {p[0], p[1] * c, p[1] * s});
    for (int i = 0; i < 4; ++i)
        m.normals.insert(m.normals.end(), {0.0f, -s, c});
    m.uv = {0, 0, 1, 0, 1, 1, 0, 1};
    m.materialCount = 1;
    m.materials.push_back(MakeMaterial("grass"));
    MeshSource::Group g;
    g.terrain = 6;
    g.prims.push_back({2, {0, 1, 2, 0, 2, 3}});
    m.groups.push_back(g);
    if (wall) {
        const float quad[4][3] = {{h, kWallY, 0}, {h, kWallY, 10}, {-h, kWallY, 10}, {-h, kWallY, 0}};
        for (const auto& p : quad) {
            m.positions.insert(m.positions.end(), {p[0], p[1], p[2]});
            m.normals.insert(m.normals.end(), {0.0f, -1.0f, 0.0f});
        }
        m.uv.insert(m.uv.end(), {0, 0, 1, 0, 1, 1, 0, 1});
        m.groups[0].vertexCount = 4;
        MeshSource::Group w;
        w.terrain = 6;
        w.baseVertex = 4;
        w.prims.push_back({2, {0, 1, 2, 0, 2, 3}});
        m.groups.push_back(w);
    }
    m.collision = true;
    ObjectFileWriter w;
    ObjectVisual v;
    v.classId = kClassMesh;
    v.classData = BuildMeshRecord(m);
    v.hasParams = true;
    ObjectNode root;
    root.name = name;
    root.visual = w.AddVisual(v);
    root.radius = std::sqrt(h * h + l * l);
    w.AddNode(root);
    return w.Build();
}

class DriveData {
public:
    DriveData()
    {
        const std::string obj = dir.File("obj");
        plat::MakeDir(obj);
        WriteFile(obj + "/plane.y", PlaneObject("plane", 0.0f));
        WriteFile(obj + "/incline.y", PlaneObject("incline", kSlopeDegrees));
        WriteFile(obj + "/strip.y", PlaneObject("strip", 0.0f, kStripHalfLength));
        WriteFile(obj + "/walled.y", PlaneObject("walled", 0.0f, 100.0f, true));
        WriteFile(obj + "/democar.y", BuildDemoObject("democar"));
        WriteFile(obj + "/crate.y", BuildDemoObject("crate"));
        LevelFileWriter flat;
        flat.terrain = "plane";
        flat.Write(obj + "/flat.hi");
        // The plane with a crate 20 m ahead of the start.
        LevelFileWriter crate;
        crate.terrain = "plane";
        LevelObject o;
        o.name = "crate 1";
        o.placement[9] = 0.3f;
        o.placement[10] = -70.2f;
        o.placement[11] = 0.6f;
        crate.objects.push_back(o);
        crate.Write(obj + "/crate.hi");
        // The plane with one start point at (5, -80), facing -x.
        LevelFileWriter starts;
        starts.terrain = "plane";
        LevelHelper h;
        h.name = "start 1";
        LevelPlacement(h.placement, 3.14159265f / 2, 5.0f, -80.0f, 0.7f);
        h.visual = ClassChunk(0, {});
        starts.helpers.push_back(h);
        starts.Write(obj + "/starts.hi");
        LevelFileWriter strip;
        strip.terrain = "strip";
        strip.Write(obj + "/strip.hi");
        LevelFileWriter wall;
        wall.terrain = "walled";
        wall.Write(obj + "/wall.hi");
        LevelFileWriter slope;
        slope.terrain = "incline";
        slope.Write(obj + "/slope.hi");
    }
    const std::string& Path() const { return dir.Path(); }

private:
    static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    TempDir dir;
};

/// One car on a level, with fixed inputs that the test changes.
struct Drive {
    YCarSandbox sandbox;
    YScriptedController control{&sandbox.sandbox.physics.gameTime};
    YCar* car = nullptr;

    /// Where the car starts: near the plane's -y edge, heading +y.
    static constexpr float kStartX = 0.3f, kStartY = -90.2f;

    /// The car at the start heading +y, dropped from height above the ground.
    Drive(const DriveData& data, const char* level, float height = YCarSandbox::kDropHeight,
          const YCarParams* params = nullptr, float startY = kStartY)
    {
        if (!sandbox.Load(data.Path(), level))
            return;
        car = sandbox.AddCar("democar", kStartX, startY, 0.0f, 0.0f, params, &control);
        if (car) {
            car->SetController(0, 0, YCar::kWheelControlSet);
            float z = 0.0f;
            sandbox.GroundBelow(kStartX, startY, z);
            car->state.pos[2] = z + height;
        }
    }
    void Run(float seconds)
    {
        const int n = static_cast<int>(std::lround(seconds * 200.0f));
        for (int i = 0; i < n; ++i)
            sandbox.Step();
    }
    int32_t WheelsDown() const
    {
        int32_t n = 0;
        for (const YWheelState& w : car->wheels)
            n += w.contact.contact ? 1 : 0;
        return n;
    }
    float Speed() const { return std::sqrt(yvec3::Dot(car->state.vel, car->state.vel)); }
    /// Velocity along the car's forward axis.
    float ForwardSpeed() const
    {
        const float* R = car->state.rot;
        return car->state.vel[0] * R[1] + car->state.vel[1] * R[4] + car->state.vel[2] * R[7];
    }
    /// Heading angle of the forward axis, counter-clockwise from +y seen from above.
    float Heading() const { return std::atan2(-car->state.rot[1], car->state.rot[4]); }
};

}  // namespace cardrive
