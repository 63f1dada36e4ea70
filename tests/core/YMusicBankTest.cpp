/*
 * Writes small music bank files to a temporary directory and opens them, checking track reads, the
 * refusal of damaged files and the wording of the error log. Most tests start from the bytes of
 * TinyMusicBank, whole or with one field patched, and the bank must be opened before a track is
 * read. The last test runs the real bank writer and walks its MP3 frames header by header.
 */
#include "core/YMusicBank.h"

#include <algorithm>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "core/YStr.h"
#include "core/YTrackReader.h"
#include "tests/support/BankFixtures.h"
#include "tests/support/BankInTempDir.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/banks/BankWriter.h"

namespace {

struct OpenTiny : BankInTempDir<YMusicBank> {
    explicit OpenTiny(const std::string& bytes = TinyMusicBank()) : BankInTempDir("tiny.dmd", bytes) {}
};

std::string Read(YMusicBank& bank, int32_t n, uint32_t offset, int32_t max)
{
    // The longest track of the tiny bank has 10 bytes, so 32 are enough even when max is -1, which
    // reads to the track's end. The count is cast to size_t, so a missing track has to answer 0
    // here, not a negative number.
    char buf[32] = {};
    int32_t got = bank.Read(n, buf, offset, max);
    return std::string(buf, size_t(got));
}

TEST(YMusicBank, ReadsTracksWholeAndInParts)
{
    OpenTiny t;
    ASSERT_TRUE(t.bank.Open());
    ASSERT_EQ(t.bank.auxTable.size(), 8u);
    EXPECT_EQ(t.bank.auxTable[0], 0xAA);
    EXPECT_EQ(Read(t.bank, 3, 0, -1), "0123456789");
    EXPECT_EQ(Read(t.bank, 4, 0, -1), "WXYZ");
    EXPECT_EQ(Read(t.bank, 3, 4, 3), "456");
    EXPECT_EQ(Read(t.bank, 3, 8, -1), "89");  // cut at the track's end
    EXPECT_EQ(Read(t.bank, 3, 10, -1), "");
    EXPECT_EQ(Read(t.bank, 5, 0, -1), "");
    EXPECT_EQ(Read(t.bank, 2, 0, -1), "");
    EXPECT_EQ(Read(t.bank, 0, 0, -1), "");
}

TEST(YMusicBank, RefusesCorruptBanks)
{
    const std::string good = TinyMusicBank();
    // Offset 20 holds the aux byte count and 28 the track count. 40 + 8 + 12 + 8 = 68 skips the
    // header, the 8 aux bytes and one 12-byte record, then goes 8 bytes into the second record:
    // its size grows from 4 to 5, one byte past the file's end.
    const CorruptBank cases[] = {
        {"short header", good.substr(0, 30)},
        {"wrong signature", "nagic  " + good.substr(7)},
        {"negative aux count", Patched32(good, 20, 0xFFFFFFFF)},
        {"aux table past the end", Patched32(good, 20, 0x10000000)},
        {"track records past the end", Patched32(good, 28, 9)},
        {"track data past the end", Patched32(good, 40 + 8 + 12 + 8, 5)},
        {"truncated track data", good.substr(0, good.size() - 1)},
    };
    ExpectRefused<YMusicBank>("tiny.dmd", cases);
}

// A track reader has a file handle of its own: it reads on after the bank
// is closed and freed and its file is gone, cut to the track.
TEST(YMusicBank, ATrackReaderReadsOnAfterTheBankHasGone)
{
    std::unique_ptr<YTrackReader> reader;
    {
        OpenTiny t;
        ASSERT_TRUE(t.bank.Open());
        EXPECT_EQ(t.bank.OpenTrackReader(5), nullptr);
        EXPECT_EQ(t.bank.OpenTrackReader(0), nullptr);
        reader = t.bank.OpenTrackReader(3);
        ASSERT_NE(reader, nullptr);
    }
    EXPECT_EQ(reader->Size(), 10u);
    char buf[16] = {};
    // Unlike the bank's Read, which cuts a request at the track's end, the reader gives nothing
    // for a range that doesn't fit: 3 bytes from offset 8 of 10 return 0, not 2. A count of -1
    // doesn't mean "to the end" here either.
    const struct {
        uint32_t offset;
        int32_t count;
        int32_t got;
        const char* bytes;
    } cases[] = {
        {0, 10, 10, "0123456789"}, {4, 3, 3, "456"}, {8, 3, 0, ""}, {10, 1, 0, ""}, {0, 0, 0, ""}, {0, -1, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        const int32_t got = reader->Read(buf, c.offset, c.count);
        EXPECT_EQ(got, c.got);
        EXPECT_EQ(std::string(buf, size_t(std::max(got, 0))), c.bytes);
    }
    EXPECT_EQ(reader->Read(nullptr, 0, 4), 0);
}

// A bank named with backslash separators is named with '/' in its messages.
TEST(YMusicBank, ItsMessagesNameThePathWithSlashesOnly)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("music").c_str(), 0700), 0);
    dir.Write("music/bad.dmd", Patched32(TinyMusicBank(), 40 + 8 + 12 + 8, 5));
    YMusicBank bank;
    // The joined path is a temporary that dies with this statement, so the bank gets a copy.
    // Reaching the track data message below also proves that the file was found despite the
    // backslashes.
    bank.fileName = StrDup((dir.Path() + "\\music\\bad.dmd").c_str());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(bank.Open());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("music/bad.dmd: track data extends past the end of the file"), std::string::npos) << log;
    EXPECT_EQ(log.find('\\'), std::string::npos) << log;
}

