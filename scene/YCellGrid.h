#pragma once
// YCellGrid: spatial hash grid. Things are entered by the cells their
// bounds cover; cells hash into 8192 buckets, so the grid has no size limit
// and queries meet foreign things and the same thing several times (the
// record's visited mark keeps one query from answering a thing twice).
//
// A thing has one node record and one cell entry per covered cell. Entries
// and records come from free lists first, then from pages of 1024, so no
// insertion allocates once the pools have grown. Cell coordinates come from
// a checked conversion: non-finite positions are refused and coordinates
// are clamped to +-2^30; a range of more than 65536 cells is not entered
// (it is logged). Main thread only.

#include <cstdint>

#include "core/YMath.h"
#include "core/YPagePool.h"

class YSceneNode;

class YCellGrid {
public:
    static constexpr int32_t kBuckets = 8192;
    static constexpr int32_t kPageSize = 1024;
    static constexpr int64_t kMaxRangeCells = 65536;
    static constexpr int32_t kCellLimit = 1 << 30;

    struct Record {
        void* thing = nullptr;
        Record* visitedNext = nullptr;
        Record* nextFree = nullptr;  ///< while free
        int32_t visited = 0;
    };
    struct Entry {
        Record* record = nullptr;
        Entry* next = nullptr;  ///< next of the bucket, or of the free list
    };

    YCellGrid();

    /// Origin of cell (0, 0, 0), cell size per axis and the cell counts
    /// (nx and ny enter the hash).
    void Setup(const float origin[3], const float cellSize[3], const int32_t counts[3]);
    /// The cell of a point: trunc((p - origin) / size) per axis, clamped;
    /// false for a non-finite point or cell size.
    bool CellOf(const float p[3], int32_t out[3]) const;
    /// (((z * ny + y) * nx + x) * 1021 - 317) & 0x1FFF in wrapping 32 bits.
    int32_t Bucket(int32_t x, int32_t y, int32_t z) const;

    /// The node by its box (valid) or its sphere; the range is kept on the
    /// node.
    void Insert(YSceneNode* node);
    /// Takes the node out of the cells it was last entered with.
    void Remove(YSceneNode* node);
    /// False when the range was refused (non-finite or too many cells).
    bool InsertRange(void* thing, const int32_t lo[3], const int32_t hi[3]);
    /// 1 when the thing was found in the range.
    int RemoveRange(void* thing, const int32_t lo[3], const int32_t hi[3]);
    /// Moves the node's cells from the sphere at the old to the one at the
    /// new position; nothing when the two ranges agree.
    void Move(YSceneNode* node, const float oldPosition[3], const float newPosition[3]);
    /// Empties the grid and keeps the pages.
    void Reset();

    /// Calls f(thing) once for every thing with an entry in a cell of the
    /// box (min, max); a query needs no allocation.
    template <typename F>
    void ForEachInBox(const float min[3], const float max[3], F f);

    int32_t FreeEntryCount() const { return m_entries.FreeCount(); }
    int32_t FreeRecordCount() const { return m_records.FreeCount(); }
    int32_t EntryCount() const { return m_entries.Count(); }
    int32_t RecordCount() const { return m_records.Count(); }
    const Entry* BucketHead(int32_t b) const { return m_buckets[static_cast<size_t>(b)]; }

private:
    bool RangeOf(const float c[3], const float h[3], int32_t lo[3], int32_t hi[3]) const;

    float m_invCell[3] = {1, 1, 1};
    float m_origin[3] = {0, 0, 0};
    int32_t m_counts[3] = {1, 1, 1};
    YPagePool<Entry, &Entry::next, kPageSize> m_entries;
    YPagePool<Record, &Record::nextFree, kPageSize> m_records;
    int32_t m_queryMark = 0;
    Entry* m_buckets[kBuckets];
};

template <typename F>
void YCellGrid::ForEachInBox(const float min[3], const float max[3], F f)
{
    int32_t lo[3], hi[3];
    if (!CellOf(min, lo) || !CellOf(max, hi))
        return;
    if (!CellRangeWithin(lo, hi, kMaxRangeCells))
        return;
    if (++m_queryMark == 0)
        m_queryMark = 1;
    for (int32_t z = lo[2]; z <= hi[2]; ++z)
        for (int32_t y = lo[1]; y <= hi[1]; ++y)
            for (int32_t x = lo[0]; x <= hi[0]; ++x)
                for (Entry* e = m_buckets[Bucket(x, y, z)]; e; e = e->next) {
                    if (e->record->visited != m_queryMark) {
                        e->record->visited = m_queryMark;
                        f(e->record->thing);
                    }
                }
}
