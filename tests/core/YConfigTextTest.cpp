/*
 * Checks the text form of the configuration store: parsing .yi files and their .yx twins, choosing
 * which file a section is saved to, and writing it all back. Most tests write small files to a
 * temporary directory, load the whole directory, and then inspect entries directly or save again
 * and read the result. Lines that are not proper key lines may be kept under made-up keys, so that
 * comments survive a load and save. The last tests cover oversized, empty and refused input.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/YConfig.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kHeader = "#YI v1.0\n\n###################################################\n#\n# config file\n#\n"
                            "###################################################\n";

// Looks an entry up without creating it and accepts a null section, so the result of a failed
// OpenSection can be passed straight in.
YConfigValue* Key(YConfigSection* s, const char* key)
{
    YConfigValue** v = s ? s->keys.Find(key) : nullptr;
    return v ? *v : nullptr;
}

// Parses text as file 0 of a fresh store.
void Parse(YConfig& c, const TempDir& dir, const std::string& text, const char* name = "a.yi")
{
    dir.Write(name, text);
    // A failed ASSERT leaves only this helper, not the calling test, and it requires a function
    // returning void.
    ASSERT_EQ(c.LoadTextDir((dir.Path() + "/").c_str(), 1), 1);
}

}  // namespace

TEST(YConfigText, EscapesRoundTrip)
{
    std::string esc, back;
    const char* text = "a\bb\tc\nd\re\"f\\g";
    EscapeConfigText(esc, text);
    EXPECT_EQ(esc, "a\\bb\\tc\\nd\\re\\\"f\\\\g");
    UnescapeConfigText(back, esc.c_str());
    EXPECT_EQ(back, text);
    // A backslash before an ordinary character is dropped, and a lone one at the end of the text
    // is kept.
    UnescapeConfigText(back, "\\q\\");
    EXPECT_EQ(back, "q\\");
}

TEST(YConfigText, SectionPaths)
{
    TempDir d;
    YConfig c;
    Parse(c, d, kHeader + "[a\\b\\c]\n\"k\"=\"1\"\n[a\\\\b]\n\"j\"=\"2\"\n");
    YConfigSection* abc = c.OpenSection3("a", "b", "c", 0);
    ASSERT_NE(abc, nullptr);
    EXPECT_STREQ(Key(abc, "k")->value, "1");
    EXPECT_STREQ(Key(c.OpenSection2("a", "b", 0), "j")->value, "2");  // doubled backslash acts as one
    EXPECT_EQ(abc->fileIndex, 0);
}

TEST(YConfigText, KeyLinesAndComments)
{
    TempDir d;
    YConfig c;
    // A comment line, or a value without quotes, is stored under "____" plus its line number
    // counted from zero. For a comment the value is the text after the '#'; blank lines leave
    // nothing.
    Parse(c, d,
          kHeader +                          // lines 0..6
              "\"k\" = \"v\\\"x\" # note\n"  // line 7
              "\"plain\" = v\n"              // line 8: value not in quotes
              "\n"                           // line 9: dropped
              "#\n"                          // line 10: empty comment
              "    \n"                       // line 11: dropped
              "# hello\n"                    // line 12
              "\"broken\n");                 // line 13: breaks off, nothing left
    YConfigSection* root = c.Root();
    ASSERT_NE(Key(root, "k"), nullptr);
    EXPECT_STREQ(Key(root, "k")->value, "v\"x");
    EXPECT_STREQ(Key(root, "k")->comment, " note");
    EXPECT_EQ(Key(root, "plain"), nullptr);
    ASSERT_NE(Key(root, "____8"), nullptr);
    EXPECT_STREQ(Key(root, "____8")->value, "v");
    EXPECT_EQ(Key(root, "____9"), nullptr);
    ASSERT_NE(Key(root, "____10"), nullptr);
    EXPECT_STREQ(Key(root, "____10")->value, "");
    EXPECT_EQ(Key(root, "____11"), nullptr);
    ASSERT_NE(Key(root, "____12"), nullptr);
    EXPECT_STREQ(Key(root, "____12")->value, " hello");
    EXPECT_EQ(Key(root, "____13"), nullptr);
    // The four are k, ____8, ____10 and ____12, so the header block itself adds no keys.
    EXPECT_EQ(c.File(0)->keyCount, 4);
}

TEST(YConfigText, HeaderTagRules)
{
    TempDir d;
    YConfig c;
    Parse(c, d, "#YI v1.0 extra\n\"k\"=\"1\"\n");
    EXPECT_STREQ(Key(c.Root(), "____0")->value, "YI v1.0 extra");

    TempDir d2;
    YConfig c2;
    d2.Write("bad.yi", "#YI v2.0\n\"k\"=\"1\"\n");
    EXPECT_EQ(c2.LoadTextDir((d2.Path() + "/").c_str(), 1), 0);
    EXPECT_EQ(c2.FileCount(), 0);  // a refused new file is forgotten
    EXPECT_EQ(Key(c2.Root(), "k"), nullptr);
}

TEST(YConfigText, CarriageReturnsAreDropped)
{
    TempDir d;
    YConfig c;
    Parse(c, d, "#YI v1.0\r\n[s]\r\n\"k\"=\"v\"\r\n");
    EXPECT_STREQ(Key(c.OpenSection("s", 0), "k")->value, "v");
    // With the carriage return left in, the first line would differ from the plain tag and be
    // stored like the "extra" line in the test above.
    EXPECT_EQ(Key(c.Root(), "____0"), nullptr);  // the header line matched
}

TEST(YConfigText, TwinWinsWhateverTheListingOrder)
{
    TempDir d;
    d.Write("zz.yi", kHeader + "[s]\n\"k\"=\"shipped\"\n");
    // The twin's name sorts first, so loading in name order would let the shipped value overwrite
    // the saved one. Its upper-case extension must still mark it as a twin.
    d.Write("aa.YX", kHeader + "[s]\n\"k\"=\"saved\"\n");
    YConfig c;
    ASSERT_EQ(c.LoadTextDir((d.Path() + "/").c_str(), 1), 1);
    EXPECT_STREQ(Key(c.OpenSection("s", 0), "k")->value, "saved");
    EXPECT_EQ(c.File(c.FindFile("\\aa.yx"))->isTwin, 1);
    YConfig noTwins;
    // A second argument of 0 leaves the twins out, so the shipped value shows through.
    noTwins.LoadTextDir((d.Path() + "/").c_str(), 0);
    EXPECT_STREQ(Key(noTwins.OpenSection("s", 0), "k")->value, "shipped");
}

TEST(YConfigText, WrittenFileReadsBackTheSame)
{
    TempDir d;
    YConfig c;
    // The section name, key and value carry a quote, a backslash, a tab and a newline between
    // them, so each has to be escaped on writing; further down an empty section name is tried too.
    c.SetString2("odd", "na\"me\\x", "k\tey", "va\nl\"ue");
    c.SetString("plain", "a", "1");
    c.SetString2("plain", "", "empty", "2");
    c.OpenSection("plain", 1)->keys.Find("a")[0]->comment = StrDup(" note");
    ASSERT_EQ(c.SaveText((d.Path() + "/").c_str(), 1), 1);

    YConfig r;
    ASSERT_EQ(r.LoadTextDir((d.Path() + "/").c_str(), 1), 1);
    EXPECT_STREQ(Key(r.OpenSection2("odd", "na\"me\\x", 0), "k\tey")->value, "va\nl\"ue");
    EXPECT_STREQ(Key(r.OpenSection("plain", 0), "a")->comment, " note");
    EXPECT_STREQ(Key(r.OpenSection2("plain", "", 0), "empty")->value, "2");

    std::string text = d.Read("config.yi");
    EXPECT_EQ(text.compare(0, kHeader.size(), kHeader), 0);
    EXPECT_NE(text.find("\n\n[plain]\n\n\"a\"=\"1\""), std::string::npos);
    // The pair takes 7 characters and 53 blanks bring it to 60, after which the comment follows.
    EXPECT_NE(text.find(std::string("\"a\"=\"1\"") + std::string(53, ' ') + " # note\n"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(YConfigText, WriterRules)
{
    TempDir d;
    d.Write("cfg.yi", kHeader + "[s]\n# hello\n\"b\"=\"x\"\n\"A\"=\"y\"\n");
    YConfig c;
    ASSERT_EQ(c.LoadTextDir((d.Path() + "/").c_str(), 1), 1);
    c.SetRecordDefaults(1);
    EXPECT_EQ(c.GetInt("s", "same", 5), 5);  // equal to its default: left out
    c.SetString("s", "changed", "7");
    // The key already exists, so this call only records 5 as its default. The value 7 differs from
    // that, so the key is written, whereas "same" is skipped.
    c.GetInt("s", "changed", 5);
    ASSERT_EQ(c.SaveText((d.Path() + "/").c_str(), 1), 1);
    std::string t = d.Read("cfg.yi");
    // Comment keys first (they sort before letters), then keys by name.
    EXPECT_NE(t.find("[s]\n\n# hello\n\"A\"=\"y\"\n\"b\"=\"x\"\n\"changed\"=\"7\"\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("same"), std::string::npos);

    c.SetRecordDefaults(0);  // "-defs": every value is written
    ASSERT_EQ(c.SaveText((d.Path() + "/").c_str(), 1), 1);
    EXPECT_NE(d.Read("cfg.yi").find("\"same\"=\"5\""), std::string::npos);
}

TEST(YConfigText, BindingAndWhereKeysGo)
{
    TempDir d;
    d.Write("menu.yi", kHeader + "[menu]\n\"a\"=\"1\"\n[menu\\sub]\n\"b\"=\"2\"\n");
    YConfig c;
    ASSERT_EQ(c.LoadTextDir((d.Path() + "/").c_str(), 1), 1);
    c.SetString("menu", "new", "3");  // a key the code created in a file's section

    // Every file written, nothing bound: the new key goes to menu.yi.
    TempDir all;
    ASSERT_EQ(c.SaveText((all.Path() + "/").c_str(), 1), 1);
    EXPECT_NE(all.Read("menu.yi").find("\"new\"=\"3\""), std::string::npos);

    // Binding moves "menu" from menu.yi to its twin, while "codeonly", which comes from no text
    // file, goes to the general config.yx. Both twins are added to the file list if they are
    // missing.
    c.BindSectionToFile("menu");
    c.BindSectionToFile("codeonly");
    EXPECT_GE(c.FindFile("\\menu.yx"), 0);
    EXPECT_GE(c.FindFile("\\config.yx"), 0);
    EXPECT_EQ(c.OpenSection("menu", 0)->fileIndex, c.FindFile("\\menu.yx"));

    TempDir twins;
    c.SetString("codeonly", "z", "9");
    // A second argument of 0 saves only the twins, which is why menu.yi must not appear in this
    // directory.
    ASSERT_EQ(c.SaveText((twins.Path() + "/").c_str(), 0), 1);
    EXPECT_FALSE(twins.Exists("menu.yi"));
    std::string yx = twins.Read("menu.yx");
    EXPECT_NE(yx.find("\"new\"=\"3\""), std::string::npos);
    // The subsection was never bound by name; it follows its parent into the twin.
    EXPECT_NE(yx.find("[menu\\sub]"), std::string::npos) << yx;
    EXPECT_NE(twins.Read("config.yx").find("\"z\"=\"9\""), std::string::npos);
}

TEST(YConfigText, UnwritableFileIsReported)
{
    YConfig c;
    c.SetString("s", "k", "v");
    // The directory does not exist, so the file cannot be opened and the save must return 0.
    EXPECT_EQ(c.SaveText("/nonexistent-dir-for-test/", 1), 0);
}

TEST(YConfigText, OverlongLinesAndTextsStayBounded)
{
    TempDir d;
    YConfig c;
    std::string longKey(5000, 'k');
    std::string longLine(30000, 'x');
    // The section line comes after the 30000-character line, so finding that section also proves
    // that the reader gets back in step. Key and section name are both cut to 999 characters.
    Parse(c, d, kHeader + "\"" + longKey + "\"=\"v\"\n" + longLine + "\n[" + std::string(3000, 's') + "]\n");
    EXPECT_EQ(Key(c.Root(), longKey.c_str()), nullptr);
    EXPECT_NE(Key(c.Root(), std::string(999, 'k').c_str()), nullptr);
    EXPECT_NE(c.OpenSection(std::string(999, 's').c_str(), 0), nullptr);
}

TEST(YConfigText, EmptyFileIsNotAConfigurationFile)
{
    {
        TempDir d;
        // A file of zero bytes has no header tag, so it counts as refused and leaves no entry in
        // the file list.
        d.Write("config.yi", "");
        YConfig c;
        EXPECT_EQ(c.LoadTextDir((d.Path() + "/").c_str(), 1), 0);
        EXPECT_EQ(c.FileCount(), 0);
        YConfig start;
        const char* message = nullptr;
        EXPECT_EQ(start.LoadForStartup((d.Path() + "/").c_str(), &message), 0);
        EXPECT_STREQ(message, "No .yi");
    }
    // Beside a real file, the empty one is dropped from the file list.
    TempDir d;
    // The empty file sorts before the good one, yet the load succeeds and b.yi ends up with index
    // 0.
    d.Write("a.yi", "");
    d.Write("b.yi", kHeader + "[s]\n\"k\"=\"1\"\n");
    YConfig c;
    EXPECT_EQ(c.LoadTextDir((d.Path() + "/").c_str(), 1), 1);
    ASSERT_EQ(c.FileCount(), 1);
    EXPECT_STREQ(c.File(0)->name, "\\b.yi");
}

TEST(YConfigText, EmptyDirectoryIsRefused)
{
    // "" would put every file at the file system's root ("" + "\config.yi").
    for (const char* dir : {"", static_cast<const char*>(nullptr)}) {
        YConfig c;
        EXPECT_EQ(c.LoadTextDir(dir, 1), 0);
        EXPECT_EQ(c.Directory(), nullptr);
        EXPECT_EQ(c.StorageMode(), kConfigStoreNothing);
        if (dir) {
            EXPECT_EQ(c.LoadBinary(dir), 0);
            EXPECT_EQ(c.Directory(), nullptr);
            EXPECT_EQ(c.StorageMode(), kConfigStoreNothing);
        }
        const char* message = nullptr;
        EXPECT_EQ(c.LoadForStartup(dir, &message), 0);
        EXPECT_STREQ(message, "No .yi");
        // Gives the store something to save, so that the two zeros below come from the refused
        // directory and not from an empty store.
        c.SetString("s", "k", "1");
        EXPECT_EQ(c.SaveText(dir, 1), 0);
        EXPECT_EQ(c.SaveBinary(dir), 0);
    }
}
