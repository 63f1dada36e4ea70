/*
 * Finds the triangles of two collision meshes that cross and hands them to a response object.
 * CollideBodies picks the form, gathers both nodes' mesh arrays and builds the response; Collide
 * then runs one Traversal, whose Run walks pairs of boxes until one side is a leaf. That leaf's
 * triangle is taken into the other mesh's frame, and Descend carries it down the other tree to the
 * faces it crosses. Run and Descend share one fixed stack array. Meshes, matrices and response are
 * borrowed for the length of the call, so OnPair must not free or resize them.
 */
#include "vehicles/YNarrowPhase.h"

#include <cmath>
#include <cstring>

#include "core/YMath.h"
#include "core/YMatrix34.h"
#include "scene/YSceneNode.h"
#include "scene/mesh/YMeshObject.h"
#include "vehicles/YBodyContactResponse.h"
#include "vehicles/YContactRecord.h"
#include "vehicles/YLevelContactResponse.h"
#include "vehicles/YPhysicsMath.h"

// Borrows pointers into the mesh's own arrays, so the result holds only while that mesh lives and
// its arrays keep their storage. If a size check fails, the empty c goes back and Usable() is
// false. Vertex numbers inside faceVertices are not checked here but per face, in FaceUsable.
YCollisionMesh YCollisionMesh::From(const YMeshObject& m)
{
    YCollisionMesh c;
    if (!m.IsCollisionGeometry() || m.faceTree.size() < 28 || m.faceFlags.size() < m.faceCount ||
        m.faceNormals.size() < size_t(m.faceCount) * 3 || m.faceVertices.size() < size_t(m.faceCount) * 3 ||
        m.positions.size() < size_t(m.vertexCount) * 3)
        return c;
    c.positions = m.positions.data();
    c.vertexCount = m.vertexCount;
    c.faceFlags = m.faceFlags.data();
    c.faceNormals = m.faceNormals.data();
    c.faceVertices = m.faceVertices.data();
    c.faceCount = m.faceCount;
    c.tree = m.faceTree.data();
    c.treeBytes = static_cast<uint32_t>(m.faceTree.size());
    return c;
}

