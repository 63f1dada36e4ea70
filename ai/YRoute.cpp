/*
 * Turns a route file's bytes into a linked graph of segments and links, and answers nearest-place
 * queries on it. Parse checks the sizes, then the copied records, and only then turns indices and
 * blob offsets into pointers; the grid and the speed range are computed last, from the finished
 * segments. Those pointers lead into the route's own vectors, so the vectors must not be resized
 * while the route is in use. A refusal at any stage empties the route again, so callers never see
 * half of one.
 */
#include "ai/YRoute.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "ai/YKeyCursor.h"
#include "core/YLog.h"
#include "platform/PlatFile.h"

std::string YRoute::FileName(std::string_view aiDir, int32_t level, int32_t variant, bool lapRace)
{
    // No separator is added, so aiDir has to end with its own. Level 3, variant 1 in a lap race
    // gives "route_3_1l.ro1".
    char tail[64];
    std::snprintf(tail, sizeof tail, "route_%d_%d%s.ro1", level, variant, lapRace ? "l" : "");
    return std::string(aiDir) + tail;
}

bool YRoute::Refuse(std::string_view name, const char* what)
{
    // A string_view need not end in a zero byte, hence the explicit length in the format.
    YLog("route", "%.*s: %s; no route", static_cast<int>(name.size()), name.data(), what);
    Empty();
    return false;
}

void YRoute::Empty()
{
    header = routefile::Header{};
    header.version = 0;
    blob.clear();
    segments.clear();
    links.clear();
    segmentExtras.clear();
    linkExtras.clear();
    // The grid was initialised with the address of the segment array, so it is cleared along with
    // the segments.
    grid.Clear();
    maxSpeed = 0.0f;
    speedScale = 0.0f;
}

bool YRoute::Load(const std::string& path)
{
    Empty();
    std::vector<uint8_t> bytes;
    const plat::FileRead read = plat::ReadFileBounded(path, kMaxFileSize, bytes);
    if (read == plat::FileRead::CannotOpen)
        return Refuse(path, "cannot be opened");
    if (read == plat::FileRead::TooLarge)
        return Refuse(path, "larger than any route");
    return Parse(bytes.data(), bytes.size(), path);
}

namespace {

// A track's keys: offset -1 (none) or keys wholly inside the blob.
bool TrackFits(const routefile::TrackRecord& r, uint32_t keySize, uint64_t blobSize)
{
    // A negative count is refused even for a track without keys. With offset -1 any other count
    // passes, and the fix-up in Parse sets it to 0.
    if (r.count < 0)
        return false;
    if (r.offset == -1)
        return true;
    if (r.offset < 0)
        return false;
    // The sum is done in 64 bits because a 32-bit product could wrap: 2^30 keys of 4 bytes would
    // come out as 0 and seem to fit.
    return uint64_t(uint32_t(r.offset)) + uint64_t(uint32_t(r.count)) * keySize <= blobSize;
}

bool IndexFits(int32_t i, uint32_t count) { return i == -1 || (i >= 0 && uint32_t(i) < count); }

bool Finite(const routefile::TrackRecord& r, int values)
{
    for (int v = 0; v < values; ++v)
        if (!std::isfinite(r.valueOffset[v]) || !std::isfinite(r.valueScale[v]))
            return false;
    return true;
}

/// True when a chain that starts at a link's head runs into a loop. Each
/// segment is walked once per direction: a walk that meets a segment of its
/// own walk has found a loop, one that meets a segment of an earlier walk
/// ends there.
bool ChainsLoop(const std::vector<routefile::SegmentRecord>& segs, const std::vector<routefile::LinkRecord>& links)
{
    // Direction d follows next[d] all the way, so the two directions form separate chains and the
    // marks start afresh for each.
    for (int d = 0; d < 2; ++d) {
        std::vector<uint32_t> walk(segs.size(), 0);  // 0 unseen, else the walk that saw it
        uint32_t serial = 0;
        for (const auto& l : links) {
            ++serial;
            // If the head is 0 and the next indices run 0, 1, 2 and back to 1, the walk marks 0, 1
            // and 2, then meets its own number on 1 and reports a loop.
            for (int32_t i = l.head[d]; i >= 0; i = segs[size_t(i)].next[d]) {
                if (walk[size_t(i)] == serial)
                    return true;
                if (walk[size_t(i)] != 0)
                    break;
                walk[size_t(i)] = serial;
            }
        }
    }
    return false;
}

}  // namespace

