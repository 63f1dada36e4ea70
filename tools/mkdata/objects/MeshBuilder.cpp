/*
 * Assembles triangle meshes from boxes and cylinders and wraps them as object visuals. The mesh
 * grows as one list of vertices, while triangles go into the last group, so a change of material
 * needs NewGroup before the shapes that use it. MeshVisual then encodes the finished mesh without
 * altering it.
 */
#include "tools/mkdata/objects/MeshBuilder.h"

#include <algorithm>
#include <cmath>

#include "scene/YObject.h"
#include "scene/mesh/YMeshFormat.h"

namespace {

constexpr float kPi = 3.14159265f;

}  // namespace

MeshBuilder::MeshBuilder(const char* texture, uint8_t terrain)
{
    m.materialCount = 1;
    m.setCount = 1;
    m.materials.push_back(MakeMaterial(texture));
    MeshSource::Group g;
    g.terrain = terrain;
    // The group starts with an empty triangle list, because Tri appends to the last primitive
    // without checking that there is one.
    g.prims.push_back({meshfile::kTriangleList, {}});
    m.groups.push_back(g);
}

uint16_t MeshBuilder::Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    m.positions.insert(m.positions.end(), {x, y, z});
    // The normal may have any length except zero, which would divide by zero.
    const float l = std::sqrt(nx * nx + ny * ny + nz * nz);
    m.normals.insert(m.normals.end(), {nx / l, ny / l, nz / l});
    m.uv.insert(m.uv.end(), {u, v});
    // The index counts over the whole mesh, across groups, and is 16 bits wide, so a mesh can hold
    // at most 65536 vertices.
    return static_cast<uint16_t>(m.positions.size() / 3 - 1);
}

void MeshBuilder::Tri(uint16_t a, uint16_t b, uint16_t c)
{
    auto& ix = m.groups.back().prims.back().indices;
    ix.insert(ix.end(), {a, b, c});
}

// Adds a material even when the texture is already in use, so the new group always points at the
// last one.
void MeshBuilder::NewGroup(const char* texture, uint8_t terrain)
{
    m.materials.push_back(MakeMaterial(texture));
    ++m.materialCount;
    MeshSource::Group g;
    g.material = static_cast<uint16_t>(m.materialCount - 1);
    g.terrain = terrain;
    g.prims.push_back({meshfile::kTriangleList, {}});
    m.groups.push_back(g);
}

// The first corner must be the lower one on every axis; swapping a single axis would turn the
// sides inside out.
void MeshBuilder::Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    const float p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                           {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    // Corners run counter-clockwise seen from outside. Each side gets four vertices of its own, 24
    // per box, because a corner shared by three sides needs three normals.
    struct Side {
        int c[4];
        float n[3];
    } sides[6] = {{{0, 3, 2, 1}, {0, 0, -1}}, {{4, 5, 6, 7}, {0, 0, 1}}, {{0, 1, 5, 4}, {0, -1, 0}},
                  {{2, 3, 7, 6}, {0, 1, 0}},  {{1, 2, 6, 5}, {1, 0, 0}}, {{3, 0, 4, 7}, {-1, 0, 0}}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Side& s : sides) {
        uint16_t v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = Vertex(p[s.c[i]], s.n, uvs[i][0], uvs[i][1]);
        Quad(v[0], v[1], v[2], v[3]);
    }
}

// Builds the curved surface only, without end caps, and takes axis 0 for x or 2 for z. With n = 8,
// strip 2 spans the angles from 90 to 135 degrees.
void MeshBuilder::Cylinder(int axis, const float c[3], float r, float len, int n)
{
    for (int i = 0; i < n; ++i) {
        const float a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        auto at = [&](float a, float t, float out[3], float nrm[3]) {
            const float u = std::cos(a), v = std::sin(a);
            if (axis == 0) {
                out[0] = c[0] + t;
                out[1] = c[1] + r * u;
                out[2] = c[2] + r * v;
                nrm[0] = 0;
                nrm[1] = u;
                nrm[2] = v;
            } else {
                out[0] = c[0] + r * u;
                out[1] = c[1] + r * v;
                out[2] = c[2] + t;
                nrm[0] = u;
                nrm[1] = v;
                nrm[2] = 0;
            }
        };
        float p[4][3], nr[4][3];
        // Along x the cylinder is centred on c; along z it stands on c and rises by len.
        const float lo = axis == 0 ? -len / 2 : 0.0f, hi = axis == 0 ? len / 2 : len;
        at(a0, lo, p[0], nr[0]);
        at(a1, lo, p[1], nr[1]);
        at(a1, hi, p[2], nr[2]);
        at(a0, hi, p[3], nr[3]);
        uint16_t v[4];
        // The normals point straight out from the axis at each edge, so neighbouring strips shade
        // smoothly although they share no vertices.
        for (int k = 0; k < 4; ++k)
            v[k] = Vertex(p[k], nr[k], float(i) / n, k >= 2);
        // Outward: for the z axis the order a0-lo, a1-lo, a1-hi, a0-hi is
        // counter-clockwise from outside; the x axis turns the other way.
        if (axis == 2)
            Quad(v[0], v[1], v[2], v[3]);
        else
            Quad(v[0], v[3], v[2], v[1]);
    }
}

// Measured from the mesh's origin, not its middle, so an off-centre mesh gets a larger value. A
// farthest corner at (6, 3, 5) gives sqrt(70) = 8.37; an empty mesh gives 0.
float MeshRadius(const MeshSource& m)
{
    float r = 0;
    for (size_t i = 0; i + 2 < m.positions.size(); i += 3)
        r = std::max(r, std::sqrt(m.positions[i] * m.positions[i] + m.positions[i + 1] * m.positions[i + 1] +
                                  m.positions[i + 2] * m.positions[i + 2]));
    return r;
}

ObjectVisual MeshVisual(const MeshSource& m, bool solid, uint32_t paramFlags)
{
    ObjectVisual v;
    v.classId = kClassMesh;
    // Works on a copy because the collision switch belongs to this visual, while the caller's mesh
    // may be used again.
    MeshSource copy = m;
    copy.collision = solid;
    v.classData = BuildMeshRecord(copy);
    // The flags are stored either way, but the visual is marked as having parameters only when it
    // is solid.
    v.hasParams = solid;
    v.params.flags = paramFlags;
    return v;
}
