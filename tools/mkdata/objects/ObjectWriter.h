#pragma once
// Writer of object files (scene/YObjectFormat.h) and of the mesh record
// (scene/mesh/YMeshFormat.h), and the demo objects. Used by
// scrapvolt-mkdata, the tests, the fuzz seeds and the benchmark.
//
// How to call:
//
//     MeshSource m;                      // vertices, groups, materials
//     m.positions = {...};               // 3 floats per vertex
//     MeshSource::Group g;
//     g.prims.push_back({meshfile::kTriangleList, {0, 1, 2}});
//     m.groups.push_back(g);
//     m.collision = true;                // faces, normals and face tree
//     ObjectFileWriter w;
//     ObjectVisual v;
//     v.classId = kClassMesh;
//     v.classData = BuildMeshRecord(m);
//     v.hasParams = true;                // a type-2 chunk: collision geometry
//     ObjectNode root;
//     root.name = "thing";
//     root.visual = w.AddVisual(v);
//     w.AddNode(root);
//     std::vector<uint8_t> bytes = w.Build();
//
// The collision block holds every triangle of the mesh's groups
// (counter-clockwise as given), unit face normals and a median-split face
// tree (at most 40 levels). Pure functions and plain objects; any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "core/YMath.h"
#include "render/YRendQueueTypes.h"
#include "scene/YNodeAttachment.h"
#include "scene/YObjectFormat.h"

struct MeshSource {
    struct Primitive {
        uint16_t type = 2;
        std::vector<uint16_t> indices;  ///< relative to the group's base vertex
    };
    struct Group {
        uint16_t material = 0;  ///< index within a set
        uint16_t baseVertex = 0;
        uint16_t vertexCount = 0;  ///< 0: every vertex from the base on
        uint8_t terrain = 0;       ///< face flags of its faces (terrain material, bits 6 and 7)
        std::vector<Primitive> prims;
    };
    std::vector<float> positions;  ///< 3 per vertex
    std::vector<float> normals;    ///< 3 per vertex, or none
    std::vector<uint8_t> colors;   ///< blue, green, red per vertex, or none
    std::vector<float> uv;         ///< 2 per vertex, or none
    std::vector<float> uv2;        ///< 2 per vertex, or none
    std::vector<Group> groups;
    uint32_t materialCount = 0;
    uint32_t setCount = 1;
    std::vector<YMaterialDesc> materials;  ///< materialCount * setCount, set after set
    bool collision = false;
    std::vector<std::string> partNames;
    std::vector<uint8_t> groupParts;  ///< per group, when there are part names
    uint16_t extraFlags = 0;          ///< more mesh flags (0x0040 and the like)
};

/// The data of a class-4 chunk.
std::vector<uint8_t> BuildMeshRecord(const MeshSource& m);

/// A material description with one texture name and kind.
YMaterialDesc MakeMaterial(const char* texture, int32_t kind = 3);

struct ObjectVisual {
    uint32_t classId = 0;
    std::vector<uint8_t> classData;
    bool hasAnimation = false;
    YEffectWave animation{};
    bool hasParams = false;
    YBodyParams params;
    bool hasCaster = false;
    uint8_t casterHeader[48] = {};
    std::vector<float> casterRects;  ///< 4 per rectangle
};

struct ObjectNode {
    std::string name;
    uint32_t flags = 0;  ///< record flags (switch tails are added from the items)
    uint32_t visual = 0;
    int32_t parent = -1;
    float matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    float radius = 0.0f;
    bool rangeSwitch = false;     ///< items carry four values (tail 0x100)
    bool distanceSwitch = false;  ///< items carry near and far (tail 0x1)
    std::vector<objfile::SwitchItem> items;
};

class ObjectFileWriter {
public:
    /// Index of the visual record.
    uint32_t AddVisual(ObjectVisual v);
    /// Index of the node record.
    int32_t AddNode(ObjectNode n);
    ObjectNode& Node(int32_t i) { return m_nodes[static_cast<size_t>(i)]; }
    std::vector<uint8_t> Build() const;
    bool Write(const std::string& path) const;

private:
    std::vector<ObjectVisual> m_visuals;
    std::vector<ObjectNode> m_nodes;
};

/// Names of the demo objects, without the extension.
const std::vector<std::string>& DemoObjectNames();
/// The bytes of one demo object file; empty for an unknown name.
std::vector<uint8_t> BuildDemoObject(const std::string& name);
/// The material names the demo objects use.
const std::vector<std::string>& DemoMaterialNames();
class TextureDbWriter;
/// Adds a procedural texture for every demo material name.
void AddMaterialTextures(TextureDbWriter& db);

/// Height of the loop's ground at (x, y).
float DemoGroundHeight(float x, float y);
/// The height of the loop's grass mesh at (x, y), on its cells' triangles:
/// it lies below the ground's surface, so that the road and its verges
/// stand out of it.
float DemoGrassHeight(float x, float y);
/// The loop's centre line at distance s from the start line (counter-
/// clockwise): point and unit tangent; true on a curve.
bool DemoLoopAt(float s, float p[2], float t[2]);
/// Length of the loop's centre line.
float DemoLoopLength();
