// A crate body falling onto a floor through the real collision road: the
// node walk, the narrow phase over packed face trees, the level response,
// contact application and the integration.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "core/YMatrix34.h"
#include "scene/YNodePool.h"
#include "scene/YSceneNode.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/vehicles/CollisionShapes.h"
#include "tests/vehicles/PhysicsTestGeometry.h"
#include "tests/vehicles/PhysicsTestHost.h"
#include "vehicles/YNarrowPhase.h"
#include "vehicles/YPhysicsMath.h"
#include "vehicles/YRigidBody.h"

namespace {

using namespace physshapes;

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
    EXPECT_EQ(f.a.contact.partnerTag, 0);                   // reset after each application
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