bool YRoute::Parse(const uint8_t* data, size_t size, std::string_view name)
{
    using namespace routefile;
    // The previous route goes first, so that a refused file does not leave it in place.
    Empty();
    if (size < kHeaderSize)
        return Refuse(name, "shorter than its header");
    Header h = ReadHeader(data);
    if (h.version != kVersion)
        return Refuse(name, "not version 1");
    if (h.segmentCount == 0)
        return Refuse(name, "no segments");
    // The counts come from the file, so the total is formed in 64 bits and compared before
    // anything is allocated or read by them. Bytes beyond the total are accepted.
    const uint64_t need = uint64_t(kHeaderSize) + h.blobSize + uint64_t(h.segmentCount) * (kSegmentSize + kExtraSize) +
                          uint64_t(h.linkCount) * (kLinkSize + kExtraSize);
    if (need > size)
        return Refuse(name, "cut short (its counts need more than the file holds)");

    // The sections follow each other without gaps: blob, segments, links, segment extras, link
    // extras. The reads below must keep that order, since p is moved on by each section's size.
    const uint8_t* p = data + kHeaderSize;
    blob.assign(p, p + h.blobSize);
    p += h.blobSize;
    std::vector<SegmentRecord> segRecs(h.segmentCount);
    for (auto& s : segRecs) {
        s = ReadSegment(p);
        p += kSegmentSize;
    }
    std::vector<LinkRecord> linkRecs(h.linkCount);
    for (auto& l : linkRecs) {
        l = ReadLink(p);
        p += kLinkSize;
    }
    segmentExtras.assign(p, p + size_t(h.segmentCount) * kExtraSize);
    p += size_t(h.segmentCount) * kExtraSize;
    linkExtras.assign(p, p + size_t(h.linkCount) * kExtraSize);

    // These checks are what allow the fix-up below to index the arrays and the blob without
    // testing again.
    for (const auto& s : segRecs) {
        if (!IndexFits(s.next[0], h.segmentCount) || !IndexFits(s.next[1], h.segmentCount) ||
            !IndexFits(s.startLink, h.linkCount) || !IndexFits(s.endLink, h.linkCount))
            return Refuse(name, "a segment's index out of range");
        if (!TrackFits(s.planar, kPlanarKeySize, h.blobSize) || !TrackFits(s.height, kScalarKeySize, h.blobSize) ||
            !TrackFits(s.speed, kScalarKeySize, h.blobSize))
            return Refuse(name, "a segment's keys outside the key blob");
        if (!Finite(s.planar, 2) || !Finite(s.height, 1) || !Finite(s.speed, 1))
            return Refuse(name, "a segment's track scale not finite");
        // The path search adds costs up and relaxes on a decrease: a negative
        // cost would never settle.
        if (!(s.cost >= 0.0f) || !std::isfinite(s.cost))
            return Refuse(name, "a segment's cost below 0 or not finite");
    }
    for (const auto& l : linkRecs) {
        if (!IndexFits(l.head[0], h.segmentCount) || !IndexFits(l.head[1], h.segmentCount))
            return Refuse(name, "a link's index out of range");
        if (!std::isfinite(l.x) || !std::isfinite(l.y) || !std::isfinite(l.z))
            return Refuse(name, "a link point not finite");
    }

    if (ChainsLoop(segRecs, linkRecs))
        return Refuse(name, "a link's chain of segments loops on itself");

    // Fix-up: indices become references, blob offsets pointers.
    header = h;
    // Both arrays get their final size before an address is taken from them; a later resize could
    // move the elements and leave next, head and link pointers dangling.
    segments.resize(h.segmentCount);
    links.resize(h.linkCount);
    auto seg = [&](int32_t i) { return i < 0 ? nullptr : &segments[i]; };
    auto link = [&](int32_t i) { return i < 0 ? nullptr : &links[i]; };
    // A track with a count of 0 also gets a null pointer, and its evaluation then gives the plain
    // offset.
    auto keys = [&](const TrackRecord& r) { return r.offset < 0 || r.count == 0 ? nullptr : blob.data() + r.offset; };
    for (uint32_t i = 0; i < h.segmentCount; ++i) {
        const SegmentRecord& r = segRecs[i];
        YRouteSegment& s = segments[i];
        s.next[0] = seg(r.next[0]);
        s.next[1] = seg(r.next[1]);
        // The visited bit belongs to running queries, so a value stored in the file is dropped.
        s.flags = r.flags & ~kFlagVisited;
        s.startLink = link(r.startLink);
        s.endLink = link(r.endLink);
        s.cost = r.cost;
        s.planar.keys = keys(r.planar);
        s.planar.count = s.planar.keys ? r.planar.count : 0;
        for (int v = 0; v < 2; ++v) {
            s.planar.offset[v] = r.planar.valueOffset[v];
            s.planar.scale[v] = r.planar.valueScale[v];
        }
        s.height.keys = keys(r.height);
        s.height.count = s.height.keys ? r.height.count : 0;
        s.height.offset = r.height.valueOffset[0];
        s.height.scale = r.height.valueScale[0];
        s.speed.keys = keys(r.speed);
        s.speed.count = s.speed.keys ? r.speed.count : 0;
        s.speed.offset = r.speed.valueOffset[0];
        s.speed.scale = r.speed.valueScale[0];
    }
    for (uint32_t i = 0; i < h.linkCount; ++i) {
        links[i].head[0] = seg(linkRecs[i].head[0]);
        links[i].head[1] = seg(linkRecs[i].head[1]);
        links[i].unused = linkRecs[i].unused;
        links[i].point = YRoutePoint{linkRecs[i].x, linkRecs[i].y, linkRecs[i].z};
    }

    // BuildGrid has no return value: when it meets a point that is not finite it leaves the grid
    // cleared, which the cell count shows here.
    BuildGrid();
    if (grid.CellsX() == 0)
        return Refuse(name, "its points are not finite");
    if (grid.Overflowed())
        return Refuse(name, "its chords cross too many grid cells");
    ComputeSpeed();
    return true;
}

