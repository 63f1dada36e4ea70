// The level environment: its table, the defaults after Reset, reading the
// demo levels' rows from the sections they name, the wind, the lighting
// derived for the global light and the renderer's record.
#include "race/YLevelEnv.h"

#include <cmath>
#include <set>

#include "fx/YMarkerObjects.h"
#include "render/YRendEnvironment.h"
#include "scene/YSceneNode.h"
#include "tests/race/RaceLevelKit.h"

namespace {

// Checks the level environment from its parameter table upwards: the ids and ranges of the rows,
// the values after construction, the rows read from configuration sections, and the wind, light
// and renderer settings that come out of them. The first three tests need no level; the others use
// the RaceLevelTest fixture with its configuration, host and level. Loading fills env.values,
// which is indexed by id, and GetWind and Update work from it. Values set by hand must therefore
// be written after a load and before the call that uses them.
TEST(LevelEnvTable, RowsCoverEveryIdButNineteenOnce)
{
    int headers = 0;
    std::set<int> ids;
    for (int i = 0; i < kLevelEnvParamRows; ++i) {
        const YParamDesc& d = kLevelEnvParams[i];
        // Header rows only divide the table, so they are left out of the id and range checks: 147
        // rows less 10 headers leave 137.
        if (d.kind == kParamHeader) {
            ++headers;
            continue;
        }
        // insert reports false in second when the id is already in the set, which catches a
        // duplicate at its own row.
        EXPECT_TRUE(ids.insert(d.id).second) << d.key;
        EXPECT_LE(d.min, d.def) << d.key;
        EXPECT_GE(d.max, d.def) << d.key;
        EXPECT_GE(d.sectionSelector, 0);
        EXPECT_LE(d.sectionSelector, 2);
    }
    EXPECT_EQ(kLevelEnvParamRows, 147);
    EXPECT_EQ(headers, 10);
    EXPECT_EQ(ids.size(), 137u);
    EXPECT_EQ(ids.count(19), 0u);
    // The ids run up to 137 with 19 absent. Counting from 0 that makes 138 numbers less one, which
    // agrees with the 137 found.
    EXPECT_EQ(*ids.rbegin(), 137);
}

TEST(LevelEnvDefaults, ResetGivesTheTableDefaultsAndTheRenderersOwn)
{
    // Built with empty links and nothing read, so the values below are those that construction
    // alone leaves.
    YLevelEnv env{YLevelEnvLinks{}};
    const struct {
        int id;
        float value;
    } known[] = {{kEnvViewDist, 900},
                 {kEnvViewDistRear, 900},
                 {kEnvAlphaDistance, 1},
                 {kEnvSkyPos, 0.5f},
                 {kEnvFog, 1},
                 {kEnvFogRange0, 0.3f},
                 {kEnvFogRange1, 1},
                 {kEnvCloudCount, 10},
                 {kEnvCloudLayerCount, 1},
                 {kEnvMeteoRain, 0},
                 {kEnvWind0X, 5},
                 {kEnvWind0Y, 2},
                 {kEnvWind1X, -1},
                 {kEnvWindTime0, 10},
                 {kEnvWindTime1, 60},
                 {kEnvGravity, 1},
                 {kEnvTime, 50},
                 {kEnvTurbo, 1},
                 {kEnvWeaponGun, 100},
                 {kEnvWeaponBomb, 100},
                 {kEnvItem, 100},
                 {kEnvItemTurbo, 10},
                 {kEnvLightBeams, 1},
                 {kEnvLightDistStart, 0.1f},
                 {kEnvLightDistEnd, 0.5f},
                 {kEnvMaxTextSize, 10},
                 {kEnvCompassMaxDist, 2.5f},
                 {kEnvMeteoDriveSpeedLimit, 10}};
    for (const auto& k : known)
        EXPECT_FLOAT_EQ(env.Value(k.id), k.value) << k.id;
    EXPECT_STREQ(env.skyName, "sky_01");
    EXPECT_STREQ(env.envName, "sky_01");
    EXPECT_STREQ(env.checkDesc, "");
    EXPECT_EQ(env.envTextures[0], -1);
    // What the renderer is handed before any level reads equals its own
    // defaults.
    YRendEnvironment got, want;
    env.FillRendEnvironment(got);
    EXPECT_FLOAT_EQ(got.sky, want.sky);
    EXPECT_FLOAT_EQ(got.skyPos, want.skyPos);
    EXPECT_FLOAT_EQ(got.cloudSpeed, want.cloudSpeed);
    EXPECT_FLOAT_EQ(got.fogDensity, want.fogDensity);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(got.backColor[i], want.backColor[i]);
        EXPECT_FLOAT_EQ(got.fogColor[i], want.fogColor[i]);
    }
    for (int l = 0; l < YRendEnvironment::kLayerCount; ++l) {
        SCOPED_TRACE(l);
        EXPECT_FLOAT_EQ(got.layers[l].dist0, want.layers[l].dist0);
        EXPECT_FLOAT_EQ(got.layers[l].dist1, want.layers[l].dist1);
        EXPECT_FLOAT_EQ(got.layers[l].height, want.layers[l].height);
        EXPECT_FLOAT_EQ(got.layers[l].scale, want.layers[l].scale);
        EXPECT_FLOAT_EQ(got.layers[l].speedX, want.layers[l].speedX);
        EXPECT_FLOAT_EQ(got.layers[l].speedY, want.layers[l].speedY);
    }
}

