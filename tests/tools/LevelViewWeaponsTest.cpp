// The demo arena drawn by scrapvolt-levelview under Mesa with the car
// parked 40 m from the gun turret and inside the energy station's reach,
// seen from a fixed camera high above the rim: the station's beam runs
// from its head to the car, the turret's shots streak towards the car, and
// a rocket the car fires leaves its coloured trail; the weapon line is
// written at the top left.
#include <cstdint>
#include <functional>
#include <string>

#include "tests/tools/LevelViewFixture.h"

namespace {

using PixelTest = std::function<bool(int r, int g, int b)>;

/// Pixels of a 24- or 32-bit BMP inside a box (rows from the top) that
/// pass the test; -1 when the file is not one.
int Count(const std::string& path, int x0, int y0, int x1, int y1, const PixelTest& test)
{
    RgbImage img;
    if (!img.Read(path) || x1 > img.width || y1 > img.height)
        return -1;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = img.At(x, y);
            if (test(p[0], p[1], p[2]))
                ++n;
        }
    return n;
}

// The colours: the station's bolt is blue-white, the gun shots' ribbons
// white, the demo car's rockets orange; the arena floor is a dark grey.
bool Bolt(int r, int, int b) { return b > 110 && b > r + 15; }
bool White(int r, int g, int b) { return r > 235 && g > 235 && b > 235; }
bool Orange(int r, int g, int b) { return r > 180 && g > 100 && g < 200 && r - b > 100; }
// The weapon line's yellow text, over the sky at the top left.
bool Yellow(int r, int g, int b) { return r > 200 && g > 200 && b < 170; }

// Screen boxes of the fixed camera below (640 x 480): between the
// station's head and the car, between the gun turret and the car.
constexpr int kBoltBox[4] = {358, 200, 405, 236};
constexpr int kShotBox[4] = {150, 236, 340, 276};

class LevelViewWeapons : public LevelViewFixture {
protected:
    /// The car at (x, y) heading +x, the script run for frames frames of
    /// 1/60 s, the camera 60 m north of the arena's centre and 40 m up,
    /// looking south.
    std::string Shot(const std::string& name, const std::string& at, const std::string& script, int frames)
    {
        return LevelViewFixture::Shot(name, {"arena", "-drive", "-mission", "rustpit1", "-drive-at", at, "-camera",
                                             "6,60,40,-90,-28", "-size", "640x480", "-frames", std::to_string(frames),
                                             "-script", script});
    }
};

}  // namespace

TEST_F(LevelViewWeapons, TheStationStrikesTheCarAndTheTurretShootsAtIt)
{
    // Parked 40.5 m from the gun turret and 26.8 m from the station.
    const std::string near = Shot("near", "0,-14,0", "coast 3", 120);
    // Out of the station's reach (38 m), a little further from the turret.
    const std::string away = Shot("away", "0,0,0", "coast 3", 120);
    const auto& b = kBoltBox;
    EXPECT_GT(Count(near, b[0], b[1], b[2], b[3], Bolt), 25);
    EXPECT_LT(Count(away, b[0], b[1], b[2], b[3], Bolt), 5);
    const auto& s = kShotBox;
    EXPECT_GT(Count(near, s[0], s[1], s[2], s[3], White), 30);
    // "ROCKETS 10", the car's first weapon and its count.
    EXPECT_GT(Count(near, 8, 6, 160, 30, Yellow), 40);
}

TEST_F(LevelViewWeapons, AFiredRocketLeavesItsTrail)
{
    // The rockets' rate allows the first shot after one second; they fly
    // towards the gun turret, the car's target.
    const std::string fired = Shot("fired", "0,-14,0", "coast 1.2; fire 0.3; coast 3", 80);
    const std::string held = Shot("held", "0,-14,0", "coast 3", 80);
    const int box[4] = {200, 225, 345, 250};
    EXPECT_GT(Count(fired, box[0], box[1], box[2], box[3], Orange), 60);
    EXPECT_LT(Count(held, box[0], box[1], box[2], box[3], Orange), 5);
}
