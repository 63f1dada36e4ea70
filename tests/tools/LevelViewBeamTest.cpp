// The demo loop drawn by scrapvolt-levelview under Mesa, looking at the
// first lamp from 16 m before it: the lamp's light cone is brighter than
// the ground beside it, and the level's LIGHT_BEAMS 0 takes it away.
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

namespace {

std::string ViewerPath()
{
    return BuildTreePath() + "tools/scrapvolt-levelview";
}

/// The mean of red + green + blue over a box of a 24- or 32-bit BMP (rows
/// from the top); -1 when the file is not one.
double Brightness(const std::string& path, int x0, int y0, int x1, int y1)
{
    RgbImage img;
    if (!img.Read(path) || x1 > img.width || y1 > img.height)
        return -1;
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            const uint8_t* p = img.At(x, y);
            sum += p[0] + p[1] + p[2];
        }
    return n ? sum / n : -1;
}

class LevelViewBeam : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(access(ViewerPath().c_str(), X_OK), 0) << ViewerPath() << " is not built";
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(WriteDemoData(data.Path()));
    }

    /// 16 m before the first lamp, 8 m up, looking along its straight.
    std::string Shot(const std::string& name)
    {
        float lamps[2][3];
        DemoLampPlaces(lamps);
        const std::string camera =
            std::to_string(lamps[0][0]) + "," + std::to_string(lamps[0][1] - 16.0f) + ",8,90,-15";
        const std::string shot = out.File(name + ".bmp");
        const ProgramRun r = RunProgram(ViewerPath(),
                                        {data.Path(), "loop", "-size", "320x240", "-camera", camera, "-frames", "3",
                                         "-shot", shot},
                                        out.Path(),
                                        DrawingRunEnv(out.Path()),
                                        120000);
        EXPECT_EQ(r.status, 0) << r.output;
        return shot;
    }

    /// Sets the loop's "LIGHT_BEAMS" row in level.yi and drops the binary
    /// snapshot so that the text is read.
    void SetLoopLightBeams(int value)
    {
        std::ifstream in(data.File("level.yi"));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string section = "[level\\loop\\loop]";
        const size_t at = text.find(section);
        ASSERT_NE(at, std::string::npos);
        const std::string key = "\"LIGHT_BEAMS\"=\"";
        const size_t k = text.find(key, at);
        ASSERT_NE(k, std::string::npos);
        text[k + key.size()] = static_cast<char>('0' + value);
        std::ofstream(data.File("level.yi")) << text;
        std::remove(data.File("config.yb").c_str());
    }

    TempDir data;
    TempDir out;
};

}  // namespace

TEST_F(LevelViewBeam, TheLampsConeShowsOnlyWithLightBeams)
{
    const std::string on = Shot("beams");
    SetLoopLightBeams(0);
    const std::string off = Shot("nobeams");
    // The cone below the bulb, in the middle of the frame, and the ground
    // to its left.
    const double cone = Brightness(on, 150, 120, 170, 145), coneOff = Brightness(off, 150, 120, 170, 145);
    const double beside = Brightness(on, 100, 120, 130, 145);
    ASSERT_GE(cone, 0);
    ASSERT_GE(coneOff, 0);
    EXPECT_GT(cone, beside + 40.0) << cone << " " << beside;
    EXPECT_GT(cone, coneOff + 40.0) << cone << " " << coneOff;
}
