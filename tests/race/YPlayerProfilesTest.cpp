// The roster's profiles on disk: a fresh data folder, folder names, ids,
// "dat.sv", the local players, deleting, and folders the roster did not
// make (hostile or broken), which are never deleted or written through.
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/YCatalog.h"
#include "core/YConfig.h"
#include "core/YPathVars.h"
#include "race/YMissionDesc.h"
#include "race/YPlayerRoster.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/RootFixture.h"
#include "tests/support/TempDir.h"

namespace {

// Uses lstat, which does not follow links: a symbolic link to a folder counts as no folder. The
// deletion and link tests depend on that difference.
bool IsDir(const std::string& p)
{
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class Profiles : public RootFixture<PlainRaceSession> {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        vars.Add("dir", data.Path().c_str());
        roster().pathVars = &vars;
        roster().SetDirectory((data.Path() + "/").c_str());
        // Profile ids are drawn from the host's seed, so a fixed one makes them repeatable from
        // run to run.
        app->host.seed = 7;
    }
    void TearDown() override
    {
        // The profiles save their stores as they go, before the folder goes.
        app->session.roster.profiles.clear();
        RootFixture::TearDown();
    }
    YPlayerRoster& roster() { return app->session.roster; }
    // Profile folders live under "sc/", while "dat.sv" lies one level up, in the data folder
    // itself.
    std::string Root() const { return data.Path() + "/sc/"; }
    // A folder under the profile root with a store of the given text.
    void StoredProfile(const std::string& folder, const std::string& text)
    {
        // The results are ignored on purpose: from the second call in a test on, the root already
        // exists and mkdir just fails.
        mkdir(Root().c_str(), 0755);
        mkdir((Root() + folder).c_str(), 0755);
        // Empty text leaves the folder without a store, which is a case of its own for the loader.
        if (!text.empty())
            std::ofstream(Root() + folder + "/config.yi") << text;
    }

    TempDir data;
    // The roster holds a bare pointer to this member. It stays valid through TearDown, since
    // members are destroyed after that.
    YPathVars vars;
};

TEST_F(Profiles, AFreshDataFolderGetsTheBuiltInDriversAndPlayer1)
{
    ASSERT_EQ(roster().Load(), 1);
    // Twenty built-in drivers with ids 0 to 19, and one human made because the folder was empty.
    ASSERT_EQ(roster().profiles.size(), 21u);
    for (int32_t i = 0; i < 20; ++i) {
        const YPlayerProfile* p = roster().FindProfileById(i);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_STREQ(p->name, YPlayerRoster::BuiltInName(i));
        EXPECT_EQ(p->ai, 1);
        EXPECT_TRUE(IsDir(Root() + "__ai__" + YPlayerRoster::BuiltInName(i))) << i;
    }
    EXPECT_STREQ(YPlayerRoster::BuiltInName(0), "Dorian");
    EXPECT_STREQ(YPlayerRoster::BuiltInName(19), "Austin");
    const YPlayerProfile* me = roster().GetLocalProfile(0);
    ASSERT_NE(me, nullptr);
    EXPECT_STREQ(me->name, "Player 1");
    EXPECT_EQ(me->ai, 0);
    // Ids up to 19 belong to the built-in drivers, so a human's id has to start at 20.
    EXPECT_GT(me->id, 19);
    EXPECT_TRUE(IsDir(Root() + "Player_1"));
    EXPECT_EQ(roster().GetLocalPlayerCount(), 1);
    EXPECT_EQ(roster().curSlot, 0);
    EXPECT_EQ(roster().splitLayout, 1);
    EXPECT_EQ(roster().envDetail, 1);
    EXPECT_EQ(me->startControlsSplitscreen0, 1);
    EXPECT_EQ(me->startControlsSplitscreen1, 2);

    ASSERT_EQ(roster().SaveAll(), 1);
    const std::string file = data.Read("dat.sv");
    // Eight fields of four bytes each, the layout that the clamping test below builds by hand.
    ASSERT_EQ(file.size(), 32u);
    EXPECT_EQ(file.substr(0, 4), std::string("\x13\x15\x73\x18", 4));
    EXPECT_STREQ(yc->config.GetString("game", "Player 1", ""), "Player 1");
    EXPECT_FALSE(IsDir(data.Path() + "/dat.sv.tmp"));
}

TEST_F(Profiles, AFixedSeedGivesTheSameIdsAndNoneBelow20OrTaken)
{
    ASSERT_EQ(roster().Load(), 1);
    const int32_t first = roster().GetLocalProfile(0)->id;
    // Seeds whose first draws fall on 0..19 and on a taken id.
    app->host.seed = 7;
    // With the seed set back to 7 the draw meets the id Player 1 already holds and has to go on to
    // a free one.
    const int32_t again = roster().DrawProfileId();
    EXPECT_NE(again, first) << "a taken id is drawn again";
    EXPECT_GT(again, 19);
    for (uint32_t s : {0u, 1u, 2u, 3u, 12345u}) {
        app->host.seed = s;
        // Drawing an id does not register it, so no profile may be found under the result.
        const int32_t id = roster().DrawProfileId();
        EXPECT_GT(id, 19) << s;
        EXPECT_EQ(roster().FindProfileById(id), nullptr) << s;
    }
    // The same seed on another fresh folder gives the same first id.
    TempDir other;
    YPathVars v2;
    v2.Add("dir", other.Path().c_str());
    YPlayerRoster r2;
    // The second roster shares the catalogues and the host but has its own folder and path
    // variables, so equal ids can come only from the equal seed.
    r2.Attach(&app->session.missions, &app->session.cars, &app->session.levels, &app->host);
    r2.pathVars = &v2;
    r2.SetDirectory((other.Path() + "/").c_str());
    // The loop above left another seed behind; it must be 7 again before the load, as it was for
    // the first roster.
    app->host.seed = 7;
    r2.Load();
    ASSERT_NE(r2.GetLocalProfile(0), nullptr);
    EXPECT_EQ(r2.GetLocalProfile(0)->id, first);
    // Profiles save their stores as they are dropped, so this happens while the folder and v2
    // still exist.
    r2.profiles.clear();
}

TEST_F(Profiles, FolderNamesAreCleanedAndCaseClashesNumbered)
{
    roster().Load();
    // Order matters here: "bob" and "BOB" get their numbers because "Bob" already exists and names
    // are compared without case. Other characters become one underscore per byte, so "../x" turns
    // into "___x" and cannot climb out of the root, and an empty name still yields a folder, "_".
    const struct {
        const char* name;
        const char* folder;
    } cases[] = {
        {"Bob", "Bob"},       {"bob", "bob_0"}, {"BOB", "BOB_1"}, {"a.b c?", "a_b_c_"}, {"../x", "___x"},
        {"\xe9t\xe9", "_t_"}, {"", "_"},        {"..", "__"},     {"a/b\\c", "a_b_c"},
    };
    for (const auto& c : cases) {
        const int32_t i = roster().CreateProfile(c.name);
        const YPlayerProfile* p = roster().profiles[static_cast<size_t>(i)].get();
        ASSERT_NE(p->dir, nullptr) << c.name;
        const std::string dir = p->dir;
        // The stored path uses backslashes, so the folder name is what follows the last one.
        // Backslashes in a player's name were replaced before, as "a/b\c" shows, and cannot shift
        // this cut.
        EXPECT_EQ(dir.substr(dir.rfind('\\') + 1), c.folder) << c.name;
        EXPECT_TRUE(IsDir(Root() + c.folder)) << c.name;
        EXPECT_GT(p->id, 19);
    }
    // Nothing was made beside the root.
    EXPECT_FALSE(IsDir(data.Path() + "/x"));
    EXPECT_FALSE(IsDir(data.Path() + "/sc/../x"));
}

TEST_F(Profiles, TheRosterFileKeepsDefaultsItLacksAndClampsWhatItReads)
{
    // Magic, curMission 1, playType 9 (clamped to 2); then cut short.
    data.Write("dat.sv", std::string("\0\0\0\0\1\0\0\0\x09\0\0\0\x07\0", 14));
    // The 14 bytes hold three whole fields and two bytes of the fourth, splitLayout. Half a field
    // must not be used, so it and the fields behind it keep their defaults.
    roster().Load();
    EXPECT_EQ(roster().playType, 2);
    EXPECT_EQ(roster().splitLayout, 1) << "cut inside the field: its default";
    EXPECT_EQ(roster().envDetail, 1);
    EXPECT_EQ(roster().menuFlag, 1);
    // Every field out of range.
    std::string full(32, '\0');
    // In file order, starting with the magic: mission 500 is cut to the last one, playType -4
    // rises to 0 and splitLayout 17 falls to 3. The zero magic does not make the read fail.
    const int32_t v[8] = {0, 500, -4, 17, 3, 9, 1000, 50};
    // Writes each number low byte first, whatever the machine's own order. The cast to unsigned
    // keeps the shift of -4 well defined: it gives fc ff ff ff.
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b)
            full[static_cast<size_t>(4 * i + b)] = static_cast<char>(static_cast<uint32_t>(v[i]) >> (8 * b));
    data.Write("dat.sv", full);
    ASSERT_EQ(roster().ReadRosterFile(), 1);
    // With an empty catalogue the last index is 0 - 1 = -1, the value that the roster tests use
    // for free play.
    EXPECT_EQ(roster().curMission, std::max(roster().MissionCount() - 1, -1));
    EXPECT_EQ(roster().playType, 0);
    EXPECT_EQ(roster().splitLayout, 3);
    EXPECT_EQ(roster().envDetail, 2);
    EXPECT_GE(roster().level, 0);
    EXPECT_GE(roster().levelVariant, 0);
}

