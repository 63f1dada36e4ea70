/*
 * Files segments under the cells their chords cross and answers which ones lie near a point. Each
 * bucket heads a linked list inside one shared entry array, with indices as links, so growing the
 * array breaks nothing. Init comes first, then AddChord for the chords, then queries: BeginQuery,
 * Next until null, Grow and Next again for a wider ring, and ClearVisited at the end. The visited
 * marks sit in the segments themselves, so a query left without ClearVisited hides its segments
 * from the following one.
 */
#include "ai/YRouteGrid.h"

#include <cmath>
#include <cstdlib>

#include "ai/YRouteFormat.h"

namespace {

// Cell index of a grid coordinate, clamped to 0..n-1 before the cast.
int32_t ClampCell(float g, int32_t n)
{
    // Written as a negation so that NaN, which fails the comparison, also lands in cell 0.
    if (!(g >= 0.0f))
        return 0;
    if (g >= static_cast<float>(n))
        return n - 1;
    return static_cast<int32_t>(g);
}

}  // namespace

void YRouteGrid::Clear()
{
    buckets.clear();
    entries.clear();
    nx = ny = 0;
    overflow = false;
    looks = 0;
    segs = nullptr;
    segCount = 0;
    // Next answers null until BeginQuery has been called.
    done = true;
    entry = -1;
}

void YRouteGrid::Init(const YRoutePoint& boxMin, const YRoutePoint& boxMax, const YRoutePoint& cellSize,
                      YRouteSegment* segments, int32_t segmentCount)
{
    Clear();
    segs = segments;
    segCount = segmentCount;
    minXY[0] = boxMin.x;
    minXY[1] = boxMin.y;
    maxXY[0] = boxMax.x;
    maxXY[1] = boxMax.y;
    cell[0] = cellSize.x;
    cell[1] = cellSize.y;
    cell[2] = cellSize.z;
    // Extents in double: the caller gives a finite box.
    double ex = maxXY[0] > minXY[0] ? double(maxXY[0]) - minXY[0] : 0.0;
    double ey = maxXY[1] > minXY[1] ? double(maxXY[1]) - minXY[1] : 0.0;
    // The extra cell holds the far edge of the box. A box of 16000 x 16000 with cells of 16 needs
    // 1001 x 1001 buckets, too many; at 32 it is still 501 x 501, and at 64 it is 251 x 251 =
    // 63001, which fits. Both sizes double together, and the products stay in double so they
    // cannot overflow.
    for (;;) {
        double cx = std::trunc(ex / cell[0]) + 1.0;
        double cy = std::trunc(ey / cell[1]) + 1.0;
        if (cx * cy <= double(kMaxBuckets)) {
            nx = static_cast<int32_t>(cx);
            ny = static_cast<int32_t>(cy);
            break;
        }
        cell[0] *= 2.0f;
        cell[1] *= 2.0f;
    }
    nz = 1;
    for (int32_t i = 0; i < 3; ++i)
        inv[i] = 1.0f / cell[i];
    buckets.assign(static_cast<size_t>(nx) * ny, -1);
    if (segCount > 0)
        BitArrayReserve(visited, segCount - 1);
}

// Points outside the box fall into the border cells, so entries and queries beyond the edge still
// meet there.
int32_t YRouteGrid::CellX(float x) const { return ClampCell((x - minXY[0]) * inv[0], nx); }
int32_t YRouteGrid::CellY(float y) const { return ClampCell((y - minXY[1]) * inv[1], ny); }

int32_t YRouteGrid::BucketOf(const YRoutePoint& p) const { return CellY(p.y) * nx + CellX(p.x); }

bool YRouteGrid::Holds(int32_t b, int32_t s) const
{
    if (b < 0 || b >= static_cast<int32_t>(buckets.size()))
        return false;
    for (int32_t e = buckets[b]; e >= 0; e = entries[e].next)
        if (entries[e].segment == s)
            return true;
    return false;
}

std::vector<int32_t> YRouteGrid::SegmentsIn(int32_t b) const
{
    std::vector<int32_t> out;
    if (b >= 0 && b < static_cast<int32_t>(buckets.size()))
        for (int32_t e = buckets[b]; e >= 0; e = entries[e].next)
            out.push_back(entries[e].segment);
    return out;
}

void YRouteGrid::Add(int32_t cx, int32_t cy, int32_t s)
{
    int32_t b = cy * nx + cx;
    // Only the head can be s (see AddChord); a segment entered out of turn
    // would at worst be listed twice, and queries answer it once anyway.
    if (buckets[b] >= 0) {
        ++looks;
        if (entries[buckets[b]].segment == s)
            return;
    }
    // The entry is dropped but the build goes on; the flag stays set until Clear.
    if (entries.size() >= kMaxEntries) {
        overflow = true;
        return;
    }
    // The new entry links to the old head before it becomes the head itself, so the latest segment
    // is always first.
    entries.push_back(Entry{s, buckets[b]});
    buckets[b] = static_cast<int32_t>(entries.size()) - 1;
}