namespace {

// Link at byte 0, centre at 4, half extents at 16: 4 + 12 + 12 = 28.
constexpr uint32_t kRecord = 28;

// Built byte by byte, low byte first, so a record needs no alignment and the host's byte order
// does not matter.
uint32_t LoadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float LoadF32(const uint8_t* p)
{
    const uint32_t v = LoadU32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

/// |t| > r on the bit patterns (sign of t cleared): true separates.
bool Beyond(float t, float r) { return (FloatBits(t) & 0x7FFFFFFFu) > FloatBits(r); }

/// One tree record, decoded.
struct Box {
    int32_t link;
    float c[3];
    float h[3];
    bool Leaf() const { return link < 0; }
    uint32_t Face() const { return static_cast<uint32_t>(link) & 0x7FFFFFFFu; }
};

struct Tree {
    const YCollisionMesh& mesh;

    // Subtracts instead of adding kRecord to the offset, so an offset near the top of 32 bits
    // cannot wrap past the check.
    bool Valid(uint32_t at) const { return at <= mesh.treeBytes && mesh.treeBytes - at >= kRecord; }
    Box At(uint32_t at) const
    {
        const uint8_t* p = mesh.tree + at;
        Box b;
        b.link = static_cast<int32_t>(LoadU32(p));
        for (int k = 0; k < 3; ++k) {
            b.c[k] = LoadF32(p + 4 + 4 * k);
            b.h[k] = LoadF32(p + 16 + 4 * k);
        }
        return b;
    }
    static uint32_t First(uint32_t at) { return at + kRecord; }
    // Summed in 64 bits because a bad link could wrap 32; callers compare with UINT32_MAX before
    // narrowing. For a record at 0 with link 56 the children are at 28 and 84. An internal link is
    // not negative, so children lie behind their parent and a descent must come to an end.
    static uint64_t Second(uint32_t at, const Box& b) { return uint64_t(at) + kRecord + uint32_t(b.link); }
};

// One eighth of the surface area: half extents 1, 2, 3 give 2 + 3 · 3 = 11, and the 2 x 4 x 6 box
// has area 88.
float Measure(const Box& b) { return b.h[0] * b.h[1] + (b.h[0] + b.h[1]) * b.h[2]; }

/// One call's working state.
class Traversal {
public:
    Traversal(const YCollisionMesh& mover, const YCollisionMesh& partner, bool tree, YPairResponse& response)
        : m_mover{mover}, m_partner{partner}, m_treeForm(tree), m_response(response)
    {}

    int32_t Run(const YMatrix34& moverWorld, const YMatrix34& moverInverse, const YMatrix34& partnerWorld,
                const YMatrix34& partnerInverse);

private:
    struct Entry {
        uint32_t a;
        uint32_t b;
    };

    bool Push(uint32_t a, uint32_t b)
    {
        if (m_top >= YNarrowPhase::kStackEntries) {
            // The refused pair's subtrees go untested; the walk carries on with what is already
            // stacked.
            ++m_refused;
            return false;
        }
        m_stack[m_top++] = {a, b};
        return true;
    }

    bool RootsSeparated(const Box& a, const Box& b) const;
    bool BoxesSeparated(const Box& a, const Box& b) const;
    /// False when the face was dropped for facing away from the other
    /// body's origin: the faces on the other side are still to be tried.
    bool PartnerTriangleDrives(uint32_t a, const Box& leaf);
    bool MoverTriangleDrives(const Box& leaf, uint32_t b);
    void Descend(const YTriangle& d, bool moverDrives, uint32_t drivingFace, uint32_t start);
    static bool TriangleMissesBox(const YTriangle& d, const Box& box);

    Tree m_mover;
    Tree m_partner;
    bool m_treeForm;
    YPairResponse& m_response;
    YMatrix34 m_mp{};         // mover local -> partner local
    YMatrix34 m_pm{};         // partner local -> mover local
    float m_r[3][3] = {};     // m_pm's rotation: column j is the partner's axis j in the mover frame
    float m_absR[3][3] = {};  // |m_r| + 1e-6
    Entry m_stack[YNarrowPhase::kStackEntries];
    int m_top = 0;
    int32_t m_refused = 0;
};

/// A face of a mesh, taken into another frame.
YTriangle FaceIn(const YCollisionMesh& mesh, uint32_t face, const YMatrix34* into)
{
    YTriangle t;
    for (int i = 0; i < 3; ++i) {
        const uint32_t v = mesh.faceVertices[3 * face + i];
        const float* p = mesh.positions + 3 * size_t(v);
        if (into)
            into->TransformPoint(p, t.v[i]);
        else
            std::memcpy(t.v[i], p, sizeof t.v[i]);
    }
    const float* n = mesh.faceNormals + 3 * size_t(face);
    if (into) {
        // Rotation only, no translation and no renormalising; the facing tests compare dot
        // products with zero, so the length does not matter to them.
        for (int k = 0; k < 3; ++k)
            t.n[k] = n[0] * into->m[k] + n[1] * into->m[3 + k] + n[2] * into->m[6 + k];
    } else {
        std::memcpy(t.n, n, sizeof t.n);
    }
    return t;
}

// FaceIn indexes without checks, so this has to pass before it is called.
bool FaceUsable(const YCollisionMesh& mesh, uint32_t face)
{
    if (face >= mesh.faceCount || (mesh.faceFlags[face] & 0x80))
        return false;
    for (int i = 0; i < 3; ++i) {
        if (mesh.faceVertices[3 * face + i] >= mesh.vertexCount)
            return false;
    }
    return true;
}

// Depth-first walk over pairs of records. The inner loop keeps one child in hand and stacks its
// sibling until the pair is separated, is settled by a triangle or runs off the data; the outer
// loop then takes the next stacked pair. The result counts refusals from Descend as well.
int32_t Traversal::Run(const YMatrix34& moverWorld, const YMatrix34& moverInverse, const YMatrix34& partnerWorld,
                       const YMatrix34& partnerInverse)
{
    if (!m_mover.mesh.Usable() || !m_partner.mesh.Usable())
        return 0;
    YMatrix34::Multiply(m_mp, partnerInverse, moverWorld);
    YMatrix34::Multiply(m_pm, moverInverse, partnerWorld);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            m_r[i][j] = m_pm.m[3 * j + i];
            // The small addend widens the projected radii, so rounding cannot separate touching
            // boxes when two edges are nearly parallel and their cross product is close to zero.
            m_absR[i][j] = std::fabs(m_r[i][j]) + 1e-6f;
        }
    }

