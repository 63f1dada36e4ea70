/*
 * Checks that the seeded generator returns a fixed sequence, and that one explicit step advances
 * the caller's state.
 */
#include "platform/PlatRand.h"

#include <gtest/gtest.h>

TEST(PlatRand, RuntimeSequence)
{
    // The runtime library's generator seeded with 1 starts 41, 18467, 6334.
    plat::SRand(1);
    EXPECT_EQ(plat::Rand(), 41);
    EXPECT_EQ(plat::Rand(), 18467);
    EXPECT_EQ(plat::Rand(), 6334);
    uint32_t state = 1;
    EXPECT_EQ(plat::RandStep(state), 41);
    EXPECT_EQ(state, 1u * 214013u + 2531011u);
}
