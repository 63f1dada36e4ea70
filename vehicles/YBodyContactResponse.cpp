/*
 * Turns the intersection points of one triangle pair into impulse sums for two rigid bodies.
 * OnPair adds each point to the mover's point sum, then hands the pair to one of two solvers: a
 * rebound from the partner's face alone, or a solution that works out two candidate impulses and
 * keeps one. Both solvers add their impulses to the contact records rather than to the velocities,
 * so the impulse found for one point does not feed into the next.
 */
#include "vehicles/YBodyContactResponse.h"

#include <cmath>

#include "core/YMatrix34.h"
#include "vehicles/YContactRecord.h"
#include "vehicles/YLevelContactResponse.h"
#include "vehicles/YPhysicsHost.h"
#include "vehicles/YPhysicsMath.h"
#include "vehicles/YRigidBody.h"

namespace {

constexpr int32_t kSparkMaterial = 5;
constexpr float kSparkStrength = 0.5f;

/// n · ((W (r x n)) x r): the turning part of an impulse denominator.
float Turning(const YRigidBody& b, const float r[3], const float n[3])
{
    // The more easily a hit at r spins the body, the larger this term and the smaller the impulse.
    // When r is parallel to n the cross product vanishes and only the masses count.
    float rn[3], wrn[3], t[3];
    yvec3::Cross(r, n, rn);
    Mul3x3Vec(b.derived.worldInvInertia, rn, wrn);
    yvec3::Cross(wrn, r, t);
    return yvec3::Dot(n, t);
}

void Add(float a[3], const float b[3], float s = 1.0f)
{
    for (int k = 0; k < 3; ++k)
        a[k] += s * b[k];
}

/// Smallest signed distance of t's vertices from the plane of face f.
float Lowest(const YTriangle& t, const YTriangle& f)
{
    // The plane is n · x + d = 0, so a negative result means a vertex lies behind the face. Both
    // triangles must be given in the same space.
    const float d = -yvec3::Dot(f.n, f.v[0]);
    float low = yvec3::Dot(f.n, t.v[0]) + d;
    for (int i = 1; i < 3; ++i)
        low = std::fmin(low, yvec3::Dot(f.n, t.v[i]) + d);
    return low;
}

}  // namespace

YBodyContactResponse::YBodyContactResponse(YPhysicsHost& host, YContactRecord& mover, YContactRecord& partner,
                                           const YMatrix34& moverWorld, const YMatrix34& partnerWorld)
    : m_host(host), m_mover(mover), m_partner(partner), m_moverWorld(moverWorld), m_partnerWorld(partnerWorld)
{
    // Each switch reads the flag of the other side's body: a car as mover stops responding when
    // the partner carries it, and the reverse.
    m_moverResponds = partner.owner && !((partner.owner->params.flags & YRigidBody::kNoImpulseToCar) && mover.isCar);
    m_partnerResponds = mover.owner && !((mover.owner->params.flags & YRigidBody::kNoImpulseToCar) && partner.isCar);
}

void YBodyContactResponse::TagMover()
{
    // An id of 0 leaves the earlier tag in place.
    if (m_partner.owner && m_partner.owner->id != 0)
        m_mover.partnerTag = static_cast<uint8_t>(m_partner.owner->id);
}

void YBodyContactResponse::TagPartner()
{
    if (m_mover.owner && m_mover.owner->id != 0)
        m_partner.partnerTag = static_cast<uint8_t>(m_mover.owner->id);
}

void YBodyContactResponse::OnPair(const YContactPair& pair)
{
    if (!m_mover.owner || !m_partner.owner)
        return;
    // The points are in the space of the body whose triangle was reached: the partner's when the
    // mover drives, else the mover's.
    const YMatrix34& frame = pair.moverDrives ? m_partnerWorld : m_moverWorld;
    for (int i = 0; i < pair.points.count; ++i) {
        float P[3];
        frame.TransformPoint(pair.points.points[i], P);
        // Summed before any velocity test, so separating points count too.
        Add(m_mover.pointSum, P);
        m_mover.pointCount += 1;
    }
    const YRigidBody& q = *m_partner.owner;
    if ((q.wakeFlags & YRigidBody::kWakeNeedsPush) || (q.params.flags & YRigidBody::kHeld))
        Immovable(pair, frame);
    else
        TwoBodies(pair, frame);
}

