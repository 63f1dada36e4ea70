#pragma once
// The weapons' hit sounds of the demo sound-effect bank: ricochets (ids
// 296-305) and mine blasts (306-307), synthesised.

#include <cstdint>
#include <vector>

/// The samples of sound id n into wave (-1..1, mono) and its rate in Hz;
/// 0 (wave untouched) when n is not one of the weapons' hit sounds.
uint32_t SynthesiseWeaponHit(int n, std::vector<float>& wave);