TEST_F(Profiles, LoadingSkipsFoldersWithoutAStoreOrANameAndDeletesNothing)
{
    StoredProfile("Empty", "");
    StoredProfile("NoName", "#YI v1.0\n[player]\n\"id\"=\"500\"\n");
    // Three values to correct: id 3 belongs to a built-in driver, hudVersion 9 is above its top of
    // 3, and startControls -2 is below 0.
    StoredProfile(
        "Kim", "#YI v1.0\n[player]\n\"name\"=\"Kim\"\n\"id\"=\"3\"\n\"hudVersion\"=\"9\"\n\"startControls\"=\"-2\"\n");
    StoredProfile("Lee", "#YI v1.0\n[player]\n\"name\"=\"Lee\"\n\"id\"=\"900\"\n");
    // Both folders claim id 900. The checks below expect "Lee two" to be the later one loaded, so
    // they rely on the order in which folders are visited.
    StoredProfile("Lee2", "#YI v1.0\n[player]\n\"name\"=\"Lee two\"\n\"id\"=\"900\"\n");
    // A link to a folder elsewhere is no profile folder of ours.
    TempDir elsewhere;
    elsewhere.Write("config.yi", "#YI v1.0\n[player]\n\"name\"=\"Far\"\n\"id\"=\"800\"\n");
    ASSERT_EQ(symlink(elsewhere.Path().c_str(), (Root() + "Far").c_str()), 0);
    const std::string farBefore = elsewhere.Read("config.yi");

    roster().Load();
    EXPECT_TRUE(IsDir(Root() + "Empty"));
    EXPECT_TRUE(IsDir(Root() + "NoName"));
    // Counts the profiles that were really checked. Without it, a loader that dropped Kim and Lee
    // two would pass, as the conditions in the loop would never hold.
    int found = 0;
    for (const auto& p : roster().profiles) {
        EXPECT_STRNE(p->name, "Far");
        if (std::string(p->name) == "Kim") {
            ++found;
            EXPECT_GT(p->id, 19) << "a human id below 20 is drawn afresh";
            EXPECT_EQ(p->hudVersion, 3);
            EXPECT_EQ(p->startControls, 0);
        }
        if (std::string(p->name) == "Lee two") {
            ++found;
            EXPECT_NE(p->id, 900) << "a taken id is drawn afresh";
        }
    }
    EXPECT_EQ(found, 2);
    // Saving and dropping the profiles both write stores, so the checks on the skipped and linked
    // folders come after both.
    roster().SaveAll();
    roster().profiles.clear();
    // The skipped folders were not written into; the far one not touched.
    EXPECT_FALSE(std::ifstream(Root() + "Empty/config.yi").good());
    EXPECT_EQ(elsewhere.Read("config.yi"), farBefore);
}

