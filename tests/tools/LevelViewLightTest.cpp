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
#include "tests/support/TempDir.h"
#include "tools/mkdata/DemoData.h"
#include "tools/mkdata/DemoLights.h"
#include "tools/mkdata/LightCacheWriter.h"

namespace {

std::string ViewerPath()
{
    return BuildTreePath() + "tools/scrapvolt-levelview";
}

/// A 24- or 32-bit BMP as rows of red, green, blue from the top.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    bool Read(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        const std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        auto u32 = [&](size_t at) {
            return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
        };
        if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
            return false;
        const size_t bytes = static_cast<size_t>(b[28] | b[29] << 8) / 8;
        if (bytes != 3 && bytes != 4)
            return false;
        const size_t offset = u32(10);
        width = static_cast<int>(u32(18));
        const int h = static_cast<int32_t>(u32(22));
        height = h < 0 ? -h : h;
        const size_t row = (static_cast<size_t>(width) * bytes + 3) & ~size_t(3);
        if (offset + row * static_cast<size_t>(height) > b.size())
            return false;
        rgb.resize(static_cast<size_t>(width) * height * 3);
        for (int y = 0; y < height; ++y) {
            const size_t src = offset + row * static_cast<size_t>(h > 0 ? height - 1 - y : y);
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k)
                    rgb[(static_cast<size_t>(y) * width + x) * 3 + k] = b[src + static_cast<size_t>(x) * bytes + 2 - k];
        }
        return true;
    }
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
                                        {{"LIBGL_ALWAYS_SOFTWARE", "1"},
                                         {"SDL_VIDEODRIVER", ""},
                                         {"SDL_AUDIODRIVER", "dummy"},
                                         {"SCRAPVOLT_MSGBOX", "ok"},
                                         {"XDG_RUNTIME_DIR", out.Path()}},
                                        180000);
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