    const Box ra = m_mover.At(0);
    const Box rb = m_partner.At(0);
    if (m_treeForm && !ra.Leaf() && !rb.Leaf() && RootsSeparated(ra, rb))
        return 0;

    Push(0, 0);
    while (m_top > 0) {
        // A copy is needed, since Descend reuses the slot just popped for its own entries.
        const Entry e = m_stack[--m_top];
        uint32_t a = e.a;
        uint32_t b = e.b;
        for (;;) {
            const Box A = m_mover.At(a);
            const Box B = m_partner.At(b);
            // Between two bodies a face that faces away from the other
            // body's origin does not drive, but the faces on the other
            // side still may: the descent goes on into that side.
            bool splitMover = false;
            bool splitPartner = false;
            if (A.Leaf()) {
                // True means the mover's triangle is dealt with and the pair is finished. False
                // comes only in the tree form, from the facing filter.
                if (MoverTriangleDrives(A, b))
                    break;
                if (B.Leaf()) {
                    PartnerTriangleDrives(a, B);
                    break;
                }
                splitPartner = true;
            } else if (B.Leaf()) {
                // In the stack form a level leaf ends the pair whether or not its face drove; in
                // the tree form a dropped face sends the walk on into the mover's boxes.
                if (PartnerTriangleDrives(a, B) || !m_treeForm)
                    break;
                splitMover = true;
            }
            if (BoxesSeparated(A, B))
                break;
            const uint64_t secondA = Tree::Second(a, A);
            const uint64_t secondB = Tree::Second(b, B);
            // A leaf cannot be split, so the other side must be. Between two internal boxes a tie
            // splits the mover, and a NaN measure fails the comparison and splits the partner.
            if (splitPartner || (!splitMover && !(Measure(B) <= Measure(A)))) {
                // The second child does not lie before the first, so if the first does not fit,
                // neither does the second.
                if (!m_partner.Valid(Tree::First(b)))
                    break;
                if (secondB <= UINT32_MAX && m_partner.Valid(static_cast<uint32_t>(secondB)))
                    Push(a, static_cast<uint32_t>(secondB));
                b = Tree::First(b);
            } else {
                if (!m_mover.Valid(Tree::First(a)))
                    break;
                if (secondA <= UINT32_MAX && m_mover.Valid(static_cast<uint32_t>(secondA)))
                    Push(static_cast<uint32_t>(secondA), b);
                a = Tree::First(a);
            }
        }
    }
    return m_refused;
}

bool Traversal::BoxesSeparated(const Box& a, const Box& b) const
{
    float t[3];
    m_pm.TransformPoint(b.c, t);
    for (int k = 0; k < 3; ++k)
        t[k] -= a.c[k];
    for (int i = 0; i < 3; ++i) {
        const float r = m_absR[i][0] * b.h[0] + m_absR[i][1] * b.h[1] + m_absR[i][2] * b.h[2] + a.h[i];
        if (Beyond(t[i], r))
            return true;
    }
    for (int j = 0; j < 3; ++j) {
        const float r = m_absR[0][j] * a.h[0] + m_absR[1][j] * a.h[1] + m_absR[2][j] * a.h[2] + b.h[j];
        if (Beyond(m_r[0][j] * t[0] + m_r[1][j] * t[1] + m_r[2][j] * t[2], r))
            return true;
    }
    return false;
}

bool Traversal::RootsSeparated(const Box& a, const Box& b) const
{
    if (BoxesSeparated(a, b))
        return true;
    float t[3];
    m_pm.TransformPoint(b.c, t);
    for (int k = 0; k < 3; ++k)
        t[k] -= a.c[k];
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = a.h[i1] * m_absR[i2][j] + a.h[i2] * m_absR[i1][j];
            const float rb = b.h[j1] * m_absR[i][j2] + b.h[j2] * m_absR[i][j1];
            // t projected on mover axis i crossed with partner axis j; for i = j = 0 that is t[2]
            // · r[1][0] - t[1] · r[2][0].
            if (Beyond(t[i2] * m_r[i1][j] - t[i1] * m_r[i2][j], ra + rb))
                return true;
        }
    }
    return false;
}

