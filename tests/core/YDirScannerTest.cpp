// The directory scanner: extension lists, the walk and its stops.

#include "core/YDirScanner.h"

#include <string>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include <gtest/gtest.h>

#include "core/YPathVars.h"
#include "platform/PlatFile.h"
#include "tests/support/TempDir.h"

namespace {

// Holds copies of what the callback was passed, so a test can compare them after the scan has
// returned.
struct Seen {
    std::string path, name, ext;
    YFindData find;
};

// Records each file before choosing its answer, so the file that stops the scan is also in seen:
// with stopAt 1, two entries remain.
class Collect : public YDirScanCallback {
public:
    std::vector<Seen> seen;
    int stopAt = -1;  ///< answer 0 on this call (0-based)
    int OnFile(const char* path, const char* name, const char* ext, const YFindData& find) override
    {
        seen.push_back({path, name, ext, find});
        // The size after the push minus one is this call's index. The default stopAt of -1 equals
        // no index, so the scan then runs to its end.
        return int(seen.size()) - 1 == stopAt ? 0 : 1;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const Seen& s : seen)
            out.push_back(s.name + "." + s.ext);
        return out;
    }
};

// A fresh folder tree for each test. The scanner keeps company with the address of vars, so vars
// is declared before it and is destroyed after it.
struct Tree {
    TempDir dir;
    YPathVars vars;
    YDirScanner scanner{&vars};

    Tree()
    {
        vars.Add("dir", dir.Path().c_str());
        for (const char* d : {"/text", "/text/a", "/text/a/deep", "/text/TEMP", "/text/.hidden", "/text/b"})
            plat::MakeDir(dir.Path() + d);
        for (const char* f : {"text/one.tga", "text/noext", "text/skip.txt", "text/a/two.JPG", "text/a/deep/three.jpeg",
                              "text/TEMP/temp.tga", "text/.hidden/hid.tga", "text/b/four.ds1", "text/b/five.jp"})
            dir.Write(f, "12345");
    }
    std::string Text() const { return dir.Path() + "/text"; }
};

