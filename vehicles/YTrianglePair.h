#pragma once
// YTrianglePair: the triangle-against-triangle test of the narrow phase.
//
// Both triangles are given in one frame, each with its stored face normal
// (used as given, never recomputed). Two triangles that cross yield the two
// ends of their common segment; two triangles in one plane yield the three
// vertices of the one whose first vertex lies strictly inside the other;
// anything else yields nothing. There is no epsilon: a distance of exactly
// 0 is on the plane. A degenerate pair (a zero or non-finite normal, a
// triangle of zero area, non-finite vertices, a normal that does not fit
// its triangle) yields no points, so no division by zero and no non-finite
// point reaches a caller. No state, no allocation.

#include <cstdint>

/// A triangle of the narrow phase: three vertices and the face normal.
struct YTriangle {
    float v[3][3];
    float n[3];
};

class YTrianglePair {
public:
    /// Up to three contact points, in the frame of the input.
    struct Result {
        int32_t count = 0;  ///< 0, 2 (crossing) or 3 (coplanar)
        float points[3][3] = {};
    };

    /// Tests the driving triangle d against the reached triangle r.
    static Result Intersect(const YTriangle& d, const YTriangle& r);

    /// True when the pair yields no points whatever its placement: a zero
    /// or non-finite normal, non-finite vertices or a zero area.
    static bool IsDegenerate(const YTriangle& t);
};
