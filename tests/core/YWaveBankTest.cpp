/*
 * Checks a sample bank read from a small file in a temporary directory: its set and record tables,
 * lookup by sample number, and partial reads of the sample data. Each case opens its own copy of
 * the same tiny bank, sometimes with one header or table value patched. Reads share a cached file
 * position, so several cases depend on the order of their calls.
 */
#include "core/YWaveBank.h"

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/BankFixtures.h"
#include "tests/support/BankInTempDir.h"

namespace {

// Writes the given bytes as tiny.wmw but leaves Open to the test, so that a case can patch the
// bytes first.
struct OpenTiny : BankInTempDir<YWaveBank> {
    explicit OpenTiny(const std::string& bytes = TinyWaveBank()) : BankInTempDir("tiny.wmw", bytes) {}
};

TEST(YWaveBank, ReadsTablesAndSamplesOfBothWidths)
{
    OpenTiny t;
    ASSERT_TRUE(t.bank.Open());
    ASSERT_EQ(t.bank.setTable.size(), 2u);
    EXPECT_EQ(t.bank.setTable[1].first, 7);
    EXPECT_EQ(t.bank.setTable[1].end, 9);
    const YSampleRecord* s8 = t.bank.FindRecord(7);
    // The first set holds sample 7's number range end to end with nothing implied about 8; both
    // numbers fall in the range 7 to 8, one below the end value 9.
    const YSampleRecord* s16 = t.bank.FindRecord(8);
    ASSERT_TRUE(s8 && s16);
    EXPECT_EQ(s8->sampleRate, 22050u);
    EXPECT_EQ(s8->bitsPerSample, 8);
    EXPECT_EQ(s8->channels, 1);
    EXPECT_EQ(s16->sampleRate, 44100u);
    EXPECT_EQ(s16->bitsPerSample, 16);
    EXPECT_EQ(s16->channels, 2);
    EXPECT_EQ(s16->dataSize, 8u);
    // The format block is the record's first 16 bytes as stored.
    EXPECT_EQ(s16->format[4], 0x44);  // 44100 = 0xAC44
    EXPECT_EQ(s16->format[8], 16);

    std::vector<uint8_t> buf(200, 0xEE);
    // A limit of -1 means up to the end of the sample. Each byte of sample 7 equals its own index,
    // so a wrong offset shows at once.
    ASSERT_EQ(t.bank.ReadRange(7, buf.data(), 0, -1), 150);
    for (int i = 0; i < 150; ++i)
        ASSERT_EQ(buf[size_t(i)], i);
    int16_t pcm[4] = {};
    // Eight bytes are four 16-bit values, or two stereo frames.
    ASSERT_EQ(t.bank.ReadRange(8, pcm, 0, -1), 8);
    EXPECT_EQ(pcm[0], 1000);
    EXPECT_EQ(pcm[1], -1000);
    EXPECT_EQ(pcm[3], -2000);
}

TEST(YWaveBank, RangeReadsAreCutToTheSampleAndToTheLimit)
{
    OpenTiny t;
    ASSERT_TRUE(t.bank.Open());
    std::vector<uint8_t> buf(200);
    struct Case {
        uint32_t offset;
        int32_t max;
        int32_t expect;
        uint8_t first;
    } cases[] = {
        {100, -1, 50, 100}, {0, 20, 20, 0}, {140, 20, 10, 140}, {149, -1, 1, 149}, {150, -1, 0, 0},  // nothing left
        {0, 0, 0, 0},       {0, -2, 0, 0},  // a negative limit other than -1 reads nothing
    };
    for (const Case& c : cases) {
        buf.assign(buf.size(), 0);
        // The count is the smaller of the limit and what is left: at offset 140 of 150, a limit of
        // 20 gives 10.
        EXPECT_EQ(t.bank.ReadRange(7, buf.data(), c.offset, c.max), c.expect) << c.offset << "/" << c.max;
        if (c.expect) {
            EXPECT_EQ(buf[0], c.first);
        }
    }
}

TEST(YWaveBank, ConsecutiveReadsOfASampleSeekOnce)
{
    OpenTiny t;
    ASSERT_TRUE(t.bank.Open());
    uint8_t buf[150];
    ASSERT_EQ(t.bank.ReadRange(7, buf, 0, 60), 60);
    ASSERT_EQ(t.bank.ReadRange(7, buf, 60, 60), 60);
    ASSERT_EQ(t.bank.ReadRange(7, buf, 120, -1), 30);
    // The reads start at 0, 60 and 120, each where the one before ended, so only the first has to
    // seek.
    EXPECT_EQ(t.bank.seekCount, 1);
    EXPECT_EQ(buf[0], 120);
    ASSERT_EQ(t.bank.ReadRange(7, buf, 0, 1), 1);  // going back needs a seek
    EXPECT_EQ(t.bank.seekCount, 2);
}

TEST(YWaveBank, AZeroLengthReadLeavesTheCachedPositionTrue)
{
    OpenTiny t;
    ASSERT_TRUE(t.bank.Open());
    uint8_t buf[60];
    ASSERT_EQ(t.bank.ReadRange(7, buf, 0, 60), 60);
    EXPECT_EQ(t.bank.ReadRange(7, buf, 100, 0), 0);  // moves the file to byte 100, reads nothing
    // This read starts where the first one ended, but the empty read in between moved the file. A
    // stale cached position would skip the seek and return bytes from 100 on.
    ASSERT_EQ(t.bank.ReadRange(7, buf, 60, 60), 60);
    EXPECT_EQ(buf[0], 60);
    EXPECT_EQ(buf[59], 119);
}

TEST(YWaveBank, NumbersOutsideTheBankFindNothing)
{
    // The lookup range claims 3 samples (7, 8, 9) but only 2 records exist.
    OpenTiny t(Patched32(TinyWaveBank(), 24, 3));
    ASSERT_TRUE(t.bank.Open());
    // HoldsSample looks only at the number range, while FindRecord also needs a record behind the
    // number; hence 9 is held but not found.
    EXPECT_TRUE(t.bank.HoldsSample(9));
    EXPECT_EQ(t.bank.FindRecord(9), nullptr);
    EXPECT_EQ(t.bank.FindRecord(6), nullptr);
    EXPECT_EQ(t.bank.FindRecord(10), nullptr);
    uint8_t b[4];
    EXPECT_EQ(t.bank.ReadRange(9, b, 0, -1), 0);

    // Number 0 is never a sample, even when the range starts there.
    OpenTiny zero(Patched32(TinyWaveBank(), 32, 0));
    ASSERT_TRUE(zero.bank.Open());
    EXPECT_FALSE(zero.bank.HoldsSample(0));
    // The range now starts at 0 with two numbers, so 1 is still inside it.
    EXPECT_TRUE(zero.bank.HoldsSample(1));
}

TEST(YWaveBank, RefusesCorruptBanks)
{
    const std::string good = TinyWaveBank();
    // A header of 40 bytes is followed by two 8-byte sets and then 24-byte records, with the data
    // offset at byte 16 and the size at byte 20 of a record. So 40 + 16 + 24 + 20 is the second
    // record's size, where 9 is one byte more than the file holds.
    const CorruptBank cases[] = {
        {"empty", ""},
        {"short header", good.substr(0, 39)},
        {"wrong signature", "magic ! " + good.substr(8)},
        {"negative set count", Patched32(good, 20, 0x80000000)},
        {"negative record count", Patched32(good, 28, 0xFFFFFFFF)},
        {"tables past the end", Patched32(good, 28, 100000)},
        {"huge set count", Patched32(good, 20, 0x7FFFFFFF)},
        {"sample data past the end", Patched32(good, 40 + 16 + 24 + 20, 9)},
        {"sample offset past the end", Patched32(good, 40 + 16 + 16, 0xFFFFFFFF)},
        {"set ending before it begins", Patched32(good, 40 + 8 + 4, 6)},
        {"truncated PCM", good.substr(0, kTinyWaveSize - 1)},
    };
    ExpectRefused<YWaveBank>("tiny.wmw", cases);
}

TEST(YWaveBank, AShortReadIsAFailure)
{
    OpenTiny t;
    ASSERT_TRUE(t.bank.Open());
    // The file loses its PCM after the bank opened.
    ASSERT_EQ(truncate(t.dir.File("tiny.wmw").c_str(), long(kTinyWaveData + 10)), 0);
    uint8_t buf[150];
    // Only 10 of the 150 bytes remain, and the partial count is not returned. The cached position
    // is dropped to -1, so the next read seeks again and gets the 10 bytes that are left.
    EXPECT_EQ(t.bank.ReadRange(7, buf, 0, -1), 0);
    EXPECT_EQ(t.bank.cachedPosition, -1);
    EXPECT_EQ(t.bank.ReadRange(7, buf, 0, 10), 10);
}

}  // namespace
