/*
 * Holds the one shared state that SRand replaces and Rand advances through RandStep.
 */
#include "platform/PlatRand.h"

namespace plat {

namespace {
// From this start the first Rand gives 41: 2745024 >> 16.
uint32_t g_randState = 1;
}

void SRand(uint32_t seed) { g_randState = seed; }

int Rand() { return RandStep(g_randState); }

}  // namespace plat
