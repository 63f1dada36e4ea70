// scrapvolt-bank run as a user runs it, on banks written byte by byte.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <sys/wait.h>

#include "tests/support/BankFixtures.h"
#include "tests/support/TempDir.h"

namespace {

struct ToolRun {
    int status = -1;
    std::string output;  // standard output and error
};

ToolRun Bank(const std::string& args)
{
    ToolRun r;
    const std::string command = std::string(SV_TOOLS_DIR) + "/scrapvolt-bank " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return r;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

constexpr size_t kTinyImage = kTinyBlock + 6 + 12;  // the Set's one image record

}  // namespace

TEST(ScrapvoltBank, WritesTheImagesOfAGoodBank)
{
    TempDir d;
    d.Write("tiny.bmb", TinyGraphicsBank());
    const ToolRun r = Bank("-o " + d.Path() + " " + d.File("tiny.bmb"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Set 21: Pixmaps 40 .. 41"), std::string::npos) << r.output;
    EXPECT_EQ(d.Read("set21_img1.bmp").size(), 54u + 2 * 1 * 4);
}

TEST(ScrapvoltBank, RefusesAnImageLargerThanItsRecordBeforeAllocating)
{
    // A copied 5:6:5 record claiming 65535 x 65535 pixels (16 GiB as 32-bit
    // pixels) in 4 bytes of data.
    TempDir d;
    d.Write("big.bmb", ByteWriter().Text(TinyGraphicsBank()).Patch32(kTinyImage + 10, 0xFFFFFFFF).Str());
    const ToolRun r = Bank("-o " + d.Path() + " " + d.File("big.bmb"));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("Set 21 cannot be loaded"), std::string::npos) << r.output;
    EXPECT_FALSE(d.Exists("set21_img1.bmp"));
}

TEST(ScrapvoltBank, WritesNoEmptyImage)
{
    TempDir d;
    d.Write("empty.bmb", ByteWriter().Text(TinyGraphicsBank()).Patch32(kTinyImage + 10, 0).Str());
    const ToolRun r = Bank("-o " + d.Path() + " " + d.File("empty.bmb"));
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
    n.firstPixmap = 2147483645;
    TempDir d;
    d.Write("edge.bmb", TinyGraphicsBank(n));
    const ToolRun plain = Bank(d.File("edge.bmb"));
    EXPECT_EQ(plain.status, 0) << plain.output;
    for (const char* want : {"MetaSets  2147483647 .. 2147483647 (1)", "Sets      2147483648 .. 2147483648 (1)",
                             "font 2147483648 \"Tiny\"", "Set 2147483648: Pixmaps 2147483645 .. 2147483646",
                             "glyph Set 2147483648"})
        EXPECT_NE(plain.output.find(want), std::string::npos) << want << "\n" << plain.output;
    const ToolRun out = Bank("-o " + d.Path() + " " + d.File("edge.bmb"));
    EXPECT_EQ(out.status, 1) << out.output;
    EXPECT_NE(out.output.find("Set 2147483648 cannot be loaded"), std::string::npos) << out.output;
}

TEST(ScrapvoltBank, NamesTheVersionOfABankOfAnotherVersion)
{
    TinyGraphicsNumbers n;
    n.version = 501;
    TempDir d;
    d.Write("v501.bmb", TinyGraphicsBank(n));
    const ToolRun r = Bank(d.File("v501.bmb"));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(d.File("v501.bmb") + ": version 501, not 500"), std::string::npos) << r.output;
}