void YBodyContactResponse::Immovable(const YContactPair& pair, const YMatrix34& frame)
{
    YRigidBody& m = *m_mover.owner;
    YRigidBody& q = *m_partner.owner;
    // Five bits give 0 to 31; 26 and above fall back to 0, so 25 stays and 27 becomes 0.
    int32_t material = pair.partnerFlags & 0x1F;
    if (material >= 26)
        material = 0;
    float N[3];
    RotateDirection(m_partnerWorld, pair.partnerNormal, N);
    bool approached = false;
    for (int i = 0; i < pair.points.count; ++i) {
        float P[3], r[3], vP[3];
        frame.TransformPoint(pair.points.points[i], P);
        PointVelocity(m, P, r, vP);
        const float vn = yvec3::Dot(vP, N);
        // Points at rest or separating get no impulse; the negated test also skips a NaN speed.
        if (!(vn < 0.0f))
            continue;
        const float k = m.massProps.invMass + Turning(m, r, N);
        // With inverse mass 0.001, no turning part, elasticity 0.5 and vn = -2, j is 1.5 * 2 /
        // 0.001 = 3000, which turns the speed into +1.
        const float j = -(1.0f + m.params.elasticity) * vn / k;
        float J[3] = {j * N[0], j * N[1], j * N[2]};
        const float vt[3] = {vP[0] - vn * N[0], vP[1] - vn * N[1], vP[2] - vn * N[2]};
        const float s = FastVectorLength(yvec3::Dot(vt, vt));
        // Friction has size f against the slide, whatever its speed. A near-zero s has no usable
        // direction and would spoil the division.
        if (s > 1e-7f) {
            const float f = m_host.TerrainFriction(material) * m.params.friction * j;
            Add(J, vt, -f / s);
        }
        float rJ[3];
        yvec3::Cross(r, J, rJ);
        Add(m_mover.linearSum, J);
        Add(m_mover.angularSum, rJ);
        m.Wake(1);
        // The partner's arm starts at its own position, so its angular share is not simply the
        // mover's negated.
        float rQ[3] = {P[0] - q.state.pos[0], P[1] - q.state.pos[1], P[2] - q.state.pos[2]};
        const float minusJ[3] = {-J[0], -J[1], -J[2]};
        float rQJ[3];
        yvec3::Cross(rQ, minusJ, rQJ);
        Add(m_partner.linearSum, J, -1.0f);
        Add(m_partner.angularSum, rQJ);
        q.Wake(1);
        TagMover();
        TagPartner();
        approached = true;
    }
    if (approached) {
        // Driving and reached are roles, so they are sorted back into mover and partner here.
        const YTriangle& moverTri = pair.moverDrives ? *pair.driving : *pair.reached;
        const YTriangle& partnerTri = pair.moverDrives ? *pair.reached : *pair.driving;
        YLevelContactResponse::OfferPushOut(m, moverTri, partnerTri, N, frame);
    }
}