TEST(DirScanner, ExtensionLists)
{
    // Case is ignored, and an extension matches when it begins with a whole list entry: jpegx
    // matches through jpeg, while jp is shorter than the entries it resembles and fails. Empty
    // entries, as in ||a|, match nothing and do not end the search.
    const char* textures = "ds0|ds1|ds2|tga|bmp|pcx|jpeg|jpg|";
    struct Case {
        const char* ext;
        const char* list;
        int match;
    } cases[] = {
        {"JPG", textures, 1}, {"jp", textures, 0}, {"jpeg", textures, 1}, {"jpegx", textures, 1}, {"", textures, 0},
        {"Ds2", textures, 1}, {"tg", textures, 0}, {"png", textures, 0},  {"y", "y|hi", 1},       {"yaml", "y|hi", 1},
        {"HI", "y|hi", 1},    {"h", "y|hi", 0},    {"txt", "y|hi", 0},    {"a", "||a|", 1},       {"a", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YDirScanner::MatchExtension(c.ext, c.list), c.match) << c.ext << " in " << c.list;
}

TEST(DirScanner, WalksTheTreeSkippingTempAndDotFolders)
{
    Tree t;
    Collect c;
    t.scanner.Scan(YDirScanner::kTextures, "$(dir)\\text\\", &c, 1);
    EXPECT_EQ(t.scanner.Kind(), 1);
    // Subfolders are finished before the files beside them: a/deep, then a, then b, and the top
    // folder's own file last. The files noext, skip.txt and five.jp fail the extension test.
    EXPECT_EQ(c.Names(), std::vector<std::string>({"three.jpeg", "two.JPG", "four.ds1", "one.tga"}));
    ASSERT_EQ(c.seen.size(), 4u);
    const std::string root = plat::ResolvePath(t.Text());
    // The scanner reports paths below the real directory, so links in the temporary path have to
    // be resolved before comparing.
    char real[4096];
    ASSERT_NE(realpath(root.c_str(), real), nullptr);
    EXPECT_EQ(c.seen[0].path, std::string(real) + "\\a\\deep\\three.jpeg");
    EXPECT_EQ(c.seen[3].path, std::string(real) + "\\one.tga");
    EXPECT_EQ(c.seen[3].find.name, "one.tga");
    EXPECT_EQ(c.seen[3].find.size, 5u);
    // The engine path opens through the platform's file layer.
    FILE* f = plat::OpenFile(c.seen[1].path, "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

TEST(DirScanner, WithoutRecursionOnlyTheTopFolder)
{
    Tree t;
    Collect c;
    t.scanner.Scan(YDirScanner::kTextures, t.Text().c_str(), &c, 0);
    EXPECT_EQ(c.Names(), std::vector<std::string>({"one.tga"}));
}

TEST(DirScanner, ObjectKindMatchesByFirstLetters)
{
    Tree t;
    t.dir.Write("text/car.y", "");
    t.dir.Write("text/level.hi", "");
    t.dir.Write("text/notes.yaml", "");
    Collect c;
    t.scanner.Scan(YDirScanner::kObjects, t.Text().c_str(), &c, 0);
    // The extension yaml is accepted because it begins with the entry y.
    EXPECT_EQ(c.Names(), std::vector<std::string>({"car.y", "level.hi", "notes.yaml"}));
}

TEST(DirScanner, StopOnTheSecondFileEndsEveryLevel)
{
    Tree t;
    Collect c;
    c.stopAt = 1;
    // The first two files lie in a/deep and in a, so the 0 given in a must also keep b and the top
    // folder from being visited.
    t.scanner.Scan(YDirScanner::kTextures, t.Text().c_str(), &c, 1);
    EXPECT_EQ(c.seen.size(), 2u);
    Collect w;
    w.stopAt = 1;
    // Walk takes no kind and runs here after the texture Scan. It answers 1 when the callback
    // stopped it and 0 when it reached the end.
    EXPECT_EQ(t.scanner.Walk(t.Text().c_str(), &w, 1), 1);
    EXPECT_EQ(w.seen.size(), 2u);
    Collect all;
    EXPECT_EQ(t.scanner.Walk(t.Text().c_str(), &all, 1), 0);
    EXPECT_EQ(all.seen.size(), 4u);
}

TEST(DirScanner, PathThatCannotBeEnteredCallsNothing)
{
    Tree t;
    Collect c;
    t.scanner.Scan(1, (t.dir.Path() + "/missing").c_str(), &c, 1);
    // This path exists but is a file, so it cannot be entered as a folder.
    t.scanner.Scan(1, (t.dir.Path() + "/text/one.tga").c_str(), &c, 1);
    t.scanner.Scan(7, t.Text().c_str(), &c, 1);  // a kind without a list matches nothing
    EXPECT_TRUE(c.seen.empty());
    EXPECT_EQ(t.scanner.Kind(), 7);
}

TEST(DirScanner, CurrentDirectoryIsKept)
{
    Tree t;
    // The current directory belongs to the whole process; a scan that left it changed would
    // redirect every later relative path.
    const std::string before = plat::CurrentDir();
    Collect c;
    t.scanner.Scan(1, t.Text().c_str(), &c, 1);
    EXPECT_EQ(plat::CurrentDir(), before);
}

TEST(DirScanner, RelativePathIsTakenFromTheCurrentDirectory)
{
    Tree t;
    const std::string before = plat::CurrentDir();
    ASSERT_EQ(chdir(t.dir.Path().c_str()), 0);
    Collect c;
    YDirScanner plain(static_cast<YPathVars*>(nullptr));
    plain.Scan(1, "text", &c, 0);
    // Go back before checking the result, while the temporary tree still exists, so later tests do
    // not start inside a removed folder.
    ASSERT_EQ(chdir(before.c_str()), 0);
    EXPECT_EQ(c.Names(), std::vector<std::string>({"one.tga"}));
}

TEST(DirScanner, FindDataCarriesTheWriteTime)
{
    Tree t;
    // The first value is the access time and the second the modification time; they differ so that
    // the check can tell which one was reported.
    utimbuf times{1600000000, 1600000123};
    ASSERT_EQ(utime(t.dir.File("text/one.tga").c_str(), &times), 0);
    Collect c;
    t.scanner.Scan(1, t.Text().c_str(), &c, 0);
    ASSERT_EQ(c.seen.size(), 1u);
    EXPECT_EQ(c.seen[0].find.writeTime, 1600000123u);
}

TEST(DirScanner, LinkBackUpTheTreeIsNotFollowed)
{
    Tree t;
    // The target is taken from the link's own folder, so up leads back to text. Following it would
    // report files again; the count stays at the four of the plain tree.
    ASSERT_EQ(symlink("..", t.dir.File("text/a/up").c_str()), 0);
    Collect c;
    t.scanner.Scan(1, t.Text().c_str(), &c, 1);
    EXPECT_EQ(c.seen.size(), 4u);
}

}  // namespace