TEST(LevelEnvWind, FollowsTheGameTimeNotTheApplicationClock)
{
    float clock = 0.0f;
    float appClock = 100.0f;  // ignored: the wind stops with a paused race
    // The last link is the time the wind follows; the application clock goes in just before it, at
    // a value that would give another result if it were used.
    YLevelEnv env{YLevelEnvLinks{nullptr, nullptr, nullptr, &appClock, &clock}};
    // The two times divide the clock inside the sines: with 2, a clock of pi gives sin(pi / 2) = 1
    // and 3 pi gives -1. Making them equal brings both sines to their peak together.
    env.values[kEnvWindTime0] = env.values[kEnvWindTime1] = 2.0f;
    clock = 3.14159265f;  // both sines 1
    float w[3];
    env.GetWind(w);
    // The wind swings about the first vector and reaches the second at its low end: x runs from -1
    // to 11 around 5.
    EXPECT_NEAR(w[0], 2 * 5 - (-1), 1e-4f);
    EXPECT_NEAR(w[1], 2 * 2 - 0, 1e-4f);
    clock = 3 * 3.14159265f;  // both sines -1
    env.GetWind(w);
    EXPECT_NEAR(w[0], -1, 1e-4f);
}

TEST_F(RaceLevelTest, DemoRowsAreReadFromTheSectionsTheyName)
{
    ASSERT_EQ(LoadDemo("rustpit1", "arena"), 1) << level.LastError();
    EXPECT_FLOAT_EQ(env.Value(kEnvAlphaDistance), 0.7f);  // the detail subsection
    EXPECT_FLOAT_EQ(env.Value(kEnvViewDist), 300.0f);
    EXPECT_FLOAT_EQ(env.Value(kEnvCloudCount), 6.0f);  // the variant
    EXPECT_STREQ(env.cloudLayerTextures[0], "cloud_cirrus");
    EXPECT_STREQ(env.cloudTextures[0], "cloud_puff");
    ASSERT_EQ(LoadDemo("race1", "loop"), 1) << level.LastError();
    // Not the 0.7 of the level before, so loading a second level into the same environment leaves
    // no old value behind.
    EXPECT_FLOAT_EQ(env.Value(kEnvAlphaDistance), 1.0f);
    EXPECT_FLOAT_EQ(env.Value(kEnvItemTurbo), 3.0f);  // the level's section
    EXPECT_FLOAT_EQ(env.Value(kEnvSunPosAng), 70.0f);
    // A row out of range is clamped on reading.
    config.WriteFloatAt(config.OpenSection2("level", "loop", 0), "GRAVITY", 99.0f);
    env.Read();
    EXPECT_FLOAT_EQ(env.Value(kEnvGravity), 10.0f);
}

TEST_F(RaceLevelTest, MissingSectionsAreCreatedWithEveryRowAtItsDefault)
{
    env.Create("nowhere", "v", 0);
    // Opened with 0 as the last argument, without asking for creation, so a section found here was
    // made by Create.
    YConfigHandle variant = config.OpenSection3("level", "nowhere", "v", 0);
    ASSERT_NE(variant, nullptr);
    for (const char* d : {"low", "normal", "high"})
        EXPECT_NE(config.OpenChild(variant, d, 0), nullptr) << d;
    YConfigHandle low = config.OpenChild(variant, "low", 0);
    // 0 means the key was found. The rows are spread over three sections: the fog density under
    // the detail level, the wind under the variant and the gravity under the level.
    EXPECT_EQ(config.ReadKey(low, "Environment"), 0);
    EXPECT_EQ(config.ReadKey(low, "FOG_DENSITY"), 0);
    EXPECT_EQ(config.ReadKey(variant, "WIND_0_X"), 0);
    EXPECT_EQ(config.ReadKey(config.OpenSection2("level", "nowhere", 0), "GRAVITY"), 0);
    EXPECT_FLOAT_EQ(env.Value(kEnvFogDensity), 0.001f);
}

TEST_F(RaceLevelTest, UpdateOrientsAndColoursTheGlobalLight)
{
    // Must come before CreateGlobalLight, which needs the class to make the node's visual; the
    // cast to YGlobalLight below relies on it too.
    host.classes.Register(kClassGlobalLight, [](YSceneHost* h) { return new YGlobalLight(h); });
    ASSERT_EQ(LoadDemo("race1", "loop"), 1) << level.LastError();
    level.CreateGlobalLight();
    ASSERT_NE(level.LightNode(), nullptr);
    // Written after the load, which would otherwise overwrite them with the level's own rows.
    env.values[kEnvSunLightAng] = 30.0f;
    env.values[kEnvSunLightLong] = 0.0f;
    env.values[kEnvSunAmount] = -0.25f;
    env.values[kEnvAmbientChangeR] = -1.0f;
    env.upDir[0] = env.upDir[1] = 0.0f;
    env.upDir[2] = 1.0f;
    env.sunAmount = 1.0f;
    env.sunColor[0] = env.sunColor[1] = env.sunColor[2] = 0.8f;
    env.Update();
    // Rx(30 deg) on the third row: (0, -sin 30, cos 30).
    EXPECT_NEAR(env.lightDir[0], 0.0f, 1e-5f);
    EXPECT_NEAR(env.lightDir[1], -0.5f, 1e-5f);
    EXPECT_NEAR(env.lightDir[2], 0.8660254f, 1e-5f);
    // The light node's third row carries the same direction as env.lightDir.
    EXPECT_NEAR(level.LightNode()->local.m[7], -0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(env.ambient[0], 0.0f);  // clamped at 0
    // The sun amount of 1 changes by -0.25 to 0.75, which scales the colour to 0.8 * 0.75 = 0.6
    // and is also the light's intensity.
    EXPECT_NEAR(env.objectLight[1], 0.8f * 0.75f, 1e-5f);
    auto* light = static_cast<YGlobalLight*>(level.LightNode()->visual);
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->intensity, 0.75f);
}

}  // namespace
