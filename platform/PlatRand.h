#pragma once
// The runtime library's pseudo-random generator as the engine relies on it:
// state = state * 214013 + 2531011, values are bits 16..30 (0..32767).
// One process-wide state, seeded by SRand (1 before the first call).

#include <cstdint>

namespace plat {

constexpr int kRandMax = 0x7FFF;

/// Seeds the generator.
void SRand(uint32_t seed);

/// The next value, 0..kRandMax.
int Rand();

/// The same step on a caller's own state; answers the value taken.
inline int RandStep(uint32_t& state)
{
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

}  // namespace plat
