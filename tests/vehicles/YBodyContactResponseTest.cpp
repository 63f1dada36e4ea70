#include "vehicles/YBodyContactResponse.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/YMatrix34.h"
#include "tests/vehicles/PhysicsTestGeometry.h"
#include "tests/vehicles/PhysicsTestHost.h"
#include "vehicles/YRigidBody.h"

namespace {

const float kS = 0.70710678f;

// Mover above (0, 0, 1) falling at 2, partner below (0, 0, -1) at rest;
// masses 1, no turning: k = 2 between the bodies, 1 against a held one.
struct Bodies {
    PhysicsTestHost host;
    YRigidBody m{&host};
    YRigidBody q{&host};
    YMatrix34 world;

    Bodies(float eM = 0.3f, float eQ = 0.5f)
    {
        for (YRigidBody* b : {&m, &q}) {
            YRigidBody::Params p;
            p.mass = 1;
            p.inertia[0] = p.inertia[1] = p.inertia[2] = 0;
            p.friction = 0;
            b->LoadParams(&p);
        }
        m.params.elasticity = eM;
        q.params.elasticity = eQ;
        m.state.pos[2] = 1;
        m.state.vel[2] = -2;
        q.state.pos[2] = -1;
        m.id = 0x1203;
        q.id = 0x3407;
        world.SetIdentity();
    }

