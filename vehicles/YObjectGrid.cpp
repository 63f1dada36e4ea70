/*
 * Files entities under the grid cells they cover, hashed into a fixed table of chains. An entity
 * has one record with its cell range and one link per cell, and m_filed leads back to the record
 * so a filing can be undone. A query runs BeginQuery, NextObject as often as wanted, then
 * EndQuery; its cursor and marks are shared state, so one runs at a time. Without EndQuery,
 * records stay marked and later queries pass them over. Removing or moving entities during a query
 * can free the link to be read next.
 */
#include "vehicles/YObjectGrid.h"

#include <algorithm>
#include <cmath>

#include "core/YLog.h"
#include "core/YMath.h"
#include "scene/YSceneNode.h"
#include "vehicles/YEntity.h"

YObjectGrid::YObjectGrid() : m_buckets(new Link*[kBuckets]()) {}

// Clear comes first because Bucket depends on m_counts, so links filed under old counts could not
// be found under new ones.
void YObjectGrid::Setup(const float bounds[6], const float cellSize[3])
{
    Clear();
    bool usable = true;
    for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(bounds[a]) || !std::isfinite(bounds[3 + a]) || !std::isfinite(cellSize[a]) ||
            !(cellSize[a] > 0.0f))
            usable = false;
    }
    for (int a = 0; a < 3; ++a) {
        if (!usable) {
            m_origin[a] = 0.0f;
            m_invCell[a] = 1.0f;
            m_counts[a] = 1;
            continue;
        }
        m_origin[a] = bounds[a];
        m_invCell[a] = 1.0f / cellSize[a];
        // Bounds 0 to 100 with cell size 30 span 3.33 cells, giving 3 + 1 = 4; reversed bounds
        // clamp to 0 and give 1.
        const double span = (double(bounds[3 + a]) - bounds[a]) * m_invCell[a];
        m_counts[a] = static_cast<int32_t>(std::clamp(std::trunc(span), 0.0, double(kCellLimit))) + 1;
    }
    if (!usable)
        YLog("physics", "object grid: bounds or cell size not usable; one cell per axis");
}

void YObjectGrid::Clear()
{
    for (int32_t b = 0; b < kBuckets; ++b) {
        while (Link* l = m_buckets[b]) {
            m_buckets[b] = l->next;
            FreeLink(l);
        }
    }
    // Records are freed through m_filed and not from the chains, since several links can share one
    // record.
    for (auto& e : m_filed)
        FreeRecord(e.second);
    m_filed.clear();
    m_queryActive = 0;
    m_current = nullptr;
    m_visited = nullptr;
}

// trunc rounds toward zero: with origin 0 and cell size 10, -5 and 5 both land in cell 0 and -15
// in -1. Filing and queries share this mapping and it keeps order, so overlapping boxes get
// overlapping ranges.
bool YObjectGrid::CellOf(const float p[3], int32_t out[3]) const
{
    for (int a = 0; a < 3; ++a) {
        const double c = std::trunc((double(p[a]) - m_origin[a]) * m_invCell[a]);
        if (!std::isfinite(c))
            return false;
        out[a] = static_cast<int32_t>(std::clamp(c, -double(kCellLimit), double(kCellLimit)));
    }
    return true;
}

bool YObjectGrid::RangeOf(const float c[3], const float h[3], int32_t lo[3], int32_t hi[3]) const
{
    const float a[3] = {c[0] - h[0], c[1] - h[1], c[2] - h[2]};
    const float b[3] = {c[0] + h[0], c[1] + h[1], c[2] + h[2]};
    return CellOf(a, lo) && CellOf(b, hi);
}

// With counts 4 and 3 in x and y, cell (1, 2, 1) gives 21, then 21 · 1021 + 7875 = 29316, masked
// to 12932. Cells can share a bucket, so a query may also answer entities outside its range.
int32_t YObjectGrid::Bucket(int32_t x, int32_t y, int32_t z) const
{
    const uint32_t h =
        ((uint32_t(z) * uint32_t(m_counts[1]) + uint32_t(y)) * uint32_t(m_counts[0]) + uint32_t(x)) * 1021u + 7875u;
    return static_cast<int32_t>(h & 0x3FFFu);
}

