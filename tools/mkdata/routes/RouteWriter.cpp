/*
 * Turns points along a path into 16-bit key tracks and packs them with their segments and links
 * into one byte buffer. AddClosedLine samples a closed curve, adds the links first and then joins
 * neighbours with segments from RouteSegmentFromPoints, which gets its three tracks from
 * RouteTrackFromSamples. RouteWriter only collects until Build() computes offsets and chains, so
 * links and segments may be added in either order as long as the indices fit by then.
 * WriteDemoRoutes runs this path once for the demo loop and stores the same bytes under four
 * names.
 */
#include "tools/mkdata/routes/RouteWriter.h"

#include <cmath>
#include <cstdio>

#include "ai/YRoute.h"
#include "platform/PlatFile.h"
#include "tools/mkdata/banks/DemoFiles.h"
#include "tools/mkdata/objects/ObjectWriter.h"

namespace {

// Rounds to the nearest step: with offset 10 and scale 0.5, 12 becomes 4. The clamp matters
// because converting an out-of-range float to uint16_t is undefined, and rounding in the scale can
// push the largest value just past 65535.
uint16_t Quantise(float v, float offset, float scale)
{
    float q = scale > 0.0f ? std::round((v - offset) / scale) : 0.0f;
    return static_cast<uint16_t>(q < 0.0f ? 0.0f : q > 65535.0f ? 65535.0f : q);
}

// Maps the least value to 0 and the greatest to 65535. Equal values or an empty list get scale 1,
// so each key is stored as 0 and stands for the offset itself.
void Fit(const std::vector<float>& v, float& offset, float& scale)
{
    float lo = v.empty() ? 0.0f : v[0], hi = lo;
    for (float x : v) {
        lo = x < lo ? x : lo;
        hi = x > hi ? x : hi;
    }
    offset = lo;
    scale = hi > lo ? (hi - lo) / 65535.0f : 1.0f;
}

// Appends one track's keys to the blob, each as its time and then perKey values, 16 bits apiece: 6
// bytes a key for planar, 4 for height and speed.
routefile::TrackRecord Place(const RouteTrack& t, int32_t perKey, std::vector<uint8_t>& blob)
{
    routefile::TrackRecord r;
    r.count = static_cast<int32_t>(t.times.size());
    // Has to be read before the keys are appended, as the blob's present size is where this track
    // starts.
    r.offset = r.count > 0 ? static_cast<int32_t>(blob.size()) : -1;
    for (int v = 0; v < 2; ++v) {
        r.valueOffset[v] = t.offset[v];
        r.valueScale[v] = t.scale[v];
    }
    for (int32_t k = 0; k < r.count; ++k) {
        uint8_t b[2];
        routefile::PutU16(b, t.times[k]);
        blob.insert(blob.end(), b, b + 2);
        for (int32_t v = 0; v < perKey; ++v) {
            // Values lie interleaved by key: key 3, value 1 of a planar track is entry 7. A
            // missing value is written as 0, which stands for the track's offset.
            size_t i = size_t(k) * perKey + v;
            routefile::PutU16(b, i < t.values.size() ? t.values[i] : 0);
            blob.insert(blob.end(), b, b + 2);
        }
    }
    return r;
}

}  // namespace

// Both value lists need at least as many entries as ts, since they are indexed without a check.
// With b given, each key pushes its a value and then its b value, the order Place reads back with
// perKey 2.
RouteTrack RouteTrackFromSamples(const std::vector<float>& ts, const std::vector<float>& a, const std::vector<float>* b)
{
    RouteTrack t;
    Fit(a, t.offset[0], t.scale[0]);
    if (b)
        Fit(*b, t.offset[1], t.scale[1]);
    for (size_t k = 0; k < ts.size(); ++k) {
        float tk = ts[k] < 0.0f ? 0.0f : ts[k] > 1.0f ? 1.0f : ts[k];
        t.times.push_back(static_cast<uint16_t>(std::round(tk * 65535.0f)));
        t.values.push_back(Quantise(a[k], t.offset[0], t.scale[0]));
        if (b)
            t.values.push_back(Quantise((*b)[k], t.offset[1], t.scale[1]));
    }
    return t;
}

