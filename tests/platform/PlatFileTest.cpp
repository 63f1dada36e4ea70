/*
 * Checks file access that takes engine paths, with backslashes and inexact letter case, on a file
 * system that tells case apart. The fixture gives a test its own temporary directory with two
 * known files and removes it afterwards. Paths built by Engine go to the code under test, while
 * Write and Read reach the disk by exact name, so results are checked without relying on path
 * resolution.
 */
#include "platform/PlatFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class PlatFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X's in place with a unique name, so it needs the string's own
        // writable buffer.
        std::string tmpl = (fs::temp_directory_path() / "svfileXXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
        fs::create_directories(m_dir / "Data" / "Obj");
        Write("Data/Config.YI", "config");
        Write("Data/Obj/Car.YO", "car");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The temporary directory followed by an engine path ('\' separators).
    std::string Engine(const std::string& rel) const { return m_dir.string() + "\\" + rel; }

    void Write(const std::string& rel, const std::string& text) const
    {
        // The temporary stream dies at the end of the statement, which flushes and closes the file
        // before the code under test looks at it. The parent directory must exist already.
        std::ofstream(m_dir / rel, std::ios::binary) << text;
    }

    std::string Read(const std::string& rel) const
    {
        std::ifstream in(m_dir / rel, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path m_dir;
};

TEST_F(PlatFileTest, ResolvesSeparatorsAndCase)
{
    const std::string d = m_dir.string();
    struct Case {
        std::string given;
        std::string resolved;
    };
    const Case cases[] = {
        {"Data\\Config.YI", "/Data/Config.YI"},
        {"data\\config.yi", "/Data/Config.YI"},
        {"DATA/obj\\car.yo", "/Data/Obj/Car.YO"},
        {"data\\obj\\", "/Data/Obj/"},
        // Created files keep the case given, in the existing directory.
        {"data\\OBJ\\New.YO", "/Data/Obj/New.YO"},
        // After the first missing component the rest stays as given.
        {"data\\Missing\\x.yi", "/Data/Missing/x.yi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(plat::ResolvePath(Engine(c.given)), d + c.resolved);
    }

    FILE* f = plat::OpenFile(Engine("data\\config.yi"), "rb");
    ASSERT_NE(f, nullptr);
    // The zero fill ends the text after the 6 bytes read, which the string comparison needs.
    char buf[16] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 6u);
    EXPECT_STREQ(buf, "config");
    std::fclose(f);

    // Existing directories are matched without regard to case, but the new file gets the
    // lower-case name given, as the check by exact name shows.
    f = plat::OpenFile(Engine("DATA\\obj\\new.yo"), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(fs::is_regular_file(m_dir / "Data" / "Obj" / "new.yo"));
    EXPECT_EQ(plat::OpenFile(Engine("nothing\\here.yi"), "rb"), nullptr);
}

TEST_F(PlatFileTest, ExactNameWinsOverOtherCase)
{
    // Two names now differ by case alone. A search that took the first match without regard to
    // case could return the wrong one of them.
    Write("Data/config.yi", "lower");
    EXPECT_EQ(plat::ResolvePath(Engine("Data\\config.yi")), (m_dir / "Data" / "config.yi").string());
    EXPECT_EQ(plat::ResolvePath(Engine("Data\\Config.YI")), (m_dir / "Data" / "Config.YI").string());
}

TEST_F(PlatFileTest, ExistsAndMakeDir)
{
    EXPECT_TRUE(plat::FileExists(Engine("data\\CONFIG.yi")));
    EXPECT_FALSE(plat::FileExists(Engine("data")));
    EXPECT_FALSE(plat::FileExists(Engine("data\\none.yi")));
    EXPECT_TRUE(plat::DirExists(Engine("data\\obj")));
    EXPECT_TRUE(plat::DirExists(Engine("data\\obj\\")));
    EXPECT_FALSE(plat::DirExists(Engine("data\\config.yi")));

    // The trailing separator is accepted, and one level is made per call: a path with a missing
    // parent fails below.
    EXPECT_TRUE(plat::MakeDir(Engine("data\\Saves\\")));
    EXPECT_TRUE(fs::is_directory(m_dir / "Data" / "Saves"));
    EXPECT_TRUE(plat::MakeDir(Engine("DATA\\saves")));       // exists already
    EXPECT_FALSE(plat::MakeDir(Engine("data\\config.yi")));  // a file
    EXPECT_FALSE(plat::MakeDir(Engine("data\\a\\b")));       // no parent
}

TEST_F(PlatFileTest, ListDirSortedWithDirsFlagged)
{
    Write("Data/b.txt", "");
    Write("Data/A.txt", "");
    Write("Data/a.txt", "");
    fs::create_directory(m_dir / "Data" / "zeta");

    std::vector<plat::DirEntry> list;
    ASSERT_TRUE(plat::ListDir(Engine("data"), list));
    // Sorting ignores case, so Config.YI comes after b.txt, where plain byte order would put it
    // ahead of a.txt. Names equal but for case fall back to byte order, A before a. Directories
    // are sorted in among the files.
    const std::pair<const char*, bool> expect[] = {
        {"A.txt", false}, {"a.txt", false}, {"b.txt", false}, {"Config.YI", false}, {"Obj", true}, {"zeta", true},
    };
    ASSERT_EQ(list.size(), std::size(expect));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].name, expect[i].first) << i;
        EXPECT_EQ(list[i].isDir, expect[i].second) << i;
    }

    EXPECT_FALSE(plat::ListDir(Engine("data\\config.yi"), list));
    EXPECT_FALSE(plat::ListDir(Engine("none"), list));
    // A failed listing leaves the vector empty, although it held six entries after the successful
    // call.
    EXPECT_TRUE(list.empty());
}

TEST_F(PlatFileTest, ReplaceFileCommitAndAbort)
{
    const std::string target = Engine("data\\config.yi");
    {
        plat::ReplaceFile r;
        FILE* f = r.Open(target, "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("half written", f);
        // Flushing moves the text out of the stream's buffer, so finding the old content shows
        // that the writing goes to another file.
        std::fflush(f);
        // Until the commit the target keeps its whole old content.
        EXPECT_EQ(Read("Data/Config.YI"), "config");
        r.Abort();
    }
    EXPECT_EQ(Read("Data/Config.YI"), "config");
    {
        plat::ReplaceFile r;
        ASSERT_NE(r.Open(target, "wb"), nullptr);
        // The stream from the first Open must not be used after this call.
        FILE* f = r.Open(target, "wb");  // reopening drops the first
        ASSERT_NE(f, nullptr);
        std::fputs("dropped", f);
    }  // destroyed without Commit
    EXPECT_EQ(Read("Data/Config.YI"), "config");

    plat::ReplaceFile r;
    FILE* f = r.Open(target, "w");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    EXPECT_TRUE(r.Commit());
    // The first commit used up the pending file, so a second has nothing to put in place and
    // fails.
    EXPECT_FALSE(r.Commit());
    EXPECT_EQ(Read("Data/Config.YI"), "new");

    // Only the target is left in the directory.
    std::vector<plat::DirEntry> list;
    ASSERT_TRUE(plat::ListDir(Engine("data"), list));
    // The two entries are the target and Obj; a leftover temporary file would be a third.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Config.YI");

    // A target in a missing directory cannot be opened.
    EXPECT_EQ(r.Open(Engine("none\\x.yi"), "wb"), nullptr);
    EXPECT_FALSE(r.Commit());
}

TEST(PlatFile, CompareNoCase)
{
    EXPECT_EQ(plat::CompareNoCase("Config.YI", "config.yi"), 0);
    // The sign comes from the first letters that differ when case is ignored, c and d. By plain
    // bytes, a would sort after A and the sign would flip.
    EXPECT_LT(plat::CompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(plat::CompareNoCase("abcd", "ABC"), 0);
    EXPECT_LT(plat::CompareNoCase("", "a"), 0);
}

}  // namespace