TEST_F(Profiles, DeletingRemovesOnlyTheFolderNeverThroughALink)
{
    roster().Load();
    const int32_t i = roster().CreateProfile("Gone");
    YPlayerProfile* p = roster().profiles[static_cast<size_t>(i)].get();
    p->Save();
    TempDir outside;
    outside.Write("keep.txt", "keep");
    // The links sit at two depths, one to a folder inside "sub" and one to a file at the top. The
    // recursive delete has to remove the links themselves; following either would reach
    // "keep.txt".
    mkdir((Root() + "Gone/sub").c_str(), 0755);
    ASSERT_EQ(symlink(outside.Path().c_str(), (Root() + "Gone/sub/link").c_str()), 0);
    ASSERT_EQ(symlink(outside.File("keep.txt").c_str(), (Root() + "Gone/file").c_str()), 0);
    // Given null and 0, getcwd allocates the buffer itself, so both results are freed below.
    const char* cwd = getcwd(nullptr, 0);
    // The profile leaves the roster here, so p must not be used after this call.
    ASSERT_EQ(roster().DeleteProfile(p), 1);
    char* after = getcwd(nullptr, 0);
    EXPECT_STREQ(after, cwd) << "the working directory is never changed";
    std::free(after);
    std::free(const_cast<char*>(cwd));
    EXPECT_FALSE(IsDir(Root() + "Gone"));
    EXPECT_EQ(outside.Read("keep.txt"), "keep");
    for (const auto& q : roster().profiles)
        EXPECT_STRNE(q->name, "Gone");
}

