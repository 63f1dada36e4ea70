/*
 * Turns a triangle pair between a moving body and the level into impulses and a push-out offer.
 * OnPair takes the contact points to world space and, for points moving into the surface, adds a
 * bounce and friction impulse to the body's contact record. If there was such a point,
 * OfferPushOut clips the body's triangle to the level's and offers the record its highest-scoring
 * push-out.
 */
#include "vehicles/YLevelContactResponse.h"

#include <cmath>

#include "core/YMatrix34.h"
#include "vehicles/YPhysicsConstants.h"
#include "vehicles/YPhysicsHost.h"
#include "vehicles/YPhysicsMath.h"
#include "vehicles/YRigidBody.h"

namespace {

/// The parameter mass as the friction cap reads it (not finite or negative: 0).
float CapMass(const YRigidBody& b)
{
    const float M = b.params.mass;
    return std::isfinite(M) && M > 0.0f ? M : 0.0f;
}

}  // namespace

YLevelContactResponse::YLevelContactResponse(YPhysicsHost& host, YRigidBody& mover, const YMatrix34& moverWorld,
                                             const YMatrix34& levelWorld)
    : m_host(host), m_body(mover), m_moverWorld(moverWorld), m_levelWorld(levelWorld)
{}

void YLevelContactResponse::OnPair(const YContactPair& pair)
{
    // The low five bits allow 0 to 31; 26 and above fall back to 0.
    int32_t material = pair.partnerFlags & 0x1F;
    if (material >= 26)
        material = 0;
    float N[3];
    RotateDirection(m_levelWorld, pair.partnerNormal, N);
    // Points and both triangles come in the space of the side that does not drive, hence the
    // crossed choice.
    const YMatrix34& frame = pair.moverDrives ? m_levelWorld : m_moverWorld;

    const YRigidBody& b = m_body;
    YContactRecord& rec = m_body.contact;
    const float invMass = b.massProps.invMass;
    const float e = b.params.elasticity;
    // The minus sign makes the cap positive for a downward, negative gravity: mass 1000 and
    // gravity -10 give 10500.
    const float cap = -1.05f * CapMass(b) * m_host.Physics().gravity;
    bool approached = false;
    for (int i = 0; i < pair.points.count; ++i) {
        float P[3], r[3], vP[3];
        frame.TransformPoint(pair.points.points[i], P);
        PointVelocity(b, P, r, vP);
        const float vn = yvec3::Dot(vP, N);
        if (!(vn < 0.0f))
            continue;
        float rn[3], wrn[3], t[3];
        yvec3::Cross(r, N, rn);
        Mul3x3Vec(b.derived.worldInvInertia, rn, wrn);
        yvec3::Cross(wrn, r, t);
        const float k = invMass + yvec3::Dot(N, t);
        // j is the impulse that reverses the normal speed and keeps the share e of it: vn -2, e
        // 0.5 and k 0.001 give 3000.
        const float j = -(1.0f + e) * vn / k;
        float J[3] = {j * N[0], j * N[1], j * N[2]};
        const float vt[3] = {vP[0] - vn * N[0], vP[1] - vn * N[1], vP[2] - vn * N[2]};
        const float s = FastVectorLength(yvec3::Dot(vt, vt));
        // Without noticeable sliding friction has no direction, and the division by s would blow
        // up.
        if (s > 1e-7f) {
            float f = m_host.TerrainFriction(material) * b.params.friction * j;
            if (f > cap)
                f = cap;
            for (int c = 0; c < 3; ++c)
                J[c] -= (f / s) * vt[c];
        }
        float rJ[3];
        yvec3::Cross(r, J, rJ);
        for (int c = 0; c < 3; ++c) {
            rec.linearSum[c] += J[c];
            rec.angularSum[c] += rJ[c];
        }
        rec.contactCount += 1;
        // One contact is reported per pair, for its first approaching point.
        if (!approached)
            m_host.AddContact(vP, N, P, material, 1.0f);
        approached = true;
    }
    if (approached) {
        const YTriangle& mover = pair.moverDrives ? *pair.driving : *pair.reached;
        const YTriangle& level = pair.moverDrives ? *pair.reached : *pair.driving;
        OfferPushOut(m_body, mover, level, N, frame);
    }
}

void YLevelContactResponse::OfferPushOut(YRigidBody& body, const YTriangle& mover, const YTriangle& level,
                                         const float N[3], const YMatrix34& frame)
{
    const float* nL = level.n;

    // Sutherland-Hodgman against the level triangle's edge planes, edges
    // L2->L0, L0->L1, L1->L2; each plane adds at most one vertex.
    float poly[2][8][3];
    int count = 3;
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            poly[0][i][c] = mover.v[i][c];
    int cur = 0;
    static constexpr int kEdges[3][2] = {{2, 0}, {0, 1}, {1, 2}};
    for (const auto& edge : kEdges) {
        const float* U = level.v[edge[0]];
        const float* V = level.v[edge[1]];
        const float uv[3] = {V[0] - U[0], V[1] - U[1], V[2] - U[2]};
        float ne[3];
        // ne points out of the level triangle when its corners run counter-clockwise about nL, so
        // values up to 0 count as inside.
        yvec3::Cross(uv, nL, ne);
        const float(*in)[3] = poly[cur];
        float(*out)[3] = poly[cur ^ 1];
        int n = 0;
        const float* prev = in[count - 1];
        float aPrev = ne[0] * (prev[0] - V[0]) + ne[1] * (prev[1] - V[1]) + ne[2] * (prev[2] - V[2]);
        for (int i = 0; i < count; ++i) {
            const float* x = in[i];
            const float a = ne[0] * (x[0] - V[0]) + ne[1] * (x[1] - V[1]) + ne[2] * (x[2] - V[2]);
            if (aPrev <= 0.0f && n < 8) {
                for (int c = 0; c < 3; ++c)
                    out[n][c] = prev[c];
                ++n;
            }
            if (((aPrev < 0.0f && a > 0.0f) || (aPrev > 0.0f && a < 0.0f)) && n < 8) {
                // aPrev -1 and a 3 put the crossing at t = 0.25; ne needs no unit length, since
                // its scale cancels in the ratio.
                const float t = aPrev / (aPrev - a);
                for (int c = 0; c < 3; ++c)
                    out[n][c] = prev[c] + (x[c] - prev[c]) * t;
                ++n;
            }
            prev = x;
            aPrev = a;
        }
        count = n;
        cur ^= 1;
        // Nothing of the body's triangle lies over the level's; going on would read in[-1].
        if (count == 0)
            return;
    }

    const float dL = -yvec3::Dot(nL, level.v[0]);
    YContactRecord& rec = body.contact;
    for (int i = 0; i < count; ++i) {
        const float* X = poly[cur][i];
        const float d = yvec3::Dot(nL, X) + dL;
        // d is the signed distance to the level plane; points above it do not penetrate.
        if (!(d <= 0.0f))
            continue;
        float P[3], r[3], vP[3];
        frame.TransformPoint(X, P);
        PointVelocity(body, P, r, vP);
        if (!(yvec3::Dot(N, r) < 0.0f))
            continue;
        // Depth times approach speed: d -0.1 and a normal speed of -3 score 0.3 and offer a push
        // of 0.1 along N. pushDepth therefore holds a score, not a length, and comparing with the
        // record lets the best point win across pairs.
        const float score = d * yvec3::Dot(N, vP);
        if (score > rec.pushDepth) {
            rec.pushDepth = score;
            for (int c = 0; c < 3; ++c)
                rec.pushOut[c] = -d * N[c];
        }
    }
}
