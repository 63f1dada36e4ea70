#pragma once
// Writer of route graph files (ai/YRouteFormat.h). Used by scrapvolt-mkdata,
// the tests and the fuzz seeds.
//
// How to call:
//
//     RouteWriter w;
//     int32_t a = w.AddLink({0, 0, 0}), b = w.AddLink({50, 0, 0});
//     w.AddSegment(RouteSegmentFromPoints({{0, 0, 0}, {50, 0, 0}}, {30, 30}, a, b));
//     std::vector<uint8_t> bytes = w.Build();
//
// Build() lays the key blob out track after track, sets each track's blob
// offset (-1 for a track with no keys) and threads the link chains: chain 0
// of a link lists the segments starting there, chain 1 those ending there.
// Pure functions and plain objects; any thread.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ai/YRouteFormat.h"

/// One key track before packing: key times (0..65535) and values per key
/// (1 or 2 each), with the scale and offset they stand for.
struct RouteTrack {
    std::vector<uint16_t> times;
    std::vector<uint16_t> values;  ///< per key: x, y (planar) or one value
    float offset[2] = {0, 0};
    float scale[2] = {1, 1};
};

struct RouteSegmentSource {
    uint32_t flags = 0;
    int32_t startLink = -1;
    int32_t endLink = -1;
    float cost = 0;
    RouteTrack planar;  ///< two values a key
    RouteTrack height;  ///< z, route space
    RouteTrack speed;
};

/// Quantises samples at parameters ts (0..1) of one or two values into a
/// track: the offset is each value's least, the scale its range / 65535.
RouteTrack RouteTrackFromSamples(const std::vector<float>& ts, const std::vector<float>& a,
                                 const std::vector<float>* b = nullptr);

/// A segment through route-space points (two at least), parameter by
/// length along them, with one speed per point; cost = length * 0.05.
RouteSegmentSource RouteSegmentFromPoints(const std::vector<std::array<float, 3>>& points,
                                          const std::vector<float>& speeds, int32_t startLink, int32_t endLink);

class RouteWriter;

/// A route graph along a closed centre line: at(s) gives the level-space
/// point at distance s (0..length) along it. It becomes a closed chain of
/// segmentCount segments of equal length with a link at each end, planar
/// keys every keySpacing units, heights times 5, speeds from the curvature
/// (kStraightSpeed on straights, sqrt(kCornerGrip * radius) in curves, the
/// smaller) and costs = level length * 0.05.
constexpr float kStraightSpeed = 30.0f;
constexpr float kCornerGrip = 8.0f;  ///< lateral acceleration, units / s^2
void AddClosedLine(RouteWriter& w, const std::function<std::array<float, 3>(float)>& at, float length,
                   int32_t segmentCount, float keySpacing = 5.0f);

class RouteWriter {
public:
    int32_t AddLink(const std::array<float, 3>& point);
    int32_t AddSegment(const RouteSegmentSource& s);
    /// The fifth header word (kept by the reader, not used).
    uint32_t fifth = 0;
    std::vector<uint8_t> Build() const;

private:
    std::vector<std::array<float, 3>> m_links;
    std::vector<RouteSegmentSource> m_segments;
};

/// Writes the demo routes into dir/ai: the loop's, for lap races and the
/// other modes.
bool WriteDemoRoutes(const std::string& dir);
