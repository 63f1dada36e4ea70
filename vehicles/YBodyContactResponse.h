#pragma once
// YBodyContactResponse: what happens when a triangle of a moving body
// meets a triangle of another rigid body. Every intersection point goes to
// the mover's point sum. Against a partner that a contact cannot move (it
// needs a strong push to wake, or it is held) the mover rebounds from the
// partner's face as from the level, and the partner takes the opposite
// impulse in its record. Otherwise the impulse between the two moving
// bodies is computed along both faces' normals, one candidate is chosen
// per pair, and its sums go to each body allowed to respond (a body with
// body flag 0x80 never pushes a car, while a car still pushes it). Each
// body that receives something is woken with its number of contacts and
// tagged with the other's entity id; two-body contacts send spark contacts
// of material 5 at strength 0.5.
//
// One instance lives on the stack for one narrow-phase call; the side
// switches are fixed for the call. No allocation. Main thread only.

#include "vehicles/YNarrowPhase.h"

class YPhysicsHost;
struct YContactRecord;
struct YMatrix34;

class YBodyContactResponse : public YPairResponse {
public:
    YBodyContactResponse(YPhysicsHost& host, YContactRecord& mover, YContactRecord& partner,
                         const YMatrix34& moverWorld, const YMatrix34& partnerWorld);

    void OnPair(const YContactPair& pair) override;

    bool MoverResponds() const { return m_moverResponds; }
    bool PartnerResponds() const { return m_partnerResponds; }

private:
    void Immovable(const YContactPair& pair, const YMatrix34& frame);
    void TwoBodies(const YContactPair& pair, const YMatrix34& frame);
    void TagMover();
    void TagPartner();

    YPhysicsHost& m_host;
    YContactRecord& m_mover;
    YContactRecord& m_partner;
    const YMatrix34& m_moverWorld;
    const YMatrix34& m_partnerWorld;
    bool m_moverResponds;
    bool m_partnerResponds;
};
