// The renderer settings read from the configuration store.

#include <gtest/gtest.h>

#include "tests/render/RecordingRend.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/TempDir.h"

namespace {

// Pairs a stored key with the member it fills, so that one loop can check all the integer
// settings. def is the value expected in the member when the store has no such key.
struct IntSetting {
    const char* section;
    const char* key;
    int32_t YRendSettings::*field;
    int32_t def;
};
struct FloatSetting {
    const char* section;
    const char* key;
    float def;
    // A getter instead of a member pointer, because C++ has no pointer to member for a single
    // element of an array such as particleAmount.
    float (*get)(const YRendSettings&);
};

// mipMode and mipModeB share one key, so a single stored value has to reach both members.
const IntSetting kIntSettings[] = {
    {"particles", "amount", &YRendSettings::particleLevel, 3},
    {"text", "env", &YRendSettings::env, 1},
    {"rend", "specialEffects", &YRendSettings::specialEffects, 1},
    {"rend", "gamma", &YRendSettings::gamma, 10},
    {"rend", "brightness", &YRendSettings::brightness, 10},
    {"rend", "contrast", &YRendSettings::contrast, 10},
    {"rend", "lens", &YRendSettings::lens, 1},
    {"text", "micro", &YRendSettings::micro, 1},
    {"text", "damage", &YRendSettings::damage, 1},
    {"rend", "dither", &YRendSettings::dither, 1},
    {"rend", "HL", &YRendSettings::hl, 1},
    {"rend", "useCubeMaps", &YRendSettings::useCubeMaps, 1},
    {"text", "16bits", &YRendSettings::textures16, 0},
    {"text", "16bitsDither", &YRendSettings::textures16Dither, 1},
    {"rend", "objectsLighted", &YRendSettings::objectsLighted, 1},
    {"rend", "floatColor", &YRendSettings::floatColor, 1},
    {"text", "mipMode", &YRendSettings::mipMode, 2},
    {"text", "mipMode", &YRendSettings::mipModeB, 2},
    {"text", "mipMode2D", &YRendSettings::mipMode2D, 2},
    {"text", "minMode", &YRendSettings::minMode, 1},
    {"text", "magMode", &YRendSettings::magMode, 1},
    {"rend", "usePresets", &YRendSettings::usePresets, 1},
    {"screenShot", "samples", &YRendSettings::screenshotSamples, 1},
    {"rend", "autoMicro", &YRendSettings::autoMicro, 1},
};

const FloatSetting kFloatSettings[] = {
    {"particles", "amount1", 1.0f, [](const YRendSettings& s) { return s.particleAmount[0]; }},
    {"particles", "amount2", 2.5f, [](const YRendSettings& s) { return s.particleAmount[1]; }},
    {"particles", "amount3", 4.0f, [](const YRendSettings& s) { return s.particleAmount[2]; }},
    {"text", "anisotropic", 8.0f, [](const YRendSettings& s) { return s.anisotropic; }},
    {"rend", "autoMicroScale", 0.5f, [](const YRendSettings& s) { return s.autoMicroScale; }},
};

}  // namespace

TEST(YRendSettingsTest, DefaultsAreReadAndWrittenToTheStore)
{
    TestHost host;
    RecordingRend rend(&host);
    // Nonzero values put in beforehand show that ReadSettings() resets these three itself and does
    // not just find them at 0.
    rend.Settings().singleTexture = 1;
    rend.Settings().multitexture = 1;
    rend.Settings().preTransform = 5;
    rend.ReadSettings(0);
    for (const IntSetting& s : kIntSettings) {
        EXPECT_EQ(rend.Settings().*s.field, s.def) << s.key;
        // The store starts without these keys, so finding one afterwards means that reading the
        // setting also wrote its default there.
        EXPECT_STRNE(host.config.GetString(s.section, s.key, "missing"), "missing") << s.key;
    }
    for (const FloatSetting& s : kFloatSettings) {
        EXPECT_EQ(s.get(rend.Settings()), s.def) << s.key;
        EXPECT_STRNE(host.config.GetString(s.section, s.key, "missing"), "missing") << s.key;
    }
    EXPECT_EQ(rend.Settings().singleTexture, 0);
    EXPECT_EQ(rend.Settings().multitexture, 0);
    EXPECT_EQ(rend.Settings().preTransform, 0);
    // Outside a race the LOD bias is 0 and its key is not created.
    EXPECT_EQ(rend.Settings().lodBias, 0.0f);
    EXPECT_STREQ(host.config.GetString("text", "LODBias", "missing"), "missing");
}