// The frames of an MPEG-1 layer III stream, walked by their headers.
struct Mp3Walk {
    // The flags start true and any frame can clear them; exact is set only when the walk ends on
    // the last byte.
    int frames = 0;
    bool mono = true, layer3 = true, rate44100 = true, constantRate = true, exact = false;
};

Mp3Walk WalkMp3(const std::vector<uint8_t>& s)
{
    static const int kRates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    Mp3Walk w;
    size_t at = 0;
    int firstRate = -1;
    while (at + 4 <= s.size()) {
        if (s[at] != 0xFF || (s[at + 1] & 0xE0) != 0xE0)
            return w;
        w.layer3 &= ((s[at + 1] >> 1) & 3) == 1 && ((s[at + 1] >> 3) & 3) == 3;
        w.rate44100 &= ((s[at + 2] >> 2) & 3) == 0;
        w.mono &= (s[at + 3] >> 6) == 3;
        const int rateIndex = s[at + 2] >> 4;
        if (firstRate < 0)
            firstRate = rateIndex;
        w.constantRate &= rateIndex == firstRate;
        // A frame takes 144000 * kbps / 44100 bytes, rounded down, plus one if its padding bit is
        // set: 128 kbps gives 417 or 418. Rate indexes 0 and 15 give at most 1 byte, and the check
        // below then stops the walk, which could otherwise stand still.
        const int bytes = 144000 * kRates[rateIndex] / 44100 + ((s[at + 2] >> 1) & 1);
        if (bytes <= 4)
            return w;
        at += size_t(bytes);
        ++w.frames;
    }
    // A last frame that is cut short puts at beyond the size, and stray bytes leave it below.
    w.exact = at == s.size();
    return w;
}

TEST(MusicBankWriter, TracksAreConstantRateMonoLayerThreeWithoutTags)
{
    TempDir d;
    ASSERT_TRUE(WriteMusicBank(d.Path()));
    YMusicBank bank;
    bank.fileName = StrDup(d.File("sv_tracks_demo.dmd").c_str());
    ASSERT_TRUE(bank.Open());
    EXPECT_EQ(bank.header.firstTrack, 200);
    EXPECT_EQ(bank.header.trackCount, 3);
    for (int32_t n = 200; n <= 202; ++n) {
        const YTrackRecord* rec = bank.FindRecord(n);
        ASSERT_NE(rec, nullptr);
        std::vector<uint8_t> data(rec->dataSize);
        ASSERT_EQ(bank.Read(n, data.data(), 0, -1), int32_t(data.size()));
        const Mp3Walk w = WalkMp3(data);
        EXPECT_TRUE(w.exact) << n;  // frames from the first byte to the last: no tag
        EXPECT_GT(w.frames, 100) << n;
        EXPECT_TRUE(w.layer3 && w.mono && w.rate44100 && w.constantRate) << n;
        // Encoders hide a Xing or Info tag inside a well-formed first frame, which the walk can't
        // tell from sound, so its text is searched for.
        const std::string head(data.begin(), data.begin() + 200);
        EXPECT_EQ(head.find("Xing"), std::string::npos);
        EXPECT_EQ(head.find("Info"), std::string::npos);
    }
}

}  // namespace
