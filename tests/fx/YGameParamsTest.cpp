// The game parameter table: its shape, the rows given in full, the reward
// ids, the defaults and the configuration read.

#include "fx/YGameParams.h"

#include <cstring>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/YConfig.h"

namespace {

// Finds the first row with this key, or null. Headers are skipped because their key is a group
// title such as "Misc". For a key with two rows the second is never returned, so tests that need
// both walk the table themselves.
const YParamDesc* Row(const char* key)
{
    for (const YParamDesc& r : YGameParams::kRows)
        if (r.kind != kParamHeader && std::strcmp(r.key, key) == 0)
            return &r;
    return nullptr;
}

}  // namespace

TEST(YGameParams, TableShape)
{
    std::map<int, int> kinds;
    std::set<int> ids;
    std::map<int, int> rowsPerId;
    for (const YParamDesc& r : YGameParams::kRows) {
        ++kinds[r.kind];
        if (r.kind == kParamHeader) {
            // A header holds no value, so its id is -1 and it takes no part in the id and range
            // checks below.
            EXPECT_EQ(r.id, -1) << r.key;
            continue;
        }
        ASSERT_GE(r.id, 0) << r.key;
        ASSERT_LT(r.id, YGameParams::kValueCount) << r.key;
        ids.insert(r.id);
        ++rowsPerId[r.id];
        // The default must lie within its own limits, or clamping on load would change a value
        // that nobody had set.
        EXPECT_LE(r.min, r.def) << r.key;
        EXPECT_LE(r.def, r.max) << r.key;
        if (r.kind == kParamChoice) {
            EXPECT_NE(r.names, nullptr) << r.key;
        }
    }
    EXPECT_EQ(kinds[kParamHeader], 50);
    EXPECT_EQ(kinds[kParamFloat], 409);
    EXPECT_EQ(kinds[kParamInt], 33);
    EXPECT_EQ(kinds[kParamFlag], 4);
    EXPECT_EQ(kinds[kParamChoice], 10);
    // The four kinds with values make 409 + 33 + 4 + 10 = 456 rows. With 448 different ids, 8 rows
    // must share an id with another row.
    EXPECT_EQ(ids.size(), 448u);
    // These ids have no row. Together with the 448 used ones they make 451, which fits 450 as the
    // highest id in the cases of the next test.
    for (int gap : {176, 177, 318})
        EXPECT_EQ(ids.count(gap), 0u) << gap;
    // Counts the ids with exactly two rows. As there are 8 surplus rows, finding 8 such ids also
    // rules out an id with three.
    int doubled = 0;
    for (const auto& [id, n] : rowsPerId)
        doubled += n == 2;
    EXPECT_EQ(doubled, 8);
    EXPECT_STREQ(YGameParams::kRows[0].key, "Misc");
    EXPECT_STREQ(YGameParams::kRows[1].key, "DESTROYED_CAR_REMOVE");
    EXPECT_STREQ(YGameParams::kRows[YGameParams::kRowCount - 1].key, "AI_WRECK_DIST");
}

