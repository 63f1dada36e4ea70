/*
 * Passes body pairs to the narrow phase and single bodies to the static grids, with itself as the
 * sink.
 */
#include "vehicles/YLevelCollision.h"

#include "scene/YLevelGrids.h"
#include "vehicles/YNarrowPhase.h"

void YLevelCollision::CollideBodies(YContactSide& first, YContactSide& second, bool)
{
    ::CollideBodies(m_host, first, second);
}

void YLevelCollision::CollideWithStaticNodes(YContactSide& record)
{
    if (!m_grids || record.mode == 0)
        return;
    // It lives for this call only, so nothing written to it outlasts the query.
    YContactSide partner;  // the level's side: no owner
    m_grids->CollideWithStaticNodes(record, partner, *this);
}
