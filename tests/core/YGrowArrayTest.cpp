/*
 * Checks arrays that grow in multiples of a per-array step and return a pointer to the first
 * element added.
 */
#include "core/YGrowArray.h"

#include <gtest/gtest.h>

namespace {

// Six 32-bit words, 24 bytes in all.
struct Entry24 {
    uint32_t w[6];
};

}  // namespace

TEST(YGrowArray, AddNGrowsByWholeSteps)
{
    struct Case {
        int n;
        int count;
        int capacity;
    };
    YGrowArray<uint32_t> a;
    a.step = 4;
    // Capacity is the count rounded up to a multiple of 4: 5 gives 8 and 17 gives 20. Adding 0
    // changes nothing.
    for (Case c : {Case{1, 1, 4}, Case{3, 4, 4}, Case{1, 5, 8}, Case{10, 15, 16}, Case{0, 15, 16}, Case{2, 17, 20}}) {
        uint32_t* first = UIntArrayAddN(a, c.n);
        EXPECT_EQ(first, a.data + c.count - c.n) << c.count;
        for (int i = 0; i < c.n; ++i)
            first[i] = static_cast<uint32_t>(c.count - c.n + i);
        EXPECT_EQ(a.count, c.count);
        EXPECT_EQ(a.capacity, c.capacity);
    }
    for (int i = 0; i < a.count; ++i)
        EXPECT_EQ(a.data[i], static_cast<uint32_t>(i));

    YGrowArray<uint8_t> b;
    b.step = 100;
    uint8_t* p = ByteArrayAddN(b, 250);
    EXPECT_EQ(p, b.data);
    EXPECT_EQ(b.capacity, 300);
    p[249] = 7;
    // 250 + 51 = 301 needs a fourth step of 100. The growth may move the data, so the old p is not
    // used again.
    ByteArrayAddN(b, 51);
    EXPECT_EQ(b.capacity, 400);
    EXPECT_EQ(b.data[249], 7);
}

TEST(YGrowArray, EntriesAreZeroed)
{
    YGrowArray<Entry24> a;
    a.step = 2;
    Entry24* e = EntryArrayAddN(a, 1);
    for (uint32_t& w : e->w)
        w = 0xFFFFFFFFu;
    // Capacity 2 cannot hold four entries; growing must keep entry 0 and zero the new ones.
    e = EntryArrayAddN(a, 3);
    EXPECT_EQ(a.count, 4);
    EXPECT_EQ(a.capacity, 4);
    EXPECT_EQ(a.data[0].w[5], 0xFFFFFFFFu);
    for (int i = 0; i < 3; ++i)
        for (uint32_t w : e[i].w)
            EXPECT_EQ(w, 0u);
}
