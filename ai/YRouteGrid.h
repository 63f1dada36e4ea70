#pragma once
// YRouteGrid: a uniform grid of 16 x 16 cells (one layer) over the route's
// box; each bucket lists the segments whose key chords cross its cell.
// Queries walk a box of cells around a point and can grow it ring by ring;
// each segment is answered once per query (flag kFlagVisited and a bit per
// segment), until ClearVisited. Owned by ai/YRoute; main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ai/YRouteSegment.h"
#include "core/YBitArray.h"

class YRouteGrid {
public:
    /// Most buckets: a larger box doubles the cell size until it fits.
    static constexpr int64_t kMaxBuckets = 0x20000;
    /// Most entries in all buckets (8 bytes each); a file whose chords need
    /// more is refused rather than filling memory.
    static constexpr size_t kMaxEntries = size_t(1) << 23;

    /// Sets the box and cell size and empties every bucket; segments are
    /// the array that entries index (marks are set there).
    void Init(const YRoutePoint& boxMin, const YRoutePoint& boxMax, const YRoutePoint& cellSize,
              YRouteSegment* segments, int32_t segmentCount);
    /// Enters segment index s in every cell the chord p0..p1 crosses, once
    /// per cell. A segment's chords are entered one after another, so a
    /// segment already listed in a cell heads its list: each entry costs one
    /// look, and the build is linear in the entries.
    void AddChord(const YRoutePoint& p0, const YRoutePoint& p1, int32_t s);
    /// Starts a query over the cells of point +- (radius + 0.05) in x and y.
    void BeginQuery(const YRoutePoint& point, float radius);
    /// The next segment of the box not yet visited (marked now), or null.
    YRouteSegment* Next();
    /// Widens the box by a cell on each side within the grid; the old box is
    /// skipped from now on. True when any side grew.
    bool Grow();
    /// Clears the marks of every segment visited since the last clear.
    void ClearVisited();
    /// Frees everything.
    void Clear();

    int32_t CellsX() const { return nx; }
    int32_t CellsY() const { return ny; }
    float CellSizeX() const { return cell[0]; }
    /// Bucket of the cell holding p (clamped to the grid).
    int32_t BucketOf(const YRoutePoint& p) const;
    /// True when a chord was cut short at kMaxEntries.
    bool Overflowed() const { return overflow; }
    /// Whether segment index s is listed in bucket b.
    bool Holds(int32_t b, int32_t s) const;
    /// The segment indices listed in bucket b, head first.
    std::vector<int32_t> SegmentsIn(int32_t b) const;
    /// Entries in all buckets.
    size_t EntryCount() const { return entries.size(); }
    /// List entries looked at by AddChord since Init.
    size_t AddLooks() const { return looks; }

private:
    struct Entry {
        int32_t segment;
        int32_t next;  ///< entry index, -1 end
    };
    int32_t CellX(float x) const;
    int32_t CellY(float y) const;
    void Add(int32_t cx, int32_t cy, int32_t s);

    float minXY[2] = {0, 0};
    float maxXY[2] = {0, 0};
    float cell[3] = {16, 16, 2000};
    float inv[3] = {1, 1, 1};
    int32_t nx = 0, ny = 0, nz = 1;
    std::vector<int32_t> buckets;  ///< list heads (entry index, -1 none)
    std::vector<Entry> entries;
    YRouteSegment* segs = nullptr;
    int32_t segCount = 0;
    YBitArray visited;  ///< segment indices marked by queries

    // Query cursor: current cell, box, previous box.
    int32_t qx = 0, qy = 0;
    int32_t box[4] = {0, 0, -1, -1};  ///< min x, min y, max x, max y
    int32_t prev[4] = {0, 0, -1, -1};
    bool hasPrev = false;
    bool overflow = false;
    size_t looks = 0;
    bool loadCell = false;  ///< the current cell's list is still to be read
    bool done = true;
    int32_t entry = -1;
};
