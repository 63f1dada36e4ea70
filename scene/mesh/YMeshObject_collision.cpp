// The collision queries of a mesh: the face search over its face tree, the
// segment query, the mover and ray crossings.
#include "scene/mesh/YMeshObject.h"

#include <cstring>
#include <memory>
#include <utility>

#include "core/YLog.h"
#include "core/YMatrix34.h"
#include "scene/YFaceList.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneLinks.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "scene/mesh/YMeshFormat.h"

namespace {

constexpr uint8_t kNoSegmentQuery = 0x40;
constexpr uint8_t kNoCollision = 0x80;
constexpr uint8_t kMaterialMask = 31;
/// Pending second children of a tree walk; the loader keeps trees within
/// 64 levels, and every push checks the room all the same.
constexpr int kStackEntries = 200;

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Sub(const float a[3], const float b[3], float out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] - b[k];
}

void Cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

/// One 28-byte tree record, read field by field.
struct TreeNode {
    int32_t link;
    float centre[3];
    float half[3];
};

bool ReadNode(const std::vector<uint8_t>& tree, uint32_t at, TreeNode& out)
{
    if (uint64_t(at) + meshfile::kTreeRecordBytes > tree.size())
        return false;
    const uint8_t* p = tree.data() + at;
    uint32_t w[7];
    for (int i = 0; i < 7; ++i)
        w[i] = uint32_t(p[4 * i]) | uint32_t(p[4 * i + 1]) << 8 | uint32_t(p[4 * i + 2]) << 16 |
               uint32_t(p[4 * i + 3]) << 24;
    out.link = static_cast<int32_t>(w[0]);
    std::memcpy(out.centre, &w[1], 12);
    std::memcpy(out.half, &w[4], 12);
    return true;
}

/// Walks the tree depth first: keep(node) decides whether an inner node is
/// entered; leaf(face) answers false to end the walk. Answers false when
/// the walk was ended by a leaf.
template <typename Keep, typename Leaf>
bool WalkTree(const std::vector<uint8_t>& tree, Keep keep, Leaf leaf)
{
    if (tree.size() < meshfile::kTreeRecordBytes)
        return true;
    uint32_t stack[kStackEntries];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        uint32_t at = stack[--top];
        for (;;) {
            TreeNode n;
            if (!ReadNode(tree, at, n))
                break;
            if (n.link < 0) {
                if (!leaf(static_cast<uint32_t>(n.link) & 0x7FFFFFFFu))
                    return false;
                break;
            }
            if (!keep(n))
                break;
            const uint64_t second = uint64_t(at) + meshfile::kTreeRecordBytes + uint32_t(n.link);
            if (second < tree.size() && top < kStackEntries)
                stack[top++] = static_cast<uint32_t>(second);
            at += meshfile::kTreeRecordBytes;
        }
    }
    return true;
}

/// The edge tests shared by segment blocking and crossings: the three
/// w_j = (V_j - S) · ((V_{j-1} - V_j) × D), V_{-1} = V2.
void EdgeTerms(const float* v[3], const YSegment& q, float w[3])
{
    for (int j = 0; j < 3; ++j) {
        const float* vj = v[j];
        const float* vp = v[(j + 2) % 3];
        float e[3], c[3], r[3];
        Sub(vp, vj, e);
        Cross(e, q.dir, c);
        Sub(vj, q.start, r);
        w[j] = Dot(r, c);
    }
}

/// Lexicographic order of two points.
bool Before(const float* a, const float* b)
{
    if (a[0] != b[0])
        return a[0] < b[0];
    if (a[1] != b[1])
        return a[1] < b[1];
    return a[2] < b[2];
}

/// The edge terms of a crossing, computed the same way for both faces that
/// share an edge (whether or not they share its vertex numbers): from the
/// edge's lower end point, the sign turned for the face that runs the edge
/// the other way. A segment on a shared edge then gets 0 from both faces
/// and one just beside it a positive term from exactly one, so no segment
/// slips between two faces.
void SharedEdgeTerms(const float* v[3], const YSegment& q, float w[3])
{
    for (int j = 0; j < 3; ++j) {
        const float* a = v[j];
        const float* b = v[(j + 2) % 3];
        const bool turned = Before(b, a);
        if (turned)
            std::swap(a, b);
        float e[3], c[3], r[3];
        Sub(b, a, e);
        Cross(e, q.dir, c);
        Sub(a, q.start, r);
        w[j] = turned ? -Dot(r, c) : Dot(r, c);
    }
}

}  // namespace

