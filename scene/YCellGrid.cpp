/*
 * Maps bounds to integer cell ranges and hashes those cells into chained buckets. Nodes enter
 * through Insert or Move, which turn a box or sphere into a range with RangeOf and hand it to
 * InsertRange; RemoveRange walks the same range to unlink the entries again. Removal searches just
 * the cells it is given, so the range used to take a thing out has to match the one it went in
 * with, and for that reason the node carries its range in gridRange. Entries and records come from
 * two page pools that Reset rewinds together with the buckets.
 */
#include "scene/YCellGrid.h"

#include <cmath>

#include "core/YLog.h"
#include "scene/YSceneNode.h"

namespace {

void KeepRange(YSceneNode* node, const int32_t lo[3], const int32_t hi[3])
{
    for (int a = 0; a < 3; ++a) {
        node->gridRange[a] = lo[a];
        node->gridRange[3 + a] = hi[a];
    }
}

}  // namespace

YCellGrid::YCellGrid()
{
    // The bucket array has no initializer in the class, so the heads are nulled here; otherwise
    // the first chain walk would start from garbage.
    for (Entry*& b : m_buckets)
        b = nullptr;
}

void YCellGrid::Setup(const float origin[3], const float cellSize[3], const int32_t counts[3])
{
    for (int a = 0; a < 3; ++a) {
        m_origin[a] = origin[a];
        // A cell size of zero gives an inverse of zero, which puts every finite offset on that
        // axis in cell 0 instead of dividing by zero.
        m_invCell[a] = cellSize[a] != 0.0f ? 1.0f / cellSize[a] : 0.0f;
        m_counts[a] = counts[a];
    }
}

bool YCellGrid::CellOf(const float p[3], int32_t out[3]) const
{
    for (int a = 0; a < 3; ++a) {
        const float c = (p[a] - m_origin[a]) * m_invCell[a];
        if (!std::isfinite(c))
            return false;
        const float limit = static_cast<float>(kCellLimit);
        // The clamp comes before the cast because converting a float outside the int32_t range is
        // undefined. The cast drops the fraction towards zero: with size 10 and origin 0, both -9
        // and 9 fall in cell 0, and -15 in cell -1.
        out[a] = c > limit ? kCellLimit : c < -limit ? -kCellLimit : static_cast<int32_t>(c);
    }
    return true;
}

int32_t YCellGrid::Bucket(int32_t x, int32_t y, int32_t z) const
{
    const uint32_t nx = static_cast<uint32_t>(m_counts[0]);
    const uint32_t ny = static_cast<uint32_t>(m_counts[1]);
    // Unsigned arithmetic lets negative cells and large products wrap with a defined result. With
    // nx = ny = 10, cell (2, 1, 0) gives 12 * 1021 - 317 = 11935, and the mask leaves bucket 3743.
    const uint32_t h =
        ((static_cast<uint32_t>(z) * ny + static_cast<uint32_t>(y)) * nx + static_cast<uint32_t>(x)) * 1021u - 317u;
    return static_cast<int32_t>(h & 0x1FFFu);
}

bool YCellGrid::RangeOf(const float c[3], const float h[3], int32_t lo[3], int32_t hi[3]) const
{
    const float a[3] = {c[0] - h[0], c[1] - h[1], c[2] - h[2]};
    const float b[3] = {c[0] + h[0], c[1] + h[1], c[2] + h[2]};
    // When the lower corner is refused, hi is never written, so callers must check the result
    // before reading either range.
    return CellOf(a, lo) && CellOf(b, hi);
}

void YCellGrid::Insert(YSceneNode* node)
{
    int32_t lo[3], hi[3];
    bool ok;
    // The box holds a centre in its first three floats and half extents in the next three, the
    // form RangeOf takes; the sphere is passed as a cube of half size radius.
    if (node->flags & YSceneNode::kBoxValid) {
        ok = RangeOf(node->box, node->box + 3, lo, hi);
    } else {
        const float h[3] = {node->radius, node->radius, node->radius};
        ok = RangeOf(node->WorldPosition(), h, lo, hi);
    }
    if (!ok) {
        YLog("grid", "%s: bounds not finite; not entered", node->name ? node->name : "???");
        return;
    }
    if (InsertRange(node, lo, hi))
        KeepRange(node, lo, hi);
}