    // Points at the origin, in the partner's frame (the mover drove).
    void Pair(const float nQ[3], const float nM[3], const YTriangle& moverTri, const YTriangle& partnerTri,
              int points = 2, uint8_t partnerFlags = 0)
    {
        YContactPair pair{};
        pair.driving = &moverTri;
        pair.reached = &partnerTri;
        pair.moverDrives = true;
        pair.points.count = points;
        pair.partnerNormal = nQ;
        pair.moverNormal = nM;
        pair.partnerFlags = partnerFlags;
        YBodyContactResponse r(host, m.contact, q.contact, world, world);
        r.OnPair(pair);
    }
};

const float kUp[3] = {0, 0, 1};
const float kDown[3] = {0, 0, -1};
const float kSide[3] = {1, 0, 0};
const float kTilted[3] = {0, -kS, -kS};
const YTriangle kPartnerTri = Tri({-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {0, 0, 1});

// A mover face in the plane y + z = c with the tilted normal.
YTriangle MoverTri(float c) { return Tri({-1, 0, c}, {1, 0, c}, {0, 1, c - 1}, {0, -kS, -kS}); }

}  // namespace

TEST(YBodyContactResponse, TwoBodiesShareTheImpulseAndAreWokenOncePerPair)
{
    Bodies b;       // e' = 1 + (0.3 + 0.5) / 2 = 1.4: j = 1.4 * 2 / 2 per point
    b.m.flags = 0;  // the mover is stepped, the partner dormant
    b.Pair(kUp, kDown, MoverTri(0.5f), kPartnerTri);
    EXPECT_FLOAT_EQ(b.m.contact.linearSum[2], 2.8f);
    EXPECT_FLOAT_EQ(b.q.contact.linearSum[2], -2.8f);
    EXPECT_EQ(b.m.contact.contactCount, 2);
    EXPECT_EQ(b.q.contact.contactCount, 2);
    EXPECT_EQ(b.host.contacted, &b.q);  // the dormant partner is listed once
    EXPECT_EQ(b.q.contactedNext, nullptr);
    EXPECT_EQ(b.m.contact.pointCount, 2);
    EXPECT_EQ(b.m.contact.partnerTag, 0x07);
    EXPECT_EQ(b.q.contact.partnerTag, 0x03);
    // One spark per candidate and pair: metal at half strength.
    ASSERT_EQ(b.host.contacts.size(), 2u);
    EXPECT_EQ(b.host.contacts[0][9], 5.0f);
    EXPECT_EQ(b.host.contacts[0][10], 0.5f);
}

TEST(YBodyContactResponse, CandidateChoiceTable)
{
    // Candidate 0 (along the partner's up normal) gives the mover (0, 0, 1.4)
    // per point; candidate 1 (along the mover's tilted normal) gives
    // -j nM = (0, 0.7, 0.7).
    struct {
        const char* name;
        const float* nQ;
        float c;  // the mover face's plane y + z = c
        std::vector<float> perPoint;
    } rows[] = {
        {"mover deeper (dM -1.1 < dQ -0.78): candidate 1", kUp, -0.1f, {0, 0.7f, 0.7f}},
        {"partner deeper (dM 1 > dQ 0.71): candidate 0", kUp, 2.0f, {0, 0, 1.4f}},
        {"equal depths (both 0): candidate 1", kUp, 1.0f, {0, 0.7f, 0.7f}},
        {"only candidate 1 approaches", kSide, 2.0f, {0, 0.7f, 0.7f}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Bodies b;
        b.Pair(r.nQ, kTilted, MoverTri(r.c), kPartnerTri, 1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(b.m.contact.linearSum[k], r.perPoint[k], 1e-5f) << k;
            EXPECT_NEAR(b.q.contact.linearSum[k], -r.perPoint[k], 1e-5f) << k;
        }
    }
}

TEST(YBodyContactResponse, ACarGetsNothingFromABodyThatImpartsNone)
{
    Bodies b;
    b.m.contact.isCar = 1;
    b.q.params.flags = YRigidBody::kNoImpulseToCar;
    b.m.contact.partnerTag = 9;
    b.Pair(kUp, kDown, MoverTri(0.5f), kPartnerTri);
    EXPECT_EQ(b.m.contact.linearSum[2], 0.0f);
    EXPECT_EQ(b.m.contact.contactCount, 0);
    EXPECT_EQ(b.m.contact.partnerTag, 9);
    EXPECT_FLOAT_EQ(b.q.contact.linearSum[2], -2.8f);
    EXPECT_EQ(b.q.contact.partnerTag, 0x03);
    EXPECT_EQ(b.m.contact.pointCount, 2);  // the points still count
}

TEST(YBodyContactResponse, HeldOrSleepyPartnersAreImmovable)
{
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant ? "wake flag 0x1" : "held");
        Bodies b;
        if (variant)
            b.q.wakeFlags = YRigidBody::kWakeNeedsPush;
        else
            b.q.params.flags = YRigidBody::kHeld;
        b.q.id = 0;  // leaves the mover's tag unchanged
        b.m.contact.partnerTag = 9;
        b.Pair(kUp, kDown, MoverTri(0.5f), kPartnerTri);
        // The mover's elasticity alone: j = 1.3 * 2 / 1 per point.
        EXPECT_FLOAT_EQ(b.m.contact.linearSum[2], 5.2f);
        EXPECT_FLOAT_EQ(b.q.contact.linearSum[2], -5.2f);
        EXPECT_EQ(b.m.contact.contactCount, 2);
        EXPECT_EQ(b.q.contact.contactCount, 2);
        EXPECT_EQ(b.m.contact.partnerTag, 9);
        EXPECT_EQ(b.q.contact.partnerTag, 0x03);
        EXPECT_TRUE(b.host.contacts.empty());
    }
}

TEST(YBodyContactResponse, PointsThatRecedeStillCountInThePointSum)
{
    Bodies b;
    b.m.state.vel[2] = 2;  // moving apart
    b.Pair(kUp, kDown, MoverTri(0.5f), kPartnerTri, 3);
    EXPECT_EQ(b.m.contact.pointCount, 3);
    EXPECT_EQ(b.m.contact.contactCount, 0);
    EXPECT_EQ(b.q.contact.linearSum[2], 0.0f);
    EXPECT_TRUE(b.host.contacts.empty());
}

TEST(YBodyContactResponse, AgainstAHeldPartnerMaterialsBeyondTheTableReadAsZero)
{
    Bodies b;
    b.q.params.flags = YRigidBody::kHeld;
    b.m.params.friction = 1.0f;
    b.m.state.vel[0] = 4.0f;  // sliding: friction is looked up
    b.Pair(kUp, kDown, MoverTri(0.5f), kPartnerTri, 1, 30);
    ASSERT_FALSE(b.host.materials.empty());
    EXPECT_EQ(b.host.materials[0], 0);
    // No cap against a body: f = FRIC 1 * mu 1 * j 2.6 along -vt.
    EXPECT_NEAR(b.m.contact.linearSum[0], -2.6f, 1e-5f);
}