TEST(YGameParams, RowsGivenInFull)
{
    struct Case {
        const char* key;
        int kind, id;
        float min, max, def;
        // Null leaves the description of the row unchecked.
        const char* text;
    };
    const Case cases[] = {
        {"AMERICAN", kParamFlag, 0, 0, 1, 1, "On/off American locale"},
        {"BLINK_BIN", kParamFlag, 1, 0, 1, 1, "On/off binary blinking - otehrwise analog"},
        {"CHECK_INFO_TIME", kParamFloat, 6, 0, 1000, 10, "Delay between two informations about wrong checkpoint"},
        {"INFO_TIME", kParamFloat, 14, 0.1f, 10, 1, "How long info should be displayed"},
        {"ITEM_TIME", kParamFloat, 15, 0, 1000, 5, "Delay when item reappears"},
        {"ITEM_HEALTH_AMOUNT", kParamFloat, 16, 0, 1, 0.5f, "How much health is updated when you pick health item"},
        {"MESSAGE_SCALE", kParamFloat, 18, 0.1f, 10, 3, "Scale for messages"},
        {"RESCUE_A", kParamFloat, 19, 0, 10, 1, "Time delay after pressing rescue A button"},
        {"RESCUE_B", kParamFloat, 20, 0, 10, 2, nullptr},
        {"START_DELAY", kParamFloat, 34, 0, 60, 0, "Delay at the start (before the game starts)"},
        {"GIB_TIME0", kParamFloat, 47, 0, 10, 0.9f, "How long it is bright"},
        {"GIB_TIME1", kParamFloat, 49, 0, 10, 1.4f, "How long they left fire behind"},
        {"SPEED_SCALE", kParamFloat, 352, 0.1f, 10, 1, "Scale for speedometer"},
        {"DESTROYED_CAR_REMOVE", kParamFloat, 365, 0, 100, 0, nullptr},
        {"SIM_DRIVING", kParamFloat, 366, 0, 10, 0.1f, ""},
        {"CAN_CHANGE_PARAMS", kParamFlag, 367, 0, 1, 0, "Can Change params in menu"},
        {"AI_WRECK_DIST", kParamFloat, 368, 0, 2000, 100, "Wreck Dist"},
        {"FF_DELAY_PERIODIC", kParamFloat, 369, 0.05f, 1, 0.1f, "Delay for Force Feedback effect"},
        {"FF_DELAY_SPRING", kParamFloat, 370, 0.05f, 1, 0.1f, "Delay for Force Feedback effect"},
        {"TERRAIN_COLLIDE_SCALE", kParamInt, 392, 1, 10, 2, "How often test collision with terrain"},
        {"TERRAIN_COLLIDE_SCALE_AI", kParamInt, 393, 1, 10, 6, "How often test collision with terrain"},
        {"A_SCALE_LAUNCH_GUN_DIST", kParamFloat, 394, 0, 10, 1, nullptr},
        {"E_SCALE_LAUNCH_GUN_DIST", kParamFloat, 398, 0, 10, 1, nullptr},
        {"C_SCALE_LAUNCH_GUN_VAR", kParamFloat, 416, 0, 10, 1, nullptr},
        {"A_SCALE_LAUNCHER_GUN_SPEED", kParamFloat, 419, 0.1f, 10, 1, nullptr},
        {"B_SCALE_LAUNCH_ROCKET_TIME", kParamFloat, 428, 0, 10, 1, nullptr},
        {"C_SCALE_LAUNCHER_ROCKET_SPEED", kParamFloat, 441, 0, 10, 1, nullptr},
        {"A_SCALE_ENERGY_STATION_DIST", kParamFloat, 442, 0, 10, 1, nullptr},
        {"C_SCALE_ENERGY_STATION_DAMAGE_AMOUNT", kParamFloat, 450, 0, 10, 1, nullptr},
        // The race loop's sound rate: every 2 steps, at least every step.
        {"SOUND_UPD", kParamInt, 356, 1, 10, 2, nullptr},
    };
    for (const Case& c : cases) {
        const YParamDesc* r = Row(c.key);
        // Stops the test at an unknown key, since the checks below read through the pointer.
        ASSERT_NE(r, nullptr) << c.key;
        EXPECT_EQ(r->kind, c.kind) << c.key;
        EXPECT_EQ(r->id, c.id) << c.key;
        EXPECT_FLOAT_EQ(r->min, c.min) << c.key;
        EXPECT_FLOAT_EQ(r->max, c.max) << c.key;
        EXPECT_FLOAT_EQ(r->def, c.def) << c.key;
        if (c.text) {
            // The texts are compared character by character, so a changed description in the table
            // has to be changed here as well.
            EXPECT_STREQ(r->description, c.text) << c.key;
        }
    }
    // GUN_SPEED: two rows of id 66, defaults 100 and then 178.
    std::vector<const YParamDesc*> gun;
    // Row would return the first match only, so both rows are gathered here in table order.
    for (const YParamDesc& r : YGameParams::kRows)
        if (r.kind != kParamHeader && std::strcmp(r.key, "GUN_SPEED") == 0)
            gun.push_back(&r);
    ASSERT_EQ(gun.size(), 2u);
    EXPECT_EQ(gun[0]->id, 66);
    EXPECT_EQ(gun[1]->id, 66);
    EXPECT_FLOAT_EQ(gun[0]->def, 100.0f);
    EXPECT_FLOAT_EQ(gun[1]->def, 178.0f);
    // The constructor applies the rows from top to bottom, so the later default of 178 replaces
    // the 100 for the id they share. Swapping the two rows would change the default.
    EXPECT_FLOAT_EQ(YGameParams()[kGpGunSpeed], 178.0f);
}

