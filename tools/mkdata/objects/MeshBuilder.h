#pragma once
// MeshBuilder: the demo data's hand-built meshes, one material a group,
// triangle lists, grown vertex by vertex or a box or prism at a time; and
// the object visual that carries such a mesh.

#include <cstdint>

#include "tools/mkdata/objects/ObjectWriter.h"

/// The farthest vertex of the mesh from the origin.
float MeshRadius(const MeshSource& m);

/// A mesh visual of m; solid: with collision faces and a parameter
/// block of the flags.
ObjectVisual MeshVisual(const MeshSource& m, bool solid, uint32_t paramFlags = 0);

struct MeshBuilder {
    MeshSource m;

    /// One group of the material, one set.
    explicit MeshBuilder(const char* texture, uint8_t terrain = 0);
    /// A vertex with the normal made unit; its index.
    uint16_t Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v);
    uint16_t Vertex(const float p[3], const float n[3], float u, float v)
    {
        return Vertex(p[0], p[1], p[2], n[0], n[1], n[2], u, v);
    }
    /// A triangle into the last group.
    void Tri(uint16_t a, uint16_t b, uint16_t c);
    /// A quad a, b, c, d counter-clockwise seen from its front.
    void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
    {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    /// A further group with its own material (same set layout).
    void NewGroup(const char* texture, uint8_t terrain);
    /// An axis box from (x0, y0, z0) to (x1, y1, z1), faces outward.
    void Box(float x0, float y0, float z0, float x1, float y1, float z1);
    /// A closed prism of n sides about the axis (0 x, 2 z) through c.
    void Cylinder(int axis, const float c[3], float r, float len, int n);
    /// The farthest vertex from the origin.
    float Radius() const { return MeshRadius(m); }
};