TEST_F(Profiles, ALinkedTemporaryFileIsNotWrittenThrough)
{
    roster().Load();
    TempDir outside;
    outside.Write("victim", "victim");
    // A save that opened the temporary name and followed the link would overwrite "victim". One
    // link stands in the way of the roster file, the other in the way of a profile's store.
    ASSERT_EQ(symlink(outside.File("victim").c_str(), (data.Path() + "/dat.sv.tmp").c_str()), 0);
    ASSERT_EQ(symlink(outside.File("victim").c_str(), (Root() + "Player_1/config.yi.tmp").c_str()), 0);
    roster().SaveAll();
    EXPECT_EQ(outside.Read("victim"), "victim");
    // The planted link must not cost the roster its file either: all 32 bytes have to be there.
    EXPECT_EQ(data.Read("dat.sv").size(), 32u);
}

TEST_F(Profiles, LocalPlayersAreBoundByThePlayerKeysOnce)
{
    StoredProfile("Ann", "#YI v1.0\n[player]\n\"name\"=\"Ann\"\n\"id\"=\"100\"\n");
    StoredProfile("Ben", "#YI v1.0\n[player]\n\"name\"=\"Ben\"\n\"id\"=\"101\"\n");
    // Both keys name Ben in a different case than his profile. The first slot takes him, id 101;
    // the second may not take him again and falls to Ann, id 100.
    yc->config.SetString("game", "Player 1", "ben");
    yc->config.SetString("game", "Player 2", "BEN");
    roster().Load();
    // Both slots bound; the load then ensures one player.
    EXPECT_EQ(roster().GetLocalPlayerCount(), 1);
    EXPECT_EQ(roster().slotProfileIds[0], 101);
    EXPECT_EQ(roster().slotProfileIds[1], 100) << "Ben bound once, then the next human";
    roster().EnsureLocalPlayers(2);
    EXPECT_EQ(roster().GetLocalPlayerCount(), 2);
    EXPECT_EQ(roster().GetLocalProfile(1)->id, 100);
    // Slot 1 is selected and then cut off by going down to one player, so the selection must
    // return to 0 and not point past the count.
    roster().curSlot = 1;
    roster().EnsureLocalPlayers(1);
    EXPECT_EQ(roster().GetLocalPlayerCount(), 1);
    EXPECT_EQ(roster().curSlot, 0);
    EXPECT_EQ(roster().SelectSlot(0)->id, 101);
}

