#include "vehicles/YTrianglePair.h"

#include <cmath>

#include "vehicles/YPhysicsMath.h"

namespace {

bool Finite3(const float a[3]) { return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]); }

/// One end of a triangle's interval on the planes' common line, with the
/// point that produced it.
struct End {
    float value;
    float point[3];
};

/// The edges leaving vertex a towards b and c, cut where the distance d
/// crosses 0. False when an edge does not cross (only degenerate input gets
/// there).
bool CutEdges(const float (&v)[3][3], const float d[3], const float p[3], int a, int b, int c, End& first, End& second)
{
    const float db = d[a] - d[b];
    const float dc = d[a] - d[c];
    if (db == 0.0f || dc == 0.0f)
        return false;
    const float tb = d[a] / db;
    const float tc = d[a] / dc;
    first.value = p[a] + (p[b] - p[a]) * tb;
    second.value = p[a] + (p[c] - p[a]) * tc;
    for (int k = 0; k < 3; ++k) {
        first.point[k] = v[a][k] + (v[b][k] - v[a][k]) * tb;
        second.point[k] = v[a][k] + (v[c][k] - v[a][k]) * tc;
    }
    return true;
}

enum class Interval { Found, Coplanar, Fail };

/// The interval of one triangle by the case order of the test: the vertex
/// alone on its side of the other plane is the one whose edges are cut.
Interval TriangleInterval(const float (&v)[3][3], const float d[3], const float p[3], End& first, End& second)
{
    int a;
    int b;
    int c;
    if (d[0] * d[1] > 0.0f) {
        a = 2, b = 0, c = 1;
    } else if (d[0] * d[2] > 0.0f) {
        a = 1, b = 0, c = 2;
    } else if (d[1] * d[2] > 0.0f || d[0] != 0.0f) {
        a = 0, b = 1, c = 2;
    } else if (d[1] != 0.0f) {
        a = 1, b = 0, c = 2;
    } else if (d[2] != 0.0f) {
        a = 2, b = 0, c = 1;
    } else {
        return Interval::Coplanar;
    }
    return CutEdges(v, d, p, a, b, c, first, second) ? Interval::Found : Interval::Fail;
}

/// Signed edge function of the directed edge u -> w at point q on axes i0, i1.
float EdgeFunction(const float u[3], const float w[3], const float q[3], int i0, int i1)
{
    const float a = w[i1] - u[i1];
    const float b = -(w[i0] - u[i0]);
    const float c = -a * u[i0] - b * u[i1];
    return a * q[i0] + b * q[i1] + c;
}

bool PointInside(const float q[3], const float (&t)[3][3], int i0, int i1)
{
    const float e0 = EdgeFunction(t[0], t[1], q, i0, i1);
    const float e1 = EdgeFunction(t[1], t[2], q, i0, i1);
    const float e2 = EdgeFunction(t[2], t[0], q, i0, i1);
    return e0 * e1 > 0.0f && e0 * e2 > 0.0f;
}

void CopyPoints(const float (&src)[3][3], YTrianglePair::Result& out)
{
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            out.points[i][k] = src[i][k];
    out.count = 3;
}

/// Coplanar pair: the 2D containment test of either first vertex on the two
/// axes left when the normal's dominant axis is dropped.
YTrianglePair::Result Coplanar(const YTriangle& d, const YTriangle& r)
{
    const float ax = std::fabs(d.n[0]);
    const float ay = std::fabs(d.n[1]);
    const float az = std::fabs(d.n[2]);
    int i0;
    int i1;
    if (ax > ay && ax > az) {
        i0 = 1, i1 = 2;  // drop x
    } else if (ax <= ay && az <= ay) {
        i0 = 0, i1 = 2;  // drop y
    } else {
        i0 = 0, i1 = 1;  // drop z
    }
    YTrianglePair::Result out;
    if (PointInside(d.v[0], r.v, i0, i1))
        CopyPoints(d.v, out);
    else if (PointInside(r.v[0], d.v, i0, i1))
        CopyPoints(r.v, out);
    return out;
}