// The origin's height over the face's plane is -n·v0: with normal (0, 1, 0), a first vertex at y =
// -2 gives 2 and the face drives; at y = 2 it gives -2 and is dropped, as are zero and NaN. An
// unusable face answers true, which ends the pair without a contact.
bool Traversal::PartnerTriangleDrives(uint32_t a, const Box& leaf)
{
    const uint32_t face = leaf.Face();
    if (!FaceUsable(m_partner.mesh, face))
        return true;
    const YTriangle d = FaceIn(m_partner.mesh, face, &m_pm);
    if (!(-yvec3::Dot(d.n, d.v[0]) > 0.0f))
        return false;  // the mover's origin is not strictly in front of the face
    Descend(d, false, face, a);
    return true;
}

bool Traversal::MoverTriangleDrives(const Box& leaf, uint32_t b)
{
    const uint32_t face = leaf.Face();
    if (!FaceUsable(m_mover.mesh, face))
        return true;
    const YTriangle d = FaceIn(m_mover.mesh, face, &m_mp);
    // The stack form skips this test; there Descend checks the mover's first vertex against each
    // level face it reaches.
    if (m_treeForm && !(-yvec3::Dot(d.n, d.v[0]) > 0.0f))
        return false;  // the partner's origin is not strictly in front of the face
    Descend(d, true, face, b);
    return true;
}

// Tests the box axes and the triangle's plane but no edge axes, so false can still be a miss,
// which the triangle pair test settles at the leaf.
bool Traversal::TriangleMissesBox(const YTriangle& d, const Box& box)
{
    for (int k = 0; k < 3; ++k) {
        const float v0 = d.v[0][k] - box.c[k];
        const float v1 = d.v[1][k] - box.c[k];
        const float v2 = d.v[2][k] - box.c[k];
        const float lo = std::fmin(v0, std::fmin(v1, v2));
        const float hi = std::fmax(v0, std::fmax(v1, v2));
        if (lo > box.h[k] || hi < -box.h[k])
            return true;
    }
    float rel[3];
    for (int k = 0; k < 3; ++k)
        rel[k] = d.v[0][k] - box.c[k];
    // s is the box centre's height over the triangle's plane, and n·corner added to it gives a
    // corner's height. vmin is the lowest corner along the normal, vmax the highest. With normal
    // (0, 0, 1), half height 1 and the centre 0.5 under the plane, they lie at -1.5 and 0.5, so
    // the box is kept. A box whose top just reaches the plane from behind counts as a miss.
    const float s = -yvec3::Dot(d.n, rel);
    float vmin[3], vmax[3];
    for (int k = 0; k < 3; ++k) {
        if (d.n[k] > 0.0f) {
            vmin[k] = -box.h[k];
            vmax[k] = box.h[k];
        } else {
            vmin[k] = box.h[k];
            vmax[k] = -box.h[k];
        }
    }
    return yvec3::Dot(d.n, vmin) + s > 0.0f || yvec3::Dot(d.n, vmax) + s <= 0.0f;
}

