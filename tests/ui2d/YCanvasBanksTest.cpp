/*
 * Writes tiny bank files into a temporary directory, opens them through YCanvas and checks which
 * numbers the lookups then find. Graphics, wave and music banks follow the same path: open by file
 * name, query by number, close, after which the queries find nothing. A failed open can leave a
 * record that still counts but that lookups pass over, so several tests check the record count
 * beside the result. Graphics banks are also compared with those already open, and the clashes go
 * to a recorded message box. The last part drives chunked file reads and checks the progress
 * reports and cancelling.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/BankFixtures.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/banks/BankWriter.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YLoadCallback.h"

namespace {

// The numbers of a tiny graphics bank: MetaSet base, Set base, first
// palette, first Pixmap, font base.
TinyGraphicsNumbers Numbers(int32_t metaSetBase, int32_t setBase, int32_t firstPalette, int32_t firstPixmap,
                            int32_t fontBase)
{
    // MetaSet, Set and font numbers are given as bases, so the first number in use is base + 1.
    // Palette and Pixmap numbers are given as the first number itself.
    TinyGraphicsNumbers s;
    s.metaSetBase = metaSetBase;
    s.setBase = setBase;
    s.firstPalette = firstPalette;
    s.firstPixmap = firstPixmap;
    s.fontBase = fontBase;
    return s;
}

// A canvas whose message boxes are recorded.
struct Canvas {
    YCanvas canvas;
    std::vector<std::pair<std::string, std::string>> boxes;
    Canvas()
    {
        // The callback holds this, so a Canvas must stay where it was built: a copy's message
        // boxes would still go to the first object's list. The texts are copied into strings, so
        // the pointers need to live only for the call.
        canvas.SetMessageBox([this](const char* caption, const char* text) { boxes.emplace_back(caption, text); });
    }
};

TEST(YCanvasGraphicsBanks, OpeningTheSameMetaSetTwiceFailsWithoutANewRecord)
{
    TempDir d;
    d.Write("a.bmb", TinyGraphicsBank());
    Canvas c;
    // MetaSet 0 is turned down before a record is made, which is why the count stays 0.
    EXPECT_EQ(c.canvas.OpenGraphicsBank(0, d.File("a.bmb").c_str(), 0), 0);
    EXPECT_EQ(c.canvas.GraphicsBankCount(), 0);
    ASSERT_EQ(c.canvas.OpenGraphicsBank(11, d.File("a.bmb").c_str(), 0), 1);
    EXPECT_EQ(c.canvas.HasBank(11), 1);
    EXPECT_EQ(c.canvas.HasBank(12), 0);
    // MetaSet 11 is already open, so the second open fails early: no second record and no message
    // box, unlike a range clash.
    EXPECT_EQ(c.canvas.OpenGraphicsBank(11, d.File("a.bmb").c_str(), 0), 0);
    EXPECT_EQ(c.canvas.GraphicsBankCount(), 1);
    EXPECT_TRUE(c.boxes.empty());
}

TEST(YCanvasGraphicsBanks, AFailedOpenLeavesADeadRecordThatLookupsSkip)
{
    TempDir d;
    // Overwriting the 32-bit value at offset 8 of an otherwise good bank is enough to make the
    // open fail.
    d.Write("bad.bmb", ByteWriter().Text(TinyGraphicsBank()).Patch32(8, 499).Str());
    d.Write("good.bmb", TinyGraphicsBank());
    Canvas c;
    EXPECT_EQ(c.canvas.OpenGraphicsBank(11, d.File("missing.bmb").c_str(), 0), 0);
    EXPECT_EQ(c.canvas.OpenGraphicsBank(11, d.File("bad.bmb").c_str(), 0), 0);
    // Both failures keep their records, at index 0 and 1, so the good bank opened next gets index
    // 2. Code that walks the records by index must expect dead ones.
    EXPECT_EQ(c.canvas.GraphicsBankCount(), 2);
    EXPECT_EQ(c.canvas.FindSetBank(21), nullptr);
    // The dead records take no part in the range check either.
    ASSERT_EQ(c.canvas.OpenGraphicsBank(11, d.File("good.bmb").c_str(), 0), 1);
    EXPECT_EQ(c.canvas.FindSetBank(21), c.canvas.GraphicsBank(2));
    EXPECT_TRUE(c.boxes.empty());
    // Closing removes the dead records along with the live one.
    EXPECT_EQ(c.canvas.CloseBanks(), 1);
    EXPECT_EQ(c.canvas.GraphicsBankCount(), 0);
    EXPECT_EQ(c.canvas.FindSetBank(21), nullptr);
}

TEST(YCanvasGraphicsBanks, RangeCheckRefusesSharedNumbersAndAcceptsTouchingRanges)
{
    // Bank A keeps the default numbers: MetaSet 11, Set 21, palette 30,
    // Pixmaps 40-41, font 51. Bank B's numbers lie far away (bases 1000,
    // 2000, 3000, 4000, 5000) except where a case moves them close.
    struct Case {
        const char* what;
        TinyGraphicsNumbers b;
        int32_t expect;
        // The expected texts are compared in order, one entry per message box, so a bank that
        // clashes in two ranges must report both.
        std::vector<std::string> messages;
        int32_t openAs = 0;  // MetaSet to open B with; 0: its first
    };
    // Set base 20 gives B the Set 21 that A has, while base 21 starts B at 22, just past it. B has
    // two Pixmaps as A does, so a first number of 41 means 41 and 42 and meets A's 41, but 42
    // means 42 and 43 and is free. Palettes may coincide without a refusal.
    const Case cases[] = {
        {"apart", Numbers(1000, 2000, 3000, 4000, 5000), 1, {}},
        {"Sets touch", Numbers(1000, 21, 3000, 4000, 5000), 1, {}},  // Set 22
        {"Sets share 21", Numbers(1000, 20, 3000, 4000, 5000), 0, {"Set number overlap for B.bmb and A.bmb\n"}},
        {"palettes identical", Numbers(1000, 2000, 30, 4000, 5000), 1, {}},
        {"Pixmaps share 41", Numbers(1000, 2000, 3000, 41, 5000), 0, {"Pixmap number overlap for B.bmb and A.bmb\n"}},
        {"Pixmaps touch", Numbers(1000, 2000, 3000, 42, 5000), 1, {}},
        // B's MetaSet 11 is A's; B is opened as 12 to pass HasBank.
        {"MetaSets and fonts share",
         Numbers(10, 2000, 3000, 4000, 50),
         0,
         {"MetaSet number overlap for B.bmb and A.bmb\n", "Font number overlap for B.bmb and A.bmb\n"},
         12},
    };
    for (const Case& k : cases) {
        TempDir d;
        d.Write("A.bmb", TinyGraphicsBank());
        d.Write("B.bmb", TinyGraphicsBank(k.b));
        // The canvas is declared after the directory, so it is destroyed first, while the
        // directory object still exists.
        Canvas c;
        ASSERT_EQ(c.canvas.OpenGraphicsBank(11, d.File("A.bmb").c_str(), 0), 1);
        const int32_t m = k.openAs ? k.openAs : k.b.metaSetBase + 1;
        EXPECT_EQ(c.canvas.OpenGraphicsBank(m, d.File("B.bmb").c_str(), 0), k.expect) << k.what;
        // A refused bank leaves a record too, at index 1 behind A, but with its file closed.
        if (!k.expect) {  // a refused bank keeps no file open
            EXPECT_EQ(c.canvas.GraphicsBank(1)->file, nullptr) << k.what;
        }
        // The boxes name the full paths: compare them with file names.
        std::vector<std::string> texts;
        for (const auto& box : c.boxes) {
            EXPECT_EQ(box.first, "Error");
            std::string t = box.second;
            for (const char* name : {"A.bmb", "B.bmb"}) {
                const std::string full = d.File(name);
                // Each full path is replaced until none is left. This ends because the short name
                // cannot contain the longer path.
                for (size_t at; (at = t.find(full)) != std::string::npos;)
                    t.replace(at, full.size(), name);
            }
            texts.push_back(t);
        }
        EXPECT_EQ(texts, k.messages) << k.what;
    }
}

TEST(YCanvasGraphicsBanks, LookupsFindTheBankByItsRanges)
{
    TempDir d;
    d.Write("a.bmb", TinyGraphicsBank());
    Canvas c;
    ASSERT_EQ(c.canvas.OpenGraphicsBank(11, d.File("a.bmb").c_str(), 0), 1);
    YGraphicsBank* bank = c.canvas.GraphicsBank(0);
    // Fonts count from base + 1 up to and including base + count, here just 51. Palettes count
    // from the first number up to but not including first + count, here just 30. Mixing up the two
    // rules shifts a lookup by one.
    EXPECT_EQ(c.canvas.FindFont(51), bank);        // base + count
    EXPECT_EQ(c.canvas.FindFont(50), nullptr);     // base
    EXPECT_EQ(c.canvas.FindPalette(30), bank);     // first
    EXPECT_EQ(c.canvas.FindPalette(31), nullptr);  // first + count
    EXPECT_EQ(c.canvas.FindSetBank(21), bank);
    EXPECT_EQ(c.canvas.FindSetBank(20), nullptr);
    // The 99 is a marker: a failed lookup must leave index alone.
    int32_t index = 99;
    EXPECT_EQ(c.canvas.FindPixmap(0, &index), nullptr);
    EXPECT_EQ(index, 99);
    EXPECT_EQ(c.canvas.FindPixmap(41, &index), bank);
    // Pixmap 41 is the second of 40 and 41 and still gives index 0, so the index is not the
    // distance from the bank's first Pixmap.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(c.canvas.FindPixmap(42, &index), nullptr);

    // Number 0 finds nothing even where a range starts at 0.
    d.Write("z.bmb", TinyGraphicsBank(Numbers(100, 200, 0, 0, 300)));
    ASSERT_EQ(c.canvas.OpenGraphicsBank(101, d.File("z.bmb").c_str(), 0), 1);
    EXPECT_EQ(c.canvas.FindPalette(0), nullptr);
    EXPECT_EQ(c.canvas.FindPixmap(0, &index), nullptr);
}

// ---- Sound-effect and music banks --------------------------------------------------

TEST(YCanvasWaveBanks, SetsFormatsAndSamplesComeFromTheOpenBank)
{
    TempDir d;
    d.Write("tiny.wmw", TinyWaveBank());
    YCanvas canvas;
    EXPECT_EQ(canvas.OpenWaveBank(d.File("missing.wmw").c_str()), 0);
    ASSERT_EQ(canvas.OpenWaveBank(d.File("tiny.wmw").c_str()), 1);
    // The missing file has left a record as well, so the count is 2 after one successful open.
    EXPECT_EQ(canvas.WaveBankCount(), 2);

    // The -5 markers show that a failed GetWaveEntry writes neither output.
    int32_t first = -5, end = -5;
    EXPECT_EQ(canvas.GetWaveEntry(4, &first, &end), 0);
    EXPECT_EQ(canvas.GetWaveEntry(7, &first, &end), 0);
    EXPECT_EQ(first, -5);
    EXPECT_EQ(end, -5);
    ASSERT_EQ(canvas.GetWaveEntry(6, &first, &end), 1);
    EXPECT_EQ(first, 7);
    // The end is one past the last sample: entry 6 holds samples 7 and 8, and 9 is not a sample.
    EXPECT_EQ(end, 9);

    uint8_t format[16];
    uint32_t size = 99;
    // Unlike GetWaveEntry, a failed GetSampleFormat does write its output: the size goes from 99
    // to 0.
    EXPECT_EQ(canvas.GetSampleFormat(9, format, &size), 0);
    EXPECT_EQ(size, 0u);
    ASSERT_EQ(canvas.GetSampleFormat(8, format, &size), 1);
    EXPECT_EQ(size, 8u);
    // Byte 8 is the low byte of the bits per sample and byte 10 that of the channel count.
    EXPECT_EQ(format[8], 16);
    EXPECT_EQ(format[10], 2);

    uint8_t buf[200];
    EXPECT_EQ(canvas.ReadSample(7, buf, -1), 150);
    // A length of -1 means up to the end, so starting at byte 100 of 150 gives 50 bytes. They land
    // at the start of buf, not at offset 100.
    EXPECT_EQ(canvas.ReadSampleRange(7, buf, 100, -1), 50);
    EXPECT_EQ(buf[0], 100);
    EXPECT_EQ(canvas.FindSample(0), nullptr);
    EXPECT_EQ(canvas.ReadSample(0, buf, -1), 0);

    EXPECT_EQ(canvas.CloseWaveBanks(), 1);
    EXPECT_EQ(canvas.WaveBankCount(), 0);
    EXPECT_EQ(canvas.FindSample(7), nullptr);
    EXPECT_EQ(canvas.GetWaveEntry(6, &first, &end), 0);
}

TEST(YCanvasWaveBanks, TheDemoEffectsHoldTheMenuAndRaceSets)
{
    TempDir d;
    ASSERT_TRUE(WriteEffectsBank(d.Path()));
    YCanvas canvas;
    ASSERT_EQ(canvas.OpenWaveBank(d.File("sv_effects.wmw").c_str()), 1);
    int32_t first = 0, end = 0;
    ASSERT_EQ(canvas.GetWaveEntry(100, &first, &end), 1);
    EXPECT_EQ(first, 100);
    EXPECT_EQ(end, 300);
    ASSERT_EQ(canvas.GetWaveEntry(101, &first, &end), 1);
    EXPECT_EQ(first, 300);
    EXPECT_EQ(end, 340);
    EXPECT_EQ(canvas.GetWaveEntry(102, &first, &end), 0);

    int widths[2] = {0, 0};
    // The two entries adjoin, 100 to 299 and 300 to 339, so one loop visits every sample of both.
    for (int32_t n = 100; n < 340; ++n) {
        uint8_t format[16];
        uint32_t size = 0;
        ASSERT_EQ(canvas.GetSampleFormat(n, format, &size), 1) << n;
        // The 16-bit fields are put together low byte first.
        const uint16_t bits = uint16_t(format[8] | format[9] << 8);
        const uint16_t channels = uint16_t(format[10] | format[11] << 8);
        ASSERT_TRUE(bits == 8 || bits == 16) << n;
        ASSERT_TRUE(channels == 1 || channels == 2) << n;
        // A sample must be made of whole frames: with 16 bits and two channels, 16 / 8 x 2 = 4
        // bytes each.
        ASSERT_EQ(size % (bits / 8 * channels), 0u) << n;
        // 8 / 16 is 0 and 16 / 16 is 1, so this counts 8-bit and 16-bit samples apart. The check
        // on bits above keeps the index within the array.
        widths[bits / 16]++;
        std::vector<uint8_t> pcm(size);
        ASSERT_EQ(canvas.ReadSample(n, pcm.data(), -1), int32_t(size)) << n;
    }
    EXPECT_GT(widths[0], 0);
    EXPECT_GT(widths[1], 0);

    // The click: 16-bit, loud at its start, silent at its end.
    uint8_t format[16];
    uint32_t size = 0;
    ASSERT_EQ(canvas.GetSampleFormat(318, format, &size), 1);
    // The size is in bytes, and each 16-bit value takes two.
    std::vector<int16_t> click(size / 2);
    ASSERT_EQ(canvas.ReadSample(318, click.data(), -1), int32_t(size));
    int peakStart = 0, peakEnd = 0;
    // The first and last quarters are compared. Widening to int before abs matters because 32768
    // does not fit in 16 bits.
    for (size_t i = 0; i < click.size() / 4; ++i)
        peakStart = std::max(peakStart, std::abs(int(click[i])));
    for (size_t i = click.size() * 3 / 4; i < click.size(); ++i)
        peakEnd = std::max(peakEnd, std::abs(int(click[i])));
    EXPECT_GT(peakStart, 10000);
    EXPECT_LT(peakEnd, 2000);
}

TEST(YCanvasMusicBanks, TracksAreFoundInOpenBanksOnly)
{
    TempDir d;
    d.Write("tiny.dmd", TinyMusicBank());
    d.Write("bad.dmd", "magic  ");
    YCanvas canvas;
    EXPECT_EQ(canvas.OpenMusicBank(d.File("bad.dmd").c_str()), 0);
    ASSERT_EQ(canvas.OpenMusicBank(d.File("tiny.dmd").c_str()), 1);
    // Both tracks come from the same file, so the lookup returns one bank for either number.
    EXPECT_EQ(canvas.FindTrack(3), canvas.FindTrack(4));
    EXPECT_NE(canvas.FindTrack(3), nullptr);
    EXPECT_EQ(canvas.FindTrack(0), nullptr);
    uint32_t size = 0;
    ASSERT_EQ(canvas.GetTrackSize(3, &size), 1);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(canvas.GetTrackSize(5, &size), 0);
    char buf[16] = {};
    // The last two arguments are start and length, and -1 reads to the end.
    ASSERT_EQ(canvas.ReadTrack(3, buf, 0, -1), 10);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_EQ(canvas.ReadTrack(4, buf, 1, 2), 2);
    // The string takes an explicit length because bytes of the longer first read are still in buf.
    EXPECT_EQ(std::string(buf, 2), "XY");
    EXPECT_EQ(canvas.CloseMusicBanks(), 1);
    EXPECT_EQ(canvas.FindTrack(3), nullptr);
}

// ---- Load progress ---------------------------------------------------------------------

struct Recorder : YLoadCallback {
    std::vector<std::pair<uint32_t, uint32_t>> calls;
    // Zero-based number of the call to answer with 0. SIZE_MAX is never reached, so by default
    // nothing is cancelled.
    size_t cancelAt = SIZE_MAX;
    int32_t Continue(uint32_t done, uint32_t total) override
    {
        calls.emplace_back(done, total);
        // The call is already recorded at this point, so size() - 1 is its own index.
        return calls.size() - 1 == cancelAt ? 0 : 1;
    }
};

TEST(YCanvasProgress, ChunkedReadsReportBeforeAndAfterEveryChunk)
{
    TempDir d;
    std::string bytes;
    // The pattern repeats every 256 bytes, and 1000 is no multiple of 256, so a chunk stored at
    // another chunk's place would show.
    for (int i = 0; i < 2500; ++i)
        bytes.push_back(char(i * 7));
    d.Write("data", bytes);
    YCanvas canvas;
    Recorder rec;
    canvas.SetLoadProgress(&rec, 1000);

    FILE* f = std::fopen(d.File("data").c_str(), "rb");
    std::string out(2500, '\0');
    // The result counts items, as fread's does: 2500 bytes asked for as one item give 1. The
    // chunks are 1000, 1000 and 500 bytes.
    EXPECT_EQ(canvas.ReadWithProgress(&out[0], 2500, 1, f), 1u);
    EXPECT_EQ(out, bytes);
    const std::vector<std::pair<uint32_t, uint32_t>> expect = {{0, 2500}, {1000, 2500}, {2000, 2500}, {2500, 2500}};
    EXPECT_EQ(rec.calls, expect);

    // A zero answer cancels; so does a short read.
    std::rewind(f);
    rec.calls.clear();
    // Call 1 is the report after the first chunk, so reading stops there and no third report
    // follows.
    rec.cancelAt = 1;
    EXPECT_EQ(canvas.ReadWithProgress(&out[0], 2500, 1, f), 0u);
    EXPECT_EQ(rec.calls.size(), 2u);
    std::rewind(f);
    rec.cancelAt = SIZE_MAX;
    std::string big(3000, '\0');
    // The file holds two whole items of 1000 bytes, and fread would return 2. Here a short read
    // counts as complete failure and gives 0.
    EXPECT_EQ(canvas.ReadWithProgress(&big[0], 1000, 3, f), 0u);

    // Nothing to read: the count comes back without a report.
    rec.calls.clear();
    // With an item size of 0 the count of 5 comes back, where plain fread would return 0.
    EXPECT_EQ(canvas.ReadWithProgress(&out[0], 0, 5, f), 5u);
    EXPECT_EQ(canvas.ReadWithProgress(&out[0], 5, 0, f), 0u);
    EXPECT_TRUE(rec.calls.empty());

    // The callback form gets (total, done, user value).
    std::rewind(f);
    // The lambda has to become a plain function pointer and so cannot capture locals. These are
    // static to be reachable from it.
    static std::vector<std::pair<uint32_t, uint32_t>> seen;
    static void* seenUser = nullptr;
    int user = 0;
    canvas.SetLoadProgressCallback(
        [](uint32_t total, uint32_t done, void* u) -> int32_t {
            seen.emplace_back(total, done);
            seenUser = u;
            return 1;
        },
        &user, 2000);
    // With chunks of 2000 the 2500 bytes take two reads, and so three reports. Total comes first
    // here, the reverse of Continue.
    EXPECT_EQ(canvas.ReadWithProgress(&out[0], 500, 5, f), 5u);
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint32_t>>{{2500, 0}, {2500, 2000}, {2500, 2500}}));
    EXPECT_EQ(seenUser, &user);

    // Without a sink it is one plain read.
    canvas.SetLoadProgress(nullptr, 0);
    std::rewind(f);
    EXPECT_EQ(canvas.ReadWithProgress(&out[0], 500, 5, f), 5u);
    std::fclose(f);
}

}  // namespace