TEST(YGameParams, RewardsFollowEachOtherByCategory)
{
    // The order of both lists is the order of the ids, so an entry must not be moved on its own.
    const char* const cats[4] = {"FOR_CAR_", "FOR_LAUNCHER_GUN_", "FOR_LAUNCHER_ROCKET_", "FOR_ENERGY_STATION_"};
    const char* const slots[7] = {"GUN_INC",      "ROCKET_INC", "AUTO_ROCKET_INC", "BOMB_INC",
                                  "ELECTRIC_INC", "TURBO_INC",  "HEALTH_INC"};
    const int base = Row("FOR_CAR_GUN_INC")->id;
    for (int c = 0; c < 4; ++c)
        for (int j = 0; j < 7; ++j) {
            const std::string key = std::string(cats[c]) + slots[j];
            int rows = 0;
            for (const YParamDesc& r : YGameParams::kRows)
                if (r.kind != kParamHeader && key == r.key) {
                    // Each category takes seven ids in a row. FOR_LAUNCHER_ROCKET_BOMB_INC has c =
                    // 2 and j = 3, which gives base + 17. Where a key has two rows, both must
                    // carry this id.
                    EXPECT_EQ(r.id, base + 7 * c + j) << key;
                    ++rows;
                }
            // The seven car rewards have two rows each. With GUN_SPEED they make up the eight
            // doubled ids of TableShape.
            EXPECT_EQ(rows, c == 0 ? 2 : 1) << key;
        }
}

TEST(YGameParams, DivisorsHaveMinimaAboveZero)
{
    // Load clamps to the row's minimum, so a minimum above zero keeps a configured 0 from reaching
    // a division. Row's result is used unchecked here, so a renamed key would crash the test
    // instead of failing it.
    for (const char* key : {"GIB_PART_TIME", "PART_SMOKE_SS", "PART_SMOKE_PRESS", "PART_GIB_PRESS"})
        EXPECT_GT(Row(key)->min, 0.0f) << key;
}

TEST(YGameParams, LoadAddsMissingKeysAndClamps)
{
    YConfig config;
    // 50 lies above this row's maximum of 10 and the 0 on the next line lies below its minimum of
    // 1, so one load covers both ends of the clamp.
    config.SetFloat("game", "TERRAIN_COLLIDE_SCALE_AI", 50.0f);
    config.SetFloat("game", "TERRAIN_COLLIDE_SCALE", 0.0f);
    // 3 and 2 reverse the order of the defaults 0.9 and 1.4, but each lies within its own 0 to 10.
    config.SetFloat("game", "GIB_TIME0", 3.0f);
    config.SetFloat("game", "GIB_TIME1", 2.0f);
    YGameParams p;
    // The result is 1 even though some values were clamped and most keys were missing.
    EXPECT_EQ(p.Load(config), 1);
    EXPECT_FLOAT_EQ(p[kGpTerrainCollideScale], 1.0f);
    EXPECT_FLOAT_EQ(p[kGpTerrainCollideScaleAi], 10.0f);
    // Links are not enforced.
    EXPECT_FLOAT_EQ(p[kGpGibTime0], 3.0f);
    EXPECT_FLOAT_EQ(p[kGpGibTime1], 2.0f);
    // A missing key is added with the row's default; GUN_SPEED with its first.
    EXPECT_FLOAT_EQ(p[kGpGunSpeed], 100.0f);
    // The fallback of -1 would come back if Load had not written the key into the configuration.
    // The first GUN_SPEED row adds it with 100, so the second row's 178 has no say, unlike in the
    // constructor.
    EXPECT_FLOAT_EQ(config.GetFloat("game", "GUN_SPEED", -1.0f), 100.0f);
    EXPECT_FLOAT_EQ(config.GetFloat("game", "ARROW_ANGLE", -1.0f), 0.5f);
    // Compared with the loaded value, so this check survives a change of the default in the table.
    EXPECT_FLOAT_EQ(config.GetFloat("game", "BOMB_FORCE_AMOUNT", -1.0f), p[kGpBombForceAmount]);
}

TEST(YGameParams, DefaultsGiveEveryRocketAndBombBlastItsParts)
{
    // Built without Load, so these are the table's own defaults, with the later row winning where
    // an id is doubled.
    const YGameParams p;
    for (int k = 2; k < 6; ++k) {
        const YBlastParamIds& b = kBlastParamIds[k];
        EXPECT_GT(p[b.smokeIntensity], 0.0f) << k;
        EXPECT_GT(p[b.stoneIntensity], 0.0f) << k;
        EXPECT_GT(p[b.sparkIntensity], 0.0f) << k;
        EXPECT_GT(p[b.gibsIntensity], 0.0f) << k;
        // The explosion intensity has to reach 1, while the other parts need only be above 0.
        EXPECT_GE(p[b.explosionIntensity], 1.0f) << k;
        EXPECT_GT(p[b.explosionSize], 0.0f) << k;
        EXPECT_GT(p[b.forceAmount], 0.0f) << k;
    }
}