void YCellGrid::Remove(YSceneNode* node)
{
    RemoveRange(node, node->gridRange, node->gridRange + 3);
    // An empty range (hi below lo) marks the node as not entered, so a second Remove visits no
    // cell.
    const int32_t none[6] = {0, 0, 0, -1, -1, -1};
    KeepRange(node, none, none + 3);
}

bool YCellGrid::InsertRange(void* thing, const int32_t lo[3], const int32_t hi[3])
{
    if (!CellRangeWithin(lo, hi, kMaxRangeCells)) {
        // An empty range is refused silently; the log line is kept for ranges that are really too
        // large.
        if (hi[0] >= lo[0] && hi[1] >= lo[1] && hi[2] >= lo[2])
            YLog("grid", "a range of more than %lld cells is not entered", static_cast<long long>(kMaxRangeCells));
        return false;
    }
    Record* r = m_records.New();
    r->thing = thing;
    r->visitedNext = nullptr;
    r->nextFree = nullptr;
    // Queries never use mark 0, so a new record counts as not yet visited by the next one.
    r->visited = 0;
    for (int32_t z = lo[2]; z <= hi[2]; ++z)
        for (int32_t y = lo[1]; y <= hi[1]; ++y)
            for (int32_t x = lo[0]; x <= hi[0]; ++x) {
                // Two cells of one range may share a bucket, which then holds two entries of the
                // same record.
                Entry* e = m_entries.New();
                Entry*& head = m_buckets[Bucket(x, y, z)];
                e->record = r;
                e->next = head;
                head = e;
            }
    return true;
}

int YCellGrid::RemoveRange(void* thing, const int32_t lo[3], const int32_t hi[3])
{
    if (!CellRangeWithin(lo, hi, kMaxRangeCells))
        return 0;
    Record* found = nullptr;
    for (int32_t z = lo[2]; z <= hi[2]; ++z)
        for (int32_t y = lo[1]; y <= hi[1]; ++y)
            for (int32_t x = lo[0]; x <= hi[0]; ++x) {
                // Walking by the address of the link unlinks the head and later entries alike. One
                // entry goes per cell visited, which also clears doubles in a shared bucket, as
                // InsertRange added one per cell.
                for (Entry** link = &m_buckets[Bucket(x, y, z)]; *link; link = &(*link)->next) {
                    Entry* e = *link;
                    if (e->record->thing == thing) {
                        *link = e->next;
                        found = e->record;
                        e->record = nullptr;
                        m_entries.Free(e);
                        break;
                    }
                }
            }
    if (!found)
        return 0;
    // The record is shared by the entries of the range, so it is freed once, after the last of
    // them is gone.
    found->thing = nullptr;
    m_records.Free(found);
    return 1;
}

void YCellGrid::Move(YSceneNode* node, const float oldPosition[3], const float newPosition[3])
{
    // Both ranges use the current radius, so the old position must still yield the range the node
    // was entered with.
    const float h[3] = {node->radius, node->radius, node->radius};
    int32_t oldLo[3], oldHi[3], newLo[3], newHi[3];
    const bool oldOk = RangeOf(oldPosition, h, oldLo, oldHi);
    const bool newOk = RangeOf(newPosition, h, newLo, newHi);
    if (oldOk && newOk) {
        bool same = true;
        for (int a = 0; a < 3; ++a)
            same = same && oldLo[a] == newLo[a] && oldHi[a] == newHi[a];
        // With cell size 10, origin 0 and radius 5, a step from x = 12 to 13 stays in cells 0 to 1
        // and touches no chain; a step to 16 gives cells 1 to 2 and re-enters the node.
        if (same)
            return;
    }
    if (oldOk)
        RemoveRange(node, oldLo, oldHi);
    if (newOk && InsertRange(node, newLo, newHi))
        KeepRange(node, newLo, newHi);
    else if (!newOk)
        YLog("grid", "%s: position not finite; left out of the grid", node->name ? node->name : "???");
}

void YCellGrid::Reset()
{
    // The heads are dropped along with the pools, since they would otherwise point into entries
    // about to be handed out again.
    for (Entry*& b : m_buckets)
        b = nullptr;
    m_entries.Reset();
    m_records.Reset();
}
