#pragma once
// YKeyCursor: visits the key times of one segment's planar and height tracks
// together, in order forward or back (the route grid's chords, Advance).

#include <cstdint>

struct YRouteSegment;

class YKeyCursor {
public:
    /// Starts at the keys around t: forward from the key at or before t,
    /// back from the key after it.
    void Init(const YRouteSegment* segment, float t, bool forward);
    /// The current time as a parameter; true when no key is left that way
    /// (forward: both tracks at their last key, t = 1; back: t = 0).
    bool Current(float& t) const;
    /// Moves on to the next key time; true (t = 1) at the end of the tracks.
    bool StepForward(float& t);
    /// Moves back to the previous key time; true (t = 0) at the start.
    bool StepBack(float& t);

private:
    // Track 0 is the planar track, track 1 the height track.
    int32_t Count(int32_t track) const;
    float TimeOf(int32_t track, int32_t i) const;
    bool AtLast(int32_t track) const { return index[track] >= Count(track) - 1; }
    bool AtFirst(int32_t track) const { return index[track] <= 0; }
    void PickForward();
    void PickBack();

    const YRouteSegment* segment = nullptr;
    int32_t index[2] = {0, 0};
    float keyTime[2] = {0.0f, 0.0f};  ///< 0..65535
    float current = 0.0f;             ///< 0..65536
    bool forward = true;
};
