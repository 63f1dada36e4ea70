// The demo loop drawn by scrapvolt-levelview under Mesa with lens flares on
// and off ("rend"/"lens"): the sun's flare when the camera faces the sun,
// none when it looks away or the tower stands before the sun, and the
// lamp's flare and glow brighter than the hill behind it.
#include <string>
#include <tuple>

#include "tests/tools/LevelViewFixture.h"
#include "tools/mkdata/objects/DemoLights.h"

namespace {

class LevelViewFlare : public LevelViewFixture {
protected:
    /// A 320 x 240 picture from the camera "x,y,z,yaw,pitch".
    RgbImage Shot(const std::string& name, const std::string& camera)
    {
        return ShotImage(name, {"loop", "-size", "320x240", "-camera", camera, "-frames", "3"});
    }

    /// Turns lens flares off in rend.yi.
    void LensOff()
    {
        EditDataText("rend.yi", [](std::string& text) {
            const std::string section = "[rend]\n";
            const size_t at = text.find(section);
            ASSERT_NE(at, std::string::npos);
            text.insert(at + section.size(), "\n\"lens\"=\"0\"\n");
        });
    }
};

// The loop's sun stands 20 degrees over the horizon toward -y.
const char* const kFacingSun = "20,40,4,-90,15";
const char* const kAwayFromSun = "20,40,4,90,15";
// 14 m from the tower, which stands between the camera and the sun.
const char* const kTowerBeforeSun = "0,14,1.5,-90,18";

}  // namespace

TEST_F(LevelViewFlare, TheSunsFlareShowsOnlyWhenTheCameraFacesTheSunInTheOpen)
{
    const RgbImage facing = Shot("facing", kFacingSun), away = Shot("away", kAwayFromSun),
                   tower = Shot("tower", kTowerBeforeSun);
    LensOff();
    const RgbImage facingOff = Shot("facing_off", kFacingSun), awayOff = Shot("away_off", kAwayFromSun),
                   towerOff = Shot("tower_off", kTowerBeforeSun);
    // The sun sits just over the middle of the frame facing it: its halo
    // brightens the sky round it.
    const double halo = MeanBrightness(facing, 130, 60, 190, 110),
                 haloOff = MeanBrightness(facingOff, 130, 60, 190, 110);
    ASSERT_GE(haloOff, 0);
    EXPECT_GT(halo, haloOff + 60.0) << halo << " " << haloOff;
    // Looking away, and with the tower before the sun, flares change
    // nothing of the sky.
    for (const auto& [on, off, what] :
         {std::make_tuple(&away, &awayOff, "away"), std::make_tuple(&tower, &towerOff, "tower")}) {
        const double a = MeanBrightness(*on, 0, 0, 320, 150), b = MeanBrightness(*off, 0, 0, 320, 150);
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
    const RgbImage on = Shot("lamp", camera);
    LensOff();
    const RgbImage off = Shot("lamp_off", camera);
    const double bulb = MeanBrightness(on, 150, 122, 170, 136), bulbOff = MeanBrightness(off, 150, 122, 170, 136);
    const double hill = MeanBrightness(on, 60, 122, 100, 136);
    ASSERT_GE(bulbOff, 0);
    ASSERT_GE(hill, 0);
    EXPECT_GT(bulb, hill + 200.0) << bulb << " " << hill;
    EXPECT_GT(bulb, bulbOff + 200.0) << bulb << " " << bulbOff;
}
