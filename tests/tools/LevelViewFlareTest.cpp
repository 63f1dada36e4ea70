// The demo loop drawn by scrapvolt-levelview under Mesa with lens flares on
// and off ("rend"/"lens"): the sun's flare when the camera faces the sun,
// none when it looks away or the tower stands before the sun, and the
// lamp's flare and glow brighter than the hill behind it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/BmpImage.h"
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

/// The mean of red + green + blue over a box of the picture; -1 when the
/// box is not inside it.
double Brightness(const Bmp& b, int x0, int y0, int x1, int y1)
{
    if (x0 < 0 || y0 < 0 || x1 > b.width || y1 > b.height || x1 <= x0 || y1 <= y0)
        return -1;
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int v : b.Rgb(x, y))
                sum += v;
    return sum / ((x1 - x0) * (y1 - y0));
}

class LevelViewFlare : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(access(ViewerPath().c_str(), X_OK), 0) << ViewerPath() << " is not built";
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(WriteDemoData(data.Path()));
    }

    /// A 320 x 240 picture from the camera "x,y,z,yaw,pitch".
    Bmp Shot(const std::string& name, const std::string& camera)
    {
        const std::string shot = out.File(name + ".bmp");
        const ProgramRun r = RunProgram(ViewerPath(),
                                        {data.Path(), "loop", "-size", "320x240", "-camera", camera, "-frames", "3",
                                         "-shot", shot},
                                        out.Path(),
                                        DrawingRunEnv(out.Path()),
                                        120000);
        EXPECT_EQ(r.status, 0) << r.output;
        Bmp b;
        EXPECT_TRUE(b.Load(shot)) << shot;
        return b;
    }

    /// Turns lens flares off in rend.yi and drops the binary snapshot so
    /// that the text is read.
    void LensOff()
    {
        std::ifstream in(data.File("rend.yi"));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string section = "[rend]\n";
        const size_t at = text.find(section);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + section.size(), "\n\"lens\"=\"0\"\n");
        std::ofstream(data.File("rend.yi")) << text;
        std::remove(data.File("config.yb").c_str());
    }

    TempDir data;
    TempDir out;
};

// The loop's sun stands 20 degrees over the horizon toward -y.
const char* const kFacingSun = "20,40,4,-90,15";
const char* const kAwayFromSun = "20,40,4,90,15";
// 14 m from the tower, which stands between the camera and the sun.
const char* const kTowerBeforeSun = "0,14,1.5,-90,18";

}  // namespace

TEST_F(LevelViewFlare, TheSunsFlareShowsOnlyWhenTheCameraFacesTheSunInTheOpen)
{
    const Bmp facing = Shot("facing", kFacingSun), away = Shot("away", kAwayFromSun),
              tower = Shot("tower", kTowerBeforeSun);
    LensOff();
    const Bmp facingOff = Shot("facing_off", kFacingSun), awayOff = Shot("away_off", kAwayFromSun),
              towerOff = Shot("tower_off", kTowerBeforeSun);
    // The sun sits just over the middle of the frame facing it: its halo
    // brightens the sky round it.
    const double halo = Brightness(facing, 130, 60, 190, 110), haloOff = Brightness(facingOff, 130, 60, 190, 110);
    ASSERT_GE(haloOff, 0);
    EXPECT_GT(halo, haloOff + 60.0) << halo << " " << haloOff;
    // Looking away, and with the tower before the sun, flares change
    // nothing of the sky.
    for (const auto& [on, off, what] : {std::make_tuple(&away, &awayOff, "away"),
                                        std::make_tuple(&tower, &towerOff, "tower")}) {
        const double a = Brightness(*on, 0, 0, 320, 150), b = Brightness(*off, 0, 0, 320, 150);
        ASSERT_GE(b, 0) << what;
        EXPECT_NEAR(a, b, 3.0) << what;
    }
}

TEST_F(LevelViewFlare, TheLampsFlareAndGlowAreBrighterThanTheHillBehindIt)
{
    float lamps[2][3];
    DemoLampPlaces(lamps);
    // 20 m before the first lamp, 7 m up, looking along its straight: the
    // bulb stands before the far hill in the middle of the frame.
    const std::string camera = std::to_string(lamps[0][0]) + "," + std::to_string(lamps[0][1] - 20.0f) + ",7,90,-3";
    const Bmp on = Shot("lamp", camera);
    LensOff();
    const Bmp off = Shot("lamp_off", camera);
    const double bulb = Brightness(on, 150, 122, 170, 136), bulbOff = Brightness(off, 150, 122, 170, 136);
    const double hill = Brightness(on, 60, 122, 100, 136);
    ASSERT_GE(bulbOff, 0);
    ASSERT_GE(hill, 0);
    EXPECT_GT(bulb, hill + 200.0) << bulb << " " << hill;
    EXPECT_GT(bulb, bulbOff + 200.0) << bulb << " " << bulbOff;
}