YObjectGrid::Link* YObjectGrid::NewLink()
{
    Link* l = m_links.New();
    l->next = nullptr;
    return l;
}

YObjectGrid::Record* YObjectGrid::NewRecord()
{
    Record* r = m_records.New();
    *r = Record{};
    return r;
}

void YObjectGrid::FreeLink(Link* l)
{
    l->record = nullptr;
    m_links.Free(l);
}

void YObjectGrid::FreeRecord(Record* r)
{
    r->entity = nullptr;
    r->visited = 0;
    m_records.Free(r);
}

// A range of 2 x 3 x 1 cells makes 6 links to one record. A second filing is refused because
// m_filed holds one record per entity.
bool YObjectGrid::Insert(YEntity* entity, const int32_t lo[3], const int32_t hi[3])
{
    if (!entity || m_filed.count(entity))
        return false;
    if (!CellRangeWithin(lo, hi, kMaxRangeCells)) {
        if (hi[0] >= lo[0] && hi[1] >= lo[1] && hi[2] >= lo[2])
            YLog("physics", "object grid: an entity covering more than %lld cells is not filed",
                 static_cast<long long>(kMaxRangeCells));
        return false;
    }
    Record* r = NewRecord();
    r->entity = entity;
    for (int a = 0; a < 3; ++a) {
        r->lo[a] = lo[a];
        r->hi[a] = hi[a];
    }
    for (int32_t z = lo[2]; z <= hi[2]; ++z)
        for (int32_t y = lo[1]; y <= hi[1]; ++y)
            for (int32_t x = lo[0]; x <= hi[0]; ++x) {
                Link* l = NewLink();
                Link*& head = m_buckets[Bucket(x, y, z)];
                l->record = r;
                l->next = head;
                head = l;
            }
    m_filed[entity] = r;
    return true;
}

// lo and hi must be the filed range; a link left outside it would point at the freed record.
bool YObjectGrid::Remove(YEntity* entity, const int32_t lo[3], const int32_t hi[3])
{
    Record* found = nullptr;
    if (!CellRangeWithin(lo, hi, kMaxRangeCells))
        return false;
    for (int32_t z = lo[2]; z <= hi[2]; ++z)
        for (int32_t y = lo[1]; y <= hi[1]; ++y)
            for (int32_t x = lo[0]; x <= hi[0]; ++x) {
                for (Link** p = &m_buckets[Bucket(x, y, z)]; *p; p = &(*p)->next) {
                    if ((*p)->record->entity != entity)
                        continue;
                    Link* l = *p;
                    found = l->record;
                    *p = l->next;
                    FreeLink(l);
                    // One link goes per cell, as Insert made them; if two cells share a bucket,
                    // the other link goes on its own cell's turn.
                    break;
                }
            }
    if (!found)
        return false;
    auto it = m_filed.find(entity);
    if (it != m_filed.end() && it->second == found)
        m_filed.erase(it);
    FreeRecord(found);
    return true;
}

bool YObjectGrid::InsertObject(YEntity* entity)
{
    if (!entity || !entity->node)
        return false;
    const YSceneNode* n = entity->node;
    int32_t lo[3], hi[3];
    bool ok;
    if (n->flags & YSceneNode::kBoxValid) {
        ok = RangeOf(n->box, n->box + 3, lo, hi);
    } else {
        const float h[3] = {n->radius, n->radius, n->radius};
        ok = RangeOf(n->WorldPosition(), h, lo, hi);
    }
    return ok && Insert(entity, lo, hi);
}

bool YObjectGrid::RemoveObject(YEntity* entity)
{
    auto it = m_filed.find(entity);
    if (it == m_filed.end())
        return false;
    // A copy, because Remove frees the record. The range comes from the filing, as the node may
    // have moved since.
    const Record r = *it->second;
    return Remove(entity, r.lo, r.hi);
}