void YBodyContactResponse::TwoBodies(const YContactPair& pair, const YMatrix34& frame)
{
    YRigidBody& m = *m_mover.owner;
    YRigidBody& q = *m_partner.owner;
    float nQ[3], nM[3];
    RotateDirection(m_partnerWorld, pair.partnerNormal, nQ);
    RotateDirection(m_moverWorld, pair.moverNormal, nM);
    // The 1 stops the approach and the mean elasticity adds the rebound: 0.2 and 0.4 give 1.3.
    const float e = 1.0f + 0.5f * (m.params.elasticity + q.params.elasticity);
    const float mu = m.params.friction * q.params.friction;
    const float invMasses = m.massProps.invMass + q.massProps.invMass;

    // The first index is the candidate. sum holds the mover's impulse; the angular parts need two
    // arrays because the arms differ.
    float sum[2][3] = {}, angM[2][3] = {}, angQ[2][3] = {};
    int32_t cnt[2] = {0, 0};
    for (int i = 0; i < pair.points.count; ++i) {
        float P[3], rM[3], rQ[3], vM[3], vQ[3];
        frame.TransformPoint(pair.points.points[i], P);
        PointVelocity(m, P, rM, vM);
        PointVelocity(q, P, rQ, vQ);
        const float vrel[3] = {vM[0] - vQ[0], vM[1] - vQ[1], vM[2] - vQ[2]};

        // Candidate c for the relative velocity v along the normal n: the
        // impulse J with friction against v's tangential part; candidate 0
        // adds J, candidate 1 adds -J, and the partner gets the opposite.
        auto candidate = [&](int c, const float v[3], const float n[3]) {
            const float vn = yvec3::Dot(v, n);
            if (!(vn < 0.0f))
                return;
            // Sent for a candidate's first approaching point, before the choice between the
            // candidates is made.
            if (cnt[c] == 0)
                m_host.AddContact(v, n, P, kSparkMaterial, kSparkStrength);
            const float k = invMasses + Turning(m, rM, n) + Turning(q, rQ, n);
            const float j = -e * vn / k;
            float J[3] = {j * n[0], j * n[1], j * n[2]};
            const float vt[3] = {v[0] - vn * n[0], v[1] - vn * n[1], v[2] - vn * n[2]};
            const float s = FastVectorLength(yvec3::Dot(vt, vt));
            if (s > 1e-7f)
                Add(J, vt, -j * mu / s);
            const float minusJ[3] = {-J[0], -J[1], -J[2]};
            // J pushes the mover in candidate 0 and the partner in candidate 1; the swap makes
            // mine the mover's impulse in both.
            const float* mine = c == 0 ? J : minusJ;
            const float* theirs = c == 0 ? minusJ : J;
            float a[3], b[3];
            yvec3::Cross(rM, mine, a);
            yvec3::Cross(rQ, theirs, b);
            Add(sum[c], mine);
            Add(angM[c], a);
            Add(angQ[c], b);
            ++cnt[c];
        };
        // Candidate 0: along the partner's normal, impulse on the mover.
        candidate(0, vrel, nQ);
        // Candidate 1: along the mover's normal with the relative velocity
        // reversed, impulse on the partner.
        const float u[3] = {-vrel[0], -vrel[1], -vrel[2]};
        candidate(1, u, nM);
    }

    // When the mover drives, both candidates stay in the choice and the switches act only where
    // the sums are handed out.
    if (!pair.moverDrives) {
        if (!m_moverResponds)
            cnt[0] = 0;
        if (!m_partnerResponds)
            cnt[1] = 0;
    }
    int c;
    if (cnt[0] == 0 && cnt[1] == 0)
        return;
    if (cnt[0] == 0 || cnt[1] == 0) {
        c = cnt[0] ? 0 : 1;
    } else {
        const YTriangle& moverTri = pair.moverDrives ? *pair.driving : *pair.reached;
        const YTriangle& partnerTri = pair.moverDrives ? *pair.reached : *pair.driving;
        // With dM = -0.3 and dQ = -0.1 the mover reaches deeper, so candidate 1, along the mover's
        // normal, is taken: the face with the shallower overlap wins. A tie also gives 1.
        const float dM = Lowest(moverTri, partnerTri);
        const float dQ = Lowest(partnerTri, moverTri);
        c = dM <= dQ ? 1 : 0;
    }
    if (m_moverResponds) {
        Add(m_mover.linearSum, sum[c]);
        Add(m_mover.angularSum, angM[c]);
        m.Wake(cnt[c]);
        TagMover();
    }
    if (m_partnerResponds) {
        Add(m_partner.linearSum, sum[c], -1.0f);
        Add(m_partner.angularSum, angQ[c]);
        q.Wake(cnt[c]);
        TagPartner();
    }
}
