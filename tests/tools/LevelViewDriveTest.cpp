// The level viewer's -drive mode, run as a user runs it under Xvfb with
// Mesa: a scripted drive on the demo loop writes its screenshots and its
// pose log, which are read back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/TempDir.h"

namespace {

std::string ViewerPath() { return BuildTreePath() + "tools/scrapvolt-levelview"; }

/// A 24- or 32-bit BMP as luminance, top row first.
struct Gray {
    int width = 0, height = 0;
    std::vector<uint8_t> y;
    std::vector<uint8_t> red;  ///< 1 where red stands out (the car's paint)

    bool Read(const std::string& path)
    {
        RgbImage img;
        if (!img.Read(path))
            return false;
        width = img.width;
        height = img.height;
        y.resize(size_t(width) * height);
        red.resize(size_t(width) * height);
        for (int r = 0; r < height; ++r)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = img.At(x, r);
                y[size_t(r) * width + x] = uint8_t((p[0] + 2 * p[1] + p[2]) / 4);
                red[size_t(r) * width + x] = p[0] > p[1] + 60 && p[0] > p[2] + 60;
            }
        return true;
    }
    int At(int x, int r) const { return y[size_t(r) * width + x]; }
};

struct PoseRow {
    float t, x, y, z, ux, uy, uz, speed;
    int gear;
    int contact[4], material[4];
};

std::vector<PoseRow> ReadPoseLog(const std::string& path)
{
    std::vector<PoseRow> rows;
    std::ifstream f(path);
    std::string line;
    std::getline(f, line);  // header
    while (std::getline(f, line)) {
        PoseRow r{};
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream s(line);
        s >> r.t >> r.x >> r.y >> r.z >> r.ux >> r.uy >> r.uz >> r.speed >> r.gear;
        for (int k = 0; k < 4; ++k)
            s >> r.contact[k] >> r.material[k];
        if (s)
            rows.push_back(r);
    }
    return rows;
}

}  // namespace

// Two seconds of throttle bring the car to about 75 km/h, at which it
// rolls on to the loop's first bend and takes it on full lock upright (five
// seconds of throttle reach 130 km/h, too fast for the bend).
TEST(LevelViewDrive, AScriptedDriveGoesDownTheRoadAndIsRescuedOntoIt)
{
    ASSERT_EQ(access(ViewerPath().c_str(), X_OK), 0) << ViewerPath() << " is not built";
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    TempDir data, runtime, out;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    const std::string log = out.File("pose.csv");
    const ProgramRun r = RunProgram(ViewerPath(),
                                    {data.Path(), "loop", "-drive", "-size", "640x480", "-frames", "480", "-script",
                                     "accel 2; coast 3; left 0.6; accel 1; rescue; accel 1.4", "-shot-every", "120",
                                     "-shot", out.File("last.bmp"), "-pose-log", log},
                                    "", DrawingRunEnv(runtime.Path(), "x11"), 120000);
    ASSERT_EQ(r.status, 0) << r.output;

    const std::vector<PoseRow> rows = ReadPoseLog(log);
    ASSERT_GT(rows.size(), 1000u);
    float farthest = 0.0f;
    for (const PoseRow& p : rows) {
        farthest = std::max(farthest, std::hypot(p.x - rows[0].x, p.y - rows[0].y));
        ASSERT_GT(p.uz, 0.95f) << "at " << p.t;
    }
    EXPECT_GE(farthest, 50.0f);
    // The rescue at 6.6 s lifted the car; at the end it stands on the road again.
    bool lifted = false;
    for (const PoseRow& p : rows)
        lifted = lifted || (p.t > 6.6f && p.t < 7.0f && p.contact[0] == 0 && p.contact[3] == 0);
    EXPECT_TRUE(lifted);
    // Half a second after landing all four wheels are on the road's material again.
    const int road = rows[rows.size() / 4].material[0];
    bool back = false;
    for (const PoseRow& p : rows)
        if (p.t > 7.8f && p.t < 8.0f)
            back = back || (p.contact[0] && p.contact[1] && p.contact[2] && p.contact[3] && p.material[0] == road &&
                            p.material[1] == road && p.material[2] == road && p.material[3] == road);
    EXPECT_TRUE(back);

    // Every shot shows the car low in the middle in its red paint; the
    // background moves on.
    std::vector<Gray> shots(4);
    for (int i = 0; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "shot%05d.bmp", i);
        ASSERT_TRUE(shots[i].Read(out.File(name))) << name;
        const Gray& g = shots[i];
        int paint = 0;
        for (int y = g.height * 45 / 100; y < g.height * 72 / 100; ++y)
            for (int x = g.width * 38 / 100; x < g.width * 62 / 100; ++x)
                paint += g.red[size_t(y) * size_t(g.width) + size_t(x)];
        EXPECT_GT(paint, 300) << name;
    }
    double diff = 0.0;
    for (int y = 0; y < shots[0].height; ++y)
        for (int x = 0; x < shots[0].width; ++x)
            diff += std::abs(shots[0].At(x, y) - shots[3].At(x, y));
    EXPECT_GT(diff / (shots[0].width * shots[0].height), 6.0);
}
