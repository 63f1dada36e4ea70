// The mission descriptor: its table, the demo missions read from the
// configuration, the copy, and the list of allowed level variants.
#include "race/YMissionDesc.h"

#include <set>

#include "tests/race/RaceLevelKit.h"

namespace {

// Header rows hold no value, so they are counted and skipped. That leaves 129 - 17 = 112 rows
// whose ids index the value array: two rows with the same id would overwrite each other, and an id
// at or past kValueCount would fall outside it.
TEST(MissionTable, HasItsRowsAndLeavesTheSetUpsIdsFree)
{
    int headers = 0;
    std::set<int> ids;
    for (int i = 0; i < kMissionParamRows; ++i) {
        const YParamDesc& d = kMissionParams[i];
        if (d.kind == kParamHeader) {
            ++headers;
            continue;
        }
        EXPECT_TRUE(ids.insert(d.id).second) << d.key;
        EXPECT_LT(d.id, YMissionDesc::kValueCount);
    }
    EXPECT_EQ(kMissionParamRows, 129);
    EXPECT_EQ(headers, 17);
    // Ids the table must not claim. The roster tests read 95, 98 and 102 after the set-up has
    // filled them from the game parameters; a table row with such an id would share its slot.
    for (int free : {69, 72, 75, 78, 81, 84, 93, 94, 95, 96, 97, 98, 101, 102, 103})
        EXPECT_EQ(ids.count(free), 0u) << free;
}

TEST_F(RaceLevelTest, DemoMissionsReadTheirValuesAndAllowTheirLevel)
{
    YMissionDesc race(nullptr, "race1"), arena(nullptr, "rustpit1");
    ASSERT_EQ(race.ReadFrom(config, config.OpenSection2("mission", "race1", 0)), 1);
    ASSERT_EQ(arena.ReadFrom(config, config.OpenSection2("mission", "rustpit1", 0)), 1);
    EXPECT_STREQ(race.displayName, "Loop Race");
    EXPECT_EQ(race.IntValue(kMisGameMode), kModeLap);
    EXPECT_EQ(race.IntValue(kMisLapCount), 2);
    EXPECT_EQ(arena.IntValue(kMisGameMode), kModeArena);
    // The demo writes every key: the others at their defaults.
    EXPECT_FLOAT_EQ(race.Value(kMisLaunchersMode), 0.0f);
    EXPECT_FLOAT_EQ(race.Value(kMisLapTime), 0.0f);
    EXPECT_FLOAT_EQ(race.Value(kMisNumItemTurbo), -1.0f);
    EXPECT_FLOAT_EQ(race.Value(kMisCarWithGuns), 1.0f);
    EXPECT_STREQ(race.descBegin, "");
    // The catalogue's order: "arena" is level 1, "loop" level 2.
    EXPECT_EQ(IsLevelInList(race, 1, 0), 1);
    // The second argument is an index from zero: 0 is "arena" and 1 is "loop".
    EXPECT_EQ(IsLevelInList(race, 0, 0), 0);
    EXPECT_EQ(IsLevelInList(arena, 0, 0), 1);
    EXPECT_EQ(IsLevelInList(arena, 1, 0), 0);
    // Values out of range are clamped.
    config.WriteFloatAt(config.OpenSection2("mission", "race1", 0), "LAP_COUNT", 1000.0f);
    // Reading into the same descriptor replaces the 2 read earlier, and the copy made below
    // carries the clamped 100.
    race.ReadFrom(config, config.OpenSection2("mission", "race1", 0));
    EXPECT_EQ(race.IntValue(kMisLapCount), 100);
    YMissionDesc copy(nullptr, "x");
    copy.CopyFrom(race);
    EXPECT_STREQ(copy.name, "race1");
    EXPECT_STREQ(copy.levels, race.levels);
    // Compares addresses, not text: the copy needs a buffer of its own.
    EXPECT_NE(copy.levels, race.levels);
    EXPECT_EQ(copy.IntValue(kMisLapCount), 100);
}

TEST(MatchLevelList, ItemsAndPairs)
{
    // A null or empty list allows any level. "2" accepts any m, "2:1" needs both numbers to match.
    // Numbers are compared whole, so "12" does not admit 1, and twenty digits match nothing. The
    // space in "1, 2" keeps its second item from matching 2.
    const struct {
        const char* text;
        int n, m, allowed;
    } cases[] = {
        {nullptr, 5, 5, 1},
        {"", 3, 1, 1},
        {"2", 2, 7, 1},
        {"2", 3, 1, 0},
        {"2:1", 2, 1, 1},
        {"2:1", 2, 2, 0},
        {"1:1,3:2", 1, 1, 1},
        {"1:1,3:2", 3, 2, 1},
        {"1:1,3:2", 3, 1, 0},
        {"1:1,3:2", 1, 2, 0},
        {"1, 2", 1, 4, 1},
        {"1, 2", 2, 1, 0},
        {":1", 1, 1, 0},
        {",1", 1, 1, 0},
        {"12", 12, 1, 1},
        {"12", 1, 1, 0},
        {"99999999999999999999", 1, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchLevelList(c.text, c.n, c.m), c.allowed)
            << (c.text ? c.text : "(null)") << " " << c.n << ":" << c.m;
}

}  // namespace

TEST_F(RaceLevelTest, TheArenaMissionKeepsTheValuesItsWriterGaveIt)
{
    YMissionDesc arena(nullptr, "rustpit1");
    ASSERT_EQ(arena.ReadFrom(config, config.OpenSection2("mission", "rustpit1", 0)), 1);
    // Finds the id through the table by key text, passing over rows with a negative id.
    auto value = [&](const char* key) {
        for (const YParamDesc& d : kMissionParams)
            if (d.id >= 0 && std::string(d.key) == key)
                return arena.Value(d.id);
        // No row expects -999, so a misspelt key fails its comparison.
        return -999.0f;
    };
    const struct {
        const char* key;
        float v;
    } rows[] = {{"LAUNCHERS_RESPAWN_TIME", 10}, {"LAUNCHERS_MODE", 1}, {"ENERGY_STATION", 1}, {"CAR_ROCKET_START", 20},
                {"CAR_ELECTRIC_START", 5},      {"NUM_AI_PLAYERS", 3}, {"GAME_MODE", 5}};
    for (const auto& r : rows)
        EXPECT_FLOAT_EQ(value(r.key), r.v) << r.key;
}