// Works from the radius even if InsertObject filed the entity by its box, so the first call can
// change the range without any travel.
void YObjectGrid::MoveObject(YEntity* entity, const float p[3])
{
    auto it = m_filed.find(entity);
    if (it == m_filed.end() || !entity->node)
        return;
    const float r = entity->node->radius;
    const float h[3] = {r, r, r};
    int32_t lo[3], hi[3];
    if (!RangeOf(p, h, lo, hi))
        return;
    Record* rec = it->second;
    bool same = true;
    for (int a = 0; a < 3; ++a)
        same = same && rec->lo[a] == lo[a] && rec->hi[a] == hi[a];
    if (same || !CellRangeWithin(lo, hi, kMaxRangeCells))
        return;  // a range too large (or empty) keeps the old filing
    // The record stays; its links move from the filed range to the new one.
    for (int32_t z = rec->lo[2]; z <= rec->hi[2]; ++z)
        for (int32_t y = rec->lo[1]; y <= rec->hi[1]; ++y)
            for (int32_t x = rec->lo[0]; x <= rec->hi[0]; ++x)
                for (Link** l = &m_buckets[Bucket(x, y, z)]; *l; l = &(*l)->next) {
                    if ((*l)->record == rec) {
                        Link* gone = *l;
                        *l = gone->next;
                        FreeLink(gone);
                        break;
                    }
                }
    // Stored only now, because the unlinking above reads the old range from the record.
    for (int a = 0; a < 3; ++a) {
        rec->lo[a] = lo[a];
        rec->hi[a] = hi[a];
    }
    for (int32_t z = lo[2]; z <= hi[2]; ++z)
        for (int32_t y = lo[1]; y <= hi[1]; ++y)
            for (int32_t x = lo[0]; x <= hi[0]; ++x) {
                Link* l = NewLink();
                Link*& head = m_buckets[Bucket(x, y, z)];
                l->record = rec;
                l->next = head;
                head = l;
            }
}

// Drops m_visited without unmarking it, so EndQuery must have closed the last query. If the range
// is refused, the query stays inactive and NextObject answers null.
void YObjectGrid::BeginQuery(const float p[3], float radius)
{
    const float r = radius + 0.05f;
    const float h[3] = {r, r, r};
    m_current = nullptr;
    m_visited = nullptr;
    m_queryActive = 0;
    if (!RangeOf(p, h, m_min, m_max))
        return;
    if (!CellRangeWithin(m_min, m_max, kMaxRangeCells))
        return;
    for (int a = 0; a < 3; ++a)
        m_cursor[a] = m_min[a];
    m_queryActive = 1;
}

YEntity* YObjectGrid::NextObject()
{
    if (!m_queryActive)
        return nullptr;
    for (;;) {
        while (m_current) {
            Record* r = m_current->record;
            m_current = m_current->next;
            // An entity is met once per link in the scanned chains; the mark lets the first
            // meeting through and skips the rest.
            if (r->visited == 0) {
                r->visited = 1;
                r->visitedNext = m_visited;
                m_visited = r;
                return r->entity;
            }
        }
        if (m_cursor[2] > m_max[2]) {
            m_queryActive = 0;
            return nullptr;
        }
        m_current = m_buckets[Bucket(m_cursor[0], m_cursor[1], m_cursor[2])];
        // The cursor moves on once a chain is loaded, x fastest. From (0, 0, 0) to (1, 1, 0) it
        // takes four cells, then z becomes 1 and the query ends when the last chain is used up.
        if (++m_cursor[0] > m_max[0]) {
            m_cursor[0] = m_min[0];
            if (++m_cursor[1] > m_max[1]) {
                m_cursor[1] = m_min[1];
                ++m_cursor[2];
            }
        }
    }
}

// Unmarks just the records that were answered, so it may also be called before NextObject has run
// dry.
void YObjectGrid::EndQuery()
{
    while (Record* r = m_visited) {
        r->visited = 0;
        m_visited = r->visitedNext;
        r->visitedNext = nullptr;
    }
    m_current = nullptr;
    m_queryActive = 0;
}
