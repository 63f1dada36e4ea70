// The demo loop drawn by scrapvolt-levelview under Mesa, looking at the
// first lamp: the ground around the lamp's foot is brighter with the light
// cache than with the cache's sun alone, the ground beyond its reach is not.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/LevelViewFixture.h"
#include "tools/mkdata/objects/DemoLights.h"
#include "tools/mkdata/objects/LightCacheWriter.h"
#include "tools/mkdata/race/DemoLightCaches.h"

namespace {

class LevelViewLight : public LevelViewFixture {
protected:
    /// Draws the loop from 19 m before the first lamp, 20 m up, looking
    /// along the lamp's straight and down.
    RgbImage Shot(const std::string& name, const std::vector<std::string>& extra = {})
    {
        float lamps[2][3];
        DemoLampPlaces(lamps);
        const float x = lamps[0][0], y = lamps[0][1] - 19.0f;
        const std::string camera = std::to_string(x) + "," + std::to_string(y) + ",20,90,-40";
        std::vector<std::string> args = {"loop", "-size", "320x240", "-camera", camera, "-frames", "2"};
        args.insert(args.end(), extra.begin(), extra.end());
        return ShotImage(name, args);
    }
    /// Writes the loop's caches with the sun alone (the lamps' contributions
    /// left out) as the caches of variant `variant`.
    void WriteSunCaches(const std::string& variant)
    {
        for (int d = 0; d < 3; ++d) {
            lightcache::Cache cache;
            ASSERT_TRUE(BuildDemoLightCache(data.Path(), "loop", d, cache));
            ASSERT_FALSE(cache.contributions.empty());
            cache.contributions.clear();
            const std::vector<uint8_t> bytes = BuildLightCache(cache);
            std::ofstream f(data.File("obj/" + variant + "." + std::to_string(d) + ".lt"),
                            std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            ASSERT_TRUE(f.good());
        }
    }
};

}  // namespace

TEST_F(LevelViewLight, TheGroundNearALampIsBrighterWithTheCache)
{
    const RgbImage lit = Shot("lit");
    // The same caches with the sun alone.
    WriteSunCaches("loop");
    const RgbImage sun = Shot("sun");
    ASSERT_EQ(lit.width, 320);
    ASSERT_EQ(sun.width, 320);
    // The lamp's post stands in the middle, its foot near row 145: the
    // grass around it (sums of red, green and blue).
    const double near = MeanBrightness(lit, 80, 95, 240, 150), nearSun = MeanBrightness(sun, 80, 95, 240, 150);
    EXPECT_GT(near, nearSun + 30.0) << near << " " << nearSun;
    // Beyond the lamp's reach the grass has the sun's light alone.
    const double far = MeanBrightness(lit, 10, 30, 100, 50), farSun = MeanBrightness(sun, 10, 30, 100, 50);
    EXPECT_LT(far, near - 30.0) << far << " " << near;
    EXPECT_NEAR(far, farSun, 1.0);
}

// "-variant" takes the variant's light cache, not the level's.
TEST_F(LevelViewLight, AVariantDrawsWithItsOwnLightCache)
{
    WriteSunCaches("loop_sun");
    const RgbImage lit = Shot("lit");
    const RgbImage sun = Shot("variant", {"-variant", "loop_sun"});
    ASSERT_EQ(lit.width, 320);
    ASSERT_EQ(sun.width, 320);
    const double near = MeanBrightness(lit, 80, 95, 240, 150), nearSun = MeanBrightness(sun, 80, 95, 240, 150);
    EXPECT_GT(near, nearSun + 30.0) << near << " " << nearSun;
}

// The run's log names the cache it read: the variant's with "-variant", the
// level's without.
TEST_F(LevelViewLight, ItsLogNamesTheVariantsLightCache)
{
    WriteSunCaches("loop_sun");
    for (const bool variant : {true, false}) {
        SCOPED_TRACE(variant);
        std::vector<std::string> args = {data.Path(), "loop", "-size", "320x240", "-frames", "1"};
        if (variant)
            args.insert(args.end(), {"-variant", "loop_sun"});
        const ProgramRun r = RunProgram(LevelViewerPath(), args, out.Path(), DrawingRunEnv(out.Path()), 120000);
        ASSERT_EQ(r.status, 0) << r.output;
        const std::string want =
            "scrapvolt-levelview: light cache " + data.File(variant ? "obj/loop_sun." : "obj/loop.");
        EXPECT_NE(r.output.find(want), std::string::npos) << want << "\n" << r.output;
        EXPECT_EQ(r.output.find("no light cache"), std::string::npos) << r.output;
    }
}
