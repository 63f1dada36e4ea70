// A crate body falling onto a floor through the real collision road: the
// node walk, the narrow phase over packed face trees, the level response,
// contact application and the integration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "core/YMatrix34.h"
#include "scene/YNodePool.h"
#include "scene/YSceneNode.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/vehicles/PhysicsTestHost.h"
#include "vehicles/YNarrowPhase.h"
#include "vehicles/YPhysicsMath.h"
#include "vehicles/YRigidBody.h"

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutF(std::vector<uint8_t>& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(out, v);
}

/// A packed tree over the faces: split at the median centroid along the
/// widest axis of the boxes' bounds.
std::vector<uint8_t> BuildTree(const YMeshObject& m, std::vector<uint32_t> faces)
{
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (uint32_t f : faces)
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) {
                const float v = m.positions[3 * m.faceVertices[3 * f + i] + k];
                lo[k] = std::min(lo[k], v);
                hi[k] = std::max(hi[k], v);
            }
    std::vector<uint8_t> out;
    auto header = [&](int32_t link) {
        Put32(out, static_cast<uint32_t>(link));
        for (int k = 0; k < 3; ++k)
            PutF(out, 0.5f * (lo[k] + hi[k]));
        for (int k = 0; k < 3; ++k)
            PutF(out, 0.5f * (hi[k] - lo[k]));
    };
    if (faces.size() == 1) {
        header(static_cast<int32_t>(faces[0] | 0x80000000u));
        return out;
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (hi[k] - lo[k] > hi[axis] - lo[axis])
            axis = k;
    auto centroid = [&](uint32_t f) {
        float s = 0;
        for (int i = 0; i < 3; ++i)
            s += m.positions[3 * m.faceVertices[3 * f + i] + axis];
        return s;
    };
    std::sort(faces.begin(), faces.end(), [&](uint32_t a, uint32_t b) { return centroid(a) < centroid(b); });
    const size_t half = faces.size() / 2;
    const std::vector<uint8_t> first = BuildTree(m, {faces.begin(), faces.begin() + half});
    const std::vector<uint8_t> second = BuildTree(m, {faces.begin() + half, faces.end()});
    header(static_cast<int32_t>(first.size()));
    out.insert(out.end(), first.begin(), first.end());
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

void AddQuad(YMeshObject& m, const float (&v)[4][3], const float n[3])
{
    const uint16_t base = static_cast<uint16_t>(m.positions.size() / 3);
    for (const auto& p : v)
        m.positions.insert(m.positions.end(), p, p + 3);
    for (uint16_t t : {0, 1, 2, 0, 2, 3})
        m.faceVertices.push_back(static_cast<uint16_t>(base + t));
    for (int i = 0; i < 2; ++i) {
        m.faceNormals.insert(m.faceNormals.end(), n, n + 3);
        m.faceFlags.push_back(4);  // material 4
    }
}

YMeshObject* Finish(YMeshObject* m)
{
    m->flags = 0x0100;
    m->vertexCount = static_cast<uint32_t>(m->positions.size() / 3);
    m->faceCount = static_cast<uint32_t>(m->faceFlags.size());
    std::vector<uint32_t> all(m->faceCount);
    std::iota(all.begin(), all.end(), 0u);
    m->faceTree = BuildTree(*m, all);
    m->treeBytes = static_cast<uint32_t>(m->faceTree.size());
    return m;
}

/// A cube of side 2h centred on the origin, outward normals, counter-clockwise seen from outside.
YMeshObject* Cube(float h)
{
    auto* m = new YMeshObject(nullptr);
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            float n[3] = {0, 0, 0};
            n[axis] = float(sign);
            float q[4][3];
            const float uu[4] = {-h, h, h, -h}, ww[4] = {-h, -h, h, h};
            for (int i = 0; i < 4; ++i) {
                q[i][axis] = sign * h;
                q[i][u] = uu[i];
                q[i][w] = sign > 0 ? ww[i] : -ww[i];
            }
            AddQuad(*m, q, n);
        }
    }
    return Finish(m);
}

YMeshObject* FloorMesh(float half)
{
    auto* m = new YMeshObject(nullptr);
    const float q[4][3] = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    const float up[3] = {0, 0, 1};
    AddQuad(*m, q, up);
    return Finish(m);
}

/// The level's side of the walk: every static test goes to the one floor node.
struct FloorSink : YCollisionSink {
    FloorSink(PhysicsTestHost& h, YSceneNode* f) : host(h), floor(f) {}
    void CollideBodies(YContactSide& a, YContactSide& b, bool tree) override
    {
        if (!tree)
            CollideBodiesStack(host, static_cast<YContactRecord&>(a), b);
    }
    void CollideWithStaticNodes(YContactSide& record) override
    {
        YContactSide partner;
        partner.node = floor;
        CollideBodiesStack(host, static_cast<YContactRecord&>(record), partner);
    }
    PhysicsTestHost& host;
    YSceneNode* floor;
};

