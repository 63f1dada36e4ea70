#pragma once
// Direction tables of geodesic spheres: the shadow casters pick the
// pre-rendered silhouette whose direction is nearest to the light's.

#include <array>
#include <vector>

/// A table of unit directions; the index of a point is its direction index.
using YDirectionTable = std::vector<std::array<float, 3>>;

/// Fills table with the 10·k²+2 unit vectors of an icosahedron whose edges
/// are divided into k equal parts (k >= 1; below 1 the table is empty):
///   0         (0, 0, 1)
///   1..5      upper ring (c·cos(2πi/5), c·sin(2πi/5), s), s = 1/√5, c = 2s
///   6..10     lower ring at the odd multiples of π/5, z = -s
///   11        (0, 0, -1)
///   then the k-1 inner points of each of the 30 edges, edge by edge, and
///   the inner points of each of the 20 faces, row by row,
/// every point projected onto the unit sphere. The order is fixed: it is
/// the frame order of every shadow texture.
void BuildGeodesicSphere(YDirectionTable& table, int k);