void YRouteGrid::AddChord(const YRoutePoint& p0, const YRoutePoint& p1, int32_t s)
{
    if (buckets.empty())
        return;
    int32_t x0 = CellX(p0.x), y0 = CellY(p0.y), x1 = CellX(p1.x), y1 = CellY(p1.y);
    float dx = p1.x - p0.x, dy = p1.y - p0.y, dz = p1.z - p0.z;
    if (x0 == x1 && y0 == y1) {
        Add(x0, y0, s);
        return;
    }
    // A chord this short, height included, is entered in its two end cells without the walk below.
    if (dx * dx + dy * dy + dz * dz < 0.2f * 0.2f) {
        Add(x0, y0, s);
        Add(x1, y1, s);
        return;
    }
    if (x0 == x1) {
        for (int32_t y = y0 < y1 ? y0 : y1, e = y0 < y1 ? y1 : y0; y <= e; ++y)
            Add(x0, y, s);
        return;
    }
    if (y0 == y1) {
        for (int32_t x = x0 < x1 ? x0 : x1, e = x0 < x1 ? x1 : x0; x <= e; ++x)
            Add(x, y0, s);
        return;
    }
    // A diagonal chord: walk every cell the line crosses, stepping over the
    // nearer cell border each time (x or y), never past the end cell.
    float gx = (p0.x - minXY[0]) * inv[0], gy = (p0.y - minXY[1]) * inv[1];
    // The end cells differ on both axes here, so neither dx nor dy is zero and the reciprocals
    // below are finite.
    float gdx = dx * inv[0], gdy = dy * inv[1];
    int32_t sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    float tdx = std::fabs(1.0f / gdx), tdy = std::fabs(1.0f / gdy);
    // Chord parameter at which the first x border is met. Starting at gx = 2.25 in cell 2 with gdx
    // = 2, it is (3 - 2.25) * 0.5 = 0.375, and each further border adds 0.5.
    float tmx = (sx > 0 ? (x0 + 1 - gx) : (gx - x0)) * tdx;
    float tmy = (sy > 0 ? (y0 + 1 - gy) : (gy - y0)) * tdy;
    int32_t cx = x0, cy = y0;
    Add(cx, cy, s);
    // Each step moves one cell on one axis, so from (2, 1) to (4, 2) takes 3 steps and enters 4
    // cells.
    int32_t steps = std::abs(x1 - x0) + std::abs(y1 - y0);
    for (int32_t i = 0; i < steps; ++i) {
        // An axis that has reached its end cell is not stepped again, whatever rounding did to tmx
        // and tmy. On a tie y goes first.
        bool stepX = cy == y1 || (cx != x1 && tmx < tmy);
        if (stepX) {
            cx += sx;
            tmx += tdx;
        } else {
            cy += sy;
            tmy += tdy;
        }
        Add(cx, cy, s);
    }
}

void YRouteGrid::BeginQuery(const YRoutePoint& point, float radius)
{
    entry = -1;
    hasPrev = false;
    if (buckets.empty()) {
        done = true;
        return;
    }
    float r = radius + 0.05f;
    box[0] = CellX(point.x - r);
    box[1] = CellY(point.y - r);
    box[2] = CellX(point.x + r);
    box[3] = CellY(point.y + r);
    qx = box[0];
    qy = box[1];
    // Makes Next read the first cell before it moves the cursor.
    loadCell = true;
    done = false;
}

YRouteSegment* YRouteGrid::Next()
{
    while (!done) {
        while (entry >= 0) {
            const Entry& e = entries[entry];
            // Moved on before the segment is returned, so the next call resumes behind it.
            entry = e.next;
            YRouteSegment& seg = segs[e.segment];
            if (seg.flags & routefile::kFlagVisited)
                continue;
            seg.flags |= routefile::kFlagVisited;
            visited.Set(e.segment);
            return &seg;
        }
        if (!loadCell) {
            if (++qx > box[2]) {
                qx = box[0];
                if (++qy > box[3]) {
                    done = true;
                    break;
                }
            }
        }
        loadCell = false;
        // With an old box of columns 4..6 grown to 3..7, a row reads cell 3, jumps from 4 to 6
        // without reading, then reads 7.
        bool inPrev = hasPrev && qx >= prev[0] && qx <= prev[2] && qy >= prev[1] && qy <= prev[3];
        if (inPrev) {
            // The rest of the old box's row was walked before; so were its
            // whole rows when no column was added.
            qx = prev[2];
            if (box[0] == prev[0] && box[2] == prev[2] && qy < prev[3]) {
                qy = prev[3];
                qx = box[2];
            }
        } else
            entry = buckets[qy * nx + qx];
    }
    return nullptr;
}

// Call this once Next has answered null: cells of the old box that were not read yet would be
// skipped.
bool YRouteGrid::Grow()
{
    if (buckets.empty())
        return false;
    for (int32_t i = 0; i < 4; ++i)
        prev[i] = box[i];
    hasPrev = true;
    int32_t grown[4] = {box[0] > 0 ? box[0] - 1 : 0, box[1] > 0 ? box[1] - 1 : 0, box[2] < nx - 1 ? box[2] + 1 : nx - 1,
                        box[3] < ny - 1 ? box[3] + 1 : ny - 1};
    bool grew = false;
    for (int32_t i = 0; i < 4; ++i) {
        grew |= grown[i] != box[i];
        box[i] = grown[i];
    }
    qx = box[0];
    qy = box[1];
    entry = -1;
    loadCell = true;
    done = false;
    return grew;
}

void YRouteGrid::ClearVisited()
{
    YBitIterator it(visited);
    // Bits at or past segCount have no segment in the current array and are passed over.
    for (int32_t s = BitSetNextSetBit(it); s >= 0; s = BitSetNextSetBit(it))
        if (s < segCount)
            segs[s].flags &= ~routefile::kFlagVisited;
}
