// The roster's mission set-up: a campaign mission's catalogue copy, free
// play's template and choices, and the values every mission gets.
#include "race/YPlayerRoster.h"

#include <string>

#include <gtest/gtest.h>

#include "core/YCatalog.h"
#include "core/YConfig.h"
#include "fx/YGameParams.h"
#include "race/YMissionDesc.h"
#include "race/YWeaponWorld.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/RootFixture.h"
#include "vehicles/YCarDesc.h"

namespace {

class RosterMission : public RootFixture<PlainRaceSession> {
protected:
    // One mission "m" of the given values in a catalogue of its own.
    void Mission(std::initializer_list<std::pair<const char*, float>> rows)
    {
        YConfig& c = yc->config;
        YConfigHandle h = c.OpenSection2("mission", "m", 1);
        for (const auto& r : rows)
            c.WriteFloatAt(h, r.first, r.second);
        // The catalogue is built from the configuration, so the rows have to be written before
        // this.
        catalogue.LoadMissions(app->host.DescMakerOf<YMissionDesc>());
        // A failed ASSERT leaves this helper only; the test that called it runs on.
        ASSERT_EQ(catalogue.Count(), 1);
    }
    float Value(int32_t slot) const { return current.Value(slot); }

    YCatalog catalogue;
    // The result of the set-up. Its name starts empty, so finding "m" there shows that the
    // catalogue's mission was copied in.
    YMissionDesc current{nullptr, ""};
    YGameParams game;
};

TEST_F(RosterMission, AJumpMissionGetsTurbo1000NoDamageScaleAndNoMap)
{
    // The values differ from the expected ones so that each override shows: turbo 5 and 3 both
    // become 1000, the damage scale 2 becomes 0, and NUM_ITEM_INV 4 becomes 0.
    Mission({{"GAME_MODE", 2},
             {"CAR_TURBO_MAX", 5},
             {"CAR_TURBO_START", 3},
             {"SCALE_CAR_DAMAGE_AMOUNT", 2},
             {"LAUNCHERS_MODE", 0},
             {"ENERGY_STATION", 0},
             {"NUM_ITEM_INV", 4}});
    // An index from 0 up picks a mission from the catalogue; -1, used further down, means free
    // play.
    app->session.roster.curMission = 0;
    app->session.roster.ApplyMissionSettings(catalogue, current, game);
    EXPECT_STREQ(current.name, "m");
    EXPECT_FLOAT_EQ(Value(57), 1000);  // CAR_TURBO_MAX
    EXPECT_FLOAT_EQ(Value(55), 1000);  // CAR_TURBO_START
    EXPECT_FLOAT_EQ(Value(31), 0);     // SCALE_CAR_DAMAGE_AMOUNT
    EXPECT_FLOAT_EQ(Value(37), 1);     // NO_MAP
    EXPECT_FLOAT_EQ(Value(kMisNumItemInv), 0);
}

TEST_F(RosterMission, ALapRaceKeepsItsMapAndGetsTheScalesOfItsLauncherTypes)
{
    Mission({{"GAME_MODE", 1},
             {"LAUNCH_GUN_TYPE", 4},
             {"LAUNCH_ROCKET_TYPE", 2},
             {"ENERGY_STATION_TYPE", 1},
             {"CAR_DEMOLITION_AMOUNT", 10},
             {"NUM_ITEM_WEAPON_BOMB", 3},
             {"NUM_ITEM_WEAPON_GUN", 2}});
    // The letter of the parameter follows the type, counted from A = 0: gun type 4 reads E, rocket
    // type 2 reads C, station type 1 reads B. The three numbers differ so that a mix-up between
    // them is noticed.
    game.value[398] = 7.0f;              // E_SCALE_LAUNCH_GUN_DIST
    game.value[441] = 6.0f;              // C_SCALE_LAUNCHER_ROCKET_SPEED
    game.value[446] = 5.0f;              // B_SCALE_ENERGY_STATION_FORCE_AMOUNT
    app->session.roster.curMission = 3;  // beyond the catalogue: its last mission
    app->session.roster.ApplyMissionSettings(catalogue, current, game);
    // The mission names no turbo maximum, so 10 is what a lap race has without one; the 1000
    // belongs to jump missions.
    EXPECT_FLOAT_EQ(Value(57), 10);
    EXPECT_FLOAT_EQ(Value(37), 0);
    // Slots 95, 98 and 102 have no row in the mission table, so the set-up is their source.
    EXPECT_FLOAT_EQ(Value(95), 7.0f);
    EXPECT_FLOAT_EQ(Value(98), 6.0f);
    EXPECT_FLOAT_EQ(Value(102), 5.0f);
    EXPECT_FLOAT_EQ(Value(32), 0) << "demolition: no collision damage scale";
    EXPECT_FLOAT_EQ(Value(kMisNumItemWeaponBomb), 0) << "bombs beside guns in a lap race";
}

// Looks a value up by its key. The fallback is -99 because -1 is a real result here, as for
// NUM_DAMAGE_SPHERES.
float Key(const YMissionDesc& d, const char* key) { return YWeaponWorld::MissionValue(d, key, -99.0f); }

TEST_F(RosterMission, FreePlayTakesMission71WhenTheTemplateIsMissingAndWritesItBack)
{
    Mission({{"GAME_MODE", 4}, {"REQ_TIME", 50}});
    // The setting must be absent at the start, or the 71 found later would not prove that the
    // set-up wrote it.
    ASSERT_EQ(yc->config.GetInt("mission", "schoolMission", -1), -1);
    app->session.roster.curMission = -1;
    app->session.roster.rules.mode = 1;
    app->session.roster.ApplyMissionSettings(catalogue, current, game);
    EXPECT_STREQ(current.name, "m") << "71 clamped to the one mission";
    // The number asked for is stored, not the index 0 it was clamped to.
    EXPECT_EQ(yc->config.GetInt("mission", "schoolMission", -1), 71);
    EXPECT_FLOAT_EQ(Key(current, "GAME_MODE"), 1) << "the rules' mode over the template's";
    // The template's time limit of 50 does not carry over into free play.
    EXPECT_FLOAT_EQ(Key(current, "REQ_TIME"), 0);
}

TEST_F(RosterMission, FreePlayRowsByMode)
{
    // Opponents, gun turrets only, a station, no weapons, demolition,
    // respawn, reverse, items back, neutron, the most laps, a time beyond
    // the table.
    Mission({{"LAP_COUNT", 7}, {"REQ_TIME", 50}, {"SCALE_CAR_DAMAGE_AMOUNT", 2}});
    struct Row {
        int mode;
        float ai, spheres, launchers, guns, bombs, demolition, randomStart, lapTime, lapMode, itemBack, lapCount,
            damageScale, reqPoints, noMap;
    };
    // The same choices give different results by mode. The lap choice counts in mode 1 alone: 3
    // picks 5 laps, mode 0 gets 0, and the others keep the template's 7. Time choice 9 ends at 600
    // in modes 2 to 5. Demolition shows in modes 3 and 5, with amount 10 and damage scale 3. Modes
    // 2 and 5 run without launchers and map.
    const Row rows[] = {
        {0, 3, -1, 2, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0},    {1, 3, -1, 2, 0, 0, 0, 0, 0, 1, 0, 5, 1, 0, 0},
        {2, 0, 0, 0, 0, 0, 0, 1, 600, 0, 0, 7, 0, 0, 1},   {3, 3, -1, 2, 1, 20, 10, 1, 600, 0, 0, 7, 3, 0, 0},
        {4, 3, -1, 2, 1, 20, 0, 1, 600, 0, 0, 7, 1, 0, 0}, {5, 3, 0, 0, 0, 0, 10, 1, 600, 0, 0, 7, 3, 10000000, 1},
    };
    for (const Row& w : rows) {
        SCOPED_TRACE(w.mode);
        YGameRules& r = app->session.roster.rules;
        // Starts from fresh rules so that no choice leaks from one mode into the next.
        r = YGameRules{};
        r.mode = w.mode;
        r.aiPlayers = 3;
        // Turret choices count one above the launcher type, with 0 for none: 2 here must come out
        // as LAUNCH_GUN_TYPE 1.
        r.gunTurrets = 2;
        r.rocketTurrets = 0;
        r.electroTurrets = 1;
        r.weapons = 0;
        r.demolition = 1;
        r.respawn = 1;
        r.laps = 3;
        r.time = 9;
        r.itemsBack = 1;
        r.reverse = 1;
        r.neutron = 1;
        yc->config.SetInt("mission", "schoolMission", 1);
        app->session.roster.curMission = -1;
        app->session.roster.ApplyMissionSettings(catalogue, current, game);
        EXPECT_FLOAT_EQ(Key(current, "GAME_MODE"), w.mode);
        EXPECT_FLOAT_EQ(Key(current, "NUM_AI_PLAYERS"), w.ai);
        EXPECT_FLOAT_EQ(Key(current, "NUM_DAMAGE_SPHERES"), w.spheres);
        EXPECT_FLOAT_EQ(Key(current, "LAUNCHERS_MODE"), w.launchers);
        // Where launchers are off the key is compared with itself, so the type is really checked
        // in modes 0, 1, 3 and 4.
        EXPECT_FLOAT_EQ(Key(current, "LAUNCH_GUN_TYPE"), w.launchers ? 1 : Key(current, "LAUNCH_GUN_TYPE"));
        EXPECT_FLOAT_EQ(Key(current, "CAR_WITH_GUNS"), w.guns);
        EXPECT_FLOAT_EQ(Key(current, "NUM_ITEM_WEAPON_GUN"), w.guns ? 20 : 0);
        EXPECT_FLOAT_EQ(Key(current, "NUM_ITEM_WEAPON_BOMB"), w.bombs);
        EXPECT_FLOAT_EQ(Key(current, "CAR_DEMOLITION_AMOUNT"), w.demolition);
        // Demolition switches the collision damage scale off; the other modes have it at 1.
        EXPECT_FLOAT_EQ(Key(current, "SCALE_CAR_DAMAGE_COLLISION_AMOUNT"), w.demolition ? 0 : 1);
        EXPECT_FLOAT_EQ(Key(current, "RANDOM_START"), w.randomStart);
        EXPECT_FLOAT_EQ(Key(current, "LAP_TIME"), w.lapTime);
        EXPECT_FLOAT_EQ(Key(current, "LAP_MODE"), w.lapMode);
        EXPECT_FLOAT_EQ(Key(current, "ITEM_BACK"), w.itemBack);
        EXPECT_FLOAT_EQ(Key(current, "LAP_COUNT"), w.lapCount);
        EXPECT_FLOAT_EQ(Key(current, "SCALE_CAR_DAMAGE_AMOUNT"), w.damageScale);
        EXPECT_FLOAT_EQ(Key(current, "REQ_POINTS"), w.reqPoints);
        EXPECT_FLOAT_EQ(Key(current, "NO_MAP"), w.noMap);
        EXPECT_FLOAT_EQ(Key(current, "CAR_RESPAWN_TIME"), 2);
        EXPECT_FLOAT_EQ(Key(current, "REQ_TIME"), 0);
    }
}

TEST_F(RosterMission, FreePlayTimeAndLapChoicesAreClampedToTheirTables)
{
    Mission({});
    struct Case {
        int mode, time, laps;
        const char* key;
        float want;
    };
    // The choices are table indices. Time -1 takes the first entry, 60, and 9 the last, 600, while
    // 3 is in range and gives 180. Laps -4 gives 1, 8 gives 5, and 1 gives 2. Mode 3 exposes the
    // time and mode 1 the laps, so the other choice stays 0.
    const Case cases[] = {{3, -1, 0, "LAP_TIME", 60}, {3, 9, 0, "LAP_TIME", 600}, {3, 3, 0, "LAP_TIME", 180},
                          {1, 0, -4, "LAP_COUNT", 1}, {1, 0, 8, "LAP_COUNT", 5},  {1, 0, 1, "LAP_COUNT", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.time) + " " + std::to_string(c.laps));
        app->session.roster.rules = YGameRules{};
        app->session.roster.rules.mode = c.mode;
        app->session.roster.rules.time = c.time;
        app->session.roster.rules.laps = c.laps;
        app->session.roster.curMission = -1;
        app->session.roster.ApplyMissionSettings(catalogue, current, game);
        EXPECT_FLOAT_EQ(Key(current, c.key), c.want);
    }
}

