#include "vehicles/YNarrowPhase.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/YMatrix34.h"
#include "tests/vehicles/CollisionShapes.h"

namespace {

// A collision mesh written by hand: faces and a packed box tree of 28-byte
// little-endian records.
struct Mesh {
    std::vector<float> positions;
    std::vector<uint8_t> flags;
    std::vector<float> normals;
    std::vector<uint16_t> faces;
    std::vector<uint8_t> tree;

    uint32_t AddFace(std::vector<float> a, std::vector<float> b, std::vector<float> c, std::vector<float> n,
                     uint8_t f = 0)
    {
        const uint16_t base = static_cast<uint16_t>(positions.size() / 3);
        for (const auto& v : {a, b, c})
            positions.insert(positions.end(), v.begin(), v.end());
        normals.insert(normals.end(), n.begin(), n.end());
        faces.insert(faces.end(), {base, uint16_t(base + 1), uint16_t(base + 2)});
        flags.push_back(f);
        return static_cast<uint32_t>(flags.size() - 1);
    }

    static void Word(std::vector<uint8_t>& out, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    static void Float(std::vector<uint8_t>& out, float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        Word(out, v);
    }
    static std::vector<uint8_t> Record(int32_t link, const float c[3], const float h[3])
    {
        std::vector<uint8_t> r;
        Word(r, static_cast<uint32_t>(link));
        for (int k = 0; k < 3; ++k)
            Float(r, c[k]);
        for (int k = 0; k < 3; ++k)
            Float(r, h[k]);
        return r;
    }
    /// A leaf record of face f with the box (c, h).
    static std::vector<uint8_t> Leaf(uint32_t f, const float c[3], const float h[3])
    {
        return Record(static_cast<int32_t>(f | 0x80000000u), c, h);
    }
    /// An internal record over two packed subtrees.
    static std::vector<uint8_t> Node(const float c[3], const float h[3], const std::vector<uint8_t>& first,
                                     const std::vector<uint8_t>& second)
    {
        std::vector<uint8_t> r = Record(static_cast<int32_t>(first.size()), c, h);
        r.insert(r.end(), first.begin(), first.end());
        r.insert(r.end(), second.begin(), second.end());
        return r;
    }

    YCollisionMesh View() const
    {
        YCollisionMesh m;
        m.positions = positions.data();
        m.vertexCount = static_cast<uint32_t>(positions.size() / 3);
        m.faceFlags = flags.data();
        m.faceNormals = normals.data();
        m.faceVertices = faces.data();
        m.faceCount = static_cast<uint32_t>(flags.size());
        m.tree = tree.data();
        m.treeBytes = static_cast<uint32_t>(tree.size());
        return m;
    }
};

const float kBig[3] = {5, 5, 0};
const float kOrigin[3] = {0, 0, 0};

// The level: the square |x|, |y| <= 5 at z = 0 as two upward faces under
// one box.
Mesh Floor(uint8_t faceFlags = 0)
{
    Mesh m;
    m.AddFace({-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {0, 0, 1}, faceFlags);
    m.AddFace({-5, -5, 0}, {5, 5, 0}, {-5, 5, 0}, {0, 0, 1}, faceFlags);
    m.tree = Mesh::Node(kOrigin, kBig, Mesh::Leaf(0, kOrigin, kBig), Mesh::Leaf(1, kOrigin, kBig));
    return m;
}

const float kInvSqrt3 = 0.57735027f;

// The mover: one tilted face whose first vertex is 0.5 above its origin and
// the others 0.5 below, facing down; a lone leaf.
Mesh Tilted(std::vector<float> normal = {-kInvSqrt3, -kInvSqrt3, -kInvSqrt3}, uint8_t faceFlags = 0)
{
    Mesh m;
    m.AddFace({0, 0, 0.5f}, {1, 0, -0.5f}, {0, 1, -0.5f}, normal, faceFlags);
    const float c[3] = {0.5f, 0.5f, 0}, h[3] = {0.5f, 0.5f, 0.5f};
    m.tree = Mesh::Leaf(0, c, h);
    return m;
}

YMatrix34 At(float x, float y, float z)
{
    YMatrix34 m;
    m.SetIdentity();
    m.m[9] = x;
    m.m[10] = y;
    m.m[11] = z;
    return m;
}

struct Recorder : YPairResponse {
    void OnPair(const YContactPair& p) override
    {
        pairs.push_back(p);
        for (int i = 0; i < p.points.count; ++i)
            points.push_back({p.points.points[i][0], p.points.points[i][1], p.points.points[i][2]});
    }
    std::vector<YContactPair> pairs;
    std::vector<std::vector<float>> points;
};

int32_t Collide(const Mesh& mover, const YMatrix34& mw, const Mesh& partner, const YMatrix34& pw, bool tree,
                Recorder& rec)
{
    YMatrix34 mi, pi;
    YMatrix34::Inverse(mi, mw);
    YMatrix34::Inverse(pi, pw);
    return YNarrowPhase::Collide(mover.View(), mw, mi, partner.View(), pw, pi, tree, rec);
}

}  // namespace

TEST(YNarrowPhase, MultiplyTakesTheRightOperandFirst)
{
    // The narrow phase forms inverse(partner) x mover: a mover-local point
    // goes through the mover's world matrix first.
    YMatrix34 mover = At(1, 2, 3), partner = At(10, 0, 0), inv, mp;
    const float quarter[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // rows: x -> y, y -> -x
    std::memcpy(mover.m, quarter, sizeof quarter);
    YMatrix34::Inverse(inv, partner);
    YMatrix34::Multiply(mp, inv, mover);
    const float p[3] = {1, 0, 0};
    float out[3];
    mp.TransformPoint(p, out);
    EXPECT_NEAR(out[0], 1 - 10, 1e-5f);
    EXPECT_NEAR(out[1], 2 + 1, 1e-5f);
    EXPECT_NEAR(out[2], 3, 1e-5f);
}

TEST(YNarrowPhase, AgainstTheLevelTable)
{
    struct Row {
        const char* name;
        Mesh mover;
        float z;
        Mesh level;
        size_t pairs;
    };
    std::vector<Row> rows = {
        // The face crosses z = 0 over both floor faces.
        {"crossing", Tilted(), 0, Floor(), 2},
        {"separated by a hair", Tilted(), 0.5f + 1e-4f, Floor(), 0},
        {"level faces without collision", Tilted(), 0, Floor(0x80), 0},
        {"mover face without collision", Tilted({-kInvSqrt3, -kInvSqrt3, -kInvSqrt3}, 0x80), 0, Floor(), 0},
        {"material bits do not matter", Tilted(), 0, Floor(0x5F), 2},
        {"normals the same way", Tilted({kInvSqrt3, kInvSqrt3, kInvSqrt3}), 0, Floor(), 0},
        // First vertex exactly on the level plane: not tested although the
        // face reaches below it.
        {"first vertex on the level face", Tilted(), -0.5f, Floor(), 0},
        {"first vertex just above", Tilted(), -0.5f + 1e-3f, Floor(), 2},
    };
    // A vertical face with a horizontal normal: perpendicular normals pass.
    Mesh upright;
    upright.AddFace({0, 0, 0.5f}, {0, 1, -0.5f}, {0, -1, -0.5f}, {1, 0, 0});
    const float uc[3] = {0, 0, 0}, uh[3] = {0, 1, 0.5f};
    upright.tree = Mesh::Leaf(0, uc, uh);
    rows.push_back({"perpendicular normals", upright, 0, Floor(), 2});
    for (Row& r : rows) {
        SCOPED_TRACE(r.name);
        Recorder rec;
        EXPECT_EQ(Collide(r.mover, At(0.2f, 0.2f, r.z), r.level, At(0, 0, 0), false, rec), 0);
        ASSERT_EQ(rec.pairs.size(), r.pairs);
        for (const YContactPair& p : rec.pairs) {
            EXPECT_TRUE(p.moverDrives);  // the mover is a lone leaf
            EXPECT_EQ(p.points.count, 2);
            EXPECT_EQ(p.partnerFlags, r.level.flags[p.partnerFace]);
        }
        for (const auto& pt : rec.points)
            EXPECT_NEAR(pt[2], 0.0f, 1e-6f);  // in the level's frame, on its plane
    }
}

namespace {

// Two copies of the tilted face under one root (a body), with boxes of
// the given half extents around (0, 0, -0.1).
Mesh TwoTilted(const float half[3])
{
    Mesh m;
    for (int i = 0; i < 2; ++i)
        m.AddFace({0, 0, 0.5f}, {1, 0, -0.5f}, {0, 1, -0.5f}, {-kInvSqrt3, -kInvSqrt3, -kInvSqrt3});
    const float c[3] = {0, 0, -0.1f};
    m.tree = Mesh::Node(c, half, Mesh::Leaf(0, c, half), Mesh::Leaf(1, c, half));
    return m;
}

std::vector<std::pair<uint32_t, uint32_t>> Order(const Recorder& rec)
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const YContactPair& p : rec.pairs)
        out.push_back({p.moverFace, p.partnerFace});
    return out;
}

}  // namespace

TEST(YNarrowPhase, EqualMeasuresSplitTheMoverFirstAndFirstChildrenComeFirst)
{
    const float same[3] = {5, 5, 0};  // the floor's measure, 25
    Recorder rec;
    // Mover 0.1 above the floor body: both origins in front of the other's faces.
    EXPECT_EQ(Collide(TwoTilted(same), At(0.2f, 0.2f, 0.1f), Floor(), At(0, 0, 0), true, rec), 0);
    using V = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(Order(rec), (V{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    for (const YContactPair& p : rec.pairs)
        EXPECT_TRUE(p.moverDrives);

    // A larger partner box is split first: its faces drive through the mover.
    const float smaller[3] = {3, 3, 0.6f};  // measure 12.6
    Recorder rec2;
    Collide(TwoTilted(smaller), At(0.2f, 0.2f, 0.1f), Floor(), At(0, 0, 0), true, rec2);
    EXPECT_EQ(Order(rec2), (V{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    for (const YContactPair& p : rec2.pairs) {
        EXPECT_FALSE(p.moverDrives);
        for (int i = 0; i < p.points.count; ++i)  // in the mover's frame: the floor at z = -0.1
            EXPECT_NEAR(p.points.points[i][2], -0.1f, 1e-6f);
    }
}

TEST(YNarrowPhase, APartnerFaceThroughTheMoverOriginIsDropped)
{
    const float same[3] = {1, 1, 0.6f};  // smaller than the floor's: the floor drives
    struct {
        const char* name;
        float z;
        bool any;
    } rows[] = {
        {"origin on the level plane", 0.0f, false},
        {"origin just above", 0.01f, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Mesh mover = TwoTilted(same);
        Recorder rec;
        Collide(mover, At(0.2f, 0.2f, r.z), Floor(), At(0, 0, 0), false, rec);
        EXPECT_EQ(!rec.pairs.empty(), r.any);
        for (const YContactPair& p : rec.pairs)
            EXPECT_FALSE(p.moverDrives);
    }
}

TEST(YNarrowPhase, RootTestOnlyInTheTreeForm)
{
    // Root boxes that do not hold the faces: far apart in x. The tree form
    // stops at the 15-axis root test; the stack form still descends (the
    // pair loop's box test sees the same roots, so it stops there too);
    // single-leaf roots skip the root test.
    const float half[3] = {0.5f, 0.5f, 0.5f};
    Mesh mover;
    mover.AddFace({0, 0, 0.5f}, {1, 0, -0.5f}, {0, 1, -0.5f}, {-kInvSqrt3, -kInvSqrt3, -kInvSqrt3});
    mover.AddFace({0, 0, 0.5f}, {1, 0, -0.5f}, {0, 1, -0.5f}, {-kInvSqrt3, -kInvSqrt3, -kInvSqrt3});
    const float far[3] = {-20, 0, 0};
    mover.tree = Mesh::Node(far, half, Mesh::Leaf(0, far, half), Mesh::Leaf(1, far, half));
    Recorder tree, stack;
    Collide(mover, At(0.2f, 0.2f, 0.1f), Floor(), At(0, 0, 0), true, tree);
    EXPECT_TRUE(tree.pairs.empty());
    Collide(mover, At(0.2f, 0.2f, 0.1f), Floor(), At(0, 0, 0), false, stack);
    EXPECT_TRUE(stack.pairs.empty());

    Mesh lone = Tilted();
    lone.tree = Mesh::Leaf(0, far, half);  // a leaf box is never tested
    Mesh floorLeaf;
    floorLeaf.AddFace({-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {0, 0, 1});
    floorLeaf.tree = Mesh::Leaf(0, far, half);
    Recorder leaves;
    Collide(lone, At(0.2f, 0.2f, 0.1f), floorLeaf, At(0, 0, 0), true, leaves);
    EXPECT_EQ(leaves.pairs.size(), 1u);
}

TEST(YNarrowPhase, DeepTreesFitTheStackAndReachEveryFace)
{
    // A chain of depth 64 (the loader's limit): every internal node holds a
    // leaf first and the rest of the chain second; all 64 faces are copies
    // of one floor face.
    auto chain = [](const float h[3]) {
        Mesh m;
        for (int i = 0; i < 64; ++i)
            m.AddFace({-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {0, 0, 1});
        std::vector<uint8_t> t = Mesh::Leaf(63, kOrigin, h);
        for (int i = 62; i >= 0; --i)
            t = Mesh::Node(kOrigin, h, Mesh::Leaf(static_cast<uint32_t>(i), kOrigin, h), t);
        m.tree = t;
        return m;
    };
    const float h[3] = {5, 5, 0};
    Mesh level = chain(h);
    Recorder rec;
    EXPECT_EQ(Collide(Tilted(), At(0.2f, 0.2f, 0), level, At(0, 0, 0), false, rec), 0);
    ASSERT_EQ(rec.pairs.size(), 64u);
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(rec.pairs[i].partnerFace, i);  // first children first

    // Both sides 64 deep (the mover's faces turned down): no push refused.
    Mesh mover = chain(h);
    for (size_t i = 0; i < mover.normals.size(); i += 3)
        mover.normals[i + 2] = -1.0f;
    Recorder both;
    EXPECT_EQ(Collide(mover, At(0, 0, 0.5f), level, At(0, 0, 0), true, both), 0);
}

TEST(YNarrowPhase, BadTreeLinksAreSkipped)
{
    // An internal root whose second child lies beyond the data, and a leaf
    // naming a face that does not exist: nothing read outside, no pairs from them.
    Mesh level = Floor();
    level.tree = Mesh::Node(kOrigin, kBig, Mesh::Leaf(0, kOrigin, kBig), Mesh::Leaf(7, kOrigin, kBig));
    uint32_t link = 1000;
    std::memcpy(level.tree.data(), &link, 4);
    Recorder rec;
    Collide(Tilted(), At(0.2f, 0.2f, 0), level, At(0, 0, 0), false, rec);
    ASSERT_EQ(rec.pairs.size(), 1u);
    EXPECT_EQ(rec.pairs[0].partnerFace, 0u);
}

TEST(YNarrowPhase, BoxesThatOnlyTouchAreNotSeparated)
{
    // The mover's boxes sit above its faces: their bottom is at the mover's
    // z + 0.5 - 0.75. At z = 0.25 the root boxes touch the floor's flat box
    // (|t| = 0.75 on the mover's z axis, r = 0.75 plus the 1e-6 padding of
    // the rotation): the descent goes on and finds the crossing faces; 1/64
    // higher they are separated and nothing is found.
    struct {
        float z;
        bool found;
    } rows[] = {{0.25f, true}, {0.25f + 1.0f / 64, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.z);
        Mesh mover;
        for (int i = 0; i < 2; ++i)
            mover.AddFace({0, 0, 0.5f}, {1, 0, -0.5f}, {0, 1, -0.5f}, {-kInvSqrt3, -kInvSqrt3, -kInvSqrt3});
        const float c[3] = {0, 0, 0.5f}, h[3] = {5, 5, 0.75f};
        mover.tree = Mesh::Node(c, h, Mesh::Leaf(0, c, h), Mesh::Leaf(1, c, h));
        for (bool tree : {true, false}) {
            Recorder rec;
            Collide(mover, At(0.2f, 0.2f, r.z), Floor(), At(0, 0, 0), tree, rec);
            EXPECT_EQ(!rec.pairs.empty(), r.found) << (tree ? "tree" : "stack");
        }
    }
}

TEST(YNarrowPhase, FlushAlignedBoxesNoseToTailTouch)
{
    // Two car-like boxes, origins inside them, the partner straight ahead
    // of the mover and overlapping it by a few centimetres: every crossing
    // lies along edges in the other box's side planes. The only faces with
    // the other origin in front of them are the two meeting ends, which are
    // parallel; the side faces of the other box must still be tried.
    const float lo[3] = {-0.9f, -2.0f, -0.1f}, hi[3] = {0.9f, 2.0f, 0.5f};
    std::unique_ptr<YMeshObject> box(physshapes::BoxMesh(lo, hi));
    const YCollisionMesh mesh = YCollisionMesh::From(*box);
    ASSERT_TRUE(mesh.Usable());
    for (float lift : {0.0f, 1e-4f}) {
        SCOPED_TRACE(lift);
        Recorder rec;
        YMatrix34 mw = At(0.3f, -60.2f, 0.4f), pw = At(0.3f, -56.25f, 0.4f + lift), mi, pi;
        YMatrix34::Inverse(mi, mw);
        YMatrix34::Inverse(pi, pw);
        EXPECT_EQ(YNarrowPhase::Collide(mesh, mw, mi, mesh, pw, pi, true, rec), 0);
        EXPECT_FALSE(rec.pairs.empty());
        bool frontDrove = false;
        for (const YContactPair& p : rec.pairs)
            frontDrove |= p.moverDrives && (p.moverFace == 6 || p.moverFace == 7);  // the +y faces
        EXPECT_TRUE(frontDrove);  // the mover's nose against the partner's sides
    }
}