void Traversal::Descend(const YTriangle& d, bool moverDrives, uint32_t drivingFace, uint32_t start)
{
    const Tree& tree = moverDrives ? m_partner : m_mover;
    // The triangle's own stack lives above the pair stack's top.
    const int base = m_top;
    int top = base;
    auto push = [&](uint32_t at) {
        if (top >= YNarrowPhase::kStackEntries) {
            ++m_refused;
            return;
        }
        m_stack[top++] = {at, 0};
    };
    push(start);
    while (top > base) {
        uint32_t at = m_stack[--top].a;
        for (;;) {
            const Box box = tree.At(at);
            // A leaf's own box is not tested; its face goes straight to the filters.
            if (box.Leaf()) {
                const uint32_t face = box.Face();
                if (!FaceUsable(tree.mesh, face))
                    break;
                const YTriangle r = FaceIn(tree.mesh, face, nullptr);
                // The negated <= also drops a NaN; faces at right angles, with dot 0, stay.
                if (!(yvec3::Dot(d.n, r.n) <= 0.0f))
                    break;  // the faces look the same way
                if (moverDrives && !m_treeForm) {
                    const float rel[3] = {d.v[0][0] - r.v[0][0], d.v[0][1] - r.v[0][1], d.v[0][2] - r.v[0][2]};
                    if (!(yvec3::Dot(rel, r.n) > 0.0f))
                        break;  // the mover's first vertex is not in front of the level face
                }
                YContactPair pair;
                pair.points = YTrianglePair::Intersect(d, r);
                if (pair.points.count > 0) {
                    // Points at d and the local r, so a response must copy what it wants to keep
                    // after OnPair returns.
                    pair.driving = &d;
                    pair.reached = &r;
                    pair.moverDrives = moverDrives;
                    // drivingFace belongs to whichever side drove, so the two face numbers are
                    // sorted back to their own meshes before flags and normals are looked up.
                    pair.moverFace = moverDrives ? drivingFace : face;
                    pair.partnerFace = moverDrives ? face : drivingFace;
                    pair.partnerFlags = m_partner.mesh.faceFlags[pair.partnerFace];
                    pair.partnerNormal = m_partner.mesh.faceNormals + 3 * size_t(pair.partnerFace);
                    pair.moverNormal = m_mover.mesh.faceNormals + 3 * size_t(pair.moverFace);
                    m_response.OnPair(pair);
                }
                break;
            }
            if (TriangleMissesBox(d, box))
                break;
            const uint64_t second = Tree::Second(at, box);
            if (!tree.Valid(Tree::First(at)))
                break;
            if (second <= UINT32_MAX && tree.Valid(static_cast<uint32_t>(second)))
                push(static_cast<uint32_t>(second));
            at = Tree::First(at);
        }
    }
}

}  // namespace

int32_t YNarrowPhase::Collide(const YCollisionMesh& mover, const YMatrix34& moverWorld, const YMatrix34& moverInverse,
                              const YCollisionMesh& partner, const YMatrix34& partnerWorld,
                              const YMatrix34& partnerInverse, bool tree, YPairResponse& response)
{
    // A new Traversal starts with an empty stack and a refusal count of 0.
    Traversal t(mover, partner, tree, response);
    return t.Run(moverWorld, moverInverse, partnerWorld, partnerInverse);
}

YCollisionMesh CollisionMeshOf(const YSceneNode* node)
{
    // The IsA test must precede the static_cast below, which checks nothing itself.
    if (!node || !node->visual || !node->visual->IsA(kClassMesh))
        return YCollisionMesh{};
    return YCollisionMesh::From(*static_cast<const YMeshObject*>(node->visual));
}

// A node without collision data is not caught here: its arrays come back empty and Run returns
// before reading a record.
void CollideBodiesStack(YPhysicsHost& app, YContactRecord& mover, YContactSide& partner)
{
    if (!mover.owner || !mover.node || !partner.node)
        return;
    const YCollisionMesh moverMesh = CollisionMeshOf(mover.node);
    const YCollisionMesh levelMesh = CollisionMeshOf(partner.node);
    YLevelContactResponse response(app, *mover.owner, mover.node->world, partner.node->world);
    YNarrowPhase::Collide(moverMesh, mover.node->world, mover.node->invWorld, levelMesh, partner.node->world,
                          partner.node->invWorld, false, response);
}

void CollideBodiesTree(YPhysicsHost& app, YContactRecord& mover, YContactRecord& partner)
{
    if (!mover.owner || !partner.owner || !mover.node || !partner.node)
        return;
    const YCollisionMesh moverMesh = CollisionMeshOf(mover.node);
    const YCollisionMesh partnerMesh = CollisionMeshOf(partner.node);
    YBodyContactResponse response(app, mover, partner, mover.node->world, partner.node->world);
    // Passing true turns on the root test, the facing filter on mover triangles and the further
    // descent after a dropped face.
    YNarrowPhase::Collide(moverMesh, mover.node->world, mover.node->invWorld, partnerMesh, partner.node->world,
                          partner.node->invWorld, true, response);
}

void CollideBodies(YPhysicsHost& app, YContactSide& mover, YContactSide& partner)
{
    if (mover.mode == 0)
        return;  // the mover is always a body
    // The mode test above must come first, as the cast is valid only for a side that really is a
    // YContactRecord.
    YContactRecord& m = static_cast<YContactRecord&>(mover);
    if (partner.mode != 0)
        CollideBodiesTree(app, m, static_cast<YContactRecord&>(partner));
    else
        CollideBodiesStack(app, m, partner);
}
