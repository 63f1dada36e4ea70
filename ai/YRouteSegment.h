#pragma once
// YRouteSegment, YRouteLink: the route graph in memory (ai/YRoute owns both
// arrays). A segment is a curve over t in 0..1 from its start link to its end
// link, with a speed profile; links join segments. All points are route
// space (height times 5). References replace the file's indices: null where
// the file had -1.

#include <cstdint>

#include "ai/YKeyTrack.h"

struct YRouteLink;

/// A point in route space.
struct YRoutePoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct YRouteSegment {
    YRouteSegment* next[2] = {nullptr, nullptr};  ///< chain 0 (starting at a link), chain 1 (ending)
    uint32_t flags = 0;                           ///< routefile::kFlag*
    YRouteLink* startLink = nullptr;
    YRouteLink* endLink = nullptr;
    float cost = 0.0f;  ///< of travelling the whole segment
    YKeyTrack2 planar;  ///< x, y
    YKeyTrack height;   ///< z
    YKeyTrack speed;    ///< target speed

    /// The point at t (clamped to 0..1).
    YRoutePoint PointAt(float t) const;
    /// The point of the first (which 0) or last (1) keys of both tracks.
    YRoutePoint EndPoint(int32_t which) const;
    /// Nearest point of the segment's polyline (PointAt(0), then the planar
    /// keys 1 on) to point: when nearer than best (squared), t and best take
    /// it; a point past the last key gives the end. Fewer than two planar
    /// keys give nothing.
    void ClosestPoint(const YRoutePoint& point, float& t, float& best) const;
    /// Moves t0 towards t1 by distance along the key chords (AiSqrt lengths);
    /// answers the distance left over when t1 is reached (t0 = t1 then).
    float Advance(float& t0, float t1, float distance) const;
};

struct YRouteLink {
    YRouteSegment* head[2] = {nullptr, nullptr};  ///< segments starting (0) / ending (1) here
    uint32_t unused = 0;
    YRoutePoint point;  ///< route space
};