void SetPoint(float out[3], const float p[3])
{
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
}

}  // namespace

bool YTrianglePair::IsDegenerate(const YTriangle& t)
{
    if (!Finite3(t.n) || !Finite3(t.v[0]) || !Finite3(t.v[1]) || !Finite3(t.v[2]))
        return true;
    if (t.n[0] == 0.0f && t.n[1] == 0.0f && t.n[2] == 0.0f)
        return true;
    float e1[3];
    float e2[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = t.v[1][k] - t.v[0][k];
        e2[k] = t.v[2][k] - t.v[0][k];
    }
    float area[3];
    yvec3::Cross(e1, e2, area);
    return area[0] == 0.0f && area[1] == 0.0f && area[2] == 0.0f;
}

YTrianglePair::Result YTrianglePair::Intersect(const YTriangle& d, const YTriangle& r)
{
    Result none;
    if (IsDegenerate(d) || IsDegenerate(r))
        return none;

    // Distances of the reached vertices from the driving plane, and back.
    const float dD = -yvec3::Dot(d.n, d.v[0]);
    const float rd[3] = {yvec3::Dot(d.n, r.v[0]) + dD, yvec3::Dot(d.n, r.v[1]) + dD, yvec3::Dot(d.n, r.v[2]) + dD};
    if (rd[0] * rd[1] > 0.0f && rd[0] * rd[2] > 0.0f)
        return none;
    const float dR = -yvec3::Dot(r.n, r.v[0]);
    const float qd[3] = {yvec3::Dot(r.n, d.v[0]) + dR, yvec3::Dot(r.n, d.v[1]) + dR, yvec3::Dot(r.n, d.v[2]) + dR};
    if (qd[0] * qd[1] > 0.0f && qd[0] * qd[2] > 0.0f)
        return none;

    // Project onto the largest axis of the common line; ties keep the
    // earlier axis.
    float line[3];
    yvec3::Cross(d.n, r.n, line);
    int axis = 0;
    float largest = std::fabs(line[0]);
    if (std::fabs(line[1]) > largest) {
        axis = 1;
        largest = std::fabs(line[1]);
    }
    if (std::fabs(line[2]) > largest)
        axis = 2;
    const float pD[3] = {d.v[0][axis], d.v[1][axis], d.v[2][axis]};
    const float pR[3] = {r.v[0][axis], r.v[1][axis], r.v[2][axis]};

    End d0, d1;
    switch (TriangleInterval(d.v, qd, pD, d0, d1)) {
    case Interval::Coplanar:
        return Coplanar(d, r);
    case Interval::Fail:
        return none;
    case Interval::Found:
        break;
    }
    End r0, r1;
    // All reached distances zero while the driving ones are not: the
    // normals do not fit the vertices.
    if (TriangleInterval(r.v, rd, pR, r0, r1) != Interval::Found)
        return none;

    // Order each interval; on equal values the first stays the minimum.
    const End& minD = d0.value > d1.value ? d1 : d0;
    const End& maxD = d0.value > d1.value ? d0 : d1;
    const End& minR = r0.value > r1.value ? r1 : r0;
    const End& maxR = r0.value > r1.value ? r0 : r1;
    if (maxD.value < minR.value || maxR.value < minD.value)
        return none;
    if (!(minD.value <= maxR.value && minR.value <= maxD.value))
        return none;  // a NaN value

    Result out;
    out.count = 2;
    if (minD.value <= minR.value) {
        SetPoint(out.points[0], minR.point);
        SetPoint(out.points[1], maxD.value < maxR.value ? maxD.point : maxR.point);
    } else {
        SetPoint(out.points[0], minD.point);
        SetPoint(out.points[1], maxD.value <= maxR.value ? maxD.point : maxR.point);
    }
    if (!Finite3(out.points[0]) || !Finite3(out.points[1]))
        return none;
    return out;
}