TEST_F(RosterMission, TheQuickRaceOpponentsTakeTheMissionsCountAndThePlayersCarInTurnedVariants)
{
    YConfig& c = yc->config;
    // One car with three variants, enough for the turn through them to wrap once.
    YConfigHandle var = c.OpenSection3("car", "c1", "var", 1);
    for (const char* v : {"a", "b", "c"})
        c.WriteFloatAt(c.OpenChild(var, v, 1), "varId", 0);
    YCatalog cars;
    cars.LoadCars(app->host.DescMakerOf<YCarDesc>());
    ASSERT_EQ(cars.Count(), 1);
    const struct {
        // Counts of 5 and -1 are held to 3 and 0. Two local players leave room for 2 opponents in
        // the third row, and for none in the fourth, in mode 5.
        int32_t gameType, locals, mode, ai, count;
    } rows[] = {
        {0, 1, 1, 3, 3}, {0, 1, 1, 5, 3}, {1, 2, 1, 3, 2}, {0, 2, 5, 3, 0}, {0, 1, 5, 2, 2}, {0, 1, 1, -1, 0},
    };
    YPlayerRoster& r = app->session.roster;
    // Has to come before the next line, which uses the first local profile without a null check.
    r.EnsureLocalPlayers(1);
    r.GetLocalProfile(0)->curCar = 0;
    for (const auto& row : rows) {
        YMissionDesc m{nullptr, ""};
        m.values[kMisGameMode] = static_cast<float>(row.mode);
        m.values[kMisNumAiPlayers] = static_cast<float>(row.ai);
        r.playType = row.gameType;
        // Sets the number directly: the choice of opponents needs the count, not a second profile.
        r.localCount = row.locals;
        r.ChooseQuickOpponents(m, cars);
        ASSERT_EQ(r.aiCount, row.count) << "NUM_AI_PLAYERS " << row.ai << " mode " << row.mode;
        for (int32_t k = 0; k < r.aiCount; ++k) {
            EXPECT_EQ(r.aiDriverIds[k], k);
            EXPECT_STRNE(YPlayerRoster::BuiltInName(k), "");
            EXPECT_EQ(r.aiCars[k], 0);
            // Variants start one past 0 and wrap: opponents 0, 1 and 2 get 1, 2 and 0.
            EXPECT_EQ(r.aiVariants[k], (k + 1) % 3);
        }
    }
    EXPECT_STREQ(YPlayerRoster::BuiltInName(0), "Dorian");
    EXPECT_STREQ(YPlayerRoster::BuiltInName(19), "Austin");
    // One past the last driver gives an empty string, not null, so callers can compare it as text.
    EXPECT_STREQ(YPlayerRoster::BuiltInName(20), "");
}

}  // namespace
