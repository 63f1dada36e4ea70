#pragma once
// YLevelContactResponse: what a triangle of a moving body does when it
// meets a triangle of the level's static geometry. Per approaching contact
// point it adds an impulse with restitution and friction to the body's
// contact record (the level side receives nothing), the first such point
// of a pair reports a spark contact, and the pair offers a push-out that
// moves the body out of the surface. The body's collision pass and contact
// application average and apply what is collected here.
//
// One instance lives on the stack for one narrow-phase call. The normal is
// the level face's stored normal taken into world axes, not renormalised.
// Friction is capped at 1.05 · parameter mass · |gravity|. Terrain
// materials 26-31 read as 0. No allocation. Main thread only.

#include <cstdint>

#include "vehicles/YNarrowPhase.h"

class YPhysicsHost;
class YRigidBody;
struct YMatrix34;

class YLevelContactResponse : public YPairResponse {
public:
    YLevelContactResponse(YPhysicsHost& host, YRigidBody& mover, const YMatrix34& moverWorld,
                          const YMatrix34& levelWorld);

    void OnPair(const YContactPair& pair) override;

    /// The push-out candidates of one pair: the body's triangle clipped to
    /// the surface triangle's edge planes (both in the frame whose world
    /// matrix is given); each clipped vertex under the surface and on the
    /// near side of the body's centre scores depth times approach speed
    /// along the world normal N; a score above the record's pushDepth wins.
    static void OfferPushOut(YRigidBody& body, const YTriangle& mover, const YTriangle& surface, const float N[3],
                             const YMatrix34& frame);

private:
    YPhysicsHost& m_host;
    YRigidBody& m_body;
    const YMatrix34& m_moverWorld;
    const YMatrix34& m_levelWorld;
};
