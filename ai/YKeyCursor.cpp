/*
 * Merges the sorted key lists of a segment's two tracks into one walk over their key times. Init
 * places an index on each track by binary search, then a pick takes the nearest key time still
 * ahead as the current one. A step moves the tracks that have reached the current time and picks
 * again. Init has to run first, because it sets the segment pointer that the other methods read
 * through and the direction that Current depends on.
 */
#include "ai/YKeyCursor.h"

#include "ai/YRouteSegment.h"

int32_t YKeyCursor::Count(int32_t track) const
{
    const int32_t n = track == 0 ? segment->planar.count : segment->height.count;
    const uint8_t* keys = track == 0 ? segment->planar.keys : segment->height.keys;
    return keys ? n : 0;
}

float YKeyCursor::TimeOf(int32_t track, int32_t i) const
{
    if (i < 0 || i >= Count(track))
        return 0.0f;
    return track == 0 ? KeyTime(segment->planar.keys, YKeyTrack2::kKeySize, i)
                      : KeyTime(segment->height.keys, YKeyTrack::kKeySize, i);
}

void YKeyCursor::PickForward()
{
    // 65536 lies above any u16 key time, so it survives the loop only when both tracks are at
    // their last key; Current tests for it.
    current = 65536.0f;
    for (int32_t k = 0; k < 2; ++k)
        if (!AtLast(k) && keyTime[k] < current)
            current = keyTime[k];
}

void YKeyCursor::PickBack()
{
    current = 0.0f;
    for (int32_t k = 0; k < 2; ++k)
        if (!AtFirst(k) && keyTime[k] > current)
            current = keyTime[k];
}

void YKeyCursor::Init(const YRouteSegment* s, float t, bool forwards)
{
    segment = s;
    forward = forwards;
    float qf = t * 65535.0f;
    // The negated comparison also catches NaN, which would otherwise reach the cast.
    int32_t q = !(qf >= 0.0f) ? 0 : qf > 65535.0f ? 65535 : static_cast<int32_t>(qf);
    for (int32_t k = 0; k < 2; ++k) {
        int32_t n = Count(k);
        int32_t lo = 0, hi = 0;
        if (n > 0)
            KeyTrackSearch(k == 0 ? s->planar.keys : s->height.keys, n,
                           k == 0 ? YKeyTrack2::kKeySize : YKeyTrack::kKeySize, q, lo, hi);
        index[k] = forward ? lo : (hi < n ? hi : n - 1);
        if (index[k] < 0)
            index[k] = 0;
        keyTime[k] = TimeOf(k, index[k]);
    }
    if (forward)
        PickForward();
    else
        PickBack();
}

bool YKeyCursor::Current(float& t) const
{
    t = current / 65535.0f;
    if (forward && current >= 65536.0f) {
        t = 1.0f;
        return true;
    }
    if (!forward && current <= 0.0f) {
        t = 0.0f;
        return true;
    }
    return false;
}

bool YKeyCursor::StepForward(float& t)
{
    // Tracks that share a time move together, so it is visited once. With planar times 0, 100,
    // 65535 and height times 0, 65535, a step from 0 moves both and picks 100; the next step finds
    // both at their last key and ends.
    for (int32_t k = 0; k < 2; ++k)
        if (keyTime[k] <= current && !AtLast(k)) {
            ++index[k];
            keyTime[k] = TimeOf(k, index[k]);
        }
    if (AtLast(0) && AtLast(1)) {
        current = 65536.0f;
        t = 1.0f;
        return true;
    }
    PickForward();
    t = current / 65535.0f;
    return false;
}

bool YKeyCursor::StepBack(float& t)
{
    for (int32_t k = 0; k < 2; ++k)
        if (keyTime[k] >= current && !AtFirst(k)) {
            --index[k];
            keyTime[k] = TimeOf(k, index[k]);
        }
    PickBack();
    if (current <= 0.0f) {
        t = 0.0f;
        return true;
    }
    t = current / 65535.0f;
    return false;
}
