/*
 * Checks data file records, the list that holds them and the presence check over registered banks.
 * A record builds its full path from the dir variable when it is constructed, so the variable has
 * to be added first. The last test writes real banks to a temporary folder, registers them and
 * removes them one at a time to see which path is reported.
 */
#include "core/YDataFiles.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/YPathVars.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/banks/BankWriter.h"

namespace {

TEST(YDataFile, PicksTheMetaSetOfEachColourDepth)
{
    YPathVars vars;
    vars.Add("dir", "/x");
    YDataFile f(vars, "data\\sv_menu.bmb", 3102, 3101, 3100);
    EXPECT_STREQ(f.path, "/x\\data\\sv_menu.bmb");
    // The constructor takes the ids for 15, 16 and 24 bits in that order. 32 shares the 24-bit id,
    // and a depth outside these, such as 8 or 0, gets the 16-bit id 3101.
    const int32_t depths[][2] = {{15, 3102}, {16, 3101}, {24, 3100}, {32, 3100}, {8, 3101}, {0, 3101}};
    for (const auto& d : depths)
        EXPECT_EQ(f.GetId(d[0]), uint32_t(d[1])) << d[0];
    EXPECT_EQ(f.HasIds(), 1);
    EXPECT_EQ(YDataFile(vars, "data\\sv_effects.wmw", 0, 0, 0).HasIds(), 0);
    EXPECT_EQ(YDataFile(vars, "x", 0, 0, 7).HasIds(), 1);
}

TEST(YDataFile, LongPathsAreCut)
{
    YPathVars vars;
    vars.Add("dir", std::string(250, 'd').c_str());
    // 250 directory characters, a separator and 32 more would make 283; the stored path stops one
    // short of kPathSize to leave room for the terminator.
    YDataFile f(vars, "data\\a_rather_long_bank_name.bmb", 0, 0, 0);
    EXPECT_EQ(std::string(f.path).size(), YDataFile::kPathSize - 1);
}

TEST(YDataFileList, GrowsWhenTheCountReachesTheCapacity)
{
    YPathVars vars;
    YDataFileList list;
    EXPECT_EQ(list.Capacity(), 10);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(list.Add(new YDataFile(vars, "a", 0, 0, 0)), i);
    EXPECT_EQ(list.Capacity(), 10);
    // The tenth item fills the last slot, and the list grows at once from 10 to 15 rather than
    // waiting for an eleventh.
    EXPECT_EQ(list.Add(new YDataFile(vars, "b", 0, 0, 0)), 9);
    EXPECT_EQ(list.Capacity(), 15);
    // A negative argument empties the list but keeps its capacity; the 3 passed below becomes the
    // new capacity.
    list.DeleteItems(-1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 15);
    list.DeleteItems(3);
    EXPECT_EQ(list.Capacity(), 3);
    EXPECT_EQ(list.Add(new YDataFile(vars, "c", 0, 0, 0)), 0);
    // No dir was added here, so only the last character of the path is compared.
    EXPECT_STREQ(list[0]->path + std::strlen(list[0]->path) - 1, "c");
}

// The start-up registration of the game's banks under $(dir).
void RegisterGameBanks(YDataFiles& files, YPathVars& vars)
{
    files.AddWmw(new YDataFile(vars, "data\\sv_effects.wmw", 0, 0, 0));
    files.AddDmd(new YDataFile(vars, "data\\sv_tracks_demo.dmd", 0, 0, 0));
    files.AddBmb(new YDataFile(vars, "data\\sv_menu.bmb", 3102, 3101, 3100));
    files.AddBmb(new YDataFile(vars, "data\\sv_splash.bmb", 2202, 2201, 2200));
}

TEST(YDataFiles, CheckFilesPassesOnTheWrittenBanksAndNamesTheLastMissingOne)
{
    TempDir d;
    const std::string data = d.File("data");
    ASSERT_TRUE(WriteMenuBank(data));
    ASSERT_TRUE(WriteSplashBank(data));
    ASSERT_TRUE(WriteEffectsBank(data));
    ASSERT_TRUE(WriteMusicBank(data));
    YPathVars vars;
    vars.Add("dir", d.Path().c_str());
    YDataFiles files;
    RegisterGameBanks(files, vars);

    // The marker text shows that a successful check leaves the caller's buffer alone.
    char missing[YDataFile::kPathSize] = "untouched";
    EXPECT_EQ(files.CheckFiles(missing, sizeof missing), 1);
    EXPECT_STREQ(missing, "untouched");

    ASSERT_EQ(std::remove((data + "/sv_menu.bmb").c_str()), 0);
    EXPECT_EQ(files.CheckFiles(missing, sizeof missing), 0);
    // The reported path is the record's own, with backslashes, although the file was removed
    // through a forward slash.
    EXPECT_EQ(std::string(missing), d.Path() + "\\data\\sv_menu.bmb");

    // With a sound-effect bank missing as well, the later check names it.
    ASSERT_EQ(std::remove((data + "/sv_effects.wmw").c_str()), 0);
    EXPECT_EQ(files.CheckFiles(missing, sizeof missing), 0);
    EXPECT_EQ(std::string(missing), d.Path() + "\\data\\sv_effects.wmw");
}

}  // namespace
