#pragma once
// YLevelGrids: the level's two spatial grids, the node grid (level nodes
// with collision geometry) and the item grid (the mission's active pick-up
// items), with the level's collision visits over them. The level owns one
// and resets it before every load and over the loaded level's bounds.
//
// Every visit runs one box query on the node grid; the grid's query mark
// keeps a node from coming up twice in one query and leaves nothing to
// clear afterwards, so a second query over the same box answers every node
// again. Main thread only.

#include <cstdint>

#include "scene/YCellGrid.h"

class YRecordList;
class YSceneNode;
struct YContactSide;
struct YRayBundleQuery;
struct YMoverQuery;
struct YSegment;
struct YVolumeQuery;
class YCollisionSink;

class YLevelGrids {
public:
    /// Level bounds before a level is loaded: low x, y, z, high x, y, z.
    static constexpr float kDefaultBounds[6] = {-1000, -1000, -500, 1000, 1000, 500};
    /// Bounds are clamped to this on every axis.
    static constexpr float kBoundLimit = 1e6f;
    /// "misc"/"nodeSize" default: the grids' cell edge in x and y.
    static constexpr float kDefaultNodeSize = 15.0f;
    static constexpr float kCellHeight = 1000.0f;

    YLevelGrids();

    /// Both grids emptied and set up over the default bounds.
    void ResetGrids(float nodeSize);
    /// Both grids emptied and set up over box (low, high) with cells of
    /// (nodeSize, nodeSize, 1000). An empty or non-finite box takes the
    /// default bounds; others are clamped to +-1e6. A node size that is not
    /// a positive finite number is the default.
    void ResetGrids(const float box[6], float nodeSize);
    const float* Bounds() const { return m_bounds; }

    YCellGrid& NodeGrid() { return m_nodeGrid; }
    YCellGrid& ItemGrid() { return m_itemGrid; }

    /// Enters an item by its position +- radius on every axis; false when
    /// the grid refused the range.
    bool InsertItem(void* item, const float position[3], float radius);

    /// Mover segment against the grid nodes, the query's own node (skip)
    /// and its subtree's ancestors excluded.
    void CollideWithGridNodes(YMoverQuery& query);
    /// Wheel rays against the grid nodes: fills the query's box from its
    /// rays; nodes of the first ray's car and, with skipCars, nodes of cars
    /// are skipped; the rays that a candidate belonging to an entity hits
    /// get bit 1 (value 2) in their hit word (of the first 64 rays).
    void HitTestGridNodes(YRayBundleQuery& query, bool skipCars);
    /// The highest ground hit below (x, y) between z 100 and -100, cars
    /// included, into z: four rays 0.25 around the point, as a single ray
    /// along a grid line of the ground mesh can pass between its faces.
    /// False, z untouched, when no ray hits.
    bool GroundBelow(float x, float y, float& z);
    /// Shadow receivers in the box of the eight corners: stops at the first
    /// receiver that refuses and answers 0; 1 otherwise.
    int QueryShadowReceivers(const YVolumeQuery& volume, const float corners[8][3], YSceneNode* caster);
    /// The record's node against the static grid nodes near it (cube of
    /// half size radius + 0.05); rigid-body nodes and the node's own
    /// hierarchy are left out.
    void CollideWithStaticNodes(YContactSide& record, YContactSide& scratch, YCollisionSink& sink);
    /// Mover segment against the nodes of the collision list that carry
    /// collision in their subtree, the query's own node left out.
    static void CollideWithDynamicNodes(YRecordList& collisionList, YMoverQuery& query);

private:
    YCellGrid m_nodeGrid;
    YCellGrid m_itemGrid;
    float m_bounds[6];
};