TEST_F(Profiles, AProfileWithoutRulesLoadsTheDefaultsAndSavesThemBack)
{
    StoredProfile("Ann", "#YI v1.0\n[player]\n\"name\"=\"Ann\"\n\"id\"=\"100\"\n");
    roster().Load();
    YPlayerProfile* p = roster().FindProfileById(100);
    ASSERT_NE(p, nullptr);
    const YGameRules& r = p->rules;
    EXPECT_EQ(r.aiPlayers, 2);
    EXPECT_EQ(r.time, 2);
    EXPECT_EQ(r.laps, 2);
    EXPECT_EQ(r.difficulty, 2);
    EXPECT_EQ(r.mode, 1);
    EXPECT_EQ(p->mode, 1) << "one key: the rules' mode";
    // Sums keep the check short: with flags of 0 or 1, a total of 5 means all five are on, and the
    // 0 below means all seven are off.
    EXPECT_EQ(r.gunTurrets + r.rocketTurrets + r.electroTurrets + r.weapons + r.items, 5);
    EXPECT_EQ(r.demolition + r.respawn + r.randStartpoint + r.itemsBack + r.glows + r.reverse + r.neutron, 0);
    // The values follow the declaration order of YGameRules, so a field added or moved there
    // shifts them.
    p->rules = YGameRules{3, 4, 0, 2, 0, 5, 1, 0, 1, 1, 1, 3, 0, 1, 1, 1, 1};
    // The profile and its rules share one mode key. Both are set to 5, so the saved value does not
    // depend on which is written last.
    p->mode = 5;
    p->Save();
    YGameRules back;
    // Reads from the profile's store in memory, not from disk, so this checks what Save put into
    // the store.
    back.Load(p->store);
    EXPECT_EQ(back.itemsBack + back.glows + back.reverse + back.neutron, 4);
    EXPECT_EQ(back.mode, 5);
    EXPECT_EQ(back.aiPlayers, 3);
    EXPECT_EQ(back.laps, 3);
}

TEST_F(Profiles, AReadOnlyDataFolderFailsTheSaveAndKeepsTheProfiles)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    roster().Load();
    // Both folders are locked because they fail separately: the data folder takes "dat.sv", the
    // root below it takes new profile folders.
    ASSERT_EQ(chmod(data.Path().c_str(), 0555), 0);
    ASSERT_EQ(chmod(Root().c_str(), 0555), 0);
    EXPECT_EQ(roster().SaveAll(), 0);
    // Creating still returns a valid index when no folder can be made; the null dir is what tells
    // such a profile apart.
    EXPECT_GE(roster().CreateProfile("New"), 0);
    EXPECT_EQ(roster().profiles.back()->dir, nullptr) << "kept in memory, no folder";
    // Write permission comes back before TearDown, which saves profiles and removes the folder.
    chmod(Root().c_str(), 0755);
    chmod(data.Path().c_str(), 0755);
}

// The same failure where permissions do not bind (the superuser): the roster
// file cannot be written because a folder stands in its place.
TEST_F(Profiles, ARosterFileThatCannotBeWrittenFailsTheSaveAndKeepsTheProfiles)
{
    ASSERT_EQ(roster().Load(), 1);
    const std::string store = data.Path() + "/dat.sv";
    // A file left by the load would make the mkdir fail, so it goes first. It may also be absent,
    // hence the unchecked result.
    std::remove(store.c_str());
    ASSERT_EQ(mkdir(store.c_str(), 0755), 0);
    EXPECT_EQ(roster().SaveAll(), 0);
    EXPECT_EQ(roster().profiles.size(), 21u);
    EXPECT_TRUE(IsDir(Root() + "Player_1")) << "the saved profiles stay";
    // The obstacle must still stand: a failed save may not clear it away to make room.
    EXPECT_TRUE(IsDir(store));
}

}  // namespace