int SegmentOverlapsBox(const float min[3], const float max[3], const YSegment& q)
{
    // From the start along the direction.
    {
        float t[3] = {-1.0f, -1.0f, -1.0f};
        bool inside = true;
        for (int a = 0; a < 3; ++a) {
            if (q.start[a] < min[a]) {
                inside = false;
                if (q.dir[a] != 0.0f)
                    t[a] = (min[a] - q.start[a]) * q.invDir[a];
            } else if (q.start[a] > max[a]) {
                inside = false;
                if (q.dir[a] != 0.0f)
                    t[a] = (max[a] - q.start[a]) * q.invDir[a];
            }
        }
        if (inside)
            return 1;
        int k = 0;
        if (t[1] > t[0])
            k = 1;
        if (t[2] > t[k])
            k = 2;
        if (t[k] < 0.0f || t[k] > q.length)
            return 0;
        for (int a = 0; a < 3; ++a) {
            if (a == k)
                continue;
            const float p = q.start[a] + t[k] * q.dir[a];
            if (!(p >= min[a] && p <= max[a]))
                return 0;
        }
    }
    // From the end against the direction.
    float t[3] = {-1.0f, -1.0f, -1.0f};
    bool inside = true;
    for (int a = 0; a < 3; ++a) {
        if (q.end[a] < min[a]) {
            inside = false;
            if (q.dir[a] != 0.0f)
                t[a] = (q.end[a] - min[a]) * q.invDir[a];
        } else if (q.end[a] > max[a]) {
            inside = false;
            if (q.dir[a] != 0.0f)
                t[a] = (q.end[a] - max[a]) * q.invDir[a];
        }
    }
    if (inside)
        return 1;
    int k = 0;
    if (t[1] > t[0])
        k = 1;
    if (t[2] > t[k])
        k = 2;
    if (t[k] < 0.0f || t[k] > q.length)
        return 0;
    for (int a = 0; a < 3; ++a) {
        if (a == k)
            continue;
        const float p = q.end[a] - t[k] * q.dir[a];
        if (!(p >= min[a] && p <= max[a]))
            return 0;
    }
    return 1;
}

void YMeshObject::CollectFaces(const float min[3], const float max[3], bool includeAll, YFaceList& list) const
{
    list.count = 0;
    float c[3], e[3];
    for (int a = 0; a < 3; ++a) {
        c[a] = 0.5f * (min[a] + max[a]);
        e[a] = 0.5f * (max[a] - min[a]);
    }
    WalkTree(
        faceTree,
        [&](const TreeNode& n) {
            for (int a = 0; a < 3; ++a) {
                const float d = n.centre[a] - c[a];
                if (!((d < 0.0f ? -d : d) <= n.half[a] + e[a]))
                    return false;
            }
            return true;
        },
        [&](uint32_t face) {
            if (face >= faceCount || face >= faceFlags.size())
                return true;
            if (!includeAll && (faceFlags[face] & kNoSegmentQuery))
                return true;
            if (list.count >= YFaceList::kCapacity) {
                if (!list.overflowLogged) {
                    YLog("mesh", "a face search reached more than %u faces; the rest are left out",
                         YFaceList::kCapacity);
                    list.overflowLogged = true;
                }
                return false;
            }
            list.faces[list.count++] = face;
            return true;
        });
}

int YMeshObject::SegmentHitsFaces(const YSegment& q) const
{
    const bool clear = WalkTree(
        faceTree,
        [&](const TreeNode& n) {
            float lo[3], hi[3];
            for (int a = 0; a < 3; ++a) {
                lo[a] = n.centre[a] - n.half[a];
                hi[a] = n.centre[a] + n.half[a];
            }
            return SegmentOverlapsBox(lo, hi, q) != 0;
        },
        [&](uint32_t f) {
            if (f >= faceCount || (faceFlags[f] & kNoSegmentQuery))
                return true;
            const float* n = &faceNormals[3 * size_t(f)];
            const float* v[3];
            for (int j = 0; j < 3; ++j)
                v[j] = &positions[3 * size_t(faceVertices[3 * size_t(f) + j])];
            if (!(Dot(q.dir, n) > 0.0f))
                return true;
            float s[3], e[3];
            Sub(q.start, v[0], s);
            Sub(q.end, v[0], e);
            if (!(Dot(s, n) * Dot(e, n) < 0.0f))
                return true;
            float w[3];
            EdgeTerms(v, q, w);
            return !(w[0] < 0.0f && w[1] < 0.0f && w[2] < 0.0f);
        });
    return clear ? 1 : 0;
}

