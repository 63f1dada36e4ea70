/*
 * Checks the binary form of the configuration store, from single strings up to whole runs of load,
 * change and save. The low-level tests compare exact bytes: a 16-byte header, then nested records
 * of keys and children. The later tests follow startup and exit. With no config.yb present, the
 * store loads the text files and writes both forms at exit; with a good config.yb, only that file
 * and the twins (.yx) are written, and the shipped .yi files stay untouched.
 */
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YConfig.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kHeader = "#YI v1.0\n\n###################################################\n#\n# config file\n#\n"
                            "###################################################\n";

std::string Bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int c : b)
        s.push_back(static_cast<char>(c));
    return s;
}

// Returns the exact bytes the writer puts out, by way of a temporary file. The position after
// writing gives the length, and the rewind is required before a stream that was just written may
// be read.
std::string WriteString(const std::string& text)
{
    FILE* f = std::tmpfile();
    YConfig::WriteConfigString(f, text.c_str());
    long n = std::ftell(f);
    std::rewind(f);
    std::string out(static_cast<size_t>(n), '\0');
    EXPECT_EQ(std::fread(&out[0], 1, out.size(), f), out.size());
    std::fclose(f);
    return out;
}

// A store holding the user-state section "level" in a twin, loaded from dir.
void LoadLevels(YConfig& c, const TempDir& d)
{
    d.Write("level.yi", kHeader + "[level]\n# shipped comment\n\"laps\"=\"3\"\n");
    d.Write("level.yx", kHeader + "[level]\n\"best\"=\"12\"\n");
    ASSERT_EQ(c.LoadTextDir((d.Path() + "/").c_str(), 1), 1);
}

// Returns "none" for a missing key, using -1 as the marker, so it suits only keys with
// non-negative values.
std::string RootValue(YConfig& c, const char* key)
{
    int32_t v = c.ReadIntAt(c.Root(), key, -1);
    return v < 0 ? "none" : std::to_string(v);
}

// Builds the 16 bytes in front of the root record: the name with its terminating zero makes 8,
// then come two 32-bit words, low byte first.
std::string Header(uint32_t reserved, uint32_t version)
{
    std::string h("YConfig", 8);
    for (uint32_t v : {reserved, version})
        for (int i = 0; i < 4; ++i)
            h.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return h;
}

}  // namespace

TEST(YConfigBinary, StringForm)
{
    // A length byte comes first, then the first character as it is, then each character XORed with
    // the one before: 'b' ^ 'a' is 0x03 and 'c' ^ 'b' is 0x01.
    EXPECT_EQ(WriteString("abc"), Bytes({3, 0x61, 0x03, 0x01}));
    EXPECT_EQ(WriteString(""), Bytes({0}));
    std::string long300(300, 'x');
    std::string w = WriteString(long300);
    // A length of 300 does not fit one byte, so 0xFF announces a two-byte length, low byte first:
    // 300 is 0x012C. That gives 1 + 2 + 300 = 303 bytes.
    ASSERT_EQ(w.size(), 303u);
    EXPECT_EQ(w.substr(0, 4), Bytes({0xFF, 0x2C, 0x01, 'x'}));
    EXPECT_EQ(w[4], 0);  // 'x' ^ 'x'

    for (const std::string& text : {std::string("abc"), std::string(""), long300, std::string("\x01\xFFq", 3)}) {
        FILE* f = std::tmpfile();
        YConfig::WriteConfigString(f, text.c_str());
        std::rewind(f);
        std::string back;
        EXPECT_EQ(YConfig::ReadConfigString(f, back), 1);
        EXPECT_EQ(back, text);
        std::fclose(f);
    }
    // Cut short: the count promises more bytes than there are.
    FILE* f = std::tmpfile();
    // The literal is split because a hex escape runs on over hex digits: "\x05ab" in one piece
    // would be read as a single escape.
    std::fwrite("\x05"
                "ab",
                1, 3, f);
    std::rewind(f);
    std::string back;
    EXPECT_EQ(YConfig::ReadConfigString(f, back), 0);
    std::fclose(f);
}

