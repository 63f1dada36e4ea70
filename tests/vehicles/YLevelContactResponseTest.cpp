#include "vehicles/YLevelContactResponse.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/YMatrix34.h"
#include "tests/vehicles/PhysicsTestGeometry.h"
#include "tests/vehicles/PhysicsTestHost.h"
#include "vehicles/YRigidBody.h"

namespace {

const float kUp[3] = {0, 0, 1};

// A body of mass 1 that does not turn (inertia 0): k = 1/m = 1.
void MakeBody(YRigidBody& b, float mass, float friction, float elasticity, std::vector<float> v,
              std::vector<float> p = {0, 0, 1})
{
    YRigidBody::Params params;
    params.mass = mass;
    params.inertia[0] = params.inertia[1] = params.inertia[2] = 0.0f;
    params.friction = friction;
    params.elasticity = elasticity;
    b.LoadParams(&params);
    for (int k = 0; k < 3; ++k) {
        b.state.vel[k] = v[k];
        b.state.pos[k] = p[k];
    }
}

YContactPair PairAtOrigin(const YTriangle& mover, const YTriangle& level, uint8_t flags = 0)
{
    YContactPair pair{};
    pair.driving = &mover;
    pair.reached = &level;
    pair.moverDrives = true;
    pair.points.count = 2;  // both at the origin of the level frame
    pair.partnerFlags = flags;
    pair.partnerNormal = kUp;
    return pair;
}

}  // namespace

