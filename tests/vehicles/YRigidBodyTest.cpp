#include "vehicles/YRigidBody.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/YMatrix34.h"
#include "scene/YNodePool.h"
#include "scene/YSceneNode.h"
#include "tests/vehicles/PhysicsTestGeometry.h"
#include "tests/vehicles/PhysicsTestHost.h"
#include "vehicles/YPhysicsMath.h"

namespace {

YSceneNode* NodeAt(YNodePool& pool, float x, float y, float z)
{
    YSceneNode* n = pool.Alloc(false);
    YMatrix34 m;
    m.SetIdentity();
    m.m[9] = x;
    m.m[10] = y;
    m.m[11] = z;
    n->SetTransform(m);
    return n;
}

YRigidBody::Params Crate()
{
    YRigidBody::Params p;
    p.mass = 80.0f;
    p.inertia[0] = p.inertia[1] = p.inertia[2] = 0.24f;
    p.elasticity = 0.2f;
    p.flags = 0x1;
    return p;
}

void RunSteps(YRigidBody& b, PhysicsTestHost& host, int steps)
{
    for (int n = 0; n < steps; ++n) {
        b.Step(n, 0, 0, 0);
        b.Update(n, 0, 0, 0);
        host.gameTime = float((n + 1) * 5) * 0.001f;
    }
}

}  // namespace

TEST(YRigidBody, ConstructorGivesMassOneUntilParamsAreLoaded)
{
    PhysicsTestHost host;
    YRigidBody b(&host);
    EXPECT_EQ(b.params.mass, 500.0f);
    EXPECT_EQ(b.massProps.mass, 1.0f);
    EXPECT_EQ(b.massProps.invMass, 1.0f);
    EXPECT_FLOAT_EQ(b.massProps.inertia[0], 1.0f / 12);
    EXPECT_FLOAT_EQ(b.massProps.invInertia[8], 12.0f);
    EXPECT_EQ(b.massProps.inertia[1], 0.0f);
    EXPECT_EQ(b.flags, YEntity::kDormant);
    EXPECT_EQ(b.smoothedDisp[0], 10.0f);
    EXPECT_EQ(b.contact.owner, &b);
    EXPECT_EQ(b.contact.mode, 1);
    EXPECT_TRUE(b.IsKindOf(1) && b.IsKindOf(2) && !b.IsKindOf(4) && !b.IsKindOf(0));
    EXPECT_EQ(b.damage.scale, 1.0f);
    EXPECT_EQ(b.damage.voiceSample, 0xFFFF);
    EXPECT_EQ(b.NetStateSize(), 88u);
}

TEST(YRigidBody, SetupMassTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct {
        const char* name;
        float mass;
        float factor[3];
        float wantMass;
        float wantInertia[3];
        bool turns;
    } rows[] = {
        {"crate", 80, {0.24f, 0.24f, 0.24f}, 80, {19.2f, 19.2f, 19.2f}, true},
        {"mass 0: mass 1, inertia 0", 0, {1, 1, 1}, 1, {0, 0, 0}, false},
        {"negative mass counts as 0", -5, {1, 1, 1}, 1, {0, 0, 0}, false},
        {"NaN mass counts as 0", nan, {1, 1, 1}, 1, {0, 0, 0}, false},
        {"negative inertia factor counts as 0", 10, {1, -1, 1}, 10, {10, 0, 10}, false},
        {"tiny inertia: no turning", 1e-3f, {1, 1, 1}, 1e-3f, {1e-3f, 1e-3f, 1e-3f}, false},
    };
    PhysicsTestHost host;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        YRigidBody b(&host);
        YRigidBody::Params p;
        p.mass = r.mass;
        std::memcpy(p.inertia, r.factor, sizeof p.inertia);
        b.LoadParams(&p);
        EXPECT_FLOAT_EQ(b.massProps.mass, r.wantMass);
        EXPECT_FLOAT_EQ(b.massProps.invMass, 1.0f / r.wantMass);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(b.massProps.inertia[4 * k], r.wantInertia[k]);
        float sum = 0.0f;
        for (float f : b.massProps.invInertia)
            sum += std::fabs(f);
        EXPECT_EQ(sum > 0.0f, r.turns);
        if (r.turns) {
            EXPECT_FLOAT_EQ(b.massProps.invInertia[0], 1.0f / r.wantInertia[0]);
        }
        // A body that does not turn keeps its rotation under a torque.
        b.torque[0] = 100.0f;
        b.Integrate(1.0f / 150);
        EXPECT_EQ(b.state.rot[7] != 0.0f, r.turns);  // R += dt [omega]x R: element (2, 1) is omega_x dt
    }
}

