/*
 * Small geometry and record helpers that work on data the caller owns. A box is reset to an
 * inverted range and then grown point by point; a segment derives its other fields from its two
 * end points, so Set must run again after either changes. The square-root helpers trade accuracy
 * for a bit-level first guess and one refinement.
 */
#include "core/YMath.h"

#include <cmath>
#include <cstring>

#include "platform/PlatRand.h"

void YBox::Reset(float v)
{
    for (int i = 0; i < 3; ++i) {
        min[i] = v;
        max[i] = -v;
    }
}

void YBox::Extend(float x, float y, float z)
{
    const float p[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        // Both bounds are tested independently, because the first point after Reset has to set
        // minimum and maximum alike.
        if (p[i] < min[i])
            min[i] = p[i];
        if (p[i] > max[i])
            max[i] = p[i];
    }
}

void YSegment::Set()
{
    float d[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length == 0.0f) {
        for (int i = 0; i < 3; ++i)
            dir[i] = invDir[i] = d[i];
    } else {
        const float inv = 1.0f / length;
        for (int i = 0; i < 3; ++i) {
            dir[i] = d[i] * inv;
            // Written out so a zero component gives a signed infinity
            // without a floating-point division by zero.
            invDir[i] = dir[i] != 0.0f ? 1.0f / dir[i] : std::copysign(HUGE_VALF, dir[i]);
        }
    }
    startProj = dir[0] * start[0] + dir[1] * start[1] + dir[2] * start[2];
    endProj = dir[0] * end[0] + dir[1] * end[1] + dir[2] * end[2];
}

void YSegment::Set(const float from[3], const float to[3])
{
    for (int i = 0; i < 3; ++i) {
        start[i] = from[i];
        end[i] = to[i];
    }
    Set();
}

bool RectsOverlap(const int32_t a[4], const int32_t b[4])
{
    // The comparisons are strict, so rectangles that only share an edge, such as 0..10 and 10..20,
    // do not overlap.
    return a[0] < b[2] && a[1] < b[3] && a[2] > b[0] && a[3] > b[1];
}

void ByteCursorWrite(uint8_t*& cursor, const void* source, size_t n)
{
    // memcpy requires valid pointers even for zero bytes, so an empty copy returns first.
    if (n == 0)
        return;
    std::memcpy(cursor, source, n);
    cursor += n;
}

void ByteCursorRead(const uint8_t*& cursor, void* target, size_t n)
{
    if (n == 0)
        return;
    std::memcpy(target, cursor, n);
    cursor += n;
}

void YScaledValue::Init()
{
    scale = 1.0f;
    voiceSample = 0xFFFF;
    voiceInstance = 0xFFFF;
}

void YScaledValue::Reset()
{
    damage = 0.0f;
    lastSoundTime = 0.0f;
}

namespace {

float RandomUnitByte() { return static_cast<float>(plat::Rand() & 0xFF) / 255.0f; }

}  // namespace

void YEffectWave::Init()
{
    kind = 0;
    gain = 1.0f;
    frequency = 1.0f;
    phase = RandomUnitByte();
    offset[0] = offset[1] = 0.0f;
    scale[0] = scale[1] = scale[2] = 1.0f;
    for (int i = 0; i < 8; ++i) {
        // Overtone 0 keeps factor 1 whatever is drawn, yet still uses up a random number; overtone
        // 7 ranges from 1 to 8.
        overtones[i].factor = 1.0f + static_cast<float>(i) * RandomUnitByte();
        overtones[i].phase = RandomUnitByte();
    }
}

float FastInverseSqrt(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    // Halving the negated bits halves and negates the exponent. For x = 4 (0x40800000) this gives
    // 0x3F000000, which is 0.5, and the refinement factor is 1.47 - 0.47 = 1.
    const uint32_t guess = (0xBE800000u - bits) >> 1;
    float y0;
    std::memcpy(&y0, &guess, 4);
    return y0 * (1.47f - 0.47f * x * y0 * y0);
}

float FastSqrt(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    bits = (0xBE800000u - bits) >> 1;
    float y;
    std::memcpy(&y, &bits, 4);
    return (1.47f - 0.47f * y * y * x) * y * x;
}

bool CellRangeWithin(const int32_t lo[3], const int32_t hi[3], int64_t limit)
{
    int64_t cells = 1;
    for (int a = 0; a < 3; ++a) {
        if (hi[a] < lo[a])
            return false;
        // Widened to 64 bits before subtracting. Ten cells per axis with limit 500 counts 10, 100,
        // 1000 and fails on the third axis.
        cells *= int64_t(hi[a]) - lo[a] + 1;
        if (cells > limit)
            return false;
    }
    return true;
}
