/*
 * Opens a tiny graphics bank, built in memory and written to a temporary directory, and checks
 * what the reader makes of it. OpenBank drives the usual path: set the file name, then OpenFile,
 * ReadHeader and ReadTables, where each step relies on the one before. Most broken banks come from
 * the good image by overwriting one 32-bit word or cutting the end, and must be refused with the
 * file closed again. Other tests cover number ranges, a Set table inherited between MetaSets, and
 * the state that Close and FreeTables leave behind.
 */
#include "core/YGraphicsBank.h"

#include <string>

#include <gtest/gtest.h>

#include "core/YStr.h"
#include "tests/support/BankFixtures.h"
#include "tests/support/TempDir.h"

namespace {

// Opens a bank file as the canvas does, up to the tables of MetaSet m.
bool OpenBank(YGraphicsBank& bank, const std::string& path, int32_t m)
{
    // The name has to be in place before OpenFile, which takes no argument. The bank gets its own
    // copy, so the path string may go away while the bank is still in use.
    bank.fileName = StrDup(path.c_str());
    // Short-circuiting stops at the first step that fails, so ReadTables never runs after a
    // refused header.
    return bank.OpenFile() && bank.ReadHeader() && bank.ReadTables(m);
}

// A range is a first number and a count, so {101, 10} covers 101 to 110. Several pairs appear in
// both argument orders because the answer must not depend on the order.
TEST(RangesCollide, TouchingRangesDoNotCollideOverlappingOnesDo)
{
    // {-5, 3} covers -5 to -3 and therefore meets -3. In the last case 2147483647 + 1 does not fit
    // 32 bits, so an end computed in int32_t would overflow; the two numbers are neighbours and
    // share nothing.
    struct Case {
        YNumberRange a, b;
        bool collide;
    } cases[] = {
        {{101, 10}, {111, 5}, false},  // Set bases 100 and 110: 101..110 and 111..115
        {{111, 5}, {101, 10}, false},
        {{101, 10}, {110, 5}, true},  // share 110
        {{101, 10}, {103, 2}, true},  // inside
        {{103, 2}, {101, 10}, true},
        {{101, 10}, {101, 10}, true},
        {{101, 0}, {101, 10}, false},  // an empty range collides with nothing
        {{101, 10}, {105, 0}, false},
        {{-5, 3}, {-3, 1}, true},
        {{2147483647, 1}, {2147483646, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RangesCollide(c.a, c.b), c.collide)
            << c.a.first << "+" << c.a.count << " vs " << c.b.first << "+" << c.b.count;
}

TEST(YGraphicsBank, ReadsEveryFieldFromItsOffset)
{
    TempDir d;
    d.Write("tiny.bmb", TinyGraphicsBank());
    YGraphicsBank bank;
    // MetaSet numbers start one above the header's base of 10, so 11 is the only MetaSet this bank
    // has.
    ASSERT_TRUE(OpenBank(bank, d.File("tiny.bmb"), 11));
    EXPECT_EQ(bank.loaded, 1);
    const YGraphicsBankHeader& h = bank.header;
    EXPECT_EQ(h.metaSetBase, 10);
    EXPECT_EQ(h.setBase, 20);
    EXPECT_EQ(h.firstPalette, 30);
    EXPECT_EQ(h.firstPixmap, 40);
    EXPECT_EQ(h.pixmapCount, 2);
    EXPECT_EQ(h.fontBase, 50);
    EXPECT_EQ(bank.paletteOffset, int64_t(kTinyPalettes));
    EXPECT_EQ(bank.metaSetNumber, 11);
    EXPECT_EQ(bank.metaSet.pixelDepth, 16u);
    EXPECT_EQ(bank.metaSet.setTableOffset, kTinySetTable);

    ASSERT_EQ(bank.fonts.size(), 1u);
    const YFontRecord& f = bank.fonts[0];
    EXPECT_EQ(f.height, 9);
    // Advances are indexed by character code, so 'a' and 'b' are neighbouring entries and a table
    // read one place off would show up here.
    EXPECT_EQ(f.advance['a'], 8);
    EXPECT_EQ(f.advance['b'], 0);
    EXPECT_EQ(f.GlyphSet(), 21);
    EXPECT_STREQ(f.name, "Tiny");
    // The font states run parallel to the font records: one font, one state, starting with no
    // spacing and a fourth colour component of 255.
    ASSERT_EQ(bank.fontStates.size(), 1u);
    EXPECT_EQ(bank.fontStates[0].spacing, 0.0f);
    EXPECT_EQ(bank.fontStates[0].colour[3], 255);

    ASSERT_EQ(bank.setTable.size(), 1u);
    const YSetRecord& s = bank.setTable[0];
    EXPECT_EQ(s.blockOffset, kTinyBlock);
    EXPECT_EQ(s.storedSize, kTinyBlockSize);
    EXPECT_EQ(s.decodedSize24, 47u);
    // The three numbers split the Set's half-open range [40, 42): images take [40, 41) and
    // animations [41, 42). That gives 41 - 40 = 1 image and 42 - 41 = 1 animation, matching the
    // counts below.
    EXPECT_EQ(s.firstPixmap, 40);
    EXPECT_EQ(s.firstAnim, 41);
    EXPECT_EQ(s.endPixmap, 42);
    EXPECT_EQ(s.frameCount, 1);
    EXPECT_EQ(s.animCount, 1);
    EXPECT_EQ(s.imageCount, 1);
    // The in-memory Set entries, which hold the reference count and textures, are sized together
    // with the table read from the file.
    EXPECT_EQ(bank.sets.size(), 1u);
    EXPECT_EQ(bank.palettes.size(), 1u);
}

TEST(YGraphicsBank, NumberLookupsUseTheRangesTheNumbersTake)
{
    TempDir d;
    d.Write("tiny.bmb", TinyGraphicsBank());
    YGraphicsBank bank;
    ASSERT_TRUE(OpenBank(bank, d.File("tiny.bmb"), 11));
    // The first palette number in the header is itself in use, so 30 is held and, with one
    // palette, 31 is not.
    EXPECT_TRUE(bank.HoldsPalette(30));
    EXPECT_FALSE(bank.HoldsPalette(31));
    // Font and Set bases are exclusive: base 50 makes the first font 51, and base 20 makes the
    // first Set 21.
    EXPECT_FALSE(bank.HoldsFont(50));
    EXPECT_TRUE(bank.HoldsFont(51));
    EXPECT_FALSE(bank.HoldsSet(20));
    EXPECT_TRUE(bank.HoldsSet(21));
    // The first Pixmap is 40 and the count is 2, so 41 is the last number spanned.
    EXPECT_FALSE(bank.SpansPixmap(39));
    EXPECT_TRUE(bank.SpansPixmap(41));
    EXPECT_FALSE(bank.SpansPixmap(42));
    // The result is a zero-based index into setTable, not a Set number; -1 means that no Set
    // covers the Pixmap.
    EXPECT_EQ(bank.FindSetIndex(40), 0);
    EXPECT_EQ(bank.FindSetIndex(42), -1);
}

TEST(YGraphicsBank, BinarySearchFindsTheSetOfEveryPixmap)
{
    // No file is needed here: the search reads only setTable, whose ranges must be in ascending
    // order for it to work.
    YGraphicsBank bank;
    // Sets covering [10, 13), [13, 13) (empty), [13, 20), [25, 30).
    const int32_t ranges[][2] = {{10, 13}, {13, 13}, {13, 20}, {25, 30}};
    for (const auto& r : ranges) {
        YSetRecord s;
        s.firstPixmap = r[0];
        // Ending the images where the whole range ends gives these Sets no animation numbers.
        s.firstAnim = r[1];
        s.endPixmap = r[1];
        bank.setTable.push_back(s);
    }
    EXPECT_EQ(bank.FindSetIndex(10), 0);
    EXPECT_EQ(bank.FindSetIndex(12), 0);
    // Sets 1 and 2 both start at 13, but Set 1 is empty. The search has to land on index 2, the
    // one that really contains 13.
    EXPECT_EQ(bank.FindSetIndex(13), 2);
    EXPECT_EQ(bank.FindSetIndex(19), 2);
    EXPECT_EQ(bank.FindSetIndex(22), -1);  // between Sets
    EXPECT_EQ(bank.FindSetIndex(29), 3);
    EXPECT_EQ(bank.FindSetIndex(9), -1);
}

// Each corruption of the tiny bank is refused at open.
TEST(YGraphicsBank, RefusesCorruptBanks)
{
    const std::string good = TinyGraphicsBank();
    // Returns a changed copy of the whole image, so the cases cannot affect one another.
    auto patched = [&](size_t offset, uint32_t v) { return ByteWriter().Text(good).Patch32(offset, v).Str(); };
    // An omitted metaSet means 11. The cases with 10 and 12 use an intact file, so only the
    // requested number can make them fail. Offset 0xFFFFFFF0 guards against wrap-around: adding a
    // size of 16 or more in 32 bits would give a small, plausible end. The offset kTinySize - 47
    // leaves too little room for even the single Set record.
    struct Case {
        const char* what;
        std::string bytes;
        int32_t metaSet = 11;
    } cases[] = {
        {"empty file", ""},
        {"short header", good.substr(0, 75)},
        {"wrong signature", "MAGIC  " + good.substr(7)},
        {"version 501", patched(8, 501)},
        {"negative Set count", patched(24, 0xFFFFFFFF)},
        {"negative skip", patched(40, 0xFFFFFFFF)},
        {"palettes past the end", patched(28, 1000)},
        {"fonts past the end", patched(36, 3)},
        {"MetaSet below the range", good, 10},
        {"MetaSet above the range", good, 12},
        {"pixel depth 8", patched(kTinyMetaSetTable + 12, 8)},
        {"Set table past the end", patched(kTinyMetaSetTable + 8, uint32_t(kTinySize - 47))},
        {"Set block past the end", patched(kTinySetTable + 4, uint32_t(kTinyBlockSize + 1))},
        {"Set block offset past the end", patched(kTinySetTable, 0xFFFFFFF0)},
        {"frames fewer than Pixmap numbers", patched(kTinySetTable + 20, 45)},
        {"negative frame count", patched(kTinySetTable + 32, 0xFFFFFFFF)},
        {"animation range beyond its count", patched(kTinySetTable + 24, 50)},
        {"truncated block", good.substr(0, kTinySize - 1)},
        {"truncated Set table", good.substr(0, kTinySetTable + 20)},
    };
    TempDir d;
    for (const Case& c : cases) {
        d.Write("bad.bmb", c.bytes);
        YGraphicsBank bank;
        // Capturing before the open keeps the expected error messages out of the test output and
        // makes them available for the check below.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(OpenBank(bank, d.File("bad.bmb"), c.metaSet)) << c.what;
        const std::string log = testing::internal::GetCapturedStderr();
        // A refused bank must look as if it had never been opened, whichever step failed, so that
        // the caller has nothing to undo.
        EXPECT_EQ(bank.loaded, 0) << c.what;
        EXPECT_EQ(bank.file, nullptr) << c.what << ": a failed open leaves its file open";
        if (std::string(c.what) == "version 501") {
            EXPECT_NE(log.find(d.File("bad.bmb") + ": version 501, not 500"), std::string::npos) << log;
        }
    }
}

// The header itself reads without error in these cases; CheckNumberRanges is a separate step run
// after it. With the Set or font base at 2147483647, the first number would already be 2147483648.
// With the first Pixmap there, the second of the two would be.
TEST(YGraphicsBank, NumbersPast31BitsFailTheRangeCheck)
{
    const std::string good = TinyGraphicsBank();
    auto patched = [&](size_t offset, uint32_t v) { return ByteWriter().Text(good).Patch32(offset, v).Str(); };
    const struct {
        size_t offset;
        const char* message;  ///< null: the numbers fit
    } cases[] = {{56, "Set numbers run past 2147483647"},
                 {68, "font numbers run past 2147483647"},
                 {64, "Pixmap numbers run past 2147483647"},
                 {0, nullptr}};
    TempDir d;
    for (const auto& c : cases) {
        // The entry without a message writes the unpatched bank, so its offset 0 is never used and
        // the check must succeed.
        d.Write("edge.bmb", c.message ? patched(c.offset, 0x7FFFFFFF) : good);
        YGraphicsBank bank;
        bank.fileName = StrDup(d.File("edge.bmb").c_str());
        ASSERT_TRUE(bank.OpenFile());
        ASSERT_TRUE(bank.ReadHeader());
        // Capturing starts only after the ASSERT lines, since one of those returning early would
        // leave the capture running.
        testing::internal::CaptureStderr();
        EXPECT_EQ(bank.CheckNumberRanges(), c.message == nullptr) << c.offset;
        const std::string log = testing::internal::GetCapturedStderr();
        if (c.message) {
            EXPECT_NE(log.find(d.File("edge.bmb") + ": " + c.message), std::string::npos) << log;
        }
        // No tables were read, so there are no textures to hand over and an empty callback is
        // enough.
        bank.Close({});
    }
}

TEST(YGraphicsBank, ChildMetaSetTakesItsParentsSetTable)
{
    // Two MetaSets (11 and 12): 12 names parent 11 and stores a bad offset.
    std::string bytes = TinyGraphicsBank();
    ByteWriter b;
    // The header is copied except for two words: the MetaSet count at offset 20 becomes 2 and the
    // inherit flag at offset 48 becomes 1.
    b.Text(bytes.substr(0, 20)).I32(2).Text(bytes.substr(24, 24)).I32(1).Text(bytes.substr(52, 30));
    b.Text(bytes.substr(kTinyMetaSetTable, 20));  // MetaSet 11
    // A MetaSet record takes 20 bytes: 8 bytes left zero here, then the Set table offset, the
    // pixel depth and the parent's number.
    b.Zeros(8).U32(0xFFFFFF00).U32(24).I32(11);   // MetaSet 12: 24 bits, parent 11
    const std::string rest = bytes.substr(kTinyPalettes);
    // Everything after the MetaSet table moved 20 bytes: fix the offsets.
    std::string moved = b.Str() + rest;
    ByteWriter fixed;
    // Both values are positions in the file. The first patch corrects MetaSet 11's table offset;
    // the second corrects the block offset, the first word of the Set record, which has itself
    // moved by 20.
    fixed.Text(moved)
        .Patch32(kTinyMetaSetTable + 8, uint32_t(kTinySetTable + 20))
        .Patch32(kTinySetTable + 20, uint32_t(kTinyBlock + 20));
    TempDir d;
    d.Write("two.bmb", fixed.Str());
    YGraphicsBank bank;
    ASSERT_TRUE(OpenBank(bank, d.File("two.bmb"), 12));
    EXPECT_EQ(bank.metaSet.pixelDepth, 24u);
    // The child's 0xFFFFFF00 has been replaced by its parent's offset, while the pixel depth of 24
    // remains its own.
    EXPECT_EQ(bank.metaSet.setTableOffset, kTinySetTable + 20);
    EXPECT_EQ(bank.parentMetaSet.setTableOffset, kTinySetTable + 20);
    EXPECT_EQ(bank.setTable[0].blockOffset, kTinyBlock + 20);

    // Without the header's inherit flag the child's own (bad) offset is used.
    ByteWriter noInherit;
    // Only the flag changes, so the refusal must come from using 0xFFFFFF00 as the table position.
    noInherit.Text(fixed.Str()).Patch32(48, 0);
    d.Write("noinherit.bmb", noInherit.Str());
    YGraphicsBank other;
    EXPECT_FALSE(OpenBank(other, d.File("noinherit.bmb"), 12));
}

TEST(YGraphicsBank, CloseHandsEveryPageTextureToTheRenderer)
{
    TempDir d;
    d.Write("tiny.bmb", TinyGraphicsBank());
    YGraphicsBank bank;
    ASSERT_TRUE(OpenBank(bank, d.File("tiny.bmb"), 11));
    // The Set is made to look loaded by hand, with one reference and two page textures, so no
    // renderer is required.
    bank.sets[0].refCount = 1;
    bank.sets[0].textures = {4, 9};
    std::vector<int32_t> freed;
    // The bank does not free textures itself; it passes each number to the callback, in page
    // order.
    bank.Close([&](int32_t t) { freed.push_back(t); });
    EXPECT_EQ(freed, (std::vector<int32_t>{4, 9}));
    EXPECT_EQ(bank.file, nullptr);
    EXPECT_EQ(bank.loaded, 0);
    // The file name is released with the tables, so it is checked only after this call.
    bank.FreeTables();
    EXPECT_EQ(bank.fileName, nullptr);
}

}  // namespace
