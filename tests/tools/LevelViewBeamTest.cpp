// The demo loop drawn by scrapvolt-levelview under Mesa, looking at the
// first lamp from 16 m before it: the lamp's light cone is brighter than
// the ground beside it, and the level's LIGHT_BEAMS 0 takes it away.
#include <string>

#include "tests/tools/LevelViewFixture.h"
#include "tools/mkdata/objects/DemoLights.h"

namespace {

class LevelViewBeam : public LevelViewFixture {
protected:
    /// 16 m before the first lamp, 8 m up, looking along its straight.
    RgbImage Shot(const std::string& name)
    {
        float lamps[2][3];
        DemoLampPlaces(lamps);
        const std::string camera =
            std::to_string(lamps[0][0]) + "," + std::to_string(lamps[0][1] - 16.0f) + ",8,90,-15";
        return ShotImage(name, {"loop", "-size", "320x240", "-camera", camera, "-frames", "3"});
    }

    /// Sets the loop's "LIGHT_BEAMS" row in level.yi.
    void SetLoopLightBeams(int value)
    {
        EditDataText("level.yi", [&](std::string& text) {
            const size_t at = text.find("[level\\loop\\loop]");
            ASSERT_NE(at, std::string::npos);
            const std::string key = "\"LIGHT_BEAMS\"=\"";
            const size_t k = text.find(key, at);
            ASSERT_NE(k, std::string::npos);
            text[k + key.size()] = static_cast<char>('0' + value);
        });
    }
};

}  // namespace

TEST_F(LevelViewBeam, TheLampsConeShowsOnlyWithLightBeams)
{
    const RgbImage on = Shot("beams");
    SetLoopLightBeams(0);
    const RgbImage off = Shot("nobeams");
    // The cone below the bulb, in the middle of the frame, and the ground
    // to its left.
    const double cone = MeanBrightness(on, 150, 120, 170, 145), coneOff = MeanBrightness(off, 150, 120, 170, 145);
    const double beside = MeanBrightness(on, 100, 120, 130, 145);
    ASSERT_GE(cone, 0);
    ASSERT_GE(coneOff, 0);
    EXPECT_GT(cone, beside + 40.0) << cone << " " << beside;
    EXPECT_GT(cone, coneOff + 40.0) << cone << " " << coneOff;
}