TEST(YRendSettingsTest, StoredValuesWithClampsAndOverrides)
{
    TestHost host;
    // The LOD bias comes from the store only while a race runs; without this flag it would stay 0
    // whatever is stored below.
    host.raceRunning = true;
    host.config.SetInt("particles", "amount", 7);
    host.config.SetFloat("text", "LODBias", -1.5f);
    host.config.SetInt("text", "env", 1);
    host.config.SetInt("rend", "gamma", 14);
    RecordingRend rend(&host);
    // This flag has to be set before reading, as it overrides env: the store says 1, the setting
    // becomes 0 and the stored value is left alone.
    rend.Settings().voodoo2 = 1;
    rend.ReadSettings(0);
    EXPECT_EQ(rend.Settings().particleLevel, 3);
    EXPECT_EQ(host.config.GetInt("particles", "amount", 0), 7);  // the store keeps what was written
    EXPECT_EQ(rend.Settings().lodBias, -1.5f);
    EXPECT_EQ(rend.Settings().env, 0);  // a Voodoo2 has no environment mapping
    EXPECT_EQ(host.config.GetInt("text", "env", 0), 1);
    EXPECT_EQ(rend.Settings().gamma, 14);

    // The level is held between 0 and 3: 7 came down to 3 above, and -2 goes up to 0. The limits
    // apply on a refresh too.
    host.config.SetInt("particles", "amount", -2);
    rend.ReadSettings(1);
    EXPECT_EQ(rend.Settings().particleLevel, 0);
}

TEST(YRendSettingsTest, RefreshReadsOnlyTheLiveSettings)
{
    TestHost host;
    RecordingRend rend(&host);
    // The full read fills in the defaults first. Each value stored afterwards differs from its
    // default, so a setting still at its default after the refresh was not read again.
    rend.ReadSettings(0);
    host.config.SetInt("screenShot", "samples", 8);
    host.config.SetInt("text", "minMode", 0);
    host.config.SetInt("rend", "lens", 0);
    host.config.SetInt("rend", "specialEffects", 0);
    host.config.SetInt("rend", "contrast", 3);
    rend.ReadSettings(1);
    EXPECT_EQ(rend.Settings().screenshotSamples, 1);
    EXPECT_EQ(rend.Settings().minMode, 1);
    EXPECT_EQ(rend.Settings().lens, 1);
    EXPECT_EQ(rend.Settings().specialEffects, 0);
    EXPECT_EQ(rend.Settings().contrast, 3);
}

TEST(YRendSettingsTest, SixteenBitTexturesCanFollowTheDisplay)
{
    for (int bpp : {16, 32}) {
        TestHost host;
        host.config.SetInt("text", "16bits", -1);
        RecordingRend rend(&host);
        // With -1 in the store the display depth decides, so the mode has to be there before the
        // settings are read: 16 bits give 1, 32 bits give 0.
        rend.AddMode(new YDisplayMode(800, 600, bpp, 60, 0));
        rend.ReadSettings(0);
        EXPECT_EQ(rend.Settings().textures16, bpp == 16 ? 1 : 0) << bpp;
    }
}

TEST(YRendSettingsTest, DemoDataKeepsMultisamplingAndAnisotropyOff)
{
    // The software renderer loses frame rate to either (bench_gl): the demo
    // data turns both off.
    TempDir dir;
    ASSERT_TRUE(CopyDemoConfig(dir.Path()));
    TestHost host;
    ASSERT_EQ(host.config.LoadTextDir((dir.Path() + "/").c_str(), 0), 1);
    // The fallback of 1 makes a missing key fail here as well.
    EXPECT_EQ(host.config.GetInt("rend", "antialias", 1), 0);
    RecordingRend rend(&host);
    rend.ReadSettings(0);
    // A value of 1 means no anisotropic filtering. Without a key in the demo data the built-in
    // default of 8 would show up here.
    EXPECT_EQ(rend.Settings().anisotropic, 1.0f);
}
