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
    RgbImage Shot(const std::string& name)
    {
        float lamps[2][3];
        DemoLampPlaces(lamps);
        const float x = lamps[0][0], y = lamps[0][1] - 19.0f;
        const std::string camera = std::to_string(x) + "," + std::to_string(y) + ",20,90,-40";
        return ShotImage(name, {"loop", "-size", "320x240", "-camera", camera, "-frames", "2"});
    }
};

}  // namespace

TEST_F(LevelViewLight, TheGroundNearALampIsBrighterWithTheCache)
{
    const RgbImage lit = Shot("lit");
    // The same caches with the sun alone: the lamps' contributions left out.
    for (int d = 0; d < 3; ++d) {
        lightcache::Cache cache;
        ASSERT_TRUE(BuildDemoLightCache(data.Path(), "loop", d, cache));
        ASSERT_FALSE(cache.contributions.empty());
        cache.contributions.clear();
        const std::vector<uint8_t> bytes = BuildLightCache(cache);
        std::ofstream f(data.File("obj/loop." + std::to_string(d) + ".lt"), std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(f.good());
    }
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