struct Drop {
    PhysicsTestHost host;
    YNodePool pool;
    YSceneNode* floor = nullptr;
    YSceneNode* crateNode = nullptr;
    FloorSink sink{host, nullptr};
    YRigidBody body{&host};

    Drop(float z, float roll, float yaw, float elasticity, float friction = 0.8f)
    {
        floor = pool.Alloc(false);
        floor->SetVisual(FloorMesh(50));
        YMatrix34 id;
        id.SetIdentity();
        floor->SetTransform(id);
        floor->MarkMeshCollision();
        floor->MarkCollisionSubtree();
        sink.floor = floor;
        host.sink = &sink;

        crateNode = pool.Alloc(false);
        crateNode->SetVisual(Cube(0.6f));
        crateNode->radius = 1.04f;
        // Rows are the images of the axes: roll about x, then yaw about z.
        const float cr = std::cos(roll), sr = std::sin(roll), cy = std::cos(yaw), sy = std::sin(yaw);
        const float rx[9] = {1, 0, 0, 0, cr, sr, 0, -sr, cr};
        const float rz[9] = {cy, sy, 0, -sy, cy, 0, 0, 0, 1};
        YMatrix34 m;
        m.SetIdentity();
        Mul3x3(rx, rz, m.m);
        m.m[11] = z;
        crateNode->SetTransform(m);
        crateNode->MarkMeshCollision();
        crateNode->MarkCollisionSubtree();

        YRigidBody::Params p;
        p.mass = 80;
        p.inertia[0] = p.inertia[1] = p.inertia[2] = 0.24f;
        p.friction = friction;
        p.elasticity = elasticity;
        p.flags = 0x1;
        body.LoadParams(&p);
        body.AttachNode(crateNode);
        body.flags = 0;  // stepped
    }
    ~Drop()
    {
        pool.Free(crateNode);
        pool.Free(floor);
    }

    void Step(int n)
    {
        body.Step(n, 0, 0, 0);
        body.Update(n, 0, 0, 0);
        host.gameTime = float((n + 1) * 5) * 0.001f;
    }

    double Energy() const
    {
        const YRigidBody& b = body;
        double e = -double(b.massProps.mass) * host.constants.gravity * b.state.pos[2];
        for (int k = 0; k < 3; ++k)
            e += 0.5 * b.massProps.mass * double(b.state.vel[k]) * b.state.vel[k] +
                 0.5 * double(b.derived.omega[k]) * b.state.angMom[k];
        return e;
    }
};

float OrthoError(const float r[9])
{
    float rt[9], p[9];
    Transpose3x3(r, rt);
    Mul3x3(rt, r, p);
    float worst = 0.0f;
    for (int i = 0; i < 9; ++i)
        worst = std::fmax(worst, std::fabs(p[i] - (i % 4 == 0 ? 1.0f : 0.0f)));
    return worst;
}

}  // namespace

TEST(BodyDrop, ACrateFallsBouncesAndSettlesFaceDown)
{
    struct {
        const char* name;
        float roll;
        float yaw;
    } rows[] = {
        {"level, turned 30 degrees", 0.0f, float(M_PI) / 6},
        {"rolled 30 degrees onto an edge", float(M_PI) / 6, 0.0f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Drop d(4.0f, r.roll, r.yaw, 0.2f);
        bool touched = false;
        int restStep = -1;
        for (int n = 0; n < 1000; ++n) {
            d.Step(n);
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(std::isfinite(d.body.state.pos[k]) && std::isfinite(d.body.state.vel[k])) << n;
            touched = touched || d.body.state.pos[2] < 1.0f;
            if (restStep < 0 && (d.body.flags & YEntity::kRestRequest))
                restStep = n;
        }
        EXPECT_TRUE(touched);
        // Resting on a face: half its height over the floor, one body axis upright.
        EXPECT_NEAR(d.body.state.pos[2], 0.6f, 0.01f);
        const float* R = d.body.state.rot;
        const float upright = std::fmax(std::fabs(R[6]), std::fmax(std::fabs(R[7]), std::fabs(R[8])));
        EXPECT_GT(upright, 0.999f);
        EXPECT_LT(OrthoError(R), 0.01f);
        // It asks to rest on its own (it had no contact from another body).
        EXPECT_GE(restStep, 0);
        EXPECT_LT(restStep, 800);  // by 4 s of game time
    }
}

TEST(BodyDrop, EnergyNeverGrows)
{
    // Restitution alone never adds energy, up to e = 1. The friction impulse
    // is not clamped to what would stop the sliding, so with high friction
    // a perfectly elastic tumble can gain energy: rows with friction stay
    // below e = 1.
    struct {
        float e;
        float friction;
    } rows[] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}, {0.0f, 0.8f}, {0.5f, 0.8f}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "e " << r.e << " friction " << r.friction);
        Drop d(2.0f, 0.3f, 0.2f, r.e, r.friction);
        const double start = d.Energy();
        double worst = -1e30;
        for (int n = 0; n < 600; ++n) {
            d.Step(n);
            worst = std::max(worst, d.Energy() - start);
        }
        // The push-out lifts the body by its penetration; allow 1 % of the
        // drop's energy.
        EXPECT_LT(worst, 0.01 * start);
    }
}