TEST(YLevelContactResponse, ImpulseTable)
{
    // Level frame = world. Points at the origin, body centre (0, 0, 1), so
    // r = (0, 0, -1); N = (0, 0, 1).
    struct {
        const char* name;
        float mass;
        float friction;
        float elasticity;
        std::vector<float> v;
        int count;             // contacts added
        std::vector<float> J;  // each point's impulse
        size_t sparks;
    } rows[] = {
        // j = -(1 + 0.5)(-2) / 1 = 3 per point.
        {"approaching, no slide", 1, 1, 0.5f, {0, 0, -2}, 2, {0, 0, 3}, 1},
        {"moving away", 1, 1, 0.5f, {0, 0, 2}, 0, {0, 0, 0}, 0},
        {"sliding only (vn = 0)", 1, 1, 0.5f, {1, 0, 0}, 0, {0, 0, 0}, 0},
        // |vt| = 4 exactly: f = FRIC 1 * mu 1 * j 3 = 3, J = (0, 0, 3) - 3/4 (4, 0, 0).
        {"friction", 1, 1, 0.5f, {4, 0, -2}, 2, {-3, 0, 3}, 1},
        // j = 300 but the cap is 1.05 * 1 * 9.81.
        {"friction capped", 1, 1, 0.0f, {4, 0, -300}, 2, {-1.05f * 9.81f, 0, 300}, 1},
        // Parameter mass 0: mass 1 for the impulse, but a friction cap of 0.
        {"mass 0 has no friction", 0, 1, 0.5f, {4, 0, -2}, 2, {0, 0, 3}, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        PhysicsTestHost host;
        YRigidBody b(&host);
        MakeBody(b, r.mass, r.friction, r.elasticity, r.v);
        YMatrix34 world;
        world.SetIdentity();
        const YTriangle mover = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
        const YTriangle level = Tri({-5, -5, 0}, {5, -5, 0}, {0, 5, 0}, {0, 0, 1});
        YLevelContactResponse resp(host, b, world, world);
        resp.OnPair(PairAtOrigin(mover, level));
        EXPECT_EQ(b.contact.contactCount, r.count);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(b.contact.linearSum[k], r.J[k] * float(r.count), 1e-4f) << k;
        // r x J with r = (0, 0, -1): (J_y, -J_x, 0) per point.
        EXPECT_NEAR(b.contact.angularSum[1], -r.J[0] * float(r.count), 1e-4f);
        EXPECT_EQ(host.contacts.size(), r.sparks);
        EXPECT_EQ(b.contact.pointCount, 0);
    }
}

TEST(YLevelContactResponse, MaterialsBeyondTheTableReadAsZero)
{
    PhysicsTestHost host;
    YRigidBody b(&host);
    MakeBody(b, 1, 1, 0, {4, 0, -2});
    YMatrix34 world;
    world.SetIdentity();
    const YTriangle mover = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    const YTriangle level = Tri({-5, -5, 0}, {5, -5, 0}, {0, 5, 0}, {0, 0, 1});
    YLevelContactResponse resp(host, b, world, world);
    resp.OnPair(PairAtOrigin(mover, level, 0x80 | 28));
    resp.OnPair(PairAtOrigin(mover, level, 25));
    ASSERT_EQ(host.contacts.size(), 2u);
    EXPECT_EQ(host.contacts[0][9], 0.0f);
    EXPECT_EQ(host.contacts[1][9], 25.0f);
    EXPECT_EQ(host.materials.front(), 0);
}

TEST(YLevelContactResponse, PushOutTable)
{
    // Level triangle (0,0,0) (4,0,0) (0,4,0) facing up; body falling at 2.
    const YTriangle level = Tri({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 1});
    struct {
        const char* name;
        YTriangle mover;
        std::vector<float> centre;
        float depth;  // pushDepth after the pair
        float out;    // push-out z
    } rows[] = {
        // Vertex 0 is 0.1 under the face: score 0.1 * 2.
        {"vertex under the face",
         Tri({1, 1, -0.1f}, {2, 1, 0.5f}, {1, 2, 0.5f}, {0, 0, -1}),
         {1.3f, 1.3f, 1},
         0.2f,
         0.1f},
        // The deep vertex lies outside the level triangle; what is left
        // after clipping touches the plane at d = 0 and scores 0.
        {"deep vertex clipped away", Tri({-2, 1, -0.4f}, {2, 1, 0.4f}, {2, 2, 0.4f}, {0, 0, -1}), {1, 1, 1}, 0, 0},
        // Under the face but beyond the body's centre along N.
        {"beyond the centre", Tri({1, 1, -0.1f}, {2, 1, 0.5f}, {1, 2, 0.5f}, {0, 0, -1}), {1.3f, 1.3f, -1}, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        PhysicsTestHost host;
        YRigidBody b(&host);
        MakeBody(b, 1, 0, 0, {0, 0, -2}, r.centre);
        b.contact.pushOut[2] = 7.0f;  // kept unless a candidate wins
        YMatrix34 world;
        world.SetIdentity();
        YContactPair pair = PairAtOrigin(r.mover, level);
        // One approaching point: a point above the body's centre would not approach.
        pair.points.count = 2;
        for (int i = 0; i < 2; ++i)
            std::memcpy(pair.points.points[i], r.mover.v[0], sizeof(float) * 3);
        YLevelContactResponse resp(host, b, world, world);
        resp.OnPair(pair);
        EXPECT_NEAR(b.contact.pushDepth, r.depth, 1e-6f);
        EXPECT_NEAR(b.contact.pushOut[2], r.depth > 0 ? r.out : 7.0f, 1e-6f);
    }
}

TEST(YLevelContactResponse, NoApproachNoPushOut)
{
    PhysicsTestHost host;
    YRigidBody b(&host);
    MakeBody(b, 1, 0, 0, {0, 0, 2}, {1.3f, 1.3f, 1});
    YMatrix34 world;
    world.SetIdentity();
    const YTriangle level = Tri({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 1});
    const YTriangle mover = Tri({1, 1, -0.1f}, {2, 1, 0.5f}, {1, 2, 0.5f}, {0, 0, -1});
    YLevelContactResponse resp(host, b, world, world);
    resp.OnPair(PairAtOrigin(mover, level));
    EXPECT_EQ(b.contact.pushDepth, 0.0f);
    EXPECT_EQ(b.contact.contactCount, 0);
    EXPECT_TRUE(host.contacts.empty());
}
