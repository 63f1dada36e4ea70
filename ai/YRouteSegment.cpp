/*
 * Turns the key tracks of a segment into points and distances. PointAt blends the planar and
 * height tracks at one parameter, and both ClosestPoint and Advance build on it, treating the
 * curve as straight chords between planar keys or cursor stops.
 */
#include "ai/YRouteSegment.h"

#include "ai/YAiMath.h"
#include "ai/YKeyCursor.h"

YRoutePoint YRouteSegment::PointAt(float t) const
{
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    float xy[2];
    planar.Evaluate(t, xy);
    return YRoutePoint{xy[0], xy[1], height.Evaluate(t)};
}

YRoutePoint YRouteSegment::EndPoint(int32_t which) const
{
    float xy[2];
    planar.ValueAt(which == 0 ? 0 : planar.count - 1, xy);
    return YRoutePoint{xy[0], xy[1], height.ValueAt(which == 0 ? 0 : height.count - 1)};
}

void YRouteSegment::ClosestPoint(const YRoutePoint& point, float& t, float& best) const
{
    // t and best keep the caller's values, so one best can be carried over many segments.
    if (planar.count < 2 || !planar.keys)
        return;
    YRoutePoint p0 = PointAt(0.0f);
    float t0 = 0.0f;
    for (int32_t i = 1; i < planar.count; ++i) {
        // Key times are 16 bits wide; 65535 maps to t = 1.
        float t1 = KeyTime(planar.keys, YKeyTrack2::kKeySize, i) / 65535.0f;
        float xy[2];
        planar.ValueAt(i, xy);
        YRoutePoint p1{xy[0], xy[1], height.Evaluate(t1)};
        float wx = point.x - p0.x, wy = point.y - p0.y, wz = point.z - p0.z;
        float dx = p1.x - p0.x, dy = p1.y - p0.y, dz = p1.z - p0.z;
        float dot = wx * dx + wy * dy + wz * dz;
        float dd = dx * dx + dy * dy + dz * dz;
        bool candidate = true;
        YRoutePoint c = p0;
        float ct = t0;
        if (dot < 0.0f) {
        } else if (dot < dd) {
            // dd is above zero here because 0 <= dot < dd. For a chord (0,0) to (10,0) over t
            // 0..0.5 and the point (4,3), dot is 40 and dd 100, so f = 0.4, the foot is (4,0), ct
            // = 0.2 and the squared distance is 9.
            float f = dot / dd;
            c = YRoutePoint{p0.x + dx * f, p0.y + dy * f, p0.z + dz * f};
            ct = t0 + (t1 - t0) * f;
        } else if (i == planar.count - 1) {
            // Past the last key: the segment's end (a route's free end is
            // otherwise nearest to nothing).
            c = p1;
            ct = t1;
        } else {
            // Past an inner key: the next chord starts at that key and takes over.
            candidate = false;
        }
        if (candidate) {
            float ex = point.x - c.x, ey = point.y - c.y, ez = point.z - c.z;
            float d2 = ex * ex + ey * ey + ez * ez;
            if (d2 < best) {
                best = d2;
                t = ct;
            }
        }
        p0 = p1;
        t0 = t1;
    }
}

float YRouteSegment::Advance(float& t0, float t1, float distance) const
{
    // Zero, negative and NaN distances leave t0 where it is.
    if (!(distance > 0.0f))
        return 0.0f;
    const bool forward = t1 >= t0;
    YKeyCursor cursor;
    cursor.Init(this, t0, forward);
    YRoutePoint p = PointAt(t0);
    float kt;
    bool ended = cursor.Current(kt);
    for (;;) {
        // The next key time beyond t0 towards t1.
        while (!ended && (forward ? kt <= t0 : kt >= t0))
            ended = forward ? cursor.StepForward(kt) : cursor.StepBack(kt);
        bool atEnd = ended || (forward ? kt >= t1 : kt <= t1);
        if (atEnd)
            kt = t1;
        YRoutePoint q = PointAt(kt);
        float ex = q.x - p.x, ey = q.y - p.y, ez = q.z - p.z;
        float chord = AiSqrt(ex * ex + ey * ey + ez * ez);
        if (chord >= distance) {
            // Shares the step in t by length: from 0.2 towards 0.4 with 3 of a 12 long chord to
            // go, t0 becomes 0.25.
            t0 = chord > 0.0f ? t0 + (kt - t0) * distance / chord : kt;
            return 0.0f;
        }
        distance -= chord;
        if (atEnd) {
            t0 = t1;
            return distance;
        }
        p = q;
        // The skip loop above then drops this key, which keeps the walk moving.
        t0 = kt;
    }
}