namespace {

/// Two crates in empty space, the first sliding into the second face to
/// face; each step the first's node is tested against the second's as the
/// car's object contacts do, between the step and update slots.
struct FaceToFace {
    PhysicsTestHost host;
    YNodePool pool;
    YRigidBody a{&host};
    YRigidBody b{&host};

    FaceToFace()
    {
        host.constants.gravity = 0.0f;
        int i = 0;
        for (YRigidBody* body : {&a, &b}) {
            YSceneNode* n = pool.Alloc(false);
            n->SetVisual(Cube(0.6f));
            n->radius = 1.04f;
            YMatrix34 m;
            m.SetIdentity();
            // The second stands on an edge towards the first (turned 45
            // degrees about z) 0.2 away, a little higher.
            if (i == 1) {
                const float c = 0.70710678f;
                const float rz[9] = {c, c, 0, -c, c, 0, 0, 0, 1};
                std::memcpy(m.m, rz, sizeof rz);
            }
            m.m[9] = i == 0 ? 0.0f : 0.6f + 0.6f * 1.41421356f + 0.2f;
            m.m[11] = i == 0 ? 0.0f : 0.1f;
            n->SetTransform(m);
            n->MarkMeshCollision();
            n->MarkCollisionSubtree();
            YRigidBody::Params p;
            p.mass = i == 0 ? 80.0f : 120.0f;
            p.inertia[0] = p.inertia[1] = p.inertia[2] = 0.24f;
            p.elasticity = 0.2f;
            p.friction = 0.8f;
            body->LoadParams(&p);
            body->AttachNode(n);
            body->flags = 0;
            body->id = 10 + i;
            ++i;
        }
        a.state.vel[0] = 3.0f;
    }
    ~FaceToFace()
    {
        YSceneNode* na = a.node;
        YSceneNode* nb = b.node;
        pool.Free(na);
        pool.Free(nb);
    }
    void Step(int n)
    {
        a.Step(n, 0, 0, 0);
        b.Step(n, 0, 0, 0);
        a.contact.node = a.node;
        b.contact.node = b.node;
        CollideBodiesTree(host, a.contact, b.contact);
        a.Update(n, 0, 0, 0);
        b.Update(n, 0, 0, 0);
    }
    double Momentum() const
    {
        return double(a.massProps.mass) * a.state.vel[0] + double(b.massProps.mass) * b.state.vel[0];
    }
};

}  // namespace

TEST(BodyDrop, TwoBoxesFaceToFaceKeepTheirMomentum)
{
    FaceToFace f;
    const double start = f.Momentum();
    bool hit = false;
    for (int n = 0; n < 150; ++n) {
        f.Step(n);
        hit = hit || f.b.state.vel[0] > 0.1f;
        EXPECT_NEAR(f.Momentum(), start, 1e-5 * std::fabs(start)) << n;
    }
    EXPECT_TRUE(hit);
    EXPECT_GT(f.b.state.vel[0], f.a.state.vel[0] - 1e-3f);  // no longer closing
    EXPECT_EQ(f.a.contact.partnerTag, 0);  // reset after each application
}

TEST(BodyDrop, AHeldPartnerStaysAndStopsTheMover)
{
    FaceToFace f;
    f.b.params.flags |= YRigidBody::kHeld;
    std::memcpy(f.b.heldPos, f.b.state.pos, sizeof f.b.heldPos);
    std::memcpy(f.b.heldRot, f.b.state.rot, sizeof f.b.heldRot);
    for (int n = 0; n < 150; ++n)
        f.Step(n);
    EXPECT_LT(f.a.state.vel[0], 0.3f);  // stopped by the partner that does not give way
    EXPECT_FLOAT_EQ(f.b.state.pos[0], 0.6f + 0.6f * 1.41421356f + 0.2f);
}

TEST(BodyDrop, ACarIsNotPushedByABodyThatImpartsNone)
{
    FaceToFace f;
    f.a.contact.isCar = 1;  // the mover counts as a car for the switches
    f.b.params.flags |= YRigidBody::kNoImpulseToCar;
    for (int n = 0; n < 150; ++n) {
        f.a.contact.isCar = 1;
        f.Step(n);
    }
    EXPECT_FLOAT_EQ(f.a.state.vel[0], 3.0f);  // the car keeps going
    EXPECT_GT(f.b.state.vel[0], 0.5f);        // and pushes the body
}

