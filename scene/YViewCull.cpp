/*
 * Reduces a box to centre and half extents and tests it against the view's side planes, then the
 * occluders; one rejecting plane or hiding occluder settles the result at once.
 */
#include "scene/YViewCull.h"

#include <cstdint>

#include "scene/YView.h"
#include "scene/mesh/YClipVolume.h"

int CullBoxInView(const YView& view, const YBox& box, const YClipVolume* const* occluders, int occluderCount)
{
    float c[3], e[3];
    for (int a = 0; a < 3; ++a) {
        c[a] = (box.min[a] + box.max[a]) * 0.5f;
        e[a] = (box.max[a] - box.min[a]) * 0.5f;
    }
    bool allPassed = true;
    for (int index : kViewSidePlanes) {
        const float* p = view.planes[index];  // n, |n|, d
        const float s = p[0] * c[0] + p[1] * c[1] + p[2] * c[2] - p[6];
        const float r = p[3] * e[0] + p[4] * e[1] + p[5] * e[2];
        if (s + r < 0.0f)
            return kBoxHidden;
        // Touching counts as crossing: for n = (1, 0, 0), d = 10 and x from 10 to 14, s and r are
        // both 2.
        if (!(s - r > 0.0f))
            allPassed = false;
    }
    int largest = YClipVolume::kOutside;
    for (int i = 0; i < occluderCount && occluders; ++i) {
        if (!occluders[i])
            continue;
        // Renewed per occluder, because TestBox may clear bits in it.
        uint32_t mask = ~0u;  // every plane of the volume still to be tested
        const int r = occluders[i]->TestBox(c, e, mask);
        if (r == YClipVolume::kHidden)
            return kBoxHidden;
        if (r > largest)
            largest = r;
    }
    return allPassed && largest != YClipVolume::kCrossing ? kBoxVisible : kBoxPartly;
}
