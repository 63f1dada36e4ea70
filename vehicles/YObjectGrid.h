#pragma once
// YObjectGrid: the race world's hashed uniform grid of entities (the loose
// rigid bodies in the first, the turrets and energy stations in the
// second). Space is cut into box cells from the level's minimum corner; an
// entity is filed under every cell its bounds touch, one link per cell,
// and cells hash into 16384 buckets:
//     bucket = (((z * ny + y) * nx + x) * 1021 + 7875) & 0x3FFF
// in wrapping 32-bit arithmetic, so cells of different coordinates may
// share a bucket and a query may answer entities outside its box; callers
// make their own distance tests.
//
// Records (one per filed entity) and links come from free lists, then from
// pages of 1024, so filing never allocates once the pools have grown. The
// grid remembers the range each entity was filed under: an entity is filed
// once, moves and removals take it out of exactly the cells it was filed
// under. Cell coordinates come from a checked conversion (non-finite
// coordinates are refused, others clamped to +-2^30) and a range of more
// than 65536 cells is not filed (logged).
//
// One query cursor: BeginQuery, NextObject until null (or the caller
// stops), EndQuery. No filing, moving or second query in between. Every
// entity comes out at most once per query. Main thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/YPagePool.h"

class YEntity;

class YObjectGrid {
public:
    static constexpr int32_t kBuckets = 16384;
    static constexpr int32_t kPageSize = 1024;
    static constexpr int64_t kMaxRangeCells = 65536;
    static constexpr int32_t kCellLimit = 1 << 30;

    struct Record {
        YEntity* entity = nullptr;
        Record* visitedNext = nullptr;  ///< the query's visited list, or the free list
        int32_t visited = 0;
        int32_t lo[3] = {};  ///< the range the entity is filed under
        int32_t hi[3] = {};
    };
    struct Link {
        Record* record = nullptr;
        Link* next = nullptr;  ///< next of the bucket, or of the free list
    };

    YObjectGrid();
    YObjectGrid(const YObjectGrid&) = delete;
    YObjectGrid& operator=(const YObjectGrid&) = delete;

    /// Origin = the bounds' minimum corner (low x, y, z, high x, y, z),
    /// inverse cell sizes, cell counts trunc(extent / size) + 1; empties
    /// the grid (the pages stay). Non-finite bounds or sizes that are not
    /// positive give a grid of one cell per axis at the origin.
    void Setup(const float bounds[6], const float cellSize[3]);
    /// Every entity taken out; the pages stay.
    void Clear();

    /// trunc((p - origin) * inverse cell size) per axis, clamped; false for
    /// a non-finite coordinate.
    bool CellOf(const float p[3], int32_t out[3]) const;
    /// The cells of the box centre +- half extent; false when refused.
    bool RangeOf(const float centre[3], const float half[3], int32_t lo[3], int32_t hi[3]) const;
    int32_t Bucket(int32_t x, int32_t y, int32_t z) const;

    /// Files the entity under every cell of the range (a fresh record, one
    /// link per cell at the head of its bucket). False when the entity is
    /// already filed or the range is refused.
    bool Insert(YEntity* entity, const int32_t lo[3], const int32_t hi[3]);
    /// Unlinks, in every cell of the range, the first link whose record
    /// holds the entity; links and record go to the free lists. True when
    /// found.
    bool Remove(YEntity* entity, const int32_t lo[3], const int32_t hi[3]);
    /// Files the entity by its node's world box when the node's bounds are
    /// valid, else by the node's position +- radius.
    bool InsertObject(YEntity* entity);
    /// Takes the entity out of the range it was filed under.
    bool RemoveObject(YEntity* entity);
    /// Refiles a filed entity from its filed range to the cells of the new
    /// position +- its node's radius (its record stays, its links move);
    /// nothing when the ranges agree or the entity is not filed.
    void MoveObject(YEntity* entity, const float newPosition[3]);
    bool IsFiled(const YEntity* entity) const { return m_filed.count(entity) != 0; }

    /// Starts a box query of the cells of point +- (radius + 0.05).
    void BeginQuery(const float point[3], float radius);
    /// The next entity of the query, or null once every cell was opened.
    YEntity* NextObject();
    /// Clears the marks of the query's entities.
    void EndQuery();

    bool QueryActive() const { return m_queryActive != 0; }
    const int32_t* Counts() const { return m_counts; }
    int32_t FiledCount() const { return static_cast<int32_t>(m_filed.size()); }
    int32_t LinkCount() const { return m_links.Count() - m_links.FreeCount(); }
    int32_t FreeLinkCount() const { return m_links.FreeCount(); }
    int32_t FreeRecordCount() const { return m_records.FreeCount(); }

private:
    Link* NewLink();
    Record* NewRecord();
    void FreeLink(Link* l);
    void FreeRecord(Record* r);

    float m_invCell[3] = {1, 1, 1};
    float m_origin[3] = {0, 0, 0};
    int32_t m_counts[3] = {1, 1, 1};
    int32_t m_queryActive = 0;
    int32_t m_cursor[3] = {};
    int32_t m_min[3] = {};
    int32_t m_max[3] = {};
    Link* m_current = nullptr;
    Record* m_visited = nullptr;
    YPagePool<Link, &Link::next, kPageSize> m_links;
    YPagePool<Record, &Record::visitedNext, kPageSize> m_records;
    std::unordered_map<const YEntity*, Record*> m_filed;
    std::unique_ptr<Link*[]> m_buckets;
};
