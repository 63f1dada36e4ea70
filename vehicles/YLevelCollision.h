#pragma once
// YLevelCollision: the collision code below the scene walks for the
// bodies of a level: a body's collision node against the level's static
// grid nodes (a box query on the level's node grid, bodies and the node's
// own hierarchy left out, the sphere pre-test, then the narrow phase in
// its level form with a partner record without owner), and two collision
// nodes of bodies against each other (the narrow phase's tree form). The
// physics host hands it to the bodies as their collision sink.
// Main thread only.

#include "scene/YSceneQueries.h"

class YLevelGrids;
class YPhysicsHost;

class YLevelCollision : public YCollisionSink {
public:
    /// Null grids: nothing static to collide with.
    YLevelCollision(YPhysicsHost& host, YLevelGrids* grids) : m_host(host), m_grids(grids) {}

    void CollideBodies(YContactSide& first, YContactSide& second, bool tree) override;
    void CollideWithStaticNodes(YContactSide& record) override;
    void SetGrids(YLevelGrids* grids) { m_grids = grids; }

private:
    YPhysicsHost& m_host;
    YLevelGrids* m_grids;
};