// Keys are timed by distance, not by index, so unevenly spaced points keep their proportions:
// points at 0, 10 and 40 along the line get parameters 0, 0.25 and 1, stored as 0, 16384 and
// 65535. The speeds list needs an entry for each point.
RouteSegmentSource RouteSegmentFromPoints(const std::vector<std::array<float, 3>>& points,
                                          const std::vector<float>& speeds, int32_t startLink, int32_t endLink)
{
    std::vector<float> along(points.size(), 0.0f);
    for (size_t i = 1; i < points.size(); ++i) {
        float dx = points[i][0] - points[i - 1][0], dy = points[i][1] - points[i - 1][1],
              dz = points[i][2] - points[i - 1][2];
        along[i] = along[i - 1] + std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    float length = along.empty() ? 0.0f : along.back();
    std::vector<float> ts, xs, ys, zs;
    for (size_t i = 0; i < points.size(); ++i) {
        // When all points coincide the length is 0; they all get parameter 0 instead of a division
        // by zero.
        ts.push_back(length > 0.0f ? along[i] / length : 0.0f);
        xs.push_back(points[i][0]);
        ys.push_back(points[i][1]);
        zs.push_back(points[i][2]);
    }
    RouteSegmentSource s;
    s.startLink = startLink;
    s.endLink = endLink;
    s.cost = length * 0.05f;
    s.planar = RouteTrackFromSamples(ts, xs, &ys);
    s.height = RouteTrackFromSamples(ts, zs);
    s.speed = RouteTrackFromSamples(ts, speeds);
    return s;
}

int32_t RouteWriter::AddLink(const std::array<float, 3>& point)
{
    m_links.push_back(point);
    return static_cast<int32_t>(m_links.size()) - 1;
}

// Link numbers are not checked here; Build() leaves an end that names no link out of the chains.
int32_t RouteWriter::AddSegment(const RouteSegmentSource& s)
{
    m_segments.push_back(s);
    return static_cast<int32_t>(m_segments.size()) - 1;
}

std::vector<uint8_t> RouteWriter::Build() const
{
    using namespace routefile;
    std::vector<uint8_t> blob;
    std::vector<SegmentRecord> segs(m_segments.size());
    std::vector<LinkRecord> links(m_links.size());
    for (size_t i = 0; i < m_links.size(); ++i) {
        links[i].x = m_links[i][0];
        links[i].y = m_links[i][1];
        links[i].z = m_links[i][2];
    }
    // Chains are threaded from the last segment back, so each lists its
    // segments in index order.
    for (size_t n = m_segments.size(); n-- > 0;) {
        const RouteSegmentSource& src = m_segments[n];
        SegmentRecord& r = segs[n];
        r.flags = src.flags;
        r.startLink = src.startLink;
        r.endLink = src.endLink;
        r.cost = src.cost;
        // The index c selects both the link and the chain: 0 for the start, 1 for the end. A
        // segment that starts and ends at one link therefore enters two separate chains.
        int32_t ends[2] = {src.startLink, src.endLink};
        for (int c = 0; c < 2; ++c)
            if (ends[c] >= 0 && size_t(ends[c]) < links.size()) {
                // Puts the segment at the front of the chain. If segments 0 and 2 start at one
                // link, 2 becomes the head first, then 0 takes 2 as its next and becomes the head.
                // The old head has to be saved before it is overwritten.
                r.next[c] = links[ends[c]].head[c];
                links[ends[c]].head[c] = static_cast<int32_t>(n);
            }
    }
    for (size_t n = 0; n < m_segments.size(); ++n) {
        // The value counts 2, 1 and 1 must match how the tracks were filled, and these calls fix
        // the order of the tracks in the blob.
        segs[n].planar = Place(m_segments[n].planar, 2, blob);
        segs[n].height = Place(m_segments[n].height, 1, blob);
        segs[n].speed = Place(m_segments[n].speed, 1, blob);
    }
    Header h;
    h.segmentCount = static_cast<uint32_t>(segs.size());
    h.linkCount = static_cast<uint32_t>(links.size());
    h.blobSize = static_cast<uint32_t>(blob.size());
    h.fifth = fifth;
    // Room for header, blob, segments, links and one extra per record, all zeroed by the vector.
    // The writes below advance p by the same sizes, so a change to the layout has to be made in
    // both places.
    std::vector<uint8_t> out(kHeaderSize + blob.size() + segs.size() * (kSegmentSize + kExtraSize) +
                             links.size() * (kLinkSize + kExtraSize));
    uint8_t* p = out.data();
    WriteHeader(p, h);
    p += kHeaderSize;
    for (uint8_t b : blob)
        *p++ = b;
    for (const auto& s : segs) {
        WriteSegment(p, s);
        p += kSegmentSize;
    }
    for (const auto& l : links) {
        WriteLink(p, l);
        p += kLinkSize;
    }
    // The extras stay zero.
    return out;
}

void AddClosedLine(RouteWriter& w, const std::function<std::array<float, 3>(float)>& at, float length,
                   int32_t segmentCount, float keySpacing)
{
    // Written as negated comparisons so that NaN is refused too; nothing is added to the writer
    // then.
    if (segmentCount < 1 || !(length > 0.0f) || !(keySpacing > 0.0f))
        return;
    const float segLength = length / segmentCount;
    auto route = [&](float s) {
        // The added length keeps the argument positive and fmod wraps the end of the line to its
        // start, so the last key meets the first.
        std::array<float, 3> p = at(std::fmod(s + length, length));
        p[2] *= 5.0f;
        return p;
    };
    // Speed from the turn of the heading over a short step either side.
    auto speedAt = [&](float s) {
        // The three sample points span one keySpacing, and the two chords' midpoints lie about h
        // apart, which is why the turn is divided by h.
        const float h = 0.5f * keySpacing;
        std::array<float, 3> a = at(std::fmod(s - h + length, length)), b = at(std::fmod(s, length)),
                             c = at(std::fmod(s + h, length));
        float h0 = std::atan2(b[1] - a[1], b[0] - a[0]), h1 = std::atan2(c[1] - b[1], c[0] - b[0]);
        // The remainder brings the difference into -pi..pi: headings 3.1 and -3.1 differ by about
        // 0.08, not 6.2.
        float turn = std::fabs(std::remainder(h1 - h0, 6.2831853f));
        float k = turn / h;  // 1 / radius
        // A radius of 50 gives k = 0.02 and sqrt(8 / 0.02) = 20. The limit of 30 takes over from a
        // radius of 112.5, and the test on k avoids dividing by zero on a straight.
        float v = k > 1e-6f ? std::sqrt(kCornerGrip / k) : kStraightSpeed;
        return v < kStraightSpeed ? v : kStraightSpeed;
    };
    std::vector<int32_t> links;
    for (int32_t i = 0; i < segmentCount; ++i)
        links.push_back(w.AddLink(route(i * segLength)));
    // Rounded up, so keys are never farther apart than keySpacing: a 50 unit segment at spacing 5
    // gets 10 steps and 11 keys.
    const int32_t keys = static_cast<int32_t>(std::ceil(segLength / keySpacing));
    for (int32_t i = 0; i < segmentCount; ++i) {
        std::vector<std::array<float, 3>> points;
        std::vector<float> speeds;
        float levelLength = 0.0f;
        for (int32_t k = 0; k <= keys; ++k) {
            // Step k = keys falls on the next segment's start, so neighbours share that point.
            float s = i * segLength + segLength * k / keys;
            points.push_back(route(s));
            speeds.push_back(speedAt(s));
            if (k > 0) {
                // Measured on the points from at(), before the heights are multiplied by 5.
                std::array<float, 3> a = at(std::fmod(s - segLength / keys, length)), b = at(std::fmod(s, length));
                levelLength += std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                         (b[2] - a[2]) * (b[2] - a[2]));
            }
        }
        RouteSegmentSource src = RouteSegmentFromPoints(points, speeds, links[i], links[(i + 1) % segmentCount]);
        // Replaces the cost RouteSegmentFromPoints took from the stretched points, which would
        // make slopes too dear; 50 units of level length cost 2.5.
        src.cost = levelLength * 0.05f;
        w.AddSegment(src);
    }
}

// ---------------------------------------------------------------------------
// The demo routes

bool WriteDemoRoutes(const std::string& dir)
{
    const std::string ai = dir + "/ai";
    plat::MakeDir(ai);
    // The loop's centre line on the ground; its route serves the lap races
    // and the others alike.
    RouteWriter w;
    AddClosedLine(
        w,
        [](float s) {
            float p[2], t[2];
            DemoLoopAt(s, p, t);
            return std::array<float, 3>{p[0], p[1], DemoGroundHeight(p[0], p[1])};
        },
        DemoLoopLength(), 12);
    const std::vector<uint8_t> bytes = w.Build();
    // The loop is level 1 of the sorted catalogue; its variants "loop" (0)
    // and "rain" (1) share the road.
    for (int32_t variant : {0, 1})
        for (bool lapRace : {true, false}) {
            // Stops at the first failed write; files written before it stay on disk.
            if (!WriteFileBytes(YRoute::FileName(ai + "/", 1, variant, lapRace), bytes))
                return false;
        }
    return true;
}
