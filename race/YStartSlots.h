#pragma once
// The random choice of distinct start points for the first cars of a race
// (at most four), the same on every computer of a network race: it draws
// from its own copy of the session's second seed.
//
//   plain: up to 100 draws per slot until an unchosen free point comes up
//          (the last draw is taken after 100);
//   arena: as plain, and the point must lie inside the arena centre
//          shrunk by 4;
//   scatter (RANDOM_START 2): the first slot as plain without the
//          duplicate test, then each further slot takes the free unchosen
//          point farthest (summed) from those chosen, or the first
//          unchosen point when none is free, and swaps with a random
//          earlier slot.
// A point is free when it lies in no damage sphere grown by 2.

#include <cstdint>
#include <vector>

class YItemNode;

struct YStartSlotInput {
    static constexpr int32_t kMaxSlots = 4;
    static constexpr uint32_t kSeedMix = 0x332351;

    std::vector<const YItemNode*> points;   ///< the start points in list order
    std::vector<const YItemNode*> spheres;  ///< damage spheres (empty: none tested)
    const YItemNode* arena = nullptr;       ///< the arena centre in an arena mission
    int32_t randomStart = 0;                ///< the mission's RANDOM_START
    int32_t cars = 0;                       ///< cars that want a slot
    uint32_t seed = 0;                      ///< the session's second seed
};

/// Fills out[0 .. answer - 1] with point indices; answers min(4, cars,
/// points). The rest of out is left alone.
int32_t ChooseStartSlots(const YStartSlotInput& in, int32_t out[YStartSlotInput::kMaxSlots]);