TEST(YRigidBody, FreeFallMatchesTheClosedForm)
{
    // z = z0 + g dt^2 n (n + 1) / 2: the position takes the new velocity.
    PhysicsTestHost host;
    YNodePool pool;
    YRigidBody b(&host);
    const YRigidBody::Params p = Crate();
    b.LoadParams(&p);
    b.flags |= YEntity::kNoRestTest;
    b.AttachNode(NodeAt(pool, 3, 4, 100));
    ASSERT_EQ(b.state.pos[2], 100.0f);
    const double g = host.constants.gravity;
    const double dt = host.constants.stepLength;
    ASSERT_FLOAT_EQ(static_cast<float>(dt), 1.0f / 150);

    RunSteps(b, host, 1);
    EXPECT_NEAR(b.state.pos[2], 100.0 + g * dt * dt, 1e-5);
    for (int n = 2; n <= 600; ++n) {
        RunSteps(b, host, 1);
        if (n % 150 == 0) {
            EXPECT_NEAR(b.state.pos[2], 100.0 + g * dt * dt * n * (n + 1) / 2, 2e-3) << n;
            EXPECT_NEAR(b.state.vel[2], g * dt * n, 1e-3) << n;
        }
    }
    EXPECT_EQ(b.state.pos[0], 3.0f);
    EXPECT_EQ(b.state.pos[1], 4.0f);
    // The node follows the body; forces are cleared after each step.
    EXPECT_FLOAT_EQ(b.node->world.m[11], b.state.pos[2]);
    EXPECT_EQ(b.force[2], 0.0f);
    EXPECT_EQ(host.detaches, 600);
    pool.Free(b.node);
}

TEST(YRigidBody, SpinKeepsItsAngularMomentum)
{
    // No torque: L is the state and never changes; R stays a rotation; a
    // spin about a principal axis turns by atan(omega dt) per step.
    PhysicsTestHost host;
    host.constants.gravity = 0.0f;
    YRigidBody b(&host);
    YRigidBody::Params p;
    p.mass = 10.0f;
    p.inertia[0] = 1.0f;
    p.inertia[1] = 2.0f;
    p.inertia[2] = 3.0f;
    b.LoadParams(&p);
    const float omega[3] = {0.0f, 0.0f, 2.0f};
    b.SetAngularVelocity(omega);
    EXPECT_FLOAT_EQ(b.state.angMom[2], 60.0f);  // I_z = 3 * 10
    float check[3];
    Mul3x3Vec(b.derived.worldInvInertia, b.state.angMom, check);
    EXPECT_FLOAT_EQ(check[2], 2.0f);

    const int steps = 300;
    const float dt = host.constants.stepLength;
    for (int n = 0; n < steps; ++n)
        b.Integrate(dt);
    EXPECT_FLOAT_EQ(b.state.angMom[2], 60.0f);
    EXPECT_EQ(b.state.angMom[0], 0.0f);
    EXPECT_LT(OrthoError(b.state.rot), 1e-5f);
    const float angle = std::atan2(b.state.rot[3], b.state.rot[0]);  // column 0 is the body x axis
    const float want = std::remainder(steps * std::atan(2.0f * dt), 2.0f * float(M_PI));
    EXPECT_NEAR(angle, want, 1e-3f);

    // A tumbling spin about no principal axis: L still fixed, R orthonormal.
    const float tumble[3] = {1.0f, 2.0f, 0.5f};
    b.SetAngularVelocity(tumble);
    const float L[3] = {b.state.angMom[0], b.state.angMom[1], b.state.angMom[2]};
    for (int n = 0; n < 1500; ++n)
        b.Integrate(dt);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(b.state.angMom[k], L[k]);
    EXPECT_LT(OrthoError(b.state.rot), 1e-5f);
    // omega = W L with W recomputed for the new R.
    float w[3];
    Mul3x3Vec(b.derived.worldInvInertia, b.state.angMom, w);
    float rit[9], t[9], wi[9];
    Mul3x3(b.state.rot, b.massProps.invInertia, t);
    Transpose3x3(b.state.rot, rit);
    Mul3x3(t, rit, wi);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(b.derived.worldInvInertia[i], wi[i], 1e-6f);
}

