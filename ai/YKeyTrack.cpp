/*
 * Evaluates quantised key tracks: a binary search brackets the parameter between two keys, whose
 * stored values are scaled and blended linearly. Both track classes share the search and the blend
 * and differ in key size and value count. The search compares truncated integer times, while the
 * blend works with the unrounded parameter.
 */
#include "ai/YKeyTrack.h"

#include "ai/YRouteFormat.h"

void KeyTrackSearch(const uint8_t* keys, int32_t count, int32_t keySize, int32_t q, int32_t& lo, int32_t& hi)
{
    lo = 0;
    hi = count;
    // With times 0, 100, 200 and q = 100, mid 1 raises lo to 1, then mid 2 lowers hi to 2. Of
    // several keys at the same time q, lo ends on the last.
    while (hi - lo > 1) {
        int32_t mid = (lo + hi) / 2;
        if (q < KeyTime(keys, keySize, mid))
            hi = mid;
        else
            lo = mid;
    }
}

uint16_t KeyTime(const uint8_t* keys, int32_t keySize, int32_t i)
{
    return routefile::GetU16(keys + static_cast<intptr_t>(i) * keySize);
}

namespace {

int32_t Quantise(float t)
{
    // t is within 0..1; a value outside (or NaN) is brought in before the cast.
    float q = t * 65535.0f;
    if (!(q >= 0.0f))
        return 0;
    if (q > 65535.0f)
        return 65535;
    return static_cast<int32_t>(q);
}

// Interpolates one value of key lo towards key hi.
float Blend(const uint8_t* keys, int32_t keySize, int32_t lo, int32_t hi, int32_t count, int32_t value, float t,
            float offset, float scale)
{
    float vlo = routefile::GetU16(keys + lo * keySize + 2 + 2 * value) * scale;
    // Here lo is the last key and there is no key hi to read, so its value is held.
    if (hi == count)
        return vlo + offset;
    float vhi = routefile::GetU16(keys + hi * keySize + 2 + 2 * value) * scale;
    float a = KeyTime(keys, keySize, lo) / 65535.0f;
    float b = KeyTime(keys, keySize, hi) / 65535.0f;
    // For keys at times 0 and 65535 with scaled values 10 and 20, t = 0.25 gives 12.5 plus the
    // offset.
    return (vhi - vlo) * (t - a) / (b - a) + vlo + offset;
}

}  // namespace

float YKeyTrack::Evaluate(float t) const
{
    if (count <= 0 || !keys)
        return offset;
    int32_t lo, hi;
    KeyTrackSearch(keys, count, kKeySize, Quantise(t), lo, hi);
    return Blend(keys, kKeySize, lo, hi, count, 0, t, offset, scale);
}

float YKeyTrack::ValueAt(int32_t i) const
{
    // Only a track without keys is handled here; i itself must be within 0..count - 1.
    if (count <= 0 || !keys)
        return offset;
    return routefile::GetU16(keys + i * kKeySize + 2) * scale + offset;
}

void YKeyTrack2::Evaluate(float t, float out[2]) const
{
    if (count <= 0 || !keys) {
        out[0] = offset[0];
        out[1] = offset[1];
        return;
    }
    int32_t lo, hi;
    KeyTrackSearch(keys, count, kKeySize, Quantise(t), lo, hi);
    for (int32_t v = 0; v < 2; ++v)
        out[v] = Blend(keys, kKeySize, lo, hi, count, v, t, offset[v], scale[v]);
}

void YKeyTrack2::ValueAt(int32_t i, float out[2]) const
{
    for (int32_t v = 0; v < 2; ++v)
        out[v] =
            count > 0 && keys ? routefile::GetU16(keys + i * kKeySize + 2 + 2 * v) * scale[v] + offset[v] : offset[v];
}