TEST(YConfigBinary, KeyCountForm)
{
    // 254 is the largest count that fits the one-byte form. 255 equals the marker byte itself, so
    // it already needs the long form, 0xFF followed by 0x00FF.
    for (int keys : {254, 255}) {
        TempDir d;
        YConfig c;
        YConfigHandle root = c.Root();
        for (int i = 0; i < keys; ++i) {
            std::string k = "k" + std::to_string(i);
            c.WriteIntAt(root, k.c_str(), 7);
        }
        ASSERT_EQ(c.SaveBinary(d.Path().c_str()), 1);
        std::string f = d.Read("config.yb");
        // The root's key count sits at offset 16, right after the header; this check keeps the
        // substr calls below inside the file.
        ASSERT_GT(f.size(), 19u);
        if (keys == 254)
            EXPECT_EQ(f.substr(16, 1), Bytes({0xFE}));
        else
            EXPECT_EQ(f.substr(16, 3), Bytes({0xFF, 0xFF, 0x00}));
        YConfig back;
        ASSERT_EQ(back.LoadBinary(d.Path().c_str()), 1);
        EXPECT_EQ(RootValue(back, "k7"), "7") << keys;
    }
}

TEST(YConfigBinary, HeaderChecks)
{
    std::string body = Bytes({1, 1, 'k', 1, '7', 0});  // key k=7, no children
    // Each case alters one part of a good file. In the last one, substr(7) keeps the terminating
    // zero and both words, so only the final letter of the name is wrong.
    struct Case {
        std::string bytes;
        int ok;
    } cases[] = {
        {Header(0, 100) + body, 1},
        {Header(0xDEADBEEF, 100) + body, 1},  // reserved word not checked
        {Header(0, 101) + body, 0},
        {Header(0, 100).substr(0, 12), 0},  // short header
        {"YConfiX" + Header(0, 100).substr(7) + body, 0},
    };
    for (const Case& cs : cases) {
        TempDir d;
        d.Write("config.yb", cs.bytes);
        YConfig c;
        EXPECT_EQ(c.LoadBinary(d.Path().c_str()), cs.ok);
        EXPECT_EQ(RootValue(c, "k"), cs.ok ? "7" : "none");
        // The storage mode changes even when the file is refused, so the mode alone does not tell
        // whether a load worked.
        EXPECT_EQ(c.StorageMode(), kConfigStoreTextBinary);
    }
    YConfig missing;
    TempDir empty;
    EXPECT_EQ(missing.LoadBinary(empty.Path().c_str()), 0);
    EXPECT_EQ(missing.StorageMode(), kConfigStoreTextBinary);
    YConfig none;
    EXPECT_EQ(none.LoadBinary(nullptr), 0);
}

TEST(YConfigBinary, BinaryKeysReplaceTextKeysAndCutFilesKeepWhatWasRead)
{
    TempDir d;
    // Section "level" with key laps=9, then a child whose record is cut short.
    std::string body = Bytes({0,         1,   5, 'l', 'e' ^ 'l', 'v' ^ 'e', 'e' ^ 'v',
                              'l' ^ 'e', 1,   4, 'l', 'a' ^ 'l', 'p' ^ 'a', 's' ^ 'p',
                              1,         '9', 1, 1,   'c',       3});  // child "c" promising 3 keys, then nothing
    // The body reads as: no root keys, one child "level" with the single key laps=9, then one
    // child "c" whose three keys never come. The names are XOR-chained as in the string form.
    d.Write("config.yb", Header(0, 100) + body);
    YConfig c;
    LoadLevels(c, d);
    // The result is 0 because the file ends early, but the records read up to that point are
    // already in the store and stay there.
    EXPECT_EQ(c.LoadBinary(d.Path().c_str()), 0);
    EXPECT_STREQ(c.GetString("level", "laps", ""), "9");
    YConfigSection* level = c.OpenSection("level", 0);
    ASSERT_NE(level, nullptr);
    YConfigValue** laps = level->keys.Find("laps");
    ASSERT_NE(laps, nullptr);
    EXPECT_EQ((*laps)->comment, nullptr);                        // the text key's comment is gone
    EXPECT_NE(c.OpenSection2("level", "c", 0), nullptr);         // the part read stays
    EXPECT_STREQ(c.GetString("level", "best", "gone"), "gone");  // the record replaced the subtree
}

