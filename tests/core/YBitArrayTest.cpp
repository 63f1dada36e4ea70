/*
 * Checks how the bit array grows and how the iterator hands out set bits. The iterator works on
 * the caller's own words and clears each bit as it returns it, so a full walk leaves those words
 * zero.
 */
#include "core/YBitArray.h"

#include <vector>

#include <gtest/gtest.h>

TEST(YBitArray, ReserveRoundsToSixteenWords)
{
    struct Case {
        int bit;
        int words;
    };
    YBitArray a;
    // The cases share one array, so order matters: 100 after 511 and 0 after 512 show that a
    // smaller request never shrinks it. Bit 5000 needs 157 words, rounded up to 160.
    for (Case c :
         {Case{511, 16}, Case{100, 16}, Case{512, 32}, Case{0, 32}, Case{1023, 32}, Case{1024, 48}, Case{5000, 160}}) {
        BitArrayReserve(a, c.bit);
        EXPECT_EQ(a.wordCount, c.words) << c.bit;
    }
    {
        YBitArray b;
        BitArrayReserve(b, 512);
        EXPECT_EQ(b.wordCount, 32);
    }

    // Old bits survive growth, new words are zero.
    YBitArray s;
    BitArrayReserve(s, 40);
    s.Set(3);
    s.Set(40);
    uint32_t* before = s.words;
    BitArrayReserve(s, 100);
    EXPECT_EQ(s.words, before);  // already addressable: nothing changes
    BitArrayReserve(s, 600);
    EXPECT_TRUE(s.Test(3));
    EXPECT_TRUE(s.Test(40));
    for (int w = 2; w < s.wordCount; ++w)
        EXPECT_EQ(s.words[w], 0u) << w;
    s.Reset(40);
    EXPECT_FALSE(s.Test(40));
    // This is the first bit past the end, which must read as clear.
    EXPECT_FALSE(s.Test(s.wordCount * 32));
}

TEST(YBitArray, NextSetBitConsumes)
{
    // 0x5 holds bits 0 and 2; the top bit of the second word is 32 + 31 = 63.
    uint32_t words[] = {0x00000005u, 0x80000000u};
    YBitIterator it(words, 2);
    EXPECT_EQ(BitSetNextSetBit(it), 0);
    EXPECT_EQ(BitSetNextSetBit(it), 2);
    EXPECT_EQ(BitSetNextSetBit(it), 63);
    EXPECT_EQ(BitSetNextSetBit(it), -1);
    EXPECT_EQ(BitSetNextSetBit(it), -1);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 0u);

    YBitIterator empty;
    EXPECT_EQ(BitSetNextSetBit(empty), -1);

    YBitArray a;
    BitArrayReserve(a, 1000);
    std::vector<int> set = {1, 31, 32, 33, 200, 511, 999};
    for (int b : set)
        a.Set(b);
    YBitIterator all(a);
    std::vector<int> got;
    for (int b; (b = BitSetNextSetBit(all)) >= 0;)
        got.push_back(b);
    EXPECT_EQ(got, set);
    for (int w = 0; w < a.wordCount; ++w)
        EXPECT_EQ(a.words[w], 0u);
}
