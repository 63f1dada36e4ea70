/*
 * Runs one table of parameter rows through setting defaults, loading from config sections one to
 * three levels deep, and loading from a choice of section handles. A row's id is the slot of the
 * value array it fills, so rows sharing an id overwrite each other in table order. Values are
 * clamped to the row's range on their way into the array.
 */
#include "core/YParamDesc.h"

#include <gtest/gtest.h>

#include "core/YConfig.h"

namespace {

const char* const kSounds[] = {"NONE", "COLLISION1", nullptr};

// The header row has id -1: it fills no slot and no config key is made for it. The last number
// picks the handle in LoadSelected.
const YParamDesc kTable[] = {
    {kParamHeader, -1, "Auto rescue", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamFloat, 0, "speed", "top speed", 0, 10, 0.5f, -1, -1, nullptr, 0},
    {kParamFlag, 1, "enabled", "", 0, 1, 0, -1, -1, nullptr, 1},
    {kParamChoice, 2, "sound", "", 0, 1, 1, -1, -1, kSounds, 5},
    {kParamInt, 3, "count", "", -5, 5, 2, -1, -1, nullptr, -1},
    {kParamInt, 3, "count2", "", -5, 5, 4, -1, -1, nullptr, 0},  // same id: this row wins
};
const int kRows = sizeof kTable / sizeof kTable[0];

}  // namespace

TEST(YParamDesc, DefaultsAndClampedLoads)
{
    float v[4] = {-1, -1, -1, -1};
    YParamDesc::SetDefaults(v, 4, kTable, kRows);
    EXPECT_FLOAT_EQ(v[0], 0.5f);
    EXPECT_FLOAT_EQ(v[3], 4.0f);

    struct Case {
        const char* stored;
        float want;
    } cases[] = {{"25", 10}, {"-3", 0}, {"7.5", 7.5f}, {nullptr, 0.5f}};
    for (const Case& c : cases) {
        YConfig cfg;
        if (c.stored)
            cfg.SetString("ai", "speed", c.stored);
        cfg.SetString("ai", "enabled", "3");
        YParamDesc::Load(cfg, "ai", v, 4, kTable, kRows);
        EXPECT_FLOAT_EQ(v[0], c.want) << (c.stored ? c.stored : "missing");
        EXPECT_FLOAT_EQ(v[1], 1.0f);
        // Clamping changes only the array: "25" stays in the config while v[0] is 10. A missing
        // key is written back with its default.
        EXPECT_STREQ(cfg.GetString("ai", "speed", ""), c.stored ? c.stored : "0.5");
        EXPECT_EQ(cfg.OpenSection2("ai", "Auto rescue", 0), nullptr);
        EXPECT_STREQ(cfg.GetString("ai", "Auto rescue", "absent"), "absent");
    }

    YConfig cfg;
    cfg.SetString2("car", "a", "speed", "3");
    YParamDesc::Load2(cfg, "car", "a", v, 4, kTable, kRows);
    EXPECT_FLOAT_EQ(v[0], 3.0f);
    cfg.SetString("x", "dummy", "");
    YConfigSection* s = cfg.OpenSection3("x", "y", "z", 1);
    cfg.WriteFloatAt(s, "speed", 9);
    YParamDesc::Load3(cfg, "x", "y", "z", v, 4, kTable, kRows);
    EXPECT_FLOAT_EQ(v[0], 9.0f);
}

TEST(YParamDesc, LoadSelectedClampsTheSelector)
{
    YConfig cfg;
    YConfigSection* h[3] = {cfg.OpenSection("h0", 1), cfg.OpenSection("h1", 1), cfg.OpenSection("h2", 1)};
    for (int i = 0; i < 3; ++i) {
        cfg.WriteFloatAt(h[i], "speed", static_cast<float>(i + 1));
        // The values tell the handles apart: enabled is 1 only in h1, and sound is 1 only in h2.
        cfg.WriteFloatAt(h[i], "enabled", i == 1 ? 1.0f : 0.0f);
        cfg.WriteFloatAt(h[i], "sound", i == 2 ? 1.0f : 0.0f);
        cfg.WriteFloatAt(h[i], "count2", static_cast<float>(-i));
    }
    float v[4] = {};
    YParamDesc::LoadSelected(cfg, h, v, 4, kTable, kRows);
    EXPECT_FLOAT_EQ(v[0], 1.0f);                          // selector 0
    EXPECT_FLOAT_EQ(v[1], 1.0f);                          // selector 1
    EXPECT_FLOAT_EQ(v[2], 1.0f);                          // selector 5 reads the third handle
    EXPECT_FLOAT_EQ(v[3], 0.0f);                          // the later row of id 3 wins, selector 0
    EXPECT_STREQ(cfg.GetString("h0", "count", ""), "2");  // selector -1 read the first handle
}
