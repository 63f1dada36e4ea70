#pragma once
// YKeyTrack, YKeyTrack2: quantised curves over a parameter t in 0..1.
//
// Keys are packed little-endian u16: a time (a fraction of 65535 of the
// track) followed by one value (YKeyTrack) or two (YKeyTrack2); a stored v
// stands for v * scale + offset. Keys are sorted by time. The keys are not
// owned (they point into a route's key blob or a level file). A track with
// no keys evaluates to its offset.

#include <cstdint>

/// Index pair around q = trunc(t * 65535) by binary search over key times:
/// lo the last key at or before q (0 when q is before every key), hi = lo + 1
/// or count. keySize is the key's byte size.
void KeyTrackSearch(const uint8_t* keys, int32_t count, int32_t keySize, int32_t q, int32_t& lo, int32_t& hi);

/// Time of key i (0..65535).
uint16_t KeyTime(const uint8_t* keys, int32_t keySize, int32_t i);

class YKeyTrack {
public:
    static constexpr int32_t kKeySize = 4;

    const uint8_t* keys = nullptr;  ///< count keys of (time, value), not owned
    int32_t count = 0;
    float offset = 0.0f;
    float scale = 1.0f;

    /// The value at t (already within 0..1), linear between keys; the last
    /// key's value at or after the last key.
    float Evaluate(float t) const;
    /// Stored value of key i, scaled.
    float ValueAt(int32_t i) const;
};

class YKeyTrack2 {
public:
    static constexpr int32_t kKeySize = 6;

    const uint8_t* keys = nullptr;  ///< count keys of (time, a, b), not owned
    int32_t count = 0;
    float offset[2] = {0.0f, 0.0f};
    float scale[2] = {1.0f, 1.0f};

    /// Both values at t, as YKeyTrack::Evaluate.
    void Evaluate(float t, float out[2]) const;
    /// Stored values of key i, scaled.
    void ValueAt(int32_t i, float out[2]) const;
};