void YRoute::BuildGrid()
{
    // The bounds start inside out, so the first point visited sets both corners.
    YRoutePoint lo{1e11f, 1e11f, 1e11f}, hi{-1e11f, -1e11f, -1e11f};
    auto extend = [&](const YRoutePoint& q) {
        lo.x = q.x < lo.x ? q.x : lo.x;
        lo.y = q.y < lo.y ? q.y : lo.y;
        lo.z = q.z < lo.z ? q.z : lo.z;
        hi.x = q.x > hi.x ? q.x : hi.x;
        hi.y = q.y > hi.y ? q.y : hi.y;
        hi.z = q.z > hi.z ? q.z : hi.z;
    };
    bool finite = true;
    // Both tracks are linear between neighbouring key times, so points taken at the key times of
    // either one catch each place where a track can bend.
    auto walk = [&](const YRouteSegment& s, auto&& visit) {
        YKeyCursor c;
        c.Init(&s, 0.0f, true);
        YRoutePoint p = s.PointAt(0.0f);
        // The start has no chord behind it, so it is passed as both ends with the flag set: the
        // bounds take it in and the chord pass skips it.
        visit(p, p, true);
        float t;
        bool end = c.Current(t);
        while (!end) {
            // A key at time 0 would only repeat the start point.
            if (t > 0.0f) {
                YRoutePoint q = s.PointAt(t);
                visit(p, q, false);
                p = q;
            }
            end = c.StepForward(t);
        }
        // The cursor reports its end without a visit, so the last chord up to t = 1 is added here.
        YRoutePoint q = s.PointAt(1.0f);
        visit(p, q, false);
    };
    // Two passes are needed, because the grid must know the bounds of the whole route before it
    // can take chords.
    for (const auto& s : segments)
        walk(s, [&](const YRoutePoint&, const YRoutePoint& q, bool) {
            if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
                finite = false;
            extend(q);
        });
    grid.Clear();
    if (!finite)
        return;
    grid.Init(lo, hi, YRoutePoint{16.0f, 16.0f, 2000.0f}, segments.data(), SegmentCount());
    for (int32_t i = 0; i < SegmentCount(); ++i)
        walk(segments[i], [&](const YRoutePoint& a, const YRoutePoint& b, bool first) {
            if (!first)
                grid.AddChord(a, b, i);
        });
}