bool YMeshObject::QuerySegment(YSceneNode* node, YSegment& q)
{
    if (normals.empty() || !node)
        return true;
    node->UpdateInverseWorld();
    YSegment local;
    node->invWorld.TransformPoint(q.start, local.start);
    node->invWorld.TransformPoint(q.end, local.end);
    local.Set();
    GetInstance(node);
    if (!IsCollisionGeometry() || faceCount == 0)
        return true;
    return SegmentHitsFaces(local) != 0;
}

void YMeshObject::TransformQuery(YSegment& copy, const YSegment& q, const YMatrix34& m, YBox& box)
{
    m.TransformPoint(q.start, copy.start);
    m.TransformPoint(q.end, copy.end);
    copy.Set();
    box.Reset(1e10f);
    box.Extend(copy.start);
    box.Extend(copy.end);
}

bool YMeshObject::CrossFace(uint32_t f, const YSegment& s, YMoverQuery& q, YSceneNode* node) const
{
    if (f >= faceCount || (faceFlags[f] & kNoCollision))
        return false;
    const float* n = &faceNormals[3 * size_t(f)];
    if (!(Dot(s.dir, n) < 0.0f))
        return false;
    const float* v[3];
    for (int j = 0; j < 3; ++j)
        v[j] = &positions[3 * size_t(faceVertices[3 * size_t(f) + j])];
    float d[3];
    Sub(s.end, v[0], d);
    const float dE = Dot(d, n);
    if (!(dE < 0.0f))
        return false;
    Sub(s.start, v[0], d);
    const float dS = Dot(d, n);
    if (!(dS > 0.0f))
        return false;
    if (!((dS - dE) * q.bestNum > dS * q.bestDen))
        return false;
    // A crossing on an edge or a corner counts (terms of 0), so ground made
    // of many faces has no cracks along their shared edges.
    float w[3];
    SharedEdgeTerms(v, s, w);
    if (!(w[0] >= 0.0f && w[1] >= 0.0f && w[2] >= 0.0f) || w[0] + w[1] + w[2] <= 0.0f)
        return false;
    q.bestNum = dS;
    q.bestDen = dS - dE;
    q.material = faceFlags[f] & kMaterialMask;
    const float* R = node->world.m;
    for (int k = 0; k < 3; ++k)
        q.normal[k] = n[0] * R[k] + n[1] * R[3 + k] + n[2] * R[6 + k];
    float corner[3];
    node->world.TransformPoint(v[0], corner);
    q.planeDistance = Dot(q.normal, corner);
    q.hit = 1;
    q.hitNode = node;
    return true;
}

namespace {

/// The scene's face list; a node without one (tools, tests) gets a list
/// of its own for the query.
YFaceList& ListOf(const YSceneNode& node, std::unique_ptr<YFaceList>& own)
{
    if (YFaceList* list = node.Links().faceList)
        return *list;
    own = std::make_unique<YFaceList>();
    return *own;
}

}  // namespace

void YMeshObject::CollideMover(YSceneNode* node, YMoverQuery& q)
{
    if (!node || !IsCollisionGeometry() || faceCount == 0)
        return;
    node->UpdateInverseWorld();
    YSegment local;
    YBox box;
    TransformQuery(local, q, node->invWorld, box);
    std::unique_ptr<YFaceList> own;
    YFaceList& list = ListOf(*node, own);
    CollectFaces(box.min, box.max, true, list);
    while (list.count > 0)
        CrossFace(list.faces[--list.count], local, q, node);
}

void YMeshObject::HitBySphere(YSceneNode* node, YRayBundleQuery& q)
{
    if (!node || !IsCollisionGeometry() || faceCount == 0 || !q.rays || q.rayCount <= 0)
        return;
    node->UpdateInverseWorld();
    const int32_t rays = q.rayCount < YRayBundleQuery::kMaxRays ? q.rayCount : YRayBundleQuery::kMaxRays;
    YSegment local[YRayBundleQuery::kMaxRays];
    YBox box;
    box.Reset(1e10f);
    for (int32_t i = 0; i < rays; ++i) {
        YBox one;
        TransformQuery(local[i], q.rays[i], node->invWorld, one);
        box.Extend(local[i].start);
        box.Extend(local[i].end);
    }
    std::unique_ptr<YFaceList> own;
    YFaceList& list = ListOf(*node, own);
    CollectFaces(box.min, box.max, true, list);
    while (list.count > 0) {
        const uint32_t f = list.faces[--list.count];
        if (f >= faceCount || (faceFlags[f] & kNoCollision))
            continue;
        for (int32_t i = 0; i < rays; ++i)
            CrossFace(f, local[i], q.rays[i], node);
    }
}
