/*
 * Picks distinct start points by index, using one small generator whose state is seeded from the
 * input. Each draw moves that state on, so one draw more or less changes all the later ones.
 * Computers that must agree therefore need the same seed, the same point order and the same
 * spheres and arena.
 */
#include "race/YStartSlots.h"

#include <algorithm>

#include "core/YMath.h"
#include "core/YVec3.h"
#include "race/YItemNode.h"

namespace {

const float* PointOf(const YItemNode* it) { return &it->world.m[9]; }

bool Free(const YStartSlotInput& in, const float* p)
{
    for (const YItemNode* s : in.spheres) {
        if (s->Contains(p, 2.0f))
            return false;
    }
    return true;
}

// The square root the scatter measures with.
float Distance(const float* a, const float* b) { return FastVectorLength(yvec3::DistanceSquared(a, b)); }

}  // namespace

int32_t ChooseStartSlots(const YStartSlotInput& in, int32_t out[YStartSlotInput::kMaxSlots])
{
    const int32_t m = static_cast<int32_t>(in.points.size());
    // The slots never outnumber the points, so the modulo in draw never divides by 0 and scatter
    // always finds an unchosen point.
    const int32_t n = std::min({YStartSlotInput::kMaxSlots, in.cars, m});
    if (n <= 0)
        return 0;
    uint32_t s = in.seed ^ YStartSlotInput::kSeedMix;
    auto draw = [&]() {
        s = s * 214013u + 2531011u;
        // Eleven bits of the state give 0..2047, cut down to a point index: 2047 with 5 points
        // gives 2.
        return static_cast<int32_t>((s >> 20) & 0x7FF) % m;
    };
    // Only slots below upTo are compared, as the later ones are not filled yet.
    auto chosen = [&](int32_t j, int32_t upTo) {
        for (int32_t k = 0; k < upTo; ++k) {
            if (out[k] == j)
                return true;
        }
        return false;
    };
    // Up to 100 draws for slot i; duplicates counts the slots before i.
    auto pick = [&](int32_t i, int32_t duplicates, bool arena) {
        int32_t j = 0;
        for (int tries = 0; tries < 100; ++tries) {
            j = draw();
            const float* p = PointOf(in.points[static_cast<size_t>(j)]);
            if (chosen(j, duplicates) || !Free(in, p))
                continue;
            if (arena && !in.arena->Contains(p, -4.0f))
                continue;
            break;
        }
        out[i] = j;
    };
    // An arena takes precedence, even when randomStart is 2.
    if (in.arena) {
        for (int32_t i = 0; i < n; ++i)
            pick(i, i, true);
    } else if (in.randomStart == 2) {
        pick(0, 0, false);
        for (int32_t i = 1; i < n; ++i) {
            int32_t best = -1, firstUnchosen = -1;
            // Starting below 0 lets a point with a sum of 0 still win.
            float bestSum = -1.0f;
            for (int32_t j = 0; j < m; ++j) {
                if (chosen(j, i))
                    continue;
                if (firstUnchosen < 0)
                    firstUnchosen = j;
                const float* p = PointOf(in.points[static_cast<size_t>(j)]);
                if (!Free(in, p))
                    continue;
                float sum = 0.0f;
                for (int32_t k = 0; k < i; ++k)
                    sum += Distance(p, PointOf(in.points[static_cast<size_t>(out[k])]));
                // On equal sums the earlier point stays.
                if (sum > bestSum) {
                    bestSum = sum;
                    best = j;
                }
            }
            out[i] = best >= 0 ? best : firstUnchosen;
            s = s * 214013u + 2531011u;
            // r is 0..i - 1, so the new point always changes places with an earlier slot; for i =
            // 1 slots 0 and 1 always swap. The swap only reorders, so the points stay distinct.
            const int32_t r = static_cast<int32_t>((s >> 16) & 0x7FFF) % i;
            std::swap(out[i], out[r]);
        }
    } else {
        for (int32_t i = 0; i < n; ++i)
            pick(i, i, false);
    }
    return n;
}
