/*
 * Sets up two cell grids over one level box and runs collision, wheel-ray, ground-height and
 * shadow queries against the nodes stored in the first. ResetGrids fixes the bounds and cell
 * layout that later inserts and queries rely on, so it comes before them. A grid query builds an
 * axis-aligned box around its input, lets the grid hand over candidate nodes, drops those ruled
 * out by their parent chain, and passes the rest to the node's own test, which writes into the
 * caller's query. The dynamic-node visit walks a record list instead.
 */
#include "scene/YLevelGrids.h"

#include <algorithm>
#include <cmath>

#include "core/YMath.h"
#include "render/YRend.h"
#include "scene/YNodeOwner.h"
#include "scene/YRecordList.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"

namespace {

constexpr int32_t kCarType = 4;
constexpr uint32_t kEntityHit = 2;
/// Rays a wheel query can mark as entity contacts (a car casts 8).
constexpr int32_t kMaxMarkedRays = 64;

/// node is on candidate's chain up to its root.
bool OnChain(const YSceneNode* candidate, const YSceneNode* node)
{
    // A null node matches nothing, so a query without a skip node or caster excludes no candidate.
    if (!node)
        return false;
    for (const YSceneNode* n = candidate; n; n = n->parent)
        if (n == node)
            return true;
    return false;
}

void GrowBox(float lo[3], float hi[3], const float p[3])
{
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], p[a]);
        hi[a] = std::max(hi[a], p[a]);
    }
}

}  // namespace

// Only the bounds get values here; the cell layout is set in ResetGrids.
YLevelGrids::YLevelGrids()
{
    for (int i = 0; i < 6; ++i)
        m_bounds[i] = kDefaultBounds[i];
}

void YLevelGrids::ResetGrids(float nodeSize) { ResetGrids(kDefaultBounds, nodeSize); }

void YLevelGrids::ResetGrids(const float box[6], float nodeSize)
{
    bool usable = true;
    // One bad axis rejects the whole box, so default and given bounds are never mixed. Equal low
    // and high pass, which gives a flat level one cell on that axis.
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(box[a]) || !std::isfinite(box[3 + a]) || box[3 + a] < box[a])
            usable = false;
    for (int i = 0; i < 6; ++i)
        m_bounds[i] = usable ? std::max(-kBoundLimit, std::min(kBoundLimit, box[i])) : kDefaultBounds[i];
    // The negated comparison also catches NaN, which fails every ordering test; the second test
    // catches infinity.
    if (!(nodeSize > 0.0f) || !std::isfinite(nodeSize))
        nodeSize = kDefaultNodeSize;
    const float cell[3] = {nodeSize, nodeSize, kCellHeight};
    int32_t counts[3];
    for (int a = 0; a < 3; ++a) {
        // The default x span of 2000 with 15-unit cells gives 133.3, truncated to 133, plus one
        // for the remainder: 134 cells. In z, 1000 / 1000 + 1 gives 2, so a point exactly on the
        // upper bound still has a cell.
        const double span = (static_cast<double>(m_bounds[3 + a]) - m_bounds[a]) / cell[a];
        const int64_t n = static_cast<int64_t>(span) + 1;
        counts[a] = static_cast<int32_t>(std::min<int64_t>(n, YCellGrid::kCellLimit));
    }
    for (YCellGrid* g : {&m_nodeGrid, &m_itemGrid}) {
        g->Reset();
        g->Setup(m_bounds, cell, counts);
    }
}

bool YLevelGrids::InsertItem(void* item, const float p[3], float radius)
{
    const float lo[3] = {p[0] - radius, p[1] - radius, p[2] - radius};
    const float hi[3] = {p[0] + radius, p[1] + radius, p[2] + radius};
    int32_t a[3], b[3];
    // Both corners must map to a cell before anything is inserted, so a refused item leaves no
    // partial entry.
    if (!m_itemGrid.CellOf(lo, a) || !m_itemGrid.CellOf(hi, b))
        return false;
    return m_itemGrid.InsertRange(item, a, b);
}

void YLevelGrids::CollideWithGridNodes(YMoverQuery& q)
{
    float lo[3] = {q.start[0], q.start[1], q.start[2]};
    float hi[3] = {q.start[0], q.start[1], q.start[2]};
    GrowBox(lo, hi, q.end);
    m_nodeGrid.ForEachInBox(lo, hi, [&](void* thing) {
        auto* node = static_cast<YSceneNode*>(thing);
        // The test climbs from the candidate, so the skipped node and everything beneath it are
        // left out, while its parents are still tested.
        if (!OnChain(node, q.skip))
            node->CollideMover(q, q.skip);
    });
}

