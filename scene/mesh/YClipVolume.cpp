/*
 * Classifies boxes and spheres against a volume's planes; one plane with the shape wholly outside
 * ends the test. A shape inside all planes goes on to the active children, recursively, and an
 * opening that contains it turns hidden into outside. TestBox can also skip planes already settled
 * in a mask.
 */
#include "scene/mesh/YClipVolume.h"

#include <cmath>

int YClipVolume::TestBox(const float c[3], const float e[3], uint32_t& callerMask) const
{
    const int count = planeCount < 0 ? 0 : planeCount > kMaxPlanes ? kMaxPlanes : planeCount;
    uint32_t privateMask = 0;
    uint32_t bits;
    int first;
    uint32_t* mask;
    // Without assigned bits a private mask serves, so this volume's planes leave the caller's
    // untouched.
    if (shift < 0) {
        bits = count >= 32 ? ~0u : (1u << count) - 1u;
        privateMask = bits;
        mask = &privateMask;
        first = 0;
    } else {
        bits = maskBits;
        mask = &callerMask;
        first = shift;
    }
    for (int i = 0; i < count && first + i < 32; ++i) {
        const uint32_t bit = 1u << (first + i);
        // Bits rise with i, so a bit above the remaining value means no later plane is pending:
        // with 0x10 left, 0x20 stops the loop.
        if (bit > (*mask & bits))
            break;
        if (!(*mask & bits & bit))
            continue;
        const Plane& p = planes[i];
        const float s = p.n[0] * c[0] + p.n[1] * c[1] + p.n[2] * c[2] - p.d;
        const float r = p.absN[0] * e[0] + p.absN[1] * e[1] + p.absN[2] * e[2];
        if (s + r < 0.0f)
            return kOutside;
        if (s - r > 0.0f)
            *mask &= ~bit;
    }
    if (*mask & bits)
        return kCrossing;
    for (const YClipVolume* child = firstChild; child; child = child->nextSibling) {
        if (!child->active)
            continue;
        const int r = child->TestBox(c, e, callerMask);
        if (r == kCrossing)
            return kCrossing;
        if (r == kHidden)
            return kOutside;
    }
    return kHidden;
}

int YClipVolume::TestSphere(const float c[3], float radius) const
{
    const int count = planeCount < 0 ? 0 : planeCount > kMaxPlanes ? kMaxPlanes : planeCount;
    int r = kHidden;
    for (int i = 0; i < count; ++i) {
        const Plane& p = planes[i];
        const float s = p.n[0] * c[0] + p.n[1] * c[1] + p.n[2] * c[2];
        if (s + radius < p.d)
            return kOutside;
        // Crossing is only noted, since a later plane may still put the sphere wholly outside.
        if (s - radius <= p.d)
            r = kCrossing;
    }
    if (r == kCrossing)
        return kCrossing;
    for (const YClipVolume* child = firstChild; child; child = child->nextSibling) {
        if (!child->active)
            continue;
        const int a = child->TestSphere(c, radius);
        if (a == kCrossing)
            return kCrossing;
        if (a == kHidden)
            return kOutside;
    }
    return kHidden;
}

// Needed after a normal changes: TestBox projects the half extents through absN, and stale values
// would misjudge the box's reach.
void YClipVolume::UpdateAbsNormals()
{
    for (Plane& p : planes)
        for (int a = 0; a < 3; ++a)
            p.absN[a] = std::fabs(p.n[a]);
}

uint8_t PackColorBytes(uint8_t out[4], const float rgba[4])
{
    auto byte = [](float v) {
        // Halves round away from zero: 0.5 gives 127.5, then 128.
        const long n = std::lround(v * 255.0f);
        return static_cast<uint8_t>(n >= 255 ? 255 : n < 0 ? 0 : n);
    };
    out[2] = byte(rgba[0]);
    out[1] = byte(rgba[1]);
    out[0] = byte(rgba[2]);
    out[3] = byte(rgba[3]);
    return out[3];
}
