// scrapvolt-bank run as a user runs it, on banks written byte by byte.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/BankFixtures.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

// The command with its blank-separated arguments (test paths hold no blanks).
ProgramRun Bank(const std::string& args)
{
    std::vector<std::string> argv;
    for (size_t at = 0; at < args.size();) {
        // With no blank left, find gives npos, which min clamps to the string's length, so the
        // last argument is cut there and the next at ends the loop.
        const size_t end = std::min(args.find(' ', at), args.size());
        // Two blanks in a row, or one at the start, give end == at; the test drops that empty
        // piece, so it never reaches the program as an argument.
        if (end > at)
            argv.push_back(args.substr(at, end - at));
        at = end + 1;
    }
    return RunProgram(BuildTreePath() + "tools/scrapvolt-bank", argv, "", {});
}

constexpr size_t kTinyImage = kTinyBlock + 6 + 12;  // the Set's one image record

}  // namespace

TEST(ScrapvoltBank, WritesTheImagesOfAGoodBank)
{
    TempDir d;
    d.Write("tiny.bmb", TinyGraphicsBank());
    const ProgramRun r = Bank("-o " + d.Path() + " " + d.File("tiny.bmb"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Set 21: Pixmaps 40 .. 41"), std::string::npos) << r.output;
    // A BMP's 14-byte file header and 40-byte info header make 54; two pixels at 4 bytes each
    // bring the file to 62.
    EXPECT_EQ(d.Read("set21_img1.bmp").size(), 54u + 2 * 1 * 4);
}

TEST(ScrapvoltBank, RefusesAnImageLargerThanItsRecordBeforeAllocating)
{
    // A copied 5:6:5 record claiming 65535 x 65535 pixels (16 GiB as 32-bit
    // pixels) in 4 bytes of data.
    TempDir d;
    // The four bytes at offset 10 of the record hold width and height as 16-bit halves, so one
    // patch of all ones sets both to 65535 and leaves the data as it was.
    d.Write("big.bmb", ByteWriter().Text(TinyGraphicsBank()).Patch32(kTinyImage + 10, 0xFFFFFFFF).Str());
    const ProgramRun r = Bank("-o " + d.Path() + " " + d.File("big.bmb"));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("Set 21 cannot be loaded"), std::string::npos) << r.output;
    EXPECT_FALSE(d.Exists("set21_img1.bmp"));
}

TEST(ScrapvoltBank, WritesNoEmptyImage)
{
    TempDir d;
    d.Write("empty.bmb", ByteWriter().Text(TinyGraphicsBank()).Patch32(kTinyImage + 10, 0).Str());
    const ProgramRun r = Bank("-o " + d.Path() + " " + d.File("empty.bmb"));
    // An empty image is reported but is no failure: the status stays 0, where the oversized record
    // above gives 1.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Set 21 image 1 is empty (0 x 0), not written"), std::string::npos) << r.output;
    EXPECT_FALSE(d.Exists("set21_img1.bmp"));
}

TEST(ScrapvoltBank, PrintsNumbersPastTheSignedLimit)
{
    // MetaSet 2147483647; Set and font numbers base + 1 = 2147483648, which
    // no 32-bit number holds: printed as they are, the Set left unloaded.
    TinyGraphicsNumbers n;
    n.metaSetBase = 2147483646;
    n.setBase = 2147483647;
    n.fontBase = 2147483647;
    // The bank has two Pixmaps, so the last is 2147483646 and the Pixmap range stays inside the
    // signed limit while the Set number crosses it.
    n.firstPixmap = 2147483645;
    TempDir d;
    d.Write("edge.bmb", TinyGraphicsBank(n));
    // Without -o the tool lists the bank and succeeds; the second run below, with -o, has to load
    // the Set and so must fail on the same file.
    const ProgramRun plain = Bank(d.File("edge.bmb"));
    EXPECT_EQ(plain.status, 0) << plain.output;
    for (const char* want :
         {"MetaSets  2147483647 .. 2147483647 (1)", "Sets      2147483648 .. 2147483648 (1)",
          "font 2147483648 \"Tiny\"", "Set 2147483648: Pixmaps 2147483645 .. 2147483646", "glyph Set 2147483648"})
        EXPECT_NE(plain.output.find(want), std::string::npos) << want << "\n" << plain.output;
    const ProgramRun out = Bank("-o " + d.Path() + " " + d.File("edge.bmb"));
    EXPECT_EQ(out.status, 1) << out.output;
    EXPECT_NE(out.output.find("Set 2147483648 cannot be loaded"), std::string::npos) << out.output;
}

TEST(ScrapvoltBank, NamesTheVersionOfABankOfAnotherVersion)
{
    TinyGraphicsNumbers n;
    n.version = 501;
    TempDir d;
    d.Write("v501.bmb", TinyGraphicsBank(n));
    const ProgramRun r = Bank(d.File("v501.bmb"));
    EXPECT_EQ(r.status, 1) << r.output;
    // The message must carry the file's path as well as both version numbers.
    EXPECT_NE(r.output.find(d.File("v501.bmb") + ": version 501, not 500"), std::string::npos) << r.output;
}