void YRoute::ComputeSpeed()
{
    maxSpeed = 0.0f;
    for (const auto& s : segments) {
        if (s.flags & routefile::kFlagNoSpeedScan)
            continue;
        // The maximum is taken over samples about a tenth apart, not over the keys. It stays 0
        // when every segment carries the skip flag.
        for (float t = 0.0f; t < 1.0f; t += 0.1f) {
            float v = s.speed.Evaluate(t);
            if (v > maxSpeed)
                maxSpeed = v;
        }
    }
    speedScale = 0.05f;
}

void YRoute::LocateOnRoute(YRoutePlace& place)
{
    // A hint settles the place without a search, and its index is not checked against the link
    // count here.
    if (place.linkHint >= 0) {
        place.located = place.linkHint;
        place.t = 0.0f;
        return;
    }
    // On an empty route the place is left as it came.
    if (segments.empty())
        return;
    const YRoutePoint point{place.x, place.y, place.z};
    // best holds a squared distance, while r is a plain one that grows by 16, the x and y size
    // handed to grid.Init.
    float best = 1e11f, bestT = 0.0f, r = 16.0f;
    const YRouteSegment* bestSeg = nullptr;
    grid.BeginQuery(point, 0.0f);
    for (;;) {
        while (YRouteSegment* s = grid.Next()) {
            float t = 0.0f, d2 = best;
            s->ClosestPoint(point, t, d2);
            // The strict comparison keeps the first of equally near segments.
            if (d2 < best) {
                best = d2;
                bestT = t;
                bestSeg = s;
            }
        }
        // A segment found in one ring may still be farther than one in the next, so the search
        // goes on until r exceeds the best distance. With best = 300, r = 16 gives 256 and the
        // grid grows; r = 32 gives 1024 and the loop ends.
        if (r * r > best || !grid.Grow())
            break;
        r += 16.0f;
    }
    // Stands after the loop so that the marks are removed whichever condition ended it.
    grid.ClearVisited();
    // When nothing came below the starting 1e11, the start of segment 0 is used, so a route with
    // segments always gives a location.
    if (!bestSeg) {
        bestSeg = &segments[0];
        bestT = 0.0f;
    }
    // A segment end with no link is located on the segment itself.
    const YRouteLink* at = bestT == 0.0f ? bestSeg->startLink : bestT == 1.0f ? bestSeg->endLink : nullptr;
    // The sign tells the two kinds apart: a link is stored as its index, a segment as the
    // complement, so segment 0 becomes -1 and segment 5 becomes -6.
    if (at) {
        place.located = IndexOf(at);
    } else {
        place.located = ~IndexOf(bestSeg);
        place.t = bestT;
    }
}

int32_t YRoute::ItemLink(const YRoutePoint& itemPoint, const std::function<bool(const YRoutePoint&)>& contains) const
{
    int32_t found = -1;
    // This is the square of the 10 unit limit, and a link at exactly that distance is not taken.
    float best = 100.0f;
    for (int32_t i = 0; i < LinkCount(); ++i) {
        YRoutePoint p = links[i].point;
        // The scaled height is used for the containment test and for the distance alike: a link at
        // height 50 is compared at height 10. The link's own point is unchanged, since p is a
        // copy.
        p.z *= 0.2f;
        if (!contains(p))
            continue;
        float dx = p.x - itemPoint.x, dy = p.y - itemPoint.y, dz = p.z - itemPoint.z;
        float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < best) {
            best = d2;
            found = i;
        }
    }
    return found;
}