void YLevelGrids::HitTestGridNodes(YRayBundleQuery& q, bool skipCars)
{
    // The box is seeded from the first ray and the own car is read from it, so at least one ray is
    // needed.
    if (q.rayCount <= 0 || !q.rays)
        return;
    float lo[3] = {q.rays[0].start[0], q.rays[0].start[1], q.rays[0].start[2]};
    float hi[3] = {lo[0], lo[1], lo[2]};
    for (int32_t i = 0; i < q.rayCount; ++i) {
        GrowBox(lo, hi, q.rays[i].start);
        GrowBox(lo, hi, q.rays[i].end);
    }
    for (int a = 0; a < 3; ++a) {
        q.centre[a] = 0.5f * (lo[a] + hi[a]);
        q.half[a] = 0.5f * (hi[a] - lo[a]);
    }
    const float len2 = q.half[0] * q.half[0] + q.half[1] * q.half[1] + q.half[2] * q.half[2];
    // Multiplying the squared length by its inverse root gives the half diagonal: half sizes 3, 4,
    // 0 give 25 * 0.2 = 5. The zero case is split off because the inverse root has no finite value
    // there.
    q.radius = len2 > 0.0f ? len2 * FastInverseSqrt(len2) : 0.0f;
    const YSceneNode* own = q.rays[0].carNode;
    m_nodeGrid.ForEachInBox(lo, hi, [&](void* thing) {
        auto* node = static_cast<YSceneNode*>(thing);
        bool entity = false;
        // The climb goes on past the first entity found, since the own car or another car may sit
        // higher in the chain.
        for (const YSceneNode* n = node; n; n = n->parent) {
            if (n == own)
                return;
            if (n->ownerEntity) {
                entity = true;
                if (skipCars && n->ownerEntity->IsKindOf(kCarType))
                    return;
            }
        }
        if (!entity) {
            node->HitBySphere(q);
            return;
        }
        // Only the rays this entity's visit hit are marked: a ray that hit
        // the ground before stays a ground contact.
        uint32_t before[kMaxMarkedRays];
        // Rays past the limit are still tested by HitBySphere but are not marked, which keeps the
        // snapshot array in bounds.
        const int32_t n = std::min(q.rayCount, kMaxMarkedRays);
        for (int32_t i = 0; i < n; ++i)
            before[i] = q.rays[i].hit;
        node->HitBySphere(q);
        for (int32_t i = 0; i < n; ++i)
            if (q.rays[i].hit && q.rays[i].hit != before[i])
                q.rays[i].hit |= kEntityHit;
    });
}

bool YLevelGrids::GroundBelow(float x, float y, float& z)
{
    YWheelRay rays[4];
    const float d[4][2] = {{0.25f, 0.17f}, {-0.25f, -0.17f}, {-0.17f, 0.25f}, {0.17f, -0.25f}};
    for (int i = 0; i < 4; ++i) {
        const float from[3] = {x + d[i][0], y + d[i][1], 100.0f}, to[3] = {x + d[i][0], y + d[i][1], -100.0f};
        rays[i].Start(from, to);
    }
    YRayBundleQuery q;
    q.rayCount = 4;
    q.rays = rays;
    HitTestGridNodes(q, false);
    bool found = false;
    for (const YWheelRay& r : rays) {
        if (!r.hit)
            continue;
        // The ray runs 200 units down from z 100, so a fraction of 0.45 means a height of 10.
        const float h = 100.0f - 200.0f * r.Fraction();
        // The first hit overwrites whatever the caller left in z; only later hits compete for the
        // maximum.
        z = found ? std::max(z, h) : h;
        found = true;
    }
    return found;
}

int YLevelGrids::QueryShadowReceivers(const YVolumeQuery& volume, const float corners[8][3], YSceneNode* caster)
{
    float lo[3] = {corners[0][0], corners[0][1], corners[0][2]};
    float hi[3] = {lo[0], lo[1], lo[2]};
    for (int i = 1; i < 8; ++i)
        GrowBox(lo, hi, corners[i]);
    int result = 1;
    m_nodeGrid.ForEachInBox(lo, hi, [&](void* thing) {
        auto* node = static_cast<YSceneNode*>(thing);
        // The grid walk itself is not cut short: after a refusal the remaining candidates return
        // here untested. With no receivers at all the answer stays 1.
        if (result == 0 || OnChain(node, caster))
            return;
        if (!node->QueryVolume(volume, const_cast<float(*)[3]>(corners), false))
            result = 0;
    });
    return result;
}

void YLevelGrids::CollideWithStaticNodes(YContactSide& record, YContactSide& scratch, YCollisionSink& sink)
{
    YSceneNode* own = record.node;
    if (!own)
        return;
    const float* p = own->WorldPosition();
    // The small margin keeps nodes just outside the bounding sphere among the candidates.
    const float h = own->radius + 0.05f;
    const float lo[3] = {p[0] - h, p[1] - h, p[2] - h};
    const float hi[3] = {p[0] + h, p[1] + h, p[2] + h};
    m_nodeGrid.ForEachInBox(lo, hi, [&](void* thing) {
        auto* node = static_cast<YSceneNode*>(thing);
        // Bodies and cars in the grid meet in the body-against-body pass.
        for (const YSceneNode* n = node; n; n = n->parent)
            if (n == own || (n->flags & YSceneNode::kHasBody) || (n->ownerEntity && n->ownerEntity->IsKindOf(kCarType)))
                return;
        node->CollideNodePair(record, scratch, sink);
    });
}

void YLevelGrids::CollideWithDynamicNodes(YRecordList& list, YMoverQuery& q)
{
    for (YRenderRecord* r = list.head; r; r = r->next) {
        YSceneNode* n = r->node;
        // Only the node itself is compared with skip here, not its parent chain as in the grid
        // visit.
        if (n && (n->flags & YSceneNode::kSubtreeCollision) && n != q.skip)
            n->CollideMover(q, q.skip);
    }
}
