// The roster's mission set-up of a campaign mission: the catalogue copy and
// the values every mission gets.
#include "race/YPlayerRoster.h"

#include <gtest/gtest.h>

#include "core/YCatalog.h"
#include "core/YConfig.h"
#include "fx/YGameParams.h"
#include "race/YMissionDesc.h"
#include "tests/support/AppFixture.h"

namespace {

class RosterMission : public AppFixture {
protected:
    // One mission "m" of the given values in a catalogue of its own.
    void Mission(std::initializer_list<std::pair<const char*, float>> rows)
    {
        YConfig& c = yc->config;
        YConfigHandle h = c.OpenSection2("mission", "m", 1);
        for (const auto& r : rows)
            c.WriteFloatAt(h, r.first, r.second);
        catalogue.LoadMissions(app->DescMakerOf<YMissionDesc>());
        ASSERT_EQ(catalogue.Count(), 1);
    }
    float Value(int32_t slot) const { return current.Value(slot); }

    YCatalog catalogue;
    YMissionDesc current{nullptr, ""};
    YGameParams game{nullptr};
};

TEST_F(RosterMission, AJumpMissionGetsTurbo1000NoDamageScaleAndNoMap)
{
    Mission({{"GAME_MODE", 2}, {"CAR_TURBO_MAX", 5}, {"CAR_TURBO_START", 3}, {"SCALE_CAR_DAMAGE_AMOUNT", 2},
             {"LAUNCHERS_MODE", 0}, {"ENERGY_STATION", 0}, {"NUM_ITEM_INV", 4}});
    app->roster.curMission = 0;
    app->roster.ApplyMissionSettings(catalogue, current, game);
    EXPECT_STREQ(current.name, "m");
    EXPECT_FLOAT_EQ(Value(57), 1000);  // CAR_TURBO_MAX
    EXPECT_FLOAT_EQ(Value(55), 1000);  // CAR_TURBO_START
    EXPECT_FLOAT_EQ(Value(31), 0);     // SCALE_CAR_DAMAGE_AMOUNT
    EXPECT_FLOAT_EQ(Value(37), 1);     // NO_MAP
    EXPECT_FLOAT_EQ(Value(kMisNumItemInv), 0);
}

TEST_F(RosterMission, ALapRaceKeepsItsMapAndGetsTheScalesOfItsLauncherTypes)
{
    Mission({{"GAME_MODE", 1}, {"LAUNCH_GUN_TYPE", 4}, {"LAUNCH_ROCKET_TYPE", 2}, {"ENERGY_STATION_TYPE", 1},
             {"CAR_DEMOLITION_AMOUNT", 10}, {"NUM_ITEM_WEAPON_BOMB", 3}, {"NUM_ITEM_WEAPON_GUN", 2}});
    game.value[398] = 7.0f;  // E_SCALE_LAUNCH_GUN_DIST
    game.value[441] = 6.0f;  // C_SCALE_LAUNCHER_ROCKET_SPEED
    game.value[446] = 5.0f;  // B_SCALE_ENERGY_STATION_FORCE_AMOUNT
    app->roster.curMission = 3;  // beyond the catalogue: its last mission
    app->roster.ApplyMissionSettings(catalogue, current, game);
    EXPECT_FLOAT_EQ(Value(57), 10);
    EXPECT_FLOAT_EQ(Value(37), 0);
    EXPECT_FLOAT_EQ(Value(95), 7.0f);
    EXPECT_FLOAT_EQ(Value(98), 6.0f);
    EXPECT_FLOAT_EQ(Value(102), 5.0f);
    EXPECT_FLOAT_EQ(Value(32), 0) << "demolition: no collision damage scale";
    EXPECT_FLOAT_EQ(Value(kMisNumItemWeaponBomb), 0) << "bombs beside guns in a lap race";
}

TEST_F(RosterMission, FreePlayLeavesTheCurrentMissionAlone)
{
    Mission({{"GAME_MODE", 1}});
    app->roster.curMission = -1;
    app->roster.ApplyMissionSettings(catalogue, current, game);
    EXPECT_STREQ(current.name, "");
}

}  // namespace
