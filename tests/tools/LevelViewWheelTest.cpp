// A wheel's ground effects drawn by scrapvolt-levelview under Mesa: a line
// of smoke, stones, sparks and dust dragged over the road in front of the
// camera shows in the frame, and the ground's material changes what rises.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/tools/LevelViewFixture.h"
#include "tools/mkdata/objects/ObjectWriter.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

/// The red, green and blue rows of a 24- or 32-bit BMP, top row first;
/// empty when the file is not one.
std::vector<uint8_t> ReadRgb(const std::string& path)
{
    RgbImage img;
    if (!img.Read(path) || img.width != kWidth || img.height != kHeight)
        return {};
    return img.rgb;
}

/// Pixels whose colour moved by more than 30 between two frames, and the
/// mean colour of those pixels in the second.
struct Change {
    int pixels = 0;
    double rgb[3] = {};
};

// Over the road below the horizon (the shots are 320 x 240): the level's
// pick-ups above it turn and sparkle on their own.
Change Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    Change c;
    for (size_t i = 3 * size_t(kWidth) * 100; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
        int d = 0;
        for (int k = 0; k < 3; ++k)
            d += std::abs(int(a[i + k]) - int(b[i + k]));
        if (d <= 30)
            continue;
        ++c.pixels;
        for (int k = 0; k < 3; ++k)
            c.rgb[k] += b[i + k];
    }
    for (double& v : c.rgb)
        v = c.pixels ? v / c.pixels : 0.0;
    return c;
}

class LevelViewWheel : public LevelViewFixture {
protected:
    /// 14 m behind a point of the road, 3 m up, looking along it; with a
    /// material, a wheel line across the road 6 m ahead at 8 m/s.
    std::vector<uint8_t> Shot(const std::string& name, int material)
    {
        float p[2], t[2];
        DemoLoopAt(DemoLoopLength() * 0.3f, p, t);
        const float yaw = std::atan2(t[1], t[0]) * 57.29578f;
        char camera[96], wheel[128];
        std::snprintf(camera, sizeof camera, "%.3f,%.3f,3,%.2f,-10", p[0] - 14.0f * t[0], p[1] - 14.0f * t[1], yaw);
        const float cx = p[0] - 8.0f * t[0], cy = p[1] - 8.0f * t[1];
        std::snprintf(wheel, sizeof wheel, "%.3f,%.3f,%.3f,%.3f,0.1,8,%d", cx + 2.5f * t[1], cy - 2.5f * t[0],
                      cx - 2.5f * t[1], cy + 2.5f * t[0], material);
        std::vector<std::string> args = {"loop", "-size", "320x240", "-camera", camera, "-frames", "90"};
        if (material >= 0) {
            args.push_back("-wheel");
            args.push_back(wheel);
        }
        return ReadRgb(LevelViewFixture::Shot(name, args));
    }
};

}  // namespace

TEST_F(LevelViewWheel, GroundEffectsRiseByTheMaterial)
{
    const std::vector<uint8_t> bare = Shot("bare", -1);
    const std::vector<uint8_t> sand = Shot("sand", 1);
    const std::vector<uint8_t> grass = Shot("grass", 3);
    ASSERT_FALSE(bare.empty());
    ASSERT_FALSE(sand.empty());
    ASSERT_FALSE(grass.empty());
    const Change bySand = Compare(bare, sand), byGrass = Compare(bare, grass);
    // Stones and dust over the road on either ground.
    EXPECT_GT(bySand.pixels, 200);
    EXPECT_GT(byGrass.pixels, 200);
    // Not the same effects: sand raises a sandy brown, grass dark clods.
    EXPECT_GT(Compare(sand, grass).pixels, 200);
    EXPECT_GT(bySand.rgb[0] - bySand.rgb[2], byGrass.rgb[0] - byGrass.rgb[2] + 5.0)
        << bySand.rgb[0] << "," << bySand.rgb[2] << " against " << byGrass.rgb[0] << "," << byGrass.rgb[2];
}
