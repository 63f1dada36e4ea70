/*
 * Checks the fallback answers of a bare YAudioSource, then typed reads and seeks over seven bytes
 * in memory, where the order matters because they share one position.
 */
#include "audio/YAudioSource.h"

#include <gtest/gtest.h>

#include "tests/support/MemAudioSource.h"

namespace {

// The base class moves nothing and cannot seek.
TEST(YAudioSource, BaseMovesNothing)
{
    YAudioSource base;
    char buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(base.Read(buf, 4), 0);
    EXPECT_EQ(base.Write(buf, 4), 0);
    EXPECT_EQ(base.Seek(10), 0);
    EXPECT_FALSE(base.ReadExact(buf, 4));
    // A request for zero bytes is met even by a source that delivers nothing.
    EXPECT_TRUE(base.ReadExact(buf, 0));
    EXPECT_EQ(base.ReadU32(), 0u);
    // Returns the source itself although nothing was written, so the result does not reveal the
    // failure.
    EXPECT_EQ(base.WriteU16(7), &base);
    EXPECT_FALSE(base.WriteU8Checked(1));
    EXPECT_TRUE(base.AtEnd());
    EXPECT_EQ(base.GetFlags(), 0);
    EXPECT_EQ(base.Close(), 0);
}

TEST(YAudioSource, TypedReadsAreLittleEndianAndSeeksRelative)
{
    MemAudioSource src(std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07});
    EXPECT_EQ(src.ReadU16(), 0x0201u);
    EXPECT_EQ(src.ReadU32(), 0x06050403u);
    bool ok = true;
    EXPECT_EQ(src.ReadU16Checked(&ok), 0x0007u);  // one byte left: zero-filled
    EXPECT_FALSE(ok);
    EXPECT_TRUE(src.AtEnd());
    EXPECT_EQ(src.SeekFromEnd(-3), 4);
    // Offset 7 - 3 = 4 holds 0x05; ok is still false here, so success must set it.
    EXPECT_EQ(src.ReadU8Checked(&ok), 0x05u);
    EXPECT_TRUE(ok);
    // From position 5, 5 - 100 stops at the start.
    EXPECT_EQ(src.SeekRelative(-100), 0);
    EXPECT_EQ(src.SeekRelative(INT32_MAX), 7);  // no wrap-around
    EXPECT_EQ(src.GetLength(99), 7);
    EXPECT_EQ(src.Close(), 0);
    EXPECT_EQ(src.GetSize(), 0);
}

}  // namespace
