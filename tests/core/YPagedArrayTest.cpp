/*
 * Fills paged arrays of 8, 12 and 16-byte records and checks counts, capacity and the way from an
 * index to an address and back. Pages hold 1024 records and stay where they are while the array
 * grows, so pointers from At remain valid until ReleasePages. Resizing downwards lowers the count
 * but gives no page back.
 */
#include "core/YPagedArray.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

TEST(YPagedArray, AddFillsPagesThatNeverMove)
{
    YPagedArray<12> a;
    std::vector<void*> addr;
    // 1025 records are one more than a page holds, which forces a second page.
    for (int i = 0; i < 1025; ++i) {
        EXPECT_EQ(a.Add12(), i);
        addr.push_back(a.At(i));
        std::memset(a.At(i), i & 0xFF, 12);
    }
    EXPECT_EQ(a.PageCount(), 2);
    EXPECT_EQ(a.Count(), 1025);
    EXPECT_EQ(a.Capacity(), 2048);

    // Index 1024 is slot 0 of the second page, not just past record 1023.
    EXPECT_EQ(static_cast<char*>(a.At(1)) - static_cast<char*>(a.At(0)), 12);
    EXPECT_EQ(a.IndexOf12(a.At(1024)), 1024);
    EXPECT_EQ(a.IndexOf12(a.At(1023)), 1023);
    // An address inside a record finds that record: byte 5 of record 700 still gives 700.
    EXPECT_EQ(a.IndexOf12(static_cast<char*>(a.At(700)) + 5), 700);

    for (int i = 1025; i < 3000; ++i)
        a.Add12();
    EXPECT_EQ(a.PageCount(), 3);
    for (int i = 0; i < 1025; ++i) {
        ASSERT_EQ(a.At(i), addr[i]) << i;
        ASSERT_EQ(*static_cast<unsigned char*>(a.At(i)), i & 0xFF) << i;
    }

    // A foreign address answers 0, as record 0 does.
    int outside = 0;
    EXPECT_EQ(a.IndexOf12(&outside), 0);
    EXPECT_EQ(a.IndexOf12(a.At(0)), 0);

    YPagedArray<12> one;
    one.Add12();
    char* page = static_cast<char*>(one.At(0));
    // The lookup covers the whole page, not just the one record added: byte 12287 / 12 is slot
    // 1023.
    EXPECT_EQ(one.IndexOf12(page + YPagedArray<12>::kPageBytes - 1), 1023);
    EXPECT_EQ(one.IndexOf12(page + YPagedArray<12>::kPageBytes), 0);
}

TEST(YPagedArray, EachRecordSize)
{
    YPagedArray<8> a8;
    YPagedArray<16> a16;
    for (int i = 0; i < 1030; ++i) {
        EXPECT_EQ(a8.Add8(), i);
        EXPECT_EQ(a16.Add(), i);
    }
    EXPECT_EQ(YPagedArray<8>::kPageBytes, 8192u);
    EXPECT_EQ(YPagedArray<12>::kPageBytes, 12288u);
    EXPECT_EQ(YPagedArray<16>::kPageBytes, 16384u);
    for (int i : {0, 1, 1023, 1024, 1029}) {
        EXPECT_EQ(a8.IndexOf8(a8.At(i)), i);
        EXPECT_EQ(a16.IndexOf16(static_cast<char*>(a16.At(i)) + 15), i);
    }
    EXPECT_EQ(a8.IndexOf8(a16.At(5)), 0);
}

TEST(YPagedArray, Resize8)
{
    struct Case {
        int n;
        int pages;
    };
    YPagedArray<8> a;
    // Pages are n / 1024 rounded up, but never fewer than before: 5000 needs 5, and 10 afterwards
    // still has 5.
    for (Case c :
         {Case{1, 1}, Case{1024, 1}, Case{1025, 2}, Case{5000, 5}, Case{10, 5}, Case{5120, 5}, Case{5121, 6}}) {
        a.Resize8(c.n);
        EXPECT_EQ(a.Count(), c.n) << c.n;
        EXPECT_EQ(a.PageCount(), c.pages) << c.n;
        EXPECT_EQ(a.Capacity(), c.pages * 1024) << c.n;
    }
    void* kept = a.At(4000);
    a.Resize8(1);
    EXPECT_EQ(a.Add8(), 1);  // shrinking keeps the pages and hands out from n
    EXPECT_EQ(a.At(4000), kept);
}

TEST(YPagedArray, ReleasePagesAndGrowAgain)
{
    YPagedArray<16> a;
    for (int i = 0; i < 2049; ++i)
        a.Add();
    void* old = a.At(2048);
    a.ReleasePages();
    EXPECT_EQ(a.PageCount(), 0);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.IndexOf16(old), 0);

    EXPECT_EQ(a.Add(), 0);
    EXPECT_EQ(a.PageCount(), 1);
    EXPECT_EQ(a.Capacity(), 1024);
    EXPECT_EQ(a.IndexOf16(a.At(0)), 0);
    a.ReleasePages();
    // A second release with no pages left must do nothing.
    a.ReleasePages();
    EXPECT_EQ(a.PageCount(), 0);
}