TEST(YConfigBinary, SaveAtExitByStorageMode)
{
    // No config.yb: mode 3, binary written first and every text file rewritten.
    {
        TempDir d;
        d.Write("level.yi", kHeader + "[level]\n\"laps\"=\"3\"\n");
        d.Write("menu.yi", kHeader + "[menu]\n\"x\"=\"1\"\n");
        YConfig c;
        // Starts non-null so that the check below proves a successful start sets the message to
        // null.
        const char* message = "unset";
        ASSERT_EQ(c.LoadForStartup((d.Path() + "/").c_str(), &message), 1);
        EXPECT_EQ(message, nullptr);
        EXPECT_EQ(c.StorageMode(), kConfigStoreText);
        EXPECT_EQ(c.WriteBinaryToo(), 1);
        c.SetString("level", "laps", "5");
        c.SaveAndClear();
        EXPECT_TRUE(d.Exists("config.yb"));
        EXPECT_NE(d.Read("level.yx").find("\"laps\"=\"5\""), std::string::npos);
        EXPECT_NE(d.Read("menu.yi").find("\"x\"=\"1\""), std::string::npos) << d.Read("menu.yi");

        // Next run: a good binary read, only twins and config.yb written.
        d.Write("menu.yi", kHeader + "[menu]\n\"x\"=\"2\"\n");
        YConfig next;
        ASSERT_EQ(next.LoadForStartup((d.Path() + "/").c_str(), &message), 1);
        EXPECT_EQ(next.WriteBinaryToo(), 0);
        EXPECT_STREQ(next.GetString("level", "laps", ""), "5");
        next.SetString("menu", "x", "3");
        next.SetString("level", "laps", "6");
        next.SaveAndClear();
        // The store held x=3 for this section when it was saved, yet menu.yi keeps the 2 written
        // above.
        EXPECT_EQ(d.Read("menu.yi"), kHeader + "[menu]\n\"x\"=\"2\"\n");
        EXPECT_NE(d.Read("level.yx").find("\"laps\"=\"6\""), std::string::npos) << d.Read("level.yx");
        // Loads config.yb alone, so the 6 must come from the binary file and not from the twin.
        YConfig third;
        ASSERT_EQ(third.LoadBinary(d.Path().c_str()), 1);
        EXPECT_STREQ(third.GetString("level", "laps", ""), "6");
    }
    // No text file at all.
    {
        TempDir d;
        YConfig c;
        const char* message = nullptr;
        EXPECT_EQ(c.LoadForStartup((d.Path() + "/").c_str(), &message), 0);
        EXPECT_STREQ(message, "No .yi");
    }
}

