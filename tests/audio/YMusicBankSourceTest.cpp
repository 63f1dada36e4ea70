/*
 * Tests reading single tracks out of a music bank through an audio source. The fixture writes a
 * bank file with three tracks and opens it in a canvas; each test then opens tracks by number in a
 * YBankAudioSource on that canvas. Positions and sizes count from the start of the track, and a
 * source must be opened before it delivers data.
 */
#include <cstdint>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "audio/YBankAudioSource.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/banks/BankWriter.h"
#include "ui2d/YCanvas.h"

namespace {

class BankSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Since 7 and 256 share no factor, all 100 bytes differ, and a read from a wrong offset
        // shows up.
        for (int i = 0; i < 100; ++i)
            track7.push_back(uint8_t(i * 7 + 1));
        MusicBankWriter w;
        // The tracks get the numbers 7, 8 and 9, so 6 and 10 are the nearest missing ones.
        w.firstTrack = 7;
        w.tracks = {track7, {9, 8, 7}, std::vector<uint8_t>(20000, 0x5A)};
        path = dir.File("bank.dmd");
        ASSERT_TRUE(w.Write(path));
        ASSERT_EQ(canvas.OpenMusicBank(path.c_str()), 1);
    }

    TempDir dir;
    std::string path;
    std::vector<uint8_t> track7;
    YCanvas canvas;
};

}  // namespace

TEST_F(BankSourceTest, ReadsAreCutToTheTrack)
{
    YBankAudioSource s(&canvas);
    ASSERT_EQ(s.Open(7, 0), 1);
    EXPECT_EQ(s.Track(), 7);
    EXPECT_EQ(s.GetSize(), 100);
    EXPECT_EQ(s.GetFlags(), YAudioSource::kReadable | YAudioSource::kSeekable);

    // The 0xEE filling shows whether a read wrote past the bytes it reported.
    std::vector<uint8_t> b(200, 0xEE);
    EXPECT_EQ(s.Read(b.data(), 30), 30);
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 30, track7.begin()));
    EXPECT_EQ(s.GetPosition(), 30);
    EXPECT_EQ(s.Read(b.data(), 200), 70);
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 70, track7.begin() + 30));
    EXPECT_EQ(b[70], 0xEE);
    EXPECT_TRUE(s.AtEnd());
    EXPECT_EQ(s.Read(b.data(), 10), 0);
    EXPECT_EQ(s.Read(b.data(), -4), 0);

    ASSERT_EQ(s.Open(8, 0), 1);
    EXPECT_EQ(s.GetSize(), 3);
    EXPECT_EQ(s.ReadU8(), 9);
    // The low byte comes first: 8, then 7, reads as 0x0708.
    EXPECT_EQ(s.ReadU16(), 0x0708);
}

TEST_F(BankSourceTest, SeeksClampToTheTrack)
{
    YBankAudioSource s(&canvas);
    ASSERT_EQ(s.Open(7, 0), 1);
    struct {
        // The end, 100, is a valid position, though nothing can be read there.
        int32_t to;
        int32_t lands;
    } cases[] = {{-5, 0}, {40, 40}, {100, 100}, {1000, 100}, {99, 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        EXPECT_EQ(s.Seek(c.to), c.lands);
        EXPECT_EQ(s.GetPosition(), c.lands);
    }
    s.Seek(40);
    EXPECT_EQ(s.ReadU8(), track7[40]);
    EXPECT_EQ(s.SeekFromEnd(-1), 99);
    EXPECT_EQ(s.ReadU8(), track7[99]);
}

TEST_F(BankSourceTest, OpenFlagsAndFailures)
{
    YBankAudioSource s(&canvas);
    ASSERT_EQ(s.Open(7, 1), 1);
    EXPECT_EQ(s.GetFlags(), YAudioSource::kReadable | YAudioSource::kSeekable | YAudioSource::kWritable);
    const uint8_t b[4] = {1, 2, 3, 4};
    EXPECT_EQ(s.Write(b, 4), 0);  // writable in its flags, but nothing is written
    ASSERT_EQ(s.Open(7, 2), 1);
    EXPECT_EQ(s.GetFlags() & YAudioSource::kWritable, 0);

    // The source is still open on track 7 at first, so a failed Open must also drop the earlier
    // track's flags and size.
    for (int32_t missing : {0, 6, 10, -1}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(s.Open(missing, 0), 0);
        EXPECT_EQ(s.GetFlags(), 0);
        EXPECT_EQ(s.GetSize(), 0);
        uint8_t out[4];
        EXPECT_EQ(s.Read(out, 4), 0);
    }

    ASSERT_EQ(s.Open(7, 0), 1);
    s.Seek(10);
    s.Close();
    EXPECT_EQ(s.Track(), 0);
    EXPECT_EQ(s.GetFlags(), 0);
    EXPECT_EQ(s.GetPosition(), 0);
    uint8_t out[4];
    EXPECT_EQ(s.Read(out, 4), 0);
    EXPECT_EQ(s.Seek(5), 0);
}

// The bank's file loses its data after opening: the read reports that it
// delivered nothing and the position stays.
TEST_F(BankSourceTest, FailedBankReadIsAFailure)
{
    YBankAudioSource s(&canvas);
    ASSERT_EQ(s.Open(9, 0), 1);
    uint8_t b[20];
    ASSERT_EQ(s.Read(b, 20), 20);
    // The cut leaves fewer bytes than the position sought next, yet the seek still succeeds, and
    // only the read fails.
    std::filesystem::resize_file(path, 1000);
    ASSERT_EQ(s.Seek(15000), 15000);  // far from what the file's buffer holds
    EXPECT_EQ(s.Read(b, 20), 0);
    EXPECT_EQ(s.GetPosition(), 15000);
    EXPECT_FALSE(s.ReadExact(b, 1));
}
