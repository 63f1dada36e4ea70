// The demo loop drawn by scrapvolt-levelview under Mesa, looking at the
// first lamp: the ground around the lamp's foot is brighter with the light
// cache than with the cache's sun alone, the ground beyond its reach is not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/DemoData.h"
#include "tools/mkdata/DemoLights.h"
#include "tools/mkdata/LightCacheWriter.h"

namespace {

std::string ViewerPath()
{
    return BuildTreePath() + "tools/scrapvolt-levelview";
}

struct Image : RgbImage {
    /// Mean of red + green + blue over the box.
    double Brightness(int x0, int y0, int x1, int y1) const
    {
        double sum = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n)
                for (int k = 0; k < 3; ++k)
                    sum += rgb[(static_cast<size_t>(y) * width + x) * 3 + k];
        return n ? sum / n : 0;
    }
};

class LevelViewLight : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(access(ViewerPath().c_str(), X_OK), 0) << ViewerPath() << " is not built";
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(WriteDemoData(data.Path()));
    }

    /// Draws the loop from 19 m before the first lamp, 20 m up, looking
    /// along the lamp's straight and down.
    Image Shot(const std::string& name)
    {
        float lamps[2][3];
        DemoLampPlaces(lamps);
        const float x = lamps[0][0], y = lamps[0][1] - 19.0f;
        const std::string camera =
            std::to_string(x) + "," + std::to_string(y) + ",20,90,-40";
        const std::string shot = out.File(name + ".bmp");
        const ProgramRun r = RunProgram(ViewerPath(),
                                        {data.Path(), "loop", "-size", "320x240", "-camera", camera, "-frames", "2",
                                         "-shot", shot},
                                        out.Path(),
                                        DrawingRunEnv(out.Path()),
                                        120000);
        EXPECT_EQ(r.status, 0) << r.output;
        Image img;
        EXPECT_TRUE(img.Read(shot)) << shot;
        return img;
    }

    TempDir data;
    TempDir out;
};

}  // namespace

TEST_F(LevelViewLight, TheGroundNearALampIsBrighterWithTheCache)
{
    const Image lit = Shot("lit");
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
    const Image sun = Shot("sun");
    ASSERT_EQ(lit.width, 320);
    ASSERT_EQ(sun.width, 320);
    // The lamp's post stands in the middle, its foot near row 145: the
    // grass around it (sums of red, green and blue).
    const double near = lit.Brightness(80, 95, 240, 150), nearSun = sun.Brightness(80, 95, 240, 150);
    EXPECT_GT(near, nearSun + 30.0) << near << " " << nearSun;
    // Beyond the lamp's reach the grass has the sun's light alone.
    const double far = lit.Brightness(10, 30, 100, 50), farSun = sun.Brightness(10, 30, 100, 50);
    EXPECT_LT(far, near - 30.0) << far << " " << near;
    EXPECT_NEAR(far, farSun, 1.0);
}
