#pragma once
// YPortalMaskRecord: what a portal or a compound portal's volume hands to
// the frame render for one view: how far it is and how many bits of the
// culling mask its planes need. The frame render sorts the records by
// distance and hands out bits 5 to 30; bit 31 is never given.

#include <cstdint>
#include <vector>

struct YPortalMaskRecord {
    float distance = 0.0f;  ///< sort key, ascending
    int32_t bitCount = 0;   ///< bits requested
    int32_t shift = -1;     ///< first bit given; -1 while none
    uint32_t mask = 0;      ///< bitCount ones shifted to shift
};

/// Sorts the records by distance and gives bits from bit 5 upward until the
/// first record that would reach bit 31; answers how many got bits.
int32_t AssignPortalMaskBits(std::vector<YPortalMaskRecord*>& records);