TEST(YConfigBinary, NestedSectionsKeepTheirTwinAtEveryDepth)
{
    TempDir d;
    const std::string dir = d.Path() + "/";
    d.Write("level.yi", kHeader + "[level]\n\"count\"=\"2\"\n\n[level\\loop]\n\"laps\"=\"3\"\n\n"
                                  "[level\\loop\\pits]\n\"k\"=\"1\"\n");
    const char* message = nullptr;
    {
        // First run: no config.yb, so it is written at exit with the twin.
        YConfig c;
        ASSERT_EQ(c.LoadForStartup(dir.c_str(), &message), 1);
        // Changes a value three levels down, the depth at which a lost file binding would be
        // easiest to miss.
        c.WriteIntAt(c.OpenSection3("level", "loop", "pits", 1), "k", 2);
        c.SaveAndClear();
    }
    ASSERT_TRUE(d.Exists("config.yb"));
    {
        // Second run reads config.yb: every section under "level" stays
        // bound to level.yx, however deep.
        YConfig c;
        ASSERT_EQ(c.LoadForStartup(dir.c_str(), &message), 1);
        ASSERT_EQ(c.WriteBinaryToo(), 0);
        for (YConfigHandle h : {c.OpenSection("level", 0), c.OpenSection2("level", "loop", 0),
                                c.OpenSection3("level", "loop", "pits", 0)}) {
            ASSERT_NE(h, nullptr);
            ASSERT_GE(h->fileIndex, 0);
            EXPECT_STREQ(c.File(h->fileIndex)->name, "\\level.yx");
        }
        EXPECT_EQ(c.ReadIntAt(c.OpenSection3("level", "loop", "pits", 0), "k", 0), 2);
        c.WriteIntAt(c.OpenSection3("level", "loop", "pits", 0), "k", 3);
        c.SaveAndClear();
    }
    // A config.yx here would mean that some section had lost its binding to level.yx and its keys
    // had been saved in the general twin.
    EXPECT_FALSE(d.Exists("config.yx"));
    EXPECT_NE(d.Read("level.yx").find("\"k\"=\"3\""), std::string::npos) << d.Read("level.yx");
    // With config.yb lost, the twin alone still has the newest value.
    std::remove(d.File("config.yb").c_str());
    YConfig c;
    ASSERT_EQ(c.LoadForStartup(dir.c_str(), &message), 1);
    EXPECT_EQ(c.ReadIntAt(c.OpenSection3("level", "loop", "pits", 0), "k", 0), 3);
    c.SetStorageMode(kConfigStoreNothing);
}

TEST(YConfigBinary, DemoDataStartsFromItsSnapshot)
{
    TempDir d;
    ASSERT_TRUE(CopyDemoConfig(d.Path()));
    ASSERT_TRUE(d.Exists("config.yb"));
    const char* shipped[] = {"path.yi", "level.yi", "car.yi", "mission.yi", "menu.yi", "rend.yi"};
    std::vector<std::string> before;
    // Keeps the shipped files' contents so that they can be compared byte for byte after the run.
    for (const char* f : shipped)
        before.push_back(d.Read(f));

    // The first run reads the snapshot: mode 4, the shipped files stay as
    // they are and the user's changes go to the twins.
    const std::string dir = d.Path() + "/";
    const char* message = nullptr;
    {
        YConfig c;
        ASSERT_EQ(c.LoadForStartup(dir.c_str(), &message), 1);
        EXPECT_EQ(c.StorageMode(), kConfigStoreTextBinary);
        EXPECT_EQ(c.WriteBinaryToo(), 0);
        EXPECT_STREQ(c.GetString2("level", "loop", "name", ""), "Scrap Loop");
        c.SetString2("level", "loop", "best", "61");
        c.SetInt("rend", "width", 800);
        c.SaveAndClear();
    }
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(d.Read(shipped[i]), before[i]) << shipped[i];
    EXPECT_NE(d.Read("level.yx").find("\"best\"=\"61\""), std::string::npos);

    // Writing the demo data again keeps the user's snapshot.
    const std::string snapshot = d.Read("config.yb");
    // The demo writer runs over a directory that already has a config.yb with the user's changes;
    // it must leave that file alone, or the best time of 61 would be lost.
    ASSERT_TRUE(RunDemoDataWriter(d.Path()));
    EXPECT_EQ(d.Read("config.yb"), snapshot);
    YConfig c;
    ASSERT_EQ(c.LoadForStartup(dir.c_str(), &message), 1);
    EXPECT_STREQ(c.GetString2("level", "loop", "best", ""), "61");
    c.SetStorageMode(kConfigStoreNothing);
}