TEST(YRigidBody, RestTestThresholds)
{
    PhysicsTestHost host;
    struct {
        const char* name;
        float disp;  // each component of the smoothed displacement
        float z;
        float sinceContact;
        uint32_t entityFlags;
        uint32_t bodyFlags;
        bool rests;
    } rows[] = {
        // 3 * (0.0182 * 0.99)^2 is just below 0.001, 0.0185 just above.
        {"still", 0.0182f, 0, 0, 0, 0, true},
        {"moving", 0.0185f, 0, 0, 0, 0, false},
        {"fallen out of the level", 1, -1000.5f, 0, 0, 0, true},
        {"at -1000 exactly", 1, -1000.0f, 0, 0, 0, false},
        {"7 s since the last contact", 1, 0, 7.0f, 0, 0, false},
        {"more than 7 s", 1, 0, 7.01f, 0, 0, true},
        {"no rest test", 0, 0, 100, YEntity::kNoRestTest, 0, false},
        {"held", 0, 0, 100, 0, YRigidBody::kHeld, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        YRigidBody b(&host);
        b.flags = r.entityFlags;
        b.params.flags = r.bodyFlags;
        b.state.pos[2] = r.z;
        b.gridPos[2] = r.z;
        for (float& d : b.smoothedDisp)
            d = r.disp;
        host.gameTime = 20.0f;
        b.lastContactTime = host.gameTime - r.sinceContact;
        b.UpdateRestState();
        EXPECT_EQ((b.flags & YEntity::kRestRequest) != 0, r.rests);
    }
}

TEST(YRigidBody, RestTestSmoothsTheMotionOfTheStep)
{
    PhysicsTestHost host;
    YRigidBody b(&host);
    b.flags = 0;
    for (float& d : b.smoothedDisp)
        d = 0.0f;
    b.stepVelocity[0] = 10.0f;
    b.state.pos[0] = 10.0f;  // where the grid position is does not count
    b.UpdateRestState();
    EXPECT_FLOAT_EQ(b.smoothedDisp[0], 0.1f);
    EXPECT_EQ(b.flags & YEntity::kRestRequest, 0u);
}

TEST(YRigidBody, ADroppedBodyCannotRestInMidAirBeforeAboutThreeSeconds)
{
    // The grid position follows the falling body step by step; the rest
    // test measures the body's own motion, so it never rests while falling
    // (until the 7 s without a contact have passed).
    PhysicsTestHost host;
    YNodePool pool;
    YRigidBody b(&host);
    const YRigidBody::Params p = Crate();
    b.LoadParams(&p);
    b.flags = 0;
    b.AttachNode(NodeAt(pool, 0, 0, 5000));
    for (int n = 0; n < 1390; ++n) {
        RunSteps(b, host, 1);
        host.gameTime = float((n + 1) * 5) * 0.001f;
        ASSERT_EQ(b.flags & YEntity::kRestRequest, 0u) << n;
    }
    EXPECT_LT(b.state.pos[2], 4700.0f);  // some 420 m down
    pool.Free(b.node);
}

TEST(YRigidBody, BodyWithoutNodeRequestsRestAndDoesNotMove)
{
    PhysicsTestHost host;
    YRigidBody b(&host);
    b.flags = 0;
    b.Step(7, 0, 0, 0);
    EXPECT_EQ(b.stepNumber, 7);
    EXPECT_NE(b.flags & YEntity::kRestRequest, 0u);
    EXPECT_EQ(b.force[2], 0.0f);
    b.Update(7, 0, 0, 0);
    EXPECT_EQ(b.state.pos[2], 0.0f);
    EXPECT_EQ(host.detaches, 0);
}

TEST(YRigidBody, WakeListsADormantBodyOnceAndOnlyCountsAStepped)
{
    PhysicsTestHost host;
    YRigidBody a(&host), b(&host), stepped(&host);
    stepped.flags = 0;
    a.Wake(1);
    a.Wake(2);  // hit twice in the step: listed once, both counted
    b.Wake(1);
    stepped.Wake(4);
    EXPECT_EQ(host.contacted, &b);
    EXPECT_EQ(b.contactedNext, &a);
    EXPECT_EQ(a.contactedNext, nullptr);
    EXPECT_EQ(a.contact.contactCount, 3);
    EXPECT_EQ(stepped.contact.contactCount, 4);
    EXPECT_EQ(stepped.contactedNext, nullptr);
}

TEST(YRigidBody, ApplyContactsAveragesPartnerContributionsAndResets)
{
    PhysicsTestHost host;
    host.gameTime = 12.5f;
    YRigidBody b(&host);
    const YRigidBody::Params p = Crate();
    b.LoadParams(&p);
    const float dt = host.constants.stepLength;
    b.contact.contactCount = 2;
    b.contact.linearSum[2] = 4.0f * dt;   // a = (0, 0, 2)
    b.contact.angularSum[0] = 8.0f * dt;  // b = (4, 0, 0)
    b.contact.linearAverage[1] = 1.0f;    // from the body's own pass
    b.contact.averaged = 1;
    b.contact.pushOut[0] = 0.25f;
    b.contact.pushDepth = 0.0f;  // not strictly positive: no push-out
    b.ApplyContacts();
    EXPECT_FLOAT_EQ(b.force[2], 2.0f);
    EXPECT_FLOAT_EQ(b.force[1], 1.0f);
    EXPECT_FLOAT_EQ(b.torque[0], 4.0f);
    EXPECT_EQ(b.lastContactTime, 12.5f);
    EXPECT_EQ(b.state.pos[0], 0.0f);
    // Partner impact |a| / m = 2 / 80 (the power-of-4 length 4 is exact).
    EXPECT_FLOAT_EQ(b.damage.damage, 2.0f / 80);
    // Reset, but the push-out vector stays.
    EXPECT_EQ(b.contact.contactCount, 0);
    EXPECT_EQ(b.contact.averaged, 0);
    EXPECT_EQ(b.contact.linearAverage[1], 0.0f);
    EXPECT_EQ(b.contact.pushOut[0], 0.25f);

    b.contact.averaged = 1;
    b.contact.pushDepth = 1e-6f;
    b.ApplyContacts();
    EXPECT_EQ(b.state.pos[0], 0.25f);

    // Untouched: nothing but the reset.
    const float before = b.force[2];
    b.ApplyContacts();
    EXPECT_EQ(b.force[2], before);
    EXPECT_EQ(b.lastContactTime, 12.5f);
}

TEST(YRigidBody, TerrainDamageNeedsMoreThanTheMinimum)
{
    PhysicsTestHost host;
    host.terrainAmount = 1000.0f;
    host.terrainMin = 1.0f;  // d2 = 1000 * 1 * own * 5e-6 - 0.001
    struct {
        float ownAverage;  // |linear average|, a power of 4 for an exact length
        float want;
    } rows[] = {
        {16.0f, 1000.0f * (16.0f / 80) * 5e-6f - 0.001f}, {0.0625f, 0.0f},  // below the minimum: no damage
    };
    for (const auto& r : rows) {
        YRigidBody b(&host);
        const YRigidBody::Params p = Crate();
        b.LoadParams(&p);
        b.contact.averaged = 1;
        b.contact.linearAverage[2] = r.ownAverage;
        b.ApplyContacts();
        EXPECT_NEAR(b.damage.damage, r.want, 1e-9f) << r.ownAverage;
    }
}

TEST(YRigidBody, CollideKeepsWhatPartnersLeftAndClearsThePointSum)
{
    PhysicsTestHost host;
    YNodePool pool;
    YRigidBody b(&host);
    b.AttachNode(NodeAt(pool, 0, 0, 0));
    b.contact.contactCount = 3;
    b.contact.linearSum[0] = 1.5f;
    b.contact.angularSum[2] = -2.0f;
    b.contact.pointCount = 4;
    b.contact.pointSum[1] = 9.0f;
    b.Collide();
    EXPECT_EQ(b.contact.contactCount, 3);
    EXPECT_EQ(b.contact.linearSum[0], 1.5f);
    EXPECT_EQ(b.contact.angularSum[2], -2.0f);
    EXPECT_EQ(b.contact.pointCount, 4);
    EXPECT_EQ(b.contact.pointSum[1], 0.0f);
    EXPECT_EQ(b.contact.averaged, 0);
    ASSERT_EQ(host.sparks.size(), 1u);  // sparks are emitted with a zero average
    EXPECT_EQ(host.sparks[0], (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(host.beginContacts, 1);
    pool.Free(b.node);
}

TEST(YRigidBody, HeldBodyMovesHalfWayWhenFarAndRestsWhenThere)
{
    PhysicsTestHost host;
    YRigidBody b(&host);
    b.flags = 0;
    b.params.flags = YRigidBody::kHeld;
    // Held rotation: 180 degrees about z; the quaternion dot product is 0.
    const float half[9] = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
    std::memcpy(b.heldRot, half, sizeof half);
    b.heldPos[2] = 3.0f;
    b.state.vel[2] = 5.0f;
    b.Integrate(host.constants.stepLength);
    EXPECT_EQ(b.state.pos[2], 3.0f);
    // Half way: 90 degrees about z.
    EXPECT_NEAR(b.state.rot[0], 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(b.state.rot[3]), 1.0f, 1e-5f);
    EXPECT_EQ(b.flags & YEntity::kRestRequest, 0u);

    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(b.heldRot, identity, sizeof identity);
    std::memcpy(b.state.rot, identity, sizeof identity);
    b.Integrate(host.constants.stepLength);
    EXPECT_NE(b.flags & YEntity::kRestRequest, 0u);
}

TEST(YRigidBody, NodeMatrixWithAndWithoutTheScale)
{
    PhysicsTestHost host;
    YNodePool pool;
    YSceneNode* n = NodeAt(pool, 1, 0, 0);
    YRigidBody b(&host);
    b.AttachNode(n);
    EXPECT_EQ(n->ownerEntity, &b);
    EXPECT_FLOAT_EQ(b.massProps.scale, 1.0f);
    EXPECT_EQ(b.state.pos[0], 1.0f);

    // SyncNode: R and p without the scale; forces cleared.
    b.massProps.scale = 2.0f;
    b.state.pos[0] = 2.0f;
    b.force[0] = 1.0f;
    b.SyncNode();
    EXPECT_FLOAT_EQ(n->local.m[0], 1.0f);
    EXPECT_FLOAT_EQ(n->local.m[9], 2.0f);
    EXPECT_EQ(b.force[0], 0.0f);
    // The node told the body its new matrix: the grid registration moved
    // from the old grid position to the new position, the scale was read
    // back from the matrix.
    ASSERT_FALSE(host.moves.empty());
    EXPECT_EQ(host.moves.back(), (std::vector<float>{1, 0, 0, 2, 0, 0}));
    EXPECT_EQ(b.gridPos[0], 2.0f);
    EXPECT_FLOAT_EQ(b.massProps.scale, 1.0f);

    // UpdateNodeTransform: the pose matrix with the scale; forces untouched.
    b.massProps.scale = 2.0f;
    b.force[0] = 1.0f;
    b.UpdateNodeTransform();
    EXPECT_FLOAT_EQ(n->local.m[0], 2.0f);
    EXPECT_FLOAT_EQ(n->local.m[4], 2.0f);
    EXPECT_EQ(b.force[0], 1.0f);
    // The node's echo keeps R a rotation and the scale apart.
    EXPECT_FLOAT_EQ(b.state.rot[0], 1.0f);
    EXPECT_FLOAT_EQ(b.massProps.scale, 2.0f);
    b.UpdateNodeTransform();
    EXPECT_FLOAT_EQ(b.state.rot[0], 1.0f);
    EXPECT_FLOAT_EQ(n->local.m[0], 2.0f);

    // A rotation whose rows are 1 only within rounding: handed to the node
    // without the scale and then with it, R comes back bit for bit and the
    // scale is exactly 1.
    const float a = 0.3f;
    const float turned[9] = {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
    std::memcpy(b.state.rot, turned, sizeof turned);
    OrthonormalizeRotation(b.state.rot);
    float rot[9];
    std::memcpy(rot, b.state.rot, sizeof rot);
    b.state.pos[0] = 5.0f;
    b.SyncNode();
    EXPECT_EQ(b.massProps.scale, 1.0f);
    b.state.pos[0] = 7.0f;
    b.UpdateNodeTransform();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(b.state.rot[i], rot[i]) << i;
    pool.Free(n);
    EXPECT_EQ(b.node, nullptr);  // the freed node told its owner
}

TEST(YRigidBody, NetStateRoundTripKeepsTheDepartedBitLocal)
{
    PhysicsTestHost host;
    YRigidBody a(&host);
    a.flags = 0x8 | 0x2;
    a.damage.damage = 0.25f;
    a.damage.scale = 0.5f;
    for (int i = 0; i < 9; ++i)
        a.state.rot[i] = float(i) * 0.1f;
    a.state.pos[0] = 1.0f;
    a.state.vel[1] = -2.0f;
    a.state.angMom[2] = 3.0f;
    a.wakeFlags = 0x3;
    uint8_t bytes[88];
    uint8_t* w = bytes;
    a.WriteNetState(w);
    ASSERT_EQ(w - bytes, 88);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[84], 0x03);

    YRigidBody b(&host);
    b.flags = 0x1;  // no 0x8 here: the buffer's 0x8 is taken
    const uint8_t* r = bytes;
    size_t left = 88;
    ASSERT_TRUE(b.ReadNetState(r, left));
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(r, bytes + 88);
    uint8_t again[88];
    w = again;
    b.WriteNetState(w);
    EXPECT_EQ(std::memcmp(bytes, again, 88), 0);

    // A local 0x8 survives a buffer without it.
    bytes[0] = 0x02;
    YRigidBody c(&host);
    c.flags = 0x8;
    r = bytes;
    left = 88;
    ASSERT_TRUE(c.ReadNetState(r, left));
    EXPECT_EQ(c.flags, 0x0Au);

    // Short or non-finite: refused, nothing changed.
    YRigidBody d(&host);
    r = bytes;
    left = 87;
    EXPECT_FALSE(d.ReadNetState(r, left));
    EXPECT_EQ(r, bytes);
    EXPECT_EQ(d.flags, YEntity::kDormant);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(bytes + 12 + 36 + 4, &nan, 4);  // velocity y
    left = 88;
    EXPECT_FALSE(d.ReadNetState(r, left));
    EXPECT_EQ(d.state.rot[0], 1.0f);
    EXPECT_EQ(left, 88u);
}

TEST(YRigidBody, PoseRecordNeedsARegistryIndex)
{
    PhysicsTestHost host;
    YNodePool pool;
    YRigidBody b(&host);
    b.AttachNode(NodeAt(pool, 1, 2, 3));
    uint8_t buf[60];
    std::memset(buf, 0xEE, sizeof buf);
    int32_t offset = 4;
    b.WritePoseRecord(buf, offset);
    EXPECT_EQ(offset, 4);
    EXPECT_EQ(buf[4], 0xEE);
    b.node->registryIndex = 7;
    b.WritePoseRecord(buf, offset);
    EXPECT_EQ(offset, 56);
    EXPECT_EQ(buf[4], 7);
    float z;
    std::memcpy(&z, buf + 4 + 4 + 36 + 8, 4);
    EXPECT_EQ(z, 3.0f);
    b.node->registryIndex = -1;
    pool.Free(b.node);
}

TEST(YRigidBody, AddDamageClampsAndReportsTheDestroyingHit)
{
    PhysicsTestHost host;
    YRigidBody b(&host);
    b.damage.scale = 0.5f;
    EXPECT_FALSE(b.AddDamage(1.0f));
    EXPECT_FLOAT_EQ(b.damage.damage, 0.5f);
    EXPECT_FALSE(b.AddDamage(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FLOAT_EQ(b.damage.damage, 0.5f);
    EXPECT_TRUE(b.AddDamage(4.0f));
    EXPECT_EQ(b.damage.damage, 1.0f);
    EXPECT_FALSE(b.AddDamage(1.0f));  // already destroyed
    EXPECT_FALSE(b.AddDamage(-10.0f));
    EXPECT_EQ(b.damage.damage, 0.0f);
}

TEST(YRigidBody, LoadParamsTakesTheTwelveWordsOfANodeBlock)
{
    YBodyParams block;
    block.mass = 80.0f;
    block.w1 = block.w2 = block.w3 = 0.24f;
    block.w5 = 0.7f;
    block.w6 = 0.2f;
    block.flags = 0x201;
    const float launch = 3.5f;
    std::memcpy(&block.w11, &launch, 4);  // the last word is a float
    PhysicsTestHost host;
    YRigidBody b(&host);
    b.state.pos[0] = 9.0f;
    b.LoadParams(block);
    EXPECT_EQ(b.params.mass, 80.0f);
    EXPECT_EQ(b.params.friction, 0.7f);
    EXPECT_EQ(b.params.elasticity, 0.2f);
    EXPECT_EQ(b.params.flags, 0x201u);
    EXPECT_EQ(b.params.launchSpeed, 3.5f);
    EXPECT_EQ(b.params.activationThreshold, 1000.0f);
    EXPECT_FLOAT_EQ(b.massProps.inertia[4], 19.2f);
    EXPECT_EQ(b.state.pos[0], 0.0f);  // the state is reset
}
